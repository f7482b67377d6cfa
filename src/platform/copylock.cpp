/*
 * Keeps a mark beside a shared file for each running copy: a hidden file named by a random token,
 * held with an exclusive flock. The constructor creates and locks the mark under a temporary name,
 * then renames it into place; the destructor unlinks and releases it. isHeld probes a mark with a
 * shared lock, and sweep deletes each mark whose lock it can take exclusively.
 */
#include "copylock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".run");

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// ".<file name>." — what every mark beside the file begins with.
QString markPrefix(const QString& file) {
    return QLatin1Char('.') + QFileInfo(file).fileName() + QLatin1Char('.');
}

} // namespace

CopyLock::CopyLock(const QString& file, const QString& token)
    : file_(file), token_(token), path_(markPath(file, token)) {
    // Made under a name of its own, locked, then renamed: a sweep never sees
    // the mark of a running copy unlocked.
    const QByteArray making = nativePath(path_.chopped(kSuffix.size()) + QStringLiteral(".new"));
    // With O_EXCL an existing temporary file of the same name makes this fail, leaving fd_ at -1
    // so held() is false.
    const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(making.constData(), nativePath(path_).constData()) != 0) {
        ::unlink(making.constData());
        ::close(fd);
        return;
    }
    fd_ = fd;
}

CopyLock::~CopyLock() {
    if (fd_ < 0) return;
    ::unlink(nativePath(path_).constData());
    ::close(fd_);
}

QString CopyLock::newToken() {
    // 64 random bits in hexadecimal, zero-padded to 16 digits, so isToken accepts every token made
    // here.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

bool CopyLock::isToken(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(text).hasMatch();
}

QString CopyLock::markPath(const QString& file, const QString& token) {
    return QFileInfo(file).absoluteDir().filePath(markPrefix(file) + token + kSuffix);
}

bool CopyLock::isHeld(const QString& file, const QString& token) {
    const int fd = ::open(nativePath(markPath(file, token)).constData(), O_RDONLY | O_CLOEXEC);
    // A missing mark means no copy holds it; any other open failure, such as a lack of permission,
    // counts as held.
    if (fd < 0) return errno != ENOENT;
    // A shared lock is granted only while no copy holds the exclusive one, and close releases it
    // again.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

int CopyLock::sweep(const QString& file) {
    const QDir dir = QFileInfo(file).absoluteDir();
    const QString prefix = markPrefix(file);
    int removed = 0;
    const QStringList names =
        dir.entryList({prefix + QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString token = name.mid(prefix.size(), name.size() - prefix.size() - kSuffix.size());
        // Files matching the pattern whose middle part is not a well-formed token are left alone.
        if (!isToken(token)) continue;
        const QByteArray path = nativePath(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // Removed while locked by the sweep: its copy ended, nobody takes it up again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}
