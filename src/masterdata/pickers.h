#pragma once

#include "customers.h"
#include "employees.h"
#include "partpicker.h"
#include "suppliers.h"

#include <QString>
#include <optional>

class QWidget;
class TDM;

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

// Opens the part picker on the document's request (`PartRequest`, beside the
// picker's logic in partpicker.h); true when at least one line was moved
// into T_Table.
// The caller refuses first when the mode lists a warehouse's stock and the
// document has no warehouse.
bool pickParts(QWidget* parent, TDM& dm, const PartRequest& request);

} // namespace Pickers
