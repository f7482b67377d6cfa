#include "codes.h"
#include "stockalarm.h"
#include "stockfixture.h"

#include <QSqlRecord>

using namespace StockAlarm;

namespace {

// Parts 00001 刹车片, 00002 机油滤清器 and 00003 火花塞 with limits and stock.
class StockAlarmTest : public StockDocTest {
protected:
    void limits(const char* part, int up, int down, const char* price = "0") {
        exec("update PartBasic set P_StockUp=:v0,P_StockDown=:v1,Lately_PurchasePrice=:v2 where P_ID=:v3",
             {up, down, C(price).toVariant(), QString::fromUtf8(part)});
    }
    void stock(const char* part, const char* ware, double qty) {
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values(:v0,:v1,:v2,0,0)",
             {QString::fromUtf8(ware), QString::fromUtf8(part), qty});
    }
    // "p_id lx sl" of every listed row, in the list's order.
    QStringList listed(const Filters& f) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), list(f));
        while (Sql::next(q))
            out << q.value("p_id").toString() + " " + q.value("lx").toString() + " " +
                       Quantity::toText(Quantity::fromVariant(q.value("sl")));
        return out;
    }
    QStringList draftRows() {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), QStringLiteral("select id,P_ID,sl,dj,Zt,W_Name,Provide_id,Provide_Name,"
                                                     "InvoiceNO,bz,Personnel_Name,Date_Time,Savezt "
                                                     "from TempSheet order by rowid"));
        while (Sql::next(q)) {
            QStringList f;
            for (int i = 0; i < q.record().count(); ++i)
                f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    const QDateTime at{QDate(2024, 3, 5), QTime(9, 30, 15)};
};

} // namespace

TEST_F(StockAlarmTest, ListsTotalsOverAllWarehousesAgainstNonZeroLimits) {
    // 00001: 3 + 9 = 12 above 10, although 总库 alone holds too little.
    limits("00001", 10, 5);
    stock("00001", "总库", 3);
    stock("00001", "分库", 9);
    // 00002: 2.5 below 5; no upper limit.
    limits("00002", 0, 5);
    stock("00002", "总库", 2.5);
    // 00003: a lower limit but no stock row at all: never listed.
    limits("00003", 0, 4);

    struct Case {
        StockAlarm::Kind kind;
        const char* search;
        QStringList rows;
    };
    const std::vector<Case> cases{
        {StockAlarm::Kind::All, "", {"00001 超出上限 12", "00002 超出下限 2.5"}},
        {StockAlarm::Kind::Upper, "", {"00001 超出上限 12"}},
        {StockAlarm::Kind::Lower, "", {"00002 超出下限 2.5"}},
        {StockAlarm::Kind::All, "机油", {"00002 超出下限 2.5"}},
        {StockAlarm::Kind::All, "  ", {"00001 超出上限 12", "00002 超出下限 2.5"}},
        {StockAlarm::Kind::Upper, "机油", {}},
    };
    for (const Case& c : cases) {
        Filters f;
        f.kind = c.kind;
        f.search = QString::fromUtf8(c.search);
        EXPECT_EQ(listed(f), c.rows) << static_cast<int>(c.kind) << c.search;
    }

    // Limits of 0 raise nothing.
    limits("00001", 0, 0);
    limits("00002", 0, 0);
    EXPECT_TRUE(listed({}).isEmpty());

    // The editor's write: a new upper limit clears 00001's alarm.
    limits("00001", 10, 0);
    setLimit(db(), QStringLiteral("00001"), true, 12);
    EXPECT_TRUE(listed({}).isEmpty());
    setLimit(db(), QStringLiteral("00001"), false, 20);
    EXPECT_EQ(listed({}), QStringList{"00001 超出下限 12"});
}

// A part whose total stands exactly on a limit is within it; the smallest
// quantity beyond the limit raises the alarm.
TEST_F(StockAlarmTest, APartExactlyOnALimitIsNotListed) {
    struct Case {
        const char* name;
        int up, down;
        double main, branch; // stock in 总库 and 分库
        QStringList rows;
    };
    const std::vector<Case> cases{
        {"onLower", 0, 5, 3.5, 1.5, {}},
        {"onUpper", 10, 0, 7.25, 2.75, {}},
        {"onBoth", 5, 5, 4, 1, {}},
        {"justBelowLower", 0, 5, 4.9999, 0, {"00001 超出下限 4.9999"}},
        {"justAboveUpper", 10, 0, 10.0001, 0, {"00001 超出上限 10.0001"}},
    };
    for (const Case& c : cases) {
        exec("delete from Stock");
        limits("00001", c.up, c.down);
        stock("00001", "总库", c.main);
        stock("00001", "分库", c.branch);
        EXPECT_EQ(listed({}), c.rows) << c.name;
    }
}

