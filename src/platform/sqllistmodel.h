#pragma once

#include "gridrowsource.h"
#include "listshape.h"
#include "sqlpager.h"
#include "statement.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <optional>

// The rows of one list statement shown in a view, read as the view
// scrolls, a page at a time, never all at once: the Qt side of a list. The
// rows, their order and the pages come from a SqlPager (sqlpager.h); each
// page is read by a statement of its own that is finished before the page is
// shown, so that no statement stays open while the list does. What concerns
// the whole list comes from SQL over the same rows: the row count and the
// footer sums, the rows for export and print, and the position of a row to
// move to.
//
// The view sees every counted row (rowCount() is the list's count, so that
// the scroll bar describes the whole list); a row's page is read when the
// row is first shown or asked for, from the pages nearest to it (after the
// page before it or before the page after it, by their order values), the
// last page in the reverse of the list's order, any other from the row at
// its place: a row far down is reached without reading the rows before it.
// Only the pages read are held.
//
// Its states:
// - empty: no statement (at first, after clear()); nothing to read, no error;
// - run: setStatement()/reload() took the statement (a snapshot of its rows
//   where the list reads one), counted and summed it and read its first
//   page; sort() and refilter() read the first page again over the same rows;
// - reading: the pages of the rows shown are read as they are shown; a page
//   that comes back short (the data changed after the count) shows fewer
//   rows, until the list runs again;
// - failed: a statement or a page could not be read; readError() tells the
//   engine's text once per run, after the view's scrolling that asked for it.
//
// The model shows the fields given by setFields, in that order; every other
// field of the statement can still be read through value().
class SqlListModel : public QAbstractTableModel, public GridRowSource {
    Q_OBJECT
public:
    explicit SqlListModel(QObject* parent = nullptr);
    ~SqlListModel() override;

    // The connection the statements run on.
    void setDatabase(const QSqlDatabase& db);
    // The fields shown as columns, in order; empty shows every column of the
    // statement.
    void setFields(const QStringList& fields);
    QStringList fields() const { return fields_; }
    // Fields kept from the operator (a right hides them): never columns,
    // whatever fields are set, now or later, so that no view of the model
    // (the grid, its column chooser, export, print or filter row) shows
    // them. value() still reads them for the screen's own use.
    void withholdFields(const QStringList& fields);
    QStringList withheldFields() const { return withheld_; }
    void setFieldTitle(const QString& field, const QString& title);
    // Yes/no fields: shown as true/false (the grid draws a check box), and
    // filtered by "√".
    void setCheckFields(const QStringList& fields);
    // The field that tells rows apart (its values are unique): the last term
    // of every order, and the order of the list before a title is clicked.
    // A list with a key reads its statement itself; without one it reads a
    // snapshot of the statement's rows, in the statement's own order.
    void setKeyField(const QString& field) { pager_.setKeyField(field); }
    QString keyField() const { return pager_.keyField(); }
    // The field a row is found again by: the key, or in a list without one
    // (a snapshot) its first field.
    QString findingField() const { return keyField().isEmpty() ? fields_.value(0) : keyField(); }
    // The list's own order before the key ("field" or "field desc").
    void setOwnOrder(const QStringList& fields) { pager_.setOwnOrder(fields); }
    // A title click on `field` orders by `by` instead (each in the click's
    // direction), e.g. names by their pinyin short code first.
    void setSortFields(const QString& field, const QStringList& by) { pager_.setSortFields(field, by); }

    // The key, the own order, the title-click orders and whether the list
    // is a summary, as the list's module describes them (ListShape).
    void setShape(const ListShape& shape);

    // A summary (a grouped statement) is computed once per run into a
    // snapshot, which the count, the sums, the rows, title-click orders, the
    // filter row and exports then read: the grouping is not done again for
    // each of them, keyed or not. Set before running.
    void setMaterialised(bool on) { pager_.setSnapshot(on); }

    // Runs a statement, keeping the filters and the order. False when it
    // failed: the list is then empty and readError() was emitted.
    //
    // `totals`, when given, yields the count and the footer sums in place of
    // the statement while no filter text is set: one row for each row of the
    // statement, with every summed field of the same value, and nothing else
    // it needs to compute (no names joined, no text columns), so that a
    // grouped list is not grouped with all its columns once more for them.
    // A row of `totals` with the field SqlPager::kRowsField stands for that
    // many rows of the statement, so that the count and the sums may come
    // from different rows (a row count of groups, money from the headers).
    // Given as a function (ListTotals), it is called each time the count and
    // the sums are taken, on the list's connection.
    // `page`, when given to a summary with a key, yields one page of its rows
    // in the key's order (SqlPager::setStatement), so that the summary is
    // computed whole only when a title click or a filter asks for it.
    bool setStatement(const Statement& statement, const ListTotals& totals = {}, const ListPages& page = {});
    const Statement& statement() const { return pager_.statement(); }
    // Every column the statement reads, shown or not.
    const QStringList& statementColumns() const { return pager_.columns(); }
    // Runs the statement again (after a change of the data).
    bool reload();
    // Runs the list again after a change of the filter texts: a summary is
    // not computed again, its table is filtered.
    bool refilter();
    // Empties the list and forgets the statement.
    void clear();

    // Filter row: rows whose text of `field` contains `text`, letters
    // compared without case; an empty text removes the condition. Takes
    // effect with the next run (reload()).
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const { return pager_.filterText(field); }
    void clearFilterTexts() { pager_.clearFilterTexts(); }

