#pragma once

#include "currency.h"
#include "docnumbers.h"
#include "drafts.h"
#include "partnerdocument.h"
#include "postingrun.h"
#include "printjob.h"
#include "refusal.h"
#include "scratchlines.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class Messages;
class TDM;
struct OperatorContext;

// The sale (配件销售) and the sales return (销售退货): one document and one
// posting, configured for each of the two. A sale takes parts out of a
// warehouse to a customer, with the money received for them; a return takes
// them back, with the money refunded. The entry form keeps the lines in
// T_Table under its key of lines; saving either stores a draft or posts.
namespace Sales {

enum class Kind {
    Sale,   // 配件销售 (TF_S_XS)
    Return, // 销售退货 (TF_S_XSTH)
};

// What tells the two documents apart. A return stores its amounts, its
// quantities and its cost of goods with the opposite sign of a sale.
struct Config {
    Kind kind;
    QString prefix;            // number prefix: "CK" / "XT"
    int moveKind;              // StockChange.Zt and TempSheet.Zt: 4 / 5
    int docKind;               // PJ_CK.dj_zt: 1 / 2
    int payKind;               // KhFk.zt: 1 / 2
    int sign;                  // +1 / -1: stored amount = sign × the amount on the form
    QString lastPriceTable;    // the customer's last prices, upserted per line
    QString formName;          // section of SysSetup.ini and Grid.ini
    QString caption;           // the form's caption and tab
    QString templateFile;      // file of report/ printed after posting and previewed
    QString warehouseVariable; // the template's variable holding the warehouse
    bool checksStock;          // shortage rule and minimum-price question before posting
    bool hasDueDate;           // "还款日期"
    bool needsWarehouseToAdd;  // "添加配件" refused without a warehouse

    // Captions of the totals: amount due, money moved with the document.
    QString dueCaption;    // "本单应收金额：" / "本单应付金额："
    QString paidCaption;   // "本单实收金额：" / "本单实付金额："
    QString closeQuestion; // closing with lines

    // Positions in U_Sale.
    int priceRight; // editing the line price: 2 / 4
    int postRight;  // posting (without it only drafts): 9 / 11
    int draftRight; // choosing a draft to reopen: 10 / 12
};

const Config& config(Kind kind);

// Rights positions of U_Sale both forms share.
inline constexpr int DateRight = 23;       // "修改销售单退货单日期"
inline constexpr int AccountInfoRight = 6; // "客户账务信息" (查询收款分析)

// Texts both forms use.
inline const QString SaveFailedCaption = QStringLiteral("保存失败");
inline const QString OpenFailedCaption = QStringLiteral("打开单据失败");
inline const QString PrintFailedText = QStringLiteral("打印失败");

// objectNames of the entry form's controls that a refusal focuses.
namespace Field {
using namespace PartnerDocument::Field;
inline const QString Customer = Partner;
} // namespace Field

// The header of the document on the entry form. Amounts are as the form
// shows them (positive for a return too).
struct SalesHeader {
    QString number;             // "CK" / "XT" number (单号：)
    QString linesKey;           // the entry form's key of its lines in T_Table (ScratchLines)
    QDate date;                 // document date (日期：)
    QString customerId;         // empty when no customer is chosen
    QString customerName;       // 客户名称：
    QString linkman;            // 联系人： (printed)
    QString tel;                // 联系电话： (printed)
    QString address;            // 联系地址： (printed)
    QString warehouse;          // 仓库：
    QString handler;            // 经办人：
    QString settlement;         // 付款方式：
    QString invoiceNo;          // 发票号：
    QString remark;             // 备注：
    QString draftId;            // the draft the lines came from or were saved under
    Currency received;          // 本单实收金额： / 本单实付金额：
    Currency discount;          // 本单优惠金额：
    bool dueDateTicked = false; // "还款日期" (sale only)
    QDate dueDate;              // default: the document date + 1 month
};

struct SalesDocument {
    Kind kind = Kind::Sale;
    SalesHeader header;
    std::vector<ScratchLine> lines;

    const Config& config() const { return Sales::config(kind); }
    // 应收 / 应付: the sum of the lines' amounts (price × quantity in whole cents).
    Currency due() const;
    // 欠款 = due − received − discount.
    Currency debt() const;
    // The lines' quantities added up.
    double totalQuantity() const;
};

// The document with its lines as the grid shows them (T_Table under the
// header's key of lines). Throws DbError.
SalesDocument load(const QSqlDatabase& db, Kind kind, const SalesHeader& header);

// ---- Number ----

// The next number for the document date: prefix + "yyyymmdd" + OperatorID +
// "-" + serial, the serial one more than the greatest of every document
// numbered so under that operator code (DocNumbers::nextDailyByPrefix).
// nullopt when the day's serials are used up. Throws DbError.
std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx);
std::optional<QString> GetXsid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx);
std::optional<QString> GetThid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx);

