/*
 * Part picker for the purchase, stock and sales documents. picker_ (a PartPicker) holds the
 * request and builds every query and stages, saves or discards lines; the dialog shapes itself
 * from its settings(): two upper lists (all parts, the partner's parts), lower panes (staged
 * lines, stock of the current part, two histories), a floating class panel and a floating entry
 * box. Searching fills the visible list, moving its current row makes followPart() refill the
 * panes, choosing a part opens the entry box with picker_.offer(), and confirming stages a line
 * and reloads DBGridEh3. saveLines() saves through picker_ and accepts; quit() asks before
 * discarding staged lines. Grid layouts are restored in buildUi and saved in done().
 */
#include "TF_SelectSP.h"

#include "CategoryTreeView.h"
#include "TF_PartBasic.h"
#include "TF_SelectPrice.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "gridfilterrow.h"
#include "guarded.h"
#include "linegrid.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "partcatalog.h"
#include "refusal.h"
#include "rights.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Family = PartPickerSettings::Family;
using Columns = std::vector<std::pair<QString, QString>>; // field, title

// The class box's text when no class filter is set; applyClass() also compares the chosen tree
// item's text with it to tell the top node.
const QString kAllModels = QStringLiteral("所有车型");

// The price columns of the upper lists, each formatted as a price by setPriceColumn.
const QStringList kPriceFields{"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1",
                               "P_TradePrice2",    "P_TradePrice3",    "P_RetailPrice"};

// The columns of the upper lists: what the family's documents need to see of
// a part. The partner's list shows the date of the latest movement at `dateAt`.
Columns partColumns(const PartPickerSettings& s, bool partnerList) {
    // Every family starts with these six columns. Worked count for Sales: on the partner's list,
    // six plus P_Import, the date, four prices and hjwz make 13 columns; on the all-parts list
    // with showsStockColumn set, the date gives way to Part_SL, again 13.
    Columns c{{"P_ID", "配件编码"}, {"P_Name", "配件名称"}, {"P_Unit", "单位"},
              {"P_Type", "型号"},   {"P_Brand", "品牌"},    {"cx", "适用车型"}};
    const std::pair<QString, QString> date{"rq", s.partnerPartsDateTitle};
    switch (s.family) {
    case Family::Purchase:
        // The date of the latest movement follows the identity columns here, while Sales places it
        // after P_Import.
        if (partnerList) c.push_back(date);
        c.insert(c.end(), {{"P_Import", "是否进口"},
                           {"P_PurchasePrice1", "计划进价1"},
                           {"P_PurchasePrice2", "计划进价2"},
                           {"P_PurchasePrice3", "计划进价3"},
                           {"hjwz", "货架位置"},
                           {"P_Address", "产地"},
                           {"P_P_Number", "每包数量"},
                           {"P_Weight", "重量"},
                           {"P_HandBook", "用户手册"},
                           {"P_BeginPage", "页次"},
                           {"P_EndPage", "序号"},
                           {"P_StockUp", "库存上限"},
                           {"P_StockDown", "库存下限"},
                           {"P_BZ", "备注"}});
        break;
    case Family::Stock:
        if (partnerList) c.push_back(date);
        c.insert(c.end(), {{"P_Import", "是否进口"},
                           {"P_PurchasePrice1", "计划进价1"},
                           {"P_PurchasePrice2", "计划进价2"},
                           {"P_PurchasePrice3", "计划进价3"}});
        // The partner's list has no stock column; stock shows on the all-parts list only.
        if (!partnerList) c.push_back({"Part_SL", "库存数量"});
        c.push_back({"hjwz", "货架位置"});
        break;
    case Family::Sales:
        c.push_back({"P_Import", "是否进口"});
        if (partnerList) c.push_back(date);
        c.insert(c.end(), {{"P_TradePrice1", "批发价格1"},
                           {"P_TradePrice2", "批发价格2"},
                           {"P_TradePrice3", "批发价格3"},
                           {"P_RetailPrice", "零售价"}});
        // On the sales side stock is shown only where the settings ask for it.
        if (!partnerList && s.showsStockColumn) c.push_back({"Part_SL", "库存数量"});
        c.push_back({"hjwz", "货架位置"});
        break;
    }
    return c;
}

// Titles are set field by field, then the field list fixes the column order, which is the order of
// `columns`.
void setColumns(SqlList* list, const Columns& columns) {
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << field;
        list->model()->setFieldTitle(field, title);
    }
    list->model()->setFields(fields);
}

