#include "sqlpager.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <utility>

namespace {
QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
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

// Placeholders of the conditions added to a statement, after its own.
QString placeholder(const char* prefix, int n) {
    return QStringLiteral(":sqllist%1%2").arg(QLatin1String(prefix)).arg(n);
}
} // namespace

bool SqlPager::sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB && (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)) return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

bool SqlPager::sameValues(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

SqlPager::~SqlPager() {
    dropSnapshots();
}

bool SqlPager::isSafeField(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool SqlPager::isRowField(const QString& column) const {
    return !table_.isEmpty() && column == QLatin1String(kRowField);
}

void SqlPager::setClicked(const QString& field, bool descending) {
    clicked_ = field;
    clickedDescending_ = descending;
}

void SqlPager::setFilterText(const QString& field, const QString& text) {
    // Other rows: their count and sums are not known yet.
    if (filters_.value(field) != text) totalsKnown_ = false;
    if (text.isEmpty())
        filters_.remove(field);
    else
        filters_.insert(field, text);
}

void SqlPager::setStatement(const Statement& statement, const ListTotals& totals, const ListPages& page) {
    statement_ = statement;
    totals_ = totals;
    page_ = page.page;
    pageKeys_ = page.keys;
    hasStatement_ = true;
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

QString SqlPager::checkedField(const QString& field) const {
    if (field.isEmpty() || !isSafeField(field)) return {};
    for (const QString& c : columns_)
        if (c.compare(field, Qt::CaseInsensitive) == 0 && isSafeField(c)) return c;
    return {};
}

Statement SqlPager::source() const {
    if (!orderTable_.isEmpty() && !orderKeys_)
        return {QStringLiteral("select * from temp.") + orderTable_, {}};
    if (!table_.isEmpty()) return {QStringLiteral("select * from temp.") + table_, {}};
    return statement_;
}

void SqlPager::dropTable(const QString& table) const {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("drop table if exists temp.") + table);
}

void SqlPager::dropSnapshots() {
    if (!orderTable_.isEmpty()) dropTable(std::exchange(orderTable_, QString()));
    if (!table_.isEmpty()) dropTable(std::exchange(table_, QString()));
    indexed_.clear();
    orderDecided_ = false;
    orderKeys_ = false;
}

void SqlPager::clear() {
    dropSnapshots();
    statement_ = {};
    totals_ = {};
    page_ = {};
    pageKeys_ = {};
    hasStatement_ = false;
    total_ = 0;
    sums_.clear();
}

QString SqlPager::takeSnapshot(const QString& prefix, QString& error) {
    // The statement's columns, named as the list knows them; a name given
    // twice is told apart as SQLite does.
    auto q = exec(
        {QStringLiteral("select * from (") + statement_.sql + QStringLiteral(") limit 0"), statement_.params},
        error);
    if (!q) return {};
    const QSqlRecord rec = q->record();
    q.reset();
    QStringList names, declared;
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i);
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = rec.fieldName(i) + QLatin1Char(':') + QString::number(n);
        names << name;
        // Without a type, each value is kept as the statement gives it.
        declared << quoted(name) + QStringLiteral(" collate nocase");
    }
    static int serial = 0;
    const QString table = prefix + QString::number(++serial);
    declared << quoted(QLatin1String(kRowField)) + QStringLiteral(" integer primary key");
    if (!exec({QStringLiteral("create temp table ") + table + QLatin1Char('(') +
                   declared.join(QLatin1Char(',')) + QLatin1Char(')'),
               {}},
              error))
        return {};
    // The rows numbered in the statement's own order.
    QStringList columns;
    for (const QString& n : names)
        columns << quoted(n);
    const bool withClause = statement_.sql.trimmed().startsWith(QLatin1String("with"), Qt::CaseInsensitive);
    const QString select =
        withClause ? QStringLiteral("select * from (") + statement_.sql + QLatin1Char(')') : statement_.sql;
    if (!exec({QStringLiteral("insert into temp.%1(%2) ").arg(table, columns.join(QLatin1Char(','))) + select,
               statement_.params},
              error)) {
        dropTable(table);
        return {};
    }
    return table;
}

