/*
 * Tests DataGrid, the parts-list table view, together with its helpers. The areas covered are
 * layout text kept in Grid.ini, field names and titles, exact footer sums in ten-thousandths
 * through GridDecimal and Currency, and xlsx export read back through readSheet, Workbook and
 * readNumberFormats. It also covers printing to PDF read back with pdftotext, the export file
 * dialog, the column chooser, banded group headers, row numbers, check boxes and frozen columns.
 * Dialogs are driven by single-shot timers that act on the active modal widget once its event loop
 * runs. Drawing is checked through RecordingStyle, a proxy style that records what the grid asks
 * to paint. Most tests build a QStandardItemModel with one field name per column; GridFixture
 * gives five columns and three rows.
 */
#include "TF_SeTtitle.h"
#include "bandedheader.h"
#include "currency.h"
#include "datagrid.h"
#include "griddecimal.h"
#include "gridfilterrow.h"
#include "inifile.h"
#include "messages.h"
#include "workbook.h"
#include "xlsxcells.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

// gtest uses this overload to show QString values in failure messages as quoted text instead of
// raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Five columns of a parts list: code, name, quantity, price (money), note.
std::unique_ptr<QStandardItemModel> partsModel() {
    // No rows at first; the row lambda appends them one at a time.
    auto m = std::make_unique<QStandardItemModel>(0, 5);
    const QStringList titles{"配件编号", "配件名称", "数量", "单价", "备注"};
    for (int c = 0; c < titles.size(); ++c)
        m->setHeaderData(c, Qt::Horizontal, titles[c]);
    // Every value goes in under DisplayRole as a QVariant, so the numeric columns hold doubles
    // that the grid formats, not preformatted strings.
    auto row = [&](const QString& id, const QString& name, double qty, double price, const QString& note) {
        QList<QStandardItem*> items;
        for (const QVariant& v :
             {QVariant(id), QVariant(name), QVariant(qty), QVariant(price), QVariant(note)}) {
            auto* it = new QStandardItem;
            it->setData(v, Qt::DisplayRole);
            items << it;
        }
        m->appendRow(items);
    };
    // Prices 0.1, 0.2 and 12.345 have no exact binary form, which the footer test relies on;
    // quantities 2 + 1.5 + 10 sum to 13.5.
    row("00001", "机油滤清器", 2, 0.1, "常用");
    row("00002", "刹车片,前", 1.5, 0.2, "");
    row("00003", "火花塞 \"NGK\"", 10, 12.345, "进口");
    return m;
}

// Field names in column order; layout keys, decimals and footers are looked up by these names, not
// by titles.
const QStringList kFields{"P_ID", "P_Name", "SL", "DJ", "bz"};

// The model is declared before the grid, so members are destroyed in reverse order and the grid
// goes first, never outliving the model it shows.
struct GridFixture {
    GridFixture() {
        model = partsModel();
        // The object name prefixes the layout keys in Grid.ini, as in "DBGridEh1.P_ID".
        grid.setObjectName("DBGridEh1");
        grid.setFieldNames(kFields);
        grid.setModel(model.get());
        grid.resize(700, 300);
    }
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
};

// The grid printed as "配件列表" to a PDF file, read back as text.
QString printedText(DataGrid& grid, const QString& pdf) {
    {
        // The printer lives in its own block so it is gone before pdftotext reads the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        grid.paintPages(&printer, "配件列表");
    }
    QProcess p;
    // -layout keeps each printed row on one text line and "-" sends the text to standard output;
    // if pdftotext cannot run, the returned text is empty and the callers' checks fail.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(GridLayout, TextIsSevenIntegersAndRowLayoutTwo) {
    // Seven integers, the bool written as 0; parse accepts only exactly seven integers, so the
    // empty, short, non-numeric and eight-field texts all give no value.
    GridColumnLayout l{3, 120, 2, false, 1, 7, 0};
    EXPECT_EQ(l.toText(), "3,120,2,0,1,7,0");
    EXPECT_EQ(GridColumnLayout::parse("3,120,2,0,1,7,0"), l);
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,x", "1,2,3,4,5,6,7,8"})
        EXPECT_FALSE(GridColumnLayout::parse(bad).has_value()) << bad;
    // A row layout is two integers; the grid writes one under the key "(Default)".
    EXPECT_EQ(GridRowLayout::parse("22,1"), (GridRowLayout{22, 1}));
    // A column's key is the grid's object name, a dot, and its field name.
    EXPECT_EQ(GridLayoutKeys::column("DBGridEh1", "P_ID"), "DBGridEh1.P_ID");
}

TEST(DataGrid, LayoutRoundTripsThroughGridIniWithoutTheSortMarker) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    {
        // Another key of the form's section must survive the save.
        IniFile other(ini);
        // A key of another grid in the same section, written first, must be read back unchanged
        // after this grid saves.
        other.writeString("F_Part", "DBGridEh2.P_ID", "0,80,0,1,0,7,0");
        ASSERT_TRUE(other.save());
    }
    {
        GridFixture f;
        f.grid.setColumnWidth(1, 210);
        f.grid.setColumnWidth(4, 150);
        // Moving price to the front gives the visual order DJ, P_ID, P_Name, SL, bz, so the first
        // field of each saved line is that position: DJ 0, SL 3, bz 4.
        f.grid.horizontalHeader()->moveSection(3, 0); // price first
        f.grid.setColumnHidden(4, true);              // note hidden (after its width was set)
        f.grid.verticalHeader()->setDefaultSectionSize(30);
        f.grid.horizontalHeader()->setSortIndicatorShown(true);
        f.grid.horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
        ASSERT_TRUE(f.grid.saveLayout("F_Part", ini));
    }
    IniFile file(ini);
    EXPECT_EQ(file.readString("F_Part", "DBGridEh2.P_ID"), "0,80,0,1,0,7,0");
    // DJ was never resized, so its width is the header's default section size, taken from a fresh
    // grid instead of a fixed number.
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.DJ"),
              QString("0,%1,0,1,0,7,0").arg(DataGrid().horizontalHeader()->defaultSectionSize()));
    // The hidden note keeps its width of 150 and has 0 in the fourth place, where shown columns
    // have 1.
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.bz"), "4,150,0,0,0,7,0");
    // The sorted column's line carries 2 and 1 where the others have 0, yet the restored grid
    // below shows no sort marker.
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.SL"),
              QString("3,%1,2,1,1,7,0").arg(DataGrid().horizontalHeader()->defaultSectionSize()));
    // 30 is the default row height set above.
    EXPECT_EQ(file.readString("F_Part", "(Default)"), "30,1");

    // A fresh grid, restored before its data arrives, takes the layout once the columns exist.
    auto model = partsModel();
    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.setFieldNames(kFields);
    // Restored while the grid has no columns: the layout is held and applied when setModel brings
    // them.
    grid.restoreLayout("F_Part", ini);
    grid.setModel(model.get());
    // visibleColumns gives logical columns in visual order without hidden ones: price (3) first,
    // then 0, 1 and 2, note (4) left out.
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{3, 0, 1, 2}));
    EXPECT_EQ(grid.columnWidth(1), 210);
    EXPECT_TRUE(grid.isColumnHidden(4));
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 30);
    EXPECT_EQ(grid.sortMarker(2), 0);
    // Shown again, the hidden column has the width it had.
    grid.setColumnHidden(4, false);
    // The width saved while hidden comes back when the column is shown.
    EXPECT_EQ(grid.columnWidth(4), 150);
}

