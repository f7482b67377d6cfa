#include "purchasequery.h"

#include "codes.h"

using QueryFrame::Conditions;

namespace PurchaseQuery {

namespace {

// The movements of the purchase side, joined with their parts.
const QString kLines = QStringLiteral(" from StockChange sc join PartBasic pb on pb.P_ID=sc.P_ID");
// …and with the vehicle model of each part; parts whose code names no model drop out.
const QString kClassLines =
    kLines + QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications");

// The conditions every line view shares; `searchColumns` differ by view.
Conditions lineConditions(const Filters& f, const QStringList& searchColumns) {
    Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), int(f.kind), smkPurchase, smkPurchaseReturn);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.supplier);
    c.contains(searchColumns, f.search);
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.Personnel_Name"), f.employee);
    c.inList(QStringLiteral("pb.P_Specifications"), f.classes);
    return c;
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
                       "abs(sc.Sl) as sl,sc.Dj*abs(sc.Sl) as zje,sc.Date_Time,sc.U_Name,"
                       "sc.W_Name,sc.DW_Name,sc.Personnel_Name,sc.Compare_ZW,sc.bz") +
        kLines);
}

Statement summary(const Filters& f) {
    const Conditions c = lineConditions(f, {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
                                            QStringLiteral("pb.P_NameShort"), QStringLiteral("sc.id")});
    return c.statement(
        QStringLiteral("select sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Type as P_Type,"
                       "pc.NoteName as NoteName,pb.P_Unit as P_Unit,sum(sc.Sl) as rksl,"
                       "iif(sum(abs(sc.Sl))=0,0,sum(sc.Dj*abs(sc.Sl))/sum(abs(sc.Sl))) as rkje,"
                       "sum(sc.Dj*sc.Sl) as zje") +
            kClassLines,
        QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
}

Statement movements(const Filters& f) {
    const Conditions c = lineConditions(f, {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
                                            QStringLiteral("pb.P_NameShort"), QStringLiteral("sc.id")});
    return c.statement(QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,"
                                      "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as sl,"
                                      "sc.Dj*sc.Sl as zje,sc.Date_Time as Date_Time,sc.U_Name as U_Name,"
                                      "sc.W_Name as W_Name,sc.DW_Name as DW_Name,"
                                      "sc.Personnel_Name as Personnel_Name,sc.Auto_ID as Auto_ID") +
                           kLines,
                       QStringLiteral(" order by sc.Date_Time desc"));
}

Statement classes(const Filters& f) {
    Conditions c = lineConditions(
        f, {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort")});
    // Purchased and returned magnitudes per model name; names compare exactly.
    return c.statement(
        QStringLiteral("select pc.NoteName as splx,"
                       "sum(iif(sc.Zt=2,abs(sc.Sl),0)) as jhsl,sum(iif(sc.Zt=2,abs(sc.Sl)*sc.Dj,0)) as jhje,"
                       "sum(iif(sc.Zt=3,abs(sc.Sl),0)) as thsl,sum(iif(sc.Zt=3,abs(sc.Sl)*sc.Dj,0)) as thje,"
                       "sum(iif(sc.Zt=2,abs(sc.Sl),-abs(sc.Sl))) as zsl,"
                       "sum(iif(sc.Zt=2,abs(sc.Sl)*sc.Dj,-abs(sc.Sl)*sc.Dj)) as zje") +
            kClassLines,
        QStringLiteral(" group by pc.NoteName collate binary"));
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    if (djZt == pdkPurchase) return QueryFrame::DocumentRef{StoredDocument::RK, id};
    if (djZt == pdkPurchaseReturn) return QueryFrame::DocumentRef{StoredDocument::TH, id};
    return std::nullopt;
}

std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    if (zt == smkPurchase) return QueryFrame::DocumentRef{StoredDocument::RK, id};
    if (zt == smkPurchaseReturn) return QueryFrame::DocumentRef{StoredDocument::TH, id};
    return std::nullopt;
}

} // namespace PurchaseQuery
