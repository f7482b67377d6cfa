#pragma once

#include "listshape.h"
#include "movementstatements.h"

// The sales query "销售及退货查询": posted sales and sales returns in four
// views (documents with their profit, totals per part, every line, totals
// per part class) under one filter bar. Statements only; the form shows
// them. Quantities are signed: a return's lines count negative, so returns
// lower every sum.
namespace SalesQuery {

// The two kinds of document and of line the statements read, from the table
// of document kinds: the views are MovementStatements' of these kinds.
const MovementKinds& kinds();

// "单据类型：" in its order.
enum class DocKind { All, Sale, Return };
const QStringList& docKindChoices(); // "所有单据", "销售单据", "退货单据"

// The filter bar.
struct Filters : MovementFilters<DocKind> {
    QString customer; // exact name

    // The bar as the side's statements take it.
    operator QueryFrame::LineFilter() const { return lineFilter(customer); }
};

// The views MovementStatements reads with kinds(), each side's fields named:
//
// documents(), view 1 "销退货单查询": the headers of kind 1 and 2 whose customer's
// type has a row in Customer_Type, newest first. Fields: id, Date_Time,
// NoteName, C_id, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, qk
// (YS_je−SS_je−YH_je), lr (YS_je−XS_CB−YH_je), Settlement, InvoiceNO, bz,
// Dj_zt. The class filter does not apply; the search matches number and
// invoice.
//
// lines(documentLines()): the lines of one sale or return ("该单据配件明细") in their
// order, quantities and amounts as magnitudes. Fields: Auto_ID, id, Zt, Ztsm,
// P_ID, P_Name, P_Unit, Dj, sl, zje, Date_Time, U_Name, W_Name, DW_Name,
// Personnel_Name, Compare_ZW, bz.
//
// summary(), view 2 "销退货汇总查询": one row per part whose class code names a
// vehicle model: xssl = Σ Sl, xscb = Σ Sl×Cb, xsje = Σ Dj×Sl, lr = Σ
// (Dj−Cb)×Sl. Fields: P_ID, P_Name, P_Unit, P_Type, NoteName, xssl, xscb,
// xsje, lr.
//
// movements(), view 3 "销退货流水查询": every line, signed, newest first. Fields: id,
// Zt, Ztsm, Date_Time, dw_id, DW_Name, W_Name, P_ID, P_Name, P_Unit, Dj, Sl,
// zje, lr, U_Name, Personnel_Name, Auto_ID.
// Its count and footer sums come from movementTotals(), read from the lines
// alone; movementsShape() says how it is listed.
//
// classes(), view 4 "配件销售分类查询": one row per vehicle-model name: xssl/xsje
// sold, thsl/thje returned (as magnitudes), zsl/zje net. Fields: splx, xssl,
// xsje, thsl, thje, zsl, zje. The search matches the part only, never the
// document number. headerDocument() and lineDocument() name the document of a
// row of view 1 (by Dj_zt) or view 3 (by Zt).

// How the summary and the class totals are listed: grouped once per run.
ListShape summaryShape();

} // namespace SalesQuery
