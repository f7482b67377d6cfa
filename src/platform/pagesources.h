#pragma once

#include "placesamples.h"
#include "statement.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The places a list's pages are read from (SqlPager chooses one), each on its
// own: the statement itself by keyset on its key, a snapshot of its rows by
// keyset on their number, a table of its keys in an order no index serves,
// and a summary's own page statement; and, for the count and the sums, the
// owner's cheaper rows (ListTotals). What they share, the order, the
// conditions, the columns and the running of a statement, they ask of the
// pager through PageReader.

// One term of a list's order: a field and its direction.
struct PageTerm {
    QString field;
    bool descending = false;
};

// What a page source reads through: the pager's connection, its statement,
// its order and conditions, and the statement's columns.
class PageReader {
public:
    virtual QString connection() const = 0;
    virtual const Statement& statement() const = 0;
    virtual QString keyField() const = 0;
    // The list's order: the clicked columns, its own order, a field that
    // tells every row apart; checked field names only.
    virtual QList<PageTerm> orderTerms() const = 0;
    // The rows the pages read from, narrowed by the filters, without order.
    virtual Statement filteredStatement() const = 0;
    virtual const QStringList& columns() const = 0;
    virtual QString checkedField(const QString& field) const = 0;
    // The ORDER BY terms of a page read from the statement in `terms` (the
    // list's order or its reverse): pagesql::sortClause where the list
    // found that no index serves its order, else pagesql::orderClause.
    virtual QString orderBy(const QList<PageTerm>& terms) const = 0;
    // Runs a statement; nullopt with `error` set when it failed.
    virtual std::optional<QSqlQuery> exec(const Statement& s, QString& error) const = 0;
    // Runs a statement and reads all its rows, finishing it.
    virtual std::optional<QList<QVariantList>> readRows(const Statement& s, QString& error) const = 0;
    // Whether filter texts narrow the statement's rows.
    virtual bool narrowed() const = 0;
    // The rows the list counted when it last ran, while that count is known
    // and no filter narrows them; nullopt otherwise.
    virtual std::optional<int> listedCount() const = 0;
    // The owner's place rows (the list's rows, as many, in a cheaper form)
    // where they hold every one of `fields` and no filter narrows the list;
    // nullopt otherwise.
    virtual std::optional<Statement> placeRowsHolding(const QStringList& fields) const = 0;

protected:
    ~PageReader() = default;
};

// The pieces of SQL the sources and the pager put their statements together
// with: every field name quoted, every value bound.
namespace pagesql {
// The number of a snapshot's row (SqlPager::kRowField).
inline constexpr const char* kRowField = "sqllist_row";
// A field of the cheaper rows (SqlPager::kRowsField).
inline constexpr const char* kRowsField = "sqllist_rows";
QString quoted(const QString& name);
// Placeholders of the conditions added to a statement, after its own.
QString placeholder(const char* prefix, int n);
QString orderClause(const QList<PageTerm>& terms);
// The order as a sort of every row writes it: each field as an expression
// ("+field", collation kept), so that the query planner scans no index for
// the order's sake only. The rowid (a keyed list's key) and any field of an
// index would otherwise have it scan a whole index and read each row from
// the table, several times the cost of the table's own scan, to sort the
// rows all the same.
QString sortClause(const QList<PageTerm>& terms);
// The condition that a row comes strictly after the order values `at`
// (strictly before with `before`; at or after with `orEqual`); its values
// are added to `params`. Without `nulls` (no listed row holds NULL in the
// first field) the first field's range is one an index search serves in
// either direction.
QString afterCondition(const QList<PageTerm>& terms, const QVariantList& at, bool before, bool orEqual,
                       QVariantList& params, bool nulls = true);
// The values of `terms` in `row`, whose columns are `columns`.
QVariantList orderValues(const QStringList& columns, const QList<PageTerm>& terms, const QVariantList& row);
// Whether two values are the same as the schema compares them
// (compareStored): numbers by value, text as NOCASE, NULL only to NULL.
bool sameValue(const QVariant& a, const QVariant& b);
bool sameValues(const QVariantList& a, const QVariantList& b);
// Drops a temporary table of the connection while it is open.
void dropTable(const QString& connection, const QString& table);
} // namespace pagesql

