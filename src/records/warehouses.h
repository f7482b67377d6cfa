#pragma once

#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

class TDM;

// Warehouses (WareBasic) and the grants of them to operators (U_Ware): the
// rules of the warehouse dialog, free of widgets. Every save and deletion runs
// in one transaction; database failures throw DbError, whose message the
// screen shows with the caption "保存失败".
namespace Warehouses {

struct Warehouse {
    QString id; // "hhmmss" of the moment it was added
    QString W_Name;
};

// The id of a new warehouse: the moment as "hhmmss", or, when a warehouse has
// that id already, the next second after it that no warehouse has (after
// "235959" comes "000000"). Throws DbError.
QString freeId(const QSqlDatabase& db, const QTime& now = QTime::currentTime());

// Adds a warehouse in one transaction: the name empty after trimming
// ("仓库名称不能为空！"), a warehouse of that name already there
// ("该仓库名称已经存在，请重新输入！"), then the row under freeId() and a
// grant to every operator. The new row is returned through `added`. After
// the commit the change of the warehouse lists and the grants is announced
// (ChangeHub), as a deletion's and a rename's are.
std::optional<Refusal> add(const QSqlDatabase& db, const QString& name, Warehouse* added = nullptr,
                           const QTime& now = QTime::currentTime());

// Renames the warehouse `current` (addressed by its id and its name) in one
// transaction: the same checks as add (another warehouse of that name), then
// the name rewritten in every table that copies it (renamedColumns), matched
// exactly. After the commit the operator's warehouse list follows: the old
// name leaves it and the new one is appended.
std::optional<Refusal> rename(TDM& dm, const Warehouse& current, const QString& newName);

// Why the warehouse cannot be deleted ("该仓库已经在使用，不能删除！"): a
// stored row names it (OnFile::copies: a Stock row whatever its quantity,
// movements, documents, count sheets, drafts); else an operator limited to
// this warehouse alone (onlyWarehouseText), whom its delete would give every
// warehouse. Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, const Warehouse& current);
// "操作员“<name>”只能使用该仓库，不能删除！"
QString onlyWarehouseText(const QString& operatorName);
// Deletes the warehouse and its grants in one transaction after the check
// above; after the commit its name leaves the operator's warehouse list and
// the change is announced.
std::optional<Refusal> remove(TDM& dm, const Warehouse& current);

// The question the dialog asks before deleting (caption "系统提示", default No).
inline const QString DeleteQuestion = QStringLiteral("是否要删除该仓库吗?");

// The columns a rename rewrites, as "table.column", in the order it runs.
const QStringList& renamedColumns();

// The columns of the list statement, in order.
const QStringList& listColumns();
// Every warehouse, in the table's order.
Statement listStatement();
// How the list reads its rows: by code.
ListShape listShape();
// Every warehouse name, in the table's order. Throws DbError.
QStringList names(const QSqlDatabase& db);

} // namespace Warehouses
