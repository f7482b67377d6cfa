/*
 * Builds a query form: a toolbar (export, print, view document, exit), a grid of filter fields
 * headed by a date range, and a tab widget whose pages are the views, each usually backed by an
 * SqlList. Two helper widgets, QueryClassFilter and QueryPartnerBox, open a floating panel over
 * the form under their field; a confirmed choice emits chosen, which the frame connects to
 * query(). query() first restores a first entry to drop-downs left without a choice, then calls
 * runQuery under a wait cursor. Each view records its page, main list, print title and
 * ListFollower, and per-view choices are kept so that a rename of a listed name can rerun just
 * that view through rerunView_.
 */
#include "TF_QueryFrame.h"

#include "CategoryTreeView.h"
#include "datagrid.h"
#include "documentprinter.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "namelists.h"
#include "querychart.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "suppliers.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The kind of names a drop-down lists (followNames).
constexpr const char* ListedNameProperty = "listedName";
// The kind of names a box typed into offers for a search (offerNames).
constexpr const char* OfferedNamesProperty = "offeredNames";

// Auto-raised, with a minimum width of 64 so that toolbar buttons with short captions keep a
// common width.
QToolButton* toolButton(const QString& caption, const char* name, const QString& hint, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

// A panel that lies over the form under its field, hidden until needed.
QFrame* floatingPanel(QWidget* form) {
    // The panel is a child of the form, not of the field, so it can cover other widgets instead of
    // being laid out inside the filter row. The filled background keeps the grid below from
    // showing through, and the panel stays hidden until placeUnder shows it.
    auto* panel = new QFrame(form);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

// Lays out a floating panel: `content` above its two buttons, right-aligned;
// returns the confirming and the cancelling button.
std::pair<QPushButton*, QPushButton*> fillPanel(QFrame* panel, QWidget* content, const QString& okText,
                                                const char* okName, const char* cancelName) {
    // The content gets stretch 1, so it takes all the height above the button row, and the leading
    // stretch pushes both buttons to the right. The caller connects the returned buttons.
    auto* ok = FormKit::button(okText, okName, panel);
    auto* cancel = FormKit::button(QStringLiteral("取消"), cancelName, panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(content, 1);
    v->addLayout(buttons);
    return {ok, cancel};
}

// Maps the field's bottom-left corner into form coordinates, then clamps x so the panel's right
// edge stays inside the form. For example, with a form 800 wide, a size 560 wide and the field at
// x=500, x becomes min(500, 240) = 240. When the form is narrower than the panel, max(0, …) pins
// it to 0. y is not clamped. raise() puts it above sibling widgets created later.
void placeUnder(QFrame* panel, QWidget* field, QWidget* form, QSize size) {
    const QPoint at = field->mapTo(form, QPoint(0, field->height()));
    int x = std::min(at.x(), std::max(0, form->width() - size.width()));
    panel->setGeometry(x, at.y(), size.width(), size.height());
    panel->raise();
    panel->show();
}

} // namespace

// ------------------------------------------------------------ class filter

QueryClassFilter::QueryClassFilter(const CategoryTree& tree, const QString& allText, QWidget* form,
                                   QWidget* parent)
    : QWidget(parent), allText_(allText), choice_(QueryFrame::noClass(allText)) {
    // Read-only: the text changes only through confirm(), and choice_ starts as noClass(allText)
    // to match the allText shown here.
    edit_ = new QLineEdit(this);
    edit_->setReadOnly(true);
    edit_->setText(allText);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral(">"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_, 1);
    row->addWidget(button_);

    // The tree is first filled from the tree passed in. showPanel reloads it from source_ when one
    // is set.
    panel_ = floatingPanel(form);
    tree_ = new CategoryTreeView(tree.table, panel_);
    tree_->load(tree);
    const auto [ok, cancel] = fillPanel(panel_, tree_, QStringLiteral("确定"), "ClassOk", "ClassCancel");

    connect(button_, &QToolButton::clicked, this, &QueryClassFilter::showPanel);
    connect(ok, &QPushButton::clicked, this, &QueryClassFilter::confirm);
    connect(cancel, &QPushButton::clicked, this, &QueryClassFilter::hidePanel);
    // A double-click on a node confirms it, just as the OK button does.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { confirm(); });
}

void QueryClassFilter::showPanel() {
    if (source_) {
        // The tree as it is stored now, at the node it stood on; a tree that
        // cannot be read leaves the one shown.
        try {
            // The current node's code is read before load() replaces the items, because the old
            // current item does not survive the reload.
            const QString current = CategoryTreeView::code(tree_->currentItem());
            tree_->load(source_());
            if (QTreeWidgetItem* item = current.isEmpty() ? nullptr : tree_->findCode(current))
                tree_->setCurrentItem(item);
        } catch (const DbError&) {
        }
    }
    // The panel is at least 240 wide, or the filter's own width if wider, and 300 high. It is
    // placed relative to the panel's parent, the form it was created on.
    placeUnder(panel_, edit_, panel_->parentWidget(), QSize(std::max(240, width()), 300));
    tree_->setFocus();
}

void QueryClassFilter::hidePanel() {
    panel_->hide();
}

// Does nothing without a current node or when the node's code is not found in the copied tree.
// chooseClass builds choice_ from the node. The edit text is set and the panel hidden before
// chosen is emitted, so a query connected to chosen reads the new choice.
void QueryClassFilter::confirm() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) return;
    const CategoryTree copy = tree_->toTree();
    const CategoryNode* node = copy.find(CategoryTreeView::code(item));
    if (!node) return;
    choice_ = QueryFrame::chooseClass(*node, allText_);
    edit_->setText(choice_.text);
    hidePanel();
    Q_EMIT chosen();
}

