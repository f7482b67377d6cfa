/*
 * Builds the SQL for one side's movement query, which reads two kinds of posted document and their
 * stock lines. withKinds must run first: it copies the side's two header kinds, line kinds and
 * stored documents out of the document-kind table, and every other function builds its filters
 * from those numbers. Most functions collect their filters in a Conditions, which places the where
 * clause and its parameters between a select prefix and an order or group suffix. Results are the
 * header list, one document's lines, a per-part summary, signed movements with their totals and
 * paging places, class totals, and reconciliation conditions. setReconciled is the only function
 * that writes.
 */
#include "movementstatements.h"

#include "changes.h"
#include "documentkinds.h"
#include "moneysql.h"
#include "samecode.h"
#include "sql.h"

#include <stdexcept>

namespace MovementStatements {

namespace {

// Dj × Sl in whole cents.
QString amount(const QString& quantity = QStringLiteral("sc.Sl")) {
    // With the default signed sc.Sl a line with a negative quantity gives a negative amount;
    // callers that want magnitudes pass abs(sc.Sl).
    return MoneySql::product(QStringLiteral("sc.Dj"), quantity);
}

} // namespace

MovementKinds withKinds(MovementKinds side) {
    // The kinds come back in the table's order, and that order decides which kind counts as first
    // in kind choices and class totals.
    const std::vector<const DocumentKind*> kinds = DocumentKinds::traded(side.partner);
    // Both kinds must carry a printed document, because both are dereferenced below.
    if (kinds.size() != 2 || !kinds[0]->printed || !kinds[1]->printed)
        throw std::logic_error("a movement query reads two kinds of document");
    side.firstHeader = kinds[0]->header;
    side.secondHeader = kinds[1]->header;
    side.firstLine = kinds[0]->move;
    side.secondLine = kinds[1]->move;
    side.firstDocument = *kinds[0]->printed;
    side.secondDocument = *kinds[1]->printed;
    return side;
}

// The columns come from the partner side's ledger tables, and the kind numbers from the side after
// withKinds.
Statement documents(const MovementKinds& side, const LineFilter& f) {
    // Holds the header table and its column names for the side: the code, the name, the amount due
    // and the amount paid.
    const PartnerLedger::SideInfo& t = PartnerLedger::tables(side.partner);
    const QString h = QStringLiteral("h.");
    Conditions c;
    // Keeps only the header rows that SameCode::firstHeader picks for the table under the alias h.
    c.raw(SameCode::firstHeader(t.header, QStringLiteral("h")));
    // The filter's kind choice selects one of the two header kinds or both.
    c.kindChoice(h + QStringLiteral("dj_zt"), f.kindChoice, side.firstHeader, side.secondHeader);
    c.period(h + QStringLiteral("Date_Time"), f.first, f.last);
    // The exact partner name is compared on the column the side names, which may belong to a
    // joined table.
    c.equals(side.partnerFilter, f.partner);
    c.contains({h + QStringLiteral("InvoiceNO"), h + QStringLiteral("id")}, f.search);
    c.equals(h + QStringLiteral("W_Name"), f.warehouse);
    c.equals(h + QStringLiteral("Personnel_Name"), f.employee);

    // An empty amount counts 0, as in the partner's balance.
    const auto minus = [&](const QString& column) { return QStringLiteral("-ifnull(h.%1,0)").arg(column); };
    // qk is due − paid − YH_je with each term defaulting to 0. For example, due 100, paid NULL and
    // YH_je 5 give 100 − 0 − 5 = 95.
    const QString due = QStringLiteral("ifnull(h.%1,0)").arg(t.due);
    QString sql = QStringLiteral("select h.id as id,h.Date_Time as Date_Time,");
    // partnerType is a complete select expression. Its comma is added only when the side has one.
    if (!side.partnerType.isEmpty()) sql += side.partnerType + QLatin1Char(',');
    // %1 to %4 are the header code, name, due and paid columns, and each keeps its own name as its
    // alias.
    sql += QStringLiteral("h.%1 as %1,h.%2 as %2,h.W_Name as W_Name,h.Personnel_Name as Personnel_Name,"
                          "h.%3 as %3,h.%4 as %4,h.YH_je as YH_je,")
               .arg(t.headerCode, t.headerName, t.due, t.paid) +
           due + minus(t.paid) + minus(QStringLiteral("YH_je")) + QStringLiteral(" as qk,");
    // With profit, lr is due − XS_CB − YH_je, using the same NULL-as-0 rule.
    if (side.profit)
        sql +=
            due + minus(QStringLiteral("XS_CB")) + minus(QStringLiteral("YH_je")) + QStringLiteral(" as lr,");
    sql += QStringLiteral("h.Settlement as Settlement,h.InvoiceNO as InvoiceNO,h.bz as bz,h.dj_zt as Dj_zt "
                          "from %1 h")
               .arg(t.header);
    // The joins come after "from … h" and before the where clause that the statement adds.
    if (!side.headerJoins.isEmpty()) sql += QLatin1Char(' ') + side.headerJoins;
    return c.statement(sql, QStringLiteral(" order by h.Date_Time desc"));
}

// Matches one document number on either of the side's two line kinds.
Conditions documentLines(const MovementKinds& side, const QString& id) {
    Conditions c;
    c.equalsValue(QStringLiteral("sc.id"), id);
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {side.firstLine, side.secondLine});
    return c;
}

