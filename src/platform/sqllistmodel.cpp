#include "sqllistmodel.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace {
QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

QString quoted(const QString& field) {
    return QLatin1Char('"') + field + QLatin1Char('"');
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

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB && (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)) return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}
} // namespace

SqlListModel::SqlListModel(QObject* parent) : QAbstractTableModel(parent) {}

SqlListModel::~SqlListModel() {
    dropOrderTable();
    if (!table_.isEmpty()) dropTable(table_);
}

Statement SqlListModel::source() const {
    if (!table_.isEmpty()) return {QStringLiteral("select * from temp.") + table_, {}};
    return statement_;
}

void SqlListModel::dropTable(const QString& table) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("drop table if exists temp.") + table);
}

bool SqlListModel::materialise() {
    // A new table for each run: the rows shown still read the previous one,
    // which goes once the new rows are in place.
    static int serial = 0;
    const QString table = QStringLiteral("sqllist_summary_%1").arg(++serial);
    auto q = exec({QStringLiteral("create temp table ") + table + QStringLiteral(" as select * from (") +
                       statement_.sql + QStringLiteral(")"),
                   statement_.params},
                  true);
    if (!q) return false;
    table_ = table;
    return true;
}

bool SqlListModel::isSafeField(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

void SqlListModel::setDatabase(const QSqlDatabase& db) {
    connection_ = db.connectionName();
}

void SqlListModel::setFields(const QStringList& fields) {
    beginResetModel();
    fields_ = fields;
    fieldsGiven_ = !fields.isEmpty();
    if (!fieldsGiven_) fields_ = columns_;
    mapColumns();
    endResetModel();
}

void SqlListModel::setFieldTitle(const QString& field, const QString& title) {
    titles_.insert(field, title);
    const int c = static_cast<int>(fields_.indexOf(field));
    if (c >= 0) Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

void SqlListModel::setCheckFields(const QStringList& fields) {
    checkFields_ = fields;
    mapColumns();
}

void SqlListModel::setFilterText(const QString& field, const QString& text) {
    if (text.isEmpty())
        filters_.remove(field);
    else
        filters_.insert(field, text);
}

void SqlListModel::setKeyField(const QString& field) {
    key_ = field;
}

void SqlListModel::setSortFields(const QString& field, const QStringList& by) {
    sortFields_.insert(field, by);
}

void SqlListModel::mapColumns() {
    queryColumn_.clear();
    checkColumn_.clear();
    for (const QString& f : fields_) {
        checkColumn_ << checkFields_.contains(f);
        int c = -1;
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_[i].compare(f, Qt::CaseInsensitive) == 0) {
                c = i;
                break;
            }
        queryColumn_ << c;
    }
}

QString SqlListModel::checkedField(const QString& field) const {
    if (field.isEmpty() || !isSafeField(field)) return {};
    for (const QString& c : columns_)
        if (c.compare(field, Qt::CaseInsensitive) == 0 && isSafeField(c)) return c;
    return {};
}

std::optional<QSqlQuery> SqlListModel::exec(const Statement& s, bool forwardOnly, QString* error) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(forwardOnly);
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
        if (error)
            *error = errorText(q.lastError());
        else
            reportError(errorText(q.lastError()));
        return std::nullopt;
    }
    return q;
}

void SqlListModel::reportError(const QString& text) const {
    auto* self = const_cast<SqlListModel*>(this);
    if (running_) {
        if (self->pendingError_.isEmpty()) self->pendingError_ = text;
        return;
    }
    Q_EMIT self->readError(text);
}

bool SqlListModel::setStatement(const Statement& statement, const Statement& totals) {
    statement_ = statement;
    totals_ = totals;
    hasStatement_ = true;
    return run(true, true);
}

bool SqlListModel::reload() {
    return run(true, true);
}

bool SqlListModel::refilter() {
    return run(true, false);
}

void SqlListModel::clear() {
    beginResetModel();
    rows_.clear();
    more_ = false;
    hasStatement_ = false;
    statement_ = {};
    totals_ = {};
    dropOrderTable();
    if (!table_.isEmpty()) dropTable(std::exchange(table_, QString()));
    total_ = 0;
    sums_.clear();
    fetches_ = 0;
    for (int& c : queryColumn_)
        c = -1;
    endResetModel();
}

