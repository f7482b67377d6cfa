/*
 * Keeps a partner's account for either side: the headers of its documents, its payment (receipt)
 * rows and the balance on its master record. tables() maps a side to its table and column names,
 * and every other function builds its SQL from them. An opening balance is held twice, on the
 * master record and as a header row of the settlement kind whose summary is OpeningBalanceText;
 * open() keeps the two in step. settle() and takeBack() move allocations between payment rows and
 * headers and adjust the balance, and each writer announces what it changed through ChangeHub.
 */
#include "partnerledger.h"

#include "changes.h"
#include "codes.h"
#include "documentkinds.h"
#include "onfile.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>
#include <utility>

namespace PartnerLedger {

namespace {

// The side's documents that move goods, as the table of kinds has them.
std::vector<const DocumentKind*> goodsKinds(Side side) {
    std::vector<const DocumentKind*> kinds;
    // A kind with move 0 moves no goods and is left out; the rest keep the order ofSide gives.
    for (const DocumentKind* k : DocumentKinds::ofSide(side))
        if (k->move != 0) kinds.push_back(k);
    return kinds;
}

std::vector<int> moveKindsOf(Side side) {
    std::vector<int> moves;
    for (const DocumentKind* k : goodsKinds(side))
        moves.push_back(k->move);
    return moves;
}

QStringList prefixesOf(Side side) {
    QStringList prefixes;
    for (const DocumentKind* k : goodsKinds(side))
        prefixes << k->prefix;
    return prefixes;
}

// The dj_zt of the documents payments (receipts) settle.
QString settledKindsOf(Side side) {
    // Joined with commas for an SQL list, such as "1,3" for two settled kinds.
    QStringList headers;
    for (const DocumentKind* k : DocumentKinds::ofSide(side))
        if (k->settled) headers << QString::number(k->header);
    return headers.join(QLatin1Char(','));
}

} // namespace

const SideInfo& tables(Side side) {
    // Both sides are built once, on the first call, and the helpers that list kinds run only then;
    // later calls return the same objects.
    static const SideInfo supplier{
        .master = QStringLiteral("ProvideBasic"),
        .code = QStringLiteral("Provide_id"),
        .name = QStringLiteral("Provide_Name"),
        .linkman = QStringLiteral("Provide_Linkman"),
        .tel = QStringLiteral("Provide_Tel"),
        .balance = QStringLiteral("Provide_Money"),
        .opening = QStringLiteral("Provide_Qcje"),
        .header = QStringLiteral("PJ_RK"),
        .headerCode = QStringLiteral("Provide_id"),
        .headerName = QStringLiteral("Provide_Name"),
        .due = QStringLiteral("YF_je"),
        .paid = QStringLiteral("SF_je"),
        .tentativePaid = QStringLiteral("T_SF_je"),
        .cash = QStringLiteral("SF"),
        .summary = QStringLiteral("Sm"),
        .payments = QStringLiteral("GhsFk"),
        .openKinds = settledKindsOf(Side::Supplier),
        .settlementKind = pdkPayment,
        .settlementRowKind = spkPayment,
        .numberPrefix = DocPrefix::Payment,
        .moveKinds = moveKindsOf(Side::Supplier),
        .docPrefixes = prefixesOf(Side::Supplier),
        .missingPartner = QStringLiteral("供货商不存在："),
        .missingSettlement = QStringLiteral("付款单不存在："),
    };
    static const SideInfo customer{
        .master = QStringLiteral("CustomerBasic"),
        .code = QStringLiteral("C_ID"),
        .name = QStringLiteral("C_Name"),
        .linkman = QStringLiteral("C_Linkman"),
        .tel = QStringLiteral("C_Tel"),
        .balance = QStringLiteral("C_Money"),
        .opening = QStringLiteral("Customer_Qcje"),
        .header = QStringLiteral("PJ_CK"),
        .headerCode = QStringLiteral("C_id"),
        .headerName = QStringLiteral("C_Name"),
        .due = QStringLiteral("YS_je"),
        .paid = QStringLiteral("SS_je"),
        .tentativePaid = QStringLiteral("T_SS_je"),
        .cash = QStringLiteral("SS"),
        .summary = QStringLiteral("sm"),
        .payments = QStringLiteral("KhFk"),
        .openKinds = settledKindsOf(Side::Customer),
        .settlementKind = sdkReceipt,
        .settlementRowKind = cpkReceipt,
        .numberPrefix = DocPrefix::Receipt,
        .moveKinds = moveKindsOf(Side::Customer),
        .docPrefixes = prefixesOf(Side::Customer),
        .missingPartner = QStringLiteral("客户不存在："),
        .missingSettlement = QStringLiteral("收款单不存在："),
    };
    // Any side other than Supplier gets the customer names.
    return side == Side::Supplier ? supplier : customer;
}

void insertHeader(const QSqlDatabase& db, Side side, const QString& number, const QString& stamp,
                  const QString& partnerId, const QString& partnerName, const std::vector<Column>& columns) {
    const SideInfo& t = tables(side);
    // The four fixed columns come first and the caller's follow, each value at the same index as
    // its name.
    QStringList names{QStringLiteral("id"), QStringLiteral("Date_Time"), t.headerCode, t.headerName};
    QVariantList values{number, stamp, partnerId, partnerName};
    for (const Column& c : columns) {
        names << c.name;
        values << c.value;
    }
    QStringList quoted;
    QStringList marks;
    // Placeholder i is :v<i>, so each value binds to the column at its own position.
    for (qsizetype i = 0; i < names.size(); ++i) {
        quoted << Sql::quotedIdentifier(names[i]);
        marks << QStringLiteral(":v%1").arg(i);
    }
    Sql::exec(db,
              QStringLiteral("insert into %1(%2) values(%3)")
                  .arg(t.header, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              values);
    ChangeHub::announce(db, Change::Documents);
}

// When another program left two records of one code, order by rowid takes the first. No record
// throws NotOnFile naming the shown name, or the code when the form showed none.
QString storedName(const QSqlDatabase& db, Side side, const QString& partnerId, const QString& shownName) {
    const SideInfo& t = tables(side);
    const QVariant name = Sql::scalar(
        db,
        QStringLiteral("select %1 from %2 where %3=:v0 order by rowid limit 1").arg(t.name, t.master, t.code),
        {partnerId});
    if (!name.isValid())
        throw NotOnFile(side == Side::Supplier ? OnFileKind::Supplier : OnFileKind::Customer,
                        shownName.isEmpty() ? partnerId : shownName);
    return name.toString();
}

namespace {

// The first record of the partner's code bound to :v`param`: a set edited
// by another program may hold two records of one code, and only the first
// is written.
QString firstRecord(const SideInfo& t, int param) {
    return SameCode::firstOf(t.master, t.code, QStringLiteral(":v%1").arg(param));
}

} // namespace

void addToBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency change,
                  const QString& missingText) {
    // A zero change writes nothing and so does not check that the partner exists.
    if (change.isZero()) return;
    const SideInfo& t = tables(side);
    // coalesce counts a NULL balance as 0, and the sum is rounded to four decimals; the code binds
    // to :v1 after the change at :v0. No row updated throws DbError with missingText, or
    // missingPartner followed by the code.
    const int changed = Sql::execCount(
        db,
        QStringLiteral("update %1 set %2=round(coalesce(%2,0)+:v0,4) where ").arg(t.master, t.balance) +
            firstRecord(t, 1),
        {change.toVariant(), partnerId});
    if (changed == 0) throw DbError(missingText.isEmpty() ? t.missingPartner + partnerId : missingText);
    ChangeHub::announce(db, Change::PartnerBalances);
}

void setOpeningBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency balance) {
    const SideInfo& t = tables(side);
    // Balance and opening both take the new value; no updated row is not an error here.
    Sql::exec(db,
              QStringLiteral("update %1 set %2=:v0,%3=:v1 where ").arg(t.master, t.balance, t.opening) +
                  firstRecord(t, 2),
              {balance.toVariant(), balance.toVariant(), partnerId});
    ChangeHub::announce(db, Change::PartnerBalances);
}

