// A save that meets another program's write waits for it, however long it
// lasts: after a moment a window says so, the save goes through once the
// other program's write ends, and "停止" gives it up with the message a
// lock gives, nothing written.

#include "busytimeout.h"
#include "longtask.h"
#include "sql.h"
#include "storageerror.h"
#include "tdm.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The window of the wait, while it shows.
QDialog* waitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("LongTask") && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The program's wait for another program's write, as main() sets it.
struct ProgramWait {
    ProgramWait() { Transaction::setWaitListener(&LongTask::waitForOtherWrite); }
    ~ProgramWait() { Transaction::setWaitListener(nullptr); }
};

// Another program in the middle of its write: it holds the set's write lock
// until commit() or rollback().
struct OtherProgramWriting {
    QSqlDatabase db;
    explicit OtherProgramWriting(const QString& file)
        : db(Sql::openFile(QStringLiteral("other-program"), file)) {
        Sql::exec(db, QStringLiteral("begin immediate"));
        Sql::exec(db, QStringLiteral("insert into UseLog(Content) values('另一个程序')"));
    }
    ~OtherProgramWriting() {
        db = QSqlDatabase();
        Sql::closeConnection(QStringLiteral("other-program"));
    }
    OtherProgramWriting(const OtherProgramWriting&) = delete;
    OtherProgramWriting& operator=(const OtherProgramWriting&) = delete;
    void commit() { Sql::exec(db, QStringLiteral("commit")); }
    void rollback() { Sql::exec(db, QStringLiteral("rollback")); }
};

// How many log rows say `content`.
int logRows(const QSqlDatabase& db, const QString& content) {
    return Sql::scalar(db, QStringLiteral("select count(*) from UseLog where Content=:v0"), {content})
        .toInt();
}

// What `work` failed with; empty when it went through.
QString failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// Clicks `button` as the window system does: on its window's native window,
// which hands the click to the button.
void clickThroughWindow(QPushButton* button) {
    QWidget* window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(window, button->rect().center()));
}

} // namespace

TEST(WriteWait, ASaveWaitsForAnotherProgramsWriteSayingSoUntilItEndsOrTheOperatorStops) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "停止" : "the other program commits");
        TestAccountSet set;
        const QString file = set.db().databaseName();
        OtherProgramWriting other(file);
        const ProgramWait programWait;
        // The operator, once the window shows: reads it, then stops the
        // save, or sees the other program end its write.
        QString shown;
        QTimer operatorEyes;
        operatorEyes.setInterval(10);
        QObject::connect(&operatorEyes, &QTimer::timeout, [&] {
            QDialog* window = waitWindow();
            if (!window) return;
            operatorEyes.stop();
            if (const QLabel* text = window->findChild<QLabel*>()) shown = text->text();
            if (stop) {
                if (auto* button = window->findChild<QPushButton*>(QStringLiteral("StopButton")))
                    clickThroughWindow(button);
            } else {
                other.commit();
            }
        });
        operatorEyes.start();
        const QString failure = failureOf([&] { set.dm().WriteLog(QStringLiteral("本程序")); });
        operatorEyes.stop();

        EXPECT_EQ(shown, QStringLiteral("数据文件“%1”正被另一个程序保存数据，正在等待它保存完毕…").arg(file));
        EXPECT_EQ(waitWindow(), nullptr) << "the window goes with the wait";
        const int mine = logRows(set.db(), QStringLiteral("本程序"));
        if (stop) {
            EXPECT_EQ(failure, storageErrorMessage(QStringLiteral("database is locked"), file));
            EXPECT_EQ(mine, 0);
            other.rollback();
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(mine, 1);
        }
    }
}

// While the save waits, a write begun by something the window's painting
// ran (a timer's log row) meets the same lock: it waits the busy timeout on
// its own, without taking the save's window, and fails; the save's wait
// goes on with its window and writes once the other program commits.
TEST(WriteWait, AWriteBegunWhileASaveWaitsLeavesTheSaveItsWindow) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    OtherProgramWriting other(file);
    const ProgramWait programWait;
    const int busy = Sql::busyTimeoutMs();
    Sql::setBusyTimeoutMs(300);
    QString timerFailure;
    bool windowAfterTimer = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!waitWindow()) return;
        timer.stop();
        try {
            set.dm().WriteLog(QStringLiteral("计时器"));
        } catch (const DbError& e) {
            timerFailure = e.message();
        }
        windowAfterTimer = waitWindow() != nullptr;
        other.commit();
    });
    timer.start();
    const QString failure = failureOf([&] { set.dm().WriteLog(QStringLiteral("本程序")); });
    timer.stop();
    Sql::setBusyTimeoutMs(busy);

    EXPECT_EQ(timerFailure, storageErrorMessage(QStringLiteral("database is locked"), file));
    EXPECT_TRUE(windowAfterTimer) << "the save's window stays while its wait goes on";
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(waitWindow(), nullptr);
    EXPECT_EQ(logRows(set.db(), QStringLiteral("本程序")), 1);
    EXPECT_EQ(logRows(set.db(), QStringLiteral("计时器")), 0);
}

