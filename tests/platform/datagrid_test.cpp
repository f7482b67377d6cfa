/*
 * Tests a table view that ties columns to field names, saves and restores column layout in an ini
 * file under a form's section, shows footer rows, exports to xlsx, prints pages and offers a
 * column chooser dialog. Most tests build a three-row parts model through GridFixture, and its
 * field names key the saved layout as grid name, dot, field. The layout tests save with one grid
 * and restore into another, before or after its model is set. The chooser tests answer the modal
 * dialog from a zero-delay timer and install a static guard callback that each test must reset.
 */
#include "TF_SeTtitle.h"
#include "currency.h"
#include "datagrid.h"
#include "griddecimal.h"
#include "inifile.h"
#include "xlsxcells.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

// Lets googletest print QString values in failure messages, quoted, as UTF-8.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Five columns of a parts list: code, name, quantity, price (money), note.
std::unique_ptr<QStandardItemModel> partsModel() {
    // Five columns, matching the five entries of kFields.
    auto m = std::make_unique<QStandardItemModel>(0, 5);
    const QStringList titles{"配件编号", "配件名称", "数量", "单价", "备注"};
    for (int c = 0; c < titles.size(); ++c)
        m->setHeaderData(c, Qt::Horizontal, titles[c]);
    // Stores display-role values only; quantity and price stay doubles, so sums and formatting see
    // numbers rather than text.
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
    // The prices 0.1, 0.2 and 12.345 have no exact binary form, and the footer and export tests
    // rely on that.
    row("00001", "机油滤清器", 2, 0.1, "常用");
    row("00002", "刹车片,前", 1.5, 0.2, "");
    row("00003", "火花塞 \"NGK\"", 10, 12.345, "进口");
    return m;
}

// Field names in column order; saved layout keys are built from these, not from the header titles.
const QStringList kFields{"P_ID", "P_Name", "SL", "DJ", "bz"};

// Gives each test a grid named DBGridEh1 with the parts model and kFields already set.
struct GridFixture {
    GridFixture() {
        model = partsModel();
        grid.setObjectName("DBGridEh1");
        grid.setFieldNames(kFields);
        grid.setModel(model.get());
        grid.resize(700, 300);
    }
    // Declared before grid, so the model is destroyed after the grid that shows it.
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
};

TEST(GridLayout, TextIsSevenIntegersAndRowLayoutTwo) {
    // The layout text is the seven brace fields in order, with the bool written as 0; parse
    // accepts exactly seven integers.
    GridColumnLayout l{3, 120, 2, false, 1, 7, 0};
    EXPECT_EQ(l.toText(), "3,120,2,0,1,7,0");
    EXPECT_EQ(GridColumnLayout::parse("3,120,2,0,1,7,0"), l);
    // Empty text, too few fields, a non-number and too many fields all fail to parse.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,x", "1,2,3,4,5,6,7,8"})
        EXPECT_FALSE(GridColumnLayout::parse(bad).has_value()) << bad;
    // A row layout is two integers.
    EXPECT_EQ(GridRowLayout::parse("22,1"), (GridRowLayout{22, 1}));
    // Column keys join the grid's object name and the field name with a dot.
    EXPECT_EQ(GridLayoutKeys::column("DBGridEh1", "P_ID"), "DBGridEh1.P_ID");
}

