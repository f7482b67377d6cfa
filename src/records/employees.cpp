/*
 * Employee records in PersonnelBasic: field checks, add, modify, load and delete, plus the SQL the
 * list and picker run. Each write opens a Transaction, makes its checks and statements, announces
 * the change through ChangeHub and commits last, so a refusal is returned before any commit. A
 * code may repeat, so rows are addressed by rowid, and load and modify both take the code's lowest
 * rowid. A rename reaches the stored copies of the name through OnFile only when no other employee
 * still bears the old name.
 */
#include "employees.h"

#include "changes.h"
#include "masterrecords.h"
#include "onfile.h"
#include "pinyin.h"
#include "sql.h"

#include <QSqlQuery>

namespace Employees {

namespace {

// Shared by deleteRefusal and, through it, by remove.
const QString kInUse = QStringLiteral("该员工已经发生过业务，不能删除！");

// RowKey follows the listColumns, so it is column 8 of every list and picker row, after
// Personnel_BZ at 7.
QString selectList() {
    return QStringLiteral("select ") + listColumns().join(QLatin1Char(',')) +
           QStringLiteral(",rowid as RowKey from PersonnelBasic");
}

// Placeholders are numbered from the current size of params, so the condition can follow earlier
// ones. With :v0 already used for Personnel_Stop, it appends three copies of the pattern as :v1,
// :v2 and :v3.
QString searchCondition(const QString& pattern, QVariantList& params) {
    const int n = params.size();
    params << pattern << pattern << pattern;
    return QStringLiteral(
               "(Personnel_id like :v%1 or Personnel_Name like :v%2 or Personnel_NameShort like :v%3)")
        .arg(n)
        .arg(n + 1)
        .arg(n + 2);
}

} // namespace

QString nextCode(const QSqlDatabase& db) {
    return MasterRecords::nextCode(db, QStringLiteral("PersonnelBasic"), QStringLiteral("Personnel_id"));
}

// Code is checked before name. Each refusal carries the column of the field at fault.
std::optional<Refusal> checkFields(const EmployeeRecord& e) {
    if (e.Personnel_id.trimmed().isEmpty())
        return Refusal{QStringLiteral("员工编号不能为空，请重新输入！"), QStringLiteral("Personnel_id")};
    if (e.Personnel_Name.trimmed().isEmpty())
        return Refusal{QStringLiteral("员工姓名不能为空，请重新输入！"), QStringLiteral("Personnel_Name")};
    return std::nullopt;
}

std::optional<Refusal> add(const QSqlDatabase& db, const EmployeeRecord& e) {
    if (auto refusal = checkFields(e)) return refusal;
    const QString code = e.Personnel_id.trimmed();
    const QString name = e.Personnel_Name.trimmed();
    Transaction t(db);
    // The code is counted inside the transaction, so the test and the insert are made under one
    // transaction. The trimmed code is compared, as it is the one stored.
    if (Sql::scalar(db, QStringLiteral("select count(*) from PersonnelBasic where Personnel_id=:v0"), {code})
            .toInt() > 0)
        return Refusal{QStringLiteral("该员工编号已经存在，请重新输入！"), QStringLiteral("Personnel_id")};
    // Code and name go in trimmed, the flags as 1 or 0, and the short code is built from the
    // trimmed name.
    Sql::exec(db,
              QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_NameShort,"
                             "Personnel_Section,Personnel_Stop,Personnel_Repair,Personnel_Group,Personnel_BZ,"
                             "Personnel_Tc,Personnel_Tc_Je) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)"),
              {code, name, pinyinShortCode(name), e.Personnel_Section, e.Personnel_Stop ? 1 : 0,
               e.Personnel_Repair ? 1 : 0, e.Personnel_Group, e.Personnel_BZ, e.Personnel_Tc,
               e.Personnel_Tc_Je.toVariant()});
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

// The name fills both %2 places, once as the other employee's name and once as the shared name.
QString sharedNameText(const QString& otherCode, const QString& name) {
    return QStringLiteral("员工“%1”也叫“%2”：只修改了本员工的姓名，单据和提成设置仍记在两人同用的“%2”名下。")
        .arg(otherCode, name);
}

std::optional<Refusal> modify(const QSqlDatabase& db, const EmployeeRecord& e, QString* notice) {
    if (auto refusal = checkFields(e)) return refusal;
    const QString code = e.Personnel_id.trimmed();
    const QString name = e.Personnel_Name.trimmed();
    Transaction t(db);
    // The code's first record, the one the editor loaded: of a repeated code
    // (a set edited elsewhere) the others keep their own fields.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select rowid,Personnel_Name from PersonnelBasic where "
                                           "Personnel_id=:v0 order by rowid limit 1"),
                            {code});
    // A vanished employee throws rather than refusing, so the screen shows it as a save failure.
    if (!Sql::next(q)) throw DbError(QStringLiteral("该员工已经不存在！"));
    const qint64 row = q.value(0).toLongLong();
    const QString oldName = q.value(1).toString();
    // The select is released before the update runs on the same connection.
    q.finish();
    Sql::exec(
        db,
        QStringLiteral("update PersonnelBasic set Personnel_Name=:v0,Personnel_NameShort=:v1,"
                       "Personnel_Section=:v2,Personnel_Stop=:v3,Personnel_Repair=:v4,Personnel_Group=:v5,"
                       "Personnel_BZ=:v6,Personnel_Tc=:v7,Personnel_Tc_Je=:v8 where rowid=:v9"),
        {name, pinyinShortCode(name), e.Personnel_Section, e.Personnel_Stop ? 1 : 0,
         e.Personnel_Repair ? 1 : 0, e.Personnel_Group, e.Personnel_BZ, e.Personnel_Tc,
         e.Personnel_Tc_Je.toVariant(), row});
    // A plain QString comparison, so a change of letter case alone, such as "li" to "Li", counts
    // as a rename.
    if (name != oldName) {
        // The rows name him by name alone: where another employee bears it
        // too, they are his as much as the other's, and stay under it.
        const QVariant namesake = Sql::scalar(
            db,
            QStringLiteral("select Personnel_id from PersonnelBasic where Personnel_Name=:v0 collate "
                           "binary and rowid<>:v1 order by rowid limit 1"),
            {oldName, row});
        // A valid value means another row still holds the old name exactly (collate binary, like
        // the comparison above). Then only the notice is set, and the copies keep the old name.
        if (namesake.isValid()) {
            if (notice) *notice = sharedNameText(namesake.toString(), oldName);
        } else {
            // The copies are rewritten first, then lists that chose the old name hear of the
            // rename, then open documents are told to reload.
            OnFile::rewrite(db, OnFileKind::Employee, oldName, name);
            ChangeHub::announceRename(db, ListedName::Employee, oldName, name);
            ChangeHub::announce(db, Change::Documents);
        }
    }
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

