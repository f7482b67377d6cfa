/*
 * Three dialogs that manage operators. TF_Set_Use lists them in a SqlList grid. Its add and change
 * buttons open TF_Set_UseAdd modally through openEditor, and its 授权 button opens TF_Set_Use_qx
 * through execRights. After either editor is accepted, the list is read again and moved to the
 * saved operator. All reads and writes go through Operators functions: refusals the user can act
 * on come back as a Check and are shown with showRefusal, while database errors are caught by
 * guarded or by a DbError catch and reported through Messages. The rights editor turns six strings
 * of '0' and '1' into a two-level check tree and back.
 */
#include "TF_Set_Use.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "gridfilterrow.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "refusal.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds every button of the three dialogs. autoDefault is off, so no button becomes the dialog's
// default and Enter in an edit does not press one; Enter on the focused button is left to
// FormKit::pressOnEnter.
QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    FormKit::pressOnEnter(b);
    b->setMinimumSize(88, 30);
    return b;
}

// The keys of the two editors: Esc closes, F5 saves, Enter presses no
// default button. False for any other key.
bool editorKey(QDialog* editor, QKeyEvent* event, const std::function<void()>& save) {
    switch (event->key()) {
    case Qt::Key_Escape:
        editor->reject();
        return true;
    case Qt::Key_F5:
        save();
        return true;
    // Return and Enter are consumed here, so QDialog::keyPressEvent never sees them and cannot
    // press a button or close the editor.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// One style sheet for all three dialogs; each sets it on itself, so it reaches their child
// widgets.
const QString kDialogStyle = QStringLiteral(
    "QDialog { background: #f4f6fa; }"
    "QPushButton { border: 1px solid #a9b6c9; border-radius: 3px; padding: 4px 14px; color: #23324d;"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e9f2); }"
    "QPushButton:hover { border-color: #2f6db5; background: #eef3fa; }"
    "QPushButton:pressed { background: #d6e0ee; }"
    "QPushButton:disabled { color: #9aa4b2; }"
    "QToolButton { border: 1px solid #a9b6c9; border-radius: 3px; padding: 4px 10px; color: #23324d;"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e9f2); }"
    "QGroupBox { border: 1px solid #c3ccda; border-radius: 4px; margin-top: 12px; background: white; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #1f4f8f;"
    "  font-weight: bold; }"
    "QLineEdit { border: 1px solid #aab6c8; border-radius: 3px; padding: 3px 6px; background: white;"
    "  lineedit-password-character: 42; }"
    "QLineEdit:focus { border-color: #2f6db5; }"
    "QLineEdit:disabled { background: #eceff4; color: #6b7688; }"
    "QTableView, QListWidget, QTreeWidget { border: 1px solid #c3ccda; background: white;"
    "  selection-background-color: #cfe0f6; selection-color: #10233f; }"
    "QListWidget::item { height: 24px; }"
    "QHeaderView::section { background: #e6ecf5; border: none; border-bottom: 1px solid #c3ccda;"
    "  padding: 4px; color: #23324d; }");
} // namespace

// ---------------------------------------------------------------- TF_Set_Use

