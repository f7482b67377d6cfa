#include "sqllistmodel.h"

#include <QScopedValueRollback>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

} // namespace

SqlListModel::SqlListModel(QObject* parent) : QAbstractTableModel(parent) {}

SqlListModel::~SqlListModel() = default;

void SqlListModel::setDatabase(const QSqlDatabase& db) {
    pager_.setConnection(db.connectionName());
}

void SqlListModel::setShape(const ListShape& shape) {
    pager_.setKeyField(shape.key);
    pager_.setOwnOrder(shape.ownOrder);
    pager_.setSnapshot(shape.summary);
    for (const auto& [field, by] : shape.sortFields)
        pager_.setSortFields(field, by);
}

void SqlListModel::setPageRows(int rows) {
    pageRows_ = std::max(1, rows);
}

void SqlListModel::setFields(const QStringList& fields) {
    beginResetModel();
    fields_ = fields;
    fieldsGiven_ = !fields.isEmpty();
    mapColumns();
    endResetModel();
}

void SqlListModel::withholdFields(const QStringList& fields) {
    beginResetModel();
    for (const QString& f : fields)
        if (!withheld_.contains(f, Qt::CaseInsensitive)) withheld_ << f;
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
    pager_.setCheckFields(fields);
    mapColumns();
}

void SqlListModel::mapColumns() {
    const QStringList& columns = pager_.columns();
    if (!fieldsGiven_) {
        fields_.clear();
        for (const QString& c : columns)
            if (!pager_.isRowField(c)) fields_ << c;
    }
    fields_.removeIf([this](const QString& f) { return withheld_.contains(f, Qt::CaseInsensitive); });
    queryColumn_.clear();
    checkColumn_.clear();
    for (const QString& f : fields_) {
        checkColumn_ << checkFields_.contains(f);
        int c = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(f, Qt::CaseInsensitive) == 0) {
                c = i;
                break;
            }
        queryColumn_ << c;
    }
}

void SqlListModel::reportError(const QString& text) const {
    auto* self = const_cast<SqlListModel*>(this);
    if (running_) {
        if (self->pendingError_.isEmpty()) self->pendingError_ = text;
        return;
    }
    Q_EMIT self->readError(text);
}

bool SqlListModel::setStatement(const Statement& statement, const ListTotals& totals, const ListPages& page) {
    pager_.setStatement(statement, totals, page);
    return run(true);
}

bool SqlListModel::reload() {
    return run(true);
}

bool SqlListModel::refilter() {
    return run(false);
}

void SqlListModel::clear() {
    beginResetModel();
    pages_.clear();
    count_ = 0;
    pager_.clear();
    fetches_ = 0;
    for (int& c : queryColumn_)
        c = -1;
    endResetModel();
}

void SqlListModel::setFilterText(const QString& field, const QString& text) {
    pager_.setFilterText(field, text);
}

bool SqlListModel::run(bool compute, bool totals) {
    if (pager_.statement().sql.isEmpty()) return false;
    running_ = true;
    errorShown_ = false;
    outgrownTold_ = false;
    pendingError_.clear();
    const QString clicked =
        sortColumn_ >= 0 && sortColumn_ < fields_.size() ? fields_[sortColumn_] : QString();
    pager_.setClicked(clicked, sortOrder_ == Qt::DescendingOrder);
    QString error;
    bool ok = pager_.start(compute, error, totals);
    beginResetModel();
    mapColumns();
    fetches_ = 0;
    pages_.clear();
    count_ = 0;
    if (ok) {
        // The list has the rows it counts; the first page comes with the run.
        count_ = pager_.count();
        ok = count_ == 0 || loadPage(0);
    } else {
        reportError(error);
    }
    if (!ok) {
        pager_.resetTotals();
        pages_.clear();
        count_ = 0;
    }
    endResetModel();
    running_ = false;
    if (!pendingError_.isEmpty()) {
        const QString text = std::exchange(pendingError_, QString());
        errorShown_ = true;
        Q_EMIT readError(text);
        return false;
    }
    return ok;
}

