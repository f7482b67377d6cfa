/*
 * Works out and caches the folder the program keeps its data and reports in, and builds paths
 * under it. resolve tries PARTSHOP_HOME, then the executable's folder, then the user's data
 * folder, which it seeds with owner-only copies of the executable's data and report folders. reset
 * clears the cache so the next path() resolves again.
 */
#include "programfolder.h"

#include "privatefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {
std::optional<QString> cached;

bool writableDir(const QString& dir) {
    QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

QString resolve() {
    const QByteArray env = qgetenv("PARTSHOP_HOME");
    if (!env.isEmpty()) {
        QString home = QDir(QString::fromLocal8Bit(env)).absolutePath();
        // The result of mkpath is not checked: the path is returned whether or not the folder
        // could be made.
        QDir().mkpath(home);
        return home;
    }
    // Without an application object the executable's folder cannot be asked for, so the working
    // folder is used.
    QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (QFileInfo(exeDir + "/data").isDir() && writableDir(exeDir) && writableDir(exeDir + "/data"))
        return exeDir;
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (user.isEmpty()) user = QDir::homePath() + "/.local/share/partshop";
    // The user's copy holds the account sets: only the user may enter it,
    // and what it is seeded with is the user's alone.
    PrivateFiles::makeFolder(user);
    // copyTree skips files that already exist, so seeding on a later run leaves the user's changed
    // files as they are.
    ProgramFolder::copyTree(exeDir + "/data", user + "/data", true);
    ProgramFolder::copyTree(exeDir + "/report", user + "/report", true);
    return QDir(user).absolutePath();
}
} // namespace

namespace ProgramFolder {

QString path() {
    if (!cached) cached = resolve();
    return *cached;
}

QString file(const QString& relative) {
    QString r = relative;
    r.replace('\\', '/');
    // Leading slashes are dropped, so "/data/x.db" and "\data\x.db" both give path() +
    // "/data/x.db" without a doubled separator.
    while (r.startsWith('/'))
        r.remove(0, 1);
    return path() + "/" + r;
}

void reset() {
    cached.reset();
}

bool copyTree(const QString& from, const QString& to, bool ownerOnly) {
    QDir src(from);
    if (!src.exists()) return false;
    const auto makeFolder = [ownerOnly](const QString& dir) {
        return ownerOnly ? PrivateFiles::makeFolder(dir) : QDir().mkpath(dir);
    };
    bool ok = makeFolder(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        QString target = to + "/" + src.relativeFilePath(p);
        if (it.fileInfo().isDir()) {
            // ok is placed last so that one failed entry does not stop the copying of the rest,
            // while the result still turns false.
            ok = makeFolder(target) && ok;
        } else if (ownerOnly) {
            if (!QFileInfo::exists(target)) ok = PrivateFiles::copy(p, target) && ok;
        } else if (!QFileInfo::exists(target)) {
            ok = QFile::copy(p, target) && ok;
            // The copy gets the owner's write bit on top of the permissions it ended up with, so
            // the program can write to it later.
            QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
        }
    }
    return ok;
}

} // namespace ProgramFolder