TEST(DataGrid, ColumnsWithoutAKeyKeepTheirDesignLayout) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    IniFile file(ini);
    // Only P_Name has a valid key: it moves to position 0 with width 222.
    file.writeString("F_Part", "DBGridEh1.P_Name", "0,222,0,1,0,7,0");
    // A key for a field the grid lacks is ignored, not applied to some other column.
    file.writeString("F_Part", "DBGridEh1.Gone", "1,50,0,0,0,7,0"); // a field the grid no longer has
    // An unparsable line leaves bz as it was, so the width of 99 set before restoring stays.
    file.writeString("F_Part", "DBGridEh1.bz", "garbage");
    ASSERT_TRUE(file.save());
    GridFixture f;
    f.grid.setColumnWidth(4, 99);
    f.grid.restoreLayout("F_Part", ini);
    // P_Name takes position 0 and the other columns keep their order behind it.
    EXPECT_EQ(f.grid.visibleColumns(), (QList<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(f.grid.columnWidth(1), 222);
    EXPECT_EQ(f.grid.columnWidth(4), 99);
}

TEST(DataGrid, FieldNamesComeFromTheQueryWhenNotGiven) {
    // A named connection, so the test neither replaces nor uses the default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "gridtest");
    db.setDatabaseName(":memory:");
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("create table t(P_ID text, P_Name text)"));
        QSqlQueryModel model;
        model.setQuery("select P_ID, P_Name from t", db);
        model.setHeaderData(1, Qt::Horizontal, "配件名称");
        DataGrid grid;
        grid.setModel(&model);
        // setFieldNames was never called, so field names come from the query's columns while the
        // title comes from the header data set on the model.
        EXPECT_EQ(grid.fieldName(1), "P_Name");
        EXPECT_EQ(grid.columnTitle(1), "配件名称");
        EXPECT_EQ(grid.columnOfField("P_ID"), 0);
        // An unknown field gives -1.
        EXPECT_EQ(grid.columnOfField("nothing"), -1);
    }
    // The model and grid were destroyed with their block before close; the handle is then emptied
    // so removeDatabase finds the connection no longer in use.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("gridtest");
}

TEST(DataGrid, FooterSumsAreExactAndFollowTheRows) {
    GridFixture f;
    f.grid.setColumnDecimals("DJ", 2);
    f.grid.setFooter("P_ID", DataGrid::FooterKind::Count, "记录数：");
    f.grid.setFooter("SL", DataGrid::FooterKind::Sum, {}, 2);
    f.grid.setFooter("DJ", DataGrid::FooterKind::Sum, {}, 4);
    f.grid.setFooter("bz", DataGrid::FooterKind::Text, "合计");
    // A count footer is its label followed by the row count.
    EXPECT_EQ(f.grid.footerText(0), "记录数：3");
    // Quantities 2 + 1.5 + 10 = 13.5, shown with the footer's two decimals.
    EXPECT_EQ(f.grid.footerText(2), "13.50");
    // 0.1 + 0.2 + 12.345 as the rows show them (0.10, 0.20, 12.35), with no
    // binary residue.
    EXPECT_EQ(f.grid.footerText(3), "12.6500");
    // A text footer shows its text as given; a column without a footer, here the name, shows an
    // empty string.
    EXPECT_EQ(f.grid.footerText(4), "合计");
    EXPECT_EQ(f.grid.footerText(1), "");
    // Footers follow the model: with the third row gone the price sum is 0.10 + 0.20 = 0.30, shown
    // with four decimals, and the count drops to 2.
    f.model->removeRow(2);
    EXPECT_EQ(f.grid.footerText(3), "0.3000");
    EXPECT_EQ(f.grid.footerText(0), "记录数：2");
    // The cell shows the column's two decimals while the footer uses its own four.
    EXPECT_EQ(f.grid.displayText(0, 3), "0.10");
}

