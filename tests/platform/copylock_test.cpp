/*
 * Tests a per-copy lock on a data file. Each running copy holds a hidden mark file beside the set,
 * named from a token, and the mark counts as held only while the process that made it lives. The
 * first test follows one lock from creation to destruction. The second forks a child that exits
 * without releasing, leaving a stale mark for sweep to remove. The third shows that a lock in a
 * missing folder holds nothing. The last two tests check which file system type codes count as
 * network and that a temporary folder is local.
 */
#include "copylock.h"
#include "networkfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives the lock tests a real set file to put marks beside; returns true only if the file could be
// opened for writing.
bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

TEST(CopyLock, ARunningCopysMarkIsHeldUntilItEnds) {
    QTemporaryDir dir;
    const QString set = dir.filePath("test.mdb");
    ASSERT_TRUE(touch(set));
    const QString token = CopyLock::newToken();
    EXPECT_TRUE(CopyLock::isToken(token));
    // Each call gives a fresh token here, so the marks of two copies get different names.
    EXPECT_NE(CopyLock::newToken(), token);

    auto lock = std::make_unique<CopyLock>(set, token);
    ASSERT_TRUE(lock->held());
    // The mark sits in the set's folder: a dot, the set's file name, the token and .run, as in
    // .test.mdb.<token>.run.
    EXPECT_EQ(CopyLock::markPath(set, token), dir.filePath(".test.mdb." + token + ".run"));
    EXPECT_TRUE(QFileInfo::exists(CopyLock::markPath(set, token)));
    // Another copy (here a second lock of this process) sees it held, and a
    // sweep leaves it.
    EXPECT_TRUE(CopyLock::isHeld(set, token));
    // sweep returns how many marks it removed; a held mark is neither removed nor counted, so the
    // result is 0.
    EXPECT_EQ(CopyLock::sweep(set), 0);
    EXPECT_TRUE(CopyLock::isHeld(set, token));
    // A token without a mark is of no running copy.
    EXPECT_FALSE(CopyLock::isHeld(set, CopyLock::newToken()));

    // Destroying the lock removes its mark and releases it, so the token then reads as not held.
    lock.reset();
    EXPECT_FALSE(QFileInfo::exists(CopyLock::markPath(set, token)));
    EXPECT_FALSE(CopyLock::isHeld(set, token));
}

TEST(CopyLock, TheMarkOfAKilledCopyIsFreeAndSweptAndNothingElseIs) {
    QTemporaryDir dir;
    const QString set = dir.filePath("test.mdb");
    ASSERT_TRUE(touch(set));
    const QString killed = CopyLock::newToken();

    // A copy that holds its mark and ends without removing it, as a killed
    // program does.
    int toParent[2];
    // One pipe lets the child report whether it got the lock. The other holds the child until the
    // parent says go, so the parent can check isHeld while the child is still alive.
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Left undestroyed so its mark is not removed; _exit below also skips atexit handlers and
        // static destructors.
        auto* lock = new CopyLock(set, killed); // never destroyed
        const char held = lock->held() ? '1' : '0';
        (void)!::write(toParent[1], &held, 1);
        char go = 0;
        (void)!::read(toChild[0], &go, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, '1');
    // Checked while the child is blocked in read, so the lock still has a live holder.
    EXPECT_TRUE(CopyLock::isHeld(set, killed));
    (void)!::write(toChild[1], "x", 1);
    int status = 0;
    // Once the child is reaped, the lock it held is gone with the process, but its mark file is
    // still on disk.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);

    // The mark stayed behind, its lock went with the process.
    const QString mark = CopyLock::markPath(set, killed);
    EXPECT_TRUE(QFileInfo::exists(mark));
    // A mark with no live holder reads as not held, and the sweep below removes it.
    EXPECT_FALSE(CopyLock::isHeld(set, killed));

    // Files the program did not make, and a running copy's mark, stay.
    const QString running = CopyLock::newToken();
    CopyLock lock(set, running);
    ASSERT_TRUE(lock.held());
    // Look-alikes the sweep must leave: a name whose token is no token, a .part suffix, another
    // set's mark, and a name with neither the leading dot nor a token.
    const QStringList others{".test.mdb.not-a-token.run", ".test.mdb." + CopyLock::newToken() + ".part",
                             ".other.mdb." + CopyLock::newToken() + ".run", "test.mdb.run"};
    for (const QString& name : others)
        ASSERT_TRUE(touch(dir.filePath(name))) << name.toStdString();

    // Exactly one removal, the killed copy's mark; the running lock's mark, the look-alikes and
    // the set file all remain.
    EXPECT_EQ(CopyLock::sweep(set), 1);
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_TRUE(CopyLock::isHeld(set, running));
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(set));
}

TEST(CopyLock, AFolderThatCannotBeWrittenHoldsNoMark) {
    QTemporaryDir dir;
    const QString set = dir.filePath("sub/test.mdb"); // the folder does not exist
    // No mark can be created in a missing folder, so the lock is still built but reports not held,
    // and its token reads as not held either.
    CopyLock lock(set, CopyLock::newToken());
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(CopyLock::isHeld(set, lock.token()));
}

// Each case pairs a file system type code with whether it counts as network; the later ones are
// local file systems that must not. One case passes CIFS as a sign-extended negative 32-bit value,
// which must match like its unsigned form.
TEST(NetworkFs, NetworkAndUserSpaceFileSystemsAreNamedAndLocalOnesAreNot) {
    const struct {
        qint64 type;
        bool network;
        const char* name;
    } cases[] = {
        {0x6969, true, "NFS"},
        {0x517B, true, "SMB"},
        {0xFF534D42, true, "CIFS"},
        {qint64(qint32(0xFF534D42)), true, "CIFS reported as a negative int"},
        {0xFE534D42, true, "SMB2"},
        {0x5346414F, true, "AFS"},
        {0x65735546, true, "FUSE (sshfs)"},
        {0x01021997, true, "9p"},
        {0x00C36400, true, "Ceph"},
        {0xEF53, false, "ext4"},
        {0x58465342, false, "xfs"},
        {0x9123683E, false, "btrfs"},
        {0x01021994, false, "tmpfs"},
        {0x794C7630, false, "overlayfs"},
        {0, false, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkFs::isNetworkType(c.type), c.network) << c.name;
}

TEST(NetworkFs, ATemporaryFolderIsLocal) {
    QTemporaryDir dir;
    // A path to a file that does not exist still gives false rather than an error.
    EXPECT_FALSE(NetworkFs::isOnNetwork(dir.path()));
    EXPECT_FALSE(NetworkFs::isOnNetwork(dir.filePath("missing.mdb")));
}

} // namespace