bool SqlPager::probe(QString& error) {
    const Statement from = source();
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
    const bool fresh = compute || (table_.isEmpty() && snapshot);
    // The count and the sums of the same rows stand while they are known.
    const bool count = totals || fresh || !totalsKnown_;
    if (count) resetTotals();
    // A new order or filter reads its first page as the list's own rows do.
    if (!orderTable_.isEmpty()) dropTable(std::exchange(orderTable_, QString()));
    orderDecided_ = false;
    orderKeys_ = false;
    sourceChanged_ = false;
    if (fresh) {
        // The snapshot of the run before goes once the new one is there.
        QString previous = std::exchange(table_, QString());
        if (snapshot) table_ = takeSnapshot(QStringLiteral("sqllist_rows_"), error);
        if (!previous.isEmpty()) dropTable(previous);
        indexed_.clear();
        if (snapshot && table_.isEmpty()) return false;
        if (!probe(error)) return false;
    }
    return !count || computeTotals(error);
}

bool SqlPager::computeTotals(QString& error) {
    sums_.clear();
    total_ = 0;
    totalsKnown_ = false;
    if (!hasStatement_) return true;
    // The owner's cheaper rows stand for the statement's own while no filter
    // text narrows them; a snapshot is summed itself.
    const bool cheaper = !totals_.isEmpty() && table_.isEmpty() && filters_.isEmpty();
    Statement totals;
    if (cheaper) {
        try {
            totals = totals_.statement(QSqlDatabase::database(connection_, false));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    }
    const Statement f =
        cheaper ? Statement{QStringLiteral("select * from (") + totals.sql + QStringLiteral(") as sqllist"),
                            totals.params}
                : filteredStatement();
    QStringList columns{QStringLiteral("count(*)")};
    if (cheaper) {
        // Cheaper rows may stand for many rows each (a count and a sum taken
        // apart, e.g. groups counted and money summed from the headers).
        auto probe = exec(
            {QStringLiteral("select * from (") + totals.sql + QStringLiteral(") limit 0"), totals.params},
            error);
        if (!probe) return false;
        if (probe->record().indexOf(QLatin1String(kRowsField)) >= 0)
            columns[0] = QStringLiteral("coalesce(sum(%1),0)").arg(quoted(QLatin1String(kRowsField)));
    }
    QStringList summed;
    for (const QString& field : sumFields_) {
        const QString c = checkedField(field);
        if (c.isEmpty()) continue;
        // Each value as ten-thousandths, summed as integers: exact. A field
        // shown with fewer decimals adds each row as it is shown: rounded
        // from its ten-thousandths, half away from zero (the integer division
        // cuts towards zero).
        const QString tenThousandths = QStringLiteral("cast(round(%1*10000) as integer)").arg(quoted(c));
        const int shown = sumDecimals_.value(field, 4);
        if (shown >= 0 && shown < 4) {
            const qint64 unit = shown == 0 ? 10000 : shown == 1 ? 1000 : shown == 2 ? 100 : 10;
            columns << QStringLiteral("sum((%1+iif(%1<0,-%2,%2))/%3*%3)")
                           .arg(tenThousandths)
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
    const Statement from = source();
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
    if (!clicked_.isEmpty()) {
        const QStringList by = sortFields_.value(clicked_, {clicked_});
        for (const QString& b : by)
            add(b, clickedDescending_);
        add(clicked_, clickedDescending_);
    }
    for (const QString& own : ownOrder_) {
        const QStringList parts = own.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        add(parts.value(0), parts.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0);
    }
    add(key_, false);
    // A snapshot's rows are told apart by their place in it.
    if (!table_.isEmpty()) add(QLatin1String(kRowField), false);
    return terms;
}

QString SqlPager::orderClause(const QList<Term>& terms) {
    QStringList order;
    for (const Term& t : terms)
        order << quoted(t.field) + (t.descending ? QStringLiteral(" desc") : QString());
    return order.join(QLatin1Char(','));
}

Statement SqlPager::listStatement() const {
    Statement s = filteredStatement();
    const QList<Term> terms = orderTerms();
    if (!terms.isEmpty()) s.sql += QStringLiteral(" order by ") + orderClause(terms);
    return s;
}

QString SqlPager::afterCondition(const QList<Term>& terms, const QVariantList& at, bool before, bool orEqual,
                                 QVariantList& params) {
    // Later in a term, or equal so far and later in the next; earlier is
    // later in the other direction. NULLs come first in ascending order.
    std::function<QString(int)> condition = [&](int i) -> QString {
        if (i == terms.size()) return orEqual ? QStringLiteral("1") : QStringLiteral("0");
        const QString c = quoted(terms[i].field);
        const bool descending = terms[i].descending != before;
        const QVariant v = at.value(i);
        QString later, equal;
        if (v.isNull()) {
            later = descending ? QStringLiteral("0") : c + QStringLiteral(" is not null");
            equal = c + QStringLiteral(" is null");
        } else {
            const QString p1 = placeholder("b", static_cast<int>(params.size()));
            params << v;
            later = descending ? QStringLiteral("(%1 is null or %1<%2)").arg(c, p1)
                               : QStringLiteral("%1>%2").arg(c, p1);
            if (i + 1 == terms.size() && !orEqual) return later;
            const QString p2 = placeholder("b", static_cast<int>(params.size()));
            params << v;
            equal = QStringLiteral("%1=%2").arg(c, p2);
        }
        if (i + 1 == terms.size() && !orEqual) return later;
        return QStringLiteral("(%1 or (%2 and %3))").arg(later, equal, condition(i + 1));
    };
    // The first term as a range of its own as well, for the index that
    // serves it.
    QString range;
    const QVariant first = at.value(0);
    if (!terms.isEmpty() && !first.isNull()) {
        const QString c = quoted(terms[0].field);
        const QString p = placeholder("b", static_cast<int>(params.size()));
        params << first;
        range = terms[0].descending != before ? QStringLiteral("(%1 is null or %1<=%2) and ").arg(c, p)
                                              : QStringLiteral("%1>=%2 and ").arg(c, p);
    }
    return range + condition(0);
}

QVariantList SqlPager::orderValues(const QList<Term>& terms, const QVariantList& row) const {
    QVariantList values;
    for (const Term& t : terms)
        values << row.value(columns_.indexOf(t.field));
    return values;
}

bool SqlPager::sortsEveryRow() const {
    const Statement s = listStatement();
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

void SqlPager::indexSnapshot(const QList<Term>& terms) {
    const QString table = !orderTable_.isEmpty() && !orderKeys_ ? orderTable_ : table_;
    if (table.isEmpty() || terms.isEmpty()) return;
    if (terms.size() == 1 && terms[0].field == QLatin1String(kRowField)) return;
    const QString order = orderClause(terms);
    if (indexed_.contains(order)) return;
    indexed_ << order;
    const QString name = QStringLiteral("%1_o%2").arg(table).arg(indexed_.size());
    QString error;
    // Without it the pages are still read, each sorting the snapshot.
    exec({QStringLiteral("create index temp.%1 on %2(%3)").arg(name, table, order), {}}, error);
}

void SqlPager::decideOrder() {
    if (orderDecided_) return;
    orderDecided_ = true;
    if (readsStatement() && sortsEveryRow() && !takeKeys()) {
        QString ignored; // without it the pages go on from the statement
        orderTable_ = takeSnapshot(QStringLiteral("sqllist_order_"), ignored);
    }
    if (readsSnapshot()) indexSnapshot(orderTerms());
}

QString SqlPager::pageColumns() const {
    // The statement's own columns, also from a snapshot a keyed list took
    // after its first page.
    if (orderTable_.isEmpty() || orderKeys_) return QStringLiteral("*");
    QStringList names;
    for (const QString& c : columns_)
        names << quoted(c);
    return names.join(QLatin1Char(','));
}

std::optional<bool> SqlPager::uniqueAt(const Statement& filtered, const QList<Term>& terms,
                                       const QVariantList& at, QString& error) const {
    // Rows of a snapshot are told apart by their number.
    if (!table_.isEmpty()) return true;
    Statement same{QString(), filtered.params};
    QStringList equal;
    for (int i = 0; i < terms.size(); ++i) {
        const QString c = quoted(terms[i].field);
        if (at[i].isNull()) {
            equal << c + QStringLiteral(" is null");
        } else {
            equal << c + QLatin1Char('=') + placeholder("e", i);
            same.params << at[i];
        }
    }
    same.sql = QStringLiteral("select count(*) from (select 1 from (%1) as sqllisttie where %2 limit 2)")
                   .arg(filtered.sql, equal.join(QStringLiteral(" and ")));
    const auto n = readRows(same, error);
    if (!n || !error.isEmpty()) return std::nullopt;
    return n->isEmpty() || n->constFirst().value(0).toInt() < 2;
}

std::optional<QList<QVariantList>> SqlPager::rowsAfter(const QList<QVariantList>& read, int limit,
                                                       QString& error, bool& full, bool decide,
                                                       const QList<QVariantList>& later) {
    full = false;
    if (!hasStatement_) return QList<QVariantList>();
    const QVariantList* last = read.isEmpty() ? nullptr : &read.constLast();
    if (readsPages()) return ownPage(last, limit, error, full);
    // A list that reads its statement in an order no index serves would
    // sort every row again for each page: when a page after the first is
    // asked for (a list opened only to see its first rows never pays for
    // it), the rows are taken into a snapshot, and an index of it serves
    // the order.
    if (last && decide) decideOrder();
    if (orderKeys_) {
        const auto from = keysPlace(*last, true, error);
        if (!from) return std::nullopt;
        auto rows = rowsThroughKeys(*from, limit, true, error);
        full = rows && error.isEmpty() && rows->size() == limit;
        return rows;
    }
    const QList<Term> terms = orderTerms();
    // Without an order there is no place to go on from: one page only.
    if (last && terms.isEmpty()) return QList<QVariantList>();
    const Statement filtered = filteredStatement();
    // An owner's key may repeat: when another row holds the last row's very
    // order values, the rows of those values are read again and the ones
    // read already are left out below.
    QVariantList at;
    bool unique = true;
    QList<const QVariantList*> tied;
    if (last) {
        at = orderValues(terms, *last);
        const auto u = uniqueAt(filtered, terms, at, error);
        if (!u) return std::nullopt;
        unique = *u;
        if (!unique) {
            for (auto r = read.crbegin(); r != read.crend() && sameValues(orderValues(terms, *r), at); ++r)
                tied << &*r;
            // Read on from the other side, in another order of the tie.
            for (const QVariantList& r : later)
                if (sameValues(orderValues(terms, r), at)) tied << &r;
        }
    }
    Statement page{QString(), filtered.params};
    QString where;
    if (last) where = QStringLiteral(" where ") + afterCondition(terms, at, false, !unique, page.params);
    const int asked = limit + static_cast<int>(tied.size());
    page.sql = QStringLiteral("select %1 from (%2) as sqllistpage%3").arg(pageColumns(), filtered.sql, where);
    if (!terms.isEmpty()) page.sql += QStringLiteral(" order by ") + orderClause(terms);
    page.sql += QStringLiteral(" limit %1").arg(asked);
    auto rows = readRows(page, error);
    if (!rows) return rows;
    full = error.isEmpty() && rows->size() == asked;
    leaveOut(*rows, tied, limit);
    if (full && rows->isEmpty()) return stuck(error);
    return rows;
}

std::nullopt_t SqlPager::stuck(QString& error) {
    // Each page after it would ask for the same rows again.
    error = QStringLiteral("翻页没有读到新的行");
    return std::nullopt;
}

void SqlPager::leaveOut(QList<QVariantList>& rows, QList<const QVariantList*> tied, int limit) {
    if (tied.isEmpty()) return;
    QList<QVariantList> fresh;
    for (QVariantList& row : rows) {
        const auto same =
            std::find_if(tied.begin(), tied.end(), [&](const QVariantList* t) { return *t == row; });
        if (same != tied.end())
            tied.erase(same);
        else if (fresh.size() < limit)
            fresh << std::move(row);
    }
    rows = std::move(fresh);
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
    if (readsPages() && pageSkips()) {
        bool ignored = false;
        return ownPage(nullptr, limit, error, ignored, std::max(0, position));
    }
    // Else a place elsewhere is read from the snapshot of the rows, as
    // another order is.
    if (readsPages() && !leavePages(error)) return std::nullopt;
    decideOrder();
    const bool last = position + limit >= count;
    if (orderKeys_) {
        if (!after.isEmpty()) {
            const auto to = keysPlace(after.constFirst(), false, error);
            if (!to) return std::nullopt;
            return rowsThroughKeys(*to, limit, false, error);
        }
        if (last) return rowsThroughKeys(orderRows_ + 1, limit, false, error);
        return rowsThroughKeys(position, limit, true, error);
    }
    const QList<Term> terms = orderTerms();
    // Without an order there is no place to go to.
    if (terms.isEmpty()) return QList<QVariantList>();
    QList<Term> reversed = terms;
    for (Term& t : reversed)
        t.descending = !t.descending;
    const Statement filtered = filteredStatement();
    Statement page{QString(), filtered.params};
    QString where;
    QList<const QVariantList*> tied;
    bool backwards = last;
    int asked = limit;
    if (!after.isEmpty()) {
        // Strictly before the first row of those after, in the reverse order.
        backwards = true;
        const QVariantList at = orderValues(terms, after.constFirst());
        const auto unique = uniqueAt(filtered, terms, at, error);
        if (!unique) return std::nullopt;
        if (!*unique)
            for (const QVariantList& r : after) {
                if (!sameValues(orderValues(terms, r), at)) break;
                tied << &r;
            }
        where = QStringLiteral(" where ") + afterCondition(terms, at, true, !*unique, page.params);
        asked += static_cast<int>(tied.size());
    } else if (!last) {
        // The row at the place, found by its place in the order (an index
        // serves it), and the page from its order values on.
        QStringList columns;
        for (const Term& t : terms)
            columns << quoted(t.field);
        Statement find{
            QStringLiteral("select %1 from (%2) as sqllistplace order by %3 limit 1 offset %4")
                .arg(columns.join(QLatin1Char(',')), filtered.sql, orderClause(terms), placeholder("n", 0)),
            filtered.params};
        find.params << position;
        const auto anchor = readRows(find, error);
        if (!anchor || !error.isEmpty()) return std::nullopt;
        if (anchor->isEmpty()) {
            backwards = true; // fewer rows than counted: the last ones
        } else {
            where = QStringLiteral(" where ") +
                    afterCondition(terms, anchor->constFirst(), false, true, page.params);
        }
    }
    page.sql = QStringLiteral("select %1 from (%2) as sqllistpage%3").arg(pageColumns(), filtered.sql, where);
    page.sql += QStringLiteral(" order by ") + orderClause(backwards ? reversed : terms);
    page.sql += QStringLiteral(" limit %1").arg(asked);
    auto rows = readRows(page, error);
    if (!rows) return rows;
    const bool whole = error.isEmpty() && rows->size() == asked;
    leaveOut(*rows, tied, limit);
    if (whole && rows->isEmpty()) return stuck(error);
    if (backwards) std::reverse(rows->begin(), rows->end());
    return rows;
}

bool SqlPager::takeSourceChanged() {
    return std::exchange(sourceChanged_, false);
}

bool SqlPager::inKeyOrder() const {
    if (clicked_.isEmpty()) return true;
    const QList<Term> terms = orderTerms();
    return terms.size() == 1 && !terms[0].descending && terms[0].field == checkedField(key_);
}

bool SqlPager::leavePages(QString& error) {
    QString previous = std::exchange(table_, takeSnapshot(QStringLiteral("sqllist_rows_"), error));
    if (table_.isEmpty()) return false;
    if (!previous.isEmpty()) dropTable(previous);
    indexed_.clear();
    if (!probe(error)) return false;
    sourceChanged_ = true;
    return true;
}

bool SqlPager::pageSkips() const {
    return placeholderNames(page_.sql).contains(QStringLiteral(":sqllist_skip"));
}

std::optional<QList<QVariantList>> SqlPager::ownPage(const QVariantList* last, int limit, QString& error,
                                                     bool& full, int skip) const {
    const int keyColumn = static_cast<int>(columns_.indexOf(checkedField(key_)));
    if (keyColumn < 0) {
        error = QStringLiteral("列表没有键字段%1").arg(key_);
        return std::nullopt;
    }
    static const QString after = QStringLiteral(":sqllist_after");
    static const QString rows = QStringLiteral(":sqllist_limit");
    static const QString skipped = QStringLiteral(":sqllist_skip");
    Statement page{page_.sql, {}};
    qsizetype own = 0;
    for (const QString& name : placeholderNames(page_.sql)) {
        if (name == after)
            page.params << (last ? last->value(keyColumn) : QVariant());
        else if (name == rows)
            page.params << limit;
        else if (name == skipped)
            page.params << skip;
        else
            page.params << page_.params.value(own++);
    }
    auto result = readRows(page, error);
    full = result && error.isEmpty() && result->size() == limit;
    return result;
}

bool SqlPager::takeKeys() {
    const QList<Term> terms = orderTerms();
    const QString key = checkedField(key_);
    if (terms.isEmpty() || key.isEmpty() || terms.constLast().field != key) return false;
    static int serial = 0;
    const QString table = QStringLiteral("sqllist_order_%1").arg(++serial);
    QStringList names;
    for (const Term& t : terms)
        names << quoted(t.field);
    const QString columns = names.join(QLatin1Char(','));
    QString error;
    // Columns without a type or collation keep each value as the list has it.
    if (!exec({QStringLiteral("create temp table %1(%2,%3 integer primary key)")
                   .arg(table, columns, quoted(QLatin1String(kRowField))),
               {}},
              error))
        return false;
    const Statement f = filteredStatement();
    const auto made = [&] {
        if (!exec({QStringLiteral("insert into temp.%1(%2) select %2 from (%3) as sqllist order by %4")
                       .arg(table, columns, f.sql, orderClause(terms)),
                   f.params},
                  error))
            return false;
        // Rows are found again by their key: one index, which refuses a key
        // that repeats; a NULL key could not find its row either.
        if (!exec({QStringLiteral("create unique index temp.%1_key on %1(%2 collate nocase)")
                       .arg(table, quoted(key)),
                   {}},
                  error))
            return false;
        const auto counts = readRows(
            {QStringLiteral("select coalesce(max(%1),0),exists(select 1 from temp.%2 where %3 is null) "
                            "from temp.%2")
                 .arg(quoted(QLatin1String(kRowField)), table, quoted(key)),
             {}},
            error);
        if (!counts || counts->isEmpty() || counts->constFirst().value(1).toBool()) return false;
        orderRows_ = counts->constFirst().value(0).toInt();
        return true;
    };
    if (!made()) {
        dropTable(table);
        return false;
    }
    orderTable_ = table;
    orderKeys_ = true;
    return true;
}

std::optional<int> SqlPager::keysPlace(const QVariantList& row, bool forwards, QString& error) const {
    // The row's own number, found by its key.
    const QString key = checkedField(key_);
    const QString number = quoted(QLatin1String(kRowField));
    auto at = readRows({QStringLiteral("select %1 from temp.%2 where %3=:k collate nocase")
                            .arg(number, orderTable_, quoted(key)),
                        {row.value(columns_.indexOf(key))}},
                       error);
    if (!at || !error.isEmpty()) return std::nullopt;
    if (!at->isEmpty()) return at->constFirst().value(0).toInt();
    // A row the table does not hold: the first number after its order values.
    const QList<Term> terms = orderTerms();
    Statement next{QString(), {}};
    next.sql = QStringLiteral("select min(%1) from temp.%2 where %3")
                   .arg(number, orderTable_,
                        afterCondition(terms, orderValues(terms, row), false, false, next.params));
    at = readRows(next, error);
    if (!at || at->isEmpty() || !error.isEmpty()) return std::nullopt;
    const int first = at->constFirst().value(0).isNull() ? orderRows_ + 1 : at->constFirst().value(0).toInt();
    return forwards ? first - 1 : first;
}

std::optional<QList<QVariantList>> SqlPager::rowsThroughKeys(int from, int limit, bool forwards,
                                                             QString& error) const {
    const QString key = checkedField(key_);
    const int keyColumn = static_cast<int>(columns_.indexOf(key));
    const QString row = quoted(QLatin1String(kRowField));
    QList<QVariantList> rows;
    // Numbers after `from` (or before it), a range at a time: a range whose
    // rows went meanwhile leaves room for the next.
    int next = from;
    while (rows.size() < limit && error.isEmpty() && (forwards ? next < orderRows_ : next > 1)) {
        const int wanted = limit - static_cast<int>(rows.size());
        const int first = forwards ? next : std::max(0, next - 1 - wanted);
        const int last = forwards ? std::min(orderRows_, next + wanted) : next - 1;
        next = forwards ? last : first + 1;
        const auto keys =
            readRows({QStringLiteral("select %1 from temp.%2 where %3>:a and %3<=:b order by %3")
                          .arg(quoted(key), orderTable_, row),
                      {first, last}},
                     error);
        if (!keys || !error.isEmpty()) return keys;
        const Statement f = filteredStatement();
        Statement page{
            QStringLiteral("select * from (%1) as sqllistpage where %2 in (select %2 from temp.%3 "
                           "where %4>%5 and %4<=%6)")
                .arg(f.sql, quoted(key), orderTable_, row, placeholder("o", 0), placeholder("o", 1)),
            f.params};
        page.params << first << last;
        const auto found = readRows(page, error);
        if (!found) return found;
        QHash<QString, QVariantList> byKey;
        for (const QVariantList& r : *found)
            byKey.insert(r.value(keyColumn).toString(), r);
        QList<QVariantList> range;
        for (const QVariantList& k : *keys) {
            const auto it = byKey.constFind(k.value(0).toString());
            if (it != byKey.constEnd()) range << *it;
        }
        if (forwards)
            rows += range;
        else
            rows = range + rows;
    }
    return rows;
}

std::optional<int> SqlPager::position(const QString& field, const QVariant& value, QString& error,
                                      QVariantList* at) {
    if (at) at->clear();
    QString f = checkedField(field);
    if (f.isEmpty()) return -1;
    if (readsPages()) {
        // A key's place among the page's keys, which the owner's page
        // statement starts a page at; any other place in the snapshot.
        const QString key = checkedField(key_);
        if (f == key && pageSkips() && !pageKeys_.sql.isEmpty()) {
            // The keys' named placeholders take their values at both places.
            Statement place{QStringLiteral("select (select count(*) from (%1) as sqllistkeys where %2<%3),"
                                           "exists(select 1 from (%1) as sqllistkeys where %2=%4)")
                                .arg(pageKeys_.sql, quoted(key), placeholder("v", 0), placeholder("v", 1)),
                            pageKeys_.params};
            place.params << value << value;
            const auto n = readRows(place, error);
            if (!n || n->isEmpty() || !error.isEmpty()) return std::nullopt;
            if (!n->constFirst().value(1).toBool()) return -1;
            return n->constFirst().value(0).toInt();
        }
        if (!leavePages(error)) return std::nullopt;
        f = checkedField(field);
        if (f.isEmpty()) return -1;
    }
    const QList<Term> terms = orderTerms();
    if (terms.isEmpty()) return -1;
    const Statement filtered = filteredStatement();
    // The order values of the first listed row with that value.
    QStringList columns;
    for (const Term& t : terms)
        columns << quoted(t.field);
    Statement find{QStringLiteral("select %1 from (%2) as sqllistfind where %3=%4 order by %5 limit 1")
                       .arg(columns.join(QLatin1Char(',')), filtered.sql, quoted(f), placeholder("v", 0),
                            orderClause(terms)),
                   filtered.params};
    find.params << value;
    const auto found = readRows(find, error);
    if (!found || !error.isEmpty()) return std::nullopt;
    if (found->isEmpty()) return -1;
    // Rows before it in the order.
    Statement count{QString(), filtered.params};
    const QString before = afterCondition(terms, found->constFirst(), true, false, count.params);
    count.sql =
        QStringLiteral("select count(*) from (%1) as sqllistcount where %2").arg(filtered.sql, before);
    const auto n = readRows(count, error);
    if (!n || n->isEmpty() || !error.isEmpty()) return std::nullopt;
    // Its page is read around it, by its order values, unless the keys of a
    // table in that order lead there by number.
    if (at && !orderKeys_) *at = found->constFirst();
    return n->constFirst().value(0).toInt();
}

std::optional<QList<QVariantList>> SqlPager::rowsAround(const QVariantList& at, int before, int limit,
                                                        QString& error) {
    if (!hasStatement_ || readsPages() || orderKeys_ || limit <= 0) return std::nullopt;
    const QList<Term> terms = orderTerms();
    if (terms.isEmpty() || at.size() != terms.size()) return std::nullopt;
    const Statement filtered = filteredStatement();
    // Rows of the same order values could not be counted apart.
    const auto unique = uniqueAt(filtered, terms, at, error);
    if (!unique || !*unique) return std::nullopt;
    QList<Term> reversed = terms;
    for (Term& t : reversed)
        t.descending = !t.descending;
    const auto read = [&](bool backwards, int rows) -> std::optional<QList<QVariantList>> {
        Statement page{QString(), filtered.params};
        const QString where = afterCondition(terms, at, backwards, !backwards, page.params);
        page.sql = QStringLiteral("select %1 from (%2) as sqllistpage where %3 order by %4 limit %5")
                       .arg(pageColumns(), filtered.sql, where, orderClause(backwards ? reversed : terms))
                       .arg(rows);
        return readRows(page, error);
    };
    QList<QVariantList> rows;
    before = std::clamp(before, 0, limit - 1);
    if (before > 0) {
        auto earlier = read(true, before);
        if (!earlier || !error.isEmpty()) return earlier ? earlier : std::nullopt;
        std::reverse(earlier->begin(), earlier->end());
        rows = std::move(*earlier);
    }
    auto later = read(false, limit - before);
    if (!later) return std::nullopt;
    rows += *later;
    return rows;
}
