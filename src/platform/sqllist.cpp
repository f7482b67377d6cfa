#include "sqllist.h"

#include "datagrid.h"
#include "gridfilterrow.h"
#include "messages.h"
#include "sqllistmodel.h"
#include "storageerror.h"
#include "waitcursor.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

SqlList::SqlList(Messages& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), model_(new SqlListModel(this)), grid_(new DataGrid(this)),
      filterRow_(nullptr), filterTimer_(new QTimer(this)) {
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

bool SqlList::run(const Statement& statement, const ListTotals& totals, const Statement& page) {
    takeFilter();
    bool ok = false;
    {
        WaitCursor wait;
        wait_ = &wait;
        ok = model_->setStatement(statement, totals, page);
        wait_ = nullptr;
    }
    moveToFirst();
    return ok;
}

bool SqlList::runInOwnOrder(const Statement& statement, const ListTotals& totals, const Statement& page) {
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
    bool ok = false;
    {
        WaitCursor wait;
        wait_ = &wait;
        ok = model_->reload();
        wait_ = nullptr;
    }
    moveToFirst();
    return ok;
}

bool SqlList::refresh() {
    if (model_->statement().sql.isEmpty()) return true;
    const QModelIndex current = grid_->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : grid_->visibleColumns().value(0, 0);
    bool ok = false;
    {
        WaitCursor wait;
        wait_ = &wait;
        ok = model_->reload();
        wait_ = nullptr;
    }
    row = std::min(row, model_->rowCount() - 1);
    if (row < 0) return ok;
    grid_->setCurrentIndex(model_->index(row, column));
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
    {
        WaitCursor wait;
        wait_ = &wait;
        model_->refilter();
        wait_ = nullptr;
    }
    moveToFirst();
}
