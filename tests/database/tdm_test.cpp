/*
 * Tests the data module TDM against real files in a TestFolder: how DataModuleCreate picks and
 * opens an account set from the registry, how it reports broken files through ScriptedMessages,
 * and how it removes partial copies. It then tests log writing, operator codes, price and
 * warehouse lookups, and the static text helpers. The anonymous helpers set up each start:
 * setRegistryRows replaces the registry's DB rows, copySet clones data/Car_DB.mdb under a new
 * name, and ChooserSpy stands in for the user's choice. Each start test builds the folder first,
 * then the rows, then a TDM, so the TDM reads the registry that was just written.
 */
#include "messages.h"
#include "programfolder.h"
#include "registry.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Rewrites the registry of a test folder to hold exactly these rows.
void setRegistryRows(const std::vector<RegistryRow>& rows) {
    // Opening a registry here reads the folder made by the test's TestFolder, so every caller
    // creates that folder first. Deleting all rows means the given rows are the only ones
    // DataModuleCreate can see. An empty vector leaves the table empty, which the fallback test
    // relies on.
    AccountSetRegistry r;
    Sql::exec(r.db(), "delete from DB");
    for (const RegistryRow& row : rows)
        Sql::exec(r.db(), "insert into DB(id,DB_Name,rq,DB_Path,zt) values(:v0,:v1,:v2,:v3,:v4)",
                  {row.id, row.DB_Name, row.rq, row.DB_Path, row.zt});
}

// Stands in for the user's choice of set. fn() returns a chooser that counts its calls, keeps the
// rows the registry offered, and answers with the row at pick, or with nullopt when pick is empty.
// The lambda captures this, so the spy must outlive the DataModuleCreate call that uses it. A pick
// past the last shown row makes at() throw std::out_of_range.
struct ChooserSpy {
    int calls = 0;
    std::vector<RegistryRow> shown;
    std::optional<int> pick; // index into the rows shown; nullopt cancels
    TDM::Chooser fn() {
        return [this](AccountSetRegistry& registry) -> std::optional<RegistryRow> {
            ++calls;
            shown = registry.rows();
            if (!pick) return std::nullopt;
            return shown.at(*pick);
        };
    }
};

void copySet(const TestFolder& folder, const QString& name) {
    ASSERT_TRUE(QFile::copy(folder.file("data/Car_DB.mdb"), folder.file("data/" + name)));
}

} // namespace

// Rows 2 and 3 both have zt 1. The test needs the first of them, 乙, opened with its stored
// relative path, with no chooser call and no message, so row order decides among several defaults.
TEST(StartupChoice, OpensTheFirstDefaultSetWithoutAsking) {
    TestFolder folder;
    copySet(folder, "a.mdb");
    copySet(folder, "b.mdb");
    setRegistryRows({{1, "甲", "2020-01-01", "data/a.mdb", 0},
                     {2, "乙", "2020-01-02", "data/b.mdb", 1},
                     {3, "丙", "2020-01-03", "data/test.mdb", 1}});
    TDM dm;
    ScriptedMessages msgs;
    ChooserSpy chooser;
    ASSERT_TRUE(dm.DataModuleCreate(chooser.fn(), msgs));
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_EQ(dm.context().CurrentDBName, "乙");
    EXPECT_EQ(dm.context().CurrentDBPath, "data/b.mdb");
    EXPECT_TRUE(dm.isConnected());
    EXPECT_TRUE(msgs.log.empty());
}

TEST(StartupChoice, WithoutADefaultTheChosenRowBecomesDefaultAndKeepsItsPath) {
    TestFolder folder;
    copySet(folder, "b.mdb");
    setRegistryRows(
        {{1, "甲", "2020-01-01", "/somewhere/else/a.mdb", 0}, {2, "乙", "2020-01-02", "data/b.mdb", 0}});
    TDM dm;
    ScriptedMessages msgs;
    ChooserSpy chooser;
    // pick 1 selects the second shown row, 乙. The first row's path points outside the folder and
    // must survive untouched.
    chooser.pick = 1;
    ASSERT_TRUE(dm.DataModuleCreate(chooser.fn(), msgs));
    EXPECT_EQ(chooser.calls, 1);
    ASSERT_EQ(chooser.shown.size(), 2u);
    EXPECT_EQ(dm.context().CurrentDBName, "乙");

    // A fresh registry handle reads the file back, showing that the chosen row's zt of 1 was
    // written out and the other row kept 0.
    AccountSetRegistry r;
    auto rows = r.rows();
    EXPECT_EQ(rows[0].DB_Path, "/somewhere/else/a.mdb"); // never rewritten
    EXPECT_EQ(rows[0].zt, 0);
    EXPECT_EQ(rows[1].zt, 1);

    // The next start opens the chosen set without asking.
    TDM next;
    // A second TDM in the same folder must find the default the first start wrote and skip the
    // chooser.
    ChooserSpy again;
    ASSERT_TRUE(next.DataModuleCreate(again.fn(), msgs));
    EXPECT_EQ(again.calls, 0);
    EXPECT_EQ(next.context().CurrentDBName, "乙");
}