TF_Set_Use::TF_Set_Use(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    // The object name is also the key under which the grid layout is restored and saved
    // (restoreLayout below, done), so renaming it loses the stored layout.
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));
    setStyleSheet(kDialogStyle);
    resize(420, 440);

    SpeedButton5 = makeButton(QStringLiteral("添加"), QStringLiteral("SpeedButton5"), this);
    SpeedButton7 = makeButton(QStringLiteral("修改"), QStringLiteral("SpeedButton7"), this);
    SpeedButton8 = makeButton(QStringLiteral("删除"), QStringLiteral("SpeedButton8"), this);
    SpeedButton13 = makeButton(QStringLiteral("授权"), QStringLiteral("SpeedButton13"), this);
    SpeedButton1 = makeButton(QStringLiteral("退出"), QStringLiteral("SpeedButton1"), this);
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(SpeedButton13, &QPushButton::clicked, this, [this] { SpeedButton13Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);

    // The operators, read as the grid shows them; the list keeps no
    // passwords or rights in memory.
    OperatorsList = new SqlList(messages_, this);
    OperatorsList->setObjectName(QStringLiteral("OperatorsList"));
    OperatorsList->setDatabase(dm_.db());
    OperatorsList->filterRow()->hide();
    OperatorsList->model()->setFields({QStringLiteral("U_Name")});
    OperatorsList->model()->setFieldTitle(QStringLiteral("U_Name"), QStringLiteral("操作员名称"));
    // currentRow reads "id" as well as U_Name from the current row, although only U_Name is set as
    // a field, so the statement and this shape must still carry the id.
    OperatorsList->model()->setShape(Operators::listShape());
    DBGridEh1 = OperatorsList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->setVisible(false);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(26);
    // The footer under the name column shows the row count after the label.
    DBGridEh1->setFooter(QStringLiteral("U_Name"), DataGrid::FooterKind::Count, QStringLiteral("记录数："));
    DBGridEh1->setListTools(&messages_, windowTitle());
    DBGridEh1->restoreLayout(objectName());
    // A double click works like 修改 and edits the current row.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton7Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton13})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(buttons);
    layout->addWidget(OperatorsList, 1);

    // The list is filled here, so it already holds the operators when the dialog is shown.
    reload();
}

// The dialog lives on the stack for the whole modal run. The callback is stored before runModal so
// that openEditor can call it during the run; an empty callback is never called.
void TF_Set_Use::execOperators(TDM& dm, Messages& messages, QWidget* parent,
                               std::function<void()> operatorRenamed) {
    TF_Set_Use list(dm, messages, parent);
    list.operatorRenamed = std::move(operatorRenamed);
    runModal(list);
}

// Runs the whole statement again. A non-empty id then moves the current row to that operator, so
// after an add, change or rights save the same operator stays selected.
void TF_Set_Use::reload(const QString& locateId) {
    OperatorsList->run(Operators::listStatement());
    if (!locateId.isEmpty()) OperatorsList->locate(QStringLiteral("id"), locateId);
}

// An invalid id means there is no current row, as with an empty list. The row is built from what
// the grid shows; the delete reads the stored operator again before acting.
std::optional<Operators::Row> TF_Set_Use::currentRow() const {
    const QVariant id = OperatorsList->currentValue(QStringLiteral("id"));
    if (!id.isValid()) return std::nullopt;
    return Operators::Row{id.toString(), OperatorsList->currentValue(QStringLiteral("U_Name")).toString()};
}

// Esc, 退出 and closing the window all end in done, so the grid layout is saved before the base
// class closes the dialog.
void TF_Set_Use::done(int result) {
    DBGridEh1->saveLayout(objectName());
    QDialog::done(result);
}

void TF_Set_Use::openEditor(const std::optional<Operators::Row>& row) {
    // The logged-in operator's name is taken before the editor runs. If it differs afterwards, the
    // save renamed that operator, and operatorRenamed (when set) lets the caller show the new
    // name.
    const QString before = dm_.context().OperatorName;
    TF_Set_UseAdd editor(dm_, messages_, this);
    // Without a row the editor stays in add mode with UserId empty.
    if (row) editor.editOperator(*row);
    // A cancelled editor changes nothing, so the list is not read again.
    if (runModal(editor) != QDialog::Accepted) return;
    // editor.UserId is the id the save left in the draft, so a newly added operator becomes the
    // current row.
    reload(editor.UserId);
    if (dm_.context().OperatorName != before && operatorRenamed) operatorRenamed();
}

void TF_Set_Use::SpeedButton5Click() {
    openEditor(std::nullopt);
}

void TF_Set_Use::SpeedButton7Click() {
    const auto row = currentRow();
    // With no current row, as in an empty list, the button does nothing; delete and 授权 behave the
    // same.
    if (!row) return;
    openEditor(row);
}

