#include "changes.h"

#include "sql.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <QtGlobal>
#include <exception>

ChangeHub::ChangeHub() {
    Transaction::setEndListener([](const QString& connection, bool committed) {
        instance().transactionEnded(connection, committed);
    });
}

ChangeHub& ChangeHub::instance() {
    static ChangeHub hub;
    return hub;
}

void ChangeHub::announce(const QSqlDatabase& db, Changes what) {
    if (!what) return;
    ChangeHub& hub = instance();
    if (Transaction::isOpen(db)) {
        const QMutexLocker lock(&hub.mutex_);
        hub.pending_[db.connectionName()] |= what;
    } else {
        hub.deliver(what);
    }
}

void ChangeHub::announceRename(const QSqlDatabase& db, ListedName kind, const QString& from,
                               const QString& to) {
    if (from == to) return;
    ChangeHub& hub = instance();
    if (Transaction::isOpen(db)) {
        const QMutexLocker lock(&hub.mutex_);
        hub.pendingRenames_[db.connectionName()].append({kind, from, to});
    } else {
        hub.deliver({}, {{kind, from, to}});
    }
}

void ChangeHub::follow(QObject* receiver, Changes kinds, std::function<void()> refresh) {
    connect(&instance(), &ChangeHub::changed, receiver, [kinds, refresh = std::move(refresh)](Changes what) {
        if (what & kinds) refresh();
    });
}

void ChangeHub::transactionEnded(const QString& connection, bool committed) {
    Changes what;
    QList<Rename> renames;
    {
        const QMutexLocker lock(&mutex_);
        what = pending_.take(connection);
        renames = pendingRenames_.take(connection);
    }
    if (committed) deliver(what, renames);
}

void ChangeHub::deliver(Changes what, const QList<Rename>& renames) {
    if (!what && renames.isEmpty()) return;
    // The change is committed whatever a receiver does: nothing it throws
    // may make the commit look failed.
    try {
        for (const Rename& r : renames)
            Q_EMIT renamed(r.kind, r.from, r.to);
        if (what) Q_EMIT changed(what);
    } catch (const std::exception& e) {
        qWarning("a receiver of a change announcement failed: %s", e.what());
    } catch (...) {
        qWarning("a receiver of a change announcement failed");
    }
}

OtherCommits::OtherCommits(std::function<QSqlDatabase()> db, QObject* parent)
    : QObject(parent), db_(std::move(db)), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("OtherCommitsTimer"));
    timer_->setInterval(IdleInterval);
    connect(timer_, &QTimer::timeout, this, [this] { check(); });
}

void OtherCommits::start() {
    timer_->start();
}

qint64 OtherCommits::dataVersion(const QSqlDatabase& db) {
    if (!db.isOpen()) return -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

bool OtherCommits::check() {
    const QSqlDatabase db = db_();
    // A posting of this program is under way: its own commit announces it,
    // and the next reading sees what the others did meanwhile.
    if (!db.isOpen() || Transaction::isOpen(db)) return false;
    const qint64 version = dataVersion(db);
    if (version < 0) return false;
    // Another connection (an account-set switch) starts from its own reading.
    const QVariant handle = db.driver()->handle();
    const void* raw = handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
    if (db.connectionName() != connection_ || raw != handle_) {
        connection_ = db.connectionName();
        handle_ = raw;
        version_ = version;
        return false;
    }
    if (version == version_) return false;
    version_ = version;
    ChangeHub::announce(db, AllChanges);
    return true;
}
