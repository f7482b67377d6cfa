/*
 * Keeps the lines a form is entering in T_Table under a key built from the program copy's token
 * and the form's serial, and reads them back for the grid and for posting. Every write goes
 * through change, one transaction per edit. read runs gridStatement, which joins each line to the
 * first PartBasic record of its code. sweep uses tokenOf to group an operator's leftover lines by
 * copy, then deletes those of copies no longer running and lines held under no key.
 */
#include "scratchlines.h"

#include "copylock.h"
#include "moneysql.h"
#include "samecode.h"
#include "sql.h"

#include <QSet>

namespace ScratchLines {

namespace {

const QLatin1Char kKeyMark('~');
// The length of a copy token; tokenOf reads exactly this many characters after the mark.
constexpr int kTokenLength = 16;

// Every key of a token lies in ["~token-", "~token."): a range the index on
// id serves.
QVariantList keyRange(const QString& token) {
    // For a token T the range is ["~T-", "~T."). Since '.' follows '-' in ASCII, every "~T-" plus
    // a serial sorts inside it.
    const QString stem = kKeyMark + token;
    return {stem + QLatin1Char('-'), stem + QLatin1Char('.')};
}

} // namespace

// With serial 12 the key is "~", then the token, then "-12".
QString key(const QString& copyToken, quint64 serial) {
    return kKeyMark + copyToken + QLatin1Char('-') + QString::number(serial);
}

QString tokenOf(const QString& id) {
    // The shortest key is 19 characters: the mark, a 16-character token, '-' and one serial digit.
    // The '-' must sit right after the token.
    if (!id.startsWith(kKeyMark) || id.size() < kTokenLength + 3 ||
        id.at(kTokenLength + 1) != QLatin1Char('-'))
        return {};
    const QString token = id.mid(1, kTokenLength);
    // A string shaped like a key whose middle CopyLock rejects counts as no key, and sweep treats
    // it as unkeyed.
    return CopyLock::isToken(token) ? token : QString();
}

// Only lines whose part still exists appear. Each appears once even if its code repeats, because
// firstPart keeps only the first PartBasic record of the code.
Statement gridStatement(const QString& linesKey) {
    return {
        QStringLiteral("select Auto_ID,T_Table.P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_Brand,P_Address,"
                       "P_Import,dj,sl,") +
            MoneySql::product(QStringLiteral("dj"), QStringLiteral("sl")) +
            QStringLiteral(" as zje,bz from T_Table,PartBasic where T_Table.P_ID=PartBasic.P_ID and ") +
            SameCode::firstPart(QStringLiteral("PartBasic")) +
            QStringLiteral(" and T_Table.id=:v0 order by Auto_ID"),
        {linesKey}};
}

namespace {
// One change of a form's lines, in a transaction of its own (or the
// caller's): while another program writes, it waits as a save does. The
// row it added, if any.
qint64 change(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    Transaction t(db);
    // add returns this rowid as the new Auto_ID, and the other callers drop it.
    const qint64 added = Sql::exec(db, sql, params).lastInsertId().toLongLong();
    t.commit();
    return added;
}
} // namespace

qint64 add(const QSqlDatabase& db, const QString& linesKey, const QString& operatorName,
           const QString& partId, double qty, Currency price, const QString& remark) {
    return change(db,
                  QStringLiteral("insert into T_Table(id,U_Name,P_ID,SL,DJ,bz) "
                                 "values(:v0,:v1,:v2,:v3,:v4,:v5)"),
                  {linesKey, operatorName, partId, qty, price.toVariant(), remark});
}

void setPrice(const QSqlDatabase& db, qint64 autoId, Currency price) {
    change(db, QStringLiteral("update T_Table set dj=:v0 where Auto_ID=:v1"), {price.toVariant(), autoId});
}

void setQuantity(const QSqlDatabase& db, qint64 autoId, double qty) {
    change(db, QStringLiteral("update T_Table set sl=:v0 where Auto_ID=:v1"), {qty, autoId});
}

void setPriceAndQuantity(const QSqlDatabase& db, qint64 autoId, Currency price, double qty) {
    change(db, QStringLiteral("update T_Table set dj=:v0,sl=:v1 where Auto_ID=:v2"),
           {price.toVariant(), qty, autoId});
}

void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark) {
    change(db, QStringLiteral("update T_Table set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

void remove(const QSqlDatabase& db, qint64 autoId) {
    change(db, QStringLiteral("delete from T_Table where Auto_ID=:v0"), {autoId});
}

void clear(const QSqlDatabase& db, const QString& linesKey) {
    change(db, QStringLiteral("delete from T_Table where id=:v0"), {linesKey});
}

std::vector<ScratchLine> read(const QSqlDatabase& db, const QString& linesKey) {
    const Statement st = gridStatement(linesKey);
    QSqlQuery q = Sql::exec(db, st.sql, st.params);
    std::vector<ScratchLine> lines;
    while (Sql::next(q)) {
        ScratchLine l;
        l.autoId = q.value(0).toLongLong();
        l.partId = q.value(1).toString();
        l.partName = q.value(2).toString();
        // Columns 9, 10 and 12 are dj, sl and bz. The computed zje at 11 is skipped, since amount
        // recomputes it.
        l.price = Currency::fromVariant(q.value(9));
        l.qty = Quantity::fromVariant(q.value(10));
        l.remark = q.value(12).toString();
        lines.push_back(l);
    }
    return lines;
}

int sweep(const QSqlDatabase& db, const QString& operatorName,
          const std::function<bool(const QString& token)>& running) {
    Transaction tx(db);
    int deleted = 0;
    for (const char* table : {"T_Table", "T_Table1"}) {
        const QString name = QString::fromLatin1(table);
        // Names are compared exactly, as the login compares them.
        QSet<QString> ended;
        QStringList unkeyed;
        bool nullId = false;
        QSqlQuery ids = Sql::exec(
            db, QStringLiteral("select distinct id from %1 where U_Name=:v0 collate binary").arg(name),
            {operatorName});
        // For each distinct id, running is asked only about a token not yet found ended.
        while (Sql::next(ids)) {
            const QVariant id = ids.value(0);
            const QString token = tokenOf(id.toString());
            // A NULL id is tested first: it matches neither id=:v0 nor the range, so it needs the
            // is null delete below.
            if (id.isNull())
                nullId = true;
            else if (token.isEmpty())
                unkeyed << id.toString(); // kept under no form's key: no running form reads it
            else if (!ended.contains(token) && !running(token))
                ended.insert(token);
        }
        // The select is closed before the deletes change the same table.
        ids.finish();
        for (const QString& token : ended) {
            QVariantList params = keyRange(token);
            params << operatorName;
            // One range delete removes every serial of an ended copy.
            deleted += Sql::execCount(
                db,
                QStringLiteral("delete from %1 where id>=:v0 and id<:v1 and U_Name=:v2 collate binary")
                    .arg(name),
                params);
        }
        for (const QString& id : unkeyed)
            deleted += Sql::execCount(
                db, QStringLiteral("delete from %1 where id=:v0 and U_Name=:v1 collate binary").arg(name),
                {id, operatorName});
        if (nullId)
            deleted += Sql::execCount(
                db, QStringLiteral("delete from %1 where id is null and U_Name=:v0 collate binary").arg(name),
                {operatorName});
    }
    // The deletes of both tables commit together.
    tx.commit();
    return deleted;
}

Currency totalAmount(const std::vector<ScratchLine>& lines) {
    // Adds the per-line whole-cent amounts, so the total equals the sum of the amounts shown.
    Currency sum;
    for (const ScratchLine& l : lines)
        sum += l.amount();
    return sum;
}

double totalQuantity(const std::vector<ScratchLine>& lines) {
    double sum = 0.0;
    for (const ScratchLine& l : lines)
        sum = Quantity::add(sum, l.qty);
    return sum;
}

} // namespace ScratchLines