// Where a list's pages come from. Every source reads the pager's rows in the
// pager's order; each knows its own way to the rows after a page and to a
// place in the list.
class PageSource {
public:
    using Rows = QList<QVariantList>;
    explicit PageSource(const PageReader& reader) : reader_(reader) {}
    virtual ~PageSource() = default;
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    // The rows the pages read from (before the filters).
    virtual Statement from() const = 0;
    // Up to `limit` rows after `read` (from the first when empty); `later`:
    // rows read already after the page (SqlPager::rowsAfter).
    virtual std::optional<Rows> after(const Rows& read, const Rows& later, int limit, QString& error,
                                      bool& full) = 0;
    // The rows [position, position + limit), `last` when they reach the end
    // of the list, read from the rows just after them (`after`, when read)
    // or found by their place.
    virtual std::optional<Rows> at(int position, int limit, bool last, const Rows& after, QString& error) = 0;
    // Whether at() reads a page at any place of the list.
    virtual bool startsAnywhere() const { return true; }
    // Whether position() counts the place of a value of `field` (checked).
    virtual bool countsPlaceOf(const QString& /*field*/) const { return true; }
    // The place of the first listed row whose `field` (checked) equals
    // `value`, as SqlPager::position: here counted in the list's order,
    // `at` taking the row's order values.
    virtual std::optional<int> position(const QString& field, const QVariant& value, QString& error,
                                        QVariantList* at);
    // The rows of a page around the order values `at` (SqlPager::rowsAround);
    // nullopt where this source cannot read them so.
    virtual std::optional<QList<QVariantList>> around(const QVariantList& /*at*/, int /*before*/,
                                                      int /*limit*/, QString& /*error*/) {
        return std::nullopt;
    }

protected:
    // The order values (`terms`) of the first listed row whose `field`
    // equals `value`: empty when no listed row has it, nullopt on an error.
    std::optional<QVariantList> firstListed(const QString& field, const QVariant& value,
                                            const QList<PageTerm>& terms, QString& error) const;

    const PageReader& reader_;
};

// Keyset pages: the rows strictly after the order values of the last row
// read, found by an index search where an index serves the order. An owner's
// key may repeat: the rows of the last row's very order values are read again
// and those read already left out.
class KeysetPages : public PageSource {
public:
    using PageSource::PageSource;
    std::optional<Rows> after(const Rows& read, const Rows& later, int limit, QString& error,
                              bool& full) override;
    std::optional<Rows> at(int position, int limit, bool last, const Rows& after, QString& error) override;
    std::optional<QList<QVariantList>> around(const QVariantList& at, int before, int limit,
                                              QString& error) override;

protected:
    // Whether listed rows may hold NULL in the first field of `terms`: here
    // they may.
    virtual bool leadNulls(const QList<PageTerm>& /*terms*/) { return true; }
    // The order values (`terms`) of the row `position` rows into the list:
    // empty where the list has fewer rows, nullopt on an error. Here the
    // engine steps through the listed rows before it.
    virtual std::optional<QVariantList> placeAt(int position, const QList<PageTerm>& terms, QString& error);
    // Whether a row's number tells every row apart (an order never ties).
    virtual bool numbered() const { return false; }
    // The columns a page selects.
    virtual QString pageColumns() const { return QStringLiteral("*"); }

private:
    // Up to `limit` rows of `filtered` after the order values `at` (before
    // them with `backwards`, in the reverse order; at or after with
    // `orEqual`), or from the first without `at`: those of a value along an
    // index range of the first field, an index search in either direction,
    // and those of NULL there after them, read apart where the list may
    // hold any (leadNulls()).
    std::optional<QList<QVariantList>> readPage(const Statement& filtered, const QList<PageTerm>& terms,
                                                const QVariantList* at, bool backwards, bool orEqual,
                                                int limit, QString& error);
    // Whether no other listed row holds the order values `at`; nullopt on an error.
    std::optional<bool> uniqueAt(const Statement& filtered, const QList<PageTerm>& terms,
                                 const QVariantList& at, QString& error) const;
};

// The order values of a keyed list's rows, written by its owner so that
// they cost less than the statement's rows (ListPages::places): the rows
// whose first order field lies between `from` and `to` (both included; an
// invalid end leaves that side open), one for each row the statement lists,
// under the statement's conditions, with the same values, in no order. Their
// columns are named as the list's order fields. A row whose first field is
// NULL is among them where both ends are open, as no bound holds it, and
// alone where both are NULL (valid values that are NULL).
// The owner puts the bounds before its other conditions on that field, so
// that an index search on it starts and stops at them.
using PlaceRows = std::function<Statement(const QVariant& from, const QVariant& to)>;