// The value indexes follow the listColumns order. The commission fields are not among them, so a
// second query reads them from the same first row. If that query finds nothing, they keep their
// defaults.
std::optional<EmployeeRecord> load(const QSqlDatabase& db, const QString& code) {
    QSqlQuery q =
        Sql::exec(db, selectList() + QStringLiteral(" where Personnel_id=:v0 order by rowid limit 1"),
                  {code.trimmed()});
    if (!Sql::next(q)) return std::nullopt;
    EmployeeRecord e;
    e.Personnel_id = q.value(0).toString();
    e.Personnel_Name = q.value(1).toString();
    e.Personnel_NameShort = q.value(2).toString();
    e.Personnel_Section = q.value(3).toString();
    e.Personnel_Stop = q.value(4).toInt() != 0;
    e.Personnel_Repair = q.value(5).toInt() != 0;
    e.Personnel_Group = q.value(6).toString();
    e.Personnel_BZ = q.value(7).toString();
    // The commission of a mechanic's labour lines.
    QSqlQuery tc = Sql::exec(db,
                             QStringLiteral("select Personnel_Tc,Personnel_Tc_Je from PersonnelBasic "
                                            "where Personnel_id=:v0 order by rowid limit 1"),
                             {code.trimmed()});
    if (Sql::next(tc)) {
        e.Personnel_Tc = tc.value(0).toInt();
        e.Personnel_Tc_Je = Currency::fromVariant(tc.value(1));
    }
    return e;
}