TEST(StartupChoice, AnEmptyRegistryGetsTheFallbackSet) {
    TestFolder folder;
    // With no rows at all, the chooser is still called and is offered a single fallback row for
    // data/test.mdb. pick 0 takes it, and its stored path must resolve to that file's absolute
    // path in the test folder.
    setRegistryRows({});
    TDM dm;
    ScriptedMessages msgs;
    ChooserSpy chooser;
    chooser.pick = 0;
    ASSERT_TRUE(dm.DataModuleCreate(chooser.fn(), msgs));
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(chooser.shown[0].DB_Path, "data/test.mdb");
    EXPECT_EQ(AccountSetRegistry::resolvePath(dm.context().CurrentDBPath),
              QFileInfo(folder.file("data/test.mdb")).absoluteFilePath());
}

TEST(StartupChoice, CancellingTheChooserEndsQuietly) {
    TestFolder folder;
    setRegistryRows({{1, "甲", "2020-01-01", "data/test.mdb", 0}});
    TDM dm;
    ScriptedMessages msgs;
    ChooserSpy chooser; // cancels
    // A cancelled choice returns false, shows no message, opens no connection, and leaves the
    // single row at zt 0.
    EXPECT_FALSE(dm.DataModuleCreate(chooser.fn(), msgs));
    EXPECT_TRUE(msgs.log.empty());
    EXPECT_FALSE(dm.isConnected());
    AccountSetRegistry r;
    EXPECT_EQ(r.rows()[0].zt, 0); // nothing marked
}

TEST(StartupChoice, BadFilesGiveAClearMessageAndChangeNothing) {
    // Each case spoils a fresh folder in one way. The first three break the registry and expect
    // the first prefix; the rest break data/test.mdb and expect the second. The text must be
    // longer than its prefix, so the message carries a detail after it.
    struct Case {
        const char* what;
        std::function<void(const TestFolder&)> spoil;
        const char* prefix;
    } cases[] = {
        {"registry missing", [](const TestFolder& f) { QFile::remove(f.file("data/basicDB.mdb")); },
         "打开系统错误："},
        {"registry not a database",
         [](const TestFolder& f) {
             QFile file(f.file("data/basicDB.mdb"));
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // Non-empty bytes with no SQLite header, so reading the file as a database fails.
             file.write("Standard Jet DB garbage that is no SQLite file at all");
         },
         "打开系统错误："},
        {"registry without table DB",
         [](const TestFolder&) {
             AccountSetRegistry r;
             Sql::exec(r.db(), "drop table DB");
         },
         "打开系统错误："},
        {"account set missing", [](const TestFolder& f) { QFile::remove(f.file("data/test.mdb")); },
         "打开数据库错误："},
        {"account set not a database",
         [](const TestFolder& f) {
             QFile file(f.file("data/test.mdb"));
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // Bytes of one repeated value with no SQLite header in front.
             file.write(QByteArray(4096, '\x07'));
         },
         "打开数据库错误："},
        {"account set truncated",
         [](const TestFolder& f) {
             QFile file(f.file("data/test.mdb"));
             file.open(QIODevice::ReadWrite);
             // 100 bytes is the length of the SQLite file header, so the file still starts like a
             // database while all its pages are gone.
             file.resize(100);
         },
         "打开数据库错误："},
        {"an SQLite file that is no account set",
         [](const TestFolder& f) {
             QFile::remove(f.file("data/test.mdb"));
             // A valid database holding the registry's tables instead of an account set's, so only
             // a check of the set's contents can reject it.
             QFile::copy(f.file("data/basicDB.mdb"), f.file("data/test.mdb"));
         },
         "打开数据库错误："},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        c.spoil(folder);
        // Recorded before the start so the last check can show that the start created no set file;
        // opening a missing SQLite file would otherwise make an empty one.
        const bool setExisted = QFileInfo::exists(folder.file("data/test.mdb"));
        TDM dm;
        ScriptedMessages msgs;
        ChooserSpy chooser;
        EXPECT_FALSE(dm.DataModuleCreate(chooser.fn(), msgs)) << c.what;
        ASSERT_EQ(msgs.log.size(), 1u) << c.what;
        EXPECT_EQ(msgs.log[0].caption, "系统信息") << c.what;
        EXPECT_TRUE(msgs.log[0].text.startsWith(QString::fromUtf8(c.prefix)))
            << c.what << " " << msgs.log[0].text.toStdString();
        EXPECT_GT(msgs.log[0].text.size(), QString::fromUtf8(c.prefix).size()) << c.what;
        EXPECT_FALSE(dm.isConnected()) << c.what;
        EXPECT_EQ(QFileInfo::exists(folder.file("data/test.mdb")), setExisted) << c.what; // no file made
    }
}

