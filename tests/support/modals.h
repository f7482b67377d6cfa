#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "modal.h"

// main() of every test program of the screens: a QApplication (offscreen),
// the program's ModalWatchdog and GoogleTest.
int runScreenTests(int argc, char** argv);

class QLineEdit;
// Types `text` over what `box` shows, as the operator does: the box reached
// by Tab, all it shows selected, the keys typed.
void typeOver(QLineEdit* box, const QString& text);

// Watches the modal window (or popup) of the test program: one left open
// longer than the limit fails the running test and is closed, so that a test
// whose dialog nobody answers fails within seconds instead of hanging until
// ctest's timeout. runScreenTests() makes the one of the test program.
class ModalWatchdog {
public:
    ModalWatchdog();
    ~ModalWatchdog();
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;
    // The watchdog of the test program.
    static ModalWatchdog& instance();

    // How long a modal window may stay open (5 s unless set).
    int limitMs() const { return limitMs_; }
    void setLimitMs(int ms) { limitMs_ = ms; }
    // Windows closed so far, and their titles.
    int detections() const { return titles_.size(); }
    const QStringList& detectedTitles() const { return titles_; }

private:
    void tick();

    QTimer timer_;
    QPointer<QWidget> watched_;
    QElapsedTimer since_;
    int limitMs_ = 5000;
    QStringList titles_;
};

// Answers the dialogs that runModal() runs while it lives, in order, each by
// one step: the dialog is shown (not modally), the step acts on it as the
// operator would (fields, clicks, keys) and must end it (accept, reject,
// done, or a button that does). A dialog left open, a dialog with no step
// left and a step never used each fail the test.
class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(Step step);
    // A step for a dialog of class D; another class fails the test.
    template <class D> ModalScript& then(std::function<void(D&)> step) {
        return then([step](QDialog& d) {
            if (auto* typed = qobject_cast<D*>(&d))
                step(*typed);
            else
                failWrongClass(d, D::staticMetaObject.className());
        });
    }
    // Ends the next dialog with that result, doing nothing else.
    ModalScript& thenDone(int result);

    // The titles of the dialogs run so far.
    const QStringList& titles() const { return titles_; }

private:
    int run(QDialog& dialog);
    static void failWrongClass(QDialog& dialog, const char* expected);

    std::deque<Step> steps_;
    QStringList titles_;
    ModalHandler previous_;
};
