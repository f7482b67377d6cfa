#pragma once

#include <QString>

class Messages;
class TDM;

// Reversal (红冲) of a posted stock document: its movement rows and header
// move into the reversed copies Del_StockChange and Del_PJ, the stock it
// changed is put back, the running stock (KC_sl) of every later movement of
// its parts in their warehouses loses what the document had changed, and its
// partner's balance loses what the document added when it was posted. A reversed document is listed only
// among the reversed documents of the business journal; nothing restores it.
//
// Money received or paid is never lost: the money taken or paid with the
// document (its own KhFk / GhsFk row) goes with the document, while what
// later receipts (payments) allocated to it returns to the unallocated part of
// those receipts (payments), so the partner keeps it as a prepayment. Their
// allocation rows then book against the receipt (payment) itself. The
// partner's balance stays the sum of its documents' open amounts.
//
// Average costs, last prices and drafts are left as they are. Each routine
// runs in one transaction with a UseLog row naming the document, and shows
// its own refusals and failures through `messages`.
namespace Reversal {

enum class Status {
    Reversed,        // committed
    Missing,         // no such posted document (already reversed, or a stale row): MissingText shown
    ShortageRefused, // the shortage refusal was shown; nothing written
    Declined,        // the operator answered No to the shortage question
    Failed,          // rolled back; the error was shown under "保存失败"
};

inline const QString MissingText = QStringLiteral("该单据不存在或已被红冲，请重新查询！");

// Shortage texts of the receiving warehouse of a transfer and of a gain.
inline const QString TransferRefusalText = QStringLiteral("下列配件库存数量小于调入数量，不能红冲该调拔单\n");
inline const QString TransferQuestionText =
    QStringLiteral("下列配件库存数量小于调入数量，请确认是否红冲该调拔单？\n");
inline const QString OverflowRefusalText = QStringLiteral("下列配件库存数量小于报溢数量，不能红冲该报溢单\n");
inline const QString OverflowQuestionText =
    QStringLiteral("下列配件库存数量小于报溢数量，请确认是否红冲该报溢单？\n");

// A purchase or purchase return (PJ_RK, GhsFk, supplier balance).
Status ReversePurchase(TDM& dm, const QString& number, Messages& messages);
// A sale or sales return (PJ_CK, KhFk, customer balance).
Status ReverseSale(TDM& dm, const QString& number, Messages& messages);
// A repair order: as a sale, with its repair columns copied; labour lines
// move no stock.
Status ReverseRepairOrder(TDM& dm, const QString& number, Messages& messages);
// A transfer, both warehouses. The receiving warehouse must still hold what
// it received (the shortage rule, asked before anything is written).
Status ReverseTransfer(TDM& dm, const QString& number, Messages& messages);
// A loss or gain note in one warehouse (the journal row's). A gain must
// still be held (the shortage rule); a loss never asks.
Status ReverseStockAdjustment(TDM& dm, const QString& number, const QString& warehouse, Messages& messages);

// The routine for a journal row's movement kind (TStockMoveKind 2..10).
// Throws std::invalid_argument for any other kind.
Status reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages);

} // namespace Reversal
