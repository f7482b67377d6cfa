/*
 * Builds the SQL statements behind the receivables form from PJ_CK document headers and
 * StockChange lines. Every header query starts from common(), which applies the first-header rule
 * and the customer, employee and customer-type filters. Ledger, receipts and reconciliation each
 * have their own condition builder, which serves both the row statement and the totals statement,
 * so a list and its footer sums read the same rows. Reconciliation lines and their tick go through
 * MovementStatements with SalesQuery's kinds, and document references are resolved through
 * DocumentKinds.
 */
#include "receivables.h"

#include "codes.h"
#include "documentkinds.h"
#include "moneysql.h"
#include "salesquery.h"
#include "samecode.h"

using QueryFrame::Conditions;

namespace Receivables {

namespace {
// qk is YS−SS−YH with nulls as zero; for example, 100, 30 and 5 give 65. RowKey is the rowid that
// documentsShape keys the list on.
const QString kHeaderFields = QStringLiteral(
    "select ck.id as id,ck.Date_Time as Date_Time,ck.C_id as C_id,ck.C_Name as C_Name,ck.W_Name as "
    "W_Name,"
    "ck.sm as sm,ck.YS_je as YS_je,ck.SS_je as SS_je,ck.YH_je as YH_je,"
    "ifnull(ck.YS_je,0)-ifnull(ck.SS_je,0)-ifnull(ck.YH_je,0) as qk,ck.HK_Date_Time as HK_Date_Time,"
    "ck.Personnel_Name as Personnel_Name,ck.Settlement as Settlement,ck.bz as bz,ck.dj_zt as Dj_zt,"
    "ck.rowid as RowKey from PJ_CK ck");

// What a document still owes, money paid in advance counted, in cents.
const QString kOpen = MoneySql::cents(QStringLiteral(
                          "ifnull(ck.YS_je,0)-ifnull(ck.SS_je,0)-ifnull(ck.YH_je,0)-ifnull(ck.YFK_JE,0)")) +
                      QStringLiteral(">?");

// A number's first header is its document (SameCode::firstHeader).
void firstHeader(Conditions& c) {
    c.raw(SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("ck")));
}

// withType false passes an empty type list to customersOf, which drops the type filter but still
// keeps only rows whose customer is on file.
void common(Conditions& c, const Filters& f, bool withType = true) {
    firstHeader(c);
    c.equals(QStringLiteral("ck.C_Name"), f.customer);
    c.equals(QStringLiteral("ck.Personnel_Name"), f.employee);
    c.customersOf(QStringLiteral("ck.C_id"), withType ? f.customerTypes : QStringList());
}

Conditions ledgerConditions(const Filters& f, std::optional<int> djZt) {
    Conditions c;
    // A chosen kind ignores the type filter and 显示所有欠款单据, and it always limits the rows to the
    // period.
    if (djZt) {
        common(c, f, false);
        c.equalsValue(QStringLiteral("ck.dj_zt"), *djZt);
        c.period(QStringLiteral("ck.Date_Time"), f.first, f.last);
    } else {
        common(c, f);
        // Without a chosen kind, rows of kind 0 and rows whose dj_zt is null are both left out.
        c.raw(QStringLiteral("ifnull(ck.dj_zt,0)<>?"), {0});
        // kOpen also subtracts the advance payment YFK_JE, so a document covered by money paid in
        // advance is not listed as open even when YS−SS−YH is positive.
        if (f.allOpenDocuments)
            c.raw(kOpen, {0});
        else
            c.period(QStringLiteral("ck.Date_Time"), f.first, f.last);
    }
    return c;
}

Conditions receiptsConditions(const Filters& f) {
    Conditions c;
    c.period(QStringLiteral("ck.Date_Time"), f.first, f.last);
    common(c, f);
    return c;
}

Conditions reconciliationConditions(const Filters& f) {
    // Starts from MovementStatements' conditions for the sales kinds, then narrows DW_ID to
    // customers of the chosen types.
    Conditions c =
        MovementStatements::reconciliation(SalesQuery::kinds(), f.first, f.last, f.customer, f.employee);
    c.customersOf(QStringLiteral("sc.DW_ID"), f.customerTypes);
    return c;
}
} // namespace

Statement customerTotals(const Filters& f) {
    Conditions c;
    common(c, f);
    // allOpenAccounts takes precedence over allAccounts; with both off, the totals cover only the
    // period.
    if (f.allOpenAccounts)
        c.raw(kOpen, {0});
    else if (!f.allAccounts)
        c.period(QStringLiteral("ck.Date_Time"), f.first, f.last);
    // Grouping is by code and name together, so a code seen under two names gives two rows.
    return c.statement(QStringLiteral("select ck.C_id as C_id,ck.C_Name as C_Name,sum(ck.YS_je) as YS,"
                                      "sum(ck.SS_je) as SS,sum(ck.YH_je) as YH,ifnull(sum(ck.YS_je),0)-"
                                      "ifnull(sum(ck.SS_je),0)-ifnull(sum(ck.YH_je),0) as qk "
                                      "from PJ_CK ck"),
                       QStringLiteral(" group by ck.C_id,ck.C_Name"));
}

Statement customerDocuments(const Filters& f, const QString& customerId) {
    Conditions c;
    firstHeader(c);
    c.equalsValue(QStringLiteral("ck.C_id"), customerId);
    // An empty type list still makes customersOf keep only a customer on file; as in
    // customerTotals, allAccounts drops the period.
    c.customersOf(QStringLiteral("ck.C_id"), {});
    if (!f.allAccounts) c.period(QStringLiteral("ck.Date_Time"), f.first, f.last);
    return c.statement(kHeaderFields, QStringLiteral(" order by ck.Date_Time desc"));
}

