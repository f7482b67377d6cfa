#pragma once

#include "codes.h"
#include "currency.h"
#include "docnumbers.h"
#include "drafts.h"
#include "partnerdocument.h"
#include "postingrun.h"
#include "refusal.h"
#include "scratchlines.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class Messages;
class TDM;
struct OperatorContext;

// The purchase (配件入库单) and the purchase return (配件退货): a supplier's
// parts received into one warehouse with the money paid for them, or sent
// back out of one warehouse with the money refunded. Both are one document
// with one entry form, checks and posting; the kind of the document (its
// Config) says what differs. The entry form keeps the lines in T_Table
// under its key of lines; saving either stores a draft or posts.
namespace Purchase {

enum class Kind {
    Purchase, // 配件入库单: "RK", stock in at the moving average
    Return,   // 配件退货: "CT", stock out at the stored average, amounts negated
};

// Everything that tells a purchase return from a purchase.
struct Config {
    Kind kind;
    TStockMoveKind moveKind;  // StockChange.Zt, TempSheet.Zt, the reopening dialog's DocZt
    TPurchaseDocKind docKind; // PJ_RK.dj_zt
    TSupplierPayKind payKind; // GhsFk.zt of the money paid or refunded with the document
    int sign;                 // +1, or −1 for the return: stored amounts and the stock change
    QString prefix;           // document-number prefix
    QString formName;         // section of the form in "SysSetup.ini" and "Grid.ini"
    QString caption;          // the form's caption
    // Captions of the four amount boxes, also shown by the save-mode prompt.
    QString dueCaption;
    QString paidCaption;
    QString discountCaption;
    QString debtCaption;
    QString openHint;      // hint of "打开(F4)"
    QString closeQuestion; // asked when the form closes with lines
    QString logAction;     // ";商品入库;" / ";商品退货;" part of the log row
    // The printed document: its template and the variables
    // whose names differ.
    QString templateFile; // of the report folder: "rkd.rmf" / "thd.rmf"
    QString warehouseVariable;
    QString dueVariable;
    QString paidVariable;
    // Positions in U_Purchase.
    int priceRight;     // typing a line price
    int postRight;      // "直接保存"; without it only drafts are stored
    int openDraftRight; // choosing a draft in the reopening dialog
    int dateRight;      // changing the document date
};

const Config& config(Kind kind);

// The rights of the entry form (no dialog shown).
bool mayEditPrice(const OperatorContext& ctx, Kind kind);
bool mayPost(const OperatorContext& ctx, Kind kind);
bool mayChangeDate(const OperatorContext& ctx, Kind kind);

// objectNames of the entry form's controls that a refusal focuses.
namespace Field {
using namespace PartnerDocument::Field;
inline const QString Supplier = Partner;
} // namespace Field

inline const QString SaveFailedCaption = QStringLiteral("保存失败");

// The header of the document on the entry form.
struct PurchaseHeader {
    Kind kind = Kind::Purchase;
    QString number;       // "RK" or "CT" number (AdvEdit6)
    QString linesKey;     // the entry form's key of its lines in T_Table (ScratchLines)
    QDate date;           // document date (DateTimePicker2)
    QString supplierId;   // GhsID; empty when no supplier is chosen
    QString supplierName; // AdvEdit1
    QString warehouse;    // AdvComboBox1
    QString handler;      // AdvComboBox2
    QString settlement;   // AdvComboBox3
    QString invoiceNo;    // AdvEdit7
    QString remark;       // AdvEdit12
    QString draftId;      // TempID: the draft the lines came from or were saved under
    Currency paid;        // 实付, or the refund 实收 of a return (AdvEdit9)
    Currency discount;    // 优惠 (AdvEdit10)
};

struct PurchaseDocument {
    PurchaseHeader header;
    std::vector<ScratchLine> lines;

    // 应付 (应收 of a return): the sum of the lines' amounts (price × quantity in whole cents).
    Currency payable() const;
    // 欠款 = 应付 − 实付 − 优惠.
    Currency debt() const;
    // The lines' quantities added up.
    double totalQuantity() const;
};

// The document with its lines as the grid shows them (T_Table under the
// header's key of lines). Throws DbError.
PurchaseDocument load(const QSqlDatabase& db, const PurchaseHeader& header);

// ---- Supplier ----

struct SupplierInfo {
    QString id; // empty when there is no such supplier
    QString name;
    QString linkman;
    QString tel;
    QString address;
    Currency balance; // Provide_Money: positive when the shop owes the supplier

    // "我方欠款：" for a balance of 0 or more, else "我方预付：".
    QString balanceCaption() const;
    // The balance under that caption: itself, or its negation when prepaid.
    Currency balanceShown() const;
};

// The supplier with that code, or the default supplier (mr set; the first
// one) for an empty code; an empty SupplierInfo when there is none.
// Throws DbError.
SupplierInfo SelectGhs(const QSqlDatabase& db, const QString& code);

// ---- Number ----

// The next number of the kind for the operator and the document date:
// prefix + "yyyymmdd" + OperatorID + "-" + serial, the serial counted over the
// operator's posted documents of the kind. nullopt when the day's serials are
// used up (DocNumbers::DayFullText). Throws DbError.
std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx);
// The purchase's "RK" number and the return's "CT" number.
std::optional<QString> GetJhid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx);
std::optional<QString> GetThid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx);

// A new document date renumbers the document; its lines stay the form's.
using DocNumbers::DateChange;
// When the day's serials are used up or the number cannot be drawn, the
// number stays as it was and the refusal says why (the form then puts the
// old date back).
DateChange changeDate(const QSqlDatabase& db, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx, Kind kind = Kind::Purchase);

// ---- Lines ----

