/*
 * Checks how storage faults reach the user and that a damaged account set is refused.
 * storageErrorMessage and storageFault map engine error text to a message that names the file, a
 * remedy and a fault kind, and damagedFileMessage adds the finding of the integrity check. Other
 * tests corrupt a real SQLite file and check two paths: TDM must refuse it at open without writing
 * anything, and a row loop on an unchecked connection must throw DbError. A last test checks the
 * permission bits of the private files.
 */
#include "messages.h"
#include "privatefiles.h"
#include "registry.h"
#include "sql.h"
#include "storageerror.h"
#include "tdm.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Hashes the whole file with SHA-256 so that a test can compare the file before and after and
// prove nothing was written.
QByteArray digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Takes the first line of the message for a malformed image, which is the headline every
// damaged-file message is expected to start with.
QString damagedHeadline(const QString& file) {
    return storageErrorMessage(QStringLiteral("database disk image is malformed"), file).section('\n', 0, 0);
}

// A set of 2,000 parts with five leaf pages of the parts table overwritten,
// as a failing disk or an interrupted copy leaves it. Returns the file.
QString damagedSet(TestAccountSet& set) {
    QString file;
    int pageSize = 0;
    QList<qint64> leaves;
    {
        const QSqlDatabase db = set.db();
        Transaction t(db);
        // 2,000 rows with a 120-character note each make the table span many leaf pages, enough
        // for five spread-out pages to be hit.
        for (int i = 1; i <= 2000; ++i)
            Sql::exec(db, "insert into PartBasic(P_ID,P_Name,P_BZ) values(:v0,:v1,:v2)",
                      {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("刹车片 %1").arg(i), QString(120, QLatin1Char('x'))});
        t.commit();
        file = db.databaseName();
        // The page size and the dbstat leaf page numbers together give the byte offset of each
        // page in the file.
        pageSize = Sql::scalar(db, "pragma page_size").toInt();
        QSqlQuery q = Sql::exec(
            db, "select pageno from dbstat where name='PartBasic' and pagetype='leaf' order by pageno");
        while (Sql::next(q))
            leaves << q.value(0).toLongLong();
    }
    // The query and the database handle go out of scope first, and then the connection is closed,
    // so no open connection is left when the file is overwritten.
    set.dm().disconnect();
    // Requiring more than 20 leaves keeps k × size / 6 distinct for k = 1..5. With 30 leaves, for
    // example, indices 5, 10, 15, 20 and 25 are hit, and neither the first nor the last leaf is
    // touched.
    EXPECT_GT(leaves.size(), 20);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    for (int k = 1; k <= 5; ++k) {
        // Page numbers start at 1, so page n begins at byte (n − 1) × pageSize.
        f.seek((leaves[k * leaves.size() / 6] - 1) * pageSize);
        f.write(QByteArray(pageSize, '\x5a'));
    }
    f.close();
    return file;
}

} // namespace

TEST(StorageErrors, EngineFaultsAreToldWithTheFileAndTheRemedy) {
    const QString file = QStringLiteral("/srv/账套/test.mdb");
    struct Case {
        const char* engine;
        const char* remedy; // a part of the first line; nullptr: shown as it is
    } cases[] = {
        {"database disk image is malformed", "请用最近的备份恢复"},
        {"file is not a database", "请用最近的备份恢复"},
        {"attempt to write a readonly database", "只读的，或者没有写入的权限"},
        {"database is locked", "正被另一个程序保存数据"},
        {"database or disk is full", "磁盘已满"},
        {"disk I/O error", "磁盘出错"},
        {"no such column: P_Foo", nullptr},
        {"UNIQUE constraint failed: DB.id", nullptr},
    };
    for (const Case& c : cases) {
        const QString engine = QString::fromUtf8(c.engine);
        const QString shown = storageErrorMessage(engine, file);
        // An engine error with no remedy is passed through unchanged, and it has fault kind None.
        if (!c.remedy) {
            EXPECT_EQ(shown, engine);
            EXPECT_EQ(storageFault(engine), StorageFault::None);
            continue;
        }
        // Chinese only: beyond the file's name no Latin letter (the
        // engine's words go to the log); a damaged file says its pages are.
        const QStringList lines = shown.split('\n');
        // Only a Damaged fault adds the second line, DamagedPagesText. Other faults give one line.
        const bool damaged = storageFault(engine) == StorageFault::Damaged;
        ASSERT_EQ(lines.size(), damaged ? 2 : 1) << c.engine;
        EXPECT_TRUE(lines[0].contains(file)) << c.engine;
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.remedy))) << c.engine;
        if (damaged) EXPECT_EQ(lines[1], DamagedPagesText);
        // The file name is removed first because it may contain Latin letters of its own.
        QString rest = shown;
        rest.remove(file);
        EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown.toStdString();
    }
}