TEST(DataGrid, LayoutRoundTripsThroughGridIniWithoutTheSortMarker) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    {
        // Another key of the form's section must survive the save.
        IniFile other(ini);
        other.writeString("F_Part", "DBGridEh2.P_ID", "0,80,0,1,0,7,0");
        ASSERT_TRUE(other.save());
    }
    {
        GridFixture f;
        f.grid.setColumnWidth(1, 210);
        f.grid.setColumnWidth(4, 150);
        // Moves logical column 3, the price, to visual position 0.
        f.grid.horizontalHeader()->moveSection(3, 0); // price first
        f.grid.setColumnHidden(4, true);              // note hidden (after its width was set)
        f.grid.verticalHeader()->setDefaultSectionSize(30);
        f.grid.horizontalHeader()->setSortIndicatorShown(true);
        // The sort indicator is set here, but the restored grid below still reports no sort marker
        // for the column.
        f.grid.horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
        ASSERT_TRUE(f.grid.saveLayout("F_Part", ini));
    }
    IniFile file(ini);
    EXPECT_EQ(file.readString("F_Part", "DBGridEh2.P_ID"), "0,80,0,1,0,7,0");
    // Untouched columns save the header's default width. DJ was moved to the front, so its text
    // starts with 0.
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.DJ"),
              QString("0,%1,0,1,0,7,0").arg(DataGrid().horizontalHeader()->defaultSectionSize()));
    // bz was hidden after its width was set, so it keeps 150 with its visible flag at 0.
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.bz"), "4,150,0,0,0,7,0");
    EXPECT_EQ(file.readString("F_Part", "DBGridEh1.SL"),
              QString("3,%1,2,1,1,7,0").arg(DataGrid().horizontalHeader()->defaultSectionSize()));
    // The row layout goes under the (Default) key of the section; its first integer is the row
    // height of 30 set above.
    EXPECT_EQ(file.readString("F_Part", "(Default)"), "30,1");

    // A fresh grid, restored before its data arrives, takes the layout once the columns exist.
    auto model = partsModel();
    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.setFieldNames(kFields);
    // Restored before setModel: the layout is kept and applied once the model supplies columns.
    grid.restoreLayout("F_Part", ini);
    grid.setModel(model.get());
    // visibleColumns lists logical columns in visual order and leaves out hidden ones: price,
    // code, name, quantity.
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{3, 0, 1, 2}));
    EXPECT_EQ(grid.columnWidth(1), 210);
    EXPECT_TRUE(grid.isColumnHidden(4));
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 30);
    // No sort marker comes back, although column 2 was sorted descending when the layout was
    // saved.
    EXPECT_EQ(grid.sortMarker(2), 0);
    // Shown again, the hidden column has the width it had.
    grid.setColumnHidden(4, false);
    EXPECT_EQ(grid.columnWidth(4), 150);
}

TEST(DataGrid, ColumnsWithoutAKeyKeepTheirDesignLayout) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    IniFile file(ini);
    file.writeString("F_Part", "DBGridEh1.P_Name", "0,222,0,1,0,7,0");
    file.writeString("F_Part", "DBGridEh1.Gone", "1,50,0,0,0,7,0"); // a field the grid no longer has
    // A value that does not parse is ignored, like a missing key.
    file.writeString("F_Part", "DBGridEh1.bz", "garbage");
    ASSERT_TRUE(file.save());
    GridFixture f;
    // This width stays after the restore because the bz key holds garbage.
    f.grid.setColumnWidth(4, 99);
    f.grid.restoreLayout("F_Part", ini);
    // Only P_Name's key applies: position 0 puts the name before the code, and the other columns
    // keep their design order.
    EXPECT_EQ(f.grid.visibleColumns(), (QList<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(f.grid.columnWidth(1), 222);
    EXPECT_EQ(f.grid.columnWidth(4), 99);
}

TEST(DataGrid, FieldNamesComeFromTheQueryWhenNotGiven) {
    // A named in-memory SQLite connection; the inner block destroys the model and query before the
    // connection is closed and removed.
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
        // fieldName comes from the query's columns, while columnTitle follows the header data set
        // on the model.
        EXPECT_EQ(grid.fieldName(1), "P_Name");
        EXPECT_EQ(grid.columnTitle(1), "配件名称");
        EXPECT_EQ(grid.columnOfField("P_ID"), 0);
        // An unknown field gives -1.
        EXPECT_EQ(grid.columnOfField("nothing"), -1);
    }
    db.close();
    // Dropping the last handle before removeDatabase keeps Qt from warning that the connection is
    // still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("gridtest");
}

