#pragma once

#include "messages.h"

#include <QDate>
#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

class QWidget;
class TDM;

// The screens through their windows, as the operator opens them: the window
// built, its click run where it takes one, shown and painted once. What a
// window costs besides its lists' statements (its controls, a tab built and
// not in sight, a statement run twice) shows against the window on the empty
// set plus the least SQL of its figures.
namespace BenchWindows {

// A message a window shows fails the case: nothing asks the operator.
class FailingMessages : public Messages {
public:
    void information(const QString& caption, const QString& text) override { fail(caption, text); }
    bool question(const QString& caption, const QString& text) override {
        fail(caption, text);
        return false;
    }
    void error(const QString& caption, const QString& text) override { fail(caption, text); }
    void noPermission() override { fail(QStringLiteral("权限"), QStringLiteral("no permission")); }
    QString failure; // the first message shown, with its caption

private:
    void fail(const QString& caption, const QString& text) {
        if (failure.isEmpty()) failure = caption + QStringLiteral(": ") + text;
    }
};

// Builds the window and runs what its opening click runs.
using Opener = std::function<std::unique_ptr<QWidget>(TDM& dm, Messages& messages)>;

// "库存综合查询": it opens on the stock list of all warehouses.
Opener stockQuery();
// "销售汇总报表": its period set to [first, last] and "查询" on 按商品汇总.
Opener salesSummaryByPart(const QDate& first, const QDate& last);
// "经营历程": its period set to [first, last] and "查询".
Opener journal(const QDate& first, const QDate& last);

// The account sets a window opens on, each on a data module of its own,
// logged in as admin (connected once, as at a login).
void setFiles(const QString& shop, const QString& emptySet);

// Opens the window on the shop and shows it, each run; the counters
// `statements` (the statements the opening ran) and `sqlMs` (the time spent
// inside them). PARTSHOP_BENCH_TRACE=1 prints the statements of the last run.
void opens(benchmark::State& state, const Opener& open);
// The window on the empty set, opened and shown once (a floor's part).
void opensOnEmptySet(const Opener& open);
// Closes the data modules the windows opened on (before the program ends).
void closeAll();

} // namespace BenchWindows
