#include "passwordchange.h"

#include "password.h"
#include "sql.h"
#include "tdm.h"

namespace PasswordChange {

Check change(TDM& dm, const QString& operatorName, const Input& input) {
    const QSqlDatabase db = dm.db();
    // Names are compared exactly, as at the login.
    const QString stored =
        Sql::scalar(db, QStringLiteral("select U_Pass from Users where U_Name=:v0 collate binary"),
                    {operatorName})
            .toString();
    if (!Password::matches(stored, input.oldPassword))
        return Refusal{QStringLiteral("旧密码不正确，请重新输入！"), OldField};
    if (Password::normalized(input.newPassword) != Password::normalized(input.confirm))
        return Refusal{QStringLiteral("新密码与确认密码不相同，请重新输入！"), NewField};

    // Hashed before the write lock is taken: the hash is slow on purpose.
    const QString newForm = Password::storedForm(input.newPassword);
    Transaction t(db);
    // Only the row whose password was just checked: a change made meanwhile
    // by another program is not overwritten unseen.
    const int changed =
        Sql::execCount(db,
                       QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1 collate binary and "
                                      "coalesce(U_Pass,'')=:v2 collate binary"),
                       {newForm, operatorName, stored});
    if (changed != 1)
        return Refusal{
            QStringLiteral("操作员“%1”的密码没有修改：该操作员已不存在或密码已被修改。").arg(operatorName),
            OldField};
    t.commit();
    return std::nullopt;
}

} // namespace PasswordChange
