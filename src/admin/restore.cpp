#include "restore.h"

#include "partialfile.h"
#include "registry.h"
#include "sql.h"
#include "sqlitefile.h"
#include "storageerror.h"
#include "tdm.h"
#include "upgrade.h"
#include "zipx.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace Restore {

namespace {
QString shown(const QString& file) {
    return QDir::toNativeSeparators(file);
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Why the backup `chosen` is refused, in Chinese: the check's own finding
// (a missing table, an empty file) as it is; the engine's words (a damaged
// page, not a database at all, in English) go to the log, and a fault that
// is not the file's content (locked, unreadable disk) is said as every such
// fault is.
QString refusedBackup(const QString& chosen, const QString& problem) {
    const QString refused = QStringLiteral("“%1”不是有效的账套备份文件：").arg(shown(chosen));
    const bool engines =
        std::all_of(problem.cbegin(), problem.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!engines) return refused + problem;
    switch (storageFault(problem)) {
    case StorageFault::None:
    case StorageFault::Damaged:
        qWarning("backup %s: %s", qUtf8Printable(shown(chosen)), qUtf8Printable(problem));
        return refused + QStringLiteral("文件已损坏，或者不是账套的数据文件。");
    default:
        return storageErrorMessage(problem, chosen);
    }
}

// Replaces the content of `setFile`, which no connection of this program
// holds, with the backup `chosen` (checked by checkChoice), and brings it to
// this program's schema. Returns the safety copy.
QString restoreFile(const QString& setFile, const QString& chosen, Progress& progress, const QDateTime& now) {
    const std::lock_guard lock(Backup::fileWork());
    // Expanded beside the set, where the room for the set is, into a partial
    // file of its own: removed when done, swept when the restore was killed.
    PartialFile expanded(setFile);
    QString candidate = chosen;
    if (chosen.endsWith(QStringLiteral(".zipx"), Qt::CaseInsensitive)) {
        if (!expanded.create())
            throw DbError(QStringLiteral("无法创建临时文件：") + shown(QFileInfo(setFile).absolutePath()));
        try {
            Zipx::expand(chosen, expanded.path(), &progress);
        } catch (const Zipx::Error& e) {
            // A write into the hidden partial file: said of the files the user
            // knows, in Chinese; the system's words go to the log.
            if (!e.message().contains(shown(expanded.path()))) throw;
            qWarning("expanding %s: %s", qUtf8Printable(chosen), qUtf8Printable(e.message()));
            throw DbError(
                QStringLiteral("备份文件“%1”在账套所在的文件夹“%2”中展开时写入失败（磁盘空间可能不足，"
                               "或没有写入的权限），账套未改变。")
                    .arg(shown(chosen), shown(QFileInfo(setFile).absolutePath())));
        }
        candidate = expanded.path();
    }
    const QString problem =
        SqliteFile::check(candidate, {QStringLiteral("Sys_Setup"), QStringLiteral("Data_ver")});
    if (!problem.isEmpty()) throw DbError(refusedBackup(chosen, problem));

    const QString safety = Backup::safetyCopyFile(setFile, QStringLiteral("恢复前"), now);
    bool unreadable = false;
    try {
        SqliteFile::copy(setFile, safety, &progress);
    } catch (const DbError& e) {
        // A file whose first page SQLite cannot read: no program can be
        // working in it, and SQLite can neither copy nor write it.
        if (storageFault(e.message()) != StorageFault::Damaged) throw;
        unreadable = true;
    }
    if (unreadable) {
        SqliteFile::copy(candidate, setFile, &progress, safety);
    } else {
        // Written through SQLite, in one transaction: another program that
        // has the set open sees the restored data.
        SqliteFile::replace(candidate, setFile, &progress);
    }

    progress.report(QStringLiteral("正在升级数据库…"), 0, 0);
    Sql::withFile(setFile, upgradeAtLogin);
    return safety;
}

// Restores the set of the registry's `path` from `typed` and connects `dm`
// to it, with the log row.
Result restoreAndConnect(TDM& dm, const QString& path, const QString& name, const QString& typed,
                         const Backup::Runner& run, const QDateTime& now) {
    const QString chosen = typed.trimmed();
    const QString setFile = QFileInfo(AccountSetRegistry::resolvePath(path)).absoluteFilePath();
    if (const Check refusal = checkChoice(chosen, setFile)) throw DbError(refusal->text);
    Result result;
    dm.disconnect();
    run([&](Progress& progress) { result.safetyCopy = restoreFile(setFile, chosen, progress, now); });
    dm.connectTo(path, name);
    dm.WriteLog(QStringLiteral("恢复数据库。") + typed);
    return result;
}
} // namespace

Check checkChoice(const QString& typed, const QString& openSetFile) {
    const QString file = typed.trimmed();
    if (file.isEmpty()) return Refusal{QStringLiteral("请选择恢复的文件！"), QStringLiteral("AdvEdit1")};
    if (!QFileInfo(file).isFile())
        return Refusal{QStringLiteral("文件不存在：") + shown(file), QStringLiteral("AdvEdit1")};
    if (sameFile(file, openSetFile))
        return Refusal{QStringLiteral("所选文件是当前打开的账套本身，请选择一个备份文件！"),
                       QStringLiteral("AdvEdit1")};
    return std::nullopt;
}

Result restoreOpenSet(TDM& dm, const QString& typed, const Backup::Runner& run, const QDateTime& now) {
    const QString setFile = QFileInfo(dm.db().databaseName()).absoluteFilePath();
    if (const Check refusal = checkChoice(typed.trimmed(), setFile)) throw DbError(refusal->text);
    const QString path = dm.context().CurrentDBPath;
    const QString name = dm.context().CurrentDBName;
    try {
        return restoreAndConnect(dm, path, name, typed, run, now);
    } catch (...) {
        // The set is as it was (or restored but not yet upgraded): open it again.
        try {
            if (!dm.isConnected()) dm.connectTo(path, name);
        } catch (const DbError&) {
        }
        throw;
    }
}

Result restoreUnopenedSet(TDM& dm, const QString& path, const QString& name, const QString& typed,
                          const Backup::Runner& run, const QDateTime& now) {
    return restoreAndConnect(dm, path, name, typed, run, now);
}

} // namespace Restore
