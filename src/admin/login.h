#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TDM;

// The login sequence and the other writers of the operator context.
namespace Login {

// One entry of the login dialog's operator list.
struct Candidate {
    QString name;           // Users.U_Name
    QString storedPassword; // Users.U_Pass as stored (hash, empty, or an older clear value)
};

// Every operator in the order of Users. Throws DbError.
std::vector<Candidate> candidates(const QSqlDatabase& db);

// True when the dialog should hint that admin has no password yet.
bool showsAdminHint(const Candidate& who);

// Logs `who` in with the typed password. A wrong password returns false and
// changes nothing. Otherwise it waits for the check of the set still running
// (a set that failed it: DbError with its message, nothing written); then,
// in this order: OperatorName; the log row "登录程序"; the schema upgrade;
// rights and code; the operator's entry lines of copies of the program that
// ended deleted (ScratchLines::sweep), and the marks of those copies; the
// recent operations trimmed to the newest 20; `loadTrees` (may be empty); the
// operator's warehouses; an older clear password replaced by its hash. Throws DbError on a database failure,
// leaving the steps already done.
bool login(TDM& dm, const Candidate& who, const QString& typed, const std::function<void()>& loadTrees);

} // namespace Login

// Read by the main window after the login (and again after a switch of the
// account set).
// Reads the single Sys_Setup row into the context (no row: 0 and false).
// Throws DbError.
void loadParameters(TDM& dm);
// Reads the single Company row into the context; a logo that is not a JPEG
// picture leaves the logo empty. Throws DbError.
void loadCompany(TDM& dm);
