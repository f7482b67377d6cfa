/*
 * Builds the shared parts of the record screens. The RecordScreens helpers make tool buttons, menu
 * entries and tree panels, and run the delete and editor flows. RecordEditor is a modal add and
 * modify dialog: its save checks the input, calls save(), emits saved, and then either clears for
 * the next record or accepts. RecordList is a hosted list form laid out from a Kind: a toolbar, a
 * search bar, and an optional category tree, lines grid and status text. It runs the Kind's
 * commands from buttons, its menu and function keys, reloads and locates by key after each change,
 * and keeps the shared category trees up to date. RecordPanelDialog lists short records and edits
 * them in a panel under its list.
 */
#include "recordscreens.h"

#include "CategoryTreeView.h"
#include "changes.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace RecordScreens {

// The icon is taken from the parent's style, so the parent must not be null.
QToolButton* toolButton(const QString& text, const char* name, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A width whose field the grid does not show is skipped.
void setColumnWidths(DataGrid* grid, std::initializer_list<std::pair<const char*, int>> widths) {
    for (const auto& [field, width] : widths)
        if (const int column = grid->columnOfField(QString::fromLatin1(field)); column >= 0)
            grid->setColumnWidth(column, width);
}

// Renames the refused column to the control that edits it, so the refusal names that control: with
// {"name", "AdvEdit1"} a refusal on field "name" becomes one on "AdvEdit1". Only the first match
// is applied, an unmatched field stays as it is, and no refusal passes through unchanged.
Check onControls(Check refusal, std::initializer_list<std::pair<const char*, const char*>> controlOfColumn) {
    if (!refusal) return refusal;
    for (const auto& [column, control] : controlOfColumn)
        if (refusal->field == QLatin1String(column)) {
            refusal->field = QString::fromLatin1(control);
            break;
        }
    return refusal;
}

Check amountProblem(const NumberEdit* amount) {
    // A disabled amount edit never refuses, whatever it holds.
    if (!amount->isEnabled() || !amount->hasProblem()) return std::nullopt;
    return Refusal{amount->refusal(), amount->objectName()};
}

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Return or keypad Enter with no modifier besides the keypad one; anything else, including
    // non-key events, is false.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// Checks the refusal first, then asks, then deletes under a wait cursor. The result only says that
// the operator confirmed: it is true even when the delete refused or threw, so the caller reloads
// after any confirmed attempt.
bool removeRecord(Messages& messages, QWidget* form, const QString& failureCaption,
                  const std::function<Check()>& refusal, const QString& question,
                  const std::function<Check()>& remove) {
    bool confirmed = false;
    guarded(messages, failureCaption, [&] {
        if (showRefusal(messages, form, refusal())) return;
        if (!messages.question(Messages::SystemPrompt(), question)) return;
        confirmed = true;
        WaitCursor wait;
        const Check refused = remove();
        // The normal cursor comes back before a refusal message is shown.
        wait.restore();
        showRefusal(messages, form, refused);
    });
    return confirmed;
}

// The panel stacks a bold title, three tool buttons and the tree. Menu entries are wired in order:
// the first adds a child, the second renames, the third deletes, and entry i also drives tool
// button i.
TreePanel treePanel(QWidget* form, TreeTable table, const QString& title,
                    const std::vector<std::pair<const char*, const char*>>& menuEntries) {
    // The loading flag is written through a pointer, so every copy of the returned panel shares
    // one flag.
    TreePanel t{.table = table};
    t.panel = FormKit::named<QWidget>("TreePanel", form);
    t.add = toolButton(QStringLiteral("增加"), "SpeedButton1", QStyle::SP_FileDialogNewFolder, t.panel);
    t.rename = toolButton(QStringLiteral("修改"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, t.panel);
    t.remove = toolButton(QStringLiteral("删除"), "SpeedButton3", QStyle::SP_TrashIcon, t.panel);
    t.tree = new CategoryTreeView(table, t.panel);
    t.tree->setObjectName(QStringLiteral("RzTreeView1"));
    t.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* treeTitle = new QLabel(title, t.panel);
    treeTitle->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    auto* treeButtons = new QHBoxLayout;
    treeButtons->setSpacing(0);
    for (QToolButton* b : {t.add, t.rename, t.remove})
        treeButtons->addWidget(b);
    treeButtons->addStretch();
    auto* treeLayout = new QVBoxLayout(t.panel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    treeLayout->addWidget(treeTitle);
    treeLayout->addLayout(treeButtons);
    treeLayout->addWidget(t.tree, 1);

    t.menu = FormKit::named<QMenu>("PopupMenu2", form);
    CategoryTreeView* tree = t.tree;
    // Each command holds only the tree pointer, so the connections need nothing of the panel
    // struct, which is returned by value.
    const std::function<void()> commands[] = {[tree] { tree->addChild(); }, [tree] { tree->renameCurrent(); },
                                              [tree] { tree->deleteCurrent(); }};
    const QToolButton* buttons[] = {t.add, t.rename, t.remove};
    int i = 0;
    for (const auto& [name, caption] : menuEntries) {
        QObject::connect(menuItem(t.menu, QString::fromUtf8(caption), name), &QAction::triggered, tree,
                         commands[i]);
        QObject::connect(buttons[i], &QToolButton::clicked, tree, commands[i]);
        ++i;
    }
    // The context menu opens at the click, mapped from viewport to screen coordinates.
    QObject::connect(
        tree, &QWidget::customContextMenuRequested, tree,
        [tree, menu = t.menu](const QPoint& pos) { menu->exec(tree->viewport()->mapToGlobal(pos)); });
    return t;
}

// Reloads the tree and reselects the node that was current, found again by its code. The loading
// flag is set for the whole reload, so listeners such as RecordList's skip the item changes the
// reload causes.
void TreePanel::load(const CategoryTree& nodes) const {
    const QString current = CategoryTreeView::code(tree->currentItem());
    *loading = true;
    tree->load(nodes);
    if (!current.isEmpty())
        if (QTreeWidgetItem* item = tree->findCode(current)) tree->setCurrentItem(item);
    *loading = false;
}

// Takes a tree already loaded, such as the shared copy, when one is given; otherwise reads the
// table, and a failure is reported by guarded and leaves the tree as it was.
void TreePanel::load(const CategoryTree* loaded, Messages& messages, const QSqlDatabase& db) const {
    tree->setDatabase(db);
    if (loaded)
        load(*loaded);
    else
        guarded(messages, Messages::SystemInfo(), [&] { load(loadCategoryTree(db, table)); });
}

// Starts from the item's own data and, when a node with that Child_Num is in the shown tree, takes
// the whole node with its descendants; otherwise the node carries the data alone.
CategoryNode TreePanel::node(QTreeWidgetItem* item) const {
    CategoryNode node;
    node.data = CategoryTreeView::nodeData(item);
    const CategoryTree shown = tree->toTree();
    if (const CategoryNode* found = shown.find(node.data.Child_Num)) node = *found;
    return node;
}

bool TreePanel::hasKeys() const {
    const QWidget* focus = QApplication::focusWidget();
    // Keys belong to the tree while a rename runs or while the focus is inside its viewport, such
    // as an editor opened in place.
    return tree->isRenaming() || (focus && tree->viewport()->isAncestorOf(focus));
}

// With a code, the record is loaded first. A failed load gives nullopt, and a record that is no
// longer found returns the code without opening the editor, so the caller reloads and shows it
// gone. With an empty code the editor opens in its add form. After OK the editor's trimmed code is
// returned.
std::optional<QString> runEditor(Messages& messages, RecordEditor& editor, const QString& code) {
    if (!code.isEmpty()) {
        bool found = false;
        if (!guarded(messages, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                found = editor.loadRecord(code);
            }))
            return std::nullopt;
        if (!found) return code;
    }
    if (runModal(editor) != QDialog::Accepted) return std::nullopt;
    return editor.code();
}

} // namespace RecordScreens

// ------------------------------------------------------------------ editor

namespace {

// The settings key of the "保存后继续添加" box, read and written under the editor's object name.
const QString kContinue = QStringLiteral("CheckBox3");

// The list of a record screen, its grid "DBGridEh1" with the count's caption
// under `countCaptionField`.
SqlList* makeList(QWidget* parent, Messages& messages, const QSqlDatabase& db, const char* name,
                  const std::vector<std::pair<const char*, const char*>>& columns, const char* key,
                  const char* countCaptionField) {
    auto* list = new SqlList(messages, parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setDatabase(db);
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        list->model()->setFieldTitle(fields.back(), QString::fromUtf8(title));
    }
    list->model()->setFields(fields);
    list->model()->setKeyField(QString::fromLatin1(key));
    list->grid()->setObjectName(QStringLiteral("DBGridEh1"));
    list->grid()->setFooter(QString::fromLatin1(countCaptionField), DataGrid::FooterKind::Text,
                            QStringLiteral("记录数："));
    return list;
}

} // namespace

// The box starts checked unless the settings of this form say otherwise, and each click writes its
// state back under the same section.
RecordEditor::RecordEditor(TDM& dm, Messages& messages, const char* name, const QString& modifyTitle,
                           QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), modifyTitle_(modifyTitle) {
    setObjectName(QString::fromLatin1(name));
    keys_ = new DialogKeys(this);
    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", this);
    CheckBox3->setText(QStringLiteral("保存后继续添加"));
    CheckBox3->setChecked(SysSetup::readBool(objectName(), kContinue, true));
    connect(CheckBox3, &QCheckBox::clicked, this,
            [section = objectName()](bool checked) { SysSetup::writeBool(section, kContinue, checked); });
}

// codeEdit_ is set here, and code(), showModifyForm() and isModifyForm() read it, so this must run
// before any of them.
void RecordEditor::addButtons(QVBoxLayout* layout, QLineEdit* codeEdit, QSize buttonSize) {
    codeEdit_ = codeEdit;
    auto* buttons = new ButtonRow(this, keys_);
    buttons->insertWidget(0, CheckBox3);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumSize(buttonSize);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordEditor::saveOnEnter(QWidget* field) {
    savingField_ = field;
    field->installEventFilter(this);
}

// The last widget of enterOrder becomes the save-on-Enter field, so enterOrder must not be empty.
// The box and both buttons close the tab chain.
void RecordEditor::layOutFields(QGridLayout* fields, QLineEdit* codeEdit, const QList<QWidget*>& enterOrder,
                                const QList<QWidget*>& tabOrder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(12);
    layout->addLayout(fields);
    addButtons(layout, codeEdit, {90, 28});
    keys()->setEnterOrder(enterOrder);
    saveOnEnter(enterOrder.last());
    FormKit::setTabChain(tabOrder + QList<QWidget*>{CheckBox3, Button1, Button2});
}

// Enter in the last field saves instead of moving on.
bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == savingField_ && RecordScreens::isEnter(event)) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A disabled code edit marks the modify form, the state isModifyForm() reads; hiding the box turns
// continuing off.
void RecordEditor::showModifyForm() {
    codeEdit_->setEnabled(false);
    hideContinueAdding();
    setWindowTitle(modifyTitle_);
}

bool RecordEditor::isModifyForm() const {
    return !codeEdit_->isEnabled();
}

void RecordEditor::hideContinueAdding() {
    CheckBox3->hide();
}

// Continuing needs the box visible and checked, so a modify form never continues.
bool RecordEditor::isContinuing() const {
    return !CheckBox3->isHidden() && CheckBox3->isChecked();
}

QString RecordEditor::code() const {
    return codeEdit_->text().trimmed();
}

// Steps in order: any rounded amount is shown and stops the save, then checkInput(), then save()
// under a wait cursor. A thrown save leaves ran false and the dialog open. On success the trimmed
// code is written back and saved is emitted before the form clears or closes.
void RecordEditor::Button1Click() {
    if (NumberEdit::showRounded(findChildren<NumberEdit*>())) return;
    if (showRefusal(messages_, this, checkInput())) return;
    Check refused;
    const bool ran = guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        refused = save();
    });
    if (!ran || showRefusal(messages_, this, refused)) return;
    const QString stored = code();
    // The edit shows the code exactly as stored, trimmed.
    codeEdit_->setText(stored);
    Q_EMIT saved(stored);
    if (isContinuing()) {
        clearForNext();
        return;
    }
    accept();
}

