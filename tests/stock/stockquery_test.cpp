#include "codes.h"
#include "sqllistmodel.h"
#include "stockfixture.h"
#include "stockledger.h"
#include "stockquery.h"

#include <QSqlRecord>

namespace {

class StockQueryTest : public StockDocTest {
protected:
    // One movement as stored: Sl signed by the movement sign rule.
    void move(const char* at, int kind, double sl, const char* dj, const char* cb,
              const QString& part = QStringLiteral("00001"), const QString& ware = QStringLiteral("总库"),
              int wxZt = 0) {
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,wx_zt) "
             "values('X',:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)",
             {kind, part, C(dj).toVariant(), sl, C(cb).toVariant(), QString::fromUtf8(at), ware, wxZt});
    }
    void stock(const QString& part, const QString& ware, double qty, const char* cost) {
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values(:v0,:v1,:v2,:v3,0)",
             {ware, part, qty, C(cost).toVariant()});
    }
    // The rows of a statement keyed by their first column.
    QMap<QString, QSqlRecord> rows(const Statement& s) {
        QMap<QString, QSqlRecord> out;
        QSqlQuery q = Sql::exec(db(), s);
        while (Sql::next(q))
            out.insert(q.value(0).toString(), q.record());
        return out;
    }
};

TEST_F(StockQueryTest, PeriodStatementLeadsBackFromTheCurrentStock) {
    move("2024-04-01 08:00:00", 1, 10, "5", "5");
    move("2024-05-02 08:00:00", 1, 2, "5", "5");  // opening inside the period
    move("2024-05-03 09:00:00", 2, 4, "6", "5");  // purchase
    move("2024-05-10 10:00:00", 4, 3, "9", "5");  // sale
    move("2024-05-11 10:00:00", 6, 1, "10", "5"); // repair part line
    move("2024-05-11 10:00:00", 6, 7, "50", "0", QStringLiteral("00001"), QStringLiteral("总库"),
         1);                                      // labour
    move("2024-05-12 10:00:00", 5, -1, "9", "5"); // sales return
    move("2024-05-13 10:00:00", 3, -2, "6", "5"); // purchase return
    move("2024-05-31 23:59:59", 9, -1, "5", "5"); // loss, last second of the period
    move("2024-06-05 10:00:00", 2, 5, "7", "5");  // after the period
    move("2024-06-06 10:00:00", 4, 2, "9", "5");
    move("2024-06-06 11:00:00", 6, 3, "40", "0", QStringLiteral("00001"), QStringLiteral("总库"),
         1);                                       // labour
    move("2024-07-10 10:00:00", 2, 100, "5", "5"); // after today: counts nowhere
    move("2024-05-05 10:00:00", 2, 50, "6", "6", QStringLiteral("00001"), QStringLiteral("分库"));
    stock(QStringLiteral("00001"), QStringLiteral("总库"), 13, "5");
    stock(QStringLiteral("00001"), QStringLiteral("分库"), 50, "6");

    const QDate first(2024, 5, 1), last(2024, 5, 31), today(2024, 6, 30);
    auto r = rows(StockQuery::periodStatement(first, last, today, QStringLiteral("总库"), QString()));
    ASSERT_EQ(r.size(), 1);
    const QSqlRecord p = r.value(QStringLiteral("00001"));
    struct Expect {
        const char* field;
        const char* value;
    };
    const Expect expected[] = {
        {"cg_sl", "4"},  {"cg_je", "24"}, {"ct_sl", "2"}, {"ct_je", "12"}, {"xs_sl", "4"}, {"xs_je", "37"},
        {"xs_cb", "20"}, {"xt_sl", "1"},  {"xt_je", "9"}, {"xt_cb", "5"},  {"bs_sl", "1"}, {"bs_je", "5"},
        {"by_sl", "0"},  {"dc_sl", "0"},  {"dr_sl", "0"}, {"qmsl", "10"},  {"qmje", "50"}, {"qcsl", "12"},
        {"qcje", "58"},  {"rksl", "5"},   {"rkje", "33"}, {"cksl", "7"},   {"ckje", "54"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(Currency::fromVariant(p.value(QLatin1String(e.field))), C(e.value)) << e.field;

    // Over every warehouse the other warehouse's purchase and stock join in.
    r = rows(StockQuery::periodStatement(first, last, today, QString(), QString()));
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("cg_sl")), C("54"));
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("qmsl")), C("60"));
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("qcsl")), C("12"));
}

