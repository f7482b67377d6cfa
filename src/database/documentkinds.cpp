/*
 * Holds one static table of document kinds and answers every question about a kind by scanning
 * that table in order, the first match winning. Lookups return pointers into the table, which is
 * built once and never changed, so those pointers stay valid for the rest of the run. Reversal
 * routines live in a parallel vector indexed by a kind's position in the table; registerReversal
 * fills it and reversal reads it. The free functions at the end route a movement code through
 * ofMove to its row, giving empty text or a zero sign for codes that no row has.
 */
#include "documentkinds.h"

#include <QStringList>

#include <stdexcept>

using Side = PartnerLedger::Side;
using enum StoredDocument;

// A transfer gives its sending move, then its receiving move. A money-only kind (payment, receipt)
// gives an empty list, so loops over moves() skip it.
std::vector<int> DocumentKind::moves() const {
    std::vector<int> m;
    if (move != 0) m.push_back(move);
    if (receivingMove != 0) m.push_back(receivingMove);
    return m;
}

QString DocumentKind::lineText(int lineMove, TRepairLineKind line) const {
    // The receivingMove check keeps a call with move 0, on a kind with no receiving half, from
    // returning the empty receivingText.
    if (lineMove == receivingMove && receivingMove != 0) return receivingText;
    // Labour text applies only to kinds that have one; a labour line of any other kind gets the
    // plain text.
    if (line == rlkLabour && !labourText.isEmpty()) return labourText;
    return text;
}

int DocumentKind::lineSign(TRepairLineKind line) const {
    // Labour lines move no stock only where the kind has labour text (repair orders); elsewhere
    // rlkLabour still gets stockSign.
    return line == rlkLabour && !labourText.isEmpty() ? 0 : stockSign;
}

bool DocumentKind::takesOut(int lineMove) const {
    // For a non-transfer kind receivingMove is 0 and a real move is not, so this reduces to
    // outgoing. For a transfer, the receiving half never takes out.
    return outgoing && lineMove != receivingMove;
}

bool DocumentKind::receivesAtPrice(int lineMove) const {
    // A transfer's receiving half always brings goods in at its price. Other lines follow
    // receivedAtPrice, so a transfer's sending half, with the flag off, is booked at stock cost.
    return (receivingMove != 0 && lineMove == receivingMove) || receivedAtPrice;
}

bool DocumentKind::journaled() const {
    // The opening stock has a move but no reversedPrinted, and payments and receipts have no move,
    // so none of these is journaled.
    return move != 0 && reversedPrinted.has_value();
}

