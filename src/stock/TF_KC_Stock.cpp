/*
 * Builds the stock overview screen with three tabs: stock per part, each part's spread over the
 * warehouses, and the period's receipts and issues. runQuery() runs only the active tab and
 * records which warehouse that tab ran for. The detail, distribution and cost-adjustment actions
 * use that record, so they match the rows in view. The distribution tab reads a table built per
 * run, whose columns depend on the warehouses chosen. runStockDistribution also gives that tab's
 * follower a rerun that rebuilds the table. Without the cost right, cost columns are withheld, and
 * the dialogs opened from here get the same output guard and cost flag.
 */
#include "TF_KC_Stock.h"

#include "TF_ChangeCB.h"
#include "TF_KC_FB.h"
#include "TF_KC_MX.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "rights.h"
#include "rightstable.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;

// The four part columns that lead the distribution tab. Each title holds a group name and a column
// name, separated by '|'.
QList<QueryColumn> partColumns() {
    return {{"P_ID", QStringLiteral("配件信息|配件编码")},
            {"P_Name", QStringLiteral("配件信息|配件名称")},
            {"P_Unit", QStringLiteral("配件信息|单位")},
            {"P_Type", QStringLiteral("配件信息|规格")}};
}

} // namespace

// The period tab's columns: the opening stock, ten receipt columns, ten issue columns, then the
// closing stock. All except the part columns sum in the footer.
QList<QueryColumn> stockPeriodColumns() {
    QList<QueryColumn> c{{"p_id", QStringLiteral("配件信息|配件编码")},
                         {"p_name", QStringLiteral("配件信息|配件名称")},
                         {"P_Unit", QStringLiteral("配件信息|单位")},
                         {"P_Type", QStringLiteral("配件信息|规格")},
                         {"qcsl", QStringLiteral("期初库存|数量"), F::Sum},
                         {"qcje", QStringLiteral("期初库存|总额"), F::Sum, 2}};
    const QList<std::pair<const char*, const char*>> in{
        {"cg_sl", "采购数量"}, {"cg_je", "采购总额"}, {"xt_sl", "销退数量"}, {"xt_je", "销退总额"},
        {"by_sl", "报溢数量"}, {"by_je", "报溢总额"}, {"dr_sl", "调入数量"}, {"dr_je", "调入总额"},
        {"rksl", "入库总数"},  {"rkje", "入库总额"}};
    const QList<std::pair<const char*, const char*>> out{
        {"xs_sl", "销售数量"}, {"xs_je", "销售总额"}, {"ct_sl", "采退数量"}, {"ct_je", "采退总额"},
        {"bs_sl", "报损数量"}, {"bs_je", "报损总额"}, {"dc_sl", "调出数量"}, {"dc_je", "调出总额"},
        {"cksl", "出库总数"},  {"ckje", "出库总额"}};
    // Fields ending in je are money and get 2 decimals; the others get -1. For example, cg_je gets
    // 2 and cg_sl gets -1.
    auto money = [](const char* f) { return QString::fromLatin1(f).endsWith(QLatin1String("je")) ? 2 : -1; };
    for (const auto& p : in)
        c.append({QString::fromLatin1(p.first), QStringLiteral("本期入库|") + QString::fromUtf8(p.second),
                  F::Sum, money(p.first)});
    for (const auto& p : out)
        c.append({QString::fromLatin1(p.first), QStringLiteral("本期出库|") + QString::fromUtf8(p.second),
                  F::Sum, money(p.first)});
    c.append({"qmsl", QStringLiteral("期末库存|数量"), F::Sum});
    c.append({"qmje", QStringLiteral("期末库存|总额"), F::Sum, 2});
    return c;
}