const QVariant* SqlListModel::cell(int row, int column) const {
    if (row < 0 || row >= count_) return nullptr;
    const int page = row / pageRows_;
    auto it = pages_.constFind(page);
    if (it == pages_.constEnd()) {
        // Read when first shown or asked for; the view asks while it paints.
        const_cast<SqlListModel*>(this)->loadPage(page);
        it = pages_.constFind(page);
        if (it == pages_.constEnd()) return nullptr;
    }
    const int at = row % pageRows_;
    if (at >= it->size()) return nullptr;
    const QVariantList& values = it->at(at);
    return column >= 0 && column < values.size() ? &values.at(column) : nullptr;
}

QVariant SqlListModel::rowValue(int row, int column) const {
    const QVariant* value = cell(row, column);
    return value ? *value : QVariant();
}

int SqlListModel::pageSlots(int page) const {
    return std::clamp(count_ - page * pageRows_, 0, pageRows_);
}

bool SqlListModel::loadPage(int page) {
    if (pages_.contains(page)) return true;
    ++fetches_;
    QString error;
    const QList<QVariantList> before = readBefore(page);
    const QList<QVariantList> after = readAfter(page);
    const int slots = pageSlots(page);
    const bool last = (page + 1) * pageRows_ >= count_;
    // A page read on from the rows before it, up to the end or to the rows
    // read after it, takes one row more: a row that is not the next one read
    // (or any row after the last) came after the count, written meanwhile,
    // and would push a row off the list: the list runs again (outgrown()).
    const bool probe = probing_ && !outgrownTold_ && !pager_.readsSnapshot() && !before.isEmpty() &&
                       (last || !after.isEmpty());
    auto rows = pager_.rowsAt(page * pageRows_, slots + (probe ? 1 : 0), count_, before, after, error);
    if (rows && probe && rows->size() > slots) {
        const QVariantList next = rows->takeLast();
        if (last || !SqlPager::sameValues(next, after.first())) tellOutgrown();
    }
    if (pager_.takeSourceChanged()) {
        // The rows read before came from the owner's pages: read again from
        // the snapshot that stands for them now.
        pages_.clear();
        mapColumns();
    }
    // A page that failed is not read again on every repaint: it shows no
    // rows until the list runs again.
    pages_.insert(page, rows ? std::move(*rows) : QList<QVariantList>());
    if (!rows || !error.isEmpty()) {
        readFailed(error);
        return false;
    }
    return true;
}

void SqlListModel::loadPageAround(int page, int before, const QVariantList& at) {
    QString error;
    auto rows = pager_.rowsAround(at, before, pageSlots(page), error);
    if (!rows && error.isEmpty()) return; // read by its place instead
    ++fetches_;
    if (!rows || !error.isEmpty()) {
        pages_.insert(page, QList<QVariantList>());
        readFailed(error);
        return;
    }
    pages_.insert(page, std::move(*rows));
}

QList<QVariantList> SqlListModel::readBefore(int page) const {
    // Every page read next to it: rows of one order value may reach over
    // several pages, and those read already are told apart.
    int first = page;
    while (pages_.contains(first - 1))
        --first;
    QList<QVariantList> rows;
    for (int p = first; p < page; ++p)
        rows += pages_.value(p);
    return rows;
}

QList<QVariantList> SqlListModel::readAfter(int page) const {
    QList<QVariantList> rows;
    for (int p = page + 1; pages_.contains(p); ++p)
        rows += pages_.value(p);
    return rows;
}

int SqlListModel::rowsRead() const {
    int n = 0;
    for (const QList<QVariantList>& page : pages_)
        n += static_cast<int>(page.size());
    return n;
}

int SqlListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

bool SqlListModel::canFetchMore(const QModelIndex&) const {
    // Every counted row is listed; its page is read when it is shown.
    return false;
}

