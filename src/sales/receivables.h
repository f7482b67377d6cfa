#pragma once

#include "listshape.h"
#include "pagesources.h"
#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The receivables form "收款账务": what each customer owes and has paid,
// every sales-side document with its received and open amounts, the
// documents of every kind in a period, and the sold lines with their
// reconciliation tick, the only thing the form writes. Every list keeps the
// rows whose customer code is on file, the type of the code's first record
// filtered by the customer-type filter; a document whose customer no longer
// exists drops out.
namespace Receivables {

struct Filters {
    QDate first;
    QDate last;                   // included
    QString employee;             // exact name; empty: all
    QString customer;             // exact name; empty: all
    QStringList customerTypes;    // C_Type codes of the chosen node and its descendants; empty: all
    bool allAccounts = false;     // "显示所有账务": totals of any date
    bool allOpenAccounts = false; // "显示所有欠款账务": totals over open documents of any date
    bool allOpenDocuments = false; // "显示所有欠款单据": documents view lists open documents of any date
};

// View 1 "应收款统计": per customer (PJ_CK.C_id, C_Name) YS, SS, YH and
// qk = YS−SS−YH over the documents of every kind. Fields: C_id, C_Name, YS,
// SS, YH, qk.
Statement customerTotals(const Filters& f);

// The panel "客户帐务明细": the customer's documents of every kind (by
// code), in the period unless allAccounts, newest first. Fields as ledger().
Statement customerDocuments(const Filters& f, const QString& customerId);

// View 2 "应收实收明细账": documents of every kind but 0, newest first;
// with `djZt` (1 sales, 2 returns, 3 receipts, 4 repair orders) only that
// kind, in the period, without the type filter and "显示所有欠款单据".
// Fields: id, Date_Time, C_id, C_Name, W_Name, sm, YS_je, SS_je, YH_je, qk,
// HK_Date_Time, Personnel_Name, Settlement, bz, Dj_zt.
Statement ledger(const Filters& f, std::optional<int> djZt = std::nullopt);
// The same rows with their summed figures alone (YS_je, SS_je, YH_je, qk):
// the list's count and footer sums.
Statement ledgerTotals(const Filters& f, std::optional<int> djZt = std::nullopt);

// The panel "该单据配件明细": the part lines of a document (magnitudes),
// labour lines of a repair order left out; nothing for a receipt.
// Fields: id, Date_Time, DW_Name, W_Name, P_ID, P_Name, P_Unit, Dj, sl, zje.
Statement ledgerLines(const QString& id, int djZt);

// View 3 "应收单明细": documents of every kind in the period, newest first.
// Fields: id, Date_Time, C_id, C_Name, Personnel_Name, SS, YH, Settlement,
// dj_zt.
Statement receipts(const Filters& f);
// The same rows with their summed figures alone (SS, YH).
Statement receiptsTotals(const Filters& f);

// View 4 "应收款对账": sale and sales-return lines of customers, signed
// (returns negative), newest first. Fields: Auto_ID, id, Zt, Ztsm, P_ID,
// P_Name, P_Unit, Dj, sl, zje, Date_Time, W_Name, DW_Name, Personnel_Name,
// Compare_ZW, DW_ID.
Statement reconciliation(const Filters& f);
// The same lines with their summed figures alone (sl, zje), read without
// their parts' names.
Statement reconciliationTotals(const Filters& f);
// Their order values, as the list counts a line's place
// (MovementStatements::linePlaces): the lines whose part is on file.
PlaceRows reconciliationPlaces(const Filters& f);

// The customer field's search list: enabled customers whose code, name,
// short name or car number contains the text (blank: all). Fields: C_ID,
// C_Name, C_Tel, C_Address.
Statement customerSearch(const QString& text);

// Sets the reconciliation tick of one sale or sales-return line (by
// Auto_ID); no other line changes. False when no such line. Throws DbError.
bool setReconciled(const QSqlDatabase& db, qint64 autoId, bool ticked);

// How the lists of documents (views 2 and 3 and the panel of view 1) read
// their rows: by number, newest first; the lines of view 4 by their row
// number, newest first. View 1 is grouped once per run.
ListShape documentsShape();
ListShape linesShape();

// The document a row of views 2 and 3 stands for (1 XS, 2 XSTH, 3 SKD,
// 4 WXD), and the one a reconciliation line belongs to (4 XS, 5 XSTH, 6 WXD).
std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id);
std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id);

} // namespace Receivables
