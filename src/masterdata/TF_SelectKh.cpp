/*
 * Customer picker: a customer-type tree beside a SqlList of customers, driven by either a text
 * search (BitBtn1Click) or a tree node (showNode). shownType_ records which node the list shows,
 * and reopen() reruns whichever query the list last ran, so adding, editing or finding a deleted
 * row keeps the operator's view. Choosing loads the full record with Customers::load and closes
 * with OK. The caller sets the tree and the repair mode before the first search. Keys in the
 * search box and grid are handled in eventFilter.
 */
#include "TF_SelectKh.h"

#include "CategoryTreeView.h"
#include "TF_Set_CustomerAdd.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The key field: currentCode(), listedCodes() and every locate after a reload go by it.
const QString kCode = QStringLiteral("C_ID");

// The list's columns in their order; the search finds a customer by a
// plate in either mode, so the plates show after the telephone.
const QStringList kGridFields{"C_ID",  "C_Name",           "NoteName",  "C_Linkman", "C_Tel",
                              "CarNO", "C_Personnel_Name", "C_Address", "C_BZ"};

const std::pair<const char*, const char*> kTitles[] = {
    {"C_ID", "客户编号"},           {"C_Name", "客户名称"},    {"NoteName", "客户类型"},
    {"C_Linkman", "联系人"},        {"C_Tel", "联系电话"},     {"CarNO", "车牌号码"},
    {"C_Personnel_Name", "业务员"}, {"C_Address", "联系地址"}, {"C_BZ", "备注"}};

} // namespace

TF_SelectKh::TF_SelectKh(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_SelectKh"));
    setWindowTitle(QStringLiteral("选择客户"));
    buildUi();
}

TF_SelectKh::~TF_SelectKh() = default;

void TF_SelectKh::buildUi() {
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setToolTip(QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    AdvEdit1->setMaxLength(FieldLengths::Text);
    AdvEdit1->setMinimumWidth(220);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    BitBtn2 = FormKit::button(QStringLiteral("选中"), "BitBtn2", this);
    BitBtn2->setToolTip(QStringLiteral("快捷键F8"));
    BitBtn3 = FormKit::button(QStringLiteral("新增"), "BitBtn3", this);
    BitBtn3->setToolTip(QStringLiteral("快捷键F9"));
    BitBtn4 = FormKit::button(QStringLiteral("修改"), "BitBtn4", this);
    BitBtn5 = FormKit::button(QStringLiteral("退出"), "BitBtn5", this);
    BitBtn5->setToolTip(QStringLiteral("快捷键Esc"));
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("客户编号或名称："), this));
    top->addWidget(AdvEdit1, 1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        top->addWidget(b);

    RzTreeView1 = new CategoryTreeView(TreeTable::Customer_Type, this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));

    CustomerList = new SqlList(messages_, this);
    CustomerList->setObjectName(QStringLiteral("CustomerList"));
    CustomerList->setDatabase(dm_.db());
    SqlListModel* model = CustomerList->model();
    for (const auto& [field, title] : kTitles)
        model->setFieldTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    model->setFields(kGridFields);
    model->setShape(Customers::listShape());
    DBGridEh1 = CustomerList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The code column carries the footer's label and the name column the row count.
    DBGridEh1->setFooter(kCode, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("C_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("C_Name")), 180);
    // Wide enough for two plates.
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("CarNO")), 150);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(RzTreeView1);
    splitter->addWidget(CustomerList);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 720});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    // F8, F9 and Esc press the matching buttons, so shortcuts and clicks take one path.
    keys_ = new DialogKeys(this);
    keys_->bind(Qt::Key_F8, BitBtn2);
    keys_->bind(Qt::Key_F9, BitBtn3);
    keys_->bind(Qt::Key_Escape, BitBtn5);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    // Moving the current item with the keyboard lists that node's customers.
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showNode(item); });
    // A click also covers the node that is already current: after a text search shownType_ is
    // empty, so clicking the same node lists its customers again, while a second click on the node
    // already shown does not rerun the query.
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (CategoryTreeView::code(item) != shownType_) showNode(item);
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { BitBtn2Click(); });
    AdvEdit1->installEventFilter(this);
    DBGridEh1->installEventFilter(this);

    resize(940, 540);
}

void TF_SelectKh::setTree(const CategoryTree& tree) {
    // Loading fills the tree and would fire currentItemChanged, which would run a class query; the
    // blocker keeps the list as it is.
    const QSignalBlocker block(RzTreeView1);
    RzTreeView1->load(tree);
}

void TF_SelectKh::setRepairMode(bool repair) {
    repairMode_ = repair;
}

// ------------------------------------------------------------------- list

void TF_SelectKh::run(const Statement& statement, const QString& locateCode) {
    CustomerList->run(statement);
    if (!locateCode.isEmpty()) CustomerList->locate(kCode, locateCode);
}

