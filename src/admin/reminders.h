#pragma once

#include "currency.h"
#include "listshape.h"
#include "statement.h"

#include <QDate>
#include <optional>

// The statements of the reminder dialog "提醒查询".
namespace Reminders {

// Which due dates the repayment page lists.
enum class Due {
    Today,   // "显示当天还款客户": due today
    Overdue, // "显示超期还款客户": due before today (an empty due date too)
    All,     // "显示所有还款客户"
    Within,  // "显示近" N "天还款的客户": after today, at most N days ahead
};

// Sales and repair orders with an open amount, by their repayment date
// (HK_Date_Time): id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, qk (the
// open amount), Personnel_Name, Settlement, bz, Dj_zt, HK_Date_Time.
// `days` counts for Within only; 0 (or less) lists nothing.
Statement repayments(Due due, int days, const QDate& today);

// Customer codes whose first record is not disabled, each once by that
// record, with their last purchase (rq) and their total
// spending (zje: receivable less discount over all their documents): C_ID,
// C_Name, C_Linkman, C_Tel, C_Address, C_BZ, rq, zje. With `idleDays`:
// only those whose last purchase lies more than that many days back, or who
// never bought. With `below`: only those who spent less, or never bought.
Statement customers(std::optional<int> idleDays, std::optional<Currency> below, const QDate& today);

// How the two lists read their rows: the documents by number, the
// customers by code.
ListShape repaymentsShape();
ListShape customersShape();

} // namespace Reminders
