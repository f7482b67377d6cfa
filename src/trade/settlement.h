#pragma once

#include "currency.h"
#include "documentprint.h"
#include "listshape.h"
#include "partnerledger.h"
#include "postingrun.h"
#include "printjob.h"
#include "refusal.h"
#include "statement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class Messages;
class TDM;
struct OperatorContext;

// Paying a supplier (付款单) and taking a customer's money (收款单): one
// logic for both sides. The operator enters a cash amount and a discount and
// ticks the partner's open documents; each tick gives the document what is
// left of the two amounts, the discount first and the cash after it. The
// allocation is held here in memory while the operator ticks; the posting
// writes it in one transaction, after making sure that no ticked document's
// amounts changed meanwhile. Whatever is not allocated stays with the
// payment's (receipt's) own header as money paid in advance.
namespace PartnerSettlement {

using Side = PartnerLedger::Side;

// The screen's texts of each side; the books' names are the partner
// ledger's (PartnerLedger::tables).
struct SideConfig {
    QString formName;       // F_FK_FKD / F_SK_SKD
    QString caption;        // 付款单 / 收款单
    QString partnerGroup;   // 供货商信息 / 客户信息
    QString partnerCaption; // 供货商名称： / 客户名称：
    QString partnerHint;    // hint of the name field
    QString searchHint;     // hint of the search button
    QString dueCaption;     // 应付金额： / 应收金额：
    QString paidCaption;    // 实付金额： / 实收金额：
    QString owesCaption;    // 我方欠款： / 客户欠款：
    QString prepaidCaption; // 我方预付： / 客户预付：
    QString contentGroup;   // 付款单内容 / 收款单内容
    QString amountCaption;  // 付款金额： / 收款金额：
    QString dateCaption;    // 付款日期： / 收款日期：
    QString listGroup;      // 对该供货商有欠款的单据 / 该客户有欠款的单据
    QString dueTitle;       // grid: 应付金额 / 应收金额
    QString paidTitle;      // grid: 实付金额 / 实收金额
    QString designCaption;  // 设计付款单 / 设计收款单
    QString noPartnerText;  // 请选择供货商！ / 请选择客户！
    QString confirmText;    // first line of the confirmation
    QString logAction;      // ";采购付款付款金额:" / ";销售收款收款金额:"
    QString summaryStart;   // "付款:[" / "收款:["
    QString summaryMiddle;  // "]付款给[" / "]收款于["
    QString staleText;      // the allocation met amounts changed meanwhile
    // The voucher.
    QString templateFile;         // fkd.rmf / skd.rmf
    QString ourVariable;          // 付款单位 / 收款单位: the shop
    QString partnerVariable;      // 收款单位 / 付款单位: the partner
    QString dateVariable;         // 付款日期 / 收款日期
    StoredDocument storedVoucher; // FKD / SKD
};

const SideConfig& config(Side side);

// objectNames of the screen's controls that a refusal focuses.
namespace Field {
inline const QString Partner = QStringLiteral("AdvEdit1");
inline const QString Amount = QStringLiteral("AdvEdit8");
inline const QString Discount = QStringLiteral("AdvEdit9");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Settlement = QStringLiteral("AdvComboBox3");
} // namespace Field

inline const QString SaveFailedCaption = QStringLiteral("保存失败");
inline const QString BothZeroText = QStringLiteral("付款金额与优惠金额不能同时为零！");

// ---- The partner ----

struct PartnerSummary {
    QString id; // empty when there is no such partner
    QString name;
    QString linkman;
    QString tel;
    // Sums over all of the partner's document headers, of every kind.
    Currency due;
    Currency paid;
    Currency discount;
    Currency prepayment;
    // due − paid − discount − prepayment: what the partner is owed (supplier)
    // or owes (customer); negative when money was paid in advance.
    Currency balance() const { return due - paid - discount - prepayment; }
    // The caption of the balance ("我方欠款：" / "我方预付：", "客户欠款：" /
    // "客户预付："), and the balance shown under it (never negative).
    QString balanceCaption(Side side) const;
    Currency balanceShown() const { return balance().abs(); }
};

// The partner with its contact and the sums of its documents (of a number
// with two headers, the first: samecode.h). Throws DbError.
PartnerSummary loadPartner(const QSqlDatabase& db, Side side, const QString& partnerId);

// ---- Open documents and their allocation ----

struct OpenDocument {
    QString id;
    QString dateTime;
    QString warehouse;
    QString invoiceNo;
    QString handler;
    QString settlement;
    QString remark;
    int kind = 0;
    // As stored when the list was read.
    Currency due;
    Currency paid;
    Currency discount;
    Currency prepayment;
    // The allocation being entered.
    bool ticked = false;
    Currency tentativePaid;
    Currency tentativeDiscount;

