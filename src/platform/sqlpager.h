#pragma once

#include "pagesources.h"
#include "statement.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

// The rows of one list statement in a total order, read a page at a time:
// the clicked columns, then the list's own order, then a field that tells
// every row apart. A page is the rows strictly after the order values of the
// last row read (an index search where an index serves the order), never
// rows counted from the start or counted among equal values: a row deleted,
// added or changed elsewhere cannot make a page skip or repeat a row.
//
// Where the rows come from:
// - a list with a key field of its own (unique, e.g. a record's code) reads
//   its statement itself, page by page: the rows as they stand now;
// - any other list (one without a key, or a summary) reads a snapshot: the
//   statement's rows, computed once when it runs, in a temporary table of
//   the connection whose row number (kRowField, in the statement's own order)
//   is the key; a new order or filter reads the same snapshot, a new run
//   takes a new one;
// - a summary with a key that is also given the rows of one page in the
//   key's order (a statement the owner writes so that a page costs a page,
//   not the whole summary) reads those pages while it is in the key's order
//   and unfiltered, its count and sums from the cheaper rows (a click on
//   the key ascending keeps them); the snapshot is taken only when a title
//   click or a filter asks for the other rows (the first page of a sort
//   that keeps only that page would cost the whole summary as well), or a
//   place the pages cannot start at;
// - a keyed list in an order that no index serves puts the keys of its rows
//   in that order once, when its second page is asked for, and reads each
//   further page's rows by their keys, as they stand now (a row deleted
//   meanwhile is left out); when its key repeats, it takes a snapshot of the
//   rows instead. No page sorts every row again. A title click into such
//   an order on a list longer than a few pages reads its first page through
//   the keys of those pages, which one sort that keeps them yields (no
//   dearer than the sort that keeps the first page), so that scrolling
//   through them sorts nothing again; past them the keys of every row are
//   put in order.
// Every sort of every row is written so that no index is scanned for the
// order's sake (pagesql::sortClause).
// A snapshot's columns compare text without case, as every text column of
// the schema does, so that its order and its page conditions agree with the
// other lists. An index on the snapshot serves an order other than its own.
//
// Each of those is a page source of its own (pagesources.h): KeyPages,
// SnapshotPages, OwnerPages, and KeyTable (or a SnapshotPages of the rows in
// that order); the owner's cheaper rows for the count and the sums are
// ListTotals. The pager chooses the source and keeps what they share: the
// order, the conditions, the columns, the count and the sums.
//
// Field names put into SQL are checked against the statement's columns and a
// strict pattern, and quoted; every value is bound. Nothing stays open
// between two calls, so that a list never keeps another program from writing.
class SqlPager : private PageReader {
public:
    using Term = PageTerm;
    // The key of a snapshot's rows: their place in the statement's order.
    static constexpr const char* kRowField = pagesql::kRowField;
    // A field of the cheaper rows for the count and the sums: a row that
    // holds it stands for that many rows of the list (and none without it).
    static constexpr const char* kRowsField = pagesql::kRowsField;

    SqlPager() = default;
    ~SqlPager();
    SqlPager(const SqlPager&) = delete;
    SqlPager& operator=(const SqlPager&) = delete;

    void setConnection(const QString& name) { connection_ = name; }
    QString connection() const override { return connection_; }
    // The field whose values are unique: the list then reads its statement
    // itself. Empty: the list reads a snapshot.
    void setKeyField(const QString& field) { key_ = field; }
    QString keyField() const override { return key_; }
    // The list's own order before the key: fields, each "name" or "name desc".
    void setOwnOrder(const QStringList& fields) { ownOrder_ = fields; }
    // A summary is always read from a snapshot, keyed or not.
    void setSnapshot(bool on) { summary_ = on; }
    // A title click on `field` orders by `by` instead.
    void setSortFields(const QString& field, const QStringList& by) { sortFields_.insert(field, by); }
    // The clicked field (empty: the list's own order) and its direction.
    void setClicked(const QString& field, bool descending);
    // Yes/no fields: filtered by "√".
    void setCheckFields(const QStringList& fields) { checkFields_ = fields; }
    // Rows whose text of `field` contains `text`, without case.
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const { return filters_.value(field); }
    void clearFilterTexts() { filters_.clear(); }
    void setSumFields(const QStringList& fields) { sumFields_ = fields; }
    QStringList sumFields() const { return sumFields_; }
    // The decimals a summed field's rows show (GridRowSource::setSumDecimals).
    void setSumDecimals(const QHash<QString, int>& decimals) { sumDecimals_ = decimals; }
    QHash<QString, int> sumDecimals() const { return sumDecimals_; }