void SqlListModel::fetchMore(const QModelIndex& parent) {
    // Asked for by a caller that reads on by itself (a view does not ask):
    // the page after those read from the first.
    if (parent.isValid() || pager_.statement().sql.isEmpty()) return;
    int page = 0;
    while (pages_.contains(page) && pages_.value(page).size() == pageSlots(page))
        ++page;
    if (page * pageRows_ < count_ && !pages_.contains(page)) loadPage(page);
}

int SqlListModel::rowsReadFromFirst() const {
    int rows = 0;
    for (int page = 0; pages_.contains(page); ++page) {
        rows += static_cast<int>(pages_.value(page).size());
        if (pages_.value(page).size() < pageSlots(page)) break;
    }
    return rows;
}

void SqlListModel::tellOutgrown() {
    if (outgrownTold_) return;
    outgrownTold_ = true;
    // Told after the view's painting that asked for the rows is done.
    QTimer::singleShot(0, this, [this] { Q_EMIT outgrown(); });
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
    if (pager_.statement().sql.isEmpty()) return;
    Q_EMIT aboutToSort();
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
    // Read in place: the grid asks for every cell it paints, and the value
    // is copied once, into what it gets.
    const QVariant* value = cell(index.row(), c);
    if (!value) return {};
    if (role == Qt::DisplayRole && checkColumn_.value(index.column())) return shown(index.column(), *value);
    return *value;
}

QModelIndex SqlListModel::index(int row, int column, const QModelIndex& parent) const {
    // As QAbstractTableModel's, without asking the counts through the
    // virtual calls again for every cell.
    if (parent.isValid() || row < 0 || column < 0 || row >= count_ || column >= fields_.size()) return {};
    return createIndex(row, column);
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
    const int c = static_cast<int>(pager_.columns().indexOf(f));
    if (f.isEmpty() || c < 0) return {};
    return rowValue(row, c);
}

std::optional<QVariantList> SqlListModel::listValues(const QString& field) const {
    if (pager_.statement().sql.isEmpty()) return QVariantList();
    const QString f = checkedField(field);
    if (f.isEmpty()) return std::nullopt;
    QString error;
    auto q = pager_.exec(listStatement(), error);
    if (!q) {
        reportError(error);
        return std::nullopt;
    }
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
    if (pager_.statement().sql.isEmpty()) return true;
    QString error;
    auto q = pager_.exec(listStatement(), error);
    if (!q) {
        reportError(error);
        return false;
    }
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
    return pager_.sum(field);
}

void SqlListModel::setSumFields(const QStringList& fields) {
    if (fields == pager_.sumFields()) return;
    pager_.setSumFields(fields);
    if (pager_.statement().sql.isEmpty()) return;
    QString error;
    if (!pager_.computeTotals(error)) reportError(error);
}

void SqlListModel::setSumDecimals(const QHash<QString, int>& decimals) {
    if (decimals == pager_.sumDecimals()) return;
    pager_.setSumDecimals(decimals);
    if (pager_.statement().sql.isEmpty() || pager_.sumFields().isEmpty()) return;
    QString error;
    if (!pager_.computeTotals(error)) reportError(error);
}