    // Orders by a shown column (-1: the list's own order) and runs again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }

    // The statement as the list runs it: with the filters and the order.
    Statement listStatement() const { return pager_.listStatement(); }

    // A field of a row read so far (any field of the statement).
    QVariant value(int row, const QString& field) const;
    // The values of `field` of every listed row, in the order shown, by
    // running the list again from the start (for bulk actions); nullopt
    // when it could not be read.
    std::optional<QVariantList> listValues(const QString& field) const;
    // Moves to the first listed row whose `field` equals `value`: its
    // position is counted in SQL under the current order, then its page is
    // read. The row, or -1 when it is not listed.
    int locate(const QString& field, const QVariant& value);
    // Every field of the statement (columns() of the pager) and a read
    // row's values of them, the row of a list without a key told apart by
    // them all.
    QStringList statementFields() const { return pager_.columns(); }
    QVariantList rowValues(int row) const;
    // Moves to the listed row of a list without a key that holds the
    // values `values` of `fields` (rowValues()): the same row of its
    // snapshot where it still holds them all (a title click keeps the
    // snapshot), else the first that holds them all, else the first that
    // holds the same texts (a name, a code, a date: a change of the figures
    // leaves them). The row, or -1 when none is listed or the list has a key.
    int locateRecord(const QStringList& fields, const QVariantList& values);
    // Reads every page from the first, each after the one before, and the
    // rows added after the count meanwhile (the list grows by them); the
    // last row read, or -1 for an empty list.
    int fetchAll();
    // Pages read since the statement last ran (the first comes with it).
    int fetchCount() const { return fetches_; }
    // Rows held: those of the pages read.
    int rowsRead() const;

    // GridRowSource
    int listRowCount() const override { return pager_.count(); }
    std::optional<std::int64_t> listSum(const QString& field) const override;
    void setSumFields(const QStringList& fields) override;
    void setSumDecimals(const QHash<QString, int>& decimals) override;
    QHash<QString, int> sumDecimals() const { return pager_.sumDecimals(); }
    bool forEachListRow(const std::function<bool(const QVariantList& values)>& visit) const override;
    QString listFieldName(int column) const override { return fields_.value(column); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Nothing for a view to fetch: every counted row is there, read when
    // shown, so that a view at the end never reads the pages it skipped.
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    // Reads the page after those read from the first (for a caller that
    // reads on by itself).
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // Rows read from the first without a gap.
    int rowsReadFromFirst() const;
    // The rows a page holds.
    static constexpr int kPageRows = 256;
    // Reads pages of `rows` rows instead (at least one): a few rows of a
    // small set then cross as many page boundaries as a large set does.
    void setPageRows(int rows);
    int pageRows() const { return pageRows_; }

    // True for a name the model puts into SQL: letters, digits and "_", not
    // starting with a digit.
    static bool isSafeField(const QString& name) { return SqlPager::isSafeField(name); }
    // No outgrown() until the list runs again (it ran again for one and
    // found no more rows than it counted).
    void quietUntilNextRun() { outgrownTold_ = true; }

Q_SIGNALS:
    // A statement failed or rows could not be read (the list then shows
    // fewer rows than it has); `text` is the database engine's message.
    void readError(const QString& text);
    // The list is about to run again in a new order (a title click): the
    // rows read so far are still there.
    void aboutToSort();
    // The list ran again in a new order (a title click).
    void sorted();
    // Rows were written after the list counted them where it reads on
    // (another connection inserted rows after the place read): the list
    // holds more rows than it counts and must run again. Once per run.
    void outgrown();

private:
    // `totals`: count and sum again (not after a title click, which keeps
    // the rows).
    bool run(bool compute, bool totals = true);
    void reportError(const QString& text) const;
    // Reads page `page` unless it was read; false when it could not be.
    bool loadPage(int page);
    // Reads page `page`, which holds the row of the order values `at` as its
    // row `before`, around that row (SqlPager::rowsAround); unread where the
    // pager cannot, so that the page is then read by its place.
    void loadPageAround(int page, int before, const QVariantList& at);
    // The rows of page `page` by the count.
    int pageSlots(int page) const;
    // The rows of the pages read just before `page` (and just after it),
    // without a gap.
    QList<QVariantList> readBefore(int page) const;
    QList<QVariantList> readAfter(int page) const;
    void readFailed(const QString& text);
    void tellOutgrown();
    QVariant shown(int column, const QVariant& raw) const;
    void mapColumns();
    QVariant rowValue(int row, int column) const;
    // The value held of a query column of a row (its page read first where
    // it was not), or nullptr; valid until a page is read or dropped.
    const QVariant* cell(int row, int column) const;
    QString checkedField(const QString& field) const { return pager_.checkedField(field); }

    SqlPager pager_;
    QStringList fields_;
    bool fieldsGiven_ = false;
    QStringList withheld_;
    QHash<QString, QString> titles_;
    QStringList checkFields_;
    QList<int> queryColumn_;                // shown column -> query column
    QList<bool> checkColumn_;               // shown column -> a yes/no field
    QHash<int, QList<QVariantList>> pages_; // the pages read, by number; every query column
    int count_ = 0;                         // the rows listed
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int fetches_ = 0;
    int pageRows_ = kPageRows;
    bool running_ = false;
    bool errorShown_ = false;
    bool probing_ = true;
    bool outgrownTold_ = false;
    QString pendingError_;
};
