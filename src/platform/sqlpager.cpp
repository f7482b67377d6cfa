#include "sqlpager.h"

#include "sqliteengine.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace {
QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

// The text typed into a filter, as a LIKE pattern that finds it anywhere.
QString containsPattern(const QString& text) {
    QString escaped;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
} // namespace

using pagesql::orderClause;
using pagesql::placeholder;
using pagesql::quoted;

bool SqlPager::sameValue(const QVariant& a, const QVariant& b) {
    return pagesql::sameValue(a, b);
}

bool SqlPager::sameValues(const QVariantList& a, const QVariantList& b) {
    return pagesql::sameValues(a, b);
}

SqlPager::~SqlPager() {
    dropSnapshots();
}

bool SqlPager::isSafeField(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool SqlPager::isRowField(const QString& column) const {
    return table_ && column == QLatin1String(kRowField);
}

void SqlPager::setClicked(const QString& field, bool descending) {
    clicked_ = field;
    clickedDescending_ = descending;
    sorts_.reset();
}

void SqlPager::setFilterText(const QString& field, const QString& text) {
    // Other rows: their count and sums are not known yet.
    if (filters_.value(field) != text) {
        totalsKnown_ = false;
        sorts_.reset();
    }
    if (text.isEmpty())
        filters_.remove(field);
    else
        filters_.insert(field, text);
}

void SqlPager::setStatement(const Statement& statement, const ListTotals& totals, const ListPages& page) {
    statement_ = statement;
    totals_ = totals;
    pages_.set(page);
    keyed_.setPlaces(page.places);
    hasStatement_ = true;
    sorts_.reset();
    totalsKnown_ = false;
}

std::optional<std::int64_t> SqlPager::sum(const QString& field) const {
    const auto it = sums_.constFind(field);
    if (it == sums_.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QSqlQuery> SqlPager::exec(const Statement& s, QString& error) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    bool ok = q.prepare(s.sql);
    if (ok) {
        // As Sql::exec binds: named placeholders by name, so that one used
        // twice takes its value at each place; "?" by position.
        const QStringList names = placeholderNames(s.sql);
        const bool byName = names.size() == s.params.size() &&
                            std::all_of(names.cbegin(), names.cend(),
                                        [](const QString& n) { return n.startsWith(QLatin1Char(':')); });
        for (int i = 0; i < s.params.size(); ++i) {
            if (byName)
                q.bindValue(names.at(i), s.params[i]);
            else
                q.bindValue(i, s.params[i]);
        }
        ok = q.exec();
    }
    if (!ok) {
        error = errorText(q.lastError());
        return std::nullopt;
    }
    return q;
}

std::optional<QList<QVariantList>> SqlPager::readRows(const Statement& s, QString& error) const {
    auto q = exec(s, error);
    if (!q) return std::nullopt;
    QList<QVariantList> rows;
    const int columns = q->record().count();
    while (q->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q->value(c);
        rows << std::move(row);
    }
    if (q->lastError().isValid()) error = errorText(q->lastError());
    // Finished here: nothing of the file stays locked by the list.
    q->finish();
    return rows;
}

std::optional<int> SqlPager::listedCount() const {
    if (!totalsKnown_ || !filters_.isEmpty()) return std::nullopt;
    return total_;
}

QString SqlPager::checkedField(const QString& field) const {
    if (field.isEmpty() || !isSafeField(field)) return {};
    for (const QString& c : columns_)
        if (c.compare(field, Qt::CaseInsensitive) == 0 && isSafeField(c)) return c;
    return {};
}

PageSource& SqlPager::current() {
    return const_cast<PageSource&>(std::as_const(*this).current());
}

const PageSource& SqlPager::current() const {
    if (keys_) return *keys_;
    if (lateTable_) return *lateTable_;
    if (table_) return *table_;
    if (readsPages()) return pages_;
    return keyed_;
}

void SqlPager::dropOrder() {
    keys_.reset();
    lateTable_.reset();
}

void SqlPager::dropSnapshots() {
    dropOrder();
    table_.reset();
    orderDecided_ = false;
}

void SqlPager::clear() {
    dropSnapshots();
    sorts_.reset();
    statement_ = {};
    totals_ = {};
    pages_.set({});
    keyed_.setPlaces({});
    hasStatement_ = false;
    total_ = 0;
    sums_.clear();
}

bool SqlPager::takeSnapshot(QString& error) {
    // The snapshot of the run before goes once the new one is there.
    auto previous = std::move(table_);
    table_ = SnapshotPages::take(*this, QStringLiteral("sqllist_rows_"), true, error);
    return table_ != nullptr;
}

bool SqlPager::probe(QString& error) {
    const Statement from = current().from();
    auto q = exec({QStringLiteral("select * from (") + from.sql + QStringLiteral(") limit 0"), from.params},
                  error);
    if (!q) return false;
    const QSqlRecord rec = q->record();
    columns_.clear();
    for (int i = 0; i < rec.count(); ++i)
        columns_ << rec.fieldName(i);
    return true;
}

bool SqlPager::start(bool compute, QString& error, bool totals) {
    if (!hasStatement_) return false;
    // A paged summary takes its snapshot only for another order or a filter.
    // Another order takes it at once: the first page of a sort that keeps
    // only that page costs the whole summary as well.
    const bool snapshot = !readsStatement() && (!pagedSummary() || !inKeyOrder() || !filters_.isEmpty());
    const bool fresh = compute || (!table_ && snapshot);
    // The count and the sums of the same rows stand while they are known.
    const bool count = totals || fresh || !totalsKnown_;
    if (count) resetTotals();
    // A new order or filter reads its first page as the list's own rows do.
    dropOrder();
    orderDecided_ = false;
    sorts_.reset();
    sourceChanged_ = false;
    if (fresh) {
        if (!snapshot)
            table_.reset();
        else if (!takeSnapshot(error))
            return false;
        if (!probe(error)) return false;
    }
    return !count || computeTotals(error);
}

bool SqlPager::computeTotals(QString& error) {
    sums_.clear();
    total_ = 0;
    totalsKnown_ = false;
    if (!hasStatement_) return true;
    // The place rows' samples are read beside the count.
    if (&current() == &keyed_) keyed_.counting();
    // The owner's cheaper rows stand for the statement's own while no filter
    // text narrows them; a snapshot is summed itself.
    const bool cheaper = !totals_.isEmpty() && !table_ && filters_.isEmpty();
    Statement f;
    QStringList columns{QStringLiteral("count(*)")};
    if (cheaper) {
        auto rows = totals_.rows(*this, error);
        if (!rows) return false;
        f = std::move(rows->rows);
        columns[0] = rows->count;
    } else {
        f = filteredStatement();
    }
    QStringList summed;
    // The engine's own aggregate where it offers it: the same sums as the
    // statement below, without its dozen steps of each row's value.
    const bool shownSums =
        !sumFields_.isEmpty() && offersSumShown(QSqlDatabase::database(connection_, false));
    for (const QString& field : sumFields_) {
        const QString c = checkedField(field);
        if (c.isEmpty()) continue;
        // Each value as ten-thousandths, summed as integers: exact. A field
        // shown with fewer decimals adds each row as it is shown: rounded
        // from its ten-thousandths, half away from zero (the integer division
        // cuts towards zero).
        const QString tenThousandths = QStringLiteral("cast(round(%1*10000) as integer)").arg(quoted(c));
        const int shown = sumDecimals_.value(field, 4);
        if (shownSums) {
            columns << QStringLiteral("sum_shown(%1,%2)").arg(quoted(c)).arg(shown);
        } else if (shown >= 0 && shown < 4) {
            const qint64 unit = shown == 0 ? 10000 : shown == 1 ? 1000 : shown == 2 ? 100 : 10;
            // The half goes the way of the value's sign: a value that rounds
            // to no ten-thousandths adds nothing either way.
            columns << QStringLiteral("sum((%1+iif(%2*10000<0,-%3,%3))/%4*%4)")
                           .arg(tenThousandths, quoted(c))
                           .arg(unit / 2)
                           .arg(unit);
        } else {
            columns << QStringLiteral("sum(%1)").arg(tenThousandths);
        }
        summed << field;
    }
    auto q = exec({QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from (") +
                       f.sql + QStringLiteral(") as sqllisttotals"),
                   f.params},
                  error);
    if (!q) return false;
    if (!q->next()) {
        error = errorText(q->lastError());
        return false;
    }
    total_ = q->value(0).toInt();
    for (int i = 0; i < summed.size(); ++i)
        sums_.insert(summed[i], q->value(i + 1).toLongLong());
    totalsKnown_ = true;
    return true;
}

Statement SqlPager::filteredStatement() const {
    const Statement from = current().from();
    Statement s{QStringLiteral("select * from (") + from.sql + QStringLiteral(") as sqllist"), from.params};
    QStringList fields = filters_.keys();
    fields.sort();
    QStringList conditions;
    for (const QString& field : fields) {
        const QString f = checkedField(field);
        const QString text = filters_.value(field);
        if (f.isEmpty() || text.isEmpty()) continue;
        QString expr = quoted(f);
        if (checkFields_.contains(field)) expr = QStringLiteral("iif(%1<>0,'√','')").arg(expr);
        conditions << QStringLiteral("%1 like %2 escape '\\'")
                          .arg(expr, placeholder("f", static_cast<int>(conditions.size())));
        s.params << containsPattern(text);
    }
    if (!conditions.isEmpty()) s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return s;
}

QList<SqlPager::Term> SqlPager::orderTerms() const {
    QList<Term> terms;
    auto add = [&](const QString& field, bool descending) {
        const QString f = checkedField(field);
        if (f.isEmpty()) return;
        for (const Term& t : terms)
            if (t.field == f) return;
        terms << Term{f, descending};
    };
    // A title clicked largest first turns the whole order round, the fields
    // that break its ties and the key included: it is the reverse of the
    // click smallest first, so the index that serves the one serves the
    // other, read backwards.
    const bool reversed = !clicked_.isEmpty() && clickedDescending_;
    if (!clicked_.isEmpty()) {
        const QStringList by = sortFields_.value(clicked_, {clicked_});
        for (const QString& b : by)
            add(b, clickedDescending_);
        add(clicked_, clickedDescending_);
    }
    for (const QString& own : ownOrder_) {
        const QStringList parts = own.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        add(parts.value(0),
            (parts.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) != reversed);
    }
    add(key_, reversed);
    // A snapshot's rows are told apart by their place in it: a list without
    // a key keeps its statement's order within a tie either way.
    if (table_) add(QLatin1String(kRowField), false);
    return terms;
}

Statement SqlPager::ordered(bool sorted) const {
    Statement s = filteredStatement();
    const QList<Term> terms = orderTerms();
    if (!terms.isEmpty())
        s.sql += QStringLiteral(" order by ") + (sorted ? pagesql::sortClause(terms) : orderClause(terms));
    return s;
}

QString SqlPager::orderBy(const QList<Term>& terms) const {
    // The statement's own pages in an order found to sort every row (at a
    // title click); a snapshot's pages keep to the index made for theirs.
    const bool sorted = sorts_.value_or(false) && &current() == &keyed_;
    return sorted ? pagesql::sortClause(terms) : orderClause(terms);
}

Statement SqlPager::listStatement() const {
    // An order no index serves is sorted with no index scanned for it.
    return ordered(hasStatement_ && sortsEveryRow());
}

bool SqlPager::sortsEveryRow() const {
    if (!sorts_) sorts_ = planSortsEveryRow();
    return *sorts_;
}

bool SqlPager::planSortsEveryRow() const {
    const Statement s = ordered(false);
    QString error;
    auto q = exec({QStringLiteral("explain query plan ") + s.sql, s.params}, error);
    if (!q) return false;
    struct Step {
        int parent;
        QString detail;
    };
    QHash<int, Step> steps;
    while (q->next())
        steps.insert(q->value(0).toInt(), {q->value(1).toInt(), q->value(3).toString()});
    q->finish();
    // The sort of the outermost query, or of each part of an outermost
    // compound query (merged in the order): not a sort within a subquery,
    // nor one of the last terms only after an index served the first.
    const auto ofCompound = [](const QString& d) {
        for (const char* part : {"MERGE", "LEFT", "RIGHT", "COMPOUND"})
            if (d.startsWith(QLatin1String(part))) return true;
        return false;
    };
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        if (it->detail != QLatin1String("USE TEMP B-TREE FOR ORDER BY")) continue;
        int parent = it->parent;
        while (parent != 0 && steps.contains(parent) && ofCompound(steps.value(parent).detail))
            parent = steps.value(parent).parent;
        if (parent == 0) return true;
    }
    return false;
}

void SqlPager::decideFirstPages(int limit) {
    if (orderDecided_ || !readsStatement() || clicked_.isEmpty() || limit <= 0) return;
    // A list of one page reads it as a sort that keeps it; one of a few
    // pages puts every key in order when its second page is asked for, as
    // the list's own order does.
    if (total_ <= limit || !sortsEveryRow()) return;
    const int first = kFirstPages * limit;
    if (total_ <= first) return;
    keys_ = KeyTable::take(*this, first);
    orderDecided_ = keys_ != nullptr;
}

void SqlPager::decideOrder() {
    if (orderDecided_) return;
    orderDecided_ = true;
    if (readsStatement() && sortsEveryRow()) {
        keys_ = KeyTable::take(*this);
        QString ignored; // without it the pages go on from the statement
        if (!keys_) lateTable_ = SnapshotPages::take(*this, QStringLiteral("sqllist_order_"), false, ignored);
    }
    if (lateTable_)
        lateTable_->index(orderTerms());
    else if (table_)
        table_->index(orderTerms());
    // An index made serves the order now.
    if (lateTable_ || table_) sorts_.reset();
}

std::optional<QList<QVariantList>> SqlPager::rowsAfter(const QList<QVariantList>& read, int limit,
                                                       QString& error, bool& full, bool decide,
                                                       const QList<QVariantList>& later) {
    full = false;
    if (!hasStatement_) return QList<QVariantList>();
    // A list that reads its statement in an order no index serves would
    // sort every row again for each page: when a page after the first is
    // asked for (a list opened only to see its first rows never pays for
    // it), the rows are taken into a snapshot, and an index of it serves
    // the order.
    // A title click in such an order reads its first page through the keys
    // of its first pages, sorted as the page alone would be: the pages after
    // it read no sort again.
    if (decide && !readsPages()) {
        if (read.isEmpty())
            decideFirstPages(limit);
        else
            decideOrder();
    }
    auto rows = current().after(read, later, limit, error, full);
    if (!rows && error.isEmpty() && orderLost()) return current().after(read, later, limit, error, full);
    return rows;
}

bool SqlPager::orderLost() {
    if (!keys_ || !keys_->lost()) return false;
    // The key repeats past the first rows: a snapshot of the rows in that
    // order, or else the statement's own pages.
    keys_.reset();
    QString ignored;
    lateTable_ = SnapshotPages::take(*this, QStringLiteral("sqllist_order_"), false, ignored);
    if (lateTable_) {
        lateTable_->index(orderTerms());
        sorts_.reset();
    }
    return true;
}

std::optional<QList<QVariantList>> SqlPager::rowsAt(int position, int limit, int count,
                                                    const QList<QVariantList>& before,
                                                    const QList<QVariantList>& after, QString& error) {
    if (!hasStatement_ || limit <= 0) return QList<QVariantList>();
    bool full = false;
    // Rows after the count (added meanwhile) are looked for as they stand,
    // without sorting every row into keys for pages to come.
    if (position >= count && !before.isEmpty()) return rowsAfter(before, limit, error, full, orderDecided_);
    if (position <= 0 || !before.isEmpty())
        return rowsAfter(position <= 0 ? QList<QVariantList>() : before, limit, error, full, true, after);
    // The owner's pages go on from a key; a page statement that can start
    // anywhere reads the page at its place (the last one too) by itself.
    // Else a place elsewhere is read from the snapshot of the rows, as
    // another order is.
    if (readsPages() && !pages_.startsAnywhere() && !leavePages(error)) return std::nullopt;
    if (!readsPages()) decideOrder();
    const bool last = position + limit >= count;
    auto rows = current().at(position, limit, last, after, error);
    if (!rows && error.isEmpty() && orderLost()) return current().at(position, limit, last, after, error);
    return rows;
}

bool SqlPager::takeSourceChanged() {
    return std::exchange(sourceChanged_, false);
}

bool SqlPager::inKeyOrder() const {
    if (clicked_.isEmpty()) return true;
    const QList<Term> terms = orderTerms();
    return terms.size() == 1 && (!terms[0].descending || pages_.servesDescending()) &&
           terms[0].field == checkedField(key_);
}

bool SqlPager::leavePages(QString& error) {
    if (!takeSnapshot(error)) return false;
    if (!probe(error)) return false;
    sourceChanged_ = true;
    return true;
}

std::optional<int> SqlPager::position(const QString& field, const QVariant& value, QString& error,
                                      QVariantList* at) {
    if (at) at->clear();
    QString f = checkedField(field);
    if (f.isEmpty()) return -1;
    if (readsPages() && !pages_.countsPlaceOf(f)) {
        // Any place but a key's the owner's pages can start at is counted
        // in the snapshot.
        if (!leavePages(error)) return std::nullopt;
        f = checkedField(field);
        if (f.isEmpty()) return -1;
    }
    return current().position(f, value, error, at);
}

std::optional<QVariant> SqlPager::numberOf(const QStringList& fields, const QVariantList& values,
                                           const QVariant& was, QString& error) {
    const QString number = checkedField(QString::fromLatin1(kRowField));
    if (!hasStatement_ || !key_.isEmpty() || !table_ || number.isEmpty()) return QVariant();
    const Statement filtered = filteredStatement();
    QStringList conditions;
    QVariantList params = filtered.params;
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        const QString f = checkedField(fields[i]);
        if (f.isEmpty() || f == number) continue;
        conditions << QStringLiteral("%1 is %2")
                          .arg(quoted(f), placeholder("r", static_cast<int>(conditions.size())));
        params << values[i];
    }
    if (conditions.isEmpty()) return QVariant();
    const QString rows = QStringLiteral("select %1 from (%2) as sqllistrecord where %3")
                             .arg(quoted(number), filtered.sql, conditions.join(QStringLiteral(" and ")));
    // The row it was first, by its number (an index search); then the
    // first that holds the values.
    if (was.isValid()) {
        Statement same{rows + QStringLiteral(" and %1=%2")
                                  .arg(quoted(number), placeholder("r", static_cast<int>(conditions.size()))),
                       params};
        same.params << was;
        const auto found = readRows(same, error);
        if (!found || !error.isEmpty()) return std::nullopt;
        if (!found->isEmpty()) return found->constFirst().value(0);
    }
    const auto found =
        readRows({rows + QStringLiteral(" order by %1 limit 1").arg(quoted(number)), params}, error);
    if (!found || !error.isEmpty()) return std::nullopt;
    return found->isEmpty() ? QVariant() : found->constFirst().value(0);
}

std::optional<QList<QVariantList>> SqlPager::rowsAround(const QVariantList& at, int before, int limit,
                                                        QString& error) {
    if (!hasStatement_ || limit <= 0) return std::nullopt;
    return current().around(at, before, limit, error);
}

std::optional<Statement> SqlPager::placeRowsHolding(const QStringList& fields) const {
    return keyed_.placeRowsHolding(fields);
}
