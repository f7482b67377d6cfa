#include "../listdata.h"
#include "currency.h"
#include "datagrid.h"
#include "gridfilterrow.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "xlsxcells.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The list over the table as a screen sets it up.
struct ListFixture {
    explicit ListFixture(int count, const QString& file = ":memory:") : data(count, file) {
        list = std::make_unique<SqlList>(messages);
        list->setDatabase(data.db);
        list->model()->setFields(kFields);
        list->model()->setKeyField("code");
        list->model()->setCheckFields({"flag"});
        list->grid()->setObjectName("DBGridEh1");
        list->grid()->setColumnDecimals("price", 2);
        list->resize(900, 500);
    }
    SqlListModel* model() { return list->model(); }
    DataGrid* grid() { return list->grid(); }
    int column(const QString& field) { return grid()->columnOfField(field); }
    // Types `text` into the filter row over `field` and applies it.
    void typeFilter(const QString& field, const QString& text) {
        list->filterRow()->edit(column(field))->setText(text);
        list->applyPendingFilter();
    }
    // Clicks the title of `field` into `order`.
    void clickTitle(const QString& field, Qt::SortOrder order) {
        grid()->horizontalHeader()->setSortIndicator(column(field), order);
    }
    QStringList listedCodes() {
        QStringList codes;
        for (const QVariant& v : list->listedValues("code"))
            codes << v.toString();
        return codes;
    }

    ListData data;
    ScriptedMessages messages;
    std::unique_ptr<SqlList> list; // goes before the connection it reads
};

const Statement kAll{"select * from parts"};

// The list's footer sums of qty and price are those of `rows`.
void expectSumsOf(ListFixture& f, const std::vector<QVariantList>& rows) {
    Currency qty, price;
    for (const QVariantList& row : rows) {
        qty += Currency::fromDouble(row[2].toDouble());
        if (!row[3].isNull()) price += Currency::fromDouble(row[3].toDouble());
    }
    EXPECT_EQ(f.model()->listSum("qty").value_or(-1), qty.raw());
    EXPECT_EQ(f.model()->listSum("price").value_or(-1), price.raw());
}

TEST(SqlList, CountAndSumsComeFromSqlWithoutReadingEveryRow) {
    ListFixture f(2000);
    f.grid()->setFooter("code", DataGrid::FooterKind::Text, "记录数：");
    f.grid()->setFooter("name", DataGrid::FooterKind::Count);
    f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    ASSERT_TRUE(f.list->run(kAll));

    EXPECT_LT(f.model()->rowsRead(), 2000) << "only the first batch is read";
    EXPECT_EQ(f.model()->fetchCount(), 1);
    EXPECT_EQ(f.list->rowCount(), 2000);
    EXPECT_EQ(f.grid()->footerText(f.column("name")), "2000");
    Currency price, qty;
    for (const Row& r : f.data.rows) {
        if (r.price) price += Currency::fromDouble(*r.price);
        qty += Currency::fromDouble(r.qty);
    }
    EXPECT_EQ(f.grid()->footerText(f.column("price")), price.format(2));
    EXPECT_EQ(f.grid()->footerText(f.column("qty")), qty.toText());

    // A statement with bound values, narrowed by the filter row: the footers follow.
    ASSERT_TRUE(f.list->run({"select * from parts where code<=:v0", {"P00100"}}));
    f.typeFilter("name", "BET");
    Currency betaPrice;
    int betas = 0;
    for (const Row& r : f.data.rows)
        if (r.code <= "P00100" && r.name == "Beta") {
            ++betas;
            if (r.price) betaPrice += Currency::fromDouble(*r.price);
        }
    EXPECT_EQ(f.grid()->footerText(f.column("name")), QString::number(betas));
    EXPECT_EQ(f.grid()->footerText(f.column("price")), betaPrice.format(2));
    EXPECT_TRUE(f.messages.log.empty());
}

// The expected order of a title click: the column's values (text without
// case, NULL first when ascending), ties by code in the same direction.
QStringList expectedOrder(const std::vector<Row>& rows, const QString& field, bool descending) {
    std::vector<Row> sorted = rows;
    auto key = [&](const Row& r) -> std::optional<QVariant> {
        if (field == "name") return QVariant(r.name);
        if (field == "code") return QVariant(r.code);
        if (field == "qty") return QVariant(r.qty);
        if (r.price) return QVariant(*r.price);
        return std::nullopt;
    };
    auto compare = [&](const Row& a, const Row& b) {
        const auto ka = key(a), kb = key(b);
        int c = 0;
        if (!ka || !kb)
            c = (ka ? 1 : 0) - (kb ? 1 : 0);
        else if (ka->typeId() == QMetaType::QString)
            c = ka->toString().compare(kb->toString(), Qt::CaseInsensitive);
        else
            c = ka->toDouble() < kb->toDouble() ? -1 : ka->toDouble() > kb->toDouble() ? 1 : 0;
        if (descending) c = -c;
        if (c != 0) return c < 0;
        return descending ? b.code < a.code : a.code < b.code;
    };
    std::stable_sort(sorted.begin(), sorted.end(), compare);
    QStringList codes;
    for (const Row& r : sorted)
        codes << r.code;
    return codes;
}

// A footer figure wider than its column widens the column instead of
// losing its first digits under the column before it.
TEST(SqlList, AFooterSumWiderThanItsColumnWidensIt) {
    ListFixture f(2000);
    f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    QHeaderView* header = f.grid()->horizontalHeader();
    header->resizeSection(f.column("price"), 20);
    ASSERT_TRUE(f.list->run(kAll));
    const QString text = f.grid()->footerText(f.column("price"));
    QFont bold = f.grid()->font();
    bold.setBold(true);
    EXPECT_GE(header->sectionSize(f.column("price")), QFontMetrics(bold).horizontalAdvance(text) + 8)
        << text.toStdString();
}