    // 欠款 before this payment (qk).
    Currency open() const { return due - paid - discount - prepayment; }
    // What it would still owe after this payment (T_QK_je).
    Currency tentativeOpen() const { return due - tentativePaid - tentativeDiscount - prepayment; }
    Currency cashAllocated() const { return tentativePaid - paid; }
    Currency discountAllocated() const { return tentativeDiscount - discount; }
    bool receivesSomething() const { return !cashAllocated().isZero() || !discountAllocated().isZero(); }
};

// The partner's documents still open: sales-side kinds 1 and 4 or purchases
// (kind 1) whose open amount in cents (MoneySql::cents) is above 0, oldest first (date, then number).
// Returns, opening balances and earlier payments are never offered; a
// number with two headers is its first. Throws DbError.
std::vector<OpenDocument> openDocuments(const QSqlDatabase& db, Side side, const QString& partnerId);

// The allocation of one payment (receipt) over the partner's open documents,
// exact to four decimals throughout.
class Allocation {
public:
    Allocation() = default;
    explicit Allocation(std::vector<OpenDocument> documents);

    const std::vector<OpenDocument>& documents() const { return docs_; }
    Currency restCash() const { return restCash_; }
    Currency restDiscount() const { return restDiscount_; }
    Currency cash() const { return cash_; }
    Currency discount() const { return discount_; }

    // Ticks or unticks one document (by position). A tick gives it what is
    // left: the discount first, up to what it owes, then the cash into the
    // room the discount left; an untick gives back what it took. Ticking a
    // ticked document or unticking an unticked one changes nothing.
    void tick(std::size_t index, bool on);
    // Every document in list order ("选择全部欠款单据").
    void tickAll(bool on);
    // A new cash amount (taken in whole cents): the cash of every document is
    // given back and the ticked documents take it again in list order (their
    // discounts stay).
    void setCash(Currency amount);
    // A new discount (whole cents): likewise, the cash already allocated staying.
    void setDiscount(Currency amount);

    int tickedCount() const;
    // The ticked documents' open amounts before this payment.
    Currency tickedDebt() const;
    // "共选择了N个单据" and "0.00元".
    QString countText() const;
    QString debtText() const;
    // The ticked documents' numbers, each followed by ";", in list order.
    QString allocatedIds() const;

private:
    void allocate(OpenDocument& doc);
    std::vector<OpenDocument> docs_;
    Currency cash_;
    Currency discount_;
    Currency restCash_;
    Currency restDiscount_;
};

// ---- Posting ----

struct PaymentInput {
    Side side = Side::Supplier;
    QString partnerId;
    QString partnerName; // refilled from the partner's record before the confirmation
    QString settlement;  // 付款方式
    QString handler;     // 经办人
    QString remark;      // 附加内容
    QDate date;          // 付款日期 / 收款日期
};

// The checks in their order: partner, settlement method, handler, and the
// cash and discount not both zero.
std::optional<Refusal> check(const PaymentInput& input, const Allocation& allocation);

// The confirmation's text.
QString confirmationText(const PaymentInput& input, const Allocation& allocation);

using PostResult = ::PostResult;

// Checks, refills the partner's name from its record, asks the confirmation
// through `messages`, then in one transaction: each ticked document that
// received something gets its ledger row and its paid and discount amounts
// raised (refused as Stale when its stored amounts are no longer those the
// list was read with), the header holding the unallocated rest, the
// partner's balance lowered by cash + discount, the remainder row when
// something is left, and the log row. The number is the prefix and `now` to
// the second, moved on to the next free second when taken; the stamp is the
// date with the time of `now`.
PostResult post(TDM& dm, PaymentInput& input, const Allocation& allocation, Messages& messages,
                const QDateTime& now = QDateTime::currentDateTime());

// The voucher printed after the posting: the template, the shop and the
// partner, the cash in figures and in words (both from its "0.00" text).
PrintJob voucherJob(const OperatorContext& ctx, const PaymentInput& input, const Allocation& allocation);

// ---- History of one document ----

struct DocumentInfo {
    bool found = false;
    QString partnerName;
    QString dateTime;
    QString id;
    QString remark;
    Currency due;
    Currency paid;
    Currency discount;
    Currency open() const { return due - paid - discount; }
};

// The header of the document whose payments are shown. Throws DbError.
DocumentInfo documentInfo(const QSqlDatabase& db, Side side, const QString& id);

// Every ledger row booked against the document: the money moved when it was
// posted and the allocations of later payments, in the order they were made.
// Fields Fk_ID, Date_Time, Fk_je, YH_JE, Settlement, zt and Seq (the order made).
Statement historyStatement(Side side, const QString& documentId);

// The stored document behind a ledger row: the document itself for the money
// moved with it (kinds 1 and 2), the payment (receipt) for an allocation.
std::optional<StoredDocument> historyDocument(Side side, int ledgerKind, const QString& fkId);

// How a document's payment history is listed: by its own sequence.
ListShape historyShape();

} // namespace PartnerSettlement