// Quantities and amounts are magnitudes, so lines of both kinds show positive.
// QueryFrame::movementLines supplies the text between the column list and the conditions.
Statement lines(const Conditions& c) {
    return c.statement(
        QStringLiteral("select sc.Auto_ID as Auto_ID,sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.P_ID as P_ID,"
                       "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,abs(sc.Sl) as sl,") +
            amount(QStringLiteral("abs(sc.Sl)")) +
            QStringLiteral(" as zje,sc.Date_Time as Date_Time,sc.U_Name as U_Name,sc.W_Name as W_Name,"
                           "sc.DW_Name as DW_Name,sc.Personnel_Name as Personnel_Name,"
                           "sc.Compare_ZW as Compare_ZW,sc.bz as bz") +
            QueryFrame::movementLines(),
        QStringLiteral(" order by sc.Auto_ID"));
}

// The filters apply inside a subquery grouped by P_ID. The grouped rows are then joined to the
// part's first record and its class, so a part with no Part_Class row drops out.
Statement summary(const MovementKinds& side, const LineFilter& f) {
    // Per part code first; the part and its class named afterwards (parts
    // without a class row drop out).
    const Conditions c = QueryFrame::partLineConditions(
        f, side.firstLine, side.secondLine, {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
        {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    // Pairs of alias and aggregate. The order of appending sets the column order.
    QList<std::pair<QString, QString>> totals{{side.summaryQuantity, QStringLiteral("sum(sc.Sl)")}};
    // rkje is a price weighted by magnitude, and the iif prevents division by zero. For example,
    // lines Dj 10 Sl 3 and Dj 12 Sl −1 give (30+12)/4 = 10.5.
    if (side.profit)
        totals.append({QStringLiteral("xscb"), QStringLiteral("sum(sc.Sl*sc.Cb)")});
    else
        totals.append({QStringLiteral("rkje"),
                       QStringLiteral("iif(sum(abs(sc.Sl))=0,0,sum(sc.Dj*abs(sc.Sl))/sum(abs(sc.Sl)))")});
    // The amount is signed, so the same two lines net to 30 − 12 = 18.
    totals.append({side.summaryAmount, QStringLiteral("sum(") + amount() + QLatin1Char(')')});
    if (side.profit)
        totals.append(
            {QStringLiteral("lr"), QStringLiteral("sum((") + amount() + QStringLiteral("-sc.Cb*sc.Sl))")});
    // outer only re-reads g.alias; inner computes each aggregate under that alias.
    QStringList outer, inner;
    for (const auto& [name, expression] : totals) {
        outer << QStringLiteral("g.%1 as %1").arg(name);
        inner << expression + QStringLiteral(" as ") + name;
    }
    return c.statement(QStringLiteral("select g.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,"
                                      "pb.P_Type as P_Type,pc.NoteName as NoteName,") +
                           outer.join(QLatin1Char(',')) + QStringLiteral(" from (select sc.P_ID as P_ID,") +
                           inner.join(QLatin1Char(',')) + QStringLiteral(" from StockChange sc"),
                       QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.P_ID and ") +
                           SameCode::firstPart(QStringLiteral("pb")) +
                           QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"));
}

// The search covers pb.P_Name and pb.P_NameShort, so PartBasic has to be joined. The left join
// below does this without dropping any line.
Statement movements(const MovementKinds& side, const LineFilter& f) {
    const Conditions c =
        QueryFrame::lineConditions(f, side.firstLine, side.secondLine,
                                   {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"),
                                    QStringLiteral("pb.P_NameShort"), QStringLiteral("sc.id")});
    // The signed quantity takes the side's alias, and zje is the signed amount Dj × Sl.
    QString sql = QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.Date_Time as Date_Time,"
                                 "sc.DW_ID as dw_id,sc.DW_Name as DW_Name,sc.W_Name as W_Name,"
                                 "sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,"
                                 "sc.Sl as ") +
                  side.movementQuantity + QLatin1Char(',') + amount() + QStringLiteral(" as zje,");
    if (side.profit) sql += QLatin1Char('(') + amount() + QStringLiteral("-sc.Cb*sc.Sl) as lr,");
    // Every line, also one whose part is no longer on file (its name and
    // unit then empty), so that the count and the sums of the lines alone
    // are those of the rows listed.
    sql += QStringLiteral("sc.U_Name as U_Name,sc.Personnel_Name as Personnel_Name,sc.Auto_ID as Auto_ID"
                          " from StockChange sc left join PartBasic pb on pb.P_ID=sc.P_ID and ") +
           SameCode::firstPart(QStringLiteral("pb"));
    return c.statement(sql, QStringLiteral(" order by sc.Date_Time desc"));
}

// Uses the same filter as movements, but matches part names through part codes, so it reads
// StockChange without a join.
Statement movementTotals(const MovementKinds& side, const LineFilter& f) {
    Conditions c = QueryFrame::partLineConditions(f, side.firstLine, side.secondLine,
                                                  {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
                                                  {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    // Reuses the signed quantity's alias so the totals line up with the columns of movements.
    const QString& q = side.movementQuantity;
    // Without profit, each line gives one row directly. With profit, the inner select computes the
    // amount once, and the limit -1 keeps it a separate query.
    if (!side.profit)
        return c.statement(QStringLiteral("select sc.Sl as ") + q + QLatin1Char(',') + amount() +
                           QStringLiteral(" as zje from StockChange sc"));
    // Each line's amount is computed once for zje and lr: the lines are read
    // by a select of their own, which its limit keeps apart from the outer one.
    return c.statement(
        QStringLiteral("select l.%1 as %1,l.a as zje,l.a-l.c as lr from (select sc.Sl as %1,").arg(q) +
            amount() + QStringLiteral(" as a,sc.Cb*sc.Sl as c from StockChange sc"),
        QStringLiteral(" limit -1) as l"));
}

ListShape movementsShape() {
    // Auto_ID tells lines apart that share the same Date_Time in the descending order.
    return ListShape::keyed(QStringLiteral("Auto_ID"), {QStringLiteral("Date_Time desc")});
}

// The conditions are captured by value, so the returned function stays usable after the caller's
// Conditions is gone.
PlaceRows linePlaces(const Conditions& lines) {
    return [lines](const QVariant& from, const QVariant& to) {
        // The moments' bounds stand first, so that the index search starts
        // and stops at them.
        QString bounds;
        // Holds the bound values in the order their placeholders appear, ahead of the lines' own
        // parameters.
        QVariantList params;
        // A bound that is valid but null asks for lines without a moment, so no range applies. An
        // invalid bound leaves that end open.
        if (from.isValid() && from.isNull()) {
            bounds = QStringLiteral("sc.Date_Time is null and ");
        } else {
            if (from.isValid()) {
                bounds += QStringLiteral("sc.Date_Time>=:lp_from and ");
                params << from;
            }
            // Each bound ends in "and", which the literal 1 completes. For example, with only from
            // set, the where clause reads "sc.Date_Time>=:lp_from and 1" followed by the lines'
            // conditions.
            if (to.isValid()) {
                bounds += QStringLiteral("sc.Date_Time<=:lp_to and ");
                params << to;
            }
        }
        // With the line's own fields an index of the moments also holds: a
        // click on one of them puts the keys in order from these rows alone.
        return Statement{QStringLiteral("select sc.Date_Time as Date_Time,sc.Auto_ID as Auto_ID,sc.id as id,"
                                        "sc.Ztsm as Ztsm,sc.W_Name as W_Name,sc.DW_Name as DW_Name,"
                                        "sc.U_Name as U_Name,sc.Personnel_Name as Personnel_Name from "
                                        "StockChange sc where ") +
                             bounds + QStringLiteral("1") + lines.andText(),
                         params + lines.params()};
    };
}

PlaceRows movementPlaces(const MovementKinds& side, const LineFilter& f) {
    // Uses the same conditions as movementTotals, so the places and the count describe the same
    // lines.
    return linePlaces(QueryFrame::partLineConditions(
        f, side.firstLine, side.secondLine, {QStringLiteral("sc.P_ID"), QStringLiteral("sc.id")},
        {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")}));
}

// The search columns list only sc.P_ID and leave out sc.id, so a document number never matches
// here.
Statement classes(const MovementKinds& side, const LineFilter& f) {
    const Conditions c =
        QueryFrame::partLineConditions(f, side.firstLine, side.secondLine, {QStringLiteral("sc.P_ID")},
                                       {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    // Both line kinds are passed so classTotals can split the first kind from returns.
    return QueryFrame::classTotals(c, side.firstLine, side.secondLine, side.classQuantity, side.classAmount);
}

std::optional<QueryFrame::DocumentRef> headerDocument(const MovementKinds& side, int djZt,
                                                      const QString& id) {
    // Maps a header dj_zt to its stored document. Any other number yields nullopt.
    return QueryFrame::documentOf(
        djZt, id, {{side.firstHeader, side.firstDocument}, {side.secondHeader, side.secondDocument}});
}

std::optional<QueryFrame::DocumentRef> lineDocument(const MovementKinds& side, int zt, const QString& id) {
    // Does the same for a line Zt, using the line kinds.
    return QueryFrame::documentOf(
        zt, id, {{side.firstLine, side.firstDocument}, {side.secondLine, side.secondDocument}});
}

Conditions reconciliation(const MovementKinds& side, const QDate& first, const QDate& last,
                          const QString& partner, const QString& employee) {
    Conditions c;
    // Both line kinds go in as one raw condition with two parameters.
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {side.firstLine, side.secondLine});
    c.period(QStringLiteral("sc.Date_Time"), first, last);
    c.equals(QStringLiteral("sc.DW_Name"), partner);
    c.equals(QStringLiteral("sc.Personnel_Name"), employee);
    return c;
}

// Takes the conditions by value, so the caller's copy stays without the part condition added here.
Statement reconciliationTotals(Conditions lines) {
    lines.partsOf(QStringLiteral("sc.P_ID"), {}, {}, true);
    // Quantity and amount are signed, so returns subtract from the sums.
    return lines.statement(QStringLiteral("select sc.Sl as sl,") +
                           MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
                           QStringLiteral(" as zje from StockChange sc"));
}

bool setReconciled(const MovementKinds& side, const QSqlDatabase& db, qint64 autoId, bool ticked) {
    // The update and the announcement share one transaction, which commits only after both have
    // run.
    Transaction t(db);
    // The Zt test means an Auto_ID belonging to another kind's line updates nothing, and the
    // function returns false.
    const bool changed =
        Sql::execCount(db,
                       QStringLiteral("update StockChange set Compare_ZW=:v0 where Auto_ID=:v1 and "
                                      "(Zt=:v2 or Zt=:v3)"),
                       {ticked ? 1 : 0, autoId, side.firstLine, side.secondLine}) > 0;
    // The reconciliation lists of every open copy show the tick.
    if (changed) ChangeHub::announce(db, Change::Documents);
    // Commits even when nothing changed, because only a changed row needs announcing.
    t.commit();
    return changed;
}

} // namespace MovementStatements
