#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The recent operations and the custom shortcuts: table Often of the account
// set (shared by all its operators). A row names a function by the page code
// and the name of the button that runs it; replaying the row runs that button.

// Often.zt
enum TOftenKind : int {
    okShortcut = 1, // defined by the operators, at most 15
    okRecent = 2,   // appended each time a function is opened
};

struct OftenEntry {
    int id = 0;
    QString Form;   // page code: "Purchase", "Sale", "WX", "KC", "Money1", "Setup", "Form1"
    QString Sender; // the button's name on that page
    QString Caption;
    friend bool operator==(const OftenEntry& a, const OftenEntry& b) {
        return a.Form == b.Form && a.Sender == b.Sender && a.Caption == b.Caption;
    }
};

namespace Often {

inline constexpr int MaxShortcuts = 15;
inline constexpr int MaxRecentButtons = 21;
// Recent-operation rows kept when an operator logs in.
inline constexpr int KeptRecentRows = 20;

// Appends one recent-operation row. Throws DbError.
void AddOften(const QSqlDatabase& db, const QString& form, const QString& sender, const QString& caption);

// The recent operations, each combination of page, button and caption once
// (at most 21), the most recently used first. `id` is the newest row's id.
// Throws DbError.
std::vector<OftenEntry> recentOperations(const QSqlDatabase& db);

// The shortcuts in the order they were saved. Throws DbError.
std::vector<OftenEntry> shortcuts(const QSqlDatabase& db);

// Replaces every shortcut by `entries`, top to bottom, in one transaction.
// More than 15 entries are refused (std::invalid_argument) before anything is
// written. Throws DbError, leaving the shortcuts as they were.
void saveShortcuts(const QSqlDatabase& db, const std::vector<OftenEntry>& entries);

// Deletes all but the newest KeptRecentRows recent operations; shortcuts stay.
// Throws DbError.
void trimRecentOperations(const QSqlDatabase& db);

// Empties the recent operations of every operator of the account set.
// Throws DbError.
void clearRecentOperations(const QSqlDatabase& db);

} // namespace Often
