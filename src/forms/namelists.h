#pragma once

#include "changes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ListFollower;
class QComboBox;
class QLineEdit;

// The name boxes of the screens: the drop-down lists of names (warehouses,
// employees, settlement methods, expense and income items, customers and
// suppliers) and the boxes a partner's name is typed or chosen in. Every
// screen's name box follows the books through these while the screen is
// open: a name renamed anywhere (in this program or another copy on the
// set) shows under its new name, still chosen, and one deleted is no longer
// offered.
namespace NameLists {

// Refills `box` with `entries`, quietly (no change signal), keeping the
// chosen entry. A choice no longer listed (deleted elsewhere) leaves the box
// with no choice, never another entry in its place: true then. In a box the
// operator types into, the text typed stays as typed.
bool refill(QComboBox* box, const QStringList& entries);

// Shows `text` chosen in `box` quietly: its entry, or no choice where it is
// no longer listed; in a box typed into, the text as it is.
void showChoice(QComboBox* box, const QString& text);

// What the name boxes tell the lists run with their names.
class Notices : public QObject {
    Q_OBJECT
public:
    static Notices& instance();
Q_SIGNALS:
    // A name box that followed the books (follow) lost its choice `name` of
    // `kind`: another copy (or this one) deleted it.
    void gone(ListedName kind, const QString& name);
};

// While `box` lives, an entry renamed (a name of `kind` rewritten in the
// books) reads its new name, the choice staying on it (in a box typed into,
// the name typed whole too). The rename is delivered before the change it
// comes with, so a refill on that change finds the choice under its new
// name.
void followRenames(QComboBox* box, ListedName kind);
// The same for an edit that holds a name whole (a partner's name box).
void followRenames(QLineEdit* edit, ListedName kind);

// Both: the entries are `entries()` again whenever a change of `kinds` is
// committed, and a rename of `kind` is followed first. A choice deleted
// leaves the box without a choice and is told (Notices::gone).
void follow(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries);

// A box typed into whose text is searched for in text the records keep as
// it was typed (not a name the books rename): its entries are `entries()`
// again whenever a change of `kinds` or a rename of `kind` is committed, and
// what the operator typed or chose stays as it is, a renamed or deleted
// name too.
void offer(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries);

// A list run with a name chosen in a drop-down that follows renames: its
// statement stays bound to the name as it was. When a name it was run with
// is renamed (`ranWith(kind, from, to)`; without it, when its statement binds
// `from`), the next run of its follower is `run` once, the screen's own
// query, which reads the name as it is now; the operator's row is kept as
// on every follow. A list that builds its rows itself (its follower has a
// rerun of its own) finds its names again there.
// When a name it was run with is deleted (its box lost the choice,
// Notices::gone; `ranWith(kind, name, name)`, or its statement binds the
// name), the list shows nothing (its statement forgotten) until the screen
// runs it again: no row of a name that is gone stands under a box that
// shows another or none.
void rerunAfterRename(ListFollower* follower,
                      std::function<bool(ListedName, const QString&, const QString&)> ranWith,
                      std::function<void()> run);

// The list of `follower` is run with the name chosen in one name box of
// `kind` (`chosen()` gives it; empty: no name): when that name is renamed,
// the list runs once as `run`, the screen's own query for it, with the name
// as it is now (rerunAfterRename); when it is deleted, the list shows nothing.
void followWithName(ListFollower* follower, ListedName kind, std::function<QString()> chosen,
                    std::function<void()> run);

// `names` with every `from` read as `to`; true when one was.
bool rename(QStringList& names, const QString& from, const QString& to);

} // namespace NameLists
