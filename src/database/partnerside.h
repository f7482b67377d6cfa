#pragma once

namespace PartnerLedger {

// The two sides whose balances and documents the books keep: the suppliers
// the shop buys from and the customers it sells to.
enum class Side { Supplier, Customer };

} // namespace PartnerLedger