// A title click orders the list in SQL; the operator's record stays the
// current one, at its place in the view, in the new order, its page read
// alone.
TEST(SqlList, TitleClickOrdersInSqlKeepingTheMarkerAndTheRecord) {
    ListFixture f(700);
    f.list->show();
    QApplication::processEvents();
    ASSERT_TRUE(f.list->run(kAll));
    EXPECT_EQ(f.listedCodes(), expectedOrder(f.data.rows, "code", false))
        << "the key is the list's own order";
    ASSERT_TRUE(f.list->locate("code", "P00406"));
    QScrollBar* bar = f.grid()->verticalScrollBar();
    bar->setValue(f.grid()->currentIndex().row() - 4);
    QApplication::processEvents();
    const std::pair<const char*, Qt::SortOrder> cases[] = {
        {"name", Qt::AscendingOrder},   {"name", Qt::DescendingOrder}, {"price", Qt::AscendingOrder},
        {"price", Qt::DescendingOrder}, {"qty", Qt::AscendingOrder},   {"code", Qt::DescendingOrder},
    };
    for (const auto& [field, order] : cases) {
        f.clickTitle(field, order);
        EXPECT_LE(f.model()->fetchCount(), 2) << "the first page and the record's";
        const QStringList expected = expectedOrder(f.data.rows, field, order == Qt::DescendingOrder);
        EXPECT_EQ(f.listedCodes(), expected) << field << order;
        EXPECT_EQ(f.grid()->sortMarker(f.column(field)), order == Qt::AscendingOrder ? 1 : 2);
        EXPECT_EQ(f.list->currentValue("code").toString(), "P00406") << field << order;
        const int row = static_cast<int>(expected.indexOf("P00406"));
        EXPECT_EQ(f.grid()->currentIndex().row(), row) << field << order;
        EXPECT_EQ(bar->value(), row - 4) << "four rows below the top, as before";
        QApplication::processEvents();
    }
    // A new statement keeps the order.
    ASSERT_TRUE(f.list->run({"select * from parts where flag=1"}));
    std::vector<Row> flagged;
    std::copy_if(f.data.rows.begin(), f.data.rows.end(), std::back_inserter(flagged),
                 [](const Row& r) { return r.flag; });
    EXPECT_EQ(f.listedCodes(), expectedOrder(flagged, "code", true));
    EXPECT_TRUE(f.messages.log.empty());
}

TEST(SqlList, FilterRowFindsTheTypedTextAnywhereWithoutWildcards) {
    ListFixture f(300);
    ASSERT_TRUE(f.list->run(kAll));
    struct Case {
        QString field;
        QString text;
        std::function<bool(const Row&)> keeps;
    };
    const Case cases[] = {
        {"name", "ALP", [](const Row& r) { return r.name == "alpha"; }},
        {"name", "滤清", [](const Row& r) { return r.name == "机油滤清器"; }},
        {"note", "%_", [](const Row& r) { return r.note && r.note->contains("%_"); }},
        {"note", "_", [](const Row& r) { return r.note && r.note->contains("_"); }},
        {"flag", "√", [](const Row& r) { return r.flag; }},
        {"qty", "-3", [](const Row& r) { return r.qty == -3; }},
        {"code", "P0012", [](const Row& r) { return r.code.startsWith("P0012"); }},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = f.list->filterRow()->edit(f.column(c.field));
        edit->setText(c.text);
        EXPECT_TRUE(f.list->filterPending());
        f.list->applyPendingFilter();
        EXPECT_FALSE(f.list->filterPending());
        QStringList expected;
        for (const Row& r : f.data.rows)
            if (c.keeps(r)) expected << r.code;
        ASSERT_FALSE(expected.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(f.listedCodes(), expected) << c.field.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(f.list->rowCount(), expected.size());
        edit->clear();
    }
    // Two columns at once narrow together; clearing lists everything again.
    f.list->filterRow()->edit(f.column("name"))->setText("a");
    f.typeFilter("flag", "√");
    QStringList both;
    for (const Row& r : f.data.rows)
        if (r.flag && r.name.contains('a', Qt::CaseInsensitive)) both << r.code;
    EXPECT_EQ(f.listedCodes(), both);
    f.list->clearFilter();
    f.list->reload();
    EXPECT_EQ(f.list->rowCount(), 300);
    // A name that is not a column of the statement never reaches the SQL.
    f.model()->setFilterText("name\" or 1=1 --", "x");
    EXPECT_TRUE(f.model()->reload());
    EXPECT_EQ(f.list->rowCount(), 300);
    EXPECT_TRUE(f.messages.log.empty());
}

TEST(SqlList, LocateFindsARowBeyondTheFirstBatchWithoutReadingTheRest) {
    ListFixture f(3000);
    ASSERT_TRUE(f.list->run(kAll));
    const std::pair<const char*, Qt::SortOrder> orders[] = {
        {nullptr, Qt::AscendingOrder},
        {"price", Qt::DescendingOrder}, // NULLs last, ties broken by code
        {"price", Qt::AscendingOrder},  // NULLs first
        {"name", Qt::AscendingOrder},
    };
    for (const auto& [field, order] : orders) {
        if (field) f.clickTitle(field, order);
        const QStringList codes = f.listedCodes();
        for (int position : {0, 7, 1234, 2500}) {
            ASSERT_TRUE(f.list->run(f.model()->statement()));
            ASSERT_TRUE(f.list->locate("code", codes[position])) << position;
            EXPECT_EQ(f.grid()->currentIndex().row(), position) << (field ? field : "key") << " " << position;
            EXPECT_EQ(f.list->currentValue("code").toString(), codes[position]);
            EXPECT_LE(f.model()->rowsRead(), 2 * 256) << "rows before and after it stay unread";
        }
    }
    // A part that is not listed: the current row stays.
    f.typeFilter("flag", "√");
    const QString current = f.list->currentValue("code").toString();
    EXPECT_FALSE(f.list->locate("code", "P00001"));
    EXPECT_EQ(f.list->currentValue("code").toString(), current);
    EXPECT_TRUE(f.messages.log.empty());
}

TEST(SqlList, ExportAndPrintTakeRowsNeverScrolledTo) {
    QTemporaryDir dir;
    ListFixture f(1000);
    f.grid()->setFooter("code", DataGrid::FooterKind::Count, "记录数：");
    f.clickTitle("code", Qt::DescendingOrder);
    ASSERT_TRUE(f.list->run(kAll));
    const int read = f.model()->rowsRead();
    ASSERT_LT(read, 1000);

    const QString file = dir.filePath("parts.xlsx");
    QString error;
    ASSERT_TRUE(f.grid()->exportToFile(file, &error)) << error.toStdString();
    const auto cells = readSheet(file);
    EXPECT_EQ(cells.at("A2"), "P01000");
    EXPECT_EQ(cells.at("A1001"), "P00001");
    EXPECT_EQ(cells.count("A1002"), 0u);
    EXPECT_EQ(cells.at("E3"), "√") << "P00999 is flagged";
    EXPECT_EQ(cells.count("E2"), 0u) << "P01000 is not";
    EXPECT_EQ(f.model()->rowsRead(), read) << "the export read the list apart from the grid";

    const QString pdf = dir.filePath("parts.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        f.grid()->paintPages(&printer, "配件列表");
    }
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* code : {"P01000", "P00500", "P00001"})
        EXPECT_TRUE(text.contains(code)) << code;
    EXPECT_TRUE(text.contains("记录数：1000"));
    EXPECT_EQ(f.model()->rowsRead(), read);
}