namespace {
// Clears the list, builds the distribution table for the chosen warehouses, then lays out five
// fields per warehouse plus three totals and runs the list on the built rows. A build failure is
// reported and leaves the list empty.
void buildStockDistribution(TDM& dm, Messages& messages, SqlList* list,
                            const QList<StockQuery::Warehouse>& chosen, bool allWarehouses,
                            const QString& search, bool showCost) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    list->model()->clear(); // the list must not be reading the table it rebuilds
    StockQuery::Distribution d;
    QElapsedTimer clock;
    clock.start();
    try {
        d = StockQuery::buildDistribution(dm.db(), dm.context().OperatorID, chosen, allWarehouses, search);
    } catch (const std::exception& e) {
        messages.information(Messages::SystemInfo(),
                             QStringLiteral("查询出错：") + QString::fromUtf8(e.what()));
        return;
    }
    // Running the list again builds the table again: the build is part of
    // what a run costs.
    list->setBuildMs(clock.elapsed());
    QStringList fields;
    DataGrid* g = list->grid();
    for (const QueryColumn& c : partColumns())
        fields << c.field;
    // Each warehouse group adds five fields, its prefix plus each suffix. With two warehouses,
    // that is 4 part fields, 10 warehouse fields and 3 totals, 17 in all. Each group's cost price
    // and cost total (i = 1 and 2) also join the cost list.
    static const QStringList suffixes{"_sl", "_cb", "_cbzj", "_xsj", "_xszj"};
    static const QStringList titles{"数量", "成本价", "成本总额", "销售价", "销售总额"};
    QStringList cost;
    for (const auto& grp : d.groups)
        for (int i = 0; i < suffixes.size(); ++i) {
            const QString f = grp.prefix + suffixes[i];
            fields << f;
            list->model()->setFieldTitle(f, grp.warehouse + QLatin1Char('|') + titles[i]);
            if (i == 1 || i == 2) cost << f;
        }
    fields << "sl"
           << "cbzj"
           << "xszj";
    list->model()->setFieldTitle(QStringLiteral("sl"), QStringLiteral("合计|总数量"));
    list->model()->setFieldTitle(QStringLiteral("cbzj"), QStringLiteral("合计|成本总额"));
    list->model()->setFieldTitle(QStringLiteral("xszj"), QStringLiteral("合计|销售总额"));
    cost << "cbzj";
    list->model()->setFields(fields);
    // The loop starts at 4 to skip the four part columns.
    for (int i = 4; i < fields.size(); ++i) {
        // Quantities and totals add up; a unit price does not.
        const bool price =
            fields[i].endsWith(QLatin1String("_cb")) || fields[i].endsWith(QLatin1String("_xsj"));
        const bool quantity = fields[i].endsWith(QLatin1String("_sl")) || fields[i] == QLatin1String("sl");
        // Prices get no footer; quantities and totals are summed. The footer's decimals are -1 for
        // a quantity and 2 for money.
        g->setFooter(fields[i], price ? DataGrid::FooterKind::None : DataGrid::FooterKind::Sum, {},
                     quantity ? -1 : 2);
        // A quantity shows as stored (7.5 stays 7.5), a unit price with every
        // decimal it keeps, a total with two decimals.
        if (price)
            g->setPriceColumn(fields[i]);
        else if (!quantity)
            g->setColumnDecimals(fields[i], 2);
    }
    // Without the cost right, every warehouse's cost fields and the cost total cbzj are withheld
    // before the run.
    if (!showCost) list->withholdFields(cost);
    list->run(d.rows);
}
} // namespace

// Fills warehouses with the stored list and returns the names after 所有仓库. If the read fails,
// warehouses keeps its previous content.
QStringList stockWarehouseChoices(TDM& dm, Messages& messages, QList<StockQuery::Warehouse>& warehouses) {
    QStringList names{QStringLiteral("所有仓库")};
    guarded(messages, Messages::SystemInfo(), [&] { warehouses = StockQuery::warehouses(dm.db()); });
    for (const auto& w : warehouses)
        names << w.name;
    return names;
}

void runStockDistribution(TDM& dm, Messages& messages, SqlList* list, ListFollower* follower,
                          const QList<StockQuery::Warehouse>& chosen, bool allWarehouses,
                          const QString& search, bool showCost) {
    // The list reads a table built for this run: running its statement again
    // would show the table as it was, so a change builds the table again.
    // The warehouses are found again by their ids: a rename meanwhile shows
    // under the new name, a warehouse added meanwhile among all of them.
    if (follower)
        follower->setRerun([&dm, &messages, list, chosen, allWarehouses, search, showCost] {
            // The rerun holds its own copy of the choice, so every rerun starts from the
            // warehouses of the original run.
            QList<StockQuery::Warehouse> now = chosen;
            guarded(messages, Messages::SystemInfo(), [&] {
                const QList<StockQuery::Warehouse> stored = StockQuery::warehouses(dm.db());
                if (allWarehouses) {
                    now = stored;
                    return;
                }
                // Warehouses are matched by id. One that is no longer stored keeps its captured
                // name.
                for (StockQuery::Warehouse& w : now)
                    for (const StockQuery::Warehouse& s : stored)
                        if (s.id == w.id) w.name = s.name;
            });
            buildStockDistribution(dm, messages, list, now, allWarehouses, search, showCost);
        });
    // The first build happens now; the rerun is only for later changes.
    buildStockDistribution(dm, messages, list, chosen, allWarehouses, search, showCost);
}

