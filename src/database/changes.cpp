#include "changes.h"

#include "placesamples.h"
#include "sql.h"
#include "sqliteengine.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtGlobal>
#include <exception>
#include <utility>

namespace {

const QString kCounters = QStringLiteral("ChangeCount");
const QString kRenames = QStringLiteral("ChangeRename");
const QString kTableCounters = QStringLiteral("TableChangeCount");

bool hasTable(const QSqlDatabase& db, const QString& table) {
    return db.isOpen() && Sql::tableExists(db, table);
}

QList<Change> kindsOf(Changes what) {
    QList<Change> kinds;
    for (int bit = 1; bit <= AllChanges.toInt(); bit <<= 1)
        if (what.testFlag(Change(bit))) kinds << Change(bit);
    return kinds;
}

// The counters as they stand, by kind.
QHash<int, qint64> readCounters(const QSqlDatabase& db) {
    QHash<int, qint64> counters;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select Kind,N from ChangeCount"));
    while (Sql::next(q))
        counters.insert(q.value(0).toInt(), q.value(1).toLongLong());
    return counters;
}

// Raises by one the counter of each of `keys` in `table`, whose rows are
// (`key`, N), a row made for a key that has none.
void raiseCounters(const QSqlDatabase& db, const QString& table, const QString& key,
                   const QVariantList& keys) {
    QStringList rows;
    for (int i = 0; i < keys.size(); ++i)
        rows << QStringLiteral("(:v%1,1)").arg(i);
    Sql::exec(db,
              QStringLiteral("insert into %1(%2,N) values%3 on conflict(%2) do update set N=N+1")
                  .arg(table, key, rows.join(QLatin1Char(','))),
              keys);
}

bool isListedName(int kind) {
    return kind >= int(ListedName::Warehouse) && kind <= int(ListedName::Supplier);
}

} // namespace

ChangeHub::ChangeHub() {
    Transaction::setEndListener([](const QString& connection, bool committed) {
        instance().transactionEnded(connection, committed);
    });
    Transaction::setCommitListener([](const QSqlDatabase& db) { instance().beforeCommit(db); });
    // A commit raises a counter for each table it wrote: the samples of a
    // long list's places stand through a commit to tables the list does not
    // read (log rows, scratch lines, drafts, another kind of document).
    PlaceSamples::setCounters([](const QStringList& tables) {
        QStringList marks;
        QVariantList names;
        for (const QString& t : tables) {
            marks << QStringLiteral(":v%1").arg(names.size());
            names << t;
        }
        return Statement{QStringLiteral("select coalesce(group_concat(Name||'='||N,','),'') from (select "
                                        "Name,N from %1 where Name in (%2) order by Name)")
                             .arg(kTableCounters, marks.join(QLatin1Char(','))),
                         names};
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
        return;
    }
    // The change committed alone: its counters follow at once, in a
    // transaction of their own, which delivers the announcement.
    try {
        if (hasTable(db, kCounters)) {
            Transaction t(db);
            announce(db, what);
            t.commit();
            return;
        }
    } catch (const DbError& e) {
        qWarning("the change counters could not be raised: %s", e.what());
    }
    hub.deliver(what);
}

void ChangeHub::announceRename(const QSqlDatabase& db, ListedName kind, const QString& from,
                               const QString& to) {
    if (from == to) return;
    ChangeHub& hub = instance();
    if (!Transaction::isOpen(db)) {
        try {
            if (hasTable(db, kRenames)) {
                Transaction t(db);
                announceRename(db, kind, from, to);
                t.commit();
                return;
            }
        } catch (const DbError& e) {
            qWarning("the rename could not be written down: %s", e.what());
        }
        hub.deliver({}, {{kind, from, to}});
        return;
    }
    qint64 id = 0;
    if (hasTable(db, kRenames)) {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("insert into ChangeRename(Kind,Old_Name,New_Name) "
                                               "values(:v0,:v1,:v2)"),
                                {int(kind), from, to});
        id = q.lastInsertId().toLongLong();
        Sql::exec(db, QStringLiteral("delete from ChangeRename where id<=:v0"), {id - KeptRenames});
    }
    const QMutexLocker lock(&hub.mutex_);
    hub.pendingRenames_[db.connectionName()].append({kind, from, to});
    if (id > 0) hub.pendingMarks_[db.connectionName()].renameIds << id;
}

void ChangeHub::follow(QObject* receiver, Changes kinds, std::function<void()> refresh) {
    connect(&instance(), &ChangeHub::changed, receiver, [kinds, refresh = std::move(refresh)](Changes what) {
        if (what & kinds) refresh();
    });
}

void ChangeHub::beforeCommit(const QSqlDatabase& db) {
    raiseKindCounters(db);
    raiseTableCounters(db);
}

void ChangeHub::raiseTableCounters(const QSqlDatabase& db) {
    sqlite3* engine = engineOf(db);
    if (!engine) return;
    // Also what the connection wrote outside a transaction since its last
    // commit.
    const QStringList tables = takeWrittenTables(engine);
    if (tables.isEmpty() || !hasTable(db, kTableCounters)) return;
    raiseCounters(db, kTableCounters, QStringLiteral("Name"), QVariantList(tables.cbegin(), tables.cend()));
    // The raise itself is no change of a list's rows.
    takeWrittenTables(engine);
}

void ChangeHub::raiseKindCounters(const QSqlDatabase& db) {
    Changes what;
    {
        const QMutexLocker lock(&mutex_);
        what = pending_.value(db.connectionName());
    }
    if (!what || !hasTable(db, kCounters)) return;
    // One raise per kind and commit, however often the work announced it.
    QVariantList kinds;
    for (const Change kind : kindsOf(what))
        kinds << int(kind);
    raiseCounters(db, kCounters, QStringLiteral("Kind"), kinds);
    const QHash<int, qint64> now = readCounters(db);
    const QMutexLocker lock(&mutex_);
    Marks& marks = pendingMarks_[db.connectionName()];
    for (const QVariant& kind : kinds)
        marks.counters[kind.toInt()] << now.value(kind.toInt());
}

