#pragma once

#include "customers.h"
#include "employees.h"
#include "suppliers.h"

#include <QString>
#include <optional>

class QWidget;
class TDM;

// The pickers the document forms open. Each runs modally and hands its choice
// back to the caller: a partner picker returns the chosen record, the part
// picker moves the lines it staged into T_Table under the caller's document
// number in one transaction.
namespace Pickers {

// Suppliers matching `text` (code, name or short code); the chosen one, or
// nothing when the operator cancelled.
std::optional<Suppliers::SupplierRecord> pickSupplier(QWidget* parent, TDM& dm, const QString& text);
// Customers matching `text`; in repair mode only repair customers.
std::optional<Customers::CustomerRecord> pickCustomer(QWidget* parent, TDM& dm, const QString& text,
                                                      bool repairMode = false);
// Active employees matching `text`.
std::optional<Employees::EmployeeRecord> pickEmployee(QWidget* parent, TDM& dm, const QString& text);

// What a document form tells the part picker.
struct PartRequest {
    enum class Mode {
        Purchase,       // purchase entry: prices from purchase history, supplier's parts
        PurchaseReturn, // purchase return: stock in the warehouse, cost price
        Stock,          // transfer, loss, gain: stock in the warehouse, cost price
        Sales,          // sale: customer's last price, wholesale/retail prices
        SalesReturn,    // sales return
    };
    Mode mode = Mode::Purchase;
    QString docNo;       // the document being entered (key of T_Table1 and T_Table)
    QString partnerId;   // supplier or customer code of the document
    QString partnerName; // its name as the form shows it
    QString warehouse;   // the document's warehouse (empty for purchases)
    QString caption;     // the dialog's caption as the calling form sets it
    QString quantityLabel; // e.g. "调出数量：" for a transfer; empty for the default
};

// Opens the part picker; true when at least one line was moved into T_Table.
bool pickParts(QWidget* parent, TDM& dm, const PartRequest& request);

} // namespace Pickers