TF_KC_Stock::TF_KC_Stock(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_KC_Stock"), QStringLiteral("库存综合查询"), parent) {
    // warehouses_ holds the stored warehouses in the order of the names after 所有仓库, so box index i
    // is warehouses_[i-1].
    const QStringList names = stockWarehouseChoices(dm_, messages_, warehouses_);

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("配件编码或名称："), QStringLiteral("配件编码或名称"));
    ComboBox1 = addChoice("ComboBox1", QStringLiteral("仓库名称："), names);
    keepChoicePerView(ComboBox1); // each tab has a warehouse of its own
    followNames(ComboBox1, ListedName::Warehouse,
                [this] { return stockWarehouseChoices(dm_, messages_, warehouses_); });
    // The warehouse a list was run for is the one renamed.
    connect(&ChangeHub::instance(), &ChangeHub::renamed, this,
            [this](ListedName kind, const QString& from, const QString& to) {
                // ranFor_ keeps the warehouse each tab ran for. A rename rewrites that entry, so
                // detail, distribution and cost adjustment pass the new name.
                if (kind == ListedName::Warehouse) NameLists::rename(ranFor_, from, to);
            });
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("适用车型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有车型"));
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("隐藏0库存商品"));
    addFilterWidget(QString(), CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        // Hiding parts with zero stock concerns only the stock tab's query, so the other tabs are
        // not rerun.
        if (activeView() == StockView) query();
    });
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    StockList = addListView(QStringLiteral("库存情况"), "DBGridEh1",
                            {{"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"P_Unit", QStringLiteral("单位")},
                             {"P_Type", QStringLiteral("规格")},
                             {"NoteName", QStringLiteral("适用车型")},
                             {"zsl", QStringLiteral("库存数量"), F::Sum},
                             {"cb", QStringLiteral("成本均价"), F::None, QueryColumn::Price},
                             {"zje", QStringLiteral("成本总值"), F::Sum, 2},
                             {"P_RetailPrice", QStringLiteral("销售价"), F::None, QueryColumn::Price},
                             {"xsze", QStringLiteral("销售总值"), F::Sum, 2},
                             {"hjwz", QStringLiteral("货架位置")}},
                            QStringLiteral("库存情况表"));
    StockList->model()->setShape(StockQuery::stockShape()); // read page by page in the order of the codes
    QList<QueryColumn> spread = partColumns();
    spread.append({{"sl", QStringLiteral("合计|总数量"), F::Sum},
                   {"cbzj", QStringLiteral("合计|成本总额"), F::Sum, 2},
                   {"xszj", QStringLiteral("合计|销售总额"), F::Sum, 2}});
    Distribution =
        addListView(QStringLiteral("库存分布情况"), "DBGridEh2", spread, QStringLiteral("库存分布情况"));
    // Part code, name, unit and type stay in view when the grid scrolls right.
    Distribution->grid()->setFrozenColumns(4);
    // Its columns are those of its last run, rebuilt by the next.
    Distribution->grid()->setColumnChooserEnabled(false);
    Period = addListView(QStringLiteral("进销存变动情况"), "DBGridEh3", stockPeriodColumns(),
                         QStringLiteral("进销存变动情况"));
    Period->model()->setShape(StockQuery::periodShape()); // every part's figures, computed once per run
    Period->grid()->setFrozenColumns(4);

    DetailButton = FormKit::named<QToolButton>("DetailButton", this);
    DetailButton->setText(QStringLiteral("查看明细"));
    DetailButton->setAutoRaise(true);
    DetailButton->setMinimumWidth(64);
    SpreadButton = FormKit::named<QToolButton>("SpreadButton", this);
    SpreadButton->setText(QStringLiteral("商品分布"));
    SpreadButton->setAutoRaise(true);
    SpreadButton->setMinimumWidth(64);
    CostButton = FormKit::named<QToolButton>("CostButton", this);
    CostButton->setText(QStringLiteral("调整均价"));
    CostButton->setAutoRaise(true);
    CostButton->setMinimumWidth(64);
    SpeedButton3->hide();
    toolbar()->insertWidget(3, DetailButton);
    toolbar()->insertWidget(4, SpreadButton);
    toolbar()->insertWidget(5, CostButton);
    // Export and print of stock figures are a right of their own, asked by
    // the toolbar, the grids' own menu and the windows opened from here.
    setOutputRight(orExportStock);
    // Costs, values at cost and profits show with their right only, here and
    // in the windows opened from here (detail, distribution, documents):
    // without it they are no columns of the lists, which no column chooser,
    // export or print can then show.
    setCostRight(strShowCost);
    // These two tabs have fixed columns, so their cost fields are withheld once here. The
    // distribution tab withholds its cost fields at each build, because its columns change.
    if (!showsCost()) {
        StockList->withholdFields(StockQuery::stockCostFields());
        Period->withholdFields(StockQuery::periodCostFields());
    }
    // The frame's own print handler is removed so that this one can title the page with the tab's
    // name and the warehouse shown.
    disconnect(PrintButton, &QToolButton::clicked, this, nullptr);
    connect(PrintButton, &QToolButton::clicked, this, [this] {
        if (!activeList() || !mayOutput()) return;
        static const QStringList titles{QStringLiteral("库存情况表"), QStringLiteral("库存分布情况"),
                                        QStringLiteral("进销存变动情况")};
        // titles.value gives an empty string for any index beyond the three tabs.
        activeList()->grid()->printPreview(titles.value(activeView()) + QStringLiteral("    仓库名称：") +
                                               ComboBox1->currentText(),
                                           QPageLayout::Landscape);
    });
    connect(DetailButton, &QToolButton::clicked, this, &TF_KC_Stock::showDetail);
    connect(SpreadButton, &QToolButton::clicked, this, &TF_KC_Stock::showDistribution);
    connect(CostButton, &QToolButton::clicked, this, &TF_KC_Stock::adjustCost);
    for (SqlList* list : {StockList, Distribution, Period}) {
        onDoubleClick(list, [this] { showDetail(); });
        addRowAction(list, QStringLiteral("查看明细"), [this] { showDetail(); });
        addRowAction(list, QStringLiteral("商品分布"), [this] { showDistribution(); });
    }
    addRowAction(StockList, QStringLiteral("复制编号"), [this] {
        // The copy actions do nothing on an empty list.
        if (StockList->rowCount() > 0)
            QGuiApplication::clipboard()->setText(StockList->currentValue(QStringLiteral("P_ID")).toString());
    });
    addRowAction(StockList, QStringLiteral("复制名称"), [this] {
        if (StockList->rowCount() > 0)
            QGuiApplication::clipboard()->setText(
                StockList->currentValue(QStringLiteral("P_Name")).toString());
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Cost adjustment applies only to the stock tab.
        CostButton->setEnabled(index == StockView);
        AdvEdit1->setFocus();
    });

    // The stock tab is made active before the first query, which runs only the active tab.
    setActiveView(StockView);
    query();
    finishSetup();
}

