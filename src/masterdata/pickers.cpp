#include "pickers.h"

#include "TF_SelectSP.h"
#include "modal.h"

// Placeholders until the picker screens exist: nothing is chosen.
namespace Pickers {

std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget*, TDM&, const QString&) { return std::nullopt; }

std::optional<Customers::CustomerRecord> pickCustomer(QWidget*, TDM&, const QString&, bool) {
    return std::nullopt;
}

std::optional<Employees::EmployeeRecord> pickEmployee(QWidget*, TDM&, const QString&) { return std::nullopt; }

bool pickParts(QWidget* parent, TDM& dm, const PartRequest& request) {
    TF_SelectSP picker(dm, request, parent);
    return runModal(picker) == QDialog::Accepted;
}

} // namespace Pickers
