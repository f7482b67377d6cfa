#include "partnerledger.h"

#include "changes.h"
#include "codes.h"
#include "sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace PartnerLedger {

const SideInfo& tables(Side side) {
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
        .openKinds = QStringLiteral("1"),
        .settlementKind = pdkPayment,
        .settlementRowKind = spkPayment,
        .numberPrefix = DocPrefix::Payment,
        .moveKinds = {smkPurchase, smkPurchaseReturn},
        .docPrefixes = {DocPrefix::Purchase, DocPrefix::PurchaseReturn},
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
        .openKinds = QStringLiteral("1,4"),
        .settlementKind = sdkReceipt,
        .settlementRowKind = cpkReceipt,
        .numberPrefix = DocPrefix::Receipt,
        .moveKinds = {smkSale, smkSaleReturn, smkRepair},
        .docPrefixes = {DocPrefix::Sale, DocPrefix::SaleReturn, DocPrefix::RepairOrder},
        .missingPartner = QStringLiteral("客户不存在："),
        .missingSettlement = QStringLiteral("收款单不存在："),
    };
    return side == Side::Supplier ? supplier : customer;
}

void addToBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency change,
                  const QString& missingText) {
    if (change.isZero()) return;
    const SideInfo& t = tables(side);
    const int changed =
        Sql::execCount(db,
                       QStringLiteral("update %1 set %2=round(coalesce(%2,0)+:v0,4) where %3=:v1")
                           .arg(t.master, t.balance, t.code),
                       {change.toVariant(), partnerId});
    if (changed == 0) throw DbError(missingText.isEmpty() ? t.missingPartner + partnerId : missingText);
    ChangeHub::announce(db, Change::PartnerBalances);
}

void setOpeningBalance(const QSqlDatabase& db, Side side, const QString& partnerId, Currency balance) {
    const SideInfo& t = tables(side);
    Sql::exec(db,
              QStringLiteral("update %1 set %2=:v0,%3=:v1 where %4=:v2")
                  .arg(t.master, t.balance, t.opening, t.code),
              {balance.toVariant(), balance.toVariant(), partnerId});
    ChangeHub::announce(db, Change::PartnerBalances);
}

void recordMoney(const QSqlDatabase& db, Side side, const MoneyRow& r) {
    const SideInfo& t = tables(side);
    Sql::exec(db,
              QStringLiteral(
                  "insert into %1(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,%2,%3,Yh_je,Personnel_Name) "
                  "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)")
                  .arg(t.payments, t.headerCode, t.headerName),
              {r.number, r.dateTime, r.cash.toVariant(), r.settlement, r.target, r.kind, r.partnerId,
               r.partnerName, r.discount.toVariant(), r.handler});
    ChangeHub::announce(db, Change::PartnerBalances | Change::Documents);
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
    a.finish();
    const QString giveBack = QStringLiteral("update %1 set %2=round(coalesce(%2,0)+:v0,4),"
                                            "YH_je=round(coalesce(YH_je,0)+:v1,4) where id=:v2 and dj_zt=%3")
                                 .arg(t.header, t.paid)
                                 .arg(t.settlementKind);
    for (const auto& [receipt, amounts] : allocated) {
        if (Sql::execCount(db, giveBack, {amounts.first.toVariant(), amounts.second.toVariant(), receipt}) ==
            0)
            throw DbError(t.missingSettlement + receipt);
    }
    Sql::exec(db,
              QStringLiteral("update %1 set FkTo_ID=Fk_ID where FkTo_ID=:v0 and Fk_ID<>:v0").arg(t.payments),
              {number});
    Sql::exec(db, QStringLiteral("delete from %1 where Fk_ID=:v0").arg(t.payments), {number});
    addToBalance(db, side, partnerId, -(openAmount + allocatedTotal));
    ChangeHub::announce(db, Change::PartnerBalances | Change::Documents);
}

void clearMoney(const QSqlDatabase& db, Side side, const std::optional<Period::Range>& days) {
    const SideInfo& t = tables(side);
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
    Sql::exec(db, QStringLiteral("update %1 set %2=0,%3=0").arg(t.master, t.balance, t.opening));
    ChangeHub::announce(db, Change::PartnerBalances);
}

} // namespace PartnerLedger
