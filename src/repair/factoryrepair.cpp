/*
 * Parts sent out for factory repair are kept as cases in FcWx. checkRegister validates a case
 * before registerCase inserts it in the in-repair state, stamped with the current operator.
 * soldParts and allParts are the statements behind the part picker, and list and record read cases
 * back with the part's details. update rewrites a case, and marking it done appends a completion
 * line to its notes.
 */
#include "factoryrepair.h"

#include "codes.h"
#include "queryframe.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

using QueryFrame::Conditions;

namespace FactoryRepair {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

const QString kPartColumns =
    QStringLiteral("p.P_ID as P_ID,p.P_Name as P_Name,p.P_NameShort as P_NameShort,p.P_Unit as P_Unit,"
                   "p.P_Type as P_Type,p.P_Specifications as P_Specifications,p.P_Brand as P_Brand,"
                   "p.P_Address as P_Address");

} // namespace

Check checkRegister(const QSqlDatabase& db, const Case& c) {
    if (c.customer.trimmed().isEmpty()) return Refusal{QStringLiteral("客户名称不能为空！"), Field::Customer};
    // The name box is checked only for being blank; whether the part exists is checked by its code
    // in the next step.
    if (c.partName.trimmed().isEmpty()) return Refusal{QStringLiteral("配件不能为空！"), Field::PartCode};
    if (!Sql::scalar(db, QStringLiteral("select 1 from PartBasic where P_ID=:v0 limit 1"), {c.partId})
             .isValid())
        return Refusal{UnknownPartText, Field::PartCode};
    return std::nullopt;
}

qint64 registerCase(TDM& dm, const Case& c) {
    const QSqlDatabase db = dm.db();
    Transaction tx(db);
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("insert into FcWx(DW_Name,Linkman,Tel,P_ID,Date_Time,WX_Date,WX_BZ,"
                                 "WX_ZT,U_Name) values(:DW_Name,:Linkman,:Tel,:P_ID,:Date_Time,"
                                 ":WX_Date,:WX_BZ,:WX_ZT,:U_Name)"),
                  {c.customer, c.linkman, c.tel, c.partId, c.date.toString(DateFormat), c.days, c.notes,
                   TFactoryRepairState::frsInRepair, dm.currentOperatorName()});
    // The new id is read from the insert's query before the commit, and the caller uses it to
    // refer to the case.
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

Statement soldParts(const QString& customer, const QString& text) {
    Conditions c;
    // Sales only (repair orders are not offered), to the customer by the
    // exact name the sale stored; the customer's code narrows the movements
    // to read through their index.
    c.raw(QStringLiteral("sc.Zt=%1").arg(int(smkSale)));
    c.raw(QStringLiteral("sc.DW_ID in (select C_ID from CustomerBasic where C_Name=?)"), {customer});
    c.equalsValue(QStringLiteral("sc.DW_Name"), customer);
    c.contains({QStringLiteral("sc.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")},
               text);
    // A blank customer adds a condition that is always false, so the picker lists nothing instead
    // of every customer's sales.
    if (customer.trimmed().isEmpty()) c.raw(QStringLiteral("0"));
    return c.statement(QStringLiteral("select ") + kPartColumns +
                       QStringLiteral(",sc.Date_Time as Date_Time from StockChange sc "
                                      "join PartBasic p on p.P_ID=sc.P_ID and ") +
                       SameCode::firstPart(QStringLiteral("p")));
}

Statement allParts(const QString& text) {
    Conditions c;
    // Parts marked as stopped are never offered.
    c.raw(QStringLiteral("p.P_StopUse=0"));
    c.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    return c.statement(QStringLiteral("select ") + kPartColumns + QStringLiteral(" from PartBasic p"));
}

Statement list(const ListFilter& f) {
    Conditions c;
    // The period applies to the date the case was registered.
    c.period(QStringLiteral("f.Date_Time"), f.first, f.last);
    // Any text filters, a blank too.
    if (!f.customer.isEmpty())
        c.raw(QStringLiteral("f.DW_Name like ?"), {QLatin1Char('%') + f.customer + QLatin1Char('%')});
    if (!f.part.isEmpty()) {
        const QString pattern = QLatin1Char('%') + f.part + QLatin1Char('%');
        c.raw(QStringLiteral("f.P_ID like ? or p.P_Name like ? or p.P_NameShort like ?"),
              {pattern, pattern, pattern});
    }
    // The left join keeps a case whose part is no longer on file, with empty part columns; the
    // newest case comes first.
    return c.statement(
        QStringLiteral("select f.id as id,f.DW_Name as DW_Name,f.Linkman as Linkman,f.Tel as Tel,"
                       "f.P_ID as P_ID,f.Date_Time as Date_Time,f.WX_Date as WX_Date,f.WX_BZ as WX_BZ,"
                       "f.WX_ZT as WX_ZT,f.U_Name as U_Name,p.P_Name as P_Name,p.P_NameShort as P_NameShort,"
                       "p.P_Unit as P_Unit,p.P_Type as P_Type,p.P_Specifications as P_Specifications,"
                       "p.P_Brand as P_Brand,p.P_Address as P_Address "
                       "from FcWx f left join PartBasic p on p.P_ID=f.P_ID and ") +
            SameCode::firstPart(QStringLiteral("p")),
        QStringLiteral(" order by f.id desc"));
}

std::optional<Record> record(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select f.id,f.DW_Name,f.Linkman,f.Tel,f.P_ID,p.P_Name,p.P_Unit,p.P_Type,"
                                 "p.P_Brand,p.P_Address,f.Date_Time,f.WX_Date,f.WX_BZ,f.WX_ZT "
                                 "from FcWx f left join PartBasic p on p.P_ID=f.P_ID and ") +
                      SameCode::firstPart(QStringLiteral("p")) + QStringLiteral(" where f.id=:v0"),
                  {id});
    // An id with no case returns nullopt.
    if (!Sql::next(q)) return std::nullopt;
    Record r;
    r.id = q.value(0).toLongLong();
    r.customer = q.value(1).toString();
    r.linkman = q.value(2).toString();
    r.tel = q.value(3).toString();
    r.partId = q.value(4).toString();
    r.partName = q.value(5).toString();
    r.unit = q.value(6).toString();
    r.type = q.value(7).toString();
    r.brand = q.value(8).toString();
    r.address = q.value(9).toString();
    r.date = QDate::fromString(q.value(10).toString().left(10), DateFormat);
    r.days = q.value(11).toInt();
    r.notes = q.value(12).toString();
    // The state is read as the text that update and registerCase store.
    r.state = q.value(13).toString();
    return r;
}

// For notes "sent back", the result is "sent back", then the line-break characters, then today's
// date in yyyy-MM-dd, then "; " and the done state text.
QString completedNotes(const QString& notes, const QDate& today) {
    return notes + QStringLiteral("\n\r") + today.toString(DateFormat) + QStringLiteral("; ") +
           TFactoryRepairState::frsDone;
}

// With done false the notes are stored as given and the state goes back to in repair, so every
// call sets the state either way.
void update(const QSqlDatabase& db, qint64 id, const QDate& date, int days, const QString& notes, bool done,
            const QDate& today) {
    Sql::exec(db,
              QStringLiteral("update FcWx set Date_Time=:v0,WX_Date=:v1,WX_BZ=:v2,WX_ZT=:v3 where id=:v4"),
              {date.toString(DateFormat), days, done ? completedNotes(notes, today) : notes,
               done ? TFactoryRepairState::frsDone : TFactoryRepairState::frsInRepair, id});
}

} // namespace FactoryRepair
