#pragma once

#include "listshape.h"
#include "movementstatements.h"

// The purchase query "进退货查询": posted purchases and purchase returns in
// four views (documents, totals per part, every line, totals per vehicle
// model) under one filter bar. Statements only; the form shows them.
namespace PurchaseQuery {

// The two kinds of document and of line the statements read, from the table
// of document kinds: the views are MovementStatements' of these kinds.
const MovementKinds& kinds();

// "单据类型：" in its order.
enum class DocKind { All, Purchase, Return };
const QStringList& docKindChoices(); // "所有单据", "进货单据", "退货单据"

// The filter bar.
struct Filters : MovementFilters<DocKind> {
    QString supplier; // exact name

    // The bar as the side's statements take it.
    operator QueryFrame::LineFilter() const { return lineFilter(supplier); }
};

// The views MovementStatements reads with kinds(), each side's fields named:
//
// documents(), view 1 "进退货单查询": the headers of kind 1 and 2, newest first.
// Fields: id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je,
// SF_je, YH_je, qk (YF_je−SF_je−YH_je, an empty amount counting 0),
// Personnel_Name, Settlement, bz, Dj_zt. The class filter does not apply; the
// search matches number and invoice.
//
// lines(documentLines()): the lines of one purchase or return ("该单据配件明细"),
// quantities and amounts as magnitudes. Fields: Auto_ID, id, Zt, Ztsm, P_ID,
// P_Name, P_Unit, Dj, sl, zje, Date_Time, U_Name, W_Name, DW_Name,
// Personnel_Name, Compare_ZW, bz.
//
// summary(), view 2 "进退货汇总查询": one row per part whose class code names a
// vehicle model: rksl = net quantity (returns subtract), rkje = price averaged
// over the magnitudes of all lines, zje = net amount. Fields: P_ID, P_Name,
// P_Type, NoteName, P_Unit, rksl, rkje, zje.
//
// movements(), view 3 "进退货流水查询": every line, signed, newest first. Fields: id,
// Zt, Ztsm, dw_id, P_ID, P_Name, P_Unit, Dj, sl, zje, Date_Time, U_Name,
// W_Name, DW_Name, Personnel_Name, Auto_ID.
// Its count and footer sums come from movementTotals(), read from the lines
// alone; movementsShape() says how it is listed.
//
// classes(), view 4 "配件进货分类查询": one row per vehicle-model name (nodes that
// share a name make one row): jhsl/jhje purchased, thsl/thje returned (as
// magnitudes), zsl/zje net. Fields: splx, jhsl, jhje, thsl, thje, zsl, zje.
// The search matches the part only, never the document number.
// headerDocument() and lineDocument() name the document of a row of view 1 (by
// Dj_zt) or view 3 (by Zt).

// How the summary and the class totals are listed: grouped once per run.
ListShape summaryShape();

} // namespace PurchaseQuery
