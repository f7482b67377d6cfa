#include "sqlitefile.h"

#include "partialfile.h"
#include "privatefiles.h"
#include "sql.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

void addParts(const QSqlDatabase& db, int from, int count) {
    for (int i = from; i < from + count; ++i)
        Sql::exec(db, "insert into PartBasic(P_ID,P_Name,P_BZ) values(:v0,:v1,:v2)",
                  {QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("刹车片 %1").arg(i),
                   QString(200, QLatin1Char('x'))});
}

// Rows of the parts table and the verdict of a full integrity check of a copy.
struct Opened {
    int parts = -1;
    QString integrity;
};
Opened openCopy(const QString& file) {
    Opened out;
    {
        const QSqlDatabase db = Sql::openFile(QStringLiteral("copy-check"), file);
        out.parts = Sql::scalar(db, "select count(*) from PartBasic").toInt();
        out.integrity = Sql::scalar(db, "pragma integrity_check").toString();
    }
    Sql::closeConnection(QStringLiteral("copy-check"));
    return out;
}

// The permission bits of the owner, the group and others that are set.
QFileDevice::Permissions modeOf(const QString& path) {
    constexpr QFileDevice::Permissions kAll =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;
    return QFileInfo(path).permissions() & kAll;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class Progressed : public Progress {
public:
    void report(const QString&, qint64 done, qint64 total) override {
        ++calls;
        lastDone = done;
        lastTotal = total;
    }
    int calls = 0;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
};

} // namespace

TEST(SqliteFileCopy, CopiesCommittedDataOnlyWhileAPostingIsOpen) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    {
        Transaction t(db);
        addParts(db, 1, 3000);
        t.commit();
    }
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("2024_3_5_9_7.Dat"));

    Transaction posting(db);
    addParts(db, 5000, 500);
    Sql::exec(db, "delete from PartBasic where P_ID='P000001'");
    Progressed progress;
    SqliteFile::copy(db.databaseName(), target, &progress);

    const Opened copy = openCopy(target);
    EXPECT_EQ(copy.parts, 3000);
    EXPECT_EQ(copy.integrity, "ok");
    EXPECT_GT(progress.lastTotal, 100);
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
    // The copy is the owner's only, and nothing else is left in its folder.
    EXPECT_EQ(modeOf(target), PrivateFiles::FileMode);
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("2024_3_5_9_7.Dat")});
    // The posting goes on and commits after the copy.
    posting.commit();
    EXPECT_EQ(Sql::scalar(db, "select count(*) from PartBasic").toInt(), 3499);
}

TEST(SqliteFileCopy, ReplacesAnExistingTargetWholeOrNotAtAll) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    addParts(db, 1, 10);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("backup.Dat"));
    SqliteFile::copy(db.databaseName(), target);
    addParts(db, 100, 5);
    SqliteFile::copy(db.databaseName(), target);
    EXPECT_EQ(openCopy(target).parts, 15);

    // A source that is no database: the earlier copy stays as it was and no
    // part of the new one is left behind.
    const QString junk = out.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'j'));
    f.close();
    EXPECT_THROW(SqliteFile::copy(junk, target), DbError);
    EXPECT_EQ(openCopy(target).parts, 15);
    EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("backup.Dat"), QStringLiteral("junk.mdb")}));
}

TEST(SqliteFileCopy, RefusesAMissingFolderOrSourceOrTheSetItself) {
    TestAccountSet set;
    QTemporaryDir out;
    try {
        SqliteFile::copy(set.db().databaseName(), out.filePath(QStringLiteral("无此文件夹/a.Dat")));
        FAIL() << "copied into a missing folder";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("文件夹不存在："))) << e.what();
    }
    try {
        SqliteFile::copy(out.filePath(QStringLiteral("none.mdb")), out.filePath(QStringLiteral("a.Dat")));
        FAIL() << "copied a missing file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("文件不存在："))) << e.what();
    }
    EXPECT_TRUE(filesIn(out.path()).isEmpty());

    // Onto the set itself, under another spelling of its name.
    const QString file = set.db().databaseName();
    const QString again = QFileInfo(file).absolutePath() + "/../data/" + QFileInfo(file).fileName();
    try {
        SqliteFile::copy(file, again);
        FAIL() << "copied a set onto itself";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("备份文件不能是账套文件本身："))) << e.what();
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Users").toInt(), 1);
}

TEST(SqliteFileReplace, TheTargetTakesTheSourcesContent) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    addParts(set.db(), 1, 20);
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("saved.Dat"));
    SqliteFile::copy(file, saved);
    addParts(set.db(), 100, 30);
    set.dm().disconnect();

    SqliteFile::replace(saved, file);
    EXPECT_EQ(openCopy(file).parts, 20);
    EXPECT_EQ(openCopy(file).integrity, "ok");
}