Statement ledger(const Filters& f, std::optional<int> djZt) {
    return ledgerConditions(f, djZt).statement(kHeaderFields, QStringLiteral(" order by ck.Date_Time desc"));
}

Statement ledgerTotals(const Filters& f, std::optional<int> djZt) {
    return ledgerConditions(f, djZt).statement(
        QStringLiteral("select ck.YS_je as YS_je,ck.SS_je as SS_je,ck.YH_je as YH_je,"
                       "ifnull(ck.YS_je,0)-ifnull(ck.SS_je,0)-ifnull(ck.YH_je,0) as qk from PJ_CK ck"));
}

Statement ledgerLines(const QString& id, int djZt) {
    Conditions c;
    c.equalsValue(QStringLiteral("sc.id"), id);
    c.raw(QStringLiteral("ifnull(sc.wx_zt,0)=?"), {0});
    // A receipt adds the always-false condition "0", so the statement still runs but returns no
    // lines.
    if (djZt == sdkReceipt) c.raw(QStringLiteral("0"));
    // The quantity is shown as a magnitude and zje is Dj times |Sl|, so a return line shows
    // positive figures.
    return c.statement(QStringLiteral("select sc.id as id,sc.Date_Time as Date_Time,sc.DW_Name as DW_Name,"
                                      "sc.W_Name as W_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,"
                                      "pb.P_Unit as P_Unit,sc.Dj as Dj,abs(sc.Sl) as sl,") +
                           MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)")) +
                           QStringLiteral(" as zje from StockChange sc "
                                          "join PartBasic pb on pb.P_ID=sc.P_ID and ") +
                           SameCode::firstPart(QStringLiteral("pb")),
                       QStringLiteral(" order by sc.Auto_ID"));
}

Statement receipts(const Filters& f) {
    return receiptsConditions(f).statement(
        QStringLiteral("select ck.id as id,ck.Date_Time as Date_Time,ck.C_id as C_id,"
                       "ck.C_Name as C_Name,ck.Personnel_Name as Personnel_Name,ck.SS as SS,"
                       "ck.YH as YH,ck.Settlement as Settlement,ck.dj_zt as dj_zt,"
                       "ck.rowid as RowKey from PJ_CK ck"),
        QStringLiteral(" order by ck.Date_Time desc"));
}

Statement receiptsTotals(const Filters& f) {
    return receiptsConditions(f).statement(QStringLiteral("select ck.SS as SS,ck.YH as YH from PJ_CK ck"));
}

Statement reconciliation(const Filters& f) {
    // Here sl and zje keep their sign, so returns subtract from the footer sums, and Compare_ZW
    // becomes a 0/1 tick.
    return reconciliationConditions(f).statement(
        QStringLiteral("select sc.Auto_ID as Auto_ID,sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,"
                       "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as sl,") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral(
                " as zje,"
                "sc.Date_Time as Date_Time,sc.W_Name as W_Name,sc.DW_Name as DW_Name,"
                "sc.Personnel_Name as Personnel_Name,ifnull(sc.Compare_ZW,0)<>0 as Compare_ZW,"
                "sc.DW_ID as DW_ID from StockChange sc join PartBasic pb on pb.P_ID=sc.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")),
        QStringLiteral(" order by sc.Date_Time desc"));
}

Statement reconciliationTotals(const Filters& f) {
    return MovementStatements::reconciliationTotals(reconciliationConditions(f));
}

PlaceRows reconciliationPlaces(const Filters& f) {
    // A listed line joins its part: the lines whose part is on file.
    Conditions c = reconciliationConditions(f);
    // No search text and no classes are given, only the on-file requirement, so the places match
    // the rows the joined list can show.
    c.partsOf(QStringLiteral("sc.P_ID"), {}, {}, true);
    return MovementStatements::linePlaces(c);
}

Statement customerSearch(const QString& text) {
    Conditions c;
    c.equalsValue(QStringLiteral("C_Stop"), 0);
    c.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"),
                QStringLiteral("CarNO")},
               text);
    return c.statement(QStringLiteral("select C_ID,C_Name,C_Tel,C_Address from CustomerBasic"),
                       QStringLiteral(" order by C_ID"));
}

bool setReconciled(const QSqlDatabase& db, qint64 autoId, bool ticked) {
    return MovementStatements::setReconciled(SalesQuery::kinds(), db, autoId, ticked);
}

ListShape documentsShape() {
    // Two documents of one number (a set edited elsewhere) are told apart by
    // their rowid after the number.
    return ListShape::keyed(QStringLiteral("RowKey"),
                            {QStringLiteral("Date_Time desc"), QStringLiteral("id")});
}

ListShape linesShape() {
    return MovementStatements::movementsShape();
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    // The kind is looked up on the customer side, so these djZt numbers resolve to sales-side
    // documents only.
    return QueryFrame::documentOf(DocumentKinds::ofHeader(PartnerLedger::Side::Customer, djZt), id);
}

std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id) {
    const DocumentKind* kind = DocumentKinds::ofMove(zt);
    // A move kind that is unknown or belongs to the other side passes null to documentOf instead
    // of a kind.
    return QueryFrame::documentOf(kind && kind->side == PartnerLedger::Side::Customer ? kind : nullptr, id);
}

} // namespace Receivables
