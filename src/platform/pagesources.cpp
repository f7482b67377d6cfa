#include "pagesources.h"

#include "nocase.h"
#include "sqliteengine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <utility>

namespace pagesql {
QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString placeholder(const char* prefix, int n) {
    return QStringLiteral(":sqllist%1%2").arg(QLatin1String(prefix)).arg(n);
}

QString orderClause(const QList<PageTerm>& terms) {
    QStringList order;
    for (const PageTerm& t : terms)
        order << quoted(t.field) + (t.descending ? QStringLiteral(" desc") : QString());
    return order.join(QLatin1Char(','));
}

QString sortClause(const QList<PageTerm>& terms) {
    QStringList order;
    for (const PageTerm& t : terms)
        order << QLatin1Char('+') + quoted(t.field) + (t.descending ? QStringLiteral(" desc") : QString());
    return order.join(QLatin1Char(','));
}

QString afterCondition(const QList<PageTerm>& terms, const QVariantList& at, bool before, bool orEqual,
                       QVariantList& params, bool nulls) {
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
        const QString same = QStringLiteral("(%1 and %2)").arg(equal, condition(i + 1));
        // Nothing comes after NULL going down: the rows of NULL alone, which
        // an index finds.
        if (later == QLatin1String("0")) return same;
        return QStringLiteral("(%1 or %2)").arg(later, same);
    };
    // The first term as a range of its own as well, for the index that
    // serves it.
    QString range;
    const QVariant first = at.value(0);
    if (!terms.isEmpty() && !first.isNull()) {
        const QString c = quoted(terms[0].field);
        const QString p = placeholder("b", static_cast<int>(params.size()));
        params << first;
        // NULLs come last in descending order: where there are none, the
        // range leaves them out and stays one an index search serves.
        if (terms[0].descending == before)
            range = QStringLiteral("%1>=%2 and ").arg(c, p);
        else if (nulls)
            range = QStringLiteral("(%1 is null or %1<=%2) and ").arg(c, p);
        else
            range = QStringLiteral("%1<=%2 and ").arg(c, p);
    }
    return range + condition(0);
}

QVariantList orderValues(const QStringList& columns, const QList<PageTerm>& terms, const QVariantList& row) {
    QVariantList values;
    for (const PageTerm& t : terms)
        values << row.value(columns.indexOf(t.field));
    return values;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    return compareStored(a, b) == 0;
}

bool sameValues(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

void dropTable(const QString& connection, const QString& table) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen()) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("drop table if exists temp.") + table);
}
} // namespace pagesql

using namespace pagesql;