// A new document date renumbers the document; its lines stay the form's.
using DocNumbers::DateChange;
// When the day's serials are used up or the number cannot be drawn, nothing
// is renumbered and the refusal says why (the form then puts the old date
// back and shows it under "系统信息").
DateChange changeDate(const QSqlDatabase& db, Kind kind, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx);

// ---- Lines ----

// "添加配件" on a sale without a warehouse: "请先选择仓库！" on the warehouse
// list. A return adds parts without one.
std::optional<Refusal> addPartsRefusal(Kind kind, const QString& warehouse);

// ---- Save ----

// The header checks in their order: lines, customer, warehouse, handler,
// settlement method, the lines' quantities by the rule of the kind (LineQuantity::check)
// ("配件编码：…  数量必须大于0！"), a debt not below 0, and a number for the day.
std::optional<Refusal> checkHeader(const SalesDocument& doc);

// What the save does before the save-mode prompt: the header checks, then the
// customer's current name into the header (a customer no longer there is
// refused as none chosen). Throws DbError.
std::optional<Refusal> checkSave(const QSqlDatabase& db, SalesDocument& doc);

// The shortage rule's texts of a sale, each followed by the list.
inline const QString ShortageRefusalText = QStringLiteral("下列配件库存数量小于销售数量。\n");
inline const QString ShortageQuestionText =
    QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？\n");
// The minimum-price question, followed by its list.
inline const QString MinimumPriceQuestionText =
    QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过账？\n");

// The lines priced below their part's minimum price, one text line each:
// "配件名称：" + name + "  最低售价：" + minimum + "元  本次售价：" + price +
// "元"; empty when none is. Throws DbError.
QString minimumPriceList(const QSqlDatabase& db, const SalesDocument& doc);

using PostResult = ::PostResult;

// Posts the document. Before anything is written, for a sale: the shortage
// rule (refusal or question through `messages`, by AllowNegativeStock and
// StockShortWarn) and, when MinPriceWarn is on, the minimum-price question.
// Then, in one transaction: the PJ_CK header, the customer's balance, the
// receipt or refund row (KhFk), per line the stock (StockLedger) and the
// customer's last price, the cost of goods, the draft's reduction, the
// removal of the lines and the log row. The stamp is the document date with
// the time `now`. The number is confirmed inside the transaction: one that
// another posting took meanwhile is replaced by the next free one
// (PostResult::number; the form says so). Shows nothing else: a refusal or failure is returned for
// the form to show.
// The form's SaveXS (sale) and SaveXSTH (return): the document's kind decides.
PostResult post(TDM& dm, SalesDocument& doc, Messages& messages, const QTime& now = QTime());

// The reversal (红冲) of a posted sale or sales return: its PJ_CK header,
// customer balance and money rows (KhFk) as Reversal::withHeader takes them
// back.
Reversal::Result reverse(TDM& dm, const QString& number);
// Registers it with the table of kinds for both kinds.
void registerReversals();

// Its error shows under SaveFailedCaption.
using DraftResult = Drafts::SaveResult;

// Stores the document as a draft of kind 4 or 5 (Drafts::save); the draft
// keeps neither the settlement method, the amounts nor the due date.
// header.draftId holds the draft id afterwards, also when the save failed.
// The form's SaveTempXS and SaveTempXSTH.
DraftResult saveDraft(const QSqlDatabase& db, SalesDocument& doc, const QTime& now = QTime::currentTime());

// ---- Texts written with a posting ----

// PJ_CK.sm: "销售:[付款方式]收款于[客户]" / "退货:[付款方式]付款给[客户]" +
// the money received or refunded as the form shows it + "元".
QString summaryText(const SalesDocument& doc);
// The UseLog row of the posting.
QString logText(const QString& operatorName, const QString& number, const SalesDocument& doc);

// ---- Printing ----

// "打印单据": the document on the form as its template prints it: the
// header's variables (plain values) and the lines of T_Table. Throws DbError.
PrintJob previewJob(const QSqlDatabase& db, const SalesDocument& doc);

} // namespace Sales