Statement SqlListModel::filteredStatement() const {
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

QList<SqlListModel::Term> SqlListModel::orderTerms() const {
    QList<Term> terms;
    auto add = [&](const QString& field, bool descending) {
        const QString f = checkedField(field);
        if (f.isEmpty()) return;
        for (const Term& t : terms)
            if (t.field == f) return;
        terms << Term{f, descending};
    };
    if (sortColumn_ >= 0 && sortColumn_ < fields_.size()) {
        const QString field = fields_[sortColumn_];
        const bool descending = sortOrder_ == Qt::DescendingOrder;
        const QStringList by = sortFields_.value(field, {field});
        for (const QString& b : by)
            add(b, descending);
        add(field, descending);
    }
    add(key_, false);
    return terms;
}

Statement SqlListModel::listStatement() const {
    Statement s = filteredStatement();
    const QList<Term> terms = orderTerms();
    if (!terms.isEmpty()) s.sql += QStringLiteral(" order by ") + orderClause(terms);
    return s;
}

bool SqlListModel::runTotals() {
    // The owner's cheaper rows stand for the list's own while no filter text
    // narrows them (a materialised summary is read from its table).
    bool filtered = false;
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it)
        filtered = filtered || !it.value().isEmpty();
    const bool cheaper = !totals_.sql.isEmpty() && table_.isEmpty() && !filtered;
    const Statement f =
        cheaper ? Statement{QStringLiteral("select * from (") + totals_.sql + QStringLiteral(") as sqllist"),
                            totals_.params}
                : filteredStatement();
    QStringList columns{QStringLiteral("count(*)")};
    QStringList summed;
    for (const QString& field : sumFields_) {
        const QString c = checkedField(field);
        if (c.isEmpty()) continue;
        // Each value as ten-thousandths, summed as integers: exact.
        columns << QStringLiteral("sum(cast(round(%1*10000) as integer))").arg(quoted(c));
        summed << field;
    }
    sums_.clear();
    total_ = 0;
    auto q = exec({QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from (") +
                       f.sql + QStringLiteral(") as sqllisttotals"),
                   f.params},
                  true);
    if (!q) return false;
    if (!q->next()) {
        reportError(errorText(q->lastError()));
        return false;
    }
    total_ = q->value(0).toInt();
    for (int i = 0; i < summed.size(); ++i)
        sums_.insert(summed[i], q->value(i + 1).toLongLong());
    return true;
}

bool SqlListModel::run(bool totals, bool compute) {
    if (!hasStatement_) return false;
    running_ = true;
    errorShown_ = false;
    pendingError_.clear();
    // A summary is computed anew into its table when the statement runs
    // (not for a new order or filter).
    const QString previousTable = table_;
    bool ok = true;
    if (compute) {
        probed_ = false;
        table_.clear();
        if (materialised_) ok = materialise();
    }
    // The statement's own columns name what may be filtered and ordered by;
    // a new order or filter reads the same source, whose columns are known.
    if (ok && !probed_) {
        const Statement from = source();
        auto probe = exec(
            {QStringLiteral("select * from (") + from.sql + QStringLiteral(") limit 0"), from.params}, true);
        ok = probe.has_value();
        if (ok) {
            const QSqlRecord rec = probe->record();
            columns_.clear();
            for (int i = 0; i < rec.count(); ++i)
                columns_ << rec.fieldName(i);
            probed_ = true;
        }
    }
    if (ok && totals) ok = runTotals();
    // A new run reads its first page in its own order; whether further
    // pages need a table of keys is seen when the first is asked for.
    dropOrderTable();
    beginResetModel();
    if (!fieldsGiven_) fields_ = columns_;
    mapColumns();
    fetches_ = 0;
    rows_.clear();
    more_ = false;
    const bool read = ok && readPage(true);
    if (!read) {
        total_ = 0;
        sums_.clear();
    }
    endResetModel();
    if (!previousTable.isEmpty() && previousTable != table_) dropTable(previousTable);
    running_ = false;
    if (!pendingError_.isEmpty()) {
        const QString text = pendingError_;
        pendingError_.clear();
        errorShown_ = true;
        Q_EMIT readError(text);
        return false;
    }
    return read;
}

QVariant SqlListModel::rowValue(int row, int column) const {
    if (row < 0 || row >= rows_.size()) return {};
    return rows_[row].value(column);
}

Statement SqlListModel::pageStatement() const {
    const int offset = static_cast<int>(rows_.size());
    const QList<Term> terms = orderTerms();
    if (offset == 0 || terms.isEmpty()) {
        Statement page = listStatement();
        page.sql += QStringLiteral(" limit %1 offset %2").arg(kPageRows).arg(offset);
        return page;
    }
    // The next page goes on from the last row read, found by its order
    // values (an index search where the order has one), not by counting
    // every row before it. Rows of its very place in the order read already
    // are skipped.
    const QVariantList last = orderValues(terms, rows_.constLast());
    const Statement filtered = filteredStatement();
    Statement page{QString(), filtered.params};
    const QString condition = orderCondition(terms, last, true, page.params);
    page.sql = QStringLiteral("select * from (%1) as sqllistpage where %2 order by %3 limit %4 offset %5")
                   .arg(filtered.sql, condition, orderClause(terms))
                   .arg(kPageRows)
                   .arg(listedWith(terms, last));
    return page;
}

QString SqlListModel::orderClause(const QList<Term>& terms) {
    QStringList order;
    for (const Term& t : terms)
        order << quoted(t.field) + (t.descending ? QStringLiteral(" desc") : QString());
    return order.join(QLatin1Char(','));
}

QString SqlListModel::orderCondition(const QList<Term>& terms, const QVariantList& at, bool atOrAfter,
                                     QVariantList& params) {
    // Earlier in a term, or equal so far and earlier in the next; later is
    // earlier in the other direction. Nulls come first in ascending order.
    std::function<QString(int)> condition = [&](int i) -> QString {
        if (i == terms.size()) return atOrAfter ? QStringLiteral("1") : QStringLiteral("0");
        const QString c = quoted(terms[i].field);
        const bool descending = terms[i].descending != atOrAfter;
        const QVariant v = at.value(i);
        QString beyond, equal;
        if (v.isNull()) {
            beyond = descending ? c + QStringLiteral(" is not null") : QStringLiteral("0");
            equal = c + QStringLiteral(" is null");
        } else {
            const QString p1 = placeholder("b", static_cast<int>(params.size()));
            params << v;
            beyond = descending ? QStringLiteral("%1>%2").arg(c, p1)
                                : QStringLiteral("(%1 is null or %1<%2)").arg(c, p1);
            const QString p2 = placeholder("b", static_cast<int>(params.size()));
            params << v;
            equal = QStringLiteral("%1=%2").arg(c, p2);
        }
        return QStringLiteral("(%1 or (%2 and %3))").arg(beyond, equal, condition(i + 1));
    };
    return condition(0);
}

QVariantList SqlListModel::orderValues(const QList<Term>& terms, const QVariantList& row) const {
    QVariantList values;
    for (const Term& t : terms)
        values << row.value(columns_.indexOf(t.field));
    return values;
}

bool SqlListModel::sameOrderValues(const QList<Term>& terms, const QVariantList& values,
                                   const QVariantList& row) const {
    for (int i = 0; i < terms.size(); ++i)
        if (!sameValue(values.value(i), row.value(columns_.indexOf(terms[i].field)))) return false;
    return true;
}

int SqlListModel::listedWith(const QList<Term>& terms, const QVariantList& values) const {
    int listed = 0;
    for (auto r = rows_.crbegin(); r != rows_.crend() && sameOrderValues(terms, values, *r); ++r)
        ++listed;
    return listed;
}

bool SqlListModel::sortsEveryRow() const {
    const Statement s = listStatement();
    QString error;
    auto q = exec({QStringLiteral("explain query plan ") + s.sql, s.params}, true, &error);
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

bool SqlListModel::buildOrderTable() {
    const QList<Term> terms = orderTerms();
    const QString key = checkedField(key_);
    if (terms.isEmpty() || key.isEmpty() || terms.constLast().field != key) return false;
    static int serial = 0;
    const QString table = QStringLiteral("sqllist_order_%1").arg(++serial);
    QStringList names;
    for (const Term& t : terms)
        names << quoted(t.field);
    // Columns without a type keep each value as the list has it. The rows
    // are numbered in the order they are inserted: the list's order.
    QString error;
    if (!exec({QStringLiteral("create temp table %1(%2)").arg(table, names.join(QLatin1Char(','))), {}}, true,
              &error))
        return false;
    const Statement f = filteredStatement();
    auto q = exec({QStringLiteral("insert into temp.%1 select %2 from (%3) as sqllist order by %4")
                       .arg(table, names.join(QLatin1Char(',')), f.sql, orderClause(terms)),
                   f.params},
                  true, &error);
    // On failure the pages go on by the order values of the last row read.
    bool ok = q.has_value();
    const int rows = ok ? q->numRowsAffected() : 0;
    q.reset();
    // The rows read so far: up to the first row of the last row's very
    // values (copied as they are, so compared exactly), and the rows of those
    // values listed. A last row gone meanwhile leaves the count of rows read.
    int position = static_cast<int>(rows_.size());
    if (ok && !rows_.isEmpty()) {
        Statement find{QString(), orderValues(terms, rows_.constLast())};
        QStringList same;
        for (int i = 0; i < terms.size(); ++i)
            same << quoted(terms[i].field) + QStringLiteral(" is ") + placeholder("v", i);
        find.sql = QStringLiteral("select min(rowid) from temp.%1 where %2")
                       .arg(table, same.join(QStringLiteral(" and ")));
        auto c = exec(find, true, &error);
        ok = c && c->next();
        if (ok && !c->value(0).isNull()) position = c->value(0).toInt() - 1 + listedWith(terms, find.params);
    }
    if (!ok) {
        dropTable(table);
        return false;
    }
    orderRows_ = rows;
    orderRead_ = std::min(position, rows);
    orderTable_ = table;
    return true;
}

void SqlListModel::dropOrderTable() {
    if (!orderTable_.isEmpty()) dropTable(std::exchange(orderTable_, QString()));
    orderRows_ = 0;
    orderRead_ = 0;
    orderDecided_ = false;
}

std::optional<QList<QVariantList>> SqlListModel::readRows(const Statement& s, QString& error) const {
    auto q = exec(s, true, &error);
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

void SqlListModel::appendRows(QList<QVariantList> rows, bool quiet) {
    if (rows.isEmpty()) return;
    const int offset = static_cast<int>(rows_.size());
    if (!quiet) beginInsertRows(QModelIndex(), offset, offset + static_cast<int>(rows.size()) - 1);
    rows_ += std::move(rows);
    if (!quiet) endInsertRows();
}

bool SqlListModel::readOrderedPage(bool quiet) {
    const QList<Term> terms = orderTerms();
    ++fetches_;
    more_ = false;
    QList<QVariantList> rows;
    QString error;
    // Rows whose values changed since the table was made are not found by
    // them; a page with none of its rows left goes on to the next.
    while (rows.isEmpty() && orderRead_ < orderRows_ && error.isEmpty()) {
        const int first = orderRead_;
        const int last = std::min(orderRows_, first + kPageRows);
        orderRead_ = last;
        const auto keys =
            readRows({QStringLiteral("select * from temp.%1 where rowid>:a and rowid<=:b order by rowid")
                          .arg(orderTable_),
                      {first, last}},
                     error);
        if (!keys || keys->isEmpty() || !error.isEmpty()) break;
        // The rows of those keys, in the list's order (with any other row of
        // the same key).
        const Statement f = filteredStatement();
        const QString key = quoted(terms.constLast().field);
        const bool nullKey = std::any_of(keys->cbegin(), keys->cend(),
                                         [](const QVariantList& k) { return k.constLast().isNull(); });
        Statement page{
            QStringLiteral("select * from (%1) as sqllistpage where (%2 in (select %2 from temp.%3 "
                           "where rowid>%4 and rowid<=%5)%6) order by %7")
                .arg(f.sql, key, orderTable_, placeholder("o", 0), placeholder("o", 1),
                     nullKey ? QStringLiteral(" or ") + key + QStringLiteral(" is null") : QString(),
                     orderClause(terms)),
            f.params};
        page.params << first << last;
        const auto found = readRows(page, error);
        if (!found) break;
        // Each key of the page takes the first row of its values not taken
        // yet; rows of the same values as the last row listed were taken by
        // as many rows as end the list.
        QList<bool> taken(found->size(), false);
        int skip = listedWith(terms, keys->constFirst());
        for (int j = 0; j < found->size() && skip > 0; ++j)
            if (sameOrderValues(terms, keys->constFirst(), found->at(j))) {
                taken[j] = true;
                --skip;
            }
        int from = 0;
        for (const QVariantList& k : *keys) {
            for (int n = 0; n < found->size(); ++n) {
                const int j = (from + n) % static_cast<int>(found->size());
                if (taken[j] || !sameOrderValues(terms, k, found->at(j))) continue;
                taken[j] = true;
                rows << found->at(j);
                from = j + 1;
                break;
            }
        }
    }
    more_ = error.isEmpty() && orderRead_ < orderRows_;
    const bool read = !rows.isEmpty();
    appendRows(std::move(rows), quiet);
    if (!error.isEmpty()) readFailed(error);
    return error.isEmpty() || read;
}

bool SqlListModel::readPage(bool quiet) {
    // An order no index serves would sort every row again for each page:
    // its order values are put in order once, when the second page is asked
    // for, and the pages read through them (a list opened or clicked only
    // to see its first rows never pays for it).
    if (!rows_.isEmpty() && !orderDecided_) {
        orderDecided_ = true;
        if (sortsEveryRow()) buildOrderTable();
    }
    if (!orderTable_.isEmpty()) return readOrderedPage(quiet);
    const int offset = static_cast<int>(rows_.size());
    ++fetches_;
    more_ = false;
    QString error;
    auto rows = readRows(pageStatement(), error);
    if (!rows) {
        readFailed(error);
        return false;
    }
    // A short page ends the list, also when rows moved between pages
    // because the data changed meanwhile.
    const int read = static_cast<int>(rows->size());
    more_ = error.isEmpty() && read == kPageRows && offset + read < total_;
    appendRows(std::move(*rows), quiet);
    if (!error.isEmpty()) readFailed(error);
    return true;
}

int SqlListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

bool SqlListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && hasStatement_ && more_;
}

void SqlListModel::fetchMore(const QModelIndex& parent) {
    // A list shown before its first statement (or after clear()) has no rows
    // to read, and no read error to report.
    if (!canFetchMore(parent)) return;
    readPage(false);
}

void SqlListModel::readFailed(const QString& text) {
    if (errorShown_) return;
    errorShown_ = true;
    if (running_) {
        if (pendingError_.isEmpty()) pendingError_ = text;
        return;
    }
    // Reported after the view's scrolling that asked for the rows is done.
    QTimer::singleShot(0, this, [this, text] { Q_EMIT readError(text); });
}

void SqlListModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < fields_.size() ? column : -1;
    sortOrder_ = order;
    if (!hasStatement_) return;
    run(false, false);
    Q_EMIT sorted();
}

int SqlListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant SqlListModel::shown(int column, const QVariant& raw) const {
    if (checkColumn_.value(column))
        return raw.isNull() ? QVariant(false) : QVariant(raw.toLongLong() != 0 || raw.toDouble() != 0);
    return raw;
}

QVariant SqlListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= queryColumn_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const int c = queryColumn_[index.column()];
    if (c < 0) return {};
    const QVariant raw = rowValue(index.row(), c);
    return role == Qt::DisplayRole ? shown(index.column(), raw) : raw;
}

