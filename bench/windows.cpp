/*
 * Times how long screens take to open in the benchmarks. Each Opener builds one window on a data
 * module that is connected once per account-set file and kept in g_modules. opens() then times the
 * build, show and first paint on every iteration, while a SQLite profile trace counts the
 * statements run and the time spent in them. One untimed open comes first, and closing happens
 * with timing paused. setFiles() must come before opens() or opensOnEmptySet(), and closeAll()
 * drops the modules before the program ends.
 */
#include "windows.h"

#include "TF_KC_Stock.h"
#include "TF_s_xshz.h"
#include "TFzhcx.h"
#include "categorytree.h"
#include "messages.h"
#include "sqliteengine.h"
#include "tdm.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QWidget>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace BenchWindows {
namespace {

QString g_shop;
QString g_empty;

// One per set for the whole run, as a login keeps its connection, with the
// category trees the main window loads once and hands every screen.
struct Module {
    TDM dm;
    CategoryTrees trees;
};
std::map<QString, std::unique_ptr<Module>> g_modules;

// Only the first call for a file creates the module, connects it under `name`, logs in as admin
// and loads the category trees. Later calls with the same file return the same module and ignore
// `name`.
TDM& connected(const QString& file, const char* name) {
    auto& m = g_modules[file];
    if (!m) {
        m = std::make_unique<Module>();
        m->dm.connectTo(file, QString::fromLatin1(name));
        m->dm.context().OperatorName = QStringLiteral("admin");
        m->dm.context().OperatorID = QStringLiteral("01");
        m->trees.loadAll(m->dm.db());
    }
    return m->dm;
}

// Searches the modules by address and returns the trees of the module that owns this data module.
// A TDM not made by connected() gets nullptr.
const CategoryTrees* treesOf(const TDM& dm) {
    for (const auto& [file, m] : g_modules)
        if (&m->dm == &dm) return &m->trees;
    return nullptr;
}

// The statements SQLite ran, with the time each took.
struct Trace {
    struct Ran {
        QString sql;
        double ms;
    };
    std::vector<Ran> ran;
    // Callback for sqlite3_trace_v2. For profile events the third argument is the statement and
    // the fourth points to its run time in nanoseconds, which is stored in milliseconds (2,500,000
    // ns becomes 2.5 ms).
    static int profile(unsigned type, void* self, void* statement, void* nanoseconds) {
        if (type != SQLITE_TRACE_PROFILE) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<Trace*>(self)->ran.push_back(
            {QString::fromUtf8(sql ? sql : ""), double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6});
        return 0;
    }
};

// Builds, shows and paints the window: what the operator waits for.
std::unique_ptr<QWidget> openAndShow(const Opener& open, TDM& dm, Messages& messages) {
    std::unique_ptr<QWidget> w = open(dm, messages);
    w->resize(1280, 760);
    w->show();
    // Letting the show and layout events run before the forced repaint puts the first paint inside
    // the timed part.
    QApplication::processEvents();
    w->repaint();
    return w;
}

void closeWindow(std::unique_ptr<QWidget> w) {
    w.reset();
    // Objects posted for deferred deletion are destroyed now rather than during a later timed
    // open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace

Opener stockQuery() {
    return [](TDM& dm, Messages& messages) -> std::unique_ptr<QWidget> {
        return std::make_unique<TF_KC_Stock>(dm, messages, treesOf(dm));
    };
}

Opener salesSummaryByPart(const QDate& first, const QDate& last) {
    return [first, last](TDM& dm, Messages& messages) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<TF_s_xshz>(dm, messages, treesOf(dm));
        w->DateTimePicker1->setDate(first);
        w->DateTimePicker2->setDate(last);
        // Selects the first view (按商品汇总 in the header) before query() runs the opening click.
        w->setActiveView(0);
        w->query();
        return w;
    };
}

Opener journal(const QDate& first, const QDate& last) {
    return [first, last](TDM& dm, Messages& messages) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<TFzhcx>(dm, messages);
        w->DateTimePicker1->setDate(first);
        w->DateTimePicker2->setDate(last);
        w->runQuery();
        return w;
    };
}

void setFiles(const QString& shop, const QString& emptySet) {
    g_shop = shop;
    g_empty = emptySet;
}

void opens(benchmark::State& state, const Opener& open) {
    TDM* dm = nullptr;
    try {
        dm = &connected(g_shop, "bench-window");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // Without a SQLite handle nothing is traced, and both counters stay at zero.
    sqlite3* handle = engineOf(dm->db());
    // Once untimed, as the list cases meet the pages their runs before read.
    {
        FailingMessages messages;
        closeWindow(openAndShow(open, *dm, messages));
    }
    Trace trace;
    double statements = 0, sqlMs = 0;
    for (auto _ : state) {
        trace.ran.clear();
        // Tracing covers only the open, so statements run while closing are not counted.
        if (handle) sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &Trace::profile, &trace);
        FailingMessages messages;
        std::unique_ptr<QWidget> w = openAndShow(open, *dm, messages);
        if (handle) sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        state.PauseTiming();
        closeWindow(std::move(w));
        // The first message a window shows ends the case. ResumeTiming before the break keeps the
        // pause and resume calls paired.
        if (!messages.failure.isEmpty()) {
            state.SkipWithError(qPrintable(messages.failure));
            state.ResumeTiming();
            break;
        }
        // Totals over all iterations; they are averaged per iteration after the loop.
        statements += double(trace.ran.size());
        for (const Trace::Ran& r : trace.ran)
            sqlMs += r.ms;
        state.ResumeTiming();
    }
    if (state.iterations() > 0) {
        state.counters["statements"] = statements / double(state.iterations());
        state.counters["sqlMs"] = sqlMs / double(state.iterations());
    }
    // The list is cleared on each iteration, so only the last run is printed. A value of 1 cuts
    // each simplified statement at 400 characters, and a value above 1 cuts it at 100,000.
    if (qEnvironmentVariableIntValue("PARTSHOP_BENCH_TRACE") != 0)
        for (const Trace::Ran& r : trace.ran)
            std::fprintf(stderr, "%9.3f ms  %s\n", r.ms,
                         qPrintable(r.sql.simplified().left(
                             qEnvironmentVariableIntValue("PARTSHOP_BENCH_TRACE") > 1 ? 100000 : 400)));
}

// Opens once, untimed, on the empty set. A message shown becomes a runtime_error carrying its
// caption and text.
void opensOnEmptySet(const Opener& open) {
    TDM& dm = connected(g_empty, "bench-window-empty");
    FailingMessages messages;
    closeWindow(openAndShow(open, dm, messages));
    if (!messages.failure.isEmpty()) throw std::runtime_error(messages.failure.toStdString());
}

// Ends every module's connection; treesOf() returns nullptr from then on.
void closeAll() {
    g_modules.clear();
}

} // namespace BenchWindows
