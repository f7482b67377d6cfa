#pragma once

#include "documentprint.h"
#include "listshape.h"
#include "pagesources.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The business journal (经营历程): the posted stock documents of a period,
// one row per group of movement rows of a document, and the reversed
// documents from their copies. Statements only; the screen lists them.
namespace Journal {

// Rows of the lists (the names of the statements' columns):
// id, zt, ztsm, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name,
// Settlement, bz, ys, ss, yh_je, yfk_je, qkje, je (the amount of a stock
// document's lines; empty for the documents with a header), and jrow, the
// first movement row of the row's group, which tells the rows apart.

// "单据类型：" items, in order; the index is Filter::kind.
QStringList kindItems();

struct Filter {
    QDate from;
    QDate to;
    int kind = 0;       // index into kindItems(); 0 all
    QString warehouse;  // empty: every warehouse
    QString handler;    // empty: every employee
    QString settlement; // empty: every payment method
    QString partner;    // counterparty name, compared exactly; empty: any
    QString number;     // part of the document or invoice number; empty: any
};

// The posted documents ("所有单据查询"): sales side with PJ_CK, purchase side
// with PJ_RK (the header's amounts, on one row of each document), and the
// stock documents, whose money columns are 0 and whose amount at their line
// prices is `je`. The sums of the money columns are the documents' money.
// The rows come in the order of their date, read from the movements' date
// index as the list scrolls. Throws DbError for a period that cannot be built.
Statement postedStatement(const Filter& filter);
// The same rows grouped in one pass over the period (in no order): the
// list's count and footer sums.
Statement postedTotals(const Filter& filter);
// The list's count and footer sums (SqlListModel's totals): under a period
// and a kind alone, the rows counted from the movements' groups and the
// money summed from the period's headers, each document's once as the list
// shows it; under any other filter, postedTotals.
Statement postedFooters(const Filter& filter);
// The order values (Date_Time, jrow) of postedStatement's rows, one for each
// of its rows, as the list counts a row's place (PlaceRows): the movements'
// groups read along their covering index between two moments, without the
// documents' money or a group's other rows.
// Throws DbError for a period that cannot be built.
PlaceRows postedPlaces(const Filter& filter);
// The reversed documents ("红冲单据查询") from Del_StockChange and Del_PJ.
Statement reversedStatement(const Filter& filter);

// How the posted and the reversed lists read their rows: in the order of
// their date, rows of one moment by their first movement (jrow).
ListShape listShape();

// The partner panel: suppliers and customers not stopped (id, mc, lx, dh, dz),
// those whose code, name, short name or telephone contains `search` when it
// is not empty.
Statement partnerStatement(const QString& search = {});

// The stored document that reprints a journal row of movement kind `zt`, from
// the posted rows or from the reversed copies; nullopt for any other kind.
std::optional<StoredDocument> printKind(int zt, bool reversed);

} // namespace Journal