QAction* menuItem(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The item's code and its descendants' codes.
void collectCodes(const QTreeWidgetItem* item, QStringList& codes) {
    // Depth first, each parent before its children: a node A with children B and C gives A, B, C.
    codes << CategoryTreeView::code(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectCodes(item->child(i), codes);
}

bool isEnter(const QKeyEvent* key) {
    // Only the keypad modifier may accompany the key, so Shift+Enter or Ctrl+Enter is not taken as
    // Enter.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

TF_SelectSP::TF_SelectSP(TDM& dm, const Pickers::PartRequest& request, QWidget* parent)
    : QDialog(parent), ownMessages_(std::make_unique<QtMessages>(this)), dm_(dm), messages_(*ownMessages_),
      picker_(dm, request) {
    buildUi();
}

TF_SelectSP::TF_SelectSP(TDM& dm, Messages& messages, const Pickers::PartRequest& request, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), picker_(dm, request) {
    buildUi();
}

TF_SelectSP::~TF_SelectSP() = default;

void TF_SelectSP::buildUi() {
    // Every part of the form below, buttons, columns, tabs and menus, follows these settings, read
    // once here.
    const PartPickerSettings& s = settings();
    setObjectName(s.formName);
    setWindowTitle(s.caption);
    resize(1000, 660);

    keys_ = new DialogKeys(this);

    // The top bar: class box, search box and the buttons.
    AdvEditBtn1 = FormKit::named<QLineEdit>("AdvEditBtn1", this);
    // The class box is filled only through the class panel, so typing in it is blocked.
    AdvEditBtn1->setReadOnly(true);
    AdvEditBtn1->setText(kAllModels);
    AdvEditBtn1->setFixedWidth(150);
    AdvEditBtn1Button = FormKit::named<QToolButton>("AdvEditBtn1Button", this);
    AdvEditBtn1Button->setText(QStringLiteral(">"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setToolTip(QStringLiteral("可以输入配件编码、名称、拼音简码查询"));
    AdvEdit1->setMaxLength(FieldLengths::Text);
    AdvEdit1->setMinimumWidth(200);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BitBtn2 = FormKit::button(QStringLiteral("选中"), "BitBtn2", this);
    BitBtn2->setToolTip(QStringLiteral("快捷键F8"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn3 = FormKit::button(QStringLiteral("新增"), "BitBtn3", this);
    BitBtn3->setToolTip(QStringLiteral("快捷键F9"));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    BitBtn4 = FormKit::button(QStringLiteral("保存"), "BitBtn4", this);
    BitBtn4->setToolTip(QStringLiteral("快捷键F5"));
    BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn5 = FormKit::button(QStringLiteral("退出"), "BitBtn5", this);
    BitBtn5->setToolTip(QStringLiteral("快捷键Esc"));
    BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Without addsParts the add button is hidden and F9 is not bound below, so addPart() is
    // reachable only where the settings allow it.
    BitBtn3->setVisible(s.addsParts);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addWidget(new QLabel(QStringLiteral("适用车型："), this));
    bar->addWidget(AdvEditBtn1);
    bar->addWidget(AdvEditBtn1Button);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("配件编码或名称："), this));
    bar->addWidget(AdvEdit1, 1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        bar->addWidget(b);

    buildLists();
    buildPanes();

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(PageControl1);
    splitter->addWidget(PageControl2);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // The panels are built after the layout and are not added to it: they float over the dialog
    // and are placed by placeEntry() and placeClassPanel().
    buildPanels();
    buildMenus();

    keys_->bind(Qt::Key_F5, BitBtn4);
    keys_->bind(Qt::Key_F8, BitBtn2);
    if (s.addsParts) keys_->bind(Qt::Key_F9, BitBtn3);
    keys_->bind(Qt::Key_Escape, BitBtn5);
    // Esc first closes an open panel.
    keys_->beforeEscape = [this] {
        if (entryShown()) {
            // Focus goes back to the search box, otherwise the closed box would leave it nowhere.
            hideEntry();
            AdvEdit1->setFocus();
            return true;
        }
        if (classPanelShown()) {
            hideClassPanel();
            return true;
        }
        return false;
    };

    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] { showClassPanel(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Select_Spxx(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { addPart(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { saveLines(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { quit(); });
    AdvEdit1->installEventFilter(this);

    // Leaving the entry box drops it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // holdEntry_ is above zero while a message or price dialog opened from the entry box is
        // up; focus moving there, to nothing, or to another window does not drop the entry.
        if (!entryShown() || holdEntry_ > 0 || !now || now->window() != this) return;
        // Only focus landing on this dialog outside Panel2 and its children closes the entry box.
        if (now != Panel2 && !Panel2->isAncestorOf(now)) hideEntry();
    });

    // The class panel's tree: the program's loaded vehicle models, else the table's.
    if (picker_.request().trees) {
        loadTree(picker_.request().trees->partClass);
    } else {
        guarded(messages_, Messages::SystemInfo(),
                [this] { loadTree(loadCategoryTree(dm_.db(), TreeTable::Part_Class)); });
    }

    // The staged lines, showing what a document line shows of its part.
    if (!DBGridEh3->setSource(dm_.db(), picker_.stagedLines(), QStringLiteral("Auto_ID")))
        messages_.error(Messages::SystemInfo(), DBGridEh3->lastError());
    // Columns are looked up by field; one the source lacks gives -1 and is skipped.
    for (const char* hidden : {"Auto_ID", "P_Type", "P_Specifications", "P_Brand", "P_Address"})
        if (const int c = DBGridEh3->columnOfField(QString::fromLatin1(hidden)); c >= 0)
            DBGridEh3->setColumnHidden(c, true);
    // Names and dates are shown whole; a saved layout then wins.
    for (DataGrid* g : layoutGrids()) {
        // Names get 160 pixels and the date columns 140; restoreLayout runs after, so widths the
        // operator saved replace these defaults.
        for (const char* field : {"P_Name", "rq", "Date_Time"})
            if (const int c = g->columnOfField(QString::fromLatin1(field)); c >= 0)
                g->setColumnWidth(c, field[0] == 'P' ? 160 : 140);
        g->restoreLayout(objectName());
    }

    // The first search runs before the dialog shows, with an empty search box and no class filter.
    search();
    // The partner's history is read when its tab is first shown: finding a
    // partner's movements by name reads every movement.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
        // The flag is set before the query runs, so this tab's history is read once per dialog, on
        // its first showing; a failed read is not retried on later switches.
        if (PageControl2->currentWidget() != TabSheet6 || partnerHistoryRead_) return;
        partnerHistoryRead_ = true;
        guarded(messages_, Messages::SystemInfo(),
                [this] { PartnerHistoryList->run(picker_.partnerHistory()); });
    });
}

void TF_SelectSP::buildLists() {
    const PartPickerSettings& s = settings();
    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    // Both upper lists are built alike; only the partner flag changes their columns.
    auto makeList = [this, &s](const char* name, bool partner) {
        auto* list = new SqlList(messages_, this);
        list->setDatabase(dm_.db());
        setColumns(list, partColumns(s, partner));
        list->model()->setCheckFields({QStringLiteral("P_Import")});
        // By code, names in the order of their pinyin short code.
        list->model()->setShape(PartCatalog::listShape());
        // The stock a posting elsewhere changed shows while the picker is open,
        // at the part chosen (found by the list's own key, its row).
        new ListFollower(list, messages_);
        DataGrid* grid = list->grid();
        grid->setObjectName(QString::fromLatin1(name));
        grid->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
        grid->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
        for (const QString& f : kPriceFields)
            grid->setPriceColumn(f);
        // The code and name stay in view while the other columns scroll.
        grid->setFrozenColumns(2);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->installEventFilter(this);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { Select_Spxx(); });
        // The frozen columns are a separate view, so it needs its own key filter, double-click and
        // context menu to act like the grid.
        if (QTableView* frozen = grid->frozenView()) {
            frozen->installEventFilter(this);
            connect(frozen, &QAbstractItemView::doubleClicked, this, [this] { Select_Spxx(); });
            frozen->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(frozen, &QWidget::customContextMenuRequested, this, [this, frozen](const QPoint& pos) {
                PopupMenu1->exec(frozen->viewport()->mapToGlobal(pos));
            });
        }
        // Each change of current row refills the lower panes for the part now current.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, list] { followPart(list); });
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& pos) { PopupMenu1->exec(grid->viewport()->mapToGlobal(pos)); });
        return list;
    };
    PartsList = makeList("DBGridEh1", false);
    PartsList->setObjectName(QStringLiteral("PartsList"));
    DBGridEh1 = PartsList->grid();
    PartnerList = makeList("DBGridEh2", true);
    PartnerList->setObjectName(QStringLiteral("PartnerList"));
    DBGridEh2 = PartnerList->grid();
    TabSheet1 = PartsList;
    TabSheet2 = PartnerList;
    PageControl1->addTab(TabSheet1, QStringLiteral("所有配件"));
    PageControl1->addTab(TabSheet2, s.partnerPartsTitle);
    // The partner's list exists for every family but is shown only when the settings ask for it.
    PageControl1->setTabVisible(1, s.showsPartnerParts);
}

void TF_SelectSP::buildPanes() {
    const PartPickerSettings& s = settings();
    PageControl2 = FormKit::named<QTabWidget>("PageControl2", this);

    // The staged lines: price, quantity and remark typed in place.
    DBGridEh3 = FormKit::named<LineGrid>("DBGridEh3", this);
    DBGridEh3->setMessages(&messages_);
    DBGridEh3->setFieldTitles({{"P_ID", "配件编号"},
                               {"P_Name", "配件名称"},
                               {"P_Unit", "单位"},
                               {"P_Import", "是否进口"},
                               {"dj", "单价"},
                               {"sl", "数量"},
                               {"zje", "总金额"},
                               {"bz", "备注"}});
    // The price is editable when typed prices are allowed or other prices are offered; in the
    // second case alone it stays read-only below and changes only through its cell button.
    QStringList editable{"sl", "bz"};
    if (s.linePriceEditable || s.offersOtherPrices) editable.prepend(QStringLiteral("dj"));
    DBGridEh3->setEditableFields(editable);
    DBGridEh3->setFieldReadOnly(QStringLiteral("dj"), !s.linePriceEditable);
    DBGridEh3->setFieldKind(QStringLiteral("dj"), LineGrid::FieldKind::Money);
    DBGridEh3->setFieldKind(QStringLiteral("sl"), LineGrid::FieldKind::Quantity);
    DBGridEh3->setQuantityDecimals(QStringLiteral("sl"), 3);
    DBGridEh3->setCheckFields({QStringLiteral("P_Import")});
    // The price cell gets a button that opens the other prices, handled by chooseLinePrice().
    if (s.offersOtherPrices) DBGridEh3->setButtonFields({QStringLiteral("dj")});
    DBGridEh3->setColumnDecimals(QStringLiteral("zje"), 2);
    DBGridEh3->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh3->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    DBGridEh3->setFooter(QStringLiteral("sl"), DataGrid::FooterKind::Sum);
    DBGridEh3->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum);
    DBGridEh3->setContextMenuPolicy(Qt::CustomContextMenu);
    // Called for each edited cell of a staged line: returning text refuses the edit with that
    // message, nullopt accepts it.
    DBGridEh3->setEditHandler(
        [this](const QVariant& key, const QString& field, const QVariant& value) -> std::optional<QString> {
            const qint64 id = key.toLongLong();
            // A line whose amount, or the lines' total, leaves the money range is refused.
            const int row = DBGridEh3->rowOfKey(key);
            // The new value stands in for the field being edited and the row's stored value for
            // the other, so both checks see the line as it would be. Worked case: typing 5 into sl
            // on a line priced 12.00 checks 12.00 × 5.
            const Currency price = field == QLatin1String("dj")
                                       ? value.value<Currency>()
                                       : Currency::fromVariant(DBGridEh3->value(row, QStringLiteral("dj")));
            const double qty = field == QLatin1String("sl")
                                   ? value.toDouble()
                                   : Quantity::fromVariant(DBGridEh3->value(row, QStringLiteral("sl")));
            // The line's amount and the total of all lines must both stay within the money range
            // before anything is written.
            if (!DBGridEh3->amountsFit(key, QStringLiteral("dj"), QStringLiteral("sl"), price, qty))
                return Currency::rangeText();
            if (field == QLatin1String("dj"))
                picker_.setPrice(id, value.value<Currency>());
            else if (field == QLatin1String("sl")) {
                // The quantity rule comes from picker_, so a refused quantity is never stored.
                if (auto refusal = picker_.quantityRefusal(value.toDouble())) return refusal;
                picker_.setQuantity(id, value.toDouble());
            } else if (field == QLatin1String("bz"))
                picker_.setRemark(id, value.toString());
            // A field not listed here is accepted without a write.
            return std::nullopt;
        });
    connect(DBGridEh3, &LineGrid::buttonClicked, this, [this](const QVariant& key, const QString& field) {
        if (field == QLatin1String("dj")) chooseLinePrice(key);
    });
    connect(DBGridEh3, &LineGrid::removeRequested, this, [this] { removeLine(); });
    TabSheet3 = DBGridEh3;
    PageControl2->addTab(TabSheet3, QStringLiteral("已选择的配件"));

    // The panes show a query for one part, so they have no filter row.
    auto makePane = [this](const char* name, const Columns& columns) {
        auto* list = new SqlList(messages_, this);
        list->setDatabase(dm_.db());
        setColumns(list, columns);
        list->filterRow()->hide();
        new ListFollower(list, messages_);
        DataGrid* grid = list->grid();
        grid->setObjectName(QString::fromLatin1(name));
        grid->setPriceColumn(QStringLiteral("dj"));
        grid->setColumnDecimals(QStringLiteral("zje"), 2);
        grid->setFooter(QStringLiteral("sl"), DataGrid::FooterKind::Sum);
        grid->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum);
        return list;
    };
    // Without the stock pane StockList and DBGridEh4 stay null, which clearPanes(), followPart()
    // and layoutGrids() check for.
    if (s.showsStockPane) {
        StockList = makePane("DBGridEh4", {{"P_ID", "配件编号"},
                                           {"W_Name", "所在仓库"},
                                           {"Part_SL", "库存数量"},
                                           {"Part_CB", "成本价"},
                                           {"Part_ZJE", "库存总价"}});
        StockList->model()->setShape(PartPicker::stockOfPartShape());
        DBGridEh4 = StockList->grid();
        DBGridEh4->setPriceColumn(QStringLiteral("Part_CB"));
        DBGridEh4->setColumnDecimals(QStringLiteral("Part_ZJE"), 2);
        DBGridEh4->setFooter(QStringLiteral("Part_SL"), DataGrid::FooterKind::Sum);
        DBGridEh4->setFooter(QStringLiteral("Part_ZJE"), DataGrid::FooterKind::Sum);
        TabSheet4 = StockList;
        PageControl2->addTab(TabSheet4, QStringLiteral("该配件的详细库存"));
    }
    // Both history panes prefix the family's word to their column titles.
    const QString& w = s.historyWord;
    HistoryList = makePane("DBGridEh5", {{"P_ID", "配件编号"},
                                         {"Date_Time", w + "日期"},
                                         {"W_Name", w + "仓库"},
                                         {"dj", w + "价格"},
                                         {"sl", w + "数量"},
                                         {"zje", "总金额"}});
    DBGridEh5 = HistoryList->grid();
    DBGridEh5->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh5->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    PartnerHistoryList = makePane("DBGridEh6", {{"P_ID", "配件编号"},
                                                {"P_Name", "配件名称"},
                                                {"Date_Time", w + "日期"},
                                                {"dj", w + "价格"},
                                                {"sl", w + "数量"},
                                                {"zje", "总金额"},
                                                {"bz", "备注"}});
    DBGridEh6 = PartnerHistoryList->grid();
    TabSheet5 = HistoryList;
    TabSheet6 = PartnerHistoryList;
    PageControl2->addTab(TabSheet5, s.partHistoryTitle);
    PageControl2->addTab(TabSheet6, s.partnerHistoryTitle);
    // Both history tabs follow the same setting; they stay in the widget and are only hidden.
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet5), s.showsHistories);
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet6), s.showsHistories);
}

