#include "reminders.h"

#include "indexes.h"
#include "moneysql.h"
#include "period.h"
#include "samecode.h"

namespace Reminders {

namespace {
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

Statement repayments(Due due, int days, const QDate& today) {
    // The open amount is compared in cents; "<>0" on the bare amount lets
    // the index of open documents serve the statement.
    const QString open = Indexes::OpenSalesAmount;
    Statement s{
        QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,round(%1,4) as qk,Personnel_Name,"
                       "Settlement,bz,Dj_zt,HK_Date_Time,rowid as RowKey from PJ_CK "
                       "where (Dj_zt=1 or Dj_zt=4) and %1<>0 and %2<>0 and %3")
            .arg(open, MoneySql::cents(open),
                 SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK"))),
        {}};
    switch (due) {
    case Due::Today: {
        const Statement c = Period::condition(QStringLiteral("HK_Date_Time"), Period::day(today));
        s.sql += QStringLiteral(" and ") + c.sql;
        s.params += c.params;
        break;
    }
    case Due::Overdue:
        // An empty due date sorts before every day, so it is overdue.
        s.sql += QStringLiteral(" and HK_Date_Time<:today");
        s.params << dayText(today);
        break;
    case Due::All:
        break;
    case Due::Within:
        if (days <= 0) {
            s.sql += QStringLiteral(" and 0");
        } else {
            const Statement c = Period::condition(QStringLiteral("HK_Date_Time"),
                                                  Period::days(today.addDays(1), today.addDays(days)));
            s.sql += QStringLiteral(" and ") + c.sql;
            s.params += c.params;
        }
        break;
    }
    return s;
}

Statement customers(std::optional<int> idleDays, std::optional<Currency> below, const QDate& today) {
    // Each customer's figures from their own documents (the index by
    // customer and date): a page of customers reads the documents of its
    // customers only, and the count reads none.
    Statement s{
        QStringLiteral("select * from (select cb.rowid as RowKey,cb.C_ID as C_ID,cb.C_Name as "
                       "C_Name,cb.C_Linkman as C_Linkman,"
                       "cb.C_Tel as C_Tel,cb.C_Address as C_Address,cb.C_BZ as C_BZ,"
                       "(select max(k.Date_Time) from PJ_CK k where k.C_id=cb.C_ID) as rq,"
                       "(select round(sum(k.YS_je-k.YH_je),4) from PJ_CK k where k.C_id=cb.C_ID and ") +
            SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("k")) +
            QStringLiteral(") as zje from CustomerBasic cb where cb.C_Stop=0 and ") +
            // A code held by two records is listed once, with its documents,
            // by its first record.
            SameCode::firstCustomer(QStringLiteral("cb")) + QStringLiteral(") as t where 1"),
        {}};
    if (idleDays) {
        s.sql += QStringLiteral(" and (rq<:idleSince or rq is null)");
        s.params << dayText(today.addDays(-*idleDays));
    }
    if (below) {
        s.sql += QStringLiteral(" and (zje<:below or zje is null)");
        s.params << below->toDouble();
    }
    return s;
}

// Two documents or customers of one code (a set edited elsewhere) are told
// apart by their rowid after the code.
ListShape repaymentsShape() {
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("id")});
}

ListShape customersShape() {
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("C_ID")});
}

} // namespace Reminders
