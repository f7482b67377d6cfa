/*
 * Exercises the import of counted quantities from a workbook into a stock-count sheet. A mapping
 * is built from the workbook headers, checkStart vets the warehouse and chosen columns, newSheet
 * starts a sheet numbered from the time, and run turns rows into StockPD lines, reporting one text
 * line per row plus a closing summary. The fixture holds stock for three parts, writes each test's
 * rows to a fresh workbook in a temporary directory, and reads the sheet's lines back from
 * StockPD. The tests cover summing of repeated codes, per-row refusals, number-cell parsing, a
 * full disk mid-batch, the stop at an empty code, a taken sheet number, and StockCount::correct
 * booking the differences.
 */
#include "countimport.h"
#include "numbercells.h"
#include "stockfixture.h"
#include "storageerror.h"
#include "workbook.h"
#include "workbookfixture.h"

#include <QTemporaryDir>

namespace {
using Row = std::vector<QVariant>;
// Wraps UTF-8 text as a QString variant, so a workbook cell holds text rather than a char pointer.
QVariant S(const char* text) {
    return QString::fromUtf8(text);
}
const QString Main = QStringLiteral("总库");
// Fixed time from which newSheet derives the sheet number, so the number can be compared exactly.
const QDateTime Now(QDate(2024, 5, 3), QTime(9, 30, 0));
} // namespace

// Stock in 总库: 00001 10 at 5.00, 00002 4 at 2.50; 00003 is held only in 分库.
class CountImportTest : public StockDocTest {
protected:
    CountImportTest() {
        holdStock(QStringLiteral("00001"), Main, 10, "5");
        holdStock(QStringLiteral("00002"), Main, 4, "2.5");
        holdStock(QStringLiteral("00003"), QStringLiteral("分库"), 7, "1");
    }
    Workbook book(const std::vector<Row>& rows) {
        // Each call writes a new file (count1.xlsx, count2.xlsx, …), so repeated imports in one
        // test never reopen an earlier workbook.
        const QString path = dir.filePath(QStringLiteral("count%1.xlsx").arg(++books));
        EXPECT_TRUE(writeWorkbook(path, rows));
        return Workbook::open(path);
    }
    // 编码 in column 1, 数量 in column 3.
    SheetImport::Outcome import(const std::vector<Row>& dataRows, StockCount::Sheet& sheet) {
        // The header row is always prepended, so data rows start at sheet row 2, which the stop
        // messages count from.
        std::vector<Row> rows{{S("编码"), S("名称"), S("数量")}};
        rows.insert(rows.end(), dataRows.begin(), dataRows.end());
        const Workbook b = book(rows);
        // Choice 0 is the "无" entry, so choosing 1 and 3 picks the 编码 and 数量 headers; 名称 stays
        // unmapped.
        SheetImport::Mapping m = CountImport::newMapping();
        m.setHeaders(b.headers(CountImport::HeaderColumns));
        m.choose(CountImport::Code, 1);
        m.choose(CountImport::Quantity, 3);
        // The sheet is passed by reference because run may store it and change its number (see the
        // taken-number test).
        return CountImport::run(db(), b, m, sheet);
    }
    struct Line {
        QString part;
        double book;
        Currency cost;
        double counted;
    };
    // Reads the sheet's lines in id order and checks on each that warehouse, date and PDZT 0 match
    // the sheet, so each returned line also proves how it was stored.
    std::vector<Line> lines(const StockCount::Sheet& s) {
        QSqlQuery q(db());
        q.prepare("select P_ID,Part_SL,Part_CB,PD_SL,W_Name,Date_Time,PDZT from StockPD where pd_id=:n order "
                  "by id");
        q.bindValue(":n", s.number);
        EXPECT_TRUE(q.exec());
        std::vector<Line> out;
        while (q.next()) {
            EXPECT_EQ(q.value(4).toString(), s.warehouse);
            EXPECT_EQ(q.value(5).toString(), s.date.toString("yyyy-MM-dd"));
            EXPECT_EQ(q.value(6).toInt(), 0);
            out.push_back({q.value(0).toString(), q.value(1).toDouble(), Currency::fromVariant(q.value(2)),
                           q.value(3).toDouble()});
        }
        return out;
    }
    QTemporaryDir dir;
    int books = 0;
};

