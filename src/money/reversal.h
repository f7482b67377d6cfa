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
// Repair::reverse, StockDocument::reverseTransfer and reverseNote), which
// registers the routine with the table of kinds: its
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

// Has each module register the reversal of its kinds with the table of
// kinds (documentkinds.h); runs once, whatever the number of calls.
void registerRoutines();

// The routine of a journal row's movement kind (TStockMoveKind 2..10), as
// its module registered it. Throws std::invalid_argument for a kind without
// one.
Result reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages);

// Shows what the journal shows of a reversal's result, as a form shows its
// posting's: nothing once reversed, nor after the shortage rule's own
// message or a No; MissingText for a document no longer posted; the failure
// under "保存失败".
void show(const Result& result, Messages& messages);

} // namespace Reversal
