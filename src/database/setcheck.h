#pragma once

#include <QSqlDatabase>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The check of an account set that runs beside its open connection.
//
// Reading every page of a large set takes a second; the start runs the
// check on a connection of its own while the login dialog waits for the
// password. Until its verdict is known, nothing may be written to the set:
// the guard makes every statement of the guarded connection that would
// write to the set wait for the verdict, and refuses it when the set failed.
class SetCheck {
public:
    // The check proper: empty when `file` is sound, else what is wrong.
    using Checker = std::function<QString(const QString& file)>;

    // Starts checking `file` with `checker` on a thread of its own.
    SetCheck(const QString& file, Checker checker);
    // Waits for a check still running.
    ~SetCheck();
    SetCheck(const SetCheck&) = delete;
    SetCheck& operator=(const SetCheck&) = delete;

    bool finished() const;
    // Waits for the verdict: empty when the set is sound, else the message
    // for the operator (the damaged set and what the check found).
    QString wait();

    // Makes every statement prepared on `db` that writes to the set wait
    // for the verdict (and fail when the set failed it), until unguard().
    // `db` must be an open connection of the calling thread.
    void guard(const QSqlDatabase& db);
    void unguard();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QString problem; // what the checker found
        QString file;
        void* engine = nullptr; // the guarded connection's sqlite3 handle
        QString wait();
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
    void* guarded_ = nullptr; // the sqlite3 handle with our authorizer
};