// A list with a key field of its own reads its statement itself, page by
// page: the rows as they stand now.
class KeyPages : public KeysetPages {
public:
    using KeysetPages::KeysetPages;
    Statement from() const override { return reader_.statement(); }
    ~KeyPages() override;
    void setPlaces(PlaceRows places);
    // The place rows, all of them, where they hold every one of `fields`
    // (PageReader::placeRowsHolding).
    std::optional<Statement> placeRowsHolding(const QStringList& fields) const;
    // The list counts its rows: where the place rows serve it, every
    // kSampleStep-th of their first field's values is read beside the count
    // (PlaceSamples), so that a place far down is found among kSampleStep
    // rows from the sample before it. Samples of the same rows read with no
    // commit since are kept.
    void counting();
    static constexpr int kSampleStep = 256;
    // A page read after another: the samples are read again meanwhile where
    // a commit since they were read may have changed the rows.
    std::optional<Rows> after(const Rows& read, const Rows& later, int limit, QString& error,
                              bool& full) override;
    // Where the owner's place rows serve the list's order (placesServe()),
    // a row's place is counted among them (placeOf()).
    std::optional<int> position(const QString& field, const QVariant& value, QString& error,
                                QVariantList* at) override;

protected:
    // Where the place rows serve (placesServe()), the row at a place is
    // found among them: from the sample before it (sampled()), else (where
    // the list reads no samples) from the nearer end of the list; the
    // statement's rows before it are never computed.
    std::optional<QVariantList> placeAt(int position, const QList<PageTerm>& terms, QString& error) override;
    // Asked of the place rows where they serve (placesServe()), along the
    // index of their first field; else of the statement's rows.
    bool leadNulls(const QList<PageTerm>& terms) override;

private:
    // Place rows between two values of their first field (PlaceRows) under
    // a condition on their columns.
    struct PlaceRange {
        QVariant from;
        QVariant to;
        Statement where;    // none: every row between
        bool nulls = false; // the rows of NULL stand beside them (side())
    };
    // Whether the place rows hold every field of `terms`.
    bool placesHold(const QList<PageTerm>& terms) const;
    // Whether they count places in the list as it stands: given, holding
    // every field of the order, led by their first, and no filter
    // narrowing the list.
    bool placesServe(const QList<PageTerm>& terms);
    // How far down the list (0 to 1) a row of the first order field's
    // `value` is likely to stand, by where the value lies between the first
    // and the last row's that hold one; nullopt where they cannot tell.
    std::optional<double> guessedPlace(const QList<PageTerm>& terms, const QVariant& value) const;
    // The samples as they stand for the rows now (`nulls` of them NULL in
    // the first order field, which the samples leave out): those read while
    // no commit came since, or since a commit that left the change counters
    // of the tables they read (PlaceSamples::setCounters) as they were;
    // else they are read again, the old
    // ones put aside, never used for rows that may have moved. A read still
    // running is waited for, but for one that replaced samples while the
    // list's count stands for the rows now (it ran again after the commit):
    // until that is in, nullptr, and a place is counted from the nearer end
    // of the list, the count telling where that is. nullptr where the list reads
    // none (a set in memory, a filter, a transaction of its own) or they
    // failed, and where samples read beside the count count other rows
    // (then a later commit, whatever it changed, has them read again).
    const PlaceSamples* sampled(int nulls);
    // Whether the list's count stands for the rows now: no commit came since.
    bool countStands() const;
    // Reads the samples again, without waiting for them, where a commit
    // since they were read may have changed the rows.
    void followSet();
    // Whether the change counters stand as they stood when `samples` were read:
    // no commit since changed the rows they count.
    bool stillRight(const PlaceSamples& samples) const;
    // Starts reading the samples for the set as it stands at `version` (the
    // list's connection's commitVersion()).
    void startSamples(unsigned version);