    // Takes a statement (and the cheaper rows for the count and the sums
    // while no filter narrows a list that reads its statement itself, and a
    // summary's page in its key's order, or a keyed list's place rows). The
    // page's placeholders are named:
    // ":sqllist_after" takes the key of the last row read (NULL for the
    // first page), ":sqllist_limit" the number of rows asked for; its values
    // are those of its other names, in the order they first appear. The
    // page's keys count a key's place (position()) without the summary; the
    // keys its totals read, when it gives them, place it without counting; a
    // keyed list's place rows count a row's place in an order of their fields
    // without computing the rows before it (KeyPages::position).
    void setStatement(const Statement& statement, const ListTotals& totals, const ListPages& page = {});
    const Statement& statement() const override { return statement_; }
    // Makes the list ready to read from its first row: with `compute`, a new
    // snapshot where the list reads one, and the statement's columns; then
    // the count and the sums, unless `totals` is false (a new order of the
    // same rows keeps them). False with `error` set when it failed.
    bool start(bool compute, QString& error, bool totals = true);
    // The count and the sums again (after a change of the sum fields).
    bool computeTotals(QString& error);
    // The list counts no row and sums nothing (its rows could not be read).
    void resetTotals() {
        total_ = 0;
        sums_.clear();
        totalsKnown_ = false;
    }
    // Drops the snapshots and forgets the statement.
    void clear();

    // The statement's columns (with kRowField on a snapshot).
    const QStringList& columns() const override { return columns_; }
    bool isRowField(const QString& column) const;
    int count() const { return total_; }
    std::optional<std::int64_t> sum(const QString& field) const;

    // The next rows after those read (`read`, every column, in the list's
    // order; empty: from the first): up to `limit` rows strictly after the
    // order values of the last; nullopt when they could not be read, `error`
    // also telling a failure while reading the rows returned. `full` tells
    // whether the page came back whole, so that more rows may follow.
    //
    // A key that does not tell every row apart (an owner's field with
    // repeated values) leaves rows of the last row's very order values: those
    // are read again with the page, and the ones equal in every column to a
    // row read already are left out.
    // `decide`: a keyed list in an order no index serves chooses where its
    // further pages come from (decideOrder()). `later`: rows read already
    // after the page (a gap between two read stretches), whose rows of those
    // order values are left out too.
    std::optional<QList<QVariantList>> rowsAfter(const QList<QVariantList>& read, int limit, QString& error,
                                                 bool& full, bool decide = true,
                                                 const QList<QVariantList>& later = {});
    // The rows [position, position + limit) of a list of `count` rows, read
    // from the rows nearest to them by their order values: strictly after
    // `before` (the rows just before the place, read already), strictly
    // before `after` (the rows just after it), the last rows of the list in
    // the reverse of its order, or elsewhere from the row at the place,
    // found by its place in the order (an index serves it), on. The rows
    // before a place are not read to find it. A list read from the owner's
    // pages takes its snapshot for a place they do not go on to
    // (takeSourceChanged()). Fewer rows where the list has fewer.
    std::optional<QList<QVariantList>> rowsAt(int position, int limit, int count,
                                              const QList<QVariantList>& before,
                                              const QList<QVariantList>& after, QString& error);
    // True once after the rows came to be read from another source (a
    // snapshot taken in place of the owner's pages): the rows read before
    // are read again from it.
    bool takeSourceChanged();
    // The place in the list of the first row whose `field` equals `value`:
    // -1 when no listed row has it, nullopt on an error. `at`, when given,
    // takes the row's order values where its page can be read around them
    // (rowsAround()), else is left empty. A summary read from the owner's
    // pages finds a key's place among the keys its totals read, or counts it
    // by the page's keys; another field's place is counted in its snapshot,
    // taken for it.
    std::optional<int> position(const QString& field, const QVariant& value, QString& error,
                                QVariantList* at = nullptr);
    // The number (kRowField) of the listed row of the run's snapshot that
    // holds `values` in `fields` (NULL as NULL): `was` where that row still
    // does, else the first. Invalid where no listed row holds them or the
    // list reads no snapshot numbered by its own run; nullopt on an error.
    std::optional<QVariant> numberOf(const QStringList& fields, const QVariantList& values,
                                     const QVariant& was, QString& error);
    // The rows of a page that holds the row of the order values `at` (from
    // position()) as its row `before`: the `before` rows just before it,
    // read in the reverse of the list's order, and the rows from it on, up
    // to `limit` in all; two index searches, not the rows before the page.
    // nullopt with `error` empty where the rows cannot be told apart by
    // those values (the caller then reads the page by its place).
    std::optional<QList<QVariantList>> rowsAround(const QVariantList& at, int before, int limit,
                                                  QString& error);