TEST_F(CountImportTest, MappingOffersTheHeadersAndChecksWarehouseCodeAndQuantity) {
    const Workbook b = book({{S("编码"), S("名称"), S("数量")}});
    SheetImport::Mapping m = CountImport::newMapping();
    m.setHeaders(b.headers(CountImport::HeaderColumns));
    // "无" comes first, then the headers in sheet order.
    EXPECT_EQ(m.choices(), (QStringList{"无", "编码", "名称", "数量"}));

    struct Case {
        QString warehouse;
        int code, quantity;
        const char* refusal;
        QString field;
    };
    // The checks run warehouse, then code, then quantity: the first case fails on the empty
    // warehouse although both columns are chosen, and each refusal names the widget to focus.
    const Case cases[] = {
        {{}, 1, 3, "请选择盘点仓库！", "AdvComboBox1"},
        {Main, 0, 3, "请选配件编码对应字段！", "Choice1"},
        {Main, 1, 0, "请选择盘点数量对应字段！", "Choice2"},
        {Main, 1, 3, nullptr, {}},
    };
    for (const Case& c : cases) {
        m.choose(CountImport::Code, c.code);
        m.choose(CountImport::Quantity, c.quantity);
        // A Check converts to true when there is a refusal and to false when the import may start.
        const Check r = CountImport::checkStart(m, c.warehouse);
        if (!c.refusal) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r) << c.refusal;
        EXPECT_EQ(r->text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(r->field, c.field);
    }
    // The mapping keeps the last choices made, those of the passing case.
    EXPECT_EQ(m.column(CountImport::Code), 1);
    EXPECT_EQ(m.column(CountImport::Quantity), 3);
}

TEST_F(CountImportTest, RowsBecomeLinesWithTheirCountedQuantity) {
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    EXPECT_EQ(s.scope, "所有车型");
    // The number is "PD" followed by the yyyyMMddhhmmss digits of Now.
    EXPECT_EQ(s.number, "PD20240503093000");
    // The code is trimmed, so " 00001 " matches; the repeat adds 2.5 to 9.75, giving 12.25, and
    // still counts as a success, 3 in all.
    const auto outcome = import({{S(" 00001 "), S("刹车片"), 9.75},
                                 {S("00002"), S("机油滤清器"), {}}, // empty quantity: counted 0
                                 {S("00001"), {}, S("2.5")}},       // repeated: added to its line
                                s);
    EXPECT_EQ(outcome.lines,
              (QStringList{"导入配件：00001成功", "导入配件：00002成功", "00001 已在盘点单中，盘点数量已累加",
                           "导入配件完成；导入成功3个，导入失败0个"}));
    // Two lines, since the repeat added no row; book quantity and cost come from the warehouse's
    // stock row.
    const auto l = lines(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].part, "00001");
    EXPECT_DOUBLE_EQ(l[0].book, 10);
    EXPECT_EQ(l[0].cost, C("5"));
    EXPECT_DOUBLE_EQ(l[0].counted, 12.25);
    EXPECT_EQ(l[1].part, "00002");
    EXPECT_EQ(l[1].cost, C("2.5"));
    EXPECT_DOUBLE_EQ(l[1].counted, 0);
}

// A part stands once on a count sheet: counted 7 and 1.5 on two rows with 8
// in the books make one line of 8.5, a gain of 0.5 on the sheet, and the
// correction books exactly that gain. A part already on the open sheet is
// added to as well.
TEST_F(CountImportTest, ARepeatedCodeAddsToItsLineAndTheCorrectionAgreesWithTheSheet) {
    // 00003 is now also held in 总库, 8 at 2, so it can be counted there.
    holdStock(QStringLiteral("00003"), Main, 8, "2");
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    // 7 + 1.5 = 8.5 on one line against 8 held gives a gain of 0.5; 00002, counted 4 against 4
    // held, gives no difference.
    const auto outcome = import({{S("00003"), {}, 7}, {S("00002"), {}, 4}, {S("00003"), {}, 1.5}}, s);
    EXPECT_EQ(outcome.succeeded, 3);
    EXPECT_EQ(outcome.lines[2], "00003 已在盘点单中，盘点数量已累加");
    auto l = lines(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].book, 8);
    EXPECT_DOUBLE_EQ(l[0].counted, 8.5);
    // The sheet's own figures: 盘点数量 − 库存数量 per line.
    EXPECT_DOUBLE_EQ(scalar("select sum(PD_SL-Part_SL) from StockPD where pd_id=:v0", {s.number}).toDouble(),
                     0.5);
    // Book quantities 8 + 4 = 12: the repeat did not add a second book quantity.
    EXPECT_DOUBLE_EQ(scalar("select sum(Part_SL) from StockPD where pd_id=:v0", {s.number}).toDouble(), 12);

    // A later import into the same open sheet takes 00002 from 4 to 5.
    const auto again = import({{S("00002"), {}, 1}}, s);
    EXPECT_EQ(again.lines.first(), "00002 已在盘点单中，盘点数量已累加");
    l = lines(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[1].counted, 5);

    s.handler = QStringLiteral("张三");
    ScriptedMessages messages;
    // Scripts a yes answer, so correct can go ahead if it asks.
    messages.answer(true);
    const StockCount::CorrectionResult r = StockCount::correct(dm(), s, messages, Now);
    ASSERT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
    EXPECT_EQ(r.lossRows, 0);
    // Two gains, 00003 by 0.5 and 00002 by 1 after the second import, and no losses.
    EXPECT_EQ(r.gainRows, 2);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00003"), Main), 8.5);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00002"), Main), 5);
    EXPECT_DOUBLE_EQ(
        scalar("select Sl from StockChange where id=:v0 and P_ID='00003'", {r.gainNumber}).toDouble(), 0.5);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A code another program gave a second stock row in the warehouse is one
