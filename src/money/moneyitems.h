#pragma once

#include "changes.h"
#include "onfile.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The two kinds of money records and their item lists: expenses (费用支出)
// and other income (其它收入). Items (Fy_Sr) carry the kind as its text,
// records (Fy_Sr_jl) as a number.
namespace MoneyItems {

enum class Kind { Expense, Income };

// The kind's items as the on-file check and the change announcements name them.
OnFileKind onFileKind(Kind kind);
ListedName listedName(Kind kind);

// "费用" or "收入": Fy_Sr.zt, and the start of the item list's captions.
QString kindText(Kind kind);
// 0 or 1: Fy_Sr_jl.zt.
int recordKind(Kind kind);

struct Item {
    qint64 id = 0;
    QString name;   // mc
    QString remark; // bz
};

// Adds an item of the kind: the name trimmed empty (kind + "名称不能为空！"),
// an item of the kind with that name (kind + "名称已经存在，请重新输入！"),
// then the row with the trimmed name and the remark as typed. The refusal's
// field is the name box.
std::optional<Refusal> add(const QSqlDatabase& db, Kind kind, const QString& name, const QString& remark);

// Changes item `id` in one transaction: the same empty check, a name held by
// any other item of either kind refused as taken, then name and remark, and
// when the name changed, the records of the item's own kind that name the
// old name renamed with it (OnFile::copies). Throws DbError when the item is
// gone.
std::optional<Refusal> modify(const QSqlDatabase& db, Kind kind, qint64 id, const QString& name,
                              const QString& remark);

// Why item `id` cannot be deleted: a record of its own kind names it
// (kind + "已经在使用，不能删除！"); an item of the other kind under the same
// name has records of its own.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, Kind kind, qint64 id);
// Deletes item `id` after the check above, in one transaction, while it
// still bears `name`, the name the operator chose it by; else nothing is
// deleted (SameCode::changedText()).
std::optional<Refusal> remove(const QSqlDatabase& db, Kind kind, qint64 id, const QString& name);

inline const QString DeleteQuestion = QStringLiteral("是否要删除该信息吗?");

// The item, nullopt when there is none. Throws DbError.
std::optional<Item> load(const QSqlDatabase& db, qint64 id);
// The names of the kind's items in the table's order: the item boxes.
QStringList names(const QSqlDatabase& db, Kind kind);
// The item list: id, mc, bz of the kind's items.
Statement listStatement(Kind kind);

} // namespace MoneyItems