TEST(SqlList, AListShownBeforeItsFirstStatementIsEmptyWithoutAnError) {
    ListFixture f(10);
    f.list->show();
    f.model()->fetchMore();
    QApplication::processEvents();
    EXPECT_EQ(f.model()->rowCount(), 0);
    EXPECT_TRUE(f.messages.log.empty());
}

TEST(SqlList, AReadErrorIsShownInsteadOfFewerRows) {
    ListFixture f(1000);
    f.model()->setFields({"code", "v"});
    f.model()->setKeyField("r"); // the table's own order, so rows stream as they are read
    // Rows past 300 cannot be computed: the engine stops with an error there.
    const Statement failing{"select rowid as r, code, case when rowid>300 then "
                            "abs(rowid-rowid-9223372036854775807-1) else rowid end as v from parts"};
    f.list->run(failing);
    EXPECT_TRUE(f.messages.log.empty()) << "the first batch reads fine";
    QSignalSpy errors(f.model(), &SqlListModel::readError);
    f.model()->fetchAll();
    QApplication::processEvents();
    ASSERT_EQ(errors.count(), 1);
    ASSERT_EQ(f.messages.log.size(), 1u);
    EXPECT_EQ(f.messages.log[0].caption, "系统信息");
    EXPECT_EQ(f.messages.log[0].text, "读取数据出错：integer overflow");

    // The export reads the same rows and fails the same way, saying so.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(f.grid()->exportToFile(dir.filePath("x.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xlsx")));

    // A statement that cannot run leaves an empty list and says why.
    f.messages.log.clear();
    EXPECT_FALSE(f.list->run({"select * from no_such_table"}));
    EXPECT_EQ(f.model()->rowCount(), 0);
    EXPECT_EQ(f.list->rowCount(), 0);
    ASSERT_EQ(f.messages.log.size(), 1u);
    EXPECT_EQ(f.messages.log[0].text, "读取数据出错：no such table: no_such_table");
}

// A list that meets a damaged page says which file is damaged and what to
// do, in the program's words, instead of the engine's bare text.
TEST(SqlList, ADamagedPageIsToldWithTheFileAndTheRemedy) {
    QTemporaryDir dir;
    const QString file = dir.filePath("账套.mdb");
    ListFixture f(3000, file);
    QList<qint64> leaves;
    int pageSize = 0;
    {
        QSqlQuery q(f.data.db);
        ASSERT_TRUE(q.exec("pragma page_size") && q.next());
        pageSize = q.value(0).toInt();
        ASSERT_TRUE(
            q.exec("select pageno from dbstat where name='parts' and pagetype='leaf' order by pageno"));
        while (q.next())
            leaves << q.value(0).toLongLong();
    }
    ASSERT_GT(leaves.size(), 10);
    f.data.db.close();
    {
        QFile data(file);
        ASSERT_TRUE(data.open(QIODevice::ReadWrite));
        for (int k = 1; k <= 3; ++k) {
            data.seek((leaves[k * leaves.size() / 4] - 1) * pageSize);
            data.write(QByteArray(pageSize, '\x5a'));
        }
    }
    ASSERT_TRUE(f.data.db.open());
    f.list->run({"select code, name, qty, price, flag, note from parts"});
    for (int i = 0; i < 40 && f.messages.log.empty(); ++i) {
        f.model()->fetchMore();
        QApplication::processEvents();
    }
    ASSERT_EQ(f.messages.log.size(), 1u);
    const QString shown = f.messages.log[0].text;
    EXPECT_TRUE(shown.startsWith("数据文件“" + QDir::toNativeSeparators(file) + "”已损坏"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("请用最近的备份恢复")) << shown.toStdString();
    EXPECT_FALSE(shown.startsWith("读取数据出错")) << shown.toStdString();
}

TEST(SqlList, AListShownBeforeItsFirstStatementReportsNothing) {
    ListFixture f(10);
    f.list->show();
    QApplication::processEvents();
    f.model()->fetchMore();
    QApplication::processEvents();
    f.list->run({"select * from parts where code='none'"});
    QApplication::processEvents();
    f.model()->clear();
    f.model()->fetchMore();
    QApplication::processEvents();
    EXPECT_TRUE(f.messages.log.empty()) << f.messages.log[0].text.toStdString();
    EXPECT_EQ(f.list->rowCount(), 0);
}

TEST(SqlList, AListNotRunYetReadsNothingAndReportsNothing) {
    ListFixture f(10);
    QSignalSpy errors(f.model(), &SqlListModel::readError);
    // A grid on a tab shown before its list first runs asks for rows.
    f.list->show();
    f.model()->fetchMore();
    QApplication::processEvents();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(f.messages.log.empty());
    ASSERT_TRUE(f.list->run(kAll));
    EXPECT_EQ(f.list->rowCount(), 10);
}

} // namespace

