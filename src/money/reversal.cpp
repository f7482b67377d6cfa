/*
 * Runs a journal row's reversal through the routine its module registered for the movement kind,
 * making sure every module has registered first. It then turns the reversal's status into the
 * message the journal shows.
 */
#include "reversal.h"

#include "documentkinds.h"
#include "messages.h"

#include <stdexcept>

namespace Reversal {

void registerRoutines() {
    // The function-local static is initialised once, thread-safely by the language's rules,
    // however often reverse() calls this.
    static const bool registered = [] {
        Purchase::registerReversals();
        Sales::registerReversals();
        Repair::registerReversals();
        StockDocument::registerReversals();
        return true;
    }();
    (void)registered;
}

Result reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages) {
    registerRoutines();
    const ReversalRoutine routine = DocumentKinds::reversal(moveKind);
    if (!routine) throw std::invalid_argument("no reversal for this movement kind");
    return routine(dm, number, warehouse, messages);
}

void show(const Result& result, Messages& messages) {
    switch (result.status) {
    case Status::Reversed:
    case Status::Short:    // shown by the reversal
    case Status::Declined: // the operator said No
        break;
    case Status::Missing:
        messages.information(Messages::SystemInfo(), MissingText);
        break;
    case Status::Refused:
        messages.information(Messages::SystemInfo(), result.error);
        break;
    case Status::Failed:
        messages.error(Messages::SaveFailed(), result.error);
        break;
    }
}

} // namespace Reversal