// line, of its first row, the row the correction books on: counted as held,
// it books nothing.
TEST_F(CountImportTest, ACodeWithTwoStockRowsIsOneLineOfItsFirstRow) {
    // A second 总库 row for 00001, 2000 at 9; the sheet must take the first row's 10 at 5.
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',2000,9,2000)");
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    import({{ S("00001"), {}, 10 }}, s);
    const auto l = lines(s);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].book, 10);
    EXPECT_EQ(l[0].cost, C("5"));
    EXPECT_DOUBLE_EQ(l[0].counted, 10);

    s.handler = QStringLiteral("张三");
    ScriptedMessages messages;
    messages.answer(true);
    const StockCount::CorrectionResult r = StockCount::correct(dm(), s, messages, Now);
    ASSERT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
    // Counted 10 against the first row's 10 gives no difference, so nothing is booked and both
    // stock rows keep their quantities.
    EXPECT_EQ(r.lossRows + r.gainRows, 0);
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00001' and Part_SL in (10,2000)"), 2);
}

TEST_F(CountImportTest, RowsThatCannotBeCountedFailWithTheirReasonAndAddNothing) {
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    const auto outcome = import({{S("00001"), {}, 3},
                                 {S("99999"), {}, 1},         // no such part
                                 {S("00003"), {}, 1},         // held only in 分库
                                 {S("00002"), {}, S("很多")}, // not a number
                                 {S("00002"), {}, -1},
                                 {S("00002"), {}, 4}},
                                s);
    // Each failed row is reported with its reason and the import goes on past it, ending with 2
    // succeeded and 4 failed.
    EXPECT_EQ(outcome.lines,
              (QStringList{"导入配件：00001成功", "导入配件：99999失败，失败原因：配件编码不存在",
                           "导入配件：00003失败，失败原因：该仓库没有此配件的库存",
                           "导入配件：00002失败，失败原因：盘点数量不是数字：很多",
                           "导入配件：00002失败，失败原因：盘点数量不能小于0！", "导入配件：00002成功",
                           "导入配件完成；导入成功2个，导入失败4个"}));
    EXPECT_EQ(lines(s).size(), 2u);
    // Only the two succeeded rows reached StockPD; the failed ones wrote nothing.
    EXPECT_EQ(count("select count(*) from StockPD"), 2);
}

// Every number cell of the table as a counted quantity, each on a part of
// its own: read alike onto its line (0 for an empty cell), or the row
// refused with the column and the text and no line added.
TEST_F(CountImportTest, ACountedQuantityReadsEveryNumberCellAlike) {
    const auto& cells = numberCells();
    std::vector<Row> rows;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Each cell gets its own part, N0, N1 and so on, held in 总库, so refusing one never touches
        // another's line.
        const QString code = QStringLiteral("N%1").arg(i);
        exec("insert into PartBasic(P_ID,P_Name) values(:v0,:v1)",
             {code, QString::fromLatin1(cells[i].label)});
        holdStock(code, Main, 3, "2");
        rows.push_back({code, {}, cells[i].cell});
    }
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    const auto outcome = import(rows, s);
    // One line per row plus the summary, so no cell stops the import.
    ASSERT_EQ(outcome.lines.size(), qsizetype(cells.size() + 1));
    std::map<QString, double> counted;
    for (const Line& l : lines(s))
        counted[l.part] = l.counted;
    for (size_t i = 0; i < cells.size(); ++i) {
        const NumberCell& c = cells[i];
        SCOPED_TRACE(c.label);
        const QString code = QStringLiteral("N%1").arg(i);
        if (c.refused) {
            EXPECT_EQ(outcome.lines[qsizetype(i)],
                      "导入配件：" + code + "失败，失败原因：" + c.refusal("盘点数量"));
            EXPECT_EQ(counted.count(code), 0u);
            continue;
        }
        EXPECT_EQ(outcome.lines[qsizetype(i)], "导入配件：" + code + "成功");
        ASSERT_EQ(counted.count(code), 1u);
        // An accepted cell without a value is an empty cell and counts as 0.
        EXPECT_EQ(counted[code], c.value ? QString::fromLatin1(c.value).toDouble() : 0.0);
    }
}

