/*
 * Builds and acts on the stock alarm list: parts whose stock, summed over warehouses, is above the
 * part's upper limit or below its lower limit. list joins one or two sides with union all, sharing
 * one running placeholder counter so that every parameter name stays unique. generate walks that
 * list in one transaction. It writes draft purchase-return lines for parts over the upper limit
 * and draft purchase lines for parts under the lower limit, each under a number from draftNumber.
 * setLimit changes one limit and announces a parts change.
 */
#include "stockalarm.h"

#include "changes.h"
#include "codes.h"
#include "currency.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace StockAlarm {

namespace {

// One side of the alarm: the totals per part joined with the part's limits.
// `condition` compares the total (t.sl) with the limit.
QString side(const QString& condition, const QString& lx, bool searching, int& next, QVariantList& params,
             const QString& search) {
    // lx is bound as a parameter so generate can tell the sides apart row by row. The stock total
    // applies SameCode::firstStock to the summed rows and is rounded to 6 places.
    QString sql =
        QStringLiteral("select pb.P_ID as p_id,pb.P_Name as p_name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                       "t.sl as sl,coalesce(pb.P_StockUp,0) as P_StockUp,"
                       "coalesce(pb.P_StockDown,0) as P_StockDown,:q%1 as lx,"
                       "pb.Lately_PurchasePrice as Lately_PurchasePrice "
                       "from (select P_ID,round(sum(coalesce(Part_SL,0)),6) as sl from Stock where %3 "
                       "group by P_ID) t "
                       "join PartBasic pb on pb.P_ID=t.P_ID and %2 where ")
            .arg(QString::number(next++), SameCode::firstPart(QStringLiteral("pb")),
                 SameCode::firstStock(QStringLiteral("Stock"))) +
        condition;
    // The lx value is appended right after its placeholder is numbered, keeping params in the same
    // order as the placeholders.
    params << lx;
    if (searching) {
        const QString like = QStringLiteral("%") + search + QStringLiteral("%");
        // The three search placeholders take consecutive numbers after the side's lx. In a
        // searching list of both sides, lx is :q0 and the search :q1 to :q3, then lx is :q4 and
        // the search :q5 to :q7.
        sql += QStringLiteral(" and (pb.P_ID like :q%1 or pb.P_Name like :q%2 or pb.P_NameShort like :q%3)")
                   .arg(next)
                   .arg(next + 1)
                   .arg(next + 2);
        next += 3;
        params << like << like << like;
    }
    return sql;
}

} // namespace

const QStringList& kindChoices() {
    static const QStringList choices{QStringLiteral("所有报警"), QStringLiteral("上限报警"),
                                     QStringLiteral("下限报警")};
    return choices;
}

Statement list(const Filters& f) {
    // A search of only spaces counts as none; otherwise the untrimmed text goes into the LIKE
    // pattern.
    const QString search = f.search.trimmed().isEmpty() ? QString() : f.search;
    const bool searching = !search.isEmpty();
    int next = 0;
    Statement st;
    QStringList parts;
    // Kind::Lower skips the upper side and Kind::Upper skips the lower side; any other kind lists
    // both sides. A limit of 0 turns that side's alarm off for the part.
    if (f.kind != Kind::Lower)
        parts << side(QStringLiteral("coalesce(pb.P_StockUp,0)<>0 and t.sl>pb.P_StockUp"), UpperText,
                      searching, next, st.params, search);
    if (f.kind != Kind::Upper)
        parts << side(QStringLiteral("coalesce(pb.P_StockDown,0)<>0 and t.sl<pb.P_StockDown"), LowerText,
                      searching, next, st.params, search);
    st.sql = parts.join(QStringLiteral(" union all "));
    return st;
}

void setLimit(const QSqlDatabase& db, const QString& partId, bool upper, qint64 value) {
    // Only the code's first PartBasic row, as chosen by SameCode::firstOf, is updated.
    Sql::exec(
        db,
        (upper ? QStringLiteral("update PartBasic set P_StockUp=:v0 where ")
               : QStringLiteral("update PartBasic set P_StockDown=:v0 where ")) +
            SameCode::firstOf(QStringLiteral("PartBasic"), QStringLiteral("P_ID"), QStringLiteral(":v1")),
        {value, partId});
    ChangeHub::announce(db, Change::Parts);
}

