#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class Messages;
class TDM;

// Operators (Users) and the warehouses each may use (U_Ware).
namespace Operators {

struct Row {
    QString id;   // two-digit code
    QString name; // U_Name
};

// Every operator in the order of Users. Throws DbError.
std::vector<Row> list(const QSqlDatabase& db);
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

enum class SaveResult {
    Saved,
    FocusName,     // refused; the name field wants the focus
    FocusPassword, // refused; the password field wants the focus
    Failed,        // rolled back and reported ("保存失败") or refused otherwise
};

// Adds or changes an operator in one transaction: the Users row (a new one
// with every right refused and the next free code), the U_Ware rows written
// again, and on a rename the operator's name in every row that copies it (the
// log keeps the old name). When the logged-in operator is edited his name and
// warehouses in the context follow, after the commit. Every refusal and
// failure is shown through `messages`. On success of an add, draft.userId
// holds the new code.
SaveResult save(TDM& dm, Draft& draft, Messages& messages);

// Deletes an operator and his U_Ware rows in one transaction, after asking.
// "admin" is refused. Returns true when the operator was deleted.
bool remove(TDM& dm, const Row& row, Messages& messages);

// The tables whose U_Name a rename rewrites, in the order it runs.
const QStringList& renamedTables();

// The six rights strings of the operator with code `id` (NULL reads empty).
std::array<QString, 6> rightsOf(const QSqlDatabase& db, const QString& id);
// Writes the six rights strings of the operator with code `id`. Throws DbError.
void saveRights(const QSqlDatabase& db, const QString& id, const std::array<QString, 6>& rights);

} // namespace Operators
