#include "movementstatements.h"

#include "sql.h"

namespace MovementStatements {

Conditions documents(const MovementKinds& side, const LineFilter& f, const QString& header,
                     const QString& partnerColumn) {
    Conditions c;
    c.kindChoice(header + QStringLiteral("dj_zt"), f.kindChoice, side.firstHeader, side.secondHeader);
    c.period(header + QStringLiteral("Date_Time"), f.first, f.last);
    c.equals(partnerColumn, f.partner);
    c.contains({header + QStringLiteral("InvoiceNO"), header + QStringLiteral("id")}, f.search);
    c.equals(header + QStringLiteral("W_Name"), f.warehouse);
    c.equals(header + QStringLiteral("Personnel_Name"), f.employee);
    return c;
}

Conditions documentLines(const MovementKinds& side, const QString& id) {
    Conditions c;
    c.equalsValue(QStringLiteral("sc.id"), id);
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {side.firstLine, side.secondLine});
    return c;
}

Statement classes(const MovementKinds& side, const LineFilter& f) {
    const Conditions c =
        QueryFrame::partLineConditions(f, side.firstLine, side.secondLine, {QStringLiteral("sc.P_ID")},
                                       {QStringLiteral("P_Name"), QStringLiteral("P_NameShort")});
    return QueryFrame::classTotals(c, side.firstLine, side.secondLine, side.classQuantity, side.classAmount);
}

std::optional<QueryFrame::DocumentRef> headerDocument(const MovementKinds& side, int djZt,
                                                      const QString& id) {
    return QueryFrame::documentOf(
        djZt, id, {{side.firstHeader, side.firstDocument}, {side.secondHeader, side.secondDocument}});
}

std::optional<QueryFrame::DocumentRef> lineDocument(const MovementKinds& side, int zt, const QString& id) {
    return QueryFrame::documentOf(
        zt, id, {{side.firstLine, side.firstDocument}, {side.secondLine, side.secondDocument}});
}

Conditions reconciliation(const MovementKinds& side, const QDate& first, const QDate& last,
                          const QString& partner, const QString& employee) {
    Conditions c;
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {side.firstLine, side.secondLine});
    c.period(QStringLiteral("sc.Date_Time"), first, last);
    c.equals(QStringLiteral("sc.DW_Name"), partner);
    c.equals(QStringLiteral("sc.Personnel_Name"), employee);
    return c;
}

bool setReconciled(const MovementKinds& side, const QSqlDatabase& db, qint64 autoId, bool ticked) {
    return Sql::execCount(db,
                          QStringLiteral("update StockChange set Compare_ZW=:v0 where Auto_ID=:v1 and "
                                         "(Zt=:v2 or Zt=:v3)"),
                          {ticked ? 1 : 0, autoId, side.firstLine, side.secondLine}) > 0;
}

} // namespace MovementStatements
