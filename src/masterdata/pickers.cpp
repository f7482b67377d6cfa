/*
 * Opens each picker screen modally for a document form and turns the outcome into a value: the
 * chosen partner record, or, for parts, whether the dialog was accepted. Each partner picker gets
 * its own QtMessages on the parent widget for its error reports.
 */
#include "pickers.h"

#include "TF_SelectGhs.h"
#include "TF_SelectKh.h"
#include "TF_SelectSP.h"
#include "TF_SelectYG.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "tdm.h"

#include <QLineEdit>

// Each entry point opens its picker screen modally.
namespace Pickers {

std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget* parent, TDM& dm) {
    QtMessages messages(parent);
    return TF_SelectGhs::pick(dm, messages, parent);
}

std::optional<Customers::CustomerRecord> pickCustomer(QWidget* parent, TDM& dm, const QString& text,
                                                      bool repairMode) {
    QtMessages messages(parent);
    TF_SelectKh picker(dm, messages, parent);
    // The types as they are now, whichever screen edited them last.
    if (!guarded(messages, Messages::SystemInfo(),
                 [&] { picker.setTree(loadCategoryTree(dm.db(), TreeTable::Customer_Type)); }))
        return std::nullopt;
    picker.AdvEdit1->setText(text);
    picker.setRepairMode(repairMode);
    // The search runs once before the dialog shows, so the list already holds the matches for the
    // passed text and mode.
    picker.BitBtn1Click();
    // Cancelling or closing the dialog yields nothing. Otherwise the caller gets the record the
    // picker holds as chosen.
    if (runModal(picker) != QDialog::Accepted) return std::nullopt;
    return picker.chosen();
}

std::optional<Employees::EmployeeRecord> pickEmployee(QWidget* parent, TDM& dm, const QString& text) {
    QtMessages messages(parent);
    return TF_SelectYG::pick(dm, messages, text, parent);
}

bool pickParts(QWidget* parent, TDM& dm, const PartRequest& request) {
    TF_SelectSP picker(dm, request, parent);
    return runModal(picker) == QDialog::Accepted;
}

} // namespace Pickers