// ------------------------------------------------------------ partner box

QueryPartnerBox::QueryPartnerBox(Messages& messages, const QSqlDatabase& db,
                                 std::function<Statement(const QString&)> search, const QString& nameField,
                                 const QList<QueryColumn>& columns, QWidget* form, QWidget* parent)
    : QWidget(parent), form_(form), search_(std::move(search)), nameField_(nameField) {
    // Unlike the class filter, this edit is editable: typed text is the search term passed to
    // search_.
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral(">"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_, 1);
    row->addWidget(button_);

    panel_ = floatingPanel(form);
    // The picker list takes its fields and titles from columns. A count footer goes on the second
    // field, as makeList does for the view lists.
    list_ = new SqlList(messages, panel_);
    list_->setDatabase(db);
    QStringList fields;
    for (const QueryColumn& c : columns) {
        fields << c.field;
        list_->model()->setFieldTitle(c.field, c.title);
    }
    list_->model()->setFields(fields);
    if (fields.size() > 1) list_->grid()->setFooter(fields[1], DataGrid::FooterKind::Count);
    list_->grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto [ok, cancel] = fillPanel(panel_, list_, QStringLiteral("选中"), "PartnerOk", "PartnerCancel");

    connect(button_, &QToolButton::clicked, this, &QueryPartnerBox::showAll);
    connect(ok, &QPushButton::clicked, this, &QueryPartnerBox::choose);
    connect(cancel, &QPushButton::clicked, this, &QueryPartnerBox::hidePanel);
    connect(list_->grid(), &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    // Both the edit and the grid are filtered so eventFilter can handle Enter and the arrow keys.
    edit_->installEventFilter(this);
    list_->grid()->installEventFilter(this);
}

QString QueryPartnerBox::text() const {
    return edit_->text();
}

void QueryPartnerBox::place() {
    placeUnder(panel_, edit_, form_, QSize(std::max(560, width()), 260));
}

void QueryPartnerBox::showAll() {
    // Runs search_ with an empty term, so the statement search_ builds for no text decides what
    // "all" lists. Focus goes back to the edit so typing can continue.
    list_->run(search_(QString()));
    place();
    edit_->setFocus();
}

void QueryPartnerBox::search() {
    // The trimmed text is passed, so surrounding spaces never reach the statement.
    list_->run(search_(edit_->text().trimmed()));
}

void QueryPartnerBox::choose() {
    // With no rows there is nothing to pick. Otherwise the current row's nameField_ value replaces
    // the typed text before chosen is emitted.
    if (list_->rowCount() == 0) return;
    edit_->setText(list_->currentValue(nameField_).toString());
    hidePanel();
    edit_->setFocus();
    Q_EMIT chosen();
}

void QueryPartnerBox::hidePanel() {
    panel_->hide();
}

bool QueryPartnerBox::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // In the grid, Enter chooses the current row. Every other key is left to the grid.
    if (watched == list_->grid()) {
        if (enter) {
            choose();
            return true;
        }
        return false;
    }
    if (watched != edit_) return false;
    // Up and Down typed in the edit move the grid's current row while the panel shows rows, so the
    // list can be stepped through without leaving the edit.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && panel_->isVisible() && list_->rowCount() > 0) {
        QAbstractItemView* grid = list_->grid();
        // The row is clamped to the list. At row 0, Up gives -1, which is clamped to 0. With no
        // current index, row() is -1, so Down gives 0 and selects the first row.
        const int row = std::clamp(grid->currentIndex().row() + (key == Qt::Key_Up ? -1 : 1), 0,
                                   list_->model()->rowCount() - 1);
        grid->setCurrentIndex(list_->model()->index(row, std::max(0, grid->currentIndex().column())));
        return true;
    }
    if (!enter) return false;
    // Enter while the panel is open searches again. One match is chosen directly, several move
    // focus to the grid, and none leaves the open panel as it is.
    if (panel_->isVisible()) {
        search();
        const int n = list_->rowCount();
        if (n == 1)
            choose();
        else if (n > 1)
            list_->grid()->setFocus();
        return true;
    }
    // Enter on an empty closed box emits chosen without a search, so the query runs with no name
    // typed.
    if (edit_->text().trimmed().isEmpty()) {
        Q_EMIT chosen();
        return true;
    }
    // Otherwise a single match is chosen at once. Zero or several matches open the panel under the
    // box with the results.
    search();
    if (list_->rowCount() == 1)
        choose();
    else
        place();
    return true;
}

