/*
 * Builds the SQL statements of the transfer query and the loss and gain note query over the
 * StockChange ledger, and maps a result row back to the document it reprints. Both queries take
 * the date period, warehouse and employee conditions from common() and end with the summed
 * quantity and amount columns of kSums. They differ only in which Zt values they admit and in
 * whether Zt is selected and grouped.
 */
#include "stockdocqueries.h"

#include "codes.h"
#include "documentkinds.h"
#include "moneysql.h"
#include "sql.h"

#include <QSqlQuery>

using QueryFrame::Conditions;

namespace StockDocQueries {

namespace {

// Conditions shared by both queries: Date_Time within first to last, and exact matches on W_Name
// and Personnel_Name.
Conditions common(const Filters& f) {
    Conditions c;
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("W_Name"), f.warehouse);
    c.equals(QStringLiteral("Personnel_Name"), f.employee);
    return c;
}

// Tail of both select lists: zsl adds up absolute quantities, and zje adds up Dj times the
// absolute quantity through MoneySql::product. abs() is needed because losses and outgoing
// transfers are posted with negative Sl; without it they would total below zero.
const QString kSums = QStringLiteral("sum(abs(Sl)) as zsl,") + QStringLiteral("sum(") +
                      MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)")) +
                      QStringLiteral(") as zje") + QStringLiteral(" from StockChange");

} // namespace

const QStringList& noteKindChoices() {
    static const QStringList choices{QStringLiteral("所有"), QStringLiteral("报损单"),
                                     QStringLiteral("报溢单")};
    return choices;
}

Statement transfers(const Filters& f) {
    Conditions c = common(f);
    // Both halves of a transfer are admitted. Because W_Name is grouped, the sending and receiving
    // rows of one number stay separate rows.
    c.raw(QStringLiteral("(Zt=? or Zt=?)"), {smkTransferOut, smkTransferIn});
    return c.statement(QStringLiteral("select id,Ztsm as ztsm,Date_Time,W_Name,Personnel_Name,") + kSums,
                       QStringLiteral(" group by id,Ztsm,Date_Time,W_Name,Personnel_Name"));
}

Statement notes(const Filters& f) {
    Conditions c = common(f);
    // All admits either kind with an OR, while a single kind uses a plain equality.
    switch (f.kind) {
    case NoteKind::All:
        c.raw(QStringLiteral("(Zt=? or Zt=?)"), {smkLoss, smkOverflow});
        break;
    case NoteKind::Loss:
        c.equalsValue(QStringLiteral("Zt"), smkLoss);
        break;
    case NoteKind::Overflow:
        c.equalsValue(QStringLiteral("Zt"), smkOverflow);
        break;
    }
    return c.statement(QStringLiteral("select id,Zt as zt,Ztsm as ztsm,Date_Time,W_Name,Personnel_Name,") +
                           kSums,
                       QStringLiteral(" group by id,Zt,Ztsm,Date_Time,W_Name,Personnel_Name"));
}

std::optional<QueryFrame::DocumentRef> rowDocument(int zt, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    // The stock documents: posted documents without a partner.
    const DocumentKind* kind = DocumentKinds::ofMove(zt);
    // Kinds unknown to the table, with a side, not journaled, or without a printed form all give
    // nullopt.
    if (!kind || kind->side || !kind->journaled() || !kind->printed) return std::nullopt;
    return QueryFrame::DocumentRef{*kind->printed, id};
}

} // namespace StockDocQueries