OpeningAmounts openingAmounts(Currency balance) {
    // A positive balance is owed to the partner's account as due; zero or less goes to paid
    // negated: −50 gives due 0 and paid 50, and 0 gives both 0.
    if (balance > Currency()) return {balance, Currency()};
    return {Currency(), -balance};
}

namespace {

// The condition that picks the partner's opening rows among the side's
// headers; its three values (openingParams) are bound after the statement's
// `first` values, as values are bound in order of appearance.
QString openingCondition(const SideInfo& t, int first = 0) {
    // The first arg() fills %1 and %2, the chained ones %3 to %5; with first 2 the placeholders
    // are :v2, :v3 and :v4.
    return QStringLiteral("%1=:v%3 and dj_zt=:v%4 and %2=:v%5")
        .arg(t.headerCode, t.summary)
        .arg(first)
        .arg(first + 1)
        .arg(first + 2);
}

QVariantList openingParams(const SideInfo& t, const QString& partnerId) {
    return {partnerId, t.settlementKind, OpeningBalanceText};
}

void insertOpeningRow(const QSqlDatabase& db, Side side, const Opening& o) {
    const SideInfo& t = tables(side);
    QDateTime stamp = o.moment;
    auto numberAt = [&](const QDateTime& at) {
        return t.numberPrefix + at.toString(QStringLiteral("yyyyMMddHHmmss")) + o.numberSuffix;
    };
    // A number already taken moves the stamp one second later and tries again until free;
    // Date_Time below keeps o.moment, only the number moves.
    QString number = numberAt(stamp);
    while (Sql::scalar(db, QStringLiteral("select count(*) from %1 where id=:v0").arg(t.header), {number})
               .toInt() > 0) {
        stamp = stamp.addSecs(1);
        number = numberAt(stamp);
    }
    // With signedDue the balance goes into due as it stands, sign included; otherwise it is split
    // by openingAmounts.
    const OpeningAmounts a = o.signedDue ? OpeningAmounts{o.balance, Currency()} : openingAmounts(o.balance);
    std::vector<Column> columns{{QStringLiteral("W_Name"), QString()},
                                {QStringLiteral("InvoiceNO"), QString()},
                                {t.due, a.due.toVariant()},
                                {t.paid, a.paid.toVariant()},
                                {QStringLiteral("YH_je"), 0},
                                {QStringLiteral("Personnel_Name"), QString()},
                                {QStringLiteral("bz"), o.remark.isEmpty() ? OpeningBalanceText : o.remark},
                                {QStringLiteral("dj_zt"), t.settlementKind},
                                {QStringLiteral("Settlement"), QString()},
                                {t.cash, 0},
                                {t.summary, OpeningBalanceText},
                                {QStringLiteral("YH"), 0},
                                {QStringLiteral("YFK_JE"), 0}};
    // Only the customer's header has HK_Date_Time; U_Name is written only when an operator is
    // named.
    if (side == Side::Customer) columns.push_back({QStringLiteral("HK_Date_Time"), QString()});
    if (!o.operatorName.isEmpty()) columns.push_back({QStringLiteral("U_Name"), o.operatorName});
    insertHeader(db, side, number, o.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), o.partnerId,
                 o.partnerName, columns);
}

} // namespace

