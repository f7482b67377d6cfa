#pragma once

#include "currency.h"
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

// The purchase (配件入库单): a supplier's parts received into one warehouse,
// with the money paid for them. The entry form keeps the lines in T_Table
// under the document number; saving either stores a draft or posts.
namespace Purchase {

// objectNames of the entry form's controls that a refusal focuses.
namespace Field {
inline const QString Grid = QStringLiteral("DBGridEh1");
inline const QString Supplier = QStringLiteral("AdvEdit1");
inline const QString Warehouse = QStringLiteral("AdvComboBox1");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Settlement = QStringLiteral("AdvComboBox3");
inline const QString Paid = QStringLiteral("AdvEdit9");
inline const QString Date = QStringLiteral("DateTimePicker2");
} // namespace Field

inline const QString SaveFailedCaption = QStringLiteral("保存失败");

// The header of the document on the entry form.
struct PurchaseHeader {
    QString number;       // "RK" number (AdvEdit6)
    QDate date;           // document date (DateTimePicker2)
    QString supplierId;   // GhsID; empty when no supplier is chosen
    QString supplierName; // AdvEdit1
    QString warehouse;    // AdvComboBox1
    QString handler;      // AdvComboBox2
    QString settlement;   // AdvComboBox3
    QString invoiceNo;    // AdvEdit7
    QString remark;       // AdvEdit12
    QString draftId;      // TempID: the draft the lines came from or were saved under
    Currency paid;        // 实付 (AdvEdit9)
    Currency discount;    // 优惠 (AdvEdit10)
};

struct PurchaseDocument {
    PurchaseHeader header;
    std::vector<ScratchLine> lines;

    // 应付: the sum of the lines' price × quantity.
    Currency payable() const;
    // 欠款 = 应付 − 实付 − 优惠.
    Currency debt() const;
    // The lines' quantities added up.
    double totalQuantity() const;
};

// The document with its lines as the grid shows them (T_Table under the
// header's number). Throws DbError.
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

// The next purchase number of the operator for the document date: "RK" +
// "yyyymmdd" + OperatorID + "-" + serial. nullopt when the day's serials are
// used up (DocNumbers::DayFullText). Throws DbError.
std::optional<QString> GetJhid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx);

// A new document date renumbers the document and moves its lines along.
struct DateChange {
    QString number;                 // the number now on the form
    std::optional<Refusal> refusal; // why the number stayed as it was
};
// When the day's serials are used up or the lines cannot be moved, the
// number and lines stay where they were and the refusal says why (the form
// then puts the old date back).
DateChange changeDate(const QSqlDatabase& db, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx);

// ---- Save ----

// The header checks in their order: lines, supplier, warehouse, handler,
// settlement method, a debt not below 0, and a number for the day.
std::optional<Refusal> checkHeader(const PurchaseDocument& doc);

// What the save does before the save-mode prompt: the header checks, then the
// supplier's current name into the header (a supplier no longer there is
// refused as none chosen). Throws DbError.
std::optional<Refusal> checkSave(const QSqlDatabase& db, PurchaseDocument& doc);

// The lines whose price exceeds the part's latest purchase price (when that
// is not 0) by more than `gap`, one text line each; empty when gap is 0 or no
// line does. Throws DbError.
QString priceWarnings(const QSqlDatabase& db, const PurchaseDocument& doc, Currency gap);

struct PostResult {
    enum class Status {
        Posted,   // committed
        Refused,  // a header check failed; `refusal` says which (nothing shown)
        Declined, // the operator answered No to the price question
        Failed,   // rolled back; `error` is the text to show under SaveFailedCaption
    };
    Status status = Status::Failed;
    QString number; // the number the purchase was posted under
    QString stamp;  // Date_Time of every row written
    std::optional<Refusal> refusal;
    QString error;
    bool draftPosted = false; // the draft it came from has nothing left to post
};

// Posts the purchase. Before anything is written it asks the price question
// through `messages` when PurchasePriceWarnGap is not 0 and a line is listed;
// then, in one transaction: the PJ_RK header, the supplier's balance, the
// payment row, per line the stock (StockLedger) and the part's latest
// purchase price, the draft's reduction, the removal of the lines and the log
// row. The stamp is the document date with the time `now`. A number that
// another posting took meanwhile is replaced by the next free one. Shows
// nothing else: a refusal or failure is returned for the form to show.
PostResult SaveRK(TDM& dm, PurchaseDocument& doc, Messages& messages,
                  const QTime& now = QTime::currentTime());

struct DraftResult {
    bool saved = false;
    QString error; // shown under SaveFailedCaption
};

// Stores the document as a draft of kind 2 (Drafts::save); header.draftId
// holds the draft id afterwards, also when the save failed.
DraftResult SaveTempRK(const QSqlDatabase& db, PurchaseDocument& doc,
                       const QTime& now = QTime::currentTime());

} // namespace Purchase
