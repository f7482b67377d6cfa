/*
 * Drives the spreadsheet imports of parts and customers from sheet to stored rows. Most tests
 * write a workbook into a temporary directory, open it with Workbook::open, map its header row to
 * the import's fields through a SheetImport::Mapping, and run PartImport::run or
 * CustomerImport::run. They then check the report lines, the counts and the stored rows. The
 * fixture puts the warehouse 总库 on file, because the part runs book opening stock there, and it
 * supplies one fixed moment so that document ids and times compare exactly. Most tests end with
 * LedgerInvariants::hold; one drives SheetImport::run directly with a RowWriter to see where the
 * shared row loop stops.
 */
#include "customerimport.h"
#include "ledgerinvariants.h"
#include "numbercells.h"
#include "partimport.h"
#include "pinyin.h"
#include "sql.h"
#include "storageerror.h"
#include "testsupport.h"
#include "workbook.h"
#include "workbookfixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Row = std::vector<QVariant>;
// Wraps a UTF-8 literal as a string QVariant, so the cell is written as text rather than as a
// number.
QVariant S(const char* text) {
    return QString::fromUtf8(text);
}
// Dereferences the parse result, so it may only be given text that parses as a Currency.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

class ImportTest : public ::testing::Test {
protected:
    // The warehouse the imports book their opening stock in, on file.
    ImportTest() { Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','总库')"); }
    QSqlDatabase db() { return set.db(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params);
    }
    // Each call writes a new file named after the running counter, so several books in one test
    // never overwrite each other. A failed write is reported through EXPECT, and the file is then
    // opened anyway.
    Workbook book(const std::vector<Row>& rows) {
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++books));
        EXPECT_TRUE(writeWorkbook(path, rows));
        return Workbook::open(path);
    }
    // The digits of this moment make up the StockChange id and the SK numbers checked below.
    const QDateTime moment{QDate(2024, 5, 6), QTime(7, 8, 9)};
    TestAccountSet set;
    QTemporaryDir dir;
    int books = 0;
};

// The 19 captions in import field order: index 0 is the part code and index 18 the average cost.
const Row partHeaders{S("配件编码"),  S("配件名称"),  S("单位"),      S("适用车型"),  S("规格"),
                      S("品牌"),      S("是否进口"),  S("计划进价1"), S("计划进价2"), S("计划进价3"),
                      S("批发价格1"), S("批发价格2"), S("批发价格3"), S("零售价格"),  S("最低售价"),
                      S("产地"),      S("备注"),      S("库存数量"),  S("成本均价")};

} // namespace

TEST_F(ImportTest, PartHeadersThatEqualTheCaptionsAreMappedAutomatically) {
    SheetImport::Mapping m = PartImport::newMapping();
    Row shuffled = partHeaders;
    // Swaps the code and cost captions. Columns are counted from 1, so Code is found in column 19
    // and StockCost in column 1. Choice 0 is 无, meaning no column.
    std::swap(shuffled[0], shuffled[18]);
    m.setHeaders(book({shuffled}).headers(SheetImport::MaxHeaderColumns));
    EXPECT_EQ(m.choices().first(), "无");
    EXPECT_EQ(m.column(PartImport::Code), 19);
    EXPECT_EQ(m.column(PartImport::StockCost), 1);
    for (int f = 0; f < PartImport::FieldCount; ++f)
        EXPECT_TRUE(m.isMapped(f)) << f;
    EXPECT_EQ(m.shownChoice(PartImport::Name), "配件名称");

    // Headers that match no caption leave every field unmapped.
    m.setHeaders({"编码", "名称"});
    for (int f = 0; f < PartImport::FieldCount; ++f)
        EXPECT_FALSE(m.isMapped(f)) << f;
    EXPECT_EQ(PartImport::checkStart(m, {})->text, "请选配件编码对应字段！");
    // choose takes a header number, with 0 meaning none. Once a stock quantity is mapped, the
    // start is refused until a warehouse is given, and the refusal names the AdvComboBox2 field.
    m.choose(PartImport::Code, 1);
    m.choose(PartImport::StockQty, 2);
    const auto refusal = PartImport::checkStart(m, {});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "导入的配件有库存数量，请选择存放仓库！");
    EXPECT_EQ(refusal->field, "AdvComboBox2");
    EXPECT_FALSE(PartImport::checkStart(m, "总库"));
    // Unmapping the quantity lifts the need for a warehouse.
    m.choose(PartImport::StockQty, 0);
    EXPECT_FALSE(PartImport::checkStart(m, {}));
}