// -------------------------------------------------------------------- list

RecordList::RecordList(const Kind& kind, TDM& dm, Messages& messages, QWidget* parent, CategoryTrees* trees)
    : HostedForm(parent), dm_(dm), messages_(messages), kind_(kind), trees_(trees) {
    // The constructor builds the UI first; the follower and the tree below both use list_ and
    // tree_, which buildUi creates.
    setObjectName(QString::fromLatin1(kind.formName));
    setWindowTitle(QString::fromUtf8(kind.title));
    buildUi();
    // What a posting elsewhere changed shows at once, or when the list is shown,
    // at the record chosen: found again by the list's own key (its row), so
    // that of two records of one code it is that one.
    if (kind.follows) {
        // The follower's refreshes also refresh the lines grid, so the lines match the row found
        // again.
        auto* follower = new ListFollower(list_, messages_, kind.follows);
        connect(follower, &ListFollower::refreshed, this, [this] { refreshDetail(); });
    }
    if (tree_) {
        // The tree loads from the shared copy when trees_ is given, else from the database.
        tree_->tree->setEditing(messages_, kind.tree->texts());
        tree_->load(trees_ ? &trees_->tree(kind.tree->table) : nullptr, messages_, dm_.db());
        // Classes added elsewhere (from a picker, by another copy) show when
        // the list is shown next; its own edits are in its tree already.
        ChangeHub::follow(this, Change::LookupLists, [this] {
            // A list in sight does not mark itself stale; a hidden one reloads its tree in
            // showEvent.
            if (!ListFollower::inSight(this)) treeStale_ = true;
        });
    }
}

