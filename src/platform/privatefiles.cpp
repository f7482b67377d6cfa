/*
 * Creates folders and files that only their owner may read, and copies a file into a new
 * owner-only file. Each function reports success as a bool, and copy removes its output when any
 * read, write or flush fails.
 */
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {

bool makeFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    // mkpath also succeeds on a folder that already exists, so the owner-only mode is set again
    // either way.
    return QFile::setPermissions(path, FolderMode);
}

bool restrict(const QString& path) {
    return QFile::setPermissions(path, QFileInfo(path).isDir() ? FolderMode : FileMode);
}

bool createEmpty(const QString& file) {
    QFile f(file);
    // Created with the owner-only mode: there is no moment in which others may read it.
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, FileMode);
}

bool copy(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, FileMode)) return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(kChunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError) break;
        if (out.write(bytes) != bytes.size()) break;
    }
    const bool ok = in.atEnd() && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    if (!ok) out.remove();
    return ok;
}

} // namespace PrivateFiles