TEST_F(ImportTest, PartsRowByRowWithTheirOpeningStock) {
    // The node 00000007 is named after the model 捷达, so parts for that model are filed under it.
    // OLD1 is already on file, so the sheet's old1 is a duplicate.
    Sql::exec(db(),
              "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000007','捷达')");
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name) values('OLD1','旧配件')");
    // Fills the columns at the positions partHeaders gives them; the unit is always 个.
    auto row = [](QVariant code, QVariant name, QVariant model, QVariant imported, QVariant retail,
                  QVariant qty, QVariant cost) {
        Row r(19);
        r[0] = code, r[1] = name, r[3] = model, r[6] = imported, r[13] = retail, r[17] = qty, r[18] = cost;
        r[2] = S("个");
        return r;
    };
    // Sheet rows count from 1 with the headers, so the data sit in rows 2 to 9. Row 8 has no code,
    // so the import stops there and 1005 in row 9 is never read. old1 is refused as a duplicate of
    // OLD1 regardless of case. The numeric cell 1001 is read as the code "1001", so the later text
    // "1001" is a duplicate within the sheet.
    const Workbook sheet = book({
        partHeaders,
        row(1001, S("刹车片"), S("捷达"), S("是"), 12.5, 10, 3.25),
        row(S("1002"), S("机油"), S("桑塔纳"), S("否"), S("1,234.5"), {}, {}),
        row(S("old1"), S("重复旧码"), {}, {}, {}, {}, {}),
        row(S("1001"), S("表内重复"), {}, {}, {}, {}, {}),
        row(S("1003"), S("零库存"), {}, 1, S(" 7 "), 0, {}),
        row(S("1004"), S("小数"), {}, S("Y"), {}, 2.5, 4),
        row({}, S("空编码"), {}, {}, {}, {}, {}),
        row(S("1005"), S("空编码之后"), {}, {}, {}, 1, 1),
    });
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(SheetImport::MaxHeaderColumns));
    // The arguments after the mapping are the warehouse name, no progress callback, and the fixed
    // moment.
    const SheetImport::Outcome out = PartImport::run(set.dm(), sheet, m, "总库", {}, moment);

    EXPECT_EQ(
        out.lines,
        QStringList({"导入商品：刹车片成功", "导入商品：机油成功",
                     "导入商品：重复旧码失败，失败原因：该配件编码已经存在",
                     "导入商品：表内重复失败，失败原因：该配件编码已经存在", "导入商品：零库存成功",
                     "导入商品：小数成功",
                     "导入结束：成功 4 行，失败 2 行。第 8 行配件编码为空，导入在此停止，其后的行未读取。"}));
    EXPECT_EQ(out.succeeded, 4);
    EXPECT_EQ(out.failed, 2);
    // OLD1 plus the four accepted rows.
    EXPECT_EQ(value("select count(*) from PartBasic").toInt(), 5);
    EXPECT_EQ(value("select P_Name from PartBasic where P_ID='1001'").toString(), "刹车片");
    EXPECT_EQ(
        value("select P_NameShort||'|'||P_Unit||'|'||P_Specifications||'|'||P_Import||'|'||P_RetailPrice "
              "from PartBasic where P_ID='1001'")
            .toString(),
        pinyinShortCode("刹车片") + "|个|00000007|1|12.5");
    // Unknown model: the top node; thousands separated by commas are read.
    EXPECT_EQ(
        value("select P_Specifications||'|'||P_Import||'|'||P_RetailPrice from PartBasic where P_ID='1002'")
            .toString(),
        "00000001|0|1234.5");
    // Only 是 sets the import flag: the number 1 and "Y" both store 0. The retail text " 7 " is
    // trimmed and read as 7.
    EXPECT_EQ(value("select P_Import||'|'||P_RetailPrice from PartBasic where P_ID='1003'").toString(),
              "0|7.0");
    EXPECT_EQ(value("select P_Import from PartBasic where P_ID='1004'").toInt(), 0);
    EXPECT_EQ(value("select P_Name from PartBasic where P_ID='OLD1'").toString(), "旧配件");
    EXPECT_FALSE(value("select 1 from PartBasic where P_ID='1005'").isValid());

    // Stock: an empty quantity books nothing; 0 and decimals are booked.
    QSqlQuery q = Sql::exec(db(), "select P_ID,Part_SL,Part_CB,Begin_SL,W_Name from Stock order by P_ID");
    QStringList stock;
    while (Sql::next(q))
        stock << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString()}
                     .join('|');
    EXPECT_EQ(stock, QStringList({"1001|10|3.25|10|总库", "1003|0|0|0|总库", "1004|2.5|4|2.5|总库"}));
    // The opening movement's id is the moment's digits. U_Name admin comes from the test account,
    // and KC_sl repeats the quantity booked.
    EXPECT_EQ(
        value("select "
              "id||'|'||Zt||'|'||Ztsm||'|'||Dj||'|'||Sl||'|'||Cb||'|'||Date_Time||'|'||U_Name||'|'||KC_sl "
              "from StockChange where P_ID='1001'")
            .toString(),
        "20240506070809|1|期初建账|3.25|10.0|3.25|2024-05-06 07:08:09|admin|10.0");
    // One movement for each of the three stock rows.
    EXPECT_EQ(value("select count(*) from StockChange").toInt(), 3);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Numbers are read with or without thousands separators; a number cell that