    // The rows of a range, each of `columns`.
    Statement placesWhere(const PlaceRange& range, const QString& columns) const;
    // The rows of a range counted (`cap` of them at most; 0: all); nullopt
    // on an error.
    std::optional<int> countPlaces(const PlaceRange& range, QString& error, int cap = 0) const;
    // The place rows whose first order field is NULL.
    std::optional<int> leadNullRows(QString& error) const;
    // The place rows whose first order field `lead` comes before `value` in
    // that field's order (`descending` or not, NULL first where ascending),
    // `nulls` of all of them NULL.
    std::optional<int> placesBefore(const QString& lead, const QVariant& value, bool descending, int nulls,
                                    QString& error) const;
    // The row among those of one value: the order values (`order`, the
    // list's or its reverse) of the row `earlier` rows into those whose
    // first field holds `value` (NULL too), in that order; empty where there
    // are fewer.
    std::optional<QVariantList> amongValue(const QVariant& value, const QList<PageTerm>& order, int earlier,
                                           QString& error) const;
    // The place rows of the row's own first order field value (`row`: its
    // order values) before it in the list's order (`before`), or from it on.
    std::optional<int> tied(const QList<PageTerm>& terms, const QVariantList& row, bool before,
                            QString& error) const;
    // The place rows of the values on one side of a row's first order field
    // value `first` in the list's order, before it (`before`) or after it;
    // those of NULL not among them (PlaceRange::nulls says whether they
    // stand on that side).
    PlaceRange side(const QList<PageTerm>& terms, const QVariant& first, bool before) const;
    // The rows on one side of the row, before it (`before`) or from it on:
    // those of other values (`cap` of them at most; 0: all), those of NULL
    // where they stand there (`nulls` of them) and those of its own value.
    std::optional<int> counted(const QList<PageTerm>& terms, const QVariantList& row, int nulls, bool before,
                               int cap, QString& error) const;

    // The place of the listed row of the order values `row`, counted among
    // the place rows: from the sample before its value (sampled()), else
    // (where the list reads no samples) from the nearer end of the list (its
    // count less the rows from the row on), so that a row near the end is
    // not counted from the start: the end its value lies nearer to between
    // the first and the last row's, counted up to half the list; else the
    // rows before it and those from it on stepped through together, the
    // side that ends first telling the place. A row of NULL among those of
    // NULL, at the list's start or end. Without a count, the rows before it
    // counted.
    std::optional<int> placeOf(const QList<PageTerm>& terms, const QVariantList& row, QString& error);
    std::optional<int> sampledPlaceOf(const PlaceSamples& samples, int nulls, const QList<PageTerm>& terms,
                                      const QVariantList& row, QString& error);
    std::optional<int> nearerPlaceOf(int count, int nulls, double guess, const QList<PageTerm>& terms,
                                     const QVariantList& row, QString& error);
    std::optional<int> steppedPlaceOf(int count, int nulls, const QList<PageTerm>& terms,
                                      const QVariantList& row, QString& error);
    // The row at `position` found from the sample before it (empty where
    // the samples cannot tell or the rows as they stand now end before
    // it), or from the nearer end of the list: the
    // first field's values stepped through along their index up to the
    // place, then the row among those of its value (empty where the list
    // holds fewer rows than counted).
    std::optional<QVariantList> sampledPlace(const PlaceSamples& samples, int nulls, int position,
                                             const QList<PageTerm>& terms, QString& error);
    std::optional<QVariantList> nearerPlace(int count, int nulls, int position, const QList<PageTerm>& terms,
                                            QString& error);
    // For the read from the nearer end (nearerPlace): a value of the first
    // field that the samples of the same rows read before the last commit
    // (previous_) put beyond the `rows` first rows of that end (in
    // ascending order of the field when `descending` is false), with room
    // for what the commits since may have moved; invalid where they cannot
    // tell. Only a bound of the read: rows beyond it are not computed, and
    // where it falls short the read goes on unbounded.
    QVariant boundBeyond(int rows, bool descending, int count, int nulls) const;

    PlaceRows places_;
    mutable QStringList placeColumns_; // the place rows' columns, probed once
    std::unique_ptr<PlaceSamples> samples_;
    // The last samples that were read whole, of the same rows before a
    // commit since: while new ones are read they bound the read of a place
    // from the nearer end (boundBeyond).
    std::unique_ptr<PlaceSamples> previous_;
    Statement sampleRows_;        // what the samples read
    unsigned countedVersion_ = 0; // the list's connection's commitVersion() at the count
    unsigned samplesVersion_ = 0; // the version the samples stand for
    unsigned readVersion_ = 0;    // the version the samples were read at
    bool renewing_ = false;       // the samples are read again in place of others
    bool disagree_ = false;       // they counted other rows than the count in the same state
};

