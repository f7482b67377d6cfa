#include "TF_Set_Customer.h"

#include "CategoryTreeView.h"
#include "TF_Set_CustomerAdd.h"
#include "changes.h"
#include "customers.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(TF_Set_Customer&)> TF_Set_Customer::importCustomers;

namespace {

const QString kCode = QStringLiteral("C_ID");

// The list's columns in their order, with their titles.
const std::vector<std::pair<QString, QString>>& gridColumns() {
    static const std::vector<std::pair<QString, QString>> columns{
        {"C_ID", "客户编号"},      {"C_Name", "客户名称"}, {"NoteName", "客户类型"},
        {"C_Linkman", "联系人"},   {"C_Tel", "联系电话"},  {"C_Personnel_Name", "业务员"},
        {"C_Address", "联系地址"}, {"mr", "默认客户"},     {"C_Stop", "是否禁用"},
        {"C_BZ", "备注"}};
    return columns;
}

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

} // namespace

TF_Set_Customer::TF_Set_Customer(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages), trees_(trees) {
    setObjectName(QStringLiteral("F_Set_Customer"));
    setWindowTitle(QStringLiteral("客户信息"));
    buildUi();

    RzTreeView1->setDatabase(dm_.db());
    RzTreeView1->setEditing(messages_, CategoryTreeTexts::types(TreeTable::Customer_Type));
    loadingTree_ = true;
    if (trees_)
        RzTreeView1->load(trees_->customerType);
    else
        guarded(messages_, Messages::SystemInfo(),
                [&] { RzTreeView1->load(loadCategoryTree(dm_.db(), TreeTable::Customer_Type)); });
    loadingTree_ = false;

    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("C_Name")), 200);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("C_Address")), 200);
    restoreGridLayouts();
    // Balances changed by a posting elsewhere show at once.
    ChangeHub::follow(this, Change::PartnerBalances, [this] { CustomerList->refresh(); });
}

TF_Set_Customer::~TF_Set_Customer() = default;

