#pragma once

#include "currency.h"
#include "customers.h"
#include "postingrun.h"
#include "printjob.h"
#include "refusal.h"
#include "statement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class Messages;
class TDM;

// The repair order (维修单): one repair job on one customer's car, with the
// parts fitted (part lines, out of one warehouse), the work done (labour
// lines with their mechanic), other charges and the money received. The
// entry form keeps the lines in T_Table under its key of lines: part lines
// with wx_zt 0, labour lines with wx_zt 1.
namespace Repair {

inline const QString FormName = QStringLiteral("F_wx_wxd");
inline const QString TemplateFile = QStringLiteral("wxd.rmf");
inline const QString SaveFailedCaption = QStringLiteral("保存失败");
inline const QString OpenFailedCaption = QStringLiteral("打开单据失败");

// Positions in U_Kc that the repair functions read.
namespace Right {
inline constexpr int Estimate = 1;
inline constexpr int Order = 2;
inline constexpr int PartPrice = 3;
inline constexpr int LabourPrice = 4;
inline constexpr int Query = 5;
inline constexpr int EstimateQuery = 6;
inline constexpr int Receivables = 7;
} // namespace Right

// objectNames of the form's controls that a refusal focuses.
namespace Field {
inline const QString PartsGrid = QStringLiteral("DBGridEh1");
inline const QString LabourGrid = QStringLiteral("DBGridEh2");
inline const QString Customer = QStringLiteral("AdvEdit1");
inline const QString Warehouse = QStringLiteral("AdvComboBox3");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Settlement = QStringLiteral("AdvComboBox4");
inline const QString Received = QStringLiteral("AdvEdit10");
inline const QString Discount = QStringLiteral("AdvEdit11");
} // namespace Field

struct RepairHeader {
    QString number;             // "WX" number (单号：)
    QString linesKey;           // the entry form's key of its lines in T_Table (ScratchLines)
    QString draftId;            // the draft the form opened (its number), empty for a new order
    QDate date;                 // 日期：
    QString customerId;         // empty when none is chosen
    QString customerName;       // 客户名称：
    QString linkman;            // 联系人：
    QString tel;                // 联系电话：
    QString plate;              // 车牌号码：
    QString carType;            // 品牌车型：
    QString invoiceNo;          // 发票号码：
    QDate pickupDate;           // 交车日期：
    QString warehouse;          // 出货仓库：
    QString handler;            // 经办人：
    QString settlement;         // 付款方式：
    QString remark;             // 备注说明
    Currency otherCharges;      // 其它费用：
    Currency received;          // 实收金额：
    Currency discount;          // 优惠金额：
    bool dueDateTicked = false; // 还款日期
    QDate dueDate;
};

struct PartLine {
    qint64 autoId = 0;
    QString partId;
    QString partName;
    double qty = 0.0; // SL
    Currency price;   // DJ
    QString remark;
    Currency amount() const { return Currency::lineAmount(price, qty); } // whole cents
};

struct LabourLine {
    qint64 autoId = 0;
    QString itemId;     // P_ID = RepairBasic.R_ID
    QString itemName;   // R_Name
    double hours = 0.0; // SL
    Currency charge;    // DJ, per hour
    Currency amount;    // ze, whole cents
    QString remark;
    QString mechanic;    // Personnel_Name (主修人)
    Currency commission; // R_FetchMoney of the item
};

struct RepairOrder {
    RepairHeader header;
    std::vector<PartLine> parts;
    std::vector<LabourLine> labour;

