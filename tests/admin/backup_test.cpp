/*
 * Checks the backup module's file names, its settings in the system setup file, copies of an
 * account set and the start-up sweep of partial copies. Names are tested as pure functions of a
 * folder, a label and a moment. Settings are loaded and saved against a real setup file inside a
 * TestFolder. Copies run from a TestAccountSet database into QTemporaryDir folders. In the sweep
 * test, copySet must run first, because only folders a backup went to are remembered and swept.
 */
#include "backup.h"

#include "inifile.h"
#include "sql.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// Seconds are dropped and no field is zero-padded, so 03:04:59 on 2 January gives "2024_1_2_3_4"
// and every moment within one minute maps to the same name.
TEST(BackupNames, TheStampIsYearMonthDayHourMinuteWithoutLeadingZeros) {
    const struct {
        QDateTime moment;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "2024_3_5_9_7.Dat"},
        {QDateTime(QDate(2024, 11, 25), QTime(14, 30)), "2024_11_25_14_30.Dat"},
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 59)), "2024_1_2_3_4.Dat"},
        {QDateTime(QDate(2025, 12, 31), QTime(0, 0)), "2025_12_31_0_0.Dat"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59)), "2025_12_31_23_59.Dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Backup::fileIn(QStringLiteral("/备份"), c.moment), QStringLiteral("/备份/") + c.name);
    // The exit dialog appends the extension to a name typed without it.
    const std::pair<const char*, const char*> exitNames[] = {
        {"/b/2024_3_5_9_7", "/b/2024_3_5_9_7.Dat"},
        {"/b/月底.Dat", "/b/月底.Dat"},
        {"/b/exit.dat", "/b/exit.dat"},
        {"/b/exit.Dat.bak", "/b/exit.Dat.bak.Dat"},
        {"/b/Dat", "/b/Dat.Dat"},
    };
    // The ".Dat" test matches case-insensitively ("exit.dat" stays) but only at the very end, so
    // "exit.Dat.bak" and a bare "Dat" both get ".Dat" appended.
    for (const auto& [chosen, file] : exitNames)
        EXPECT_EQ(Backup::exitFile(QString::fromUtf8(chosen)), QString::fromUtf8(file)) << chosen;
    // A safety copy sits beside the set: the base name without ".mdb", then the label, then the
    // minute stamp, joined by underscores.
    EXPECT_EQ(Backup::safetyCopyFile(QStringLiteral("/srv/data/test.mdb"), QStringLiteral("恢复前"),
                                     QDateTime(QDate(2024, 3, 5), QTime(9, 7))),
              "/srv/data/test_恢复前_2024_3_5_9_7.Dat");
}