// A statement alone, outside any transaction (a lookup list's, the login's
// sweep), waits for another program's write as a save does, the window
// saying so, and goes through once the other program commits.
TEST(WriteWait, AStatementAloneWaitsAsASaveDoes) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    OtherProgramWriting other(file);
    const ProgramWait programWait;
    const int busy = Sql::busyTimeoutMs();
    Sql::setBusyTimeoutMs(200);
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=200"));
    bool shown = false;
    QTimer operatorEyes;
    operatorEyes.setInterval(10);
    QObject::connect(&operatorEyes, &QTimer::timeout, [&] {
        if (!waitWindow()) return;
        operatorEyes.stop();
        shown = true;
        other.commit();
    });
    operatorEyes.start();
    QString failure;
    try {
        Sql::exec(set.db(), QStringLiteral("insert into UseLog(Content) values('单句')"));
    } catch (const DbError& e) {
        failure = e.message();
    }
    operatorEyes.stop();
    Sql::setBusyTimeoutMs(busy);
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=%1").arg(busy));

    EXPECT_TRUE(shown);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(waitWindow(), nullptr);
    EXPECT_EQ(logRows(set.db(), QStringLiteral("单句")), 1);
}

// 停止 pressed as the operator presses it, through the window system: a
// click, Enter, Space or Esc on the wait's window. The save gives up with
// nothing written.
TEST(WriteWait, StopIsPressedThroughTheWindowByTheMouseOrTheKeyboard) {
    const std::pair<const char*, Qt::Key> ways[] = {{"mouse", Qt::Key_unknown},
                                                    {"Enter", Qt::Key_Return},
                                                    {"Space", Qt::Key_Space},
                                                    {"Esc", Qt::Key_Escape}};
    for (const auto& [way, key] : ways) {
        SCOPED_TRACE(way);
        TestAccountSet set;
        const QString file = set.db().databaseName();
        OtherProgramWriting other(file);
        const ProgramWait programWait;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        QObject::connect(&operatorHand, &QTimer::timeout, [&, key = key] {
            QDialog* window = waitWindow();
            if (!window) return;
            operatorHand.stop();
            auto* button = window->findChild<QPushButton*>(QStringLiteral("StopButton"));
            if (!button) return;
            if (key == Qt::Key_unknown) {
                clickThroughWindow(button);
                return;
            }
            window->activateWindow();
            button->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(window->windowHandle(), key);
        });
        operatorHand.start();
        const QString failure = failureOf([&] { set.dm().WriteLog(QStringLiteral("本程序")); });
        operatorHand.stop();
        EXPECT_EQ(failure, storageErrorMessage(QStringLiteral("database is locked"), file));
        EXPECT_EQ(logRows(set.db(), QStringLiteral("本程序")), 0);
        EXPECT_EQ(waitWindow(), nullptr);
        other.rollback();
    }
}

// A box shown while a save waits (a timer's message) is answered and closed
// by the operator; the save's wait goes on with its window, and its 停止
// still works.
TEST(WriteWait, ABoxShownDuringTheWaitCanBeClosedAndTheWaitStopped) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    OtherProgramWriting other(file);
    const ProgramWait programWait;
    bool boxClosed = false;
    bool windowAfterBox = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!waitWindow()) return;
        timer.stop();
        // The operator answers the box with Esc on its window.
        QTimer operatorHand;
        operatorHand.setInterval(10);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                operatorHand.stop();
                box->activateWindow();
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
                return;
            }
        });
        operatorHand.start();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("提示信息"), QStringLiteral("计时器的消息"),
                        QMessageBox::Ok);
        box.exec();
        operatorHand.stop();
        boxClosed = !box.isVisible();
        QDialog* window = waitWindow();
        windowAfterBox = window != nullptr;
        if (window)
            if (auto* button = window->findChild<QPushButton*>(QStringLiteral("StopButton")))
                clickThroughWindow(button);
    });
    timer.start();
    const QString failure = failureOf([&] { set.dm().WriteLog(QStringLiteral("本程序")); });
    timer.stop();
    EXPECT_TRUE(boxClosed);
    EXPECT_TRUE(windowAfterBox);
    EXPECT_EQ(failure, storageErrorMessage(QStringLiteral("database is locked"), file));
    EXPECT_EQ(logRows(set.db(), QStringLiteral("本程序")), 0);
    other.rollback();
}