void TF_SelectSP::buildPanels() {
    const PartPickerSettings& s = settings();

    // The class panel.
    Panel1 = FormKit::named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = new CategoryTreeView(TreeTable::Part_Class, Panel1);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->installEventFilter(this);
    Button1 = FormKit::button(QStringLiteral("确定"), "Button1", Panel1);
    Button2 = FormKit::button(QStringLiteral("取消"), "Button2", Panel1);
    auto* classButtons = new QHBoxLayout;
    classButtons->addStretch();
    classButtons->addWidget(Button1);
    classButtons->addWidget(Button2);
    auto* classLayout = new QVBoxLayout(Panel1);
    classLayout->setContentsMargins(4, 4, 4, 4);
    classLayout->addWidget(RzTreeView1, 1);
    classLayout->addLayout(classButtons);
    // Both panels start hidden; entryShown() and classPanelShown() read this visibility.
    Panel1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { applyClass(); });
    connect(Button2, &QPushButton::clicked, this, [this] { hideClassPanel(); });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { applyClass(); });

    // The entry box.
    Panel2 = FormKit::named<QFrame>("Panel2", this);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setLineWidth(2);
    Panel2->setAutoFillBackground(true);
    AdvEdit2 = FormKit::named<PriceEdit>("AdvEdit2", Panel2);
    AdvEdit3 = FormKit::named<QuantityEdit>("AdvEdit3", Panel2);
    // Three decimals match the sl column of the staged grid.
    AdvEdit3->setDecimals(3); // a staged quantity takes three decimals
    AdvEdit4 = FormKit::named<AmountEdit>("AdvEdit4", Panel2);
    // The total is computed from price and quantity only, so it takes neither typing nor focus.
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setFocusPolicy(Qt::NoFocus);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", Panel2);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择其它价格"));
    SpeedButton1->setVisible(s.offersOtherPrices);
    Button3 = FormKit::button(QStringLiteral("确定"), "Button3", Panel2);
    Button4 = FormKit::button(QStringLiteral("取消"), "Button4", Panel2);
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, s.priceLabel, AdvEdit2, SpeedButton1);
    FormKit::addRow(grid, 1, 0, s.quantityLabel, AdvEdit3);
    FormKit::addRow(grid, 2, 0, QStringLiteral("总金额："), AdvEdit4);
    // The label widgets are taken from column 0 of rows 0 and 1; qobject_cast gives null when the
    // widget there is not a QLabel, so the names are set only on real labels.
    Label1 = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    Label2 = qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget());
    if (Label1) Label1->setObjectName(QStringLiteral("Label1"));
    if (Label2) Label2->setObjectName(QStringLiteral("Label2"));
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(Button3);
    entryButtons->addWidget(Button4);
    auto* entryLayout = new QVBoxLayout(Panel2);
    entryLayout->setContentsMargins(12, 12, 12, 8);
    entryLayout->addLayout(grid);
    entryLayout->addLayout(entryButtons);
    // Whether the price can be changed in the entry box comes from the settings; Select_Spxx()
    // skips a disabled price box when placing focus.
    AdvEdit2->setEnabled(s.priceBoxEnabled);
    AdvEdit2->setReadOnly(s.priceBoxReadOnly);
    Panel2->hide();
    // Both boxes are filtered for Enter: price moves to quantity, quantity stages the line.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit3)})
        w->installEventFilter(this);
    // The total follows every keystroke in either box.
    connect(AdvEdit2, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(AdvEdit3, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseOtherPrice(); });
    connect(Button3, &QPushButton::clicked, this, [this] { stageEntry(); });
    connect(Button4, &QPushButton::clicked, this, [this] {
        hideEntry();
        AdvEdit1->setFocus();
    });
}

