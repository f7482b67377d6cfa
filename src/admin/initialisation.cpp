/*
 * Empties an account set in one of four modes, as a list of deferred steps run in one transaction
 * and ended by one log row. stepsOf picks the tables for each mode. emptied turns each table name
 * into a step: the stock books and money tables go through their ledgers, and any other table gets
 * a plain delete, limited to a date range when one is given. run executes the steps in order,
 * reports progress, inserts the UseLog row and commits. initialiseOpenSet first copies the set to
 * a safety file, then runs on a connection of its own, and removes the copy if the run fails.
 */
#include "initialisation.h"

#include "partnerledger.h"
#include "period.h"
#include "sql.h"
#include "sqlitefile.h"
#include "stockledger.h"
#include "tdm.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Initialisation {

namespace {

// The Child_Num of the one row that Customer_Type and Part_Class keep in mode KeepAdmin; every
// other row of those tables is deleted.
const QString kRoot = QStringLiteral("00000001");

// One step of an initialisation, in its transaction.
using Step = std::function<void(const QSqlDatabase&)>;
using Days = std::optional<Period::Range>;

// Empties `table`; with `days`, deletes only its rows whose `column` lies in
// them. The books (stock, movements, cost changes, money rows) go through
// their ledgers.
Step emptied(const char* table, const Days& days = std::nullopt, const char* column = "Date_Time") {
    // The name is matched against the book and money tables first, and only a name that matches
    // none becomes a plain delete. So emptied("GhsFk", days) yields PartnerLedger::clearMoney(db,
    // Supplier, days), not a delete on GhsFk.
    const QString name = QString::fromLatin1(table);
    using StockLedger::Book;
    for (const auto& [bookTable, book] :
         {std::pair{"Stock", Book::Stock}, std::pair{"StockChange", Book::Movements},
          std::pair{"CB_Change", Book::CostChanges}}) {
        if (name == QLatin1String(bookTable))
            return [book, days](const QSqlDatabase& db) { StockLedger::clear(db, book, days); };
    }
    for (const auto& [moneyTable, side] : {std::pair{"GhsFk", PartnerLedger::Side::Supplier},
                                           std::pair{"KhFk", PartnerLedger::Side::Customer}}) {
        if (name == QLatin1String(moneyTable))
            return [side, days](const QSqlDatabase& db) { PartnerLedger::clearMoney(db, side, days); };
    }
    // The table name is spliced into the SQL text, so it is quoted as an identifier; the period's
    // values travel as bound parameters. Without days no where clause is added and every row goes.
    Statement s{QStringLiteral("delete from ") + Sql::quotedIdentifier(name), {}};
    if (days) {
        const Statement period = Period::condition(QString::fromLatin1(column), *days);
        s.sql += QStringLiteral(" where ") + period.sql;
        s.params = period.params;
    }
    // The statement is captured by value, because the step runs later, inside run, after emptied
    // has returned.
    return [s](const QSqlDatabase& db) { Sql::exec(db, s); };
}

Step statement(const QString& sql, const QVariantList& params = {}) {
    // As with emptied, the text and values are copied into the step, which runs only within run's
    // transaction.
    return [sql, params](const QSqlDatabase& db) { Sql::exec(db, sql, params); };
}

Step balancesCleared(PartnerLedger::Side side) {
    return [side](const QSqlDatabase& db) { PartnerLedger::clearBalances(db, side); };
}

// Business data: documents, movements, payments, drafts, scratch lines, the
// log and the recent operations (mode 1 also empties Stock, between
// Quotations and StockChange).
std::vector<Step> businessData(bool withStock) {
    std::vector<Step> out;
    for (const char* t : {"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK",
                          "PJ_RK", "Quotations"})
        out.push_back(emptied(t));
    if (withStock) out.push_back(emptied("Stock"));
    for (const char* t : {"StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog", "Xj_Yh_jl",
                          "Often", "FcWx"})
        out.push_back(emptied(t));
    return out;
}

std::vector<Step> stepsOf(Mode mode, const QDate& from, const QDate& to) {
    std::vector<Step> out;
    switch (mode) {
    // Mode 1 has 21 steps: 19 tables, Stock included, then the balances of both partner sides.
    case Mode::KeepBasics:
        out = businessData(true);
        out.push_back(balancesCleared(PartnerLedger::Side::Supplier));
        out.push_back(balancesCleared(PartnerLedger::Side::Customer));
        break;
    case Mode::KeepAdmin:
        for (const char* t : {"C_CarBasic", "CB_Change", "Company"})
            out.push_back(emptied(t));
        out.push_back(statement(QStringLiteral("delete from Customer_Type where Child_Num<>:v0"), {kRoot}));
        for (const char* t : {"CustomerBasic", "Del_pj", "Del_StockChange", "Fy_Sr", "Fy_Sr_jl", "GhsFk",
                              "KhFk", "P_Brand", "P_Type", "P_Unit"})
            out.push_back(emptied(t));
        out.push_back(statement(QStringLiteral("delete from Part_Class where Child_Num<>:v0"), {kRoot}));
        for (const char* t :
             {"PartBasic", "PersonnelBasic", "PJ_CK", "PJ_RK", "ProvideBasic", "Quotations", "RepairBasic",
              "Settlement", "Stock", "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog"})
            out.push_back(emptied(t));
        // Only the rows whose u_name equals "admin" stay.
        out.push_back(
            statement(QStringLiteral("delete from Users where u_name<>:v0"), {QStringLiteral("admin")}));
        for (const char* t : {"WareBasic", "Xj_Yh_jl", "Often", "FcWx"})
            out.push_back(emptied(t));
        // What belongs to the removed customers, parts and warehouses.
        for (const char* t : {"khxsje", "khxsthje"})
            out.push_back(emptied(t));
        // This step comes after WareBasic is emptied above, so the subquery finds no warehouse
        // name. Placed before that step, it would keep the rows that name warehouses existing at
        // that point.
        out.push_back(statement(
            QStringLiteral("delete from U_Ware where W_Name not in (select W_Name from WareBasic)")));
        break;
    case Mode::KeepStock:
        // Mode 3 differs from mode 1 only in keeping Stock and the partner balances, which gives
        // 18 steps.
        out = businessData(false);
        break;
    case Mode::Period: {
        // The range is computed once and shared by every dated step. Fy_Sr_jl and Xj_Yh_jl are
        // filtered on rq, the rest on Date_Time. Tables not listed here, Stock and UseLog among
        // them, are left whole.
        const Period::Range days = Period::days(from, to);
        const std::pair<const char*, const char*> dated[] = {
            {"CB_Change", "Date_Time"},   {"Del_pj", "Date_Time"},  {"Del_StockChange", "Date_Time"},
            {"Fy_Sr_jl", "rq"},           {"GhsFk", "Date_Time"},   {"KhFk", "Date_Time"},
            {"PJ_CK", "Date_Time"},       {"PJ_RK", "Date_Time"},   {"Quotations", "Date_Time"},
            {"StockChange", "Date_Time"}, {"StockPD", "Date_Time"}, {"TempSheet", "Date_Time"},
            {"Xj_Yh_jl", "rq"},           {"FcWx", "Date_Time"},
        };
        for (const auto& [table, column] : dated)
            out.push_back(emptied(table, days, column));
        break;
    }
    }
    return out;
}

} // namespace