// ------------------------------------------------------------ the frame

TF_QueryFrame::TF_QueryFrame(TDM& dm, Messages& messages, const QString& formName, const QString& caption,
                             QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages) {
    // The object name comes from formName, and the caption becomes the window title.
    setObjectName(formName);
    setWindowTitle(caption);

    ExportButton = toolButton(QStringLiteral("导出"), "ExportButton", QStringLiteral("快捷键是：F2"), this);
    PrintButton = toolButton(QStringLiteral("打印"), "PrintButton", QStringLiteral("快捷键是：F3"), this);
    SpeedButton3 =
        toolButton(QStringLiteral("查看单据"), "SpeedButton3", QStringLiteral("快捷键是：F4"), this);
    ExitButton = toolButton(QStringLiteral("退出"), "ExitButton", QStringLiteral("快捷键是：Esc"), this);
    connect(ExportButton, &QToolButton::clicked, this, &TF_QueryFrame::exportActive);
    connect(PrintButton, &QToolButton::clicked, this, &TF_QueryFrame::printActive);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_QueryFrame::openDocument);
    // Exit closes the form; FormKeyDown also closes it on Esc when no floating panel is open.
    connect(ExitButton, &QToolButton::clicked, this, [this] { close(); });
    toolbar_ = new QHBoxLayout;
    toolbar_->setSpacing(4);
    for (QToolButton* b : {ExportButton, PrintButton, SpeedButton3})
        toolbar_->addWidget(b);
    toolbar_->addStretch();
    toolbar_->addWidget(ExitButton);

    // Both ends of the date range start at today.
    const QDate today = QDate::currentDate();
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker2 = FormKit::named<QDateEdit>("DateTimePicker2", this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(today);
        d->setMinimumWidth(110);
    }
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", this);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    // The menu's presets set both dates and then run query().
    SpeedButton1->setMenu(presetMenu(SpeedButton1, DateTimePicker1, DateTimePicker2, [this] { query(); }));
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_QueryFrame::query);

    auto* period = new QWidget(this);
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(4);
    periodRow->addWidget(DateTimePicker1);
    periodRow->addWidget(new QLabel(QStringLiteral("至"), this));
    periodRow->addWidget(DateTimePicker2);
    periodRow->addWidget(SpeedButton1);
    filters_ = new QGridLayout;
    filters_->setHorizontalSpacing(6);
    filters_->setVerticalSpacing(4);
    // The date range is the first filter, so it takes row 0, columns 0 and 1 of the filter grid.
    addFilterWidget(QStringLiteral("查询日期："), period);

    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    // Switching tabs hides every floating panel, so a panel opened for one view does not stay over
    // another.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        for (QFrame* p : panels_)
            p->hide();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(toolbar_);
    auto* bar = new QHBoxLayout;
    bar->addLayout(filters_);
    bar->addWidget(BitBtn1, 0, Qt::AlignBottom);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(PageControl1, 1);

    // The default opener prints the referenced document through DocumentPrinter, passing the
    // output guard and whether cost is shown. It is an assignable member, so it can be replaced.
    documentOpener = [this](const QueryFrame::DocumentRef& ref) {
        DocumentPrinter(dm_, messages_, outputGuard(), showsCost()).print(ref.kind, ref.id);
    };
}

QDate TF_QueryFrame::firstDay() const {
    return DateTimePicker1->date();
}

QDate TF_QueryFrame::lastDay() const {
    return DateTimePicker2->date();
}

void TF_QueryFrame::applyPreset(QueryFrame::DatePreset preset) {
    // Uses today's date; the overload taking a date sets both pickers and then runs query().
    applyPreset(preset, QDate::currentDate());
}

void TF_QueryFrame::applyPreset(QueryFrame::DatePreset preset, const QDate& today) {
    const QueryFrame::Days d = QueryFrame::presetDays(preset, today);
    DateTimePicker1->setDate(d.first);
    DateTimePicker2->setDate(d.last);
    query();
}

QMenu* TF_QueryFrame::presetMenu(QWidget* parent, QDateEdit* first, QDateEdit* last,
                                 std::function<void()> then) {
    auto* menu = new QMenu(parent);
    for (const QueryFrame::PresetItem& item : QueryFrame::standardPresets()) {
        const QueryFrame::DatePreset p = item.preset;
        // The preset is captured by value and its days are computed when the action fires, not
        // when the menu is built, so the range follows the current date. then() runs only after
        // both dates are set.
        menu->addAction(item.caption, menu, [first, last, then, p] {
            const QueryFrame::Days d = QueryFrame::presetDays(p, QDate::currentDate());
            first->setDate(d.first);
            last->setDate(d.last);
            then();
        });
    }
    return menu;
}

void TF_QueryFrame::addFilterWidget(const QString& caption, QWidget* field) {
    // Four filters per row, each taking a label column and a field column. The fifth filter (count
    // 4) goes to row 1, column 0; the third (count 2) goes to row 0, with its label in column 4
    // and its field in column 5.
    constexpr int perRow = 4;
    const int row = filterCount_ / perRow;
    const int col = (filterCount_ % perRow) * 2;
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filters_->addWidget(label, row, col);
    filters_->addWidget(field, row, col + 1);
    ++filterCount_;
}

