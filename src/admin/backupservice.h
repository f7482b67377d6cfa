#pragma once

#include "backupmail.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

// The work of backups that runs behind the operator's back: the automatic
// backup of the timer and the backup mails, each on a worker thread of its
// own, so the window never waits for a copy or a mail server. Results come
// back on the service's thread.
class BackupService : public QObject {
    Q_OBJECT
public:
    explicit BackupService(QObject* parent = nullptr);
    // Asks running mails to stop and waits for every worker to end.
    ~BackupService() override;

    // One automatic backup: the set file `setFile` is copied to
    // Backup::fileIn([F_Bf] AdvEdit2 as it is now, now); after a successful
    // copy, when [F_Bf] CheckBox3 is on, the file is mailed to AdvEdit8. A
    // failed copy writes the log row "自动备份数据库失败：" + why, a failed
    // mail "自动备份邮件发送失败：" + why, through `log`. Nothing is shown. A
    // tick while the last automatic backup is still at work is skipped
    // (false).
    bool automaticBackup(const QString& setFile, const std::function<void(const QString&)>& log,
                         const QDateTime& now = QDateTime::currentDateTime());

    // Mails `file` (see BackupMail::send); `done` gets what went wrong, or an
    // empty text when the server took the message.
    void mail(const MailServer& server, const QStringList& to, const QString& file,
              const std::function<void(const QString& error)>& done);

    // Workers at work.
    int running() const { return static_cast<int>(threads_.size()); }

Q_SIGNALS:
    // The last worker ended.
    void idle();

private:
    void start(const std::function<QString()>& work, const std::function<void(const QString&)>& done);

    QList<QThread*> threads_;
    std::atomic_bool stop_{false};
    bool automaticRunning_ = false;
};
