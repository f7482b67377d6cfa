/*
 * Builds the SQL statements behind the payables views and their panels, and forwards the
 * reconciliation tick. Every header query starts from firstHeaders, so only the first PJ_RK row of
 * a number is read. The query then narrows by period, supplier and employee before
 * Conditions::statement puts the select in front and the order behind. Each list shares its
 * conditions builder with its totals statement (ledgerConditions, paymentsConditions,
 * MovementStatements::reconciliation), so the count and footer sums cover the listed rows. The
 * line views and the tick go to MovementStatements with PurchaseQuery's kinds.
 */
#include "payables.h"

#include "documentkinds.h"
#include "moneysql.h"
#include "purchasequery.h"
#include "samecode.h"

using QueryFrame::Conditions;

namespace Payables {

namespace {
// The %1 slot takes extra columns ending in a comma, as supplierDocuments passes "yfk_je,", or
// nothing, as ledger passes. qk reads an empty amount as 0: YF_je 100, SF_je empty and YH_je 10
// give qk 90. RowKey feeds documentsShape's key.
const QString kHeaderFields =
    QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,sm,YF_je,SF_je,YH_je,%1"
                   "ifnull(YF_je,0)-ifnull(SF_je,0)-ifnull(YH_je,0) as qk,Personnel_Name,Settlement,bz,"
                   "dj_zt as Dj_zt,rowid as RowKey from PJ_RK");

// A number's first header is its document (SameCode::firstHeader).
Conditions firstHeaders() {
    Conditions c;
    c.raw(SameCode::firstHeader(QStringLiteral("PJ_RK"), QStringLiteral("PJ_RK")));
    return c;
}

// An empty djZt adds no dj_zt condition, so every kind is read; a value keeps that one kind.
Conditions ledgerConditions(const Filters& f, std::optional<int> djZt) {
    Conditions c = firstHeaders();
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("Provide_Name"), f.supplier);
    c.equals(QStringLiteral("Personnel_Name"), f.employee);
    if (djZt) c.equalsValue(QStringLiteral("dj_zt"), *djZt);
    return c;
}

Conditions paymentsConditions(const Filters& f) {
    Conditions c = firstHeaders();
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    // A header qualifies when its SF or its YH is not 0, with empty fields read as 0.
    c.raw(QStringLiteral("ifnull(SF,0)<>? or ifnull(YH,0)<>?"), {0, 0});
    c.equals(QStringLiteral("Provide_Name"), f.supplier);
    c.equals(QStringLiteral("Personnel_Name"), f.employee);
    return c;
}
} // namespace

Statement supplierTotals(const Filters& f) {
    Conditions c = firstHeaders();
    // Headers without a supplier name never enter the per-supplier totals.
    c.raw(QStringLiteral("Provide_Name<>''"));
    c.equals(QStringLiteral("Provide_Name"), f.supplier);
    // With allAccounts the period and the employee are not applied, but the supplier still is.
    if (!f.allAccounts) {
        c.period(QStringLiteral("Date_Time"), f.first, f.last);
        c.equals(QStringLiteral("Personnel_Name"), f.employee);
    }
    // Each sum is wrapped in ifnull, so a supplier whose YF_je values are all empty still gets a
    // number for qk.
    return c.statement(QStringLiteral("select Provide_id,Provide_Name,sum(YF_je) as YF,sum(SF_je) as SF,"
                                      "sum(YH_je) as YH,ifnull(sum(YF_je),0)-ifnull(sum(SF_je),0)-"
                                      "ifnull(sum(YH_je),0) as qk from PJ_RK"),
                       QStringLiteral(" group by Provide_id,Provide_Name"));
}

Statement supplierDocuments(const Filters& f, const QString& supplierId) {
    Conditions c = firstHeaders();
    c.equalsValue(QStringLiteral("Provide_id"), supplierId);
    // The employee filter is not applied here, with or without allAccounts.
    if (!f.allAccounts) c.period(QStringLiteral("Date_Time"), f.first, f.last);
    return c.statement(kHeaderFields.arg(QStringLiteral("yfk_je,")),
                       QStringLiteral(" order by Date_Time desc"));
}

