#pragma once

#include "codes.h"
#include "currency.h"
#include "period.h"
#include "sql.h"

#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Messages;

// The arithmetic every posting shares: average cost, booked cost, open
// amounts and the shortage rule.

// One part's Stock row in one warehouse.
struct StockRow {
    bool exists = false;
    double qty = 0.0; // Part_SL
    Currency cost;    // Part_CB
    qint64 rowId = 0; // Stock.id
};

StockRow readStockRow(const QSqlDatabase& db, const QString& partId, const QString& warehouse);

// New moving-average cost after receiving a line into a warehouse that holds
// currentQty at currentCost: (|q| × c + |a|) / (|q| + |n|), where |q| × c is
// rounded to four decimals first and the quotient rounded to four decimals
// (tie to even); 0 when |q| + |n| is 0.
Currency movingAverageCost(double currentQty, Currency currentCost, Currency lineAmount, double lineQty);

// What a purchase line (or a line received by a transfer) does to its Stock row.
struct ReceiptResult {
    bool createsRow = false; // no row yet: the row is created
    double newQty = 0.0;     // Part_SL after the line
    Currency cost;           // Part_CB after the line, also the line's booked Cb
};
// Without a row the line's unit price becomes the cost; with one the moving
// average above applies.
ReceiptResult receiveIntoStock(const StockRow& row, Currency linePrice, Currency lineAmount, double lineQty);

// Cost booked by every other movement: the row's average cost, or the line's
// price when the part has no row in the warehouse.
Currency bookedCost(const StockRow& row, Currency linePrice);

// The cost a unit of a booked movement brought into its warehouse's stock
// value or took out of it: its price for a line received at its price (a
// purchase, a transfer's receiving line: their amount made the average), the
// cost it was booked at for every other kind.
Currency unitValueOf(int kind, Currency price, Currency bookedCost);

// The average cost of a Stock row holding `qty` at `cost` once a movement that
// changed its stock by `change` at `unitValue` a unit is undone. A line that
// brought stock in takes its value out: (qty × cost − |change| × unitValue) /
// (qty − change) while both the quantity and the value left are above zero,
// else the cost stays. A line that took stock out brings its quantity back at
// the cost it left with, by the moving average of a receipt.
Currency costAfterUndoing(double qty, Currency cost, double change, Currency unitValue);

// ---- Stock ledger ----
//
// Whatever the ledger writes it announces on the change hub (Change::Stock,
// and Change::Documents for a document's movements), delivered once the
// caller's transaction commits.

// One part line of a posted document as the stock ledger books it: a movement
// kind of the table of document kinds (documentkinds.h). Opening stock sets
// its rows directly and labour lines of repair orders have no stock side, so
// neither comes here.
struct StockMovement {
    QString docId; // StockChange.id, the document number
    int kind = 0;  // TStockMoveKind
    QString ztsm;  // empty: the kind's own text
    QString partId;
    QString warehouse;
    Currency price;   // Dj
    double sl = 0.0;  // Sl, signed as the kind stores it (stockSign)
    QString dateTime; // the posting stamp "yyyy-mm-dd hh:mm:ss"
    QString operatorName;
    QString partnerId;   // DW_ID
    QString partnerName; // DW_Name
    QString handler;     // Personnel_Name
    QString settlement;
    QString remark; // bz
    QString invoiceNo;
    // The cost a Stock row created by this movement takes, when it is not the
    // booked cost: a transfer into a warehouse that does not hold the part yet
    // brings the sending warehouse's cost, while its row books the line price.
    std::optional<Currency> newRowCost;

    // This movement for one line of its document.
    StockMovement forLine(const QString& part, const Currency& linePrice, double quantity,
                          const QString& lineRemark) const {
        StockMovement m = *this;
        m.partId = part;
        m.price = linePrice;
        m.sl = quantity;
        m.remark = lineRemark;
        return m;
    }
};

// What the ledger wrote for one movement.
struct PostedMovement {
    qint64 autoId = 0;       // StockChange.Auto_ID of the new row
    Currency cost;           // Cb booked with the line
    double onHand = 0.0;     // KC_sl: Part_SL after the line
    bool createdRow = false; // the part had no Stock row in the warehouse
};

