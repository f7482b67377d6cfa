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
#include <QPushButton>
#include <QTimer>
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
                    button->click();
            } else {
                other.commit();
            }
        });
        operatorEyes.start();
        QString failure;
        try {
            set.dm().WriteLog(QStringLiteral("本程序"));
        } catch (const DbError& e) {
            failure = e.message();
        }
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
    QString failure;
    try {
        set.dm().WriteLog(QStringLiteral("本程序"));
    } catch (const DbError& e) {
        failure = e.message();
    }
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
