#include "purchasequery.h"

#include "codes.h"
#include "moneysql.h"

using QueryFrame::Conditions;

namespace PurchaseQuery {

namespace {

const QString kLines = QueryFrame::movementLines();

// The conditions every line view shares; `searchColumns` differ by view.
Conditions lineConditions(const Filters& f, const QStringList& searchColumns) {
    return QueryFrame::lineConditions(
        {int(f.kind), f.first, f.last, f.supplier, f.search, f.warehouse, f.employee, f.classes}, smkPurchase,
        smkPurchaseReturn, searchColumns);
}

// The same conditions on the lines alone, for the views that sum the lines
// per part before they name the parts: the search matches the lines'
// `lineColumns` or the parts' `partColumns`.
Conditions partLineConditions(const Filters& f, const QStringList& lineColumns,
                              const QStringList& partColumns) {
    return QueryFrame::partLineConditions(
        {int(f.kind), f.first, f.last, f.supplier, f.search, f.warehouse, f.employee, f.classes}, smkPurchase,
        smkPurchaseReturn, lineColumns, partColumns);
}

} // namespace

const QStringList& docKindChoices() {
    static const QStringList choices{QStringLiteral("所有单据"), QStringLiteral("进货单据"),
                                     QStringLiteral("退货单据")};
    return choices;
}

Statement documents(const Filters& f) {
    Conditions c;
    c.kindChoice(QStringLiteral("dj_zt"), int(f.kind), pdkPurchase, pdkPurchaseReturn);
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("Provide_Name"), f.supplier);
    c.contains({QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.search);
    c.equals(QStringLiteral("W_Name"), f.warehouse);
    c.equals(QStringLiteral("Personnel_Name"), f.employee);
    return c.statement(
        QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,"
                       "YH_je,YF_je-SF_je-YH_je as qk,Personnel_Name,Settlement,bz,"
                       "dj_zt as Dj_zt from PJ_RK"),
        QStringLiteral(" order by Date_Time desc"));
}

Statement documentLines(const QString& id) {
    Conditions c;
    c.equalsValue(QStringLiteral("sc.id"), id);
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {smkPurchase, smkPurchaseReturn});
    return c.statement(
        QStringLiteral("select sc.Auto_ID,sc.id,sc.Zt,sc.Ztsm,sc.P_ID,pb.P_Name,pb.P_Unit,sc.Dj,"
                       "abs(sc.Sl) as sl,") +
        MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)")) + QStringLiteral(" as zje") +
        QStringLiteral(",sc.Date_Time,sc.U_Name,"
                       "sc.W_Name,sc.DW_Name,sc.Personnel_Name,sc.Compare_ZW,sc.bz") +
        kLines);
}

Statement summary(const Filters& f) {
    // Per part code first; the part and its class named afterwards (parts
    // without a class row drop out).
    const Conditions c = partLineConditions(f, {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
                                            {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    return c.statement(
        QStringLiteral(
            "select g.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Type as P_Type,pc.NoteName as NoteName,"
            "pb.P_Unit as P_Unit,g.rksl as rksl,g.rkje as rkje,g.zje as zje from (select sc.P_ID as "
            "P_ID,sum(sc.Sl) as rksl,"
            "iif(sum(abs(sc.Sl))=0,0,sum(sc.Dj*abs(sc.Sl))/sum(abs(sc.Sl))) as rkje,") +
            QStringLiteral("sum(") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral(") as zje from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.P_ID"
                       " join Part_Class pc on pc.Child_Num=pb.P_Specifications"));
}

Statement movements(const Filters& f) {
    const Conditions c = lineConditions(f, {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
                                            QStringLiteral("pb.P_NameShort"), QStringLiteral("sc.id")});
    return c.statement(QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,"
                                      "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as sl,") +
                           MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
                           QStringLiteral(" as zje") +
                           QStringLiteral(",sc.Date_Time as Date_Time,sc.U_Name as U_Name,"
                                          "sc.W_Name as W_Name,sc.DW_Name as DW_Name,"
                                          "sc.Personnel_Name as Personnel_Name,sc.Auto_ID as Auto_ID") +
                           kLines,
                       QStringLiteral(" order by sc.Date_Time desc"));
}

Statement classes(const Filters& f) {
    // Purchased and returned magnitudes per model name.
    return QueryFrame::classTotals(
        partLineConditions(f, {QStringLiteral("sc.P_ID")},
                           {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")}),
        smkPurchase, smkPurchaseReturn, QStringLiteral("jhsl"), QStringLiteral("jhje"));
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    return QueryFrame::documentOf(
        djZt, id, {{pdkPurchase, StoredDocument::RK}, {pdkPurchaseReturn, StoredDocument::TH}});
}

std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id) {
    return QueryFrame::documentOf(
        zt, id, {{smkPurchase, StoredDocument::RK}, {smkPurchaseReturn, StoredDocument::TH}});
}

} // namespace PurchaseQuery
