#include "partialfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kTwoDaysAgo = QDateTime::currentDateTime().addDays(-2);

// A file of `size` bytes, last written two days ago, owner-only as the
// program makes its files.
void makeOldFile(const QString& path, int size = 64) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(size, 'p'));
    ASSERT_TRUE(f.setFileTime(kTwoDaysAgo, QFileDevice::FileModificationTime));
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// The files the program writes in the folders of these tests: backups and
// account sets.
bool backupOrSet(const QString& name) {
    return filesLike(QStringLiteral("2024_3_5_9_7.Dat"))(name) || filesLike(QStringLiteral("test.mdb"))(name);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(PartialFile, IsHiddenBesideItsTargetOwnerOnlyAndGoesUnlessRenamed) {
    QTemporaryDir dir;
    const QString target = dir.filePath("2024_3_5_9_7.Dat");
    QString path;
    {
        PartialFile part(target);
        ASSERT_TRUE(part.create());
        path = part.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(".2024_3_5_9_7.Dat."));
        EXPECT_TRUE(path.endsWith(".part"));
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(path)); // never renamed: removed
    {
        PartialFile part(target);
        ASSERT_TRUE(part.create());
        QFile f(part.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("whole");
        f.close();
        ASSERT_TRUE(part.renameToTarget());
    }
    EXPECT_EQ(entries(dir.path()), QStringList{"2024_3_5_9_7.Dat"});
}

// Only partial files whose writer is gone are removed, never a file the
// program did not make nor one still being written, however old.
TEST(PartialFileSweep, RemovesWhatWritersLeftBehindAndNothingElse) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Left behind: the program's name pattern, nobody holding it.
    const QStringList leftBehind = {".2024_3_5_9_7.Dat.0a1b2c3d.part",
                                    ".test_恢复前_2024_3_5_9_7.Dat.ffffffff.part", ".test.mdb.00000000.part"};
    for (const QString& name : leftBehind)
        makeOldFile(dir.filePath(name), 4096);
    // Not the program's: names of another shape, a folder, a link.
    const QStringList others = {
        ".x.part",                             // no eight hex digits
        ".2024_3_5_9_7.Dat.ABC.part",          // a shorter, other mark
        ".2024_3_5_9_7.Dat.0A1B2C3D.part",     // upper case
        ".2024_3_5_9_7.Dat.0a1b2c3.part",      // seven digits
        ".2024_3_5_9_7.Dat.0a1b2c3d4.part",    // nine digits
        ".0a1b2c3d.part",                      // no name before the mark
        "2024_3_5_9_7.Dat.0a1b2c3d.part",      // not hidden
        "2024_3_5_9_7.Dat.part",               // no mark at all
        ".2024_3_5_9_7.Dat.0a1b2c3d.part.bak", // something after
        ".2024_3_5_9_7.Dat.0a1b2c3d.partial",  // another ending
        "2024_3_5_9_7.Dat",                    // a backup
    };
    for (const QString& name : others)
        makeOldFile(dir.filePath(name));
    ASSERT_TRUE(QDir(folder).mkdir(".folder.Dat.0a1b2c3d.part"));
    makeOldFile(dir.filePath(".folder.Dat.0a1b2c3d.part/inside.Dat"));
    QTemporaryDir elsewhere;
    const QString pointedTo = elsewhere.filePath(".kept.Dat.0a1b2c3d.part");
    makeOldFile(pointedTo);
    ASSERT_TRUE(QFile::link(pointedTo, dir.filePath(".link.Dat.0a1b2c3d.part")));
    // Being written: its writer holds it, and it has not been touched for
    // two days all the same.
    PartialFile inProgress(dir.filePath("2024_3_5_9_8.Dat"));
    ASSERT_TRUE(inProgress.create());
    {
        QFile f(inProgress.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'w'));
        ASSERT_TRUE(f.setFileTime(kTwoDaysAgo, QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(sweepPartials(folder, backupOrSet), leftBehind.size());

    QStringList expected = others;
    expected << ".folder.Dat.0a1b2c3d.part"
             << ".link.Dat.0a1b2c3d.part" << QFileInfo(inProgress.path()).fileName();
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".folder.Dat.0a1b2c3d.part/inside.Dat")));
    EXPECT_TRUE(QFileInfo::exists(pointedTo));
    EXPECT_EQ(QFileInfo(inProgress.path()).size(), 4096);
    // A second sweep finds nothing more; a missing folder is no error.
    EXPECT_EQ(sweepPartials(folder, backupOrSet), 0);
    EXPECT_EQ(sweepPartials(dir.filePath("none"), backupOrSet), 0);
}

// A user's own file that merely looks like a partial file stays: only an
// owner-only file named for a file the program writes in the folder is
// taken.
TEST(PartialFileSweep, LeavesTheUsersLookAlikeFiles) {
    struct Case {
        const char* name;
        unsigned mode;
        bool removed;
    };
    const Case cases[] = {
        {".2024_3_5_9_7.Dat.0000beef.part", 0600, true},      // a killed backup
        {".2024_3_5_9_8.dat.0000beef.part", 0600, true},      // one typed in lower case
        {".ro.0000beef.part", 0444, false},                   // the user's read-only file
        {".ro.0000cafe.part", 0600, false},                   // not named for a backup
        {".notes.txt.0000beef.part", 0600, false},            // another kind of file
        {".2024_3_5_9_7.Dat.txt.0000beef.part", 0600, false}, // ".Dat" inside, not at the end
        {".Dat.0000beef.part", 0600, false},                  // no name before the suffix
        {".2024_3_5_9_1.Dat.0000beef.part", 0444, false},     // read-only
        {".2024_3_5_9_2.Dat.0000beef.part", 0400, false},     // read-only for its owner
        {".2024_3_5_9_3.Dat.0000beef.part", 0644, false},     // readable by all
        {".2024_3_5_9_4.Dat.0000beef.part", 0640, false},     // readable by the group
        {".2024_3_5_9_5.Dat.0000beef.part", 0660, false},     // written by the group
        {".2024_3_5_9_6.Dat.0000beef.part", 0700, false},     // a program
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
        ASSERT_TRUE(writeFileWithMode(dir.filePath(c.name), c.mode)) << c.name;
    int removed = 0;
    for (const Case& c : cases)
        removed += c.removed;

    EXPECT_EQ(sweepPartials(dir.path(), filesLike(dir.filePath("2024_3_5_9_9.Dat"))), removed);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.removed) << c.name;

    // No folder named is none, not the working folder.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const int inWorking = sweepPartials(QString(), [](const QString&) { return true; });
    ASSERT_TRUE(QDir::setCurrent(working));
    EXPECT_EQ(inWorking, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".ro.0000cafe.part")));
}

// A file of no suffix stands for its own name only.
TEST(PartialFileSweep, AFileWithoutSuffixIsItsOwnKind) {
    const PartialTargets like = filesLike(QStringLiteral("/backups/shop"));
    EXPECT_TRUE(like(QStringLiteral("shop")));
    for (const char* other : {"shop2", "Shop", "shop.Dat", "x"})
        EXPECT_FALSE(like(QString::fromUtf8(other))) << other;
}