void TF_SelectSP::buildMenus() {
    const PartPickerSettings& s = settings();
    PopupMenu1 = FormKit::named<QMenu>("PopupMenu1", this);
    QAction* n1 = menuItem(PopupMenu1, QStringLiteral("设置显示列"), "N1");
    PopupMenu1->addSeparator();
    QAction* n2 = menuItem(PopupMenu1, QStringLiteral("选    中"), "N2");
    QAction* n3 = menuItem(PopupMenu1, QStringLiteral("新    增"), "N3");
    QAction* n4 = menuItem(PopupMenu1, QStringLiteral("保    存"), "N4");
    QAction* n5 = menuItem(PopupMenu1, QStringLiteral("退    出"), "N5");
    // The column settings apply to whichever upper list is on show.
    connect(n1, &QAction::triggered, this, [this] { visibleList()->grid()->SeTtitle(); });
    connect(n2, &QAction::triggered, this, [this] { Select_Spxx(); });
    // The items differ per family: Purchase adds, saves and closes; Stock saves under N3 and hides
    // N4; Sales disables adding and hides N4.
    switch (s.family) {
    case Family::Purchase:
        connect(n3, &QAction::triggered, this, [this] { addPart(); });
        connect(n4, &QAction::triggered, this, [this] { saveLines(); });
        // Closes at once: the staged lines stay for the next time.
        connect(n5, &QAction::triggered, this, [this] { reject(); });
        break;
    case Family::Stock:
        // The stock side's list offers saving under this item.
        connect(n3, &QAction::triggered, this, [this] { saveLines(); });
        n4->setVisible(false);
        // Leaving through quit() asks about staged lines first.
        connect(n5, &QAction::triggered, this, [this] { quit(); });
        break;
    case Family::Sales:
        n3->setEnabled(false);
        n4->setVisible(false);
        connect(n5, &QAction::triggered, this, [this] { quit(); });
        break;
    }

    PopupMenu2 = FormKit::named<QMenu>("PopupMenu2", this);
    QAction* n6 = menuItem(PopupMenu2, QStringLiteral("设置显示列"), "N6");
    QAction* n7 = menuItem(PopupMenu2, QStringLiteral("删除该配件"), "N7");
    connect(n6, &QAction::triggered, this, [this] { DBGridEh3->SeTtitle(); });
    connect(n7, &QAction::triggered, this, [this] { removeLine(); });
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->exec(DBGridEh3->viewport()->mapToGlobal(pos)); });
}

