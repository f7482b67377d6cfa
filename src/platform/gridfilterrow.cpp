#include "gridfilterrow.h"

#include "datagrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

ColumnFilterProxy::ColumnFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

int ColumnFilterProxy::sourceColumnOf(int proxyColumn) const {
    const QModelIndex source = mapToSource(index(0, proxyColumn));
    if (source.isValid()) return source.column();
    // An empty list has no index to map; count the accepted columns.
    for (int c = 0, seen = 0; sourceModel() && c < sourceModel()->columnCount(); ++c) {
        if (!filterAcceptsColumn(c, {})) continue;
        if (seen++ == proxyColumn) return c;
    }
    return -1;
}

void ColumnFilterProxy::setColumnFilter(int column, const QString& text) {
    const int sourceColumn = sourceColumnOf(column);
    if (sourceColumn < 0) return;
    if (text.isEmpty())
        filters_.remove(sourceColumn);
    else
        filters_.insert(sourceColumn, text);
    invalidateFilter();
}

void ColumnFilterProxy::clearFilters() {
    if (filters_.isEmpty()) return;
    filters_.clear();
    invalidateFilter();
}

QString ColumnFilterProxy::filterText(const QModelIndex& sourceIndex) const {
    return sourceIndex.data(Qt::DisplayRole).toString();
}

bool ColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    for (auto it = filters_.constBegin(); it != filters_.constEnd(); ++it) {
        const QModelIndex cell = sourceModel()->index(sourceRow, it.key(), sourceParent);
        if (!filterText(cell).contains(it.value(), Qt::CaseInsensitive)) return false;
    }
    return true;
}

GridFilterRow::GridFilterRow(DataGrid* grid, ColumnFilterProxy* proxy, QWidget* parent)
    : QWidget(parent), grid_(grid), proxy_(proxy), strip_(new QWidget(this)) {
    setFixedHeight(24);
    QHeaderView* header = grid_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::relayout);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::relayout);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::relayout);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &GridFilterRow::rebuild);
    connect(proxy_, &QAbstractItemModel::columnsInserted, this, &GridFilterRow::rebuild);
    connect(proxy_, &QAbstractItemModel::columnsRemoved, this, &GridFilterRow::rebuild);
    rebuild();
}

QLineEdit* GridFilterRow::edit(int column) const {
    return column >= 0 && column < edits_.size() ? edits_[column] : nullptr;
}

void GridFilterRow::clear() {
    for (QLineEdit* e : edits_) {
        const QSignalBlocker block(e);
        e->clear();
    }
    proxy_->clearFilters();
}

void GridFilterRow::rebuild() {
    const int columns = proxy_->columnCount();
    if (columns == edits_.size()) {
        relayout();
        return;
    }
    qDeleteAll(edits_);
    edits_.clear();
    for (int c = 0; c < columns; ++c) {
        auto* e = new QLineEdit(strip_);
        e->setObjectName(QStringLiteral("Filter%1").arg(c));
        e->setPlaceholderText(QStringLiteral("…"));
        e->setFrame(true);
        connect(e, &QLineEdit::textChanged, this,
                [this, c](const QString& text) { proxy_->setColumnFilter(c, text); });
        edits_ << e;
    }
    relayout();
}

void GridFilterRow::relayout() {
    const QRect viewport = grid_->viewport()->geometry();
    // The strip lies exactly over the grid's cells, so edits scroll with them.
    strip_->setGeometry(viewport.left(), 0,
                        std::max(0, std::min(viewport.width(), width() - viewport.left())), height());
    const QHeaderView* header = grid_->horizontalHeader();
    for (int c = 0; c < edits_.size(); ++c) {
        QLineEdit* e = edits_[c];
        if (c >= header->count() || header->isSectionHidden(c)) {
            e->hide();
            continue;
        }
        e->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        e->show();
    }
}

void GridFilterRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}
