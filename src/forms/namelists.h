#pragma once

#include "changes.h"

#include <QString>
#include <QStringList>
#include <functional>

class ListFollower;
class QComboBox;

// The drop-down lists of names (warehouses, employees, settlement methods)
// that open screens offer: they follow the books while the screen is open.
namespace NameLists {

// Refills `box` with `entries`, quietly (no change signal), keeping the
// chosen entry; a choice no longer listed gives way to the first entry.
void refill(QComboBox* box, const QStringList& entries);

// While `box` lives, an entry renamed (a name of `kind` rewritten in the
// books) reads its new name, the choice staying on it. The rename is
// delivered before the change it comes with, so a refill on that change
// finds the choice under its new name.
void followRenames(QComboBox* box, ListedName kind);

// Both: the entries are `entries()` again whenever a change of `kinds` is
// committed, and a rename of `kind` is followed first.
void follow(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries);

// A list run with a name chosen in a drop-down that follows renames: its
// statement stays bound to the name as it was. When a name it was run with
// is renamed (`ranWith(kind, from, to)`; without it, when its statement binds
// `from`), the next run of its follower is `run` once, the screen's own
// query, which reads the name as it is now; the operator's row is kept as
// on every follow. A list that builds its rows itself (its follower has a
// rerun of its own) finds its names again there.
void rerunAfterRename(ListFollower* follower,
                      std::function<bool(ListedName, const QString&, const QString&)> ranWith,
                      std::function<void()> run);

// `names` with every `from` read as `to`; true when one was.
bool rename(QStringList& names, const QString& from, const QString& to);

} // namespace NameLists