// A full disk at any row: the engine undoes the batch by itself, the import
// stops at that row with nothing of it stored, and its lines say so.
TEST_F(CountImportTest, AFullDiskAtAnyRowStopsTheImportWithNothingStored) {
    exec("create table full_at(code text)");
    // The trigger raises a rollback with the full-disk text on the insert of whichever code
    // full_at holds.
    exec("create trigger full_count before insert on StockPD when new.P_ID in (select code from full_at) "
         "begin select raise(rollback,'database or disk is full'); end");
    const QString disk = storageErrorMessage("database or disk is full", db().databaseName());
    const QStringList codes{"00001", "00002"};
    // With full 0 the first row fails; with full 1 the second row fails.
    for (int full = 0; full < codes.size(); ++full) {
        SCOPED_TRACE(full);
        exec("delete from full_at");
        exec("insert into full_at(code) values(:v0)", {codes[full]});
        StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
        const auto outcome = import({{codes[0], {}, 3}, {codes[1], {}, 4}}, s);
        QStringList expected;
        // Rows before the failing one were written and then undone with the batch, so they are
        // reported as undone and the success count is 0.
        for (int r = 0; r < full; ++r)
            expected << "导入配件：" + codes[r] + "失败，失败原因：保存时数据库出错，本批已撤消，未保存";
        expected << "导入配件：" + codes[full] + "失败，失败原因：" + disk;
        expected << QStringLiteral(
                        "导入配件完成；导入成功0个，导入失败%1个；第 %2 行保存时数据库出错，导入在此停止，"
                        "其后的行未导入")
                        .arg(full + 1)
                        .arg(full + 2);
        EXPECT_EQ(outcome.lines, expected);
        EXPECT_EQ(count("select count(*) from StockPD"), 0) << "nothing is stored";
    }
}

TEST_F(CountImportTest, TheFirstEmptyCodeEndsTheImportAndAnOpenSheetIsAddedTo) {
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    import({{ S("00001"), {}, 1 }}, s);
    // The blank code on row 3 ends the import, so the 00001 after it is never read and its line
    // keeps the 1 from the first import.
    const auto outcome = import({{S("00002"), {}, 2}, {S("  "), {}, 3}, {S("00001"), {}, 4}}, s);
    EXPECT_EQ(outcome.lines, (QStringList{"导入配件：00002成功",
                                          "导入配件完成；导入成功1个，导入失败0个；第 3 行配件编码为空，"
                                          "导入在此停止，其后的行未读取"}));
    const auto l = lines(s);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].part, "00001");
    EXPECT_EQ(l[1].part, "00002");
    EXPECT_DOUBLE_EQ(l[1].counted, 2);
}

// Another copy of the program started a sheet in the same second and stored
// it first: the import's first line takes the next free number, and the
// other sheet keeps its own lines only.
TEST_F(CountImportTest, ASheetWhoseNumberWasTakenBeforeItsFirstLineMovesOn) {
    StockCount::Sheet s = CountImport::newSheet(db(), Main, Now);
    StockCount::FromStock other;
    other.warehouse = Main;
    // createFromStock for the same warehouse at the same Now takes the number newSheet gave s and
    // stores one line for each of 总库's two stock parts.
    const StockCount::Created taken = StockCount::createFromStock(db(), other, Now);
    ASSERT_EQ(taken.sheet.number, s.number);
    ASSERT_EQ(taken.lines, 2);

    import({{ S("00002"), {}, 3 }}, s);
    // The first imported line found the number taken, so the sheet moved to a new PD number and
    // was marked stored.
    const QString moved = s.number;
    EXPECT_NE(moved, taken.sheet.number);
    EXPECT_TRUE(moved.startsWith("PD"));
    EXPECT_TRUE(s.stored);
    ASSERT_EQ(lines(s).size(), 1u);
    EXPECT_EQ(lines(s)[0].part, "00002");
    EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0", {taken.sheet.number}), 2);
    // Further rows go to the sheet as it is now stored.
    import({{ S("00001"), {}, 1 }}, s);
    // A further import keeps the moved number and adds its line there.
    EXPECT_EQ(s.number, moved);
    EXPECT_EQ(lines(s).size(), 2u);
}
