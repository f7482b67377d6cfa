/*
 * Tests restoring an account set from a backup, both while the set is open and when it cannot be
 * opened. Backups are made with Backup::copySet and can be compressed with Zipx. The helpers add
 * and read parts, read UseLog, hash files and damage a set on disk. Each test checks what comes
 * back, the UseLog line and the safety copy beside the set, including its name built from kNow and
 * its permissions. A refused choice must leave the set, its connection and its folder as they
 * were.
 */
#include "restore.h"

#include "accountsetfiles.h"
#include "privatefiles.h"
#include "schema.h"
#include "sql.h"
#include "sqlitefile.h"
#include "testsupport.h"
#include "upgrade.h"
#include "zipx.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Hidden files beside a set, less the marks of the running copy itself.
QStringList hiddenIn(const QString& folder) {
    // Lists dot-prefixed files, including hidden and system ones, in the set's folder.
    QStringList found = QDir(folder)
                            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                            .filter(QRegularExpression("^\\."));
    // Files ending in .run are left out, so a non-empty result means a restore left work files
    // behind.
    found.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".run")); });
    return found;
}

// Its date and time fields appear unpadded in the expected backup and safety-copy names.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 7));

void addPart(const QSqlDatabase& db, const QString& id) {
    Sql::exec(db, "insert into PartBasic(P_ID,P_Name) values(:v0,:v1)", {id, QStringLiteral("配件") + id});
}

QStringList parts(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, "select P_ID from PartBasic order by P_ID");
    while (Sql::next(q))
        out << q.value(0).toString();
    return out;
}

// The handle lives inside the block so that it is gone before closeConnection runs; removing a
// connection while a handle still uses it is not allowed.
QStringList partsIn(const QString& file) {
    QStringList out;
    {
        const QSqlDatabase db = Sql::openFile(QStringLiteral("look"), file);
        out = parts(db);
    }
    Sql::closeConnection(QStringLiteral("look"));
    return out;
}

// Ordering by rowid gives insertion order, so last() is the newest log line.
QStringList logRows(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, "select Content from UseLog order by rowid");
    while (Sql::next(q))
        out << q.value(0).toString();
    return out;
}

// Both error types are turned into their message, and "restored" is returned when nothing was
// thrown, so each case compares one string.
QString failureOf(TestAccountSet& set, const QString& typed) {
    try {
        Restore::restoreOpenSet(set.dm(), typed, Backup::runHere, kNow);
    } catch (const DbError& e) {
        return e.message();
    } catch (const Zipx::Error& e) {
        return e.message();
    }
    return QStringLiteral("restored");
}

} // namespace