    Currency partsTotal() const;  // 配件费用：
    Currency labourTotal() const; // 工时费用：
    Currency total() const;       // 合计费用： = parts + labour + other charges
    Currency debt() const;        // 欠款金额： = total − received − discount
};

// The order with its lines as the two grids show them (T_Table under the
// header's key of lines; a line whose part or item is gone is left out).
// Throws DbError.
RepairOrder load(const QSqlDatabase& db, const RepairHeader& header);

// The grids' statements over the form's lines. The estimate's parts grid
// shows the tick "确认更换" (Replace_ZT) before the remark.
Statement partsStatement(const QString& linesKey, bool replaceBeforeRemark = false);
Statement labourStatement(const QString& linesKey);

// ---- Number ----

// The next number for the document date: "WX" + "yyyymmdd" + the seconds of
// `now` ("ss") + "-" + serial, the serial one more than the greatest of the
// day's repair orders and repair drafts, moved on past a number in use.
// Throws DbError.
//
// The number is the form's until it is stored: the posting and the draft
// save confirm it in their transaction, taking the next free one when a
// document or another form's draft holds it meanwhile.
QString nextNumber(const QSqlDatabase& db, const QDate& date, const QTime& now = QTime::currentTime());
inline QString GetWxid(const QSqlDatabase& db, const QDate& date) {
    return nextNumber(db, date);
}

// ---- Lines ----

// Part quantities are whole numbers.
double wholeQuantity(double qty);

// Line edits by Auto_ID. Throw DbError.
void setPartPrice(const QSqlDatabase& db, qint64 autoId, Currency price);
void setPartQuantity(const QSqlDatabase& db, qint64 autoId, double qty);
// A labour line's amount (ze) is whole cents: dj × hours as a line amount, or
// the amount given rounded to cents.
void setLabourHours(const QSqlDatabase& db, qint64 autoId, double hours); // ze := dj × hours
void setLabourHoursAndAmount(const QSqlDatabase& db, qint64 autoId, double hours, Currency amount);
void setLabourAmount(const QSqlDatabase& db, qint64 autoId, Currency amount);
void setMechanic(const QSqlDatabase& db, qint64 autoId, const QString& mechanic);
void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
void removeLine(const QSqlDatabase& db, qint64 autoId);
// Part quantities brought in by the part picker become whole numbers.
void wholePartQuantities(const QSqlDatabase& db, const QString& linesKey);

// ---- Customers and cars ----

// The customer's code, name, linkman, telephone, plate and balance.
std::optional<Customers::CustomerInfo> customer(const QSqlDatabase& db, const QString& id);
QStringList plates(const QSqlDatabase& db, const QString& customerId);
struct Car {
    QString customerId;
    QString carType;
};
// The car of a plate; nullopt when no customer has it.
std::optional<Car> carByPlate(const QSqlDatabase& db, const QString& plate);

// ---- Save ----

// The save command's checks, in their order: lines, customer, warehouse,
// handler, settlement method, part quantities whole and above 0
// ("配件编码：…  " + the line's refusal), amounts not negative, debt not
// negative.
Check checkHeader(const RepairOrder& order);
// The checks, then the customer's current name into the header (a customer
// no longer there is refused as none chosen). Throws DbError.
Check checkSave(const QSqlDatabase& db, RepairOrder& order);

inline const QString ShortageRefusalText = QStringLiteral("下列配件库存数量小于销售数量。\n");
inline const QString ShortageQuestionText =
    QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？\n");
inline const QString MinimumPriceQuestionText =
    QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过账？\n");

// The part lines priced below their part's minimum price, one text line each.
QString minimumPriceList(const QSqlDatabase& db, const RepairOrder& order);

using PostResult = ::PostResult;

// SaveWX. Before anything is written: the header checks, the shortage rule
// over the part lines (a part the warehouse holds no row of holds 0 there)
// and, when MinPriceWarn is on, the minimum-price question. Then in one
// transaction: the PJ_CK header with its repair columns, the customer's
// balance, the receipt row (KhFk) when money was received, each part line
// through the stock ledger (whole quantities), the cost of goods, each labour
// line with its mechanic and commission, the draft the form opened marked
// posted and the lines removed. A number taken meanwhile by a document or by
// a draft other than the form's own is replaced by the next free one
// (PostResult::number; the form says so).
PostResult post(TDM& dm, RepairOrder& order, Messages& messages, const QTime& now = QTime());

// The reversal (红冲) of a posted repair order: as a sale's, with its repair
// columns copied; labour lines move no stock.
Reversal::Result reverse(TDM& dm, const QString& number);
// Registers it with the table of kinds.
void registerReversals();

// SaveTempWX: the lines go to TempSheet under the order's own number (the
// earlier rows of the form's draft replaced), each labour line with its
// mechanic, and leave T_Table. A number taken meanwhile by a document or by
// another form's draft is replaced by the next free one, as the posting does.
// A part line whose quantity the order's rule refuses writes nothing (the
// error names its part).
struct DraftResult {
    QString number; // the draft's number (its id)
    QString error;  // the error text; empty on success
};
DraftResult saveDraft(const QSqlDatabase& db, const RepairOrder& order,
                      const QTime& now = QTime::currentTime());

// What a draft brings back onto the form.
struct DraftInfo {
    QString number;
    QDate date;
    QString customerId;
    QString customerName;
    QString warehouse;
    QString handler;
    QString invoiceNo;
    QString plate;
};
// The open repair drafts (TempSheet kind 6), one row each: id, Date_Time,
// Provide_Name, W_Name, Personnel_Name, InvoiceNO, CarNO.
Statement draftsStatement(bool includePosted = false);
// Reopens draft `draftId` onto the form whose key of lines is `linesKey`: in
// one transaction the form's lines are dropped and the draft's lines (with
// their mechanics) come in as the form's. The form then shows the draft's
// number. A part line whose quantity the order's rule refuses
// (LineQuantity::check) takes nothing: DbError naming its part. Throws
// DbError (nothing changed); nullopt when there is no such draft.
std::optional<DraftInfo> openDraft(const QSqlDatabase& db, const QString& linesKey, const QString& draftId,
                                   const QString& operatorName);

// An estimate's lines start a new order: the form's lines (under `linesKey`)
// are dropped and the estimate's lines (its prices, no mechanic) come in as
// the form's, in one transaction. Returns the estimate's customer code.
// A part line whose quantity the order's rule refuses takes nothing
// (DbError naming its part). Throws DbError.
QString openEstimate(const QSqlDatabase& db, const QString& linesKey, const QString& estimateId,
                     const QString& operatorName);

// "保存后打印单据": the order as the template prints it under `number`, from
// the form's lines still in T_Table. Throws DbError.
PrintJob printJob(const QSqlDatabase& db, const RepairOrder& order, const QString& number);

} // namespace Repair