TEST(DataGrid, FooterSumsAreExactAndFollowTheRows) {
    GridFixture f;
    f.grid.setColumnDecimals("DJ", 2);
    f.grid.setFooter("P_ID", DataGrid::FooterKind::Count, "记录数：");
    // A sum footer formats with its own decimals, apart from the column's display decimals.
    f.grid.setFooter("SL", DataGrid::FooterKind::Sum, {}, 2);
    f.grid.setFooter("DJ", DataGrid::FooterKind::Sum, {}, 4);
    f.grid.setFooter("bz", DataGrid::FooterKind::Text, "合计");
    // A count footer is its label followed by the number of rows.
    EXPECT_EQ(f.grid.footerText(0), "记录数：3");
    EXPECT_EQ(f.grid.footerText(2), "13.50");
    EXPECT_EQ(f.grid.footerText(3), "12.6450"); // 0.1 + 0.2 + 12.345, no binary residue
    EXPECT_EQ(f.grid.footerText(4), "合计");
    // A column with no footer shows empty text.
    EXPECT_EQ(f.grid.footerText(1), "");
    // Footers follow the model: with the 12.345 row removed, the price sum is 0.1 + 0.2 = 0.3000.
    f.model->removeRow(2);
    EXPECT_EQ(f.grid.footerText(3), "0.3000");
    EXPECT_EQ(f.grid.footerText(0), "记录数：2");
    // displayText uses the column's two decimals, so 0.1 shows 0.10.
    EXPECT_EQ(f.grid.displayText(0, 3), "0.10");
}

