#pragma once

// Another copy's rename held inside its transaction: once its connection
// has rewritten the movements (a trigger of that connection, on the stock
// rows it rewrites next, calls hold_rename()), it waits there, its write
// lock held, until released.

#include "sql.h"
#include "sqliteengine.h"

#include <QSqlDatabase>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>

struct HeldRename {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;

    // Makes the rename run on `db` (the other copy's connection) hold.
    void holdOn(const QSqlDatabase& db) {
        sqlite3_create_function_v2(engineOf(db), "hold_rename", 0, SQLITE_UTF8, this, &HeldRename::hold,
                                   nullptr, nullptr, nullptr);
        Sql::exec(db, QStringLiteral("create temp trigger held after update of W_Name on main.Stock "
                                     "begin select hold_rename(); end"));
    }
    static void hold(sqlite3_context* context, int, sqlite3_value**) {
        auto* h = static_cast<HeldRename*>(sqlite3_user_data(context));
        std::unique_lock<std::mutex> lock(h->mutex);
        h->holding = true;
        h->changed.notify_all();
        h->changed.wait(lock, [h] { return h->released; });
        sqlite3_result_null(context);
    }
    // Until the rename holds, or was let go (also after a failure before).
    void awaitHolding() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return holding || released; });
    }
    void release() {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};
