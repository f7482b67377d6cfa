#include "purchaseanalysis.h"
#include "purchasefixture.h"
#include "queryrows.h"

#include <QSqlRecord>
#include <functional>
#include <map>

using namespace Purchase;
namespace PA = PurchaseAnalysis;

namespace {

Currency money(const Row& r, const char* field) {
    return Currency::fromVariant(r.at(QString::fromLatin1(field)));
}
double qty(const Row& r, const char* field) {
    return r.at(QString::fromLatin1(field)).toDouble();
}
QString text(const Row& r, const char* field) {
    return r.at(QString::fromLatin1(field)).toString();
}

// Classes: 所有车型 > 丰田 > 卡罗拉, 所有车型 > 本田. 刹车片 (short code SCP)
// fits 卡罗拉, 机油滤清器 本田, 火花塞 no class. Posted in March 2024: a
// purchase from 华通汽配 into 总库 by 张三 on the 5th (刹车片 10 × 12.5,
// 机油滤清器 4 × 3.3333), a return of 2 刹车片 at 12.5 to 华通汽配 on the
// 6th, a purchase from 远大配件 into 分库 by 李四 on the 7th (火花塞 5 × 2.2,
// 刹车片 2 × 13); and in April a return of 1 机油滤清器 at 3.3333.
class PurchaseAnalysisTest : public PurchaseTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        node(1, "0", "00000001", "所有车型");
        node(2, "00000001", "00000002", "丰田");
        node(3, "00000002", "00000003", "卡罗拉");
        node(4, "00000001", "00000004", "本田");
        exec("update PartBasic set P_Specifications='00000003',P_NameShort='SCP' where P_ID='00001'");
        exec("update PartBasic set P_Specifications='00000004' where P_ID='00002'");
        exec("update PartBasic set P_Specifications='' where P_ID='00003'");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");

        PurchaseHeader p1 = header(QDate(2024, 3, 5));
        line(p1, QStringLiteral("00001"), 10, "12.5");
        line(p1, QStringLiteral("00002"), 4, "3.3333");
        postIt(p1);
        PurchaseHeader r1 = returnHeader(QDate(2024, 3, 6));
        line(r1, QStringLiteral("00001"), 2, "12.5");
        postIt(r1);
        PurchaseHeader p2 = header(QDate(2024, 3, 7));
        p2.supplierId = QStringLiteral("00002");
        p2.supplierName = QStringLiteral("远大配件");
        p2.warehouse = QStringLiteral("分库");
        p2.handler = QStringLiteral("李四");
        line(p2, QStringLiteral("00003"), 5, "2.2");
        line(p2, QStringLiteral("00001"), 2, "13");
        postIt(p2);
        PurchaseHeader r2 = returnHeader(QDate(2024, 4, 2));
        line(r2, QStringLiteral("00002"), 1, "3.3333");
        postIt(r2);
        tree = loadCategoryTree(db(), TreeTable::Part_Class);
    }
    void node(int id, const char* father, const char* code, const char* name) {
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(:v0,:v1,:v2,:v3,0,0)",
             {id, father, code, QString::fromUtf8(name)});
    }
    void postIt(const PurchaseHeader& h) {
        PurchaseDocument d = document(h);
        ASSERT_EQ(post(d).status, PostResult::Status::Posted);
    }
    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    PA::SummaryFilters march() {
        PA::SummaryFilters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }
    // What the posted headers of the filter's period and kinds owe: purchases
    // minus returns.
    Currency postedTotal(const PA::SummaryFilters& f) {
        QString sql = QStringLiteral("select sum(YF_je) from PJ_RK where Date_Time>=:v0 and Date_Time<:v1");
        QVariantList params{f.first.toString(Qt::ISODate), f.last.addDays(1).toString(Qt::ISODate)};
        if (f.kind == PurchaseQuery::DocKind::Purchase)
            sql += QStringLiteral(" and dj_zt=1");
        else if (f.kind == PurchaseQuery::DocKind::Return)
            sql += QStringLiteral(" and dj_zt=2");
        else
            sql += QStringLiteral(" and dj_zt in (1,2)");
        if (!f.supplier.isEmpty()) {
            sql += QStringLiteral(" and Provide_Name=:v2");
            params << f.supplier;
        }
        return Currency::fromVariant(Sql::scalar(db(), sql, params));
    }
    QStringList classCodes(const char* code) {
        return QueryFrame::chooseClass(*tree.find(QString::fromLatin1(code)), QStringLiteral("所有类型"))
            .codes;
    }
    CategoryTree tree;
};

