/*
 * Builds a reproducible benchmark database of a car-parts shop from a seed. `Generator` first
 * keeps the whole shop in memory, in this order: the catalogue tree, lookup tables, parts,
 * partners, opening stock, time-ordered sales and purchases with their stock movements, and later
 * settlements of credit documents. It writes stock movements and last-price rows as they happen.
 * Headers, receipt and payment rows, and finally parts, stock and partners are written last,
 * because they need the prices and balances that only the whole history gives. `addRepairWork`
 * adds repair orders, estimates and factory repair cases to a shop already in a file. `cachedShop`
 * makes the file from a template once per scale, seed and `GeneratorVersion`, then reuses it.
 */
#include "synthshop.h"

#include <QCoreApplication>

#include "categorytree.h"
#include "codes.h"
#include "indexes.h"
#include "pinyin.h"
#include "sql.h"
#include "stockledger.h"
#include "upgrade.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace SynthShop {

namespace {

// Raise when the generated data changes, so that cached files are made anew.
constexpr int GeneratorVersion = 2;

// Every generated row is written under this operator name, and its code is placed after the date
// in each sale and purchase number.
const QString kOperator = QStringLiteral("admin");
const QString kOperatorCode = QStringLiteral("01");

// A seeded source with its own mappings, so that a seed gives the same shop
// with every standard library.
class Rng {
public:
    // Only the raw `mt19937` output is used; its sequence is fixed by the C++ standard, while the
    // standard distributions are not. `below(n)` maps that output with a modulo, so `n` must be
    // positive.
    explicit Rng(std::uint32_t seed) : g_(seed) {}
    int below(int n) { return static_cast<int>(g_() % static_cast<std::uint32_t>(n)); }
    // Both ends are included: `between(5, 30)` yields one of 26 values, from 5 to 30.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The 32-bit output divided by 2^32 lies in [0, 1) and never reaches 1. So `chance(0)` is
    // never true, `chance(1)` is always true, and `chance(0.3)` is true for about 30% of draws.
    double unit() { return g_() / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    // Draws a uniform index, so the vector must not be empty.
    template <typename T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

private:
    std::mt19937 g_;
};

// Zipf-like popularity: the items in a seeded order, the k-th with weight
// 1/(k+1)^s.
class Popularity {
public:
    // A Fisher–Yates shuffle gives the rank-to-item order. Prefix sums of the weights follow; for
    // n = 3 and s = 1 they are 1, 1.5 and 1.833. The shuffle consumes draws from the shared `rng`,
    // so building the three `Popularity` objects in a different order would change the whole shop.
    Popularity(int n, double s, Rng& rng)
        : order_(static_cast<std::size_t>(n)), cumulative_(static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i)
            order_[static_cast<std::size_t>(i)] = i;
        for (int i = n - 1; i > 0; --i)
            std::swap(order_[static_cast<std::size_t>(i)],
                      order_[static_cast<std::size_t>(rng.below(i + 1))]);
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            sum += 1.0 / std::pow(k + 1.0, s);
            cumulative_[static_cast<std::size_t>(k)] = sum;
        }
    }
    // Scales a uniform draw to the total weight and finds the first prefix sum above it, which is
    // the rank. With sums 1, 1.5, 1.833 and u = 1.2 the rank is 1, and the item returned is
    // `order_[1]`. The end guard only covers u landing on the total through rounding. `n` must be
    // at least 1 because `back()` is read.
    int draw(Rng& rng) const {
        const double u = rng.unit() * cumulative_.back();
        auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), u);
        if (it == cumulative_.end()) --it;
        return order_[static_cast<std::size_t>(it - cumulative_.begin())];
    }
    // The item of rank k (0 = the most popular).
    int ranked(int k) const { return order_[static_cast<std::size_t>(k)]; }

private:
    // `order_[k]` is the item at rank k, a permutation of 0..n-1.
    std::vector<int> order_;
    // `cumulative_[k]` is the sum of the weights of ranks 0..k, so it rises strictly.
    std::vector<double> cumulative_;
};

// One prepared insert, run once per row.
class Inserter {
public:
    // Builds `insert into table(c1,c2,...) values(?,?,...)` with one placeholder per column and
    // prepares it once. A prepare failure throws `DbError` carrying the SQL text.
    Inserter(const QSqlDatabase& db, const QString& table, const QStringList& columns) : q_(db) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("insert into %1(%2) values(%3)")
                                .arg(Sql::quotedIdentifier(table), columns.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')));
        if (!q_.prepare(sql)) throw DbError(QStringLiteral("prepare: ") + sql);
        width_ = static_cast<int>(columns.size());
    }
    // Values bind by position in list order, so each call must list them in the column order given
    // to the constructor. The count is checked after binding but before `exec`, so a short or long
    // list throws without inserting anything.
    void row(std::initializer_list<QVariant> values) {
        int i = 0;
        for (const QVariant& v : values)
            q_.bindValue(i++, v);
        if (i != width_) throw DbError(QStringLiteral("insert: wrong number of values"));
        if (!q_.exec()) throw DbError(QStringLiteral("insert failed"));
    }

private:
    QSqlQuery q_;
    int width_ = 0;
};

// Eight-digit zero-padded decimal, for example 5 gives "00000005". The tree nodes and customer
// type codes use it, so a node's code always matches its ID.
QString code8(int id) {
    return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
}

// ---- Names ----

const std::vector<QString> kPartBrands = {"博世",   "马勒",   "曼牌",   "法雷奥", "电装",   "德尔福", "天合",
                                          "布雷博", "盖茨",   "舍弗勒", "采埃孚", "大陆",   "瓦尔塔", "壳牌",
                                          "美孚",   "嘉实多", "NGK",    "海拉",   "萨克斯", "原厂"};

// `positions` decides which position list, if any, is added to a part's name. `minPrice` and
// `maxPrice` bound the whole-yuan buy price drawn for a part of this kind.
struct PartKind {
    const char* name;
    const char* unit;
    int positions; // 0 none, 1 front/rear, 2 left/right, 3 four corners
    int minPrice;
    int maxPrice;
};
// `parts()` picks a kind uniformly, and each part's unit name comes from here. `lookups()` writes
// each distinct unit once.
const PartKind kKinds[] = {
    {"刹车片", "套", 1, 80, 600},     {"刹车盘", "只", 1, 150, 900},    {"机油滤清器", "个", 0, 15, 80},
    {"空气滤清器", "个", 0, 20, 120}, {"空调滤清器", "个", 0, 20, 100}, {"燃油滤清器", "个", 0, 30, 200},
    {"火花塞", "只", 0, 15, 120},     {"点火线圈", "个", 0, 80, 500},   {"正时皮带", "条", 0, 80, 400},
    {"正时套件", "套", 0, 300, 1500}, {"发电机皮带", "条", 0, 30, 150}, {"水泵", "个", 0, 100, 600},
    {"节温器", "个", 0, 40, 250},     {"减震器", "只", 3, 200, 1200},   {"球头", "个", 2, 50, 300},
    {"转向拉杆", "根", 2, 60, 350},   {"下摆臂", "个", 2, 150, 800},    {"轮毂轴承", "个", 1, 100, 600},
    {"雨刮片", "副", 0, 30, 150},     {"大灯总成", "个", 2, 500, 4000}, {"尾灯", "个", 2, 200, 1500},
    {"前保险杠", "个", 0, 300, 2000}, {"蓄电池", "块", 0, 300, 1200},   {"机油", "桶", 0, 150, 600},
    {"变速箱油", "瓶", 0, 60, 300},   {"离合器片", "片", 0, 150, 800},  {"离合器压盘", "个", 0, 200, 900},
    {"氧传感器", "个", 0, 150, 900},  {"喷油嘴", "个", 0, 150, 900},    {"节气门", "个", 0, 400, 2000},
    {"散热器", "个", 0, 300, 1500},   {"冷凝器", "个", 0, 300, 1500},   {"空调压缩机", "台", 0, 1200, 5000},
    {"起动机", "台", 0, 500, 2500},   {"发电机", "台", 0, 800, 3000},   {"油封", "个", 0, 5, 60},
    {"气门室盖垫", "个", 0, 30, 200}, {"刹车分泵", "个", 2, 80, 400},   {"刹车油", "瓶", 0, 30, 120},
    {"防冻液", "桶", 0, 50, 200},
};
// `kFrontRear`, `kLeftRight` and `kCorners` serve `PartKind::positions` values 1, 2 and 3.
const std::vector<QString> kFrontRear = {"前", "后"};
const std::vector<QString> kLeftRight = {"左", "右"};
const std::vector<QString> kCorners = {"左前", "右前", "左后", "右后"};
// `writeMasterData` assigns these types by part index in rotation, not at random.
const std::vector<QString> kPartTypes = {"原厂件", "品牌件", "副厂件"};

