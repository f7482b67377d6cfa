/*
 * Creates the data folder's files. writeTemplate builds a fresh SQLite template through a
 * temporary ".new" file under its own named connection. layOut writes that template, then copies
 * it to the account set and creates the registry only where those files are missing.
 */
#include "accountsetfiles.h"

#include "indexes.h"
#include "privatefiles.h"
#include "programfolder.h"
#include "registry.h"
#include "schema.h"
#include "sql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountSetFiles {

QString templateFile() {
    return ProgramFolder::file(QStringLiteral("data/Car_DB.mdb"));
}
QString fallbackSetFile() {
    return ProgramFolder::file(QStringLiteral("data/test.mdb"));
}

void writeTemplate(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Building in a side file first means a failed schema build never leaves a half-written
    // template at the real path. Any stale side file is removed before starting.
    const QString tmp = file + QStringLiteral(".new");
    QFile::remove(tmp);
    const QString name = QStringLiteral("template-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(tmp);
        if (!db.open()) {
            // The handle is released before removeDatabase, which expects no QSqlDatabase to still
            // refer to the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("无法创建文件：") + tmp);
        }
        try {
            Transaction t(db);
            Schema::createTemplate(db);
            ensureIndexes(db);
            t.commit();
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(tmp);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::rename does not overwrite, so the old template is removed first; if the rename still
    // fails, a DbError is thrown.
    QFile::remove(file);
    if (!QFile::rename(tmp, file)) throw DbError(QStringLiteral("无法写入文件：") + file);
}

void layOut(const QString& programFolder) {
    const QString data = programFolder + QStringLiteral("/data");
    QDir().mkpath(data);
    writeTemplate(data + QStringLiteral("/Car_DB.mdb"));
    const QString set = data + QStringLiteral("/test.mdb");
    // The template holds no business; the set made from it and the registry
    // are owner-only from the moment they exist.
    if (!QFileInfo::exists(set)) PrivateFiles::copy(data + QStringLiteral("/Car_DB.mdb"), set);
    const QString registry = data + QStringLiteral("/basicDB.mdb");
    if (!QFileInfo::exists(registry)) {
        AccountSetRegistry::createFile(registry);
        AccountSetRegistry r(registry);
        // A relative path keeps the folder movable; it is read against the program folder.
        r.add(QStringLiteral("默认账套"), QStringLiteral("data/test.mdb"),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), true);
    }
}

} // namespace AccountSetFiles
