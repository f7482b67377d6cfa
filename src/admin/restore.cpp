#include "restore.h"

#include "sql.h"
#include "sqlitefile.h"
#include "tdm.h"
#include "upgrade.h"
#include "zipx.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

namespace Restore {

namespace {
QString shown(const QString& file) {
    return QDir::toNativeSeparators(file);
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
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
    const QString chosen = typed.trimmed();
    const QString setFile = QFileInfo(dm.db().databaseName()).absoluteFilePath();
    if (const Check refusal = checkChoice(chosen, setFile)) throw DbError(refusal->text);
    const QString path = dm.context().CurrentDBPath;
    const QString name = dm.context().CurrentDBName;

    Result result;
    dm.disconnect();
    try {
        run([&](Progress& progress) {
            const std::lock_guard lock(Backup::fileWork());
            // Expanded beside the set, where the room for the set is.
            QTemporaryFile expanded(QFileInfo(setFile).absolutePath() +
                                    QStringLiteral("/.restore-XXXXXX.Dat"));
            QString candidate = chosen;
            if (chosen.endsWith(QStringLiteral(".zipx"), Qt::CaseInsensitive)) {
                if (!expanded.open())
                    throw DbError(QStringLiteral("无法创建临时文件：") + shown(expanded.fileTemplate()));
                expanded.close();
                Zipx::expand(chosen, expanded.fileName(), &progress);
                candidate = expanded.fileName();
            }
            const QString problem =
                SqliteFile::check(candidate, {QStringLiteral("Sys_Setup"), QStringLiteral("Data_ver")});
            if (!problem.isEmpty())
                throw DbError(QStringLiteral("“%1”不是有效的账套备份文件：%2").arg(shown(chosen), problem));

            result.safetyCopy = Backup::safetyCopyFile(setFile, QStringLiteral("恢复前"), now);
            SqliteFile::copy(setFile, result.safetyCopy, &progress);
            SqliteFile::replace(candidate, setFile, &progress);

            progress.report(QStringLiteral("正在升级数据库…"), 0, 0);
            const QString connection =
                QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128);
            try {
                const QSqlDatabase db = Sql::openFile(connection, setFile);
                upgradeAtLogin(db);
            } catch (...) {
                Sql::closeConnection(connection);
                throw;
            }
            Sql::closeConnection(connection);
        });
    } catch (...) {
        // The set is as it was (or restored but not yet upgraded): open it again.
        try {
            dm.connectTo(path, name);
        } catch (const DbError&) {
        }
        throw;
    }
    dm.connectTo(path, name);
    dm.WriteLog(QStringLiteral("恢复数据库。") + typed);
    return result;
}

} // namespace Restore