// The period statement as its list reads it: the count and the footer sums
// from its totals and the rows a page at a time in the order of the codes
// are those of the whole statement, over warehouses, searches, movements
// after the period, a part whose record is gone and a part that moved
// without stock rows of the warehouse; a title click reads the whole again.
TEST_F(StockQueryTest, PeriodTotalsAndPagesAreThoseOfTheWholeStatement) {
    const QString main = QStringLiteral("总库"), branch = QStringLiteral("分库");
    for (int i = 4; i <= 9; ++i)
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values(:v0,:v1,'个')",
             {QStringLiteral("0000%1").arg(i), QStringLiteral("配件%1").arg(i)});
    move("2024-04-01 08:00:00", 1, 10, "5", "5");
    move("2024-05-03 09:00:00", 2, 4, "6.1235", "5.0411");
    move("2024-05-10 10:00:00", 4, 3, "9.99", "5.0411");
    move("2024-05-11 10:00:00", 6, 1, "10", "5.0411");
    move("2024-05-11 10:00:00", 6, 7, "50", "0", QStringLiteral("00001"), main, 1); // labour
    move("2024-05-12 10:00:00", 5, -1, "9.99", "5.0411");
    move("2024-05-13 10:00:00", 3, -2, "6.1235", "5.0411");
    move("2024-05-20 10:00:00", 7, -1, "5.0411", "5.0411");
    move("2024-05-20 10:00:00", 8, 1, "5.0411", "5.0411", QStringLiteral("00001"), branch);
    move("2024-05-31 23:59:59", 9, -1, "5.0411", "5.0411");
    move("2024-06-05 10:00:00", 2, 5, "7.3333", "5.9871"); // after the period
    move("2024-06-06 10:00:00", 4, 2, "9", "5.9871");
    move("2024-06-07 10:00:00", 10, 1, "5.9871", "5.9871", QStringLiteral("00002"));
    move("2024-05-15 10:00:00", 2, 3, "3.3333", "3.3333", QStringLiteral("00003"), branch);
    move("2024-05-16 10:00:00", 2, 2, "8", "8", QStringLiteral("00004")); // no stock rows at all
    move("2024-05-17 10:00:00", 2, 1, "4", "4", QStringLiteral("GONE"));  // its record is gone
    stock(QStringLiteral("00001"), main, 13.5, "5.9871");
    stock(QStringLiteral("00001"), branch, 1, "5.0411");
    stock(QStringLiteral("00002"), main, 7, "1.2345");
    stock(QStringLiteral("00003"), branch, 3, "3.3333");
    stock(QStringLiteral("GONE"), main, 1, "4");
    for (int i = 5; i <= 9; ++i)
        stock(QStringLiteral("0000%1").arg(i), i % 2 ? main : branch, i * 1.5, "2.0005");
    // A code written in other letters' case on its stock rows and movements;
    // amounts and values halfway between two cents (to the even cent); a
    // value and a price not stored.
    exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('AB10','刹车片AB','个'),('AB11','滤芯','个')");
    move("2024-05-04 10:00:00", 2, 1, "0.125", "0.125", QStringLiteral("ab10"));
    move("2024-05-06 10:00:00", 4, 3, "0.135", "0.0050", QStringLiteral("Ab10"));
    move("2024-06-02 10:00:00", 8, 1, "0.0150", "0.0150", QStringLiteral("aB10"), branch);
    stock(QStringLiteral("ab10"), main, 1, "0.0050");
    stock(QStringLiteral("AB10"), branch, 1, "0.0150");
    move("2024-05-07 10:00:00", 2, 2, "1", "1", QStringLiteral("AB11"));
    exec("update StockChange set Dj=null where P_ID='AB11'");
    stock(QStringLiteral("AB11"), main, 2, "1");
    exec("update Stock set Part_CB=null where P_ID='AB11'");

    // Every figure of the statement, as it lists them: one it adds is held
    // equal here too, and one the totals leave out fails.
    const QStringList& figures = StockQuery::periodFigures();
    struct Case {
        const char* name;
        QDate first, last, today;
        QString warehouse, search;
    };
    const Case cases[] = {
        {"May, every warehouse", {2024, 5, 1}, {2024, 5, 31}, {2024, 6, 30}, {}, {}},
        {"May, one warehouse", {2024, 5, 1}, {2024, 5, 31}, {2024, 6, 30}, main, {}},
        {"May, the other warehouse", {2024, 5, 1}, {2024, 5, 31}, {2024, 6, 30}, branch, {}},
        {"May, a part searched", {2024, 5, 1}, {2024, 5, 31}, {2024, 6, 30}, {}, QStringLiteral("刹车")},
        {"a day without movements", {2024, 5, 2}, {2024, 5, 2}, {2024, 5, 2}, {}, {}},
        {"to today", {2024, 5, 1}, {2024, 6, 30}, {2024, 6, 30}, {}, {}},
        {"a period ending after today", {2024, 5, 1}, {2024, 6, 30}, {2024, 5, 20}, {}, {}},
        {"five months", {2024, 1, 1}, {2024, 5, 31}, {2024, 6, 30}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockQuery::PeriodList list =
            StockQuery::periodList(c.first, c.last, c.today, c.warehouse, c.search);
        // The whole statement's rows in the order of the codes, each figure
        // summed in ten-thousandths.
        QList<QVariantList> whole;
        QStringList names;
        QMap<QString, qint64> sums;
        {
            QSqlQuery q =
                Sql::exec(db(), {"select * from (" + list.rows.sql + ") order by p_id", list.rows.params});
            while (Sql::next(q)) {
                QVariantList row;
                names.clear();
                for (int i = 0; i < q.record().count(); ++i) {
                    row << q.value(i);
                    names << q.record().fieldName(i);
                }
                whole << row;
                // Money (a figure ending in "je") as the row shows it: to the cent.
                for (const QString& f : figures) {
                    const qint64 t = qRound64(q.value(f).toDouble() * 10000);
                    sums[f] += f.endsWith(QLatin1String("je")) ? (t + (t < 0 ? -50 : 50)) / 100 * 100 : t;
                }
            }
        }
        ASSERT_FALSE(whole.isEmpty());
        // Its columns: the part's code, name, unit and type, then the figures.
        EXPECT_EQ(names.mid(4), figures);

        // The totals: rows that add up to the count and the sums.
        QSqlQuery t =
            Sql::exec(db(), StockQuery::periodTotals(db(), c.first, c.last, c.today, c.warehouse, c.search));
        qint64 count = 0;
        QMap<QString, qint64> totals;
        while (Sql::next(t)) {
            count += t.value("sqllist_rows").toLongLong();
            for (const QString& f : figures)
                totals[f] += qRound64(t.value(f).toDouble() * 10000);
        }
        EXPECT_EQ(count, whole.size());
        for (const QString& f : figures)
            EXPECT_EQ(totals.value(f), sums.value(f)) << f.toStdString();

        // The list, two rows a page, then clicked on a figure.
        for (const ListTotals& totalsGiven :
             {list.totals,
              ListTotals(StockQuery::periodTotals(db(), c.first, c.last, c.today, c.warehouse, c.search))}) {
            SqlListModel m;
            m.setDatabase(db());
            m.setShape(StockQuery::periodShape());
            m.setPageRows(2);
            QHash<QString, int> cents;
            for (const QString& f : figures)
                if (f.endsWith(QLatin1String("je"))) cents.insert(f, 2);
            m.setSumDecimals(cents);
            m.setSumFields(figures);
            ASSERT_TRUE(m.setStatement(list.rows, totalsGiven, list.page));
            m.fetchAll();
            ASSERT_EQ(m.rowCount(), whole.size());
            EXPECT_EQ(m.listRowCount(), whole.size());
            for (int r = 0; r < whole.size(); ++r)
                EXPECT_EQ(m.value(r, "p_id"), whole[r].value(0)) << r;
            for (const QString& f : figures)
                EXPECT_EQ(m.listSum(f).value_or(-1), sums.value(f)) << f.toStdString();
            // Any row at once, read in its page alone: the last, one halfway,
            // and the pages on either side of it.
            SqlListModel jump;
            jump.setDatabase(db());
            jump.setShape(StockQuery::periodShape());
            jump.setPageRows(2);
            ASSERT_TRUE(jump.setStatement(list.rows, totalsGiven, list.page));
            ASSERT_EQ(jump.rowCount(), whole.size());
            for (const int r : {int(whole.size()) - 1, int(whole.size()) / 2, int(whole.size()) / 2 - 1,
                                int(whole.size()) / 2 + 2, 0}) {
                // (A short list has no row two past its middle.)
                if (r < 0 || r >= whole.size()) continue;
                const int before = jump.fetchCount();
                EXPECT_EQ(jump.value(r, "p_id"), whole[r].value(0)) << r;
                EXPECT_LE(jump.fetchCount() - before, 1) << r;
                for (int i = 0; i < names.size(); ++i)
                    if (jump.fields().contains(names[i]))
                        EXPECT_EQ(jump.value(r, names[i]).toDouble(), whole[r].value(i).toDouble())
                            << r << names[i].toStdString();
            }
            m.sort(static_cast<int>(m.fields().indexOf(QStringLiteral("qmje"))), Qt::DescendingOrder);
            m.fetchAll();
            ASSERT_EQ(m.rowCount(), whole.size());
            for (int r = 1; r < m.rowCount(); ++r)
                EXPECT_GE(m.value(r - 1, "qmje").toDouble(), m.value(r, "qmje").toDouble());
            EXPECT_EQ(m.listSum(QStringLiteral("qmje")).value_or(-1), sums.value(QStringLiteral("qmje")));

            // A click on the code, largest first: the pages read the other
            // way, a page at a time, never the whole statement; any row and
            // any part at once there too.
            // The snapshots the lists took (of their rows, in their order).
            const auto snapshots = [&] {
                QSqlQuery q(db());
                EXPECT_TRUE(q.exec("select count(*) from temp.sqlite_master where type='table' and name "
                                   "like 'sqllist%'"));
                return q.next() ? q.value(0).toInt() : -1;
            };
            const int taken = snapshots();
            SqlListModel back;
            back.setDatabase(db());
            back.setShape(StockQuery::periodShape());
            back.setPageRows(2);
            back.setSumFields(figures);
            ASSERT_TRUE(back.setStatement(list.rows, totalsGiven, list.page));
            back.sort(static_cast<int>(back.fields().indexOf(QStringLiteral("p_id"))), Qt::DescendingOrder);
            const int n = int(whole.size());
            ASSERT_EQ(back.rowCount(), n);
            for (const int r : {n - 1, n / 2, n / 2 - 1, 0}) {
                if (r < 0) continue;
                const int before = back.fetchCount();
                EXPECT_EQ(back.value(r, "p_id"), whole[n - 1 - r].value(0)) << r;
                EXPECT_LE(back.fetchCount() - before, 1) << r;
            }
            EXPECT_EQ(back.locate(QStringLiteral("p_id"), whole[0].value(0)), n - 1);
            if (n > 2) EXPECT_EQ(back.locate(QStringLiteral("p_id"), whole[1].value(0)), n - 2);
            back.fetchAll();
            ASSERT_EQ(back.rowCount(), n);
            for (int r = 0; r < n; ++r)
                EXPECT_EQ(back.value(r, "p_id"), whole[n - 1 - r].value(0)) << r;
            EXPECT_EQ(snapshots(), taken) << "the owner's pages, no snapshot of the rows";
            EXPECT_EQ(back.listSum(QStringLiteral("qmsl")).value_or(-1), sums.value(QStringLiteral("qmsl")));
        }
    }
}

