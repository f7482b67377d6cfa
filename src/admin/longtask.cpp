#include "longtask.h"

#include "busytimeout.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <memory>

namespace {

// Where the worker leaves its progress for the window to read.
class SharedProgress : public Progress {
public:
    void report(const QString& what, qint64 done, qint64 total) override {
        const QMutexLocker lock(&mutex_);
        what_ = what;
        done_ = done;
        total_ = total;
    }
    void read(QString& what, qint64& done, qint64& total) const {
        const QMutexLocker lock(&mutex_);
        what = what_;
        done = done_;
        total = total_;
    }

private:
    mutable QMutex mutex_;
    QString what_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

// The window: a line of text and a bar, with 停止 where the work can stop.
class ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* parent, const QString& title, std::atomic_bool* stop) : QDialog(parent) {
        setObjectName(QStringLiteral("LongTask"));
        setWindowTitle(title);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowModality(Qt::ApplicationModal);
        label_ = new QLabel(QStringLiteral("请稍候…"), this);
        label_->setMinimumWidth(320);
        bar_ = new QProgressBar(this);
        bar_->setRange(0, 0);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        if (stop) {
            auto* button = new QPushButton(QStringLiteral("停止"), this);
            button->setObjectName(QStringLiteral("StopButton"));
            button->setAutoDefault(false);
            FormKit::pressOnEnter(button);
            connect(button, &QPushButton::clicked, this, [stop, button, this] {
                *stop = true;
                button->setEnabled(false);
                label_->setText(QStringLiteral("正在停止…"));
            });
            layout->addWidget(button, 0, Qt::AlignRight);
        }
    }
    void showProgress(const SharedProgress& progress) {
        QString what;
        qint64 done = 0;
        qint64 total = 0;
        progress.read(what, done, total);
        if (!what.isEmpty()) label_->setText(what);
        if (total > 0) {
            bar_->setRange(0, 1000);
            bar_->setValue(static_cast<int>(done * 1000 / total));
        } else {
            bar_->setRange(0, 0);
        }
    }
    void say(const QString& what) { label_->setText(what); }
    // Esc is 停止 where the window has it; the title bar's close does nothing.
    void reject() override {
        if (auto* button = findChild<QPushButton*>(QStringLiteral("StopButton"));
            button && button->isEnabled())
            button->click();
    }

private:
    QLabel* label_;
    QProgressBar* bar_;
};

// Swallows the operator's input to the windows that were open when the work
// began, before the progress window is there to block them: the program's
// windows, not the progress window and not a window shown meanwhile (a box a
// handler opens must be answerable and closable). The window system hands an
// input event to a widget's native window first, then to the widget: both
// are judged by the widget's window.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* allowed) : allowed_(allowed) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != allowed && w->isVisible()) blocked_.insert(w);
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close: {
            const QWidget* top = windowOf(watched);
            return top && top != allowed_ && blocked_.contains(top);
        }
        default:
            return false;
        }
    }

private:
    // The top-level widget of a widget, or of a widget's native window.
    static const QWidget* windowOf(QObject* watched) {
        if (auto* w = qobject_cast<QWidget*>(watched)) return w->window();
        if (auto* native = qobject_cast<QWindow*>(watched)) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == native) return w;
        }
        return nullptr;
    }

    QWidget* allowed_;
    QSet<const QWidget*> blocked_;
};

// A save waiting for another program's write, and its window.
struct WriteWait {
    std::atomic_bool stop{false};
    ProgressWindow window;
    InputBlocker blocker{&window};
    explicit WriteWait(QWidget* parent) : window(parent, QStringLiteral("请稍候"), &stop) {}
};

} // namespace

namespace LongTask {

void run(QWidget* parent, const QString& title, const std::function<void(Progress&)>& work,
         std::atomic_bool* stop) {
    SharedProgress progress;
    std::exception_ptr failure;
    QThread* thread = QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    ProgressWindow window(parent ? parent->window() : nullptr, title, stop);
    InputBlocker blocker(&window);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] { window.showProgress(progress); });
    // A moment's work shows no window.
    QTimer::singleShot(400, &window, [&] {
        if (!thread->isFinished()) {
            window.showProgress(progress);
            window.show();
        }
    });
    thread->start();
    poll.start();
    loop.exec();
    thread->wait();
    delete thread;
    poll.stop();
    window.hide();
    if (failure) std::rethrow_exception(failure);
}

Backup::Runner runner(QWidget* parent, const QString& title) {
    return [parent, title](const std::function<void(Progress&)>& work) { run(parent, title, work); };
}

bool backUp(QWidget* dialog, Messages& messages, const QString& setFile, const QString& target) {
    try {
        run(dialog, dialog->windowTitle(), [&](Progress& p) { Backup::copySet(setFile, target, &p); });
        return true;
    } catch (...) {
        messages.information(Messages::SystemInfo(), QStringLiteral("备份失败：") + currentExceptionText());
        return false;
    }
}

bool waitForOtherWrite(const QString& file, int waitedMs) {
    // Off the window's thread a save waits the busy timeout, as without a
    // listener. On it, a write begun while the window is painted (by a box's
    // button, by what another window posted) is no save of the operator's
    // waiting here: it gives up at once rather than wait inside this wait.
    static bool painting = false;
    if (!qApp || QThread::currentThread() != qApp->thread())
        return waitedMs >= 0 && waitedMs < Sql::busyTimeoutMs();
    if (painting) return false;
    static std::unique_ptr<WriteWait> wait;
    if (waitedMs < 0) {
        wait.reset();
        return false;
    }
    if (!wait) {
        QWidget* active = QApplication::activeWindow();
        wait = std::make_unique<WriteWait>(active ? active->window() : nullptr);
        wait->window.say(QStringLiteral("数据文件“%1”正被另一个程序保存数据，正在等待它保存完毕…")
                             .arg(QDir::toNativeSeparators(file)));
    }
    if (waitedMs >= WriteWaitNoticeMs && !wait->window.isVisible()) wait->window.show();
    // The window paints and answers the operator between two tries.
    painting = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    painting = false;
    return wait && !wait->stop;
}

} // namespace LongTask
