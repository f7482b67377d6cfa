#pragma once

#include "refusal.h"
#include "sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The master records a posting names by their names (a warehouse, an
// employee, a settlement method, an expense or income item) or by their
// codes (a supplier, a customer) must be on file, as written, when the
// posting writes them: another copy of the program may have renamed or
// deleted one since the form offered it, and a row naming a record no longer
// on file is lost to every list of it. The writers check inside their
// transaction and throw NotOnFile, which rolls the transaction back; the
// posting run shows it as a refusal.
enum class OnFileKind { Warehouse, Employee, Settlement, Supplier, Customer, ExpenseItem, IncomeItem };

class NotOnFile : public DbError {
public:
    NotOnFile(OnFileKind kind, const QString& name);
    OnFileKind kind() const { return kind_; }
    // The name (for a partner: the name the form showed, or its code) as the
    // posting held it.
    const QString& name() const { return name_; }

private:
    OnFileKind kind_;
    QString name_;
};

namespace OnFile {

// What the operator reads: "仓库“二号库”已不存在（可能已被改名或删除），请重新选择仓库！"
// and the like for the other kinds; of an item, which its box lets the
// operator type, "费用项目“杂费”不存在，请从列表中选择！". `box` names the
// record as the form's box does where it differs ("账户名称" for a
// settlement method).
QString text(OnFileKind kind, const QString& name, const QString& box = {});

// Throw NotOnFile unless a record of the kind (one known by its name: not a
// partner) of that exact name is on file (letter case counts: a rename
// rewrites the books' copies of exactly the old name). An empty name (a
// document without one) passes. Throw DbError.
void require(const QSqlDatabase& db, OnFileKind kind, const QString& name);
void requireWarehouse(const QSqlDatabase& db, const QString& name);
void requireEmployee(const QSqlDatabase& db, const QString& name);
void requireSettlement(const QSqlDatabase& db, const QString& name);

// One column that holds a copy of the name of a record known by its name.
struct NameCopy {
    const char* table;
    const char* column;
    // Only the rows whose `kindColumn` holds `kindValue` copy this kind's
    // names (an expense item's records, not an income item's); null: every row.
    const char* kindColumn = nullptr;
    int kindValue = 0;
    // A row of it keeps the record from being deleted; the operators'
    // warehouse lists go with the warehouse, an entry form's scratch lines
    // are checked when the form posts.
    bool keeps = true;
    // The record's own settings (an operator's list of warehouses, an
    // employee's commission tiers): deleted with the record (removeOwn).
    bool own = false;
};

// Every column that copies the names of `kind` (not a partner, whose rows
// name it by code), in the order a rename rewrites them. The one table the
// rename, the delete and the writers' checks go by.
const std::vector<NameCopy>& copies(OnFileKind kind);
// The copies as "table.column", in their order.
QStringList columnNames(OnFileKind kind);
// Rewrites oldName to newName in each copy. Names are matched exactly
// (letter case included), so a record whose name differs only in letter case
// keeps its own rows. Throws DbError.
void rewrite(const QSqlDatabase& db, OnFileKind kind, const QString& oldName, const QString& newName);
// True when a stored row that keeps a record (NameCopy::keeps) names `name`
// exactly. Throws DbError.
bool named(const QSqlDatabase& db, OnFileKind kind, const QString& name);
// After a record of the kind was deleted: the rows of its own settings
// (NameCopy::own) that name `name` exactly go too, unless another record of
// the kind still bears that name. Throws DbError.
void removeOwn(const QSqlDatabase& db, OnFileKind kind, const QString& name);

// The controls of a form (objectNames) that chose each kind of record.
struct Fields {
    QString warehouse;
    QString employee;
    QString settlement;
    QString partner;
    QString item;
    // The caption of the box that chose the settlement method where it is
    // not "付款方式" ("账户名称", "收款方式"), for the refusal's words.
    QString settlementBox;
};
// The one of them that chose the record `e` names.
QString fieldOf(const NotOnFile& e, const Fields& fields);

// Runs `write`, which checks the names it writes inside its own
// transaction: a record no longer on file (NotOnFile, the transaction
// undone) comes back as the refusal naming it, on the control of `fields`
// that chose it; nullopt when written. Other errors pass.
std::optional<Refusal> refusal(const Fields& fields, const std::function<void()>& write);

} // namespace OnFile
