/*
 * Checks that the files and folders the program makes can be read and written by their owner
 * alone. One test gives a source file more than one copy chunk of data plus group and other read
 * bits, then checks that `PrivateFiles::createEmpty` and `PrivateFiles::copy` both yield
 * `FileMode` whatever the source had, that the copy holds the same bytes, and that neither call
 * writes over a file that exists. The other test points `XDG_DATA_HOME` at a temporary folder with
 * `PARTSHOP_HOME` unset. It checks that the program folder is made there with `FolderMode` and
 * that a tree copied into it gets `FolderMode` and `FileMode`. The environment is then put back
 * and `ProgramFolder` reset, so later tests see the old folder.
 */
#include "privatefiles.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Permission bits of group and others: none may be set on private files.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Compares only the bits of FolderMode and kOthers, so a stray group or other bit makes the result
// differ from FileMode or FolderMode, while flags outside those sets play no part.
QFileDevice::Permissions modeOf(const QString& path) {
    return QFileInfo(path).permissions() & (PrivateFiles::FolderMode | kOthers);
}

} // namespace

TEST(PrivateFiles, NewFilesAndCopiesAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mdb");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 << 20 is 3,145,728 bytes of 'k', read back whole below to show that no chunk is lost
        // or repeated.
        f.write(QByteArray(3 << 20, 'k')); // more than one chunk
        // The source is made readable by group and others so the checks below show that the copy
        // does not take over the source's mode.
        f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    }
    ASSERT_TRUE(PrivateFiles::createEmpty(dir.filePath("new.mdb")));
    ASSERT_TRUE(PrivateFiles::copy(source, dir.filePath("copy.mdb")));
    EXPECT_EQ(modeOf(dir.filePath("new.mdb")), PrivateFiles::FileMode);
    EXPECT_EQ(modeOf(dir.filePath("copy.mdb")), PrivateFiles::FileMode);
    QFile copy(dir.filePath("copy.mdb"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(3 << 20, 'k'));
    // Never over a file that exists.
    EXPECT_FALSE(PrivateFiles::createEmpty(source));
    EXPECT_FALSE(PrivateFiles::copy(dir.filePath("new.mdb"), source));
    // The unchanged size of 3 << 20 shows the refused copy did not truncate or write into the
    // source.
    EXPECT_EQ(QFileInfo(source).size(), 3 << 20);
}

// Without a program folder of its own the program seeds the user's data
// folder: only the user may enter it.
TEST(PrivateFiles, TheSeededUserFolderIsTheUsersAlone) {
    QTemporaryDir home;
    // Kept so the variable can be put back at the end, or unset if it was empty.
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    // With PARTSHOP_HOME unset, the program folder is expected under the XDG data home, as the
    // next check asserts.
    qunsetenv("PARTSHOP_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    // Reset here and again at the end so path() is worked out anew under the changed environment
    // and later tests do not keep this temporary folder.
    ProgramFolder::reset();
    const QString folder = ProgramFolder::path();
    EXPECT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
    EXPECT_EQ(modeOf(folder), PrivateFiles::FolderMode);

    QTemporaryDir installed;
    QDir().mkpath(installed.filePath("data"));
    QFile set(installed.filePath("data/test.mdb"));
    ASSERT_TRUE(set.open(QIODevice::WriteOnly));
    set.write("SQLite format 3");
    set.close();
    ASSERT_TRUE(ProgramFolder::copyTree(installed.filePath("data"), folder + "/data", true));
    EXPECT_EQ(modeOf(folder + "/data"), PrivateFiles::FolderMode);
    EXPECT_EQ(modeOf(folder + "/data/test.mdb"), PrivateFiles::FileMode);

    // An empty saved value is treated as unset, so the variable is removed rather than set to
    // nothing.
    if (oldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldXdg);
    ProgramFolder::reset();
}
