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
    // A new order or filter shows the list from its top.
    connect(model_, &SqlListModel::sorted, this, &SqlList::moveToFirst);
}

SqlList::~SqlList() = default;

void SqlList::setDatabase(const QSqlDatabase& db) {
    model_->setDatabase(db);
    file_ = db.databaseName();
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
    const bool ok = timed([&] { return model_->setStatement(statement, totals, page); });
    moveToFirst();
    return ok;
}

bool SqlList::runInOwnOrder(const Statement& statement, const ListTotals& totals, const ListPages& page) {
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
    return run(statement, totals, page);
}

bool SqlList::reload() {
    takeFilter();
    const bool ok = timed([&] { return model_->reload(); });
    moveToFirst();
    return ok;
}

bool SqlList::refresh(const QString& keyField) {
    if (model_->statement().sql.isEmpty()) return true;
    const QModelIndex current = grid_->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : grid_->visibleColumns().value(0, 0);
    // The current row's place in the view: as many rows below the top one
    // (the scroll bar counts rows).
    const int top = grid_->verticalScrollBar()->value();
    const bool byRow = grid_->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    const int offset = current.isValid() && byRow ? row - top : -1;
    const QVariant key = current.isValid() && !keyField.isEmpty() ? model_->value(row, keyField) : QVariant();
    const bool ok = timed([&] {
        if (!model_->reload()) return false;
        // The same record again, its page read around it.
        if (!key.isNull()) {
            const int found = model_->locate(keyField, key);
            if (found >= 0) row = found;
        }
        return true;
    });
    row = std::min(row, model_->rowCount() - 1);
    if (row < 0) return ok;
    grid_->setCurrentIndex(model_->index(row, column));
    QScrollBar* bar = grid_->verticalScrollBar();
    bar->setValue(offset >= 0 ? row - offset : top);
    grid_->scrollTo(grid_->currentIndex());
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
    takeFilter();
    timed([&] { return model_->refilter(); });
    moveToFirst();
}
