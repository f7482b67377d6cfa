// The benchmark program: what a user of a large shop waits for, through the
// program's own code, on a synthetic shop (synthshop.h). A list is opened by
// the list component as its screen opens it; each case that has a floor is
// followed by "<case>/Floor", the least plain SQL (or file work) that yields
// the same figures. See README.md, "Benchmarks".
#include "backup.h"
#include "businessreport.h"
#include "categorytree.h"
#include "changes.h"
#include "codes.h"
#include "estimates.h"
#include "factoryrepair.h"
#include "freshstart.h"
#include "heldrename.h"
#include "indexes.h"
#include "journal.h"
#include "login.h"
#include "messages.h"
#include "moneysql.h"
#include "onfile.h"
#include "partcatalog.h"
#include "partimport.h"
#include "payables.h"
#include "period.h"
#include "profitstatement.h"
#include "purchase.h"
#include "purchaseanalysis.h"
#include "purchasequery.h"
#include "queryframe.h"
#include "receivables.h"
#include "reminders.h"
#include "repairorder.h"
#include "repairquery.h"
#include "reversal.h"
#include "rowreader.h"
#include "salesanalysis.h"
#include "salesdocument.h"
#include "salesquery.h"
#include "salesranking.h"
#include "salesreports.h"
#include "scratchlines.h"
#include "settlement.h"
#include "sql.h"
#include "sqliteengine.h"
#include "sqlitefile.h"
#include "sqllistmodel.h"
#include "stockcount.h"
#include "stockledger.h"
#include "stockquery.h"
#include "synthshop.h"
#include "tdm.h"
#include "upgrade.h"
#include "warehouses.h"
#include "windows.h"
#include "workbook.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Every case's name in the order registered.
std::vector<std::string>& caseNames() {
    static std::vector<std::string> names;
    return names;
}

// Registers a case as Google Benchmark does, keeping its name for --smoke.
template <class... Args> benchmark::internal::Benchmark* addCase(const char* name, Args&&... args) {
    caseNames().emplace_back(name);
    return benchmark::RegisterBenchmark(name, std::forward<Args>(args)...);
}

// The filter of a smoke run: of each group (the name up to its first "/"),
// its first `perGroup` cases with whatever is registered under their names
// (their floors, scrolls), so that every group is run and kept working
// without running every case. A run of part `part` of `parts` takes every
// `parts`-th group from the `part`-th (counted from 0, in the order the
// groups are registered), so that the parts together take every group once.
std::string smokeFilter(int perGroup, int part, int parts) {
    std::map<std::string, int> taken;
    std::map<std::string, int> groupIndex;
    std::string filter;
    for (const std::string& name : caseNames()) {
        const std::string group = name.substr(0, name.find('/'));
        const int index = groupIndex.emplace(group, int(groupIndex.size())).first->second;
        if (index % parts != part) continue;
        if (name.size() > 6 && name.compare(name.size() - 6, 6, "/Floor") == 0) continue;
        if (taken[group]++ >= perGroup) continue;
        std::string escaped;
        for (const char c : name) {
            if (std::strchr(".[]()*+?{}|^$\\", c)) escaped += '\\';
            escaped += c;
        }
        filter += (filter.empty() ? "^(" : "|") + escaped + "(/|$)";
    }
    return filter.empty() ? std::string("^$") : filter + ")";
}

// The console's report, counting the cases that stopped with an error.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            errors += run.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

// Rows an on-demand list fetches first: one screenful and then some.
constexpr int kFirstRows = 256;

struct Shop {
    QString kept; // the generated shop in the data folder, never written
    QString file; // the copy the cases work on
    QSqlDatabase db;
    std::vector<QString> parts;     // random part codes
    std::vector<QString> documents; // random sale numbers
    std::vector<QString> customers; // random trade customer codes
    QString busiestPart;            // the part with the most sales lines
    CategoryNode make;              // a make with its models and model years
};
Shop g_shop;

// Reads every column of up to `limit` rows, as a list model filling its cache.
// Reads every column of up to `limit` rows, as a list model filling its cache.
int fetch(QSqlQuery& q, int limit) {
    int rows = 0;
    const int columns = q.record().count();
    while (rows < limit && q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// Every row of a statement, each run with the next key.
void allRows(benchmark::State& state, const QString& sql,
             const std::function<QVariantList(std::size_t)>& params) {
    std::size_t i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        QSqlQuery q = Sql::exec(g_shop.db, sql, params(i++));
        rows += fetch(q, std::numeric_limits<int>::max());
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// The program's heap less the page cache of the connection `db` (bounded by
// its cache size and kept by the connection, whichever list reads the pages):
// what a list holds besides, SQLite's sorters and temporary B-trees included.
double heapMB(const QSqlDatabase& db) {
    const struct mallinfo2 m = mallinfo2();
    double bytes = static_cast<double>(m.uordblks + m.hblkhd);
    if (sqlite3* h = engineOf(db)) {
        int used = 0, highest = 0;
        if (sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK) bytes -= used;
    }
    return bytes / (1 << 20);
}

// ---- Lists as the screens open them ----

// A list as its screen sets it up: the statement function the screen calls
// (called at each run, as the screen calls it), the key field that ends
// every order, the title-click orders, the footer sums of its grid, and
// whether it is a summary computed once per run.
struct ListSetup {
    std::function<Statement()> statement;
    QString key;
    QStringList sums;
    bool materialised = false;
    std::vector<std::pair<QString, QStringList>> sortFields;
    std::function<QSqlDatabase()> db = [] { return g_shop.db; };
    // A second list the screen runs with the first and set up alike (the
    // journal's reversed documents beside its posted ones).
    std::function<Statement()> second = {};
    // The cheaper statement the screen hands the list for its count and
    // footer sums, if any.
    std::function<ListTotals()> totals = {};
    ListTotals listTotals() const { return totals ? totals() : ListTotals{}; }
    // A summary's page in its key's order (and its keys), if the screen
    // hands the list one.
    std::function<ListPages()> page = {};
    ListPages pageStatement() const { return page ? page() : ListPages{}; }
    // The list's own order before the key.
    QStringList ownOrder = {};
    // The decimals of the footer sums shown with fewer than four, as the
    // screen's grid hands them to the list (DataGrid::updateSumFields).
    QHash<QString, int> decimals = {};
};

// A list keyed and ordered as its shape says, with its footer sums.
ListSetup shapedList(std::function<Statement()> statement, const ListShape& shape, QStringList sums) {
    ListSetup s{std::move(statement), shape.key, std::move(sums)};
    s.ownOrder = shape.ownOrder;
    return s;
}

// The footer sums the screen shows in cents (QueryColumn's 2 decimals).
ListSetup inCents(ListSetup s, const QStringList& fields) {
    for (const QString& f : fields)
        s.decimals.insert(f, 2);
    return s;
}

// A floor's sums of values shown in cents: each row's cents, as the footer
// adds what its rows show, summed exactly by the program's aggregate
// (sum_shown, sqliteengine.h: one call a row, cheaper than the engine's
// sum(round((…)*100)), which sums in doubles).
QString inCentsSums(const QStringList& values) {
    QStringList sums;
    for (const QString& v : values)
        sums << QStringLiteral("sum_shown(%1,2)").arg(v);
    return sums.join(QLatin1Char(','));
}

void configure(SqlListModel& m, const ListSetup& s) {
    m.setDatabase(s.db());
    m.setKeyField(s.key);
    m.setOwnOrder(s.ownOrder);
    for (const auto& [field, by] : s.sortFields)
        m.setSortFields(field, by);
    m.setMaterialised(s.materialised);
    m.setSumDecimals(s.decimals);
    m.setSumFields(s.sums);
}

// What the grid reads when the list shows: the first batch of rows and
// every value of its first page.
int showFirstPage(SqlListModel& m) {
    if (m.rowCount() == 0 && m.canFetchMore()) m.fetchMore();
    const int rows = std::min(m.rowCount(), kFirstRows);
    const int columns = m.columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(m.data(m.index(r, c)));
    return rows;
}

// Opens the list as its screen does (SqlListModel::setStatement: the
// summary's table, the probe, the count and the footer sums, the first page
// in the list's order) and shows its first page. "rows" counts the whole
// list; "MB" the heap the open list holds (the most over the runs).
void listOpens(benchmark::State& state, const ListSetup& setup) {
    double added = 0;
    int total = 0;
    int shown = 0;
    bool failed = false;
    QSqlDatabase db;
    try {
        db = setup.db();
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        const double before = heapMB(db);
        {
            SqlListModel m;
            configure(m, setup);
            QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
                if (!failed) state.SkipWithError(qPrintable(text));
                failed = true;
            });
            m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
            shown = showFirstPage(m);
            total = m.listRowCount();
            SqlListModel other;
            if (setup.second) {
                configure(other, setup);
                QObject::connect(&other, &SqlListModel::readError, [&](const QString& text) {
                    if (!failed) state.SkipWithError(qPrintable(text));
                    failed = true;
                });
                other.setStatement(setup.second());
                showFirstPage(other);
            }
            added = std::max(added, heapMB(db) - before);
            state.PauseTiming(); // closing the list is not part of opening it
        }
        state.ResumeTiming();
        if (failed) return;
    }
    state.counters["rows"] = total;
    state.counters["shown"] = shown;
    state.counters["MB"] = added;
}

// Rows a scrolling case reads after its title click: four pages after the
// first, as the grid asks for them.
constexpr int kScrollRows = 5 * SqlListModel::kPageRows;

// A title click on `field` of the open list (SqlListModel::sort, as the
// grid's header asks for it), and its first page shown; with `scroll`, then
// scrolling on to row kScrollRows and showing the last page read.
void titleClick(benchmark::State& state, const ListSetup& setup, const QString& field, Qt::SortOrder order,
                bool scroll) {
    SqlListModel m;
    configure(m, setup);
    bool failed = false;
    QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
        if (!failed) state.SkipWithError(qPrintable(text));
        failed = true;
    });
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    const int column = static_cast<int>(m.fields().indexOf(field));
    if (column < 0 && !failed) state.SkipWithError(qPrintable(QStringLiteral("no column ") + field));
    if (column < 0 || failed) return;
    showFirstPage(m);
    double added = 0;
    const QSqlDatabase db = setup.db();
    for (auto _ : state) {
        if (setup.page) {
            // A summary read a page at a time takes its snapshot for another
            // order at the click: each click on the list as it opened.
            state.PauseTiming();
            m.sort(-1);
            m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
            showFirstPage(m);
            state.ResumeTiming();
        }
        const double before = heapMB(db);
        m.sort(column, order);
        if (scroll) {
            while (m.rowsReadFromFirst() < std::min(kScrollRows, m.rowCount()))
                m.fetchMore();
            const int read = m.rowsReadFromFirst();
            for (int r = std::max(0, read - SqlListModel::kPageRows); r < read; ++r)
                for (int c = 0; c < m.columnCount(); ++c)
                    benchmark::DoNotOptimize(m.data(m.index(r, c)));
        } else {
            showFirstPage(m);
        }
        added = std::max(added, heapMB(db) - before);
        if (failed) return;
    }
    state.counters["rows"] = scroll ? m.rowCount() : m.listRowCount();
    state.counters["MB"] = added;
}

