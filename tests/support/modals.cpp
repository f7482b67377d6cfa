/*
 * Implements the two guards the screen tests use against dialogs. ModalWatchdog polls every 100 ms
 * and closes a modal window or popup that stays open past its limit. ModalScript replaces the
 * program's modal handler and answers each dialog with the next queued step. The watchdog
 * registers itself in a file-level pointer that instance() returns, and runScreenTests() builds it
 * for the whole test program. A script puts back the handler it replaced when it is destroyed, so
 * scripts nest by lifetime. Failures go to the running GoogleTest test.
 */
#include "modals.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Failures are reported only while a test is running; outside a test the window is still closed,
// just without a failure.
bool inTest() {
    return ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 “%2”").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}

// The constructor sets it and the destructor clears it; instance() dereferences it without a
// check, so a watchdog must be alive when instance() is called.
ModalWatchdog* g_watchdog = nullptr;
} // namespace

ModalWatchdog::ModalWatchdog() {
    g_watchdog = this;
    timer_.setInterval(100);
    // The timer is the connection's context, so the lambda stops firing once the watchdog and its
    // timer are destroyed.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    timer_.start();
}

ModalWatchdog::~ModalWatchdog() {
    g_watchdog = nullptr;
}

ModalWatchdog& ModalWatchdog::instance() {
    return *g_watchdog;
}

// A window is closed only after it has been the same active popup or modal widget on successive
// ticks for limitMs_; any change of window restarts the clock. With 100 ms ticks and the 5000 ms
// default, a window goes about 5 to 5.1 s after it was first seen.
void ModalWatchdog::tick() {
    QWidget* w = QApplication::activePopupWidget();
    // The popup is checked first, so a popup over a dialog is timed and closed before the dialog.
    if (!w) w = QApplication::activeModalWidget();
    if (w != watched_) {
        watched_ = w;
        since_.start();
        return;
    }
    if (!w || since_.elapsed() < limitMs_) return;
    const QString what = describe(w);
    titles_ << w->windowTitle();
    if (inTest())
        ADD_FAILURE() << "a modal window was left open for more than " << limitMs_
                      << " ms and was closed: " << what.toStdString();
    // The base class's done(), so that no override keeps the window open.
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->QDialog::done(QDialog::Rejected);
    else
        w->close();
    // A window that stays visible after being closed starts a new count instead of being closed
    // again at once.
    watched_ = nullptr;
}

ModalScript::ModalScript() {
    previous_ = setModalHandler([this](QDialog& d) { return run(d); });
}

ModalScript::~ModalScript() {
    setModalHandler(std::move(previous_));
    if (!steps_.empty())
        ADD_FAILURE() << steps_.size() << " scripted dialog step(s) never ran; dialogs run: "
                      << titles_.join(QStringLiteral(", ")).toStdString();
}

ModalScript& ModalScript::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::thenDone(int result) {
    return then([result](QDialog& d) { d.done(result); });
}

// Each dialog takes the oldest step; its title is recorded even when no step is left.
int ModalScript::run(QDialog& dialog) {
    titles_ << dialog.windowTitle();
    if (steps_.empty()) {
        ADD_FAILURE() << "a dialog ran that the script does not answer: " << describe(&dialog).toStdString();
        return QDialog::Rejected;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // The result is preset, so a dialog that the step hides without setting a result reads as
    // Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    step(dialog);
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the script left the dialog open: " << describe(&dialog).toStdString();
        dialog.QDialog::done(QDialog::Rejected);
    }
    return dialog.result();
}

void ModalScript::failWrongClass(QDialog& dialog, const char* expected) {
    ADD_FAILURE() << "expected a " << expected << ", got " << describe(&dialog).toStdString();
    dialog.QDialog::done(QDialog::Rejected);
}

int runScreenTests(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModalWatchdog watchdog;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

void typeOver(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
}