TEST_F(StockQueryTest, LabourLinesNeverCountEvenUnderAPartCode) {
    move("2024-05-11 10:00:00", 6, 7, "50", "0", QStringLiteral("00002"), QStringLiteral("总库"), 1);
    move("2024-05-11 10:00:00", 6, 1, "30", "20", QStringLiteral("00002"));
    stock(QStringLiteral("00002"), QStringLiteral("总库"), 4, "20");
    const auto r = rows(StockQuery::periodStatement(QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 5, 31),
                                                    QString(), QString()));
    EXPECT_EQ(Currency::fromVariant(r.value("00002").value("xs_sl")), C("1"));
    EXPECT_EQ(Currency::fromVariant(r.value("00002").value("xs_je")), C("30"));
    EXPECT_EQ(Currency::fromVariant(r.value("00002").value("qcsl")), C("5"));

    QSqlQuery q = Sql::exec(db(), StockQuery::movementDetail(QStringLiteral("00002"), QDate(2024, 5, 1),
                                                             QDate(2024, 5, 31), QString(), 0));
    int n = 0;
    while (Sql::next(q)) {
        ++n;
        EXPECT_EQ(q.value("csl").toDouble(), 1.0);
    }
    EXPECT_EQ(n, 1);
    const auto f = StockQuery::salesFigures(db(), QStringLiteral("00002"), Period::month(2024, 5));
    EXPECT_EQ(f.quantity, 1.0);
    EXPECT_EQ(f.amount, C("30"));
    EXPECT_EQ(f.profit, C("10"));
}