TEST(StartupChoice, ASetThatCannotBeOpenedGoesToTheWayOutOfferedForIt) {
    struct Case {
        const char* what;
        bool wayOutConnects;
    } cases[] = {{"another set opened", true}, {"the program ends", false}};
    for (const Case& c : cases) {
        TestFolder folder;
        copySet(folder, "b.mdb");
        setRegistryRows(
            {{1, "默认账套", "2020-01-01", "data/test.mdb", 1}, {2, "乙", "2020-01-02", "data/b.mdb", 0}});
        {
            // Writing inside its own block closes the file before the TDM opens it.
            QFile file(folder.file("data/test.mdb"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, '\x07'));
        }
        TDM dm;
        ScriptedMessages msgs;
        ChooserSpy chooser;
        QStringList failed;
        // The default row points at a file that is no database. Instead of showing a message, the
        // start hands the row's path, name and error to the third argument, whose return value
        // becomes the start's result. Calling connectTo from inside it models another set being
        // opened.
        const bool connected = dm.DataModuleCreate(
            chooser.fn(), msgs, [&](const QString& path, const QString& name, const QString& error) {
                failed << path << name << error;
                if (!c.wayOutConnects) return false;
                dm.connectTo("data/b.mdb", "乙");
                return true;
            });
        EXPECT_EQ(connected, c.wayOutConnects) << c.what;
        EXPECT_EQ(dm.isConnected(), c.wayOutConnects) << c.what;
        ASSERT_EQ(failed.size(), 3) << c.what;
        EXPECT_EQ(failed[0], "data/test.mdb");
        EXPECT_EQ(failed[1], "默认账套");
        EXPECT_TRUE(failed[2].startsWith("不是有效的数据库文件：")) << failed[2].toStdString();
        EXPECT_TRUE(msgs.log.empty()) << c.what; // the way out speaks for itself
        // A default row that fails goes to the way out, never to the chooser.
        EXPECT_EQ(chooser.calls, 0);
    }
}