void TF_SelectSP::loadTree(const CategoryTree& tree) {
    RzTreeView1->load(tree);
}

QList<DataGrid*> TF_SelectSP::layoutGrids() const {
    // The list holds only grids that exist, so saving and restoring layouts skip the absent stock
    // pane.
    QList<DataGrid*> grids{DBGridEh1, DBGridEh2, DBGridEh3};
    if (DBGridEh4) grids << DBGridEh4;
    grids << DBGridEh5 << DBGridEh6;
    return grids;
}

// ------------------------------------------------------------------ lists

SqlList* TF_SelectSP::visibleList() const {
    // The partner's tab decides; any other page counts as the all-parts list.
    return PageControl1->currentWidget() == TabSheet2 ? PartnerList : PartsList;
}

void TF_SelectSP::search() {
    SqlList* list = visibleList();
    guarded(messages_, Messages::SystemInfo(), [&] {
        // An empty classCodes_ means no class filter; the text and the class set are passed to
        // whichever query suits the visible list.
        const Statement st = list == PartsList ? picker_.allParts(AdvEdit1->text(), classCodes_)
                                               : picker_.partnerParts(AdvEdit1->text(), classCodes_);
        // The old filter is dropped so that it cannot hide rows of the new result.
        list->clearFilter();
        list->run(st);
        // The panes follow the new current row, or clear when the result is empty.
        followPart(list);
    });
}