// The opening value derived back from the current stock is the opening entry
// to the cent, and the closing value is the stock's value at the period's end
// in cents, whatever fractions of a cent the moving average (a four-decimal
// cost) and the lines' amounts leave. 20 × 12.00 in the books since January;
// movements booked through the stock ledger.
TEST_F(StockQueryTest, TheDerivedOpeningIsTheOpeningEntryInCents) {
    struct Booking {
        const char* at;
        int kind;
        double sl;
        const char* price; // nullptr: the part's cost at the moment
    };
    struct Case {
        const char* name;
        std::vector<Booking> moves;
    };
    const Case cases[] = {
        {"a purchase moves the cost to 12.0907, then a sale",
         {{"2024-05-03 09:00:00", smkPurchase, 7, "12.35"}, {"2024-05-10 10:00:00", smkSale, 9, "20"}}},
        {"a line amount with fractions of a cent, sales on three lines",
         {{"2024-05-03 09:00:00", smkPurchase, 3, "12.3457"},
          {"2024-05-10 10:00:00", smkSale, 1, "20"},
          {"2024-05-11 10:00:00", smkSale, 1, "20"},
          {"2024-05-12 10:00:00", smkSale, 3, "18"}}},
        {"half a unit bought, a sale, its return and a loss",
         {{"2024-05-03 09:00:00", smkPurchase, 0.5, "12.3457"},
          {"2024-05-10 10:00:00", smkSale, 2, "20"},
          {"2024-05-12 10:00:00", smkSaleReturn, -1, "20"},
          {"2024-05-20 10:00:00", smkLoss, -1, nullptr}}},
        {"a purchase in the period, a sale and a loss after it",
         {{"2024-05-03 09:00:00", smkPurchase, 7, "12.35"},
          {"2024-06-06 10:00:00", smkSale, 4, "20"},
          {"2024-06-07 10:00:00", smkLoss, -2, nullptr}}},
    };
    const QString part = QStringLiteral("00001");
    const QString ware = QStringLiteral("总库");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Stock");
        exec("delete from StockChange");
        holdStock(part, ware, 20, "12");
        Currency closing = C("240"); // the stock's value at the end of May, in cents
        for (const Booking& b : c.moves) {
            StockMovement m;
            m.docId = QStringLiteral("X");
            m.kind = b.kind;
            m.partId = part;
            m.warehouse = ware;
            m.price = b.price ? C(b.price) : readStockRow(db(), part, ware).cost;
            m.sl = b.sl;
            m.dateTime = QString::fromLatin1(b.at);
            m.operatorName = QStringLiteral("admin");
            StockLedger::post(db(), m);
            const StockRow after = readStockRow(db(), part, ware);
            if (m.dateTime < QStringLiteral("2024-06")) closing = Currency::lineAmount(after.cost, after.qty);
        }
        const StockRow now = readStockRow(db(), part, ware);
        ASSERT_NE(now.cost, now.cost.roundedTo(2)) << "a cost with fractions of a cent";

        for (const QString& w : {ware, QString()}) {
            const auto r = rows(StockQuery::periodStatement(QDate(2024, 5, 1), QDate(2024, 5, 31),
                                                            QDate(2024, 6, 30), w, QString()));
            const QSqlRecord p = r.value(part);
            EXPECT_EQ(p.value("qcsl").toDouble(), 20.0);
            EXPECT_EQ(Currency::fromVariant(p.value("qcje")), C("240"))
                << p.value("qcje").toString().toStdString();
            EXPECT_EQ(Currency::fromVariant(p.value("qmje")), closing)
                << p.value("qmje").toString().toStdString();
        }
    }
}

