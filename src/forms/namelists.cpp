/*
 * Keeps name combo boxes and line edits in step with the books through ChangeHub's renamed signal
 * and ChangeHub::follow callbacks, changing entries under a QSignalBlocker so no edit signal
 * fires. follow wires a box for renames and for refills; a refill that drops a chosen name is
 * broadcast through the Notices singleton's gone signal. rerunAfterRename listens to both gone and
 * renamed for a ListFollower: gone clears its model, while renamed installs a rerun that is
 * removed again after the next refreshed signal. Every connection uses the box, edit or follower
 * as its context, so Qt drops it when that object is destroyed.
 */
#include "namelists.h"

#include "listfollower.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace NameLists {

Notices& Notices::instance() {
    // A function-local static built on first call, so every gone emitted by follow reaches each
    // list connected through rerunAfterRename.
    static Notices notices;
    return notices;
}

bool refill(QComboBox* box, const QStringList& entries) {
    const QString was = box->currentText();
    // A non-editable box counts as having a choice only with a current index and non-empty text,
    // so an empty entry chosen is never reported as lost.
    const bool chosen = box->currentIndex() >= 0 && !was.isEmpty();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    // Exact, case-sensitive match of the whole text: a chosen "Main" is not found again as "main".
    const int at = box->findText(was, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (box->isEditable()) {
        // What the operator typed stays, a name or part of one.
        box->setCurrentIndex(at);
        // Setting index -1 can clear an editable box's text, so text with no matching entry is
        // written back afterwards.
        if (at < 0) box->setEditText(was);
        return false;
    }
    // A choice gone leaves none: the box never shows another name over
    // what was run for the one it had.
    box->setCurrentIndex(at);
    // Example: "A" chosen, refilled with ["B","C"], leaves index -1 and returns true; a box with
    // nothing chosen returns false.
    return chosen && at < 0;
}

void showChoice(QComboBox* box, const QString& text) {
    const QSignalBlocker quiet(box);
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    box->setCurrentIndex(at);
    if (at < 0 && box->isEditable()) box->setEditText(text);
}

void followRenames(QComboBox* box, ListedName kind) {
    QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed, box,
                     [box, kind](ListedName renamed, const QString& from, const QString& to) {
                         if (renamed != kind) return;
                         const QSignalBlocker quiet(box);
                         // Taken before any item changes: only edit text equal to the old name is
                         // rewritten whole; text that merely contains it stays.
                         const bool typed = box->isEditable() && box->currentText() == from;
                         for (int i = 0; i < box->count(); ++i)
                             if (box->itemText(i) == from) box->setItemText(i, to);
                         if (typed) box->setEditText(to);
                     });
}

void followRenames(QLineEdit* edit, ListedName kind) {
    QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed, edit,
                     [edit, kind](ListedName renamed, const QString& from, const QString& to) {
                         if (renamed != kind || edit->text() != from) return;
                         const QSignalBlocker quiet(edit);
                         edit->setText(to);
                     });
}

void follow(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries) {
    followRenames(box, kind);
    ChangeHub::follow(box, kinds, [box, kind, entries = std::move(entries)] {
        // Read before the refill, so the notice names what the box held rather than the emptied
        // choice.
        const QString was = box->currentText();
        if (refill(box, entries())) Q_EMIT Notices::instance().gone(kind, was);
    });
}

void offer(QComboBox* box, ListedName kind, Changes kinds, std::function<QStringList()> entries) {
    // One closure serves both triggers, and refill's result is ignored, so an offered box never
    // tells Notices of a loss.
    const auto again = [box, entries = std::move(entries)] { refill(box, entries()); };
    ChangeHub::follow(box, kinds, again);
    // A rename comes without a change of its own: the entries read again.
    QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed, box,
                     [kind, again](ListedName renamed, const QString&, const QString&) {
                         if (renamed == kind) again();
                     });
}

void rerunAfterRename(ListFollower* follower,
                      std::function<bool(ListedName, const QString&, const QString&)> ranWith,
                      std::function<void()> run) {
    QObject::connect(&Notices::instance(), &Notices::gone, follower,
                     [follower, ranWith](ListedName kind, const QString& name) {
                         SqlListModel* model = follower->list()->model();
                         const Statement& ran = model->statement();
                         if (ran.sql.isEmpty()) return;
                         // Matches when the bound parameters hold the lost name as an equal
                         // QVariant, or when ranWith accepts it with from and to both that name.
                         if (!ran.params.contains(QVariant(name)) && !(ranWith && ranWith(kind, name, name)))
                             return;
                         // Nothing of a name that is gone until the screen runs again.
                         follower->list()->dropKeptPlace();
                         model->clear();
                     });
    QObject::connect(&ChangeHub::instance(), &ChangeHub::renamed, follower,
                     [follower, ranWith = std::move(ranWith),
                      run = std::move(run)](ListedName kind, const QString& from, const QString& to) {
                         const Statement& ran = follower->list()->model()->statement();
                         // A follower with a rerun already set is skipped: it builds its own rows
                         // or still holds a one-shot rerun from an earlier rename.
                         if (ran.sql.isEmpty() || follower->hasRerun()) return;
                         if (ranWith ? !ranWith(kind, from, to) : !ran.params.contains(QVariant(from)))
                             return;
                         follower->setRerun(run);
                         // Once: the list then runs on its new statement again.
                         QObject::connect(
                             follower, &ListFollower::refreshed, follower,
                             [follower] { follower->setRerun({}); }, Qt::SingleShotConnection);
                     });
}

void followWithName(ListFollower* follower, ListedName kind, std::function<QString()> chosen,
                    std::function<void()> run) {
    rerunAfterRename(
        follower,
        [kind, chosen = std::move(chosen)](ListedName renamed, const QString& from, const QString& to) {
            // A name deleted is told once its box lost it: the list's
            // statement binds it then.
            const QString name = chosen();
            // Both ends are accepted because the box may already show the new name: "North"
            // renamed to "N1" matches whether chosen() gives "North" or "N1".
            return renamed == kind && !name.isEmpty() && (name == from || name == to);
        },
        std::move(run));
}

// Example: ["A","B","A"] with "A" read as "C" becomes ["C","B","C"] and returns true; with no
// match the list is untouched and false returns.
bool rename(QStringList& names, const QString& from, const QString& to) {
    bool renamed = false;
    for (QString& n : names) {
        if (n == from) {
            n = to;
            renamed = true;
        }
    }
    return renamed;
}

} // namespace NameLists
