#include "TF_Part.h"

#include "CategoryTreeView.h"
#include "TF_PartBasic.h"
#include "changes.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "gridfilterrow.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "rights.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

std::function<bool(TF_Part&)> TF_Part::bulkPriceChange;
std::function<void(TF_Part&)> TF_Part::importParts;

namespace {

// The parts grid's columns in their order, with their titles.
const std::vector<std::pair<QString, QString>>& gridColumns() {
    static const std::vector<std::pair<QString, QString>> columns{{"P_ID", "配件编码"},
                                                                  {"P_Name", "配件名称"},
                                                                  {"P_NameShort", "配件简拼"},
                                                                  {"P_Unit", "单位"},
                                                                  {"P_Type", "规格"},
                                                                  {"P_Brand", "品牌"},
                                                                  {"cx", "适用车型"},
                                                                  {"P_StopUse", "是否禁用"},
                                                                  {"P_Import", "是否进口"},
                                                                  {"P_PurchasePrice1", "计划进价1"},
                                                                  {"P_PurchasePrice2", "计划进价2"},
                                                                  {"P_PurchasePrice3", "计划进价3"},
                                                                  {"P_TradePrice1", "批发价格1"},
                                                                  {"P_TradePrice2", "批发价格2"},
                                                                  {"P_TradePrice3", "批发价格3"},
                                                                  {"P_RetailPrice", "零售价格"},
                                                                  {"P_MinimumPrice", "最低售价"},
                                                                  {"hjwz", "货架位置"},
                                                                  {"P_Address", "产地"},
                                                                  {"P_P_Number", "每包数量"},
                                                                  {"P_Weight", "重量"},
                                                                  {"P_HandBook", "用户手册"},
                                                                  {"P_BeginPage", "页次"},
                                                                  {"P_EndPage", "序号"},
                                                                  {"P_StockUp", "库存上限"},
                                                                  {"P_StockDown", "库存下限"},
                                                                  {"P_BZ", "备注"}};
    return columns;
}

const QStringList kMoneyFields{"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1",
                               "P_TradePrice2",    "P_TradePrice3",    "P_RetailPrice",    "P_MinimumPrice"};

} // namespace

TF_Part::TF_Part(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages), trees_(trees) {
    setObjectName(QStringLiteral("F_Part"));
    setWindowTitle(QStringLiteral("配件信息"));
    buildUi();

    RzTreeView1->setEditing(messages_, CategoryTreeTexts::vehicleModels());
    tree_.load(trees_ ? &trees_->partClass : nullptr, messages_, dm_.db());
    search();

    // The grid's columns come in their design order; a saved layout then wins.
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("P_Name")), 160);
    restoreGridLayouts();
}

TF_Part::~TF_Part() = default;