// The statement's rows, computed once, in a temporary table of the
// connection: a run's snapshot, numbered in the statement's own order (the
// number, SqlPager::kRowField, is the key), or the one a keyed list whose
// key repeats takes for an order no index serves, read on its key. Its
// columns compare text without case, as every text column of the schema
// does; an index of it serves an order other than its own. Dropped with it.
class SnapshotPages : public KeysetPages {
public:
    // The statement's rows into a new table named from `prefix`; nullptr
    // with `error` set when it could not be made.
    static std::unique_ptr<SnapshotPages> take(const PageReader& reader, const QString& prefix, bool numbered,
                                               QString& error);
    ~SnapshotPages() override;
    Statement from() const override;
    // Makes the index that serves `terms`.
    void index(const QList<PageTerm>& terms);

protected:
    bool numbered() const override { return numbered_; }
    QString pageColumns() const override;

private:
    SnapshotPages(const PageReader& reader, QString table, bool numbered)
        : KeysetPages(reader), table_(std::move(table)), numbered_(numbered) {}
    QString table_;
    bool numbered_;
    QStringList indexed_; // orders an index serves
};

// A keyed list in an order no index serves: the keys of its rows in that
// order, numbered from 1, in a temporary table, and each page's rows read by
// their keys (an index search by key), as they stand now; a row deleted
// meanwhile is left out and the next taken instead. Dropped with it.
//
// It may start from the keys of the first rows only, held in memory, which
// one sort that keeps those rows yields (no dearer than the sort that keeps
// the first page): a page read past them, the last page, or a row they do
// not hold puts the keys of every row into the table, once.
class KeyTable : public PageSource {
public:
    // The keys of the first `first` listed rows in the list's order, or the
    // table of the keys of every row when `first` is 0; nullptr when the key
    // repeats or is NULL (or the keys could not be read).
    static std::unique_ptr<KeyTable> take(const PageReader& reader, int first = 0);
    ~KeyTable() override;
    Statement from() const override { return reader_.statement(); }
    std::optional<Rows> after(const Rows& read, const Rows& later, int limit, QString& error,
                              bool& full) override;
    std::optional<Rows> at(int position, int limit, bool last, const Rows& after, QString& error) override;
    // Its page is read by number, not around the row's order values.
    std::optional<int> position(const QString& field, const QVariant& value, QString& error,
                                QVariantList* at) override;
    // True once the keys of every row could not be put in after the first
    // ones (the key repeats among the later rows): the list reads on from
    // elsewhere.
    bool lost() const { return lost_; }

private:
    explicit KeyTable(const PageReader& reader) : PageSource(reader) {}
    // The keys of the first `first` rows, in memory; false when the key
    // repeats or is NULL among them.
    bool takeFirst(int first);
    // The table of every row's keys, in place of the first ones; false when
    // it could not be made (lost() after the first keys).
    bool fill();
    // Whether the first keys stand in for the table still.
    bool first() const { return table_.isEmpty(); }
    // The number of the row with `row`'s key among the first keys, or -1.
    int firstNumber(const QVariantList& row) const;
    // The number after which the rows after `row` follow (`forwards`), or
    // before which the rows before it come: its own number, found by its
    // key, else found by its order values.
    std::optional<int> place(const QVariantList& row, bool forwards, QString& error) const;
    // Up to `limit` rows numbered after `from` (or before it): the keys of a
    // range, then their rows from the statement, in the keys' order.
    std::optional<QList<QVariantList>> through(int from, int limit, bool forwards, QString& error) const;
    // The keys numbered in (first, last], in order.
    std::optional<QVariantList> keysIn(int first, int last, QString& error) const;
    QString table_;
    int rows_ = 0;
    QVariantList firstKeys_;          // the first rows' keys, in order
    QHash<QString, int> firstNumber_; // their numbers, by key
    bool lost_ = false;
};

// The keys of a summary's listed rows in the key's order, as its owner read
// them while working out the list's count (ListTotals): the place of a key,
// and the key at a place, found among them instead of counted in SQL. Known
// once the totals were read; each reading of the totals reads them anew, so
// that they and the count describe the same rows.
class ListedKeys {
public:
    virtual ~ListedKeys() = default;
    virtual bool known() const = 0;
    // The number of listed keys before `key` in the key's order, and whether
    // `key` is listed (as the list compares its keys).
    virtual std::pair<int, bool> place(const QVariant& key) const = 0;
    // The key at `index`, from 0.
    virtual QVariant at(int index) const = 0;
};

