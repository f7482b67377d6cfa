#include "accountsetfiles.h"
#include "indexes.h"
#include "period.h"
#include "sql.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList indexNames(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q =
        Sql::exec(db, "select name from sqlite_master where type='index' and sql is not null order by name");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The plan SQLite makes for a statement, one line per step.
QStringList plan(const QSqlDatabase& db, const Statement& s) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, "explain query plan " + s.sql, s.params);
    while (q.next())
        out << q.value(3).toString();
    return out;
}

// The tables a plan reads from start to end ("SCAN Stock"; a scan of an index
// or of a subquery's rows is not one).
QStringList fullScans(const QStringList& steps) {
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)$"));
    QStringList out;
    for (const QString& step : steps) {
        const auto m = scan.match(step);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

Statement withPeriod(const QString& head, const Period::Range& range, const QVariantList& params) {
    const Statement p = Period::condition("Date_Time", range);
    return {head + p.sql, params + p.params};
}

} // namespace

// The lookups every posting and screen makes over and over must each be an
// index search at any size of the account set, however the rows are spread.
TEST(QueryPlan, HotLookupsSearchAnIndex) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    const Period::Range march = Period::month(2024, 3);
    struct Case {
        const char* what;
        Statement statement;
    };
    const Case cases[] = {
        {"part by code",
         {"select PartBasic.*,Part_Class.NoteName from PartBasic left join Part_Class on "
          "PartBasic.P_Specifications=Part_Class.Child_Num where PartBasic.P_ID=:v0",
          {"00001"}}},
        {"parts of a vehicle model",
         {"select P_ID from PartBasic where P_Specifications in (:v0,:v1)", {"00000002", "00000003"}}},
        {"part's stock row in a warehouse",
         {"select Part_SL,Part_CB from Stock where P_ID=:v0 and W_Name=:v1", {"00001", "主仓库"}}},
        {"stock row update",
         {"update Stock set Part_SL=Part_SL-:v0 where P_ID=:v1 and W_Name=:v2", {1, "00001", "主仓库"}}},
        {"part's stock in every warehouse", {"select * from Stock where P_ID=:v0", {"00001"}}},
        {"document's lines",
         {"select * from StockChange where id=:v0 order by Auto_ID", {"CK2024030101-0001"}}},
        {"sale header", {"select * from PJ_CK where id=:v0", {"CK2024030101-0001"}}},
        {"purchase header", {"select * from PJ_RK where id=:v0", {"RK2024030101-0001"}}},
        {"document's receipts", {"select * from KhFk where FkTo_ID=:v0", {"CK2024030101-0001"}}},
        {"document's payments", {"select * from GhsFk where FkTo_ID=:v0", {"RK2024030101-0001"}}},
        {"part's movements in a period",
         withPeriod("select * from StockChange where P_ID=:v0 and ", march, {"00001"})},
        {"movements in a period", withPeriod("select * from StockChange where ", march, {})},
        {"partner's movements", {"select count(*) from StockChange where DW_ID=:v0", {"00002"}}},
        {"customer's documents in a period",
         withPeriod("select * from PJ_CK where C_id=:v0 and ", march, {"00002"})},
        {"supplier's documents in a period",
         withPeriod("select * from PJ_RK where Provide_id=:v0 and ", march, {"0001"})},
        {"sales headers in a period", withPeriod("select * from PJ_CK where ", march, {})},
        {"customer's receipts", {"select * from KhFk where C_id=:v0", {"00002"}}},
        {"supplier's payments", {"select * from GhsFk where Provide_id=:v0", {"0001"}}},
        {"customer by code", {"select * from CustomerBasic where C_ID=:v0", {"00002"}}},
        {"supplier by code", {"select * from ProvideBasic where Provide_id=:v0", {"0001"}}},
        {"customer's last price", {"select je from khxsje where c_id=:v0 and p_id=:v1", {"00002", "00001"}}},
        {"part's last prices", {"delete from khxsje where P_id=:v0", {"00001"}}},
        {"part's return prices", {"delete from khxsthje where P_id=:v0", {"00001"}}},
        {"staged lines of a document", {"select * from T_Table where id=:v0", {"RK2024030101-0001"}}},
        {"picked lines of a document", {"select * from T_Table1 where id=:v0", {"RK2024030101-0001"}}},
        {"draft's lines", {"select * from TempSheet where id=:v0", {"T-20240301101010"}}},
    };
    for (const Case& c : cases) {
        const QStringList steps = plan(db, c.statement);
        EXPECT_TRUE(fullScans(steps).isEmpty()) << c.what << ": " << steps.join(" / ").toStdString();
    }
}

