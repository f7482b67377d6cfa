/*
 * Builds the SQL statements and drop-down lists behind the repair query form. Each statement
 * function fills a QueryFrame::Conditions with its filter clauses, then wraps a select and an
 * order or group clause into a Statement that the form runs. Repair headers are picked from PJ_CK
 * by dj_zt. Repair lines are picked from StockChange by Zt, and told apart as labour or part lines
 * by wx_zt. The two lists are read straight from the database through Sql::texts.
 */
#include "repairquery.h"

#include "codes.h"
#include "moneysql.h"
#include "queryframe.h"
#include "samecode.h"
#include "sql.h"

using QueryFrame::Conditions;

namespace RepairQuery {

namespace {

// A nullopt value, the drop-down on its first entry, adds no condition; an empty text still adds
// one and matches only "".
void optionalEquals(Conditions& c, const QString& column, const std::optional<QString>& value) {
    if (value) c.equalsValue(column, *value);
}

// The kinds are written into the text, not bound: the partial indexes of the
// repair rows (StockChange Zt=6, PJ_CK dj_zt=4) serve only a statement whose
// condition names the same constant.
const QString kRepairMovement = QStringLiteral("sc.Zt=%1").arg(int(smkRepair));
// Page 2 and page 4 take only wx_zt equal to the labour kind. Page 3 takes its inverse, so a
// repair line of any other wx_zt counts as a part.
const QString kLabourLine = QStringLiteral("sc.wx_zt=%1").arg(int(rlkLabour));

} // namespace

// The kind and SameCode::firstHeader are raw conditions; the other filters only narrow what these
// two allow.
Statement orders(const OrderFilter& f) {
    Conditions c;
    c.raw(QStringLiteral("dj_zt=%1").arg(int(sdkRepairOrder)));
    c.raw(SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK")));
    c.contains({QStringLiteral("C_id"), QStringLiteral("C_Name")}, f.customer);
    c.contains({QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.number);
    c.contains({QStringLiteral("CarNO")}, f.plate);
    optionalEquals(c, QStringLiteral("Personnel_Name"), f.handler);
    optionalEquals(c, QStringLiteral("CType"), f.carType);
    // The debt filter replaces the date period rather than adding to it, so a debt order of any
    // date shows. The debt is tested through MoneySql::cents; for example YS 100, SS 60 and YH 10
    // leave 30, so the order is listed.
    if (f.debtsOnly)
        c.raw(MoneySql::cents(QStringLiteral("YS_je-SS_je-YH_je")) + QStringLiteral("<>0"));
    else
        c.period(QStringLiteral("Date_Time"), f.first, f.last);
    // qk and lr are rounded to 4 places in SQL; lr deducts the stored cost XS_CB and the discount
    // from the amount due.
    return c.statement(
        QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,CType,CarNO,pj_je as PJ_JE,"
                       "wx_je as WX_JE,Other_je,YS_je,SS_je,YH_je,round(YS_je-SS_je-YH_je,4) as qk,"
                       "Personnel_Name,Settlement,bz,dj_zt as Dj_zt,round(YS_je-XS_CB-YH_je,4) as lr,XS_CB,"
                       "HK_Date_Time from PJ_CK"),
        QStringLiteral(" order by Date_Time desc"));
}

// Inner joins tie each labour movement to its PJ_CK header (h) and its RepairBasic item (r), so a
// line without both rows drops out.
Statement labour(const LabourFilter& f) {
    Conditions c;
    c.raw(kRepairMovement);
    c.raw(kLabourLine);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    optionalEquals(c, QStringLiteral("sc.Personnel_Name_wx"), f.mechanic);
    optionalEquals(c, QStringLiteral("h.CType"), f.carType);
    c.contains({QStringLiteral("sc.DW_Name")}, f.customer);
    c.contains({QStringLiteral("h.CarNO")}, f.plate);
    c.contains({QStringLiteral("sc.id")}, f.number);
    // One text is matched against the item's code, name and short code together.
    c.contains({QStringLiteral("sc.P_ID"), QStringLiteral("r.R_Name"), QStringLiteral("r.R_NameShort")},
               f.item);
    return c.statement(
        QStringLiteral("select sc.id as id,sc.Zt as zt,sc.P_ID as P_ID,r.R_Name as R_Name,sc.Dj as dj,"
                       "sc.Sl as sl,sc.ze as ze,sc.Date_Time as Date_Time,sc.U_Name as U_Name,"
                       "sc.W_Name as W_Name,sc.DW_ID as DW_ID,sc.DW_Name as DW_Name,"
                       "sc.Personnel_Name as Personnel_Name,sc.Personnel_Name_wx as Personnel_Name_wx,"
                       "sc.Settlement as Settlement,sc.wx_zt as wx_zt,h.CarNO as CarNO,h.CType as CType "
                       "from StockChange sc join PJ_CK h on h.id=sc.id and ") +
            SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("h")) +
            QStringLiteral(" join RepairBasic r on r.R_ID=sc.P_ID and ") +
            SameCode::firstItem(QStringLiteral("r")),
        QStringLiteral(" order by sc.Date_Time desc,sc.Auto_ID desc"));
}

// Joins PartBasic instead of RepairBasic, under the same header join and period as the labour
// page.
Statement parts(const PartsFilter& f) {
    Conditions c;
    c.raw(kRepairMovement);
    c.raw(QStringLiteral("sc.wx_zt<>%1").arg(int(rlkLabour)));
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.contains({QStringLiteral("sc.DW_Name")}, f.customer);
    c.contains({QStringLiteral("h.CarNO")}, f.plate);
    c.contains({QStringLiteral("sc.id")}, f.number);
    c.contains({QStringLiteral("sc.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")},
               f.part);
    optionalEquals(c, QStringLiteral("sc.Personnel_Name"), f.handler);
    optionalEquals(c, QStringLiteral("h.CType"), f.carType);
    // zje goes through MoneySql::product, while the cost part of lr is a plain Cb*Sl. For example
    // Dj 12.5, Sl 2 and Cb 8 give zje 25 and lr 25−16=9.
    return c.statement(
        QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,p.P_Name as P_Name,"
                       "p.P_Unit as P_Unit,h.CarNO as CarNO,h.CType as CType,sc.Dj as dj,sc.Sl as sl,") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje,") +
            QStringLiteral("(") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral("-sc.Cb*sc.Sl)") +
            QStringLiteral(" as lr,"
                           "sc.Date_Time as Date_Time,sc.U_Name as U_Name,sc.W_Name as W_Name,"
                           "sc.DW_Name as DW_Name,sc.Personnel_Name as Personnel_Name "
                           "from StockChange sc join PJ_CK h on h.id=sc.id and ") +
            SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("h")) +
            QStringLiteral(" join PartBasic p on p.P_ID=sc.P_ID and ") +
            SameCode::firstPart(QStringLiteral("p")),
        QStringLiteral(" order by sc.Date_Time desc,sc.Auto_ID desc"));
}