// A make with its models; each model becomes a tree node with three or four year nodes below it.
struct Make {
    const char* name;
    std::vector<QString> models;
};
const std::vector<Make> kMakes = {
    {"大众", {"捷达", "桑塔纳", "宝来", "速腾", "迈腾", "朗逸"}},
    {"丰田", {"卡罗拉", "凯美瑞", "威驰", "汉兰达", "雷凌"}},
    {"本田", {"雅阁", "思域", "飞度", "CR-V", "缤智"}},
    {"日产", {"轩逸", "天籁", "骐达", "奇骏", "逍客"}},
    {"别克", {"凯越", "英朗", "君威", "君越", "GL8"}},
    {"雪佛兰", {"科鲁兹", "赛欧", "迈锐宝", "乐风"}},
    {"福特", {"福克斯", "蒙迪欧", "福睿斯", "翼虎"}},
    {"现代", {"伊兰特", "索纳塔", "途胜", "瑞纳", "悦动"}},
    {"起亚", {"K2", "K3", "K5", "狮跑", "智跑"}},
    {"奥迪", {"A4L", "A6L", "Q5", "A3"}},
    {"宝马", {"3系", "5系", "X1", "X3"}},
    {"奔驰", {"C级", "E级", "GLC", "A级"}},
    {"马自达", {"马自达3", "马自达6", "CX-5", "阿特兹"}},
    {"斯柯达", {"明锐", "晶锐", "速派", "昕锐"}},
    {"标致", {"307", "308", "408", "508"}},
    {"雪铁龙", {"爱丽舍", "世嘉", "C5"}},
    {"吉利", {"帝豪", "博越", "远景", "缤瑞"}},
    {"长城", {"哈弗H6", "哈弗H2", "风骏5"}},
    {"长安", {"逸动", "CS35", "CS75", "悦翔"}},
    {"比亚迪", {"F3", "秦", "宋", "唐", "元"}},
    {"奇瑞", {"瑞虎", "艾瑞泽", "QQ", "风云2"}},
    {"五菱", {"宏光", "之光", "荣光"}},
    {"三菱", {"欧蓝德", "帕杰罗", "劲炫"}},
    {"铃木", {"雨燕", "天语", "羚羊"}},
    {"荣威", {"350", "550", "RX5"}},
};
// Holds four entries because a model has at most four year nodes, indexed by `y`.
const std::vector<QString> kModelYears = {"2008-2012款", "2013-2017款", "2018-2021款", "2022款起"};

// Surnames and given names combine into person-like customer names and into contact names of
// customers and suppliers.
const std::vector<QString> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                        "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const std::vector<QString> kGiven = {"建国", "伟", "芳", "秀英", "敏", "静", "强", "磊", "军", "洋",
                                     "勇",   "艳", "杰", "娟",   "涛", "明", "超", "霞", "平", "刚"};
const std::vector<QString> kPlaces = {"朝阳",   "海淀",   "丰台", "通州", "顺义", "昌平", "大兴", "房山",
                                      "石景山", "门头沟", "怀柔", "密云", "延庆", "平谷", "亦庄", "望京"};
const std::vector<QString> kTradeNames = {"顺达", "鑫隆", "宏达", "永兴", "安泰",   "通顺", "恒信", "金盾",
                                          "速通", "华夏", "众诚", "远航", "路路通", "佳和", "德顺", "利民"};
const std::vector<QString> kGarageKinds = {"汽修厂",     "汽车服务中心", "汽配店", "运输公司",
                                           "出租车公司", "物流公司",     "驾校"};
const std::vector<QString> kSupplierKinds = {"汽配有限公司", "汽车配件商行", "贸易有限公司"};
// Position in this list is the warehouse index used by `cell()`, `kWarehouseShare` and
// `warehouse()`. The first entry is the shared `MainWarehouse` name, which `addRepairWork` also
// uses.
const std::vector<QString> kWarehouses = {QString::fromUtf8(MainWarehouse), "二号仓库", "门店仓库"};
// These shares sum to 1 and give the odds of each warehouse for a document. They also scale the
// odds of opening stock in the second and third warehouses.
const double kWarehouseShare[] = {0.6, 0.25, 0.15};
const std::vector<QString> kSettlements = {"现金", "银行转账", "微信支付", "支付宝"};
const std::vector<QString> kEmployees = {"张磊", "李娜", "王强", "赵敏", "刘洋", "陈杰"};
const std::vector<QString> kCustomerTypes = {"零售客户", "修理厂", "车队", "同行"};

// ---- The shop in memory ----

struct Part {
    // `code` comes from `partCode` of the part's index.
    QString code;
    QString name;
    // `buy` is the base price drawn once; `trade` and `retail` are derived from it.
    Currency buy;
    Currency trade;
    Currency retail;
    // `lastBuy` starts at `buy` and follows the price of the latest purchase line.
    Currency lastBuy;
};

struct Partner {
    QString code;
    QString name;
    // `balance` stays empty until `writeHeaders` adds each document's open amount, and
    // `writeMasterData` then stores it.
    Currency balance; // open amounts of its documents
};

// A Stock row being built: a part in a warehouse.
struct Cell {
    // `qty` is the current quantity; `begin` is the opening quantity, which only the opening stock
    // sets.
    double qty = 0;
    double begin = 0;
    // `cost` is whatever `receiveIntoStock` last returned, or the buy price for opening stock.
    // `exists` tells the stock helpers whether the cell has held stock before.
    Currency cost;
    bool exists = false;
};

// A document header (both sides share it): due, paid, discount.
struct Header {
    // `id` is a sale or purchase number, or for later settlements a prefix plus the compact
    // moment.
    QString id;
    QString when; // "yyyy-mm-dd hh:mm:ss"
    // `partner` indexes `customers_` for sales or `suppliers_` for purchases. `warehouse` indexes
    // `kWarehouses`, and `kind` is the document kind written to `dj_zt`.
    int partner = 0;
    int warehouse = 0;
    int kind = 0;
    // `due`, `paid` and `discount` feed `openAmount`, which gives what the partner still owes or
    // is owed.
    Currency due;
    Currency paid;
    Currency discount;
    Currency cost; // XS_CB of sales
    QString settlement;
    QString handler;
    QString memo;
};

// A receipt or payment row (KhFk / GhsFk).
struct PayRow {
    // `fkId` is the receipt or payment's own id, and `toId` is the document it settles. For money
    // taken with the document itself, both are the document id.
    QString fkId;
    QString toId;
    QString when;
    Currency amount;
    Currency discount;
    int kind = 0;
    int partner = 0;
    QString settlement;
    QString handler;
};