const Row* findRow(const std::vector<Row>& rs, const char* field, const QString& value) {
    for (const Row& r : rs)
        if (r.at(QString::fromLatin1(field)).toString() == value) return &r;
    return nullptr;
}

} // namespace

// The three summaries of March: every figure of every row, net of returns,
// and the supplier totals equal to what the posted documents owe.
TEST_F(PurchaseAnalysisTest, SummariesPerPartClassAndSupplierNetReturns) {
    const PA::SummaryFilters f = march();
    const auto parts = rows(PA::byPart(f));
    // 火花塞 has no class node: it counts per supplier only.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(text(parts[0], "spid"), "00001"); // the largest amount first
    EXPECT_EQ(text(parts[0], "spmc"), "刹车片");
    EXPECT_EQ(text(parts[0], "splx"), "卡罗拉");
    EXPECT_EQ(qty(parts[0], "jhsl"), 12);
    EXPECT_EQ(qty(parts[0], "thsl"), 2);
    EXPECT_EQ(qty(parts[0], "zsl"), 10);
    EXPECT_EQ(money(parts[0], "dj"), C("12.5833")); // (10 × 12.5 + 2 × 13) / 12
    EXPECT_EQ(money(parts[0], "zje"), C("126"));
    EXPECT_EQ(text(parts[1], "spid"), "00002");
    EXPECT_EQ(qty(parts[1], "zsl"), 4);
    EXPECT_EQ(money(parts[1], "dj"), C("3.3333"));
    EXPECT_EQ(money(parts[1], "zje"), C("13.33"));

    const auto classes = rows(PA::byClass(f));
    ASSERT_EQ(classes.size(), 2u); // 丰田 holds no part of its own
    EXPECT_EQ(text(classes[0], "lxid"), "00000003");
    EXPECT_EQ(text(classes[0], "splx"), "卡罗拉");
    EXPECT_EQ(qty(classes[0], "jhsl"), 12);
    EXPECT_EQ(money(classes[0], "jhje"), C("151"));
    EXPECT_EQ(qty(classes[0], "thsl"), 2);
    EXPECT_EQ(money(classes[0], "thje"), C("25"));
    EXPECT_EQ(qty(classes[0], "zsl"), 10);
    EXPECT_EQ(money(classes[0], "zje"), C("126"));
    EXPECT_EQ(text(classes[1], "splx"), "本田");
    EXPECT_EQ(money(classes[1], "zje"), C("13.33"));

    const auto suppliers = rows(PA::bySupplier(f));
    ASSERT_EQ(suppliers.size(), 2u);
    EXPECT_EQ(text(suppliers[0], "ghsid"), "00001");
    EXPECT_EQ(text(suppliers[0], "ghsmc"), "华通汽配");
    EXPECT_EQ(qty(suppliers[0], "jhsl"), 14);
    EXPECT_EQ(money(suppliers[0], "jhje"), C("138.33"));
    EXPECT_EQ(qty(suppliers[0], "thsl"), 2);
    EXPECT_EQ(money(suppliers[0], "thje"), C("25"));
    EXPECT_EQ(qty(suppliers[0], "zsl"), 12);
    EXPECT_EQ(money(suppliers[0], "zje"), C("113.33"));
    EXPECT_EQ(text(suppliers[1], "ghsmc"), "远大配件");
    EXPECT_EQ(qty(suppliers[1], "zsl"), 7);
    EXPECT_EQ(money(suppliers[1], "zje"), C("37"));
}

