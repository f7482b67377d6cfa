#pragma once

#include "listshape.h"
#include "pagesources.h"
#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The payables form "付款账务": what the shop owes each supplier, every
// purchase-side document, the documents that carried money, and the purchase
// lines with their reconciliation tick. Statements, and the tick, the only
// thing the form writes.
namespace Payables {

struct Filters {
    QDate first;
    QDate last;               // included
    QString employee;         // exact name; empty: all
    QString supplier;         // exact name; empty: all
    bool allAccounts = false; // "显示所有账务": view 1 and its panel ignore the period and the employee
};

// View 1 "应付款统计": per supplier (headers with a supplier name) YF, SF, YH
// and qk = YF−SF−YH. Fields: Provide_id, Provide_Name, YF, SF, YH, qk. Here
// and in the lists of headers below, an amount left empty counts as nought in
// qk, so that a header without one still shows what is owed.
Statement supplierTotals(const Filters& f);

// The panel "供货商帐务明细": the supplier's headers (by code), in the period
// unless allAccounts, never by employee, newest first. Fields: id,
// Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, sm, YF_je, SF_je,
// YH_je, yfk_je, qk, Personnel_Name, Settlement, bz, Dj_zt.
Statement supplierDocuments(const Filters& f, const QString& supplierId);

// View 2 "应付实付款明细账": headers of every kind in the period (or of one
// kind: 1 purchases, 2 returns, 3 payments), newest first; fields as the panel
// above without yfk_je.
Statement ledger(const Filters& f, std::optional<int> djZt = std::nullopt);
// The same rows with their summed figures alone (YF_je, SF_je, YH_je, qk):
// the list's count and footer sums.
Statement ledgerTotals(const Filters& f, std::optional<int> djZt = std::nullopt);

// The panel "该单据配件明细" of view 2: the lines of a purchase or return
// (magnitudes); nothing for a payment (kind 3).
Statement ledgerLines(const QString& id, int djZt);

// View 3 "付款单明细": every column of the headers in the period whose SF or
// YH is not zero, newest first.
Statement payments(const Filters& f);
// The same rows with their summed figures alone (SF, YH).
Statement paymentsTotals(const Filters& f);

// View 4 "应付款对账": purchase and return lines, signed, newest first.
// Fields: Auto_ID, id, Zt, Ztsm, P_ID, P_Name, P_Unit, Dj, sl, zje, Date_Time,
// U_Name, W_Name, DW_Name, Personnel_Name, Compare_ZW, DW_ID.
Statement reconciliation(const Filters& f);
// The same lines with their summed figures alone (sl, zje), read without
// their parts' names.
Statement reconciliationTotals(const Filters& f);
// Their order values, as the list counts a line's place
// (MovementStatements::linePlaces): the lines whose part is on file.
PlaceRows reconciliationPlaces(const Filters& f);

// Sets the reconciliation tick of one purchase or return line (by Auto_ID);
// no other line changes. False when no such line. Throws DbError.
bool setReconciled(const QSqlDatabase& db, qint64 autoId, bool ticked);

// How the lists of headers (views 2 and 3 and the panel of view 1) read
// their rows: by number, newest first; the lines of view 4 by their row
// number, newest first. View 1 is grouped once per run.
ListShape documentsShape();
ListShape linesShape();

// The document a row of views 2 and 3 stands for (1 RK, 2 TH, 3 FKD).
std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id);

} // namespace Payables
