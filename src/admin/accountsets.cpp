/*
 * Keeps the registry of account sets (the DB table) and their database files. create copies the
 * template to a new .mdb, writes the first parameters and registers it; saveRow renames a set and
 * can make it the only default; remove deletes its registry rows and its file. Paths are stored
 * relative to the program folder where possible and compared through canonical spellings. Input
 * the user can correct is refused with a Refusal naming the field, while file and database
 * failures throw DbError.
 */
#include "accountsets.h"

#include "accountsetfiles.h"
#include "codes.h"
#include "privatefiles.h"
#include "programfolder.h"
#include "sql.h"
#include "tdm.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountSets {

namespace {

// The file a registry path names, as one spelling: links and "." resolved
// where the file exists.
QString canonical(const QString& registryPath) {
    // For a missing file canonicalFilePath is empty and the resolved path is used as written, so
    // two spellings of a missing file compare as different.
    const QString file = AccountSetRegistry::resolvePath(registryPath);
    const QString real = QFileInfo(file).canonicalFilePath();
    return real.isEmpty() ? file : real;
}

// Removes the file it was given unless released: a set whose creation stops
// halfway leaves no file behind.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(QString file) : file_(std::move(file)) {}
    ~RemoveUnlessKept() {
        // The file is removed whenever the guard goes out of scope without keep, including by an
        // exception.
        if (!kept_) QFile::remove(file_);
    }
    void keep() { kept_ = true; }

private:
    QString file_;
    bool kept_ = false;
};

} // namespace

// Refuses a name that is blank after trimming or that holds '/', '\\', "..", control, format or
// line or paragraph separator characters. For example, "a..b" is refused and "账套1" passes. field
// tells the caller which input the refusal concerns.
Check checkName(const QString& name, const QString& label, const QString& field) {
    if (name.trimmed().isEmpty()) return Refusal{label + QStringLiteral("不能为空！"), field};
    bool control = false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            control = true;
    if (control || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return Refusal{label + QStringLiteral("不能包含“/”、“\\”、“..”或控制字符，请重新输入！"), field};
    return std::nullopt;
}

QString defaultFolder() {
    return ProgramFolder::file(QStringLiteral("data"));
}

// Backslashes become slashes and trailing slashes are dropped, though a lone "/" is kept. For
// example, folder "C:\data\" with database name " shop " gives "C:/data/shop.mdb".
QString fileOf(const NewSet& set) {
    QString folder = set.folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + set.databaseName.trimmed() + QStringLiteral(".mdb");
}

QString registryPath(const QString& file) {
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString home = QDir::cleanPath(ProgramFolder::path());
    const QString relative = QDir(home).relativeFilePath(absolute);
    if (!relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative)) return relative;
    return absolute;
}

bool samePath(const QString& a, const QString& b) {
    // An empty path matches nothing, not even another empty one.
    if (a.isEmpty() || b.isEmpty()) return false;
    return canonical(a) == canonical(b);
}

Statement listStatement() {
    return {QStringLiteral("select * from DB")};
}

ListShape listShape() {
    return ListShape::keyed(QStringLiteral("id"));
}

