#include "changes.h"

#include "sql.h"

#include <QtGlobal>
#include <exception>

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

void ChangeHub::follow(QObject* receiver, Changes kinds, std::function<void()> refresh) {
    connect(&instance(), &ChangeHub::changed, receiver, [kinds, refresh = std::move(refresh)](Changes what) {
        if (what & kinds) refresh();
    });
}

void ChangeHub::transactionEnded(const QString& connection, bool committed) {
    Changes what;
    {
        const QMutexLocker lock(&mutex_);
        what = pending_.take(connection);
    }
    if (committed) deliver(what);
}

void ChangeHub::deliver(Changes what) {
    if (!what) return;
    // The change is committed whatever a receiver does: nothing it throws
    // may make the commit look failed.
    try {
        Q_EMIT changed(what);
    } catch (const std::exception& e) {
        qWarning("a receiver of a change announcement failed: %s", e.what());
    } catch (...) {
        qWarning("a receiver of a change announcement failed");
    }
}