int SqlListModel::fetchAll() {
    // Rows added after the count are read on below, the list grown by them.
    const QScopedValueRollback<bool> grows(probing_, false);
    for (int page = 0; page * pageRows_ < count_; ++page) {
        if (!loadPage(page)) return page * pageRows_ - 1;
        const int read = static_cast<int>(pages_.value(page).size());
        // Fewer rows than counted (the data changed meanwhile): the list ends there.
        if (read < pageSlots(page)) return page * pageRows_ + read - 1;
    }
    // Rows added after the count (the data changed meanwhile) follow.
    while (count_ > 0) {
        // Every row read so far, up to the last: the new rows come after it.
        const QList<QVariantList> read = readBefore((count_ + pageRows_ - 1) / pageRows_);
        if (read.isEmpty()) break;
        QString error;
        const auto more = pager_.rowsAt(count_, pageRows_, count_, read, {}, error);
        if (!more || !error.isEmpty()) {
            readFailed(error);
            break;
        }
        if (more->isEmpty()) break;
        const int added = static_cast<int>(more->size());
        beginInsertRows(QModelIndex(), count_, count_ + added - 1);
        for (const QVariantList& row : *more) {
            pages_[count_ / pageRows_] << row;
            ++count_;
        }
        endInsertRows();
        if (added < pageRows_) break;
    }
    return count_ - 1;
}

QVariantList SqlListModel::rowValues(int row) const {
    QVariantList values;
    if (row < 0 || row >= rowCount()) return values;
    for (int c = 0; c < pager_.columns().size(); ++c)
        values << rowValue(row, c);
    return values;
}

int SqlListModel::locateRecord(const QStringList& fields, const QVariantList& values) {
    if (!keyField().isEmpty() || pager_.statement().sql.isEmpty() || rowCount() == 0) return -1;
    const QString number = checkedField(QString::fromLatin1(SqlPager::kRowField));
    const qsizetype at = fields.indexOf(number);
    const QVariant was = at >= 0 ? values.value(at) : QVariant();
    // Its texts alone: those of a number left out.
    QStringList texts;
    QVariantList textValues;
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        const int type = values[i].typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
            type == QMetaType::UInt || type == QMetaType::ULongLong)
            continue;
        texts << fields[i];
        textValues << values[i];
    }
    const std::pair<const QStringList*, const QVariantList*> tries[] = {{&fields, &values},
                                                                        {&texts, &textValues}};
    for (const auto& [f, v] : tries) {
        if (f == &texts && texts.size() == fields.size()) break;
        QString error;
        const std::optional<QVariant> found = pager_.numberOf(*f, *v, was, error);
        if (!found) {
            reportError(error);
            return -1;
        }
        if (found->isValid()) return locate(number, *found);
    }
    return -1;
}

int SqlListModel::locate(const QString& field, const QVariant& value) {
    if (pager_.statement().sql.isEmpty() || rowCount() == 0) return -1;
    const QString f = checkedField(field);
    if (f.isEmpty()) return -1;
    auto matches = [&](int row) { return SqlPager::sameValue(this->value(row, f), value); };
    QString error;
    QVariantList at;
    const std::optional<int> position = pager_.position(f, value, error, &at);
    if (pager_.takeSourceChanged()) {
        // Counted in the snapshot that stands for the owner's pages now:
        // the rows read before are read again from it.
        beginResetModel();
        pages_.clear();
        mapColumns();
        endResetModel();
    }
    if (!position) {
        reportError(error);
        return -1;
    }
    if (*position < 0) return -1; // not listed
    // Its page alone: around the row by its order values where they tell
    // it apart, else from the rows nearest to it.
    if (*position < count_) {
        const int page = *position / pageRows_;
        if (!at.isEmpty() && !pages_.contains(page)) loadPageAround(page, *position - page * pageRows_, at);
        if (matches(*position)) return *position;
    }
    // The rows read and the count disagree (the data changed meanwhile):
    // look among the rows read, then on from its page.
    QList<int> read = pages_.keys();
    std::sort(read.begin(), read.end());
    for (int page : read)
        for (int r = 0; r < pages_.value(page).size(); ++r)
            if (matches(page * pageRows_ + r)) return page * pageRows_ + r;
    for (int page = std::min(*position, count_ - 1) / pageRows_; page * pageRows_ < count_; ++page) {
        if (read.contains(page)) continue;
        loadPage(page);
        for (int r = 0; r < pages_.value(page).size(); ++r)
            if (matches(page * pageRows_ + r)) return page * pageRows_ + r;
    }
    return -1;
}
