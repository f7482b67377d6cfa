#pragma once

#include "datagrid.h"
#include "statement.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <optional>

// The rows of one list statement, read as the view scrolls, a page at a
// time, never all at once. Each page is read by a statement of its own
// (the list's order, which ends in the key, going on from the last row
// read) that is read to its end and finished before the page is shown: no
// statement stays open while the list does, so that it never keeps another
// program from writing to the file. What concerns the
// whole list comes from SQL over the same statement: the row count and the
// footer sums, the order of a title click, the filter row's conditions, the
// rows for export and print, and the position of a row to move to.
//
// The model shows the fields given by setFields, in that order; every other
// field of the statement can still be read through value(). Field names used
// in the SQL it builds are checked against the statement's own columns and a
// strict pattern, and quoted; every value is bound.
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
    void setFieldTitle(const QString& field, const QString& title);
    // Yes/no fields: shown as true/false (the grid draws a check box), and
    // filtered by "√".
    void setCheckFields(const QStringList& fields);
    // The field that tells rows apart: the last term of every order, and the
    // order of the list before a title is clicked.
    void setKeyField(const QString& field);
    QString keyField() const { return key_; }
    // A title click on `field` orders by `by` instead (each in the click's
    // direction), e.g. names by their pinyin short code first.
    void setSortFields(const QString& field, const QStringList& by);

    // A summary (a grouped statement) is computed once per run into a
    // temporary table of the connection, which the count, the sums, the
    // rows, title-click orders, the filter row and exports then read: the
    // grouping is not done again for each of them. Set before running.
    void setMaterialised(bool on) { materialised_ = on; }
    bool isMaterialised() const { return materialised_; }

    // Runs a statement, keeping the filters and the order. False when it
    // failed: the list is then empty and readError() was emitted.
    //
    // `totals`, when given, yields the count and the footer sums in place of
    // the statement while no filter text is set: one row for each row of the
    // statement, with every summed field of the same value, and nothing else
    // it needs to compute (no names joined, no text columns), so that a
    // grouped list is not grouped with all its columns once more for them.
    bool setStatement(const Statement& statement, const Statement& totals = {});
    const Statement& statement() const { return statement_; }
    const Statement& totalsStatement() const { return totals_; }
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
    QString filterText(const QString& field) const { return filters_.value(field); }
    void clearFilterTexts() { filters_.clear(); }

    // Orders by a shown column (-1: the list's own order) and runs again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // The statement as the list runs it: with the filters and the order.
    Statement listStatement() const;

    // A field of a row read so far (any field of the statement).
    QVariant value(int row, const QString& field) const;
    // The values of `field` of every listed row, in the order shown, by
    // running the list again from the start (for bulk actions); nullopt
    // when it could not be read.
    std::optional<QVariantList> listValues(const QString& field) const;
    // Moves to the first listed row whose `field` equals `value`: its
    // position is counted in SQL under the current order, then rows are read
    // up to it. The row, or -1 when it is not listed.
    int locate(const QString& field, const QVariant& value);
    // Reads every remaining row; the last row, or -1 for an empty list.
    int fetchAll();
    // Pages read since the statement last ran (the first comes with it).
    int fetchCount() const { return fetches_; }
    // True while the list's order is one no index serves, so that its
    // pages after the first are read through the keys of every listed row,
    // put in order once (see readOrderedPage).
    bool readsInKeyOrder() const { return !orderTable_.isEmpty(); }

    // GridRowSource
    int listRowCount() const override { return total_; }
    std::optional<std::int64_t> listSum(const QString& field) const override;
    void setSumFields(const QStringList& fields) override;
    bool forEachListRow(const std::function<bool(const QVariantList& values)>& visit) const override;
    QString listFieldName(int column) const override { return fields_.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // The rows a page holds.
    static constexpr int kPageRows = 256;

    // True for a name the model puts into SQL: letters, digits and "_", not
    // starting with a digit.
    static bool isSafeField(const QString& name);

Q_SIGNALS:
    // A statement failed or rows could not be read (the list then shows
    // fewer rows than it has); `text` is the database engine's message.
    void readError(const QString& text);
    // The list ran again in a new order (a title click).
    void sorted();

private:
    struct Term {
        QString field;
        bool descending = false;
    };
    bool run(bool totals, bool compute);
    // The statement the list reads: the temporary table of a materialised
    // summary, else the statement itself.
    Statement source() const;
    bool materialise();
    void dropTable(const QString& table);
    bool runTotals();
    QList<Term> orderTerms() const;
    // The statement with the filter conditions, without order.
    Statement filteredStatement() const;
    QString checkedField(const QString& field) const;
    // A failure is reported, or given in `error` when asked for.
    std::optional<QSqlQuery> exec(const Statement& s, bool forwardOnly, QString* error = nullptr) const;
    void reportError(const QString& text) const;
    // Reads the next page into the rows (appended as new rows unless
    // `quiet`, within a reset); false when it could not be read.
    bool readPage(bool quiet);
    // True when reading a page of the list sorts every listed row (its
    // order is served by no index), which each page by the order values of
    // the last row read would do again.
    bool sortsEveryRow() const;
    // Puts the order values (ending in the key) of every listed row, in the
    // list's order, into a temporary table, and finds in it the place of the
    // rows read so far; false when the list has no key.
    bool buildOrderTable();
    void dropOrderTable();
    // The ORDER BY terms of `terms`.
    static QString orderClause(const QList<Term>& terms);
    // The SQL condition that a row comes before the order values `at` under
    // `terms`, or, with `atOrAfter`, at or after them; its values are
    // appended to `params`.
    static QString orderCondition(const QList<Term>& terms, const QVariantList& at, bool atOrAfter,
                                  QVariantList& params);
    // The values of `terms` in a row read.
    QVariantList orderValues(const QList<Term>& terms, const QVariantList& row) const;
    // Whether a row read holds the order values `values` of `terms`.
    bool sameOrderValues(const QList<Term>& terms, const QVariantList& values, const QVariantList& row) const;
    // How many of the last rows read hold the order values `values`.
    int listedWith(const QList<Term>& terms, const QVariantList& values) const;
    // Runs a statement and reads all its rows, finishing it; nullopt when it
    // did not run. `error` tells a failure, also one while reading.
    std::optional<QList<QVariantList>> readRows(const Statement& s, QString& error) const;
    // Adds rows read after the last (as new rows of the view unless `quiet`).
    void appendRows(QList<QVariantList> rows, bool quiet);
    // Reads the next page through that table: the page's rows are found by
    // their keys (an index search where the key has one), then put in the
    // table's order.
    bool readOrderedPage(bool quiet);
    // The statement of the next page.
    Statement pageStatement() const;
    void readFailed(const QString& text);
    QVariant shown(int column, const QVariant& raw) const;
    void mapColumns();
    // The value at a row and query column of the rows read so far.
    QVariant rowValue(int row, int column) const;

    QString connection_;
    Statement statement_;
    Statement totals_; // the cheaper rows for the count and sums; empty: the statement
    bool hasStatement_ = false;
    bool materialised_ = false;
    QString table_;             // the temporary table of a materialised run
    QString orderTable_;        // the keys of a list in an order no index serves
    int orderRows_ = 0;         // rows of orderTable_
    int orderRead_ = 0;         // rows of orderTable_ read into pages so far
    bool orderDecided_ = false; // whether the pages need orderTable_ was seen
    QStringList fields_;
    bool fieldsGiven_ = false;
    QHash<QString, QString> titles_;
    QStringList checkFields_;
    QString key_;
    QHash<QString, QStringList> sortFields_;
    QHash<QString, QString> filters_;
    QStringList sumFields_;
    QStringList columns_;      // the statement's columns, as last run
    QList<int> queryColumn_;   // shown column -> query column
    QList<bool> checkColumn_;  // shown column -> a yes/no field
    bool probed_ = false;      // columns_ are those of the current source
    QList<QVariantList> rows_; // the rows read so far, every query column
    bool more_ = false;        // the last page was full: there may be more
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int total_ = 0;
    QHash<QString, std::int64_t> sums_;
    int fetches_ = 0;
    bool running_ = false;
    bool errorShown_ = false;
    QString pendingError_;
};