// A summary computed once into a temporary table: the same rows, count,
// sums and orders as the statement itself; a reload computes it anew from
// the changed data; no table is left behind.
TEST(SqlList, AMaterialisedSummaryListsWhatItsStatementGives) {
    ListFixture f(900);
    f.grid()->setFooter("name", DataGrid::FooterKind::Count);
    f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    const Statement summary{
        "select min(code) as code,name,sum(qty) as qty,sum(price) as price,max(flag) as flag,"
        "max(note) as note from parts where code>=:v0 group by name",
        {"P00010"}};
    auto temporaryTables = [&] {
        QSqlQuery q(f.data.db);
        q.exec("select count(*) from sqlite_temp_master where type='table'");
        return q.next() ? q.value(0).toInt() : -1;
    };
    // The same list without the table, for comparison.
    SqlList plain(f.messages);
    plain.setDatabase(f.data.db);
    plain.model()->setFields(kFields);
    plain.model()->setKeyField("code");
    plain.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    plain.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    ASSERT_TRUE(plain.run(summary));

    f.model()->setMaterialised(true);
    ASSERT_TRUE(f.list->run(summary));
    EXPECT_EQ(temporaryTables(), 1);
    EXPECT_EQ(f.list->rowCount(), int(kNames.size()));
    EXPECT_EQ(f.listedCodes(), [&] {
        QStringList codes;
        for (const QVariant& v : plain.listedValues("code"))
            codes << v.toString();
        return codes;
    }());
    for (const char* field : {"qty", "price"})
        EXPECT_EQ(f.model()->listSum(field), plain.model()->listSum(field)) << field;

    // A title click orders the table's rows; the filter row narrows them.
    f.clickTitle("qty", Qt::DescendingOrder);
    QList<double> quantities;
    for (const QVariant& v : f.list->listedValues("qty"))
        quantities << v.toDouble();
    EXPECT_TRUE(std::is_sorted(quantities.rbegin(), quantities.rend()));
    auto tableName = [&] {
        QSqlQuery q(f.data.db);
        q.exec("select name from sqlite_temp_master where type='table'");
        return q.next() ? q.value(0).toString() : QString();
    };
    const QString computed = tableName();
    f.typeFilter("name", "刹车");
    EXPECT_EQ(f.list->rowCount(), 1);
    EXPECT_EQ(tableName(), computed) << "a filter reads the summary, it does not compute it again";

    // A reload reads the changed data; the table of the run before is gone.
    QSqlQuery(f.data.db).exec("update parts set qty=qty+1 where name='刹车片'");
    ASSERT_TRUE(f.list->reload());
    EXPECT_EQ(temporaryTables(), 1);
    ASSERT_TRUE(plain.reload());
    plain.filterRow()->edit(plain.grid()->columnOfField("name"))->setText("刹车");
    plain.applyPendingFilter();
    EXPECT_EQ(f.model()->listSum("qty"), plain.model()->listSum("qty"));

    f.model()->clear();
    EXPECT_EQ(temporaryTables(), 0);
    EXPECT_TRUE(f.messages.log.empty());
}

// A grouped list given its rows without the names for the count and the
// footer sums shows the same figures; a filter text, which may test any
// column of the list, counts the list's own rows; a reload keeps both.
TEST(SqlList, CheaperTotalsStandForTheRowsUntilAFilterNarrowsThem) {
    ListFixture f(900);
    f.grid()->setFooter("name", DataGrid::FooterKind::Count);
    f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    const Statement grouped{"select name as code,max(name) as name,sum(qty) as qty,sum(price) as price,"
                            "max(flag) as flag,max(note) as note from parts where code>=:v0 group by name",
                            {"P00010"}};
    const Statement totals{
        "select sum(qty) as qty,sum(price) as price from parts where code>=:v0 group by name", {"P00010"}};
    SqlList plain(f.messages);
    plain.setDatabase(f.data.db);
    plain.model()->setFields(kFields);
    plain.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    plain.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    ASSERT_TRUE(plain.run(grouped));

    ASSERT_TRUE(f.list->run(grouped, totals));
    EXPECT_EQ(f.list->rowCount(), int(kNames.size()));
    for (const char* field : {"qty", "price"}) {
        ASSERT_TRUE(plain.model()->listSum(field).has_value());
        EXPECT_EQ(f.model()->listSum(field), plain.model()->listSum(field)) << field;
    }

    // Rows the totals cannot tell apart by name: the filter row counts the list's own.
    f.typeFilter("name", "刹车");
    EXPECT_EQ(f.list->rowCount(), 1);
    f.list->clearFilter();
    QSqlQuery(f.data.db).exec("update parts set qty=qty+1 where name='刹车片'");
    ASSERT_TRUE(f.list->reload());
    ASSERT_TRUE(plain.reload());
    EXPECT_EQ(f.list->rowCount(), int(kNames.size()));
    EXPECT_EQ(f.model()->listSum("qty"), plain.model()->listSum("qty"));
    EXPECT_TRUE(f.messages.log.empty());
}

// A summary given its page in its key's order reads those pages while it is
// in that order and unfiltered, its count and sums from its totals; a title
// click or a filter reads the whole statement, once, and a new run goes
// back to the pages.
TEST(SqlList, ASummarysOwnPagesStandForItUntilAnotherOrderOrAFilter) {
    ListFixture f(900);
    f.model()->setMaterialised(true);
    f.model()->setPageRows(100);
    f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
    f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
    const Statement whole{"select code,name,qty,price,flag,note,'whole' as origin from parts where code>=:v0",
                          {"P00010"}};
    const Statement page{
        "select code,name,qty,price,flag,note,'page' as origin from parts where code>=:v0 and "
        "code>=coalesce(:sqllist_after,'') and (:sqllist_after is null or code>:sqllist_after) "
        "order by code limit :sqllist_limit",
        {"P00010"}};
    const Statement totals{
        "select count(*) as sqllist_rows,sum(qty) as qty,sum(price) as price from parts where "
        "code>=:v0",
        {"P00010"}};
    const auto plain = plainRows(f.data.db, "select * from parts where code>='P00010' order by code");
    const auto origins = [&] {
        QSet<QString> seen;
        for (int r = 0; r < f.model()->rowCount(); ++r)
            seen << f.model()->value(r, "origin").toString();
        return seen;
    };

    ASSERT_TRUE(f.list->run(whole, totals, page));
    EXPECT_EQ(f.model()->listRowCount(), int(plain.size()));
    EXPECT_EQ(f.listedCodes().size(), qsizetype(plain.size()));
    f.model()->fetchAll();
    ASSERT_EQ(f.model()->rowCount(), int(plain.size()));
    for (int r = 0; r < f.model()->rowCount(); ++r)
        ASSERT_EQ(f.model()->value(r, "code"), plain[r][0]) << r;
    EXPECT_EQ(origins(), QSet<QString>{"page"});
    expectSumsOf(f, plain);

    f.clickTitle("qty", Qt::DescendingOrder);
    f.model()->fetchAll();
    EXPECT_EQ(f.model()->rowCount(), int(plain.size()));
    EXPECT_EQ(origins(), QSet<QString>{"whole"});
    for (int r = 1; r < f.model()->rowCount(); ++r)
        EXPECT_GE(f.model()->value(r - 1, "qty").toDouble(), f.model()->value(r, "qty").toDouble());
    expectSumsOf(f, plain);

    ASSERT_TRUE(f.list->runInOwnOrder(whole, totals, page));
    EXPECT_EQ(origins(), QSet<QString>{"page"});
    f.typeFilter("name", "刹车");
    f.model()->fetchAll();
    EXPECT_EQ(origins(), QSet<QString>{"whole"});
    EXPECT_EQ(f.model()->listRowCount(), f.model()->rowCount());
    EXPECT_TRUE(f.messages.log.empty());
}

