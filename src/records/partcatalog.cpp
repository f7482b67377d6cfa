/*
 * Reads, checks and writes parts in PartBasic, and builds the statements the parts list runs.
 * add() and modify() write the columns of kFieldColumns with the values of fieldValues(), paired
 * by position, so the two lists must stay in the same order. add() and remove() work inside a
 * Transaction, repeat their checks there, announce the change through ChangeHub and commit last.
 * Removal rules go through SameCode standings, so that rows keyed by a code shared by two records
 * are kept. Every list query starts from kListSelect and adds its tests in withConditions().
 */
#include "partcatalog.h"

#include "changes.h"
#include "codes.h"
#include "numberentry.h"
#include "pinyin.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>
#include <limits>

namespace PartCatalog {

namespace {

// The vehicle model's name is read for each row shown, by the class index:
// the count of the list reads the parts alone (from an index), not every
// part joined to its class.
const QString kListSelect = QStringLiteral(
    "select PartBasic.P_ID,PartBasic.P_Name,PartBasic.P_NameShort,PartBasic.P_Unit,PartBasic.P_Type,"
    "PartBasic.P_Specifications,PartBasic.P_Brand,PartBasic.P_Address,PartBasic.hjwz,PartBasic.P_Import,"
    "PartBasic.P_PurchasePrice1,PartBasic.P_PurchasePrice2,PartBasic.P_PurchasePrice3,"
    "PartBasic.P_TradePrice1,PartBasic.P_TradePrice2,PartBasic.P_TradePrice3,PartBasic.P_RetailPrice,"
    "PartBasic.P_MinimumPrice,PartBasic.P_P_Number,PartBasic.P_Weight,PartBasic.P_HandBook,"
    "PartBasic.P_BeginPage,PartBasic.P_EndPage,PartBasic.P_StockUp,PartBasic.P_StockDown,PartBasic.P_BZ,"
    "PartBasic.P_StopUse,(select Part_Class.NoteName from Part_Class where "
    "Part_Class.Child_Num=PartBasic.P_Specifications) as cx,PartBasic.rowid as RowKey from PartBasic");

// The columns both the insert and the update write, with the value of each.
QVariantList fieldValues(const PartRecord& p) {
    // Position i here is column i of kFieldColumns. Name and vehicle model are trimmed, the short
    // code is made from the name, the two flags are stored as 1 or 0, and prices go through
    // Currency::toVariant().
    return {p.P_Name.trimmed(),
            pinyinShortCode(p.P_Name),
            p.P_Unit,
            p.P_Type,
            p.P_Specifications.trimmed(),
            p.P_Brand,
            p.P_Address,
            p.hjwz,
            p.P_Import ? 1 : 0,
            p.P_StopUse ? 1 : 0,
            p.P_PurchasePrice[0].toVariant(),
            p.P_PurchasePrice[1].toVariant(),
            p.P_PurchasePrice[2].toVariant(),
            p.P_TradePrice[0].toVariant(),
            p.P_TradePrice[1].toVariant(),
            p.P_TradePrice[2].toVariant(),
            p.P_RetailPrice.toVariant(),
            p.P_MinimumPrice.toVariant(),
            p.P_P_Number,
            p.P_Weight,
            p.P_HandBook,
            p.P_BeginPage,
            p.P_EndPage,
            p.P_StockUp,
            p.P_StockDown,
            p.P_BZ};
}

// There are 26 names, one for each value of fieldValues(). modify() binds column i to :v i, and
// add() binds it to :v(i+1) because :v0 there is the code.
const QStringList kFieldColumns{"P_Name",           "P_NameShort",
                                "P_Unit",           "P_Type",
                                "P_Specifications", "P_Brand",
                                "P_Address",        "hjwz",
                                "P_Import",         "P_StopUse",
                                "P_PurchasePrice1", "P_PurchasePrice2",
                                "P_PurchasePrice3", "P_TradePrice1",
                                "P_TradePrice2",    "P_TradePrice3",
                                "P_RetailPrice",    "P_MinimumPrice",
                                "P_P_Number",       "P_Weight",
                                "P_HandBook",       "P_BeginPage",
                                "P_EndPage",        "P_StockUp",
                                "P_StockDown",      "P_BZ"};

// Each helper reads a column by its name in the select, so it works with kListSelect's aliases.
// text gives a string, money a Currency, and whole a qint64 made by static_cast of the Quantity
// read.
QString text(const QSqlQuery& q, const char* field) {
    return q.value(QString::fromLatin1(field)).toString();
}
Currency money(const QSqlQuery& q, const char* field) {
    return Currency::fromVariant(q.value(QString::fromLatin1(field)));
}
qint64 whole(const QSqlQuery& q, const char* field) {
    return static_cast<qint64>(Quantity::fromVariant(q.value(QString::fromLatin1(field))));
}

} // namespace

QString AutoID(const QSqlDatabase& db, int autoPartID) {
    // With automatic numbering off, an empty code is returned without querying the database.
    if (autoPartID == 0) return {};
    try {
        // glob '[0-9]*' keeps codes that start with a digit, and SQLite's cast reads their leading
        // digits, so "123A" counts as 123 and "A12" counts as 0.
        const QVariant v = Sql::scalar(
            db,
            QStringLiteral("select max(case when P_ID glob '[0-9]*' then cast(P_ID as integer) else 0 end) "
                           "from PartBasic"));
        const qint64 greatest = v.isNull() ? 0 : v.toLongLong();
        // A code too long to count up from proposes nothing rather than a wrong number.
        if (greatest >= std::numeric_limits<qint64>::max()) return {};
        // The result is padded to five digits: a greatest code of 99 gives "00100", and 123455
        // gives "123456".
        return QStringLiteral("%1").arg(std::max<qint64>(greatest, 0) + 1, 5, 10, QLatin1Char('0'));
    } catch (const DbError&) {
        return {};
    }
}

// Checks run in a fixed order and only the first failure is returned, pointing at its control. A
// code, name or model made only of spaces counts as empty.
Check checkFields(const PartRecord& part, const std::optional<OpeningStock>& opening) {
    if (part.P_ID.trimmed().isEmpty())
        return Refusal{QStringLiteral("配件编码不能为空，请重新输入！"), QStringLiteral("AdvEdit1")};
    if (part.P_Name.trimmed().isEmpty())
        return Refusal{QStringLiteral("配件名称不能为空，请重新输入！"), QStringLiteral("AdvEdit2")};
    if (part.P_Specifications.trimmed().isEmpty())
        return Refusal{QStringLiteral("适用车型不能为空，请重新输入！"), QStringLiteral("AdvEditBtn1")};
    // Prices and the opening stock are never below 0.
    struct PriceField {
        Currency value;
        const char* control;
        const char* label;
    };
    // Prices are scanned in this order, so when two prices are negative the refusal names the
    // earlier one, for example 批发价格1 before 零售价格.
    const PriceField prices[] = {
        {part.P_PurchasePrice[0], "AdvEdit4", "计划进价1"},
        {part.P_PurchasePrice[1], "AdvEdit5", "计划进价2"},
        {part.P_PurchasePrice[2], "AdvEdit6", "计划进价3"},
        {part.P_TradePrice[0], "AdvEdit7", "批发价格1"},
        {part.P_TradePrice[1], "AdvEdit8", "批发价格2"},
        {part.P_TradePrice[2], "AdvEdit9", "批发价格3"},
        {part.P_RetailPrice, "AdvEdit10", "零售价格"},
        {part.P_MinimumPrice, "AdvEdit11", "最低售价"},
    };
    for (const PriceField& f : prices)
        if (f.value.isNegative())
            return Refusal{NumberEntry::refusal(QString::fromUtf8(f.label), NumberEntry::Problem::Negative),
                           QString::fromLatin1(f.control)};
    // The opening checks apply only when an opening is given, and cost is checked before quantity.
    if (opening && opening->cost.isNegative())
        return Refusal{NumberEntry::refusal(QStringLiteral("成本单价"), NumberEntry::Problem::Negative),
                       QStringLiteral("AdvEdit20")};
    if (opening && opening->quantity < 0)
        return Refusal{NumberEntry::refusal(QStringLiteral("期初库存"), NumberEntry::Problem::Negative),
                       QStringLiteral("AdvEdit19")};
    // A warehouse is needed only for a nonzero quantity. A quantity of 0 with no warehouse passes,
    // and add() books nothing for it.
    if (opening && opening->quantity != 0 && opening->warehouse.isEmpty())
        return Refusal{QStringLiteral("请选择期初建账的商品存放的仓库！"), QStringLiteral("AdvComboBox2")};
    return std::nullopt;
}

bool codeExists(const QSqlDatabase& db, const QString& code) {
    // The code is trimmed here, so " 001" finds "001".
    return Sql::scalar(db, QStringLiteral("select count(*) from PartBasic where P_ID=:v0"), {code.trimmed()})
               .toInt() > 0;
}

// Sorting by rowid with limit 1 reads the lowest-rowid record of the code, and no row gives
// nullopt. P_NameShort is selected but not copied, because add() and modify() rebuild it from the
// name.
std::optional<PartRecord> load(const QSqlDatabase& db, const QString& code) {
    // The code's first record, the one modify() writes.
    QSqlQuery q = Sql::exec(
        db, kListSelect + QStringLiteral(" where PartBasic.P_ID=:v0 order by PartBasic.rowid limit 1"),
        {code});
    if (!Sql::next(q)) return std::nullopt;
    PartRecord p;
    p.P_ID = text(q, "P_ID");
    p.P_Name = text(q, "P_Name");
    p.P_Unit = text(q, "P_Unit");
    p.P_Type = text(q, "P_Type");
    p.P_Specifications = text(q, "P_Specifications");
    p.P_Brand = text(q, "P_Brand");
    p.P_Address = text(q, "P_Address");
    p.hjwz = text(q, "hjwz");
    // Any nonzero stored flag reads as true.
    p.P_Import = q.value(QStringLiteral("P_Import")).toInt() != 0;
    p.P_StopUse = q.value(QStringLiteral("P_StopUse")).toInt() != 0;
    p.P_PurchasePrice = {money(q, "P_PurchasePrice1"), money(q, "P_PurchasePrice2"),
                         money(q, "P_PurchasePrice3")};
    p.P_TradePrice = {money(q, "P_TradePrice1"), money(q, "P_TradePrice2"), money(q, "P_TradePrice3")};
    p.P_RetailPrice = money(q, "P_RetailPrice");
    p.P_MinimumPrice = money(q, "P_MinimumPrice");
    // Whole-number fields go through whole(), while weight and the stock limits keep their
    // fraction.
    p.P_P_Number = whole(q, "P_P_Number");
    p.P_Weight = Quantity::fromVariant(q.value(QStringLiteral("P_Weight")));
    p.P_HandBook = text(q, "P_HandBook");
    p.P_BeginPage = whole(q, "P_BeginPage");
    p.P_EndPage = whole(q, "P_EndPage");
    p.P_StockUp = Quantity::fromVariant(q.value(QStringLiteral("P_StockUp")));
    p.P_StockDown = Quantity::fromVariant(q.value(QStringLiteral("P_StockDown")));
    p.P_BZ = text(q, "P_BZ");
    p.cx = text(q, "cx");
    return p;
}

Check add(TDM& dm, const PartRecord& part, const std::optional<OpeningStock>& opening,
          const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    // The code is trimmed once, so the existence check, the insert and the opening movement all
    // use the same code.
    const QString code = part.P_ID.trimmed();
    // The duplicate check runs in the same transaction as the insert, and a refusal returns before
    // commit().
    Transaction t(db);
    if (codeExists(db, code))
        return Refusal{QStringLiteral("该配件编码已经存在，请重新输入！"), QStringLiteral("AdvEdit1")};

    QStringList placeholders;
    // Using <= gives 27 placeholders: :v0 for the code and :v1 to :v26 for the 26 field columns,
    // matching the values below.
    for (int i = 0; i <= kFieldColumns.size(); ++i)
        placeholders << QStringLiteral(":v%1").arg(i);
    QVariantList values{code};
    values += fieldValues(part);
    Sql::exec(db,
              QStringLiteral("insert into PartBasic(P_ID,%1) values(%2)")
                  .arg(kFieldColumns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
              values);

    // An opening with quantity 0 writes no Stock row or movement, even when a cost or a warehouse
    // is filled in.
    if (opening && opening->quantity != 0)
        StockLedger::OpeningBook(db).add(openingOf(dm, code, *opening, moment));
    ChangeHub::announce(db, Change::Parts);
    t.commit();
    return std::nullopt;
}

StockLedger::Opening openingOf(TDM& dm, const QString& code, const OpeningStock& opening,
                               const QDateTime& moment) {
    // Inside the writer's transaction: the operator's name as on file now.
    return {code, opening.warehouse, opening.quantity, opening.cost, moment, dm.currentOperatorName()};
}

bool modify(const QSqlDatabase& db, const PartRecord& part) {
    // For 26 columns this builds P_Name=:v0 through P_BZ=:v25, and the trimmed code is appended as
    // :v26, the value SameCode::firstOf() tests.
    QStringList sets;
    for (int i = 0; i < kFieldColumns.size(); ++i)
        sets << QStringLiteral("%1=:v%2").arg(kFieldColumns[i]).arg(i);
    QVariantList values = fieldValues(part);
    values << part.P_ID.trimmed();
    // One statement: it needs no transaction of its own. It writes the
    // code's first record, the one every list shows.
    const bool changed =
        Sql::execCount(db,
                       QStringLiteral("update PartBasic set %1 where ").arg(sets.join(QLatin1Char(','))) +
                           SameCode::firstOf(QStringLiteral("PartBasic"), QStringLiteral("P_ID"),
                                             QStringLiteral(":v%1").arg(kFieldColumns.size())),
                       values) > 0;
    // A change is announced only when a row was updated. Prices is included because the record
    // holds the price columns.
    if (changed) ChangeHub::announce(db, Change::Parts | Change::Prices);
    return changed;
}

int otherMovements(const QSqlDatabase& db, const QString& code) {
    // Counts movements across every warehouse, leaving out those whose Zt equals smkOpening.
    return Sql::scalar(db, QStringLiteral("select count(*) from StockChange where P_ID=:v0 and Zt<>:v1"),
                       {code, int(smkOpening)})
        .toInt();
}

namespace {

SameCode::Standing standingOf(const QSqlDatabase& db, qint64 row) {
    return SameCode::standing(db, QStringLiteral("PartBasic"), QStringLiteral("P_ID"), row);
}

// Rows that name the part by its code alone: its Stock rows, its opening
// movements, the customers' last prices of it.
bool codeHasRows(const QSqlDatabase& db, const QString& code) {
    // One bound :v0 serves all four subqueries, and the result is a single 0 or 1 read as bool.
    // khxsje and khxsthje name the code in P_id.
    return Sql::scalar(
               db,
               QStringLiteral("select exists(select 1 from Stock where P_ID=:v0) or exists(select 1 "
                              "from StockChange where P_ID=:v0 and Zt=:v1) or exists(select 1 from "
                              "khxsje where P_id=:v0) or exists(select 1 from khxsthje where P_id=:v0)"),
               {code, int(smkOpening)})
        .toBool();
}

Check removalRefusal(const QSqlDatabase& db, const SameCode::Standing& part) {
    // Another record of a repeated code owns none of the code's rows.
    if (!part.onFile || !part.first) return std::nullopt;
    // Movements block deletion first, before the repeated-code test.
    if (otherMovements(db, part.code) > 0) return Refusal{QStringLiteral("该配件已经发生过业务，不能删除！")};
    // For a repeated code, the first record may go only when no row keyed by the code remains to
    // be confused with the other record's rows.
    if (part.repeated && codeHasRows(db, part.code))
        return Refusal{SameCode::repeatedText(QStringLiteral("配件编码"), part.code)};
    return std::nullopt;
}

} // namespace

Check checkRemove(const QSqlDatabase& db, qint64 row) {
    // Reads the standing by rowid alone, without the comparison of stored fields that remove()
    // makes.
    return removalRefusal(db, standingOf(db, row));
}

Check remove(const QSqlDatabase& db, const SameCode::Chosen& chosen) {
    // The standing is read and the checks are repeated inside the transaction, so the delete acts
    // on what was checked.
    Transaction t(db);
    // Compares the chosen row's stored fields over kFieldColumns, with P_Name as the name, to tell
    // whether the row still holds the part that was chosen.
    const SameCode::Standing part =
        SameCode::standing(db, QStringLiteral("PartBasic"), QStringLiteral("P_ID"), QStringLiteral("P_Name"),
                           chosen, kFieldColumns);
    if (!part.onFile) return Refusal{SameCode::changedText()};
    if (Check refused = removalRefusal(db, part)) return refused;
    // Deletes by rowid, so only the chosen record goes even when another record shares the code.
    Sql::exec(db, QStringLiteral("delete from PartBasic where rowid=:v0"), {chosen.row});
    // Rows keyed by the code are removed only when no other record keeps the code; otherwise they
    // stay with the record that still holds it.
    if (!part.repeated) {
        StockLedger::removePart(db, part.code);
        // A new part given this code later must not inherit the old prices.
        Sql::exec(db, QStringLiteral("delete from khxsje where P_id=:v0"), {part.code});
        Sql::exec(db, QStringLiteral("delete from khxsthje where P_id=:v0"), {part.code});
    }
    ChangeHub::announce(db, Change::Parts | Change::Prices);
    t.commit();
    return std::nullopt;
}

const QStringList& listColumns() {
    // Holds the same names in the same order as kListSelect's select list, 29 in all, ending with
    // cx and RowKey.
    static const QStringList columns{"P_ID",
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
                                     "P_P_Number",
                                     "P_Weight",
                                     "P_HandBook",
                                     "P_BeginPage",
                                     "P_EndPage",
                                     "P_StockUp",
                                     "P_StockDown",
                                     "P_BZ",
                                     "P_StopUse",
                                     "cx",
                                     "RowKey"};
    return columns;
}

namespace {
// Leaves out disabled parts unless they are asked for; `conditions` are the
// statement's other tests, joined by "and".
Statement withConditions(QStringList conditions, QVariantList params, bool showDisabled) {
    // Written as a constant, not bound: the engine then reads the parts in
    // code order along their index for a place far down the list (with a
    // bound value it sorted every part first).
    if (!showDisabled) conditions << QStringLiteral("PartBasic.P_StopUse=0");
    // For example, a search with disabled parts hidden gives kListSelect plus " where (… like …)
    // and PartBasic.P_StopUse=0". With no conditions, no where clause is added.
    Statement s{kListSelect, params};
    if (!conditions.isEmpty()) s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return s;
}
} // namespace

ListShape listShape() {
    // Two parts of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    ListShape s = ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("P_ID")});
    // Sorting on the P_Name column orders rows by P_NameShort, then by P_Name for equal short
    // codes.
    s.sortFields = {{QStringLiteral("P_Name"), {QStringLiteral("P_NameShort"), QStringLiteral("P_Name")}}};
    return s;
}

Statement searchStatement(const QString& text, bool showDisabled) {
    // No text finds every part (each has a code): no test, so that the count
    // is read from an index instead of every part's row.
    if (text.isEmpty()) return withConditions({}, {}, showDisabled);
    // The text is used untrimmed, and the same pattern is bound to :v0, :v1 and :v2.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    // The three tests are grouped, so that the disabled filter holds for all.
    return withConditions({QStringLiteral("(PartBasic.P_ID like :v0 or PartBasic.P_Name like :v1 or "
                                          "PartBasic.P_NameShort like :v2)")},
                          {pattern, pattern, pattern}, showDisabled);
}

Statement classStatement(const CategoryNode& node, bool showDisabled) {
    // The top node lists every part, with no class test at all.
    if (node.data.Child_Num == QLatin1String(kRootNodeCode)) return withConditions({}, {}, showDisabled);
    // classFilterInList supplies the in-list text and the values bound to it, which become the
    // statement's parameters.
    const SqlInList in = classFilterInList(node);
    return withConditions({QStringLiteral("PartBasic.P_Specifications in ") + in.sql}, in.values,
                          showDisabled);
}

std::vector<StockLine> stockDetail(const QSqlDatabase& db, const QString& code) {
    // Returns one line for each Stock row of the code, in no set order since the query has no
    // order by.
    std::vector<StockLine> lines;
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select id,W_Name,P_ID,Part_SL,Part_CB from Stock where P_ID=:v0"), {code});
    while (Sql::next(q)) {
        StockLine l;
        // Columns are read by position in the select: id, W_Name, P_ID, Part_SL, Part_CB.
        l.id = q.value(0).toInt();
        l.W_Name = q.value(1).toString();
        l.P_ID = q.value(2).toString();
        l.Part_SL = Quantity::fromVariant(q.value(3));
        l.Part_CB = Currency::fromVariant(q.value(4));
        // The total is computed here as cost × quantity rather than read from the database; for
        // example, a cost of 2.5 and a quantity of 4 give 10.
        l.Part_ZJE = l.Part_CB * l.Part_SL;
        lines.push_back(l);
    }
    return lines;
}

} // namespace PartCatalog