// A start removes the partial copies that killed copies left beside the set
// it opens (their writers are gone), and nothing else: not a file of another
// name, nor a user's file that looks like one.
TEST(StartupChoice, TheStartRemovesPartialCopiesLeftBesideTheSet) {
    TestFolder folder;
    // Owner-only, as the program makes them.
    const QStringList leftBehind = {".test_恢复前_2024_3_5_9_7.Dat.0a1b2c3d.part",
                                    ".test_初始化前_2024_3_5_9_7.Dat.12345678.part",
                                    ".test.mdb.0000beef.part"}; // a restore's
    // These are owner-only like the left-behind copies, yet kept because their names break the
    // shape the removed ones share: a leading dot, a name, eight hex digits and .part. .x.part has
    // no hex field, .test.mdb.ABC.part has three characters there, and test.mdb.part has no
    // leading dot.
    const QStringList others = {".x.part", ".test.mdb.ABC.part", "test.mdb.part"};
    for (const QString& name : leftBehind + others) {
        QFile f(folder.file("data/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'p'));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The user's: the pattern's name, but read-only or shared, or named for
    // a file the program does not write.
    const std::pair<const char*, unsigned> lookAlikes[] = {
        {".ro.0000beef.part", 0444},
        {".test.mdb.0000cafe.part", 0444},
        {".test_恢复前_2024_3_5_9_8.Dat.0000beef.part", 0644},
        {".notes.txt.0000beef.part", 0600}};
    // kept collects every name that must survive: the others plus each look-alike.
    QStringList kept = others;
    for (const auto& [name, mode] : lookAlikes) {
        ASSERT_TRUE(writeFileWithMode(folder.file("data/" + QString::fromUtf8(name)), mode)) << name;
        kept << QString::fromUtf8(name);
    }
    TDM dm;
    ScriptedMessages msgs;
    ChooserSpy chooser;
    ASSERT_TRUE(dm.DataModuleCreate(chooser.fn(), msgs));
    // Only the three left-behind copies may be gone after the start.
    for (const QString& name : leftBehind)
        EXPECT_FALSE(QFileInfo::exists(folder.file("data/" + name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder.file("data/" + name))) << name.toStdString();
}

TEST(DataModule, WriteLogJoinsTheCallersTransaction) {
    TestAccountSet set;
    // before counts the rows already in UseLog, so the checks need not know what the test set
    // starts with.
    const int before = Sql::scalar(set.db(), "select count(*) from UseLog").toInt();
    {
        // A WriteLog inside a Transaction that is never committed must vanish with it, which shows
        // the row is written on the caller's transaction.
        Transaction t(set.db());
        set.dm().WriteLog("撤消的操作");
        // no commit: rolled back
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), before);
    {
        Transaction t(set.db());
        set.dm().WriteLog("保存的操作");
        t.commit();
    }
    QSqlQuery q =
        Sql::exec(set.db(), "select Date_Time, U_Name, Content from UseLog order by rowid desc limit 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "admin");
    EXPECT_EQ(q.value(2).toString(), "保存的操作");
    EXPECT_NO_THROW(TDM::ChangeDateTime(q.value(0).toString()));
    EXPECT_EQ(q.value(0).toString().size(), 19);
}

TEST(DataModule, NestedGuardThatFailsSpoilsTheOuterCommit) {
    TestAccountSet set;
    const int before = Sql::scalar(set.db(), "select count(*) from UseLog").toInt();
    // The outer guard stays open while an inner guard on the same connection ends without commit.
    // That must make the outer commit throw DbError and take the outer WriteLog row with it.
    Transaction outer(set.db());
    set.dm().WriteLog("外层");
    { Transaction inner(set.db()); } // ended without commit
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), before);
}

TEST(DataModule, GetUsesIdNeverHandsOutATakenOrThreeDigitCode) {
    struct Case {
        std::vector<const char*> ids;
        const char* expected; // nullptr: none free
    } cases[] = {
        {{"01", "07"}, "08"}, {{}, "02"},     {{"01"}, "02"},      {{"0003", "ab"}, "02"},
        {{"01", "99"}, "02"}, {{"99"}, "01"}, {{"1", "01"}, "02"},
    };
    // The cases fix the rule: take the largest two-digit code, or 01 when there is none, and add
    // one. So 01,07 gives 08, an empty table gives 02, and 0003, ab and the one-digit 1 are
    // ignored. When that sum would reach 100, the smallest free two-digit code is used: 01,99
    // gives 02 and 99 alone gives 01.
    for (const Case& c : cases) {
        TestAccountSet set;
        Sql::exec(set.db(), "delete from Users");
        for (const char* id : c.ids)
            Sql::exec(set.db(), "insert into Users(id,U_Name) values(:v0,:v1)",
                      {QString(id), QString("u") + id});
        auto code = set.dm().GetUsesId();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, QString(c.expected)) << c.ids.size();
    }
    // With all 99 two-digit codes taken, no code is free, so the result is empty rather than 100.
    TestAccountSet full;
    Sql::exec(full.db(), "delete from Users");
    for (int n = 1; n <= 99; ++n)
        Sql::exec(full.db(), "insert into Users(id,U_Name) values(:v0,:v1)",
                  {QString("%1").arg(n, 2, 10, QChar('0')), QString("u%1").arg(n)});
    EXPECT_FALSE(full.dm().GetUsesId().has_value());
}

TEST(DataModule, LastCustomerPrice) {
    TestAccountSet set;
    // The quote inside the product code checks that the code is matched as data. The stored 12.5
    // must read back equal to 12 units plus fromRaw(5000), and an unknown customer or product must
    // give a default Currency.
    Sql::exec(set.db(), "insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1)", {"00001", "A'1", 12.5});
    EXPECT_EQ(set.dm().Get_khxsje("00001", "A'1"), Currency::fromUnits(12) + Currency::fromRaw(5000));
    EXPECT_EQ(set.dm().Get_khxsje("00002", "A'1"), Currency());
    EXPECT_EQ(set.dm().Get_khxsje("00001", "B"), Currency());
}

TEST(DataModule, OperatorWarehouses) {
    TestAccountSet set;
    for (const char* w : {"总库", "分库", "门店"})
        Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values(:v0,:v1)", {QString(w), QString(w)});
    // With no U_Ware rows, the operator's list holds every warehouse in WareBasic, in the order
    // inserted.
    set.dm().LoadUserWarehouses();
    EXPECT_EQ(set.dm().context().UserWarehouses, QStringList({"总库", "分库", "门店"}));
    Sql::exec(set.db(), "insert into U_Ware(U_Name,w_name) values('admin','门店')");
    Sql::exec(set.db(), "insert into U_Ware(U_Name,w_name) values('other','总库')");
    // An older set may hold a name that differs from the operator's only in case.
    Sql::exec(set.db(), "insert into U_Ware(U_Name,w_name) values('Admin','分库')");
    // Once U_Ware has rows, the list holds only admin's grants: the row for other is excluded, and
    // so is the row for Admin, so names must match in case.
    set.dm().LoadUserWarehouses();
    EXPECT_EQ(set.dm().context().UserWarehouses, QStringList({"门店"}));
}

TEST(Helpers, ChangeDateTime) {
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2009-03-05 14:07:09", QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9))},
        {"2009-03-05", QDateTime(QDate(2009, 3, 5), QTime(0, 0))},
        {"2024-02-29 00:00:00", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2009-3-5 4:07", QDateTime(QDate(2009, 3, 5), QTime(4, 7))},
    };
    // Accepted forms are a full date-time, a date alone read as midnight, the leap day 2024-02-29,
    // and unpadded fields without seconds.
    for (const Case& c : cases)
        EXPECT_EQ(TDM::ChangeDateTime(c.text), c.expected) << c.text;
    // Rejected inputs are an empty string, slashes, day-first order, the non-existent 2023-02-29,
    // hour 25, trailing text and plain letters; each must throw std::invalid_argument.
    for (const char* bad :
         {"", "2009/03/05", "2023-02-29", "2009-03-05 25:00:00", "05-03-2009", "2009-03-05x", "abc"})
        EXPECT_THROW(TDM::ChangeDateTime(bad), std::invalid_argument) << bad;
}

TEST(Helpers, LastPosGetDjIndexAndIds) {
    // LastPos gives the 1-based start of the last match: in a;b;c the second ; is the 4th
    // character, and in abab the second ab starts at 3. No match and an empty needle both give 0.
    EXPECT_EQ(TDM::LastPos(";", "a;b;c"), 4);
    EXPECT_EQ(TDM::LastPos("x", "abc"), 0);
    EXPECT_EQ(TDM::LastPos("ab", "abab"), 3);
    EXPECT_EQ(TDM::LastPos("", "abc"), 0);
    // GetDjIndex is 0-based and returns the first match, 1 rather than 3 for the repeated P_Name.
    // With no exact match the result is also 0.
    EXPECT_EQ(TDM::GetDjIndex({"P_ID", "P_Name", "sl", "P_Name"}, "P_Name"), 1);
    EXPECT_EQ(TDM::GetDjIndex({"P_ID", "P_Name"}, "P_ID"), 0);
    EXPECT_EQ(TDM::GetDjIndex({"P_ID", "P_Name"}, "p_name"), 0); // exact comparison
    EXPECT_EQ(TDM::GetId().size(), 6);
}

TEST(DataModule, GetUsesIdReportsAnUnreadableOperatorList) {
    TestAccountSet set;
    // Renaming Users away makes the operator list unreadable, and GetUsesId must throw DbError
    // instead of answering with a code.
    Sql::exec(set.db(), "alter table Users rename to Users_old");
    EXPECT_THROW(set.dm().GetUsesId(), DbError);
}
