#include "salesquery.h"

#include "codes.h"
#include "moneysql.h"

using QueryFrame::Conditions;

namespace SalesQuery {

namespace {

const QString kLines = QueryFrame::movementLines();

QueryFrame::LineFilter bar(const Filters& f) {
    return f.lineFilter(f.customer);
}

} // namespace

const MovementKinds& kinds() {
    static const MovementKinds kinds{
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")},
        .firstHeader = sdkSale,
        .secondHeader = sdkSaleReturn,
        .firstLine = smkSale,
        .secondLine = smkSaleReturn,
        .firstDocument = StoredDocument::XS,
        .secondDocument = StoredDocument::XSTH,
        .classQuantity = QStringLiteral("xssl"),
        .classAmount = QStringLiteral("xsje"),
    };
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

Statement documents(const Filters& f) {
    return MovementStatements::documents(kinds(), bar(f), QStringLiteral("ck."), QStringLiteral("cb.C_Name"))
        .statement(QStringLiteral(
                       "select ck.id as id,ck.Date_Time as Date_Time,ct.NoteName as NoteName,ck.C_id as C_id,"
                       "ck.C_Name as C_Name,ck.W_Name as W_Name,ck.Personnel_Name as Personnel_Name,"
                       "ck.YS_je as YS_je,ck.SS_je as SS_je,ck.YH_je as YH_je,"
                       "ifnull(ck.YS_je,0)-ifnull(ck.SS_je,0)-ifnull(ck.YH_je,0) as qk,"
                       "ifnull(ck.YS_je,0)-ifnull(ck.XS_CB,0)-ifnull(ck.YH_je,0) as lr,"
                       "ck.Settlement as Settlement,ck.InvoiceNO as InvoiceNO,ck.bz as bz,ck.dj_zt as Dj_zt "
                       "from PJ_CK ck join CustomerBasic cb on cb.C_ID=ck.C_id "
                       "join Customer_Type ct on ct.Child_Num=cb.C_Type"),
                   QStringLiteral(" order by ck.Date_Time desc"));
}

Statement documentLines(const QString& id) {
    return MovementStatements::documentLines(kinds(), id)
        .statement(QStringLiteral("select sc.id as id,sc.Date_Time as Date_Time,sc.DW_Name as DW_Name,"
                                  "sc.W_Name as W_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,"
                                  "pb.P_Unit as P_Unit,sc.Dj as Dj,abs(sc.Sl) as sl,") +
                       MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)")) +
                       QStringLiteral(" as zje,sc.bz as bz") + kLines,
                   QStringLiteral(" order by sc.Auto_ID"));
}

Statement summary(const Filters& f) {
    // Per part code first; the part and its class named afterwards (parts
    // without a class row drop out).
    const Conditions c = QueryFrame::partLineConditions(
        bar(f), kinds().firstLine, kinds().secondLine, {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
        {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    return c.statement(
        QStringLiteral("select g.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                       "pc.NoteName as NoteName,g.xssl as xssl,g.xscb as xscb,g.xsje as xsje,g.lr as lr "
                       "from (select sc.P_ID as P_ID,sum(sc.Sl) as xssl,sum(sc.Sl*sc.Cb) as xscb,") +
            QStringLiteral("sum(") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral(")") + QStringLiteral(" as xsje,") + QStringLiteral("sum(") + QStringLiteral("(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral("-sc.Cb*sc.Sl)") + QStringLiteral(")") +
            QStringLiteral(" as lr from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.P_ID"
                       " join Part_Class pc on pc.Child_Num=pb.P_Specifications"));
}

Statement movements(const Filters& f) {
    const Conditions c =
        QueryFrame::lineConditions(bar(f), kinds().firstLine, kinds().secondLine,
                                   {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
                                    QStringLiteral("pb.P_NameShort"), QStringLiteral("sc.id")});
    return c.statement(QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Date_Time as Date_Time,"
                                      "sc.DW_ID as dw_id,sc.DW_Name as DW_Name,sc.W_Name as W_Name,"
                                      "sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,"
                                      "sc.Sl as Sl,") +
                           MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
                           QStringLiteral(" as zje") + QStringLiteral(",") + QStringLiteral("(") +
                           MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
                           QStringLiteral("-sc.Cb*sc.Sl)") + QStringLiteral(" as lr") +
                           QStringLiteral(","
                                          "sc.Auto_ID as Auto_ID") +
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

} // namespace SalesQuery
