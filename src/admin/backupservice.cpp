/*
 * Runs backup work on one QThread per job and returns each result through a callback on the
 * service's own thread. start() catches any exception from the work and turns it into the result
 * text. It keeps the thread in threads_ until the thread's finished signal, then calls done, and
 * emits idle once no thread is left. The automatic backup copies the set first and, when mail is
 * switched on, passes the copy to mail(). The send there receives the shared stop_ flag, which the
 * destructor raises.
 */
#include "backupservice.h"

#include "backup.h"
#include "sql.h"
#include "zipx.h"

#include <QThread>
#include <memory>

namespace {
// A log row is one line.
QString oneLine(const QString& text) {
    // simplified() turns line breaks and runs of blanks into single spaces, so "copy
    // failed\nengine: locked" becomes "copy failed engine: locked". The operator text and the
    // engine's second line therefore share one log row.
    return text.simplified();
}
} // namespace

BackupService::BackupService(QObject* parent) : QObject(parent) {
    // Runs on the thread that creates the service, which comes before any mail() that this service
    // can start.
    BackupMail::initialise();
}

BackupService::~BackupService() {
    // Only a send that reads stop_ can end early. The destructor then blocks on each thread still
    // listed and deletes it directly, because their finished handlers will not run after this
    // point.
    stop_ = true;
    for (QThread* t : threads_) {
        t->wait();
        delete t;
    }
}

void BackupService::start(const std::function<QString()>& work,
                          const std::function<void(const QString&)>& done) {
    // The result is shared by the worker lambda and the finished handler, so it lives as long as
    // either of them. The handler reads it only after the thread has ended.
    auto result = std::make_shared<QString>();
    QThread* thread = QThread::create([work, result] {
        try {
            *result = work();
        } catch (const std::exception& e) {
            *result = QString::fromUtf8(e.what());
        } catch (...) {
            *result = QStringLiteral("程序发生了未知错误。");
        }
    });
    threads_.append(thread);
    // The handler runs on this object's thread. It removes the thread before calling done, so
    // running() no longer counts it. If done starts new work, the list is not empty afterwards and
    // idle is not emitted.
    connect(thread, &QThread::finished, this, [this, thread, result, done] {
        threads_.removeOne(thread);
        thread->deleteLater();
        if (done) done(*result);
        if (threads_.isEmpty()) Q_EMIT idle();
    });
    thread->start();
}

bool BackupService::automaticBackup(const QString& setFile, const std::function<void(const QString&)>& log,
                                    const QDateTime& now) {
    // The flag is cleared at the start of the done callback. A tick that arrives during the copy
    // is therefore refused, while a tick during the follow-up mail is accepted.
    if (automaticRunning_) return false;
    automaticRunning_ = true;
    const Backup::Settings settings = Backup::Settings::load();
    const QString folder = settings.folder.trimmed();
    // The target name is computed here, from the folder and `now`, even when the folder is empty.
    // In that case the worker returns the missing-path text without copying anything.
    const QString target = Backup::fileIn(folder, now);
    const auto writeLog = [log](const QString& text) {
        if (log) log(oneLine(text));
    };
    start(
        [folder, setFile, target]() -> QString {
            if (folder.isEmpty()) return QStringLiteral("没有设置自动备份的路径。");
            try {
                Backup::copySet(setFile, target);
            } catch (const DbError& e) {
                return e.message();
            }
            return {};
        },
        [this, settings, target, writeLog](const QString& error) {
            automaticRunning_ = false;
            if (!error.isEmpty()) {
                writeLog(QStringLiteral("自动备份数据库失败：") + error);
                return;
            }
            // Whether to mail and to whom comes from the settings loaded when the tick began. The
            // mail server, however, is loaded again at this moment.
            if (!settings.mail) return;
            mail(MailServer::load(), BackupMail::recipients(settings.recipients), target,
                 [writeLog](const QString& mailError) {
                     if (!mailError.isEmpty()) writeLog(QStringLiteral("自动备份邮件发送失败：") + mailError);
                 });
        });
    return true;
}

void BackupService::mail(const MailServer& server, const QStringList& to, const QString& file,
                         const std::function<void(const QString&)>& done) {
    start([this, server, to, file] { return BackupMail::send(server, to, file, &stop_); }, done);
}