namespace {
const QLatin1String rowField(kRowField);

// A whole page read that held only rows read already (the tied ones left
// out): the list cannot go on, `error` says so.
std::nullopt_t stuck(QString& error) {
    // Each page after it would ask for the same rows again.
    error = QStringLiteral("翻页没有读到新的行");
    return std::nullopt;
}

// Leaves out of `rows` one row equal to each of `tied` (read already), and
// keeps `limit` of the others at most: rows of one order value come in any
// order, so that the rows read again need not be those read before, and a
// page holds no more rows than it was asked for.
void leaveOut(QList<QVariantList>& rows, QList<const QVariantList*> tied, int limit) {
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

QList<PageTerm> reversedTerms(QList<PageTerm> terms) {
    for (PageTerm& t : terms)
        t.descending = !t.descending;
    return terms;
}

// Where `value` lies between `low` and `high`, from 0 at `low` to 1 at
// `high`: numbers by their value, text by its first characters after those
// both ends share, letters without case; nullopt for NULL or ends alike.
std::optional<double> between(const QVariant& value, const QVariant& low, const QVariant& high) {
    if (value.isNull() || low.isNull() || high.isNull()) return std::nullopt;
    const auto isText = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
    double v = 0, l = 0, h = 0;
    bool numbers = !isText(value) && !isText(low) && !isText(high);
    if (numbers) {
        bool a = false, b = false, c = false;
        v = value.toDouble(&a);
        l = low.toDouble(&b);
        h = high.toDouble(&c);
        numbers = a && b && c;
    }
    if (!numbers) {
        const QString x = value.toString().toLower(), lo = low.toString().toLower(),
                      hi = high.toString().toLower();
        qsizetype shared = 0;
        while (shared < lo.size() && shared < hi.size() && lo[shared] == hi[shared])
            ++shared;
        const auto weight = [shared](const QString& t) {
            double w = 0, unit = 1;
            for (qsizetype i = shared; i < shared + 4; ++i) {
                unit /= 65536;
                w += (i < t.size() ? t[i].unicode() : 0) * unit;
            }
            return w;
        };
        v = weight(x);
        l = weight(lo);
        h = weight(hi);
    }
    if (h == l) return std::nullopt;
    return std::clamp((v - l) / (h - l), 0.0, 1.0);
}
} // namespace

std::optional<QVariantList> PageSource::firstListed(const QString& field, const QVariant& value,
                                                    const QList<PageTerm>& terms, QString& error) const {
    const Statement filtered = reader_.filteredStatement();
    QStringList columns;
    for (const PageTerm& t : terms)
        columns << quoted(t.field);
    // NULL is found as a value too.
    Statement find{QStringLiteral("select %1 from (%2) as sqllistfind where %3%4%5 order by %6 limit 1")
                       .arg(columns.join(QLatin1Char(',')), filtered.sql, quoted(field),
                            value.isNull() ? QStringLiteral(" is ") : QStringLiteral("="),
                            placeholder("v", 0), orderClause(terms)),
                   filtered.params};
    find.params << value;
    const auto found = reader_.readRows(find, error);
    if (!found || !error.isEmpty()) return std::nullopt;
    return found->isEmpty() ? QVariantList() : found->constFirst();
}

std::optional<int> PageSource::position(const QString& field, const QVariant& value, QString& error,
                                        QVariantList* at) {
    const QList<PageTerm> terms = reader_.orderTerms();
    if (terms.isEmpty()) return -1;
    // The order values of the first listed row with that value.
    const auto found = firstListed(field, value, terms, error);
    if (!found) return std::nullopt;
    if (found->isEmpty()) return -1;
    // Rows before it in the order.
    const Statement filtered = reader_.filteredStatement();
    Statement count{QString(), filtered.params};
    const QString before = afterCondition(terms, *found, true, false, count.params);
    count.sql =
        QStringLiteral("select count(*) from (%1) as sqllistcount where %2").arg(filtered.sql, before);
    const auto n = reader_.readRows(count, error);
    if (!n || n->isEmpty() || !error.isEmpty()) return std::nullopt;
    // Its page is read around it, by its order values.
    if (at) *at = *found;
    return n->constFirst().value(0).toInt();
}

KeyPages::~KeyPages() = default;

namespace {
// The condition that the first order field `lead` holds `value` (NULL
// too), its value bound as the placeholder `prefix`0.
Statement holds(const QString& lead, const QVariant& value, const char* prefix) {
    if (value.isNull()) return {lead + QStringLiteral(" is null")};
    return {QStringLiteral("%1=%2").arg(lead, placeholder(prefix, 0)), {value}};
}

// The condition that `lead` stands `op` ("<", ">") to `value`.
Statement stands(const QString& lead, const char* op, const QVariant& value) {
    return {QStringLiteral("%1%2%3").arg(lead, QLatin1String(op), placeholder("c", 0)), {value}};
}

// A bound of the place rows at `value`: for NULL the bound that asks for
// the rows of NULL (PlaceRows).
QVariant bound(const QVariant& value) {
    return value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value;
}

// A place the samples or the counts cannot hold, a fault of this code and
// not of the set: the list says which instead of reading past its rows.
std::nullopt_t misplaced(QString& error, const QString& what) {
    error = QStringLiteral("列表定位出错：") + what;
    return std::nullopt;
}
} // namespace

void KeyPages::setPlaces(PlaceRows places) {
    samples_.reset();
    previous_.reset();
    places_ = std::move(places);
    placeColumns_.clear();
}

void KeyPages::counting() {
    if (!places_ || reader_.narrowed() || !placesHold({})) {
        samples_.reset();
        previous_.reset();
        sampleRows_ = {};
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(reader_.connection(), false);
    const std::optional<unsigned> version = commitVersion(db);
    if (placeColumns_.isEmpty() || !PlaceSamples::readable(db.databaseName()) || !version) {
        samples_.reset();
        previous_.reset();
        sampleRows_ = {};
        return;
    }
    countedVersion_ = *version;
    const QString lead = quoted(placeColumns_.constFirst());
    const Statement all = places_(QVariant(), QVariant());
    // The rows of NULL are counted apart (leadNullRows()).
    const Statement rows{
        QStringLiteral("select %1 from (%2) as sqllistplaces where %1 is not null order by %1")
            .arg(lead, all.sql),
        all.params};
    // The samples of the same rows stand while no commit came since they
    // were read: a list run again after any other (another program's may
    // have moved rows and raised no counter) reads them again.
    if (samples_ && rows.sql == sampleRows_.sql && rows.params == sampleRows_.params &&
        readVersion_ == *version) {
        samplesVersion_ = *version;
        return;
    }
    // Samples of other rows (another period, another order) bound nothing.
    if (rows.sql != sampleRows_.sql || rows.params != sampleRows_.params) {
        samples_.reset();
        previous_.reset();
    }
    sampleRows_ = rows;
    startSamples(*version);
}

void KeyPages::startSamples(unsigned version) {
    // Samples that stood for the rows before are read again: not waited
    // for (sampled()).
    renewing_ = samples_ != nullptr;
    disagree_ = false;
    if (samples_ && samples_->ready() && !samples_->samples().empty()) previous_ = std::move(samples_);
    samples_.reset();
    const QSqlDatabase db = QSqlDatabase::database(reader_.connection(), false);
    // Within a transaction the list may count what no other connection
    // sees yet.
    sqlite3* engine = engineOf(db);
    if (sampleRows_.sql.isEmpty() || !engine || !sqlite3_get_autocommit(engine)) return;
    samplesVersion_ = version;
    readVersion_ = version;
    samples_ = std::make_unique<PlaceSamples>(db.databaseName(), sampleRows_, kSampleStep);
}

bool KeyPages::stillRight(const PlaceSamples& samples) const {
    const QVariant& counters = samples.counters();
    const Statement& countersSql = samples.countersStatement();
    if (!counters.isValid() || countersSql.sql.isEmpty()) return false;
    QString error;
    const auto now = reader_.readRows(countersSql, error);
    return now && error.isEmpty() && !now->isEmpty() &&
           pagesql::sameValue(now->constFirst().value(0), counters);
}

void KeyPages::followSet() {
    if (!samples_ || !samples_->ready()) return;
    const std::optional<unsigned> version =
        commitVersion(QSqlDatabase::database(reader_.connection(), false));
    if (!version || *version == samplesVersion_) return;
    // A commit since: where it may have changed the rows, the samples are
    // read again while the operator reads on.
    if (!disagree_ && stillRight(*samples_))
        samplesVersion_ = *version;
    else
        startSamples(*version);
}

bool KeyPages::countStands() const {
    const std::optional<unsigned> version =
        commitVersion(QSqlDatabase::database(reader_.connection(), false));
    return version && *version == countedVersion_ && reader_.listedCount();
}

const PlaceSamples* KeyPages::sampled(int nulls) {
    if (!samples_) return nullptr;
    // A commit while the list waited (here or elsewhere) is looked at again.
    for (int tries = 0; tries < 3 && samples_; ++tries) {
        // Samples read again after the list ran again are not waited for:
        // until they are in, a place is counted from the nearer end of the
        // list, which costs a deep place less than the whole read, where the
        // count stands for the rows now (no commit since it).
        if (renewing_ && !samples_->ready() && countStands()) return nullptr;
        if (!samples_->wait()) return nullptr;
        followSet();
        if (!samples_) return nullptr;
        if (!samples_->ready()) continue; // read again for the set as it stands now
        // Read beside the count and describing the same rows, they count as
        // many: else the owner's place rows and count disagree (another
        // program wrote rows and raised no counter), and a later commit,
        // even one that changed nothing, has them read again.
        const std::optional<int> count = reader_.listedCount();
        if (samplesVersion_ == countedVersion_ && count && samples_->total() + nulls != *count) {
            disagree_ = true;
            return nullptr;
        }
        if (samples_->samples().empty()) return nullptr;
        return samples_.get();
    }
    return nullptr;
}

std::optional<QList<QVariantList>> KeyPages::after(const QList<QVariantList>& read,
                                                   const QList<QVariantList>& later, int limit,
                                                   QString& error, bool& full) {
    followSet();
    return KeysetPages::after(read, later, limit, error, full);
}

Statement KeyPages::placesWhere(const PlaceRange& range, const QString& columns) const {
    const Statement rows = places_(range.from, range.to);
    return {QStringLiteral("select %1 from (%2) as sqllistplaces where %3")
                .arg(columns, rows.sql, range.where.sql.isEmpty() ? QStringLiteral("1") : range.where.sql),
            rows.params + range.where.params};
}

std::optional<int> KeyPages::countPlaces(const PlaceRange& range, QString& error, int cap) const {
    Statement s = placesWhere(range, cap > 0 ? QStringLiteral("1") : QStringLiteral("count(*)"));
    if (cap > 0) s.sql = QStringLiteral("select count(*) from (%1 limit %2)").arg(s.sql).arg(cap);
    const auto n = reader_.readRows(s, error);
    if (!n || n->isEmpty() || !error.isEmpty()) return std::nullopt;
    return n->constFirst().value(0).toInt();
}

std::optional<int> KeyPages::leadNullRows(QString& error) const {
    return countPlaces({bound(QVariant()), bound(QVariant()), {}}, error);
}

std::optional<int> KeyPages::placesBefore(const QString& lead, const QVariant& value, bool descending,
                                          int nulls, QString& error) const {
    if (value.isNull()) {
        if (!descending) return 0;
        return countPlaces({{}, {}, {lead + QStringLiteral(" is not null")}}, error);
    }
    if (descending) return countPlaces({value, {}, stands(lead, ">", value)}, error);
    const auto below = countPlaces({{}, value, stands(lead, "<", value)}, error);
    if (!below) return std::nullopt;
    return *below + nulls;
}

std::optional<QVariantList> KeyPages::amongValue(const QVariant& value, const QList<PageTerm>& order,
                                                 int earlier, QString& error) const {
    if (earlier < 0) return QVariantList();
    QStringList columns;
    for (const PageTerm& t : order)
        columns << quoted(t.field);
    Statement row =
        placesWhere({bound(value), bound(value), holds(quoted(order.constFirst().field), value, "v")},
                    columns.join(QLatin1Char(',')));
    row.sql += QStringLiteral(" order by %1 limit 1 offset %2").arg(orderClause(order)).arg(earlier);
    const auto found = reader_.readRows(row, error);
    if (!found || !error.isEmpty()) return std::nullopt;
    return found->isEmpty() ? QVariantList() : found->constFirst();
}

std::optional<int> KeyPages::tied(const QList<PageTerm>& terms, const QVariantList& row, bool before,
                                  QString& error) const {
    const QVariant first = row.constFirst();
    Statement where;
    where.sql = afterCondition(terms, row, before, !before, where.params, false);
    const Statement same = holds(quoted(terms.constFirst().field), first, "t");
    where.sql += QStringLiteral(" and ") + same.sql;
    where.params += same.params;
    return countPlaces({bound(first), bound(first), where}, error);
}

KeyPages::PlaceRange KeyPages::side(const QList<PageTerm>& terms, const QVariant& first, bool before) const {
    const QString lead = quoted(terms.constFirst().field);
    // The values below the row's, where the list rises.
    const bool lower = before != terms.constFirst().descending;
    // Every value orders after NULL.
    if (first.isNull())
        return {{}, {}, {lower ? QStringLiteral("0") : lead + QStringLiteral(" is not null")}};
    if (lower) return {{}, first, stands(lead, "<", first), true};
    return {first, {}, stands(lead, ">", first)};
}

std::optional<int> KeyPages::counted(const QList<PageTerm>& terms, const QVariantList& row, int nulls,
                                     bool before, int cap, QString& error) const {
    const PlaceRange rows = side(terms, row.constFirst(), before);
    const auto others = countPlaces(rows, error, cap);
    if (!others) return std::nullopt;
    const auto same = tied(terms, row, before, error);
    if (!same) return std::nullopt;
    return *others + (rows.nulls ? nulls : 0) + *same;
}

std::optional<Statement> KeyPages::placeRowsHolding(const QStringList& fields) const {
    if (!places_ || reader_.narrowed()) return std::nullopt;
    QList<PageTerm> terms;
    for (const QString& f : fields)
        terms << PageTerm{f, false};
    if (!placesHold(terms)) return std::nullopt;
    return places_(QVariant(), QVariant());
}

bool KeyPages::placesHold(const QList<PageTerm>& terms) const {
    if (placeColumns_.isEmpty()) {
        const Statement all = places_(QVariant(), QVariant());
        QString error;
        auto q = reader_.exec(
            {QStringLiteral("select * from (") + all.sql + QStringLiteral(") limit 0"), all.params}, error);
        if (!q) return false;
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i)
            placeColumns_ << rec.fieldName(i);
    }
    return std::all_of(terms.cbegin(), terms.cend(), [&](const PageTerm& t) {
        return placeColumns_.contains(t.field, Qt::CaseInsensitive);
    });
}

std::optional<double> KeyPages::guessedPlace(const QList<PageTerm>& terms, const QVariant& value) const {
    // The first field's values of the list's first and last rows that hold
    // one, read in its order alone: an index that serves it serves its
    // reverse too.
    const Statement f = reader_.filteredStatement();
    const QList<PageTerm> lead{terms.constFirst()};
    const QString field = quoted(terms.constFirst().field);
    const auto end = [&](bool last) -> std::optional<QVariant> {
        QString error;
        const auto rows = reader_.readRows(
            {QStringLiteral("select %1 from (%2) as sqllistend where %1 is not null order by %3 limit 1")
                 .arg(field, f.sql, orderClause(last ? reversedTerms(lead) : lead)),
             f.params},
            error);
        if (!rows || rows->isEmpty() || !error.isEmpty()) return std::nullopt;
        return rows->constFirst().value(0);
    };
    const auto low = end(false);
    const auto high = low ? end(true) : std::nullopt;
    if (!high) return std::nullopt;
    return between(value, *low, *high);
}

std::optional<int> KeyPages::position(const QString& field, const QVariant& value, QString& error,
                                      QVariantList* at) {
    const QList<PageTerm> terms = reader_.orderTerms();
    if (!placesServe(terms)) return PageSource::position(field, value, error, at);
    // The row itself from the statement: whether it is listed, and where.
    const auto found = firstListed(field, value, terms, error);
    if (!found) return std::nullopt;
    if (found->isEmpty()) return -1;
    const auto place = placeOf(terms, *found, error);
    if (!place) return std::nullopt;
    if (at) *at = *found;
    return place;
}

std::optional<int> KeyPages::placeOf(const QList<PageTerm>& terms, const QVariantList& row, QString& error) {
    const auto nulls = leadNullRows(error);
    if (!nulls) return std::nullopt;
    const std::optional<int> count = reader_.listedCount();
    if (count) {
        std::optional<int> place;
        if (row.constFirst().isNull()) {
            // The rows of NULL stand first in ascending order, last in
            // descending: those of its own before it.
            place = tied(terms, row, true, error);
            if (place && terms.constFirst().descending) *place += *count - *nulls;
        } else if (const PlaceSamples* samples = sampled(*nulls)) {
            place = sampledPlaceOf(*samples, *nulls, terms, row, error);
        } else if (const auto guess = guessedPlace(terms, row.constFirst()))
            place = nearerPlaceOf(*count, *nulls, *guess, terms, row, error);
        else
            place = steppedPlaceOf(*count, *nulls, terms, row, error);
        if (!place || *place >= 0) return place;
    }
    // The rows before it counted: without a count, and where a count taken
    // before rows were removed meanwhile put it before the first.
    return counted(terms, row, *nulls, true, 0, error);
}

std::optional<int> KeyPages::sampledPlaceOf(const PlaceSamples& samples, int nulls,
                                            const QList<PageTerm>& terms, const QVariantList& row,
                                            QString& error) {
    // The rows as the samples count them, which may be more or fewer than
    // the list counted when it ran.
    const int count = samples.total() + nulls;
    const QVariant first = row.constFirst();
    const QString lead = quoted(terms.constFirst().field);
    // The rows of a value below the row's: those of NULL, and those counted
    // from the sample before it.
    int below = nulls;
    const int k = samples.lastBefore(first);
    if (k >= static_cast<int>(samples.samples().size())) return misplaced(error, QStringLiteral("样本越界"));
    if (k >= 0) {
        const PlaceSamples::Sample& from = samples.samples()[std::size_t(k)];
        const auto n = countPlaces({from.value, first, stands(lead, "<", first)}, error);
        if (!n) return std::nullopt;
        below += from.first + *n;
    }
    int before = below;
    if (terms.constFirst().descending) {
        // The values above the row's come first.
        const auto run = countPlaces({first, first, holds(lead, first, "c")}, error);
        if (!run) return std::nullopt;
        before = count - below - *run;
    }
    const auto same = tied(terms, row, true, error);
    if (!same) return std::nullopt;
    return before + *same;
}

std::optional<int> KeyPages::nearerPlaceOf(int count, int nulls, double guess, const QList<PageTerm>& terms,
                                           const QVariantList& row, QString& error) {
    // The rows of the end it lies nearer to by its value, up to half the
    // list: as many put it in the other half, counted from its end.
    const bool fromEnd = guess > 0.5;
    const int half = count / 2 + 1;
    const auto nearer = counted(terms, row, nulls, !fromEnd, half, error);
    if (!nearer) return std::nullopt;
    if (*nearer < half) return fromEnd ? count - *nearer : *nearer;
    const auto other = counted(terms, row, nulls, fromEnd, 0, error);
    if (!other) return std::nullopt;
    return fromEnd ? *other : count - *other;
}

std::optional<int> KeyPages::steppedPlaceOf(int count, int nulls, const QList<PageTerm>& terms,
                                            const QVariantList& row, QString& error) {
    // Both sides read at once, a row of each in turn, in one state of the
    // books: the side that ends first tells the place, having read no more
    // than twice the rows of the nearer end.
    const PlaceRange sides[] = {side(terms, row.constFirst(), true), side(terms, row.constFirst(), false)};
    auto before = reader_.exec(placesWhere(sides[0], QStringLiteral("1")), error);
    if (!before) return std::nullopt;
    auto after = reader_.exec(placesWhere(sides[1], QStringLiteral("1")), error);
    if (!after) return std::nullopt;
    int earlier = 0, later = 0;
    std::optional<int> place;
    const QSqlQuery* failed = nullptr;
    bool fromStart = true;
    for (;;) {
        if (!before->next()) {
            if (before->lastError().isValid())
                failed = &*before;
            else
                place = earlier;
            break;
        }
        ++earlier;
        if (!after->next()) {
            if (after->lastError().isValid())
                failed = &*after;
            else
                place = later;
            fromStart = false;
            break;
        }
        ++later;
    }
    if (failed) error = failed->lastError().text();
    before->finish();
    after->finish();
    if (!place) return std::nullopt;
    // With the rows of NULL on that side, and those of its own value.
    const auto same = tied(terms, row, fromStart, error);
    if (!same) return std::nullopt;
    const int rows = *place + (sides[fromStart ? 0 : 1].nulls ? nulls : 0) + *same;
    return fromStart ? rows : count - rows;
}

bool KeyPages::leadNulls(const QList<PageTerm>& terms) {
    if (terms.isEmpty()) return true;
    QString error;
    if (placesServe(terms)) {
        const auto nulls = leadNullRows(error);
        return !nulls || *nulls > 0;
    }
    const Statement f = reader_.filteredStatement();
    const auto rows =
        reader_.readRows({QStringLiteral("select exists(select 1 from (%1) as sqllistnull where %2 is null)")
                              .arg(f.sql, quoted(terms.constFirst().field)),
                          f.params},
                         error);
    return !rows || !error.isEmpty() || rows->isEmpty() || rows->constFirst().value(0).toBool();
}

bool KeyPages::placesServe(const QList<PageTerm>& terms) {
    // The owner bounds the place rows on their first field: the order's.
    return places_ && !terms.isEmpty() && !reader_.narrowed() && placesHold(terms) &&
           terms.constFirst().field.compare(placeColumns_.value(0), Qt::CaseInsensitive) == 0;
}

std::optional<QVariantList> KeyPages::placeAt(int position, const QList<PageTerm>& terms, QString& error) {
    const std::optional<int> count = reader_.listedCount();
    if (!count || position < 0 || position >= *count || !placesServe(terms))
        return KeysetPages::placeAt(position, terms, error);
    const auto nulls = leadNullRows(error);
    if (!nulls) return std::nullopt;
    // From the sample before it, where the samples count the list's rows;
    // else from the end it lies nearer to.
    if (const PlaceSamples* samples = sampled(*nulls)) {
        auto row = sampledPlace(*samples, *nulls, position, terms, error);
        // Beyond the rows as they stand now: the list's last rows.
        if (!row || !row->isEmpty() || position >= samples->total() + *nulls) return row;
    }
    auto row = nearerPlace(*count, *nulls, position, terms, error);
    if (!row || !row->isEmpty()) return row;
    // Fewer rows than counted (rows went meanwhile): found among the
    // statement's own.
    return KeysetPages::placeAt(position, terms, error);
}

std::optional<QVariantList> KeyPages::sampledPlace(const PlaceSamples& samples, int nulls, int position,
                                                   const QList<PageTerm>& terms, QString& error) {
    const int count = samples.total() + nulls;
    if (position >= count) return QVariantList();
    const bool descending = terms.constFirst().descending;
    const QString lead = quoted(terms.constFirst().field);
    // The row's place in the first field's ascending order, NULL first: a
    // descending order lists the same values from the other end.
    const int rising = descending ? count - 1 - position : position;
    if (rising < nulls)
        return amongValue(QVariant(), terms, descending ? position - (count - nulls) : position, error);
    // Its place among the rows that hold a value, which the samples count.
    const int held = rising - nulls;
    const std::vector<PlaceSamples::Sample>& v = samples.samples();
    const std::size_t k = std::size_t(held / samples.step());
    if (k >= v.size()) return QVariantList();
    const PlaceSamples::Sample& from = v[k];
    QVariant value = from.value;
    int first = from.first; // the place of the first row of `value`
    // A value that holds the next sample's row holds every row between.
    if (k + 1 >= v.size() || v[k + 1].first != from.first) {
        // The values from the sample's on, up to the next sample's, read
        // along the index up to the place.
        const int wanted = held - from.first + 1;
        if (wanted < 1) return misplaced(error, QStringLiteral("样本在所求位置之后"));
        Statement rows = placesWhere({from.value, k + 1 < v.size() ? v[k + 1].value : QVariant(), {}}, lead);
        rows.sql += QStringLiteral(" order by %1 limit %2").arg(lead).arg(wanted);
        const auto values = reader_.readRows(rows, error);
        if (!values || !error.isEmpty()) return std::nullopt;
        if (values->size() != wanted) return QVariantList();
        value = values->constLast().value(0);
        int i = wanted - 1;
        while (i > 0 && sameValue(values->at(i - 1).value(0), value))
            --i;
        first = from.first + i;
    }
    // The rows of that value before the place, in the list's order.
    int earlier = held - first;
    if (descending) {
        const auto run = countPlaces({value, value, holds(lead, value, "c")}, error);
        if (!run) return std::nullopt;
        earlier = first + *run - 1 - held;
    }
    return amongValue(value, terms, earlier, error);
}

std::optional<QVariantList> KeyPages::nearerPlace(int count, int nulls, int position,
                                                  const QList<PageTerm>& terms, QString& error) {
    // From the end the place lies nearer to, in the reverse order there.
    const bool fromEnd = position > (count - 1) / 2;
    const int skipped = fromEnd ? count - 1 - position : position;
    const QList<PageTerm> order = fromEnd ? reversedTerms(terms) : terms;
    const PageTerm& lead = order.constFirst();
    const QString field = quoted(lead.field);
    // The first field's values of the last rows up to the place, read along
    // its index (NULL first in ascending order): no other field of a row
    // before the place is read.
    constexpr int window = 1024;
    const int first = std::max(0, skipped - window);
    const int wanted = skipped - first + 1;
    const auto readValues = [&](const PlaceRange& range, int offset) {
        Statement values = placesWhere(range, field);
        values.sql += QStringLiteral(" order by %1%2 limit %3 offset %4")
                          .arg(field, lead.descending ? QStringLiteral(" desc") : QString())
                          .arg(wanted)
                          .arg(offset);
        return reader_.readRows(values, error);
    };
    std::optional<Rows> read;
    // Bounded where earlier samples tell a value beyond the place: the rows
    // from that end up to it are the same first rows of that end (those of
    // NULL, first in ascending order, not among them), and no row beyond
    // it is computed.
    const bool nullsFirst = !lead.descending;
    if (const QVariant beyond = boundBeyond(skipped + 1, lead.descending, count, nulls);
        beyond.isValid() && (!nullsFirst || first >= nulls)) {
        const PlaceRange range =
            lead.descending ? PlaceRange{beyond, QVariant(), {}} : PlaceRange{QVariant(), beyond, {}};
        read = readValues(range, nullsFirst ? first - nulls : first);
        if (!read || !error.isEmpty()) return std::nullopt;
        if (read->size() != wanted) read.reset(); // the bound fell short
    }
    if (!read) {
        read = readValues({}, first);
        if (!read || !error.isEmpty()) return std::nullopt;
    }
    // Fewer rows than counted: rows went meanwhile.
    if (read->size() != wanted) return QVariantList();
    const QVariant value = read->constLast().value(0);
    // The rows of that value before the place: those in the window, or,
    // where they fill it, the place less the rows before the value.
    int earlier = -1;
    for (auto r = read->crbegin(); r != read->crend() && sameValue(r->value(0), value); ++r)
        ++earlier;
    if (earlier + 1 == wanted && first > 0) {
        const auto n = placesBefore(field, value, lead.descending, nulls, error);
        if (!n) return std::nullopt;
        earlier = skipped - *n;
    }
    // The row among those of its value, in the order from that end.
    return amongValue(value, order, earlier, error);
}

QVariant KeyPages::boundBeyond(int rows, bool descending, int count, int nulls) const {
    if (!previous_ || !previous_->ready()) return {};
    const std::vector<PlaceSamples::Sample>& v = previous_->samples();
    if (v.empty()) return {};
    // Room for the rows the commits since may have moved before the place.
    const int room = 2 * previous_->step() + std::abs(count - nulls - previous_->total());
    if (descending) {
        // The last sample with enough rows from its value to the end.
        for (auto k = v.crbegin(); k != v.crend(); ++k)
            if (previous_->total() - k->first >= rows + room) return k->value;
        return {};
    }
    // The first sample with enough rows before it, those of NULL with them.
    for (const PlaceSamples::Sample& k : v)
        if (nulls + k.first >= rows + room) return k.value;
    return {};
}

std::optional<bool> KeysetPages::uniqueAt(const Statement& filtered, const QList<PageTerm>& terms,
                                          const QVariantList& at, QString& error) const {
    // Rows of a snapshot are told apart by their number.
    if (numbered()) return true;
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
    const auto n = reader_.readRows(same, error);
    if (!n || !error.isEmpty()) return std::nullopt;
    return n->isEmpty() || n->constFirst().value(0).toInt() < 2;
}

std::optional<QList<QVariantList>> KeysetPages::after(const QList<QVariantList>& read,
                                                      const QList<QVariantList>& later, int limit,
                                                      QString& error, bool& full) {
    const QVariantList* last = read.isEmpty() ? nullptr : &read.constLast();
    const QList<PageTerm> terms = reader_.orderTerms();
    // Without an order there is no place to go on from: one page only.
    if (last && terms.isEmpty()) return QList<QVariantList>();
    const Statement filtered = reader_.filteredStatement();
    const QStringList& columns = reader_.columns();
    // An owner's key may repeat: when another row holds the last row's very
    // order values, the rows of those values are read again and the ones
    // read already are left out below.
    QVariantList at;
    bool unique = true;
    QList<const QVariantList*> tied;
    if (last) {
        at = orderValues(columns, terms, *last);
        const auto u = uniqueAt(filtered, terms, at, error);
        if (!u) return std::nullopt;
        unique = *u;
        if (!unique) {
            for (auto r = read.crbegin();
                 r != read.crend() && sameValues(orderValues(columns, terms, *r), at); ++r)
                tied << &*r;
            // Read on from the other side, in another order of the tie.
            for (const QVariantList& r : later)
                if (sameValues(orderValues(columns, terms, r), at)) tied << &r;
        }
    }
    const int asked = limit + static_cast<int>(tied.size());
    auto rows = readPage(filtered, terms, last ? &at : nullptr, false, !unique, asked, error);
    if (!rows) return rows;
    full = error.isEmpty() && rows->size() == asked;
    leaveOut(*rows, tied, limit);
    if (full && rows->isEmpty()) return stuck(error);
    return rows;
}

std::optional<QList<QVariantList>> KeysetPages::at(int position, int limit, bool last,
                                                   const QList<QVariantList>& after, QString& error) {
    const QList<PageTerm> terms = reader_.orderTerms();
    // Without an order there is no place to go to.
    if (terms.isEmpty()) return QList<QVariantList>();
    const Statement filtered = reader_.filteredStatement();
    QList<const QVariantList*> tied;
    bool backwards = last;
    bool orEqual = false;
    int asked = limit;
    QVariantList at;
    if (!after.isEmpty()) {
        // Strictly before the first row of those after, in the reverse order.
        backwards = true;
        at = orderValues(reader_.columns(), terms, after.constFirst());
        const auto unique = uniqueAt(filtered, terms, at, error);
        if (!unique) return std::nullopt;
        if (!*unique)
            for (const QVariantList& r : after) {
                if (!sameValues(orderValues(reader_.columns(), terms, r), at)) break;
                tied << &r;
            }
        orEqual = !*unique;
        asked += static_cast<int>(tied.size());
    } else if (!last) {
        // The row at the place, found by its place in the order, and the
        // page from its order values on.
        const auto anchor = placeAt(position, terms, error);
        if (!anchor || !error.isEmpty()) return std::nullopt;
        if (anchor->isEmpty()) backwards = true; // fewer rows than counted: the last ones
        at = *anchor;
        orEqual = true;
    }
    auto rows = readPage(filtered, terms, at.isEmpty() ? nullptr : &at, backwards, orEqual, asked, error);
    if (!rows) return rows;
    const bool whole = error.isEmpty() && rows->size() == asked;
    leaveOut(*rows, tied, limit);
    if (whole && rows->isEmpty()) return stuck(error);
    if (backwards) std::reverse(rows->begin(), rows->end());
    return rows;
}

std::optional<QList<QVariantList>> KeysetPages::readPage(const Statement& filtered,
                                                         const QList<PageTerm>& terms, const QVariantList* at,
                                                         bool backwards, bool orEqual, int limit,
                                                         QString& error) {
    const QList<PageTerm> order = backwards ? reversedTerms(terms) : terms;
    const auto read = [&](const QString& where, const QVariantList& params, int rows) {
        Statement page{
            QStringLiteral("select %1 from (%2) as sqllistpage%3").arg(pageColumns(), filtered.sql, where),
            filtered.params + params};
        if (!order.isEmpty()) page.sql += QStringLiteral(" order by ") + reader_.orderBy(order);
        page.sql += QStringLiteral(" limit %1").arg(rows);
        return reader_.readRows(page, error);
    };
    if (!at) return read(QString(), {}, limit);
    QVariantList params;
    const QString where = afterCondition(terms, *at, backwards, orEqual, params, false);
    auto rows = read(QStringLiteral(" where ") + where, params, limit);
    // The rows of NULL, which no range of values holds, come after all
    // others where the read goes down the first field.
    if (rows && error.isEmpty() && rows->size() < limit && order.constFirst().descending &&
        !at->value(0).isNull() && leadNulls(terms)) {
        const auto nulls = read(QStringLiteral(" where %1 is null").arg(quoted(order.constFirst().field)), {},
                                limit - static_cast<int>(rows->size()));
        if (!nulls) return nulls;
        *rows += *nulls;
    }
    return rows;
}

std::optional<QVariantList> KeysetPages::placeAt(int position, const QList<PageTerm>& terms, QString& error) {
    // An index that serves the order steps through the rows before it.
    const Statement filtered = reader_.filteredStatement();
    QStringList columns;
    for (const PageTerm& t : terms)
        columns << quoted(t.field);
    Statement find{
        QStringLiteral("select %1 from (%2) as sqllistplace order by %3 limit 1 offset %4")
            .arg(columns.join(QLatin1Char(',')), filtered.sql, reader_.orderBy(terms), placeholder("n", 0)),
        filtered.params};
    find.params << position;
    const auto anchor = reader_.readRows(find, error);
    if (!anchor || !error.isEmpty()) return std::nullopt;
    return anchor->isEmpty() ? QVariantList() : anchor->constFirst();
}

std::optional<QList<QVariantList>> KeysetPages::around(const QVariantList& at, int before, int limit,
                                                       QString& error) {
    const QList<PageTerm> terms = reader_.orderTerms();
    if (terms.isEmpty() || at.size() != terms.size()) return std::nullopt;
    const Statement filtered = reader_.filteredStatement();
    // Rows of the same order values could not be counted apart.
    const auto unique = uniqueAt(filtered, terms, at, error);
    if (!unique || !*unique) return std::nullopt;
    const auto read = [&](bool backwards, int rows) {
        return readPage(filtered, terms, &at, backwards, !backwards, rows, error);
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

std::unique_ptr<SnapshotPages> SnapshotPages::take(const PageReader& reader, const QString& prefix,
                                                   bool numbered, QString& error) {
    const Statement& statement = reader.statement();
    // The statement's columns, named as the list knows them; a name given
    // twice is told apart as SQLite does.
    auto q = reader.exec(
        {QStringLiteral("select * from (") + statement.sql + QStringLiteral(") limit 0"), statement.params},
        error);
    if (!q) return nullptr;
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
    declared << quoted(rowField) + QStringLiteral(" integer primary key");
    if (!reader.exec({QStringLiteral("create temp table ") + table + QLatin1Char('(') +
                          declared.join(QLatin1Char(',')) + QLatin1Char(')'),
                      {}},
                     error))
        return nullptr;
    // The rows numbered in the statement's own order.
    QStringList columns;
    for (const QString& n : names)
        columns << quoted(n);
    const bool withClause = statement.sql.trimmed().startsWith(QLatin1String("with"), Qt::CaseInsensitive);
    const QString select =
        withClause ? QStringLiteral("select * from (") + statement.sql + QLatin1Char(')') : statement.sql;
    if (!reader.exec(
            {QStringLiteral("insert into temp.%1(%2) ").arg(table, columns.join(QLatin1Char(','))) + select,
             statement.params},
            error)) {
        dropTable(reader.connection(), table);
        return nullptr;
    }
    return std::unique_ptr<SnapshotPages>(new SnapshotPages(reader, table, numbered));
}

SnapshotPages::~SnapshotPages() {
    dropTable(reader_.connection(), table_);
}

Statement SnapshotPages::from() const {
    return {QStringLiteral("select * from temp.") + table_, {}};
}

QString SnapshotPages::pageColumns() const {
    // The statement's own columns, also from a snapshot a keyed list took
    // after its first page.
    if (numbered_) return QStringLiteral("*");
    QStringList names;
    for (const QString& c : reader_.columns())
        names << quoted(c);
    return names.join(QLatin1Char(','));
}

void SnapshotPages::index(const QList<PageTerm>& terms) {
    if (terms.isEmpty()) return;
    if (terms.size() == 1 && terms[0].field == rowField) return;
    const QString order = orderClause(terms);
    if (indexed_.contains(order)) return;
    indexed_ << order;
    const QString name = QStringLiteral("%1_o%2").arg(table_).arg(indexed_.size());
    QString error;
    // Without it the pages are still read, each sorting the snapshot.
    reader_.exec({QStringLiteral("create index temp.%1 on %2(%3)").arg(name, table_, order), {}}, error);
}

std::unique_ptr<KeyTable> KeyTable::take(const PageReader& reader, int first) {
    const QList<PageTerm> terms = reader.orderTerms();
    const QString key = reader.checkedField(reader.keyField());
    if (terms.isEmpty() || key.isEmpty() || terms.constLast().field != key) return nullptr;
    std::unique_ptr<KeyTable> keys(new KeyTable(reader));
    if (!(first > 0 ? keys->takeFirst(first) : keys->fill())) return nullptr;
    return keys;
}

bool KeyTable::takeFirst(int first) {
    const QList<PageTerm> terms = reader_.orderTerms();
    const QString key = quoted(reader_.checkedField(reader_.keyField()));
    const Statement f = reader_.filteredStatement();
    QString error;
    // The keys alone: no column the order does not need is computed.
    const auto keys = reader_.readRows({QStringLiteral("select %1 from (%2) as sqllist order by %3 limit %4")
                                            .arg(key, f.sql, sortClause(terms))
                                            .arg(first),
                                        f.params},
                                       error);
    if (!keys || !error.isEmpty()) return false;
    for (const QVariantList& k : *keys) {
        const QVariant v = k.value(0);
        // A NULL key could not find its row; a repeated one, its other row.
        if (v.isNull() || firstNumber_.contains(v.toString())) return false;
        firstKeys_ << v;
        firstNumber_.insert(v.toString(), static_cast<int>(firstKeys_.size()));
    }
    rows_ = static_cast<int>(firstKeys_.size());
    return true;
}

bool KeyTable::fill() {
    const QList<PageTerm> terms = reader_.orderTerms();
    const QString key = reader_.checkedField(reader_.keyField());
    static int serial = 0;
    const QString table = QStringLiteral("sqllist_order_%1").arg(++serial);
    QStringList names;
    for (const PageTerm& t : terms)
        names << quoted(t.field);
    const QString columns = names.join(QLatin1Char(','));
    QString error;
    // Columns without a type or collation keep each value as the list has it.
    if (!reader_.exec({QStringLiteral("create temp table %1(%2,%3 integer primary key)")
                           .arg(table, columns, quoted(rowField)),
                       {}},
                      error))
        return false;
    // The keys in the list's order from the owner's place rows where they
    // hold the order's fields and the key (along an index that holds them
    // all, without the rest of each row), else from the list's own rows.
    QStringList fields{reader_.keyField()};
    for (const PageTerm& t : terms)
        fields << t.field;
    const std::optional<Statement> places = reader_.placeRowsHolding(fields);
    const Statement f = places.value_or(reader_.filteredStatement());
    // The place rows' fields are the table's own columns: the engine sorts
    // them as it finds them in an index that holds them.
    const QString order = places ? orderClause(terms) : sortClause(terms);
    int rows = 0;
    const auto made = [&] {
        if (!reader_.exec(
                {QStringLiteral("insert into temp.%1(%2) select %2 from (%3) as sqllist order by %4")
                     .arg(table, columns, f.sql, order),
                 f.params},
                error))
            return false;
        // Rows are found again by their key: one index, which refuses a key
        // that repeats; a NULL key could not find its row either.
        if (!reader_.exec({QStringLiteral("create unique index temp.%1_key on %1(%2 collate nocase)")
                               .arg(table, quoted(key)),
                           {}},
                          error))
            return false;
        const auto counts = reader_.readRows(
            {QStringLiteral("select coalesce(max(%1),0),exists(select 1 from temp.%2 where %3 is null) "
                            "from temp.%2")
                 .arg(quoted(rowField), table, quoted(key)),
             {}},
            error);
        if (!counts || counts->isEmpty() || counts->constFirst().value(1).toBool()) return false;
        rows = counts->constFirst().value(0).toInt();
        return true;
    };
    if (!made()) {
        dropTable(reader_.connection(), table);
        // The first keys no longer stand for the list's rows either.
        lost_ = !firstKeys_.isEmpty();
        return false;
    }
    table_ = table;
    rows_ = rows;
    firstKeys_.clear();
    firstNumber_.clear();
    return true;
}

KeyTable::~KeyTable() {
    if (!table_.isEmpty()) dropTable(reader_.connection(), table_);
}

int KeyTable::firstNumber(const QVariantList& row) const {
    const int keyColumn =
        static_cast<int>(reader_.columns().indexOf(reader_.checkedField(reader_.keyField())));
    return firstNumber_.value(row.value(keyColumn).toString(), -1);
}

std::optional<QList<QVariantList>> KeyTable::after(const QList<QVariantList>& read,
                                                   const QList<QVariantList>& /*later*/, int limit,
                                                   QString& error, bool& full) {
    if (first()) {
        // A page among the first rows, whole; else every key is put in.
        const int from = read.isEmpty() ? 0 : firstNumber(read.constLast());
        if (from >= 0 && from + limit <= rows_) {
            auto rows = through(from, limit, true, error);
            if (!rows || !error.isEmpty() || rows->size() == limit) {
                full = rows && error.isEmpty();
                return rows;
            }
        }
        if (!fill()) return std::nullopt;
    }
    std::optional<int> from = 0;
    if (!read.isEmpty()) from = place(read.constLast(), true, error);
    if (!from) return std::nullopt;
    auto rows = through(*from, limit, true, error);
    full = rows && error.isEmpty() && rows->size() == limit;
    return rows;
}

std::optional<QList<QVariantList>> KeyTable::at(int position, int limit, bool last,
                                                const QList<QVariantList>& after, QString& error) {
    if (first()) {
        // The rows before one of the first rows, or a page among them.
        const int to = after.isEmpty() ? -1 : firstNumber(after.constFirst());
        if (to > 0) return through(to, limit, false, error);
        if (after.isEmpty() && !last && position + limit <= rows_) {
            auto rows = through(position, limit, true, error);
            if (!rows || !error.isEmpty() || rows->size() == limit) return rows;
        }
        if (!fill()) return std::nullopt;
    }
    if (!after.isEmpty()) {
        const auto to = place(after.constFirst(), false, error);
        if (!to) return std::nullopt;
        return through(*to, limit, false, error);
    }
    if (last) return through(rows_ + 1, limit, false, error);
    return through(position, limit, true, error);
}

std::optional<int> KeyTable::position(const QString& field, const QVariant& value, QString& error,
                                      QVariantList* /*at*/) {
    return PageSource::position(field, value, error, nullptr);
}

std::optional<int> KeyTable::place(const QVariantList& row, bool forwards, QString& error) const {
    // The row's own number, found by its key.
    const QString key = reader_.checkedField(reader_.keyField());
    const QString number = quoted(rowField);
    auto at = reader_.readRows(
        {QStringLiteral("select %1 from temp.%2 where %3=:k collate nocase").arg(number, table_, quoted(key)),
         {row.value(reader_.columns().indexOf(key))}},
        error);
    if (!at || !error.isEmpty()) return std::nullopt;
    if (!at->isEmpty()) return at->constFirst().value(0).toInt();
    // A row the table does not hold: the first number after its order values.
    const QList<PageTerm> terms = reader_.orderTerms();
    Statement next{QString(), {}};
    next.sql = QStringLiteral("select min(%1) from temp.%2 where %3")
                   .arg(number, table_,
                        afterCondition(terms, orderValues(reader_.columns(), terms, row), false, false,
                                       next.params));
    at = reader_.readRows(next, error);
    if (!at || at->isEmpty() || !error.isEmpty()) return std::nullopt;
    const int first = at->constFirst().value(0).isNull() ? rows_ + 1 : at->constFirst().value(0).toInt();
    return forwards ? first - 1 : first;
}

std::optional<QVariantList> KeyTable::keysIn(int first, int last, QString& error) const {
    if (this->first()) return firstKeys_.mid(first, last - first);
    const auto keys = reader_.readRows(
        {QStringLiteral("select %1 from temp.%2 where %3>:a and %3<=:b order by %3")
             .arg(quoted(reader_.checkedField(reader_.keyField())), table_, quoted(rowField)),
         {first, last}},
        error);
    if (!keys || !error.isEmpty()) return std::nullopt;
    QVariantList values;
    for (const QVariantList& k : *keys)
        values << k.value(0);
    return values;
}

std::optional<QList<QVariantList>> KeyTable::through(int from, int limit, bool forwards,
                                                     QString& error) const {
    const QString key = reader_.checkedField(reader_.keyField());
    const int keyColumn = static_cast<int>(reader_.columns().indexOf(key));
    QList<QVariantList> rows;
    // Numbers after `from` (or before it), a range at a time: a range whose
    // rows went meanwhile leaves room for the next.
    int next = from;
    while (rows.size() < limit && error.isEmpty() && (forwards ? next < rows_ : next > 1)) {
        // Each range's keys are bound values: a few hundred at a time.
        const int wanted = std::min(limit - static_cast<int>(rows.size()), 512);
        const int first = forwards ? next : std::max(0, next - 1 - wanted);
        const int last = forwards ? std::min(rows_, next + wanted) : next - 1;
        next = forwards ? last : first + 1;
        const auto keys = keysIn(first, last, error);
        if (!keys) return std::nullopt;
        // Their rows as they stand now, each found by its key.
        const Statement f = reader_.filteredStatement();
        Statement page{QString(), f.params};
        QStringList marks;
        for (const QVariant& k : *keys) {
            marks << placeholder("k", static_cast<int>(marks.size()));
            page.params << k;
        }
        // Ordered by the key, which stands in for the list's own order (the
        // rows are put in the keys' order below): kept, that order had the
        // engine walk the list's whole index of it (every line of the
        // period, 95 ms a page on the sales lines of all time) instead of
        // finding each key.
        page.sql = QStringLiteral("select * from (%1) as sqllistpage where %2 in (%3) order by %2")
                       .arg(f.sql, quoted(key), marks.join(QLatin1Char(',')));
        const auto found = reader_.readRows(page, error);
        if (!found) return found;
        QHash<QString, QVariantList> byKey;
        for (const QVariantList& r : *found)
            byKey.insert(r.value(keyColumn).toString(), r);
        QList<QVariantList> range;
        for (const QVariant& k : *keys) {
            const auto it = byKey.constFind(k.toString());
            if (it != byKey.constEnd()) range << *it;
        }
        if (forwards)
            rows += range;
        else
            rows = range + rows;
    }
    return rows;
}

std::optional<QList<QVariantList>> OwnerPages::after(const QList<QVariantList>& read,
                                                     const QList<QVariantList>& /*later*/, int limit,
                                                     QString& error, bool& full) {
    QVariant last;
    if (!read.isEmpty()) {
        const int keyColumn =
            static_cast<int>(reader_.columns().indexOf(reader_.checkedField(reader_.keyField())));
        last = read.constLast().value(keyColumn);
    }
    return page(last, limit, error, full);
}

std::optional<QList<QVariantList>> OwnerPages::at(int position, int limit, bool /*last*/,
                                                  const QList<QVariantList>& /*after*/, QString& error) {
    bool ignored = false;
    return page(QVariant(), limit, error, ignored, std::max(0, position));
}

bool OwnerPages::startsAnywhere() const {
    return placeholderNames(page_.sql).contains(QStringLiteral(":sqllist_skip"));
}

bool OwnerPages::countsPlaceOf(const QString& field) const {
    return field == reader_.checkedField(reader_.keyField()) && startsAnywhere() && !keys_.sql.isEmpty();
}

bool OwnerPages::backwards() const {
    const QList<PageTerm> terms = reader_.orderTerms();
    return servesDescending() && !terms.isEmpty() && terms.constFirst().descending;
}

std::optional<int> OwnerPages::position(const QString& field, const QVariant& value, QString& error,
                                        QVariantList* at) {
    const bool back = backwards();
    const std::optional<int> count = reader_.listedCount();
    if (listed_ && listed_->known() && (!back || count)) {
        const auto [before, listed] = listed_->place(value);
        if (!listed) return -1;
        if (at) *at = {value};
        // In the reverse order the keys after it come first.
        return back ? *count - before - 1 : before;
    }
    // The keys' named placeholders take their values at both places.
    Statement place{QStringLiteral("select (select count(*) from (%1) as sqllistkeys where %2%5%3),"
                                   "exists(select 1 from (%1) as sqllistkeys where %2=%4)")
                        .arg(keys_.sql, quoted(field), placeholder("v", 0), placeholder("v", 1),
                             back ? QStringLiteral(">") : QStringLiteral("<")),
                    keys_.params};
    place.params << value << value;
    const auto n = reader_.readRows(place, error);
    if (!n || n->isEmpty() || !error.isEmpty()) return std::nullopt;
    if (!n->constFirst().value(1).toBool()) return -1;
    return n->constFirst().value(0).toInt();
}

std::optional<QList<QVariantList>> OwnerPages::around(const QVariantList& at, int before, int limit,
                                                      QString& error) {
    if (!listed_ || !listed_->known() || at.size() != 1) return std::nullopt;
    bool ignored = false;
    if (backwards()) {
        // The keys after it come first: the page goes on below the key just
        // above its first row.
        const std::optional<int> count = reader_.listedCount();
        if (!count) return std::nullopt;
        const int previous = listed_->place(at.constFirst()).first + before + 1;
        return page(previous < *count ? listed_->at(previous) : QVariant(), limit, error, ignored);
    }
    // The page goes on from the key just before its first row.
    const int previous = listed_->place(at.constFirst()).first - before - 1;
    return page(previous >= 0 ? listed_->at(previous) : QVariant(), limit, error, ignored);
}

std::optional<QList<QVariantList>> OwnerPages::page(const QVariant& last, int limit, QString& error,
                                                    bool& full, int skip) const {
    const QString key = reader_.keyField();
    if (reader_.columns().indexOf(reader_.checkedField(key)) < 0) {
        error = QStringLiteral("列表没有键字段%1").arg(key);
        return std::nullopt;
    }
    static const QString after = QStringLiteral(":sqllist_after");
    static const QString rows = QStringLiteral(":sqllist_limit");
    static const QString skipped = QStringLiteral(":sqllist_skip");
    const Statement& owner = backwards() ? pageDescending_ : page_;
    Statement page{owner.sql, {}};
    qsizetype own = 0;
    for (const QString& name : placeholderNames(owner.sql)) {
        if (name == after)
            page.params << last;
        else if (name == rows)
            page.params << limit;
        else if (name == skipped)
            page.params << skip;
        else
            page.params << owner.params.value(own++);
    }
    auto result = reader_.readRows(page, error);
    full = result && error.isEmpty() && result->size() == limit;
    return result;
}

std::optional<ListTotals::Rows> ListTotals::rows(const PageReader& reader, QString& error) const {
    Statement totals;
    try {
        totals = statement(QSqlDatabase::database(reader.connection(), false));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    Rows counted{
        {QStringLiteral("select * from (") + totals.sql + QStringLiteral(") as sqllist"), totals.params},
        QStringLiteral("count(*)")};
    // Cheaper rows may stand for many rows each (a count and a sum taken
    // apart, e.g. groups counted and money summed from the headers). Only a
    // statement that names that field can hold it: another is not probed.
    if (!totals.sql.contains(QLatin1String(kRowsField), Qt::CaseInsensitive)) return counted;
    auto probe = reader.exec(
        {QStringLiteral("select * from (") + totals.sql + QStringLiteral(") limit 0"), totals.params}, error);
    if (!probe) return std::nullopt;
    if (probe->record().indexOf(QLatin1String(kRowsField)) >= 0)
        counted.count = QStringLiteral("coalesce(sum(%1),0)").arg(quoted(QLatin1String(kRowsField)));
    return counted;
}
