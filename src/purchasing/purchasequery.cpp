#include "purchasequery.h"

#include "codes.h"
#include "moneysql.h"

using QueryFrame::Conditions;

namespace PurchaseQuery {

namespace {

const QString kLines = QueryFrame::movementLines();

QueryFrame::LineFilter bar(const Filters& f) {
    return f.lineFilter(f.supplier);
}

} // namespace

const MovementKinds& kinds() {
    static const MovementKinds kinds{
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")},
        .firstHeader = pdkPurchase,
        .secondHeader = pdkPurchaseReturn,
        .firstLine = smkPurchase,
        .secondLine = smkPurchaseReturn,
        .firstDocument = StoredDocument::RK,
        .secondDocument = StoredDocument::TH,
        .classQuantity = QStringLiteral("jhsl"),
        .classAmount = QStringLiteral("jhje"),
    };
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

Statement documents(const Filters& f) {
    return MovementStatements::documents(kinds(), bar(f), QString(), QStringLiteral("Provide_Name"))
        .statement(QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,"
                                  "YH_je,YF_je-SF_je-YH_je as qk,Personnel_Name,Settlement,bz,"
                                  "dj_zt as Dj_zt from PJ_RK"),
                   QStringLiteral(" order by Date_Time desc"));
}

Statement documentLines(const QString& id) {
    return MovementStatements::documentLines(kinds(), id)
        .statement(QStringLiteral("select sc.Auto_ID,sc.id,sc.Zt,sc.Ztsm,sc.P_ID,pb.P_Name,pb.P_Unit,sc.Dj,"
                                  "abs(sc.Sl) as sl,") +
                   MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)")) +
                   QStringLiteral(" as zje") +
                   QStringLiteral(",sc.Date_Time,sc.U_Name,"
                                  "sc.W_Name,sc.DW_Name,sc.Personnel_Name,sc.Compare_ZW,sc.bz") +
                   kLines);
}

Statement summary(const Filters& f) {
    // Per part code first; the part and its class named afterwards (parts
    // without a class row drop out).
    const Conditions c = QueryFrame::partLineConditions(
        bar(f), kinds().firstLine, kinds().secondLine, {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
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
    const Conditions c =
        QueryFrame::lineConditions(bar(f), kinds().firstLine, kinds().secondLine,
                                   {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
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
    return MovementStatements::classes(kinds(), bar(f));
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    return MovementStatements::headerDocument(kinds(), djZt, id);
}

std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id) {
    return MovementStatements::lineDocument(kinds(), zt, id);
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace PurchaseQuery