void ChangeHub::transactionEnded(const QString& connection, bool committed) {
    Changes what;
    QList<Rename> renames;
    {
        const QMutexLocker lock(&mutex_);
        what = pending_.take(connection);
        renames = pendingRenames_.take(connection);
        const Marks marks = pendingMarks_.take(connection);
        if (committed) {
            for (Watch& w : watches_) {
                if (w.connection != connection) continue;
                for (auto it = marks.counters.cbegin(); it != marks.counters.cend(); ++it)
                    w.marks.counters[it.key()] += it.value();
                w.marks.renameIds += marks.renameIds;
            }
        }
    }
    if (committed) deliver(what, renames);
}

void ChangeHub::watch(const OtherCommits* watcher, const QString& connection) {
    const QMutexLocker lock(&mutex_);
    watches_[watcher] = {connection, {}};
}

void ChangeHub::unwatch(const OtherCommits* watcher) {
    const QMutexLocker lock(&mutex_);
    watches_.remove(watcher);
}

ChangeHub::Marks ChangeHub::takeMarks(const OtherCommits* watcher) {
    const QMutexLocker lock(&mutex_);
    const auto it = watches_.find(watcher);
    if (it == watches_.end()) return {};
    return std::exchange(it->marks, {});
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

OtherCommits::~OtherCommits() {
    ChangeHub::instance().unwatch(this);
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

void OtherCommits::readStart(const QSqlDatabase& db) {
    counters_.reset();
    lastRename_ = 0;
    ownRenames_.clear();
    tablesAwaited_ = false;
    try {
        if (hasTable(db, kCounters))
            counters_ = readCounters(db);
        else
            tablesAwaited_ = true;
        if (hasTable(db, kRenames))
            lastRename_ = Sql::scalar(db, QStringLiteral("select max(id) from ChangeRename")).toLongLong();
    } catch (const DbError& e) {
        qWarning("the change counters could not be read: %s", e.what());
        counters_.reset();
        tablesAwaited_ = false;
    }
}

void OtherCommits::awaitTables(const QSqlDatabase& db) {
    if (!tablesAwaited_) return;
    try {
        if (!hasTable(db, kCounters) || !hasTable(db, kRenames)) return;
    } catch (const DbError& e) {
        qWarning("the change tables could not be looked for: %s", e.what());
        return;
    }
    // Made after the first reading (the login's upgrade): everything they
    // hold was written since.
    tablesAwaited_ = false;
    counters_ = QHash<int, qint64>();
    lastRename_ = 0;
}

void OtherCommits::takeOwnMarks() {
    const ChangeHub::Marks marks = ChangeHub::instance().takeMarks(this);
    ownRenames_ += marks.renameIds;
    if (!counters_) return;
    // A value this connection's commit reached right after the one last seen
    // is its own; one further on means another program raised it between.
    for (auto it = marks.counters.cbegin(); it != marks.counters.cend(); ++it) {
        qint64& seen = (*counters_)[it.key()];
        for (const qint64 reached : it.value())
            if (reached == seen + 1) seen = reached;
    }
}

bool OtherCommits::check() {
    const QSqlDatabase db = db_();
    // A posting of this program is under way: its own commit announces it,
    // and the next reading sees what the others did meanwhile.
    if (!db.isOpen() || Transaction::isOpen(db)) return false;
    const qint64 version = dataVersion(db);
    if (version < 0) return false;
    // Another connection (an account-set switch) starts from its own reading.
    const void* raw = engineOf(db);
    if (db.connectionName() != connection_ || raw != handle_) {
        connection_ = db.connectionName();
        handle_ = raw;
        version_ = version;
        ChangeHub::instance().watch(this, connection_);
        readStart(db);
        return false;
    }
    awaitTables(db);
    takeOwnMarks();
    if (version == version_) return false;
    version_ = version;

    Changes what;
    QList<ChangeHub::Rename> renames;
    try {
        // The renames first: a commit between the two readings shows in the
        // counters next time.
        if (counters_ && hasTable(db, kRenames)) {
            QSqlQuery q = Sql::exec(
                db,
                QStringLiteral("select id,Kind,Old_Name,New_Name from ChangeRename where id>:v0 order by id"),
                {lastRename_});
            while (Sql::next(q)) {
                const qint64 id = q.value(0).toLongLong();
                lastRename_ = id;
                if (ownRenames_.removeOne(id) || !isListedName(q.value(1).toInt())) continue;
                renames.append(
                    {ListedName(q.value(1).toInt()), q.value(2).toString(), q.value(3).toString()});
            }
            ownRenames_.removeIf([this](qint64 id) { return id <= lastRename_; });
        }
        if (counters_) {
            const QHash<int, qint64> now = readCounters(db);
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (it.value() == counters_->value(it.key())) continue;
                if (it.key() > 0 && (it.key() & AllChanges.toInt()) == it.key()) what |= Change(it.key());
                // A kind this program does not know: a newer program changed
                // something; every kind may concern it.
                else
                    what = AllChanges;
            }
            *counters_ = now;
        } else {
            what = AllChanges;
        }
    } catch (const DbError& e) {
        qWarning("the change counters could not be read: %s", e.what());
        what = AllChanges;
    }
    if (!what && renames.isEmpty()) return false;
    ChangeHub::instance().deliver(what, renames);
    return true;
}
