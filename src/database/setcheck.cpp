#include "setcheck.h"

#include "sqliteengine.h"
#include "storageerror.h"

#include <QVariant>
#include <cstring>
#include <sqlite3.h>

namespace {

// What a statement does to the set that must wait for the verdict: every
// change of its rows or its schema (temporary tables excepted), and every
// pragma that sets a value.
bool writesToSet(int action, const char* pragmaValue, const char* database) {
    if (database && std::strcmp(database, "temp") == 0) return false;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return true;
    case SQLITE_PRAGMA:
        return pragmaValue != nullptr;
    default:
        return false;
    }
}

} // namespace

QString SetCheck::State::wait() {
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return finished; });
    if (problem.isEmpty()) return {};
    // A lock held past the wait or a failing disk is told as such; anything
    // else the check finds is damage.
    const StorageFault fault = storageFault(problem);
    if (fault != StorageFault::None && fault != StorageFault::Damaged)
        return storageErrorMessage(problem, file);
    return damagedFileMessage(file, problem);
}

SetCheck::SetCheck(const QString& file, Checker checker) : state_(std::make_shared<State>()) {
    state_->file = file;
    thread_ = std::thread([state = state_, checker = std::move(checker), file] {
        // The checker closes its connection before the verdict is told, so
        // that a save waiting for the verdict finds no reader of ours.
        const QString problem = checker(file);
        {
            const std::lock_guard lock(state->mutex);
            state->problem = problem;
            state->finished = true;
        }
        state->done.notify_all();
    });
}

SetCheck::~SetCheck() {
    unguard();
    if (thread_.joinable()) thread_.join();
}

bool SetCheck::finished() const {
    const std::lock_guard lock(state_->mutex);
    return state_->finished;
}

QString SetCheck::wait() {
    return state_->wait();
}

void SetCheck::guard(const QSqlDatabase& db) {
    unguard();
    sqlite3* h = engineOf(db);
    if (!h) return;
    state_->engine = h;
    sqlite3_set_authorizer(
        h,
        [](void* data, int action, const char* first, const char* second, const char* database,
           const char*) -> int {
            auto* state = static_cast<State*>(data);
            if (writesToSet(action, second, database) && !state->wait().isEmpty()) return SQLITE_DENY;
            return writeAuthorization(static_cast<sqlite3*>(state->engine), action, first, database);
        },
        state_.get());
    guarded_ = h;
}

void SetCheck::unguard() {
    if (!guarded_) return;
    trackWrites(static_cast<sqlite3*>(guarded_));
    guarded_ = nullptr;
}