TEST(GridDecimal, ConversionAndRounding) {
    struct Case {
        QVariant value;
        std::optional<std::int64_t> raw;
    };
    // Values become integers of ten-thousandths: 0.1 gives 1000 and 7 gives 70000. Strings are
    // read after trimming, so " 2 " gives 20000. Empty, null, non-numeric and exponent text give
    // no value. The two values near a half are expected at 123456 and 123458.
    const Case cases[] = {
        {QVariant(0.1), 1000},        {QVariant(12.34565), 123456},
        {QVariant(12.34575), 123458}, {QVariant("-3.5"), -35000},
        {QVariant(7), 70000},         {QVariant(" 2 "), 20000},
        {QVariant("abc"), {}},        {QVariant(), {}},
        {QVariant(""), {}},           {QVariant("1e5"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridDecimal::toTenThousandths(c.value), c.raw) << c.value.toString().toStdString();
    // Raw values are ten-thousandths. 25 is 0.0025, which rounds to 0.00, and 50 is 0.005, which
    // rounds to 0.01.
    EXPECT_EQ(Currency::fromRaw(25).format(2), "0.00");
    EXPECT_EQ(Currency::fromRaw(50).format(2), "0.01"); // half away from zero
    EXPECT_EQ(Currency::fromRaw(-50).format(2), "-0.01");
    // -40 is -0.004, which rounds to zero and is written without a minus sign.
    EXPECT_EQ(Currency::fromRaw(-40).format(2), "0.00"); // no negative zero
    // 12.3456 with no decimals gives "12"; four decimals show the raw value exactly.
    EXPECT_EQ(Currency::fromRaw(123456).format(0), "12");
    EXPECT_EQ(Currency::fromRaw(-123456).format(4), "-12.3456");
}

TEST(DataGrid, ExportWritesTheVisibleColumnsAsShownKeepingTheStoredNumbers) {
    QTemporaryDir dir;
    GridFixture f;
    // The second number is the decimals kept; the export writes the kept value under a format with
    // the shown decimals.
    f.grid.setColumnDecimals("DJ", 2, 4);         // a price: shown with two decimals, kept with four
    f.grid.horizontalHeader()->moveSection(1, 0); // name first
    f.grid.setColumnHidden(4, true);              // note not exported
    const QString file = dir.filePath("配件.xlsx");
    QString error;
    ASSERT_TRUE(f.grid.exportToFile(file, &error)) << error.toStdString();

    // readSheet maps a cell reference to the text stored in the file; cellRef counts from 0, so
    // row 0 is the title row A1, B1 and so on.
    const auto cells = readSheet(file);
    const QList<int> columns = f.grid.visibleColumns();
    // Name moved first and note hidden leaves four exported columns: name, code, quantity, price.
    ASSERT_EQ(columns, (QList<int>{1, 0, 2, 3}));
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(cells.at(cellRef(0, i)), f.grid.columnTitle(columns[i]));
    for (int r = 0; r < f.model->rowCount(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString shown = f.grid.displayText(r, columns[i]);
            const auto it = cells.find(cellRef(r + 1, i));
            // An empty cell on screen is not written to the sheet at all.
            if (shown.isEmpty()) {
                EXPECT_TRUE(it == cells.end());
                continue;
            }
            ASSERT_TRUE(it != cells.end()) << cellRef(r + 1, i).toStdString();
            // Logical columns 2 and 3 are quantity and price; their cells must parse back to the
            // model's double.
            if (columns[i] >= 2) // numbers stay numbers with the value stored
                EXPECT_DOUBLE_EQ(it->second.toDouble(),
                                 f.model->index(r, columns[i]).data(Qt::DisplayRole).toDouble())
                    << shown.toStdString();
            else
                EXPECT_EQ(it->second, shown);
        }
    }
    // D4 is the fourth exported column, price, in the third data row: 12.345 fits in the four kept
    // decimals, so it is stored whole.
    EXPECT_EQ(cells.at("D4"), "12.345"); // shown 12.35 through its format, the price kept whole
    // Only four columns are exported, so column E has no title.
    EXPECT_EQ(cells.count("E1"), 0u);
    const auto formats = readNumberFormats(file);
    EXPECT_EQ(formats.at("D4"), "0.00");
    // Quantity has no fixed decimals, so its cells get no number format entry.
    EXPECT_EQ(formats.count("C4"), 0u) << "a column without fixed decimals keeps the general format";
}

// A stored value with more decimals than the column shows, in a column that
// keeps them, goes into the workbook whole, under the column's format, so
// the file looks like the grid and keeps the data: read back, 10.1234 is
// 10.1234, formatted "0.00".
TEST(DataGrid, ExportedNumbersReadBackAsStoredWithTheColumnsFormat) {
    QTemporaryDir dir;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"编码", "单价", "数量"});
    const struct {
        const char* code;
        double price;
        double qty;
    } rows[] = {{"P1", 10.1234, 2.5}, {"P2", 0.005, 3}, {"P3", -7.125, 0.3333}, {"P4", 1e9 + 0.0001, 1}};
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& v :
             {QVariant(QString::fromLatin1(r.code)), QVariant(r.price), QVariant(r.qty)}) {
            auto* it = new QStandardItem;
            it->setData(v, Qt::DisplayRole);
            items << it;
        }
        model.appendRow(items);
    }
    DataGrid grid;
    grid.setFieldNames({"P_ID", "DJ", "SL"});
    grid.setModel(&model);
    // Price shows two decimals and quantity three, each keeping four; the export must write the
    // kept value.
    grid.setColumnDecimals("DJ", 2, 4);
    grid.setColumnDecimals("SL", 3, 4);
    EXPECT_EQ(grid.displayText(0, 1), "10.12");
    const QString file = dir.filePath("prices.xlsx");
    QString error;
    ASSERT_TRUE(grid.exportToFile(file, &error)) << error.toStdString();

    const Workbook book = Workbook::open(file);
    const auto formats = readNumberFormats(file);
    for (int r = 0; r < int(std::size(rows)); ++r) {
        SCOPED_TRACE(rows[r].code);
        // Workbook::cell counts rows and columns from 1 while cellRef counts from 0, so P1's price
        // is book.cell(2, 2) and cellRef(1, 1), both B2.
        EXPECT_EQ(book.cell(r + 2, 1), QString::fromLatin1(rows[r].code));
        // Exact double equality: the text in the file must parse to the very same double the model
        // holds.
        EXPECT_EQ(book.cell(r + 2, 2).toDouble(), rows[r].price);
        EXPECT_EQ(book.cell(r + 2, 3).toDouble(), rows[r].qty);
        // Each format has the shown decimals: "0.00" for the price and "0.000" for the quantity.
        EXPECT_EQ(formats.at(cellRef(r + 1, 1)), "0.00");
        EXPECT_EQ(formats.at(cellRef(r + 1, 2)), "0.000");
    }
    // The cell text is the full value, not the two decimals shown in the grid.
    EXPECT_EQ(book.cell(2, 2), "10.1234");
}