void TF_SelectSP::followPart(SqlList* list) {
    const QString part = list->currentValue(QStringLiteral("P_ID")).toString();
    // Rerunning the panes for the part already shown is skipped; an empty code always passes, so
    // the panes clear whenever the list has no current part.
    if (part == followed_ && !part.isEmpty()) return;
    followed_ = part;
    if (part.isEmpty()) {
        clearPanes();
        return;
    }
    // The histories are read only where the settings show them.
    if (StockList) StockList->run(PartPicker::stockOfPart(part));
    if (settings().showsHistories) HistoryList->run(picker_.partHistory(part));
}

void TF_SelectSP::clearPanes() {
    if (StockList) StockList->model()->clear();
    HistoryList->model()->clear();
}

void TF_SelectSP::moveInList(int step) {
    DataGrid* grid = visibleList()->grid();
    QAbstractItemModel* model = grid->model();
    // An empty list has no row to move to.
    if (model->rowCount() == 0) return;
    const QModelIndex current = grid->currentIndex();
    // With no current index, the first key press lands on row 0.
    int row = current.isValid() ? current.row() + step : 0;
    // Moving past the last loaded row fetches more when the model has any. Worked case: 50 rows
    // loaded, current row 49, Down asks for row 50; after a fetch it exists, otherwise the clamp
    // keeps row 49.
    if (row >= model->rowCount() && model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    row = std::clamp(row, 0, model->rowCount() - 1);
    grid->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
}

// -------------------------------------------------------------- entry box

bool TF_SelectSP::entryShown() const {
    return Panel2->isVisible();
}

void TF_SelectSP::Select_Spxx() {
    SqlList* list = visibleList();
    // Nothing is chosen from an empty list or from a row without a part code.
    if (list->rowCount() == 0) return;
    const QString part = list->currentValue(QStringLiteral("P_ID")).toString();
    if (part.isEmpty()) return;
    // The offer depends on the list the part was taken from.
    const PartPicker::List from =
        list == PartsList ? PartPicker::List::AllParts : PartPicker::List::PartnerParts;
    std::optional<PartPicker::Offer> offer;
    // A failed read reports and leaves the entry box closed.
    if (!guarded(messages_, Messages::SystemInfo(), [&] { offer = picker_.offer(part, from); })) return;
    // The class panel is hidden so the two floating panels never show together from this path.
    hideClassPanel();
    // entry_ marks the open entry; stageEntry() and chooseOtherPrice() do nothing without it.
    entry_ = offer;
    AdvEdit2->setValue(offer->price);
    AdvEdit3->setValue(offer->quantity);
    updateTotal();
    placeEntry();
    Panel2->show();
    Panel2->raise();
    // Focus starts on the price when it can be changed, else on the quantity.
    QLineEdit* first = AdvEdit2->isEnabled() ? static_cast<QLineEdit*>(AdvEdit2) : AdvEdit3;
    first->setFocus();
    first->selectAll();
}

void TF_SelectSP::updateTotal() {
    try {
        // lineAmount throws when the amount leaves the money range; the total then shows zero
        // while the operator keeps typing.
        AdvEdit4->setValue(Currency::lineAmount(AdvEdit2->value(), AdvEdit3->value()));
    } catch (const std::exception&) {
        AdvEdit4->setValue(Currency());
    }
}

void TF_SelectSP::hideEntry() {
    // Clearing entry_ alongside hiding keeps entryShown() and entry_ in step.
    entry_.reset();
    Panel2->hide();
}

void TF_SelectSP::stageEntry() {
    if (!entry_) return;
    // When showRounded reports true nothing is staged on this press.
    if (NumberEdit::showRounded({AdvEdit2, AdvEdit3})) return;
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit2, AdvEdit3})) {
        // Each refusal raises holdEntry_ while its message is up, so focus moving to the message
        // box does not close the entry box through the focusChanged handler.
        ++holdEntry_;
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        --holdEntry_;
        return;
    }
    // The quantity rule is the one the staged grid's edit handler applies.
    if (auto refusal = picker_.quantityRefusal(AdvEdit3->value())) {
        ++holdEntry_;
        showRefusal(messages_, this, Refusal{*refusal, AdvEdit3->objectName()});
        --holdEntry_;
        return;
    }
    // The amount is computed only to see whether it throws; a price × quantity beyond the money
    // range is refused on the price box.
    if (!moneyInRange([&] { (void)Currency::lineAmount(AdvEdit2->value(), AdvEdit3->value()); })) {
        ++holdEntry_;
        showRefusal(messages_, this, Refusal{Currency::rangeText(), AdvEdit2->objectName()});
        --holdEntry_;
        return;
    }
    qint64 staged = 0;
    const bool ok = guarded(messages_, Messages::SaveFailed(),
                            [&] { staged = picker_.stage(*entry_, AdvEdit2->value(), AdvEdit3->value()); });
    if (!ok) return;
    // The entry closes only after a successful stage, so a failed save leaves the typed values in
    // place.
    hideEntry();
    reloadLines(staged);
    // Focus returns to the search box ready for the next part.
    AdvEdit1->setFocus();
    AdvEdit1->selectAll();
}

