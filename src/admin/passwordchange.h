#pragma once

#include "refusal.h"

#include <QString>

class TDM;

// The logged-in operator changes his own password.
namespace PasswordChange {

// The dialog's controls a refusal points at.
inline const QString OldField = QStringLiteral("AdvEdit2");
inline const QString NewField = QStringLiteral("AdvEdit3");

struct Input {
    QString oldPassword;
    QString newPassword;
    QString confirm;
};

// Checks, in order, that the old password opens the operator's stored one
// and that the new password and its confirmation are the same (blanks
// around each are no part of it, as at the login); then stores the new password's
// salted hash (empty for no password). The write must change exactly the
// operator's one row, else nothing is written and the change is refused.
// Throws DbError (rolled back) when the database fails.
Check change(TDM& dm, const QString& operatorName, const Input& input);

} // namespace PasswordChange
