#include "login.h"

#include "accountparameters.h"
#include "companydetails.h"
#include "often.h"
#include "operators.h"
#include "password.h"
#include "scratchlines.h"
#include "sql.h"
#include "tdm.h"
#include "upgrade.h"

#include <array>

namespace {
// The administrator's strings: longer than any group, so every position allows.
constexpr int kAdminRightsLength = 60;
} // namespace

namespace Login {

std::vector<Candidate> candidates(const QSqlDatabase& db) {
    std::vector<Candidate> list;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select U_Name,U_Pass from Users order by rowid"));
    while (Sql::next(q))
        list.push_back({q.value(0).toString(), q.value(1).toString()});
    return list;
}

bool showsAdminHint(const Candidate& who) {
    return Operators::isAdmin(who.name) && who.storedPassword.isEmpty();
}

bool login(TDM& dm, const Candidate& who, const QString& typed, const std::function<void()>& loadTrees) {
    if (!Password::matches(who.storedPassword, typed)) return false;
    // Nothing is written to a set before its check has found it sound.
    if (const QString problem = dm.awaitCheck(); !problem.isEmpty()) throw DbError(problem);

    OperatorContext& ctx = dm.context();
    const QSqlDatabase db = dm.db();
    // An operator deleted since the list was shown must not take over the
    // context (nor write the log row) before the refusal.
    if (Sql::scalar(db, QStringLiteral("select count(*) from Users where U_Name=:v0 collate binary"),
                    {who.name})
            .toInt() == 0)
        throw DbError(QStringLiteral("操作员“%1”已不存在。").arg(who.name));
    // The code is the previous operator's until it is read below.
    ctx.OperatorID.clear();
    ctx.OperatorName = who.name;
    dm.WriteLog(QStringLiteral("登录程序"));
    upgradeAtLogin(db);

    // Names are compared exactly: "Admin" is not "admin", and one operator's
    // rows are never taken for another's whose name differs only in case.
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select id,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other from Users "
                                 "where U_Name=:v0 collate binary order by rowid limit 1"),
                  {who.name});
    if (!Sql::next(q)) throw DbError(QStringLiteral("操作员“%1”已不存在。").arg(who.name));
    const QString ownId = q.value(0).toString();
    std::array<QString, 6> rights;
    for (int g = 0; g < 6; ++g)
        rights[static_cast<std::size_t>(g)] = q.value(g + 1).toString();
    // The read ends before the writes below: a write of the connection
    // waits for no other program while its own read is open.
    q.finish();
    ctx.OperatorID = ownId.size() > 2 ? ownId.right(2) : ownId;
    // A rename of the operator by another copy is followed from now on.
    dm.noteOperator(ownId);
    if (Operators::isAdmin(who.name)) {
        ctx.OperatorRights.fill(QString(kAdminRightsLength, QLatin1Char('1')));
    } else {
        for (std::size_t g = 0; g < rights.size(); ++g)
            ctx.OperatorRights[g] = rights[g];
    }

    // The operator's entry lines left by copies of the program that ended;
    // those of the copies still running (the operator may work at two
    // counters) stay with their forms.
    ScratchLines::sweep(db, ctx.OperatorName, [&dm](const QString& token) { return dm.copyRunning(token); });
    dm.sweepCopyMarks();
    Sql::exec(db,
              QStringLiteral("delete from StockPD where (Personnel_Name=:v0 or Personnel_Name is null) "
                             "and U_Name=:v1 collate binary"),
              {QStringLiteral(""), ctx.OperatorName});

    // The recent operations are shared by all operators.
    Often::trimRecentOperations(db);

    if (loadTrees) loadTrees();
    dm.LoadUserWarehouses();

    // A password an older database kept as typed is replaced by its hash,
    // but only if nobody changed it in the meantime.
    if (Password::needsRehash(who.storedPassword)) {
        Sql::exec(db,
                  QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1 collate binary "
                                 "and U_Pass=:v2 collate binary"),
                  {Password::storedForm(typed), who.name, who.storedPassword});
    }
    return true;
}

} // namespace Login

void loadParameters(TDM& dm) {
    dm.loadParameters();
}

void loadCompany(TDM& dm) {
    CompanyDetails::apply(dm.context(), CompanyDetails::read(dm.db()));
}