RecordList::~RecordList() = default;

void RecordList::buildUi() {
    using RecordScreens::toolButton;
    resize(kind_.size);
    // Every command in kind_.buttons needs an icon here: at() throws std::out_of_range for a
    // command missing from this map.
    const std::map<Command, QStyle::StandardPixmap> icons{{Add, QStyle::SP_FileIcon},
                                                          {Modify, QStyle::SP_FileDialogDetailedView},
                                                          {Delete, QStyle::SP_TrashIcon},
                                                          {Export, QStyle::SP_DialogSaveButton},
                                                          {Print, QStyle::SP_FileDialogContentsView},
                                                          {Import, QStyle::SP_DialogOpenButton},
                                                          {Exit, QStyle::SP_DialogCloseButton},
                                                          {BulkChange, QStyle::SP_FileDialogListView},
                                                          {ToggleTree, QStyle::SP_ArrowLeft}};
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (const Entry& e : kind_.buttons) {
        QToolButton* b = toolButton(QString::fromUtf8(e.caption), e.name, icons.at(e.command), this);
        if (e.tip) b->setToolTip(QString::fromUtf8(e.tip));
        connect(b, &QToolButton::clicked, this, [this, c = e.command] { run(c); });
        // The stretch before the last button pushes it to the right edge, unless the search sits
        // in the toolbar, which adds a stretch of its own.
        if (&e == &kind_.buttons.back() && kind_.searchPlace != SearchPlace::ToolBar) toolbar->addStretch();
        toolbar->addWidget(b);
        buttons_.emplace_back(e.command, b);
    }

    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setFixedWidth(kind_.searchWidth);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QString::fromUtf8(kind_.disabledCaption));
    // ToolBar puts the search at the right end of the toolbar; the other places give it a row of
    // its own. RowTickFirst puts the tick box first, and the others put it after the button.
    auto* searchBar = kind_.searchPlace == SearchPlace::ToolBar ? toolbar : new QHBoxLayout;
    if (kind_.searchPlace == SearchPlace::ToolBar) searchBar->addStretch();
    if (kind_.searchPlace == SearchPlace::RowTickFirst) {
        searchBar->addWidget(CheckBox1);
        searchBar->addSpacing(16);
    }
    searchBar->addWidget(new QLabel(QString::fromUtf8(kind_.searchCaption), this));
    searchBar->addWidget(AdvEdit1);
    searchBar->addWidget(BitBtn1);
    if (kind_.searchPlace != SearchPlace::RowTickFirst) {
        searchBar->addSpacing(12);
        searchBar->addWidget(CheckBox1);
    }
    if (kind_.searchPlace != SearchPlace::ToolBar) searchBar->addStretch();

    // The tree comes before the list it stands left of.
    if (kind_.tree)
        tree_ = RecordScreens::treePanel(this, kind_.tree->table, QString::fromUtf8(kind_.tree->title),
                                         kind_.tree->menu);

    // The key column doubles as the field under which the count's caption appears.
    list_ = makeList(this, messages_, dm_.db(), kind_.listName, kind_.columns, kind_.key, kind_.key);
    QStringList ticks;
    for (const char* field : kind_.tickFields)
        ticks << QString::fromLatin1(field);
    list_->model()->setCheckFields(ticks);
    if (kind_.shape) list_->model()->setShape(kind_.shape());
    DBGridEh1 = list_->grid();
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->setFooter(QString::fromLatin1(kind_.countField), DataGrid::FooterKind::Count);
    for (const char* field : kind_.moneyFields)
        DBGridEh1->setColumnDecimals(QString::fromLatin1(field), 2);
    for (const char* field : kind_.priceFields)
        DBGridEh1->setPriceColumn(QString::fromLatin1(field));
    if (kind_.frozenColumns > 0) DBGridEh1->setFrozenColumns(kind_.frozenColumns);
    for (const char* hidden : kind_.hiddenFields)
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QString::fromLatin1(hidden)), true);
    for (const auto& [field, width] : kind_.widths)
        if (const int column = DBGridEh1->columnOfField(QString::fromLatin1(field)); column >= 0)
            DBGridEh1->setColumnWidth(column, width);

    layout_ = new QVBoxLayout(this);
    // Bottom margin: 4 without status text, 0 above a status bar, 2 above the framed label.
    layout_->setContentsMargins(4, 4, 4, !kind_.statusText ? 4 : kind_.statusBar ? 0 : 2);
    layout_->setSpacing(4);
    layout_->addLayout(toolbar);
    if (searchBar != toolbar) layout_->addLayout(searchBar);
    layout_->addWidget(list_, 1);
    if (kind_.statusText) {
        QWidget* statusParent = this;
        if (kind_.statusBar) {
            auto* statusBar = FormKit::named<QStatusBar>("RzStatusBar1", this);
            statusBar->setSizeGripEnabled(false);
            statusParent = statusBar;
            layout_->addWidget(statusBar);
        }
        StatusBar1 = FormKit::named<QLabel>("StatusBar1", statusParent);
        StatusBar1->setText(QString::fromUtf8(kind_.statusText));
        // In a status bar the label takes the stretch; without one it is a sunken panel under the
        // list.
        if (auto* statusBar = qobject_cast<QStatusBar*>(statusParent)) {
            statusBar->addWidget(StatusBar1, 1);
        } else {
            StatusBar1->setFrameShape(QFrame::StyledPanel);
            StatusBar1->setFrameShadow(QFrame::Sunken);
            layout_->addWidget(StatusBar1);
        }
    }

    PopupMenu1 = FormKit::named<QMenu>("PopupMenu1", this);
    for (const Entry& e : kind_.menu) {
        if (e.command == Separator) {
            PopupMenu1->addSeparator();
            continue;
        }
        QAction* a = RecordScreens::menuItem(PopupMenu1, QString::fromUtf8(e.caption), e.name);
        // Only ToggleDetail is checkable; its check mark follows the lines grid being shown.
        a->setCheckable(e.command == ToggleDetail);
        connect(a, &QAction::triggered, this, [this, c = e.command] { run(c); });
        entries_.emplace_back(e.command, a);
    }

    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    // Ticking the box searches again, so the list always matches its state.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run(Modify); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGridEh1->viewport()->mapToGlobal(pos)); });
    // The detail comes before the tree: buildDetail puts the list into a vertical splitter, which
    // buildTree then places right of the tree.
    if (kind_.detail) buildDetail();
    if (kind_.tree) buildTree();
}