// An amount goes into the workbook as the grid shows it, so that a formula
// comparing it with the figure on the screen holds (a sum of 159.9999999999999
// shown 160.00 is 160); a price keeps its four decimals under the shown two;
// a column without fixed decimals keeps the stored value.
TEST(DataGrid, AnAmountIsExportedAsShownAndAPriceWithItsFourDecimals) {
    QTemporaryDir dir;
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"编码", "金额", "单价", "数量"});
    const struct {
        const char* code;
        double amount;
        double price;
        double qty;
        const char* amountRead;
        const char* priceRead;
    } rows[] = {
        {"P1", 159.9999999999999, 159.9999999999999, 2.5, "160", "160"},
        {"P2", 0.1 + 0.2, 12.3456, 3, "0.3", "12.3456"},
        {"P3", 10.125, 10.12345, 0.3333, "10.13", "10.1234"},
        {"P4", -2.675, -0.00015, 1, "-2.68", "-0.0002"},
    };
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {QVariant(QString::fromLatin1(r.code)), QVariant(r.amount),
                                  QVariant(r.price), QVariant(r.qty)}) {
            auto* it = new QStandardItem;
            it->setData(v, Qt::DisplayRole);
            items << it;
        }
        model.appendRow(items);
    }
    DataGrid grid;
    grid.setFieldNames({"P_ID", "JE", "DJ", "SL"});
    grid.setModel(&model);
    grid.setColumnDecimals("JE", 2);
    grid.setColumnDecimals("DJ", 2, 4);
    const QString file = dir.filePath("amounts.xlsx");
    QString error;
    ASSERT_TRUE(grid.exportToFile(file, &error)) << error.toStdString();

    const Workbook book = Workbook::open(file);
    const auto formats = readNumberFormats(file);
    // readSheet gives the raw stored text, while Workbook::cell gives the cell as the workbook
    // reads it; both are checked.
    const auto stored = readSheet(file); // the values as the file holds them
    for (int r = 0; r < int(std::size(rows)); ++r) {
        SCOPED_TRACE(rows[r].code);
        EXPECT_EQ(stored.at(cellRef(r + 1, 1)).toDouble(), QString::fromLatin1(rows[r].amountRead).toDouble())
            << stored.at(cellRef(r + 1, 1)).toStdString();
        EXPECT_EQ(stored.at(cellRef(r + 1, 2)).toDouble(), QString::fromLatin1(rows[r].priceRead).toDouble());
        EXPECT_EQ(book.cell(r + 2, 2), QString::fromLatin1(rows[r].amountRead));
        // The amount in the file must equal the grid's shown text as a number, which is what makes
        // a formula against the screen figure hold.
        EXPECT_EQ(book.cell(r + 2, 2).toDouble(), grid.displayText(r, 1).toDouble()) << "as shown";
        EXPECT_EQ(book.cell(r + 2, 3), QString::fromLatin1(rows[r].priceRead));
        EXPECT_EQ(book.cell(r + 2, 4).toDouble(), rows[r].qty);
        EXPECT_EQ(formats.at(cellRef(r + 1, 1)), "0.00");
        EXPECT_EQ(formats.at(cellRef(r + 1, 2)), "0.00");
    }
}

TEST(DataGrid, ExportNameGetsTheExtensionOnlyWhenItLacksIt) {
    // The extension is appended unless the name already ends in ".xlsx" in any case, so "list.xls"
    // becomes "list.xls.xlsx".
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/list", "/tmp/list.xlsx"},
        {"/tmp/list.xlsx", "/tmp/list.xlsx"},
        {"/tmp/list.XLSX", "/tmp/list.XLSX"},
        {"/tmp/list.xls", "/tmp/list.xls.xlsx"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(DataGrid::exportFileName(in), out) << in;
}

TEST(DataGrid, ExportToAnUnwritablePlaceFailsWithAReason) {
    GridFixture f;
    QString error;
    // The folder does not exist, so the export must fail and fill in the error text.
    EXPECT_FALSE(f.grid.exportToFile("/nonexistent-folder/x.xlsx", &error));
    // In the user's language, with the file and the cause.
    EXPECT_TRUE(error.startsWith("导出失败")) << error.toStdString();
    EXPECT_TRUE(error.contains("/nonexistent-folder/x.xlsx"));
    EXPECT_TRUE(error.contains("文件夹不存在")) << error.toStdString();
    EXPECT_FALSE(error.contains("Error")) << error.toStdString();
}

TEST(DataGrid, FileDialogStartsInAFolderOfTheUserAndShowsDates) {
    GridFixture f;
    f.grid.show();
    ScriptedMessages messages;
    QString folder;
    int width = 0;
    QFileDialog::ViewMode mode = QFileDialog::List;
    // Fires once the file dialog's modal loop is running: records its folder, width and view mode,
    // then rejects it. If no modal file dialog is active it does nothing, and the checks below
    // fail on the defaults.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        folder = dialog->directory().absolutePath();
        width = dialog->width();
        mode = dialog->viewMode();
        dialog->reject();
    });
    f.grid.exportWithDialog(messages);
    // The dialog opens in DataGrid::startFolder, which must be a real folder and not the file
    // system root.
    EXPECT_EQ(folder, QDir(DataGrid::startFolder()).absolutePath());
    EXPECT_NE(folder, QDir::rootPath());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_GE(width, 900);
    // Detail view is the one that shows the files' dates.
    EXPECT_EQ(mode, QFileDialog::Detail);
    EXPECT_TRUE(messages.log.empty()) << "cancelled: nothing written, nothing said";
}

// Answers the column chooser when it shows: unticks the entries listed and saves.
void answerChooser(std::vector<int> untick, bool save, bool* shown) {
    // The lambda copies its arguments, since it runs after answerChooser has returned; the
    // caller's flag must outlive it. Button1 saves and Button2 leaves.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<TF_SeTtitle*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *shown = true;
        for (int i : untick)
            dialog->CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
        (save ? dialog->Button1 : dialog->Button2)->click();
    });
}

TEST(DataGrid, ColumnChooserHidesTheUntickedColumnsInColumnOrder) {
    GridFixture f;
    f.grid.show();
    // The note moves first, so the chooser's entries follow the visual order 4, 0, 1, 2, 3.
    f.grid.horizontalHeader()->moveSection(4, 0); // note first: entry 0 of the list
    int asked = 0;
    // The guard is asked before the chooser opens; this one counts the asks and always allows.
    DataGrid::setColumnChooserGuard([&] {
        ++asked;
        return true;
    });
    bool shown = false;
    // Entries 0 and 2 are the note (column 4) and the name (column 1) in that order, so those two
    // are hidden and the code stays.
    answerChooser({0, 2}, true, &shown);
    // SeTtitle returns true when the choice was saved.
    EXPECT_TRUE(f.grid.SeTtitle());
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.grid.isColumnHidden(4));
    EXPECT_TRUE(f.grid.isColumnHidden(1));
    EXPECT_FALSE(f.grid.isColumnHidden(0));

    // "退出" changes nothing.
    shown = false;
    // Unticks entries but leaves with "退出": SeTtitle returns false and the shown columns stay 0, 2
    // and 3.
    answerChooser({1, 3}, false, &shown);
    EXPECT_FALSE(f.grid.SeTtitle());
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.grid.visibleColumns(), (QList<int>{0, 2, 3}));
    // The guard is set on DataGrid itself, not on one grid, so it is cleared for the tests that
    // follow.
    DataGrid::setColumnChooserGuard({});
}

