#pragma once

#include <QString>

// A screen measured as the operator meets it on a fresh start of the
// program: a process of its own started on the set, logged in as admin, the
// main window shown on a screen of 1366×768, the reminders that come a
// moment later closed, 商品设置 opened through 功能导航 → 配件进货 (its list
// stays open), then 功能导航 → 配件销售 → 销售汇总报表, the preset 所有
// chosen from its menu (which runs the query up to the machine's today);
// then the click on 查询 timed from the moment it is made until the process
// goes idle (every thread of it, painting and whatever the click set going
// after its statement).
namespace BenchFresh {

struct Result {
    double clickMs = -1; // from the click until the process went idle
    double cpuMs = -1;   // processor time of the whole process meanwhile
    int rows = -1;       // rows of the list the click filled
};

// The program's side: run in the child process (`--fresh-window=<set>`);
// prints its Result on one line of standard output. Returns the exit code.
int runChild(const QString& setFile);

// The bench's side: starts `program` (the bench itself) on `setFile` and
// reads the child's Result; rows < 0 and an error text in `error` when the
// child failed.
Result runOnce(const QString& program, const QString& setFile, QString* error);

} // namespace BenchFresh
