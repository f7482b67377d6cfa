#pragma once

#include "accountparameters.h"
#include "listshape.h"
#include "refusal.h"
#include "registry.h"
#include "statement.h"

#include <QString>
#include <vector>

class TDM;

// The account sets of the registry: a new set made from the template, the
// name and default mark of a registered set, deleting a set and reconnecting
// the open one. The registry's rows change in one transaction each.
namespace AccountSets {

// Controls the refusals point at: the wizard's set name and database name,
// the edit dialog's set name.
inline const QString SetNameField = QStringLiteral("AdvEdit1");
inline const QString DatabaseNameField = QStringLiteral("AdvEdit2");

// The registered sets as their list shows them (every field of the
// registry), and how the list reads them: by the row's id.
Statement listStatement();
ListShape listShape();

// A set name or database name: not empty (after trimming), and without
// "/", "\", ".." or control characters, so that a database name always
// names a file in the chosen folder. `label` names it in the refusal
// ("账套名称" gives "账套名称不能为空！").
Check checkName(const QString& name, const QString& label, const QString& field);

// What the new-set wizard gathers.
struct NewSet {
    QString name;         // 账套名称, stored as typed
    QString databaseName; // the file's name without ".mdb"
    QString folder;       // where the file goes
    bool isDefault = false;
    QString plate;                    // 车牌号码默认 (Sys_Setup.CarID)
    AccountParameters::Values values; // the set's first parameters (SPid keeps the template's)
};

// The program folder's data folder, where new sets go unless chosen otherwise.
QString defaultFolder();
// folder + "/" + databaseName + ".mdb".
QString fileOf(const NewSet& set);
// The path the registry keeps for a file: relative to the program folder
// when the file lies inside it (the folder can then move), else absolute.
QString registryPath(const QString& file);
// True when two registry paths name the same file.
bool samePath(const QString& a, const QString& b);

// Creates a set: the names are checked, the template is copied to a new
// owner-only file (never over an existing one: that refuses, nothing
// written), the first parameters are written into the copy, and the registry
// gets its row (the other marks cleared first when it is the default) in one
// transaction. Returns the refusal, or nullopt with `created` holding the
// new row. Throws DbError when a step fails; the copied file is then removed
// and the registry is as it was.
Check create(AccountSetRegistry& registry, const NewSet& set, RegistryRow* created = nullptr);

// The edit dialog's save: refuses an empty name; otherwise, in one
// transaction, clears every mark when `isDefault` and writes the row's name
// (as typed) and mark. Throws DbError (rolled back) when the row is gone or
// a write fails.
Check saveRow(AccountSetRegistry& registry, int id, const QString& name, bool isDefault);

// Why `row` cannot be deleted, in this order: no set listed, only one set
// listed, or it is the set that is open (`openPath`, empty when none is).
Check checkRemove(const std::vector<RegistryRow>& rows, const RegistryRow& row, const QString& openPath);
// Deletes a set unless checkRemove() refuses: in one transaction every row
// naming its file goes, and the file is deleted; a file that exists and
// cannot be deleted refuses with its name and the rows stay. Throws DbError
// (rolled back) when the registry cannot be written.
Check remove(AccountSetRegistry& registry, const RegistryRow& row, const QString& openPath);

// Closes the data module's connection and opens the same set again. Throws
// DbError; the module then has no open set.
void reconnect(TDM& dm);

} // namespace AccountSets