void TF_Set_Customer::buildUi() {
    resize(1100, 640);

    SpeedButton5 = toolButton(QStringLiteral("添加"), "SpeedButton5", QStyle::SP_FileIcon, this);
    SpeedButton7 =
        toolButton(QStringLiteral("修改"), "SpeedButton7", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton8 = toolButton(QStringLiteral("删除"), "SpeedButton8", QStyle::SP_TrashIcon, this);
    SpeedButton10 = toolButton(QStringLiteral("导出"), "SpeedButton10", QStyle::SP_DialogSaveButton, this);
    SpeedButton12 =
        toolButton(QStringLiteral("打印"), "SpeedButton12", QStyle::SP_FileDialogContentsView, this);
    SpeedButton11 = toolButton(QStringLiteral("导入"), "SpeedButton11", QStyle::SP_DialogOpenButton, this);
    SpeedButton13 = toolButton(QStringLiteral("退出"), "SpeedButton13", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b :
         {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton10, SpeedButton12, SpeedButton11})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton13);

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setFixedWidth(240);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用客户"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("客户编号或名称："), this));
    searchBar->addWidget(AdvEdit1);
    searchBar->addWidget(BitBtn1);
    searchBar->addSpacing(12);
    searchBar->addWidget(CheckBox1);
    searchBar->addStretch();

    // The customer types.
    auto* treePanel = new QWidget(this);
    treePanel->setObjectName(QStringLiteral("TreePanel"));
    SpeedButton1 =
        toolButton(QStringLiteral("增加"), "SpeedButton1", QStyle::SP_FileDialogNewFolder, treePanel);
    SpeedButton2 =
        toolButton(QStringLiteral("修改"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, treePanel);
    SpeedButton3 = toolButton(QStringLiteral("删除"), "SpeedButton3", QStyle::SP_TrashIcon, treePanel);
    RzTreeView1 = new CategoryTreeView(TreeTable::Customer_Type, treePanel);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* treeTitle = new QLabel(QStringLiteral("客户类型"), treePanel);
    treeTitle->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    auto* treeButtons = new QHBoxLayout;
    treeButtons->setSpacing(0);
    treeButtons->addWidget(SpeedButton1);
    treeButtons->addWidget(SpeedButton2);
    treeButtons->addWidget(SpeedButton3);
    treeButtons->addStretch();
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    treeLayout->addWidget(treeTitle);
    treeLayout->addLayout(treeButtons);
    treeLayout->addWidget(RzTreeView1, 1);

    CustomerList = new SqlList(messages_, this);
    CustomerList->setObjectName(QStringLiteral("CustomerList"));
    CustomerList->setDatabase(dm_.db());
    SqlListModel* model = CustomerList->model();
    QStringList fields;
    for (const auto& [field, title] : gridColumns()) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setCheckFields({QStringLiteral("mr"), QStringLiteral("C_Stop")});
    model->setKeyField(kCode);
    DBGridEh1 = CustomerList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->setFooter(kCode, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("C_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setFrozenColumns(2);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(treePanel);
    Splitter1->addWidget(CustomerList);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 900});

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("RzStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    StatusBar1 = new QLabel(QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出"), statusBar);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->addWidget(StatusBar1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addLayout(searchBar);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(statusBar);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = menuItem(PopupMenu1, QStringLiteral("添加客户"), "N1");
    QAction* n2 = menuItem(PopupMenu1, QStringLiteral("修改客户"), "N2");
    QAction* n3 = menuItem(PopupMenu1, QStringLiteral("删除客户"), "N3");
    PopupMenu1->addSeparator();
    QAction* n5 = menuItem(PopupMenu1, QStringLiteral("导    出"), "N5");
    QAction* n6 = menuItem(PopupMenu1, QStringLiteral("打    印"), "N6");
    PopupMenu1->addSeparator();
    QAction* n8 = menuItem(PopupMenu1, QStringLiteral("设置显示列"), "N8");
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* n9 = menuItem(PopupMenu2, QStringLiteral("增加子类型"), "N9");
    QAction* n10 = menuItem(PopupMenu2, QStringLiteral("修改类型"), "N10");
    QAction* n11 = menuItem(PopupMenu2, QStringLiteral("删除类型"), "N11");

    // The import comes with a screen of its own.
    SpeedButton11->setEnabled(static_cast<bool>(importCustomers));

    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(n1, &QAction::triggered, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(n2, &QAction::triggered, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(n3, &QAction::triggered, this, [this] { SpeedButton8Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(n5, &QAction::triggered, this, [this] { SpeedButton10Click(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    connect(n6, &QAction::triggered, this, [this] { SpeedButton12Click(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { close(); });
    connect(n8, &QAction::triggered, this, [this] { DBGridEh1->SeTtitle(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(n9, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(n10, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(n11, &QAction::triggered, this, [this] { SpeedButton3Click(); });

    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!loadingTree_) showNode(item);
    });
    // A click on the type already chosen lists it again after a search.
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!loadingTree_ && CategoryTreeView::code(item) != shownType_) showNode(item);
    });
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->exec(RzTreeView1->viewport()->mapToGlobal(pos)); });
    // The list shows the types' names: a renamed type shows its new name.
    connect(RzTreeView1, &CategoryTreeView::renamed, this, [this](QTreeWidgetItem*, bool ok) {
        if (ok && !CustomerList->model()->statement().sql.isEmpty()) reopen(currentCode());
    });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGridEh1->viewport()->mapToGlobal(pos)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton7Click(); });
}

// ------------------------------------------------------------------- list

void TF_Set_Customer::run(const Statement& statement, const QString& locateCode) {
    CustomerList->run(statement);
    if (!locateCode.isEmpty()) CustomerList->locate(kCode, locateCode);
}

void TF_Set_Customer::search() {
    shownType_.clear();
    CustomerList->clearFilter();
    run(Customers::listStatement(AdvEdit1->text(), CheckBox1->isChecked()));
}

void TF_Set_Customer::showNode(QTreeWidgetItem* item) {
    if (!item) return;
    CategoryNode node;
    node.data = CategoryTreeView::nodeData(item);
    const CategoryTree shown = RzTreeView1->toTree();
    if (const CategoryNode* found = shown.find(node.data.Child_Num)) node = *found;
    shownType_ = node.data.Child_Num;
    run(Customers::listClassStatement(node, CheckBox1->isChecked()));
}

void TF_Set_Customer::reopen(const QString& locateCode) {
    // Opening the tab lists nothing; a first customer added shows the search.
    if (CustomerList->model()->statement().sql.isEmpty()) {
        search();
        if (!locateCode.isEmpty()) CustomerList->locate(kCode, locateCode);
        return;
    }
    run(CustomerList->model()->statement(), locateCode);
}

int TF_Set_Customer::rowCount() const {
    return CustomerList->rowCount();
}

QString TF_Set_Customer::currentCode() const {
    return CustomerList->currentValue(kCode).toString();
}

QStringList TF_Set_Customer::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : CustomerList->listedValues(kCode))
        codes << code.toString();
    return codes;
}

// -------------------------------------------------------------- customers

void TF_Set_Customer::openEditor(bool modify) {
    TF_Set_CustomerAdd editor(dm_, messages_, this);
    editor.setTree(RzTreeView1->toTree());
    const QString code = currentCode();
    if (modify) {
        std::optional<Customers::CustomerRecord> customer;
        if (!guarded(messages_, Messages::SystemInfo(), [&] { customer = Customers::load(dm_.db(), code); }))
            return;
        if (!customer) {
            // Deleted meanwhile: the list shows what is there now.
            reopen();
            return;
        }
        editor.editCustomer(*customer);
    }
    // An editor that goes on adding leaves the list showing each new customer,
    // also a list that showed nothing yet (it then shows the search).
    connect(&editor, &TF_Set_CustomerAdd::saved, this, [this, &editor](const QString& saved) {
        if (!editor.CheckBox3->isHidden() && editor.CheckBox3->isChecked()) reopen(saved);
    });
    if (beforeEditorShown) beforeEditorShown(editor);
    if (runModal(editor) != QDialog::Accepted) return;
    reopen(editor.C_ID->text().trimmed());
}

void TF_Set_Customer::SpeedButton5Click() {
    openEditor(false);
}

void TF_Set_Customer::SpeedButton7Click() {
    if (rowCount() == 0) return;
    openEditor(true);
}

void TF_Set_Customer::SpeedButton8Click() {
    if (rowCount() == 0) return;
    const QString code = currentCode();
    bool deleted = false;
    guarded(messages_, Messages::SaveFailed(), [&] {
        if (showRefusal(messages_, this, Customers::deleteRefusal(dm_.db(), code))) return;
        if (!messages_.question(Messages::SystemPrompt(), Customers::DeleteQuestion)) return;
        WaitCursor wait;
        const Check refused = Customers::remove(dm_.db(), code);
        wait.restore();
        if (showRefusal(messages_, this, refused)) return;
        deleted = true;
    });
    if (deleted) reopen();
}

void TF_Set_Customer::SpeedButton10Click() {
    DBGridEh1->exportWithDialog(messages_);
}

void TF_Set_Customer::SpeedButton11Click() {
    if (!importCustomers) return;
    importCustomers(*this);
    // The list shows the imported customers (the search when none ran yet).
    reopen(currentCode());
}

void TF_Set_Customer::SpeedButton12Click() {
    DBGridEh1->printPreview(QStringLiteral("客户信息表"), QPageLayout::Landscape);
}

// ------------------------------------------------------------------- tree

void TF_Set_Customer::SpeedButton1Click() {
    RzTreeView1->addChild();
}

void TF_Set_Customer::SpeedButton2Click() {
    RzTreeView1->renameCurrent();
}

void TF_Set_Customer::SpeedButton3Click() {
    RzTreeView1->deleteCurrent();
}

// ---------------------------------------------------------------- the form

void TF_Set_Customer::FormKeyDown(QKeyEvent* event) {
    // Keys that end a rename in the tree belong to the rename.
    const QWidget* focus = QApplication::focusWidget();
    if (RzTreeView1->isRenaming() || (focus && RzTreeView1->viewport()->isAncestorOf(focus))) return;
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    void (TF_Set_Customer::*command)() = nullptr;
    switch (event->key()) {
    case Qt::Key_F2:
        command = &TF_Set_Customer::SpeedButton5Click;
        break;
    case Qt::Key_F3:
        command = &TF_Set_Customer::SpeedButton7Click;
        break;
    case Qt::Key_F4:
        command = &TF_Set_Customer::SpeedButton8Click;
        break;
    case Qt::Key_F5:
        command = &TF_Set_Customer::SpeedButton10Click;
        break;
    case Qt::Key_F6:
        command = &TF_Set_Customer::SpeedButton12Click;
        break;
    default:
        return;
    }
    // The command runs once the key has been delivered: a dialog it opens
    // moves the focus, and the key must not reach the list a second time on
    // its way back from the control that had the focus.
    QTimer::singleShot(0, this, command);
}

void TF_Set_Customer::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}

void TF_Set_Customer::FormClose() {
    // Forms opened later see the types as edited here.
    if (trees_) trees_->customerType = RzTreeView1->toTree();
    CustomerList->model()->clear();
}