// Each filter alone: the rows of each summary and the supplier totals
// against the posted documents.
TEST_F(PurchaseAnalysisTest, EachFilterNarrowsTheSummaries) {
    using PurchaseQuery::DocKind;
    struct Case {
        const char* what;
        std::function<void(PA::SummaryFilters&)> set;
        int parts, classes, suppliers;
        const char* partZje; // 刹车片's net amount, "" when not listed
    };
    const std::vector<Case> cases{
        {"March", [](auto&) {}, 2, 2, 2, "126"},
        {"purchases", [](auto& f) { f.kind = DocKind::Purchase; }, 2, 2, 2, "151"},
        {"returns", [](auto& f) { f.kind = DocKind::Return; }, 1, 1, 1, "-25"},
        {"warehouse 分库", [](auto& f) { f.warehouse = QStringLiteral("分库"); }, 1, 1, 1, "26"},
        {"employee 李四", [](auto& f) { f.employee = QStringLiteral("李四"); }, 1, 1, 1, "26"},
        {"supplier 远大配件", [](auto& f) { f.supplier = QStringLiteral("远大配件"); }, 1, 1, 1, "26"},
        {"a part of a supplier's name", [](auto& f) { f.supplier = QStringLiteral("远大"); }, 0, 0, 0, ""},
        {"short code", [](auto& f) { f.search = QStringLiteral("SCP"); }, 1, 1, 2, "126"},
        {"the class 丰田 and below", [this](auto& f) { f.classes = classCodes("00000002"); }, 1, 1, 2, "126"},
        {"the class 本田", [this](auto& f) { f.classes = classCodes("00000004"); }, 1, 1, 1, ""},
        {"April",
         [](auto& f) {
             f.first = QDate(2024, 4, 1);
             f.last = QDate(2024, 4, 30);
         },
         1, 1, 1, ""},
        {"a period ending before it starts", [](auto& f) { f.last = QDate(2024, 2, 1); }, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        PA::SummaryFilters f = march();
        c.set(f);
        const auto parts = rows(PA::byPart(f));
        EXPECT_EQ(int(parts.size()), c.parts) << c.what;
        EXPECT_EQ(int(rows(PA::byClass(f)).size()), c.classes) << c.what;
        const auto suppliers = rows(PA::bySupplier(f));
        EXPECT_EQ(int(suppliers.size()), c.suppliers) << c.what;
        const Row* brake = findRow(parts, "spid", QStringLiteral("00001"));
        if (*c.partZje) {
            ASSERT_TRUE(brake) << c.what;
            EXPECT_EQ(money(*brake, "zje"), C(c.partZje)) << c.what;
        } else {
            EXPECT_FALSE(brake) << c.what;
        }
        // Without part filters the supplier totals are the documents' own.
        if (f.search.isEmpty() && f.classes.isEmpty() && f.warehouse.isEmpty() && f.employee.isEmpty()) {
            Currency total;
            for (const Row& r : suppliers)
                total += money(r, "zje");
            EXPECT_EQ(total, postedTotal(f)) << c.what;
        }
    }
    // A part only returned in the period: nothing bought, negative totals,
    // the return's price.
    PA::SummaryFilters april = march();
    april.first = QDate(2024, 4, 1);
    april.last = QDate(2024, 4, 30);
    const auto returned = rows(PA::byPart(april));
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(qty(returned[0], "jhsl"), 0);
    EXPECT_EQ(qty(returned[0], "thsl"), 1);
    EXPECT_EQ(qty(returned[0], "zsl"), -1);
    EXPECT_EQ(money(returned[0], "dj"), C("3.3333"));
    EXPECT_EQ(money(returned[0], "zje"), C("-3.33"));
}

// The lines behind a summary row: signed, under the row's key and the
// line filters, not the search; a class row takes its own class only.
TEST_F(PurchaseAnalysisTest, DrillDownListsTheLinesBehindARow) {
    PA::SummaryFilters f = march();
    f.search = QStringLiteral("不相干");
    auto lines = rows(PA::summaryLines(f, PA::SummaryKey::Part, QStringLiteral("00001")));
    ASSERT_EQ(lines.size(), 3u);
    Currency total;
    for (const Row& r : lines)
        total += money(r, "zje");
    EXPECT_EQ(total, C("126"));
    EXPECT_EQ(qty(lines[1], "sl"), -2); // the return of the 6th
    EXPECT_EQ(rows(PA::summaryLines(f, PA::SummaryKey::Class, QStringLiteral("00000003"))).size(), 3u);
    EXPECT_EQ(rows(PA::summaryLines(f, PA::SummaryKey::Class, QStringLiteral("00000002"))).size(), 0u);
    EXPECT_EQ(rows(PA::summaryLines(f, PA::SummaryKey::Supplier, QStringLiteral("00001"))).size(), 3u);
    f.kind = PurchaseQuery::DocKind::Purchase;
    EXPECT_EQ(rows(PA::summaryLines(f, PA::SummaryKey::Supplier, QStringLiteral("00001"))).size(), 2u);
}

// A supplier's parts beside the part's own sales of the period and its
// stock of now: a part bought from two suppliers shows the same sales on
// both rows; repair orders and sales outside the period do not count.
TEST_F(PurchaseAnalysisTest, SupplierSalesShowThePartsSalesAndStock) {
    auto sale = [this](int zt, double qty, const char* price, const char* when) {
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) "
             "values('CK1',:v0,'销售','00001',:v1,:v2,12.5,:v3,'总库','00002','客户')",
             {zt, C(price).toVariant(), qty, QString::fromLatin1(when)});
    };
    sale(smkSale, 3, "20", "2024-03-10 10:00:00");
    sale(smkSaleReturn, -1, "20", "2024-03-11 10:00:00");
    sale(smkRepair, 1, "30", "2024-03-12 10:00:00");
    sale(smkSale, 5, "20", "2024-02-10 10:00:00");

    PA::SupplierSalesFilters f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}};
    const auto all = rows(PA::supplierSales(f));
    ASSERT_EQ(all.size(), 4u); // 华通汽配: 刹车片, 机油滤清器; 远大配件: 刹车片, 火花塞
    const Currency stockValue =
        Currency::fromVariant(scalar("select sum(Part_SL*Part_CB) from Stock where P_ID='00001'"));
    int brakes = 0;
    for (const Row& r : all) {
        if (text(r, "spid") != "00001") {
            EXPECT_EQ(qty(r, "xssl"), 0);
            continue;
        }
        ++brakes;
        EXPECT_EQ(qty(r, "xssl"), 2);
        EXPECT_EQ(money(r, "xszje"), C("40"));
        EXPECT_EQ(money(r, "xscb"), C("25"));
        EXPECT_EQ(money(r, "xslr"), C("15"));
        EXPECT_EQ(qty(r, "kcsl"), 10); // 8 in 总库, 2 in 分库
        EXPECT_EQ(money(r, "kczje"), stockValue);
        if (text(r, "ghsid") == "00001") {
            EXPECT_EQ(qty(r, "jhsl"), 8);
            EXPECT_EQ(money(r, "jhzje"), C("100"));
        } else {
            EXPECT_EQ(qty(r, "jhsl"), 2);
            EXPECT_EQ(money(r, "jhzje"), C("26"));
        }
    }
    EXPECT_EQ(brakes, 2);
    f.supplier = QStringLiteral("远大配件");
    EXPECT_EQ(rows(PA::supplierSales(f)).size(), 2u);
    f.search = QStringLiteral("火花");
    EXPECT_EQ(rows(PA::supplierSales(f)).size(), 1u);

    // The part's lines: purchases and returns, sales and sales returns.
    using K = PA::LineKinds;
    EXPECT_EQ(rows(PA::partLines(QStringLiteral("00001"), f.first, f.last, K::All)).size(), 5u);
    EXPECT_EQ(rows(PA::partLines(QStringLiteral("00001"), f.first, f.last, K::Purchases)).size(), 3u);
    EXPECT_EQ(rows(PA::partLines(QStringLiteral("00001"), f.first, f.last, K::Sales)).size(), 2u);
}

