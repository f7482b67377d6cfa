/*
 * Tests that initialising an account set empties the right tables for each mode, clears only the
 * chosen days in period mode, rolls everything back on failure, and makes a safety copy before
 * changing the open set. fill seeds a fresh TestAccountSet with known rows. counts snapshots the
 * row count of every table, and emptiedBy gives the tables each keep mode should clear. Each test
 * compares a snapshot taken before the run with one taken after. The last two tests go through
 * initialiseOpenSet: one checks the safety copy, the other a lock held by another connection.
 */
#include "initialisation.h"

#include "busytimeout.h"
#include "sql.h"
#include "storageerror.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using Mode = Initialisation::Mode;

// Tables with a date: each gets a row on the day before, late on the day of
// and on the day after 2024-03-05.
const QMap<QString, QString> kDated = {
    {"CB_Change", "Date_Time"},   {"Del_PJ", "Date_Time"},  {"Del_StockChange", "Date_Time"},
    {"Fy_Sr_jl", "rq"},           {"GhsFk", "Date_Time"},   {"KhFk", "Date_Time"},
    {"PJ_CK", "Date_Time"},       {"PJ_RK", "Date_Time"},   {"Quotations", "Date_Time"},
    {"StockChange", "Date_Time"}, {"StockPD", "Date_Time"}, {"TempSheet", "Date_Time"},
    {"Xj_Yh_jl", "rq"},           {"FcWx", "Date_Time"},    {"UseLog", "Date_Time"},
};
// The three stamps are the last second of the day before, the last second of the day itself and a
// bare date for the day after. So a range ending on the 5th must reach 23:59:59 to catch the
// middle row, and a range starting on the 6th must catch a stamp with no time.
const QStringList kDays = {"2024-03-04 23:59:59", "2024-03-05 23:59:59", "2024-03-06"};

// Every other table with a text column to fill; two rows each.
const QMap<QString, QString> kOthers = {
    {"Stock", "P_ID"},
    {"T_Table", "P_ID"},
    {"T_Table1", "P_ID"},
    {"Often", "Caption"},
    {"C_CarBasic", "C_CarNO"},
    {"CustomerBasic", "C_ID"},
    {"Fy_Sr", "mc"},
    {"P_Brand", "P_Brand"},
    {"P_Type", "P_Type"},
    {"P_Unit", "P_Unit"},
    {"PartBasic", "P_ID"},
    {"PersonnelBasic", "Personnel_id"},
    {"ProvideBasic", "Provide_id"},
    {"RepairBasic", "R_ID"},
    {"Settlement", "Settlement"},
    {"WareBasic", "W_Name"},
    {"khxsje", "C_id,P_id"},
    {"khxsthje", "C_id,P_id"},
    {"hjwz", "hjwz"},
    {"Personnel_Tc", "Personnel_Name"},
    {"T_OpenTempSP", "P_ID"},
};

// Seeds everything inside one Transaction that is committed at the end, so the tests start from
// the same known counts.
void fill(const QSqlDatabase& db) {
    Transaction t(db);
    // UseLog is cleared first so it holds only the three dated rows added below; the period test
    // relies on that when it expects four log rows.
    Sql::exec(db, "delete from UseLog");
    for (auto it = kDated.cbegin(); it != kDated.cend(); ++it)
        for (const QString& day : kDays)
            Sql::exec(db, QStringLiteral("insert into %1(%2) values(:v0)").arg(it.key(), it.value()), {day});
    // For a two-column key such as "C_id,P_id" the values become ":v0,:v0", so both columns get
    // the same letter, e.g. values('A','A').
    for (auto it = kOthers.cbegin(); it != kOthers.cend(); ++it)
        for (const char* value : {"A", "B"})
            Sql::exec(db,
                      QStringLiteral("insert into %1(%2) values(%3)")
                          .arg(it.key(), it.value(), it.value().contains(',') ? ":v0,:v0" : ":v0"),
                      {QString::fromLatin1(value)});
    // Both CustomerBasic rows get 120.5, so the period test's sum is 2 × 120.5 = 241.0, and
    // KeepStock's count of matching rows is 2.
    Sql::exec(db, "update CustomerBasic set C_Money=120.5, Customer_Qcje=20");
    Sql::exec(db, "update ProvideBasic set Provide_Money=-30, Provide_Qcje=10");
    // A second user next to admin; KeepAdmin must remove it, leaving 1 row instead of 2.
    Sql::exec(db, "insert into Users(id,U_Name) values('02','张三')");
    Sql::exec(db, "insert into U_Ware(U_Name,w_name) values('admin','A'),('张三','B')");
    // Adds one child under the root '00000001' that the tests expect to remain, so KeepAdmin's
    // result can be told apart from the other modes' "00000001,00000002".
    Sql::exec(db,
              "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','大众')");
    Sql::exec(
        db, "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','会员')");
    t.commit();
}