// `seconds` counts from midnight, so 8 * 3600 = 28800 gives "08:00:00". Values must stay below
// 86400 to keep a valid clock.
QString stamp(const QDate& day, int seconds) {
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:%2:%3")
                                                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "yyyymmddhhmmss" of a stored moment.
QString compact(const QString& when) {
    QString s = when;
    s.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    return s;
}

// Turns whole yuan into a `Currency`.
Currency yuan(int units) {
    return Currency::fromUnits(units);
}

// Holds the shop in memory while its rows are written. Every method draws from the single `rng_`,
// so the order of calls in `run` and the order of draws inside each method fix the output of a
// seed.
class Generator {
public:
    // `days_` counts both `FirstDay` and `LastDay`; equal dates would give 1.
    Generator(const QSqlDatabase& db, const Scale& scale, std::uint32_t seed)
        : db_(db), scale_(scale), rng_(seed),
          firstDay_(QDate::fromString(QString::fromLatin1(FirstDay), Qt::ISODate)),
          days_(static_cast<int>(
                    firstDay_.daysTo(QDate::fromString(QString::fromLatin1(LastDay), Qt::ISODate))) +
                1) {}

    // Each step needs the previous ones. `parts` picks from the models that `tree` made,
    // `documents` fills the cells that `parts` sized, `settleLater` appends to the headers that
    // `documents` made, and `writeMasterData` stores the balances that `writeHeaders` adds up.
    void run() {
        tree();
        lookups();
        parts();
        partners();
        documents();
        settleLater();
        writeHeaders();
        writeMasterData();
    }

private:
    // Only a reference is held, so the caller's database object must outlive the generator.
    const QSqlDatabase& db_;
    Scale scale_;
    Rng rng_;
    QDate firstDay_;
    int days_;

    std::vector<Part> parts_;
    std::vector<Partner> customers_;
    std::vector<Partner> suppliers_;
    // `cells_` has three entries per part, at `part * 3 + warehouse`.
    std::vector<Cell> cells_; // part × warehouse
    std::vector<Header> sales_;
    std::vector<Header> purchases_;
    std::vector<PayRow> receipts_;
    std::vector<PayRow> payments_;
    // These are indices into `sales_` and `purchases_` taken at push time. They stay valid because
    // the vectors are only appended to until `writeHeaders` sorts them, after `settleLater` has
    // used the indices.
    std::vector<std::size_t> creditSales_;
    std::vector<std::size_t> creditPurchases_;
    // `movements_` counts `StockChange` rows written so far, so the sales and purchase budget can
    // subtract the opening rows.
    int movements_ = 0;

    // One model with its own tree code and the codes of its year nodes; parts hang on one of these
    // codes.
    struct ModelNode {
        QString name;
        QString code;
        std::vector<QString> yearCodes;
    };
    std::vector<ModelNode> models_;

    // The warehouse must be 0 to 2 and the part below `scale_.parts`.
    Cell& cell(int part, int warehouse) { return cells_[static_cast<std::size_t>(part * 3 + warehouse)]; }

    // One draw u picks the warehouse: u below 0.6 gives 0, below 0.85 gives 1, otherwise 2. For
    // example, u = 0.7 gives the second warehouse.
    int warehouse() {
        const double u = rng_.unit();
        return u < kWarehouseShare[0] ? 0 : u < kWarehouseShare[0] + kWarehouseShare[1] ? 1 : 2;
    }

    // Make → model → model years under the root "00000001" (row 1).
    void tree() {
        Inserter ins(db_, QStringLiteral("Part_Class"),
                     {"ID", "Father_Num", "Child_Num", "NoteName", "Folder", "FileType"});
        int id = 1;
        for (const Make& make : kMakes) {
            const QString makeCode = code8(++id);
            ins.row({id, QString::fromLatin1(kRootNodeCode), makeCode, QString::fromUtf8(make.name), 1, 0});
            for (std::size_t m = 0; m < make.models.size(); ++m) {
                ModelNode node{make.models[m], code8(++id), {}};
                ins.row({id, makeCode, node.code, node.name, 1, 0});
                // Most models have three generations, every third a fourth.
                const std::size_t years = (m % 3 == 0) ? 4 : 3;
                for (std::size_t y = 0; y < years; ++y) {
                    node.yearCodes.push_back(code8(++id));
                    ins.row({id, node.code, node.yearCodes.back(),
                             node.name + QLatin1Char(' ') + kModelYears[y], 0, 0});
                }
                models_.push_back(node);
            }
        }
    }

    // Fills the small lookup tables in a fixed order. Only the customer types depend on the
    // database, because their IDs follow whatever rows the upgrade left.
    void lookups() {
        Inserter wares(db_, QStringLiteral("WareBasic"), {"id", "W_Name"});
        for (std::size_t i = 0; i < kWarehouses.size(); ++i)
            wares.row({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), kWarehouses[i]});
        Inserter uware(db_, QStringLiteral("U_Ware"), {"U_Name", "w_name"});
        for (const QString& w : kWarehouses)
            uware.row({kOperator, w});
        Inserter settle(db_, QStringLiteral("Settlement"), {"Settlement", "S_Money"});
        for (const QString& s : kSettlements)
            settle.row({s, 0});
        Inserter staff(
            db_, QStringLiteral("PersonnelBasic"),
            {"Personnel_id", "Personnel_Name", "Personnel_NameShort", "Personnel_Stop", "Personnel_Repair"});
        // Employee ids are three-digit, one-based, and `Personnel_Repair` alternates 0, 1, 0, … by
        // position.
        for (std::size_t i = 0; i < kEmployees.size(); ++i)
            staff.row({QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')), kEmployees[i],
                       pinyinShortCode(kEmployees[i]), 0, static_cast<int>(i % 2)});
        Inserter units(db_, QStringLiteral("P_Unit"), {"P_Unit"});
        // Several kinds share a unit, so each unit is written only at its first appearance.
        QSet<QString> seen;
        for (const PartKind& k : kKinds)
            if (!seen.contains(QString::fromUtf8(k.unit))) {
                seen.insert(QString::fromUtf8(k.unit));
                units.row({QString::fromUtf8(k.unit)});
            }
        Inserter types(db_, QStringLiteral("P_Type"), {"P_Type"});
        for (const QString& t : kPartTypes)
            types.row({t});
        Inserter brands(db_, QStringLiteral("P_Brand"), {"P_Brand"});
        for (const QString& b : kPartBrands)
            brands.row({b});
        // Customer types under the root the upgrade made.
        Inserter ctypes(db_, QStringLiteral("Customer_Type"),
                        {"Father_Num", "Child_Num", "NoteName", "Folder", "FileType", "Type_Name"});
        // New type IDs continue after the largest existing one. For example, a largest ID of 1
        // gives types "00000002" to "00000005". The first ID is kept so that `writeMasterData` can
        // name a customer's type as `code8(first + type)`.
        const int firstId =
            Sql::scalar(db_, QStringLiteral("select coalesce(max(ID),0) from Customer_Type")).toInt() + 1;
        for (std::size_t i = 0; i < kCustomerTypes.size(); ++i)
            ctypes.row({QString::fromLatin1(kRootNodeCode), code8(firstId + static_cast<int>(i)),
                        kCustomerTypes[i], 0, 0, kCustomerTypes[i]});
        customerTypeFirstId_ = firstId;
    }
    int customerTypeFirstId_ = 0;

    // Up to 20 draws look for a name not yet used. After 20 collisions the last name is kept even
    // if it repeats, and `names` then simply holds it once.
    void parts() {
        QSet<QString> names;
        parts_.reserve(static_cast<std::size_t>(scale_.parts));
        for (int i = 0; i < scale_.parts; ++i) {
            const PartKind* kind = nullptr;
            const ModelNode* model = nullptr;
            QString brand;
            QString name;
            for (int attempt = 0; attempt < 20; ++attempt) {
                kind = &kKinds[rng_.below(static_cast<int>(std::size(kKinds)))];
                model = &rng_.pick(models_);
                brand = rng_.pick(kPartBrands);
                QString position;
                if (kind->positions == 1)
                    position = rng_.pick(kFrontRear);
                else if (kind->positions == 2)
                    position = rng_.pick(kLeftRight);
                else if (kind->positions == 3)
                    position = rng_.pick(kCorners);
                // The name reads brand, kind, optional position, then model, separated by spaces.
                // The position and its space are dropped when the kind has no positions.
                name = brand + QLatin1Char(' ') + QString::fromUtf8(kind->name) +
                       (position.isEmpty() ? QString() : QLatin1Char(' ') + position) + QLatin1Char(' ') +
                       model->name;
                if (!names.contains(name)) break;
            }
            names.insert(name);
            Part p;
            p.code = partCode(i);
            p.name = name;
            // The buy price is whole yuan within the kind's range; trade is 1.25 times and retail
            // 1.5 times it, rounded to cents. A buy price of 80 gives trade 100 and retail 120.
            p.buy = yuan(rng_.between(kind->minPrice, kind->maxPrice));
            p.trade = (p.buy * 1.25).roundedTo(2);
            p.retail = (p.buy * 1.5).roundedTo(2);
            p.lastBuy = p.buy;
            parts_.push_back(p);
            // `partRows_` runs parallel to `parts_` by index. About 80% of parts hang on a year
            // node and the rest on the model node; about 2% are marked stopped.
            partRows_.push_back({kind, model->name, brand,
                                 rng_.chance(0.8) ? rng_.pick(model->yearCodes) : model->code,
                                 rng_.chance(0.02)});
        }
        // Every part gets three empty cells. `documents` fills only those that receive stock, and
        // `writeMasterData` writes all of them.
        cells_.assign(static_cast<std::size_t>(scale_.parts) * 3, Cell{});
    }
    // Catalogue facts of a part that are needed only when `PartBasic` is written.
    struct PartRow {
        const PartKind* kind;
        QString model;
        QString brand;
        QString node;
        bool stopped;
    };
    std::vector<PartRow> partRows_;

    // Customer 0 is the walk-in customer, with the `WalkInCustomer` code. Trade customers take
    // five-digit codes from "00002" upward, about 60% with shop-like names and the rest with
    // person names. Suppliers take four-digit codes from "0001".
    void partners() {
        customers_.push_back({QString::fromLatin1(WalkInCustomer), QStringLiteral("零售客户"), {}});
        for (int i = 1; i < scale_.customers; ++i) {
            QString name = rng_.chance(0.6)
                               ? rng_.pick(kPlaces) + rng_.pick(kTradeNames) + rng_.pick(kGarageKinds)
                               : rng_.pick(kSurnames) + rng_.pick(kGiven);
            customers_.push_back({QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), name, {}});
        }
        for (int i = 0; i < scale_.suppliers; ++i)
            suppliers_.push_back({QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                  rng_.pick(kPlaces) + rng_.pick(kTradeNames) + rng_.pick(kSupplierKinds),
                                  {}});
    }

    // Opening stock of the most popular parts, then three years of sales and
    // purchases in time order, their lines written as they are made.
    void documents() {
        // The customer popularity leaves out the walk-in customer, which is why a draw is shifted
        // by one when a trade customer is chosen. Each object consumes shuffle draws at
        // construction, so their order matters.
        const Popularity partsByDemand(scale_.parts, 0.9, rng_);
        const Popularity tradeCustomers(scale_.customers - 1, 0.8, rng_);
        const Popularity suppliersByUse(scale_.suppliers, 1.0, rng_);

        Inserter moves(db_, QStringLiteral("StockChange"),
                       {"id", "Zt", "Ztsm", "P_ID", "Dj", "Sl", "Cb", "Date_Time", "U_Name", "W_Name",
                        "DW_ID", "DW_Name", "Personnel_Name", "Settlement", "KC_sl", "InvoiceNO", "bz",
                        "wx_zt"});
        // `khxsje` keeps the latest price per trade customer and part. The first sale of a pair
        // inserts a row; later sales update it through `lastPriceUpdate`.
        Inserter lastPrice(db_, QStringLiteral("khxsje"), {"C_id", "P_id", "je", "dzl"});
        QSqlQuery lastPriceUpdate(db_);
        lastPriceUpdate.prepare(QStringLiteral("update khxsje set je=? where C_id=? and P_id=?"));
        QSet<QString> pricedPairs;

        // Opening stock: the top 8% of parts, in the warehouses they sell from.
        const QString openingId = compact(stamp(firstDay_, 8 * 3600));
        const QString openingWhen = stamp(firstDay_, 8 * 3600);
        // Eight percent of the parts, but at least one: 1000 parts give 80, and 5 parts give 1.
        // They are taken in rank order, so the most demanded parts start with stock.
        const int opened = std::max(1, scale_.parts * 8 / 100);
        for (int k = 0; k < opened; ++k) {
            const int p = partsByDemand.ranked(k);
            for (int w = 0; w < 3; ++w) {
                // The main warehouse always gets opening stock. The second gets it with
                // probability 0.5 and the third with 0.3, doubling their shares of sales.
                if (w > 0 && !rng_.chance(kWarehouseShare[w] * 2)) continue;
                const int q = rng_.between(5, 30);
                Cell& c = cell(p, w);
                // Opening quantity and `begin` are equal, and the cost starts at the buy price;
                // the movement row repeats that quantity as `KC_sl`.
                c = {static_cast<double>(q), static_cast<double>(q), parts_[static_cast<std::size_t>(p)].buy,
                     true};
                moves.row({openingId, smkOpening, Ztsm::Opening, parts_[static_cast<std::size_t>(p)].code,
                           c.cost.toVariant(), q, c.cost.toVariant(), openingWhen, kOperator,
                           kWarehouses[static_cast<std::size_t>(w)], QString(), QString(), QString(),
                           QString(), q, QString(), QString(), 0});
                ++movements_;
            }
        }

        // Sales take about 70% of the remaining lines at 4 a document, purchases
        // the rest at 14.
        const int budget = std::max(0, scale_.movements - movements_);
        const int saleCount = budget * 70 / 100 / 4;
        const int purchaseCount = (budget - saleCount * 4) / 14;
        struct Event {
            qint64 at; // seconds since the first day
            bool purchase;
        };
        std::vector<Event> events;
        events.reserve(static_cast<std::size_t>(saleCount + purchaseCount));
        // A random day of the span, then a time from 08:00:00 to 18:59:59.
        auto moment = [&] { return qint64(rng_.below(days_)) * 86400 + 8 * 3600 + rng_.below(11 * 3600); };
        for (int i = 0; i < saleCount; ++i)
            events.push_back({moment(), false});
        for (int i = 0; i < purchaseCount; ++i)
            events.push_back({moment(), true});
        // A stable sort keeps sales before purchases at the very same second, because sales were
        // pushed first. This keeps the sequence fixed for a seed.
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });

        QHash<QString, int> serials; // prefix + day → last serial
        // The key is prefix, day and operator code, with a four-digit serial per key, for example
        // prefix + "yyyyMMdd01-0001". Events run in time order, so serials rise with the time of
        // day.
        auto number = [&](const QString& prefix, const QDate& day) {
            const QString key = prefix + day.toString(QStringLiteral("yyyyMMdd")) + kOperatorCode;
            const int n = ++serials[key];
            return key + QLatin1Char('-') + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        };

        for (const Event& e : events) {
            const QDate day = firstDay_.addDays(e.at / 86400);
            const QString when = stamp(day, static_cast<int>(e.at % 86400));
            const int w = warehouse();
            const QString& wName = kWarehouses[static_cast<std::size_t>(w)];
            const QString handler = rng_.pick(kEmployees);
            const QString settlement = rng_.pick(kSettlements);
            // `chosen` holds the parts already on the current document, so no part appears twice
            // in one document.
            std::vector<int> chosen;
            auto fresh = [&](int p) { return std::find(chosen.begin(), chosen.end(), p) == chosen.end(); };

            if (e.purchase) {
                Header h;
                h.id = number(DocPrefix::Purchase, day);
                h.when = when;
                h.partner = suppliersByUse.draw(rng_);
                h.warehouse = w;
                h.kind = pdkPurchase;
                h.settlement = settlement;
                h.handler = handler;
                const Partner& s = suppliers_[static_cast<std::size_t>(h.partner)];
                // A purchase has 1 to 27 lines. A part already on the document is redrawn up to
                // five times, then the line is dropped.
                const int lines = rng_.between(1, 27);
                for (int l = 0; l < lines; ++l) {
                    int p = partsByDemand.draw(rng_);
                    for (int t = 0; t < 5 && !fresh(p); ++t)
                        p = partsByDemand.draw(rng_);
                    if (!fresh(p)) continue;
                    chosen.push_back(p);
                    Part& part = parts_[static_cast<std::size_t>(p)];
                    const int q = rng_.between(2, 12);
                    // The unit price varies from 0.95 to 1.05 of the buy price.
                    const Currency price = (part.buy * (0.95 + 0.1 * rng_.unit())).roundedTo(2);
                    const Currency amount = price * q;
                    Cell& c = cell(p, w);
                    // `receiveIntoStock` receives the cell as it was before this line. Its new
                    // quantity and cost go back into the cell before the movement row is written,
                    // so `KC_sl` shows the stock after the receipt.
                    const ReceiptResult r = receiveIntoStock({c.exists, c.qty, c.cost}, price, amount, q);
                    c.exists = true;
                    c.qty = r.newQty;
                    c.cost = r.cost;
                    part.lastBuy = price;
                    h.due += amount;
                    moves.row({h.id, smkPurchase, Ztsm::Purchase, part.code, price.toVariant(), q,
                               r.cost.toVariant(), when, kOperator, wName, s.code, s.name, handler,
                               settlement, c.qty, QString(), QString(), 0});
                    ++movements_;
                }
                // No part was accepted, so no movement row was written; the header is dropped.
                if (chosen.empty()) continue;
                // About 30% of purchases are on credit, with nothing paid and no payment row. The
                // rest are paid in full, recorded as a payment row that carries the document's own
                // id.
                const bool credit = rng_.chance(0.3);
                h.paid = credit ? Currency() : h.due;
                if (!h.paid.isZero())
                    payments_.push_back(
                        {h.id, h.id, when, h.paid, {}, spkWithPurchase, h.partner, settlement, handler});
                if (credit) creditPurchases_.push_back(purchases_.size());
                purchases_.push_back(h);
            } else {
                Header h;
                h.id = number(DocPrefix::Sale, day);
                h.when = when;
                // About 55% of sales go to the walk-in customer at the retail price. The rest go
                // to a trade customer, drawn by popularity, at the trade price.
                const bool walkIn = rng_.chance(0.55);
                h.partner = walkIn ? 0 : 1 + tradeCustomers.draw(rng_);
                h.warehouse = w;
                h.kind = sdkSale;
                h.settlement = settlement;
                h.handler = handler;
                const Partner& cu = customers_[static_cast<std::size_t>(h.partner)];
                const int lines = rng_.between(1, 7);
                for (int l = 0; l < lines; ++l) {
                    int p = -1;
                    // Quantity is 1 half the time, 2 a quarter of the time, and 3 or 4 otherwise.
                    int q = rng_.chance(0.5) ? 1 : rng_.chance(0.5) ? 2 : rng_.between(3, 4);
                    // Only what is in stock is sold; a part out of stock gives way to another.
                    for (int t = 0; t < 6; ++t) {
                        const int candidate = partsByDemand.draw(rng_);
                        const Cell& c = cell(candidate, w);
                        if (!fresh(candidate) || c.qty < 1) continue;
                        p = candidate;
                        q = std::min(q, static_cast<int>(c.qty));
                        break;
                    }
                    if (p < 0) continue;
                    chosen.push_back(p);
                    const Part& part = parts_[static_cast<std::size_t>(p)];
                    const Currency price = walkIn ? part.retail : part.trade;
                    Cell& c = cell(p, w);
                    // The cost is taken from the cell before the quantity falls, and is multiplied
                    // by the quantity into the header's `XS_CB`.
                    const Currency cost = bookedCost({c.exists, c.qty, c.cost}, price);
                    // The quantity before the sale is rounded, and `KC_sl` is that minus the sold
                    // quantity.
                    const double before = std::round(c.qty);
                    c.qty -= q;
                    h.due += price * q;
                    h.cost += cost * q;
                    moves.row({h.id, smkSale, Ztsm::Sale, part.code, price.toVariant(), q, cost.toVariant(),
                               when, kOperator, wName, cu.code, cu.name, handler, settlement, before - q,
                               QString(), QString(), 0});
                    ++movements_;
                    // Only trade customers get `khxsje` rows; walk-in sales leave it untouched.
                    if (!walkIn) {
                        const QString pair = cu.code + QLatin1Char('/') + part.code;
                        if (pricedPairs.contains(pair)) {
                            lastPriceUpdate.bindValue(0, price.toVariant());
                            lastPriceUpdate.bindValue(1, cu.code);
                            lastPriceUpdate.bindValue(2, part.code);
                            if (!lastPriceUpdate.exec())
                                throw DbError(QStringLiteral("khxsje update failed"));
                        } else {
                            pricedPairs.insert(pair);
                            lastPrice.row({cu.code, part.code, price.toVariant(), 1});
                        }
                    }
                }
                if (chosen.empty()) continue;
                // Now and then the odd yuan are let off.
                if (rng_.chance(0.08)) h.discount = Currency::fromRaw(h.due.raw() % (10 * Currency::Scale));
                // Only trade customers buy on credit, about 35% of their sales. The rest pay the
                // due less the discount.
                const bool credit = !walkIn && rng_.chance(0.35);
                h.paid = credit ? Currency() : h.due - h.discount;
                // A receipt row is written when money was taken or a discount given. A credit sale
                // with no discount gets none here, only its later settlement.
                if (!h.paid.isZero() || !h.discount.isZero())
                    receipts_.push_back(
                        {h.id, h.id, when, h.paid, h.discount, cpkWithSale, h.partner, settlement, handler});
                if (credit) creditSales_.push_back(sales_.size());
                sales_.push_back(h);
            }
        }
    }

    // Most credit documents are settled 7 to 90 days later, one receipt or
    // payment each; the rest, and those due after the last day, stay open.
    void settleLater() {
        QSet<QString> used;
        auto settle = [&](std::vector<Header>& docs, const std::vector<std::size_t>& credit,
                          const QString& prefix, int headerKind, int payKind, std::vector<PayRow>& pays,
                          const std::vector<Partner>& partners, const QString& verb) {
            std::vector<Header> added;
            for (std::size_t i : credit) {
                Header& doc = docs[i];
                if (!rng_.chance(0.92)) continue;
                // The first ten characters of `when` are the ISO date.
                const QDate docDay = QDate::fromString(doc.when.left(10), Qt::ISODate);
                const QDate day = docDay.addDays(rng_.between(7, 90));
                if (firstDay_.daysTo(day) >= days_) continue;
                int at = 8 * 3600 + rng_.below(11 * 3600);
                QString when = stamp(day, at);
                // A settlement id is the prefix plus its compact moment, so moments must differ.
                // On a clash the time moves on one second at a time until it is free.
                while (used.contains(prefix + compact(when)))
                    when = stamp(day, ++at);
                used.insert(prefix + compact(when));
                // The whole open amount of the document is settled at once.
                const Currency open = openAmount(doc.due, doc.paid, doc.discount);
                Header r;
                r.id = prefix + compact(when);
                r.when = when;
                r.partner = doc.partner;
                r.kind = headerKind;
                r.paid = open; // SS / SF: the whole amount, all of it given to the document
                r.settlement = rng_.pick(kSettlements);
                r.handler = rng_.pick(kEmployees);
                r.memo =
                    QStringLiteral("%1:[%2]%3[%4]%5元.分配给：%6;")
                        .arg(verb, r.settlement,
                             verb == QLatin1String("收款") ? QStringLiteral("收款于")
                                                           : QStringLiteral("付款给"),
                             partners[static_cast<std::size_t>(doc.partner)].name, open.toText(), doc.id);
                // Raising `paid` here makes the document's open amount zero when `writeHeaders`
                // adds up balances.
                doc.paid += open;
                pays.push_back({r.id, doc.id, when, open, {}, payKind, doc.partner, r.settlement, r.handler});
                added.push_back(r);
            }
            // The new headers are appended only after the loop, because appending inside it could
            // reallocate `docs` while `doc` still refers into it.
            docs.insert(docs.end(), added.begin(), added.end());
        };
        settle(sales_, creditSales_, DocPrefix::Receipt, sdkReceipt, cpkReceipt, receipts_, customers_,
               QStringLiteral("收款"));
        settle(purchases_, creditPurchases_, DocPrefix::Payment, pdkPayment, spkPayment, payments_,
               suppliers_, QStringLiteral("付款"));
    }

    // Headers and receipt rows in time order, as the shop wrote them.
    void writeHeaders() {
        // The fixed-width "yyyy-MM-dd hh:mm:ss" text sorts like time. A stable sort keeps the
        // generation order for equal moments.
        auto byTime = [](const auto& a, const auto& b) { return a.when < b.when; };
        std::stable_sort(sales_.begin(), sales_.end(), byTime);
        std::stable_sort(purchases_.begin(), purchases_.end(), byTime);
        std::stable_sort(receipts_.begin(), receipts_.end(), byTime);
        std::stable_sort(payments_.begin(), payments_.end(), byTime);

        Inserter ck(db_, QStringLiteral("PJ_CK"),
                    {"id",      "Date_Time",  "C_id",           "C_Name", "W_Name", "InvoiceNO",
                     "YS_je",   "SS_je",      "YH_je",          "SS",     "YH",     "XS_CB",
                     "dj_zt",   "Settlement", "Personnel_Name", "bz",     "sm",     "HK_Date_Time",
                     "T_SS_je", "T_YH_je",    "YFK_JE",         "U_Name"});
        for (const Header& h : sales_) {
            Partner& c = customers_[static_cast<std::size_t>(h.partner)];
            // A receipt header holds its cash in SS only: SS_je and YH_je 0 once
            // all of it went to documents.
            const bool receipt = h.kind == sdkReceipt;
            const Currency ss = receipt ? Currency() : h.paid;
            ck.row({h.id,
                    h.when,
                    c.code,
                    c.name,
                    receipt ? QString() : kWarehouses[static_cast<std::size_t>(h.warehouse)],
                    QString(),
                    h.due.toVariant(),
                    ss.toVariant(),
                    h.discount.toVariant(),
                    h.paid.toVariant(),
                    h.discount.toVariant(),
                    h.cost.toVariant(),
                    h.kind,
                    h.settlement,
                    h.handler,
                    QString(),
                    h.memo,
                    QString(),
                    ss.toVariant(),
                    h.discount.toVariant(),
                    0,
                    kOperator});
            // The customer's balance sums the open amount of each header, computed from the
            // `SS_je` value actually written.
            c.balance += openAmount(h.due, ss, h.discount);
        }
        Inserter rk(db_, QStringLiteral("PJ_RK"),
                    {"id",        "Date_Time", "Provide_id", "Provide_Name",   "W_Name",
                     "InvoiceNO", "YF_je",     "SF_je",      "YH_je",          "SF",
                     "YH",        "dj_zt",     "Settlement", "Personnel_Name", "bz",
                     "Sm",        "T_SF_je",   "T_YH_je",    "YFK_JE",         "U_Name"});
        for (const Header& h : purchases_) {
            Partner& s = suppliers_[static_cast<std::size_t>(h.partner)];
            const bool payment = h.kind == pdkPayment;
            // Payment headers mirror receipts: zero `SF_je`, no warehouse, with the amount only in
            // `SF`.
            const Currency sf = payment ? Currency() : h.paid;
            rk.row({h.id,
                    h.when,
                    s.code,
                    s.name,
                    payment ? QString() : kWarehouses[static_cast<std::size_t>(h.warehouse)],
                    QString(),
                    h.due.toVariant(),
                    sf.toVariant(),
                    h.discount.toVariant(),
                    h.paid.toVariant(),
                    h.discount.toVariant(),
                    h.kind,
                    h.settlement,
                    h.handler,
                    QString(),
                    h.memo,
                    sf.toVariant(),
                    h.discount.toVariant(),
                    0,
                    kOperator});
            s.balance += openAmount(h.due, sf, h.discount);
        }
        Inserter kh(db_, QStringLiteral("KhFk"),
                    {"Fk_ID", "FkTo_ID", "Date_Time", "Fk_je", "Yh_je", "Settlement", "zt", "C_id", "C_Name",
                     "Personnel_Name"});
        // Receipt rows are written in time order and named after the customer they belong to.
        for (const PayRow& r : receipts_) {
            const Partner& c = customers_[static_cast<std::size_t>(r.partner)];
            kh.row({r.fkId, r.toId, r.when, r.amount.toVariant(), r.discount.toVariant(), r.settlement,
                    r.kind, c.code, c.name, r.handler});
        }
        Inserter ghs(db_, QStringLiteral("GhsFk"),
                     {"Fk_ID", "FkTo_ID", "Date_Time", "Fk_je", "Yh_je", "Settlement", "zt", "Provide_id",
                      "Provide_Name", "Personnel_Name"});
        for (const PayRow& r : payments_) {
            const Partner& s = suppliers_[static_cast<std::size_t>(r.partner)];
            ghs.row({r.fkId, r.toId, r.when, r.amount.toVariant(), r.discount.toVariant(), r.settlement,
                     r.kind, s.code, s.name, r.handler});
        }
    }

    // Parts, Stock rows and partners, now that prices and balances are known.
    void writeMasterData() {
        Inserter partIns(db_, QStringLiteral("PartBasic"),
                         {"P_ID",
                          "P_Name",
                          "P_NameShort",
                          "P_Unit",
                          "P_Type",
                          "P_Specifications",
                          "P_Brand",
                          "P_Address",
                          "hjwz",
                          "P_Import",
                          "P_PurchasePrice1",
                          "P_PurchasePrice2",
                          "P_PurchasePrice3",
                          "P_TradePrice1",
                          "P_TradePrice2",
                          "P_TradePrice3",
                          "P_RetailPrice",
                          "P_MinimumPrice",
                          "P_StockUp",
                          "P_StockDown",
                          "P_BZ",
                          "P_StopUse",
                          "Lately_PurchasePrice"});
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            const Part& p = parts_[i];
            const PartRow& r = partRows_[i];
            // The shelf letter cycles A to H with the index, the row runs 01 to 20 and the level
            // 01 to 30. Index 170 gives 'C' (170 % 8 = 2), row 02 (21 % 20 + 1) and level 02 (1 +
            // 1): "C-02-02".
            const QString shelf = QStringLiteral("%1-%2-%3")
                                      .arg(QChar(QLatin1Char('A' + static_cast<char>(i % 8))))
                                      .arg(i / 8 % 20 + 1, 2, 10, QLatin1Char('0'))
                                      .arg(i / 160 % 30 + 1, 2, 10, QLatin1Char('0'));
            // `P_Specifications` holds the part's tree node. `P_Import` is 1 only for the brand
            // "原厂". All three purchase prices are the buy price, all three trade prices are the
            // trade price, and the minimum price equals the trade price.
            partIns.row({p.code,
                         p.name,
                         pinyinShortCode(p.name),
                         QString::fromUtf8(r.kind->unit),
                         kPartTypes[i % kPartTypes.size()],
                         r.node,
                         r.brand,
                         QString(),
                         shelf,
                         r.brand == QLatin1String("原厂") ? 1 : 0,
                         p.buy.toVariant(),
                         p.buy.toVariant(),
                         p.buy.toVariant(),
                         p.trade.toVariant(),
                         p.trade.toVariant(),
                         p.trade.toVariant(),
                         p.retail.toVariant(),
                         p.trade.toVariant(),
                         50,
                         2,
                         QString(),
                         r.stopped ? 1 : 0,
                         p.lastBuy.toVariant()});
        }
        // Every part gets a row in every warehouse, including cells that never held stock, which
        // are written with zero quantity and empty cost.
        Inserter stock(db_, QStringLiteral("Stock"), {"W_Name", "P_ID", "Part_SL", "Part_CB", "Begin_SL"});
        for (std::size_t i = 0; i < parts_.size(); ++i)
            for (int w = 0; w < 3; ++w) {
                const Cell& c = cell(static_cast<int>(i), w);
                stock.row({kWarehouses[static_cast<std::size_t>(w)], parts_[i].code, c.qty,
                           c.cost.toVariant(), c.begin});
            }
        Inserter cust(db_, QStringLiteral("CustomerBasic"),
                      {"C_ID", "C_Name", "C_NameShort", "C_Linkman", "C_Tel", "C_Address", "C_Type", "C_ZT",
                       "C_Stop", "C_Money", "Customer_Qcje", "mr"});
        for (std::size_t i = 0; i < customers_.size(); ++i) {
            const Partner& c = customers_[i];
            // The walk-in customer takes the first type. The others rotate over the remaining
            // three by index, so customer 4 gets type 1 + 4 % 3 = 2.
            const int type = i == 0 ? 0 : 1 + static_cast<int>(i % (kCustomerTypes.size() - 1));
            // Phone numbers are "13" plus nine zero-padded random digits; `mr` marks only the
            // walk-in customer.
            cust.row({c.code, c.name, pinyinShortCode(c.name), rng_.pick(kSurnames) + rng_.pick(kGiven),
                      QStringLiteral("13%1").arg(rng_.below(1000000000), 9, 10, QLatin1Char('0')),
                      rng_.pick(kPlaces), code8(customerTypeFirstId_ + type), QString(), 0,
                      c.balance.toVariant(), 0, i == 0 ? 1 : 0});
        }
        Inserter prov(db_, QStringLiteral("ProvideBasic"),
                      {"Provide_id", "Provide_Name", "Provide_NameShort", "Provide_Linkman", "Provide_Tel",
                       "Provide_Address", "Provide_Money", "Provide_Stop", "Provide_Qcje", "mr"});
        for (std::size_t i = 0; i < suppliers_.size(); ++i) {
            const Partner& s = suppliers_[i];
            // Supplier phones are "010-" plus eight digits, and `mr` marks only the first
            // supplier.
            prov.row({s.code, s.name, pinyinShortCode(s.name), rng_.pick(kSurnames) + rng_.pick(kGiven),
                      QStringLiteral("010-%1").arg(rng_.below(100000000), 8, 10, QLatin1Char('0')),
                      rng_.pick(kPlaces), s.balance.toVariant(), 0, 0, i == 0 ? 1 : 0});
        }
    }
};

} // namespace

