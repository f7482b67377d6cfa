#pragma once

#include "changes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Messages;
class QWidget;
class SqlList;

// A list that shows what the books hold now. When a change of the kinds it
// reads is committed anywhere in the program (or by another copy on the
// set), a list the operator sees runs again at once and keeps its current
// row where that row still exists (found again by its key field, its place
// counted in SQL and its page read alone) at its place in the view; a list
// out of sight (another tab, another page) only marks itself stale and runs
// again when it is shown, so that a posting never recomputes every open
// analysis. A list whose last run took longer than kSlowRunMs (a summary of
// a long period) is not run again while the operator works with it: it
// marks itself stale and says so in its status line (kStaleText), and runs
// again when the operator runs it or when it is shown next. A list never
// run stays empty.
class ListFollower : public QObject {
    Q_OBJECT
public:
    // What a list of stock, balances or documents reads.
    static constexpr Changes DefaultKinds = Change::Stock | Change::Documents | Change::PartnerBalances;

    // Follows `list` while it lives; `keyField` names its rows (empty: the
    // key of the list's shape, SqlListModel::keyField(), or for a list
    // without one its first field). The list comes back at that record and
    // its place in the view on every path: run again on a change, shown
    // again, and the operator's "查询" after the list said it is out of date.
    ListFollower(SqlList* list, Messages& messages, Changes kinds = DefaultKinds,
                 const QString& keyField = QString());

    SqlList* list() const { return list_; }
    Changes kinds() const { return kinds_; }
    // The kinds the list reads from now on; none: it no longer follows.
    void setKinds(Changes kinds) { kinds_ = kinds; }
    bool isStale() const { return stale_; }
    // A list whose last run took longer is not run again by a change while
    // in sight.
    static constexpr qint64 kSlowRunMs = 1000;
    // That limit for this list instead (a negative one: every run is slow).
    void setSlowRunMs(qint64 ms) { slowRunMs_ = ms; }
    // What a stale list's status line says: how to run it again, in the
    // words of the screens (their run button "查询").
    static constexpr const char* kStaleText = "数据已变动，请按“查询”刷新";
    // How the list runs again: by default its statement again; a list read
    // from a table built for it (the stock distribution) builds the table
    // again with the conditions of its last run.
    void setRerun(std::function<void()> rerun) { rerun_ = std::move(rerun); }
    bool hasRerun() const { return bool(rerun_); }

    // Another widget that shows the list's figures (a chart drawn from it,
    // on a page beside the list): the list runs again on a change while
    // either is in sight, and when either is shown after a change it missed.
    void addCompanion(QWidget* widget);

    // True when the operator can see the widget: neither it nor a widget
    // holding it was hidden (a page of a tab widget not shown, a closed
    // window).
    static bool inSight(const QWidget* widget);

    // Runs the list again now, keeping the current row's key.
    void refresh();
    // The field the list's rows are found again by.
    QString key() const;

Q_SIGNALS:
    // The list ran again after a change.
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(Changes what);
    bool anyInSight() const;
    void markStale();

    SqlList* list_;
    QList<QWidget*> companions_;
    Messages& messages_;
    Changes kinds_;
    QString keyField_;
    std::function<void()> rerun_;
    qint64 slowRunMs_ = kSlowRunMs;
    bool stale_ = false;
    bool refreshing_ = false; // the list runs again by this follower
};