// A named value used at two places of a statement takes its value at both,
// with the filter row's own values after it.
TEST(SqlList, ANamedValueUsedTwiceBindsAtEachPlace) {
    ListFixture f(300);
    ASSERT_TRUE(f.list->run(
        {"select * from parts where code>=:from and (name=:name or note=:name)", {"P00100", "Beta"}}));
    int expected = 0;
    for (const Row& r : f.data.rows)
        if (r.code >= "P00100" && r.name == "Beta") ++expected;
    EXPECT_EQ(f.list->rowCount(), expected);
    f.typeFilter("code", "P001");
    int filtered = 0;
    for (const Row& r : f.data.rows)
        if (r.code >= "P00100" && r.name == "Beta" && r.code.startsWith("P001")) ++filtered;
    EXPECT_EQ(f.list->rowCount(), filtered);
    EXPECT_TRUE(f.messages.log.empty());
}

// What the grid shows of a list, read cell by cell to its last row, equals
// the plain statement's rows in the order asked for: the values (yes/no
// fields as check marks), the count, the footer sums and the position of a
// row moved to, over lists of several shapes; a second title click and a
// filter change show the new rows, not those read before.
TEST(SqlList, TheGridShowsThePlainStatementsRowsInTheOrderAskedFor) {
    const Statement summary{"select min(code) as code,name,sum(qty) as qty,sum(price) as price,"
                            "max(flag) as flag,max(note) as note from parts group by name"};
    struct Case {
        const char* name;
        Statement statement;
        bool materialised;
        const char* filterField; // typed into the filter row, or nullptr
        const char* filterText;
        const char* clickField; // the title clicked, or nullptr
        Qt::SortOrder order;
        QString expected; // the plain statement, in the order shown
    };
    const Case cases[] = {
        {"own order, bound value",
         {"select * from parts where code>=:v0", {"P00100"}},
         false,
         nullptr,
         nullptr,
         nullptr,
         Qt::AscendingOrder,
         "select * from parts where code>='P00100' order by code"},
        {"price descending, filtered", kAll, false, "name", "A", "price", Qt::DescendingOrder,
         "select * from parts where name like '%a%' order by price desc,code desc"},
        {"name by its note first", kAll, false, nullptr, nullptr, "name", Qt::AscendingOrder,
         "select * from parts order by note,name,code"},
        {"yes/no ascending", kAll, false, "note", "100%_", "flag", Qt::AscendingOrder,
         "select * from parts where note like '%100\\%\\_%' escape '\\' order by flag,code"},
        {"summary by quantity", summary, true, nullptr, nullptr, "qty", Qt::DescendingOrder,
         "select * from (" + summary.sql + ") order by qty desc,code desc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(900);
        f.model()->setSortFields("name", {"note", "name"});
        f.model()->setMaterialised(c.materialised);
        f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
        f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
        ASSERT_TRUE(f.list->run(c.statement));
        // Another order first, so that the one asked for replaces rows already read.
        f.clickTitle("qty", Qt::AscendingOrder);
        f.model()->fetchAll();
        if (c.filterField) {
            f.typeFilter(c.filterField, c.filterText);
        }
        if (c.clickField)
            f.clickTitle(c.clickField, c.order);
        else
            f.list->runInOwnOrder(c.statement);

        const std::vector<QVariantList> rows = plainRows(f.data.db, c.expected);
        ASSERT_GT(rows.size(), 0u);
        EXPECT_EQ(f.list->rowCount(), int(rows.size()));
        ASSERT_EQ(f.model()->fetchAll(), int(rows.size()) - 1);
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int k = 0; k < kFields.size(); ++k) {
                const QModelIndex at = f.model()->index(r, f.column(kFields[k]));
                const QVariant& want = rows[r][k];
                if (kFields[k] == "flag")
                    EXPECT_EQ(at.data().toBool(), want.toInt() != 0) << r;
                else
                    EXPECT_EQ(at.data(), want) << r << " " << kFields[k].toStdString();
                EXPECT_EQ(f.model()->value(r, kFields[k]), want) << r << " " << kFields[k].toStdString();
            }
        }
        expectSumsOf(f, rows);

        const int position = int(rows.size()) * 2 / 3;
        ASSERT_TRUE(f.list->locate("code", rows[position][0]));
        EXPECT_EQ(f.grid()->currentIndex().row(), position);
        EXPECT_EQ(f.list->currentValue("code"), rows[position][0]);
        EXPECT_TRUE(f.messages.log.empty());
    }
}

// Another program on the same file (a second counter) commits while a list
// is open with rows still unread, over lists of several shapes; the list then
// reads on to its end and shows the plain statement's rows, count and sums.
TEST(SqlList, AnOpenListLetsAnotherProgramWriteToTheFile) {
    const Statement summary{"select code,max(name) as name,sum(qty) as qty,sum(price) as price,"
                            "max(flag) as flag,max(note) as note from parts group by code"};
    struct Case {
        const char* name;
        Statement statement;
        bool materialised;
        const char* filterField; // typed into the filter row, or nullptr
        const char* filterText;
        const char* clickField; // the title clicked, or nullptr
        QString expected;       // the plain statement, in the order shown
    };
    const Case cases[] = {
        {"plain", kAll, false, nullptr, nullptr, nullptr, "select * from parts order by code"},
        {"title click", kAll, false, nullptr, nullptr, "price",
         "select * from parts order by price desc,code desc"},
        {"filtered", kAll, false, "name", "a", nullptr,
         "select * from parts where name like '%a%' order by code"},
        {"summary", summary, true, nullptr, nullptr, "qty",
         "select * from (" + summary.sql + ") order by qty desc,code desc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("set.mdb");
        ListFixture f(1500, file);
        QSqlQuery(f.data.db).exec("create table sales(id integer primary key, amount real)");
        f.model()->setMaterialised(c.materialised);
        f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
        f.grid()->setFooter("price", DataGrid::FooterKind::Sum);
        f.list->show();
        ASSERT_TRUE(f.list->run(c.statement));
        if (c.filterField) {
            f.typeFilter(c.filterField, c.filterText);
        }
        if (c.clickField) f.clickTitle(c.clickField, Qt::DescendingOrder);
        QApplication::processEvents();
        ASSERT_LT(f.model()->rowsRead(), f.list->rowCount()) << "rows are left to read";

        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "sqllist-other-counter");
            other.setDatabaseName(file);
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=200");
            ASSERT_TRUE(other.open());
            QSqlQuery sale(other);
            EXPECT_TRUE(other.transaction());
            EXPECT_TRUE(sale.exec("insert into sales(amount) values(12.5)"))
                << sale.lastError().text().toStdString();
            EXPECT_TRUE(other.commit()) << other.lastError().text().toStdString();
            sale = QSqlQuery();
            other.close();
        }
        QSqlDatabase::removeDatabase("sqllist-other-counter");

        const std::vector<QVariantList> rows = plainRows(f.data.db, c.expected);
        ASSERT_GT(rows.size(), size_t(SqlListModel::kPageRows));
        EXPECT_EQ(f.list->rowCount(), int(rows.size()));
        expectValuesOf(f, rows);
        EXPECT_FALSE(f.model()->canFetchMore());
        expectSumsOf(f, rows);
        EXPECT_TRUE(f.messages.log.empty());
    }
}

