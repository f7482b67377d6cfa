#pragma once

#include "currency.h"
#include "docnumbers.h"
#include "linequantity.h"
#include "postingrun.h"
#include "printjob.h"
#include "refusal.h"
#include "scratchlines.h"
#include "stockledger.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

class Messages;
class TDM;
struct OperatorContext;

// The stock documents that are posted as soon as they are saved: the
// transfer (库存调拔单) moves parts from a sending to a receiving warehouse,
// the loss note (报损单) writes parts off one warehouse and the gain note
// (报溢单) writes surplus parts up into one. None has a partner or money;
// each exists only as StockChange rows under its number. The entry forms keep
// the lines in T_Table under their keys of lines until the posting.
namespace StockDocument {

enum class Kind {
    Transfer, // TF_KC_Change
    Loss,     // TF_Bsd
    Overflow, // TF_Byd
};

// What makes each of the three documents what it is.
struct Config {
    Kind kind;
    QString prefix;         // of the number: "DB", "BS", "BY"
    int moveKind;           // StockChange.Zt of its lines, which the serial counts: 7, 9, 10
    int receivingKind;      // 8 for the receiving half of a transfer line, else 0
    QString className;      // "TF_KC_Change", "TF_Bsd", "TF_Byd"
    QString formName;       // "F_KC_Change", "F_Bsd", "F_Byd": SysSetup.ini and Grid.ini section
    QString caption;        // "库存调拔", "报损单", "报溢单"
    QString title;          // "库存调拔单", "报损单", "报溢单"
    int right;              // U_Kc position of the stock page's button (StockRight)
    QString pageButton;     // the stock page's button, the recent operation's sender
    QString recentCaption;  // the recent operation's caption: "库存调拔", "商品报损", "商品报溢"
    QString warehouseLabel; // "发货仓库：", "报损仓库：", "报溢仓库："
    QString pickerQuantityLabel; // "调出数量：", "报损数量：", "报溢数量："
    QString templateFile;        // of the report folder: "dbd.rmf", "bsd.rmf", "byd.rmf"
    QString warehouseVariable; // report variable of the warehouse: "发货仓库", "报损仓库", "报溢仓库"
    QString missingWarehouse; // "请选择发货仓库！", "请选择报损仓库！", "请选择报溢仓库！"
    QString closeQuestion;                // asked when the form closes with lines
    std::optional<ShortageKind> shortage; // transfers and losses; gains post without a check
    QString shortageRefusal;              // with AllowNegativeStock off, before the list
    QString shortageQuestion;             // with it and StockShortWarn on, before the list

    bool twoWarehouses() const { return receivingKind != 0; }
};

const Config& config(Kind kind);

// Texts shared by the three forms.
inline const QString NoLinesText = QStringLiteral("请选择配件信息！");
inline const QString MissingReceivingText = QStringLiteral("请选择收货仓库！");
inline const QString SameWarehouseText = QStringLiteral("发货仓库与收货仓库不能相同！");
inline const QString MissingHandlerText = QStringLiteral("请选择经办人！");
inline const QString QuantityText = LineQuantity::NotPositiveText;
inline const QString DeleteLineQuestion = QStringLiteral("是否要删除该配件信息?"); // "系统提示", default No
inline const QString ReceivingLabel = QStringLiteral("收货仓库：");
inline const QString ReceivingVariable = QStringLiteral("收货仓库");
inline const QString SaveFailedCaption = QStringLiteral("保存失败");

// objectNames of the entry forms' controls that a refusal focuses. The loss
// and gain forms have one warehouse (AdvComboBox1); the transfer form's
// sending warehouse has the same name and its receiving one AdvComboBox3.
namespace Field {
inline const QString Grid = QStringLiteral("DBGridEh1");
inline const QString Warehouse = QStringLiteral("AdvComboBox1");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Receiving = QStringLiteral("AdvComboBox3");
inline const QString Date = QStringLiteral("AdvEdit1");
} // namespace Field

// Keys of the form's section (Config::formName) in SysSetup.ini.
namespace Setting {
inline const QString PrintAfterSave = QStringLiteral("CheckBox2"); // Boolean, default true
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Warehouse = QStringLiteral("AdvComboBox1"); // loss and gain forms only
} // namespace Setting

// The header of the document on the entry form.
struct Header {
    Kind kind = Kind::Transfer;
    QString number;    // read-only on the form
    QDate date;        // document date
    QString warehouse; // the sending warehouse of a transfer, the warehouse of a note
    QString receiving; // the receiving warehouse of a transfer; unused by the notes
    QString handler;   // 经办人
    QString remark;    // 备注 of the form: printed, not stored
    QString linesKey;  // the entry form's key of its lines in T_Table (ScratchLines)
};

struct Document {
    Header header;
    std::vector<ScratchLine> lines;

