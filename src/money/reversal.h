#pragma once

#include "postingrun.h"
#include "purchase.h"
#include "repairorder.h"
#include "salesdocument.h"
#include "stockdocument.h"

#include <QString>

class Messages;
class TDM;

// Reversal (红冲) of a posted document from the business journal. Each kind
// is reversed by its own module (Purchase::reverse, Sales::reverse,
// Repair::reverse, StockDocument::reverseTransfer and reverseNote): its
// movement rows and header move into the reversed copies Del_StockChange and
// Del_PJ, the stock it changed is put back, the running stock (KC_sl) of
// every later movement of its parts in their warehouses loses what the
// document had changed, and its partner's balance loses what the document
// added when it was posted. A reversed document is listed only among the
// reversed documents of the business journal; nothing restores it.
//
// Money received or paid is never lost: the money taken or paid with the
// document (its own KhFk / GhsFk row) goes with the document, while what
// later receipts (payments) allocated to it returns to the unallocated part of
// those receipts (payments), so the partner keeps it as a prepayment. Their
// allocation rows then book against the receipt (payment) itself. The
// partner's balance stays the sum of its documents' open amounts.
//
// The average costs follow the stock: what the document brought in leaves
// the stock value at what it came in at, what it took out comes back at the
// cost it left with (StockLedger::reverse), so the stock value stays the
// value of the movements that stand. Last prices and drafts are left as they
// are.
namespace Reversal {

// The names the journal's callers know, each routine and text its module's.
inline const QString& TransferRefusalText = StockDocument::TransferReversalRefusal;
inline const QString& TransferQuestionText = StockDocument::TransferReversalQuestion;
inline const QString& OverflowRefusalText = StockDocument::OverflowReversalRefusal;
inline const QString& OverflowQuestionText = StockDocument::OverflowReversalQuestion;

inline Status ReversePurchase(TDM& dm, const QString& number, Messages& messages) {
    return Purchase::reverse(dm, number, messages);
}
inline Status ReverseSale(TDM& dm, const QString& number, Messages& messages) {
    return Sales::reverse(dm, number, messages);
}
inline Status ReverseRepairOrder(TDM& dm, const QString& number, Messages& messages) {
    return Repair::reverse(dm, number, messages);
}
inline Status ReverseTransfer(TDM& dm, const QString& number, Messages& messages) {
    return StockDocument::reverseTransfer(dm, number, messages);
}
inline Status ReverseStockAdjustment(TDM& dm, const QString& number, const QString& warehouse,
                                     Messages& messages) {
    return StockDocument::reverseNote(dm, number, warehouse, messages);
}

// The routine for a journal row's movement kind (TStockMoveKind 2..10).
// Throws std::invalid_argument for any other kind.
Status reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages);

} // namespace Reversal