TEST_F(StockQueryTest, SaleAndReturnOfOneDayGiveTheNetFigures) {
    move("2024-05-11 10:00:00", 4, 3, "10", "6");
    move("2024-05-11 11:00:00", 5, -1, "10", "6");
    const auto f = StockQuery::salesFigures(db(), QStringLiteral("00001"), Period::day(QDate(2024, 5, 11)));
    EXPECT_EQ(f.quantity, 2.0);
    EXPECT_EQ(f.amount, C("20"));
    EXPECT_EQ(f.profit, C("8"));
}

TEST_F(StockQueryTest, HostileWarehouseNamesAndIdsBuildTheDistribution) {
    exec("delete from WareBasic");
    const QList<StockQuery::Warehouse> wares{
        {QStringLiteral("a\"b"), QStringLiteral("a\"b")},
        {QStringLiteral("090000"), QStringLiteral("x]; DROP TABLE Stock;--[")},
        {QStringLiteral("090001"), QStringLiteral("张 三")},
        {QStringLiteral("090001"), QStringLiteral("重复编号")},
    };
    for (const auto& w : wares)
        exec("insert into WareBasic(id,W_Name) values(:v0,:v1)", {w.id, w.name});
    stock(QStringLiteral("00001"), wares[0].name, 2, "3");
    stock(QStringLiteral("00001"), wares[1].name, 5, "4");
    stock(QStringLiteral("00001"), wares[2].name, -1, "4");
    stock(QStringLiteral("00002"), wares[3].name, 1, "7");
    exec("update PartBasic set P_RetailPrice=10 where P_ID='00001'");
    ASSERT_EQ(StockQuery::warehouses(db()).size(), 4);

    for (int pass = 0; pass < 2; ++pass) { // the second run replaces the first
        const auto d = StockQuery::buildDistribution(db(), ctx().OperatorID, wares, true, QString());
        ASSERT_EQ(d.groups.size(), 4);
        QSet<QString> prefixes;
        for (const auto& g : d.groups)
            prefixes.insert(g.prefix.toLower());
        EXPECT_EQ(prefixes.size(), 4);
        const auto r = rows(d.rows);
        ASSERT_EQ(r.size(), 3);
        const QSqlRecord p1 = r.value("00001");
        EXPECT_EQ(Currency::fromVariant(p1.value(d.groups[1].prefix + "_sl")), C("5"));
        EXPECT_EQ(Currency::fromVariant(p1.value(d.groups[1].prefix + "_cbzj")), C("20"));
        EXPECT_EQ(Currency::fromVariant(p1.value("sl")), C("6"));
        EXPECT_EQ(Currency::fromVariant(p1.value("cbzj")), C("22"));
        EXPECT_EQ(Currency::fromVariant(p1.value(d.groups[1].prefix + "_cb")), C("4"));
        EXPECT_EQ(Currency::fromVariant(p1.value(d.groups[1].prefix + "_xsj")), C("10"));
        EXPECT_EQ(Currency::fromVariant(p1.value(d.groups[1].prefix + "_xszj")), C("50"));
        EXPECT_EQ(Currency::fromVariant(p1.value("xszj")), C("60"));
        // A warehouse without a row of the part leaves its columns empty.
        EXPECT_TRUE(p1.value(d.groups[3].prefix + "_sl").isNull());
        EXPECT_TRUE(p1.value(d.groups[3].prefix + "_xsj").isNull());
        EXPECT_FALSE(r.value("00003").value("sl").isNull()); // no stock anywhere: 0, not empty
        EXPECT_EQ(Currency::fromVariant(r.value("00002").value(d.groups[3].prefix + "_cbzj")), C("7"));
    }
    EXPECT_TRUE(Sql::tableExists(db(), QStringLiteral("Stock")));

    // One warehouse: parts without stock there stay empty.
    const auto one =
        StockQuery::buildDistribution(db(), ctx().OperatorID, {wares[2]}, false, QStringLiteral("00001"));
    const auto r = rows(one.rows);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("sl")), C("-1"));

    // The other statements bind the names.
    auto list = rows(StockQuery::warehouseTotals(QString(), {wares[1].name, wares[2].name}));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(Currency::fromVariant(list.value(wares[1].name).value("zcb")), C("20"));
    EXPECT_EQ(StockQuery::stockQuantityText(db(), QStringLiteral("00001"), wares[1].name),
              QStringLiteral("5"));
    EXPECT_EQ(StockQuery::stockQuantityText(db(), QStringLiteral("00002"), wares[1].name), QString());
}