TEST(DataGrid, RefusedColumnChooserLeavesTheGridAsItWas) {
    GridFixture f;
    f.grid.show();
    // A refusing guard stops the chooser before it opens: SeTtitle returns false at once.
    DataGrid::setColumnChooserGuard([] { return false; });
    bool shown = false;
    answerChooser({0, 1, 2}, true, &shown);
    EXPECT_FALSE(f.grid.SeTtitle());
    // Runs the pending timer, which finds no chooser and does nothing, so shown stays false.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(f.grid.visibleColumns(), (QList<int>{0, 1, 2, 3, 4}));
    DataGrid::setColumnChooserGuard({});
}

} // namespace

namespace {

TEST(DataGrid, PrintCoversEveryRowAndOnlyTheVisibleColumns) {
    QTemporaryDir dir;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"配件编号", "配件名称", "成本"});
    // Codes run P00001 to P00120, five digits padded with zeros; the third column's text must
    // never reach the print.
    for (int i = 1; i <= 120; ++i)
        model.appendRow({new QStandardItem(QString("P%1").arg(i, 5, 10, QChar('0'))),
                         new QStandardItem(QString("配件%1").arg(i)), new QStandardItem("机密")});
    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.setModel(&model);
    grid.setFieldNames({"P_ID", "P_Name", "Part_CB"});
    // The cost column is hidden, so neither its title nor its cells may be printed.
    grid.setColumnHidden(2, true);
    grid.setFooter("P_ID", DataGrid::FooterKind::Count, "记录数：");

    const QString text = printedText(grid, dir.filePath("grid.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(text.contains(QString("P%1").arg(i, 5, 10, QChar('0')))) << i;
    EXPECT_FALSE(text.contains("机密"));
    EXPECT_FALSE(text.contains("成本"));
    EXPECT_TRUE(text.contains("配件列表"));
    EXPECT_TRUE(text.contains("记录数：120"));
    // More rows than a page holds: several pages, each ending in a form feed.
    EXPECT_GE(text.count('\f'), 2);
}

} // namespace

namespace {

// Records what the grid asks its style to draw: header texts, and the check
// boxes of yes/no cells with their place and state.
class RecordingStyle : public QProxyStyle {
public:
    // Records section texts of whole headers and, separately, each label's text with its
    // rectangle, then draws as the base style would.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_Header)
            if (auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option)) headers << h->text;
        if (element == CE_HeaderLabel)
            if (auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option))
                labels.push_back({h->text, h->rect});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The recording fields are mutable because the draw functions are const.
    mutable std::vector<std::pair<QString, QRect>> labels;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Records where each check box of an item view is drawn and whether it is ticked.
        if (element == PE_IndicatorItemViewItemCheck)
            checks.push_back({option->rect, bool(option->state & State_On)});
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable QStringList headers;
    mutable std::vector<std::pair<QRect, bool>> checks;
};

TEST(DataGrid, SumFootersAreFormattedAsTheirColumns) {
    struct Case {
        std::vector<double> values;
        int columnDecimals; // -1: none
        int footerDecimals; // -1: as the column
        QString footer;
    };
    // Without column decimals a sum shows as many decimals as it needs, so 0.1 + 0.2 gives 0.3
    // with no binary residue. With two column decimals, 1234.5 + 0.005 adds the shown 1234.50 and
    // 0.01 to give 1234.51. Footer decimals of -1 follow the column.
    const Case cases[] = {
        {{-5}, -1, -1, "-5"},
        {{2.5, 0.25}, -1, -1, "2.75"},
        {{0.1, 0.2}, -1, -1, "0.3"},
        {{1.5}, 2, -1, "1.50"},
        {{1.5}, 2, 4, "1.5000"},
        {{-3, -2}, 0, -1, "-5"},
        {{1234.5, 0.005}, 2, -1, "1234.51"},
    };
    for (const Case& c : cases) {
        QStandardItemModel model(0, 1);
        for (double v : c.values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            model.appendRow(item);
        }
        DataGrid grid;
        grid.setFieldNames({"SL"});
        grid.setModel(&model);
        if (c.columnDecimals >= 0) grid.setColumnDecimals("SL", c.columnDecimals);
        grid.setFooter("SL", DataGrid::FooterKind::Sum, {}, c.footerDecimals);
        EXPECT_EQ(grid.footerText(0), c.footer) << c.values.front();
    }
}