QString caption(Mode mode) {
    switch (mode) {
    case Mode::KeepBasics:
        return QStringLiteral("清除所有信息，只保留基本信息");
    case Mode::KeepAdmin:
        return QStringLiteral("清除所有信息，只保留admin用户");
    case Mode::KeepStock:
        return QStringLiteral("清除所有营业数据，保留库存数据");
    case Mode::Period:
        return QStringLiteral("清除指定时间段的营业数据");
    }
    // Reached only by a Mode value outside the four enumerators.
    return {};
}

QString logText(Mode mode, const QDate& from, const QDate& to) {
    if (mode != Mode::Period) return caption(mode);
    const QString format = QStringLiteral("yyyy-MM-dd");
    return caption(mode) + QStringLiteral("营业时间") + from.toString(format) + QStringLiteral("至") +
           to.toString(format);
}

void run(const QSqlDatabase& db, Mode mode, const QDate& from, const QDate& to, const QString& operatorName,
         Progress* progress) {
    const std::vector<Step> steps = stepsOf(mode, from, to);
    // There is one unit per step plus one for the log row. For example, mode 3's 18 steps give a
    // total of 19: the loop reports 0 to 17, one before each step, and 19 of 19 is reported only
    // after commit.
    const qint64 total = static_cast<qint64>(steps.size()) + 1;
    Transaction t(db);
    qint64 done = 0;
    for (const Step& step : steps) {
        if (progress) progress->report(QStringLiteral("正在初始化数据库…"), done, total);
        step(db);
        ++done;
    }
    // The row is inserted after every step, so emptying UseLog in modes 1 to 3 cannot remove it.
    // It shares the transaction with the deletions.
    Sql::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
              {TDM::nowText(), operatorName, logText(mode, from, to)});
    // An exception from any step or from the insert leaves this commit unreached.
    t.commit();
    if (progress) progress->report(QStringLiteral("正在初始化数据库…"), total, total);
}

QString initialiseOpenSet(TDM& dm, Mode mode, const QDate& from, const QDate& to,
                          const Backup::Runner& runner, const QDateTime& now) {
    // The absolute path names both the file copied for safety and the file that run reopens on its
    // own connection.
    const QString setFile = QFileInfo(dm.db().databaseName()).absoluteFilePath();
    QString safety;
    const QString operatorName = dm.context().OperatorName;
    runner([&](Progress& progress) {
        // The lock covers the copy and the run together, so other work that takes
        // Backup::fileWork() cannot touch the file between them.
        const std::lock_guard lock(Backup::fileWork());
        safety = Backup::safetyCopyFile(setFile, QStringLiteral("初始化前"), now);
        // This copy sits outside the try, so only a failure of the initialisation itself removes
        // it.
        SqliteFile::copy(setFile, safety, &progress);
        try {
            Sql::withFile(setFile,
                          [&](const QSqlDatabase& db) { run(db, mode, from, to, operatorName, &progress); });
        } catch (...) {
            // The set is as it was (another program held it, say): the copy
            // of it before an initialisation that did not happen goes.
            QFile::remove(safety);
            // The failure reaches the caller, and safety is not returned.
            throw;
        }
    });
    return safety;
}

} // namespace Initialisation
