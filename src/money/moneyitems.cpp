/*
 * Keeps the expense and other-income items in Fy_Sr, where the kind is stored as its text, and
 * maps each kind onto the names that the on-file check, the change announcements and the money
 * records use. Adding and changing trim the name, refuse an empty one or one already held by an
 * item of the same kind, write the row and announce the lookup lists' change before committing. A
 * rename also rewrites the records that name the item and announces the rename. Deleting asks
 * deleteRefusal first, then deletes only while the row still has the id, name and kind the
 * operator saw.
 */
#include "moneyitems.h"

#include "codes.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>

namespace MoneyItems {

namespace {
// The name box's object name, given with each refusal so that the dialog can point at that box.
const QString kNameField = QStringLiteral("AdvEdit1");
} // namespace

QString kindText(Kind kind) {
    return kind == Kind::Expense ? TMoneyItemKind::mikExpenseText : TMoneyItemKind::mikIncomeText;
}

OnFileKind onFileKind(Kind kind) {
    return kind == Kind::Expense ? OnFileKind::ExpenseItem : OnFileKind::IncomeItem;
}

ListedName listedName(Kind kind) {
    return kind == Kind::Expense ? ListedName::ExpenseItem : ListedName::IncomeItem;
}

int recordKind(Kind kind) {
    return kind == Kind::Expense ? TMoneyItemKind::mikExpense : TMoneyItemKind::mikIncome;
}

std::optional<Refusal> add(const QSqlDatabase& db, Kind kind, const QString& name, const QString& remark) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return Refusal{kindText(kind) + QStringLiteral("名称不能为空！"), kNameField};
    Transaction t(db);
    // The duplicate check runs inside the transaction, so the check and the insert see the same
    // table; the kind's text scopes it, so an income item may share an expense item's name.
    if (Sql::scalar(db, QStringLiteral("select count(*) from Fy_Sr where mc=:v0 and zt=:v1"),
                    {trimmed, kindText(kind)})
            .toInt() > 0)
        return Refusal{kindText(kind) + QStringLiteral("名称已经存在，请重新输入！"), kNameField};
    Sql::exec(db, QStringLiteral("insert into Fy_Sr(mc,zt,bz) values(:v0,:v1,:v2)"),
              {trimmed, kindText(kind), remark});
    // The entry dialogs' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> modify(const QSqlDatabase& db, Kind kind, qint64 id, const QString& name,
                              const QString& remark) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return Refusal{kindText(kind) + QStringLiteral("名称不能为空！"), kNameField};
    Transaction t(db);
    // An invalid value means no row has that id: the item was deleted after the operator opened
    // it.
    const QVariant old = Sql::scalar(db, QStringLiteral("select mc from Fy_Sr where id=:v0"), {id});
    if (!old.isValid()) throw DbError(kindText(kind) + QStringLiteral("项目已经不存在！"));
    // An item of the other kind may bear the same name: each kind keeps its own.
    if (Sql::scalar(db, QStringLiteral("select count(*) from Fy_Sr where mc=:v0 and zt=:v1 and id<>:v2"),
                    {trimmed, kindText(kind), id})
            .toInt() > 0)
        return Refusal{kindText(kind) + QStringLiteral("名称已经存在，请重新输入！"), kNameField};
    Sql::exec(db, QStringLiteral("update Fy_Sr set mc=:v0,bz=:v1 where id=:v2"), {trimmed, remark, id});
    const QString oldName = old.toString();
    // Records name their item by name only: they follow it.
    if (oldName != trimmed) {
        OnFile::rewrite(db, onFileKind(kind), oldName, trimmed);
        ChangeHub::announceRename(db, listedName(kind), oldName, trimmed);
        // Documents is announced as well, because the records that showed the old name have
        // changed.
        ChangeHub::announce(db, Change::Documents);
    }
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, Kind kind, qint64 id) {
    const QVariant name = Sql::scalar(db, QStringLiteral("select mc from Fy_Sr where id=:v0"), {id});
    // An item that is already gone has nothing to refuse; remove's own delete then finds no row
    // and reports the change.
    if (!name.isValid()) return std::nullopt;
    // Only the records of its own kind name it.
    if (OnFile::named(db, onFileKind(kind), name.toString()))
        return Refusal{kindText(kind) + QStringLiteral("已经在使用，不能删除！")};
    return std::nullopt;
}

std::optional<Refusal> remove(const QSqlDatabase& db, Kind kind, qint64 id, const QString& name) {
    Transaction t(db);
    if (auto r = deleteRefusal(db, kind, id)) return r;
    // Zero rows deleted means the id is gone, or its name or kind no longer match the operator's
    // choice; for example, if another copy renamed "rent" to "Rent", the binary collation makes
    // the two names differ.
    if (Sql::execCount(db,
                       QStringLiteral("delete from Fy_Sr where id=:v0 and mc=:v1 collate binary and zt=:v2"),
                       {id, name, kindText(kind)}) == 0)
        return Refusal{SameCode::changedText()};
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<Item> load(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q = Sql::exec(db, QStringLiteral("select id,mc,bz from Fy_Sr where id=:v0"), {id});
    if (!Sql::next(q)) return std::nullopt;
    return Item{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

QStringList names(const QSqlDatabase& db, Kind kind) {
    return Sql::texts(db, QStringLiteral("select mc from Fy_Sr where zt=:v0 order by id"), {kindText(kind)});
}

Statement listStatement(Kind kind) {
    return {QStringLiteral("select id,mc,bz from Fy_Sr where zt=:v0"), {kindText(kind)}};
}

} // namespace MoneyItems