// cannot be read refuses its row, naming the column and the text, and the
// row leaves nothing behind; the import stops at a blank row and its last
// line counts the rows imported and refused.
TEST_F(ImportTest, APartRowWhoseNumberCannotBeReadIsRefusedNamingItsColumn) {
    // A1 carries separators in every number, and " 2,000 " is trimmed as well. "1,23" puts its
    // comma in the wrong place and is refused. A6's exponent text reads as 0.0025, and its empty
    // retail cell stores 0. The empty row 8 stops the import, so A7 is never read.
    const Workbook sheet = book({
        {S("配件编码"), S("配件名称"), S("计划进价1"), S("零售价格"), S("库存数量"), S("成本均价")},
        {S("A1"), S("千位"), S("1,234.5"), S(" 2,000 "), S("1,200"), S("3.5")},
        {S("A2"), S("字母价"), S("abc"), 5, 1, 1},
        {S("A3"), S("汉字数量"), 1, 2, S("十"), 1},
        {S("A4"), S("错位逗号"), 1, S("1,23"), 1, 1},
        {S("A5"), S("成本"), 1, 2, 3, S("三元")},
        {S("A6"), S("指数"), S("2.5e-3"), {}, {}, {}},
        {{}, {}, {}, {}, {}, {}},
        {S("A7"), S("空行之后"), 1, 1, 1, 1},
    });
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome out = PartImport::run(set.dm(), sheet, m, "总库", {}, moment);
    EXPECT_EQ(
        out.lines,
        QStringList({"导入商品：千位成功", "导入商品：字母价失败，失败原因：计划进价1不是数字：abc",
                     "导入商品：汉字数量失败，失败原因：库存数量不是数字：十",
                     "导入商品：错位逗号失败，失败原因：零售价格不是数字：1,23",
                     "导入商品：成本失败，失败原因：成本均价不是数字：三元", "导入商品：指数成功",
                     "导入结束：成功 2 行，失败 4 行。第 8 行配件编码为空，导入在此停止，其后的行未读取。"}));
    EXPECT_EQ(out.succeeded, 2);
    EXPECT_EQ(out.failed, 4);
    EXPECT_EQ(value("select group_concat(P_ID) from (select P_ID from PartBasic order by P_ID)").toString(),
              "A1,A6");
    EXPECT_EQ(value("select P_PurchasePrice1||'|'||P_RetailPrice from PartBasic where P_ID='A1'").toString(),
              "1234.5|2000.0");
    EXPECT_EQ(value("select Part_SL||'|'||Part_CB from Stock where P_ID='A1'").toString(), "1200.0|3.5");
    EXPECT_EQ(value("select P_PurchasePrice1||'|'||P_RetailPrice from PartBasic where P_ID='A6'").toString(),
              "0.0025|0.0");
    // A6 leaves its quantity empty, so only A1 books stock.
    EXPECT_EQ(value("select count(*) from Stock").toInt(), 1) << "an empty quantity books no stock";
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A number beyond any amount in a money column (a price of the part import,
// a customer's opening amount), typed or written by the sheet with an
// exponent, is refused as out of range and quoted as the sheet shows it.
TEST_F(ImportTest, AnAmountBeyondTheRangeIsRefusedAsSuchQuotedAsTheSheetShowsIt) {
    // Numeric cells are quoted in the form the sheet shows them, with a capital E and a signed
    // exponent; text cells are quoted trimmed.
    const struct {
        QVariant cell;
        const char* quoted;
    } cells[] = {
        {1.5e15, "1.5E+15"},
        {1e20, "1E+20"},
        {S("1.5E+15"), "1.5E+15"},
        {S(" 1e+20 "), "1e+20"},
    };
    std::vector<Row> parts{{S("配件编码"), S("配件名称"), S("计划进价1")}};
    std::vector<Row> customers{{S("客户编号"), S("客户名称"), S("期初金额")}};
    // The same cell goes into the part's purchase price and the customer's opening amount, under
    // codes R0–R3 and K0–K3.
    for (size_t i = 0; i < std::size(cells); ++i) {
        parts.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("大数%1").arg(i), cells[i].cell});
        customers.push_back({QStringLiteral("K%1").arg(i), QStringLiteral("大数%1").arg(i), cells[i].cell});
    }
    const Workbook partSheet = book(parts);
    SheetImport::Mapping pm = PartImport::newMapping();
    pm.setHeaders(partSheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome partsOut = PartImport::run(set.dm(), partSheet, pm, "总库", {}, moment);
    const Workbook customerSheet = book(customers);
    SheetImport::Mapping cm = CustomerImport::newMapping();
    cm.setHeaders(customerSheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome customersOut = CustomerImport::run(set.dm(), customerSheet, cm, {}, moment);
    // One line for each row plus the closing line.
    ASSERT_EQ(partsOut.lines.size(), qsizetype(std::size(cells) + 1));
    ASSERT_EQ(customersOut.lines.size(), qsizetype(std::size(cells) + 1));
    for (size_t i = 0; i < std::size(cells); ++i) {
        const QString quoted = QString::fromUtf8(cells[i].quoted);
        SCOPED_TRACE(quoted.toStdString());
        EXPECT_EQ(partsOut.lines[qsizetype(i)],
                  QStringLiteral("导入商品：大数%1失败，失败原因：计划进价1：").arg(i) + quoted +
                      "，金额超出范围！");
        EXPECT_EQ(customersOut.lines[qsizetype(i)],
                  QStringLiteral("导入客户：大数%1失败，失败原因：期初金额：").arg(i) + quoted +
                      "，金额超出范围！");
    }
    // None of the refused rows left a part or a customer.
    EXPECT_EQ(value("select count(*) from PartBasic where P_ID like 'R%'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from CustomerBasic where C_id like 'K%'").toInt(), 0);
}

// Every number cell of the table, as a price, an opening quantity and its
// cost: read alike, or the row refused naming the first column it fills.
TEST_F(ImportTest, APartRowReadsEveryNumberCellAlike) {
    std::vector<Row> rows{{S("配件编码"), S("配件名称"), S("零售价格"), S("库存数量"), S("成本均价")}};
    // Each number cell from numberCells fills the retail price, the quantity and the cost alike. A
    // refused cell is therefore reported against 零售价格, the first of the three columns.
    const auto& cells = numberCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const QVariant name = QString::fromLatin1(cells[i].label);
        rows.push_back({QStringLiteral("N%1").arg(i), name, cells[i].cell, cells[i].cell, cells[i].cell});
    }
    const Workbook sheet = book(rows);
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome out = PartImport::run(set.dm(), sheet, m, "总库", {}, moment);
    ASSERT_EQ(out.lines.size(), qsizetype(cells.size() + 1));
    for (size_t i = 0; i < cells.size(); ++i) {
        const NumberCell& c = cells[i];
        SCOPED_TRACE(c.label);
        const QString code = QStringLiteral("N%1").arg(i);
        const QString subject = QStringLiteral("导入商品：") + QString::fromLatin1(c.label);
        if (c.refused) {
            EXPECT_EQ(out.lines[qsizetype(i)], subject + "失败，失败原因：" + c.refusal("零售价格"));
            EXPECT_FALSE(value("select 1 from PartBasic where P_ID=:v0", {code}).isValid());
            EXPECT_FALSE(value("select 1 from Stock where P_ID=:v0", {code}).isValid());
            continue;
        }
        EXPECT_EQ(out.lines[qsizetype(i)], subject + "成功");
        // c.value is null for a cell that should read as empty; Currency{} stands for that empty
        // reading, and an empty cell books no stock.
        const Currency expected = c.value ? C(c.value) : Currency{};
        EXPECT_EQ(value("select P_RetailPrice from PartBasic where P_ID=:v0", {code}).toDouble(),
                  expected.toDouble());
        if (!c.value) {
            EXPECT_FALSE(value("select 1 from Stock where P_ID=:v0", {code}).isValid()) << "no stock booked";
            continue;
        }
        // The quantity and cost are read from the same cell, so both must equal the value parsed
        // from c.value.
        EXPECT_EQ(value("select Part_SL from Stock where P_ID=:v0", {code}).toDouble(), expected.toDouble());
        EXPECT_EQ(value("select Part_CB from Stock where P_ID=:v0", {code}).toDouble(), expected.toDouble());
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A number the sheet writes with an exponent is judged as its value written
// out: the row fares as the same row with the written-out text, refused by
// the name of the field whose decimals it exceeds, never read as 0.
TEST_F(ImportTest, AnExponentFormFaresAsItsWrittenOutForm) {
    const struct {
        const char* exponent;
        const char* written;
        const char* refusal; // what the written-out row is refused with, or nullptr
    } cases[] = {
        {"2.5e-7", "0.00000025", "库存数量小数位数太多"},
        {"1E-7", "0.0000001", "库存数量小数位数太多"},
        {"1.5e-5", "0.000015", nullptr},
        {"1.23456e2", "123.456", nullptr},
        {"12345e-4", "1.2345", nullptr},
        {"1E+05", "100000", nullptr},
        {"9.99e14", "999000000000000", "零售价格整数位数太多"},
    };
    std::vector<Row> rows{{S("配件编码"), S("配件名称"), S("零售价格"), S("库存数量"), S("成本均价")}};
    for (size_t i = 0; i < std::size(cases); ++i)
        for (const char* text : {cases[i].exponent, cases[i].written})
            rows.push_back({QStringLiteral("%1%2").arg(text == cases[i].exponent ? "E" : "W").arg(i), S(text),
                            S(text), S(text), S(text)});
    const Workbook sheet = book(rows);
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome out = PartImport::run(set.dm(), sheet, m, "总库", {}, moment);
    ASSERT_EQ(out.lines.size(), qsizetype(2 * std::size(cases) + 1));
    const auto stored = [&](const QString& code) {
        return value("select p.P_RetailPrice||'|'||s.Part_SL||'|'||s.Part_CB from PartBasic p "
                     "left join Stock s on s.P_ID=p.P_ID where p.P_ID=:v0",
                     {code});
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.exponent);
        const QString exponent = QString::fromUtf8(c.exponent), written = QString::fromUtf8(c.written);
        const QString writtenLine = out.lines[qsizetype(2 * i + 1)];
        // The name and the quoted cell both hold the row's text, so the exponent line must equal
        // the written-out line with that text swapped in.
        EXPECT_EQ(out.lines[qsizetype(2 * i)], QString(writtenLine).replace(written, exponent));
        if (c.refusal)
            EXPECT_EQ(writtenLine, "导入商品：" + written + "失败，失败原因：" +
                                       QString::fromUtf8(c.refusal) + "：" + written);
        else
            EXPECT_EQ(writtenLine, "导入商品：" + written + "成功");
        // The stored values must match, including the case where both rows were refused and
        // neither query finds a part.
        EXPECT_EQ(stored(QStringLiteral("E%1").arg(i)), stored(QStringLiteral("W%1").arg(i)));
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Where an import stops: at the first empty code (blanks count as empty),
// saying so when the sheet holds anything from that row on; silently at the
// sheet's end; at the last row it reads, saying so, on a longer sheet.
TEST_F(ImportTest, AnImportThatLeavesRowsUnreadSaysWhereItStopped) {
    struct Case {
        const char* label;
        // Each text is "column:text", which the loop below splits at the first colon.
        std::vector<std::pair<int, QString>> cells; // (row, column) → text; column 1 is the code
        int written;
        int stoppedAt;
        const char* note;
    };
    // Puts the code P<r> into column 1 of rows from through to.
    auto codes = [](int from, int to) {
        std::vector<std::pair<int, QString>> out;
        for (int r = from; r <= to; ++r)
            out.push_back({r, QStringLiteral("1:P%1").arg(r)});
        return out;
    };
    // Concatenates two cell lists.
    auto with = [](std::vector<std::pair<int, QString>> a, std::vector<std::pair<int, QString>> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Traced: rows 2–4 are all read, so stoppedAt is 0 and there is no note. An empty row 4 stops
    // the import after rows 2 and 3. A code of blanks in row 3 stops it after one row. Row 4
    // holding only a name still counts as something on that row, so the note appears. Rows 2 to
    // LastRow give LastRow − 1 writes and stop at LastRow + 1.
    const Case cases[] = {
        {"every row read", codes(2, 4), 3, 0, ""},
        {"rows after an empty one", with(codes(2, 3), codes(5, 9)), 2, 4,
         "第 4 行配件编码为空，导入在此停止，其后的行未读取"},
        {"a code of blanks", with(codes(2, 2), {{3, "1:   "}, {4, "1:P4"}}), 1, 3,
         "第 3 行配件编码为空，导入在此停止，其后的行未读取"},
        {"a last row without its code", with(codes(2, 3), {{4, "2:名称"}}), 2, 4,
         "第 4 行配件编码为空，导入在此停止，其后的行未读取"},
        {"rows beyond the last one read",
         with(codes(2, SheetImport::LastRow), codes(SheetImport::LastRow + 1, SheetImport::LastRow + 2)),
         SheetImport::LastRow - 1, SheetImport::LastRow + 1, "只读取到第 65535 行，其后的行未读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The sheet is built in memory with setCell; no file is written.
        Workbook sheet;
        for (const auto& [row, text] : c.cells)
            sheet.setCell(row, text.section(':', 0, 0).toInt(), text.section(':', 1));
        int written = 0;
        SheetImport::RowWriter writer;
        writer.name = [&](int row) { return sheet.cell(row, 1); };
        // Counts each row it is asked to write; returning nullopt reports the row as written.
        writer.write = [&](int) -> std::optional<QString> {
            ++written;
            return std::nullopt;
        };
        const SheetImport::Outcome out = SheetImport::run(db(), sheet, 1, "导入商品：", writer);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(out.succeeded, c.written);
        EXPECT_EQ(out.stoppedAt, c.stoppedAt);
        EXPECT_EQ(SheetImport::stopNote(out, "配件编码"), QString::fromUtf8(c.note));
    }
}

TEST_F(ImportTest, ACancelledPartImportKeepsTheRowsBeforeIt) {
    std::vector<Row> rows{{S("配件编码"), S("配件名称")}};
    for (int i = 1; i <= 5; ++i)
        rows.push_back({QString::number(i), QStringLiteral("配件%1").arg(i)});
    const Workbook sheet = book(rows);
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(50));
    std::vector<int> seen;
    // The callback receives each sheet row before that row is written. It returns false at row 4,
    // so rows 2 and 3 are kept and row 4 is never written, though it was seen.
    const auto out = PartImport::run(set.dm(), sheet, m, {}, [&](int row, int) {
        seen.push_back(row);
        return row < 4;
    });
    EXPECT_EQ(seen, std::vector<int>({2, 3, 4}));
    EXPECT_TRUE(out.cancelled);
    // A cancelled run adds 导入已取消 and a closing line without a stop note.
    EXPECT_EQ(out.lines, QStringList({"导入商品：配件1成功", "导入商品：配件2成功", "导入已取消",
                                      "导入结束：成功 2 行，失败 0 行。"}));
    EXPECT_EQ(value("select group_concat(P_ID) from PartBasic").toString(), "1,2");
}

TEST_F(ImportTest, CustomersWithOpeningRowsAndTheLogRow) {
    // A category 修理厂 is added with code 00000009, and K1 is put on file so that the sheet's k1
    // collides with it.
    Sql::exec(
        db(),
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000009','修理厂')");
    Sql::exec(db(), "insert into CustomerBasic(C_id,C_Name) values('K1','老客户')");
    // " C1 " is trimmed. The telephone cell is a number and must be stored without a decimal part.
    // C2's category 没有 is unknown, so it falls to the top node 00000001. C3's amount 不详 is
    // refused. k1 duplicates K1 regardless of case. The blank code in sheet row 6 stops the run,
    // so C9 is never read.
    const Workbook sheet = book({
        {S("客户编号"), S("客户名称"), S("客户类型"), S("联系人"), S("联系电话"), S("联系地址"), S("备注"),
         S("期初金额"), S("业务员")},
        {S(" C1 "), S("汽车修理厂"), S("修理厂"), S("张三"), 13800138000.0, S("北京"), S("备"), -120.5,
         S("李四")},
        {S("C2"), S("无类型"), S("没有"), {}, {}, {}, {}, 0, {}},
        {S("C3"), S("无金额"), {}, {}, {}, {}, {}, S("不详"), {}},
        {S("k1"), S("重号"), {}, {}, {}, {}, {}, 5, {}},
        {S("  "), S("空号"), {}, {}, {}, {}, {}, {}, {}},
        {S("C9"), S("之后"), {}, {}, {}, {}, {}, {}, {}},
    });
    SheetImport::Mapping m = CustomerImport::newMapping();
    m.setHeaders(sheet.headers(50));
    for (int f = 0; f < CustomerImport::FieldCount; ++f)
        EXPECT_TRUE(m.isMapped(f)) << f;
    const auto out = CustomerImport::run(set.dm(), sheet, m, {}, moment);
    EXPECT_EQ(
        out.lines,
        QStringList(
            {"导入客户：汽车修理厂成功", "导入客户：无类型成功",
             "导入客户：无金额失败，失败原因：期初金额不是数字：不详",
             "导入客户：重号失败，失败原因：该客户编号已经存在",
             "导入客户完成；导入成功2个，导入失败2个；第 6 行客户编号为空，导入在此停止，其后的行未读取"}));
    // The opening amount sets both C_Money and Customer_Qcje. xszk is 1.0, and the salesperson
    // column fills C_Personnel_Name.
    EXPECT_EQ(
        value("select "
              "C_Name||'|'||C_NameShort||'|'||C_Type||'|'||C_Tel||'|'||C_Money||'|'||Customer_Qcje||'|'||"
              "xszk||'|'||C_Personnel_Name from CustomerBasic where C_id='C1'")
            .toString(),
        "汽车修理厂|QCXLC|00000009|13800138000|-120.5|-120.5|1.0|李四");
    EXPECT_EQ(value("select C_Type||'|'||C_Money from CustomerBasic where C_id='C2'").toString(),
              "00000001|0.0");
    // The opening PJ_CK row's id is SK, the moment's digits, then the sheet row; C1 sits in row 2,
    // hence the final 2.
    EXPECT_EQ(value("select id||'|'||YS_je||'|'||SS_je||'|'||bz||'|'||dj_zt||'|'||sm||'|'||U_Name from PJ_CK "
                    "where C_id='C1'")
                  .toString(),
              "SK202405060708092|-120.5|0.0|期初建账(导入)|3|期初建账|admin");
    EXPECT_EQ(value("select count(*) from PJ_CK where C_id in ('C2','C3','K1','k1')").toInt(), 0)
        << "an opening of 0 books no opening row for a new customer";
    EXPECT_FALSE(value("select 1 from CustomerBasic where C_id='C9'").isValid());
    EXPECT_FALSE(value("select 1 from CustomerBasic where C_id='C3'").isValid())
        << "an opening amount that cannot be read refuses its row";
    // The log row carries the same counts and stop note as the closing line.
    EXPECT_EQ(value("select Content from UseLog order by rowid desc limit 1").toString(),
              "导入客户；导入成功2个，导入失败2个；第 6 行客户编号为空，导入在此停止，其后的行未读取");
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    m.setHeaders({"编号"});
    // Without a mapped code column the start is refused.
    EXPECT_EQ(CustomerImport::checkStart(m)->text, "请选客户编号对应字段！");
}

// Every number cell of the table as an opening amount: read alike into the
// balance and its opening row ("1,000" is a receivable of 1000.00), none for
// an empty cell, or the row refused with the column and the text.
TEST_F(ImportTest, ACustomersOpeningAmountReadsEveryNumberCellAlike) {
    std::vector<Row> rows{{S("客户编号"), S("客户名称"), S("期初金额")}};
    const auto& cells = numberCells();
    for (size_t i = 0; i < cells.size(); ++i)
        rows.push_back({QStringLiteral("K%1").arg(i), QString::fromLatin1(cells[i].label), cells[i].cell});
    const Workbook sheet = book(rows);
    SheetImport::Mapping m = CustomerImport::newMapping();
    m.setHeaders(sheet.headers(SheetImport::MaxHeaderColumns));
    const SheetImport::Outcome out = CustomerImport::run(set.dm(), sheet, m, {}, moment);
    ASSERT_EQ(out.lines.size(), qsizetype(cells.size() + 1));
    for (size_t i = 0; i < cells.size(); ++i) {
        const NumberCell& c = cells[i];
        SCOPED_TRACE(c.label);
        const QString code = QStringLiteral("K%1").arg(i);
        const QString subject = QStringLiteral("导入客户：") + QString::fromLatin1(c.label);
        if (c.refused) {
            EXPECT_EQ(out.lines[qsizetype(i)], subject + "失败，失败原因：" + c.refusal("期初金额"));
            EXPECT_FALSE(value("select 1 from CustomerBasic where C_id=:v0", {code}).isValid());
            continue;
        }
        EXPECT_EQ(out.lines[qsizetype(i)], subject + "成功");
        // An opening balance is whole cents.
        const Currency expected = (c.value ? C(c.value) : Currency{}).toCents();
        EXPECT_EQ(value("select C_Money from CustomerBasic where C_id=:v0", {code}).toDouble(),
                  expected.toDouble());
        EXPECT_EQ(value("select Customer_Qcje from CustomerBasic where C_id=:v0", {code}).toDouble(),
                  expected.toDouble());
        // The opening row is found by its sm text 期初建账.
        const QVariant opening = value("select YS_je from PJ_CK where C_id=:v0 and sm='期初建账'", {code});
        if (c.value)
            EXPECT_EQ(opening.toDouble(), expected.toDouble());
        else
            EXPECT_FALSE(opening.isValid()) << "an empty cell writes no opening row";
    }
    // The table's grouped-text cell reads as 1000.
    EXPECT_EQ(value("select C_Money from CustomerBasic where C_Name='grouped text'").toDouble(), 1000.0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Two imports at the same moment (two copies of the program, or two quick
// runs) over the same sheet rows: the second's opening rows move on to the
// next free number, and every balance is the sum of its documents.
TEST_F(ImportTest, TwoCustomerImportsWithinOneSecondNumberEveryOpeningRowOnce) {
    SheetImport::Mapping m = CustomerImport::newMapping();
    // Each call writes a new book and remaps m to its headers, so both runs use a mapping built
    // from their own sheet.
    auto sheet = [&](const char* first, const char* second) {
        const Workbook b = book({{S("客户编号"), S("客户名称"), S("期初金额")},
                                 {S(first), S(first), 50},
                                 {S(second), S(second), -20.25}});
        m.setHeaders(b.headers(SheetImport::MaxHeaderColumns));
        return b;
    };
    CustomerImport::run(set.dm(), sheet("A1", "A2"), m, {}, moment);
    CustomerImport::run(set.dm(), sheet("B1", "B2"), m, {}, moment);
    // Traced: the first run numbers its rows with the moment's digits followed by the sheet row, 2
    // and 3. The second run finds those ids taken and uses the moment one second later with the
    // same row suffixes.
    EXPECT_EQ(value("select group_concat(C_id||':'||id||':'||YS_je||':'||SS_je||':'||bz, ' ') from "
                    "(select * from PJ_CK order by C_id)")
                  .toString(),
              "A1:SK202405060708092:50.0:0.0:期初建账(导入) A2:SK202405060708093:-20.25:0.0:期初建账(导入) "
              "B1:SK202405060708102:50.0:0.0:期初建账(导入) B2:SK202405060708103:-20.25:0.0:期初建账(导入)");
    // No PJ_CK id occurs twice.
    EXPECT_EQ(value("select count(*) - count(distinct id) from PJ_CK").toInt(), 0);
    EXPECT_EQ(value("select group_concat(C_id||':'||C_Money, ' ') from (select * from CustomerBasic "
                    "where C_id in ('A1','A2','B1','B2') order by C_id)")
                  .toString(),
              "A1:50.0 A2:-20.25 B1:50.0 B2:-20.25");
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A full disk at any row of a small import: the engine undoes the batch by
// itself, the import stops at that row and writes nothing after it, and the
// lines say so in Chinese: the rows before are undone with the batch, the row
// itself gets the disk's message, the closing line where it stopped.
TEST_F(ImportTest, AFullDiskAtAnyRowStopsTheImportAndItsLinesSayWhatIsStored) {
    // Any code listed in full_at makes its insert raise ROLLBACK with SQLite's disk-full text. In
    // SQLite this undoes the whole open transaction, not just the statement.
    Sql::exec(db(), "create table full_at(code text)");
    for (const char* table : {"PartBasic", "CustomerBasic"}) {
        // The key column each trigger tests: P_ID for parts, C_id for customers.
        const QString key = QString::fromLatin1(table) == "PartBasic" ? "P_ID" : "C_id";
        Sql::exec(db(),
                  QStringLiteral("create trigger full_%1 before insert on %1 when new.%2 in (select code "
                                 "from full_at) begin select raise(rollback,'database or disk is full'); end")
                      .arg(table, key));
    }
    // The message the import is expected to show for this engine error on this database file.
    const QString disk = storageErrorMessage("database or disk is full", db().databaseName());
    struct Import {
        const char* subject;
        const char* codeHeader;
        const char* nameHeader;
        const char* closing; // with the counts of succeeded and failed rows
        const char* stored;  // counts the rows an import of codes like :v0 stored
        std::function<SheetImport::Outcome(const Workbook&)> run;
    };
    const std::vector<Import> imports{
        {"导入商品：", "配件编码", "配件名称", "导入结束：成功 %1 行，失败 %2 行。%3。",
         "select count(*) from PartBasic where P_ID like :v0",
         [&](const Workbook& b) {
             SheetImport::Mapping m = PartImport::newMapping();
             m.setHeaders(b.headers(SheetImport::MaxHeaderColumns));
             return PartImport::run(set.dm(), b, m, "总库", {}, moment);
         }},
        {"导入客户：", "客户编号", "客户名称", "导入客户完成；导入成功%1个，导入失败%2个；%3",
         "select count(*) from CustomerBasic where C_id like :v0",
         [&](const Workbook& b) {
             SheetImport::Mapping m = CustomerImport::newMapping();
             m.setHeaders(b.headers(SheetImport::MaxHeaderColumns));
             return CustomerImport::run(set.dm(), b, m, {}, moment);
         }},
    };
    // Each import runs three times, with the failing row at positions 0, 1 and 2.
    const int rows = 3;
    for (const Import& im : imports) {
        for (int full = 0; full < rows; ++full) {
            SCOPED_TRACE(QStringLiteral("%1 row %2").arg(im.subject).arg(full).toStdString());
            // The prefix is F, the import's index and the failing position, so each run's codes
            // are unique and the LIKE counts see only that run.
            const QString prefix = QStringLiteral("F%1%2").arg(&im - imports.data()).arg(full);
            std::vector<Row> sheet{{S(im.codeHeader), S(im.nameHeader), S("期初金额")}};
            for (int r = 0; r < rows; ++r)
                sheet.push_back({prefix + QString::number(r), QStringLiteral("名%1").arg(r), 5});
            Sql::exec(db(), "delete from full_at");
            // Only the row at position full is made to fail.
            Sql::exec(db(), "insert into full_at(code) values(:v0)", {prefix + QString::number(full)});
            const SheetImport::Outcome out = im.run(book(sheet));
            QStringList expected;
            // Traced for full = 1: row 名0 is reported as undone with the batch, and 名1 gets the
            // disk message. The closing line counts 0 succeeded and 2 failed, and stops at sheet
            // row 3, since data row r sits in sheet row r + 2 below the header. Rows after the
            // failing one get no line.
            for (int r = 0; r < full; ++r)
                expected << QString::fromUtf8(im.subject) + QStringLiteral("名%1").arg(r) +
                                "失败，失败原因：保存时数据库出错，本批已撤消，未保存";
            expected << QString::fromUtf8(im.subject) + QStringLiteral("名%1").arg(full) +
                            "失败，失败原因：" + disk;
            expected << QString::fromUtf8(im.closing)
                            .arg(0)
                            .arg(full + 1)
                            .arg(QStringLiteral("第 %1 行保存时数据库出错，导入在此停止，其后的行未导入")
                                     .arg(full + 2));
            EXPECT_EQ(out.lines, expected);
            // Neither the record nor its stock or opening rows survive the rollback.
            EXPECT_EQ(value(im.stored, {prefix + "%"}).toInt(), 0) << "nothing is stored";
            EXPECT_EQ(value("select count(*) from Stock where P_ID like :v0", {prefix + "%"}).toInt(), 0);
            EXPECT_EQ(value("select count(*) from PJ_CK where C_id like :v0", {prefix + "%"}).toInt(), 0);
        }
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(ImportTest, ARowTheDatabaseRefusesIsUndoneAloneWithTheEnginesText) {
    // RAISE(ABORT) undoes only the failing statement, so the import itself must undo the part it
    // already wrote for BAD and then go on with C.
    Sql::exec(db(), "create trigger refuse_bad before insert on StockChange when new.P_ID='BAD' "
                    "begin select raise(abort,'不收此件'); end");
    const Workbook sheet = book({{S("配件编码"), S("配件名称"), S("库存数量")},
                                 {S("A"), S("甲"), 1},
                                 {S("BAD"), S("坏"), 2},
                                 {S("C"), S("丙"), 3}});
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(50));
    const auto out = PartImport::run(set.dm(), sheet, m, "总库", {}, moment);
    ASSERT_EQ(out.lines.size(), 4);
    EXPECT_EQ(out.lines[0], "导入商品：甲成功");
    // The engine's own text is passed through in the row's reason.
    EXPECT_TRUE(out.lines[1].startsWith("导入商品：坏失败，失败原因：")) << out.lines[1].toStdString();
    EXPECT_TRUE(out.lines[1].contains("不收此件"));
    EXPECT_EQ(out.lines[2], "导入商品：丙成功");
    EXPECT_EQ(out.lines[3], "导入结束：成功 2 行，失败 1 行。");
    // The refused row leaves neither its part nor its stock row behind.
    EXPECT_EQ(value("select group_concat(P_ID) from (select P_ID from PartBasic order by P_ID)").toString(),
              "A,C");
    EXPECT_EQ(value("select group_concat(P_ID) from (select P_ID from Stock order by P_ID)").toString(),
              "A,C");
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(ImportTest, PartsFromAnXlsWorkbook) {
    // Reads a legacy .xls workbook rather than one written by writeWorkbook.
    const Workbook sheet = Workbook::open(QStringLiteral(PARTSHOP_TEST_FIXTURES "/parts.xls"));
    SheetImport::Mapping m = PartImport::newMapping();
    m.setHeaders(sheet.headers(50));
    // No warehouse and no progress callback are given.
    const auto out = PartImport::run(set.dm(), sheet, m, {}, {}, moment);
    EXPECT_EQ(out.lines, QStringList({"导入商品：刹车片成功", "导入商品：机油成功",
                                      "导入结束：成功 2 行，失败 0 行。"}));
    // The retail prices read from the .xls, including a negative -0.25 for A-02.
    EXPECT_EQ(
        value(
            "select group_concat(P_ID||'='||P_RetailPrice, ';') from (select * from PartBasic order by P_ID)")
            .toString(),
        "1001=12.5;A-02=-0.25");
}