// The events of the purchase side, newest first, with their labels and open
// amounts; an opening balance is a payment event.
TEST_F(PurchaseAnalysisTest, SupplierEventsNewestFirst) {
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt,sm) "
         "values('FK1','2024-03-07 18:00:00','00002','远大配件',50,0,0,0,3,'期初建账')");
    PA::EventFilters f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, 0};
    const auto all = rows(PA::supplierEvents(f));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(text(all[0], "id"), "FK1"); // later on the same day than the purchase
    EXPECT_EQ(text(all[0], "sjlx"), "我方付款");
    EXPECT_EQ(money(all[0], "qk"), C("50"));
    EXPECT_EQ(text(all[1], "sjlx"), "采购进货");
    EXPECT_EQ(text(all[2], "sjlx"), "采购退货");
    EXPECT_EQ(money(all[2], "YF_je"), C("-25"));
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(text(all[i - 1], "Date_Time"), text(all[i], "Date_Time"));
    f.kind = pdkPayment;
    EXPECT_EQ(rows(PA::supplierEvents(f)).size(), 1u);
    f.kind = 0;
    f.supplier = QStringLiteral("华通汽配");
    EXPECT_EQ(rows(PA::supplierEvents(f)).size(), 2u);
    f.supplier = QStringLiteral("华通");
    EXPECT_EQ(rows(PA::supplierEvents(f)).size(), 0u);

    EXPECT_EQ(PA::eventDocument(pdkPayment, QStringLiteral("FK1"))->kind, StoredDocument::FKD);
    EXPECT_EQ(PA::eventDocument(pdkPurchaseReturn, QStringLiteral("CT1"))->kind, StoredDocument::TH);
    EXPECT_FALSE(PA::eventDocument(0, QStringLiteral("X")));
}

