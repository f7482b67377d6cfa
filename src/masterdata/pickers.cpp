#include "pickers.h"

// Placeholders until the picker screens exist: nothing is chosen.
namespace Pickers {

std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget*, TDM&, const QString&) { return std::nullopt; }

std::optional<Customers::CustomerRecord> pickCustomer(QWidget*, TDM&, const QString&, bool) {
    return std::nullopt;
}

std::optional<Employees::EmployeeRecord> pickEmployee(QWidget*, TDM&, const QString&) { return std::nullopt; }

bool pickParts(QWidget*, TDM&, const PartRequest&) { return false; }

} // namespace Pickers