TEST(Restore, ABackupComesBackAndTheSetAsItWasIsKeptBesideIt) {
    TestAccountSet set;
    addPart(set.db(), "P1");
    QTemporaryDir out;
    // Named after kNow's stamp.
    const QString backup = out.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
    Backup::copySet(set.db().databaseName(), backup);
    // P2 is added after the backup, so the restored set must lack it while the safety copy keeps
    // it.
    addPart(set.db(), "P2");

    // The typed path starts with a blank. It is still found, and the log line records the typed
    // text as it was given.
    const Restore::Result r =
        Restore::restoreOpenSet(set.dm(), QStringLiteral(" ") + backup, Backup::runHere, kNow);

    ASSERT_TRUE(set.dm().isConnected());
    EXPECT_EQ(parts(set.db()), QStringList{"P1"});
    EXPECT_EQ(logRows(set.db()).last(), QStringLiteral("恢复数据库。 ") + backup);
    // The safety copy sits beside the set, named from the set's base name, a fixed marker and
    // kNow's stamp.
    EXPECT_EQ(r.safetyCopy,
              QFileInfo(set.db().databaseName()).absolutePath() + "/test_恢复前_2024_3_5_9_7.Dat");
    EXPECT_EQ(partsIn(r.safetyCopy), (QStringList{"P1", "P2"}));
    // Group and others must have no read permission on the copy.
    EXPECT_EQ(QFileInfo(r.safetyCopy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(Restore, ACompressedBackupIsExpandedToAFileOfItsOwn) {
    TestAccountSet set;
    addPart(set.db(), "P1");
    QTemporaryDir out;
    const QString backup = out.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
    Backup::copySet(set.db().databaseName(), backup);
    // The restore is given only the compressed file.
    Zipx::compress(backup, Zipx::compressedName(backup));
    // A file beside the compressed one, under the name it would expand to.
    QFile beside(backup);
    // A file already sits where the .zipx would expand to, so it must survive, which means the
    // expansion has to go to a file of its own.
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly | QIODevice::Truncate));
    beside.write("not to be touched");
    beside.close();
    addPart(set.db(), "P2");

    Restore::restoreOpenSet(set.dm(), Zipx::compressedName(backup), Backup::runHere, kNow);

    EXPECT_EQ(parts(set.db()), QStringList{"P1"});
    EXPECT_EQ(logRows(set.db()).last(), QStringLiteral("恢复数据库。") + Zipx::compressedName(backup));
    QFile again(backup);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not to be touched"));
    // Nothing of the expansion is left beside the set.
    const QStringList left = hiddenIn(QFileInfo(set.db().databaseName()).absolutePath());
    // Any leftover dot file from the expansion would be listed here.
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST(Restore, AnOlderBackupIsUpgradedToThisProgramsSchema) {
    TestAccountSet set;
    QTemporaryDir out;
    // The template is a set of schema version 0.
    const QString old = out.filePath(QStringLiteral("old.Dat"));
    // A private copy of the template serves as an old backup.
    ASSERT_TRUE(PrivateFiles::copy(AccountSetFiles::templateFile(), old));
    Restore::restoreOpenSet(set.dm(), old, Backup::runHere, kNow);
    EXPECT_EQ(schemaVersion(set.db()), Schema::CurrentVersion);
    // A table expected in a set of the current schema exists after the restore.
    EXPECT_TRUE(Sql::tableExists(set.db(), "khxsje"));
}

TEST(Restore, WhatIsNoBackupOfASetIsRefusedAndTheSetStaysAsItWas) {
    TestAccountSet set;
    addPart(set.db(), "P1");
    QTemporaryDir out;
    const QString openSet = set.db().databaseName();

    // 8192 bytes of 'x' make a file that SQLite cannot read as a database.
    const QString text = out.filePath(QStringLiteral("text.Dat"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(QByteArray(8192, 'x'));
    t.close();

    // A readable SQLite file that has only Sys_Setup, so it lacks Data_ver.
    const QString other = out.filePath(QStringLiteral("other.Dat"));
    {
        const QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        // A non-const copy is needed to set the name and open the connection.
        QSqlDatabase o = db;
        o.setDatabaseName(other);
        ASSERT_TRUE(o.open());
        Sql::exec(o, "create table Sys_Setup(CarID text)");
        o.close();
    }
    // Runs after the block so that no handle still uses the connection.
    QSqlDatabase::removeDatabase("other");

    // A backup with a damaged page in the middle of the parts table.
    const QString damaged = out.filePath(QStringLiteral("damaged.Dat"));
    {
        // 2000 rows with 150-character notes make PartBasic large enough that the middle of the
        // file falls in its data.
        Transaction tx(set.db());
        for (int i = 0; i < 2000; ++i)
            Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_BZ) values(:v0,'x',:v1)",
                      {QStringLiteral("D%1").arg(i), QString(150, 'y')});
        tx.commit();
    }
    Backup::copySet(openSet, damaged);
    // The open set goes back to P1 only, while the backup keeps the extra rows.
    Sql::exec(set.db(), "delete from PartBasic where P_ID like 'D%'");
    {
        QFile d(damaged);
        ASSERT_TRUE(d.open(QIODevice::ReadWrite));
        // Rounds half the size down to a multiple of 4096. A 1,000,000-byte file gives 500000 /
        // 4096 = 122, and 122 × 4096 = 499712, where one 4096-byte block is overwritten.
        d.seek(d.size() / 2 / 4096 * 4096);
        d.write(QByteArray(4096, '\x5a'));
    }

    // The damaged backup is compressed and then cut to half its size, so the archive is
    // incomplete.
    const QString truncated = out.filePath(QStringLiteral("cut.Dat.zipx"));
    Zipx::compress(damaged, truncated);
    QFile::resize(truncated, QFileInfo(truncated).size() / 2);

    // Each case gives the typed text and the start of the message expected for it.
    const struct {
        QString typed;
        QString message; // the start of the message
    } cases[] = {
        {QString(), "请选择恢复的文件！"},
        {out.filePath("none.Dat"), "文件不存在："},
        {openSet, "所选文件是当前打开的账套本身"},
        {text, QStringLiteral("“%1”不是有效的账套备份文件：文件已损坏，或者不是账套的数据文件。").arg(text)},
        {other, QStringLiteral("“%1”不是有效的账套备份文件：缺少数据表 Data_ver").arg(other)},
        {damaged,
         QStringLiteral("“%1”不是有效的账套备份文件：文件已损坏，或者不是账套的数据文件。").arg(damaged)},
        {truncated, QStringLiteral("“%1”不是有效的压缩备份文件：文件不完整").arg(truncated)},
    };
    for (const auto& c : cases) {
        const QString failure = failureOf(set, c.typed);
        EXPECT_TRUE(failure.startsWith(c.message)) << failure.toStdString();
        // Chinese only: the engine's English goes to the log.
        QString words = failure;
        // The typed path and the table name are removed first, because they may contain Latin
        // letters legitimately.
        words.remove(c.typed);
        words.remove(QStringLiteral("Data_ver"));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            << failure.toStdString();
        // After each refusal the set stays connected with only P1 and has no restore line in its
        // log.
        ASSERT_TRUE(set.dm().isConnected()) << c.typed.toStdString();
        EXPECT_EQ(parts(set.db()), QStringList{"P1"});
        EXPECT_FALSE(logRows(set.db()).join(' ').contains("恢复数据库"));
    }
    // No safety copy was needed: nothing was replaced.
    EXPECT_TRUE(QDir(QFileInfo(openSet).absolutePath()).entryList({"*恢复前*"}, QDir::Files).isEmpty());
}

TEST(Restore, TheChoiceIsCheckedBeforeAnythingIsTouched) {
    TestAccountSet set;
    const QString openSet = set.db().databaseName();
    // The open set named another way is still the open set.
    const QString dotted = QFileInfo(openSet).absolutePath() + "/../data/" + QFileInfo(openSet).fileName();
    // A path that goes up and back down still has to be recognised as the open set.
    const Check c = Restore::checkChoice(dotted, openSet);
    ASSERT_TRUE(c.has_value());
    // The field names the input that should take focus.
    EXPECT_EQ(c->field, "AdvEdit1");
    EXPECT_TRUE(c->text.startsWith("所选文件是当前打开的账套本身"));
}

namespace {

QByteArray digestOf(const QString& file) {
    QFile f(file);
    // An unreadable file gives an empty digest.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The three ways damage is done to a set file.
enum class Damage { LeafPages, FirstPage, CutShort };

// A set of 2,000 parts plus P1 whose file is damaged as a failing disk or
// an interrupted copy leaves it; the data module is disconnected. Returns
// the set file.
QString damage(TestAccountSet& set, Damage how) {
    const QSqlDatabase db = set.db();
    {
        Transaction t(db);
        for (int i = 1; i <= 2000; ++i)
            Sql::exec(db, "insert into PartBasic(P_ID,P_Name,P_BZ) values(:v0,'x',:v1)",
                      {QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QString(120, 'y')});
        t.commit();
    }
    const QString file = db.databaseName();
    // The page size is read from the database so that the damage lines up with its pages.
    const int pageSize = Sql::scalar(db, "pragma page_size").toInt();
    QList<qint64> leaves;
    // dbstat numbers pages from 1, so page n starts at byte (n − 1) × pageSize.
    QSqlQuery q =
        Sql::exec(db, "select pageno from dbstat where name='PartBasic' and pagetype='leaf' order by pageno");
    while (Sql::next(q))
        leaves << q.value(0).toLongLong();
    // The query is released before the disconnect so that nothing still holds the file while it is
    // written.
    q = QSqlQuery();
    set.dm().disconnect();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    switch (how) {
    case Damage::LeafPages:
        for (int k = 1; k <= 5; ++k) {
            // Five leaves are spread through the list. With 60 leaves, k × 60 / 6 picks the
            // indices 10, 20, 30, 40 and 50.
            f.seek((leaves[k * leaves.size() / 6] - 1) * pageSize);
            f.write(QByteArray(pageSize, '\x5a'));
        }
        break;
    case Damage::FirstPage:
        // The first page is overwritten with a fixed byte.
        f.write(QByteArray(pageSize, '\x07'));
        break;
    case Damage::CutShort:
        // Half the file is cut away.
        f.resize(f.size() / 2);
        break;
    }
    return file;
}

} // namespace

// The default set that the start cannot open comes back from a backup; the
// damaged file is kept beside it under the safety copy's name.
TEST(RestoreUnopened, ADamagedSetComesBackFromABackupAndIsKeptBesideIt) {
    // Each kind of damage runs on a fresh set and a fresh backup.
    const struct {
        const char* what;
        Damage how;
        bool keptAsItWas; // byte for byte (SQLite cannot read it to copy it)
    } cases[] = {
        {"leaf pages", Damage::LeafPages, false},
        {"first page", Damage::FirstPage, true},
        {"cut short", Damage::CutShort, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestAccountSet set;
        addPart(set.db(), "P1");
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
        Backup::copySet(set.db().databaseName(), backup);
        Zipx::compress(backup, Zipx::compressedName(backup));
        const QString file = damage(set, c.how);
        const QByteArray damaged = digestOf(file);
        // Confirms that the set really cannot be opened before the restore runs.
        EXPECT_THROW(Sql::openFile("damaged", file), DbError);

        // Given the set's relative path, the name it is shown under and the compressed backup.
        const Restore::Result r = Restore::restoreUnopenedSet(
            set.dm(), "data/test.mdb", "默认账套", Zipx::compressedName(backup), Backup::runHere, kNow);

        ASSERT_TRUE(set.dm().isConnected());
        EXPECT_EQ(set.dm().context().CurrentDBName, "默认账套");
        EXPECT_EQ(parts(set.db()), QStringList{"P1"});
        EXPECT_EQ(logRows(set.db()).last(), QStringLiteral("恢复数据库。") + Zipx::compressedName(backup));
        EXPECT_EQ(schemaVersion(set.db()), Schema::CurrentVersion);
        EXPECT_EQ(r.safetyCopy, QFileInfo(file).absolutePath() + "/test_恢复前_2024_3_5_9_7.Dat");
        // Where SQLite cannot read the file, the safety copy must match it byte for byte. For leaf
        // damage, the copy still fails SqliteFile::check.
        if (c.keptAsItWas)
            EXPECT_EQ(digestOf(r.safetyCopy), damaged);
        else
            EXPECT_FALSE(SqliteFile::check(r.safetyCopy).isEmpty()); // the damaged pages as they were
        EXPECT_EQ(QFileInfo(r.safetyCopy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  0);
        // Nothing of the expansion or the copies is left beside the set.
        EXPECT_TRUE(hiddenIn(QFileInfo(file).absolutePath()).isEmpty())
            << hiddenIn(QFileInfo(file).absolutePath()).join(' ').toStdString();
    }
}

// What is no sound backup of a set other than this one is refused, and the
// damaged set stays exactly as it was, without a copy beside it.
TEST(RestoreUnopened, ABadChoiceIsRefusedAndTheDamagedSetIsNotTouched) {
    TestAccountSet set;
    addPart(set.db(), "P1");
    QTemporaryDir out;
    const QString damagedBackup = out.filePath(QStringLiteral("damaged.Dat"));
    // The backup is cut to half its size, so it is no sound set.
    Backup::copySet(set.db().databaseName(), damagedBackup);
    {
        QFile d(damagedBackup);
        ASSERT_TRUE(d.open(QIODevice::ReadWrite));
        d.resize(d.size() / 2);
    }
    const QString text = out.filePath(QStringLiteral("text.Dat"));
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray(8192, 'x'));
    }
    // Damages the first page and leaves the data module disconnected, which is the starting state
    // of every case.
    const QString file = damage(set, Damage::FirstPage);
    const QByteArray damaged = digestOf(file);

    const struct {
        QString typed;
        QString message; // the start of the message
    } cases[] = {
        {QString(), "请选择恢复的文件！"},
        {out.filePath("none.Dat"), "文件不存在："},
        {file, "所选文件是当前打开的账套本身"},
        {text, QStringLiteral("“%1”不是有效的账套备份文件：文件已损坏，或者不是账套的数据文件。").arg(text)},
        {damagedBackup, QStringLiteral("“%1”不是有效的账套备份文件：文件已损坏，或者不是账套的数据文件。")
                            .arg(damagedBackup)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        try {
            // Every case must throw DbError. Reaching the next line means something was restored.
            Restore::restoreUnopenedSet(set.dm(), "data/test.mdb", "默认账套", c.typed, Backup::runHere,
                                        kNow);
            ADD_FAILURE() << "restored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
        // The data module stays disconnected, and the damaged file's digest is unchanged.
        EXPECT_FALSE(set.dm().isConnected());
        EXPECT_EQ(digestOf(file), damaged);
    }
    // No safety copy and no work file is left in the folder.
    EXPECT_TRUE(QDir(QFileInfo(file).absolutePath()).entryList({"*恢复前*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(hiddenIn(QFileInfo(file).absolutePath()).isEmpty());
}