void TF_SelectSP::chooseOtherPrice() {
    // Does nothing without an open entry or where other prices are not offered.
    if (!entry_ || !settings().offersOtherPrices) return;
    // The price dialog takes focus from the entry box; the hold keeps the box open meanwhile.
    ++holdEntry_;
    std::optional<Currency> price;
    guarded(messages_, Messages::SystemInfo(),
            [&] { price = SelectPrice(picker_.otherPrices(entry_->partId), this); });
    --holdEntry_;
    // A cancelled choice or a failed read leaves the typed price.
    if (!price) return;
    AdvEdit2->setValue(*price);
    AdvEdit3->setFocus();
    AdvEdit3->selectAll();
}

void TF_SelectSP::placeEntry() {
    // The entry box is centred and at least 300 wide. Worked case: dialog 1000×660, hint 260×150
    // gives 300×150 at (350, 255).
    const QSize size = Panel2->sizeHint().expandedTo(QSize(300, 0));
    Panel2->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
}

// ------------------------------------------------------------ class panel

bool TF_SelectSP::classPanelShown() const {
    return Panel1->isVisible();
}

void TF_SelectSP::placeClassPanel() {
    // The panel sits 2 pixels under the class box, measured in the dialog's coordinates.
    const QPoint below = AdvEditBtn1->mapTo(this, QPoint(0, AdvEditBtn1->height() + 2));
    // Height is the room left below, less 8, capped at 340 and raised to at least 160 below.
    // Worked case: dialog 660 high, panel top at 34: 660 − 34 − 8 = 618, so 340.
    const int h = std::min(340, height() - below.y() - 8);
    Panel1->setGeometry(below.x(), below.y(), 280, std::max(160, h));
}

void TF_SelectSP::showClassPanel() {
    // Opening the class panel closes the entry box, keeping at most one panel up.
    hideEntry();
    placeClassPanel();
    Panel1->show();
    Panel1->raise();
    RzTreeView1->setFocus();
}

void TF_SelectSP::hideClassPanel() {
    Panel1->hide();
}

void TF_SelectSP::applyClass() {
    const QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item) return;
    // The top node, by its text or the root code, leaves classCodes_ empty, so the search has no
    // class filter and takes parts without a class too; any other node selects itself and its
    // descendants.
    classCodes_.clear();
    // The top node is every model, parts without a class included.
    if (item->text(0) != kAllModels && CategoryTreeView::code(item) != QLatin1String(kRootNodeCode))
        collectCodes(item, classCodes_);
    // The class box shows the chosen node, and the search reruns at once with the new class set.
    AdvEditBtn1->setText(item->text(0));
    hideClassPanel();
    search();
    AdvEdit1->setFocus();
}

// ---------------------------------------------------------- staged lines

void TF_SelectSP::reloadLines(const QVariant& key) {
    // A failed reload is reported; the key then selects the row, in the P_ID column, when it is
    // found.
    if (!DBGridEh3->reload()) messages_.error(Messages::SystemInfo(), DBGridEh3->lastError());
    if (key.isValid()) DBGridEh3->setCurrentCell(key, QStringLiteral("P_ID"));
}

