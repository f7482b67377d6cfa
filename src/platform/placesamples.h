#pragma once

#include "statement.h"

#include <QVariant>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

// Every `step`-th value of one column of a statement's rows in its order,
// each with the place of the first row of that value: read once on a
// connection of its own, on a thread of its own, while the list that asks
// for them counts its rows. A place far down the list is then found from
// the sample before it, among `step` rows at most, instead of from the top.
//
// The statement reads one column, ordered by it, never NULL. Values are
// compared as the schema compares them: numbers by value, before any text;
// text with ASCII letters folded (NOCASE).
class PlaceSamples {
public:
    struct Sample {
        QVariant value;
        int first = 0; // the place of the first row of `value`
    };

    // Starts reading `s` from the file `file` (opened read-only).
    PlaceSamples(const QString& file, const Statement& s, int step);
    // Interrupts a read still running and waits for it.
    ~PlaceSamples();
    PlaceSamples(const PlaceSamples&) = delete;
    PlaceSamples& operator=(const PlaceSamples&) = delete;

    // Waits for the read to end: false where it failed or was stopped.
    bool wait();
    // After wait(): the samples, one for each `step` rows from the first,
    // and the rows read in all.
    const std::vector<Sample>& samples() const { return samples_; }
    int total() const { return total_; }
    int step() const { return step_; }

    // Whether a file can be read by a connection of its own (not a
    // database in memory).
    static bool readable(const QString& file);
    // -1, 0 or 1 as `a` orders before, with or after `b`; nullopt where
    // they are not compared so (NULL, a blob).
    static std::optional<int> compare(const QVariant& a, const QVariant& b);
    // The last sample whose value orders before `value`; -1 where none does,
    // nullopt where the values cannot be compared.
    std::optional<int> lastBefore(const QVariant& value) const;

private:
    void read(const QString& file, const Statement& s);

    const int step_;
    std::vector<Sample> samples_;
    int total_ = -1;
    bool ok_ = false;
    std::mutex mutex_;
    sqlite3* handle_ = nullptr; // while the read runs, for an interrupt
    bool stopped_ = false;
    std::thread thread_;
};