// The floor of a scroll (or of a click, `rows` kFirstRows): the list's own
// statement in that order, read with a limit of `rows` rows (one sort that
// keeps the first rows only).
void scrollFloor(benchmark::State& state, const ListSetup& setup, const QString& field, Qt::SortOrder order,
                 int rows) {
    SqlListModel m;
    configure(m, setup);
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    m.sort(static_cast<int>(m.fields().indexOf(field)), order);
    Statement ordered = m.listStatement();
    // A summary read a page at a time: its statement itself in that order
    // (the list's statement then reads a snapshot it took).
    if (setup.page) {
        const Statement whole = setup.statement();
        const bool descending = order == Qt::DescendingOrder;
        ordered = {QStringLiteral("select * from (%1) order by %2%3")
                       .arg(whole.sql, field, descending ? QStringLiteral(" desc") : QString()),
                   whole.params};
        // Then the list's own order and its key, the whole order turned
        // round by a click largest first.
        QStringList then = setup.ownOrder;
        if (field.compare(setup.key, Qt::CaseInsensitive) != 0) then << setup.key;
        for (const QString& own : then) {
            const QString f = own.section(QLatin1Char(' '), 0, 0);
            const bool down = own.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive) != descending;
            if (f.compare(field, Qt::CaseInsensitive) != 0)
                ordered.sql += QLatin1Char(',') + f + (down ? QStringLiteral(" desc") : QString());
        }
    }
    ordered.sql += QStringLiteral(" limit %1").arg(rows);
    try {
        for (auto _ : state) {
            QSqlQuery q = Sql::exec(setup.db(), ordered);
            benchmark::DoNotOptimize(fetch(q, rows));
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The click alone, the click and the scroll, and the scroll's floor.
void addClickAndScroll(const std::string& name, const ListSetup& setup, const QString& field,
                       Qt::SortOrder order, bool withScrollFloor = true) {
    // A summary read a page at a time is opened again, untimed, for each click.
    for (auto* click : {addCase(name.c_str(), titleClick, setup, field, order, false),
                        addCase((name + "/Scroll").c_str(), titleClick, setup, field, order, true)}) {
        click->Unit(benchmark::kMillisecond);
        if (setup.page) click->Iterations(3);
    }
    if (!withScrollFloor) return;
    addCase((name + "/Scroll/Floor").c_str(), scrollFloor, setup, field, order, kScrollRows)
        ->Unit(benchmark::kMillisecond);
}

// A floor: plain statements, each read whole, and the first page of the
// last one. Each is the least SQL that yields the figures the case shows.
// With `emptySet`, the list is also opened as its case opens it, on the
// empty template set: what the screen costs whatever the shop holds.
struct Floor {
    std::vector<Statement> whole; // read to the end (counts, sums, summaries)
    Statement page;               // its first kFirstRows rows
    std::optional<ListSetup> emptySet = std::nullopt;
    // Rows read straight from the engine and summed by their first column
    // (a code) in the program: each row's other values added to its code's.
    std::vector<Statement> summed = {};
    // A screen's window opened on the empty set (in place of its list).
    BenchWindows::Opener window = {};
};

QSqlDatabase emptySetDb();
int showFirstPage(SqlListModel& m);
void configure(SqlListModel& m, const ListSetup& s);

// The list of `setup` opened on the empty template set and shown.
void openOnEmptySet(const ListSetup& setup) {
    ListSetup empty = setup;
    empty.db = [] { return emptySetDb(); };
    SqlListModel m;
    configure(m, empty);
    m.setStatement(empty.statement(), empty.listTotals(), empty.pageStatement());
    showFirstPage(m);
    if (empty.second) {
        SqlListModel other;
        configure(other, empty);
        other.setStatement(empty.second());
        showFirstPage(other);
    }
}

// The rows of `s` summed by their first column, the least work that yields
// figures per part from rows the program reads: each row's other values
// added to its code's, codes numbered as a list compares them.
std::size_t sumByCode(const Statement& s) {
    RowReader rows(g_shop.db, s);
    CodeIndex codes;
    std::vector<double> sums;
    const auto columns = static_cast<std::size_t>(rows.columns());
    while (rows.next()) {
        bool added = false;
        const std::size_t at = codes.add(rows.text(0), &added);
        if (added) sums.resize(sums.size() + columns, 0);
        for (std::size_t c = 1; c < columns; ++c)
            sums[at * columns + c] += rows.real(static_cast<int>(c));
    }
    return codes.size();
}

void floorRuns(benchmark::State& state, const Floor& f) {
    try {
        if (f.emptySet) emptySetDb();
        if (f.window) BenchWindows::opensOnEmptySet(f.window);
        for (auto _ : state) {
            if (f.window)
                BenchWindows::opensOnEmptySet(f.window);
            else if (f.emptySet)
                openOnEmptySet(*f.emptySet);
            for (const Statement& s : f.whole) {
                QSqlQuery q = Sql::exec(g_shop.db, s);
                fetch(q, std::numeric_limits<int>::max());
            }
            for (const Statement& s : f.summed)
                benchmark::DoNotOptimize(sumByCode(s));
            if (!f.page.sql.isEmpty()) {
                QSqlQuery q = Sql::exec(g_shop.db, f.page);
                fetch(q, kFirstRows);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A screen's window opened as the operator's click opens it (`Window/…`),
// beside its list's floor with the window opened on the empty set in place
// of the list.
void addWindow(const std::string& name, const BenchWindows::Opener& open, Floor floor) {
    addCase(name.c_str(), BenchWindows::opens, open)->Unit(benchmark::kMillisecond);
    floor.window = open;
    addCase((name + "/Floor").c_str(), floorRuns, floor)->Unit(benchmark::kMillisecond);
}

QString emptyCopy();

// The milliseconds `s` takes, read to its end, on a connection opened for it
// with the engine's own page cache of 2 MB (as a fresh start meets the file).
double onAFreshConnection(const Statement& s) {
    const QString name = QStringLiteral("bench-fresh");
    double ms = 0;
    {
        QSqlDatabase db = Sql::openFile(name, g_shop.file, false);
        Sql::exec(db, QStringLiteral("pragma cache_size=-2000"));
        QElapsedTimer clock;
        clock.start();
        QSqlQuery q = Sql::exec(db, s);
        fetch(q, std::numeric_limits<int>::max());
        ms = double(clock.nsecsElapsed()) / 1e6;
    }
    Sql::closeConnection(name);
    return ms;
}

// A screen's click from a fresh start of the program (`…/FreshStart`): the
// program started on the shop in a process of its own and the click timed
// until the process goes idle (BenchFresh); with `floor`, the same on the
// empty set plus the least SQL of its figures on a fresh connection. Its
// counters: `rows` the click listed, `cpuMs` the processor time the whole
// process used meanwhile.
void freshStart(benchmark::State& state, std::optional<Statement> floor) {
    const QString program = QCoreApplication::applicationFilePath();
    double cpuMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QString error;
        BenchFresh::Result r;
        double ms = 0;
        try {
            r = BenchFresh::runOnce(program, floor ? emptyCopy() : g_shop.file, &error);
            ms = r.clickMs;
            if (r.rows >= 0 && floor) ms += onAFreshConnection(*floor);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (r.rows < 0 || !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(ms / 1000);
        cpuMs += r.cpuMs;
        rows = r.rows;
    }
    if (state.iterations() > 0) {
        state.counters["cpuMs"] = cpuMs / double(state.iterations());
        state.counters["rows"] = rows;
    }
}

void addFreshStart(const std::string& name, const Statement& floor) {
    addCase(name.c_str(), freshStart, std::optional<Statement>())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    addCase((name + "/Floor").c_str(), freshStart, std::optional<Statement>(floor))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// A summary's floor: the sums per key first, the names joined afterwards, in
// the list's order (`summary`), read once to its end: its rows give the
// count, the footer sums and the first page; and the list on the empty set.
Floor summaryFloor(const Statement& summary, const ListSetup& setup) {
    return {{summary}, {}, setup};
}

benchmark::internal::Benchmark* addList(const std::string& name, const ListSetup& setup) {
    return addCase(name.c_str(), listOpens, setup)->Unit(benchmark::kMillisecond);
}
benchmark::internal::Benchmark* addFloor(const std::string& name, const Floor& f) {
    return addCase((name + "/Floor").c_str(), floorRuns, f)->Unit(benchmark::kMillisecond);
}
benchmark::internal::Benchmark* addSummaryFloor(const std::string& name, const Statement& s,
                                                const ListSetup& setup) {
    return addFloor(name, summaryFloor(s, setup));
}

// A page deep in a list: the list opened (and clicked on `field`, when
// given) and read page by page, as the grid asks for them, to kDeepRows (a
// shorter list to 64 pages before its end), untimed; each run then reads the next page. The list is opened
// again, untimed, once it has no more rows.
constexpr int kDeepRows = 100000;

void deepPage(benchmark::State& state, const ListSetup& setup, const QString& field, Qt::SortOrder order) {
    SqlListModel m;
    configure(m, setup);
    bool failed = false;
    QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
        if (!failed) state.SkipWithError(qPrintable(text));
        failed = true;
    });
    const auto open = [&] {
        m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        if (!field.isEmpty()) m.sort(static_cast<int>(m.fields().indexOf(field)), order);
        // A shorter list is read to 64 pages before its end (or to its
        // middle), so that the runs read pages rather than open it again.
        const int depth = std::min(
            kDeepRows, std::max(m.listRowCount() / 2, m.listRowCount() - 64 * SqlListModel::kPageRows));
        while (m.rowsReadFromFirst() < depth)
            m.fetchMore();
    };
    open();
    int depth = m.rowsReadFromFirst();
    for (auto _ : state) {
        if (m.rowsReadFromFirst() >= m.rowCount()) {
            state.PauseTiming();
            open();
            state.ResumeTiming();
        }
        m.fetchMore();
        if (failed) return;
    }
    state.counters["rows"] = m.listRowCount();
    state.counters["depth"] = depth;
}

void addDeepPage(const std::string& name, const ListSetup& setup, const QString& field, Qt::SortOrder order) {
    addCase((name + "/DeepPage").c_str(), deepPage, setup, field, order)->Unit(benchmark::kMillisecond);
}

// A place in a list just opened, as the grid shows it when the thumb of its
// scroll bar is dragged there (`percent` of the way; 100 is the bottom, as
// Ctrl+End): the values of a screenful of rows from that row on, their page
// read by the list. Each run opens the list untimed. Its floor reads that
// page alone: the list's statement in its order from the row there, with a
// limit of one page (the engine counting the rows before it).
constexpr int kScreenRows = 30;

int jumpRow(int count, int percent) {
    return std::max(0, std::min(count - kScreenRows, static_cast<int>(std::int64_t(count) * percent / 100)));
}

// The connection of another copy of the program on the shop.
QSqlDatabase otherCopy() {
    return QSqlDatabase::contains(QStringLiteral("bench-other"))
               ? QSqlDatabase::database(QStringLiteral("bench-other"))
               : Sql::openFile(QStringLiteral("bench-other"), g_shop.file);
}

// What another copy commits before the jump (jumpTo): nothing; its login's
// log row (a commit that raises no change counter, which keeps the list's
// place samples); a posting, which raises the counters a sale raises (the
// stock, the documents, the partners' balances), which the list follows by
// running again (untimed, as a list in sight does) while its samples are
// read again.
enum class CommitBefore { Nothing, LogRow, Posting };

// Another copy's commit of `what` (CommitBefore).
void commitElsewhere(CommitBefore what) {
    const QSqlDatabase other = otherCopy();
    if (what == CommitBefore::LogRow)
        Sql::exec(other, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) "
                                        "values('2025-01-02 08:00:00','admin','登录程序')"));
    if (what == CommitBefore::Posting)
        ChangeHub::announce(other, Change::Stock | Change::Documents | Change::PartnerBalances);
}

// With a commit before it (`before`), each run opens the list anew, its
// rows first shown halfway down (its samples in), untimed, and another copy
// commits before the jump.
// With `clicked`, each run opens the list anew and clicks the title of that
// field (ascending) untimed before the jump.
void jumpTo(benchmark::State& state, const ListSetup& setup, int percent, CommitBefore before,
            const QString& clicked) {
    std::unique_ptr<SqlListModel> m;
    bool failed = false;
    const auto make = [&] {
        m = std::make_unique<SqlListModel>();
        configure(*m, setup);
        QObject::connect(m.get(), &SqlListModel::readError, [&](const QString& text) {
            if (!failed) state.SkipWithError(qPrintable(text));
            failed = true;
        });
    };
    make();
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (before != CommitBefore::Nothing || !clicked.isEmpty()) make();
        m->setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        if (!clicked.isEmpty()) {
            m->sort(static_cast<int>(m->fields().indexOf(clicked)), Qt::AscendingOrder);
            benchmark::DoNotOptimize(m->data(m->index(0, 0)));
        }
        if (before != CommitBefore::Nothing) {
            const int half = jumpRow(m->rowCount(), 50);
            for (int r = half; r < std::min(m->rowCount(), half + kScreenRows); ++r)
                benchmark::DoNotOptimize(m->data(m->index(r, 0)));
            try {
                commitElsewhere(before);
            } catch (const DbError& e) {
                state.SkipWithError(e.what());
                return;
            }
            if (before == CommitBefore::Posting) m->reload();
        }
        const int opened = m->fetchCount();
        state.ResumeTiming();
        const int first = jumpRow(m->rowCount(), percent);
        for (int r = first; r < std::min(m->rowCount(), first + kScreenRows); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                benchmark::DoNotOptimize(m->data(m->index(r, c)));
        pages = m->fetchCount() - opened;
        if (failed) return;
    }
    state.counters["rows"] = m->listRowCount();
    state.counters["pages"] = pages;
}

void jumpFloor(benchmark::State& state, const ListSetup& setup, int percent) {
    SqlListModel m;
    configure(m, setup);
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    Statement page = m.listStatement();
    page.sql += QStringLiteral(" limit %1 offset :jumpfloor").arg(SqlListModel::kPageRows);
    page.params << jumpRow(m.listRowCount(), percent);
    // A list with a page statement of its own that starts anywhere: that
    // page alone, from its place.
    const Statement own = setup.pageStatement().page;
    if (placeholderNames(own.sql).contains(QStringLiteral(":sqllist_skip"))) {
        page = {own.sql, {}};
        qsizetype next = 0;
        for (const QString& name : placeholderNames(own.sql)) {
            if (name == QLatin1String(":sqllist_after"))
                page.params << QVariant();
            else if (name == QLatin1String(":sqllist_limit"))
                page.params << SqlListModel::kPageRows;
            else if (name == QLatin1String(":sqllist_skip"))
                page.params << jumpRow(m.listRowCount(), percent);
            else
                page.params << own.params.value(next++);
        }
    }
    try {
        for (auto _ : state) {
            QSqlQuery q = Sql::exec(setup.db(), page);
            benchmark::DoNotOptimize(fetch(q, SqlListModel::kPageRows));
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The last `rows` rows of a list read alone by its owner's page statement
// in its own order, from their place.
void lastRowsFloor(benchmark::State& state, const ListSetup& setup, int rows) {
    SqlListModel m;
    configure(m, setup);
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    const Statement own = setup.pageStatement().page;
    Statement page{own.sql, {}};
    qsizetype next = 0;
    for (const QString& name : placeholderNames(own.sql)) {
        if (name == QLatin1String(":sqllist_after"))
            page.params << QVariant();
        else if (name == QLatin1String(":sqllist_limit"))
            page.params << rows;
        else if (name == QLatin1String(":sqllist_skip"))
            page.params << std::max(0, m.listRowCount() - rows);
        else
            page.params << own.params.value(next++);
    }
    try {
        for (auto _ : state) {
            QSqlQuery q = Sql::exec(setup.db(), page);
            benchmark::DoNotOptimize(fetch(q, rows));
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Ctrl+End, and the thumb halfway and at the bottom, each beside its floor.
void addJumps(const std::string& name, const ListSetup& setup) {
    for (const auto& [label, percent] :
         {std::pair<const char*, int>{"CtrlEnd", 100}, {"Thumb50", 50}, {"Thumb100", 100}}) {
        const std::string c = name + "/" + label;
        // Each run opens the list untimed first: a fixed count of runs keeps
        // the untimed openings from taking the whole benchmark's time.
        addCase(c.c_str(), jumpTo, setup, percent, CommitBefore::Nothing, QString())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        addCase((c + "/Floor").c_str(), jumpFloor, setup, percent)->Unit(benchmark::kMillisecond);
    }
}

// Moving to a row near the end of an open list (SqlListModel::locate, as a
// screen moves to a part or document): the row at 95% of the list in the
// order of `field`, found by its `by` field. Each run opens the list
// untimed, then moves.
void locateNearEnd(benchmark::State& state, const ListSetup& setup, const QString& field, Qt::SortOrder order,
                   const QString& by) {
    SqlListModel m;
    configure(m, setup);
    bool failed = false;
    QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
        if (!failed) state.SkipWithError(qPrintable(text));
        failed = true;
    });
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    m.sort(static_cast<int>(m.fields().indexOf(field)), order);
    const int target = m.listRowCount() * 95 / 100;
    QVariant value;
    try {
        QSqlQuery q = Sql::exec(setup.db(), m.listStatement());
        for (int r = 0; r <= target && q.next(); ++r)
            value = q.value(by);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    int found = -1;
    for (auto _ : state) {
        state.PauseTiming();
        m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        state.ResumeTiming();
        found = m.locate(by, value);
        if (failed) return;
    }
    if (found < 0) state.SkipWithError("not found");
    state.counters["rows"] = m.listRowCount();
    state.counters["position"] = found;
}

void addLocate(const std::string& name, const ListSetup& setup, const QString& field, Qt::SortOrder order,
               const QString& by) {
    addCase((name + "/LocateNearTheEnd").c_str(), locateNearEnd, setup, field, order, by)
        ->Unit(benchmark::kMillisecond);
}

// Moving to the row `percent` of the way down a list just opened in its own
// order (SqlListModel::locate, as a screen moves to a record and a list
// that follows the books moves back to its row), found by its `by` field,
// and a screenful from it shown. Each run opens the list untimed. "pages"
// counts the pages read by the move.
struct Target {
    QVariant value;   // the `by` value of the row
    int position = 0; // its place
    int pageStart = 0;
};

Target targetRow(SqlListModel& m, const ListSetup& setup, int percent, const QString& by) {
    Target t;
    const int row =
        std::min(m.listRowCount() - 1, static_cast<int>(std::int64_t(m.listRowCount()) * percent / 100));
    QSqlQuery q = Sql::exec(setup.db(), m.listStatement());
    for (int r = 0; r <= row && q.next(); ++r)
        t.value = q.value(by);
    q.finish();
    t.position = m.locate(by, t.value);
    t.pageStart = t.position / SqlListModel::kPageRows * SqlListModel::kPageRows;
    return t;
}

void showScreenful(SqlListModel& m, int from) {
    for (int r = from; r < std::min(m.rowCount(), from + kScreenRows); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            benchmark::DoNotOptimize(m.data(m.index(r, c)));
}

// Opens the list as its screen does, its read errors skipping the case
// (`failed` then set), and finds the row at `percent` of it; false when that
// failed.
bool openAtTarget(benchmark::State& state, SqlListModel& m, const ListSetup& setup, int percent,
                  const QString& by, Target& target, bool& failed) {
    configure(m, setup);
    QObject::connect(&m, &SqlListModel::readError, [&state, &failed](const QString& text) {
        if (!failed) state.SkipWithError(qPrintable(text));
        failed = true;
    });
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    try {
        target = targetRow(m, setup, percent, by);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

void locateAt(benchmark::State& state, const ListSetup& setup, int percent, const QString& by) {
    SqlListModel m;
    bool failed = false;
    Target target;
    if (!openAtTarget(state, m, setup, percent, by, target, failed)) return;
    int found = -1, pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        const int opened = m.fetchCount();
        state.ResumeTiming();
        found = m.locate(by, target.value);
        showScreenful(m, std::max(0, found));
        pages = m.fetchCount() - opened;
        if (failed) return;
    }
    if (found != target.position) state.SkipWithError("found elsewhere");
    state.counters["rows"] = m.listRowCount();
    state.counters["position"] = found;
    state.counters["pages"] = pages;
}

// The page of `list` in the order `terms` from the row of the order values
// `values` on: the first term as a range, then each term later, or equal and
// the next later or equal.
Statement pageFrom(const Statement& list, const QStringList& terms, const QVariantList& values) {
    QVariantList params = list.params;
    QStringList fields;
    QList<bool> descending;
    for (const QString& t : terms) {
        fields << t.section(QLatin1Char(' '), 0, 0);
        descending << t.endsWith(QLatin1String(" desc"));
    }
    const auto bind = [&](const QVariant& v) {
        const QString p = QStringLiteral(":lf%1").arg(params.size());
        params << v;
        return p;
    };
    std::function<QString(int)> from = [&](int i) -> QString {
        const QString op = descending[i] ? QStringLiteral("<") : QStringLiteral(">");
        if (i + 1 == fields.size()) return fields[i] + op + QLatin1Char('=') + bind(values[i]);
        const QString later = fields[i] + op + bind(values[i]);
        const QString equal = fields[i] + QLatin1Char('=') + bind(values[i]);
        return QStringLiteral("(%1 or (%2 and %3))").arg(later, equal, from(i + 1));
    };
    const QString range =
        fields[0] + (descending[0] ? QStringLiteral("<=") : QStringLiteral(">=")) + bind(values[0]);
    const QString where = range + QStringLiteral(" and ") + from(0);
    return {QStringLiteral("select * from (%1) where %2 order by %3 limit %4")
                .arg(list.sql, where, terms.join(QLatin1Char(',')))
                .arg(SqlListModel::kPageRows),
            params};
}

// The floor of a move: the page that holds the row read alone by the order
// values of its first row (`terms`, the list's order: the statement from
// those values on, with a limit of one page), or, for a list whose owner
// reads it a page at a time, its page statement after the row before it.
Statement rowPage(const ListSetup& setup, int percent, const QString& by, const QStringList& terms) {
    SqlListModel m;
    configure(m, setup);
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    const Target target = targetRow(m, setup, percent, by);
    const Statement own = setup.pageStatement().page;
    if (!own.sql.isEmpty()) {
        const QVariant after = target.pageStart > 0 ? m.value(target.pageStart - 1, setup.key) : QVariant();
        Statement page{own.sql, {}};
        qsizetype next = 0;
        for (const QString& name : placeholderNames(own.sql)) {
            if (name == QLatin1String(":sqllist_after"))
                page.params << after;
            else if (name == QLatin1String(":sqllist_limit"))
                page.params << SqlListModel::kPageRows;
            else if (name == QLatin1String(":sqllist_skip"))
                page.params << 0;
            else
                page.params << own.params.value(next++);
        }
        return page;
    }
    QVariantList values;
    for (const QString& t : terms)
        values << m.value(target.pageStart, t.section(QLatin1Char(' '), 0, 0));
    return pageFrom(setup.statement(), terms, values);
}

void locateFloor(benchmark::State& state, const ListSetup& setup, int percent, const QString& by,
                 const QStringList& terms) {
    try {
        const Statement page = rowPage(setup, percent, by, terms);
        for (auto _ : state) {
            QSqlQuery q = Sql::exec(setup.db(), page);
            benchmark::DoNotOptimize(fetch(q, SqlListModel::kPageRows));
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The floor of a jump to `percent` of a list right after a click on the
// first of `terms` (its order): the row at that place among the cheapest
// rows that hold the order's fields (the owner's place rows, counted by an
// offset in that order, along an index that holds them), and the page of
// the list from its order values.
void clickedJumpFloor(benchmark::State& state, const ListSetup& setup, int percent,
                      const QStringList& terms) {
    try {
        const Statement places = setup.pageStatement().places(QVariant(), QVariant());
        const int rows = Sql::scalar(setup.db(), {QStringLiteral("select count(*) from (%1)").arg(places.sql),
                                                  places.params})
                             .toInt();
        QStringList fields;
        for (const QString& t : terms)
            fields << t.section(QLatin1Char(' '), 0, 0);
        Statement find{QStringLiteral("select %1 from (%2) order by %3 limit 1 offset %4")
                           .arg(fields.join(QLatin1Char(',')), places.sql, terms.join(QLatin1Char(',')))
                           .arg(jumpRow(rows, percent)),
                       places.params};
        for (auto _ : state) {
            QSqlQuery at = Sql::exec(setup.db(), find);
            QVariantList values;
            if (at.next())
                for (int i = 0; i < fields.size(); ++i)
                    values << at.value(i);
            at.finish();
            QSqlQuery q = Sql::exec(setup.db(), pageFrom(setup.statement(), terms, values));
            benchmark::DoNotOptimize(fetch(q, SqlListModel::kPageRows));
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Moving to the row halfway down and at 95 %, each beside its floor.
void addLocates(const std::string& name, const ListSetup& setup, const QString& by,
                const QStringList& terms) {
    for (const int percent : {50, 95}) {
        const std::string c = name + "/Locate" + std::to_string(percent);
        addCase(c.c_str(), locateAt, setup, percent, by)->Unit(benchmark::kMillisecond)->Iterations(3);
        addCase((c + "/Floor").c_str(), locateFloor, setup, percent, by, terms)
            ->Unit(benchmark::kMillisecond);
    }
}

// A list that follows the books, at row 40,000, after another connection
// commits: the list runs again (SqlListModel::reload, as SqlList::refresh
// has it) and moves back to its row by `by`, a screenful shown. Each run
// opens the list and moves to the row untimed, then another connection
// commits a change of one part's name to itself. Its floor: the list
// opened, as the case opens it, and the page of the row read alone
// (`locateFloor`'s statement); "openRatio" is not computed here.
constexpr int kFollowRow = 40000;

int followPercent(const ListSetup& setup) {
    SqlListModel m;
    configure(m, setup);
    m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
    return std::min(100, static_cast<int>(std::int64_t(kFollowRow) * 100 / std::max(1, m.listRowCount())));
}

void commitElsewhere() {
    Sql::exec(otherCopy(), QStringLiteral("update PartBasic set P_Name=P_Name where rowid=(select min(rowid) "
                                          "from PartBasic)"));
}

void followAt(benchmark::State& state, const ListSetup& setup, const QString& by, int percent) {
    SqlListModel m;
    bool failed = false;
    Target target;
    if (!openAtTarget(state, m, setup, percent < 0 ? followPercent(setup) : percent, by, target, failed))
        return;
    int found = -1;
    for (auto _ : state) {
        state.PauseTiming();
        m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        m.locate(by, target.value);
        try {
            commitElsewhere();
        } catch (const DbError& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.ResumeTiming();
        m.reload();
        found = m.locate(by, target.value);
        showScreenful(m, std::max(0, found));
        if (failed) return;
    }
    state.counters["rows"] = m.listRowCount();
    state.counters["position"] = found;
}

void floorRuns(benchmark::State& state, const Floor& f);

// The list's floor as it opens (`open`) and the page of the row read alone.
void followFloor(benchmark::State& state, const ListSetup& setup, const QString& by, const QStringList& terms,
                 Floor open, int percent) {
    try {
        open.whole.push_back(rowPage(setup, percent < 0 ? followPercent(setup) : percent, by, terms));
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    floorRuns(state, open);
}

void addFollow(const std::string& name, const ListSetup& setup, const QString& by, const QStringList& terms,
               const Floor& open) {
    addCase((name + "/FollowAt40000").c_str(), followAt, setup, by, -1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase((name + "/FollowAt40000/Floor").c_str(), followFloor, setup, by, terms, open, -1)
        ->Unit(benchmark::kMillisecond);
}

// The list opened as its screen opens it and the thumb dragged to
// `percent` at once, the rows there shown: whatever of the samples the list
// reads beside its count is not in yet is waited for. Its floor: the list's
// opening floor and the page at that row alone.
void openThenJump(benchmark::State& state, const ListSetup& setup, int percent) {
    SqlListModel m;
    configure(m, setup);
    bool failed = false;
    QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
        if (!failed) state.SkipWithError(qPrintable(text));
        failed = true;
    });
    for (auto _ : state) {
        m.setStatement(setup.statement(), setup.listTotals(), setup.pageStatement());
        showScreenful(m, jumpRow(m.rowCount(), percent));
        if (failed) return;
    }
    state.counters["rows"] = m.listRowCount();
}

// Deep in one of the longest lists, each beside its floor, the page at the
// row read alone by the order values of its first row (`terms`, the list's
// order): the thumb dragged halfway and to 95 % (the rows there shown), a
// row moved to by its `by` field at those places, and the list run again
// after another program's commit with its row at 95 % kept (as a list that
// follows the books does; its floor adds the list's opening floor `open`);
// the thumb dragged to 95 % the moment the list opened (beside the opening
// floor and that page), and after another copy's commit that announced
// nothing and after its posting (jumpTo).
void addDepth(const std::string& name, const ListSetup& setup, const QString& by, const QStringList& terms,
              const Floor& open) {
    for (const int percent : {50, 95}) {
        const std::string c = name + "/Jump" + std::to_string(percent);
        addCase(c.c_str(), jumpTo, setup, percent, CommitBefore::Nothing, QString())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        addCase((c + "/Floor").c_str(), locateFloor, setup, percent, by, terms)
            ->Unit(benchmark::kMillisecond);
    }
    addLocates(name, setup, by, terms);
    addCase((name + "/RefreshAt95").c_str(), followAt, setup, by, 95)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase((name + "/RefreshAt95/Floor").c_str(), followFloor, setup, by, terms, open, 95)
        ->Unit(benchmark::kMillisecond);
    addCase((name + "/OpenThenJump95").c_str(), openThenJump, setup, 95)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase((name + "/OpenThenJump95/Floor").c_str(), followFloor, setup, by, terms, open, 95)
        ->Unit(benchmark::kMillisecond);
    addCase((name + "/Jump95AfterACommit").c_str(), jumpTo, setup, 95, CommitBefore::LogRow, QString())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase((name + "/Jump95AfterACommit/Floor").c_str(), locateFloor, setup, 95, by, terms)
        ->Unit(benchmark::kMillisecond);
    addCase((name + "/Jump95AfterAPosting").c_str(), jumpTo, setup, 95, CommitBefore::Posting, QString())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase((name + "/Jump95AfterAPosting/Floor").c_str(), locateFloor, setup, 95, by, terms)
        ->Unit(benchmark::kMillisecond);
}

// A click on `field` largest first and the pages after it: the first five
// (beside the statement sorted keeping them) and a page deep in them.
void addDescendingClick(const std::string& name, const ListSetup& setup, const QString& field) {
    const std::string click = name + "/TitleClick/" + field.toStdString() + "_Descending";
    addClickAndScroll(click, setup, field, Qt::DescendingOrder);
    addDeepPage(click, setup, field, Qt::DescendingOrder);
}

// The presets of a period filter, at the shop's last day (its "today").
struct Preset {
    const char* name;
    QDate first, last;
};
const QDate kToday(2024, 12, 31);
const std::vector<Preset> kPresets{{"Month", QDate(2024, 12, 1), kToday},
                                   {"Year", QDate(2024, 1, 1), kToday},
                                   {"All", QDate(2000, 1, 1), kToday}};

Statement range(const Preset& p) {
    const Period::Range r = Period::days(p.first, p.last);
    return {QString(), {r.from, r.until}};
}

// ---- The parts list ("商品设置") ----

// The list as the screen opens it on the whole tree (every part not
// disabled, in code order), a search, a make with its models; the title
// clicks the grid sends (配件名称 orders by short code, then name, then code);
// each beside its floor.
void registerPartsList() {
    // Keyed, ordered and sorted as the screen sets it (names in the order of
    // their pinyin short code).
    const auto partsList = [](std::function<Statement()> statement) {
        const ListShape shape = PartCatalog::listShape();
        ListSetup s = shapedList(std::move(statement), shape, {});
        s.sortFields = shape.sortFields;
        return s;
    };
    CategoryNode root;
    root.data.Child_Num = QStringLiteral("0");
    const CategoryTree tree = loadCategoryTree(g_shop.db, TreeTable::Part_Class);
    if (!tree.roots.empty()) root = tree.roots.front();
    const ListSetup all = partsList([root] { return PartCatalog::classStatement(root, false); });
    addList("PartsList/Open", all);
    addJumps("PartsList", all);
    // The count of the parts shown, and the first page by code with the
    // vehicle-model names joined to those rows only.
    const QString enabled = QStringLiteral("P_StopUse=0");
    const auto firstParts = [](const QString& where, const QString& order) {
        return QStringLiteral(
                   "select p.*,pc.NoteName as cx from (select * from PartBasic where %1 order by %2 "
                   "limit %3) p left join Part_Class pc on p.P_Specifications=pc.Child_Num")
            .arg(where, order)
            .arg(kFirstRows);
    };
    addFloor("PartsList/Open", {{{QStringLiteral("select count(*) from PartBasic where ") + enabled, {}}},
                                {firstParts(enabled, QStringLiteral("P_ID")), {}}});

    addCase("PartsList/TitleClick/P_Name", titleClick, all, QStringLiteral("P_Name"), Qt::AscendingOrder,
            false)
        ->Unit(benchmark::kMillisecond);
    addFloor("PartsList/TitleClick/P_Name",
             {{}, {firstParts(enabled, QStringLiteral("P_NameShort,P_Name,P_ID")), {}}});
    addCase("PartsList/TitleClick/P_ID_Descending", titleClick, all, QStringLiteral("P_ID"),
            Qt::DescendingOrder, false)
        ->Unit(benchmark::kMillisecond);
    addFloor("PartsList/TitleClick/P_ID_Descending",
             {{}, {firstParts(enabled, QStringLiteral("P_ID desc")), {}}});

    // A part kind, a short code, and text no part holds: a search reads the
    // parts until it has a page of matches, and counts them all.
    for (const char* text : {"刹车片", "CCP", "不存在的配件"}) {
        const QString t = QString::fromUtf8(text);
        const std::string name = "PartsList/Search/" + t.toStdString();
        addList(name, partsList([t] { return PartCatalog::searchStatement(t, false); }));
        const QString where =
            enabled + QStringLiteral(" and (P_ID like :v0 or P_Name like :v1 or P_NameShort "
                                     "like :v2)");
        const QString like = QLatin1Char('%') + t + QLatin1Char('%');
        // The texts are matched in the index that holds all three (smaller
        // than the parts' rows); only the matching parts are read.
        addFloor(name,
                 {{{QStringLiteral("select count(*) from PartBasic where rowid in (select rowid from "
                                   "PartBasic indexed by ix_PartBasic_P_NameShort_P_Name_P_ID where P_ID "
                                   "like :v0 or P_Name like :v1 or P_NameShort like :v2) and ") +
                        enabled,
                    {like, like, like}}},
                  {firstParts(where, QStringLiteral("P_ID")), {like, like, like}}});
    }
    // A column no index orders: the retail price, dearest first.
    addClickAndScroll("PartsList/TitleClick/P_RetailPrice_Descending", all, QStringLiteral("P_RetailPrice"),
                      Qt::DescendingOrder);
    addFloor("PartsList/TitleClick/P_RetailPrice_Descending",
             {{}, {firstParts(enabled, QStringLiteral("P_RetailPrice desc,P_ID")), {}}});
    const CategoryNode make = g_shop.make;
    addList("PartsList/Class", partsList([make] { return PartCatalog::classStatement(make, false); }));
    // The count of the make's parts shown and their first page by code.
    QStringList marks;
    QVariantList codes;
    for (const QString& code : subtreeCodes(make)) {
        marks << QStringLiteral(":v%1").arg(codes.size());
        codes << code;
    }
    const QString ofTheMake = enabled + QStringLiteral(" and P_Specifications in (") +
                              marks.join(QLatin1Char(',')) + QLatin1Char(')');
    addFloor("PartsList/Class",
             {{{QStringLiteral("select count(*) from PartBasic where ") + ofTheMake, codes}},
              {firstParts(ofTheMake, QStringLiteral("P_ID")), codes}});
}

// ---- The stock query ("库存综合查询") ----

// A window opened on the shop while it holds one repeated code: a second
// record of a part's code and a second stock row of it in a warehouse, written as another program writes them
// (the set lists the code as it is written). Both are taken away after the runs, with the code's listing, so
// that every other case meets a set without repeated codes.
void opensWithARepeatedCode(benchmark::State& state, const BenchWindows::Opener& open) {
    const QString code = g_shop.parts[g_shop.parts.size() / 2];
    const struct {
        const char* table;
        const char* copy;
    } seconds[] = {{"PartBasic",
                    "P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_RetailPrice,P_StopUse) select "
                    "P_ID,P_Name||'（二）',P_Unit,P_Type,P_Specifications,P_RetailPrice,P_StopUse"},
                   {"Stock", "W_Name,P_ID,Part_SL,Part_CB) select W_Name,P_ID,Part_SL,Part_CB"}};
    std::vector<std::pair<QString, QVariant>> written;
    try {
        for (const auto& second : seconds) {
            const QString table = QString::fromLatin1(second.table);
            if (Sql::execCount(g_shop.db,
                               QStringLiteral("insert into %1(%2 from %1 where P_ID=:v0 limit 1")
                                   .arg(table, QString::fromUtf8(second.copy)),
                               {code}) > 0)
                written.emplace_back(table,
                                     Sql::scalar(g_shop.db, QStringLiteral("select last_insert_rowid()")));
        }
        BenchWindows::opens(state, open);
        for (const auto& [table, rowid] : written)
            Sql::exec(g_shop.db, QStringLiteral("delete from %1 where rowid=:v0").arg(table), {rowid});
        Sql::exec(g_shop.db, QStringLiteral("delete from RepeatedCodes where Code=:v0"), {code});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void registerStockQueries() {
    const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
    const QStringList sums{QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("xsze")};
    // The list of all warehouses (as it opens) and of one.
    ListSetup all{[] { return StockQuery::stockList(QString(), QString(), false, {}); },
                  StockQuery::stockShape().key, sums};
    all.totals = [] { return StockQuery::stockListTotals(QString(), QString(), false, {}); };
    addList("StockQuery/AllWarehouses", all);
    ListSetup one{[warehouse] { return StockQuery::stockList(QString(), warehouse, false, {}); },
                  StockQuery::stockShape().key, sums};
    one.totals = [warehouse] { return StockQuery::stockListTotals(QString(), warehouse, false, {}); };
    addList("StockQuery/OneWarehouse", one);
    // The stock list by name, largest first: a part near its end moved to,
    // and a page deep in it.
    addLocate("StockQuery/AllWarehouses/ByNameDescending", all, QStringLiteral("P_Name"), Qt::DescendingOrder,
              QStringLiteral("P_ID"));
    addDeepPage("StockQuery/AllWarehouses/ByNameDescending", all, QStringLiteral("P_Name"),
                Qt::DescendingOrder);
    addJumps("StockQuery/AllWarehouses", all);
    // The class codes of the parts that name no class (each code once, from
    // the index of the parts' codes: none in the shop, so that every part in
    // stock is listed), the count of parts in stock and the three sums over
    // their Stock rows, and the first page: the first parts' rows summed, the
    // names joined after.
    const auto floor = [](const QString& where, const QVariantList& params) {
        return Floor{
            {{QStringLiteral("select count(*) from (select distinct P_Specifications as code from PartBasic) "
                             "where not exists(select 1 from Part_Class where Child_Num=code)"),
              {}},
             {QStringLiteral("select count(*),sum(s.zsl),sum(s.zje),sum(s.zsl*pb.P_RetailPrice) from (select "
                             "st.P_ID,sum(st.Part_SL) as zsl,sum(st.Part_SL*st.Part_CB) as zje from Stock st "
                             "where %1 group by st.P_ID) s join PartBasic pb on pb.P_ID=s.P_ID")
                  .arg(where),
              params}},
            {QStringLiteral(
                 "select s.*,pb.P_Name,pb.P_Unit,pb.P_Type,pb.P_RetailPrice,pb.hjwz,pc.NoteName from "
                 "(select st.P_ID,sum(st.Part_SL) as zsl,sum(st.Part_SL*st.Part_CB) as zje from Stock st "
                 "where %1 group by st.P_ID order by st.P_ID limit %2) s join PartBasic pb on "
                 "pb.P_ID=s.P_ID join Part_Class pc on pc.Child_Num=pb.P_Specifications")
                 .arg(where)
                 .arg(kFirstRows),
             params}};
    };
    addFloor("StockQuery/AllWarehouses", floor(QStringLiteral("1=1"), {}));
    addWindow("Window/StockQuery/AllWarehouses", BenchWindows::stockQuery(),
              floor(QStringLiteral("1=1"), {}));
    // The same beside the same floor (scripts/bench-table) on the shop with
    // one repeated code.
    addCase("Window/StockQuery/AllWarehouses/OneRepeatedCode", opensWithARepeatedCode,
            BenchWindows::stockQuery())
        ->Unit(benchmark::kMillisecond);
    addFloor("StockQuery/OneWarehouse", floor(QStringLiteral("st.W_Name=:v0"), {warehouse}));

    // The period statement ("进销存变动情况") of each preset, every warehouse,
    // computed once per run as the screen has it.
    QStringList periodSums;
    for (const char* f : {"qcsl",  "qcje",  "cg_sl", "cg_je", "xt_sl", "xt_je", "by_sl", "by_je",
                          "dr_sl", "dr_je", "rksl",  "rkje",  "xs_sl", "xs_je", "ct_sl", "ct_je",
                          "bs_sl", "bs_je", "dc_sl", "dc_je", "cksl",  "ckje",  "qmsl",  "qmje"})
        periodSums << QString::fromLatin1(f);
    const QDate today = kToday.addDays(1);
    for (const Preset& p : kPresets) {
        const std::string name = std::string("StockQuery/PeriodStatement/") + p.name;
        ListSetup s{
            [p, today] { return StockQuery::periodStatement(p.first, p.last, today, QString(), QString()); },
            QStringLiteral("p_id"), periodSums, true};
        // The totals and the pages of one list, as the screen hands them
        // over: the codes the totals read place a part among the pages.
        const auto list = std::make_shared<StockQuery::PeriodList>(
            StockQuery::periodList(p.first, p.last, today, QString(), QString()));
        s.totals = [list] { return list->totals; };
        s.page = [list] { return list->page; };
        addList(name, s);
        const bool allDays = std::string(p.name) == "All";
        if (allDays) {
            addDeepPage(name, s, {}, Qt::AscendingOrder);
            addJumps(name, s);
            addLocates(name, s, QStringLiteral("p_id"), {QStringLiteral("p_id")});
            // A click on 配件编码: the codes' own order, its first page
            // alone; and largest code first, whose least work is the same
            // parts' rows: the last page (and the last five) of the codes'
            // own order, read alone.
            addClickAndScroll(name + "/TitleClick/p_id", s, QStringLiteral("p_id"), Qt::AscendingOrder);
            addCase((name + "/TitleClick/p_id/Floor").c_str(), jumpFloor, s, 0)
                ->Unit(benchmark::kMillisecond);
            addClickAndScroll(name + "/TitleClick/p_id_Descending", s, QStringLiteral("p_id"),
                              Qt::DescendingOrder, false);
            for (const auto& [suffix, rows] : {std::pair{"", kFirstRows}, std::pair{"/Scroll", kScrollRows}})
                addCase((name + "/TitleClick/p_id_Descending" + suffix + "/Floor").c_str(), lastRowsFloor, s,
                        rows)
                    ->Unit(benchmark::kMillisecond);
        }
        // The stock rows and the movements from the period's first day to
        // today, read straight from the engine and each row's quantity and
        // values summed into its part's (the figures of every part are summed
        // from these, and any reckoning of them reads them at least); the
        // names of the first page joined after.
        const Period::Range since = Period::days(p.first, today);
        Floor floor{{},
                    {QStringLiteral("select P_ID,P_Name,P_Unit,P_Type from PartBasic order by P_ID limit %1")
                         .arg(kFirstRows),
                     {}},
                    s};
        floor.summed = {
            {QStringLiteral("select P_ID,Part_SL,Part_SL*Part_CB from Stock"), {}},
            {QStringLiteral(
                 "select P_ID,Sl,Dj*Sl,Cb*Sl from StockChange where Date_Time>=:v0 and Date_Time<:v1 "
                 "and coalesce(wx_zt,0)<>1"),
             {since.from, since.until}}};
        addFloor(name, floor);
        if (allDays) addFollow(name, s, QStringLiteral("p_id"), {QStringLiteral("p_id")}, floor);
    }

    addCase("StockQuery/MovementsOfAPartInAYear", [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const Statement s =
                StockQuery::movementDetail(g_shop.parts[i++ % g_shop.parts.size()], QDate(2024, 1, 1),
                                           QDate(2024, 12, 31), QString(), 0);
            QSqlQuery q = Sql::exec(g_shop.db, s);
            benchmark::DoNotOptimize(fetch(q, kFirstRows));
        }
    });
    addCase("StockQuery/DistributionOfAllWarehouses", [](benchmark::State& state) {
        const QList<StockQuery::Warehouse> all = StockQuery::warehouses(g_shop.db);
        for (auto _ : state) {
            const StockQuery::Distribution d =
                StockQuery::buildDistribution(g_shop.db, QStringLiteral("01"), all, true, QString());
            benchmark::DoNotOptimize(d.groups.size());
        }
    })->Unit(benchmark::kMillisecond);
}

// ---- The business journal ("经营历程") ----

// The posted and the reversed documents' lists of each preset of the screen
// (本月, 本年, 所有) as they open: in the order of the moment, with their four money
// footers. The floor: the count and money sums of the period's documents
// from the headers (the stock documents counted from their lines' date
// index), the first page of headers through their date indexes, and the
// count and sums of the reversed headers.
void registerJournal() {
    const QStringList sums{QStringLiteral("ys"), QStringLiteral("ss"), QStringLiteral("yh_je"),
                           QStringLiteral("qkje")};
    using QueryFrame::DatePreset;
    for (const auto& [preset, label] :
         {std::pair{DatePreset::ThisMonth, "Month"}, std::pair{DatePreset::ThisYear, "Year"},
          std::pair{DatePreset::All, "All"}}) {
        const QueryFrame::Days days = QueryFrame::presetDays(preset, kToday);
        Journal::Filter f;
        f.from = days.first;
        f.to = days.last;
        const std::string name = std::string("Journal/") + label;
        ListSetup journal{[f] { return Journal::postedStatement(f); }, QStringLiteral("jrow"), sums};
        journal.ownOrder = {QStringLiteral("Date_Time")};
        journal.second = [f] { return Journal::reversedStatement(f); };
        journal.totals = [f] { return Journal::postedFooters(f); };
        journal.page = [f] { return ListPages::ofPlaces(Journal::postedPlaces(f)); };
        addList(name, journal);
        if (preset == DatePreset::All) addDeepPage(name, journal, {}, Qt::AscendingOrder);
        // The documents of the period, largest amount due first.
        addClickAndScroll(name + "/TitleClick/ys_Descending", journal, QStringLiteral("ys"),
                          Qt::DescendingOrder);
        addCase((name + "/TitleClick/ys_Descending/Floor").c_str(), scrollFloor, journal,
                QStringLiteral("ys"), Qt::DescendingOrder, kFirstRows)
            ->Unit(benchmark::kMillisecond);
        const Period::Range r = Period::days(days.first, days.last);
        const QVariantList p{r.from, r.until};
        const QString headers =
            QStringLiteral("select count(*),sum(%1),sum(%2),sum(YH_je),sum(%1-%2-YH_je-coalesce(YFK_JE,0)) "
                           "from %3 where Date_Time>=:v0 "
                           "and Date_Time<:v1 and dj_zt<>3");
        const QString page =
            QStringLiteral("select * from %1 where Date_Time>=:v0 and Date_Time<:v1 and dj_zt<>3 "
                           "order by Date_Time limit %2");
        // The rows: the period's movements grouped per document along their
        // covering index, counted (a document with a header when its header
        // is there, as the list shows it).
        const QString groups = QStringLiteral(
            "select count(*) from (select Zt,id from StockChange where Date_Time>=:v0 and Date_Time<:v1 and "
            "Zt in (%1) group by Date_Time,Zt,id,Ztsm,U_Name,W_Name,DW_Name,Personnel_Name,Settlement%2) "
            "g%3");
        const QString withHeader = QStringLiteral(
            " where iif(g.Zt in (4,5,6),exists(select 1 from PJ_CK h where h.id=g.id),exists(select 1 from "
            "PJ_RK h where h.id=g.id))");
        const Floor open{
            {{groups.arg(QStringLiteral("2,3,4,5,6"), QString(), withHeader), p},
             {groups.arg(QStringLiteral("7,8,9,10"), QStringLiteral(",bz"), QString()), p},
             {headers.arg(QStringLiteral("YS_je"), QStringLiteral("SS_je"), QStringLiteral("PJ_CK")), p},
             {headers.arg(QStringLiteral("YF_je"), QStringLiteral("SF_je"), QStringLiteral("PJ_RK")), p},
             {page.arg(QStringLiteral("PJ_RK")).arg(kFirstRows), p},
             {QStringLiteral("select count(*),sum(YS_je),sum(SS_je),sum(YH_je) from Del_PJ where "
                             "Date_Time>=:v0 and Date_Time<:v1"),
              p}},
            {page.arg(QStringLiteral("PJ_CK")).arg(kFirstRows), p},
            journal};
        addFloor(name, open);
        if (preset == DatePreset::ThisYear)
            addWindow("Window/Journal/Year", BenchWindows::journal(days.first, days.last), open);
        if (preset == DatePreset::All) {
            // Moving to a row by its key (as the list follows the books), and
            // following at row 40,000; a click on 类型.
            const QStringList order{QStringLiteral("Date_Time"), QStringLiteral("jrow")};
            addDepth(name, journal, QStringLiteral("jrow"), order, open);
            addFollow(name, journal, QStringLiteral("jrow"), order, open);
            addDescendingClick(name, journal, QStringLiteral("Date_Time"));
            addClickAndScroll(name + "/TitleClick/ztsm", journal, QStringLiteral("ztsm"), Qt::AscendingOrder);
            addCase((name + "/TitleClick/ztsm/Floor").c_str(), scrollFloor, journal, QStringLiteral("ztsm"),
                    Qt::AscendingOrder, kFirstRows)
                ->Unit(benchmark::kMillisecond);
        }
    }
    Journal::Filter partner;
    const QueryFrame::Days month = QueryFrame::presetDays(QueryFrame::DatePreset::ThisMonth, kToday);
    partner.from = month.first;
    partner.to = month.last;
    partner.partner = QStringLiteral("零售客户");
    ListSetup withPartner{[partner] { return Journal::postedStatement(partner); }, QStringLiteral("jrow"),
                          sums};
    withPartner.ownOrder = {QStringLiteral("Date_Time")};
    withPartner.second = [partner] { return Journal::reversedStatement(partner); };
    withPartner.totals = [partner] { return Journal::postedFooters(partner); };
    withPartner.page = [partner] { return ListPages::ofPlaces(Journal::postedPlaces(partner)); };
    addList("Journal/Month/Partner", withPartner);

    // The reversal of a sale, rolled back by an outer transaction it joins.
    addCase("Reversal/Sale_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-reversal"));
        dm.context().OperatorName = QStringLiteral("admin");
        std::size_t next = 0;
        for (auto _ : state) {
            Transaction outer(dm.db());
            const QString number = g_shop.documents[next++ % g_shop.documents.size()];
            if (Sales::reverse(dm, number).status != Reversal::Status::Reversed) {
                state.SkipWithError(qPrintable(QStringLiteral("not reversed: ") + number));
                break;
            }
        }
    });
}

// ---- Opening a set, and the backup ----

// The shop's copy, and a copy of the empty template set, upgraded and
// indexed once as a set in use is (the login writes its log row).
const QString& copyFolder() {
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}
// The empty set's copy on a connection of its own, as the lists open on it.
QSqlDatabase emptySetDb() {
    static QSqlDatabase db;
    if (!db.isOpen()) db = Sql::openFile(QStringLiteral("bench-emptylist"), emptyCopy());
    return db;
}
QString shopCopy() {
    return g_shop.file;
}
QString emptyCopy() {
    static QString file;
    if (file.isEmpty()) {
        const QString f = copyFolder() + QStringLiteral("/empty.mdb");
        if (!QFile::copy(QStringLiteral(PARTSHOP_BENCH_TEMPLATE), f))
            throw DbError(QStringLiteral("cannot copy the template"));
        QFile(f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db = Sql::openFile(QStringLiteral("bench-empty"), f);
            upgradeAtLogin(db);
        }
        Sql::closeConnection(QStringLiteral("bench-empty"));
        file = f;
    }
    return file;
}

// From the chosen set to the login dialog showing its operators, as the
// program does it at start (TDM::connectTo: the file opened, its check
// started on a thread of its own, the set recognised and marked as in use;
// Login::candidates), and with `login` the login of admin after it
// (Login::login: the check's verdict awaited, log row, upgrade, rights, the
// sweep of old entry lines, warehouses).
void startCase(benchmark::State& state, QString (*file)(), bool login) {
    QString path;
    try {
        path = file();
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        TDM dm;
        try {
            // Checked aside while the dialog waits, as the program starts.
            dm.connectTo(path, QStringLiteral("基准账套"),
                         [](const QString& f) { return SqliteFile::check(f); });
            const std::vector<Login::Candidate> operators = Login::candidates(dm.db());
            benchmark::DoNotOptimize(operators.size());
            if (login) {
                const auto admin =
                    std::find_if(operators.begin(), operators.end(),
                                 [](const Login::Candidate& c) { return c.name == QLatin1String("admin"); });
                if (admin == operators.end() || !Login::login(dm, *admin, QString(), nullptr)) {
                    state.SkipWithError("admin cannot log in");
                    break;
                }
            }
        } catch (const DbError& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        dm.disconnect();
        state.ResumeTiming();
    }
}

void registerStart() {
    addCase("Start/ToLoginDialog/Shop", startCase, &shopCopy, false)->Unit(benchmark::kMillisecond);
    addCase("Start/ToLoginDialog/EmptySet", startCase, &emptyCopy, false)->Unit(benchmark::kMillisecond);
    addCase("Start/ThroughLogin/Shop", startCase, &shopCopy, true)->Unit(benchmark::kMillisecond);
    addCase("Start/ThroughLogin/EmptySet", startCase, &emptyCopy, true)->Unit(benchmark::kMillisecond);
}

// A backup of the whole shop as the backup screen makes it (Backup::copySet),
// beside its floor: copying the file with cp and syncing the copy to disk.
void backupCase(benchmark::State& state, bool program) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("backup.Dat"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (program) {
            try {
                Backup::copySet(g_shop.file, target);
            } catch (const DbError& e) {
                state.SkipWithError(e.what());
                return;
            }
        } else {
            if (QProcess::execute(QStringLiteral("cp"), {g_shop.file, target}) != 0) {
                state.SkipWithError("cp failed");
                return;
            }
            QFile copy(target);
            if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0) {
                state.SkipWithError("sync failed");
                return;
            }
        }
    }
    const double mb = static_cast<double>(QFileInfo(target).size()) / (1 << 20);
    state.counters["MB"] = mb;
    state.counters["MB/s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
}

void registerBackup() {
    addCase("Backup/Program", backupCase, true)->Unit(benchmark::kMillisecond);
    addCase("Backup/Program/Floor", backupCase, false)->Unit(benchmark::kMillisecond);
}

// ---- The purchase query ("进退货查询") ----

// A movement query's lines as its screen lists them: keyed and ordered by
// the shape, counted and summed by the cheaper totals.
void movementLines(ListSetup& list, const ListShape& shape, std::function<Statement()> totals) {
    list.key = shape.key;
    list.ownOrder = shape.ownOrder;
    list.totals = std::move(totals);
}

// The sales lines of all time ("销退货流水查询" 所有), the largest list, as
// its screen sets it up.
ListSetup salesLinesOfAllTime() {
    SalesQuery::Filters sales;
    sales.first = QDate(2000, 1, 1);
    sales.last = kToday;
    ListSetup salesLines{[sales] { return MovementStatements::movements(SalesQuery::kinds(), sales); },
                         {},
                         {QStringLiteral("Sl"), QStringLiteral("zje"), QStringLiteral("lr")}};
    movementLines(salesLines, MovementStatements::movementsShape(),
                  [sales] { return MovementStatements::movementTotals(SalesQuery::kinds(), sales); });
    salesLines.page = [sales] {
        return ListPages::ofPlaces(MovementStatements::movementPlaces(SalesQuery::kinds(), sales));
    };
    return salesLines;
}

// The floor of a movement query's lines in a period (of the two kinds,
// whose part code or document number contains `search`, or whose part's
// name or short code does): the count and the sums of the quantity, the
// amount (rounded to the cent per line) and, with `profit`, the profit,
// from the lines alone in one pass, the parts matched by their codes; and
// the first page of lines, latest first, along the index of moments, their
// parts joined (a part no longer on file leaves its line listed).
Floor movementsFloor(const QDate& first, const QDate& last, const QString& search, int firstKind,
                     int secondKind, bool profit) {
    const Period::Range r = Period::days(first, last);
    const QString amount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
    QString where = QStringLiteral("(sc.Zt=:v0 or sc.Zt=:v1) and sc.Date_Time>=:v2 and sc.Date_Time<:v3");
    QVariantList params{firstKind, secondKind, r.from, r.until};
    QString pageWhere = where;
    if (!search.isEmpty()) {
        const QString like = QLatin1Char('%') + search + QLatin1Char('%');
        where += QStringLiteral(" and (sc.P_ID like :v4 or sc.id like :v4 or sc.P_ID in (select P_ID from "
                                "PartBasic where P_Name like :v4 or P_NameShort like :v4))");
        pageWhere += QStringLiteral(" and (sc.P_ID like :v4 or sc.id like :v4 or pb.P_Name like :v4 or "
                                    "pb.P_NameShort like :v4)");
        params << like;
    }
    // Each line's amount computed once: the lines read by a select of their
    // own, which its limit keeps apart from the sums.
    QString lines = QStringLiteral("select sc.Sl as q,") + amount + QStringLiteral(" as a");
    QString sums = QStringLiteral("count(*),sum(l.q),sum(l.a)");
    if (profit) {
        lines += QStringLiteral(",sc.Cb*sc.Sl as c");
        sums += QStringLiteral(",sum(l.a-l.c)");
    }
    return {
        {{QStringLiteral("select ") + sums + QStringLiteral(" from (") + lines +
              QStringLiteral(" from StockChange sc where ") + where + QStringLiteral(" limit -1) as l"),
          params}},
        {QStringLiteral("select sc.*,pb.P_Name,pb.P_Unit,") + amount +
             QStringLiteral(" as zje from StockChange sc left join PartBasic pb on pb.P_ID=sc.P_ID where ") +
             pageWhere + QStringLiteral(" order by sc.Date_Time desc,sc.Auto_ID limit %1").arg(kFirstRows),
         params}};
}

// Each view as it opens on a month, a year, every year, with a part searched
// for and with a make's models.
void registerPurchaseQuery() {
    struct Filter {
        const char* name;
        std::function<void(PurchaseQuery::Filters&)> set;
    };
    const std::vector<Filter> filters{
        {"Month",
         [](PurchaseQuery::Filters& f) {
             f.first = QDate(2024, 12, 1);
             f.last = kToday;
         }},
        {"Year",
         [](PurchaseQuery::Filters& f) {
             f.first = QDate(2024, 1, 1);
             f.last = kToday;
         }},
        {"All",
         [](PurchaseQuery::Filters& f) {
             f.first = QDate(2000, 1, 1);
             f.last = kToday;
         }},
        {"All/Search",
         [](PurchaseQuery::Filters& f) {
             f.first = QDate(2000, 1, 1);
             f.last = kToday;
             f.search = QStringLiteral("刹车片");
         }},
        {"All/Class",
         [](PurchaseQuery::Filters& f) {
             f.first = QDate(2000, 1, 1);
             f.last = kToday;
             f.classes = subtreeCodes(g_shop.make);
         }},
    };
    // Each view with its grid's footer sums; the part and model totals are
    // summaries, computed once per run.
    struct View {
        const char* name;
        Statement (*statement)(const MovementKinds&, const QueryFrame::LineFilter&);
        QStringList sums;
        bool materialised;
    };
    const auto l = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* n : names)
            list << QString::fromLatin1(n);
        return list;
    };
    const std::vector<View> views{
        {"Documents", MovementStatements::documents, l({"YF_je", "SF_je", "YH_je", "qk"}), false},
        {"Summary", MovementStatements::summary, l({"rksl", "zje"}), true},
        {"Movements", MovementStatements::movements, l({"sl", "zje"}), false},
        {"Classes", MovementStatements::classes, l({"jhsl", "jhje", "thsl", "thje", "zsl", "zje"}), true}};
    for (const View& v : views)
        for (const Filter& f : filters) {
            PurchaseQuery::Filters filter;
            f.set(filter);
            const auto statement = v.statement;
            ListSetup list{[statement, filter] { return statement(PurchaseQuery::kinds(), filter); },
                           {},
                           v.sums,
                           v.materialised};
            // The lines, as the screen has them: by moment, latest first, by
            // line number, counted and summed from the lines alone.
            if (statement == MovementStatements::movements) {
                movementLines(list, MovementStatements::movementsShape(), [filter] {
                    return MovementStatements::movementTotals(PurchaseQuery::kinds(), filter);
                });
            }
            const std::string name = std::string("PurchaseQuery/") + v.name + "/" + f.name;
            addList(name, list);
            if (statement == MovementStatements::movements &&
                (f.name == std::string("All") || f.name == std::string("All/Search")))
                addFloor(name, movementsFloor(filter.first, filter.last, filter.search, smkPurchase,
                                              smkPurchaseReturn, false));
        }
    // The purchase lines of all time, deep in the list in their own order
    // and clicked on the document's number (116 lines may share one).
    PurchaseQuery::Filters all;
    all.first = QDate(2000, 1, 1);
    all.last = kToday;
    ListSetup movements{
        [all] { return MovementStatements::movements(PurchaseQuery::kinds(), all); }, {}, l({"sl", "zje"})};
    movementLines(movements, MovementStatements::movementsShape(),
                  [all] { return MovementStatements::movementTotals(PurchaseQuery::kinds(), all); });
    addDeepPage("PurchaseQuery/Movements/All", movements, {}, Qt::AscendingOrder);
    addDeepPage("PurchaseQuery/Movements/All/ById", movements, QStringLiteral("id"), Qt::AscendingOrder);
    // The sales lines of all time ("销退货流水查询" 所有), the largest list.
    SalesQuery::Filters sales;
    sales.first = QDate(2000, 1, 1);
    sales.last = kToday;
    const ListSetup salesLines = salesLinesOfAllTime();
    addList("SalesQuery/Movements/All", salesLines);
    const Floor salesFloor = movementsFloor(sales.first, sales.last, QString(), smkSale, smkSaleReturn, true);
    addFloor("SalesQuery/Movements/All", salesFloor);
    addDeepPage("SalesQuery/Movements/All", salesLines, {}, Qt::AscendingOrder);
    addDepth("SalesQuery/Movements/All", salesLines, QStringLiteral("Auto_ID"),
             {QStringLiteral("Date_Time desc"), QStringLiteral("Auto_ID")}, salesFloor);
    addDescendingClick("SalesQuery/Movements/All", salesLines, QStringLiteral("id"));
    addCase("SalesQuery/Movements/All/TitleClick/id/Jump95", jumpTo, salesLines, 95, CommitBefore::Nothing,
            QStringLiteral("id"))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase("SalesQuery/Movements/All/TitleClick/id/Jump95/Floor", clickedJumpFloor, salesLines, 95,
            QStringList{QStringLiteral("id"), QStringLiteral("Date_Time desc"), QStringLiteral("Auto_ID")})
        ->Unit(benchmark::kMillisecond);
    // Clicks on 单据号 and 类型, each beside the statement sorted keeping its
    // first page.
    for (const char* field : {"id", "Ztsm"}) {
        const std::string click = std::string("SalesQuery/Movements/All/TitleClick/") + field;
        addClickAndScroll(click, salesLines, QLatin1String(field), Qt::AscendingOrder);
        addCase((click + "/Floor").c_str(), scrollFloor, salesLines, QLatin1String(field), Qt::AscendingOrder,
                kFirstRows)
            ->Unit(benchmark::kMillisecond);
    }
    // …and a part searched for in them.
    SalesQuery::Filters salesSearch = sales;
    salesSearch.search = QStringLiteral("刹车片");
    ListSetup searchedLines{
        [salesSearch] { return MovementStatements::movements(SalesQuery::kinds(), salesSearch); },
        {},
        l({"Sl", "zje", "lr"})};
    movementLines(searchedLines, MovementStatements::movementsShape(), [salesSearch] {
        return MovementStatements::movementTotals(SalesQuery::kinds(), salesSearch);
    });
    addList("SalesQuery/Movements/All/Search", searchedLines);
    addFloor("SalesQuery/Movements/All/Search",
             movementsFloor(salesSearch.first, salesSearch.last, salesSearch.search, smkSale, smkSaleReturn,
                            true));
}

// ---- Hearing the commits of another copy ----

// What the idle timer costs: one reading of the set's data_version on the
// main connection while nobody else commits. "announced" counts what the
// readings announced (none: an idle program stays idle); "perSecond" how
// often the timer reads.
void registerListening() {
    addCase("Listening/DataVersion/Idle", [](benchmark::State& state) {
        OtherCommits watch([] { return g_shop.db; });
        watch.check();
        int announced = 0;
        const QMetaObject::Connection heard = QObject::connect(&ChangeHub::instance(), &ChangeHub::changed,
                                                               [&announced](Changes) { ++announced; });
        for (auto _ : state)
            benchmark::DoNotOptimize(watch.check());
        QObject::disconnect(heard);
        state.counters["announced"] = announced;
        state.counters["perSecond"] = 1000.0 / OtherCommits::IdleInterval;
    });
}

// ---- Single rows and short lists ----

void registerLookups() {
    addCase("Lookup/StockRow", [](benchmark::State& state) {
        std::size_t i = 0;
        const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        for (auto _ : state) {
            const StockRow row = readStockRow(g_shop.db, g_shop.parts[i++ % g_shop.parts.size()], warehouse);
            benchmark::DoNotOptimize(row);
        }
    });
    addCase("Lookup/PartByCode", [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            auto part = PartCatalog::load(g_shop.db, g_shop.parts[i++ % g_shop.parts.size()]);
            benchmark::DoNotOptimize(part);
        }
    });
    addCase("Lookup/DocumentLines", [](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from StockChange where id=:v0 order by Auto_ID"),
                [](std::size_t i) { return QVariantList{g_shop.documents[i % g_shop.documents.size()]}; });
    });
    addCase("Lookup/DocumentHeader", [](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from PJ_CK where id=:v0"),
                [](std::size_t i) { return QVariantList{g_shop.documents[i % g_shop.documents.size()]}; });
    });

    // A part's movements in a period: the busiest part in a month, any part in a year.
    const QString movements = QStringLiteral(
        "select id,Zt,Ztsm,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,KC_sl from StockChange where P_ID=:v0 and ");
    const Statement month = Period::condition(QStringLiteral("Date_Time"), Period::month(2024, 3));
    addCase("Lookup/PartMovements/BusiestPart_Month", [=](benchmark::State& state) {
        allRows(state, movements + month.sql + QStringLiteral(" order by Date_Time"),
                [=](std::size_t) { return QVariantList{g_shop.busiestPart} + month.params; });
    });
    const Statement year = Period::condition(QStringLiteral("Date_Time"), Period::year(2024));
    addCase("Lookup/PartMovements/AnyPart_Year", [=](benchmark::State& state) {
        allRows(state, movements + year.sql + QStringLiteral(" order by Date_Time"), [=](std::size_t i) {
            return QVariantList{g_shop.parts[i % g_shop.parts.size()]} + year.params;
        });
    });
    addCase("Lookup/CustomerDocuments_Year", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from PJ_CK where C_id=:v0 and ") + year.sql,
                [=](std::size_t i) {
                    return QVariantList{g_shop.customers[i % g_shop.customers.size()]} + year.params;
                });
    });
}

// ---- Whole-table totals ----

void registerTotals() {
    // Open amount per customer: the form that reads the covering index of open
    // documents, beside the same total over every header.
    const QString open = Indexes::OpenSalesAmount;
    addCase("Total/OpenPerCustomer", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select C_id,sum(%1) from PJ_CK where %1<>0 group by C_id").arg(open),
                [](std::size_t) { return QVariantList{}; });
    });
    addCase("Total/OpenPerCustomer/EveryHeader", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select C_id,sum(%1) from PJ_CK group by C_id").arg(open),
                [](std::size_t) { return QVariantList{}; });
    });
}

// ---- The physical bound of a posting ----

// 20 movement rows and 20 Stock updates in one transaction, through the
// program's statement helper; committed when `commit`, else rolled back.
void post20(const QSqlDatabase& db, std::size_t& next, bool commit) {
    Transaction t(db);
    const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
    const QString when = QStringLiteral("2024-12-31 18:00:00");
    for (int line = 0; line < 20; ++line) {
        const QString& part = g_shop.parts[next++ % g_shop.parts.size()];
        Sql::exec(
            db,
            QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,"
                           "DW_Name,KC_sl) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12)"),
            {QStringLiteral("CK2024123101-9999"), smkSale, Ztsm::Sale, part, 10.0, 1, 8.0, when,
             QStringLiteral("admin"), warehouse, QString::fromLatin1(SynthShop::WalkInCustomer),
             QStringLiteral("零售客户"), 0});
        Sql::exec(db, QStringLiteral("update Stock set Part_SL=Part_SL-:v0 where P_ID=:v1 and W_Name=:v2"),
                  {1, part, warehouse});
    }
    if (commit) t.commit();
}

// A 20-line sale as the sales form posts it (Sales::post): the shortage
// lookups, the header, the balance, the receipt row, per line the stock
// ledger and the last price, the cost of goods, the removal of the lines and
// the log row, in one transaction. The lines are staged in T_Table with the
// clock stopped, as the form has them before saving.
void postSale20(benchmark::State& state, TDM& dm, std::size_t& next, bool commit) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.OperatorID = QStringLiteral("01");
    ctx.AllowNegativeStock = true; // a short part is posted without a question
    ctx.StockShortWarn = false;
    ctx.MinPriceWarn = false;
    const QDate date(2025, 1, 2); // after the shop's documents
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Transaction> outer;
        if (!commit) outer.emplace(dm.db()); // the posting joins it, and it rolls back
        Sales::SalesHeader h;
        h.number = Sales::nextNumber(dm.db(), Sales::Kind::Sale, date, ctx).value_or(QString());
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.customerId = g_shop.customers[next % g_shop.customers.size()];
        h.customerName = QStringLiteral("客户");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张磊");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 1, Currency::fromUnits(10));
        Sales::SalesDocument doc = Sales::load(dm.db(), Sales::Kind::Sale, h);
        doc.header.received = doc.due() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Sales::PostResult r = Sales::post(dm, doc, messages, QTime(18, 0, 0));
        if (r.status != Sales::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

enum class Journaling { WriteAheadLog, RollbackJournal, WriteAheadLogBesideAReader };

// Another program reading the business journal of all time, in the order
// of a title click on 应收 (descending), on a connection of its own, again
// and again, each read one state of the set, until stopped.
class JournalReader {
public:
    explicit JournalReader(const QString& file) {
        Journal::Filter f;
        f.from = QDate(2000, 1, 1);
        f.to = kToday;
        const Statement posted = Journal::postedStatement(f);
        statement_ = {QStringLiteral("select * from (") + posted.sql + QStringLiteral(") order by ys desc"),
                      posted.params};
        thread_ = std::thread([this, file] { read(file); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return reading_ || failed_; });
    }
    ~JournalReader() {
        stop_ = true;
        thread_.join();
    }
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;
    bool failed() const { return failed_; }

private:
    void read(const QString& file) {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(file);
        bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  setUpConnection(db) == SQLITE_OK;
        const QByteArray sql = statement_.sql.toUtf8();
        while (ok && !stop_) {
            sqlite3_stmt* st = nullptr;
            ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
            for (int i = 0; ok && i < statement_.params.size(); ++i)
                ok = bindValue(st, i + 1, statement_.params[i]) == SQLITE_OK;
            int rc = SQLITE_ROW;
            // The first row: the read holds its state of the set from now on.
            if (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                const std::lock_guard lock(mutex_);
                reading_ = true;
                changed_.notify_all();
            }
            while (ok && rc == SQLITE_ROW && !stop_)
                rc = sqlite3_step(st);
            ok = ok && (rc == SQLITE_DONE || rc == SQLITE_ROW);
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        const std::lock_guard lock(mutex_);
        failed_ = !ok;
        changed_.notify_all();
    }

    Statement statement_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    std::atomic_bool failed_{false};
    std::atomic_bool stop_{false};
};

void saleCommittedOnACopy(benchmark::State& state, Journaling journaling) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    // The kept shop's log moved into its file first: the copy is of the file.
    Sql::exec(g_shop.db, QStringLiteral("pragma wal_checkpoint(truncate)"));
    if (!QFile::copy(g_shop.file, copy)) {
        state.SkipWithError("cannot copy the shop");
        return;
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db,
                     journaling == Journaling::RollbackJournal ? "pragma journal_mode=delete"
                                                               : "pragma journal_mode=wal",
                     nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    TDM dm;
    dm.connectTo(copy, QStringLiteral("copy"));
    std::optional<JournalReader> reader;
    if (journaling == Journaling::WriteAheadLogBesideAReader) reader.emplace(copy);
    std::size_t next = 0;
    postSale20(state, dm, next, true);
    if (reader && reader->failed()) state.SkipWithError("the other program's read failed");
}

// A 20-line purchase as the purchase form posts it (Purchase::SaveRK): the
// price check, the header, the supplier balance and payment row, per line the
// stock ledger with the moving average and the latest purchase price, the
// removal of the lines and the log row, in one transaction.
void postPurchase20(benchmark::State& state, TDM& dm, std::size_t& next, bool commit) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.OperatorID = QStringLiteral("01");
    ctx.PurchasePriceWarnGap = Currency(); // no price question
    const QDate date(2025, 1, 2);          // after the shop's documents
    const QString supplier =
        Sql::scalar(dm.db(),
                    QStringLiteral("select Provide_id from ProvideBasic order by Provide_id limit 1"))
            .toString();
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Transaction> outer;
        if (!commit) outer.emplace(dm.db()); // the posting joins it, and it rolls back
        Purchase::PurchaseHeader h;
        h.number = Purchase::nextNumber(dm.db(), Purchase::Kind::Purchase, date, ctx).value_or(QString());
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.supplierId = supplier;
        h.supplierName = QStringLiteral("供货商");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张磊");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 2, Currency::fromUnits(9));
        Purchase::PurchaseDocument doc = Purchase::load(dm.db(), h);
        doc.header.paid = doc.payable() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Purchase::PostResult r = Purchase::SaveRK(dm, doc, messages, QTime(18, 0, 0));
        if (r.status != Purchase::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

// A repair order as the repair form posts it (Repair::post): 20 part lines
// through the stock ledger and 5 labour lines with their mechanic and
// commission, the header, the balance, the receipt row, the cost of goods,
// the draft mark and the removal of the lines, rolled back.
void postRepair(benchmark::State& state, TDM& dm, std::size_t& next) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.AllowNegativeStock = true;
    ctx.StockShortWarn = false;
    ctx.MinPriceWarn = false;
    const QDate date(2025, 1, 2);
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        Transaction outer(dm.db()); // the posting joins it, and it rolls back
        Sql::exec(dm.db(),
                  QStringLiteral("insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) "
                                 "values('R-BENCH','基准工时',1,50,5)"));
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(dm.db(), date, QTime(18, 0, 0));
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.pickupDate = date;
        h.customerId = g_shop.customers[next % g_shop.customers.size()];
        h.customerName = QStringLiteral("客户");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张磊");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 1, Currency::fromUnits(10));
        for (int line = 0; line < 5; ++line)
            Sql::exec(dm.db(),
                      QStringLiteral("insert into T_Table(id,U_Name,P_ID,SL,DJ,ze,wx_zt,Personnel_Name) "
                                     "values(:v0,'admin','R-BENCH',1,50,50,1,'李娜')"),
                      {h.linesKey});
        Repair::RepairOrder order = Repair::load(dm.db(), h);
        order.header.received = order.total() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Repair::PostResult r = Repair::post(dm, order, messages, QTime(18, 0, 0));
        if (r.status != Repair::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

void registerPosting() {
    addCase("Posting/Repair20Parts5Labour_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        std::size_t next = 0;
        postRepair(state, dm, next);
    });
    addCase("Posting/Purchase20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-purchase"));
        std::size_t next = 0;
        postPurchase20(state, dm, next, false);
    });
    addCase("Posting/Purchase20Lines_Committed_OnACopy", [](benchmark::State& state) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(g_shop.file, copy)) {
            state.SkipWithError("cannot copy the shop");
            return;
        }
        TDM dm;
        dm.connectTo(copy, QStringLiteral("copy-purchase"));
        std::size_t next = 0;
        postPurchase20(state, dm, next, true);
    });
    addCase("Posting/Sale20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        std::size_t next = 0;
        postSale20(state, dm, next, false);
    });
    // Committed on a copy of the shop: on the write-ahead log, as every set
    // runs; on the rollback journal the sets ran on before (the same sale,
    // its pages written twice and synced at once); and on the log while
    // another program reads the business journal of all time in the order
    // of a title click (its read held from before the sale to after it): no
    // failure and no wait beyond the sale's own write.
    addCase("Posting/Sale20Lines_Committed_OnACopy", saleCommittedOnACopy, Journaling::WriteAheadLog);
    addCase("Posting/Sale20Lines_Committed_OnACopy/RollbackJournal", saleCommittedOnACopy,
            Journaling::RollbackJournal);
    addCase("Posting/Sale20Lines_Committed_OnACopy/WhileAnotherReadsTheJournal", saleCommittedOnACopy,
            Journaling::WriteAheadLogBesideAReader);
    addCase("Posting/20Lines_RolledBack", [](benchmark::State& state) {
        std::size_t next = 0;
        for (auto _ : state)
            post20(g_shop.db, next, false);
    });
    // Committed, with the journal and the sync to disk, on a copy of the shop.
    addCase("Posting/20Lines_Committed_OnACopy", [](benchmark::State& state) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(g_shop.file, copy)) {
            state.SkipWithError("cannot copy the shop");
            return;
        }
        const QString connection = QStringLiteral("bench-copy");
        {
            QSqlDatabase db = Sql::openFile(connection, copy);
            std::size_t next = 0;
            for (auto _ : state)
                post20(db, next, true);
        }
        Sql::closeConnection(connection);
    });
}

