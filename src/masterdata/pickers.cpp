#include "pickers.h"

#include "TF_SelectGhs.h"
#include "TF_SelectYG.h"
#include "messages.h"

// Placeholders until the picker screens exist: nothing is chosen.
namespace Pickers {

std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget* parent, TDM& dm, const QString& text) {
    QtMessages messages(parent);
    return TF_SelectGhs::pick(dm, messages, text, parent);
}

std::optional<Customers::CustomerRecord> pickCustomer(QWidget*, TDM&, const QString&, bool) {
    return std::nullopt;
}

std::optional<Employees::EmployeeRecord> pickEmployee(QWidget* parent, TDM& dm, const QString& text) {
    QtMessages messages(parent);
    return TF_SelectYG::pick(dm, messages, text, parent);
}

bool pickParts(QWidget*, TDM&, const PartRequest&) { return false; }

} // namespace Pickers
