#pragma once

#include "currency.h"
#include "linequantity.h"
#include "refusal.h"
#include "sql.h"
#include "statement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Messages;
class TDM;

// Stock counts (库存盘点). A count sheet (盘点单) is the set of StockPD rows
// of one number in one warehouse: each row holds a part's book quantity and
// cost as they were when the row was made and the quantity counted on the
// shelf. An open sheet (PDZT 0) is worked on and saved as often as needed;
// the stock correction books the counted quantities into the stock and marks
// the rows corrected, which makes them the count history.
namespace StockCount {

// Texts of the count form and its dialogs.
inline const QString NoWarehouseText = QStringLiteral("盘点仓库不能为空，请先新建盘点单！");
inline const QString NoNumberText = QStringLiteral("请先新建盘点单！");
inline const QString NoHandlerText = QStringLiteral("请选择经办人！");
inline const QString NoLinesText = QStringLiteral("请选择要盘点的配件信息！");
inline const QString ChooseWarehouseText = QStringLiteral("请先选择盘点仓库！");
inline const QString NegativeCountText = LineQuantity::NegativeCountText;
inline const QString CorrectQuestion = QStringLiteral(
    "是否确认要修正库存?"
    "\r建议修正库存前先备份数据库！\r修正库存后系统会自动产生报损报溢单，可以到报损报溢查询中查看。");
inline const QString CorrectedText = QStringLiteral("修正库存完成！");
inline const QString AlreadyCorrectedText = QStringLiteral("该盘点单已经修正过库存，不能再次修正！");
inline const QString EmptyScope = QStringLiteral("所有类型");
inline const QString RootClassCode = QStringLiteral("00000001");

// objectNames of the count form's controls that a refusal focuses.
namespace Field {
inline const QString Handler = QStringLiteral("AdvComboBox1");
inline const QString Grid = QStringLiteral("DBGridEh1");
inline const QString Warehouse = QStringLiteral("AdvComboBox1"); // of the new-sheet dialogs
} // namespace Field

// The comparisons a condition of a sheet from stock offers, in the order of
// its drop-down. The SQL operator always comes from this list.
enum class Compare { Equal, Greater, Less, NotEqual, GreaterOrEqual, LessOrEqual };
// "=", ">", "<", "<>", ">=", "<=".
QStringList compareTexts();
QString compareText(Compare op);
// The comparison at a position of the drop-down; nullopt outside the list.
std::optional<Compare> compareAt(int index);

struct Condition {
    Compare op = Compare::Equal;
    double value = 0.0; // two decimals on the dialog
};

// The sheet on the count form. No sheet is open while the number is empty.
struct Sheet {
    QString number; // "PD" + "yyyymmddhhmmss"
    // The sheet has rows in StockPD. A new empty sheet has none until its
    // first lines are written, and its number is only confirmed then.
    bool stored = false;
    QString warehouse; // 盘点仓库
    QDate date;        // 盘点日期
    QString scope;     // 盘点范围
    QString remark;    // 盘点说明
    QString handler;   // 经办人
    bool isOpen() const { return !number.isEmpty(); }
};

// What "新增盘点单" takes from the stock of a warehouse.
struct FromStock {
    QString warehouse;
    QString search;                    // over code, name and short name; empty: every part
    QString classCode;                 // a vehicle-model node: its own parts only; the root: every class
    QString className;                 // shown in the scope text
    std::optional<Condition> quantity; // on Part_SL
    std::optional<Condition> cost;     // on the unit cost Part_CB
};

// The vehicle-model classes a sheet from stock offers: every Part_Class node
// (code, name) in the table's order. Throws DbError.
struct ClassChoice {
    QString code;
    QString name;
};
std::vector<ClassChoice> classChoices(const QSqlDatabase& db);
// Every operator's name (the filters of the open dialog and the history).
// Throws DbError.
QStringList operatorNames(const QSqlDatabase& db);

// "适用车型：" + class, then "库存数量" + operator + number and "库存金额" +
// operator + number for the conditions that are on (numbers with two decimals).
QString scopeText(const FromStock& request);

// A free sheet number for the moment: "PD" + "yyyymmddhhmmss", moved on to
// the next second while a sheet already carries it. Throws DbError.
QString newNumber(const QSqlDatabase& db, const QDateTime& now);

// A new sheet from the stock: one line per code's first Stock row in the warehouse (with
// its part) that meets the request, counted quantity = book quantity, written
// in one transaction. Disabled parts are included. The refusal
// ChooseWarehouseText without a warehouse. Throws DbError.
struct Created {
    Sheet sheet;
    int lines = 0;
    std::optional<Refusal> refusal;
};
Created createFromStock(const QSqlDatabase& db, const FromStock& request, const QDateTime& now);

// A new empty sheet of the warehouse ("所有类型"); nothing is written until
// lines are added, so another sheet may take the number meanwhile
// (confirmNumber). Throws DbError.
Created createEmpty(const QSqlDatabase& db, const QString& warehouse, const QDateTime& now);

// The refusal of a command that needs an open sheet.
std::optional<Refusal> checkOpen(const Sheet& sheet);

// For a sheet not stored yet, inside the transaction that writes its first
// rows: a number that another sheet took meanwhile (the same moment in
// another copy of the program) is replaced by a free one of `now`. True when
// the number changed. Throws DbError.
bool confirmNumber(const QSqlDatabase& db, Sheet& sheet, const QDateTime& now);

// After the code, the note on a part counted again: its count went onto the
// part's line on the sheet.
inline const QString AddedText = QStringLiteral(" 已在盘点单中，盘点数量已累加");
// code + AddedText.
QString addedNote(const QString& code);

// A part stands once on a sheet: a count of a part the sheet holds already
// goes onto its open line, whose book quantity and cost stay as they were.
// Statements prepared once for a run of counts.
class PartLines {
public:
    explicit PartLines(const QSqlDatabase& db);
    // Adds `counted` to the part's open line on the sheet (codes compare
    // without case, as the database does). False, writing nothing, when the
    // sheet holds no open line of the part. Throws DbError.
    bool addTo(const Sheet& sheet, const QString& partId, double counted);

private:
    PreparedStatement line_;
    PreparedStatement add_;
};

// The lines the part picker moved to T_Table under the count form's key of
// lines join the sheet and leave T_Table, in one transaction, the sheet's
// number confirmed first (confirmNumber; the form shows a new one). A part
// the sheet holds no line of gets one (book quantity and cost at picking,
// the quantity entered as counted); a part it holds (or picked twice) has
// the quantity added to its line, with the note addedNote(code). Throws
// DbError.
struct Picked {
    int added = 0;     // new lines
    QStringList notes; // one per picked line that went onto its part's line
    // A picked line whose count the rule of counts refuses (a negative one),
    // named by its part: nothing was added, the picked lines are dropped.
    std::optional<Refusal> refusal;
};
Picked addPickedLines(const QSqlDatabase& db, Sheet& sheet, const QString& linesKey,
                      const QDateTime& now = QDateTime::currentDateTime());

// The sheet's lines as the grid shows them (id, P_ID, P_Name, P_Unit, P_Type,
// Part_SL, Part_CB, Part_ZJE, PD_SL, YK_sl, YK_je, PDZT, Date_Time, U_Name).
Statement linesStatement(const Sheet& sheet);
int lineCount(const QSqlDatabase& db, const Sheet& sheet);

// "盘点数量" of one open line (by id), stored as typed; a negative count is
// refused. Throws DbError.
std::optional<Refusal> setCounted(const QSqlDatabase& db, qint64 lineId, double counted);

// The checks of "保存" and of the correction: warehouse, number, handler, lines,
// every open line's count by the rule of counts (named by its part; a line
// still counted as its book quantity books nothing and is not judged).
std::optional<Refusal> checkSave(const QSqlDatabase& db, const Sheet& sheet);
// Writes the handler, scope and remark on every row of the sheet, and the
// operator's name as on file now when `withOperator`, in one transaction.
// The warehouse and the handler must be on file as written (OnFile): else
// nothing is written and the refusal names the one gone. Throws DbError.
std::optional<Refusal> save(TDM& dm, const Sheet& sheet, bool withOperator);

// "作废" and "删除": every row of the sheet goes. Returns the rows deleted.
// Throws DbError.
int remove(const QSqlDatabase& db, const QString& number);

// ---- Opening sheets ----

struct OpenFilter {
    QString warehouse;         // empty: all
    QString operatorName;      // empty: all
    std::optional<QDate> from; // both dates or neither
    std::optional<QDate> to;
};
// The open sheets: PD_ID, Date_Time, W_Name, U_Name, Personnel_Name.
Statement openSheetsStatement(const OpenFilter& filter);
// The sheet of a number with its stored header (handler, scope, remark of
// its first row). nullopt when it has no open rows. Throws DbError.
std::optional<Sheet> openSheet(const QSqlDatabase& db, const QString& number);

// The count history: corrected rows of the period, warehouse and operator
// (empty: all).
struct HistoryFilter {
    QDate from;
    QDate to;
    QString warehouse;
    QString operatorName;
};
Statement historyStatement(const HistoryFilter& filter);

// ---- Correction ----

struct CorrectionResult {
    enum class Status {
        Corrected,        // committed; CorrectedText to show
        NoPermission,     // the no-permission dialog was shown
        Refused,          // a check failed; `refusal` says which
        Declined,         // the operator answered No
        AlreadyCorrected, // another correction took the sheet first; nothing booked
        Failed,           // rolled back; `error` to show under "保存失败"
    };
    Status status = Status::Failed;
    QString lossNumber; // "BS" + moment, when a shortfall was booked
    QString gainNumber; // "BY" + moment, when a surplus was booked
    int lossRows = 0;
    int gainRows = 0;
    // The parts whose stock moved since the sheet was made, one line each:
    // "配件编码：<code>  盘点时库存：<book>  修正时库存：<held>  盈亏数量：<booked>".
    QStringList moved;
    std::optional<Refusal> refusal;
    QString error;
};

// "修正库存": the right "盘点时修正库存", the checks of "保存", the question,
// then in one transaction: the sheet's open rows are marked corrected (with
// the operator and the handler), and each part's counted quantity (the lines
// of one part added up) becomes its stock in the warehouse exactly. The
// difference to the stock as it stands at this moment is booked as a count
// loss (kind 9, "BS" number) or a count gain (kind 10, "BY" number) at the
// line's cost, dated with the sheet date and the time of `now` (the clock
// once the operator has answered, when not given); a part the warehouse
// holds no row of gets one. A sheet that is no longer open books nothing.
// The rows of a part whose stock moved since the sheet was made keep the
// stock at the correction as their book quantity, so that the history shows
// the difference booked.
CorrectionResult correct(TDM& dm, const Sheet& sheet, Messages& messages, QDateTime now = {});
// What the operator reads after a correction: CorrectedText, and the parts
// whose stock moved since the sheet was made with what was booked for them.
QString correctedText(const CorrectionResult& result);

} // namespace StockCount