// ---- A long write: a warehouse renamed ----

// A copy of the shop whose second warehouse the rename cases rename, back
// and forth between two names, made once.
struct RenameCopy {
    QString file;
    QString id;
    QString name; // the warehouse's name now
    QString other;
    // The name it gets next, and takes it.
    QString next() {
        std::swap(name, other);
        return name;
    }
};

RenameCopy& renameCopy() {
    static RenameCopy copy;
    if (copy.file.isEmpty()) {
        const QString f = copyFolder() + QStringLiteral("/rename.mdb");
        if (!QFile::copy(g_shop.file, f)) throw DbError(QStringLiteral("cannot copy the shop"));
        copy.file = f;
        QSqlQuery q =
            Sql::exec(g_shop.db,
                      QStringLiteral("select id,W_Name from WareBasic where W_Name<>:v0 order by id limit 1"),
                      {QString::fromUtf8(SynthShop::MainWarehouse)});
        if (!Sql::next(q)) throw DbError(QStringLiteral("the shop has one warehouse"));
        copy.id = q.value(0).toString();
        copy.name = q.value(1).toString();
        copy.other = copy.name + QStringLiteral("甲");
    }
    return copy;
}

// "仓库设置" 修改 of the second warehouse (Warehouses::rename: the record,
// and every copy of its name in the books, about 250,000 movements among
// them, in one transaction), committed, on a copy of the shop.
void renameWarehouse(benchmark::State& state) {
    try {
        RenameCopy& copy = renameCopy();
        TDM dm;
        dm.connectTo(copy.file, QStringLiteral("bench-rename"));
        int rows = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const Warehouses::Warehouse current{copy.id, copy.name};
            rows = Sql::scalar(dm.db(), QStringLiteral("select count(*) from StockChange where W_Name=:v0"),
                               {copy.name})
                       .toInt();
            state.ResumeTiming();
            if (const auto refused = Warehouses::rename(dm, current, copy.next())) {
                state.SkipWithError(qPrintable(refused->text));
                break;
            }
        }
        state.counters["rows"] = rows;
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Its floor: the bare updates of the same rows in one transaction,
// committed: the record by its id, and each copy of the name by the
// column's own comparison (a whole table's scan in one pass: cheaper than
// the rows looked up one by one by their rowids, found beforehand, by a
// third).
void renameFloor(benchmark::State& state) {
    const QString connection = QStringLiteral("bench-rename-floor");
    try {
        RenameCopy& copy = renameCopy();
        const QSqlDatabase db = Sql::openFile(connection, copy.file);
        for (auto _ : state) {
            const QString id = copy.id;
            const QString from = copy.name;
            const QString to = copy.next();
            Transaction t(db);
            Sql::exec(db, QStringLiteral("update WareBasic set W_Name=:v0 where id=:v1"), {to, id});
            for (const OnFile::NameCopy& named : OnFile::copies(OnFileKind::Warehouse))
                Sql::exec(db,
                          QStringLiteral("update %1 set %2=:v0 where %2=:v1")
                              .arg(QLatin1String(named.table), QLatin1String(named.column)),
                          {to, from});
            t.commit();
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
    Sql::closeConnection(connection);
}

// A page of the sales lines of all time read while another copy of the
// program renames the warehouse (`meanwhile`; else the page alone): the list
// opened untimed, the other copy's rename started and held in its
// transaction once it has rewritten the movements (some 250,000 of them,
// far more than the page cache holds), then the next page read.
void pageWhileRenaming(benchmark::State& state, bool meanwhile) {
    const QString connection = QStringLiteral("bench-rename-list");
    try {
        RenameCopy& copy = renameCopy();
        const QSqlDatabase db = Sql::openFile(connection, copy.file);
        ListSetup lines = salesLinesOfAllTime();
        lines.db = [db] { return db; };
        SqlListModel m;
        configure(m, lines);
        bool failed = false;
        QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) {
            if (!failed) state.SkipWithError(qPrintable(text));
            failed = true;
        });
        for (auto _ : state) {
            state.PauseTiming();
            m.setStatement(lines.statement(), lines.listTotals(), lines.pageStatement());
            std::thread renamer;
            HeldRename held;
            QString refusal;
            if (meanwhile) {
                const Warehouses::Warehouse current{copy.id, copy.name};
                const QString to = copy.next();
                renamer = std::thread([&, current, to] {
                    try {
                        TDM other;
                        other.connectTo(copy.file, QStringLiteral("bench-renamer"));
                        held.holdOn(other.db());
                        if (const auto refused = Warehouses::rename(other, current, to))
                            refusal = refused->text;
                    } catch (const DbError& e) {
                        refusal = e.message();
                    }
                    held.release(); // also after a failure before the hold
                });
                held.awaitHolding();
            }
            const int before = m.rowsReadFromFirst();
            state.ResumeTiming();
            m.fetchMore();
            state.PauseTiming();
            if (m.rowsReadFromFirst() == before && !failed) {
                state.SkipWithError("the page could not be read");
                failed = true;
            }
            held.release();
            if (renamer.joinable()) renamer.join();
            if (!refusal.isEmpty()) state.SkipWithError(qPrintable(refusal));
            state.ResumeTiming();
            if (failed || !refusal.isEmpty()) break;
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
    Sql::closeConnection(connection);
}

void registerRename() {
    // A rename lasts seconds: two of each.
    addCase("Rename/Warehouse/Shop", renameWarehouse)->Unit(benchmark::kMillisecond)->Iterations(2);
    addCase("Rename/Warehouse/Shop/Floor", renameFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
    addCase("Rename/Warehouse/ListPageMeanwhile", pageWhileRenaming, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    addCase("Rename/Warehouse/ListPageMeanwhile/Floor", pageWhileRenaming, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

// ---- Receipts ----

// A customer's open documents as the receipt form reads them, and a receipt
// of 100.00 ticked over all of them, posted as the form posts it
// (PartnerSettlement::post) and rolled back.
void registerSettlement() {
    addCase("Lookup/OpenDocumentsOfCustomer", [](benchmark::State& state) {
        std::size_t i = 0;
        std::size_t rows = 0;
        for (auto _ : state) {
            const QString customer = g_shop.customers[i++ % g_shop.customers.size()];
            rows += PartnerSettlement::openDocuments(g_shop.db, PartnerSettlement::Side::Customer, customer)
                        .size();
        }
        state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    });
    addCase("Posting/Receipt_TickAll_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        dm.context().OperatorName = QStringLiteral("admin");
        ScriptedMessages messages;
        std::size_t i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            Transaction outer(dm.db()); // the posting joins it, and it rolls back
            PartnerSettlement::PaymentInput in;
            in.side = PartnerSettlement::Side::Customer;
            in.partnerId = g_shop.customers[i++ % g_shop.customers.size()];
            in.settlement = QStringLiteral("现金");
            in.handler = QStringLiteral("张磊");
            in.date = QDate(2025, 1, 2);
            messages.answer(true);
            state.ResumeTiming();

            PartnerSettlement::Allocation a(
                PartnerSettlement::openDocuments(dm.db(), PartnerSettlement::Side::Customer, in.partnerId));
            a.setCash(Currency::fromUnits(100));
            a.tickAll(true);
            const auto r = PartnerSettlement::post(dm, in, a, messages, QDateTime({2025, 1, 2}, {18, 0, 0}));
            if (r.status != PartnerSettlement::PostResult::Status::Posted) {
                state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
                break;
            }
        }
    });
}

// ---- Stock counts ----

// A 20-line count sheet of the main warehouse corrected into the stock
// (StockCount::correct): the lines staged as the picker leaves them, moved to
// the sheet, then the correction with its ledger rows, rolled back.
void registerCounts() {
    addCase("Count/Correct20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-count"));
        dm.context().OperatorName = QStringLiteral("admin");
        const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        std::size_t next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            Transaction outer(dm.db()); // the correction joins it, and it rolls back
            StockCount::Sheet sheet =
                StockCount::createEmpty(dm.db(), warehouse, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 0)))
                    .sheet;
            sheet.handler = QStringLiteral("张磊");
            const QString linesKey = dm.newLinesKey();
            for (int line = 0; line < 20; ++line)
                Sql::exec(dm.db(),
                          QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) "
                                         "values(:v0,:v1,:v2,8,'admin',0)"),
                          {linesKey, g_shop.parts[next++ % g_shop.parts.size()], line % 3});
            StockCount::addPickedLines(dm.db(), sheet, linesKey);
            ScriptedMessages messages;
            messages.answer(true);
            state.ResumeTiming();

            const StockCount::CorrectionResult r =
                StockCount::correct(dm, sheet, messages, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 1)));
            if (r.status != StockCount::CorrectionResult::Status::Corrected) {
                state.SkipWithError(qPrintable(QStringLiteral("not corrected: ") + r.error));
                break;
            }
        }
    });
    // A sheet of every part the main warehouse holds, rolled back.
    addCase("Count/SheetFromStock_RolledBack", [](benchmark::State& state) {
        StockCount::FromStock request;
        request.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        for (auto _ : state) {
            Transaction outer(g_shop.db);
            const StockCount::Created c = StockCount::createFromStock(
                g_shop.db, request, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 0)));
            benchmark::DoNotOptimize(c.lines);
        }
    });
}