void TF_SelectKh::reopen(const QString& locateCode) {
    // No statement yet means nothing was ever searched, so a plain text search runs instead of an
    // empty rerun.
    if (CustomerList->model()->statement().sql.isEmpty()) {
        BitBtn1Click();
        if (!locateCode.isEmpty()) CustomerList->locate(kCode, locateCode);
        return;
    }
    // Reruns the last query, text search or class node, so the list keeps the mode the operator
    // chose.
    run(CustomerList->model()->statement(), locateCode);
}

void TF_SelectKh::BitBtn1Click() {
    // Clearing the shown node lets a later click on any node, even the one last shown, list its
    // class again.
    shownType_.clear();
    // Dropping the grid's filter keeps rows of the new result from being hidden by a filter set on
    // the old one.
    CustomerList->clearFilter();
    run(Customers::pickerStatement(AdvEdit1->text(), repairMode_));
}

void TF_SelectKh::showNode(QTreeWidgetItem* item) {
    if (!item) return;
    CategoryNode node;
    node.data = CategoryTreeView::nodeData(item);
    // The item only carries its own data; the node found in the full tree brings its children, so
    // the class query covers the descendants too.
    const CategoryTree shown = RzTreeView1->toTree();
    if (const CategoryNode* found = shown.find(node.data.Child_Num)) node = *found;
    shownType_ = node.data.Child_Num;
    run(Customers::pickerClassStatement(node));
}

QString TF_SelectKh::currentCode() const {
    return CustomerList->currentValue(kCode).toString();
}

int TF_SelectKh::rowCount() const {
    return CustomerList->rowCount();
}

QStringList TF_SelectKh::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : CustomerList->listedValues(kCode))
        codes << code.toString();
    return codes;
}

void TF_SelectKh::searchFromBox() {
    // The search reruns first, so the count below is the count of the new result.
    BitBtn1Click();
    const int rows = rowCount();
    if (rows == 0) {
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
    } else if (rows == 1) {
        BitBtn2Click();
    } else {
        DBGridEh1->setFocus();
    }
}

// A synthetic key press lets the grid move its own current row, with its scrolling and any row
// fetching, while focus stays in the search box.
void TF_SelectKh::moveRow(int step) {
    QKeyEvent key(QEvent::KeyPress, step < 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(DBGridEh1, &key);
}

// --------------------------------------------------------------- commands

void TF_SelectKh::BitBtn2Click() {
    // An empty list has no current code to load.
    if (rowCount() == 0) return;
    const QString code = currentCode();
    std::optional<Customers::CustomerRecord> customer;
    // guarded reports a failed load and returns false; the picker then stays open as it was.
    if (!guarded(messages_, Messages::SystemInfo(), [&] { customer = Customers::load(dm_.db(), code); }))
        return;
    if (!customer) {
        // Deleted meanwhile: the list shows what is there now.
        reopen(QString());
        return;
    }
    // The record as loaded now, not the listed row, is handed to the caller.
    chosen_ = customer;
    accept();
}

void TF_SelectKh::openEditor(bool modify) {
    TF_Set_CustomerAdd editor(dm_, messages_, this);
    // The editor works on a copy of the tree, so types it adds reach this tree only through
    // setTree below.
    editor.setTree(RzTreeView1->toTree());
    editor.hideContinueAdding();
    if (modify) {
        const QString code = currentCode();
        std::optional<Customers::CustomerRecord> customer;
        if (!guarded(messages_, Messages::SystemInfo(), [&] { customer = Customers::load(dm_.db(), code); }))
            return;
        if (!customer) {
            reopen(QString());
            return;
        }
        editor.editCustomer(*customer);
    }
    // Lets a caller reach the editor before its modal loop starts, as tests do.
    if (beforeEditorShown) beforeEditorShown(editor);
    const bool saved = runModal(editor) == QDialog::Accepted;
    // Types added in the editor show in the tree, saved or not.
    if (editor.treeEdited()) setTree(editor.tree());
    if (!saved) return;
    // The list reruns and moves to the saved customer's code, as typed in the editor.
    reopen(editor.C_ID->text().trimmed());
}

void TF_SelectKh::BitBtn3Click() {
    openEditor(false);
}

void TF_SelectKh::BitBtn4Click() {
    // Modifying needs a current row; adding does not.
    if (rowCount() == 0) return;
    openEditor(true);
}

// ------------------------------------------------------------------- keys

bool TF_SelectKh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter are treated alike.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == AdvEdit1) {
            if (enter) {
                searchFromBox();
                return true;
            }
            // Space in the search box chooses the current row without leaving the box.
            if (key->key() == Qt::Key_Space) {
                BitBtn2Click();
                return true;
            }
            // Up and Down in the search box move the grid's current row, so the operator can type
            // and pick without changing focus.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                moveRow(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        } else if (watched == DBGridEh1 && enter) {
            BitBtn2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_SelectKh::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred to the event loop so the focus set here is not overridden by the focus the dialog
    // gives its widgets while being shown.
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] {
        edit->setFocus();
        edit->selectAll();
    });
}
