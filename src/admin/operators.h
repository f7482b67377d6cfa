#pragma once

#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <vector>

class TDM;

// Operators (Users) and the warehouses each may use (U_Ware).
namespace Operators {

struct Row {
    QString id;   // two-digit code
    QString name; // U_Name
    // What was stored of him when a delete's question was asked (asked()):
    // his password, rights and warehouses. Empty: not read.
    QVariantMap read;
};
// The row with what is stored of the operator now: what the delete's
// question saw. Throws DbError.
Row asked(const QSqlDatabase& db, const Row& row);

// Every operator in the order of Users. Throws DbError.
std::vector<Row> list(const QSqlDatabase& db);
// The operators as their list shows them (id, U_Name; no passwords or
// rights), and how the list reads them: by code.
Statement listStatement();
ListShape listShape();
// Every warehouse name in the order of WareBasic. Throws DbError.
QStringList warehouses(const QSqlDatabase& db);
// The warehouses of the operator's U_Ware rows (empty: every warehouse).
QStringList warehousesOf(const QSqlDatabase& db, const QString& name);

// True for the built-in administrator (compared exactly).
bool isAdmin(const QString& name);

// What the operator dialog gathers.
struct Draft {
    QString userId;  // empty when adding
    QString oldName; // the name before editing (empty when adding)
    QString name;
    QString password;
    QString confirm;
    QStringList ticked;     // warehouses ticked
    QStringList warehouses; // warehouses listed in the dialog
};

// The operator dialog's controls a refusal points at.
inline const QString NameField = QStringLiteral("AdvEdit1");
inline const QString PasswordField = QStringLiteral("AdvEdit2");

// The checks of a draft that need no database, in order: a name, the same
// password twice, and "admin" (in any letter case) only for the
// administrator himself.
Check check(const Draft& draft);

// Adds or changes an operator in one transaction: the Users row (a new one
// with every right refused and the next free code), the U_Ware rows written
// again, and on a rename the operator's name in every row that copies it (the
// log keeps the old name). When the logged-in operator is edited his name and
// warehouses in the context follow, after the commit. Refused, with nothing
// written, when check() refuses, when another operator has the name (in any
// letter case) or when every code is taken. On success of an add,
// draft.userId holds the new code. Throws DbError (rolled back) when a write
// fails, NotOnFile when a warehouse chosen is no longer on file.
Check save(TDM& dm, Draft& draft);

// "admin" cannot be deleted.
Check checkRemove(const Row& row);
// Deletes an operator and his U_Ware rows in one transaction, unless
// checkRemove() refuses, or the operator of the row's code and name is no
// longer stored as the question saw him (row.read; another copy deleted him
// and added another of that code and name): SameCode::changedText(). Throws
// DbError.
Check remove(TDM& dm, const Row& row);

// "admin" has every right; his cannot be edited.
Check checkRightsEditable(const Row& row);

// The tables whose U_Name a rename rewrites, in the order it runs.
const QStringList& renamedTables();

// The six rights strings of the operator with code `id` (NULL reads empty).
std::array<QString, 6> rightsOf(const QSqlDatabase& db, const QString& id);
// Writes the six rights strings of the operator with code `id`. Throws DbError.
void saveRights(const QSqlDatabase& db, const QString& id, const std::array<QString, 6>& rights);

} // namespace Operators
