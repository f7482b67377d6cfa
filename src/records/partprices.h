#pragma once

#include "currency.h"

#include <QString>
#include <vector>

class TDM;

// One row of the price picker: the kind of price and its exact value.
struct PriceOption {
    QString caption; // "计划进价1", "最近进价", …
    Currency price;
};

// Which prices a document line is offered.
enum class PriceList {
    Purchase, // purchase part picker and purchase entry: plan prices and the latest purchase price
    Stock,    // stock part picker and purchase return: the three plan prices
    Sales, // sales part picker, sales and sales-return entry: trade prices, retail, the customer's last price
    Repair, // repair order and estimate entry: trade prices and retail
};

namespace PartPrices {

// The prices of `partId` that `list` offers, in the picker's order. For Sales
// "最近售价" is the last price paid by `customerId`, 0 when he never bought
// the part. A part that is not there offers zeros. Throws DbError.
std::vector<PriceOption> forPart(const TDM& dm, PriceList list, const QString& partId,
                                 const QString& customerId = {});

} // namespace PartPrices
