#pragma once

#include "customers.h"
#include "employees.h"
#include "suppliers.h"

#include <QString>
#include <optional>

class QWidget;
class TDM;
struct CategoryTrees;

// The pickers the document forms open. Each runs modally and hands its choice
// back to the caller: a partner picker returns the chosen record, the part
// picker moves the lines it staged into T_Table under the calling form's
// key of lines in one transaction.
namespace Pickers {

// Every enabled supplier, searched in the picker; the chosen one, or nothing
// when the operator cancelled. The document's supplier box does not filter
// it: what is typed there does not change the supplier.
std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget* parent, TDM& dm);
// Customers matching `text`; in repair mode only repair customers.
std::optional<Customers::CustomerRecord> pickCustomer(QWidget* parent, TDM& dm, const QString& text,
                                                      bool repairMode = false);
// Active employees matching `text`.
std::optional<Employees::EmployeeRecord> pickEmployee(QWidget* parent, TDM& dm, const QString& text);

// What a document form tells the part picker. The mode decides which parts
// are listed, which price is offered and what a saved line carries; the
// other fields are the document's.
struct PartRequest {
    enum class Mode {
        Purchase,       // purchase entry: latest purchase price, the supplier's parts, "新增"
        PurchaseReturn, // purchase return: the warehouse's stock, planned purchase price 1
        Stock,          // transfer, loss, gain, count: the warehouse's stock at its cost price
        Sales,          // sale: the warehouse's stock, the customer's last price
        SalesReturn,    // sales return: every part, the customer's last price
        RepairOrder,    // repair order: the warehouse's stock (every part without one)
        Estimate,       // repair estimate: every part
    };
    Mode mode = Mode::Purchase;
    QString linesKey;    // the calling form's key of lines (of what is staged in T_Table1, moved to T_Table)
    QString partnerId;   // supplier or customer code of the document
    QString partnerName; // its name as the form shows it
    QString warehouse;   // the document's warehouse (empty for purchases)
    QString caption;     // the dialog's caption as the calling form sets it; empty: the mode's own
    QString quantityLabel; // e.g. "调出数量：" for a transfer; empty for the default
    // Stock count: the quantity offered is the part's stock in the warehouse,
    // rounded to a whole number, instead of 1.
    bool countMode = false;
    // The operator may type prices (the entry form's own price box is
    // enabled); otherwise the offered price is taken as it is.
    bool priceEditable = true;
    // The program's loaded trees (the class panel copies the vehicle models,
    // the part editor hands its edits back); without them the tree is read.
    CategoryTrees* trees = nullptr;
};

// Opens the part picker; true when at least one line was moved into T_Table.
// The caller refuses first when the mode lists a warehouse's stock and the
// document has no warehouse.
bool pickParts(QWidget* parent, TDM& dm, const PartRequest& request);

} // namespace Pickers