// Table names are all read before any counting starts, so the schema query is finished when the
// per-table queries run; names starting with "sqlite" are left out.
QMap<QString, int> counts(const QSqlDatabase& db) {
    QMap<QString, int> out;
    QSqlQuery q =
        Sql::exec(db, "select name from sqlite_master where type='table' and name not like 'sqlite%'");
    QStringList tables;
    while (Sql::next(q))
        tables << q.value(0).toString();
    for (const QString& t : tables)
        out[t] = Sql::scalar(db, QStringLiteral("select count(*) from ") + Sql::quotedIdentifier(t)).toInt();
    return out;
}

// Returns each log row as "user:content" in insertion order, so a test can compare the whole log
// at once.
QStringList logRows(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, "select U_Name||':'||Content from UseLog order by rowid");
    while (Sql::next(q))
        out << q.value(0).toString();
    return out;
}

// The tables a mode empties (UseLog then holds its one row).
QSet<QString> emptiedBy(Mode mode) {
    // The document and scratch tables that every keep mode clears.
    const QSet<QString> business = {"CB_Change", "Del_PJ",  "Del_StockChange", "Fy_Sr_jl",   "GhsFk",
                                    "KhFk",      "PJ_CK",   "PJ_RK",           "Quotations", "StockChange",
                                    "StockPD",   "T_Table", "T_Table1",        "TempSheet",  "Xj_Yh_jl",
                                    "Often",     "FcWx"};
    // Period yields the empty set because its effect is checked by date in its own test, not
    // through counts.
    switch (mode) {
    case Mode::KeepBasics:
        return business + QSet<QString>{"Stock"};
    case Mode::KeepStock:
        return business;
    case Mode::KeepAdmin:
        return business + QSet<QString>{"Stock",      "C_CarBasic",     "Company",      "CustomerBasic",
                                        "Fy_Sr",      "P_Brand",        "P_Type",       "P_Unit",
                                        "PartBasic",  "PersonnelBasic", "ProvideBasic", "RepairBasic",
                                        "Settlement", "WareBasic",      "khxsje",       "khxsthje",
                                        "U_Ware"};
    case Mode::Period:
        break;
    }
    return {};
}

} // namespace