// Titles "group|title" draw their group as one band over the neighbouring
// shown columns of the group, the title under it; a title without group
// fills the whole height. Hiding or moving a column rejoins the bands.
TEST(DataGrid, GroupTitlesAreDrawnAsBandsOverTheirColumns) {
    QStandardItemModel model(1, 5);
    model.setHorizontalHeaderLabels(
        {"配件信息|配件编码", "配件信息|配件名称", "备注", "总库|数量", "总库|成本价"});
    DataGrid grid;
    RecordingStyle style;
    // The style records the header's labels so their places can be checked.
    grid.horizontalHeader()->setStyle(&style);
    grid.setModel(&model);
    // Widths 80, 90, 100, 110 and 120, so the first band spans 80 + 90 and the second 110 + 120.
    for (int c = 0; c < 5; ++c)
        grid.setColumnWidth(c, 80 + 10 * c);
    grid.resize(700, 200);
    grid.show();
    QApplication::processEvents();
    auto* header = qobject_cast<BandedHeader*>(grid.horizontalHeader());
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->hasBands());
    EXPECT_GE(header->height(), 2 * grid.fontMetrics().height()) << "two rows of text";
    using Span = std::pair<int, int>;
    // bandSpan takes a logical column and gives the first and last visual positions of its band,
    // or -1, -1 for a title without a group.
    EXPECT_EQ(header->bandSpan(1), Span(0, 1));
    EXPECT_EQ(header->bandSpan(2), Span(-1, -1));
    EXPECT_EQ(header->bandSpan(4), Span(3, 4));

    // What is drawn: each title alone, each band over its columns' width.
    QImage picture;
    // Grabs the header into an image, recording each label drawn; labels are keyed by text, so a
    // repeated text keeps its last rectangle.
    const auto drawn = [&] {
        style.labels.clear();
        picture = header->grab().toImage();
        std::map<QString, QRect> out;
        for (const auto& [text, rect] : style.labels)
            out[text] = rect;
        return out;
    };
    std::map<QString, QRect> labels = drawn();
    for (const auto& [text, rect] : labels)
        EXPECT_FALSE(text.contains('|')) << text.toStdString();
    for (const char* title : {"配件编码", "配件名称", "数量", "成本价", "配件信息", "总库", "备注"})
        EXPECT_TRUE(labels.count(QString::fromUtf8(title))) << title;
    // Band names must lie in the top half and titles under a band in the bottom half.
    const int half = header->height() / 2;
    EXPECT_EQ(labels["配件信息"].left(), 0);
    EXPECT_EQ(labels["配件信息"].width(), 80 + 90);
    EXPECT_LE(labels["配件信息"].bottom(), half);
    EXPECT_GE(labels["配件编码"].top(), half);
    EXPECT_EQ(labels["总库"].left(), header->sectionPosition(3));
    EXPECT_EQ(labels["总库"].width(), 110 + 120);
    EXPECT_LT(labels["备注"].top(), half) << "a title without group fills the height";
    EXPECT_GT(labels["备注"].bottom(), half);
    // The band's name is painted, not only asked for.
    const auto inked = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(picture.pixel(picture.devicePixelRatio() * x, picture.devicePixelRatio() * y)) <
                    128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(labels["配件信息"]));
    EXPECT_TRUE(inked(labels["总库"]));

    // The band joins across a hidden column and splits where a column moves in.
    grid.setColumnHidden(2, true);
    EXPECT_EQ(header->bandSpan(0), Span(0, 1));
    // The visual order becomes 0, 3, 1, 2, 4: 配件编码 and 配件名称 are no longer neighbours, and 总库's two
    // columns are split by the hidden note, so each band covers one position.
    header->moveSection(3, 1); // 总库|数量 between 配件编码 and 配件名称
    EXPECT_EQ(header->bandSpan(0), Span(0, 0));
    EXPECT_EQ(header->bandSpan(3), Span(1, 1));
    EXPECT_EQ(header->bandSpan(1), Span(2, 2));

    // Without groups it is a plain title row.
    QStandardItemModel plain(1, 2);
    plain.setHorizontalHeaderLabels({"配件编码", "配件名称"});
    DataGrid flat;
    flat.setModel(&plain);
    flat.show();
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<BandedHeader*>(flat.horizontalHeader())->hasBands());
    // A header with bands is taller, holding two rows of text.
    EXPECT_LT(flat.horizontalHeader()->height(), header->height());
}

TEST(DataGrid, RowNumbersCountTheRowsAsShown) {
    auto model = partsModel();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    DataGrid grid;
    RecordingStyle style;
    grid.verticalHeader()->setStyle(&style);
    grid.setModel(&proxy);
    grid.setSortingEnabled(true);
    // Sorting through the proxy puts 00003 first; the vertical header must still number the shown
    // rows 1, 2, 3 and not give their source rows.
    grid.sortByColumn(0, Qt::DescendingOrder);
    grid.resize(600, 300);
    grid.show();
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->index(0, 0).data().toString(), "00003");
    style.headers.clear();
    grid.verticalHeader()->grab();
    EXPECT_EQ(style.headers, (QStringList{"1", "2", "3"}));
}

TEST(DataGrid, YesNoCellsShowACentredCheckBox) {
    QStandardItemModel model(0, 2);
    for (bool yes : {true, false, true}) {
        auto* code = new QStandardItem("P");
        auto* flag = new QStandardItem;
        // A bool under DisplayRole is what makes the grid draw a check box.
        flag->setData(yes, Qt::DisplayRole);
        model.appendRow({code, flag});
    }
    DataGrid grid;
    RecordingStyle style;
    grid.setStyle(&style);
    grid.setFieldNames({"P_ID", "P_StopUse"});
    grid.setModel(&model);
    grid.setColumnWidth(1, 90);
    grid.resize(400, 200);
    grid.show();
    QApplication::processEvents();
    style.checks.clear();
    grid.viewport()->grab();
    ASSERT_EQ(style.checks.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const QPoint cellCentre = grid.visualRect(model.index(r, 1)).center();
        const auto& [rect, on] = style.checks[static_cast<std::size_t>(r)];
        // Each check box's centre lies within 2 pixels of its cell's centre.
        EXPECT_LE((rect.center() - cellCentre).manhattanLength(), 2) << r;
        EXPECT_EQ(on, r != 1);
    }
    // Export and print show the same as a tick or nothing.
    EXPECT_EQ(grid.displayText(0, 1), "√");
    EXPECT_EQ(grid.displayText(1, 1), "");
}

