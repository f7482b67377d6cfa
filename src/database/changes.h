#pragma once

#include <QFlags>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class OtherCommits;
class QTimer;

// What a committed change touched. Open lists refresh on what concerns
// them, without knowing which screen made the change.
enum class Change {
    Parts = 0x01,           // the parts catalogue (PartBasic)
    Stock = 0x02,           // stock quantities, costs and movements
    PartnerBalances = 0x04, // customers' and suppliers' balances
    Prices = 0x08,          // part prices and customers' last prices
    LookupLists = 0x10,     // units, types, brands, shelf locations …
    Operators = 0x20,       // operators, their warehouses and rights
    Documents = 0x40,       // posted documents and the money rows they carry
    Parameters = 0x80,      // the set's parameters (Sys_Setup)
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

// The names the screens offer in drop-down lists and name boxes, which a
// rename rewrites wherever they are copied: a customer's and a supplier's
// too (renamed by code, told by their names as before and after).
enum class ListedName { Warehouse, Employee, Settlement, ExpenseItem, IncomeItem, Customer, Supplier };

// Every kind of change: what a commit nobody described may have touched.
constexpr Changes AllChanges = Change::Parts | Change::Stock | Change::PartnerBalances | Change::Prices |
                               Change::LookupLists | Change::Operators | Change::Documents |
                               Change::Parameters;

// The announcements of changes, for the whole program.
//
// Logic announces what it changed as it changes it. Inside a Transaction the
// announcement waits for the outermost guard: it is delivered after that
// commits and dropped when it rolls back, so no list refreshes for work that
// was undone. Outside a transaction (one statement) it is delivered at once.
//
// Other programs on the set learn it from the set itself: the commit that
// carries an announcement raises, inside its transaction, one counter per
// kind of change in ChangeCount, and a rename writes a row of ChangeRename
// (kind, old name, new name) beside the rename. OtherCommits reads them. A
// commit that announced nothing (scratch lines, drafts, log rows, a login)
// raises none of them. Every commit, announced or not, also raises a counter
// per table it wrote in TableChangeCount: a long list's place samples stand
// while no table the list reads is written. Sets before the tables exist
// (the upgrade adds them) are told nothing.
class ChangeHub : public QObject {
    Q_OBJECT
public:
    static ChangeHub& instance();

    // Outside a transaction the counters are raised by a transaction of
    // their own, at once.
    static void announce(const QSqlDatabase& db, Changes what);
    // A name rewritten from `from` to `to`, delivered as a change is (after
    // the outermost commit, dropped on a rollback) and before the changes
    // announced with it, so that a list that refills on the change finds a
    // chosen name under its new name. Throws DbError when the rename cannot
    // be written down for the other programs (its transaction is then undone).
    static void announceRename(const QSqlDatabase& db, ListedName kind, const QString& from,
                               const QString& to);

    // Calls `refresh` whenever a change of one of `kinds` is delivered, while
    // `receiver` lives.
    static void follow(QObject* receiver, Changes kinds, std::function<void()> refresh);

    // The outermost transaction of `connection` ended (or the connection
    // closed): delivers or drops what was announced inside it. Transaction
    // tells the hub (its end listener, set when the hub is made: nothing is
    // announced before).
    void transactionEnded(const QString& connection, bool committed);

    // Renames kept for the other programs: older rows are deleted as new
    // ones come.
    static constexpr int KeptRenames = 200;

Q_SIGNALS:
    // Delivered after the commit, on the thread that committed. Receivers
    // refresh what they show and must not throw: a refresh that can fail
    // runs through guarded().
    void changed(Changes what);
    // A name was rewritten (announceRename), delivered before `changed`.
    void renamed(ListedName kind, const QString& from, const QString& to);

private:
    friend class OtherCommits;
    ChangeHub();
    struct Rename {
        ListedName kind;
        QString from;
        QString to;
    };
    // What a connection's commits wrote for the other programs: the values
    // its counters reached (in order, per kind) and its rename rows.
    struct Marks {
        QHash<int, QList<qint64>> counters;
        QList<qint64> renameIds;
    };
    void deliver(Changes what, const QList<Rename>& renames = {});
    // Inside the outermost transaction, just before it commits.
    void beforeCommit(const QSqlDatabase& db);
    void raiseKindCounters(const QSqlDatabase& db);
    void raiseTableCounters(const QSqlDatabase& db);
    // A watch of `connection` collects the marks of its commits from now on.
    void watch(const OtherCommits* watcher, const QString& connection);
    void unwatch(const OtherCommits* watcher);
    Marks takeMarks(const OtherCommits* watcher);

    // Connections of worker threads (a backup, an initialisation) end their
    // transactions here too.
    QMutex mutex_;
    QHash<QString, Changes> pending_;
    QHash<QString, QList<Rename>> pendingRenames_;
    QHash<QString, Marks> pendingMarks_;
    struct Watch {
        QString connection;
        Marks marks;
    };
    QHash<const OtherCommits*, Watch> watches_;
};

// The commits of other connections to the open set: another copy of the
// program on the same file posts, receives, adds parts. SQLite's
// `PRAGMA data_version` moves when another connection commits to the file
// (never for the connection's own commits, which announce themselves); on a
// move the watch reads the change counters and announces the kinds whose
// counters moved since its last reading, after the renames written since
// (ChangeHub). This connection's own commits raise the counters too: the
// watch knows the values they reached and does not take them for another's.
//
// The main window checks when it becomes active, and the idle timer every
// IdleInterval ms: one cheap pragma on the main connection, nothing else
// while the version stands.
class OtherCommits : public QObject {
    Q_OBJECT
public:
    // `db` gives the connection to watch (the main one, which an account-set
    // switch replaces).
    explicit OtherCommits(std::function<QSqlDatabase()> db, QObject* parent = nullptr);
    ~OtherCommits() override;

    // Reads the version: true when another connection committed since the
    // last reading and something was announced (the kinds it changed, the
    // names it renamed). A commit that announced nothing is heard as nothing.
    // The first reading of a connection, a closed connection and a
    // connection inside a transaction of its own announce nothing. A set
    // without the counters (or unreadable ones) announces every kind; once
    // they are made (the upgrade at the login), the watch reads them from
    // their start.
    bool check();
    // Starts the idle timer.
    void start();
    static constexpr int IdleInterval = 2000;

    // The version the connection reads now; -1 when it cannot be read.
    static qint64 dataVersion(const QSqlDatabase& db);

private:
    // Takes the values this connection's own commits left in the counters.
    void takeOwnMarks();
    // Reads where the counters and the renames stand now, as the starting point.
    void readStart(const QSqlDatabase& db);
    // A set that had no change tables at the first reading gets them when an
    // upgrade (the login's) makes them: they are then read from their start.
    void awaitTables(const QSqlDatabase& db);

    std::function<QSqlDatabase()> db_;
    QTimer* timer_;
    QString connection_;
    const void* handle_ = nullptr;
    qint64 version_ = -1;
    // The counters as last read (and raised by this connection's own commits);
    // nullopt when the set has none.
    std::optional<QHash<int, qint64>> counters_;
    qint64 lastRename_ = 0;
    QList<qint64> ownRenames_;
    // The first reading found no change tables.
    bool tablesAwaited_ = false;
};