// The price lines hold purchases only; the trend of a part takes its lines
// in date order, whatever the order of entry, each labelled with its day.
TEST_F(PurchaseAnalysisTest, PriceTrendInDateOrder) {
    // Entered after the others but dated before them.
    PurchaseHeader early = header(QDate(2024, 3, 1));
    line(early, QStringLiteral("00001"), 1, "11");
    postIt(early);
    PurchaseHeader sameDay = header(QDate(2024, 3, 5));
    line(sameDay, QStringLiteral("00001"), 1, "12.75");
    postIt(sameDay);

    PA::PriceFilters f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}};
    const auto lines = rows(PA::priceLines(f));
    EXPECT_EQ(lines.size(), 6u); // the return of the 6th is not among them
    const PA::ChartPoints trend = PA::priceTrend(db(), f, QStringLiteral("00001"));
    EXPECT_EQ(trend.labels, (QStringList{"2024-03-01", "2024-03-05", "2024-03-05", "2024-03-07"}));
    EXPECT_EQ(trend.values, (QList<double>{11, 12.5, 12.75, 13}));
    // A part bought more often shows its latest purchases, still in date order.
    const PA::ChartPoints latest = PA::priceTrend(db(), f, QStringLiteral("00001"), 2);
    EXPECT_EQ(latest.labels, (QStringList{"2024-03-05", "2024-03-07"}));
    EXPECT_EQ(latest.values, (QList<double>{12.75, 13}));
    // The search also finds a document's lines by its number.
    f.search = early.number;
    EXPECT_EQ(rows(PA::priceLines(f)).size(), 1u);
    EXPECT_EQ(PA::priceTrendTitle(QStringLiteral("刹车片")), "进价走势图(商品名称：刹车片)");
}

namespace {

// Incoming goods of 2024 and around it, as stored movements.
class MonthlyPurchaseTest : public PurchaseTest {
protected:
    void move(int zt, const char* part, double qty, const char* price, const char* when,
              const char* supplier = "华通汽配") {
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) "
             "values('X',:v0,'',:v1,:v2,:v3,0,:v4,'总库','00001',:v5)",
             {zt, QString::fromLatin1(part), C(price).toVariant(), qty, QString::fromLatin1(when),
              QString::fromUtf8(supplier)});
    }
};

} // namespace

