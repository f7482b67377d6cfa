#pragma once

#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class TDM;

// Opening stock ("配件期初建账"): the quantity and unit cost with which a part
// starts in one warehouse, recorded by its Stock row and one opening movement.
namespace PartBegin {

// Every part not disabled with its stock in the warehouse (empty quantity and
// cost without a row) and its vehicle model's name; with a search text (as
// typed, so % and _ are wildcards) only parts whose code, name or short code
// holds it. Columns: P_ID, P_Name, P_Unit, P_Type, P_Specifications,
// Part_SL, Part_CB, cx, Part_ZJE.
// How the list reads its parts: by code.
ListShape listShape();
Statement listStatement(const QString& warehouse, const QString& search);

// Why the entry cannot be opened for the part: no warehouse
// ("请先选择期初建账的仓库！", focus on AdvComboBox1), or a movement of the
// part in that warehouse other than its opening stock
// ("该配件已经发生过业务，不能期初建账！").
Check entryRefusal(const QSqlDatabase& db, const QString& code, const QString& warehouse);

// The cost the entry takes from a total value: total ÷ quantity at the four
// decimals a cost keeps (tie to even); 0 for a quantity of 0.
Currency costFromTotal(Currency total, double quantity);

// Saves the opening stock in one transaction, after the check above (made
// again inside it). A part without a Stock row in the warehouse gets the row
// and its opening movement. One with a row has quantity, cost and Begin_SL
// overwritten, and its opening movement's price, quantity, cost and on-hand
// quantity (KC_sl) with them; a row without an opening movement gets one.
// Throws DbError (nothing is written).
Check save(TDM& dm, const QString& code, const QString& warehouse, double quantity, Currency cost,
           const QDateTime& moment = QDateTime::currentDateTime());

} // namespace PartBegin