QString TF_KC_Stock::warehouse() const {
    return choiceValue(ComboBox1);
}

SqlList* TF_KC_Stock::currentList() const {
    return activeList();
}

void TF_KC_Stock::runQuery() {
    const int view = activeView();
    const QString chosen = warehouse();
    switch (view) {
    case StockView:
        StockList->clearFilter();
        StockList->run(
            StockQuery::stockList(AdvEdit1->text(), chosen, CheckBox1->isChecked(), AdvEditBtn1->codes()),
            StockQuery::stockListTotals(AdvEdit1->text(), chosen, CheckBox1->isChecked(),
                                        AdvEditBtn1->codes()));
        break;
    case DistributionView: {
        // With no stored warehouse, there is nothing to build, and ranFor_ is left as it was.
        if (warehouses_.isEmpty()) return;
        const int i = ComboBox1->currentIndex();
        // Index 0 runs every warehouse, and index i runs warehouses_[i-1]; for example, index 2
        // runs the second stored warehouse.
        const bool all = i <= 0;
        Distribution->clearFilter();
        runStockDistribution(dm_, messages_, Distribution, follower(Distribution),
                             all ? warehouses_ : QList{warehouses_.value(i - 1)}, all, AdvEdit1->text(),
                             showsCost());
        break;
    }
    case PeriodView: {
        Period->clearFilter();
        const StockQuery::PeriodList p =
            StockQuery::periodList(firstDay(), lastDay(), QDate::currentDate(), chosen, AdvEdit1->text());
        Period->run(p.rows, p.totals, p.page);
        // The period the rows were read for is kept so the detail dialog can open on it.
        ranFirst_ = firstDay();
        ranLast_ = lastDay();
        break;
    }
    }
    // This is recorded after the run, per tab: the warehouse of the rows in view, not whatever the
    // box shows later.
    ranFor_[view] = chosen;
}