void RecordList::buildDetail() {
    const Detail& d = *kind_.detail;
    // One model column per detail column, with the titles as headers; the grid maps its field
    // names to the columns by position.
    detailLines_ = new QStandardItemModel(0, int(d.columns.size()), this);
    QStringList fields;
    for (const auto& [field, title] : d.columns) {
        detailLines_->setHeaderData(int(fields.size()), Qt::Horizontal, QString::fromUtf8(title));
        fields << QString::fromLatin1(field);
    }
    detail_ = FormKit::named<DataGrid>(d.gridName, this);
    detail_->setFieldNames(fields);
    detail_->setModel(detailLines_);
    detail_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const char* field : d.moneyFields)
        detail_->setColumnDecimals(QString::fromLatin1(field), 2);
    for (const char* field : d.priceFields)
        detail_->setPriceColumn(QString::fromLatin1(field));
    for (const char* field : d.sumFields)
        detail_->setFooter(QString::fromLatin1(field), DataGrid::FooterKind::Sum);
    // The lines start hidden; ToggleDetail shows them.
    detail_->hide();
    auto* menu = FormKit::named<QMenu>(d.menuName, this);
    connect(RecordScreens::menuItem(menu, QStringLiteral("设置显示列"), d.columnsEntry), &QAction::triggered,
            this, [this] { detail_->SeTtitle(); });
    connect(detail_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->exec(detail_->viewport()->mapToGlobal(pos)); });
    connect(detail_, &QAbstractItemView::doubleClicked, this, [this] { run(Modify); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { refreshDetail(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // The splitter takes the list's place in the layout before the list moves into it.
    layout_->insertWidget(layout_->indexOf(list_), splitter, 1);
    splitter->addWidget(list_);
    splitter->addWidget(detail_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
}

void RecordList::buildTree() {
    // The list and the lines under it, right of the tree.
    QWidget* right = detail_ ? detail_->parentWidget() : list_;
    splitter_ = FormKit::named<QSplitter>("Splitter1", this);
    splitter_->setOrientation(Qt::Horizontal);
    // As in buildDetail, the splitter takes that part's layout slot first.
    layout_->insertWidget(layout_->indexOf(right), splitter_, 1);
    splitter_->addWidget(tree_->panel);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({200, 900});

    connect(tree_->tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Item changes made by a reload are skipped while loading is set.
        if (!*tree_->loading) showNode(item);
    });
    // A renamed node shows its new name in a list that shows records.
    connect(tree_->tree, &CategoryTreeView::renamed, this, [this](QTreeWidgetItem*, bool ok) {
        // Only a list that already shows rows is reopened, at the same record; an empty list stays
        // empty.
        if (ok && !list_->model()->statement().sql.isEmpty()) reopen(currentCode());
    });
    // A click on the node already chosen lists it again after a search.
    connect(tree_->tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A search clears shownNode_, so clicking the node listed before the search lists it
        // again; clicking the node already shown does nothing.
        if (!*tree_->loading && CategoryTreeView::code(item) != shownNode_) showNode(item);
    });
}

// The first button of the command, or nullptr when the toolbar has none.
QToolButton* RecordList::button(Command command) const {
    for (const auto& [c, b] : buttons_)
        if (c == command) return b;
    return nullptr;
}

QAction* RecordList::menuEntry(Command command) const {
    for (const auto& [c, a] : entries_)
        if (c == command) return a;
    return nullptr;
}

// Sets every button and menu entry of the command; commands with neither are ignored.
void RecordList::enable(Command command, bool enabled) {
    for (const auto& [c, b] : buttons_)
        if (c == command) b->setEnabled(enabled);
    for (const auto& [c, a] : entries_)
        if (c == command) a->setEnabled(enabled);
}

// ------------------------------------------------------------------- rows

void RecordList::showRows(const Statement& statement, const QString& locateCode, bool last) {
    // The statement runs, optionally moves to the last row, locates the code when one is given,
    // and then refreshes the lines for that row.
    list_->run(statement);
    if (last) list_->moveToLast();
    if (!locateCode.isEmpty()) list_->locate(QString::fromLatin1(kind_.key), locateCode);
    refreshDetail();
}

void RecordList::search(const QString& locateCode) {
    // Clearing the shown node lets a click on it list it again after the search.
    shownNode_.clear();
    list_->clearFilter();
    showRows(kind_.listStatement(AdvEdit1->text(), CheckBox1->isChecked()), locateCode);
}

void RecordList::showNode(QTreeWidgetItem* item) {
    if (!item) return;
    const CategoryNode node = tree_->node(item);
    shownNode_ = node.data.Child_Num;
    showRows(kind_.tree->statement(node, CheckBox1->isChecked()));
}

void RecordList::reopen(const QString& locateCode) {
    // A list that showed nothing yet shows the search.
    if (list_->model()->statement().sql.isEmpty()) {
        search(locateCode);
        return;
    }
    list_->reload();
    if (!locateCode.isEmpty()) list_->locate(QString::fromLatin1(kind_.key), locateCode);
    refreshDetail();
}

QString RecordList::currentCode() const {
    return list_->currentValue(QString::fromLatin1(kind_.key)).toString();
}

int RecordList::rowCount() const {
    return list_->rowCount();
}

QStringList RecordList::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : list_->listedValues(QString::fromLatin1(kind_.key)))
        codes << code.toString();
    return codes;
}

