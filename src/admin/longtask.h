#pragma once

#include "backup.h"

#include <QString>
#include <atomic>
#include <functional>

class Messages;
class QWidget;

// Long work of the screens (a backup or restore of a large set, an
// initialisation, a test mail): it runs on a worker thread while the window
// keeps painting. A small window over `parent` shows the step and how far it
// has come once the work takes longer than a moment; the operator can
// neither close it nor use the other windows meanwhile. With `stop` it has a
// button "停止" that sets the flag (the work decides when to look at it).
namespace LongTask {

// Returns when the work has ended; rethrows what it threw.
void run(QWidget* parent, const QString& title, const std::function<void(Progress&)>& work,
         std::atomic_bool* stop = nullptr);

// The same as a runner for the logic that takes one.
Backup::Runner runner(QWidget* parent, const QString& title);

// Copies the set file to `target` under the title of `dialog`; false after
// telling the operator "备份失败：…".
bool backUp(QWidget* dialog, Messages& messages, const QString& setFile, const QString& target);

// The program's wait for another program's write (Transaction's wait
// listener): a save waits for as long as the other program writes. Once it
// has waited a moment, a modal window over the active window says so, with
// "停止" (the mouse, Enter, Space or Esc), which gives the save up: it then
// fails as a lock makes it fail, nothing written. The windows open before
// the wait take no input meanwhile; a box shown during it can be answered
// and closed. A write begun meanwhile (by a timer, a box's button) gives up
// at once instead of waiting inside the save's wait. The window goes when
// the wait ends. On a worker thread a save waits the busy
// timeout, as without it.
bool waitForOtherWrite(const QString& file, int waitedMs);
// The moment a save waits before the window shows.
constexpr int WriteWaitNoticeMs = 500;

} // namespace LongTask