TEST(GridDecimal, ConversionAndRounding) {
    struct Case {
        QVariant value;
        std::optional<std::int64_t> raw;
    };
    // toTenThousandths takes doubles, ints and numeric strings with spaces around them. Unlike
    // Currency::parse it gives nothing for exponent text such as 1e5, and nothing for null, empty
    // or non-numeric values.
    const Case cases[] = {
        {QVariant(0.1), 1000},        {QVariant(12.34565), 123456},
        {QVariant(12.34575), 123458}, {QVariant("-3.5"), -35000},
        {QVariant(7), 70000},         {QVariant(" 2 "), 20000},
        {QVariant("abc"), {}},        {QVariant(), {}},
        {QVariant(""), {}},           {QVariant("1e5"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridDecimal::toTenThousandths(c.value), c.raw) << c.value.toString().toStdString();
    EXPECT_EQ(Currency::fromRaw(25).format(2), "0.00");
    // 50 ten-thousandths is half a cent and rounds away from zero when shown.
    EXPECT_EQ(Currency::fromRaw(50).format(2), "0.01"); // half away from zero
    EXPECT_EQ(Currency::fromRaw(-50).format(2), "-0.01");
    EXPECT_EQ(Currency::fromRaw(-40).format(2), "0.00"); // no negative zero
    // With zero places, 12.3456 shows as 12.
    EXPECT_EQ(Currency::fromRaw(123456).format(0), "12");
    EXPECT_EQ(Currency::fromRaw(-123456).format(4), "-12.3456");
}

TEST(DataGrid, ExportWritesTheVisibleColumnsAsShown) {
    QTemporaryDir dir;
    GridFixture f;
    f.grid.setColumnDecimals("DJ", 2);
    // Name moves to visual position 0 ahead of the code.
    f.grid.horizontalHeader()->moveSection(1, 0); // name first
    f.grid.setColumnHidden(4, true);              // note not exported
    const QString file = dir.filePath("配件.xlsx");
    QString error;
    ASSERT_TRUE(f.grid.exportToFile(file, &error)) << error.toStdString();

    // readSheet maps cell references to text; a cell left empty on the grid has no entry.
    const auto cells = readSheet(file);
    const QList<int> columns = f.grid.visibleColumns();
    ASSERT_EQ(columns, (QList<int>{1, 0, 2, 3}));
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(cells.at(cellRef(0, i)), f.grid.columnTitle(columns[i]));
    for (int r = 0; r < f.model->rowCount(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString shown = f.grid.displayText(r, columns[i]);
            const auto it = cells.find(cellRef(r + 1, i));
            if (shown.isEmpty()) {
                EXPECT_TRUE(it == cells.end());
                continue;
            }
            ASSERT_TRUE(it != cells.end()) << cellRef(r + 1, i).toStdString();
            // Columns 2 and 3 are numeric; the sheet stores the shown value as a number, so the
            // two are compared as doubles.
            if (columns[i] >= 2) // numbers stay numbers with the value shown
                EXPECT_DOUBLE_EQ(it->second.toDouble(), shown.toDouble()) << shown.toStdString();
            else
                EXPECT_EQ(it->second, shown);
        }
    }
    // D4 is the fourth exported column, price, in the third data row: 12.345 shown with two
    // decimals.
    EXPECT_EQ(cells.at("D4"), "12.35"); // the price as shown with two decimals, not 12.345
    // Only four columns are exported, so column E is empty.
    EXPECT_EQ(cells.count("E1"), 0u);
}

TEST(DataGrid, ExportNameGetsTheExtensionOnlyWhenItLacksIt) {
    // exportFileName adds .xlsx unless the name already ends in it, in any letter case; an .xls
    // name still gets it added.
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
    // A missing folder makes the export fail and fills in the error text.
    EXPECT_FALSE(f.grid.exportToFile("/nonexistent-folder/x.xlsx", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Answers the column chooser when it shows: unticks the entries listed and saves.
void answerChooser(std::vector<int> untick, bool save, bool* shown) {
    // Queued with zero delay, so it runs inside the modal dialog's event loop once SeTtitle opens
    // the chooser; if no chooser is active it does nothing.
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
    // With note at visual position 0 it becomes entry 0 of the chooser, because the list follows
    // visual order.
    f.grid.horizontalHeader()->moveSection(4, 0); // note first: entry 0 of the list
    int asked = 0;
    // The guard is called once before the chooser opens, and returning true lets it show. It is
    // static, so each test resets it at the end.
    DataGrid::setColumnChooserGuard([&] {
        ++asked;
        return true;
    });
    bool shown = false;
    answerChooser({0, 2}, true, &shown);
    // SeTtitle returns true when the choice is saved.
    EXPECT_TRUE(f.grid.SeTtitle());
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, 1);
    // The list runs note, code, name, quantity, price, so unticking entries 0 and 2 hides note and
    // name.
    EXPECT_TRUE(f.grid.isColumnHidden(4));
    EXPECT_TRUE(f.grid.isColumnHidden(1));
    EXPECT_FALSE(f.grid.isColumnHidden(0));

    // "退出" changes nothing.
    shown = false;
    answerChooser({1, 3}, false, &shown);
    // Leaving with the exit button returns false and leaves the visible columns as they were.
    EXPECT_FALSE(f.grid.SeTtitle());
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.grid.visibleColumns(), (QList<int>{0, 2, 3}));
    // Resets the static guard so it cannot affect later tests.
    DataGrid::setColumnChooserGuard({});
}

TEST(DataGrid, RefusedColumnChooserLeavesTheGridAsItWas) {
    GridFixture f;
    f.grid.show();
    // A guard that returns false stops the chooser before it shows, so the queued answer finds no
    // dialog.
    DataGrid::setColumnChooserGuard([] { return false; });
    bool shown = false;
    answerChooser({0, 1, 2}, true, &shown);
    EXPECT_FALSE(f.grid.SeTtitle());
    // Runs the queued answer, so the check on shown below means something.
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
    // 120 rows, more than one page holds, with a hidden cost column whose text must not reach the
    // printout.
    for (int i = 1; i <= 120; ++i)
        model.appendRow({new QStandardItem(QString("P%1").arg(i, 5, 10, QChar('0'))),
                         new QStandardItem(QString("配件%1").arg(i)), new QStandardItem("机密")});
    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.setModel(&model);
    grid.setFieldNames({"P_ID", "P_Name", "Part_CB"});
    grid.setColumnHidden(2, true);
    grid.setFooter("P_ID", DataGrid::FooterKind::Count, "记录数：");

    const QString pdf = dir.filePath("grid.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Draws every row across pages under the given title; the block ends the printer's life
        // before the PDF is read back.
        grid.paintPages(&printer, "配件列表");
    }
    QProcess p;
    // Extracts the PDF's text with the external pdftotext tool, keeping layout, so this test needs
    // that tool installed.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_FALSE(text.isEmpty());
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(text.contains(QString("P%1").arg(i, 5, 10, QChar('0')))) << i;
    // Neither the hidden column's cells nor its title may appear.
    EXPECT_FALSE(text.contains("机密"));
    EXPECT_FALSE(text.contains("成本"));
    EXPECT_TRUE(text.contains("配件列表"));
    EXPECT_TRUE(text.contains("记录数：120"));
    // More rows than a page holds: several pages, each ending in a form feed.
    EXPECT_GE(text.count('\f'), 2);
}

} // namespace