TEST_F(StockQueryTest, StockListSumsWarehousesAndHidesZeroRowsNotZeroTotals) {
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
    exec("update PartBasic set P_Specifications='A01' where P_ID<>'00003'");
    exec("update PartBasic set P_Specifications='ZZZ' where P_ID='00003'"); // names no class
    stock(QStringLiteral("00001"), QStringLiteral("总库"), 5, "4");
    stock(QStringLiteral("00001"), QStringLiteral("分库"), -5, "6");
    stock(QStringLiteral("00002"), QStringLiteral("总库"), 0, "3");
    stock(QStringLiteral("00002"), QStringLiteral("分库"), 2, "3");
    stock(QStringLiteral("00003"), QStringLiteral("总库"), 1, "3");
    struct Case {
        const char* name;
        bool hideZero;
        const char* ware;
        QStringList parts;
    };
    const Case cases[] = {
        {"all", false, "", {"00001", "00002"}},
        {"hide zero rows", true, "", {"00001", "00002"}},
        {"one warehouse", true, "总库", {"00001"}},
    };
    // The totals statement counts and sums the listed parts alone: the part
    // without a class stays out of the footers too, and once its code names a
    // class it is in both.
    const auto totals = [&](const Statement& s) {
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("select count(*),sum(zsl),sum(cast(round(zje*10000) as "
                                               "integer)),sum(cast(round(xsze*10000) as integer)) "
                                               "from (%1)")
                                    .arg(s.sql),
                                s.params);
        EXPECT_TRUE(Sql::next(q));
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()};
    };
    for (const Case& c : cases) {
        const Statement list = StockQuery::stockList(QString(), QString::fromUtf8(c.ware), c.hideZero, {});
        const auto r = rows(list);
        EXPECT_EQ(r.keys(), c.parts) << c.name;
        EXPECT_EQ(totals(StockQuery::stockListTotals(QString(), QString::fromUtf8(c.ware), c.hideZero, {})),
                  totals(list))
            << c.name;
    }
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','zzz','货车',0)");
    const Statement withAll = StockQuery::stockList(QString(), QString(), false, {});
    EXPECT_EQ(rows(withAll).keys(), (QStringList{"00001", "00002", "00003"}));
    EXPECT_EQ(rows(withAll).value("00003").value("NoteName").toString(), QStringLiteral("货车"));
    EXPECT_EQ(totals(StockQuery::stockListTotals(QString(), QString(), false, {})), totals(withAll));
    exec("delete from Part_Class where Child_Num='zzz'");
    const auto r = rows(StockQuery::stockList(QString(), QString(), false, {QStringLiteral("A01")}));
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("zsl")), C("0"));
    EXPECT_EQ(Currency::fromVariant(r.value("00001").value("cb")), C("0"));
    EXPECT_EQ(Currency::fromVariant(r.value("00002").value("cb")), C("3"));
    // The part without a class is in the distribution all the same.
    const auto d =
        StockQuery::buildDistribution(db(), ctx().OperatorID, StockQuery::warehouses(db()), true, QString());
    EXPECT_EQ(Currency::fromVariant(rows(d.rows).value("00003").value("sl")), C("1"));
}