TEST(BackupSettings, SavingKeepsTheRecipientsWhileMailIsOffAndAtOnceChangesNothing) {
    TestFolder folder;
    QFile f(IniFile::sysSetupPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Raw INI text, so load can be checked against known keys: CheckBox1, AdvEdit2, AdvEdit3,
    // CheckBox3, AdvEdit8 and CheckBox2 carry the six fields asserted below, in that order.
    f.write("[F_Bf]\nCheckBox1=1\nAdvEdit2=/srv/"
            "备份\nAdvEdit3=6\nCheckBox3=1\nAdvEdit8=a@x.cn;b@y.cn\nCheckBox2=1\n");
    f.close();
    // The exact bytes are kept so the following save of unchanged settings can be shown to rewrite
    // nothing.
    const QByteArray before = [] {
        QFile in(IniFile::sysSetupPath());
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }();

    Backup::Settings s = Backup::Settings::load();
    EXPECT_TRUE(s.automatic);
    EXPECT_EQ(s.folder, "/srv/备份");
    EXPECT_EQ(s.hours, 6);
    EXPECT_TRUE(s.mail);
    EXPECT_EQ(s.recipients, "a@x.cn;b@y.cn");
    EXPECT_TRUE(s.offerAtExit);
    ASSERT_TRUE(s.save());
    QFile again(IniFile::sysSetupPath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    again.close();

    // While mail is off, a changed recipient list is not written, so the load below still returns
    // the two addresses from the file.
    s.mail = false;
    s.recipients = QStringLiteral("new@z.cn");
    ASSERT_TRUE(s.save());
    const Backup::Settings after = Backup::Settings::load();
    EXPECT_FALSE(after.mail);
    EXPECT_EQ(after.recipients, "a@x.cn;b@y.cn");

    ASSERT_TRUE(Backup::saveOfferAtExit(false));
    EXPECT_FALSE(Backup::Settings::load().offerAtExit);
}

TEST(BackupNames, ASafetyCopyNeverTakesTheNameOfAnother) {
    QTemporaryDir dir;
    const QString set = dir.filePath("test.mdb");
    const QDateTime minute(QDate(2024, 3, 5), QTime(9, 7));
    QStringList names;
    // Each round creates the file it was handed, so the next call finds that name taken and
    // appends a counter, starting at _2.
    for (int i = 0; i < 3; ++i) {
        names << QFileInfo(Backup::safetyCopyFile(set, QStringLiteral("恢复前"), minute)).fileName();
        QFile f(dir.filePath(names.last()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(names, (QStringList{"test_恢复前_2024_3_5_9_7.Dat", "test_恢复前_2024_3_5_9_7_2.Dat",
                                  "test_恢复前_2024_3_5_9_7_3.Dat"}));
}

TEST(BackupCopy, TwoBackupsInOneMinuteLeaveOneFileHoldingTheLater) {
    TestAccountSet set;
    QTemporaryDir out;
    // 9:07:10 and, 40 seconds later, 9:07:50 share the stamp 2024_3_5_9_7, so the second copy
    // replaces the first.
    const QDateTime minute(QDate(2024, 3, 5), QTime(9, 7, 10));
    const QString file = set.db().databaseName();
    Backup::copySet(file, Backup::fileIn(out.path(), minute));
    // The row added between the two copies shows that the remaining file is the later copy.
    Sql::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('P1','机油')");
    Backup::copySet(file, Backup::fileIn(out.path(), minute.addSecs(40)));
    // QDir::Hidden also lists hidden leftovers of a copy; only the single backup may be there.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"2024_3_5_9_7.Dat"});
    {
        const QSqlDatabase db = Sql::openFile("later", out.filePath("2024_3_5_9_7.Dat"));
        EXPECT_EQ(Sql::scalar(db, "select P_Name from PartBasic where P_ID='P1'").toString(), "机油");
    }
    // The connection is removed after the scope holding its QSqlDatabase handle has ended.
    Sql::closeConnection("later");
}

namespace {
// A partial backup a copy killed part-way left behind in `folder`.
QString leaveHalfACopy(const QString& folder, const char* name = ".2024_3_5_9_7.Dat.0a1b2c3d.part") {
    // The default name is hidden and has the form ".<backup>.<hex>.part".
    const QString path = QDir(folder).filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(4096, 'p'));
    // Owner read and write only; the look-alike below adds a group bit, and that alone makes the
    // sweep leave it.
    EXPECT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    return path;
}
} // namespace

// A backup into a folder chosen by hand (a USB stick, another disk) that was
// killed part-way leaves its partial copy there: the start sweeps it, from
// each of the last folders backups went to and from the automatic backups'
// folder, by the sweep's own rule (a user's look-alike file stays).
TEST(BackupCopy, TheStartSweepsPartialCopiesFromTheFoldersBackupsWentTo) {
    TestAccountSet set;
    QTemporaryDir root;
    const QString automatic = root.filePath("auto");
    QStringList chosen;
    // One folder more than RememberedFolders, so the oldest falls out of the remembered list.
    for (int i = 0; i <= Backup::RememberedFolders; ++i)
        chosen << root.filePath(QStringLiteral("盘%1").arg(i));
    for (const QString& f : chosen + QStringList{automatic})
        ASSERT_TRUE(QDir().mkpath(f));
    Backup::Settings s;
    s.folder = automatic;
    ASSERT_TRUE(s.save());
    // The oldest folder first: the first drops out of the last five.
    for (const QString& f : chosen)
        Backup::copySet(set.db().databaseName(),
                        Backup::fileIn(f, QDateTime(QDate(2024, 3, 5), QTime(9, 7))));
    // rememberedFolders returns the newest folder first.
    QStringList latest = chosen.mid(1);
    std::reverse(latest.begin(), latest.end());
    EXPECT_EQ(Backup::rememberedFolders(), latest);

    QStringList swept, kept;
    for (const QString& f : latest + QStringList{automatic})
        swept << leaveHalfACopy(f);
    kept << leaveHalfACopy(chosen.first()); // no longer among the last five
    const QString lookAlike = leaveHalfACopy(latest.first(), ".2024_3_5_9_8.Dat.0a1b2c3d.part");
    QFile(lookAlike).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup);
    kept << lookAlike;

    // The sweep returns how many files it removed: one per remembered folder plus the automatic
    // folder.
    EXPECT_EQ(Backup::sweepBackupFolder(), swept.size());
    for (const QString& path : swept)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The backups themselves stay.
    for (const QString& f : chosen)
        EXPECT_TRUE(QFileInfo::exists(Backup::fileIn(f, QDateTime(QDate(2024, 3, 5), QTime(9, 7)))));
}
