#pragma once

#include "statement.h"

#include <QStringList>
#include <QVariant>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

// Every `step`-th value of one column of a statement's rows in its order,
// each with the place of the first row of that value: read on a connection
// of its own, on a thread of its own, while the list that asks for them
// counts its rows (and again when the set has changed since). A place far
// down the list is then found from the sample before it, among `step` rows
// at most, instead of from the top.
//
// The statement reads one column, ordered by it, never NULL. Values are
// compared as the schema compares them (compareStored). Beside the samples,
// in the same state of the set, the read takes the books' change counters
// of the tables the statement reads (setCounters), which tell later whether
// the rows may have changed since.
class PlaceSamples {
public:
    struct Sample {
        QVariant value;
        int first = 0; // the place of the first row of `value`
    };

    // Starts reading `s` from the file `file` (opened read-only).
    PlaceSamples(const QString& file, const Statement& s, int step);
    // Stops a read still running, also one waiting for another program's
    // lock, and waits for it to end.
    ~PlaceSamples();
    PlaceSamples(const PlaceSamples&) = delete;
    PlaceSamples& operator=(const PlaceSamples&) = delete;

    // Whether the read ended with its samples: false while it runs, and
    // where it failed or was stopped. Never waits.
    bool ready() const;
    // Waits for the read to end; whether it ended with its samples.
    bool wait() const;
    // Once ready(): the samples, one for each `step` rows from the first,
    // and the rows read in all.
    const std::vector<Sample>& samples() const { return samples_; }
    int total() const { return total_; }
    int step() const { return step_; }

    // Once ready(): the change counters in the state the samples were read
    // in, and the statement that reads them again (one value); invalid and
    // empty where there are none.
    const QVariant& counters() const { return counters_; }
    const Statement& countersStatement() const { return countersStatement_; }

    // Whether a file can be read by a connection of its own (not a
    // database in memory).
    static bool readable(const QString& file);
    // Makes the statement (one value) whose value moves with every commit
    // that writes one of `tables`, the tables of the main file a list's
    // statement reads: a commit that leaves it as it was changed none of its
    // rows. None (at first): every commit may have. One for the program, set
    // before any list runs.
    using Counters = std::function<Statement(const QStringList& tables)>;
    static void setCounters(Counters counters);
    static Statement countersFor(const QStringList& tables);
    // How many reads of samples were started in all, by any list.
    static int started();
    // The last sample whose value orders before `value`; -1 where none does.
    int lastBefore(const QVariant& value) const;

private:
    void read(const QString& file, const Statement& s);
    // Waits while another program holds the lock the read needs, as the
    // engine's own timeout waits, until stopped.
    static int busy(void* self, int tries);

    const int step_;
    std::vector<Sample> samples_;
    int total_ = -1;
    QVariant counters_;
    Statement countersStatement_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;        // told when stopped_ is set
    mutable std::condition_variable end_; // told when ended_ is set
    bool ok_ = false;
    bool ended_ = false;
    sqlite3* handle_ = nullptr; // while the read runs, for an interrupt
    bool stopped_ = false;
    std::thread thread_;
};