TEST(Initialisation, EachModeEmptiesItsTablesAndKeepsTheRest) {
    // Each mode runs on a fresh set, so one mode's deletions cannot hide another's.
    for (Mode mode : {Mode::KeepBasics, Mode::KeepAdmin, Mode::KeepStock}) {
        SCOPED_TRACE(Initialisation::caption(mode).toStdString());
        TestAccountSet set;
        const QSqlDatabase db = set.db();
        fill(db);
        const QMap<QString, int> before = counts(db);

        // The keep modes are given null dates.
        Initialisation::run(db, mode, QDate(), QDate(), QStringLiteral("admin"));

        const QMap<QString, int> after = counts(db);
        const QSet<QString> emptied = emptiedBy(mode);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString& table = it.key();
            // The change counters count the initialisation's own commit.
            if (table == "UseLog" || table == "Users" || table == "Part_Class" || table == "Customer_Type" ||
                table == "ChangeCount" || table == "TableChangeCount")
                continue;
            // Table names are matched without regard to case, so a table whose schema name differs
            // only in case from the list still counts as emptied.
            bool isEmptied = false;
            for (const QString& e : emptied)
                isEmptied = isEmptied || e.compare(table, Qt::CaseInsensitive) == 0;
            // A table that is not emptied must keep exactly its earlier count, e.g. Stock keeps
            // its 2 rows under KeepStock.
            EXPECT_EQ(after[table], isEmptied ? 0 : it.value()) << table.toStdString();
        }
        // The log holds the mode's one row.
        EXPECT_EQ(logRows(db), QStringList{"admin:" + Initialisation::caption(mode)});

        // Only KeepAdmin drops the other users and the child category nodes.
        const bool onlyAdmin = mode == Mode::KeepAdmin;
        EXPECT_EQ(after["Users"], onlyAdmin ? 1 : 2);
        EXPECT_EQ(Sql::scalar(db, "select count(*) from Users where U_Name='admin'").toInt(), 1);
        // The category trees keep only their root after mode 2.
        EXPECT_EQ(Sql::scalar(db, "select group_concat(Child_Num) from Part_Class").toString(),
                  onlyAdmin ? "00000001" : "00000001,00000002");
        EXPECT_EQ(Sql::scalar(db, "select count(*) from Customer_Type where Child_Num<>'00000001'").toInt(),
                  onlyAdmin ? 0 : 1);
        // KeepBasics keeps the partner rows but zeroes both their balances and their opening
        // amounts.
        if (mode == Mode::KeepBasics) {
            EXPECT_EQ(
                Sql::scalar(db, "select count(*) from CustomerBasic where C_Money<>0 or Customer_Qcje<>0")
                    .toInt(),
                0);
            EXPECT_EQ(
                Sql::scalar(db, "select count(*) from ProvideBasic where Provide_Money<>0 or Provide_Qcje<>0")
                    .toInt(),
                0);
        }
        if (mode == Mode::KeepStock) {
            // Stock and the partners' balances stay while their documents go.
            EXPECT_EQ(
                Sql::scalar(db, "select count(*) from CustomerBasic where C_Money=120.5 and Customer_Qcje=20")
                    .toInt(),
                2);
            EXPECT_EQ(Sql::scalar(
                          db, "select count(*) from ProvideBasic where Provide_Money=-30 and Provide_Qcje=10")
                          .toInt(),
                      2);
        }
    }
}

TEST(Initialisation, APeriodTakesTheRowsOfItsDaysBothIncluded) {
    // kept lists the stamps expected to survive in every dated table. In the first case, 5th to
    // 5th removes only "2024-03-05 23:59:59" and keeps the rows on either side.
    const struct {
        QDate from;
        QDate to;
        QStringList kept;
    } cases[] = {
        {QDate(2024, 3, 5), QDate(2024, 3, 5), {"2024-03-04 23:59:59", "2024-03-06"}},
        {QDate(2024, 3, 4), QDate(2024, 3, 5), {"2024-03-06"}},
        {QDate(2024, 3, 6), QDate(2024, 3, 4), kDays}, // first day after the last: nothing
        {QDate(2024, 3, 1), QDate(2024, 3, 31), {}},
    };
    // Each case runs on a fresh set, because earlier deletions would change what the next case can
    // keep.
    for (const auto& c : cases) {
        TestAccountSet set;
        const QSqlDatabase db = set.db();
        fill(db);
        Initialisation::run(db, Mode::Period, c.from, c.to, QStringLiteral("张三"));
        for (auto it = kDated.cbegin(); it != kDated.cend(); ++it) {
            // UseLog also gains the run's own row, so it is checked through logRows instead.
            if (it.key() == "UseLog") continue;
            QStringList left;
            QSqlQuery q =
                Sql::exec(db, QStringLiteral("select %1 from %2 order by 1").arg(it.value(), it.key()));
            while (Sql::next(q))
                left << q.value(0).toString();
            EXPECT_EQ(left, c.kept) << it.key().toStdString() << " " << c.from.toString().toStdString();
        }
        // Balances, stock, scratch lines and the log stay; one row is added.
        EXPECT_EQ(Sql::scalar(db, "select count(*) from Stock").toInt(), 2);
        EXPECT_EQ(Sql::scalar(db, "select count(*) from T_Table").toInt(), 2);
        // The balances are untouched: 2 × 120.5 = 241.0.
        EXPECT_EQ(Sql::scalar(db, "select sum(C_Money) from CustomerBasic").toDouble(), 241.0);
        const QStringList log = logRows(db);
        // Four rows means the three dated log rows survive even when the range covers their days,
        // plus one row for this run.
        ASSERT_EQ(log.size(), 4);
        // The log text ends with the two dates written as yyyy-MM-dd, from first to last.
        EXPECT_EQ(log.last(), QStringLiteral("张三:清除指定时间段的营业数据营业时间%1至%2")
                                  .arg(c.from.toString("yyyy-MM-dd"), c.to.toString("yyyy-MM-dd")));
    }
}

