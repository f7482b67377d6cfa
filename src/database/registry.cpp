/*
 * Keeps the account-set registry, a SQLite file whose table DB lists the account sets, on a Qt
 * connection of its own per instance. The constructor opens the file and the destructor closes
 * that connection; every row method works through db(). createFile() builds a new file on a
 * short-lived connection and closes it again, so the file is then opened with the constructor.
 * resolvePath() turns a stored DB_Path into the file it names.
 */
#include "registry.h"

#include "codes.h"
#include "privatefiles.h"
#include "programfolder.h"
#include "schema.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <atomic>

namespace {
// Each call gives a name not given before in this process (registry-1, registry-2, …), even across
// threads, so two registries, or a createFile() beside one, never share a Qt connection.
QString nextConnectionName() {
    static std::atomic<int> n{0};
    return QStringLiteral("registry-%1").arg(++n);
}

// Columns are read by position: the select must list id, DB_Name, rq, DB_Path, zt in that order.
std::vector<RegistryRow> readRows(const QSqlDatabase& db, const QString& sql) {
    std::vector<RegistryRow> out;
    QSqlQuery q = Sql::exec(db, sql);
    while (Sql::next(q)) {
        RegistryRow r;
        r.id = q.value(0).toInt();
        r.DB_Name = q.value(1).toString();
        r.rq = q.value(2).toString();
        r.DB_Path = q.value(3).toString();
        r.zt = q.value(4).toInt();
        out.push_back(r);
    }
    return out;
}
} // namespace

QString AccountSetRegistry::defaultFile() {
    return ProgramFolder::file(QStringLiteral("data/basicDB.mdb"));
}

AccountSetRegistry::AccountSetRegistry(const QString& file) : file_(file), connection_(nextConnectionName()) {
    QSqlDatabase db = Sql::openFile(connection_, file_);
    if (!Sql::tableExists(db, QStringLiteral("DB"))) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here first.
        Sql::closeConnection(connection_);
        throw DbError(QStringLiteral("账套登记表 DB 不存在：") + file_);
    }
}

AccountSetRegistry::~AccountSetRegistry() {
    Sql::closeConnection(connection_);
}

void AccountSetRegistry::createFile(const QString& file) {
    // An existing file is never overwritten.
    if (QFileInfo::exists(file)) throw DbError(QStringLiteral("文件已经存在：") + file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // It names every account set: owner-only from the moment it exists.
    if (!PrivateFiles::createEmpty(file)) throw DbError(QStringLiteral("无法创建文件：") + file);
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            // The handle is let go before removeDatabase(), which expects no copy of the
            // connection to remain; the half-made file is removed so that a later call does not
            // find it existing.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(file);
            throw DbError(QStringLiteral("无法创建文件：") + file);
        }
        try {
            Schema::createRegistry(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(file);
            throw;
        }
        db.close();
    }
    // The block above has ended, so no handle to the connection is left when it is removed.
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase AccountSetRegistry::db() const {
    // With false the connection is returned as it is, never reopened.
    return QSqlDatabase::database(connection_, false);
}

std::vector<RegistryRow> AccountSetRegistry::rows() const {
    return readRows(db(), QStringLiteral("select id, DB_Name, rq, DB_Path, zt from DB order by id"));
}

std::vector<RegistryRow> AccountSetRegistry::defaultRows() const {
    return readRows(db(),
                    QStringLiteral("select id, DB_Name, rq, DB_Path, zt from DB where zt=1 order by id"));
}

void AccountSetRegistry::markDefault(int id) {
    Transaction t(db());
    // Every other row is cleared first; an id not in DB leaves every row not default.
    Sql::exec(db(), QStringLiteral("update DB set zt=:v0 where id<>:v1"), {asrOther, id});
    Sql::exec(db(), QStringLiteral("update DB set zt=:v0 where id=:v1"), {asrDefault, id});
    t.commit();
}

int AccountSetRegistry::add(const QString& name, const QString& path, const QString& rq, bool isDefault) {
    Transaction t(db());
    // Inside the insert's transaction, so a failed insert leaves the old default marked.
    if (isDefault) Sql::exec(db(), QStringLiteral("update DB set zt=:v0"), {asrOther});
    QSqlQuery q =
        Sql::exec(db(), QStringLiteral("insert into DB(DB_Name,DB_Path,rq,zt) values(:v0,:v1,:v2,:v3)"),
                  {name, path, rq, isDefault ? asrDefault : asrOther});
    int id = q.lastInsertId().toInt();
    t.commit();
    return id;
}

void AccountSetRegistry::removeByPath(const QString& path) {
    // Matches the stored text exactly: the same file written another way (backslashes, relative)
    // is not deleted.
    Sql::exec(db(), QStringLiteral("delete from DB where DB_Path=:v0"), {path});
}

QString AccountSetRegistry::resolvePath(const QString& dbPath) {
    QString p = dbPath;
    // Example: "data\x.mdb" becomes "data/x.mdb", is not absolute, and is read against the program
    // folder; cleanPath also folds any ".." away.
    p.replace('\\', '/');
    if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p);
    return QDir::cleanPath(ProgramFolder::file(p));
}