void RecordList::refreshDetail() {
    // A hidden lines grid is neither cleared nor read; ToggleDetail refreshes it once it is shown.
    if (!detail_ || detail_->isHidden()) return;
    detailLines_->removeRows(0, detailLines_->rowCount());
    const QString code = currentCode();
    // With no current row the lines stay empty.
    if (code.isEmpty()) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        for (const QVariantList& line : kind_.detail->lines(dm_.db(), code)) {
            QList<QStandardItem*> items;
            for (const QVariant& value : line) {
                auto* item = new QStandardItem;
                item->setData(value, Qt::DisplayRole);
                item->setEditable(false);
                items << item;
            }
            detailLines_->appendRow(items);
        }
    });
}

// --------------------------------------------------------------- commands

void RecordList::run(Command command) {
    // A command that needs a right the context lacks stops here, before any of its work.
    for (const auto& [guardedCommand, right] : kind_.rights)
        if (guardedCommand == command && !HasRight(dm_.context(), right, messages_)) return;
    switch (command) {
    case Add:
        openEditor(false);
        break;
    case Modify:
        // Modify, Delete, Export and BulkChange need a row; Add, Print and Import do not.
        if (rowCount() > 0) openEditor(true);
        break;
    case Delete:
        if (rowCount() > 0) removeCurrent();
        break;
    case Export:
        if (rowCount() > 0) DBGridEh1->exportWithDialog(messages_);
        break;
    case Print:
        DBGridEh1->printPreview(QString::fromUtf8(kind_.printTitle),
                                kind_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        break;
    case Import:
        importRecords();
        break;
    case Columns:
        DBGridEh1->SeTtitle();
        break;
    case Exit:
        close();
        break;
    case BulkChange:
        if (rowCount() > 0) {
            const QString code = currentCode();
            // The code is taken before the change, so the reload moves back to the same record.
            if (bulkChange()) reopen(code);
        }
        break;
    case ToggleTree:
        if (tree_) {
            const bool show = tree_->panel->isHidden();
            tree_->panel->setVisible(show);
            // Shown, the button gets its own caption back; hidden, it gets the tree's showCaption.
            // Without a toolbar button the panel still toggles.
            const auto entry = std::find_if(kind_.buttons.begin(), kind_.buttons.end(),
                                            [](const Entry& e) { return e.command == ToggleTree; });
            if (entry == kind_.buttons.end()) break;
            button(ToggleTree)->setText(QString::fromUtf8(show ? entry->caption : kind_.tree->showCaption));
            button(ToggleTree)
                ->setIcon(style()->standardIcon(show ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
        }
        break;
    case ToggleDetail:
        if (detail_) {
            const bool show = detail_->isHidden();
            detail_->setVisible(show);
            if (QAction* entry = menuEntry(ToggleDetail)) entry->setChecked(show);
            refreshDetail();
        }
        break;
    case Separator:
        break;
    }
}

void RecordList::openEditor(bool modify) {
    // A null editor means the kind edits nothing here.
    std::unique_ptr<RecordEditor> editor = makeEditor();
    if (!editor) return;
    // Going on adding, the list follows each save (also a list that showed
    // nothing yet: it then shows the search).
    connect(editor.get(), &RecordEditor::saved, this, [this, e = editor.get()](const QString& saved) {
        // Only a continuing editor reloads per save; otherwise the reload follows runEditor below.
        if (e->isContinuing()) reopen(saved);
    });
    // A returned code reopens the list at it; that includes a record no longer found, which the
    // reload then drops.
    if (const std::optional<QString> code =
            RecordScreens::runEditor(messages_, *editor, modify ? currentCode() : QString()))
        reopen(*code);
}

void RecordList::removeCurrent() {
    const QString code = currentCode();
    const QSqlDatabase db = dm_.db();
    // The question names the record it deletes: the list may follow the
    // books while it is asked, and the operator confirms this record.
    const auto caption = [this](const char* field) {
        // The column's title, or the field name when the column has no title.
        for (const auto& [f, c] : kind_.columns)
            if (qstrcmp(f, field) == 0) return QString::fromUtf8(c);
        return QString::fromLatin1(field);
    };
    const QString name = list_->currentValue(QString::fromLatin1(kind_.countField)).toString();
    const QString question =
        *kind_.deleteQuestion +
        QStringLiteral("\n%1：%2\n%3：%4").arg(caption(kind_.key), code, caption(kind_.countField), name);
    // The row's RowKey, code and name pick out the record; read then holds the values the list
    // showed.
    SameCode::Chosen chosen{list_->currentValue(QStringLiteral("RowKey")).toLongLong(), code, name, {}};
    // What the list read of the record: the delete compares it with the row
    // it then finds (a record deleted and added again elsewhere under the
    // same code and name is another record).
    const QStringList withheld = list_->model()->withheldFields();
    // Withheld fields are not compared, so only values the list actually read go into read.
    for (const QString& field : list_->model()->statementColumns())
        if (!withheld.contains(field)) chosen.read.insert(field, list_->currentValue(field));
    // The list reloads after any confirmed delete, whether it went through or was refused.
    if (RecordScreens::removeRecord(
            messages_, this, kind_.deleteFailureCaption(),
            [&] { return kind_.deleteRefusal(db, chosen.row); }, question,
            [&] { return kind_.remove(db, chosen); }))
        reopen();
}

// ---------------------------------------------------------------- the form

void RecordList::FormKeyDown(QKeyEvent* event) {
    // Keys that end a rename in the tree belong to the rename.
    if (tree_ && tree_->hasKeys()) return;
    // Esc closes in every key mode once no rename holds the keys.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // EscOnly lists take no function keys.
    if (kind_.keys == Keys::EscOnly) return;
    static const std::map<int, Command> commands{{Qt::Key_F2, Add},
                                                 {Qt::Key_F3, Modify},
                                                 {Qt::Key_F4, Delete},
                                                 {Qt::Key_F5, Export},
                                                 {Qt::Key_F6, Print}};
    const auto found = commands.find(event->key());
    if (found == commands.end()) return;
    // After delivery, the command runs once the key has reached its control:
    // a dialog it opens moves the focus, and the key must not reach the list
    // a second time on its way back from the control that had the focus.
    if (kind_.keys == Keys::CommandsAfterDelivery)
        QTimer::singleShot(0, this, [this, c = found->second] { run(c); });
    else
        run(found->second);
}

// A tree marked stale is read again from the database (nullptr skips the shared copy). The focus
// goes to the search box in a queued call, after showing has finished.
void RecordList::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    if (treeStale_ && tree_) {
        treeStale_ = false;
        tree_->load(nullptr, messages_, dm_.db());
    }
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}

// A read error keeps the tree as shown here, so the shared copy is never left older than this
// form.
void RecordList::FormClose() {
    // Forms opened later see the tree as it is stored: as edited here, and
    // by a picker or another copy meanwhile.
    if (trees_ && tree_) {
        try {
            trees_->tree(kind_.tree->table) = loadCategoryTree(dm_.db(), kind_.tree->table);
        } catch (const DbError&) {
            trees_->tree(kind_.tree->table) = tree_->tree->toTree();
        }
    }
    // The rows are dropped on close; the next search reads them again.
    list_->model()->clear();
    if (detailLines_) detailLines_->removeRows(0, detailLines_->rowCount());
}

// Each tree button forwards to the same tree command as the panel's menu.
void TreeRecordList::SpeedButton1Click() {
    RzTreeView1->addChild();
}

void TreeRecordList::SpeedButton2Click() {
    RzTreeView1->renameCurrent();
}

void TreeRecordList::SpeedButton3Click() {
    RzTreeView1->deleteCurrent();
}

// ----------------------------------------------------------- panel dialog

RecordPanelDialog::RecordPanelDialog(const Kind& kind, TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind) {
    using RecordScreens::toolButton;
    setObjectName(QString::fromLatin1(kind.formName));
    setWindowTitle(QString::fromUtf8(kind.title));

    const QString noun = QString::fromUtf8(kind.noun);
    SpeedButton1 = toolButton(QStringLiteral("添加") + noun, "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 =
        toolButton(QStringLiteral("修改") + noun, "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("删除") + noun, "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton4);

    // The first column holds the record's name: the count's caption goes under it, and
    // listedNames() and the save's refusal use it.
    list_ = makeList(this, messages_, dm_.db(), kind.listName, kind.columns, kind.key,
                     kind.columns.front().first);
    if (kind.shape) list_->model()->setShape(kind.shape());
    DBGridEh1 = list_->grid();

    Panel1 = FormKit::named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", Panel1);
    AdvEdit1->setMaxLength(FieldLengths::ShortText);
    BitBtn1 = FormKit::button(QStringLiteral("保存"), "BitBtn1", Panel1);
    BitBtn2 = FormKit::button(QStringLiteral("退出"), "BitBtn2", Panel1);
    // The edit panel stays hidden until add or modify opens it.
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addWidget(list_, 1);
    layout->addWidget(Panel1);
    resize(kind.size);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // The panel goes when the operator turns to another control of the
    // dialog (not when a message box takes the focus for a while).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The panel hides when the focus moves to another control of this window. A message box is
        // another window, so it leaves the panel open.
        if (now && now->window() == this && !Panel1->isHidden() && !Panel1->isAncestorOf(now)) Panel1->hide();
    });
}

QStringList RecordPanelDialog::listedNames() const {
    QStringList names;
    for (const QVariant& name : list_->listedValues(QString::fromLatin1(kind_.columns.front().first)))
        names << name.toString();
    return names;
}

int RecordPanelDialog::rowCount() const {
    return list_->rowCount();
}

void RecordPanelDialog::showPanel() {
    Panel1->show();
    // Tab focus makes the line edit select all its text, ready to be typed over.
    AdvEdit1->setFocus(Qt::TabFocusReason);
}

void RecordPanelDialog::SpeedButton1Click() {
    // EditMode is 1 before startAdd runs; SpeedButton2Click sets 2 only after the record was
    // found.
    EditMode = 1;
    startAdd();
    showPanel();
}

void RecordPanelDialog::SpeedButton2Click() {
    if (rowCount() == 0) return;
    bool found = false;
    // A failed read shows its message and leaves the panel closed.
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            found = startModify();
        }))
        return;
    if (!found) {
        // Deleted meanwhile: the list shows what is there now.
        list_->reload();
        return;
    }
    EditMode = 2;
    showPanel();
}