namespace StockLedger {

// Books one line: reads the part's Stock row in the warehouse, creates it or
// changes its quantity by the line's stock change, and inserts the
// StockChange row with its booked cost (Cb) and the quantity on hand after it
// (KC_sl). A kind received at its price (purchases and transfers in)
// recomputes the moving average from the line amount price × |Sl|; every
// other kind keeps Part_CB and books it. A
// part without a row gets one holding the stock change at the line's price,
// which is then also the booked cost (unless the movement names the new row's
// cost). Quantities are added in exact decimals.
// Runs in the caller's transaction; a part that occurs on several lines sees
// the row as the earlier lines left it. Throws DbError, and
// std::invalid_argument for a movement kind of no document kind, or the
// opening stock's.
PostedMovement post(const QSqlDatabase& db, const StockMovement& movement);

// A repair order's labour line: a row with no stock side (Cb and KC_sl 0,
// wx_zt labour), the hours as Sl and the charge as Dj.
struct LabourMovement {
    StockMovement line;
    Currency amount;     // ze
    QString mechanic;    // Personnel_Name_wx
    Currency commission; // tc
};
void postLabour(const QSqlDatabase& db, const LabourMovement& labour);

// Opening stock (kind 1, "期初建账"), numbered and stamped by its moment.
struct Opening {
    QString partId;
    QString warehouse;
    double qty = 0.0;
    Currency cost;
    QDateTime moment;
    QString operatorName;
};

// Books opening stock of parts without a Stock row in the warehouse: the row
// (Begin_SL the quantity) and its movement (KC_sl the quantity), with both
// statements prepared once for imports of many parts.
class OpeningBook {
public:
    explicit OpeningBook(const QSqlDatabase& db);
    void add(const Opening& opening);
    void addMovement(const Opening& opening); // for a Stock row that has none
    // Announces the stock booked, once for the whole book.
    ~OpeningBook();

private:
    PreparedStatement stock_;
    PreparedStatement movement_;
    QSqlDatabase db_;
    bool booked_ = false;
    QSet<QString> warehouses_; // found on file
};

// Sets a part's opening stock in a warehouse: its Stock row and opening
// movement take quantity and cost; whichever is missing is booked. Where the
// code has two rows (or two opening movements) there, the first is written
// and the other left as it is (samecode.h).
void open(const QSqlDatabase& db, const Opening& opening);

// A part about to be deleted (it has no other movement) leaves the books:
// its opening movements and Stock rows, which name its code. Only for a code
// no other part record holds: the rows cannot tell two records apart.
void removePart(const QSqlDatabase& db, const QString& partId);

// The cost adjustment of one part in one warehouse, made in the caller's
// transaction from the stored Stock row: Part_CB becomes newCost and
// CB_Change records the cost before and the quantity held, both as stored.
// The operator decided on `shownCost`, the row's cost as the dialog showed
// it (the stored cost, also of a row holding nothing): when the stored row no
// longer has that cost (another program changed it) or is gone, nothing is
// written; a new cost equal to the stored one books nothing either.
struct CostChange {
    QString partId;
    QString warehouse;
    Currency shownCost;
    Currency newCost;
    QString dateTime;
    QString operatorName;
};
struct CostChangeResult {
    enum Outcome { Adjusted, Unchanged, Moved } outcome = Moved;
    Currency oldCost; // the stored cost before
    double qty = 0.0; // the stored quantity
};
CostChangeResult adjustCost(const QSqlDatabase& db, const CostChange& change);

// The lines of one document booked one after another, each as post() books
// it; but the statements are prepared once, the Stock rows of the parts
// named to preload() are read in one statement, and a row this posting has
// read or written is taken from what it wrote instead of being read again.
// Lives inside the caller's transaction, which keeps every other writer of
// Stock out; nothing else may change Stock through the caller's connection
// while it lives.
class Posting {
public:
    explicit Posting(const QSqlDatabase& db);
    ~Posting();
    Posting(const Posting&) = delete;
    Posting& operator=(const Posting&) = delete;

