#include "partialfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

// How long a partial file on a share (or one whose lock cannot be tested)
// must have been left untouched before it counts as left behind: a copy at
// work writes to its file all the time.
constexpr qint64 kUntouchedOnShareSecs = 60 * 60;

// Owner-only: read and write for its owner, nothing for anyone else.
constexpr mode_t kPartialMode = S_IRUSR | S_IWUSR;

QString partialNameBeside(const QString& target) {
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
           QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The name of the file a partial file of the name `fileName` was to become,
// or "" when `fileName` is not a partial file's name.
QString targetOfPartial(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[0-9a-f]{8}\\.part$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Takes `fd`'s exclusive lock: 1 taken, 0 held by another, -1 no lock can be
// taken on this file.
int tryLock(int fd, bool wait) {
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 1;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? 0 : -1;
    }
}

// Removes `path` when it is a partial file left behind (see sweepPartials).
bool removeIfLeftBehind(const QString& path, bool local, qint64 nowSecs) {
    const QByteArray name = QFile::encodeName(path);
    // Not followed through a link; a pipe does not block the opening.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat opened {};
    // Made by this program: a file of this user with the mode create() gives
    // it, never a file someone made read-only or shared.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        (opened.st_mode & 07777) == kPartialMode) {
        const int lock = tryLock(fd, false);
        const bool untouched = nowSecs - static_cast<qint64>(opened.st_mtime) >= kUntouchedOnShareSecs;
        const bool leftBehind = lock == 1 ? (local || untouched) : (lock < 0 && untouched);
        struct stat named {};
        // Still the file that was opened and locked, under that name.
        if (leftBehind && ::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

PartialFile::PartialFile(const QString& target) : target_(target) {}

PartialFile::~PartialFile() {
    // Removed while still locked, so no sweep ever sees it unlocked.
    if (!path_.isEmpty() && !renamed_) ::unlink(QFile::encodeName(path_).constData());
    if (fd_ >= 0) ::close(fd_);
}

bool PartialFile::create() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString candidate = partialNameBeside(target_);
        const QByteArray name = QFile::encodeName(candidate);
        // Owner-only from the moment it exists.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPartialMode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The very mode a sweep knows it by, whatever the process's umask
        // took away.
        ::fchmod(fd, kPartialMode);
        // Waits for a sweep that holds the lock this instant; a file that
        // cannot be locked is written all the same (a sweep then goes by its
        // age).
        tryLock(fd, true);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            // Swept between its making and its lock.
            ::close(fd);
            continue;
        }
        path_ = candidate;
        fd_ = fd;
        return true;
    }
    return false;
}

bool PartialFile::renameToTarget() {
    if (path_.isEmpty() || renamed_) return false;
    if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) != 0)
        return false;
    renamed_ = true;
    ::close(fd_);
    fd_ = -1;
    return true;
}

int sweepPartials(const QString& folder, const PartialTargets& ours, const QDateTime& now) {
    // An empty name would be the working folder.
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    if (!dir.exists()) return 0;
    const bool local = onLocalDisk(folder);
    const qint64 nowSecs = now.toSecsSinceEpoch();
    int removed = 0;
    const QStringList names = dir.entryList(
        {QStringLiteral(".*.part")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString target = targetOfPartial(name);
        if (!target.isEmpty() && ours(target) && removeIfLeftBehind(dir.filePath(name), local, nowSecs))
            ++removed;
    }
    return removed;
}

PartialTargets filesLike(const QString& file) {
    const QFileInfo fi(file);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty()) return [name = fi.fileName()](const QString& target) { return target == name; };
    return [ending = QLatin1Char('.') + suffix](const QString& target) {
        return target.size() > ending.size() && target.endsWith(ending, Qt::CaseInsensitive);
    };
}

bool onLocalDisk(const QString& path) {
#ifdef __linux__
    struct statfs fs {};
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC: // sshfs and others
    case V9FS_MAGIC:
        return false;
    default:
        return true;
    }
#else
    Q_UNUSED(path);
    return false;
#endif
}