// A total over every row must not be made slower by an index the planner
// would walk row by row: the open amounts per partner read the small covering
// index of open documents, the next part code the code index alone.
TEST(QueryPlan, WholeTableTotalsKeepTheirFastForm) {
    TestAccountSet set;
    struct Case {
        QString sql;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("select C_id,sum(%1) from PJ_CK where %1<>0 group by C_id")
             .arg(Indexes::OpenSalesAmount),
         "SCAN PJ_CK USING COVERING INDEX ix_PJ_CK_open"},
        {QStringLiteral("select Provide_id,sum(%1) from PJ_RK where %1<>0 group by Provide_id")
             .arg(Indexes::OpenPurchaseAmount),
         "SCAN PJ_RK USING COVERING INDEX ix_PJ_RK_open"},
        {QStringLiteral("select sum(%1) from PJ_CK where C_id=:v0 and %1<>0").arg(Indexes::OpenSalesAmount),
         "USING COVERING INDEX ix_PJ_CK_open (C_id=?)"},
        {"select max(case when P_ID glob '[0-9]*' then cast(P_ID as integer) else 0 end) from PartBasic",
         "USING COVERING INDEX ix_PartBasic_P_ID"},
    };
    for (const Case& c : cases) {
        const QVariantList params = c.sql.contains(":v0") ? QVariantList{"00002"} : QVariantList{};
        const QStringList steps = plan(set.db(), {c.sql, params});
        EXPECT_TRUE(steps.join(" / ").contains(QString::fromLatin1(c.expected)))
            << c.sql.toStdString() << ": " << steps.join(" / ").toStdString();
    }
}

// A reversal corrects the running stock of the part's movements in its
// warehouse after its own rows: it reads those rows alone, from the index, in
// posting order.
TEST(QueryPlan, LaterMovementsOfAPartInAWarehouseAreAnIndexRange) {
    TestAccountSet set;
    const QStringList steps =
        plan(set.db(), {"select Auto_ID,KC_sl from StockChange where P_ID=:v0 and W_Name=:v1 and Auto_ID>:v2 "
                        "and coalesce(wx_zt,0)<>1 order by Auto_ID",
                        {"00001", "主仓库", 1000}});
    EXPECT_EQ(steps, QStringList{"SEARCH StockChange USING INDEX ix_StockChange_P_ID_W_Name "
                                 "(P_ID=? AND W_Name=? AND rowid>?)"});
}

// The open amounts a total skips add nothing to it: the filtered total equals
// the total over every header, whatever the documents' states.
TEST(Indexes, OpenDocumentTotalEqualsTheTotalOverEveryHeader) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    const char* rows[][4] = {
        {"00002", "100", "100", "0"}, // settled
        {"00002", "100", "30", "0"},  // 70 open
        {"00002", "0", "50", "0"},    // receipt left over: -50
        {"00003", "80", "0", "5"},    // 75 open
        {"00003", "20", "15", "5"},   // settled with a discount
    };
    for (const auto& r : rows)
        Sql::exec(db, "insert into PJ_CK(id,C_id,YS_je,SS_je,YH_je) values('X',:v0,:v1,:v2,:v3)",
                  {r[0], r[1], r[2], r[3]});
    auto totals = [&](const QString& where) {
        QStringList out;
        QSqlQuery q =
            Sql::exec(db, QStringLiteral("select C_id,sum(%1) from PJ_CK %2 group by C_id order by C_id")
                              .arg(Indexes::OpenSalesAmount, where));
        while (q.next())
            out << q.value(0).toString() + "=" + Currency::fromVariant(q.value(1)).toText();
        return out;
    };
    EXPECT_EQ(totals(QStringLiteral("where %1<>0").arg(Indexes::OpenSalesAmount)),
              (QStringList{"00002=20", "00003=75"}));
    EXPECT_EQ(totals(QString()), (QStringList{"00002=20", "00003=75"}));
}

