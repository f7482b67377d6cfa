/*
 * Exercises account-set administration inside a throwaway program folder: creating a set from the
 * template, keeping one or no default mark in the registry, deleting a set's file together with
 * its rows, and reconnecting. Each test first opens a TestFolder, so the registry and the data
 * folder start fresh. An AccountSetRegistry built afterwards holds one row, and that row carries
 * the default mark. A Check that tests false means the call went through, while a true one carries
 * the refusal text and the field to focus. Failures that are not refusals arrive as DbError, and
 * the tests then make sure no file and no row were left behind.
 */
#include "accountsets.h"
#include "login.h"
#include "privatefiles.h"
#include "programfolder.h"
#include "registry.h"
#include "schema.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Builds a request in the default folder with the given display name and file name; isDefault,
// plate and the parameter values are left as NewSet constructs them unless a test sets them.
AccountSets::NewSet newSet(const QString& name, const QString& databaseName) {
    AccountSets::NewSet s;
    s.name = name;
    s.databaseName = databaseName;
    s.folder = AccountSets::defaultFolder();
    return s;
}

// Counts the registry rows that carry the default mark; the tests expect 1, or 0 after an explicit
// untick.
int marked(AccountSetRegistry& r) {
    return static_cast<int>(r.defaultRows().size());
}

// Sorted names of the plain files in the data folder, so two calls compare equal when no file was
// added or removed.
QStringList dataFiles() {
    return QDir(ProgramFolder::file("data")).entryList(QDir::Files, QDir::Name);
}

} // namespace

// A created set must be registered with the typed name and a path relative to the program folder.
// It must take over the single default mark, get private permissions, and open at the current
// schema with the chosen parameters already stored.
TEST(AccountSets, NewSetFromTheTemplateOpensUpgradesAndLogsIn) {
    TestFolder folder;
    AccountSetRegistry registry;
    AccountSets::NewSet s = newSet("分店 '二号'", "branch2");
    s.isDefault = true;
    s.plate = "浙A";
    s.values.purchasePriceGap = *Currency::parse("2.5");
    s.values.minPriceWarn = true;
    s.values.stockShortWarn = true;
    RegistryRow created;
    // The third argument receives the registered row.
    ASSERT_FALSE(AccountSets::create(registry, s, &created));

    // Registered as typed, relative to the program folder, the only default.
    EXPECT_EQ(created.DB_Name, "分店 '二号'");
    EXPECT_EQ(created.DB_Path, "data/branch2.mdb");
    // The registry's starting set plus the new one.
    ASSERT_EQ(registry.rows().size(), 2u);
    ASSERT_EQ(marked(registry), 1);
    EXPECT_EQ(registry.defaultRows().front().id, created.id);
    const QString file = ProgramFolder::file("data/branch2.mdb");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Of the folder-mode bits and all group and other bits, exactly the bits of
    // PrivateFiles::FileMode may be set.
    EXPECT_EQ(QFileInfo(file).permissions() & (PrivateFiles::FolderMode | others), PrivateFiles::FileMode);

    TDM dm;
    dm.connectTo(created.DB_Path, created.DB_Name);
    const std::vector<Login::Candidate> who = Login::candidates(dm.db());
    ASSERT_EQ(who.size(), 1u);
    // The fresh set offers exactly one login candidate, and logging in with it must succeed.
    ASSERT_TRUE(Login::login(dm, who.front(), "", {}));
    EXPECT_EQ(schemaVersion(dm.db()), Schema::CurrentVersion);
    loadParameters(dm);
    EXPECT_EQ(dm.context().PurchasePriceWarnGap, *Currency::parse("2.5"));
    EXPECT_TRUE(dm.context().MinPriceWarn);
    EXPECT_FALSE(dm.context().AllowNegativeStock);
    EXPECT_TRUE(dm.context().StockShortWarn);
    // autoPartId was not ticked in the request, so the context holds 0.
    EXPECT_EQ(dm.context().AutoPartID, 0);
    // The plate goes into the existing Sys_Setup row; no second row is added.
    EXPECT_EQ(Sql::scalar(dm.db(), "select CarID from Sys_Setup").toString(), "浙A");
    EXPECT_EQ(Sql::scalar(dm.db(), "select count(*) from Sys_Setup").toInt(), 1);
}

// Creating a set without the default tick must leave the existing mark on the same row.
TEST(AccountSets, WithoutTheDefaultTickTheMarksStay) {
    TestFolder folder;
    AccountSetRegistry registry;
    const int before = registry.defaultRows().front().id;
    ASSERT_FALSE(AccountSets::create(registry, newSet("分店", "branch"), nullptr));
    ASSERT_EQ(marked(registry), 1);
    EXPECT_EQ(registry.defaultRows().front().id, before);
}