void TF_Set_Use::SpeedButton8Click() {
    const auto row = currentRow();
    if (!row) return;
    // The Operators::checkRemove checks on the grid row come first; a refusal is shown and ends
    // the delete before anything is read or asked.
    if (showRefusal(messages_, this, Operators::checkRemove(*row))) return;
    // The operator as stored when asked: the delete compares him again.
    Operators::Row asked;
    // A failed read is reported under SaveFailed and stops the delete before the question.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { asked = Operators::asked(dm_.db(), *row); }))
        return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该操作员?"))) return;
    Check refused;
    // A thrown error is reported and returns without reloading. A refusal comes back as the Check
    // and is shown on the next line.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { refused = Operators::remove(dm_, asked); })) return;
    // The refusal is shown without returning, so the list is still read again below.
    showRefusal(messages_, this, refused);
    // Read again also when the set was found changed by another copy.
    reload();
}

void TF_Set_Use::SpeedButton13Click() {
    const auto row = currentRow();
    if (!row) return;
    // execRights is true only when the rights were saved; the reload then keeps this operator
    // current.
    if (TF_Set_Use_qx::execRights(dm_, messages_, *row, this)) reload(row->id);
}

void TF_Set_Use::keyPressEvent(QKeyEvent* event) {
    // Esc goes through reject and so through done, which saves the grid layout. Every other key,
    // Enter included, gets QDialog's own handling.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------- TF_Set_UseAdd

TF_Set_UseAdd::TF_Set_UseAdd(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Set_UseAdd"));
    setWindowTitle(QStringLiteral("添加操作员"));
    setStyleSheet(kDialogStyle);
    resize(400, 460);

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit2 = new QLineEdit(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit3 = new QLineEdit(this);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3})
        e->setMinimumHeight(28);
    // Both password fields mask their input. Their maximum length and the name's come from
    // FieldLengths.
    AdvEdit2->setEchoMode(QLineEdit::Password);
    AdvEdit3->setEchoMode(QLineEdit::Password);
    AdvEdit1->setMaxLength(FieldLengths::ShortText);
    AdvEdit2->setMaxLength(FieldLengths::Password);
    AdvEdit3->setMaxLength(FieldLengths::Password);
    // Enter in the confirmation field only moves focus to 保存. Return and Enter that reach the
    // dialog are consumed by editorKey, so saving takes F5 or a press of the button.
    FormKit::onEnter(AdvEdit3, [this] { Button1->setFocus(); });

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));

    Button1 = makeButton(QStringLiteral("保存(F5)"), QStringLiteral("Button1"), this);
    Button2 = makeButton(QStringLiteral("退出(Esc)"), QStringLiteral("Button2"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(QStringLiteral("操作员姓名："), this), 0, 0, Qt::AlignRight);
    fields->addWidget(AdvEdit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("操作员密码："), this), 1, 0, Qt::AlignRight);
    fields->addWidget(AdvEdit2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("确认密码："), this), 2, 0, Qt::AlignRight);
    fields->addWidget(AdvEdit3, 2, 1);

    auto* wareBox = new QGroupBox(QStringLiteral("选择该操作员可操作的仓库"), this);
    auto* wareLayout = new QVBoxLayout(wareBox);
    wareLayout->setContentsMargins(8, 14, 8, 8);
    wareLayout->addWidget(CheckListBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 14);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(wareBox, 1);
    layout->addLayout(buttons);

    // If the warehouses cannot be read, the error is shown and the list stays empty. The dialog
    // still opens, and a save then sends empty warehouse lists.
    QStringList names;
    try {
        names = Operators::warehouses(dm_.db());
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
    }
    for (const QString& w : names) {
        auto* item = new QListWidgetItem(w, CheckListBox1);
        // Items can be ticked by the user and start unticked, so a new operator gets only the
        // warehouses ticked before saving.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    AdvEdit1->setFocus();
}

