/*
 * Estimates are numbered, checked, stored, listed, read back and deleted in Quotations, and their
 * part and labour lines are kept in T_Table while a form has them open. A save follows a set
 * order: checkSave validates the header and fills in the stored customer name, then save rereads
 * the lines under the form's key and writes one row per line, with the header copied onto each
 * row. listStatement and header read that layout back, grouping rows by id or taking the first
 * row. The line helpers tick, re-key or copy T_Table lines for the estimate form and for its
 * conversion to a repair order.
 */
#include "estimates.h"

#include "codes.h"
#include "linequantity.h"
#include "moneysql.h"
#include "onfile.h"
#include "partnerledger.h"
#include "queryframe.h"
#include "repairorder.h"
#include "samecode.h"
#include "sql.h"

namespace Estimates {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Any single row under the number counts as stored, because every line of an estimate repeats the
// id.
bool stored(const QSqlDatabase& db, const QString& number) {
    return Sql::scalar(db, QStringLiteral("select 1 from Quotations where id=:v0 limit 1"), {number})
        .isValid();
}

} // namespace

// The day's window is half-open, from the date up to but not including the next day, so stamps
// carrying a time still fall inside it.
QString nextNumber(const QSqlDatabase& db, const QDate& date, const QTime& now) {
    const QString day = date.toString(DateFormat);
    const QString dayAfter = date.addDays(1).toString(DateFormat);
    // The serial sits after "GJ", the 10-digit stamp and "-".
    const QVariant greatest =
        Sql::scalar(db,
                    QStringLiteral("select max(cast(substr(id,14,4) as integer)) from Quotations "
                                   "where Date_Time>=:v0 and Date_Time<:v1 and id like 'GJ%'"),
                    {day, dayAfter});
    // With no estimate that day the query gives null and the serial starts at 1. If the greatest
    // serial stored is 7, the next is 8 and is written as "0008".
    int serial = greatest.isNull() ? 1 : greatest.toInt() + 1;
    const QString stamp =
        DocPrefix::Estimate + date.toString(QStringLiteral("yyyyMMdd")) + now.toString(QStringLiteral("ss"));
    // The stamp carries the current seconds, so the number may differ from those already stored
    // even when the serial matches one; the loop only skips numbers that are actually taken.
    for (;; ++serial) {
        const QString number =
            stamp + QLatin1Char('-') + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        if (!stored(db, number)) return number;
    }
}

Check checkSave(const QSqlDatabase& db, EstimateHeader& header, int lines) {
    // A refusal names the control to focus; the first failing check wins, so an estimate with no
    // lines is refused before anything about its customer is looked at.
    if (lines == 0) return Refusal{QStringLiteral("请选择待换配件或维修项目！"), Field::PartsGrid};
    if (header.customerId.isEmpty()) return Refusal{QStringLiteral("请选择客户！"), Field::Customer};
    if (header.handler.isEmpty()) return Refusal{QStringLiteral("请选择经办人！"), Field::Handler};
    const QVariant name = Sql::scalar(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"),
                                      {header.customerId});
    // The id may be filled but no longer on file, and that case is refused the same way as an
    // empty one.
    if (!name.isValid()) return Refusal{QStringLiteral("请选择客户！"), Field::Customer};
    header.customerName = name.toString();
    return std::nullopt;
}