QString draftNumber(const QSqlDatabase& db, const QString& prefix, int kind, const QDateTime& moment) {
    const QDate day = moment.date();
    // The day is searched as the half-open range from the day to the next day, so any time on that
    // day matches.
    const QString first = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString after = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString like = prefix + QStringLiteral("%");
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral("select id from StockChange where Zt=:v0 and Date_Time>=:v1 and Date_Time<:v2 "
                       "and id like :v3 "
                       "union select id from TempSheet where Zt=:v4 and Date_Time>=:v5 and Date_Time<:v6 "
                       "and id like :v7"),
        {kind, first, after, like, kind, first, after, like});
    int serial = 0;
    while (Sql::next(q)) {
        const QString id = q.value(0).toString();
        // Only numbers of this prefix count (LIKE ignores case).
        if (!id.startsWith(prefix) || id.size() < prefix.size() + 4) continue;
        bool ok = false;
        // The last four characters are the serial, and the next one is the highest plus one,
        // zero-padded. A highest of 0007 gives 0008, and finding none gives 0001.
        const int n = id.right(4).toInt(&ok);
        if (ok) serial = std::max(serial, n);
    }
    return prefix + moment.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("-") +
           QStringLiteral("%1").arg(serial + 1, 4, 10, QLatin1Char('0'));
}

QString Generated::message() const {
    if (isEmpty()) return QStringLiteral("没有报警的配件，未生成单据。");
    QStringList lines;
    if (!purchase.isEmpty()) lines << QStringLiteral("保存的进货单号为：[") + purchase + QStringLiteral("]");
    if (!purchaseReturn.isEmpty())
        lines << QStringLiteral("保存的退货单号为：[") + purchaseReturn + QStringLiteral("]");
    return lines.join(QLatin1Char('\n'));
}

Generated generate(const QSqlDatabase& db, const Filters& f, const QDateTime& moment) {
    Generated out;
    // Numbering and every insert share one transaction that is committed only after the last row
    // is written.
    Transaction tx(db);
    // Both numbers are drawn up front, even when only one kind of line is written.
    const QString rk = draftNumber(db, DocPrefix::Purchase, smkPurchase, moment);
    const QString ct = draftNumber(db, DocPrefix::PurchaseReturn, smkPurchaseReturn, moment);
    const QString date = moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    QSqlQuery rows = Sql::exec(db, list(f));
    while (Sql::next(rows)) {
        const bool over = rows.value(QStringLiteral("lx")).toString() == UpperText;
        const double sl = Quantity::fromVariant(rows.value(QStringLiteral("sl")));
        // Over the upper limit the excess is returned, e.g. stock 12 with limit 10 gives 2. Under
        // the lower limit the shortfall is bought, e.g. limit 5 with stock 3 gives 2.
        const double qty =
            over ? Quantity::add(sl, -Quantity::fromVariant(rows.value(QStringLiteral("P_StockUp"))))
                 : Quantity::add(Quantity::fromVariant(rows.value(QStringLiteral("P_StockDown"))), -sl);
        const QString& id = over ? ct : rk;
        Sql::exec(
            db,
            QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,Zt,W_Name,Provide_id,Provide_Name,InvoiceNO,"
                           "bz,Personnel_Name,Date_Time,Savezt) "
                           "values(:v0,:v1,:v2,:v3,:v4,'','','','','','',:v5,:v6)"),
            {id, rows.value(QStringLiteral("p_id")), qty,
             Currency::fromVariant(rows.value(QStringLiteral("Lately_PurchasePrice"))).toVariant(),
             over ? int(smkPurchaseReturn) : int(smkPurchase), date, int(dsOpen)});
        (over ? out.purchaseReturn : out.purchase) = id;
        ++out.lines;
    }
    tx.commit();
    return out;
}

} // namespace StockAlarm