Statement ledger(const Filters& f, std::optional<int> djZt) {
    return ledgerConditions(f, djZt).statement(kHeaderFields.arg(QString()),
                                               QStringLiteral(" order by Date_Time desc"));
}

Statement ledgerTotals(const Filters& f, std::optional<int> djZt) {
    return ledgerConditions(f, djZt).statement(
        QStringLiteral("select YF_je,SF_je,YH_je,ifnull(YF_je,0)-ifnull(SF_je,0)-ifnull(YH_je,0) as qk "
                       "from PJ_RK"));
}

Statement ledgerLines(const QString& id, int djZt) {
    // Only the documents that move goods have lines.
    const DocumentKind* kind = DocumentKinds::ofHeader(PartnerLedger::Side::Supplier, djZt);
    QueryFrame::Conditions c = MovementStatements::documentLines(PurchaseQuery::kinds(), id);
    // A payment kind (move 0), or a dj_zt with no known kind, gets the always-false condition "0".
    // The statement keeps its columns and returns no rows.
    if (!kind || kind->move == 0) c.raw(QStringLiteral("0"));
    return MovementStatements::lines(c);
}

Statement payments(const Filters& f) {
    return paymentsConditions(f).statement(QStringLiteral("select *,rowid as RowKey from PJ_RK"),
                                           QStringLiteral(" order by Date_Time desc"));
}

Statement paymentsTotals(const Filters& f) {
    // Only SF and YH are selected, the two figures view 3 sums.
    return paymentsConditions(f).statement(QStringLiteral("select SF,YH from PJ_RK"));
}

Statement reconciliation(const Filters& f) {
    Conditions c =
        MovementStatements::reconciliation(PurchaseQuery::kinds(), f.first, f.last, f.supplier, f.employee);
    // zje is MoneySql::product of price and quantity. Compare_ZW becomes a 0/1 flag, with empty
    // read as 0. A line whose part has no PartBasic row passing SameCode::firstPart drops out of
    // the join.
    return c.statement(
        QStringLiteral("select sc.Auto_ID as Auto_ID,sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,"
                       "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as sl,") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje") +
            QStringLiteral(
                ","
                "sc.Date_Time as Date_Time,sc.U_Name as U_Name,sc.W_Name as W_Name,sc.DW_Name as DW_Name,"
                "sc.Personnel_Name as Personnel_Name,ifnull(sc.Compare_ZW,0)<>0 as Compare_ZW,"
                "sc.DW_ID as DW_ID from StockChange sc join PartBasic pb on pb.P_ID=sc.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")),
        QStringLiteral(" order by sc.Date_Time desc"));
}

Statement reconciliationTotals(const Filters& f) {
    return MovementStatements::reconciliationTotals(
        MovementStatements::reconciliation(PurchaseQuery::kinds(), f.first, f.last, f.supplier, f.employee));
}

PlaceRows reconciliationPlaces(const Filters& f) {
    // A listed line joins its part: the lines whose part is on file.
    Conditions c =
        MovementStatements::reconciliation(PurchaseQuery::kinds(), f.first, f.last, f.supplier, f.employee);
    // The condition on sc.P_ID matches the list's inner join on PartBasic, so the places count the
    // same lines the list shows.
    c.partsOf(QStringLiteral("sc.P_ID"), {}, {}, true);
    return MovementStatements::linePlaces(c);
}

bool setReconciled(const QSqlDatabase& db, qint64 autoId, bool ticked) {
    // The reconciliation kinds are passed along so that only purchase and return lines can be
    // ticked.
    return MovementStatements::setReconciled(PurchaseQuery::kinds(), db, autoId, ticked);
}

ListShape documentsShape() {
    // Two documents of one number (a set edited elsewhere) are told apart by
    // their rowid after the number.
    return ListShape::keyed(QStringLiteral("RowKey"),
                            {QStringLiteral("Date_Time desc"), QStringLiteral("id")});
}

ListShape linesShape() {
    // The lines of view 4 share the movement lists' shape, keyed by row.
    return MovementStatements::movementsShape();
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    // DocumentKinds::ofHeader maps dj_zt to the supplier-side kind before documentOf builds the
    // reference.
    return QueryFrame::documentOf(DocumentKinds::ofHeader(PartnerLedger::Side::Supplier, djZt), id);
}

} // namespace Payables