    double totalQuantity() const;
    // The lines' amounts (price × quantity in whole cents) added up (the grid's "总金额" footer).
    Currency totalAmount() const;
};

// The document with its lines as the grid shows them (T_Table under the
// header's key of lines, ScratchLines::gridStatement). Throws DbError.
Document load(const QSqlDatabase& db, const Header& header);

// ---- Number ----

// The next number of the operator for the document date (GetDbid and its
// loss and gain twins): prefix + "yyyymmdd" + OperatorID + "-" + a serial one
// more than the greatest last four characters of the operator's rows of the
// document's kind dated that day, so a stock count's losses and gains dated
// that day ("BS"/"BY" + a moment to the second) count too; a number already
// carried by a posted or reversed document is skipped. nullopt when the
// day's serials are used up (DocNumbers::DayFullText). Throws DbError.
std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx);

using DocNumbers::DateChange;
// A new document date renumbers the document (its lines stay the form's);
// when the day's serials are used up or the number cannot be drawn, the
// number stays as it was and the refusal says why.
DateChange changeDate(const QSqlDatabase& db, const Header& header, const QDate& newDate,
                      const OperatorContext& ctx);

// ---- Entry ----

// "添加配件" needs the (sending) warehouse, whose stock the picker lists.
std::optional<Refusal> checkAddParts(const Header& header);

// The rule of the kind's line quantities (LineQuantity::check): above 0, as a
// negative transfer line would move stock backwards past the shortage check
// and a negative loss would gain.
LineQuantity::Document lineDocument(Kind kind);
std::optional<Refusal> checkQuantity(Kind kind, double qty);

// The grid's and the edit panel's quantity of a line (by Auto_ID), after the
// check above; a refused quantity changes nothing. Throws DbError.
std::optional<Refusal> setQuantity(const QSqlDatabase& db, Kind kind, qint64 autoId, double qty);

// ---- Save ----

// The checks of "保存(F5)" in their order: lines, the warehouse, for a
// transfer the receiving warehouse and that it differs from the sending one,
// the handler, every line's quantity above 0, and a number for the day.
std::optional<Refusal> checkSave(const Document& doc);

using PostResult = ::PostResult;

// Posts the document (SaveDB, SaveBS, SaveBY). The checks above first, then,
// for transfers and losses, the shortage rule on the (sending) warehouse with
// the lines of one part added up, through `messages`; then, in one
// transaction, per line in the grid's order: a transfer books the sending
// warehouse's row (kind 7, minus the quantity, its cost kept and booked) and
// then the receiving one's (kind 8, plus the quantity, at the moving average
// of the line amount; a receiving warehouse without a row takes the sending
// warehouse's cost while the row books the line price); a loss (kind 9,
// minus) or a gain (kind 10, plus) keeps the warehouse's cost and books it.
// Every row carries the document date with the time `now`; the lines are
// then removed from T_Table. The number is confirmed inside the transaction:
// one that another posting took meanwhile is replaced by the next free one
// (PostResult::number; the form says so). Writes no operation-log row.
PostResult post(TDM& dm, Document& doc, Messages& messages, const QTime& now = QTime());

// The reversal (红冲) of a posted transfer, both warehouses: the receiving
// warehouse must still hold what it received (the shortage rule, asked
// before anything is written).
Reversal::Result reverseTransfer(TDM& dm, const QString& number, Messages& messages);
// The reversal of a loss or gain note in one warehouse (the journal row's).
// A gain must still be held (the shortage rule); a loss never asks.
Reversal::Result reverseNote(TDM& dm, const QString& number, const QString& warehouse, Messages& messages);
// Registers them with the table of kinds: the transfer, the loss and the gain.
void registerReversals();

// The reversals' shortage texts, each followed by the list.
inline const QString TransferReversalRefusal =
    QStringLiteral("下列配件库存数量小于调入数量，不能红冲该调拔单\n");
inline const QString TransferReversalQuestion =
    QStringLiteral("下列配件库存数量小于调入数量，请确认是否红冲该调拔单？\n");
inline const QString OverflowReversalRefusal =
    QStringLiteral("下列配件库存数量小于报溢数量，不能红冲该报溢单\n");
inline const QString OverflowReversalQuestion =
    QStringLiteral("下列配件库存数量小于报溢数量，请确认是否红冲该报溢单？\n");

// ---- Printing ----

// The report variables of the document on the form: "日期", "单号", the
// warehouse ("发货仓库" and "收货仓库", "报损仓库" or "报溢仓库"), "经办人",
// "备注".
QMap<QString, QString> reportVariables(const Header& header);

// "打印单据": the template, the variables and the grid's lines as they stand
// in T_Table. Throws DbError.
PrintJob printJob(const QSqlDatabase& db, const Header& header);

} // namespace StockDocument