    // The whole list in its order, and without order.
    Statement listStatement() const;
    Statement filteredStatement() const override;
    QList<Term> orderTerms() const override;
    QString checkedField(const QString& field) const override;
    QString orderBy(const QList<Term>& terms) const override;
    // True while the pages come from a snapshot of the rows.
    bool readsSnapshot() const { return table_ || lateTable_; }

    // Runs a statement; nullopt with `error` set when it failed.
    std::optional<QSqlQuery> exec(const Statement& s, QString& error) const override;
    // Runs a statement and reads all its rows, finishing it.
    std::optional<QList<QVariantList>> readRows(const Statement& s, QString& error) const override;
    bool narrowed() const override { return !filters_.isEmpty(); }
    std::optional<int> listedCount() const override;
    std::optional<Statement> placeRowsHolding(const QStringList& fields) const override;

    // Whether two values are the same as the schema compares them
    // (pagesql::sameValue).
    static bool sameValue(const QVariant& a, const QVariant& b);
    static bool sameValues(const QVariantList& a, const QVariantList& b);
    // Letters, digits and "_", not starting with a digit.
    static bool isSafeField(const QString& name);

private:
    bool readsStatement() const { return !key_.isEmpty() && !summary_; }
    // A summary read a page at a time until something needs all its rows.
    bool pagedSummary() const { return summary_ && !key_.isEmpty() && !pages_.isEmpty(); }
    // Whether its pages come from the owner's page statement now.
    bool readsPages() const { return pagedSummary() && !table_ && inKeyOrder() && filters_.isEmpty(); }
    // Whether the list is in its key's order: its own, or a click on the
    // key ascending (or descending, where the owner reads its pages so).
    bool inKeyOrder() const;
    // The source the pages come from now: the one chosen for an order no
    // index serves, the run's snapshot, the owner's pages, or the statement.
    PageSource& current();
    const PageSource& current() const;
    // Takes the snapshot in place of the owner's pages (sourceChanged_).
    bool leavePages(QString& error);
    // The run's snapshot of the statement's rows; false with `error` set.
    bool takeSnapshot(QString& error);
    // Drops what a keyed list took for an order no index serves.
    void dropOrder();
    void dropSnapshots();
    bool probe(QString& error);
    // Where the rows after the first come from, chosen once per order: the
    // statement, its keys in order, or a snapshot.
    void decideOrder();
    // At the first page of a title click: the keys of the first kFirstPages
    // pages of `limit` rows where no index serves the order and the list is
    // longer than those.
    void decideFirstPages(int limit);
    // The keys in order gave way to a snapshot (KeyTable::lost()).
    bool orderLost();
    // Whether reading a page sorts every listed row (no index serves the
    // order): asked of the plan once per order.
    bool sortsEveryRow() const;
    bool planSortsEveryRow() const;
    // The list in its order; `sorted`: written as a sort of every row.
    Statement ordered(bool sorted) const;

    QString connection_;
    Statement statement_;
    ListTotals totals_;
    bool hasStatement_ = false;
    QString key_;
    QStringList ownOrder_;
    bool summary_ = false; // read from a snapshot, keyed or not
    QHash<QString, QStringList> sortFields_;
    QString clicked_;
    bool clickedDescending_ = false;
    QStringList checkFields_;
    QHash<QString, QString> filters_;
    QStringList sumFields_;
    QHash<QString, int> sumDecimals_;
    QStringList columns_;
    // The page sources: the statement itself, the owner's pages, the
    // snapshot of a run, and what a keyed list took for an order no index
    // serves (its keys in that order, or, when its key repeats, a snapshot).
    KeyPages keyed_{*this};
    OwnerPages pages_{*this};
    std::unique_ptr<SnapshotPages> table_;
    std::unique_ptr<KeyTable> keys_;
    std::unique_ptr<SnapshotPages> lateTable_;
    bool orderDecided_ = false;         // whether the second page's source was chosen
    mutable std::optional<bool> sorts_; // sortsEveryRow() of the order now
    // The pages a title click's sort keeps the keys of.
    static constexpr int kFirstPages = 5;
    bool sourceChanged_ = false; // the owner's pages gave way to a snapshot
    int total_ = 0;
    QHash<QString, std::int64_t> sums_;
    bool totalsKnown_ = false; // total_ and sums_ are those of the rows
};