TEST(DataGrid, FrozenColumnsStayWhileTheOthersScroll) {
    QStandardItemModel model(300, 20);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 20; ++c)
            model.setItem(r, c, new QStandardItem(QString("%1-%2").arg(r).arg(c)));
    DataGrid grid;
    QStringList fields;
    for (int c = 0; c < 20; ++c)
        fields << QString("F%1").arg(c);
    grid.setFieldNames(fields);
    grid.setModel(&model);
    // Two frozen columns are drawn by frozenView, a second view laid over the grid that shows only
    // those columns.
    grid.setFrozenColumns(2);
    GridFilterRow filters(&grid);
    grid.resize(600, 400);
    filters.resize(600, 24);
    grid.show();
    filters.show();
    QApplication::processEvents();

    QTableView* frozen = grid.frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(grid.frozenColumns(), (QList<int>{0, 1}));
    EXPECT_EQ(grid.frozenWidth(), grid.columnWidth(0) + grid.columnWidth(1));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));

    // Down: both move together, row for row.
    grid.verticalScrollBar()->setValue(120);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 120);
    EXPECT_EQ(frozen->rowAt(0), grid.rowAt(0));
    EXPECT_EQ(frozen->rowAt(200), grid.rowAt(200));
    frozen->verticalScrollBar()->setValue(40); // the wheel over the frozen columns
    EXPECT_EQ(grid.verticalScrollBar()->value(), 40);

    // Sideways: the frozen columns and their filter edits stay put.
    const int edit0 = filters.edit(0)->mapToGlobal(QPoint()).x();
    const int edit5 = filters.edit(5)->mapToGlobal(QPoint()).x();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(frozen->columnViewportPosition(0), 0);
    // After scrolling right, frozen column 1 is still drawn just after column 0.
    EXPECT_EQ(grid.columnDrawPosition(1), grid.columnWidth(0));
    EXPECT_EQ(filters.edit(0)->mapToGlobal(QPoint()).x(), edit0);
    // A filter edit of a scrolled column moves left with it, while the frozen column's edit stays
    // put.
    EXPECT_LT(filters.edit(5)->mapToGlobal(QPoint()).x(), edit5);

    // Going to a scrolled cell leaves it beside the frozen columns, not under them.
    grid.scrollTo(model.index(40, 2));
    // scrollTo must not leave a scrolled cell hidden under the frozen columns.
    EXPECT_GE(grid.columnViewportPosition(2), grid.frozenWidth());

    // A click on a frozen cell makes its row the grid's current row.
    const QModelIndex cell = model.index(frozen->rowAt(0) + 3, 0);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(cell).center());
    EXPECT_EQ(grid.currentIndex().row(), cell.row());

    // Widths and hiding follow the grid.
    grid.setColumnWidth(1, 150);
    EXPECT_EQ(frozen->columnWidth(1), 150);
    grid.setColumnHidden(0, true);
    // Hiding column 0 shifts the frozen pair to the next two shown columns, 1 and 2, and the
    // frozen view follows.
    EXPECT_EQ(grid.frozenColumns(), (QList<int>{1, 2}));
    EXPECT_TRUE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(2));
}

// A list wider than the parts list: 40 columns, narrow amount columns with
// long amounts, on A4 pages across.
TEST(DataGrid, PrintOfAWideListKeepsEveryDigitAndTheFullTitles) {
    QTemporaryDir dir;
    const int columns = 40;
    const int rows = 70;
    QStandardItemModel model(0, columns);
    QStringList titles, fields;
    for (int c = 0; c < columns; ++c) {
        titles << (c < 2 ? QString(c == 0 ? "配件编码" : "配件名称") : QString("计划进价%1").arg(c));
        fields << QString("F%1").arg(c);
    }
    model.setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> items;
        items << new QStandardItem(QString("P%1").arg(r + 1, 5, 10, QChar('0')))
              << new QStandardItem(QString("很长的配件名称第%1号").arg(r + 1));
        for (int c = 2; c < columns; ++c) {
            auto* item = new QStandardItem;
            // Each amount is 1234500 + 100 * row + column + 0.5; row 0, column 2 is 1234502.5,
            // printed "1234502.50".
            item->setData(1234500.0 + r * 100 + c + 0.5, Qt::DisplayRole);
            items << item;
        }
        model.appendRow(items);
    }
    DataGrid grid;
    grid.setFieldNames(fields);
    grid.setModel(&model);
    for (int c = 2; c < columns; ++c) {
        grid.setColumnDecimals(fields[c], 2);
        grid.setColumnWidth(c, 56); // narrower than "1234567.50" at full size
    }
    grid.setFrozenColumns(2);
    grid.setFooter("F0", DataGrid::FooterKind::Count, "记录数：");

    const QString pdf = dir.filePath("wide.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        grid.paintPages(&printer, "配件信息表");
    }
    QProcess p;
    // -raw gives the text in the order it is drawn, used for titles, page footers and counts.
    p.start("pdftotext", {"-raw", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(-1));
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_FALSE(text.isEmpty());
    // pdftotext reads some glyphs of the CJK font back as radicals.
    text.replace(QChar(0x2EDA), QChar(0x9875))
        .replace(QChar(0x2EC5), QChar(0x89C1))
        .replace(QChar(0x2ED3), QChar(0x957F));
    // The words printed, with their boxes: each amount stands whole and apart,
    // and on no line does a text run into its neighbour.
    QProcess b;
    // -bbox gives every word with its box as XHTML, read below to find words that overlap.
    b.start("pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(b.waitForFinished(-1));
    struct Word {
        double left, right, top;
        QString text;
    };
    QSet<QString> printed;
    std::vector<Word> line;
    int overlaps = 0;
    // Sorts a page's words into lines, tops within 0.5 counting as one line, then left to right. A
    // word whose left lies more than 0.1 left of its neighbour's right is an overlap. Called at
    // each page start and once at the end, so words of different pages are never compared.
    auto checkPage = [&] {
        std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) {
            return std::abs(a.top - b.top) > 0.5 ? a.top < b.top : a.left < b.left;
        });
        for (std::size_t i = 1; i < line.size(); ++i)
            if (std::abs(line[i].top - line[i - 1].top) <= 0.5 && line[i - 1].right > line[i].left + 0.1) {
                ++overlaps;
                ADD_FAILURE() << line[i - 1].text.toStdString() << " runs into "
                              << line[i].text.toStdString();
            }
        line.clear();
    };
    QXmlStreamReader xml(b.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"page") checkPage();
        if (xml.isStartElement() && xml.name() == u"word") {
            const auto a = xml.attributes();
            Word w{a.value("xMin").toDouble(), a.value("xMax").toDouble(), a.value("yMin").toDouble(), {}};
            w.text = xml.readElementText();
            printed.insert(w.text);
            line.push_back(w);
        }
    }
    checkPage();
    EXPECT_EQ(overlaps, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 2; c < columns; ++c) {
            // The full amount with two decimals must appear as one word, which shows no digit was
            // cut.
            const QString amount = QString::number(1234500 + r * 100 + c) + ".50";
            EXPECT_TRUE(printed.contains(amount)) << amount.toStdString();
        }
    // Titles are whole, or visibly cut short with "…", never cut anywhere else.
    for (const QString& title : titles) {
        bool found = text.contains(title);
        // A title counts as printed if whole or as any prefix of it followed by "…".
        for (int n = 1; !found && n < title.size(); ++n)
            found = text.contains(title.left(n) + "…");
        EXPECT_TRUE(found) << title.toStdString();
    }
    // "划进价" not preceded by "计" would mean a title lost its first character.
    EXPECT_FALSE(text.contains(QRegularExpression("(?<!计)划进价"))) << "no title loses its first characters";
    // Every page carries its number and the time of printing.
    const QRegularExpression pageFooter(
        "第(\\d+)页/共(\\d+)页\\s+打印时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");
    // Each page's footer gives its number and the total; numbers must run 1, 2, 3 in order and the
    // total must equal the count, as must the form feeds.
    auto it = pageFooter.globalMatch(text);
    int pages = 0;
    QString total;
    while (it.hasNext()) {
        const auto m = it.next();
        ++pages;
        EXPECT_EQ(m.captured(1).toInt(), pages);
        total = m.captured(2);
    }
    EXPECT_GE(pages, 2);
    EXPECT_EQ(total.toInt(), pages);
    EXPECT_EQ(text.count('\f'), pages);
    // The frozen code column starts every strip of columns.
    EXPECT_EQ(text.count("P00001"), 2);
    EXPECT_EQ(text.count("P00070"), 2);
    EXPECT_EQ(pages, 4) << "two strips of columns for each of two blocks of rows";
    EXPECT_TRUE(text.contains("记录数：70"));
}

} // namespace