TEST(SqliteFileCheck, TellsWhatIsWrongWithAFile) {
    TestAccountSet set;
    QTemporaryDir out;
    const QString good = out.filePath(QStringLiteral("good.Dat"));
    SqliteFile::copy(set.db().databaseName(), good);
    const QString empty = out.filePath(QStringLiteral("empty.Dat"));
    ASSERT_TRUE(PrivateFiles::createEmpty(empty));
    const QString text = out.filePath(QStringLiteral("text.Dat"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 't'));
    f.close();

    EXPECT_EQ(SqliteFile::check(good, {"Sys_Setup", "data_ver"}), "");
    EXPECT_EQ(SqliteFile::check(good, {"Sys_Setup", "NoSuchTable"}), "缺少数据表 NoSuchTable");
    EXPECT_EQ(SqliteFile::check(out.filePath(QStringLiteral("none.Dat"))), "文件不存在");
    EXPECT_EQ(SqliteFile::check(empty), "文件是空的");
    EXPECT_EQ(SqliteFile::check(text), "file is not a database");
}

namespace {

// Ends the process at once, as a kill does, when the copy reports its first
// pages.
class KilledOnFirstReport : public Progress {
public:
    void report(const QString&, qint64, qint64) override { ::kill(::getpid(), SIGKILL); }
};

QStringList partialsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

constexpr const char* kKilledCopy = "PARTSHOP_TEST_KILLED_COPY";

} // namespace

// A backup killed part-way leaves its partial file; the next copy into the
// folder removes it, and nothing else: not another program's file, nor a
// user's file that looks like one, nor the partial file of a copy still at
// work.
TEST(SqliteFileCopy, TheNextCopyRemovesWhatAKilledCopyLeftAndNothingElse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The killed copy runs in a process of its own that runs this test again
    // up to the copy: the files come from the first run.
    std::optional<TestAccountSet> set;
    std::optional<QTemporaryDir> out;
    QString source;
    QString folder;
    if (qEnvironmentVariableIsSet(kKilledCopy)) {
        const QStringList files = qEnvironmentVariable(kKilledCopy).split(QLatin1Char('\n'));
        source = files.value(0);
        folder = files.value(1);
    } else {
        set.emplace();
        Transaction t(set->db());
        addParts(set->db(), 1, 3000);
        t.commit();
        out.emplace();
        source = set->db().databaseName();
        folder = out->path();
        qputenv(kKilledCopy, (source + QLatin1Char('\n') + folder).toLocal8Bit());
    }
    EXPECT_EXIT(
        {
            KilledOnFirstReport killed;
            SqliteFile::copy(source, folder + QStringLiteral("/2024_3_5_9_7.Dat"), &killed);
            std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    qunsetenv(kKilledCopy);

    const QStringList left = partialsIn(folder);
    ASSERT_EQ(left.size(), 1) << filesIn(folder).join(' ').toStdString();
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".2024_3_5_9_7.Dat."))) << left[0].toStdString();
    EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + left[0]).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/2024_3_5_9_7.Dat")));

    // Files of other shapes, and a copy at work into the same folder.
    const QStringList others = {QStringLiteral(".x.part"), QStringLiteral(".2024_3_5_9_7.Dat.ABC.part"),
                                QStringLiteral("2024_3_5_9_7.Dat.part")};
    for (const QString& name : others) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the program's");
    }
    // The user's own files that look like partial files: the name's pattern
    // but not the program's owner-only mode, or not named for a backup.
    const std::pair<const char*, unsigned> lookAlikes[] = {{".ro.0000beef.part", 0444},
                                                           {".2024_3_5_9_6.Dat.0000beef.part", 0444},
                                                           {".2024_3_5_9_5.Dat.0000beef.part", 0644},
                                                           {".notes.txt.0000beef.part", 0600}};
    for (const auto& [name, mode] : lookAlikes)
        ASSERT_TRUE(writeFileWithMode(folder + QLatin1Char('/') + QString::fromUtf8(name), mode)) << name;
    PartialFile atWork(folder + QStringLiteral("/2024_3_5_9_9.Dat"));
    ASSERT_TRUE(atWork.create());

    SqliteFile::copy(source, folder + QStringLiteral("/2024_3_5_9_8.Dat"));

    QStringList expected = others;
    for (const auto& lookAlike : lookAlikes)
        expected << QString::fromUtf8(lookAlike.first);
    expected << QStringLiteral("2024_3_5_9_8.Dat") << QFileInfo(atWork.path()).fileName();
    expected.sort();
    QStringList found = filesIn(folder);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(openCopy(folder + QStringLiteral("/2024_3_5_9_8.Dat")).parts, 3000);
}

// A file kept aside is renamed as it is, with the journal beside it, and
// the copy takes its place.
TEST(SqliteFileCopy, AnOldFileKeptAsideIsRenamedWithItsJournal) {
    TestAccountSet set;
    addParts(set.db(), 1, 10);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("target.mdb"));
    const QString kept = out.filePath(QStringLiteral("kept.Dat"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, '\x07'));
    old.close();
    QFile journal(target + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("journal of the old file");
    journal.close();

    SqliteFile::copy(set.db().databaseName(), target, nullptr, kept);

    EXPECT_EQ(openCopy(target).parts, 10);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray(5000, '\x07'));
    QFile keptJournal(kept + QStringLiteral("-journal"));
    ASSERT_TRUE(keptJournal.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptJournal.readAll(), QByteArray("journal of the old file"));

    // A name that is taken is never replaced.
    EXPECT_THROW(SqliteFile::copy(set.db().databaseName(), target, nullptr, kept), DbError);
    EXPECT_EQ(openCopy(target).parts, 10);
}