// A summary's own pages in its key's order (SqlPager::setStatement): `page`
// yields the rows of one page; `keys`, when given, the keys of every listed
// row (one column named as the key field), cheaper than the summary, which
// count the place of a key without computing the summary; `listed`, when
// given, the keys its totals read, which place a key without counting. A
// list that reads its statement itself is given `places` instead: its rows'
// order values (PlaceRows), which count a row's place without computing the
// rows before it. `pageDescending`, when given, yields the pages in the
// key's reverse order (":sqllist_after" then takes the key the page goes on
// below), so that a click on the key descending reads a page at a time too.
struct ListPages {
    ListPages() = default;
    ListPages(Statement page, Statement keys = {}, std::shared_ptr<const ListedKeys> listed = {})
        : page(std::move(page)), keys(std::move(keys)), listed(std::move(listed)) {}
    static ListPages ofPlaces(PlaceRows places) {
        ListPages p;
        p.places = std::move(places);
        return p;
    }
    Statement page;
    Statement keys;
    std::shared_ptr<const ListedKeys> listed;
    PlaceRows places;
    Statement pageDescending;
};

// A summary's own pages in its key's order, from the statement its owner
// writes so that a page costs a page, not the whole summary (ListPages): read
// while the list is in the key's order and unfiltered.
class OwnerPages : public PageSource {
public:
    using PageSource::PageSource;
    void set(const ListPages& pages) {
        page_ = pages.page;
        keys_ = pages.keys;
        listed_ = pages.listed;
        pageDescending_ = pages.pageDescending;
    }
    bool isEmpty() const { return page_.sql.isEmpty(); }
    // Whether the owner also reads its pages in the key's reverse order.
    bool servesDescending() const { return !pageDescending_.sql.isEmpty(); }
    Statement from() const override { return reader_.statement(); }
    std::optional<Rows> after(const Rows& read, const Rows& later, int limit, QString& error,
                              bool& full) override;
    // The page that starts `position` rows into the list (startsAnywhere()).
    std::optional<Rows> at(int position, int limit, bool last, const Rows& after, QString& error) override;
    // Whether the owner's page statement starts a page anywhere in the list
    // (it takes :sqllist_skip, counted by the index of its key).
    bool startsAnywhere() const override;
    // A key's place among the page's keys, which the page statement starts
    // a page at; any other place is counted in a snapshot.
    bool countsPlaceOf(const QString& field) const override;
    // Placed among the keys the totals read when they are known (its page
    // then read around it), else counted by the page's keys.
    std::optional<int> position(const QString& field, const QVariant& value, QString& error,
                                QVariantList* at) override;
    // The page after the key `before` rows ahead of the key `at`, found
    // among the keys the totals read.
    std::optional<QList<QVariantList>> around(const QVariantList& at, int before, int limit,
                                              QString& error) override;

private:
    // The owner's page after the key `after` (NULL: the first page), or,
    // with `skip`, the page that starts `skip` rows into the list.
    std::optional<QList<QVariantList>> page(const QVariant& after, int limit, QString& error, bool& full,
                                            int skip = 0) const;
    // True while the list is in the key's reverse order.
    bool backwards() const;
    Statement page_;
    Statement pageDescending_;
    Statement keys_;
    std::shared_ptr<const ListedKeys> listed_;
};

// What yields a list's count and footer sums in place of its own rows: a
// cheaper statement, or a function that puts that statement together when
// they are wanted, from what it reads of the set itself (sums SQL would take
// far longer over, such as the per-part figures of a million movements), as
// a statement of the values found. The function may throw what it reads.
class ListTotals {
public:
    ListTotals() = default;
    ListTotals(Statement statement) : statement_(std::move(statement)) {}
    template <typename F,
              typename = std::enable_if_t<std::is_invocable_r_v<Statement, F, const QSqlDatabase&>>>
    ListTotals(F make) : make_(std::move(make)) {}

    bool isEmpty() const { return !make_ && statement_.sql.isEmpty(); }
    // The statement; a function is called now, on `db`.
    Statement statement(const QSqlDatabase& db) const { return make_ ? make_(db) : statement_; }

    // The cheaper rows to count and sum, and the column that counts them: a
    // row that holds pagesql::kRowsField stands for that many rows of the
    // list. nullopt with `error` set when they could not be had (what the
    // function threw, or the statement's failure).
    struct Rows {
        Statement rows;
        QString count;
    };
    std::optional<Rows> rows(const PageReader& reader, QString& error) const;

private:
    Statement statement_;
    std::function<Statement(const QSqlDatabase&)> make_;
};