void open(const QSqlDatabase& db, Side side, const Opening& o) {
    const SideInfo& t = tables(side);
    // The master record is set first, whatever the header rows hold.
    setOpeningBalance(db, side, o.partnerId, o.balance);
    const std::vector<OpeningRow> rows = openingRows(db, side, o.partnerId);
    if (rows.empty()) {
        // With no opening row, one is added only for a partner flagged existing or a non-zero
        // balance, so a new partner at zero gets no row.
        if (o.existing || !o.balance.isZero()) insertOpeningRow(db, side, o);
        return;
    }
    // Only the oldest opening row (rows come in rowid order) is rewritten; due and paid are :v0
    // and :v1, the opening condition :v2 to :v4, and the row's id :v5.
    const OpeningAmounts a = openingAmounts(o.balance);
    QVariantList params{a.due.toVariant(), a.paid.toVariant()};
    params += openingParams(t, o.partnerId);
    params << rows.front().id;
    Sql::exec(db,
              QStringLiteral("update %1 set %2=:v0,%3=:v1 where %4 and id=:v5")
                  .arg(t.header, t.due, t.paid, openingCondition(t, 2)),
              params);
    ChangeHub::announce(db, Change::Documents);
}

std::vector<OpeningRow> openingRows(const QSqlDatabase& db, Side side, const QString& partnerId) {
    const SideInfo& t = tables(side);
    std::vector<OpeningRow> rows;
    // Ordered by rowid, so the first row is the oldest and is the one open() updates.
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select id,Date_Time,%1,%2,%3,YH_je from %4 where %5 order by rowid")
                      .arg(t.headerName, t.due, t.paid, t.header, openingCondition(t)),
                  openingParams(t, partnerId));
    while (Sql::next(q)) {
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        Currency::fromVariant(q.value(3)), Currency::fromVariant(q.value(4)),
                        Currency::fromVariant(q.value(5))});
    }
    return rows;
}

void removeOpening(const QSqlDatabase& db, Side side, const QString& partnerId) {
    const SideInfo& t = tables(side);
    // Deletes every opening row of the partner, not just the oldest; the master balance is left as
    // it is.
    Sql::exec(db, QStringLiteral("delete from %1 where %2").arg(t.header, openingCondition(t)),
              openingParams(t, partnerId));
    ChangeHub::announce(db, Change::Documents);
}

void recordMoney(const QSqlDatabase& db, Side side, const MoneyRow& r) {
    const SideInfo& t = tables(side);
    // One payment row per call, the values bound in the column order written.
    Sql::exec(db,
              QStringLiteral(
                  "insert into %1(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,%2,%3,Yh_je,Personnel_Name) "
                  "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)")
                  .arg(t.payments, t.headerCode, t.headerName),
              {r.number, r.dateTime, r.cash.toVariant(), r.settlement, r.target, r.kind, r.partnerId,
               r.partnerName, r.discount.toVariant(), r.handler});
    ChangeHub::announce(db, Change::PartnerBalances | Change::Documents);
}