TEST_F(StockQueryTest, CostAdjustmentWritesItsRowsTogether) {
    stock(QStringLiteral("00001"), QStringLiteral("总库"), 4, "5");
    const StockQuery::CostAdjustment a{QStringLiteral("00001"), QStringLiteral("总库"), C("5"), C("6.5")};
    EXPECT_EQ(StockQuery::adjustCost(dm(), a), StockLedger::CostChangeResult::Adjusted);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("6.5"));
    {
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select P_ID,Y_CB,H_CB,SL,U_Name,W_Name from CB_Change"));
        ASSERT_TRUE(Sql::next(q));
        EXPECT_EQ(Currency::fromVariant(q.value(1)), C("5"));
        EXPECT_EQ(Currency::fromVariant(q.value(2)), C("6.5"));
        EXPECT_EQ(q.value(3).toDouble(), 4.0);
        EXPECT_EQ(q.value(4).toString(), ctx().OperatorName);
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("总库"));
    }
    EXPECT_EQ(scalar("select Content from UseLog order by rowid desc limit 1").toString(),
              QStringLiteral("[调整均价]配件编码：00001 由5元调整至6.50元"));

    // A failing log row leaves neither the cost nor the CB_Change row.
    exec("drop table UseLog");
    const StockQuery::CostAdjustment b{QStringLiteral("00001"), QStringLiteral("总库"), C("6.5"), C("9")};
    EXPECT_THROW(StockQuery::adjustCost(dm(), b), DbError);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("6.5"));
    EXPECT_EQ(count("select count(*) from CB_Change"), 1);
}