void TF_Part::buildUi() {
    using RecordScreens::menuItem;
    using RecordScreens::toolButton;
    resize(1100, 640);

    SpeedButton5 = toolButton(QStringLiteral("添加配件"), "SpeedButton5", QStyle::SP_FileIcon, this);
    SpeedButton7 =
        toolButton(QStringLiteral("修改配件"), "SpeedButton7", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton8 = toolButton(QStringLiteral("删除配件"), "SpeedButton8", QStyle::SP_TrashIcon, this);
    SpeedButton9 =
        toolButton(QStringLiteral("批量调价"), "SpeedButton9", QStyle::SP_FileDialogListView, this);
    SpeedButton10 =
        toolButton(QStringLiteral("导出配件"), "SpeedButton10", QStyle::SP_DialogSaveButton, this);
    SpeedButton11 =
        toolButton(QStringLiteral("导入配件"), "SpeedButton11", QStyle::SP_DialogOpenButton, this);
    SpeedButton12 =
        toolButton(QStringLiteral("打印"), "SpeedButton12", QStyle::SP_FileDialogContentsView, this);
    SpeedButton4 = toolButton(QStringLiteral("隐藏车型"), "SpeedButton4", QStyle::SP_ArrowLeft, this);
    SpeedButton13 = toolButton(QStringLiteral("退出"), "SpeedButton13", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton9, SpeedButton10,
                           SpeedButton11, SpeedButton12, SpeedButton4})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton13);

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setFixedWidth(260);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用配件"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("请输入配件编码或名称："), this));
    searchBar->addWidget(AdvEdit1);
    searchBar->addWidget(BitBtn1);
    searchBar->addSpacing(12);
    searchBar->addWidget(CheckBox1);
    searchBar->addStretch();

    // The vehicle-model tree.
    tree_ = RecordScreens::treePanel(this, TreeTable::Part_Class, QStringLiteral("适用车型"),
                                     {{"N4", "增加子车型"}, {"N5", "修改车型"}, {"N6", "删除车型"}});
    TreePanel = tree_.panel;
    SpeedButton1 = tree_.add;
    SpeedButton2 = tree_.rename;
    SpeedButton3 = tree_.remove;
    RzTreeView1 = tree_.tree;
    PopupMenu2 = tree_.menu;

    // The parts and, under them, the stock of the current part.
    PartsList = new SqlList(messages_, this);
    PartsList->setObjectName(QStringLiteral("PartsList"));
    PartsList->setDatabase(dm_.db());
    SqlListModel* parts = PartsList->model();
    QStringList fields;
    for (const auto& [field, title] : gridColumns()) {
        fields << field;
        parts->setFieldTitle(field, title);
    }
    parts->setFields(fields);
    parts->setCheckFields({QStringLiteral("P_StopUse"), QStringLiteral("P_Import")});
    parts->setKeyField(QStringLiteral("P_ID"));
    // Names in the order of their pinyin short code.
    parts->setSortFields(QStringLiteral("P_Name"), {QStringLiteral("P_NameShort"), QStringLiteral("P_Name")});
    DBGridEh1 = PartsList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    for (const QString& f : kMoneyFields)
        DBGridEh1->setColumnDecimals(f, 2);
    DBGridEh1->setFrozenColumns(2);
    FilterRow = PartsList->filterRow();
    QWidget* gridPanel = PartsList;

    ADOSpmx = new QStandardItemModel(0, 5, this);
    const QStringList detailTitles{"配件编号", "所在仓库", "库存数量", "成本价", "库存总价"};
    for (int c = 0; c < detailTitles.size(); ++c)
        ADOSpmx->setHeaderData(c, Qt::Horizontal, detailTitles[c]);
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setFieldNames({"P_ID", "W_Name", "Part_SL", "Part_CB", "Part_ZJE"});
    DBGridEh2->setModel(ADOSpmx);
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh2->setColumnDecimals(QStringLiteral("Part_CB"), 2);
    DBGridEh2->setColumnDecimals(QStringLiteral("Part_ZJE"), 2);
    DBGridEh2->setFooter(QStringLiteral("Part_SL"), DataGrid::FooterKind::Sum);
    DBGridEh2->setFooter(QStringLiteral("Part_ZJE"), DataGrid::FooterKind::Sum);
    DBGridEh2->hide();

    auto* rightSplitter = new QSplitter(Qt::Vertical, this);
    rightSplitter->addWidget(gridPanel);
    rightSplitter->addWidget(DBGridEh2);
    rightSplitter->setStretchFactor(0, 3);
    rightSplitter->setStretchFactor(1, 1);
    rightSplitter->setChildrenCollapsible(false);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(TreePanel);
    Splitter1->addWidget(rightSplitter);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 900});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addLayout(searchBar);
    layout->addWidget(Splitter1, 1);

    // Menus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n9 = menuItem(PopupMenu1, QStringLiteral("添加配件"), "N9");
    QAction* n10 = menuItem(PopupMenu1, QStringLiteral("修改配件"), "N10");
    QAction* n11 = menuItem(PopupMenu1, QStringLiteral("删除配件"), "N11");
    PopupMenu1->addSeparator();
    QAction* n13 = menuItem(PopupMenu1, QStringLiteral("批量调价"), "N13");
    QAction* n14 = menuItem(PopupMenu1, QStringLiteral("导出配件"), "N14");
    QAction* n15 = menuItem(PopupMenu1, QStringLiteral("导入配件"), "N15");
    QAction* n16 = menuItem(PopupMenu1, QStringLiteral("打    印"), "N16");
    PopupMenu1->addSeparator();
    QAction* n7 = menuItem(PopupMenu1, QStringLiteral("设置显示列"), "N7");
    N18 = menuItem(PopupMenu1, QStringLiteral("显示库存明细"), "N18");
    N18->setCheckable(true);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    QAction* n19 = menuItem(PopupMenu3, QStringLiteral("设置显示列"), "N19");

    // The bulk price change and the import come with screens of their own.
    for (QObject* o : {static_cast<QObject*>(SpeedButton9), static_cast<QObject*>(n13)})
        o->setProperty("enabled", static_cast<bool>(bulkPriceChange));
    for (QObject* o : {static_cast<QObject*>(SpeedButton11), static_cast<QObject*>(n15)})
        o->setProperty("enabled", static_cast<bool>(importParts));

    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(n9, &QAction::triggered, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(n10, &QAction::triggered, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(n11, &QAction::triggered, this, [this] { SpeedButton8Click(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    connect(n13, &QAction::triggered, this, [this] { SpeedButton9Click(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(n14, &QAction::triggered, this, [this] { SpeedButton10Click(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    connect(n15, &QAction::triggered, this, [this] { SpeedButton11Click(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    connect(n16, &QAction::triggered, this, [this] { SpeedButton12Click(); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { close(); });
    connect(n7, &QAction::triggered, this, [this] { DBGridEh1->SeTtitle(); });
    connect(N18, &QAction::triggered, this, [this] { N18Click(); });
    connect(n19, &QAction::triggered, this, [this] { DBGridEh2->SeTtitle(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    tree_.follow(
        this, [this](QTreeWidgetItem* item) { showNode(item); }, [this] { reopen(currentCode()); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGridEh1->viewport()->mapToGlobal(pos)); });
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->exec(DBGridEh2->viewport()->mapToGlobal(pos)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton7Click(); });
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton7Click(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!DBGridEh2->isHidden()) refreshDetail();
    });
    // Whichever screen adds, changes or deletes a part, the list reopens at its last row.
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, [this](Changes what) {
        // An empty list is read again too, so that a first part shows at once.
        if (!(what & Change::Parts)) return;
        if (rowCount() == 0)
            reopen();
        else
            reopenAtLastRow();
    });
}

// ------------------------------------------------------------------- list

void TF_Part::run(const Statement& statement, const QString& locateCode, bool last) {
    PartsList->run(statement);
    if (last) PartsList->moveToLast();
    if (!locateCode.isEmpty()) PartsList->locate(QStringLiteral("P_ID"), locateCode);
    if (!DBGridEh2->isHidden()) refreshDetail();
}

void TF_Part::search() {
    PartsList->clearFilter();
    run(PartCatalog::searchStatement(AdvEdit1->text(), CheckBox1->isChecked()));
}

void TF_Part::showNode(QTreeWidgetItem* item) {
    if (!item) return;
    run(PartCatalog::classStatement(tree_.node(item), CheckBox1->isChecked()));
}

void TF_Part::reopen(const QString& locateCode) {
    run(PartsList->model()->statement(), locateCode);
}

void TF_Part::reopenAtLastRow() {
    if (rowCount() == 0) return;
    run(PartsList->model()->statement(), QString(), true);
}

int TF_Part::rowCount() const {
    return PartsList->rowCount();
}

QString TF_Part::currentCode() const {
    return PartsList->currentValue(QStringLiteral("P_ID")).toString();
}

QStringList TF_Part::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : PartsList->listedValues(QStringLiteral("P_ID")))
        codes << code.toString();
    return codes;
}

void TF_Part::refreshDetail() {
    ADOSpmx->removeRows(0, ADOSpmx->rowCount());
    const QString code = currentCode();
    if (code.isEmpty()) return;
    try {
        for (const PartCatalog::StockLine& l : PartCatalog::stockDetail(dm_.db(), code)) {
            QList<QStandardItem*> items;
            for (const QVariant& v : {QVariant(l.P_ID), QVariant(l.W_Name), QVariant(l.Part_SL),
                                      QVariant(l.Part_CB.toDouble()), QVariant(l.Part_ZJE.toDouble())}) {
                auto* item = new QStandardItem;
                item->setData(v, Qt::DisplayRole);
                item->setEditable(false);
                items << item;
            }
            ADOSpmx->appendRow(items);
        }
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
    }
}

void TF_Part::N18Click() {
    const bool show = DBGridEh2->isHidden();
    DBGridEh2->setVisible(show);
    N18->setChecked(show);
    if (show) refreshDetail();
}

void TF_Part::SpeedButton4Click() {
    const bool show = TreePanel->isHidden();
    TreePanel->setVisible(show);
    SpeedButton4->setText(show ? QStringLiteral("隐藏车型") : QStringLiteral("显示车型"));
    SpeedButton4->setIcon(style()->standardIcon(show ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
}

// ------------------------------------------------------------------ parts

void TF_Part::openEditor(bool modify) {
    WaitCursor wait;
    TF_PartBasic editor(dm_, messages_, this);
    editor.setTree(RzTreeView1->toTree());
    editor.mainTrees = trees_;
    editor.Tag = 0;
    const QString code = currentCode();
    if (modify) {
        std::optional<PartCatalog::PartRecord> part;
        try {
            part = PartCatalog::load(dm_.db(), code);
        } catch (const DbError& e) {
            wait.restore();
            messages_.error(Messages::SystemInfo(), e.message());
            return;
        }
        if (!part) {
            // Deleted meanwhile: the list shows what is there now.
            wait.restore();
            reopen();
            return;
        }
        editor.loadPart(*part);
        editor.setModifyForm();
    }
    if (beforeEditorShown) beforeEditorShown(editor);
    wait.restore();
    const bool saved = runModal(editor) == QDialog::Accepted;
    tree_.load(editor.RzTreeView1->toTree());
    if (!saved) {
        // Models renamed in the editor's picker show their new names.
        if (editor.treeEdited()) reopen(currentCode());
        return;
    }
    if (modify) {
        reopen(code);
    } else {
        run(PartCatalog::searchStatement(AdvEdit1->text(), CheckBox1->isChecked()),
            editor.AdvEdit1->text().trimmed());
    }
}

void TF_Part::SpeedButton5Click() {
    if (!HasRight(dm_.context(), serAddPart, messages_)) return;
    openEditor(false);
}

void TF_Part::SpeedButton7Click() {
    if (!HasRight(dm_.context(), serEditPart, messages_)) return;
    if (rowCount() == 0) return;
    openEditor(true);
}

void TF_Part::SpeedButton8Click() {
    if (!HasRight(dm_.context(), serDeletePart, messages_)) return;
    if (rowCount() == 0) return;
    const QString code = currentCode();
    try {
        if (showRefusal(messages_, this, PartCatalog::checkRemove(dm_.db(), code))) return;
        if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该配件信息?"))) return;
        if (showRefusal(messages_, this, PartCatalog::remove(dm_.db(), code))) return;
    } catch (const DbError& e) {
        messages_.error(QApplication::applicationDisplayName(), e.message());
        return;
    }
    reopen();
}

void TF_Part::SpeedButton9Click() {
    if (!HasRight(dm_.context(), serBulkPrice, messages_)) return;
    if (rowCount() == 0 || !bulkPriceChange) return;
    const QString code = currentCode();
    if (bulkPriceChange(*this)) reopen(code);
}

void TF_Part::SpeedButton10Click() {
    // The button and the list's menu both come here, under the same right.
    if (!HasRight(dm_.context(), serExportParts, messages_)) return;
    if (rowCount() == 0) return;
    DBGridEh1->exportWithDialog(messages_);
}

void TF_Part::SpeedButton11Click() {
    if (!HasRight(dm_.context(), serExportParts, messages_)) return;
    if (importParts) importParts(*this);
}

void TF_Part::SpeedButton12Click() {
    if (!HasRight(dm_.context(), serExportParts, messages_)) return;
    DBGridEh1->printPreview(QStringLiteral("配件信息表"), QPageLayout::Landscape);
}

// ---------------------------------------------------------------- the form

void TF_Part::FormKeyDown(QKeyEvent* event) {
    // Esc ends a rename in the tree before it closes the list.
    if (event->key() == Qt::Key_Escape && !tree_.hasKeys()) close();
}

void TF_Part::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}

void TF_Part::FormClose() {
    // Forms opened later see the tree as edited here.
    if (trees_) trees_->partClass = RzTreeView1->toTree();
    PartsList->model()->clear();
    ADOSpmx->removeRows(0, ADOSpmx->rowCount());
}
