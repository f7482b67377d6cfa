#include "longtask.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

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

// The window: a line of text and a bar; Esc and the title bar do nothing.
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
    void reject() override {}

private:
    QLabel* label_;
    QProgressBar* bar_;
};

// Swallows the operator's input to every other window while the work runs,
// before the progress window is there to block it.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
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
            auto* w = qobject_cast<QWidget*>(watched);
            return !(w && allowed_ && (w == allowed_ || allowed_->isAncestorOf(w)));
        }
        default:
            return false;
        }
    }

private:
    QWidget* allowed_;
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

} // namespace LongTask