// Ticks only items the constructor has already added, so it must run after construction and before
// the modal run.
void TF_Set_UseAdd::editOperator(const Operators::Row& row) {
    setWindowTitle(QStringLiteral("修改操作员"));
    UserId = row.id;
    OldName = row.name;
    FieldLengths::setStoredText(AdvEdit1, row.name);
    // The name field is disabled for the operator Operators::isAdmin accepts, so that name cannot
    // be changed here, while his password and warehouses still can.
    AdvEdit1->setEnabled(!Operators::isAdmin(row.name));
    // Both password fields start empty on every edit; what an empty password means on save is
    // decided by Operators::save.
    AdvEdit2->clear();
    AdvEdit3->clear();
    QStringList mine;
    try {
        mine = Operators::warehousesOf(dm_.db(), row.name);
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
    }
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        // An empty list of his warehouses ticks every item. With 仓库A and 仓库B listed and none
        // stored, both are ticked; with only 仓库B stored, only 仓库B is. A failed read also gives an
        // empty list and so ticks all.
        const bool ticked = mine.isEmpty() || mine.contains(item->text());
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TF_Set_UseAdd::Button1Click() {
    // All checks are left to Operators::save, which answers with a refusal or throws.
    Operators::Draft draft;
    draft.userId = UserId;
    draft.oldName = OldName;
    draft.name = AdvEdit1->text();
    draft.password = AdvEdit2->text();
    draft.confirm = AdvEdit3->text();
    // Every warehouse name goes into draft.warehouses and only the ticked ones into draft.ticked,
    // so the save sees both the full list and the choice.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        draft.warehouses << item->text();
        if (item->checkState() == Qt::Checked) draft.ticked << item->text();
    }
    Check refused;
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            // The wait cursor covers only the save; its destructor restores the cursor even when
            // the save throws.
            WaitCursor wait;
            refused = Operators::save(dm_, draft);
        }))
        return;
    // On a refusal the dialog stays open with what was typed.
    if (showRefusal(messages_, this, refused)) return;
    // The draft as the save left it supplies the id, which is new on an add, and the name;
    // openEditor reads UserId to find the row.
    UserId = draft.userId;
    OldName = draft.oldName;
    accept();
}