// The frozen columns show the row beside them wherever the list is
// scrolled, to its last row, in every order and however the operator got
// there; a click on a frozen cell makes that row the list's current row, so
// that a row action takes the row the operator sees.
TEST(SqlList, FrozenColumnsShowTheRowBesideThemToTheLastRow) {
    enum class Move { PageDown, CtrlEnd, Wheel, WheelOverFrozen };
    const std::pair<const char*, Move> moves[] = {{"Page Down", Move::PageDown},
                                                  {"Ctrl+End", Move::CtrlEnd},
                                                  {"wheel", Move::Wheel},
                                                  {"wheel over the frozen columns", Move::WheelOverFrozen}};
    struct Order {
        const char* field; // the title clicked, or nullptr for the list's own order
        Qt::SortOrder order;
    };
    const Order orders[] = {{nullptr, Qt::AscendingOrder}, {"price", Qt::AscendingOrder},
                            {"qty", Qt::AscendingOrder},   {"qty", Qt::DescendingOrder},
                            {"name", Qt::DescendingOrder}, {"code", Qt::DescendingOrder}};
    const int count = 131;
    for (const Order& o : orders)
        for (const auto& [moveName, move] : moves) {
            SCOPED_TRACE(std::string(o.field ? o.field : "own order") +
                         (o.order == Qt::DescendingOrder ? " descending, " : ", ") + moveName);
            ListFixture f(count);
            f.model()->setPageRows(32); // the list is longer than a page of rows read
            f.grid()->setFrozenColumns(2);
            f.list->resize(420, 320);
            f.list->show();
            QApplication::processEvents();
            ASSERT_TRUE(f.list->run(kAll));
            if (o.field) f.clickTitle(o.field, o.order);
            f.list->moveToFirst(); // the click kept the first record current
            // The footer comes under a list shown already, and a title on
            // two lines makes the titles taller.
            f.grid()->setFooter("code", DataGrid::FooterKind::Text, "记录数：");
            f.grid()->setFooter("name", DataGrid::FooterKind::Count);
            f.grid()->setFooter("qty", DataGrid::FooterKind::Sum);
            f.model()->setFieldTitle("qty", "进货\n数量");
            QApplication::processEvents();
            const QStringList expected =
                expectedOrder(f.data.rows, o.field ? o.field : "code", o.order == Qt::DescendingOrder);
            QTableView* frozen = f.grid()->frozenView();
            ASSERT_NE(frozen, nullptr);
            const auto wheel = [](QWidget* viewport) {
                const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
                QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &e);
            };
            for (int i = 0; i < 80; ++i) {
                if (move == Move::PageDown) QTest::keyClick(f.grid(), Qt::Key_PageDown);
                if (move == Move::CtrlEnd && i == 0)
                    QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
                if (move == Move::Wheel) wheel(f.grid()->viewport());
                if (move == Move::WheelOverFrozen) wheel(frozen->viewport());
                QApplication::processEvents();
            }

            // Both views start at the same height and show the same rows.
            ASSERT_EQ(frozen->viewport()->mapToGlobal(QPoint()).y(),
                      f.grid()->viewport()->mapToGlobal(QPoint()).y());
            const int codeColumn = f.column("code");
            const int qtyColumn = f.column("qty");
            const int height = f.grid()->viewport()->height();
            int seen = 0;
            for (int y = 1; y < height; y += 3) {
                const QModelIndex left = frozen->indexAt(QPoint(2, y));
                const QModelIndex right =
                    f.grid()->indexAt(QPoint(f.grid()->columnViewportPosition(qtyColumn) + 2, y));
                if (!right.isValid()) continue;
                ASSERT_TRUE(left.isValid()) << y;
                ASSERT_EQ(left.row(), right.row()) << y;
                EXPECT_EQ(left.siblingAtColumn(codeColumn).data().toString(), expected.value(right.row()))
                    << right.row();
                ++seen;
            }
            EXPECT_GT(seen, 10);
            // The last row is in sight in both views, whole.
            const QRect last = f.grid()->visualRect(f.model()->index(count - 1, qtyColumn));
            EXPECT_TRUE(last.top() >= 0 && last.bottom() < height) << "the last row is in sight, whole";
            const QRect frozenLast = frozen->visualRect(f.model()->index(count - 1, codeColumn));
            EXPECT_TRUE(frozenLast.top() >= 0 && frozenLast.bottom() < frozen->viewport()->height());
            EXPECT_EQ(frozenLast.top(), last.top());

            // A click on a frozen cell: its row is the one acted on.
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozenLast.center());
            QApplication::processEvents();
            EXPECT_EQ(f.list->currentValue("code").toString(), expected.constLast());
            const QModelIndex above = f.model()->index(count - 3, codeColumn);
            const QString shown = above.data().toString();
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(above).center());
            QApplication::processEvents();
            EXPECT_EQ(f.list->currentValue("code").toString(), shown);
            EXPECT_EQ(shown, expected.value(count - 3));
            EXPECT_EQ(frozen->visualRect(above).top(),
                      f.grid()->visualRect(f.model()->index(count - 3, qtyColumn)).top());
            EXPECT_TRUE(f.messages.log.empty());
        }
}