void RecordPanelDialog::BitBtn1Click() {
    // Save with the panel hidden does nothing.
    if (Panel1->isHidden()) return;
    if (NumberEdit::showRounded(Panel1->findChildren<NumberEdit*>())) return;
    if (showRefusal(messages_, this, checkInput())) return;
    Check refused;
    const bool ran = guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        refused = save();
    });
    if (!ran) return; // the panel stays open with its input
    const char* name = kind_.columns.front().first;
    // A refusal on the name column points at AdvEdit1; any refusal keeps the panel open.
    if (showRefusal(messages_, this, RecordScreens::onControls(refused, {{name, "AdvEdit1"}}))) return;
    // changed_ records that a save or delete went through.
    changed_ = true;
    list_->reload();
    Panel1->hide();
}

void RecordPanelDialog::BitBtn2Click() {
    Panel1->hide();
}

void RecordPanelDialog::SpeedButton3Click() {
    // A delete that removeCurrent() reports as not done changes nothing and does not reload.
    if (rowCount() == 0 || !removeCurrent()) return;
    changed_ = true;
    list_->reload();
}

void RecordPanelDialog::done(int result) {
    // The rows are dropped on every way out: save, reject and Esc all end in done().
    list_->model()->clear();
    QDialog::done(result);
}