namespace DocumentKinds {

const std::vector<DocumentKind>& all() {
    static const std::vector<DocumentKind> kinds{
        // An opening stock row opens as a purchase in the movement detail.
        {.move = smkOpening,
         .text = Ztsm::Opening,
         .stockSign = 1,
         .openingStock = true,
         .printed = RK,
         .choice = QStringLiteral("期初建账")},
        {.move = smkPurchase,
         .text = Ztsm::Purchase,
         .prefix = DocPrefix::Purchase,
         .stockSign = 1,
         .receivedAtPrice = true,
         .side = Side::Supplier,
         .traded = true,
         .header = pdkPurchase,
         .moneyRow = spkWithPurchase,
         .settled = true,
         .printed = RK,
         .reversedPrinted = RK_HC,
         .choice = QStringLiteral("进货单"),
         .reopenTabs = {ReopenTab::Drafts},
         .draftRight = prOpenPurchaseDraft},
        {.move = smkPurchaseReturn,
         .text = Ztsm::PurchaseReturn,
         .prefix = DocPrefix::PurchaseReturn,
         .stockSign = 1,
         .outgoing = true,
         .side = Side::Supplier,
         .traded = true,
         .header = pdkPurchaseReturn,
         .moneyRow = spkWithReturn,
         .printed = TH,
         .reversedPrinted = TH_HC,
         .choice = QStringLiteral("进货退货单"),
         .reopenTabs = {ReopenTab::Drafts, ReopenTab::Purchases},
         .draftRight = prOpenReturnDraft},
        {.move = smkSale,
         .text = Ztsm::Sale,
         .prefix = DocPrefix::Sale,
         .stockSign = -1,
         .outgoing = true,
         .side = Side::Customer,
         .traded = true,
         .header = sdkSale,
         .moneyRow = cpkWithSale,
         .settled = true,
         .printed = XS,
         .reversedPrinted = XS_HC,
         .choice = QStringLiteral("销售单"),
         .reopenTabs = {ReopenTab::Drafts},
         .draftRight = sarOpenSaleDraft},
        {.move = smkSaleReturn,
         .text = Ztsm::SaleReturn,
         .prefix = DocPrefix::SaleReturn,
         .stockSign = -1,
         .side = Side::Customer,
         .traded = true,
         .header = sdkSaleReturn,
         .moneyRow = cpkWithReturn,
         .printed = XSTH,
         .reversedPrinted = XSTH_HC,
         .choice = QStringLiteral("销售退货单"),
         .reopenTabs = {ReopenTab::Drafts, ReopenTab::Sales},
         .draftRight = sarOpenReturnDraft},
        // Its money row is a sale's; its number tells it apart.
        {.move = smkRepair,
         .text = Ztsm::RepairPart,
         .labourText = Ztsm::RepairLabour,
         .prefix = DocPrefix::RepairOrder,
         .stockSign = -1,
         .outgoing = true,
         .side = Side::Customer,
         .header = sdkRepairOrder,
         .moneyRow = cpkWithSale,
         .settled = true,
         .printed = WXD,
         .reversedPrinted = WXD_HC,
         .reopenTabs = {ReopenTab::Drafts, ReopenTab::Estimates}},
        {.move = smkTransferOut,
         .receivingMove = smkTransferIn,
         .text = Ztsm::TransferOut,
         .receivingText = Ztsm::TransferIn,
         .prefix = DocPrefix::Transfer,
         .stockSign = 1,
         .outgoing = true,
         .printed = DBD,
         .reversedPrinted = DBD_HC,
         .choice = QStringLiteral("调拨单")},
        {.move = smkLoss,
         .text = Ztsm::Loss,
         .prefix = DocPrefix::Loss,
         .stockSign = 1,
         .outgoing = true,
         .printed = BSD,
         .reversedPrinted = BSD_HC,
         .choice = QStringLiteral("报损单")},
        {.move = smkOverflow,
         .text = Ztsm::Overflow,
         .prefix = DocPrefix::Overflow,
         .stockSign = 1,
         .printed = BYD,
         .reversedPrinted = BYD_HC,
         .choice = QStringLiteral("报溢单")},
        // The supplier payment and the customer receipt move money only.
        {.prefix = DocPrefix::Payment,
         .side = Side::Supplier,
         .header = pdkPayment,
         .moneyRow = spkPayment,
         .printed = FKD},
        {.prefix = DocPrefix::Receipt,
         .side = Side::Customer,
         .header = sdkReceipt,
         .moneyRow = cpkReceipt,
         .printed = SKD},
    };
    return kinds;
}

const DocumentKind* ofMove(int move) {
    // Without this guard, 0 would match the opening row, whose receivingMove is 0.
    if (move == 0) return nullptr;
    for (const DocumentKind& k : all())
        if (k.move == move || k.receivingMove == move) return &k;
    return nullptr;
}

const DocumentKind* ofHeader(Side side, int header) {
    // A header of 0 means no header, so it always yields nullptr rather than some kind without
    // one.
    if (header == 0) return nullptr;
    for (const DocumentKind& k : all())
        if (k.side == side && k.header == header) return &k;
    return nullptr;
}

const DocumentKind* ofMoneyRow(Side side, int moneyRow, const QString& number) {
    const DocumentKind* first = nullptr;
    for (const DocumentKind& k : all()) {
        if (k.side != side || k.moneyRow != moneyRow || moneyRow == 0) continue;
        // Sale and repair share cpkWithSale. A number with the repair prefix picks the repair row,
        // and any other number falls back to the sale row, which comes first. Case is ignored
        // here, unlike in ofNumber.
        if (!k.prefix.isEmpty() && number.startsWith(k.prefix, Qt::CaseInsensitive)) return &k;
        if (!first) first = &k;
    }
    return first;
}

const DocumentKind* ofNumber(const QString& number) {
    for (const DocumentKind& k : all())
        if (k.move != 0 && !k.prefix.isEmpty() && number.startsWith(k.prefix)) return &k;
    return nullptr;
}

std::vector<const DocumentKind*> ofSide(Side side) {
    // k.side is optional, so stock kinds, which have no side, never match.
    std::vector<const DocumentKind*> kinds;
    for (const DocumentKind& k : all())
        if (k.side == side) kinds.push_back(&k);
    return kinds;
}

// Comparing optionals lets nullopt select exactly the kinds with no side: the two moves of a
// transfer, then loss and overflow. The opening stock also has no side but is not journaled.
std::vector<int> journalMoves(std::optional<Side> side) {
    std::vector<int> moves;
    for (const DocumentKind& k : all())
        if (k.journaled() && k.side == side)
            for (int m : k.moves())
                moves.push_back(m);
    return moves;
}

std::vector<int> labourMoves() {
    std::vector<int> moves;
    for (const DocumentKind& k : all())
        if (!k.labourText.isEmpty())
            for (int m : k.moves())
                moves.push_back(m);
    return moves;
}

namespace {
// Every movement code lands in exactly one of the two lists. Opening, purchase, sale return,
// overflow and a transfer's receiving half come out inward; purchase return, sale, repair, loss
// and the sending half come out outward.
std::vector<int> movesTaking(bool out) {
    std::vector<int> moves;
    for (const DocumentKind& k : all())
        for (int m : k.moves())
            if (k.takesOut(m) == out) moves.push_back(m);
    return moves;
}
} // namespace

std::vector<int> inwardMoves() {
    return movesTaking(false);
}

std::vector<int> outwardMoves() {
    return movesTaking(true);
}

std::vector<const DocumentKind*> traded(Side side) {
    std::vector<const DocumentKind*> kinds;
    for (const DocumentKind* k : ofSide(side))
        if (k->traded) kinds.push_back(k);
    return kinds;
}

// {2, 3} gives "2,3"; an empty list gives an empty string.
QString literals(const std::vector<int>& kinds) {
    QStringList list;
    for (int k : kinds)
        list << QString::number(k);
    return list.join(QLatin1Char(','));
}

namespace {
// The registered routines, by the kind's place in all().
std::vector<ReversalRoutine>& routines() {
    // Sized once to the table with nullptr in every slot, so an unregistered kind reads as having
    // no routine.
    static std::vector<ReversalRoutine> r(all().size(), nullptr);
    return r;
}
} // namespace

void registerReversal(int move, ReversalRoutine routine) {
    const DocumentKind* kind = ofMove(move);
    // A code that no kind has throws rather than being silently dropped.
    if (!kind) throw std::invalid_argument("no document kind of this movement kind");
    // The slot is the kind's offset in all(). Both halves of a transfer map to the same slot, and
    // a later registration for a kind replaces an earlier one.
    routines()[std::size_t(kind - all().data())] = routine;
}

ReversalRoutine reversal(int move) {
    const DocumentKind* kind = ofMove(move);
    return kind ? routines()[std::size_t(kind - all().data())] : nullptr;
}

} // namespace DocumentKinds

QString ztsmText(int kind, TRepairLineKind line) {
    const DocumentKind* k = DocumentKinds::ofMove(kind);
    // Gives empty text for a code that no row has.
    return k ? k->lineText(kind, line) : QString();
}

int stockSign(int kind, TRepairLineKind line) {
    const DocumentKind* k = DocumentKinds::ofMove(kind);
    return k ? k->lineSign(line) : 0;
}

double stockChangeOf(int kind, double sl, TRepairLineKind line) {
    int s = stockSign(kind, line);
    if (s == 0) return 0.0;
    // A sale (sign −1) of Sl 3 gives −3, and a sale return stored as Sl −2 gives +2. A purchase of
    // Sl 5 (sign +1) gives +5, and a repair's labour line gives 0.
    return s > 0 ? sl : -sl;
}