// Dropping the last table in the delete list makes the run fail after every earlier delete has
// already run. The unchanged counts show that all of it is undone.
TEST(Initialisation, AFailureHalfWayLeavesTheSetExactlyAsBefore) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // The last table of the list is missing: every delete before it ran.
    Sql::exec(db, "drop table FcWx");
    // The snapshot is taken after the drop, so FcWx is missing from both maps.
    const QMap<QString, int> before = counts(db);
    EXPECT_THROW(Initialisation::run(db, Mode::KeepBasics, QDate(), QDate(), QStringLiteral("admin")),
                 DbError);
    EXPECT_EQ(counts(db), before);
    // KeepBasics would have zeroed these balances, so they show the rollback too.
    EXPECT_EQ(Sql::scalar(db, "select count(*) from CustomerBasic where C_Money=120.5").toInt(), 2);
}

TEST(Initialisation, TheOpenSetIsCopiedFirstThenInitialisedOnAConnectionOfItsOwn) {
    TestAccountSet set;
    fill(set.db());
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7));
    const QString safety =
        Initialisation::initialiseOpenSet(set.dm(), Mode::KeepBasics, QDate(), QDate(), Backup::runHere, now);
    // The name uses the set's base name, and the date and time parts carry no leading zeros: 9:07
    // on 2024-03-05 becomes 2024_3_5_9_7.
    EXPECT_EQ(safety, QFileInfo(set.db().databaseName()).absolutePath() + "/test_初始化前_2024_3_5_9_7.Dat");
    // The open set is initialised: PJ_CK drops from 3 rows to 0.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PJ_CK").toInt(), 0);
    {
        // The copy still holds all 3 rows, so it was taken before the delete. The handle lives in
        // this block so it is gone before closeConnection.
        const QSqlDatabase copy = Sql::openFile("safety", safety);
        EXPECT_EQ(Sql::scalar(copy, "select count(*) from PJ_CK").toInt(), 3);
    }
    Sql::closeConnection("safety");
}

namespace {

// Another program saving into the set while the safety copy is made: the
// message names the set, never the private copy being written, and nothing
// is changed or left behind.
TEST(Initialisation, ALockOnTheSetIsReportedWithTheSetsName) {
    // The lock is waited out for a fifth of a second, not the program's five.
    struct ShortWait {
        // The destructor puts back Sql::BusyTimeoutMs when the test ends, so later tests wait as
        // usual.
        ShortWait() { Sql::setBusyTimeoutMs(200); }
        ~ShortWait() { Sql::setBusyTimeoutMs(Sql::BusyTimeoutMs); }
    } shortWait;
    TestAccountSet set;
    fill(set.db());
    const QString file = QFileInfo(set.db().databaseName()).absoluteFilePath();
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7));
    {
        QSqlDatabase other = Sql::openFile("other-program", file);
        // An exclusive transaction on a separate connection blocks the set's file for the whole
        // attempt.
        Sql::exec(other, "begin exclusive");
        try {
            Initialisation::initialiseOpenSet(set.dm(), Mode::KeepBasics, QDate(), QDate(), Backup::runHere,
                                              now);
            ADD_FAILURE() << "initialised through a lock";
        } catch (const DbError& e) {
            // Only the first line of each message is compared.
            EXPECT_EQ(e.message().section('\n', 0, 0),
                      storageErrorMessage("database is locked", file).section('\n', 0, 0))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(".part")) << e.message().toStdString();
        }
        // Releases the lock before the connection is closed.
        Sql::exec(other, "rollback");
    }
    Sql::closeConnection("other-program");
    // PJ_CK still holds its 3 rows, so nothing was deleted.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PJ_CK").toInt(), 3);
    // Hidden files are listed too, so a leftover ".part" file or safety copy cannot slip past the
    // check.
    const QStringList left = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.endsWith(".part") || name.contains("初始化前")) << name.toStdString();
}

} // namespace
