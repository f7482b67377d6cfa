#pragma once

#include "refusal.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Helpers shared by the editors of the master records (suppliers, customers,
// employees, warehouses, settlement methods).
namespace MasterRecords {

// The proposed code of a new record in `table`: one more than the greatest
// number a `column` value starts with, at least five digits ("00001" for an
// empty table, "00008" after "00007", "100000" after "99999"). Values that do
// not start with a digit count as 0. Empty when the codes cannot be read or
// are too long to count up from. Table and column must be plain identifiers.
QString nextCode(const QSqlDatabase& db, const QString& table, const QString& column);

// A table of records known by their name (warehouses, settlement methods).
struct NamedTable {
    QString table;
    QString column; // the name, also the field a refusal points at
    QString empty;  // the name is empty after trimming
    QString exists; // another record has the name
};
// Why a record may not take the name (trimmed): it is empty, or a record
// other than those of `except` has it (compared as the database compares
// text). `except` is a condition on the table whose placeholders start at
// :v1, `exceptValues` its values; empty: every record counts. Run inside the
// saving transaction. Throws DbError.
std::optional<Refusal> nameRefusal(const QSqlDatabase& db, const NamedTable& named, const QString& name,
                                   const QString& except = {}, const QVariantList& exceptValues = {});

} // namespace MasterRecords