// A long list reaches any row at once: the scroll bar describes every
// counted row, Ctrl+End and the thumb at the bottom show the last rows and
// the thumb halfway the rows there, each reading a few pages, not every page
// before it; paging up and down from there goes on without a gap or a row
// shown twice, in every order.
TEST(SqlList, ALongListShowsAnyRowAtOnceAndPagesOnFromThere) {
    const Statement summary{"select code,max(name) as name,sum(qty) as qty,sum(price) as price,"
                            "max(flag) as flag,max(note) as note from parts group by code"};
    struct Case {
        const char* name;
        Statement statement;
        bool materialised;
        const char* clickField; // the title clicked, or nullptr
        Qt::SortOrder order;
        QString expected; // the plain statement, in the order shown
    };
    const Case cases[] = {
        {"own order", kAll, false, nullptr, Qt::AscendingOrder, "select * from parts order by code"},
        {"price descending (no index)", kAll, false, "price", Qt::DescendingOrder,
         "select * from parts order by price desc,code desc"},
        {"name", kAll, false, "name", Qt::AscendingOrder, "select * from parts order by name,code"},
        {"quantity", kAll, false, "qty", Qt::AscendingOrder, "select * from parts order by qty,code"},
        {"summary, own order", summary, true, nullptr, Qt::AscendingOrder,
         "select * from parts order by code"},
        {"summary by note descending", summary, true, "note", Qt::DescendingOrder,
         "select * from parts order by note desc,code desc"},
    };
    const int count = 3000;
    const int page = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(count);
        f.model()->setPageRows(page);
        f.model()->setMaterialised(c.materialised);
        f.list->resize(500, 400);
        f.list->show();
        QApplication::processEvents();
        ASSERT_TRUE(f.list->run(c.statement));
        if (c.clickField) f.clickTitle(c.clickField, c.order);
        QApplication::processEvents();
        const std::vector<QVariantList> rows = plainRows(f.data.db, c.expected);
        ASSERT_EQ(int(rows.size()), count);
        EXPECT_EQ(f.model()->rowCount(), count) << "the view sees every counted row";
        QScrollBar* bar = f.grid()->verticalScrollBar();
        const int codeColumn = f.column("code");
        // The rows the grid shows, top to bottom, are the plain rows from `first` on.
        const auto expectShown = [&](const char* where) {
            const int top = f.grid()->rowAt(0);
            const int bottom = f.grid()->rowAt(f.grid()->viewport()->height() - 1);
            ASSERT_GE(top, 0) << where;
            const int last = bottom < 0 ? count - 1 : bottom;
            ASSERT_GT(last, top) << where;
            for (int r = top; r <= last; ++r)
                EXPECT_EQ(f.model()->index(r, codeColumn).data(), rows[r][0]) << where << " row " << r;
        };

        const int before = f.model()->fetchCount();
        QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(f.grid()->currentIndex().row(), count - 1);
        EXPECT_EQ(f.list->currentValue("code"), rows[count - 1][0]);
        expectShown("Ctrl+End");
        EXPECT_LE(f.model()->fetchCount() - before, 3) << "the last pages alone";

        f.list->moveToFirst();
        QApplication::processEvents();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        EXPECT_EQ(f.grid()->rowAt(f.grid()->viewport()->height() - 1), count - 1)
            << "the last row at the bottom";
        expectShown("thumb at the bottom");

        const int halfway = f.model()->fetchCount();
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        expectShown("thumb halfway");
        EXPECT_NEAR(f.grid()->rowAt(0), count / 2, count / 50);
        EXPECT_LE(f.model()->fetchCount() - halfway, 3) << "the pages shown alone";
        EXPECT_LT(f.model()->rowsRead(), 12 * page) << "the rows between stay unread";

        // On down and up from there, page by page.
        const QModelIndex middle = f.model()->index(f.grid()->rowAt(0), codeColumn);
        f.grid()->setCurrentIndex(middle);
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(f.grid(), Qt::Key_PageDown);
            QApplication::processEvents();
            expectShown("page down");
        }
        f.grid()->setCurrentIndex(middle);
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(f.grid(), Qt::Key_PageUp);
            QApplication::processEvents();
            expectShown("page up");
        }
        EXPECT_TRUE(f.messages.log.empty());
    }
}