// The order matters: both names are checked, then the file must not exist, then the template must.
// Only after the copy does the guard take over, so a failed copy never removes a file that someone
// else created.
Check create(AccountSetRegistry& registry, const NewSet& set, RegistryRow* created) {
    if (auto r = checkName(set.name, QStringLiteral("账套名称"), SetNameField)) return r;
    if (auto r = checkName(set.databaseName, QStringLiteral("数据库名称"), DatabaseNameField)) return r;
    const QString file = fileOf(set);
    if (QFileInfo::exists(file))
        return Refusal{QStringLiteral("数据库文件“%1”已经存在，请换一个数据库名称！")
                           .arg(QDir::toNativeSeparators(file)),
                       DatabaseNameField};

    const QString templateFile = AccountSetFiles::templateFile();
    if (!QFileInfo::exists(templateFile))
        throw DbError(QStringLiteral("账套模板文件不存在：") + QDir::toNativeSeparators(templateFile));
    // The copy is owner-only from the moment it exists and is never made
    // over a file that appeared in the meantime.
    if (!PrivateFiles::copy(templateFile, file)) {
        // If the copy failed because the file now exists, the user gets the same refusal as before
        // rather than an error.
        if (QFileInfo::exists(file))
            return Refusal{QStringLiteral("数据库文件“%1”已经存在，请换一个数据库名称！")
                               .arg(QDir::toNativeSeparators(file)),
                           DatabaseNameField};
        throw DbError(QStringLiteral("无法创建数据库文件：") + QDir::toNativeSeparators(file));
    }
    RemoveUnlessKept cleanup(file);

    // If writeFirst or registry.add throws, cleanup removes the new file.
    Sql::withFile(file,
                  [&](const QSqlDatabase& db) { AccountParameters::writeFirst(db, set.plate, set.values); });

    RegistryRow row;
    row.DB_Name = set.name;
    row.DB_Path = registryPath(file);
    row.rq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    row.zt = set.isDefault ? asrDefault : asrOther;
    row.id = registry.add(row.DB_Name, row.DB_Path, row.rq, set.isDefault);
    // The file is kept only once the registry row exists.
    cleanup.keep();
    if (created) *created = row;
    return std::nullopt;
}

Check saveRow(AccountSetRegistry& registry, int id, const QString& name, bool isDefault) {
    if (auto r = checkName(name, QStringLiteral("账套名称"), SetNameField)) return r;
    const QSqlDatabase db = registry.db();
    Transaction t(db);
    // Clearing every row first, in the same transaction, leaves exactly one default.
    if (isDefault) Sql::exec(db, QStringLiteral("update DB set ZT=:v0"), {asrOther});
    const int changed = Sql::execCount(db, QStringLiteral("update DB set DB_Name=:v0,ZT=:v1 where id=:v2"),
                                       {name, isDefault ? asrDefault : asrOther, id});
    // A row removed meanwhile changes nothing; the throw leaves the transaction uncommitted.
    if (changed != 1) throw DbError(QStringLiteral("该账套已不在账套列表中。"));
    t.commit();
    return std::nullopt;
}

// Checked in this order: an empty list, the last remaining set, then the set open now.
Check checkRemove(const std::vector<RegistryRow>& rows, const RegistryRow& row, const QString& openPath) {
    if (rows.empty()) return Refusal{QStringLiteral("没有账套可以删除！")};
    if (rows.size() == 1) return Refusal{QStringLiteral("剩余最后一部账套，不能被删除！")};
    if (samePath(row.DB_Path, openPath)) return Refusal{QStringLiteral("该账套正在使用，不能被删除！")};
    return std::nullopt;
}

Check remove(AccountSetRegistry& registry, const RegistryRow& row, const QString& openPath) {
    const std::vector<RegistryRow> rows = registry.rows();
    if (auto r = checkRemove(rows, row, openPath)) return r;
    const QSqlDatabase db = registry.db();
    Transaction t(db);
    // Every row that names the same file goes with it, however its path is written.
    for (const RegistryRow& other : rows)
        if (other.id == row.id || samePath(other.DB_Path, row.DB_Path))
            Sql::exec(db, QStringLiteral("delete from DB where id=:v0"), {other.id});
    const QString file = AccountSetRegistry::resolvePath(row.DB_Path);
    // A missing file is not an error. If the file cannot be deleted, the refusal returns before
    // commit, so the registry deletes are not committed.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        return Refusal{
            QStringLiteral("无法删除账套文件“%1”，账套没有删除。").arg(QDir::toNativeSeparators(file))};
    t.commit();
    return std::nullopt;
}

void reconnect(TDM& dm) {
    // Reconnects to the set the context names, by its path and name.
    const QString path = dm.context().CurrentDBPath;
    const QString name = dm.context().CurrentDBName;
    dm.connectTo(path, name);
}

} // namespace AccountSets