// The template holds the indexes of its own tables; the upgrade at login adds
// those of the tables and columns the upgrade brings, without a new version.
TEST(Indexes, TemplateAndEveryOpenedSetGetThem) {
    TestAccountSet set(false);
    const QSqlDatabase db = set.db();
    const QStringList before = indexNames(db);
    EXPECT_TRUE(before.contains("ix_Stock_P_ID_W_Name"));
    EXPECT_TRUE(before.contains("ix_StockChange_P_ID_Date_Time"));
    EXPECT_FALSE(before.contains("ix_khxsje_P_id")); // the table comes with the upgrade
    EXPECT_FALSE(before.contains("ix_PJ_CK_open"));  // so does YFK_JE
    EXPECT_FALSE(before.contains("ix_Customer_Type_Child_Num"));

    upgradeAtLogin(db);
    const QStringList after = indexNames(db);
    for (const char* name : {"ix_khxsje_P_id", "ix_khxsthje_P_id", "ix_PJ_CK_open", "ix_PJ_RK_open",
                             "ix_Customer_Type_Child_Num", "ix_T_OpenTempSP_U_Name"})
        EXPECT_TRUE(after.contains(name)) << name;
    const int versions = Sql::scalar(db, "select count(*) from Data_ver").toInt();

    // A second open changes nothing, neither indexes nor versions.
    upgradeAtLogin(db);
    EXPECT_EQ(indexNames(db), after);
    EXPECT_EQ(Sql::scalar(db, "select count(*) from Data_ver").toInt(), versions);
}

// An old set may hold the same code twice; it must still open, and its
// indexes are made all the same.
TEST(Indexes, DuplicateCodesDoNotStopASetFromOpening) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    for (const QString& name : indexNames(db))
        Sql::exec(db, "drop index " + Sql::quotedIdentifier(name));
    for (int i = 0; i < 2; ++i) {
        Sql::exec(db, "insert into PartBasic(P_ID,P_Name) values('00001','机油滤清器')");
        Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL) values('主仓库','00001',1)");
        Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name) values('00002','张三')");
    }
    ASSERT_NO_THROW(upgradeAtLogin(db));
    EXPECT_TRUE(indexNames(db).contains("ix_PartBasic_P_ID"));
    EXPECT_TRUE(indexNames(db).contains("ix_Stock_P_ID_W_Name"));
    EXPECT_EQ(Sql::scalar(db, "select count(*) from PartBasic where P_ID='00001'").toInt(), 2);
}

// A set that has every index is opened without writing a thing, so that
// another program writing meanwhile keeps no login waiting; an index
// missing is made.
TEST(Indexes, ASetThatHasThemAllIsNotWrittenAndOneMissingIsMade) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    const QStringList all = indexNames(db);
    QSqlDatabase other = Sql::openFile("other-program", db.databaseName());
    Sql::exec(other, "begin immediate");
    Sql::exec(other, "insert into UseLog(Content) values('保存')");
    Sql::exec(db, "pragma busy_timeout=100"); // the lock outlasts any wait
    EXPECT_NO_THROW(ensureIndexes(db));
    Sql::exec(other, "rollback");
    other = QSqlDatabase();
    Sql::closeConnection("other-program");

    Sql::exec(db, "drop index ix_UseLog_Date_Time");
    ensureIndexes(db);
    EXPECT_EQ(indexNames(db), all);
}
