#include "partialfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kTwoDaysAgo = QDateTime::currentDateTime().addDays(-2);

// A file of `size` bytes, last written two days ago.
void makeOldFile(const QString& path, int size = 64) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(size, 'p'));
    ASSERT_TRUE(f.setFileTime(kTwoDaysAgo, QFileDevice::FileModificationTime));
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

    EXPECT_EQ(sweepPartials(folder), leftBehind.size());

    QStringList expected = others;
    expected << ".folder.Dat.0a1b2c3d.part"
             << ".link.Dat.0a1b2c3d.part" << QFileInfo(inProgress.path()).fileName();
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(".folder.Dat.0a1b2c3d.part/inside.Dat")));
    EXPECT_TRUE(QFileInfo::exists(pointedTo));
    EXPECT_EQ(QFileInfo(inProgress.path()).size(), 4096);
    // A second sweep finds nothing more; a missing folder is no error.
    EXPECT_EQ(sweepPartials(folder), 0);
    EXPECT_EQ(sweepPartials(dir.filePath("none")), 0);
}