QComboBox* TF_QueryFrame::addChoice(const char* name, const QString& caption, const QStringList& entries,
                                    bool runs) {
    auto* box = FormKit::named<QComboBox>(name, this);
    box->addItems(entries);
    box->setMinimumWidth(120);
    addFilterWidget(caption, box);
    // With runs set, every index change runs the query, including changes made from code unless
    // signals are blocked, as query() does.
    if (runs) connect(box, &QComboBox::currentIndexChanged, this, [this] { query(); });
    return box;
}

// Keeps one choice per view for the box: start is the text at setup, and choices maps a view
// (activeView(), which is the rerun view during a rerun) to the text chosen while it was active.
void TF_QueryFrame::keepChoicePerView(QComboBox* box) {
    auto kept = std::make_shared<KeptChoices>();
    kept->start = box->currentText();
    keptChoices_.insert(box, kept);
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, box, kept] { kept->choices.insert(activeView(), box->currentText()); });
    // A view's choice deleted since shows no choice, never another name.
    connect(PageControl1, &QTabWidget::currentChanged, box,
            [box, kept](int view) { NameLists::showChoice(box, kept->of(view)); });
    // A view's choice renamed in the books is kept under its new name.
    connect(&ChangeHub::instance(), &ChangeHub::renamed, box,
            [box, kept](ListedName kind, const QString& from, const QString& to) {
                // Only boxes marked by followNames with the same kind of name take the rename.
                // Boxes marked by offerNames carry a different property and are skipped.
                const QVariant listed = box->property(ListedNameProperty);
                if (!listed.isValid() || listed.toInt() != int(kind)) return;
                for (QString& choice : kept->choices)
                    if (choice == from) choice = to;
                if (kept->start == from) kept->start = to;
            });
}

namespace {
// The changes that may change the names of `kind` a box offers.
Changes namesChangedBy(ListedName kind) {
    // Warehouse lists depend on lookup lists and operators, customer and supplier lists on partner
    // balances, and every other kind on lookup lists.
    return kind == ListedName::Warehouse ? Change::LookupLists | Change::Operators
           : kind == ListedName::Customer || kind == ListedName::Supplier ? Changes(Change::PartnerBalances)
                                                                          : Changes(Change::LookupLists);
}
} // namespace

void TF_QueryFrame::followNames(QComboBox* box, ListedName kind, std::function<QStringList()> entries) {
    // The property marks the box for the rename handler in keepChoicePerView and for the
    // blank-choice step in query(). The NameBox lets ranWithName read the choice a given view ran
    // with.
    box->setProperty(ListedNameProperty, int(kind));
    nameBoxes_.append({kind, [this, box](int view) { return viewChoice(box, view); }});
    NameLists::follow(box, kind, namesChangedBy(kind), std::move(entries));
}

void TF_QueryFrame::offerNames(QComboBox* box, ListedName kind, std::function<QStringList()> entries) {
    // Uses a property separate from ListedNameProperty, so query() never resets these boxes and
    // kept choices are not renamed through them.
    box->setProperty(OfferedNamesProperty, int(kind));
    NameLists::offer(box, kind, namesChangedBy(kind), std::move(entries));
}

QComboBox* TF_QueryFrame::addWarehouseChoice(const char* name, const QString& caption, bool operatorsOwn) {
    // With operatorsOwn set, the entries come from the login context's UserWarehouses instead of
    // the database. The same choice is captured for later reloads of the list.
    QComboBox* box = addChoice(name, caption, operatorsOwn ? userWarehouseChoices() : warehouseChoices());
    followNames(box, ListedName::Warehouse,
                [this, operatorsOwn] { return operatorsOwn ? userWarehouseChoices() : warehouseChoices(); });
    return box;
}

QComboBox* TF_QueryFrame::addEmployeeChoice(const char* name, const QString& caption, bool runs) {
    QComboBox* box = addChoice(name, caption, employeeChoices(), runs);
    followNames(box, ListedName::Employee, [this] { return employeeChoices(); });
    return box;
}

QLineEdit* TF_QueryFrame::addSearch(const char* name, const QString& caption, const QString& hint) {
    auto* edit = FormKit::named<QLineEdit>(name, this);
    edit->setToolTip(hint);
    edit->setPlaceholderText(hint);
    edit->setMinimumWidth(160);
    addFilterWidget(caption, edit);
    connect(edit, &QLineEdit::returnPressed, this, &TF_QueryFrame::query);
    return edit;
}

std::function<QStringList()> TF_QueryFrame::nameSource(std::function<QStringList(const QSqlDatabase&)> read,
                                                       const QString& first) {
    // The closure reads the names each time it is called. A non-empty first entry, such as the
    // "all" entry, is always placed before the names read, and the read runs through guarded with
    // the system-info message kind.
    return [this, read = std::move(read), first] {
        QStringList entries;
        if (!first.isEmpty()) entries << first;
        guarded(messages_, Messages::SystemInfo(), [&] { entries << read(dm_.db()); });
        return entries;
    };
}