SaveResult save(const QSqlDatabase& db, const EstimateHeader& h, const QTime& now) {
    SaveResult result;
    try {
        Transaction tx(db);
        // Another copy may have deleted the customer or renamed the handler
        // since the form chose them: the customer's name is the one stored.
        const QString customerName =
            PartnerLedger::storedName(db, PartnerLedger::Side::Customer, h.customerId, h.customerName);
        OnFile::requireEmployee(db, h.handler);
        QString number = h.number;
        // A number someone else stored after the form drew it is replaced inside the transaction,
        // so two saves never share an id.
        if (number.isEmpty() || stored(db, number)) number = nextNumber(db, h.date, now);
        Repair::RepairHeader lines;
        lines.number = number;
        lines.linesKey = h.linesKey;
        // The lines are loaded through the repair order's reader, only to check quantities and
        // compute the totals; the rows inserted below come from T_Table directly.
        const Repair::RepairOrder order = Repair::load(db, lines);
        // Every part line by the estimate's rule, however it was written.
        if (auto refusal = LineQuantity::checkLines(LineQuantity::Document::Estimate, order.parts)) {
            result.refusal = Refusal{*refusal, Field::PartsGrid};
            return result; // rolls back
        }
        const Currency parts = order.partsTotal();
        const Currency labour = order.labourTotal();
        const QString stamp =
            h.date.toString(DateFormat) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss"));
        const QString columns = QStringLiteral(
            "insert into Quotations(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,"
            "Personnel_Name,P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,PJ_je,WX_je) ");
        const QVariantList header{
            number,   stamp,    h.customerId, customerName, h.linkman,
            h.tel,    h.plate,  h.carType,    h.fault,      h.otherCharges.toCents().toVariant(),
            h.remark, h.handler};
        // Part lines as the parts grid lists them, carrying the totals.
        QVariantList partParams = header;
        // Parameters :v12 to :v15 follow the twelve header values: the line kind, the parts total,
        // the labour total and the key of the lines.
        partParams << int(rlkPart) << parts.toVariant() << labour.toVariant() << h.linesKey;
        // The inner join with PartBasic leaves out any line whose part is no longer on file; each
        // line's amount is its price times its quantity.
        Sql::exec(
            db,
            columns +
                QStringLiteral("select :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,t.P_ID,p.P_Name,"
                               "p.P_Unit,t.DJ,t.SL,") +
                MoneySql::product(QStringLiteral("t.DJ"), QStringLiteral("t.SL")) +
                QStringLiteral(",t.Replace_ZT,t.bz,:v12,:v13,:v14 "
                               "from T_Table t join PartBasic p on p.P_ID=t.P_ID and ") +
                SameCode::firstPart(QStringLiteral("p")) +
                QStringLiteral(" where t.id=:v15 and t.wx_zt=0 order by t.Auto_ID"),
            partParams);
        // Labour lines: always "replace", without the totals (left empty).
        QVariantList labourParams = header;
        // Here :v12 is the kind and :v13 is the key of the lines, and the labour amount is the
        // line's own total multiplied by one.
        labourParams << int(rlkLabour) << h.linesKey;
        Sql::exec(
            db,
            columns +
                QStringLiteral("select :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,t.P_ID,r.R_Name,'',"
                               "t.DJ,t.SL,") +
                MoneySql::product(QStringLiteral("t.ze"), QStringLiteral("1")) +
                QStringLiteral(",1,t.bz,:v12,null,null "
                               "from T_Table t join RepairBasic r on r.R_ID=t.P_ID and ") +
                SameCode::firstItem(QStringLiteral("r")) +
                QStringLiteral(" where t.id=:v13 and t.wx_zt=1 order by t.Auto_ID"),
            labourParams);
        tx.commit();
        result.number = number;
        result.partsTotal = parts;
        result.labourTotal = labour;
    } catch (const NotOnFile& e) {
        // The result is cleared so that a failure never returns a number or totals from the
        // rolled-back attempt.
        result = SaveResult{};
        // NotOnFile is caught first, so a missing customer or handler becomes a refusal that
        // focuses the matching field instead of showing an error text.
        result.refusal = Refusal{
            e.message(), OnFile::fieldOf(e, {.employee = Field::Handler, .partner = Field::Customer})};
    } catch (const std::exception& e) {
        result = SaveResult{};
        result.error = failureText(e);
    }
    return result;
}