void TF_KC_Stock::showDetail() {
    SqlList* list = currentList();
    if (!list || list->rowCount() == 0) return;
    const bool period = activeView() == PeriodView;
    // The period tab names its part fields p_id and p_name, while the other tabs use P_ID and
    // P_Name.
    const QString part =
        list->currentValue(period ? QStringLiteral("p_id") : QStringLiteral("P_ID")).toString();
    const QString name =
        list->currentValue(period ? QStringLiteral("p_name") : QStringLiteral("P_Name")).toString();
    // The detail header shows the row's own quantity: zsl in the stock tab, the total sl in the
    // distribution tab, and the closing qmsl in the period tab.
    const char* qty = activeView() == StockView ? "zsl" : activeView() == DistributionView ? "sl" : "qmsl";
    const QString shown =
        Quantity::toText(Quantity::fromVariant(list->currentValue(QString::fromLatin1(qty))));
    TF_KC_MX detail(dm_, messages_, part, name, shown, this);
    detail.setOutputGuard(outputGuard());
    detail.setShowsCost(showsCost());
    // The detail opens on the warehouse the tab's rows were read for, and from the period tab also
    // on the period read. It runs once before it is shown.
    detail.selectWarehouse(ranFor(activeView()));
    if (period) detail.setDates(ranFirst_, ranLast_);
    detail.runQuery();
    runModal(detail);
}

void TF_KC_Stock::showDistribution() {
    SqlList* list = currentList();
    if (!list || list->rowCount() == 0) return;
    const bool period = activeView() == PeriodView;
    TF_KC_FB spread(
        dm_, messages_,
        list->currentValue(period ? QStringLiteral("p_id") : QStringLiteral("P_ID")).toString(),
        list->currentValue(period ? QStringLiteral("p_name") : QStringLiteral("P_Name")).toString(), this);
    spread.setShowsCost(showsCost());
    // OpenDate() runs before selectWarehouse(), so there are rows to locate.
    spread.OpenDate();
    spread.selectWarehouse(ranFor(activeView()));
    runModal(spread);
}

void TF_KC_Stock::adjustCost() {
    if (activeView() != StockView) return;
    // Without right 5 of the Other group, nothing happens.
    if (!HasRight(dm_.context(), RightsGroup::Other, 5, messages_)) return;
    // The warehouse the list's rows were read for, which the box shows.
    const QString chosen = ranFor(StockView);
    // An empty name means the rows were read for all warehouses, but a cost is adjusted for one
    // warehouse only.
    if (chosen.isEmpty()) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("请先选择仓库名称！"));
        ComboBox1->setFocus();
        return;
    }
    if (StockList->rowCount() == 0) return;
    StockQuery::CostAdjustment a;
    a.part = StockList->currentValue(QStringLiteral("P_ID")).toString();
    a.warehouse = chosen;
    // The old cost is worked out from the row's quantity and average cost. If that read fails, the
    // dialog is never opened.
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            a.oldCost = StockQuery::costToAdjust(
                dm_.db(), a.part, a.warehouse,
                Quantity::fromVariant(StockList->currentValue(QStringLiteral("zsl"))),
                Currency::fromVariant(StockList->currentValue(QStringLiteral("cb"))));
        }))
        return;
    TF_ChangeCB dialog(messages_, a.part, StockList->currentValue(QStringLiteral("P_Name")).toString(),
                       a.warehouse, a.oldCost, this);
    // Closing the dialog without OK leaves the books unchanged.
    if (runModal(dialog) != QDialog::Accepted) return;
    a.newCost = dialog.newCost();
    StockLedger::CostChangeResult::Outcome outcome;
    try {
        // A failure is shown as a save failure, and nothing further is done.
        outcome = StockQuery::adjustCost(dm_, a);
    } catch (const std::exception& e) {
        messages_.error(Messages::SaveFailed(), QString::fromUtf8(e.what()));
        return;
    }
    // Only a Moved outcome gets an extra notice, whose text comes from costMovedText().
    if (outcome == StockLedger::CostChangeResult::Moved)
        messages_.information(Messages::SystemInfo(), StockQuery::costMovedText());
    // The list follows the books; the cursor stays on the part.
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The part is located again only when the list is empty or its current row is another
        // part.
        if (StockList->rowCount() == 0 || StockList->currentValue(QStringLiteral("P_ID")) != a.part)
            StockList->locate(QStringLiteral("P_ID"), a.part);
    });
}