QVariant SqlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole || section < 0 || section >= fields_.size()) return {};
        return titles_.value(fields_[section], fields_[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant SqlListModel::value(int row, const QString& field) const {
    if (row < 0 || row >= rowCount()) return {};
    const QString f = checkedField(field);
    const int c = static_cast<int>(columns_.indexOf(f));
    if (f.isEmpty() || c < 0) return {};
    return rowValue(row, c);
}

std::optional<QVariantList> SqlListModel::listValues(const QString& field) const {
    if (!hasStatement_) return QVariantList();
    const QString f = checkedField(field);
    if (f.isEmpty()) return std::nullopt;
    auto q = exec(listStatement(), true);
    if (!q) return std::nullopt;
    const int c = q->record().indexOf(f);
    QVariantList out;
    while (q->next())
        out << q->value(c);
    if (q->lastError().isValid()) {
        reportError(errorText(q->lastError()));
        return std::nullopt;
    }
    return out;
}

bool SqlListModel::forEachListRow(const std::function<bool(const QVariantList& values)>& visit) const {
    if (!hasStatement_) return true;
    auto q = exec(listStatement(), true);
    if (!q) return false;
    const QSqlRecord rec = q->record();
    QList<int> map;
    for (const QString& f : fields_)
        map << rec.indexOf(f);
    QVariantList values;
    while (q->next()) {
        values.clear();
        for (int i = 0; i < map.size(); ++i)
            values << shown(i, map[i] >= 0 ? q->value(map[i]) : QVariant());
        if (!visit(values)) return true;
    }
    if (q->lastError().isValid()) {
        reportError(errorText(q->lastError()));
        return false;
    }
    return true;
}

std::optional<std::int64_t> SqlListModel::listSum(const QString& field) const {
    const auto it = sums_.constFind(field);
    if (it == sums_.constEnd()) return std::nullopt;
    return *it;
}

void SqlListModel::setSumFields(const QStringList& fields) {
    if (fields == sumFields_) return;
    sumFields_ = fields;
    if (hasStatement_) runTotals();
}

int SqlListModel::fetchAll() {
    while (canFetchMore())
        fetchMore();
    return rowCount() - 1;
}

int SqlListModel::locate(const QString& field, const QVariant& value) {
    if (!hasStatement_ || rowCount() == 0) return -1;
    const QString f = checkedField(field);
    if (f.isEmpty()) return -1;
    const QList<Term> terms = orderTerms();
    const Statement filtered = filteredStatement();

    auto matches = [&](int row) { return sameValue(this->value(row, f), value); };
    auto scan = [&]() -> int {
        for (int r = 0;; ++r) {
            while (r >= rowCount()) {
                if (!canFetchMore()) return -1;
                fetchMore();
            }
            if (matches(r)) return r;
        }
    };
    if (terms.isEmpty()) return scan();

    // The order values of the first listed row with that value.
    QStringList columns;
    for (const Term& t : terms)
        columns << quoted(t.field);
    Statement find{QStringLiteral("select %1 from (%2) as sqllistfind where %3=%4 order by %5 limit 1")
                       .arg(columns.join(QLatin1Char(',')), filtered.sql, quoted(f), placeholder("v", 0),
                            orderClause(terms)),
                   filtered.params};
    find.params << value;
    auto q = exec(find, true);
    if (!q) return -1;
    if (!q->next()) return -1; // not listed
    QVariantList at;
    for (int i = 0; i < terms.size(); ++i)
        at << q->value(i);

    // Rows before it under the order.
    Statement count{QString(), filtered.params};
    const QString condition = orderCondition(terms, at, false, count.params);
    count.sql =
        QStringLiteral("select count(*) from (%1) as sqllistcount where %2").arg(filtered.sql, condition);
    auto c = exec(count, true);
    if (!c || !c->next()) return -1;
    const int position = c->value(0).toInt();

    while (rowCount() <= position && canFetchMore())
        fetchMore();
    if (position < rowCount() && matches(position)) return position;
    // The count and the rows disagree (the data changed meanwhile): look row by row.
    return scan();
}