namespace {
// The stored name of the employee of row `row`, nullopt when none.
std::optional<QString> storedName(const QSqlDatabase& db, qint64 row) {
    const QVariant v =
        Sql::scalar(db, QStringLiteral("select Personnel_Name from PersonnelBasic where rowid=:v0"), {row});
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}
} // namespace

// A rowid that no longer exists gives no refusal. Use is judged by name, so a namesake's documents
// also block the deletion.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row) {
    const std::optional<QString> name = storedName(db, row);
    if (!name) return std::nullopt;
    if (OnFile::named(db, OnFileKind::Employee, *name)) return Refusal{kInUse, {}};
    return std::nullopt;
}

// The row is checked against what the list read, then the use check runs again, both inside the
// transaction. Only that rowid is deleted, so another record of the same code stays.
std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen) {
    Transaction t(db);
    const SameCode::Standing employee =
        SameCode::standing(db, QStringLiteral("PersonnelBasic"), QStringLiteral("Personnel_id"),
                           QStringLiteral("Personnel_Name"), chosen, listColumns());
    if (!employee.onFile) return Refusal{SameCode::changedText()};
    if (auto refusal = deleteRefusal(db, chosen.row)) return refusal;
    Sql::exec(db, QStringLiteral("delete from PersonnelBasic where rowid=:v0"), {chosen.row});
    // His own settings go with him, unless another employee bears his name.
    OnFile::removeOwn(db, OnFileKind::Employee, chosen.name);
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

// No order by, so the names come back in the order the database returns them.
QStringList activeNames(const QSqlDatabase& db) {
    return Sql::texts(
        db, QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_Stop=:v0"), {0});
}

QStringList names(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select Personnel_Name from PersonnelBasic"));
}

// load's indexes, selectList and SameCode::standing all depend on this order.
const QStringList& listColumns() {
    static const QStringList columns{"Personnel_id",      "Personnel_Name", "Personnel_NameShort",
                                     "Personnel_Section", "Personnel_Stop", "Personnel_Repair",
                                     "Personnel_Group",   "Personnel_BZ"};
    return columns;
}

ListShape listShape() {
    // Two employees of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("Personnel_id")});
}

Statement listStatement(const QString& text, bool showDisabled) {
    // The <> test leaves out rows whose code is empty or NULL.
    Statement s{selectList() + QStringLiteral(" where Personnel_id<>''")};
    if (!showDisabled) {
        s.sql += QStringLiteral(" and Personnel_Stop=:v0");
        s.params << 0;
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        s.sql += QStringLiteral(" and ") +
                 searchCondition(QLatin1Char('%') + trimmed + QLatin1Char('%'), s.params);
    return s;
}

// Unlike listStatement, the untrimmed text goes into the pattern: "  ab" searches "%  ab%". Blanks
// alone add no condition. The search placeholders start at :v1, after the Stop value.
Statement pickerStatement(const QString& text) {
    Statement s{selectList() + QStringLiteral(" where Personnel_Stop=:v0"), {0}};
    if (!text.trimmed().isEmpty())
        s.sql +=
            QStringLiteral(" and ") + searchCondition(QLatin1Char('%') + text + QLatin1Char('%'), s.params);
    return s;
}

} // namespace Employees