// ---- Import ----

// A workbook of `rows` new parts under the import's own headers: every field,
// with a stock quantity and cost, prices and a few vehicle-model names.
bool writePartsWorkbook(const QString& path, int rows) {
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList& captions = PartImport::fieldCaptions();
    for (int c = 0; c < captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c].toUtf8().constData(), nullptr);
    const char* models[] = {"捷达", "桑塔纳", "宝来", "没有的车型"};
    for (int r = 1; r <= rows; ++r) {
        const auto row = lxw_row_t(r);
        worksheet_write_string(sheet, row, 0,
                               qPrintable(QStringLiteral("IMP%1").arg(r, 6, 10, QLatin1Char('0'))), nullptr);
        worksheet_write_string(sheet, row, 1, QStringLiteral("导入配件滤清器%1").arg(r).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(sheet, row, 2, "个", nullptr);
        worksheet_write_string(sheet, row, 3, models[r % 4], nullptr);
        worksheet_write_string(sheet, row, 4, "规格A", nullptr);
        worksheet_write_string(sheet, row, 5, "博世", nullptr);
        worksheet_write_string(sheet, row, 6, r % 2 ? "是" : "否", nullptr);
        for (int c = 7; c <= 14; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(c), 10.5 + c + r % 7, nullptr);
        worksheet_write_string(sheet, row, 15, "上海", nullptr);
        worksheet_write_string(sheet, row, 16, "备注", nullptr);
        worksheet_write_number(sheet, row, 17, r % 20, nullptr);
        worksheet_write_number(sheet, row, 18, 8.25, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

void registerImport() {
    constexpr int rows = 10000;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("parts.xlsx"));
    if (!writePartsWorkbook(path, rows)) {
        std::fprintf(stderr, "partshop_bench: cannot write %s\n", qPrintable(path));
        return;
    }
    // The floor: opening the workbook and reading every cell of it.
    addCase("Import/Parts10000_ReadSheet", [](benchmark::State& state) {
        for (auto _ : state) {
            const Workbook book = Workbook::open(path);
            for (int r = 1; r <= book.rowCount(); ++r)
                for (int c = 1; c <= book.columnCount(); ++c)
                    benchmark::DoNotOptimize(book.cell(r, c));
        }
    });
    // The whole import of the same sheet, with its opening stock, rolled back.
    addCase("Import/Parts10000_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-import"));
        dm.context().OperatorName = QStringLiteral("admin");
        for (auto _ : state) {
            Transaction outer(dm.db()); // the import's batches join it, and it rolls back
            const Workbook book = Workbook::open(path);
            SheetImport::Mapping mapping = PartImport::newMapping();
            mapping.setHeaders(book.headers(SheetImport::MaxHeaderColumns));
            const SheetImport::Outcome out =
                PartImport::run(dm, book, mapping, QString::fromUtf8(SynthShop::MainWarehouse));
            if (out.succeeded != rows) {
                state.SkipWithError(qPrintable(out.lines.value(0)));
                break;
            }
        }
    });
}