    // Reads the Stock rows of `partIds` in `warehouse` (those without a row
    // are known to have none). Throws DbError.
    void preload(const QString& warehouse, const QStringList& partIds);
    // As StockLedger::post.
    PostedMovement post(const StockMovement& movement);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace StockLedger

// The movement rows of one posted document that a reversal takes back.
struct DocumentMovements {
    QString docId;          // StockChange.id
    std::vector<int> kinds; // its rows of these kinds (TStockMoveKind)
    QString warehouse;      // only its rows in this warehouse; empty: every warehouse
};

// One booked movement row as a reversal reads it.
struct BookedMovement {
    qint64 autoId = 0; // StockChange.Auto_ID: the posting order
    QString partId;
    QString warehouse;
    int kind = 0;
    double sl = 0.0;
    TRepairLineKind line = rlkPart;
    QString ztsm;
    Currency price; // Dj
    Currency cost;  // Cb: the cost it was booked at
};

namespace StockLedger {

// The document's rows, in posting order. Throws DbError.
std::vector<BookedMovement> movementsOf(const QSqlDatabase& db, const DocumentMovements& document);

// Takes the document's rows out of the books: each part's Stock row in each
// warehouse gets back what the rows changed (lines of one part all count; a
// part without a row changes nothing there), and every movement of that part
// in that warehouse booked after one of the rows has its KC_sl lowered by that
// row's change, so that each KC_sl is again the stock after its movement and
// the last one the stock. The rows are then copied into Del_StockChange and
// deleted. The stock value goes back with the goods, so that it stays the
// value of the movements that stand: the rows are undone last first, see
// costAfterUndoing(). Returns the rows taken back, none when the document has
// no such rows. Runs in the caller's transaction; throws DbError.
std::vector<BookedMovement> reverse(const QSqlDatabase& db, const DocumentMovements& document);

// The books of stock as an initialisation empties them: the stock held
// (Stock), the movements (StockChange) and the cost changes (CB_Change).
enum class Book { Stock, Movements, CostChanges };
// Empties `book`; with `days`, only its rows whose Date_Time lies in them
// (Stock has no date: std::invalid_argument). Runs in the caller's
// transaction; throws DbError.
void clear(const QSqlDatabase& db, Book book, const std::optional<Period::Range>& days = std::nullopt);

} // namespace StockLedger

// Open amount of a document: receivable (payable) − received (paid) −
// discount − prepayment deduction.
Currency openAmount(Currency due, Currency paid, Currency discount, Currency prepayment = {});

// Cost of goods (PJ_CK.XS_CB) of a sale, sales return or repair order: the
// sum over the part lines of Sl × Cb.
struct CostLine {
    double sl = 0.0;
    Currency cb;
};
Currency documentCost(const std::vector<CostLine>& partLines);

// ---- Shortage rule ----

// The document whose stock is checked; selects the label of the message line.
enum class ShortageKind {
    Sale,             // sales and repair orders: "  销售数量："
    PurchaseReturn,   // "  退货数量："
    Transfer,         // sending warehouse of a transfer: "  调出数量："
    Loss,             // "  报损数量："
    TransferReversal, // receiving warehouse of a reversed transfer: "  调入数量："
    OverflowReversal, // reversed overflow: "  报溢数量："
};
QString shortageQuantityLabel(ShortageKind kind);

struct ShortageLine {
    QString partId;
    double qty = 0.0; // quantity the document takes out (positive)
};

struct ShortPart {
    QString partId;
    QString warehouse;   // where it is short
    double onHand = 0.0; // Part_SL in the warehouse, 0 without a row
    double docQty = 0.0; // the document's total quantity of the part
};

// Parts whose quantity on hand in the warehouse is below the document's total
// quantity of the part (lines of one part are added up). A part without a
// Stock row holds 0, so it is listed too. A code with two rows in the
// warehouse holds what its first row holds: the row the ledger books.
// Order: first appearance.
std::vector<ShortPart> findShortages(const QSqlDatabase& db, const QString& warehouse,
                                     const std::vector<ShortageLine>& lines);

// "配件编码：" + code + "  库存数量：" + on hand + label + quantity, one line
// per part, each ended by a line break.
QString shortageText(const std::vector<ShortPart>& parts, ShortageKind kind);

enum class ShortageDecision {
    Proceed, // nothing short, or negative stock allowed without a warning
    Refuse,  // negative stock not allowed
    Ask,     // negative stock allowed and the warning is on
};
ShortageDecision decideShortage(bool anyShort, bool allowNegativeStock, bool stockShortWarn);

enum class ShortageOutcome {
    Proceed,  // post the document
    Refused,  // the refusal was shown; do not post
    Declined, // the operator answered No; do not post
};

// What the rule finds of a document's lines, per warehouse, under the
// parameters given: the parts short in each warehouse (in the order of the
// warehouses, then of first appearance) and what the rule decides of them.
struct ShortageLines {
    QString warehouse;
    std::vector<ShortageLine> lines;
};
struct ShortageJudgment {
    ShortageDecision decision = ShortageDecision::Proceed;
    std::vector<ShortPart> parts;
    // True when `later`, the same document judged again under the same
    // parameters, needs nothing the operator was not told of here: it lets
    // the posting go on by itself, or it asks again of parts this judgment
    // asked of, none shorter now (holding less, or taking more).
    bool covers(const ShortageJudgment& later) const;
};
ShortageJudgment judgeShortage(const QSqlDatabase& db, const std::vector<ShortageLines>& lines,
                               bool allowNegativeStock, bool stockShortWarn);

// Tells the operator what a judgment decided: refuses with refusalText + the
// list ("系统信息"), asks questionText + the list ("系统提示", default No), or
// lets the posting go on without a word.
ShortageOutcome presentShortage(const ShortageJudgment& judgment, ShortageKind kind,
                                const QString& refusalText, const QString& questionText, Messages& messages);