// A file found damaged by the check is told in Chinese; the engine's
// English finding goes to the log, the program's own finding is shown.
TEST(StorageErrors, ADamagedFileIsToldInChineseWithTheProgramsOwnFinding) {
    const QString file = QStringLiteral("/srv/账套/test.mdb");
    const struct {
        const char* detail;
        const char* shown; // the second line
    } cases[] = {
        {"*** in database main ***\nPage 76: btreeInitPage() returns error code 11",
         "检查发现文件中的数据页已损坏。"},
        {"row 12 missing from index sqlite_autoindex_PartBasic_1", "检查发现文件中的数据页已损坏。"},
        {"file is not a database", "检查发现文件中的数据页已损坏。"},
        {"缺少数据表 PartBasic", "缺少数据表 PartBasic"},
    };
    for (const auto& c : cases) {
        // Engine findings are replaced by one fixed Chinese line, while the program's own Chinese
        // finding is shown as it is.
        const QString shown = damagedFileMessage(file, QString::fromUtf8(c.detail));
        const QStringList lines = shown.split('\n');
        ASSERT_EQ(lines.size(), 2) << c.detail;
        EXPECT_EQ(lines[0], damagedHeadline(file)) << c.detail;
        EXPECT_EQ(lines[1], QString::fromUtf8(c.shown)) << c.detail;
    }
}

TEST(StorageErrors, AStatementOnAReadOnlyFileSaysSo) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    const QString name = QStringLiteral("read-only");
    {
        QSqlDatabase ro = QSqlDatabase::addDatabase("QSQLITE", name);
        ro.setDatabaseName(file);
        // The connection is opened read-only, so any write must fail in the engine and reach
        // DbError as the read-only storage message.
        ro.setConnectOptions("QSQLITE_OPEN_READONLY");
        ASSERT_TRUE(ro.open());
        try {
            Sql::exec(ro, "insert into UseLog(Content) values(:v0)", {QStringLiteral("登录程序")});
            ADD_FAILURE() << "a read-only file took a row";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), storageErrorMessage("attempt to write a readonly database", file));
        }
        ro.close();
    }
    // The QSqlDatabase handle was destroyed in the block above, so the connection can be removed
    // without a live handle.
    QSqlDatabase::removeDatabase(name);
}

TEST(DamagedSet, IsRefusedAtOpenWithTheRestoreMessageAndNothingIsWritten) {
    TestAccountSet set;
    const QString file = damagedSet(set);
    const QByteArray before = digestOf(file);

    TDM dm;
    ScriptedMessages msgs;
    // The registry callback returns no set. The test then expects opening to fail with exactly one
    // message and the module to stay disconnected.
    EXPECT_FALSE(dm.DataModuleCreate([](AccountSetRegistry&) { return std::nullopt; }, msgs));
    ASSERT_EQ(msgs.log.size(), 1u);
    EXPECT_TRUE(msgs.log[0].text.startsWith(QStringLiteral("打开数据库错误：") + damagedHeadline(file)))
        << msgs.log[0].text.toStdString();
    // Said in Chinese: no page numbers or engine routines.
    EXPECT_TRUE(msgs.log[0].text.endsWith(DamagedPagesText)) << msgs.log[0].text.toStdString();
    EXPECT_FALSE(dm.isConnected());
    // The unchanged digest shows that the refused open wrote nothing to the file.
    EXPECT_EQ(digestOf(file), before);
}

TEST(DamagedSet, ARowLoopStopsWithAnErrorInsteadOfReadingShort) {
    TestAccountSet set;
    const QString file = damagedSet(set);
    // A connection that skipped the check at open, as one opened before the
    // damage happened.
    const QString name = QStringLiteral("unchecked");
    {
        // This is a plain QSQLITE connection, so the corrupt file opens without any integrity
        // check.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
        raw.setDatabaseName(file);
        ASSERT_TRUE(raw.open());
        int rows = 0;
        bool reported = false;
        try {
            QSqlQuery q = Sql::exec(raw, "select P_ID from PartBasic order by rowid");
            // Sql::next must throw DbError when it reaches a corrupt page, rather than return
            // false as if the table had ended.
            while (Sql::next(q))
                ++rows;
        } catch (const DbError& e) {
            reported = true;
            EXPECT_TRUE(e.message().startsWith(damagedHeadline(file))) << e.message().toStdString();
        }
        EXPECT_TRUE(reported) << rows << " rows read without a word";
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(PrivateSets, TheAccountSetAndTheRegistryAreTheOwnersAlone) {
    TestFolder folder;
    for (const char* file : {"data/test.mdb", "data/basicDB.mdb"}) {
        // The mask keeps the owner bits of FileMode plus group and other read and other write.
        // Equality with FileMode requires every FileMode bit to be set and any of the added bits
        // outside FileMode to be clear.
        const QFileDevice::Permissions mode =
            QFileInfo(folder.file(file)).permissions() & (PrivateFiles::FileMode | QFileDevice::ReadGroup |
                                                          QFileDevice::ReadOther | QFileDevice::WriteOther);
        EXPECT_EQ(mode, PrivateFiles::FileMode) << file;
    }
}