// ---- Sales analyses ----

// The merged sums of sales (kind `in`) and returns (kind `back`) per `key`
// over the period's lines, each line's amount rounded as its document
// rounds it, and computed once (the total is the sum of the two kinds' sums,
// which the statement computes once each): the aggregate a floor starts from.
QString mergedSums(const QString& key, int in, int back, const QString& inQty, const QString& inAmount,
                   const QString& backQty, const QString& backAmount) {
    const QString p = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
    return QStringLiteral(
               "select %1,sum(iif(Zt=%2,Sl,0)) as %4,round(sum(iif(Zt=%2,%8,0)),4) as %5,"
               "0-sum(iif(Zt=%3,Sl,0)) as %6,round(0-sum(iif(Zt=%3,%8,0)),4) as %7,sum(Sl) as zsl,"
               "round(sum(iif(Zt=%2,%8,0))+sum(iif(Zt=%3,%8,0)),4) as zje,round(sum(Cb*Sl),4) as cb,"
               "round(sum(iif(Zt=%2,%8,0))+sum(iif(Zt=%3,%8,0))-sum(Cb*Sl),4) as lr,"
               "sum(iif(Zt=%2,Dj*abs(Sl),0)) as injs,sum(iif(Zt=%2,abs(Sl),0)) as inabs "
               "from StockChange where Zt in (%2,%3) and Date_Time>=:v0 and Date_Time<:v1 group by %1")
        .arg(key)
        .arg(in)
        .arg(back)
        .arg(inQty, inAmount, backQty, backAmount, p);
}