// Each month is a range of the stored moment: 1 January 00:00 is January,
// 31 December 23:59:59 December; the years around do not count; opening
// stock counts unless a supplier is given; a month of returns only is
// negative.
TEST_F(MonthlyPurchaseTest, MonthPivotOfAYear) {
    move(smkOpening, "00001", 4, "10", "2024-01-01 00:00:00", "");
    move(smkPurchase, "00001", 2, "11", "2024-01-31 23:59:59");
    move(smkPurchase, "00001", 3, "12", "2024-12-31 23:59:59");
    move(smkPurchase, "00001", 100, "1", "2025-01-01 00:00:00");
    move(smkPurchase, "00001", 100, "1", "2023-12-31 23:59:59");
    move(smkPurchaseReturn, "00001", -1, "12", "2024-06-15 09:00:00");
    move(smkSale, "00001", 7, "20", "2024-02-01 09:00:00");
    move(smkPurchase, "00002", 5, "3.3333", "2024-02-29 12:00:00");

    PA::MonthFilters f;
    f.year = 2024;
    auto rs = rowsOf(db(), PA::monthly(f));
    ASSERT_EQ(rs.size(), 2u);
    const Row& brake = rs[0];
    EXPECT_EQ(text(brake, "spid"), "00001");
    EXPECT_EQ(text(brake, "spmc"), "刹车片");
    const std::map<int, std::pair<double, const char*>> expected{
        {1, {6, "62"}}, {6, {-1, "-12"}}, {12, {3, "36"}}};
    for (int m = 1; m <= 12; ++m) {
        const auto it = expected.find(m);
        const QString sl = QStringLiteral("sl%1").arg(m);
        const QString je = QStringLiteral("je%1").arg(m);
        EXPECT_EQ(brake.at(sl).toDouble(), it == expected.end() ? 0 : it->second.first) << m;
        EXPECT_EQ(Currency::fromVariant(brake.at(je)),
                  it == expected.end() ? Currency() : C(it->second.second))
            << m;
    }
    EXPECT_EQ(qty(brake, "zsl"), 8);
    EXPECT_EQ(money(brake, "zje"), C("86"));
    EXPECT_EQ(money(rs[1], "je2"), C("16.67")); // 16.6665 in whole cents

    // With a supplier the opening stock drops out.
    f.supplier = QStringLiteral("华通汽配");
    rs = rowsOf(db(), PA::monthly(f));
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(qty(rs[0], "sl1"), 2);
    EXPECT_EQ(qty(rs[0], "zsl"), 4);
    // The search and the warehouse narrow it.
    f.search = QStringLiteral("滤清");
    EXPECT_EQ(rowsOf(db(), PA::monthly(f)).size(), 1u);
    f.search.clear();
    f.warehouse = QStringLiteral("分库");
    EXPECT_EQ(rowsOf(db(), PA::monthly(f)).size(), 0u);
    // Another year holds its own rows only.
    f = {};
    f.year = 2025;
    rs = rowsOf(db(), PA::monthly(f));
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(qty(rs[0], "sl1"), 100);
    EXPECT_EQ(PA::monthNames().size(), 12);
    EXPECT_EQ(PA::monthNames()[9], "十月");
}

// The chart of a summary takes its first rows in the summary's own order.
TEST_F(PurchaseAnalysisTest, ChartPointsFollowTheSummaryOrder) {
    const PA::ChartPoints bars = PA::chartPoints(db(), PA::bySupplier(march()), QStringLiteral("ghsmc"),
                                                 QStringLiteral("zje"), PA::kChartBars);
    EXPECT_EQ(bars.labels, (QStringList{"华通汽配", "远大配件"}));
    ASSERT_EQ(bars.values.size(), 2);
    EXPECT_NEAR(bars.values[0], 113.33, 1e-9);
    EXPECT_NEAR(bars.values[1], 37, 1e-9);
    EXPECT_EQ(
        PA::chartPoints(db(), PA::bySupplier(march()), QStringLiteral("ghsmc"), QStringLiteral("zje"), 1)
            .values.size(),
        1);
    EXPECT_THROW(
        PA::chartPoints(db(), PA::bySupplier(march()), QStringLiteral("ghsmc;"), QStringLiteral("zje"), 1),
        DbError);
}