// Before the part picker opens: a return needs its warehouse first, since the
// picker offers that warehouse's stock ("请先选择仓库！").
std::optional<Refusal> checkAddLines(const PurchaseHeader& header);

// A return's lines leave the chosen warehouse, so its warehouse box is locked
// while the document has lines; a purchase's never is.
bool warehouseEditable(Kind kind, bool hasLines);

// ---- Save ----

// The document whose rule judges the kind's line quantities.
LineQuantity::Document lineDocument(Kind kind);

// The header checks in their order: lines, supplier, warehouse, handler,
// settlement method, the lines' quantities by the rule of the kind (LineQuantity::check)
// ("配件编码：…  数量必须大于0！"), a debt not below 0, and a number for the day.
std::optional<Refusal> checkHeader(const PurchaseDocument& doc);

// What the save does before the save-mode prompt: the header checks, then the
// supplier's current name into the header (a supplier no longer there is
// refused as none chosen). Throws DbError.
std::optional<Refusal> checkSave(const QSqlDatabase& db, PurchaseDocument& doc);

// The lines whose price exceeds the part's latest purchase price (when that
// is not 0) by more than `gap`, one text line each; empty when gap is 0 or no
// line does. Throws DbError.
QString priceWarnings(const QSqlDatabase& db, const PurchaseDocument& doc, Currency gap);

// The return's shortage rule, applied before anything is written: parts whose
// stock in the warehouse is below the document's quantity of them refuse the
// return with ShortageRefusalText, or are asked about with
// ShortageQuestionText, as the account set's parameters say.
inline const QString ShortageRefusalText = QStringLiteral("下列配件库存数量小于退货数量。\n");
inline const QString ShortageQuestionText =
    QStringLiteral("下列配件库存数量小于退货数量，请确认是否继续过账？\n");

using PostResult = ::PostResult;

// Posts the document of its header's kind. Before anything is written it
// asks, through `messages`, the purchase's price question (when
// PurchasePriceWarnGap is not 0 and a line is listed) or applies the return's
// shortage rule; then, in one transaction: the PJ_RK header, the supplier's
// balance, the payment (refund) row, per line the stock (StockLedger) and, for
// a purchase, the part's latest purchase price, the draft's reduction, the
// removal of the lines and the log row. A return stores its amounts, its
// refund and its quantities negated, takes the parts out at the average cost
// the warehouse holds and lowers the supplier's balance by its debt. The stamp
// is the document date with the time `now`. The number is confirmed inside
// the transaction: one that another posting took meanwhile is replaced by
// the next free one (PostResult::number; the form says so). Shows nothing
// else: a refusal or failure is returned for the form to show.
PostResult post(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now = QTime());

// The purchase form's and the return form's postings: post() for a document
// of their kind (std::invalid_argument for the other kind).
PostResult SaveRK(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now = QTime());
PostResult SaveTH(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now = QTime());

// The reversal (红冲) of a posted purchase or purchase return: its PJ_RK
// header, supplier balance and money rows (GhsFk) as Reversal::withHeader
// takes them back.
Reversal::Result reverse(TDM& dm, const QString& number);
// Registers it with the table of kinds for both kinds.
void registerReversals();

// Its error shows under SaveFailedCaption.
using DraftResult = Drafts::SaveResult;

// Stores the document as a draft of its kind, 2 or 3 (Drafts::save);
// header.draftId holds the draft id afterwards, also when the save failed.
DraftResult saveDraft(const QSqlDatabase& db, PurchaseDocument& doc, const QTime& now = QTime::currentTime());
// The purchase form's and the return form's draft stores: saveDraft() for a
// document of their kind (std::invalid_argument for the other kind).
DraftResult SaveTempRK(const QSqlDatabase& db, PurchaseDocument& doc,
                       const QTime& now = QTime::currentTime());
DraftResult SaveTempTH(const QSqlDatabase& db, PurchaseDocument& doc,
                       const QTime& now = QTime::currentTime());

// ---- Reopening ----

// What the form shows after "打开(F4)" and the reopening dialog's OK.
struct OpenResult {
    bool opened = false;
    QString error;         // shown under Reopen::OpenFailedCaption; nothing changed
    PurchaseHeader header; // the form's header afterwards
    // The supplier to show. An id that is empty means the document's supplier
    // is gone: GhsID is empty, so saving stops at "请选择供货商！". A
    // purchase form then shows no supplier at all; a return form keeps the
    // supplier texts it showed (header.supplierName).
    SupplierInfo supplier;
};

// OK on a draft (the tab "临时保存单据"): in one transaction the form's lines
// are replaced by the ticked lines of the draft (under the form's key).
// Then the draft becomes the form's draft (TempID), and its supplier, invoice
// and remark, and its warehouse and handler when it has them, come into the
// header; the date, number, settlement method, paid amount and discount stay.
// Throws nothing: a failure is returned with the header unchanged.
OpenResult openDraft(const QSqlDatabase& db, const PurchaseHeader& current, const QString& draftId,
                     const OperatorContext& ctx);

// The return form's OK on a posted purchase (the tab "进货单"): in one
// transaction the form's lines are deleted and the ticked lines of the
// purchase, with their quantities as ticked and the purchase price, are
// copied as the form's lines, under a fresh "CT" number of `today`, each stored line remark
// followed by the purchase number and ";". The date becomes `today`, the
// remark "采购单：" + the purchase number, the link to a draft is dropped and
// the purchase's supplier is reloaded; the warehouse, handler, invoice,
// settlement method, paid amount and discount stay.
OpenResult openPurchase(const QSqlDatabase& db, const PurchaseHeader& current, const QString& purchaseId,
                        const OperatorContext& ctx, const QDate& today = QDate::currentDate());

} // namespace Purchase