void TF_SelectSP::finishLineEdit() {
    // Only an editor open on the current cell is finished.
    QWidget* editor = DBGridEh3->indexWidget(DBGridEh3->currentIndex());
    if (!editor) return;
    // commitData and closeEditor are protected slots of QAbstractItemView, reached through the
    // meta-object; committing sends the typed value through the edit handler before saving reads
    // the lines.
    QMetaObject::invokeMethod(DBGridEh3, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(DBGridEh3, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TF_SelectSP::removeLine() {
    // An empty grid or a row without a key has nothing to remove, and nothing is removed unless
    // the operator confirms.
    if (DBGridEh3->rowCount() == 0) return;
    const QVariant key = DBGridEh3->currentKey();
    if (!key.isValid()) return;
    if (!messages_.question(Messages::SystemPrompt(), PartPicker::removeQuestion())) return;
    guarded(messages_, Messages::SaveFailed(), [&] { picker_.remove(key.toLongLong()); });
    // The grid reloads even when removal failed, so it shows what is stored.
    reloadLines();
}

void TF_SelectSP::chooseLinePrice(const QVariant& autoId) {
    // The line's part is read from its Auto_ID; an unknown line gives an empty code and the step
    // stops.
    if (DBGridEh3->rowCount() == 0 || !settings().offersOtherPrices) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const QString part = picker_.partOfLine(autoId.toLongLong());
        if (part.isEmpty()) return;
        const std::optional<Currency> price = SelectPrice(picker_.otherPrices(part), this);
        if (!price) return;
        picker_.setPrice(autoId.toLongLong(), *price);
        reloadLines();
        // After reloading, the cursor goes back to the price cell of the same line.
        DBGridEh3->setCurrentCell(autoId, QStringLiteral("dj"));
    });
}

// ------------------------------------------------------------------ parts

void TF_SelectSP::addPart() {
    // Both the settings and the operator's right to add parts must allow it.
    if (!settings().addsParts) return;
    if (!HasRight(dm_.context(), serAddPart, messages_)) return;
    WaitCursor wait;
    TF_PartBasic editor(dm_, messages_, this);
    editor.setTree(RzTreeView1->toTree());
    editor.mainTrees = picker_.request().trees;
    // Tag is set to 1 for the editor, and its continue-adding box is hidden so it adds one part.
    editor.Tag = 1;
    // One part at a time from here.
    editor.CheckBox3->hide();
    wait.restore();
    const bool saved = runModal(editor) == QDialog::Accepted;
    // The editor may have changed the classes, so its tree replaces the panel's whether or not the
    // part was saved.
    loadTree(editor.RzTreeView1->toTree());
    if (!saved) return;
    // The new part is located by the code typed in the editor, after the all-parts list reloads.
    PartsList->reload();
    PartsList->locate(QStringLiteral("P_ID"), editor.AdvEdit1->text().trimmed());
}

// ------------------------------------------------------------ save / quit

void TF_SelectSP::saveLines() {
    // The open cell editor is committed first, so its value is saved with the rest.
    if (DBGridEh3->showRounded()) return;
    finishLineEdit();
    Check refusal;
    // A failed save reloads the lines, so the grid shows what is stored after the failure.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { refusal = picker_.save(); })) {
        reloadLines();
        return;
    }
    // A refusal shows on the staged-lines tab, where the line can be corrected; the dialog stays
    // open.
    if (refusal) {
        PageControl2->setCurrentWidget(TabSheet3);
        showRefusal(messages_, this, refusal);
        return;
    }
    accept();
}

void TF_SelectSP::quit() {
    int staged = 0;
    // A failed count reports and keeps the dialog open.
    if (!guarded(messages_, Messages::SystemInfo(), [&] { staged = picker_.stagedCount(); })) return;
    if (staged > 0) {
        // Staged lines are discarded only after the operator confirms; declining or a failed
        // discard keeps the dialog open.
        if (!messages_.question(Messages::SystemPrompt(), PartPicker::leaveQuestion())) return;
        if (!guarded(messages_, Messages::SaveFailed(), [&] { picker_.discard(); })) return;
    }
    reject();
}

void TF_SelectSP::done(int result) {
    // Every close goes through done(), so the layouts are saved on accept and reject alike.
    for (DataGrid* g : layoutGrids())
        g->saveLayout(objectName());
    QDialog::done(result);
}

// ------------------------------------------------------------------- keys

bool TF_SelectSP::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == AdvEdit1) {
        // Enter searches, then one row is chosen at once, several hand focus to the grid, and none
        // keeps the text selected for retyping.
        if (isEnter(key)) {
            search();
            const int rows = visibleList()->rowCount();
            if (rows == 0) {
                AdvEdit1->selectAll();
            } else if (rows == 1) {
                Select_Spxx();
            } else {
                visibleList()->grid()->setFocus();
            }
            return true;
        }
        // Keys with any modifier pass on, so shortcuts typed in the box keep working.
        if (key->modifiers() != Qt::NoModifier) return false;
        switch (key->key()) {
        case Qt::Key_Space:
            Select_Spxx();
            return true;
        case Qt::Key_Up:
            moveInList(-1);
            return true;
        case Qt::Key_Down:
            moveInList(1);
            return true;
        default:
            return false;
        }
    }
    if (watched == AdvEdit2 && isEnter(key)) {
        AdvEdit3->setFocus();
        AdvEdit3->selectAll();
        return true;
    }
    if (watched == AdvEdit3 && isEnter(key)) {
        stageEntry();
        return true;
    }
    if (watched == RzTreeView1 && isEnter(key)) {
        applyClass();
        return true;
    }
    // The frozen views count as the part grids, so Enter chooses from any of the four.
    const bool partGrid = watched == DBGridEh1 || watched == DBGridEh2 ||
                          watched == DBGridEh1->frozenView() || watched == DBGridEh2->frozenView();
    if (partGrid && isEnter(key)) {
        Select_Spxx();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_SelectSP::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Floating panels are not in the layout, so each resize places them again.
    if (entryShown()) placeEntry();
    if (classPanelShown()) placeClassPanel();
}

void TF_SelectSP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Deferred to the event loop so the search box keeps focus after Qt places focus while showing
    // the dialog.
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}