// The period's lines of the kinds `in` and `back` summed per part and kind,
// each line's quantity (`qty`) and amount (`amount`, rounded as its document
// rounds it) computed once: the rows a summary by part or by class starts
// from (a part has at most two of them).
QString sumsPerPartAndKind(int in, int back, const QString& qty, const QString& amount) {
    return QStringLiteral("select P_ID,Zt,sum(%3) as sl,sum(%4) as je,sum(Cb*Sl) as cb,sum(Dj*abs(Sl)) as js,"
                          "sum(abs(Sl)) as abssl from StockChange where Zt in (%1,%2) and Date_Time>=:v0 and "
                          "Date_Time<:v1 group by P_ID,Zt")
        .arg(in)
        .arg(back)
        .arg(qty, amount);
}

// The sales summary ("销售汇总报表"), its four tabs on each preset, as each
// tab's list opens (a summary computed once per run, its footers), beside
// the sums per key computed first with the names joined after.
void registerSalesAnalyses() {
    const QStringList merged{QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"),
                             QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    const QStringList withProfit = merged + QStringList{QStringLiteral("cb"), QStringLiteral("lr")};
    const QStringList partSums{QStringLiteral("xssl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                               QStringLiteral("zje"),  QStringLiteral("cb"),   QStringLiteral("lr")};
    const std::pair<const char*, SalesAnalysis::SummaryTab> tabs[] = {
        {"Parts", SalesAnalysis::SummaryTab::Parts},
        {"Classes", SalesAnalysis::SummaryTab::Classes},
        {"Customers", SalesAnalysis::SummaryTab::Customers},
        {"Employees", SalesAnalysis::SummaryTab::Employees}};
    // Sums per part and kind first; the part's price is that of its sales,
    // else of its returns.
    const QString perKind = sumsPerPartAndKind(4, 5, QStringLiteral("Sl"),
                                               MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")));
    const QString partFloor =
        QStringLiteral(
            "select s.P_ID as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,pc.NoteName as splx,"
            "s.xssl,s.thsl,s.zsl,s.dj,s.zje,s.cb,s.lr from (select P_ID,sum(iif(Zt=4,sl,0)) as xssl,"
            "0-sum(iif(Zt=5,sl,0)) as thsl,sum(sl) as zsl,round(iif(sum(iif(Zt=4,abssl,0))>0,"
            "sum(iif(Zt=4,js,0))/sum(iif(Zt=4,abssl,0)),iif(sum(iif(Zt=5,abssl,0))=0,0,"
            "sum(iif(Zt=5,js,0))/sum(iif(Zt=5,abssl,0)))),4) as dj,round(sum(je),4) as zje,"
            "round(sum(cb),4) as cb,round(sum(je)-sum(cb),4) as lr from (") +
        perKind +
        QStringLiteral(") group by P_ID) s join PartBasic pb on pb.P_ID=s.P_ID join Part_Class pc on "
                       "pc.Child_Num=pb.P_Specifications");
    const QString classFloor =
        QStringLiteral(
            "select pc.Child_Num as lxid,pc.NoteName as splx,sum(iif(s.Zt=4,s.sl,0)) as xssl,"
            "round(sum(iif(s.Zt=4,s.je,0)),4) as xsje,0-sum(iif(s.Zt=5,s.sl,0)) as thsl,"
            "round(0-sum(iif(s.Zt=5,s.je,0)),4) as thje,sum(s.sl) as zsl,round(sum(s.je),4) as zje,"
            "round(sum(s.cb),4) as cb,round(sum(s.je)-sum(s.cb),4) as lr from (") +
        perKind +
        QStringLiteral(") s join PartBasic pb on pb.P_ID=s.P_ID join Part_Class pc on "
                       "pc.Child_Num=pb.P_Specifications group by pc.Child_Num");
    const QString customerFloor =
        mergedSums(QStringLiteral("DW_ID"), 4, 5, QStringLiteral("xssl"), QStringLiteral("xsje"),
                   QStringLiteral("thsl"), QStringLiteral("thje"))
            .replace(QStringLiteral("select DW_ID,"),
                     QStringLiteral("select DW_ID as khid,min(DW_Name) as khmc,"));
    const QString employeeFloor =
        mergedSums(QStringLiteral("coalesce(Personnel_Name,'')"), 4, 5, QStringLiteral("xssl"),
                   QStringLiteral("xsje"), QStringLiteral("thsl"), QStringLiteral("thje"));
    const QString floors[] = {partFloor, classFloor, customerFloor, employeeFloor};
    for (int t = 0; t < 4; ++t) {
        const auto& [tabName, tab] = tabs[t];
        const QStringList sums = t == 0 ? partSums : t == 1 ? merged : withProfit;
        for (const Preset& p : kPresets) {
            SalesAnalysis::Filters f;
            f.first = p.first;
            f.last = p.last;
            const std::string name = std::string("SalesSummary/") + tabName + "/" + p.name;
            ListSetup list{[tab, f] { return SalesAnalysis::summary(tab, f); }, {}, sums, true};
            // The summary by part as its window sets it up: its amount summed
            // in cents, its cost and profit at the four decimals they keep.
            if (t == 0) list.decimals = {{QStringLiteral("zje"), 2}};
            addList(name, list);
            addSummaryFloor(name, {floors[t] + QStringLiteral(" order by zje desc"), range(p).params}, list);
            if (t == 0 && std::string(p.name) == "All") {
                const Statement floor{floors[t] + QStringLiteral(" order by zje desc"), range(p).params};
                addWindow("Window/SalesSummary/Parts/All", BenchWindows::salesSummaryByPart(p.first, p.last),
                          summaryFloor(floor, list));
                // From a fresh start the preset 所有 is chosen as the operator
                // chooses it: up to the machine's today.
                const QueryFrame::Days everything =
                    QueryFrame::presetDays(QueryFrame::DatePreset::All, QDate::currentDate());
                const Period::Range days = Period::days(everything.first, everything.last);
                addFreshStart("Window/SalesSummary/Parts/All/FreshStart",
                              {floor.sql, {days.from, days.until}});
            }
        }
    }
    {
        SalesAnalysis::Filters f;
        f.first = QDate(2024, 1, 1);
        f.last = kToday;
        const QString part = g_shop.busiestPart;
        addList("SalesSummary/LinesOfThePartWithMostSales/Year",
                {[f, part] { return SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Parts, part, f); },
                 {},
                 {QStringLiteral("Sl"), QStringLiteral("zje")}});
    }

    // The customer tracking, ranking and slow movers, as their lists open.
    const QStringList owed{QStringLiteral("xsje"), QStringLiteral("qkje")};
    SalesAnalysis::Tracking notSince;
    notSince.today = kToday.addDays(1);
    notSince.days = 30;
    addList("CustomerTracking/NotFor30Days",
            {[notSince] { return SalesAnalysis::customerTracking(notSince); }, {}, owed, true});
    SalesAnalysis::Tracking debt = notSince;
    debt.mode = SalesAnalysis::Tracking::Mode::Debt;
    debt.compare = SalesAnalysis::Compare::Greater;
    addList("CustomerTracking/DebtAbove0",
            {[debt] { return SalesAnalysis::customerTracking(debt); }, {}, owed, true});
    for (const Preset& p : kPresets) {
        SalesAnalysis::RankingFilters r;
        r.first = p.first;
        r.last = p.last;
        const ListSetup ranking{[r] { return SalesAnalysis::customerRanking(r); }, {}, merged, true};
        addList(std::string("CustomerRanking/Customers/") + p.name, ranking);
        // The sums per customer of the period's lines but those of the
        // counter's walk-in sales ("LS…"), in the list's order.
        addSummaryFloor(std::string("CustomerRanking/Customers/") + p.name,
                        {QString(customerFloor)
                                 .replace(QStringLiteral("from StockChange where "),
                                          QStringLiteral("from StockChange where id not like 'LS%' and ")) +
                             QStringLiteral(" order by zje desc"),
                         range(p).params},
                        ranking);
        addList(std::string("CustomerRanking/Types/") + p.name,
                {[r] { return SalesAnalysis::typeRanking(r); }, {}, merged, true});
    }
    const QStringList quantities{QStringLiteral("jhsl"), QStringLiteral("xssl"), QStringLiteral("kcsl")};
    addList("SlowMovers/All",
            {[] { return SalesAnalysis::slowMovers(QString(), QString()); }, {}, quantities, true});
}

// ---- Purchase analyses ----

// The purchase summary ("采购汇总") by part, class and supplier on each
// preset, beside the sums per key computed first with the names joined
// after; the supplier's sales and the month pivot as they open.
void registerPurchaseAnalyses() {
    namespace PA = PurchaseAnalysis;
    const QStringList partSums{QStringLiteral("jhsl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                               QStringLiteral("zje")};
    const QStringList merged{QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"),
                             QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    // Purchases are kind 2, returns kind 3; returned quantities are shown as
    // magnitudes. Each line's amount is computed once: the total is the sum
    // of the purchases' and the returns' sums.
    const QString p = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
    const auto perKey = [p](const QString& key) {
        return QStringLiteral(
                   "select %1,sum(iif(Zt=2,Sl,0)) as jhsl,round(sum(iif(Zt=2,%2,0)),4) as jhje,"
                   "0-sum(iif(Zt=3,Sl,0)) as thsl,round(0-sum(iif(Zt=3,%2,0)),4) as thje,sum(Sl) as zsl,"
                   "round(sum(iif(Zt=2,%2,0))+sum(iif(Zt=3,%2,0)),4) as zje,sum(iif(Zt=2,Dj*abs(Sl),0)) "
                   "as "
                   "injs,"
                   "sum(iif(Zt=2,abs(Sl),0)) as inabs from StockChange where Zt in (2,3) and "
                   "Date_Time>=:v0 and Date_Time<:v1 group by %1")
            .arg(key, p);
    };
    // Sums per part and kind first (quantities and amounts as magnitudes);
    // the part's price is that of its purchases, else of its returns.
    const QString perKind = sumsPerPartAndKind(
        2, 3, QStringLiteral("abs(Sl)"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)")));
    const QString partFloor =
        QStringLiteral(
            "select s.P_ID as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,pc.NoteName as splx,"
            "s.jhsl,s.thsl,s.zsl,s.dj,s.zje from (select P_ID,sum(iif(Zt=2,sl,0)) as jhsl,"
            "sum(iif(Zt=3,sl,0)) as thsl,sum(iif(Zt=3,-sl,sl)) as zsl,iif(sum(iif(Zt=2,abssl,0))<>0,"
            "sum(iif(Zt=2,js,0))/sum(iif(Zt=2,abssl,0)),iif(sum(iif(Zt=3,abssl,0))<>0,"
            "sum(iif(Zt=3,js,0))/sum(iif(Zt=3,abssl,0)),0)) as dj,sum(iif(Zt=3,-je,je)) as zje from (") +
        perKind +
        QStringLiteral(") group by P_ID) s join PartBasic pb on pb.P_ID=s.P_ID join Part_Class pc on "
                       "pc.Child_Num=pb.P_Specifications");
    const QString classFloor =
        QStringLiteral("select pc.Child_Num as lxid,pc.NoteName as splx,sum(iif(s.Zt=2,s.sl,0)) as jhsl,"
                       "sum(iif(s.Zt=2,s.je,0)) as jhje,sum(iif(s.Zt=3,s.sl,0)) as "
                       "thsl,sum(iif(s.Zt=3,s.je,0)) as thje,"
                       "sum(iif(s.Zt=3,-s.sl,s.sl)) as zsl,sum(iif(s.Zt=3,-s.je,s.je)) as zje from (") +
        perKind +
        QStringLiteral(") s join PartBasic pb on pb.P_ID=s.P_ID join Part_Class pc on "
                       "pc.Child_Num=pb.P_Specifications group by pc.Child_Num");
    const QString supplierFloor =
        perKey(QStringLiteral("DW_ID"))
            .replace(QStringLiteral("select DW_ID,"),
                     QStringLiteral("select DW_ID as ghsid,min(DW_Name) as ghsmc,"));
    struct View {
        const char* name;
        Statement (*statement)(const PA::SummaryFilters&);
        QString floor;
        QStringList sums;
    };
    const View views[] = {{"ByPart", PA::byPart, partFloor, partSums},
                          {"ByClass", PA::byClass, classFloor, merged},
                          {"BySupplier", PA::bySupplier, supplierFloor, merged}};
    for (const View& v : views)
        for (const Preset& pr : kPresets) {
            PA::SummaryFilters f;
            f.first = pr.first;
            f.last = pr.last;
            const std::string name = std::string("PurchaseSummary/") + v.name + "/" + pr.name;
            const auto statement = v.statement;
            const ListSetup list{[statement, f] { return statement(f); }, {}, v.sums, true};
            addList(name, list);
            addSummaryFloor(name, {v.floor + QStringLiteral(" order by zje desc"), range(pr).params}, list);
        }
    for (const Preset& pr : kPresets) {
        const PA::SupplierSalesFilters f{pr.first, pr.last, {}, {}};
        addList(std::string("PurchaseAnalysis/SupplierSales/") + pr.name,
                {[f] { return PA::supplierSales(f); },
                 {},
                 {QStringLiteral("jhsl"), QStringLiteral("xssl"), QStringLiteral("kcsl")},
                 true});
        const PA::EventFilters e{pr.first, pr.last, {}, 0};
        addList(std::string("PurchaseAnalysis/SupplierEvents/") + pr.name,
                {[e] { return PA::supplierEvents(e); }, {}, {}});
    }
    PA::MonthFilters year;
    year.year = 2024;
    addList("PurchaseAnalysis/MonthPivot/Year",
            {[year] { return PA::monthly(year); }, {}, {QStringLiteral("zsl")}, true});
    addCase("PurchaseAnalysis/PriceTrend/BusiestPart/All", [](benchmark::State& state) {
        const QString part =
            Sql::scalar(g_shop.db, QStringLiteral("select P_ID from StockChange where Zt=2 group by P_ID "
                                                  "order by count(*) desc limit 1"))
                .toString();
        int points = 0;
        for (auto _ : state)
            points = PA::priceTrend(g_shop.db, {QDate(2000, 1, 1), kToday, {}, {}}, part).values.size();
        state.counters["points"] = points;
    })->Unit(benchmark::kMillisecond);
}

// ---- The sales reports ----

void registerSalesReports() {
    const QStringList sold{QStringLiteral("xssl")};
    for (const Preset& p : kPresets) {
        const std::string tail = std::string("/") + p.name;
        const ListSetup staff{[p] {
                                  return SalesReports::staffSummary({p.first, p.last, {}, {}});
                              },
                              {},
                              {},
                              true};
        addList("SalesReports/StaffSummary" + tail, staff);
        // The sums per employee of the period's lines, in the list's order.
        addSummaryFloor(
            "SalesReports/StaffSummary" + tail,
            {mergedSums(QStringLiteral("coalesce(Personnel_Name,'')"), 4, 5, QStringLiteral("xssl"),
                        QStringLiteral("xsje"), QStringLiteral("thsl"), QStringLiteral("thje")) +
                 QStringLiteral(" order by zje desc"),
             range(p).params},
            staff);
        addList("SalesReports/CustomerEvents" + tail,
                {[p] { return SalesReports::customerEvents(p.first, p.last, 0, {}); }, {}, {}});
        const ListSetup daily{
            [p] { return SalesReports::salesReport(SalesReports::Span::Day, p.first, p.last, {}); },
            {},
            sold,
            true};
        addList("SalesReports/DailyReport" + tail, daily);
        // What the report shows: every day of the period (the empty ones
        // too), the day sums of the period's sales lines and of its sales
        // documents, each table read once.
        const QString amount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
        const Period::Range r = Period::days(p.first, p.last);
        addFloor(
            "SalesReports/DailyReport" + tail,
            {{{QStringLiteral("with recursive d(rq) as (select :v0 union all select date(rq,'+1 day') "
                              "from d where rq<:v1) select rq from d"),
               {p.first.toString(Qt::ISODate), p.last.toString(Qt::ISODate)}},
              {QStringLiteral("select substr(Date_Time,1,10) as rq,sum(Sl) as xssl,sum(%1) as xsje,"
                              "sum(Cb*Sl) as xscb from StockChange where (Zt=4 or Zt=5) and "
                              "Date_Time>=:v0 and Date_Time<:v1 group by 1")
                   .arg(amount),
               {r.from, r.until}},
              {QStringLiteral("select substr(Date_Time,1,10) as rq,sum(YS_je),sum(SS_je),sum(YH_je),"
                              "sum(coalesce(YS_je,0)-coalesce(SS_je,0)-coalesce(YH_je,0)) from PJ_CK "
                              "where (dj_zt=1 or dj_zt=2) and Date_Time>=:v0 and Date_Time<:v1 group by 1"),
               {r.from, r.until}}},
             {},
             daily});
    }
    const ListSetup tracking{[] { return SalesReports::partSalesTracking(30); }, {}, {}, true};
    addList("SalesReports/PartSalesTracking/30Days", tracking);
    // The last purchase per part and supplier in one pass over the lines
    // (along the index of part codes); per part bought, its last sale (its
    // lines walked back from the newest along its index) and its stock; the
    // parts named; in the list's order, read once.
    addSummaryFloor(
        "SalesReports/PartSalesTracking/30Days",
        {QStringLiteral(
             "with b as (select P_ID,DW_Name,max(Date_Time) as jhrq from StockChange where "
             "Zt=:v0 "
             "group by P_ID,DW_Name),p as materialized (select k.P_ID as P_ID,(select x.Date_Time from "
             "StockChange x where x.P_ID=k.P_ID and x.Zt=:v1 order by x.Date_Time desc limit 1) as xsrq,"
             "(select sum(st.Part_SL) from Stock st where st.P_ID=k.P_ID) as kcsl from (select P_ID from "
             "StockChange where Zt=:v0 group by P_ID) k) select "
             "b.P_ID,pb.P_Name,pb.P_Unit,pb.P_Type,p.kcsl,b.jhrq,coalesce(p.xsrq,''),"
             "b.DW_Name,pb.P_BZ from b join p on p.P_ID=b.P_ID join PartBasic pb on pb.P_ID=b.P_ID where "
             "p.kcsl is not null and (p.xsrq is null or p.xsrq>datetime(b.jhrq,'+30 days')) order by "
             "b.P_ID,b.DW_Name"),
         {int(smkPurchase), int(smkSale)}},
        tracking);
    SalesReports::MonthlyFilters year;
    year.year = 2024;
    addList("SalesReports/MonthlyPartSales/Year",
            {[year] { return SalesReports::monthlyPartSales(year); }, {}, {}, true});
}

// ---- The sales ranking, the partner accounts and the reminders ----

// A keyed list's floor: the count and the footer sums of its rows in one
// pass (`sums`: the sums' expressions over `from`, a from and where clause),
// and its first page in its order (`page`, written plainly).
Floor keyedFloor(const QString& sums, const QString& from, const QVariantList& params, const QString& page) {
    return {{{QStringLiteral("select count(*),") + sums + QLatin1Char(' ') + from, params}},
            {page + QStringLiteral(" limit %1").arg(kFirstRows), params}};
}

// 配件销售排行 by part, and the four views of 收款账务 and 付款账务, on each
// preset, as the screens open them, each beside its floor; the reminders'
// customers as they open and a page deep in them, each beside its floor,
// and the open documents by their repayment dates.
void registerAccounts() {
    const QString amount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
    const QString lineAmount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
    for (const Preset& p : kPresets) {
        const std::string tail = std::string("/") + p.name;
        const QVariantList period = range(p).params;

        SalesRanking::Filters r;
        r.first = p.first;
        r.last = p.last;
        const ListShape summary = SalesRanking::summaryShape();
        const ListSetup ranking{
            [r] { return SalesRanking::parts(r); },
            summary.key,
            {QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("xscb"), QStringLiteral("lr")},
            summary.summary};
        addList("SalesRanking/Parts" + tail, ranking);
        // The sums per part of the period's sales and returns, the part and
        // its model joined after, in the list's order.
        addSummaryFloor(
            "SalesRanking/Parts" + tail,
            {QStringLiteral(
                 "select g.P_ID,pb.P_Name,pb.P_Unit,pb.P_Type,pc.NoteName,g.xssl,g.xsje,g.xscb,"
                 "g.xsje-g.xscb,iif(round(g.xsje,4)=0,0,(g.xsje-g.xscb)*100.0/g.xsje) from "
                 "(select P_ID,sum(Sl) as xssl,sum(%1) as xsje,sum(Sl*Cb) as xscb from StockChange "
                 "where (Zt=4 or Zt=5) and Date_Time>=:v0 and Date_Time<:v1 group by P_ID) g join "
                 "PartBasic pb on pb.P_ID=g.P_ID join Part_Class pc on "
                 "pc.Child_Num=pb.P_Specifications order by g.P_ID")
                 .arg(amount),
             period},
            ranking);

        // 收款账务: the customers' sums, every document, the documents of
        // money, the sold lines (应收款对账).
        Receivables::Filters rf;
        rf.first = p.first;
        rf.last = p.last;
        const ListSetup customerTotals{
            [rf] { return Receivables::customerTotals(rf); },
            {},
            {QStringLiteral("YS"), QStringLiteral("SS"), QStringLiteral("YH"), QStringLiteral("qk")},
            true};
        addList("Receivables/Totals" + tail, inCents(customerTotals, customerTotals.sums));
        addSummaryFloor(
            "Receivables/Totals" + tail,
            {QStringLiteral(
                 "select C_id,C_Name,sum(YS_je),sum(SS_je),sum(YH_je),ifnull(sum(YS_je),0)-"
                 "ifnull(sum(SS_je),0)-ifnull(sum(YH_je),0) from PJ_CK where Date_Time>=:v0 and "
                 "Date_Time<:v1 and +C_id in (select C_ID from CustomerBasic) group by C_id,C_Name"),
             period},
            customerTotals);
        const ListShape documents = Receivables::documentsShape();
        ListSetup ledger = shapedList([rf] { return Receivables::ledger(rf); }, documents,
                                      {QStringLiteral("YS_je"), QStringLiteral("SS_je"),
                                       QStringLiteral("YH_je"), QStringLiteral("qk")});
        ledger.totals = [rf] { return ListTotals(Receivables::ledgerTotals(rf)); };
        addList("Receivables/Ledger" + tail, inCents(ledger, ledger.sums));
        const QString customerHeaders = QStringLiteral("from PJ_CK where Date_Time>=:v0 and Date_Time<:v1 "
                                                       "and +C_id in (select C_ID from CustomerBasic)");
        addFloor(
            "Receivables/Ledger" + tail,
            keyedFloor(inCentsSums({QStringLiteral("YS_je"), QStringLiteral("SS_je"), QStringLiteral("YH_je"),
                                    QStringLiteral("ifnull(YS_je,0)-ifnull(SS_je,0)-ifnull(YH_je,0)")}),
                       customerHeaders + QStringLiteral(" and ifnull(dj_zt,0)<>0"), period,
                       QStringLiteral("select * ") + customerHeaders +
                           QStringLiteral(" and ifnull(dj_zt,0)<>0 order by Date_Time desc,id")));
        ListSetup receipts = shapedList([rf] { return Receivables::receipts(rf); }, documents,
                                        {QStringLiteral("SS"), QStringLiteral("YH")});
        receipts.totals = [rf] { return ListTotals(Receivables::receiptsTotals(rf)); };
        addList("Receivables/Receipts" + tail, inCents(receipts, receipts.sums));
        addFloor("Receivables/Receipts" + tail,
                 keyedFloor(inCentsSums({QStringLiteral("SS"), QStringLiteral("YH")}), customerHeaders,
                            period,
                            QStringLiteral("select * ") + customerHeaders +
                                QStringLiteral(" order by Date_Time desc,id")));
        const ListShape lines = Receivables::linesShape();
        ListSetup sold = shapedList([rf] { return Receivables::reconciliation(rf); }, lines,
                                    {QStringLiteral("sl"), QStringLiteral("zje")});
        sold.totals = [rf] { return ListTotals(Receivables::reconciliationTotals(rf)); };
        sold.page = [rf] { return ListPages::ofPlaces(Receivables::reconciliationPlaces(rf)); };
        addList("Receivables/Reconciliation" + tail, inCents(sold, {QStringLiteral("zje")}));
        const QString soldLines = QStringLiteral(
            "from StockChange sc where (sc.Zt=4 or sc.Zt=5) and sc.Date_Time>=:v0 and sc.Date_Time<:v1 "
            "and "
            "+sc.DW_ID in (select C_ID from CustomerBasic) and +sc.P_ID in (select P_ID from PartBasic)");
        const Floor soldFloor =
            keyedFloor(QStringLiteral("sum(sc.Sl),") + inCentsSums({lineAmount}), soldLines, period,
                       QStringLiteral("select sc.*,pb.P_Name,pb.P_Unit from StockChange sc join PartBasic "
                                      "pb on pb.P_ID=sc.P_ID where (sc.Zt=4 or sc.Zt=5) and "
                                      "sc.Date_Time>=:v0 and sc.Date_Time<:v1 and +sc.DW_ID in (select "
                                      "C_ID from CustomerBasic) order by sc.Date_Time desc,sc.Auto_ID"));
        addFloor("Receivables/Reconciliation" + tail, soldFloor);
        const QStringList lineOrder{QStringLiteral("Date_Time desc"), QStringLiteral("Auto_ID")};
        if (std::string(p.name) == "All") {
            addDepth("Receivables/Reconciliation" + tail, inCents(sold, {QStringLiteral("zje")}),
                     QStringLiteral("Auto_ID"), lineOrder, soldFloor);
            addDescendingClick("Receivables/Reconciliation" + tail, inCents(sold, {QStringLiteral("zje")}),
                               QStringLiteral("id"));
        }

        // 付款账务, alike.
        Payables::Filters pf;
        pf.first = p.first;
        pf.last = p.last;
        const ListSetup supplierTotals{
            [pf] { return Payables::supplierTotals(pf); },
            {},
            {QStringLiteral("YF"), QStringLiteral("SF"), QStringLiteral("YH"), QStringLiteral("qk")},
            true};
        addList("Payables/Totals" + tail, inCents(supplierTotals, supplierTotals.sums));
        addSummaryFloor(
            "Payables/Totals" + tail,
            {QStringLiteral(
                 "select Provide_id,Provide_Name,sum(YF_je),sum(SF_je),sum(YH_je),ifnull(sum(YF_je),"
                 "0)-ifnull(sum(SF_je),0)-ifnull(sum(YH_je),0) from PJ_RK where Date_Time>=:v0 and "
                 "Date_Time<:v1 and Provide_Name<>'' group by Provide_id,Provide_Name"),
             period},
            supplierTotals);
        const QString supplierHeaders = QStringLiteral("from PJ_RK where Date_Time>=:v0 and Date_Time<:v1");
        ListSetup purchases = shapedList([pf] { return Payables::ledger(pf); }, documents,
                                         {QStringLiteral("YF_je"), QStringLiteral("SF_je"),
                                          QStringLiteral("YH_je"), QStringLiteral("qk")});
        purchases.totals = [pf] { return ListTotals(Payables::ledgerTotals(pf)); };
        addList("Payables/Ledger" + tail, inCents(purchases, purchases.sums));
        addFloor(
            "Payables/Ledger" + tail,
            keyedFloor(inCentsSums({QStringLiteral("YF_je"), QStringLiteral("SF_je"), QStringLiteral("YH_je"),
                                    QStringLiteral("ifnull(YF_je,0)-ifnull(SF_je,0)-ifnull(YH_je,0)")}),
                       supplierHeaders, period,
                       QStringLiteral("select * ") + supplierHeaders +
                           QStringLiteral(" order by Date_Time desc,id")));
        ListSetup payments = shapedList([pf] { return Payables::payments(pf); }, documents,
                                        {QStringLiteral("SF"), QStringLiteral("YH")});
        payments.totals = [pf] { return ListTotals(Payables::paymentsTotals(pf)); };
        addList("Payables/Payments" + tail, inCents(payments, payments.sums));
        const QString paid = supplierHeaders + QStringLiteral(" and (ifnull(SF,0)<>0 or ifnull(YH,0)<>0)");
        addFloor(
            "Payables/Payments" + tail,
            keyedFloor(inCentsSums({QStringLiteral("SF"), QStringLiteral("YH")}), paid, period,
                       QStringLiteral("select * ") + paid + QStringLiteral(" order by Date_Time desc,id")));
        ListSetup bought = shapedList([pf] { return Payables::reconciliation(pf); }, lines,
                                      {QStringLiteral("sl"), QStringLiteral("zje")});
        bought.totals = [pf] { return ListTotals(Payables::reconciliationTotals(pf)); };
        bought.page = [pf] { return ListPages::ofPlaces(Payables::reconciliationPlaces(pf)); };
        addList("Payables/Reconciliation" + tail, inCents(bought, {QStringLiteral("zje")}));
        const QString boughtLines =
            QStringLiteral("from StockChange sc where (sc.Zt=2 or sc.Zt=3) and sc.Date_Time>=:v0 and "
                           "sc.Date_Time<:v1 and +sc.P_ID in (select P_ID from PartBasic)");
        const Floor boughtFloor =
            keyedFloor(QStringLiteral("sum(sc.Sl),") + inCentsSums({lineAmount}), boughtLines, period,
                       QStringLiteral("select sc.*,pb.P_Name,pb.P_Unit from StockChange sc join PartBasic "
                                      "pb on pb.P_ID=sc.P_ID where (sc.Zt=2 or sc.Zt=3) and "
                                      "sc.Date_Time>=:v0 and sc.Date_Time<:v1 order by sc.Date_Time "
                                      "desc,sc.Auto_ID"));
        addFloor("Payables/Reconciliation" + tail, boughtFloor);
        if (std::string(p.name) == "All") {
            addDepth("Payables/Reconciliation" + tail, inCents(bought, {QStringLiteral("zje")}),
                     QStringLiteral("Auto_ID"), lineOrder, boughtFloor);
            addDescendingClick("Payables/Reconciliation" + tail, inCents(bought, {QStringLiteral("zje")}),
                               QStringLiteral("id"));
        }
    }

    // 客户销售提醒 over every customer: the customers in use counted, and the
    // first page of them by code with each one's last document and spending
    // read along the index of its documents.
    const ListSetup customers =
        shapedList([] { return Reminders::customers(std::nullopt, std::nullopt, kToday); },
                   Reminders::customersShape(), {});
    addList("Reminders/Customers/All", customers);
    const QString customerPage =
        QStringLiteral("select c.C_ID,c.C_Name,c.C_Linkman,c.C_Tel,c.C_Address,c.C_BZ,t.rq,t.zje from "
                       "(select * from CustomerBasic where C_Stop=0 and C_ID>:v0 order by C_ID limit %1) c "
                       "left join (select C_id,max(Date_Time) as rq,round(sum(YS_je-YH_je),4) as zje from "
                       "PJ_CK where C_id in (select C_ID from CustomerBasic where C_Stop=0 and C_ID>:v0 "
                       "order by C_ID limit %1) group by C_id) t on t.C_id=c.C_ID order by c.C_ID")
            .arg(kFirstRows);
    addFloor("Reminders/Customers/All",
             {{{QStringLiteral("select count(*) from CustomerBasic where C_Stop=0"), {}}},
              {customerPage, {QStringLiteral("")}}});
    addDeepPage("Reminders/Customers/All", customers, {}, Qt::AscendingOrder);
    // A page of customers from the middle of the list: the same work as any
    // other page.
    const QString middle =
        Sql::scalar(g_shop.db, QStringLiteral("select C_ID from CustomerBasic where C_Stop=0 order by C_ID "
                                              "limit 1 offset (select count(*)/2 from CustomerBasic where "
                                              "C_Stop=0)"))
            .toString();
    addFloor("Reminders/Customers/All/DeepPage", {{}, {customerPage, {middle}}});
    const ListSetup repayments =
        shapedList([] { return Reminders::repayments(Reminders::Due::All, 0, kToday); },
                   Reminders::repaymentsShape(), {QStringLiteral("qk")});
    addList("Reminders/Repayments/All", repayments);
}

// ---- The profit statement and the business report ----

// The profit statement ("经营情况表") as it opens: every line's all-time
// amount, then the current month's. Its floor: one pass of sums over each
// table it reads, all time and the month.
void registerLedgerReports() {
    const Period::Range month = Period::month(kToday.year(), kToday.month());
    addCase("ProfitStatement/Open", [month](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(ProfitStatement::amounts(g_shop.db));
            benchmark::DoNotOptimize(ProfitStatement::amounts(g_shop.db, month));
        }
    })->Unit(benchmark::kMillisecond);
    const QString amount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"));
    const auto sums = [amount](const QString& column, const QVariantList& params) {
        const QString where =
            column.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("%1>=:v0 and %1<:v1").arg(column);
        const QString records =
            column.isEmpty() ? where : QString(where).replace(column, QStringLiteral("rq"));
        return std::vector<Statement>{
            {QStringLiteral(
                 "select sum(coalesce(YS_je,0)-coalesce(YH_je,0)),sum(XS_CB) from PJ_CK where dj_zt<>3 "
                 "and ") +
                 where,
             params},
            {QStringLiteral("select Zt,sum(%1),sum((Dj-coalesce(Cb,0))*abs(Sl)) from StockChange where Zt in "
                            "(3,9,10) and %2 group by Zt")
                 .arg(amount, where),
             params},
            {QStringLiteral("select sum((Y_CB-H_CB)*SL) from CB_Change where Y_CB<>H_CB and ") + where,
             params},
            {QStringLiteral("select zt,sum(je) from Fy_Sr_jl where zt in (0,1) and %1 group by zt")
                 .arg(records),
             params}};
    };
    Floor profit;
    for (const Statement& s : sums(QString(), {}))
        profit.whole.push_back(s);
    for (const Statement& s : sums(QStringLiteral("Date_Time"), {month.from, month.until}))
        profit.whole.push_back(s);
    addFloor("ProfitStatement/Open", profit);

    // The business report ("营业报表"): the day list of the day it opens on,
    // of a month, and the month list of a year and of every year.
    QStringList reportSums;
    for (const char* f : {"rk_je", "ck_je", "xs_je", "xs_cb", "qk_je", "lr_je"})
        reportSums << QString::fromLatin1(f);
    struct Report {
        const char* name;
        BusinessReport::Span span;
        QDate from, to;
    };
    const Report reports[] = {{"Days/Today", BusinessReport::Span::Day, kToday, kToday},
                              {"Days/Month", BusinessReport::Span::Day, QDate(2024, 12, 1), kToday},
                              {"Months/Year", BusinessReport::Span::Month, QDate(2024, 1, 1), kToday},
                              {"Months/All", BusinessReport::Span::Month, QDate(2022, 1, 1), kToday}};
    const QString signedAmount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
    for (const Report& r : reports) {
        const std::string name = std::string("BusinessReport/") + r.name;
        const BusinessReport::Span span = r.span;
        const Period::Range range = BusinessReport::range(span, r.from, r.to);
        // As the screen has it: summed once per run, in the order of the day or month.
        addList(name, {[span, range] { return BusinessReport::statement(span, range, QString()); },
                       QStringLiteral("rq"), reportSums, true});
        // The movements' sums and the headers' sums per day or month, each
        // table read once.
        const int width = span == BusinessReport::Span::Day ? 10 : 7;
        addFloor(
            name,
            {{{QStringLiteral("select substr(Date_Time,1,%1),sum(case when Zt in (1,2,3,8,10) then %2 end),"
                              "sum(case when Zt in (4,7,9) then %3 when Zt=5 then %2 end),sum(case when Zt=9 "
                              "then %2 end),sum(case when Zt=10 then %2 end) from StockChange where "
                              "coalesce(wx_zt,0)<>1 and Date_Time>=:v0 and Date_Time<:v1 group by 1")
                   .arg(width)
                   .arg(signedAmount, amount),
               {range.from, range.until}},
              {QStringLiteral(
                   "select substr(Date_Time,1,%1),sum(YS_je),sum(XS_CB),sum(YH_je),sum(SS_je) from "
                   "PJ_CK where dj_zt<>3 and Date_Time>=:v0 and Date_Time<:v1 group by 1")
                   .arg(width),
               {range.from, range.until}}},
             {}});
    }
}

// ---- Repair queries ----

// The repair shop's lists on a copy of the shop with repair work added
// (SynthShop::addRepairWork; the shared shop has none), made before the
// first case runs and kept beside the shop ("repair-" + its file name); the
// cases read a copy of it.
QSqlDatabase repairShop(const SynthShop::Scale& scale, std::uint32_t seed) {
    static QSqlDatabase db;
    if (db.isOpen()) return db;
    const QFileInfo shop(g_shop.kept);
    const QString file = shop.dir().filePath(QStringLiteral("repair-") + shop.fileName());
    if (!QFileInfo::exists(file)) {
        const QString part = file + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(g_shop.file, part)) throw DbError(QStringLiteral("cannot copy the shop"));
        QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase w = Sql::openFile(QStringLiteral("bench-repair-work"), part);
            upgradeAtLogin(w);
            SynthShop::addRepairWork(w, scale, seed);
        }
        Sql::closeConnection(QStringLiteral("bench-repair-work"));
        if (!QFile::rename(part, file)) throw DbError(QStringLiteral("cannot keep ") + file);
    }
    const QString copy = copyFolder() + QStringLiteral("/repair.mdb");
    if (!QFile::copy(file, copy)) throw DbError(QStringLiteral("cannot copy ") + file);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db = Sql::openFile(QStringLiteral("bench-repair"), copy);
    upgradeAtLogin(db);
    return db;
}

void registerRepairQueries(const SynthShop::Scale& scale, std::uint32_t seed) {
    // Each list as it opens, on the repair shop.
    const auto both = [scale, seed](const char* name, const Statement& s, bool materialised = false) {
        ListSetup setup{[s] { return s; }, {}, {}, materialised};
        setup.db = [scale, seed] { return repairShop(scale, seed); };
        addList(name, setup);
    };
    const QDate monthFirst(2024, 12, 1), yearFirst(2024, 1, 1), last = kToday, all(2000, 1, 1);

    RepairQuery::OrderFilter orders{monthFirst, last};
    both("RepairQuery/Orders/Month", RepairQuery::orders(orders));
    orders.first = all;
    both("RepairQuery/Orders/All", RepairQuery::orders(orders));
    orders.debtsOnly = true;
    both("RepairQuery/Orders/Debts", RepairQuery::orders(orders));
    both("RepairQuery/Labour/Month", RepairQuery::labour({monthFirst, last, {}, {}, {}, {}, {}, {}}));
    both("RepairQuery/Labour/All", RepairQuery::labour({all, last, {}, {}, {}, {}, {}, {}}));
    both("RepairQuery/Parts/Month", RepairQuery::parts({monthFirst, last}));
    both("RepairQuery/Parts/All", RepairQuery::parts({all, last}));
    both("RepairQuery/Mechanics/Year", RepairQuery::mechanics({yearFirst, last, {}}), true);
    both("RepairQuery/Mechanics/All", RepairQuery::mechanics({all, last, {}}), true);
    both("Estimates/Month", Estimates::listStatement({monthFirst, last, {}, {}}));
    both("Estimates/All", Estimates::listStatement({all, last, {}, {}}));
    both("FactoryRepair/All", FactoryRepair::list({all, last, {}, {}}));
}

// ---- Set-up ----

// Up to `count` values of `column` from random rows of `table` that meet `condition`.
std::vector<QString> sample(const char* table, const char* column, const char* condition, int count,
                            std::mt19937& rng) {
    const QString t = QString::fromLatin1(table);
    const qint64 last =
        Sql::scalar(g_shop.db, QStringLiteral("select max(rowid) from %1").arg(t)).toLongLong();
    const QString sql = QStringLiteral("select %1 from %2 where rowid=:v0 and %3")
                            .arg(QString::fromLatin1(column), t, QString::fromLatin1(condition));
    std::vector<QString> out;
    for (int i = 0; i < count * 4 && static_cast<int>(out.size()) < count && last > 0; ++i) {
        const QVariant v =
            Sql::scalar(g_shop.db, sql, {1 + static_cast<qint64>(rng() % static_cast<std::uint64_t>(last))});
        if (v.isValid()) out.push_back(v.toString());
    }
    if (out.empty()) out.push_back(QString());
    return out;
}

int traced(unsigned type, void* least, void* statement, void* nanoseconds) {
    if (type != SQLITE_TRACE_PROFILE) return 0;
    const double ms = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    if (ms < *static_cast<double*>(least)) return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    std::fprintf(stderr, "%10.3f ms  %s\n", ms, sql ? sql : "");
    sqlite3_free(sql);
    return 0;
}

void traceStatements(const QSqlDatabase& db) {
    static double least = 0;
    least = qEnvironmentVariable("PARTSHOP_BENCH_SQL").toDouble();
    if (sqlite3* handle = engineOf(db)) sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, traced, &least);
}

void openShop(const SynthShop::Scale& scale, std::uint32_t seed) {
    QString cache = qEnvironmentVariable("PARTSHOP_BENCH_DATA");
    if (cache.isEmpty()) cache = QStringLiteral(PARTSHOP_BENCH_DATA_DIR);
    std::fprintf(stderr, "synthetic shop (%s, seed %u): ", scale.name, seed);
    g_shop.kept = SynthShop::cachedShop(QStringLiteral(PARTSHOP_BENCH_TEMPLATE), cache, scale, seed);
    std::fprintf(stderr, "%s\n", qPrintable(QDir::toNativeSeparators(g_shop.kept)));
    // The cases work on a copy: postings, logins and rolled-back work leave
    // the kept shop as it was generated.
    g_shop.file = copyFolder() + QStringLiteral("/shop.mdb");
    if (!QFile::copy(g_shop.kept, g_shop.file)) throw DbError(QStringLiteral("cannot copy ") + g_shop.kept);
    QFile(g_shop.file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    g_shop.db = Sql::openFile(QStringLiteral("bench"), g_shop.file);
    // As at a login: the upgrade and the indexes of this build.
    upgradeAtLogin(g_shop.db);
    // The cases copy the file: what the login wrote is in it, not in the
    // write-ahead log beside it (the cases commit nothing to it later).
    Sql::exec(g_shop.db, QStringLiteral("pragma wal_checkpoint(truncate)"));
    // PARTSHOP_BENCH_SQL=<ms>: every statement on the shop that ran at
    // least that long, with its time, to standard error.
    if (qEnvironmentVariableIsSet("PARTSHOP_BENCH_SQL")) traceStatements(g_shop.db);

    std::mt19937 rng(seed);
    for (int i = 0; i < 1000; ++i)
        g_shop.parts.push_back(
            SynthShop::partCode(static_cast<int>(rng() % static_cast<std::uint32_t>(scale.parts))));
    g_shop.documents = sample("PJ_CK", "id", "dj_zt=1", 1000, rng);
    g_shop.customers = sample("PJ_CK", "C_id", "dj_zt=1 and C_id<>'00001'", 1000, rng);
    g_shop.busiestPart =
        Sql::scalar(g_shop.db, QStringLiteral("select P_ID from StockChange where Zt=4 group by P_ID "
                                              "order by count(*) desc limit 1"))
            .toString();
    const CategoryTree tree = loadCategoryTree(g_shop.db, TreeTable::Part_Class);
    if (!tree.roots.empty() && !tree.roots.front().children.empty())
        g_shop.make = tree.roots.front().children.front();
}

} // namespace

int main(int argc, char** argv) {
    // The window cases show their windows off screen, in a program folder
    // of their own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("PARTSHOP_HOME"))
        qputenv("PARTSHOP_HOME", QFile::encodeName(copyFolder()));
    QApplication app(argc, argv);
    // A child started by a fresh-start case: the program on that set.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fresh-window=", 15) == 0)
            return BenchFresh::runChild(QString::fromLocal8Bit(argv[i] + 15));
    benchmark::Initialize(&argc, argv);

    // Own flags: --scale=full|tiny (or PARTSHOP_BENCH_SCALE), --seed=N,
    // --smoke=N (the first N cases of each group only), --smoke-part=K/P
    // (with --smoke: the groups of part K of P, K from 0).
    QString scaleName = qEnvironmentVariable("PARTSHOP_BENCH_SCALE", QStringLiteral("full"));
    std::uint32_t seed = 1;
    int smoke = 0;
    int smokePart = 0, smokeParts = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--smoke=", 8) == 0)
            smoke = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--smoke-part=", 13) == 0) {
            if (std::sscanf(argv[i] + 13, "%d/%d", &smokePart, &smokeParts) != 2 || smokeParts < 1 ||
                smokePart < 0 || smokePart >= smokeParts) {
                std::fprintf(stderr, "partshop_bench: --smoke-part=K/P wants 0 <= K < P\n");
                return 2;
            }
        } else if (std::strncmp(argv[i], "--scale=", 8) == 0)
            scaleName = QString::fromLatin1(argv[i] + 8);
        else if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i] + 7, nullptr, 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SynthShop::Scale scale;
    if (scaleName == QLatin1String("full"))
        scale = SynthShop::Full;
    else if (scaleName == QLatin1String("tiny"))
        scale = SynthShop::Tiny;
    else {
        std::fprintf(stderr, "partshop_bench: unknown scale \"%s\" (full or tiny)\n", qPrintable(scaleName));
        return 2;
    }

    try {
        openShop(scale, seed);
    } catch (const DbError& e) {
        std::fprintf(stderr, "partshop_bench: %s\n", e.what());
        return 1;
    }
    BenchWindows::setFiles(g_shop.file, emptyCopy());
    // As the main window makes it: the books' change counters then stand
    // beside the lists' place samples.
    ChangeHub::instance();
    registerStart();
    registerPartsList();
    registerPurchaseQuery();
    registerLookups();
    registerListening();
    registerTotals();
    registerPosting();
    registerRename();
    registerSettlement();
    registerJournal();
    registerCounts();
    registerImport();
    registerBackup();
    registerStockQueries();
    registerPurchaseAnalyses();
    registerSalesAnalyses();
    registerSalesReports();
    registerAccounts();
    registerRepairQueries(scale, seed);
    registerLedgerReports();
    int failed = 0;
    if (smoke > 0) {
        // A smoke run fails when a case stopped with an error.
        ErrorCountingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter, smokeFilter(smoke, smokePart, smokeParts));
        failed = reporter.errors;
        if (failed) std::fprintf(stderr, "partshop_bench: %d case(s) stopped with an error\n", failed);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    BenchWindows::closeAll();
    g_shop.db = QSqlDatabase();
    Sql::closeConnection(QStringLiteral("bench"));
    return failed ? 1 : 0;
}