// Rows another program writes after the place read, while the list is read
// page by page (rows inserted there, or a row renamed from before the place
// to after it): reading on, the list runs again at the operator's row and
// place, so that no row on file is left off its end, and the count says so.
TEST(SqlList, RowsWrittenAfterThePlaceWhileReadingAreNeverLeftOffTheEnd) {
    struct Case {
        const char* what;
        const char* sql;
        int count; // rows listed after it
    };
    const Case cases[] = {
        {"five rows inserted after the place",
         "insert into parts(code,name,qty) values('P00150a','n',1),('P00150b','n',1),('P00150c','n',1),"
         "('P00150d','n',1),('P00150e','n',1)",
         305},
        {"a row renamed from before the place to after it",
         "update parts set code='P00200b' where code='P00050'", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(300);
        QSqlQuery(f.data.db).exec("create index parts_code on parts(code)"); // its pages read by the index
        f.model()->setPageRows(16);
        f.grid()->setFooter("code", DataGrid::FooterKind::Text, "记录数：");
        f.grid()->setFooter("name", DataGrid::FooterKind::Count);
        f.list->show();
        ASSERT_TRUE(f.list->run(kAll));
        // The operator reads down to row 120, on it three rows below the top.
        for (int r = 0; r <= 120; ++r)
            ASSERT_FALSE(f.model()->value(r, "code").isNull()) << r;
        f.grid()->setCurrentIndex(f.model()->index(120, 0));
        f.grid()->verticalScrollBar()->setValue(117);
        QApplication::processEvents();
        const QString record = f.list->currentValue("code").toString();
        EXPECT_TRUE(QSqlQuery(f.data.db).exec(c.sql));
        // Reading on to the end.
        for (int r = 121; r < f.list->rowCount(); ++r)
            f.model()->value(r, "code");
        QApplication::processEvents();
        const std::vector<QVariantList> expected = plainRows(f.data.db, "select * from parts order by code");
        ASSERT_EQ(int(expected.size()), c.count);
        EXPECT_EQ(f.list->rowCount(), c.count);
        EXPECT_EQ(f.grid()->footerText(f.column("name")), QString::number(c.count)) << "the count says so";
        for (int r = 0; r < c.count; ++r)
            ASSERT_EQ(f.model()->value(r, "code"), expected[r][0]) << r;
        EXPECT_EQ(f.list->currentValue("code").toString(), record) << "the operator's row";
        EXPECT_EQ(f.grid()->verticalScrollBar()->value(), f.grid()->currentIndex().row() - 3);
        EXPECT_TRUE(f.messages.log.empty());
    }
}

// A row another program inserts between two stretches of pages already
// read, where the page between them is read last: the page ends at the
// stretch after it, so that the row would push a row off the list; the list
// runs again at the operator's row instead, and lists every row.
TEST(SqlList, ARowInsertedBetweenTwoStretchesReadIsNeverLeftOff) {
    ListFixture f(300);
    QSqlQuery(f.data.db).exec("create index parts_code on parts(code)");
    f.model()->setPageRows(16);
    f.list->show();
    ASSERT_TRUE(f.list->run(kAll));
    // Pages 0 to 7 and 9 to 10 read; page 8 (P00129 … P00144) not yet.
    for (int r = 0; r < 8 * 16; ++r)
        ASSERT_FALSE(f.model()->value(r, "code").isNull()) << r;
    for (int r = 9 * 16; r < 11 * 16; ++r)
        ASSERT_FALSE(f.model()->value(r, "code").isNull()) << r;
    f.grid()->setCurrentIndex(f.model()->index(120, 0));
    QApplication::processEvents();
    EXPECT_TRUE(QSqlQuery(f.data.db).exec("insert into parts(code,name,qty) values('P00130a','n',1)"));
    for (int r = 8 * 16; r < 9 * 16; ++r)
        f.model()->value(r, "code");
    QApplication::processEvents();
    const std::vector<QVariantList> expected = plainRows(f.data.db, "select * from parts order by code");
    ASSERT_EQ(int(expected.size()), 301);
    EXPECT_EQ(f.list->rowCount(), 301);
    for (int r = 0; r < 301; ++r)
        ASSERT_EQ(f.model()->value(r, "code"), expected[r][0]) << r;
    EXPECT_EQ(f.list->currentValue("code").toString(), "P00121") << "the operator's row";
    EXPECT_TRUE(f.messages.log.empty());
}

// A summary without a key finds the operator's row again by its first
// field, and NULL is one of its values: the row of the parts without a note
// stays current through every title click and a run again.
TEST(SqlList, ARowWhoseFirstFieldIsNullStaysCurrentInEveryOrder) {
    ListData data(300);
    ScriptedMessages messages;
    SqlList list(messages);
    list.setDatabase(data.db);
    list.model()->setFields({"note", "qty", "n"});
    list.model()->setMaterialised(true);
    list.resize(600, 400);
    list.show();
    ASSERT_TRUE(list.run({"select note,sum(qty) as qty,count(*) as n from parts group by note"}));
    ASSERT_EQ(list.rowCount(), 3);
    int nullRow = -1;
    for (int r = 0; r < 3; ++r)
        if (list.model()->value(r, "note").isNull()) nullRow = r;
    ASSERT_GE(nullRow, 0);
    list.grid()->setCurrentIndex(list.model()->index(nullRow, 1));
    const auto expectOnTheNullRow = [&](const char* after) {
        ASSERT_TRUE(list.grid()->currentIndex().isValid()) << after;
        EXPECT_TRUE(list.currentValue("note").isNull())
            << after << ": " << list.currentValue("note").toString().toStdString();
        EXPECT_EQ(list.currentValue("n").toInt(), 27) << after;
    };
    for (const char* field : {"qty", "n"})
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            list.grid()->horizontalHeader()->setSortIndicator(list.grid()->columnOfField(field), order);
            expectOnTheNullRow(field);
        }
    ASSERT_TRUE(list.refresh(list.model()->findingField()));
    expectOnTheNullRow("refresh");
    EXPECT_TRUE(messages.log.empty());
}

// A list without a key (a summary by customer, lines of one document) where
// many rows share their first field: the operator's row is kept by all its
// values, so that a title click, a run again and a refresh after its figures
// changed elsewhere leave the same row current, not the first row of the
// same first field.
TEST(SqlList, AListWithoutAKeyKeepsTheOperatorsRowNotTheFirstOfItsFirstField) {
    ListData data(600);
    ScriptedMessages messages;
    SqlList list(messages);
    list.setDatabase(data.db);
    list.model()->setFields({"name", "code", "qty", "price"});
    list.resize(600, 400);
    list.show();
    QApplication::processEvents();
    const Statement lines{"select name,code,qty,price from parts"};
    ASSERT_TRUE(list.run(lines));
    ASSERT_TRUE(list.model()->keyField().isEmpty());
    const QString kept = "P00407";
    const auto rowOfKept = [&] {
        const QVariantList codes = list.listedValues("code");
        return static_cast<int>(codes.indexOf(QVariant(kept)));
    };
    const auto expectKept = [&](const std::string& after) {
        EXPECT_EQ(list.currentValue("code").toString(), kept) << after;
        EXPECT_EQ(list.grid()->currentIndex().row(), rowOfKept()) << after;
    };
    ASSERT_TRUE(list.locate("code", kept));
    expectKept("located");
    const std::pair<const char*, Qt::SortOrder> clicks[] = {
        {"qty", Qt::AscendingOrder}, {"name", Qt::DescendingOrder}, {"price", Qt::DescendingOrder}};
    for (const auto& [field, order] : clicks) {
        list.grid()->horizontalHeader()->setSortIndicator(list.grid()->columnOfField(field), order);
        expectKept(std::string("a click on ") + field);
    }
    // Its figures changed elsewhere: its texts still tell it apart.
    QSqlQuery(data.db).exec("update parts set qty=qty+5 where code in ('P00407','P00401')");
    ASSERT_TRUE(list.refresh(list.model()->findingField()));
    expectKept("a refresh after its figures changed");
    list.keepPlaceOnNextRun(list.model()->findingField());
    ASSERT_TRUE(list.run(lines));
    expectKept("a run again");
    EXPECT_TRUE(messages.log.empty());
}

// The operator moved the view away from the current row (the scroll
// thumb) in a long list: a refresh after another copy's commit leaves the
// view where they moved it and the current row as it was.
TEST(SqlList, ARefreshLeavesAViewMovedAwayFromTheCurrentRowWhereItIs) {
    ListFixture f(3000);
    f.list->show();
    QApplication::processEvents();
    ASSERT_TRUE(f.list->run(kAll));
    f.list->moveToLast();
    QApplication::processEvents();
    QScrollBar* bar = f.grid()->verticalScrollBar();
    bar->setValue(1200);
    QApplication::processEvents();
    QSqlQuery(f.data.db).exec("update parts set qty=qty+1 where code='P01210'");
    ASSERT_TRUE(f.list->refresh("code"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 1200);
    EXPECT_EQ(f.list->currentValue("code").toString(), "P03000");
    // With the current row in sight, it keeps its place in the view.
    f.list->locate("code", "P01210");
    bar->setValue(f.grid()->currentIndex().row() - 3);
    QApplication::processEvents();
    ASSERT_TRUE(f.list->refresh("code"));
    EXPECT_EQ(bar->value(), 1209 - 3);
    EXPECT_EQ(f.list->currentValue("code").toString(), "P01210");
    EXPECT_TRUE(f.messages.log.empty());
}