// An empty handler adds no condition, following ListFilter's rule that an empty handler means all.
Statement listStatement(const ListFilter& f) {
    QueryFrame::Conditions c;
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    c.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("CarNO")}, f.customer);
    c.equals(QStringLiteral("Personnel_Name"), f.handler);
    // The header stands on every row of an estimate; the totals are summed
    // from its lines, so an estimate of labour lines only lists as well.
    return c.statement(
        QStringLiteral(
            "select id,max(Date_Time) as Date_Time,max(C_ID) as C_ID,max(C_Name) as C_Name,"
            "max(CarNO) as CarNO,max(C_Type) as C_Type,max(Fault) as Fault,max(bz) as bz,"
            "max(Personnel_Name) as Personnel_Name,"
            "round(total(iif(WX_ZT=1,0,zje)),4) as PJ_je,round(total(iif(WX_ZT=1,zje,0)),4) as WX_je,"
            "max(Other_je) as Other_je,"
            "round(total(zje)+max(coalesce(Other_je,0)),4) as zje,"
            "max(C_Linkman) as C_Linkman,max(C_Tel) as C_Tel from Quotations"),
        QStringLiteral(" group by id order by max(Date_Time) desc,id desc"));
}

// The first row by Auto_ID is enough, because every row holds the same header.
std::optional<EstimateHeader> header(const QSqlDatabase& db, const QString& id) {
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,"
                                 "Personnel_Name,bz,Other_je from Quotations where id=:v0 "
                                 "order by Auto_ID limit 1"),
                  {id});
    if (!Sql::next(q)) return std::nullopt;
    EstimateHeader h;
    h.number = q.value(0).toString();
    // Only the date part of the stored stamp is read; the time after the tenth character is
    // dropped.
    h.date = QDate::fromString(q.value(1).toString().left(10), DateFormat);
    h.customerId = q.value(2).toString();
    h.customerName = q.value(3).toString();
    h.linkman = q.value(4).toString();
    h.tel = q.value(5).toString();
    h.plate = q.value(6).toString();
    h.carType = q.value(7).toString();
    h.fault = q.value(8).toString();
    h.handler = q.value(9).toString();
    h.remark = q.value(10).toString();
    h.otherCharges = Currency::fromVariant(q.value(11));
    return h;
}

int remove(const QSqlDatabase& db, const QString& id) {
    return Sql::execCount(db, QStringLiteral("delete from Quotations where id=:v0"), {id});
}

int remove(const QSqlDatabase& db, const QStringList& ids) {
    // Each id is deleted inside one transaction, so if one deletion throws, the commit is skipped
    // and the deletions before it are undone.
    Transaction tx(db);
    int rows = 0;
    for (const QString& id : ids)
        rows += remove(db, id);
    tx.commit();
    return rows;
}

int removeAll(const QSqlDatabase& db) {
    return Sql::execCount(db, QStringLiteral("delete from Quotations"));
}

// Call lastAutoId before the picker adds lines and pass its result here, so that only the part
// lines added afterwards get ticked.
void tickNewPartLines(const QSqlDatabase& db, const QString& linesKey, qint64 lastAutoId) {
    Sql::exec(db, QStringLiteral("update T_Table set Replace_ZT=1 where id=:v0 and wx_zt=0 and Auto_ID>:v1"),
              {linesKey, lastAutoId});
}

// With no lines the result is 0, and every line added later then counts as new.
qint64 lastAutoId(const QSqlDatabase& db, const QString& linesKey) {
    return Sql::scalar(db, QStringLiteral("select coalesce(max(Auto_ID),0) from T_Table where id=:v0"),
                       {linesKey})
        .toLongLong();
}

void setReplace(const QSqlDatabase& db, qint64 autoId, bool replace) {
    Sql::exec(db, QStringLiteral("update T_Table set Replace_ZT=:v0 where Auto_ID=:v1"),
              {replace ? 1 : 0, autoId});
}

// The order form's key is assigned to every line under the old key, both parts and labour, so the
// estimate form keeps none of them.
void moveLines(const QSqlDatabase& db, const QString& fromLinesKey, const QString& toLinesKey) {
    Sql::exec(db, QStringLiteral("update T_Table set id=:v0 where id=:v1"), {toLinesKey, fromLinesKey});
}

void copyToOrder(const QSqlDatabase& db, const QString& estimateId, const QString& orderLinesKey,
                 const QString& operatorName) {
    Repair::openEstimate(db, orderLinesKey, estimateId, operatorName);
}

} // namespace Estimates
