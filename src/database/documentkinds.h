#pragma once

#include "codes.h"
#include "partnerside.h"
#include "rightids.h"
#include "storeddocument.h"

#include <QString>
#include <optional>
#include <vector>

class Messages;
class TDM;
namespace Reversal {
struct Result;
}

// The tabs of the document dialog (打开单据) that takes lines into an entry
// form: its drafts, and the posted purchases, posted sales or estimates.
enum class ReopenTab {
    Drafts,
    Purchases,
    Sales,
    Estimates,
};

// What one kind of document is. Every screen and statement that tells the
// kinds apart looks them up here; a new kind is its module and one row.
struct DocumentKind {
    // StockChange.Zt of its lines (a transfer's sending half); 0 for a
    // document that moves no goods.
    int move = 0;
    int receivingMove = 0; // the receiving half of a transfer's lines, else 0
    QString text;          // Ztsm of its lines
    QString receivingText; // ... of the receiving half
    QString labourText;    // ... of its labour lines, which move no stock (repair orders)
    QString prefix;        // of its numbers; empty when they are bare moments
    // How a line's stored Sl moves Stock.Part_SL: +1 for a signed change,
    // −1 for a quantity sold (a return negative), 0 for none.
    int stockSign = 0;
    // Its lines (a transfer's sending half) take goods out of their
    // warehouse; the receiving half's always bring them in.
    bool outgoing = false;
    // Its lines bring goods in at their own price, which the moving average
    // cost takes in (of a transfer: its sending half's; the receiving half's
    // always do, at the cost the sending half took them out at). Other lines
    // are booked at the cost the stock holds.
    bool receivedAtPrice = false;
    // The opening stock: the stock ledger books it by its own routine
    // (StockLedger::Opening), never as a line of a posted document.
    bool openingStock = false;
    // Whose balance it changes; none for a stock document.
    std::optional<PartnerLedger::Side> side;
    // Goods traded with the partner (purchases and sales and their returns,
    // no repair orders): its side's movement query lists it, the side's first
    // such kind as its first kind.
    bool traded = false;
    int header = 0;       // dj_zt of its header in the side's header table, 0 without one
    int moneyRow = 0;     // zt of the money row that moves with it (GhsFk / KhFk)
    bool settled = false; // its open amount is what payments (receipts) settle
    std::optional<StoredDocument> printed;
    std::optional<StoredDocument> reversedPrinted; // the copy of a reversed one
    // The item of the "单据类型" lists (business journal, movement detail);
    // empty when those lists do not offer it.
    QString choice;
    // The document dialog's tabs of its entry form, drafts first; empty when
    // its form reopens nothing. Choosing a draft needs `draftRight`
    // (position 0: none).
    std::vector<ReopenTab> reopenTabs;
    RightId draftRight{RightsGroup::Kc, 0};

    // Its movement kinds: the sending half first.
    std::vector<int> moves() const;
    // The text of a line of `move` (one of moves()) and line kind.
    QString lineText(int move, TRepairLineKind line = rlkPart) const;
    // The sign of such a line.
    int lineSign(TRepairLineKind line = rlkPart) const;
    // Whether a line of `move` (one of moves()) takes goods out.
    bool takesOut(int move) const;
    // Whether a line of `move` (one of moves()) brings goods in at its price.
    bool receivesAtPrice(int move) const;
    // The business journal lists it: a document with movements that can be
    // reversed, so it has a reversed copy.
    bool journaled() const;
};

// Reverses the posted document `number` of its kind; `warehouse` is the one
// of the journal row (a stock note's rows are reversed per warehouse).
using ReversalRoutine = Reversal::Result (*)(TDM& dm, const QString& number, const QString& warehouse,
                                             Messages& messages);

namespace DocumentKinds {

// Every kind, in the order of the "单据类型" lists.
const std::vector<DocumentKind>& all();

// The kind of a movement row (either half of a transfer); nullptr for none.
const DocumentKind* ofMove(int move);
// The kind of a header row of a side's header table; nullptr for none.
const DocumentKind* ofHeader(PartnerLedger::Side side, int header);
// The kind of a money row of a side moved with (or as) document `number`: of
// the kinds with that money row, the one whose prefix the number has, else
// the first; nullptr for none.
const DocumentKind* ofMoneyRow(PartnerLedger::Side side, int moneyRow, const QString& number);
// The kind with movements whose prefix begins `number`; nullptr for none.
const DocumentKind* ofNumber(const QString& number);
// The kinds of a side, in table order.
std::vector<const DocumentKind*> ofSide(PartnerLedger::Side side);

// The movement kinds of the journal's kinds of a side, or (nullopt) of its
// stock documents, which have no partner, in table order (a transfer's
// sending half before its receiving half).
std::vector<int> journalMoves(std::optional<PartnerLedger::Side> side);
// The movement kinds of the kinds with labour lines beside their part lines
// (repair orders), in table order.
std::vector<int> labourMoves();
// The movement kinds whose lines bring goods in, and those that take them out.
std::vector<int> inwardMoves();
std::vector<int> outwardMoves();
// The kinds a side trades goods in, in table order: its movement query's.
std::vector<const DocumentKind*> traded(PartnerLedger::Side side);
// Movement or header kinds as the integer literals of a statement's list
// ("2,3"). They are this table's constants, never input: a statement keeps
// the same text, and so the same plan, whatever the table's order of reading.
QString literals(const std::vector<int>& kinds);

// Each module registers the reversal of its kinds beside their posting;
// `move` names the kind (either of its movement kinds).
void registerReversal(int move, ReversalRoutine routine);
// The routine registered for the kind of `move`; nullptr for none.
ReversalRoutine reversal(int move);

} // namespace DocumentKinds

// The plain text (Ztsm) of a line of movement kind `kind` (repair part or
// labour line, note loss or overflow), from its kind's row. Empty for a code
// no kind has.
QString ztsmText(int kind, TRepairLineKind line = rlkPart);

// How a posted line moves Stock.Part_SL (its kind's stockSign):
//  kinds 1, 2, 3, 7, 8, 9, 10 store the signed change (stock += Sl);
//  kinds 4, 5, 6 store the quantity sold, a return negative (stock -= Sl);
//  labour lines of repair orders do not touch stock.
// Returns +1, -1 or 0 (no movement); the stock change of a line is sign × Sl.
int stockSign(int kind, TRepairLineKind line = rlkPart);
// The change of stock a posted line makes, and what its reversal undoes.
double stockChangeOf(int kind, double sl, TRepairLineKind line = rlkPart);
