#pragma once

#include "sql.h"

#include <QSqlDatabase>
#include <QString>

// The master records a posting names by their names (a warehouse, an
// employee, a settlement method) or by their codes (a supplier, a customer)
// must be on file, as written, when the posting writes them: another copy of
// the program may have renamed or deleted one since the form offered it, and
// a row naming a record no longer on file is lost to every list of it. The
// writers check inside their transaction and throw NotOnFile, which rolls
// the transaction back; the posting run shows it as a refusal.
enum class OnFileKind { Warehouse, Employee, Settlement, Supplier, Customer };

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
// and the like for the other kinds.
QString text(OnFileKind kind, const QString& name);

// Throw NotOnFile unless a record of that exact name is on file (letter case
// counts: a rename rewrites the books' copies of exactly the old name). An
// empty name (a document without one) passes. Throw DbError.
void requireWarehouse(const QSqlDatabase& db, const QString& name);
void requireEmployee(const QSqlDatabase& db, const QString& name);
void requireSettlement(const QSqlDatabase& db, const QString& name);

// The controls of a form (objectNames) that chose each kind of record.
struct Fields {
    QString warehouse;
    QString employee;
    QString settlement;
    QString partner;
};
// The one of them that chose the record `e` names.
QString fieldOf(const NotOnFile& e, const Fields& fields);

} // namespace OnFile