TEST_F(StockAlarmTest, GenerateWritesOneDraftLinePerRowAndNamesTheDrafts) {
    limits("00001", 10, 0, "6.5");
    stock("00001", "总库", 12.25);
    limits("00002", 0, 5, "3.1234");
    stock("00002", "总库", 2.5);

    const Generated g = generate(db(), {}, at);
    EXPECT_EQ(g.lines, 2);
    EXPECT_EQ(g.purchase, QStringLiteral("RK20240305093015-0001"));
    EXPECT_EQ(g.purchaseReturn, QStringLiteral("CT20240305093015-0001"));
    EXPECT_EQ(g.message(), QStringLiteral("保存的进货单号为：[RK20240305093015-0001]\n"
                                          "保存的退货单号为：[CT20240305093015-0001]"));
    EXPECT_EQ(draftRows(), (QStringList{
                               "CT20240305093015-0001|00001|2.25|6.5|3|||||||2024-03-05|0",
                               "RK20240305093015-0001|00002|2.5|3.1234|2|||||||2024-03-05|0",
                           }));
    EXPECT_EQ(Currency::fromVariant(scalar("select dj from TempSheet where P_ID='00002'")), C("3.1234"));
    // No supplier, warehouse or handler: empty text, not NULL.
    EXPECT_EQ(count("select count(*) from TempSheet where W_Name is null or Provide_id is null or "
                    "Provide_Name is null or Personnel_Name is null"),
              0);

    // A second run the same day continues each serial; the first drafts stay.
    const Generated again = generate(db(), {}, at.addSecs(60));
    EXPECT_EQ(again.purchase, QStringLiteral("RK20240305093115-0002"));
    EXPECT_EQ(again.purchaseReturn, QStringLiteral("CT20240305093115-0002"));
    EXPECT_EQ(count("select count(*) from TempSheet"), 4);

    // Only the lower side listed: only the purchase draft is written and named.
    Filters lower;
    lower.kind = StockAlarm::Kind::Lower;
    const Generated one = generate(db(), lower, at.addSecs(120));
    EXPECT_EQ(one.purchase, QStringLiteral("RK20240305093215-0003"));
    EXPECT_TRUE(one.purchaseReturn.isEmpty());
    EXPECT_EQ(one.message(), QStringLiteral("保存的进货单号为：[RK20240305093215-0003]"));
    EXPECT_EQ(count("select count(*) from TempSheet where id like 'CT%'"), 2);
}

TEST_F(StockAlarmTest, EmptyListWritesNothingAndSaysSo) {
    limits("00001", 10, 0);
    stock("00001", "总库", 3);
    const Generated g = generate(db(), {}, at);
    EXPECT_TRUE(g.isEmpty());
    EXPECT_TRUE(g.purchase.isEmpty());
    EXPECT_TRUE(g.purchaseReturn.isEmpty());
    EXPECT_EQ(g.message(), QStringLiteral("没有报警的配件，未生成单据。"));
    EXPECT_EQ(count("select count(*) from TempSheet"), 0);
}

TEST_F(StockAlarmTest, SerialFollowsTodaysNumbersOfTheSamePrefixOnly) {
    // Today: a posted purchase RK…-0007, a purchase draft of another series
    // (its stamp ends in 9999) and yesterday's purchase -0042.
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name) "
         "values('RK2024030501-0007',2,'配件进货','00001',1,1,1,'2024-03-05 08:00:00','admin','总库')");
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name) "
         "values('RK2024030401-0042',2,'配件进货','00001',1,1,1,'2024-03-04 23:59:59','admin','总库')");
    exec("insert into TempSheet(id,Zt,P_ID,sl,dj,Date_Time,Savezt) "
         "values('T-20240305089999',2,'00001',1,1,'2024-03-05',0)");
    // A return draft does not move the purchase serial.
    exec("insert into TempSheet(id,Zt,P_ID,sl,dj,Date_Time,Savezt) "
         "values('CT20240305080000-0011',3,'00001',1,1,'2024-03-05',0)");

    EXPECT_EQ(draftNumber(db(), DocPrefix::Purchase, smkPurchase, at),
              QStringLiteral("RK20240305093015-0008"));
    EXPECT_EQ(draftNumber(db(), DocPrefix::PurchaseReturn, smkPurchaseReturn, at),
              QStringLiteral("CT20240305093015-0012"));
    // The next day starts again.
    EXPECT_EQ(draftNumber(db(), DocPrefix::Purchase, smkPurchase, at.addDays(1)),
              QStringLiteral("RK20240306093015-0001"));
}
