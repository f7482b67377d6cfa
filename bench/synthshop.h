#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

// A synthetic shop for the benchmarks: an account set made from the build's
// template (upgraded and indexed, so the schema is the program's own) and
// filled from a seed, so the same scale and seed always give the same data.
//
// What it holds, at full scale:
//  - a vehicle-model tree of about 500 nodes in Part_Class (make → model →
//    model years); 50,000 parts named brand + part kind [+ position] + model
//    ("博世 刹车片 前 捷达") with their pinyin short codes, codes "00001"…;
//  - 3 warehouses, a Stock row for every part in every warehouse (150,000);
//  - 4,000 customers (the first is the walk-in "零售客户") in a small
//    customer-type tree, 200 suppliers, employees and settlement methods;
//  - three years (2022–2024) of documents: purchases (PJ_RK kind 1, "RK"
//    numbers) and sales (PJ_CK kind 1, "CK" numbers) with their lines in
//    StockChange (about 1,000,000 rows with opening stock), KC_sl and the
//    moving-average cost running per part and warehouse; part popularity
//    follows a Zipf-like law, so a few parts move often and most rarely;
//  - payments at the counter and later receipts and payments (PJ_CK / PJ_RK
//    kind 3, KhFk, GhsFk), so recent credit documents stay open and each
//    partner's stored balance equals its documents' open amounts; the
//    customers' last prices (khxsje).
// Headers: about 200,000 PJ_CK and 27,000 PJ_RK rows.
namespace SynthShop {

struct Scale {
    const char* name;
    int parts;
    int customers;
    int suppliers;
    int movements; // StockChange rows, about
};

inline constexpr Scale Full{"full", 50000, 4000, 200, 1000000};
inline constexpr Scale Tiny{"tiny", 1000, 200, 20, 20000};

// The first and last day of the documents.
inline constexpr char FirstDay[] = "2022-01-01";
inline constexpr char LastDay[] = "2024-12-31";

// Names the data the cases look for.
inline constexpr char WalkInCustomer[] = "00001";
inline constexpr char MainWarehouse[] = "主仓库";

// Code of the part number `index` (0 .. parts-1): "00001", "00002", …
QString partCode(int index);

// Fills an empty account set at the current schema version (the template,
// upgraded) with the shop. Runs in one transaction. Throws DbError.
void generate(const QSqlDatabase& db, const Scale& scale, std::uint32_t seed);

// The account-set file of this scale and seed under `cacheDir`, made from
// `templateFile` when missing (generation at full scale takes a while, so
// the file is kept). The file is opened by the caller; it is upgraded and
// indexed as any set at login. Throws DbError.
QString cachedShop(const QString& templateFile, const QString& cacheDir, const Scale& scale,
                   std::uint32_t seed);

// Repair work for the repair benchmarks, added to (a copy of) a generated
// shop, seeded like it: 50 repair items, a few mechanics among the
// employees, and over the same three years about one repair order per 50
// movements of the scale (PJ_CK kind 4 with "WX" numbers, each with 1–4 part
// lines and 1–3 labour lines in StockChange kind 6, plates and car types),
// a quarter as many estimates (Quotations, 2–6 rows each) and a tenth as many
// return-to-factory cases (FcWx). Stock and balances are left as they are:
// the rows serve the queries, not the postings. Runs in one transaction.
// Throws DbError.
void addRepairWork(const QSqlDatabase& db, const Scale& scale, std::uint32_t seed);

} // namespace SynthShop
