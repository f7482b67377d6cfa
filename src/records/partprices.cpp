/*
 * Lists a part's alternative prices as caption and amount pairs. The price list picks a fixed set
 * of PartBasic columns, and one query reads them all for the part. The sales list then adds the
 * customer's recent sale price from the data module.
 */
#include "partprices.h"

#include "sql.h"
#include "tdm.h"
#include "utf8.h"

namespace PartPrices {

namespace {

struct Column {
    const char* caption;
    const char* column;
};

// The vectors are built on the first call and returned by reference. Sales and Repair share the
// trade prices, and the stock list is the purchase list without the latest purchase price.
const std::vector<Column>& columnsOf(PriceList list) {
    static const std::vector<Column> purchase{{"计划进价1", "P_PurchasePrice1"},
                                              {"计划进价2", "P_PurchasePrice2"},
                                              {"计划进价3", "P_PurchasePrice3"},
                                              {"最近进价", "Lately_PurchasePrice"}};
    static const std::vector<Column> stock{{"计划进价1", "P_PurchasePrice1"},
                                           {"计划进价2", "P_PurchasePrice2"},
                                           {"计划进价3", "P_PurchasePrice3"}};
    static const std::vector<Column> trade{{"批发价格1", "P_TradePrice1"},
                                           {"批发价格2", "P_TradePrice2"},
                                           {"批发价格3", "P_TradePrice3"},
                                           {"零售价格", "P_RetailPrice"}};
    switch (list) {
    case PriceList::Purchase:
        return purchase;
    case PriceList::Stock:
        return stock;
    case PriceList::Sales:
    case PriceList::Repair:
        return trade;
    }
    // Reached only for a price list value outside the enumeration.
    return stock;
}

} // namespace

std::vector<PriceOption> forPart(const TDM& dm, PriceList list, const QString& partId,
                                 const QString& customerId) {
    const std::vector<Column>& columns = columnsOf(list);
    QStringList names;
    for (const Column& c : columns)
        names << QString::fromLatin1(c.column);
    // The column names come from the fixed tables above and keep their order, so value(i) lines up
    // with the i-th caption.
    QSqlQuery q = Sql::exec(
        dm.db(), QStringLiteral("select %1 from PartBasic where P_ID=:v0").arg(names.join(',')), {partId});
    // An unknown part still yields every caption, each with a default Currency.
    const bool found = Sql::next(q);
    std::vector<PriceOption> out;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        out.push_back({S(columns[i].caption), found ? Currency::fromVariant(q.value(i)) : Currency()});
    // Only the sales list gets this entry; Repair shares the trade columns but not this one.
    if (list == PriceList::Sales) out.push_back({S("最近售价"), dm.Get_khxsje(customerId, partId)});
    return out;
}

} // namespace PartPrices
