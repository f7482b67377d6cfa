#include "warehouses.h"

#include "changes.h"
#include "masterrecords.h"
#include "onfile.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

namespace Warehouses {

namespace {

const MasterRecords::NamedTable kNames{QStringLiteral("WareBasic"), QStringLiteral("W_Name"),
                                       QStringLiteral("仓库名称不能为空！"),
                                       QStringLiteral("该仓库名称已经存在，请重新输入！")};
const QString kInUse = QStringLiteral("该仓库已经在使用，不能删除！");

bool idTaken(const QSqlDatabase& db, const QString& id) {
    return Sql::scalar(db, QStringLiteral("select count(*) from WareBasic where id=:v0"), {id}).toInt() > 0;
}

} // namespace

QString onlyWarehouseText(const QString& operatorName) {
    return QStringLiteral("操作员“%1”只能使用该仓库，不能删除！").arg(operatorName);
}

QString freeId(const QSqlDatabase& db, const QTime& now) {
    QTime t(now.hour(), now.minute(), now.second());
    for (int i = 0; i < 24 * 60 * 60; ++i) {
        const QString id = t.toString(QStringLiteral("HHmmss"));
        if (!idTaken(db, id)) return id;
        t = t.addSecs(1);
    }
    throw DbError(QStringLiteral("仓库编号已全部使用！"));
}

std::optional<Refusal> add(const QSqlDatabase& db, const QString& name, Warehouse* added, const QTime& now) {
    const QString n = name.trimmed();
    Transaction t(db);
    if (auto refusal = MasterRecords::nameRefusal(db, kNames, n)) return refusal;
    const QString id = freeId(db, now);
    Sql::exec(db, QStringLiteral("insert into WareBasic(id,W_Name) values(:v0,:v1)"), {id, n});
    // An operator with a list of warehouses gets it on his list; one without
    // a list may use every warehouse and keeps doing so.
    Sql::exec(db,
              QStringLiteral("insert into U_Ware(U_Name,w_name) select U_Name,:v0 from Users where "
                             "exists(select 1 from U_Ware u where u.U_Name=Users.U_Name collate binary)"),
              {n});
    // The forms' lists and the operators' lists follow.
    ChangeHub::announce(db, Change::LookupLists | Change::Operators);
    t.commit();
    if (added) *added = {id, n};
    return std::nullopt;
}

std::optional<Refusal> rename(TDM& dm, const Warehouse& current, const QString& newName) {
    const QSqlDatabase db = dm.db();
    const QString n = newName.trimmed();
    Transaction t(db);
    if (auto refusal =
            MasterRecords::nameRefusal(db, kNames, n, QStringLiteral("id=:v1 and W_Name=:v2 collate binary"),
                                       {current.id, current.W_Name}))
        return refusal;
    if (Sql::execCount(
            db, QStringLiteral("update WareBasic set W_Name=:v0 where id=:v1 and W_Name=:v2 collate binary"),
            {n, current.id, current.W_Name}) == 0)
        throw DbError(QStringLiteral("该仓库已经不存在！"));
    if (n != current.W_Name) {
        OnFile::rewrite(db, OnFileKind::Warehouse, current.W_Name, n);
        // The operators' lists (U_Ware) carry the new name too.
        ChangeHub::announceRename(db, ListedName::Warehouse, current.W_Name, n);
        ChangeHub::announce(db, Change::Stock | Change::Documents | Change::LookupLists | Change::Operators);
    }
    t.commit();
    // Delivered when the transaction ends, once the operator's list holds the
    // new name, which the open screens' warehouse lists refill from.
    QStringList& mine = dm.context().UserWarehouses;
    if (mine.removeAll(current.W_Name) > 0) mine << n;
    return std::nullopt;
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, const Warehouse& current) {
    if (OnFile::named(db, OnFileKind::Warehouse, current.W_Name)) return Refusal{kInUse, {}};
    // An operator without warehouse rows may use every warehouse: the last
    // row of one limited to this warehouse must not go.
    const QVariant limited = Sql::scalar(
        db,
        QStringLiteral("select U_Name from Users where exists(select 1 from U_Ware u where "
                       "u.U_Name=Users.U_Name collate binary and u.w_name=:v0 collate binary) and not "
                       "exists(select 1 from U_Ware u where u.U_Name=Users.U_Name collate binary and "
                       "u.w_name<>:v0 collate binary) order by rowid limit 1"),
        {current.W_Name});
    if (limited.isValid()) return Refusal{onlyWarehouseText(limited.toString()), {}};
    return std::nullopt;
}

std::optional<Refusal> remove(TDM& dm, const Warehouse& current) {
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    if (auto refusal = deleteRefusal(db, current)) return refusal;
    if (Sql::execCount(db, QStringLiteral("delete from WareBasic where id=:v0 and W_Name=:v1 collate binary"),
                       {current.id, current.W_Name}) == 0)
        return Refusal{SameCode::changedText()};
    OnFile::removeOwn(db, OnFileKind::Warehouse, current.W_Name);
    ChangeHub::announce(db, Change::LookupLists | Change::Operators);
    t.commit();
    // Delivered when the transaction ends, with the operator's list as it is now.
    dm.context().UserWarehouses.removeAll(current.W_Name);
    return std::nullopt;
}

const QStringList& renamedColumns() {
    static const QStringList columns = OnFile::columnNames(OnFileKind::Warehouse);
    return columns;
}

const QStringList& listColumns() {
    static const QStringList columns{"id", "W_Name"};
    return columns;
}

Statement listStatement() {
    return {QStringLiteral("select id,W_Name,rowid as RowKey from WareBasic")};
}

ListShape listShape() {
    // Two warehouses of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("id")});
}

QStringList names(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select W_Name from WareBasic order by rowid"));
}

} // namespace Warehouses