// Round values show in full in every column; a value beyond what any column
// can show leaves its cell empty and is reported once for the rows shown,
// however often the grid is painted, not again on every repaint.
TEST(DataGrid, RoundValuesShowInFullAndAnUnshowableValueIsReportedOnce) {
    // Builds two columns holding the same values, so one value is shown both as stored and with
    // two decimals.
    const auto column = [](const std::vector<double>& values) {
        auto model = std::make_unique<QStandardItemModel>(0, 2);
        for (double v : values) {
            QList<QStandardItem*> items;
            for (int c = 0; c < 2; ++c) {
                auto* item = new QStandardItem;
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
            model->appendRow(items);
        }
        return model;
    };
    ScriptedMessages messages;
    DataGrid grid;
    grid.setFieldNames({"SL", "JE"}); // a quantity as stored, an amount with two decimals
    grid.setColumnDecimals("JE", 2);
    grid.setFooter("JE", DataGrid::FooterKind::Sum);
    grid.setMessages(&messages);
    grid.resize(500, 300);
    // The amounts sum to 12800000.0001, shown as "12800000.00"; 1e-4 shows in full as stored and
    // as 0.00 with two decimals.
    auto round = column({1e5, 2e5, 1e6, 1.5e6, 1e7, 1e-4});
    grid.setModel(round.get());
    grid.show();
    // Repainted several times with nothing to report, so the log must stay empty.
    for (int i = 0; i < 3; ++i) {
        grid.viewport()->repaint();
        QApplication::processEvents();
    }
    const char* shown[][2] = {{"100000", "100000.00"},     {"200000", "200000.00"},
                              {"1000000", "1000000.00"},   {"1500000", "1500000.00"},
                              {"10000000", "10000000.00"}, {"0.0001", "0.00"}};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(grid.displayText(r, 0), shown[r][0]);
        EXPECT_EQ(grid.displayText(r, 1), shown[r][1]);
    }
    EXPECT_EQ(grid.footerText(1), "12800000.00");
    EXPECT_TRUE(messages.log.empty());

    // 1e40 cannot be shown in either column: its cells are empty, the other row shows normally,
    // and five repaints yield one error message.
    auto huge = column({1e5, 1e40});
    grid.setModel(huge.get());
    for (int i = 0; i < 5; ++i) {
        grid.viewport()->repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(grid.displayText(0, 1), "100000.00");
    EXPECT_EQ(grid.displayText(1, 0), "");
    EXPECT_EQ(grid.displayText(1, 1), "");
    QApplication::processEvents();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "error");
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "金额超出范围！");

    // Other rows are reported once more.
    auto other = column({1e35});
    grid.setModel(other.get());
    grid.viewport()->repaint();
    QApplication::processEvents();
    grid.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(messages.log.size(), 2u);
}

// A price column shows every decimal a price keeps, at least two, in its
// cells, its print and its export (where the number stays as stored).
TEST(DataGrid, PriceColumnsShowEveryDecimalTheyKeep) {
    QTemporaryDir dir;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"编码", "单价", "金额"});
    const struct {
        const char* code;
        double price;
        double amount;
        const char* shown;
    } rows[] = {{"P1", 25.1234, 50.25, "25.1234"},
                {"P2", 10.1, 30.3, "10.10"},
                {"P3", 0.005, 0, "0.005"},
                {"P4", 12.5, 25, "12.50"},
                {"P5", -7.125, -7.13, "-7.125"}};
    for (const auto& r : rows)
        model.appendRow(
            {new QStandardItem(QString::fromLatin1(r.code)), new QStandardItem, new QStandardItem});
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // setData uses EditRole here; the grid reads these doubles the same as DisplayRole values.
        model.setData(model.index(i, 1), rows[i].price);
        model.setData(model.index(i, 2), rows[i].amount);
    }
    DataGrid grid;
    grid.setFieldNames({"P_ID", "dj", "zje"});
    grid.setModel(&model);
    // dj is made a price column, while zje has two fixed decimals, so the amount 0 shows "0.00".
    grid.setPriceColumn("dj");
    grid.setColumnDecimals("zje", 2);
    grid.resize(600, 300);
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(grid.displayText(i, 1), rows[i].shown) << rows[i].code;
    EXPECT_EQ(grid.displayText(2, 2), "0.00");

    const QString file = dir.filePath("prices.xlsx");
    QString error;
    ASSERT_TRUE(grid.exportToFile(file, &error)) << error.toStdString();
    const Workbook book = Workbook::open(file);
    const auto formats = readNumberFormats(file);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        EXPECT_EQ(book.cell(i + 2, 2).toDouble(), rows[i].price);
        // The price format "0.00##" shows two to four decimals, matching the grid, while the
        // stored number stays as held.
        EXPECT_EQ(formats.at(cellRef(i + 1, 1)), "0.00##");
        EXPECT_EQ(formats.at(cellRef(i + 1, 2)), "0.00");
    }

    const QString text = printedText(grid, dir.filePath("grid.pdf"));
    for (const auto& r : rows)
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("\\s%1\\s").arg(QRegularExpression::escape(r.shown)))))
            << r.shown << "\n"
            << text.toStdString();
    // The first price must not print cut to two decimals.
    EXPECT_FALSE(text.contains(QRegularExpression("\\s25\\.12\\s"))) << text.toStdString();
}
