#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// How a list reads its rows, as the module that writes its statement
// describes it, so that its screen and anything else that opens the list
// (the tests, the benchmark) set it up alike:
// - `key`: the field whose values tell the rows apart; it ends every order,
//   and the list reads its statement itself. Empty: the list reads a
//   snapshot of the statement's rows, in the statement's own order;
// - `ownOrder`: the list's order before the key ("field" or "field desc");
// - `summary`: a grouped statement, computed once per run into a snapshot
//   (keyed or not) that the count, the sums and every order then read;
// - `sortFields`: a title click on the first orders by the second instead.
struct ListShape {
    QString key;
    QStringList ownOrder;
    bool summary = false;
    std::vector<std::pair<QString, QStringList>> sortFields;

    // A list read by its key, after its own order if it has one.
    static ListShape keyed(const QString& key, const QStringList& ownOrder = {}) {
        ListShape s;
        s.key = key;
        s.ownOrder = ownOrder;
        return s;
    }

    // A grouped statement without a key of its own.
    static ListShape summaryList() {
        ListShape s;
        s.summary = true;
        return s;
    }
};