// Each refused request must leave the registry's row count, the data folder's file list and the
// default set's bytes unchanged. Blank-only names count as empty, and '/', '\', '..' and control
// characters are refused in either name.
TEST(AccountSets, BadNamesAndExistingFilesAreRefusedWithNothingWritten) {
    TestFolder folder;
    struct Case {
        const char* name;
        const char* databaseName;
        const char* refusal;
        const char* field;
    } cases[] = {
        {"", "a", "账套名称不能为空！", "AdvEdit1"},
        {"  ", "a", "账套名称不能为空！", "AdvEdit1"},
        {"分店", " ", "数据库名称不能为空！", "AdvEdit2"},
        {"分店", "../escape", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
        {"分店", "sub/set", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
        {"分店", "sub\\set", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
        {"分店", "a..b", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
        {"分店", "tab\there", "数据库名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit2"},
        {"分\n店", "a", "账套名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit1"},
        {"A/B", "a", "账套名称不能包含“/”、“\\”、“..”或控制字符，请重新输入！", "AdvEdit1"},
        // The default set's own file, the template and the registry are never replaced.
        {"分店", "test", "数据库文件“%1/data/test.mdb”已经存在，请换一个数据库名称！", "AdvEdit2"},
        {"分店", "Car_DB", "数据库文件“%1/data/Car_DB.mdb”已经存在，请换一个数据库名称！", "AdvEdit2"},
        {"分店", "basicDB", "数据库文件“%1/data/basicDB.mdb”已经存在，请换一个数据库名称！", "AdvEdit2"},
    };
    AccountSetRegistry registry;
    const QStringList filesBefore = dataFiles();
    // Snapshot of the default set's file, compared after all cases to show none of them overwrote
    // it.
    const QByteArray setBefore = [] {
        QFile f(ProgramFolder::file("data/test.mdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const Case& c : cases) {
        const Check r = AccountSets::create(
            registry, newSet(QString::fromUtf8(c.name), QString::fromUtf8(c.databaseName)));
        // The database name is printed so a failing case can be told apart.
        ASSERT_TRUE(r) << c.databaseName;
        QString text = QString::fromUtf8(c.refusal);
        // Only the existing-file refusals contain %1, which is filled with the program folder in
        // native separators.
        if (text.contains("%1")) text = text.arg(QDir::toNativeSeparators(ProgramFolder::path()));
        EXPECT_EQ(r->text, text);
        EXPECT_EQ(r->field, QString::fromUtf8(c.field));
        EXPECT_EQ(registry.rows().size(), 1u);
        EXPECT_EQ(dataFiles(), filesBefore);
    }
    QFile f(ProgramFolder::file("data/test.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), setBefore);
}

// A failure at any step of creation must surface as DbError, with the copied file gone and no new
// registry row.
TEST(AccountSets, AFailedCreationLeavesNoFileAndNoRow) {
    TestFolder folder;
    AccountSetRegistry registry;
    const QStringList filesBefore = dataFiles();

    // The registry cannot take the row: the copy goes again.
    Sql::exec(registry.db(), "alter table DB rename to DB_away");
    // With the registry's table renamed, the insert fails after the copy was made.
    EXPECT_THROW(AccountSets::create(registry, newSet("分店", "branch")), DbError);
    EXPECT_EQ(dataFiles(), filesBefore);
    // Restores the table so the later cases fail for their own reason.
    Sql::exec(registry.db(), "alter table DB_away rename to DB");

    // A template that is no database: the copy cannot be opened.
    const QString templateFile = ProgramFolder::file("data/Car_DB.mdb");
    QFile::remove(templateFile);
    {
        QFile t(templateFile);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The template file now holds 4096 bytes of 'x': copying it still works, but opening the
        // copy fails.
        t.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(AccountSets::create(registry, newSet("分店", "branch")), DbError);
    EXPECT_EQ(dataFiles(), filesBefore);

    // No template at all.
    QFile::remove(templateFile);
    try {
        AccountSets::create(registry, newSet("分店", "branch"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        // Only the start of the message is fixed.
        EXPECT_TRUE(e.message().startsWith("账套模板文件不存在：")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file("data/branch.mdb")));
    EXPECT_EQ(registry.rows().size(), 1u);
}

// saveRow stores the name exactly as typed, including blanks and quotes, and moves the mark so
// that at most one row holds it.
TEST(AccountSets, TheDefaultMarkMovesAndANameIsStoredAsTyped) {
    TestFolder folder;
    AccountSetRegistry registry;
    RegistryRow second;
    ASSERT_FALSE(AccountSets::create(registry, newSet("分店", "branch"), &second));
    const int first = registry.rows().front().id;

    ASSERT_FALSE(AccountSets::saveRow(registry, second.id, " 分店 'B' ", true));
    ASSERT_EQ(marked(registry), 1);
    EXPECT_EQ(registry.defaultRows().front().id, second.id);
    EXPECT_EQ(registry.defaultRows().front().DB_Name, " 分店 'B' ");

    ASSERT_FALSE(AccountSets::saveRow(registry, first, "总店", true));
    ASSERT_EQ(marked(registry), 1);
    EXPECT_EQ(registry.defaultRows().front().id, first);

    // Unticking the default leaves no set marked: the next start asks.
    ASSERT_FALSE(AccountSets::saveRow(registry, first, "总店", false));
    EXPECT_EQ(marked(registry), 0);

    // A blank-only name is refused, and the marks stay as they were.
    const Check empty = AccountSets::saveRow(registry, first, "   ", true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "账套名称不能为空！");
    EXPECT_EQ(marked(registry), 0);

    // A row deleted meanwhile: nothing changes, not even the marks.
    Sql::exec(registry.db(), "update DB set zt=1 where id=:v0", {second.id});
    EXPECT_THROW(AccountSets::saveRow(registry, 999, "x", true), DbError);
    ASSERT_EQ(marked(registry), 1);
    EXPECT_EQ(registry.defaultRows().front().id, second.id);
}

// remove refuses both the only remaining set and the set that is open, whose path is the third
// argument.
TEST(AccountSets, DeletingRefusesTheOpenSetAndTheLastOne) {
    TestFolder folder;
    AccountSetRegistry registry;
    const RegistryRow only = registry.rows().front();
    Check r = AccountSets::remove(registry, only, QString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "剩余最后一部账套，不能被删除！");

    RegistryRow second;
    ASSERT_FALSE(AccountSets::create(registry, newSet("分店", "branch"), &second));
    // The open set, however its path is written.
    for (const QString& open : {QString("data/branch.mdb"), ProgramFolder::file("data/branch.mdb"),
                                ProgramFolder::file("data/../data/branch.mdb")}) {
        r = AccountSets::remove(registry, second, open);
        ASSERT_TRUE(r) << open.toStdString();
        EXPECT_EQ(r->text, "该账套正在使用，不能被删除！");
    }
    EXPECT_EQ(registry.rows().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder::file("data/branch.mdb")));

    // With another set open, the removal succeeds and the file is deleted as well.
    EXPECT_FALSE(AccountSets::remove(registry, second, "data/test.mdb"));
    EXPECT_EQ(registry.rows().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file("data/branch.mdb")));
}

// remove takes every row whose path resolves to the same file, however the path is written. A file
// whose name differs only in letter case survives.
TEST(AccountSets, DeletingRemovesEveryRowOfTheFile) {
    TestFolder folder;
    AccountSetRegistry registry;
    RegistryRow second;
    ASSERT_FALSE(AccountSets::create(registry, newSet("分店", "branch"), &second));
    // The same file registered again under its absolute path, and once more as typed.
    registry.add("分店副本", ProgramFolder::file("data/branch.mdb"), "2024-01-01", false);
    registry.add("分店副本2", "data/branch.mdb", "2024-01-01", false);
    // Another file whose name differs only in letter case is another set.
    ASSERT_FALSE(AccountSets::create(registry, newSet("大写", "Branch"), nullptr));
    // The starting set, branch, its two extra registrations, and Branch.
    ASSERT_EQ(registry.rows().size(), 5u);

    ASSERT_FALSE(AccountSets::remove(registry, second, "data/test.mdb"));
    // Only the starting set and Branch remain.
    ASSERT_EQ(registry.rows().size(), 2u);
    EXPECT_EQ(registry.rows().back().DB_Name, "大写");
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder::file("data/Branch.mdb")));
}

// A file that cannot be deleted makes the removal fail with its native path, and the row stays. A
// file that is already missing only loses its row.
TEST(AccountSets, AFileThatCannotBeDeletedIsReportedAndTheSetStays) {
    TestFolder folder;
    AccountSetRegistry registry;
    // A folder in place of the file: it cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder::file("data/held.mdb/inside")));
    registry.add("占用", "data/held.mdb", "2024-01-01", false);
    const RegistryRow held = registry.rows().back();
    const Check r = AccountSets::remove(registry, held, "data/test.mdb");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QString("无法删除账套文件“%1”，账套没有删除。")
                           .arg(QDir::toNativeSeparators(ProgramFolder::file("data/held.mdb"))));
    // The starting set plus held: the row was kept.
    EXPECT_EQ(registry.rows().size(), 2u);

    // A file already gone takes only its row.
    registry.add("丢失", "data/gone.mdb", "2024-01-01", false);
    EXPECT_FALSE(AccountSets::remove(registry, registry.rows().back(), "data/test.mdb"));
    // gone's row was taken, leaving two rows again.
    EXPECT_EQ(registry.rows().size(), 2u);
}

// reconnect reopens the set that CurrentDBPath names. The log row written beforehand shows the
// same file was opened again.
TEST(AccountSets, ReconnectOpensTheSameSetAgain) {
    TestAccountSet set;
    Sql::exec(set.db(),
              "insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 08:00:00','admin','x')");
    AccountSets::reconnect(set.dm());
    EXPECT_TRUE(set.dm().isConnected());
    EXPECT_EQ(set.dm().context().CurrentDBPath, "data/test.mdb");
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog where Content='x'").toInt(), 1);

    // Points the context at a file that does not exist; reconnect must throw and leave the module
    // disconnected.
    set.dm().context().CurrentDBPath = "data/missing.mdb";
    EXPECT_THROW(AccountSets::reconnect(set.dm()), DbError);
    EXPECT_FALSE(set.dm().isConnected());
}