QStringList TF_QueryFrame::employeeChoices() {
    // Builds the source and calls it at once, so this is a fresh database read on every call.
    return nameSource(&Employees::activeNames, QStringLiteral("所有员工"))();
}

QStringList TF_QueryFrame::warehouseChoices() {
    return nameSource(&Warehouses::names, QStringLiteral("所有仓库"))();
}

QStringList TF_QueryFrame::userWarehouseChoices() const {
    // Reads no database: the operator's warehouses come from the login context.
    return QStringList{QStringLiteral("所有仓库")} + dm_.context().UserWarehouses;
}

CategoryTree TF_QueryFrame::classTree(TreeTable table, const CategoryTrees* trees) {
    // With preloaded trees, the Part_Class table takes the part class tree and any other table
    // takes the customer type tree. Otherwise the tree is loaded, starting from an empty tree of
    // that table.
    if (trees) return table == TreeTable::Part_Class ? trees->partClass : trees->customerType;
    CategoryTree tree{table, {}};
    guarded(messages_, Messages::SystemInfo(), [&] { tree = loadCategoryTree(dm_.db(), table); });
    return tree;
}

QueryClassFilter* TF_QueryFrame::addClassFilter(const char* name, const QString& caption,
                                                const CategoryTree& tree, const QString& allText) {
    auto* filter = new QueryClassFilter(tree, allText, this, this);
    filter->setObjectName(QString::fromLatin1(name));
    filter->edit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    filter->setMinimumWidth(140);
    // The source reloads the tree from the database each time the panel is opened.
    filter->setSource([this, table = tree.table] { return loadCategoryTree(dm_.db(), table); });
    // Registering the panel lets tab switches and Esc hide it.
    panels_ << filter->panel();
    addFilterWidget(caption, filter);
    connect(filter, &QueryClassFilter::chosen, this, &TF_QueryFrame::query);
    return filter;
}

QueryPartnerBox* TF_QueryFrame::addPartnerBox(const char* name, const QString& caption, ListedName kind,
                                              std::function<Statement(const QString&)> search,
                                              const QString& nameField, const QList<QueryColumn>& columns) {
    auto* box = new QueryPartnerBox(messages_, dm_.db(), std::move(search), nameField, columns, this, this);
    box->setObjectName(QString::fromLatin1(name));
    box->edit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    // The edit follows renames of its kind. Its NameBox returns the one typed text for every view,
    // since the box keeps no choice per view.
    NameLists::followRenames(box->edit(), kind);
    nameBoxes_.append({kind, [box](int) { return box->text(); }});
    box->setMinimumWidth(150);
    panels_ << box->panel();
    addFilterWidget(caption, box);
    connect(box, &QueryPartnerBox::chosen, this, &TF_QueryFrame::query);
    return box;
}

QueryPartnerBox* TF_QueryFrame::addSupplierBox(const char* name, const QString& caption) {
    using F = QueryColumn::Footer;
    // The picked row's Provide_Name becomes the box text.
    return addPartnerBox(name, caption, ListedName::Supplier,
                         [](const QString& text) { return Suppliers::pickerStatement(text); },
                         QStringLiteral("Provide_Name"),
                         {{"Provide_id", QStringLiteral("供货商编号")},
                          {"Provide_Name", QStringLiteral("供货商名称"), F::None},
                          {"Provide_Linkman", QStringLiteral("联系人")},
                          {"Provide_Tel", QStringLiteral("联系电话")},
                          {"Provide_Address", QStringLiteral("联系地址")},
                          {"mr", QStringLiteral("默认供货商")},
                          {"Provide_Stop", QStringLiteral("是否禁用")},
                          {"Provide_BZ", QStringLiteral("备注")}});
}

std::optional<QueryFrame::DocumentRef> TF_QueryFrame::rowDocument(const SqlList* list,
                                                                  const QString& kindField,
                                                                  const QueryFrame::DocumentLookup& lookup) {
    // An empty list names no document. Otherwise the current row's kind field, read as an int, and
    // its id text are passed to lookup, which may still return none.
    if (list->rowCount() == 0) return std::nullopt;
    return lookup(list->currentValue(kindField).toInt(), list->currentValue(QStringLiteral("id")).toString());
}

QList<QueryColumn> partLineColumns(const QString& partnerTitle, const QString& priceTitle,
                                   const QString& quantityTitle) {
    using F = QueryColumn::Footer;
    // The price column uses price decimals, quantity and total are summed, and the total shows 2
    // decimals.
    return {{"id", QStringLiteral("单据号")},
            {"Date_Time", QStringLiteral("日期")},
            {"DW_Name", partnerTitle},
            {"W_Name", QStringLiteral("仓库名称")},
            {"P_ID", QStringLiteral("配件编码")},
            {"P_Name", QStringLiteral("配件名称")},
            {"P_Unit", QStringLiteral("单位")},
            {"Dj", priceTitle, F::None, QueryColumn::Price},
            {"sl", quantityTitle, F::Sum},
            {"zje", QStringLiteral("总金额"), F::Sum, 2}};
}