// One-based and five digits, so index 0 gives "00001". `addRepairWork` uses it to refer to parts
// by index without reading them.
QString partCode(int index) {
    return QStringLiteral("%1").arg(index + 1, 5, 10, QLatin1Char('0'));
}

// The whole shop is generated inside one transaction. An exception from `run` skips the commit.
void generate(const QSqlDatabase& db, const Scale& scale, std::uint32_t seed) {
    Transaction t(db);
    Generator(db, scale, seed).run();
    t.commit();
}

// Mixing the seed with a fixed constant gives the repair data its own random stream, separate from
// the generator's.
void addRepairWork(const QSqlDatabase& db, const Scale& scale, std::uint32_t seed) {
    Rng rng(seed ^ 0x5eed6u);
    Transaction t(db);
    // Both queries sort by `C_ID`, so `customers[c]` and `names[c]` belong to the same customer.
    const QStringList customers =
        Sql::texts(db, QStringLiteral("select C_ID from CustomerBasic order by C_ID"));
    const QStringList names =
        Sql::texts(db, QStringLiteral("select C_Name from CustomerBasic order by C_ID"));
    const QStringList employees =
        Sql::texts(db, QStringLiteral("select Personnel_Name from PersonnelBasic order by Personnel_id"));
    // Both lists are needed, because every order picks a customer and an employee.
    if (customers.isEmpty() || employees.isEmpty())
        throw DbError(QStringLiteral("no shop to add repairs to"));
    // The first half of the employees, at least one, are marked as mechanics.
    // `employees[rng.below(mechanicCount)]` later picks from exactly that range.
    const int mechanicCount = std::max(1, static_cast<int>(employees.size()) / 2);
    Sql::exec(db,
              QStringLiteral("update PersonnelBasic set Personnel_Repair=1 where Personnel_Name in "
                             "(select Personnel_Name from PersonnelBasic order by Personnel_id limit :v0)"),
              {mechanicCount});

    struct Item {
        QString code, name;
        Currency charge, commission;
    };
    static const char* kItems[] = {"换刹车片", "保养",       "换机油",     "四轮定位", "更换轮胎",
                                   "空调检修", "发动机检修", "变速箱检修", "钣金",     "喷漆"};
    std::vector<Item> items;
    Inserter itemRows(db, QStringLiteral("RepairBasic"),
                      {"R_ID", "R_Name", "R_NameShort", "Man_Haur", "R_Expense", "R_FetchMoney"});
    // Fifty repair items cycle through the ten names; from the eleventh on, they get the suffix i
    // / 10, so item 23 is the fourth name plus "2". Charges are 30 to 300 yuan and commissions 2
    // to 30 yuan.
    for (int i = 0; i < 50; ++i) {
        Item it{QStringLiteral("R%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                QString::fromUtf8(kItems[i % std::size(kItems)]) +
                    (i < 10 ? QString() : QString::number(i / 10)),
                yuan(rng.between(30, 300)), yuan(rng.between(2, 30))};
        itemRows.row({it.code, it.name, pinyinShortCode(it.name), rng.between(1, 4), it.charge.toVariant(),
                      it.commission.toVariant()});
        items.push_back(it);
    }
    static const char* kCars[] = {"大众帕萨特", "丰田卡罗拉", "本田雅阁", "别克君越", "日产轩逸", "宝马X5"};
    static const char* kPlates[] = {"浙A", "浙B", "苏E", "沪C", "京N"};
    const QString warehouse = QString::fromUtf8(MainWarehouse);
    const QDate first = QDate::fromString(QString::fromLatin1(FirstDay), Qt::ISODate);
    const int days =
        static_cast<int>(first.daysTo(QDate::fromString(QString::fromLatin1(LastDay), Qt::ISODate))) + 1;

    Inserter headers(db, QStringLiteral("PJ_CK"),
                     {"id",           "Date_Time",  "C_id",           "C_Name",  "W_Name", "InvoiceNO",
                      "YS_je",        "SS_je",      "YH_je",          "SS",      "YH",     "XS_CB",
                      "dj_zt",        "Settlement", "Personnel_Name", "bz",      "sm",     "HK_Date_Time",
                      "YFK_JE",       "CarNO",      "Other_je",       "Linkman", "Tel",    "CType",
                      "JC_Date_Time", "pj_je",      "wx_je"});
    Inserter lines(db, QStringLiteral("StockChange"),
                   {"id",        "Zt",    "Ztsm",           "P_ID",       "Dj",
                    "Sl",        "Cb",    "Date_Time",      "U_Name",     "W_Name",
                    "DW_Name",   "DW_ID", "Personnel_Name", "Settlement", "KC_sl",
                    "InvoiceNO", "bz",    "wx_zt",          "ze",         "Personnel_Name_wx",
                    "tc"});
    // One repair order per fifty movements, but at least twenty.
    const int orders = std::max(20, scale.movements / 50);
    std::vector<int> serials(static_cast<std::size_t>(days), 0);
    for (int o = 0; o < orders; ++o) {
        const int day = rng.below(days);
        const QDate date = first.addDays(day);
        // The serial counts orders per day, so numbers on the same day differ in their last part.
        const int serial = ++serials[static_cast<std::size_t>(day)];
        const QString stamp = date.toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(" %1:%2:%3")
                                  .arg(rng.between(8, 18), 2, 10, QLatin1Char('0'))
                                  .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                  .arg(rng.below(60), 2, 10, QLatin1Char('0'));
        // The number is "WX", the date, two random digits, then the four-digit daily serial.
        const QString number = QStringLiteral("WX%1%2-%3")
                                   .arg(date.toString(QStringLiteral("yyyyMMdd")))
                                   .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                   .arg(serial, 4, 10, QLatin1Char('0'));
        // Index 0 is skipped, so the first customer in `C_ID` order never gets repair orders; the
        // list needs at least two customers.
        const int c = 1 + rng.below(static_cast<int>(customers.size()) - 1);
        const QString customer = customers[c], name = names[c];
        const QString handler = employees[rng.below(static_cast<int>(employees.size()))];
        const QString plate = QString::fromUtf8(kPlates[rng.below(static_cast<int>(std::size(kPlates)))]) +
                              QStringLiteral("%1").arg(rng.below(100000), 5, 10, QLatin1Char('0'));
        const QString car = QString::fromUtf8(kCars[rng.below(static_cast<int>(std::size(kCars)))]);
        Currency parts, labour, cost;
        const int partLines = rng.between(1, 4);
        // Each order has 1 to 4 part lines, with random parts and prices independent of the stock
        // data. No stock cell changes, and `KC_sl` is written as 0.
        for (int l = 0; l < partLines; ++l) {
            const QString part = partCode(rng.below(scale.parts));
            const Currency price = yuan(rng.between(20, 800));
            const Currency unitCost = yuan(rng.between(10, 500));
            const int q = rng.between(1, 4);
            parts += price * q;
            cost += unitCost * q;
            lines.row({number,
                       int(smkRepair),
                       Ztsm::RepairPart,
                       part,
                       price.toVariant(),
                       q,
                       unitCost.toVariant(),
                       stamp,
                       kOperator,
                       warehouse,
                       name,
                       customer,
                       handler,
                       QStringLiteral("现金"),
                       0,
                       QString(),
                       QString(),
                       int(rlkPart),
                       0,
                       QString(),
                       0});
        }
        const int labourLines = rng.between(1, 3);
        for (int l = 0; l < labourLines; ++l) {
            const Item& it = items[static_cast<std::size_t>(rng.below(static_cast<int>(items.size())))];
            // Hours run from 1.0 to 4.0 in half-hour steps, and the line amount is the item charge
            // times the hours.
            const double hours = rng.between(2, 8) / 2.0;
            const Currency amount = it.charge * hours;
            labour += amount;
            lines.row({number,
                       int(smkRepair),
                       Ztsm::RepairLabour,
                       it.code,
                       it.charge.toVariant(),
                       hours,
                       0,
                       stamp,
                       kOperator,
                       warehouse,
                       name,
                       customer,
                       handler,
                       QStringLiteral("现金"),
                       0,
                       QString(),
                       QString(),
                       int(rlkLabour),
                       amount.toVariant(),
                       employees[rng.below(mechanicCount)],
                       it.commission.toVariant()});
        }
        const Currency total = parts + labour;
        // Most orders are paid at once; some leave a debt.
        const Currency paid = rng.chance(0.8) ? total : total - yuan(rng.between(1, 100));
        // The header keeps parts and labour apart in `pj_je` and `wx_je`, with their sum as the
        // due. The invented unit costs go into `XS_CB`.
        headers.row({number,
                     stamp,
                     customer,
                     name,
                     warehouse,
                     QString(),
                     total.toVariant(),
                     paid.toVariant(),
                     0,
                     paid.toVariant(),
                     0,
                     cost.toVariant(),
                     int(sdkRepairOrder),
                     QStringLiteral("现金"),
                     handler,
                     QString(),
                     QString(),
                     QString(),
                     0,
                     plate,
                     0,
                     QString(),
                     QString(),
                     car,
                     date.toString(QStringLiteral("yyyy-MM-dd")),
                     parts.toVariant(),
                     labour.toVariant()});
    }

    Inserter estimates(db, QStringLiteral("Quotations"),
                       {"id",       "Date_Time", "C_ID",           "C_Name", "CarNO",  "C_Type", "Fault",
                        "Other_je", "bz",        "Personnel_Name", "P_ID",   "P_Name", "P_Unit", "dj",
                        "sl",       "zje",       "Replace_ZT",     "P_bz",   "WX_ZT",  "PJ_je",  "WX_je"});
    // Estimate serials restart per day, independent of the repair order serials.
    std::fill(serials.begin(), serials.end(), 0);
    for (int e = 0; e < orders / 4; ++e) {
        const int day = rng.below(days);
        const QDate date = first.addDays(day);
        // Every estimate is stamped 10:00:00 on its day.
        const QString stamp = date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        const QString number = QStringLiteral("GJ%1%2-%3")
                                   .arg(date.toString(QStringLiteral("yyyyMMdd")))
                                   .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                   .arg(++serials[static_cast<std::size_t>(day)], 4, 10, QLatin1Char('0'));
        const int c = 1 + rng.below(static_cast<int>(customers.size()) - 1);
        const QString handler = employees[rng.below(static_cast<int>(employees.size()))];
        const QString car = QString::fromUtf8(kCars[rng.below(static_cast<int>(std::size(kCars)))]);
        const int partLines = rng.between(1, 4), labourLines = rng.between(1, 2);
        std::vector<std::pair<QString, Currency>> p;
        Currency parts, labour;
        for (int l = 0; l < partLines; ++l) {
            p.emplace_back(partCode(rng.below(scale.parts)), yuan(rng.between(20, 800)));
            parts += p.back().second;
        }
        std::vector<const Item*> w;
        for (int l = 0; l < labourLines; ++l) {
            w.push_back(&items[static_cast<std::size_t>(rng.below(static_cast<int>(items.size())))]);
            labour += w.back()->charge;
        }
        // Each part line carries the estimate's part and labour totals; the labour lines below
        // leave those two fields null.
        for (const auto& [part, price] : p)
            estimates.row({number,
                           stamp,
                           customers[c],
                           names[c],
                           QString(),
                           car,
                           QStringLiteral("异响"),
                           0,
                           QString(),
                           handler,
                           part,
                           QString(),
                           QString(),
                           price.toVariant(),
                           1,
                           price.toVariant(),
                           1,
                           QString(),
                           int(rlkPart),
                           parts.toVariant(),
                           labour.toVariant()});
        for (const Item* it : w)
            estimates.row({number,
                           stamp,
                           customers[c],
                           names[c],
                           QString(),
                           car,
                           QStringLiteral("异响"),
                           0,
                           QString(),
                           handler,
                           it->code,
                           it->name,
                           QString(),
                           it->charge.toVariant(),
                           1,
                           it->charge.toVariant(),
                           1,
                           QString(),
                           int(rlkLabour),
                           QVariant(),
                           QVariant()});
    }

    // One factory repair case per ten orders, each marked done or in repair at even odds.
    Inserter cases(db, QStringLiteral("FcWx"),
                   {"DW_Name", "Linkman", "Tel", "P_ID", "Date_Time", "WX_Date", "WX_BZ", "WX_ZT", "U_Name"});
    for (int f = 0; f < orders / 10; ++f) {
        const int c = 1 + rng.below(static_cast<int>(customers.size()) - 1);
        cases.row({names[c], QString(), QString(), partCode(rng.below(scale.parts)),
                   first.addDays(rng.below(days)).toString(QStringLiteral("yyyy-MM-dd")), 30, QString(),
                   rng.chance(0.5) ? TFactoryRepairState::frsDone : TFactoryRepairState::frsInRepair,
                   kOperator});
    }
    t.commit();
}

// Returns the path of a shop file for this scale, seed and `GeneratorVersion`, building it only
// when no such file exists yet.
QString cachedShop(const QString& templateFile, const QString& cacheDir, const Scale& scale,
                   std::uint32_t seed) {
    const QString file = QStringLiteral("%1/shop-%2-seed%3-g%4.mdb")
                             .arg(cacheDir, QString::fromLatin1(scale.name))
                             .arg(seed)
                             .arg(GeneratorVersion);
    // An existing file is returned as it is, without any check of its contents.
    if (QFileInfo::exists(file)) return file;
    if (!QFileInfo::exists(templateFile)) throw DbError(QStringLiteral("no template: ") + templateFile);
    QDir().mkpath(cacheDir);
    // A part file of this process's own: two runs that make the same shop at
    // once (two test suites side by side) each write their own and the first
    // to finish gives the kept file.
    const QString part = file + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // A part file left by an earlier run with the same process id would make `QFile::copy` fail,
    // so it goes first.
    QFile::remove(part);
    if (!QFile::copy(templateFile, part))
        throw DbError(QStringLiteral("cannot copy the template to ") + part);
    // The copy is made writable by the owner, since the template may not be.
    QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString connection = QStringLiteral("synthshop-generator");
    try {
        QSqlDatabase db = Sql::openFile(connection, part);
        // The template is brought to the current schema before its indexes and triggers are
        // listed, so that the schema's own ones are included.
        upgradeAtLogin(db);
        // Rows load faster without indexes; they are made again at the end.
        // The triggers that keep the repeated codes would search the codes
        // without their indexes: they go too, and come back with the codes
        // they keep (upgrade step 16) once the indexes are made.
        QStringList indexes, triggers;
        // Index rows with null `sql` are SQLite's automatic indexes, which cannot be dropped. The
        // names are all read before any drop, and `finish` releases the query first.
        QSqlQuery q = Sql::exec(
            db, QStringLiteral("select type,name from sqlite_master where (type='index' and sql is not null) "
                               "or type='trigger'"));
        while (q.next())
            (q.value(0).toString() == QLatin1String("index") ? indexes : triggers) << q.value(1).toString();
        q.finish();
        for (const QString& name : indexes)
            Sql::exec(db, QStringLiteral("drop index ") + Sql::quotedIdentifier(name));
        for (const QString& name : triggers)
            Sql::exec(db, QStringLiteral("drop trigger ") + Sql::quotedIdentifier(name));
        // With no journal and no syncing, a crash leaves a broken file. The file is still the part
        // file then, so it is never returned.
        Sql::exec(db, QStringLiteral("pragma journal_mode=off"));
        Sql::exec(db, QStringLiteral("pragma synchronous=off"));
        Sql::exec(db, QStringLiteral("pragma cache_size=-200000"));
        generate(db, scale, seed);
        // Indexes are made before step 16 runs again, so the triggers it restores can search the
        // codes through them.
        ensureIndexes(db);
        UpgradeDatabaseStep(db, 16);
        // The usual journal and sync settings are restored before the file is kept.
        Sql::exec(db, QStringLiteral("pragma journal_mode=delete"));
        Sql::exec(db, QStringLiteral("pragma synchronous=full"));
        // The last handle is dropped before the connection is closed, so Qt does not close a
        // connection still in use.
        db = QSqlDatabase();
        Sql::closeConnection(connection);
    } catch (...) {
        Sql::closeConnection(connection);
        QFile::remove(part);
        throw;
    }
    // `QFile::rename` does not overwrite an existing file. A failure here with the file present
    // means another run finished first, and its shop is the same for this seed.
    if (!QFile::rename(part, file)) {
        // Another run kept the same shop meanwhile: the same seed made it.
        QFile::remove(part);
        if (!QFileInfo::exists(file)) throw DbError(QStringLiteral("cannot write ") + file);
    }
    return file;
}

} // namespace SynthShop