void TF_Set_UseAdd::keyPressEvent(QKeyEvent* event) {
    // F5 saves, Esc rejects, Enter is consumed; all other keys go to QDialog.
    if (!editorKey(this, event, [this] { Button1Click(); })) QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------- TF_Set_Use_qx

TF_Set_Use_qx::TF_Set_Use_qx(TDM& dm, Messages& messages, const Operators::Row& row, QWidget* parent)
    : QDialog(parent), UserId(row.id), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Set_Use_qx"));
    setWindowTitle(QStringLiteral("操作员授权"));
    setStyleSheet(kDialogStyle);
    resize(460, 620);

    // The group box title names the operator whose rights are shown.
    RzGroupBox1 = new QGroupBox(QStringLiteral("[") + row.name + QStringLiteral("]的权限"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzCheckTree1 = new QTreeWidget(RzGroupBox1);
    RzCheckTree1->setObjectName(QStringLiteral("RzCheckTree1"));
    RzCheckTree1->setHeaderHidden(true);
    RzCheckTree1->setUniformRowHeights(true);
    RzCheckTree1->setStyleSheet(
        QStringLiteral("QTreeWidget { border: none; } QTreeWidget::item { height: 24px; }"));
    // One top-level node per RightsTable group, in table order. loadStrings and strings map node
    // position g to array index g, so the tree order is the order of the stored strings.
    for (const RightsGroupInfo& g : RightsTable::groups()) {
        auto* node = new QTreeWidgetItem(RzCheckTree1, {QString::fromUtf8(g.nodeText)});
        // The group node shows the state of its rights and ticks them all at once.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        QFont bold = node->font(0);
        bold.setBold(true);
        node->setFont(0, bold);
        for (const RightEntry& r : g.rights) {
            auto* child = new QTreeWidgetItem(node, {QString::fromUtf8(r.label)});
            // Rights start unticked; the stored strings are loaded at the end of the constructor.
            child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    // Every group is expanded, so all rights are visible without clicking.
    RzCheckTree1->expandAll();
    auto* boxLayout = new QVBoxLayout(RzGroupBox1);
    boxLayout->setContentsMargins(6, 16, 6, 6);
    boxLayout->addWidget(RzCheckTree1);

    RzMenuButton1 = new QToolButton(this);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setText(QStringLiteral("复制权限"));
    RzMenuButton1->setToolTip(QStringLiteral("复制其它操作员的权限"));
    // InstantPopup opens the menu on any click, because the button has no action of its own.
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    RzMenuButton1->setMinimumHeight(30);
    PopupMenu1 = new QMenu(RzMenuButton1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    RzMenuButton1->setMenu(PopupMenu1);
    try {
        for (const Operators::Row& other : Operators::list(dm_.db())) {
            // The edited operator is left out of the menu. Each action captures its operator's id
            // by value, so it copies from that operator.
            if (other.id == UserId) continue;
            QAction* a =
                PopupMenu1->addAction(QStringLiteral("操作员：[") + other.name + QStringLiteral("]"));
            connect(a, &QAction::triggered, this, [this, id = other.id] { copyFrom(id); });
        }
    } catch (const DbError& e) {
        // A failed read leaves the menu with the operators added so far, or with none; the dialog
        // still opens.
        messages_.error(Messages::SystemInfo(), e.message());
    }

    Button1 = makeButton(QStringLiteral("确定(F5)"), QStringLiteral("Button1"), this);
    Button2 = makeButton(QStringLiteral("退出(Esc)"), QStringLiteral("Button2"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzMenuButton1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(RzGroupBox1, 1);
    layout->addLayout(buttons);

    try {
        // The stored rights are loaded last, once the tree exists. A failed read leaves every
        // right unticked.
        loadStrings(Operators::rightsOf(dm_.db(), UserId));
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
    }
}

bool TF_Set_Use_qx::execRights(TDM& dm, Messages& messages, const Operators::Row& row, QWidget* parent) {
    // A refusal from checkRightsEditable returns false without building the editor.
    if (showRefusal(messages, parent, Operators::checkRightsEditable(row))) return false;
    // The unique_ptr lets the editor be built inside the wait cursor's scope and still outlive it,
    // so the cursor is normal again during the modal run.
    std::unique_ptr<TF_Set_Use_qx> editor;
    {
        WaitCursor wait;
        editor = std::make_unique<TF_Set_Use_qx>(dm, messages, row, parent);
    }
    return runModal(*editor) == QDialog::Accepted;
}

// Assumes at most six top-level nodes. Child j of group g is ticked only when character j of
// string g is '1'; a short string leaves the rest unticked, and extra characters are ignored. For
// example, "101" on a group of five ticks children 0 and 2. ItemIsAutoTristate updates each group
// node from its children.
void TF_Set_Use_qx::loadStrings(const std::array<QString, 6>& rights) {
    for (int g = 0; g < RzCheckTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* node = RzCheckTree1->topLevelItem(g);
        const QString& s = rights[static_cast<std::size_t>(g)];
        for (int j = 0; j < node->childCount(); ++j) {
            const bool on = j < s.size() && s.at(j) == QLatin1Char('1');
            node->child(j)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Each group gives one '0' or '1' per child in tree order, so a string is as long as its group.
// For example, ticked, unticked, ticked gives "101". Array entries beyond the tree's groups stay
// empty strings.
std::array<QString, 6> TF_Set_Use_qx::strings() const {
    std::array<QString, 6> rights;
    for (int g = 0; g < RzCheckTree1->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* node = RzCheckTree1->topLevelItem(g);
        QString s;
        for (int j = 0; j < node->childCount(); ++j)
            s += node->child(j)->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        rights[static_cast<std::size_t>(g)] = s;
    }
    return rights;
}

void TF_Set_Use_qx::copyFrom(const QString& id) {
    // Only the tree changes; nothing is stored until 确定. If the read throws, loadStrings never
    // runs and the tree keeps its ticks.
    guarded(messages_, Messages::SystemInfo(), [&] { loadStrings(Operators::rightsOf(dm_.db(), id)); });
}

void TF_Set_Use_qx::Button1Click() {
    // The dialog is accepted only after saveRights succeeds. On a failure the error is shown and
    // the ticks stay for another try.
    if (guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            Operators::saveRights(dm_.db(), UserId, strings());
        }))
        accept();
}

void TF_Set_Use_qx::keyPressEvent(QKeyEvent* event) {
    if (!editorKey(this, event, [this] { Button1Click(); })) QDialog::keyPressEvent(event);
}
