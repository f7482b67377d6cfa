// Every column of the set that holds the name of a warehouse, an employee, a
// settlement method, an expense or income item, a partner or an operator is
// either a copy the rename of that record rewrites (and its delete judges),
// or stands outside on purpose for the reason given here. A column added to
// the schema or an upgrade step without being placed fails this test.

#include "onfile.h"
#include "operators.h"
#include "partners.h"
#include "sql.h"
#include "testsupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// What a column's name says it holds, by the names the schema gives them.
QString kindOf(const QString& column) {
    const QString c = column.toLower();
    if (c == QLatin1String("w_name")) return QStringLiteral("warehouse");
    static const QRegularExpression employee(QStringLiteral("^(c_)?personnel_name(_wx)?$"));
    if (employee.match(c).hasMatch()) return QStringLiteral("employee");
    if (c == QLatin1String("settlement")) return QStringLiteral("settlement");
    if (c == QLatin1String("mc")) return QStringLiteral("item or account");
    if (c == QLatin1String("c_name") || c == QLatin1String("provide_name") || c == QLatin1String("dw_name"))
        return QStringLiteral("partner");
    if (c == QLatin1String("u_name")) return QStringLiteral("operator");
    return {};
}

// The columns deliberately outside the renames, each with its reason.
const QHash<QString, const char*>& outside() {
    static const QHash<QString, const char*> columns{
        // The records themselves.
        {"WareBasic.W_Name", "the warehouse itself"},
        {"PersonnelBasic.Personnel_Name", "the employee himself"},
        {"Settlement.Settlement", "the settlement method itself"},
        {"Fy_Sr.mc", "the expense or income item itself"},
        {"CustomerBasic.C_Name", "the customer himself"},
        {"ProvideBasic.Provide_Name", "the supplier himself"},
        {"Users.U_Name", "the operator himself"},
        // Names that are not of those records.
        {"Company.C_Name", "the shop's own name"},
        {"FcWx.DW_Name", "the customer's name as typed on a factory repair, not a record"},
        // Copies kept as they were written, or rewritten by their own routine.
        {"UseLog.U_Name", "the log keeps who did it under the name he had then"},
        {"U_Ware.U_Name", "an operator's warehouse list, written anew under his name by his save"},
        {"T_OpenTempSP.W_Name", "lines staged from a document while its dialog is open, staged anew "
                                "from the document at every opening"},
        {"T_OpenTempSP.Personnel_Name", "staged lines, as T_OpenTempSP.W_Name"},
        {"T_OpenTempSP.Provide_Name", "staged lines, as T_OpenTempSP.W_Name"},
        {"T_OpenTempSP.U_Name", "staged lines, as T_OpenTempSP.W_Name"},
    };
    return columns;
}

TEST(NameCopies, EveryColumnNamingARecordIsRewrittenByItsRenameOrOutsideForAReason) {
    TestAccountSet set; // upgraded to the current schema
    QSet<QString> placed;
    for (OnFileKind kind : {OnFileKind::Warehouse, OnFileKind::Employee, OnFileKind::Settlement,
                            OnFileKind::ExpenseItem, OnFileKind::IncomeItem})
        for (const QString& c : OnFile::columnNames(kind))
            placed << c.toLower();
    for (PartnerLedger::Side side : {PartnerLedger::Side::Supplier, PartnerLedger::Side::Customer})
        for (const QString& c : Partners::renamedColumns(side))
            placed << c.toLower();
    for (const QString& table : Operators::renamedTables())
        placed << table.toLower() + QStringLiteral(".u_name");

    QStringList unplaced;
    QSet<QString> seen;
    QSqlQuery tables = Sql::exec(
        set.db(),
        "select name from sqlite_master where type='table' and name not like 'sqlite%' order by name");
    while (Sql::next(tables)) {
        const QString table = tables.value(0).toString();
        QSqlQuery columns =
            Sql::exec(set.db(), QStringLiteral("select name from pragma_table_info(:v0)"), {table});
        while (Sql::next(columns)) {
            const QString column = columns.value(0).toString();
            const QString kind = kindOf(column);
            if (kind.isEmpty()) continue;
            const QString name = table + QLatin1Char('.') + column;
            seen << name.toLower();
            if (!placed.contains(name.toLower()) && !outside().contains(name))
                unplaced << name + QStringLiteral(" (") + kind + QLatin1Char(')');
        }
    }
    EXPECT_TRUE(unplaced.isEmpty()) << unplaced.join(QStringLiteral(", ")).toStdString();
    // The lists name only columns the set has.
    for (const QString& c : placed)
        EXPECT_TRUE(seen.contains(c)) << c.toStdString();
    for (auto it = outside().begin(); it != outside().end(); ++it)
        EXPECT_TRUE(seen.contains(it.key().toLower())) << it.key().toStdString();
}

} // namespace
