#pragma once

#include "changes.h"

#include <QString>
#include <QStringList>
#include <functional>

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

// `names` with every `from` read as `to`; true when one was.
bool rename(QStringList& names, const QString& from, const QString& to);

} // namespace NameLists