void settle(const QSqlDatabase& db, Side side, const MoneyRow& allocation, Currency paid, Currency discount) {
    const SideInfo& t = tables(side);
    recordMoney(db, side, allocation);
    // The payment row is written first; the target header's paid and tentative paid become `paid`
    // and both discounts `discount`, replacing what they held, and FK_ZT is set to 1. Only the
    // first header of that id is updated.
    Sql::exec(
        db,
        QStringLiteral("update %1 set %2=:v0,YH_je=:v1,%3=:v2,T_YH_je=:v3,FK_ZT=1 where %4")
            .arg(t.header, t.paid, t.tentativePaid,
                 SameCode::firstOf(t.header, QStringLiteral("id"), QStringLiteral(":v4"))),
        {paid.toVariant(), discount.toVariant(), paid.toVariant(), discount.toVariant(), allocation.target});
}

void takeBack(const QSqlDatabase& db, Side side, const QString& number, const QString& partnerId,
              Currency openAmount) {
    const SideInfo& t = tables(side);
    // What later payments (receipts) allocated goes back to them.
    std::vector<std::pair<QString, std::pair<Currency, Currency>>> allocated;
    Currency allocatedTotal;
    QSqlQuery a = Sql::exec(
        db,
        QStringLiteral("select Fk_ID,Fk_je,Yh_je from %1 where FkTo_ID=:v0 and Fk_ID<>:v0").arg(t.payments),
        {number});
    while (Sql::next(a)) {
        const QString receipt = a.value(0).toString();
        const Currency cash = Currency::fromVariant(a.value(1));
        const Currency discount = Currency::fromVariant(a.value(2));
        allocatedTotal += cash + discount;
        auto it = std::find_if(allocated.begin(), allocated.end(),
                               [&](const auto& x) { return x.first == receipt; });
        if (it == allocated.end())
            allocated.push_back({receipt, {cash, discount}});
        else
            it->second = {it->second.first + cash, it->second.second + discount};
    }
    // finish() ends the read before the updates below write the same tables.
    a.finish();
    // Each payment header, picked by its id and the settlement kind, gets back its cash in paid
    // and its discount in YH_je.
    const QString giveBack = QStringLiteral("update %1 set %2=round(coalesce(%2,0)+:v0,4),"
                                            "YH_je=round(coalesce(YH_je,0)+:v1,4) where id=:v2 and dj_zt=%3")
                                 .arg(t.header, t.paid)
                                 .arg(t.settlementKind);
    for (const auto& [receipt, amounts] : allocated) {
        // A payment header no longer found throws DbError with missingSettlement followed by its
        // number.
        if (Sql::execCount(db, giveBack, {amounts.first.toVariant(), amounts.second.toVariant(), receipt}) ==
            0)
            throw DbError(t.missingSettlement + receipt);
    }
    // The other payments' rows allocated here now point at their own number, and the document's
    // own rows are deleted.
    Sql::exec(db,
              QStringLiteral("update %1 set FkTo_ID=Fk_ID where FkTo_ID=:v0 and Fk_ID<>:v0").arg(t.payments),
              {number});
    Sql::exec(db, QStringLiteral("delete from %1 where Fk_ID=:v0").arg(t.payments), {number});
    // The balance drops by the open amount plus everything allocated: open 30 with one receipt of
    // 70 cash and 0 discount lowers it by 100.
    addToBalance(db, side, partnerId, -(openAmount + allocatedTotal));
    ChangeHub::announce(db, Change::PartnerBalances | Change::Documents);
}

void clearMoney(const QSqlDatabase& db, Side side, const std::optional<Period::Range>& days) {
    const SideInfo& t = tables(side);
    // No range deletes every payment row of the side; a range deletes only rows whose Date_Time it
    // covers.
    if (!days) {
        Sql::exec(db, QStringLiteral("delete from ") + t.payments);
    } else {
        const Statement period = Period::condition(QStringLiteral("Date_Time"), *days);
        Sql::exec(db, QStringLiteral("delete from %1 where %2").arg(t.payments, period.sql), period.params);
    }
    ChangeHub::announce(db, Change::PartnerBalances | Change::Documents);
}

void clearBalances(const QSqlDatabase& db, Side side) {
    const SideInfo& t = tables(side);
    // Balance and opening go to 0 on every partner of the side; the opening header rows stay.
    Sql::exec(db, QStringLiteral("update %1 set %2=0,%3=0").arg(t.master, t.balance, t.opening));
    ChangeHub::announce(db, Change::PartnerBalances);
}

} // namespace PartnerLedger