QueryPartnerBox* TF_QueryFrame::addCustomerBox(const char* name, const QString& caption,
                                               const QString& hint) {
    // The picked row's C_Name becomes the box text. The hint serves as both tooltip and
    // placeholder.
    QueryPartnerBox* box = addPartnerBox(name, caption, ListedName::Customer,
                                         [](const QString& text) { return QueryFrame::customerSearch(text); },
                                         QStringLiteral("C_Name"),
                                         {{"C_ID", QStringLiteral("编号")},
                                          {"C_Name", QStringLiteral("名称")},
                                          {"lx", QStringLiteral("类型")},
                                          {"C_Tel", QStringLiteral("联系电话")},
                                          {"C_Address", QStringLiteral("联系地址")}});
    box->edit()->setToolTip(hint);
    box->edit()->setPlaceholderText(hint);
    return box;
}

QString TF_QueryFrame::choiceValue(const QComboBox* box) {
    // Both the index and the text go to listValue, so the meaning of the first entry can be
    // decided from its position.
    return QueryFrame::listValue(box->currentIndex(), box->currentText());
}

SqlList* TF_QueryFrame::makeList(const char* gridName, const QList<QueryColumn>& columns,
                                 const QString& printTitle, QWidget* parent) {
    // Without a parent the list belongs to the frame.
    auto* list = new SqlList(messages_, parent ? parent : this);
    list->setDatabase(dm_.db());
    SqlListModel* model = list->model();
    QStringList fields;
    for (const QueryColumn& c : columns) {
        fields << c.field;
        model->setFieldTitle(c.field, c.title);
    }
    model->setFields(fields);
    DataGrid* grid = list->grid();
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    // The first column's footer shows the "记录数：" label, and the second column's footer counts the
    // rows beside it.
    if (!fields.isEmpty()) grid->setFooter(fields[0], DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    if (fields.size() > 1) grid->setFooter(fields[1], DataGrid::FooterKind::Count);
    for (const QueryColumn& c : columns) {
        // Price columns use the grid's price decimals, Cost columns use CentDecimals with 4 given
        // as well, other non-negative values set fixed decimals, and any other negative value
        // leaves the grid's default.
        if (c.decimals == QueryColumn::Price)
            grid->setPriceColumn(c.field);
        else if (c.decimals == QueryColumn::Cost)
            grid->setColumnDecimals(c.field, Currency::CentDecimals, 4);
        else if (c.decimals >= 0)
            grid->setColumnDecimals(c.field, c.decimals);
        if (c.footer == QueryColumn::Footer::Sum) grid->setFooter(c.field, DataGrid::FooterKind::Sum);
    }
    // Document numbers and moments are wider than the other texts.
    for (int i = 0; i < fields.size(); ++i) {
        // Matches "id" in any letter case, but Date_Time only exactly.
        if (fields[i].compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) grid->setColumnWidth(i, 150);
        if (fields[i] == QLatin1String("Date_Time")) grid->setColumnWidth(i, 140);
    }
    // Freezes up to two leading columns; a one-column list freezes its only column.
    grid->setFrozenColumns(std::min<int>(2, fields.size()));
    grid->setListTools(&messages_, printTitle, QPageLayout::Landscape);
    // The grid's own list tools are gated by the same output right as the frame's export and print
    // buttons.
    grid->setListToolsGuard([this] { return mayOutput(); });
    return list;
}

int TF_QueryFrame::addView(const QString& title, QWidget* page, SqlList* main, const QString& printTitle) {
    // A list shared by two views follows once, by the key of its list's
    // shape (a line list by its line, not by its document's number).
    ListFollower* f = follower(main);
    // The view's number is its position in views_ before the append. Lambdas capture it, so views
    // must be added in tab order for it to match the tab index.
    const int view = int(views_.size());
    if (main && !f) {
        f = new ListFollower(main, messages_);
        // A name the list was run with renamed: it runs as the view's
        // query with the name as it is now.
        NameLists::rerunAfterRename(
            f,
            [this, main, view](ListedName kind, const QString& from, const QString& to) {
                // The view runs again when its list's statement was run with the old name as a
                // parameter, or when one of its name boxes holds the old or new name.
                return main->model()->statement().params.contains(QVariant(from)) ||
                       ranWithName(view, kind, from, to);
            },
            [this, view] { runViewAgain(view); });
    }
    views_ << View{page, main, printTitle, f};
    return PageControl1->addTab(page, title);
}

QString TF_QueryFrame::viewChoice(QComboBox* box, int view) const {
    const auto kept = keptChoices_.constFind(box);
    // A box without kept choices has a single choice shared by every view: its current text.
    return kept == keptChoices_.cend() ? box->currentText() : (*kept)->of(view);
}

bool TF_QueryFrame::ranWithName(int view, ListedName kind, const QString& from, const QString& to) const {
    // A box runs its view when chosen: its choice is what the view ran with,
    // read before or after the box followed the rename.
    for (const NameBox& box : nameBoxes_) {
        if (box.kind != kind) continue;
        const QString chosen = box.chosen(view);
        if (chosen == from || chosen == to) return true;
    }
    return false;
}

void TF_QueryFrame::runViewAgain(int view) {
    // The view's own choices (those of another view may be shown), then the
    // shown view's again.
    const auto showChoices = [this](int of) {
        for (auto it = keptChoices_.cbegin(); it != keptChoices_.cend(); ++it)
            NameLists::showChoice(it.key(), it.value()->of(of));
    };
    // The rerun view's kept choices are shown first, so runQuery reads what that view last ran
    // with.
    showChoices(view);
    // The screen's query may run the other views' lists too: each comes back
    // at its own record, as the view run again does.
    QList<SqlList*> kept;
    for (const View& v : views_)
        if (v.list && v.follower && !v.list->keepsPlace() && !kept.contains(v.list)) {
            v.list->keepPlaceOnNextRun(v.follower->key());
            kept << v.list;
        }
    // While query() runs, activeView() returns the rerun view. The previous value is restored
    // afterwards, so a nested rerun unwinds correctly.
    const int was = std::exchange(rerunView_, view);
    query();
    rerunView_ = was;
    // A list the query did not run keeps nothing for its next run.
    for (SqlList* list : kept)
        list->dropKeptPlace();
    // The shown tab's choices are put back, so the screen matches the view in sight.
    showChoices(PageControl1->currentIndex());
}

SqlList* TF_QueryFrame::addListView(const QString& title, const char* gridName,
                                    const QList<QueryColumn>& columns, const QString& printTitle) {
    SqlList* list = makeList(gridName, columns, printTitle);
    // The list is both the page and the view's main list.
    addView(title, list, list, printTitle);
    return list;
}

QWidget* TF_QueryFrame::splitPage(SqlList* main, QWidget* panelHeader, SqlList* panel) {
    // Main list above, detail header and detail list below, sharing the height 3 to 2.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(main);
    auto* lower = new QWidget(split);
    auto* v = new QVBoxLayout(lower);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(panelHeader);
    v->addWidget(panel, 1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    return split;
}

int TF_QueryFrame::activeView() const {
    // During a rerun this is the view being rerun, not necessarily the tab in sight.
    return rerunView_ >= 0 ? rerunView_ : PageControl1->currentIndex();
}

void TF_QueryFrame::setActiveView(int index) {
    PageControl1->setCurrentIndex(index);
}

SqlList* TF_QueryFrame::activeList() const {
    return viewList(activeView());
}

SqlList* TF_QueryFrame::viewList(int index) const {
    // Out-of-range indexes, including -1 when there are no tabs, give null.
    return index >= 0 && index < views_.size() ? views_[index].list : nullptr;
}

void TF_QueryFrame::followCurrentRow(SqlList* list, std::function<void()> follow) {
    // follow runs on every current-row change, and also after each model reset, when a new run may
    // leave the row number unchanged without signalling a change.
    connect(list->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, follow] { guarded(messages_, Messages::SystemInfo(), follow); });
    connect(list->model(), &QAbstractItemModel::modelReset, this,
            [this, follow] { guarded(messages_, Messages::SystemInfo(), follow); });
}

void TF_QueryFrame::followChanges(SqlList* list, Changes kinds) {
    // Only lists registered by addView have a follower; other lists are ignored.
    if (ListFollower* f = follower(list)) f->setKinds(kinds);
}

namespace {

// Redraws a chart after its list ran again on a change: at once when the
// chart is in sight, else when it is shown.
class ChartRedraw : public QObject {
public:
    // Parented to the chart, so it is deleted together with the chart.
    ChartRedraw(QWidget* chart, ListFollower* follower, std::function<void()> draw)
        : QObject(chart), chart_(chart), draw_(std::move(draw)) {
        connect(follower, &ListFollower::refreshed, this, [this] {
            // A chart out of sight is only marked stale, so hidden charts are not redrawn on every
            // change.
            if (ListFollower::inSight(chart_))
                redraw();
            else
                stale_ = true;
        });
        chart_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first Show after a change redraws the chart. The event is then passed on, never
        // consumed.
        if (watched == chart_ && event->type() == QEvent::Show && stale_) redraw();
        return QObject::eventFilter(watched, event);
    }

private:
    void redraw() {
        stale_ = false;
        draw_();
    }
    QWidget* chart_;
    std::function<void()> draw_;
    bool stale_ = false;
};

} // namespace

void TF_QueryFrame::followChart(SqlList* list, QWidget* chart, std::function<void()> draw) {
    ListFollower* f = follower(list);
    // A list without a follower never refreshes on changes, so the chart gets no companion and no
    // redraw.
    if (!f) return;
    f->addCompanion(chart);
    if (draw)
        new ChartRedraw(chart, f,
                        [this, draw = std::move(draw)] { guarded(messages_, Messages::SystemInfo(), draw); });
}

ListFollower* TF_QueryFrame::follower(const SqlList* list) const {
    for (const View& view : views_)
        if (view.list && view.list == list) return view.follower;
    return nullptr;
}

void TF_QueryFrame::onDoubleClick(SqlList* list, std::function<void()> action) {
    // The grid passes on the double-clicks of its frozen columns as its own.
    connect(list->grid(), &QAbstractItemView::doubleClicked, this, [action] { action(); });
}

QAction* TF_QueryFrame::addRowAction(SqlList* list, const QString& caption, std::function<void()> action) {
    auto* a = new QAction(caption, this);
    connect(a, &QAction::triggered, this,
            [this, action] { guarded(messages_, Messages::SystemInfo(), action); });
    // The action is appended to the grid's existing row actions, and its handler runs through
    // guarded.
    list->grid()->setRowActions(list->grid()->rowActions() << a);
    return a;
}

QAction* TF_QueryFrame::addDocumentAction(SqlList* list) {
    return addRowAction(list, QStringLiteral("查看单据"), [this] { openDocument(); });
}

TF_QueryFrame::DisplaySwitch TF_QueryFrame::makeDisplaySwitch(QWidget* parent) {
    DisplaySwitch d{new QRadioButton(QStringLiteral("表格显示"), parent),
                    new QRadioButton(QStringLiteral("图表显示"), parent)};
    d.grid->setObjectName(QStringLiteral("RadioButton1"));
    d.chart->setObjectName(QStringLiteral("RadioButton2"));
    // Grid display starts checked; the button group keeps the two options exclusive.
    d.grid->setChecked(true);
    auto* group = new QButtonGroup(parent);
    group->addButton(d.grid);
    group->addButton(d.chart);
    return d;
}

void TF_QueryFrame::drawBars(QueryChart* chart, const SqlList* list, const QString& labelField,
                             const QString& valueField) {
    QueryFrame::ChartPoints points;
    // Points are read only when the list has run (non-empty SQL) and holds rows. Otherwise empty
    // points clear the chart. At most kChartBars points are drawn from the list's statement.
    if (!list->model()->statement().sql.isEmpty() && list->rowCount() > 0)
        points = QueryFrame::chartPoints(dm_.db(), list->model()->listStatement(), labelField, valueField,
                                         QueryFrame::kChartBars);
    chart->setBars(points.labels, points.values);
}

QueryChart* TF_QueryFrame::makeChart(QWidget* parent) {
    auto* chart = new QueryChart(parent ? parent : this);
    chart->setColours(dm_.context().ChartColors);
    return chart;
}

void TF_QueryFrame::setOutputRight(RightId right) {
    outputRight_ = right;
}

OutputGuard TF_QueryFrame::outputGuard() {
    // Without an output right the guard is empty.
    if (!outputRight_) return {};
    return [this, right = *outputRight_] { return HasRight(dm_.context(), right, messages_); };
}

bool TF_QueryFrame::mayOutput() {
    return outputAllowed(outputGuard());
}

void TF_QueryFrame::setCostRight(RightId right) {
    costRight_ = right;
}

bool TF_QueryFrame::showsCost() const {
    // Without a cost right, cost is always shown.
    return !costRight_ || rightAllowed(dm_.context(), *costRight_);
}

void TF_QueryFrame::exportActive() {
    SqlList* list = activeList();
    if (!list || !mayOutput()) return;
    list->grid()->exportWithDialog(messages_);
}

void TF_QueryFrame::printActive() {
    const int i = activeView();
    // The view's own print title heads the preview; a view without a list prints nothing.
    if (i < 0 || i >= views_.size() || !views_[i].list || !mayOutput()) return;
    views_[i].list->grid()->printPreview(views_[i].printTitle, QPageLayout::Landscape);
}

void TF_QueryFrame::openDocument() {
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0) return;
    const auto ref = currentDocument();
    // Nothing happens when the current row names no document or no opener is set.
    if (!ref || !documentOpener) return;
    guarded(messages_, Messages::SystemInfo(), [&] { documentOpener(*ref); });
}

