#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

// The four value lists the part editor offers in its drop-downs. Each is a
// table with one text column of the table's own name; a part stores the text
// itself, never a key into these tables, so changing a list never changes a
// part.
enum class LookupKind : int {
    Unit = 0,  // P_Unit  "单位"
    Type = 1,  // P_Type  "规格"
    Brand = 2, // P_Brand "品牌"
    Shelf = 3, // hjwz    "货架位置"
};

namespace LookupList {

inline constexpr std::array<LookupKind, 4> AllKinds{LookupKind::Unit, LookupKind::Type, LookupKind::Brand,
                                                    LookupKind::Shelf};

// The table of a list, which is also the name of its one column.
QString table(LookupKind kind);

// Every value of the list in the table's order. Throws DbError.
QStringList values(const QSqlDatabase& db, LookupKind kind);

enum class Result {
    Done,      // the statement ran (or there was nothing to change)
    Blank,     // the value is empty or blanks only: nothing written
    Duplicate, // the list holds the value already: nothing written
};

// Adds `value` as typed (surrounding blanks kept) unless it is blank or the
// list holds it already, compared as the database compares text (Latin
// letters without regard to case). Throws DbError when the statement fails;
// the list is then unchanged.
Result addIfMissing(const QSqlDatabase& db, LookupKind kind, const QString& value);

// Renames the rows holding exactly `oldValue` to `newValue` as typed. Refuses
// a blank new value and one that another entry of the list holds already.
// Parts keep the old text. Throws DbError.
Result rename(const QSqlDatabase& db, LookupKind kind, const QString& oldValue, const QString& newValue);

// Deletes the rows holding exactly `value`; returns how many went. Parts keep
// the text. Throws DbError.
int remove(const QSqlDatabase& db, LookupKind kind, const QString& value);

} // namespace LookupList