// One row per Personnel_Name_wx. SQLite's total() yields 0.0 rather than null for an empty or
// all-null column, so the sums stay numeric. For example lines of 2 and 1.5 hours give cs 2 and
// zsl 3.5.
Statement mechanics(const MechanicFilter& f) {
    Conditions c;
    c.raw(kRepairMovement);
    c.raw(kLabourLine);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    optionalEquals(c, QStringLiteral("sc.Personnel_Name_wx"), f.mechanic);
    return c.statement(QStringLiteral("select sc.Personnel_Name_wx as Personnel_Name_wx,count(*) as cs,"
                                      "round(total(sc.Sl),4) as zsl,round(total(sc.ze),4) as zje,"
                                      "round(total(sc.tc),4) as tcje from StockChange sc"),
                       QStringLiteral(" group by sc.Personnel_Name_wx"));
}

// Both bound values are 0: the employee is not stopped and Personnel_Repair is nonzero.
QStringList mechanicNames(const QSqlDatabase& db) {
    return Sql::texts(db,
                      QStringLiteral("select Personnel_Name from PersonnelBasic "
                                     "where Personnel_Stop=:v0 and Personnel_Repair<>:v1"),
                      {0, 0});
}

// Distinct, non-empty car types of repair orders in alphabetical order; the kind is written into
// the text like the other repair conditions.
QStringList carTypes(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select distinct CType from PJ_CK where dj_zt=%1 and CType<>'' "
                                         "order by CType")
                              .arg(int(sdkRepairOrder)));
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace RepairQuery