void TF_QueryFrame::query() {
    // A drop-down left without a choice (its name deleted elsewhere) whose
    // first entry means every name runs as it: it shows that entry.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // Only boxes marked by followNames are considered, and only when they are not editable,
        // have lost their choice (index -1), have entries and whose first entry starts with "所有".
        if (!box->property(ListedNameProperty).isValid() || box->isEditable() || box->currentIndex() >= 0 ||
            box->count() == 0 || !box->itemText(0).startsWith(QStringLiteral("所有")))
            continue;
        // Blocked signals keep addChoice's connection from running a nested query and
        // keepChoicePerView from recording the change, so the kept choice is written by hand for
        // the active view.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
        if (const auto kept = keptChoices_.constFind(box); kept != keptChoices_.cend())
            (*kept)->choices.insert(activeView(), box->currentText());
    }
    guarded(messages_, Messages::SystemInfo(), [&] {
        // runQuery runs under a wait cursor, through guarded with the system-info message kind.
        WaitCursor wait;
        runQuery();
    });
}

void TF_QueryFrame::finishSetup() {
    restoreGridLayouts();
}

void TF_QueryFrame::FormKeyDown(QKeyEvent* event) {
    // Esc hides only the first open panel found. The form closes only when no panel is open.
    if (event->key() != Qt::Key_Escape) return;
    for (QFrame* p : panels_)
        if (p->isVisible()) {
            p->hide();
            return;
        }
    close();
}
