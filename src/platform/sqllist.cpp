#include "sqllist.h"

#include "datagrid.h"
#include "gridfilterrow.h"
#include "messages.h"
#include "sqllistmodel.h"
#include "storageerror.h"
#include "waitcursor.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

SqlList::SqlList(Messages& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), model_(new SqlListModel(this)), grid_(new DataGrid(this)),
      filterRow_(nullptr), filterTimer_(new QTimer(this)), status_(new QLabel(this)) {
    grid_->setModel(model_);
    // Rows keep the list's own order until a title is clicked.
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid_->setSortingEnabled(true);
    filterRow_ = new GridFilterRow(grid_, this);
    filterRow_->setObjectName(QStringLiteral("FilterRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(filterRow_);
    layout->addWidget(grid_, 1);
    status_->setObjectName(QStringLiteral("StatusLine"));
    status_->setContentsMargins(4, 2, 4, 2);
    status_->hide();
    layout->addWidget(status_);

    filterTimer_->setSingleShot(true);
    filterTimer_->setInterval(FilterPause);
    connect(filterTimer_, &QTimer::timeout, this, &SqlList::applyPendingFilter);
    connect(filterRow_, &GridFilterRow::filterEdited, this, [this] { filterTimer_->start(); });
    connect(model_, &SqlListModel::readError, this, &SqlList::showReadError);
    // A new order keeps the operator's record current and in view, found
    // by its place in that order; the top where it had none.
    connect(model_, &SqlListModel::aboutToSort, this, [this] { sortKept_ = place(model_->findingField()); });
    connect(model_, &SqlListModel::sorted, this, [this] {
        const std::optional<Place> kept = std::exchange(sortKept_, std::nullopt);
        const int row = kept ? rowOf(*kept) : -1;
        if (row >= 0)
            showAt(*kept, row);
        else
            moveToFirst();
    });
    // Rows written after the count where the list reads on: it runs again
    // at the operator's record and place, so that no row on file is left
    // off its end.
    connect(model_, &SqlListModel::outgrown, this, [this] {
        const int counted = model_->rowCount();
        refresh(model_->findingField());
        if (model_->rowCount() <= counted) model_->quietUntilNextRun();
    });
}

SqlList::~SqlList() = default;

void SqlList::setDatabase(const QSqlDatabase& db) {
    model_->setDatabase(db);
    file_ = db.databaseName();
}

void SqlList::withholdFields(const QStringList& fields) {
    for (const QString& f : fields)
        grid_->setFooter(f, DataGrid::FooterKind::None);
    model_->withholdFields(fields);
}

void SqlList::showReadError(const QString& text) {
    if (wait_) wait_->restore();
    if (storageFault(text) != StorageFault::None)
        messages_.error(Messages::SystemInfo(), storageErrorMessage(text, file_));
    else
        messages_.error(Messages::SystemInfo(), QStringLiteral("读取数据出错：") + text);
}

void SqlList::takeFilter() {
    filterTimer_->stop();
    model_->clearFilterTexts();
    for (int c = 0; c < model_->columnCount(); ++c)
        model_->setFilterText(model_->listFieldName(c), filterRow_->text(c));
}

bool SqlList::timed(const std::function<bool()>& run) {
    bool ok = false;
    {
        WaitCursor wait;
        wait_ = &wait;
        QElapsedTimer clock;
        clock.start();
        ok = run();
        lastRunMs_ = clock.elapsed();
        wait_ = nullptr;
    }
    setStatusText(QString());
    Q_EMIT ran();
    return ok;
}

void SqlList::setStatusText(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

QString SqlList::statusText() const {
    return status_->text();
}

bool SqlList::run(const Statement& statement, const ListTotals& totals, const ListPages& page) {
    takeFilter();
    return runKeeping([&] { return model_->setStatement(statement, totals, page); });
}

bool SqlList::runInOwnOrder(const Statement& statement, const ListTotals& totals, const ListPages& page) {
    // The place a run keeps is taken before the list empties.
    const std::optional<Place> kept = takeKept();
    for (QTableView* view :
         {static_cast<QTableView*>(grid_), static_cast<QTableView*>(grid_->frozenView())}) {
        if (!view) continue;
        QSignalBlocker block(view->horizontalHeader());
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    // Without a statement the model takes the order without running.
    model_->clear();
    model_->sort(-1);
    clearFilter();
    takeFilter();
    return runAt(kept, [&] { return model_->setStatement(statement, totals, page); });
}

bool SqlList::reload() {
    takeFilter();
    return runKeeping([&] { return model_->reload(); });
}

void SqlList::keepPlaceOnNextRun(const QString& keyField) {
    keep_ = place(keyField);
}

std::optional<SqlList::Place> SqlList::takeKept() {
    if (!keep_) return std::nullopt;
    const Place asked = *std::exchange(keep_, std::nullopt);
    const Place now = place(asked.keyField);
    return now.row >= 0 ? now : asked;
}

SqlList::Place SqlList::place(const QString& keyField) const {
    Place p;
    p.keyField = keyField;
    const QModelIndex current = grid_->currentIndex();
    p.top = grid_->verticalScrollBar()->value();
    p.column = current.isValid() ? current.column() : grid_->visibleColumns().value(0, 0);
    if (!current.isValid()) return p;
    p.row = current.row();
    // The scroll bar counts rows while the grid scrolls by them.
    if (grid_->verticalScrollMode() == QAbstractItemView::ScrollPerItem) p.offset = p.row - p.top;
    if (!keyField.isEmpty()) p.key = model_->value(p.row, keyField);
    const int last = grid_->rowAt(std::max(0, grid_->viewport()->height() - 1));
    p.shown = p.row >= grid_->rowAt(0) && (last < 0 || p.row <= last);
    // Where the first field stands for the key, every value of the record.
    if (model_->keyField().isEmpty() && keyField == model_->findingField()) {
        p.fields = model_->statementFields();
        p.values = model_->rowValues(p.row);
    }
    return p;
}

int SqlList::rowOf(const Place& place) {
    // NULL is a value like any other: a summary's row without a name is
    // found by it as the others by theirs.
    if (place.row < 0 || place.keyField.isEmpty()) return -1;
    // Found by its place counted in SQL, its page read around it: a record
    // of a list without a key by all its values first.
    if (!place.values.isEmpty()) {
        const int row = model_->locateRecord(place.fields, place.values);
        if (row >= 0) return row;
    }
    return model_->locate(place.keyField, place.key);
}

void SqlList::showAt(const Place& place, int row, bool keepView) {
    row = std::min(row, model_->rowCount() - 1);
    if (row < 0) return;
    const int column =
        place.column < model_->columnCount() ? place.column : grid_->visibleColumns().value(0, 0);
    grid_->setCurrentIndex(model_->index(row, column));
    QScrollBar* bar = grid_->verticalScrollBar();
    if (keepView && !place.shown) {
        bar->setValue(place.top);
        return;
    }
    bar->setValue(place.offset >= 0 ? row - place.offset : place.top);
    grid_->scrollTo(grid_->currentIndex());
}

bool SqlList::runKeeping(const std::function<bool()>& run) {
    return runAt(takeKept(), run);
}

bool SqlList::runAt(const std::optional<Place>& kept, const std::function<bool()>& run) {
    int row = -1;
    const bool ok = timed([&] {
        if (!run()) return false;
        if (kept) row = rowOf(*kept);
        return true;
    });
    if (kept && row >= 0)
        showAt(*kept, row);
    else
        moveToFirst();
    return ok;
}

bool SqlList::refresh(const QString& keyField) {
    keep_.reset();
    if (model_->statement().sql.isEmpty()) return true;
    const Place p = place(keyField);
    int row = p.row < 0 ? 0 : p.row;
    const bool ok = timed([&] {
        if (!model_->reload()) return false;
        // The same record again, its page read around it; else the row of
        // the same number.
        const int found = rowOf(p);
        if (found >= 0) row = found;
        return true;
    });
    // Without a current row before, or away from it, the view stays where
    // it was.
    showAt(p, row, true);
    return ok;
}

bool SqlList::locate(const QString& field, const QVariant& value) {
    const int row = model_->locate(field, value);
    if (row < 0) return false;
    const int column = grid_->visibleColumns().value(0, 0);
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
    return true;
}

void SqlList::moveToFirst() {
    if (model_->rowCount() == 0) return;
    grid_->setCurrentIndex(model_->index(0, grid_->visibleColumns().value(0, 0)));
    grid_->scrollTo(grid_->currentIndex());
}

void SqlList::moveToLast() {
    const int last = model_->rowCount() - 1;
    if (last < 0) return;
    grid_->setCurrentIndex(model_->index(last, grid_->visibleColumns().value(0, 0)));
    grid_->scrollTo(grid_->currentIndex());
}

QVariant SqlList::currentValue(const QString& field) const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return {};
    return model_->value(current.row(), field);
}

int SqlList::rowCount() const {
    return model_->listRowCount();
}

QVariantList SqlList::listedValues(const QString& field) const {
    WaitCursor wait;
    return model_->listValues(field).value_or(QVariantList());
}

void SqlList::clearFilter() {
    filterTimer_->stop();
    filterRow_->clear();
    model_->clearFilterTexts();
}

bool SqlList::filterPending() const {
    return filterTimer_->isActive();
}

void SqlList::applyPendingFilter() {
    if (!filterTimer_->isActive() && sender() != filterTimer_) return;
    keep_.reset(); // a filter shows its rows from the first
    takeFilter();
    timed([&] { return model_->refilter(); });
    moveToFirst();
}
