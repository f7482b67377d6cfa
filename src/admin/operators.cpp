/*
 * Reads and writes the operators (Users) and their warehouse rows (U_Ware) through the Sql
 * helpers. save() and remove() re-check, inside one Transaction, what the dialog could only check
 * beforehand, and return a Refusal before the commit when a check fails. Each successful write
 * announces a change through ChangeHub before committing. A rename also rewrites U_Name in every
 * table listed by renamedTables(). After the commit, the logged-in operator's context follows his
 * edited name and warehouses.
 */
#include "operators.h"

#include "changes.h"
#include "onfile.h"
#include "password.h"
#include "rightstable.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// isAdmin() compares against this exactly, while check() compares it case-insensitively.
const QString kAdmin = QStringLiteral("admin");

// The warehouses must be on file as written: another copy may have renamed
// or deleted one since the dialog listed it (NotOnFile).
void writeWarehouses(const QSqlDatabase& db, const QString& name, const QStringList& chosen) {
    // Every chosen warehouse is checked before any insert, so a missing one throws before this
    // call has added a row.
    for (const QString& w : chosen)
        OnFile::requireWarehouse(db, w);
    for (const QString& w : chosen)
        Sql::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values(:v0,:v1)"), {name, w});
}
} // namespace

namespace Operators {

std::vector<Row> list(const QSqlDatabase& db) {
    std::vector<Row> rows;
    // rowid order is insertion order, which the header calls the order of Users.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select id,U_Name from Users order by rowid"));
    while (Sql::next(q))
        rows.push_back({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

Statement listStatement() {
    // rowid is exposed under the alias RowKey so that listShape() can use it as the key.
    return {QStringLiteral("select id,U_Name,rowid as RowKey from Users")};
}

ListShape listShape() {
    // Two operators of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("id")});
}

QStringList warehouses(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select W_Name from WareBasic order by id"));
}

QStringList warehousesOf(const QSqlDatabase& db, const QString& name) {
    // collate binary matches the name exactly, so a row of "Bob" is not read for "bob".
    return Sql::texts(
        db, QStringLiteral("select w_name from U_Ware where U_Name=:v0 collate binary order by id"), {name});
}

bool isAdmin(const QString& name) {
    return name == kAdmin;
}

const QStringList& renamedTables() {
    static const QStringList tables{QStringLiteral("CB_Change"), QStringLiteral("Del_StockChange"),
                                    QStringLiteral("Fy_Sr_jl"),  QStringLiteral("StockChange"),
                                    QStringLiteral("StockPD"),   QStringLiteral("T_Table"),
                                    QStringLiteral("T_Table1"),  QStringLiteral("Xj_Yh_jl"),
                                    QStringLiteral("PJ_CK"),     QStringLiteral("PJ_RK"),
                                    QStringLiteral("FcWx")};
    return tables;
}

Check check(const Draft& draft) {
    // An empty code means the draft is a new operator.
    const bool adding = draft.userId.isEmpty();
    // The administrator keeps his name.
    const QString name = isAdmin(draft.oldName) && !adding ? draft.oldName : draft.name.trimmed();
    if (name.isEmpty()) return Refusal{QStringLiteral("操作员名称不能为空！"), NameField};
    // Both entries are compared after trimming, so "abc " and "abc" count as the same password.
    if (Password::normalized(draft.password) != Password::normalized(draft.confirm))
        return Refusal{QStringLiteral("两次输入的密码不相同，请重新输入！"), PasswordField};
    // "admin" (in any letter case) belongs to the built-in operator.
    if (name.compare(kAdmin, Qt::CaseInsensitive) == 0 && !(isAdmin(draft.oldName) && !adding))
        return Refusal{QStringLiteral("该操作员名称已经存在，请重新输入！"), NameField};
    return std::nullopt;
}

Check save(TDM& dm, Draft& draft) {
    // The same checks run again here, so a save never depends on the dialog having called check().
    if (Check refused = check(draft)) return refused;
    const bool adding = draft.userId.isEmpty();
    const QString name = isAdmin(draft.oldName) && !adding ? draft.oldName : draft.name.trimmed();
    // On an edit an empty password keeps the stored one, so an edit cannot clear a password.
    const QString password = draft.password.trimmed();
    // With nothing ticked, every listed warehouse is written. For example, if the dialog lists A
    // and B and none is ticked, both get a U_Ware row.
    const QStringList chosen = draft.ticked.isEmpty() ? draft.warehouses : draft.ticked;
    const QSqlDatabase db = dm.db();
    QString newId;
    {
        Transaction t(db);
        // Another operator of the same name, in any letter case; one's own row does not count.
        const int same =
            adding
                ? Sql::scalar(
                      db, QStringLiteral("select count(*) from Users where trim(U_Name)=:v0 collate nocase"),
                      {name})
                      .toInt()
                : Sql::scalar(
                      db,
                      QStringLiteral("select count(*) from Users where trim(U_Name)=:v0 collate nocase "
                                     "and id<>:v1"),
                      {name, draft.userId})
                      .toInt();
        // trim(U_Name) makes a stored " Bob " clash with a new "bob".
        if (same > 0) return Refusal{QStringLiteral("该操作员名称已经存在，请重新输入！"), NameField};
        if (adding) {
            const std::optional<QString> id = dm.GetUsesId();
            // No free code is reported as a refusal, not an exception, and nothing has been
            // written by this point.
            if (!id) return Refusal{QStringLiteral("操作员编号01至99已全部使用，不能再添加操作员！")};
            newId = *id;
            // A new operator may do nothing until his rights are granted.
            QVariantList values{newId, name, Password::storedForm(password)};
            // One refused string is added per rights group, in groups() order, after the code,
            // name and password. The insert binds them in that order to U_Setup through U_Other.
            for (const RightsGroupInfo& g : RightsTable::groups())
                values << RightsTable::refusedString(g.group);
            Sql::exec(
                db,
                QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,"
                               "U_Other) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                values);
            writeWarehouses(db, name, chosen);
        } else {
            if (password.isEmpty()) {
                Sql::exec(db, QStringLiteral("update Users set U_Name=:v0 where id=:v1"),
                          {name, draft.userId});
            } else {
                Sql::exec(db, QStringLiteral("update Users set U_Name=:v0,U_Pass=:v1 where id=:v2"),
                          {name, Password::storedForm(password), draft.userId});
            }
            // The rows are deleted under the old name before being written under the new one, so a
            // rename moves the warehouse list with the operator.
            Sql::exec(db, QStringLiteral("delete from U_Ware where U_Name=:v0 collate binary"),
                      {draft.oldName});
            writeWarehouses(db, name, chosen);
            // The comparison is exact, so a rename that only changes letter case still rewrites
            // the copying tables.
            if (name != draft.oldName) {
                for (const QString& table : renamedTables()) {
                    Sql::exec(db,
                              QStringLiteral("update %1 set U_Name=:v0 where U_Name=:v1 collate binary")
                                  .arg(Sql::quotedIdentifier(table)),
                              {name, draft.oldName});
                }
                // Documents are announced as changed because their rows carry the operator's name.
                ChangeHub::announce(db, Change::Documents);
            }
        }
        ChangeHub::announce(db, Change::Operators);
        t.commit();
    }
    // The draft and the context change only after the commit. An exception or a refusal leaves
    // both as they were.
    if (adding) draft.userId = newId;
    OperatorContext& ctx = dm.context();
    // This compares against oldName before the next lines overwrite it.
    if (!adding && draft.oldName == ctx.OperatorName) {
        ctx.UserWarehouses = chosen;
        ctx.OperatorName = name;
    }
    // A second save of the same draft then treats the saved name as the stored one.
    draft.oldName = name;
    return std::nullopt;
}

Check checkRemove(const Row& row) {
    if (isAdmin(row.name)) return Refusal{QStringLiteral("admin为系统管理员不能删除！")};
    return std::nullopt;
}

namespace {
// The stored fields of the first operator of the row's code and name; empty
// when there is none.
QVariantMap storedOf(const QSqlDatabase& db, const Row& row) {
    QVariantMap read;
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other from "
                                 "Users where id=:v0 and U_Name=:v1 collate binary order by rowid "
                                 "limit 1"),
                  {row.id, row.name});
    if (!Sql::next(q)) return read;
    const QSqlRecord r = q.record();
    // Each column is keyed by its field name, so comparing two maps compares password and rights
    // column by column.
    for (int i = 0; i < r.count(); ++i)
        read.insert(r.fieldName(i), q.value(i));
    // The query is released before warehousesOf() runs its own statement.
    q.finish();
    read.insert(QStringLiteral("U_Ware"), warehousesOf(db, row.name));
    return read;
}
} // namespace

Row asked(const QSqlDatabase& db, const Row& row) {
    Row r = row;
    r.read = storedOf(db, row);
    return r;
}

Check remove(TDM& dm, const Row& row) {
    if (Check refused = checkRemove(row)) return refused;
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    // The comparison runs inside the transaction, so what is compared is what gets deleted. An
    // empty row.read skips the comparison.
    if (!row.read.isEmpty() && storedOf(db, row) != row.read) return Refusal{SameCode::changedText()};
    // Renamed or deleted by another copy since it was chosen: its name may
    // belong to another operator now, whose list must stay.
    if (Sql::execCount(db, QStringLiteral("delete from Users where id=:v0 and U_Name=:v1 collate binary"),
                       {row.id, row.name}) == 0)
        return Refusal{SameCode::changedText()};
    // Warehouse rows go only after the Users delete matched, so another operator's list that now
    // has this name is untouched.
    Sql::exec(db, QStringLiteral("delete from U_Ware where U_Name=:v0 collate binary"), {row.name});
    ChangeHub::announce(db, Change::Operators);
    t.commit();
    return std::nullopt;
}

Check checkRightsEditable(const Row& row) {
    if (isAdmin(row.name)) return Refusal{QStringLiteral("admin为系统管理员，已有所有权限，不能再授权了！")};
    return std::nullopt;
}

std::array<QString, 6> rightsOf(const QSqlDatabase& db, const QString& id) {
    std::array<QString, 6> rights;
    // When several rows share a code, only the first by rowid is read, while saveRights() updates
    // every row of that code.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other from Users "
                                           "where id=:v0 order by rowid limit 1"),
                            {id});
    // No row leaves all six strings empty.
    if (Sql::next(q))
        for (int g = 0; g < 6; ++g)
            rights[static_cast<std::size_t>(g)] = q.value(g).toString();
    return rights;
}

void saveRights(const QSqlDatabase& db, const QString& id, const std::array<QString, 6>& rights) {
    Sql::exec(db,
              QStringLiteral("update Users set U_Setup=:v0,U_Purchase=:v1,U_Sale=:v2,U_Kc=:v3,U_Money=:v4,"
                             "U_Other=:v5 where id=:v6"),
              {rights[0], rights[1], rights[2], rights[3], rights[4], rights[5], id});
    // No transaction is opened here; the announcement and update share whatever the caller holds.
    ChangeHub::announce(db, Change::Operators);
}

} // namespace Operators