// The adjustment is made from the Stock row as stored when it is saved: the
// quantity held then, the cost it had then. A cost the operator did not see
// (another program changed it since the list was read) writes nothing; a new
// cost equal to the stored one books nothing; a row holding nothing, which
// the list shows at cost 0, is adjusted from its stored cost, which the
// dialog shows.
TEST_F(StockQueryTest, CostAdjustmentIsMadeFromTheStoredRow) {
    using Outcome = StockLedger::CostChangeResult::Outcome;
    struct Case {
        const char* name;
        double qty; // stored when the list was read
        const char* cost;
        // what another copy of the program does meanwhile
        const char* meanwhile;
        const char* shown; // the cost the dialog showed
        const char* next;  // the cost entered
        Outcome outcome;
        double bookedQty;   // SL of the CB_Change row
        const char* before; // its Y_CB, and the log's "由…元"
    };
    const Case cases[] = {
        {"as shown", 11, "21.5151", "", "21.5151", "26", Outcome::Adjusted, 11, "21.5151"},
        {"a sale meanwhile", 11, "21.5151", "update Stock set Part_SL=9", "21.5151", "26", Outcome::Adjusted,
         9, "21.5151"},
        {"the cost it has", 2, "26", "", "26", "26", Outcome::Unchanged, 0, nullptr},
        {"a purchase meanwhile", 11, "21.5151", "update Stock set Part_SL=13,Part_CB=22.2051", "21.5151",
         "26", Outcome::Moved, 0, nullptr},
        {"the cost of all warehouses", 11, "21.5151", "", "22.2051", "26", Outcome::Moved, 0, nullptr},
        {"nothing held", 0, "5", "", "5", "6", Outcome::Adjusted, 0, "5"},
        {"nothing held, the cost it has", 0, "33.5", "", "33.5", "33.5", Outcome::Unchanged, 0, nullptr},
        {"nothing held, the list's 0", 0, "33.5", "", "0", "0", Outcome::Moved, 0, nullptr},
        {"the row gone", 3, "5", "delete from Stock", "5", "6", Outcome::Moved, 0, nullptr},
    };
    std::unique_ptr<TDM> other = set.anotherCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from Stock");
        exec("delete from CB_Change");
        exec("delete from UseLog");
        stock(QStringLiteral("00001"), QStringLiteral("总库"), c.qty, c.cost);
        if (*c.meanwhile) Sql::exec(other->db(), QString::fromUtf8(c.meanwhile));
        const Currency stored = stockCost(QStringLiteral("00001"));
        const StockQuery::CostAdjustment a{QStringLiteral("00001"), QStringLiteral("总库"), C(c.shown),
                                           C(c.next)};
        EXPECT_EQ(StockQuery::adjustCost(dm(), a), c.outcome);
        if (c.outcome != Outcome::Adjusted) {
            EXPECT_EQ(count("select count(*) from CB_Change"), 0);
            EXPECT_EQ(count("select count(*) from UseLog"), 0);
            if (count("select count(*) from Stock") > 0)
                EXPECT_EQ(stockCost(QStringLiteral("00001")), stored);
            continue;
        }
        EXPECT_EQ(stockCost(QStringLiteral("00001")), C(c.next));
        QSqlQuery q = Sql::exec(db(), QStringLiteral("select Y_CB,H_CB,SL from CB_Change"));
        ASSERT_TRUE(Sql::next(q));
        EXPECT_EQ(Currency::fromVariant(q.value(0)), C(c.before));
        EXPECT_EQ(Currency::fromVariant(q.value(1)), C(c.next));
        EXPECT_EQ(q.value(2).toDouble(), c.bookedQty);
        EXPECT_FALSE(Sql::next(q));
        EXPECT_EQ(scalar("select Content from UseLog").toString(),
                  QStringLiteral("[调整均价]配件编码：00001 由") + StockQuery::costText(C(c.before)) +
                      QStringLiteral("调整至") + C(c.next).priceText() + QStringLiteral("元"));
    }
}

} // namespace
