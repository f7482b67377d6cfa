#include "freshstart.h"

#include "TF_Remind.h"
#include "TF_s_xshz.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "login.h"
#include "messages.h"
#include "openers.h"
#include "pages.h"
#include "programlocale.h"
#include "queryframe.h"
#include "shellcommands.h"
#include "shellskin.h"
#include "sqliteengine.h"
#include "sqlitefile.h"
#include "sqllist.h"
#include "tdm.h"
#include "windows.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <thread>

namespace BenchFresh {
namespace {

// PARTSHOP_BENCH_TRACE=1 prints the statements the click ran, with their
// times and the moment each ended (=2 prints each whole).
int traceStatement(unsigned type, void* clock, void* statement, void* nanoseconds) {
    if (type != SQLITE_TRACE_PROFILE) return 0;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    std::fprintf(
        stderr, "%9.3f ms, ended at %9.3f ms  %s\n", double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6,
        double(static_cast<QElapsedTimer*>(clock)->nsecsElapsed()) / 1e6,
        qPrintable(QString::fromUtf8(sql ? sql : "")
                       .simplified()
                       .left(qEnvironmentVariableIntValue("PARTSHOP_BENCH_TRACE") > 1 ? 100000 : 300)));
    return 0;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until the process has been idle for a while: a
// watcher thread samples the processor time of the whole process every 5 ms;
// the process is busy in a sample that used more than a tenth of it. Returns
// the milliseconds from `start` to the end of the last busy sample.
double runUntilIdle(const QElapsedTimer& start) {
    constexpr int kSampleMs = 5;
    constexpr int kQuietMs = 400;
    std::atomic<qint64> lastBusyNs{start.nsecsElapsed()};
    std::thread watcher([&] {
        double cpu = processCpuMs();
        qint64 quietSince = start.nsecsElapsed();
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSampleMs));
            const double now = processCpuMs();
            const qint64 at = start.nsecsElapsed();
            if (now - cpu > kSampleMs * 0.1) {
                lastBusyNs = at;
                quietSince = at;
            } else if (at - quietSince >= qint64(kQuietMs) * 1000000) {
                break;
            }
            cpu = now;
        }
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    watcher.join();
    return double(lastBusyNs) / 1e6;
}

// Runs the event loop until `done` holds.
void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    if (!done()) loop.exec();
}

// The button or link of `parent` named `name`, clicked as the operator
// clicks it; false where there is none.
bool clickOn(QWidget* parent, const char* name) {
    auto* button = parent ? parent->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    if (!button) return false;
    button->click();
    return true;
}

} // namespace

int runChild(const QString& setFile) {
    ProgramLocale::apply();
    ShellSkin::apply(*qApp);
    BenchWindows::FailingMessages messages;
    TDM dm;
    TDM::setInstance(&dm);
    try {
        dm.connectTo(setFile, QStringLiteral("基准账套"),
                     [](const QString& f) { return SqliteFile::check(f); });
    } catch (const std::exception& e) {
        std::printf("fresh-window: error %s\n", e.what());
        return 1;
    }
    CommandRegistry registry;
    registerShellCommands(registry);
    registerOpeners(registry);
    int rows = -1;
    double clickMs = -1, cpuMs = -1;
    {
        TForm1 form(dm, messages, registry);
        form.festivalGreeting = [] {};
        form.login = [&] {
            for (const Login::Candidate& c : Login::candidates(dm.db()))
                if (c.name == QLatin1String("admin"))
                    return Login::login(dm, c, QString(), [&] { form.trees().loadAll(dm.db()); });
            return false;
        };
        if (!form.FormCreate()) {
            std::printf("fresh-window: error admin cannot log in\n");
            return 1;
        }
        // A screen of 1366×768, which the program fills.
        form.setGeometry(0, 0, 1366, 768);
        form.show();
        QElapsedTimer clock;
        clock.start();
        // The reminders come a moment after the window shows (the set's
        // setting, on by default); the operator closes them with "退出".
        bool reminded = false;
        QTimer reminders;
        QObject::connect(&reminders, &QTimer::timeout, [&] {
            auto* r = qobject_cast<TF_Remind*>(QApplication::activeModalWidget());
            if (!r || reminded) return;
            reminded = true;
            QTimer::singleShot(300, r, [r] { clickOn(r, "ToolButton3"); });
        });
        reminders.start(20);
        runUntil([&] { return reminded && !QApplication::activeModalWidget(); });
        reminders.stop();
        runUntilIdle(clock);
        // Until the process rests after what was just done.
        const auto settle = [&] {
            clock.restart();
            runUntilIdle(clock);
        };
        // 功能导航 → 配件进货 → 商品设置: the parts list, which stays open.
        form.AdvShapeButton10->click();
        settle();
        if (!clickOn(form.F_Purchase1, "AdvShapeButton6")) {
            std::printf("fresh-window: error no 商品设置\n");
            return 1;
        }
        settle();
        // 功能导航 → 配件销售 → 销售汇总报表.
        form.AdvPageControl1->setCurrentIndex(0);
        form.AdvShapeButton11->click();
        settle();
        if (!clickOn(form.F_Sale1, "Label12")) {
            std::printf("fresh-window: error no 销售汇总报表\n");
            return 1;
        }
        settle();
        auto* w = form.findChild<TF_s_xshz*>();
        if (!w) {
            std::printf("fresh-window: error the window did not open\n");
            return 1;
        }
        // The preset 所有 chosen from the menu of "…", which runs the query
        // (按商品汇总, the page the window opens on).
        QAction* all = nullptr;
        if (QMenu* presets = w->SpeedButton1->menu())
            for (QAction* a : presets->actions())
                if (a->text() == QStringLiteral("所有")) all = a;
        if (!all) {
            std::printf("fresh-window: error no preset 所有\n");
            return 1;
        }
        all->trigger();
        settle();
        // The click on "查询", made in the event loop as the operator's is.
        const double cpu0 = processCpuMs();
        clock.restart();
        sqlite3* handle = engineOf(dm.db());
        if (handle && qEnvironmentVariableIntValue("PARTSHOP_BENCH_TRACE") != 0)
            sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &traceStatement, &clock);
        QTimer::singleShot(0, w, [w] { w->BitBtn1->click(); });
        clickMs = runUntilIdle(clock);
        cpuMs = processCpuMs() - cpu0;
        if (handle) sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        if (SqlList* list = w->activeList()) rows = list->rowCount();
    }
    if (!messages.failure.isEmpty()) {
        std::printf("fresh-window: error %s\n", qPrintable(messages.failure));
        return 1;
    }
    std::printf("fresh-window: %.3f %.3f %d\n", clickMs, cpuMs, rows);
    std::fflush(stdout);
    dm.disconnect();
    return 0;
}

Result runOnce(const QString& program, const QString& setFile, QString* error) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {QStringLiteral("--fresh-window=") + setFile});
    Result r;
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("the fresh start failed: ") +
                     QString::fromUtf8(child.readAllStandardOutput()) +
                     QString::fromUtf8(child.readAllStandardError());
        return r;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("fresh-window: ")) continue;
        const QList<QByteArray> f = line.mid(14).split(' ');
        if (f.size() == 3) {
            r.clickMs = f[0].toDouble();
            r.cpuMs = f[1].toDouble();
            r.rows = f[2].toInt();
        }
    }
    if (r.rows < 0 && error) *error = QStringLiteral("the fresh start printed no result");
    return r;
}

} // namespace BenchFresh
