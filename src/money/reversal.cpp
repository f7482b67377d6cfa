#include "reversal.h"

#include "codes.h"

#include <stdexcept>

namespace Reversal {

Status reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages) {
    switch (moveKind) {
    case smkPurchase:
    case smkPurchaseReturn:
        return Purchase::reverse(dm, number, messages);
    case smkSale:
    case smkSaleReturn:
        return Sales::reverse(dm, number, messages);
    case smkRepair:
        return Repair::reverse(dm, number, messages);
    case smkTransferOut:
    case smkTransferIn:
        return StockDocument::reverseTransfer(dm, number, messages);
    case smkLoss:
    case smkOverflow:
        return StockDocument::reverseNote(dm, number, warehouse, messages);
    default:
        throw std::invalid_argument("no reversal for this movement kind");
    }
}

} // namespace Reversal
