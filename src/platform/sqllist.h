#pragma once

#include "sqlpager.h"
#include "statement.h"

#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class DataGrid;
class GridFilterRow;
class QLabel;
class Messages;
class QSqlDatabase;
class QTimer;
class SqlListModel;
class WaitCursor;

// A list on an SQL statement: the model that reads its rows as the grid
// scrolls, the data grid with its footers and list tools, and the filter row
// above it. Every SQL list of the program is one of these: the owner sets
// the fields, titles and footers once, then runs statements.
//
// A filter typed into the filter row runs the list again after a short pause
// in typing, so the keyboard never waits for the database; a title click
// orders the list in SQL. A filter shows the list from its first row; a
// title click keeps the operator's record current, at its place in the
// view, in the new order.
// Read errors are shown as "读取数据出错：" and the engine's text; a fault of
// the file itself (a damaged page, a failing disk …) as the message that
// names the file and the remedy (storageErrorMessage).
class SqlList : public QWidget {
    Q_OBJECT
public:
    SqlList(Messages& messages, QWidget* parent = nullptr);
    ~SqlList() override;

    SqlListModel* model() const { return model_; }
    DataGrid* grid() const { return grid_; }
    GridFilterRow* filterRow() const { return filterRow_; }

    void setDatabase(const QSqlDatabase& db);

    // Fields a right keeps from the operator (costs): no longer columns of
    // the list, so that neither the grid nor its column chooser, export,
    // print or filter row can show them, nor a footer sum them; set again
    // after footers are given to them. The statement may still read them.
    void withholdFields(const QStringList& fields);

    // Runs a statement; the filters and the order stay. The first row becomes
    // the current one. False when it failed (the error was shown). `totals`:
    // cheaper rows for the count and the footer sums; `page`: a summary's
    // page in its key's order (SqlListModel::setStatement).
    bool run(const Statement& statement, const ListTotals& totals = {}, const ListPages& page = {});
    // Runs a statement in its own order, without the filter row's texts: an
    // order chosen by a title click before is dropped.
    bool runInOwnOrder(const Statement& statement, const ListTotals& totals = {}, const ListPages& page = {});
    // Runs the last statement again.
    bool reload();
    // Runs the last statement again with its filter and order and stays at
    // the current row: the row of the same `keyField` value where one is
    // named and still listed, moved to by its place counted in SQL (the rows
    // before it are not read), else the row of the same number (the last
    // one when the list got shorter); the current row keeps its place in
    // the view, and a view moved away from the current row stays where it
    // is. The list shows what changed elsewhere. Nothing for a list never
    // run.
    bool refresh(const QString& keyField = QString());
    // Where the operator is in the list: the current record (its value of
    // `keyField`) and its place in the view (rows below the view's top).
    struct Place {
        QString keyField;
        QVariant key;
        int row = -1; // none: the list had no current row
        int column = 0;
        int top = 0;     // the first row in the view
        int offset = -1; // the current row's rows below it; -1: not counted
        // Whether the current row was in the view: the operator may have
        // moved the view away from it (the scroll thumb).
        bool shown = true;
        // A list without a key: every field of the record and its values
        // (SqlListModel::rowValues()), by which it is found again as it was,
        // not as the first row of the same first field.
        QStringList fields;
        QVariantList values;
    };
    Place place(const QString& keyField) const;
    // The next run of the list (run(), runInOwnOrder(), reload(): the
    // operator's "查询" after the list was told it is out of date, or the
    // run that builds its rows again) lands on the current record found by
    // `keyField`, at its place in the view, instead of the first row; the
    // first row where the record is no longer listed. The place is taken
    // when the list runs, or now where the list is emptied before it runs.
    // A filter typed or a refresh() drops it.
    void keepPlaceOnNextRun(const QString& keyField);
    bool keepsPlace() const { return keep_.has_value(); }
    // The next run lands on its first row again.
    void dropKeptPlace() { keep_.reset(); }
    // Makes the first listed row whose `field` equals `value` the current
    // one and scrolls to it; false (and the current row unchanged) when it
    // is not listed.
    bool locate(const QString& field, const QVariant& value);
    void moveToFirst();
    // Moves to the last row (its page read alone, from the list's end).
    void moveToLast();
    // The field of the current row (any field of the statement).
    QVariant currentValue(const QString& field) const;
    // Rows listed (the whole list, not only those read).
    int rowCount() const;
    // The field's values of every listed row, in the order shown, read anew
    // (for actions on all listed rows). Empty when they could not be read.
    QVariantList listedValues(const QString& field) const;

    // Empties the filter row without running the list.
    void clearFilter();
    // Runs a filter typed during the pause now.
    void applyPendingFilter();
    bool filterPending() const;
    // Pause in typing after which the filter row runs the list, in ms.
    static constexpr int FilterPause = 250;

    // How long the list's last run took (its statement, count, sums and
    // first page, and the building of what it reads), in ms; 0 before the
    // first.
    qint64 lastRunMs() const { return lastRunMs_ + buildMs_; }
    // How long building the table the list reads took (a table built for a
    // run, which running the list again builds again), in ms: counted in
    // lastRunMs() until set again.
    void setBuildMs(qint64 ms) { buildMs_ = ms; }
    // A line under the list that tells something about its rows (e.g. that
    // they are out of date); empty hides it. A run of the list clears it.
    void setStatusText(const QString& text);
    QString statusText() const;
    QLabel* statusLine() const { return status_; }

Q_SIGNALS:
    // The list ran (its statement, again or anew, or another order or filter).
    void ran();

private:
    void showReadError(const QString& text);
    // Runs `run` on the model with the wait cursor, timed; then clears the
    // status line and tells ran().
    bool timed(const std::function<bool()>& run);
    // The filter row's texts become the list's conditions.
    void takeFilter();
    // Runs `run` timed (timed()), then shows the first row, or the place
    // kept for this run (keepPlaceOnNextRun()).
    bool runKeeping(const std::function<bool()>& run);
    // Runs and lands on `kept` (taken before the list emptied), or on row 1.
    bool runAt(const std::optional<Place>& kept, const std::function<bool()>& run);
    // The place the next run keeps, taken now (it drops it): none, or the
    // current one, or the one taken when it was asked for where the list
    // has no current row now.
    std::optional<Place> takeKept();
    // The row of the place's record in the list as it reads now (its place
    // counted in SQL); -1 where it is not listed.
    int rowOf(const Place& place);
    // Makes `row` the current row at the place's offset in the view; with
    // `keepView`, a view the operator moved away from the current row
    // stays where it was.
    void showAt(const Place& place, int row, bool keepView = false);

    Messages& messages_;
    SqlListModel* model_;
    DataGrid* grid_;
    GridFilterRow* filterRow_;
    QTimer* filterTimer_;
    QLabel* status_;
    qint64 lastRunMs_ = 0;
    qint64 buildMs_ = 0;
    WaitCursor* wait_ = nullptr; // the hourglass while the list runs
    QString file_;               // the database's file, named in a storage fault
    // The place the next run keeps, as it was when asked (the list may be
    // emptied before it runs: a table built for it again).
    std::optional<Place> keep_;
    // The operator's place while a title click orders the list anew.
    std::optional<Place> sortKept_;
};
