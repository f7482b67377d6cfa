#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
#include <QWidget>

class DataGrid;
class QLineEdit;

// Sorting by title click and a text filter per column over a list's rows,
// done on the rows already read (nothing is asked of the database).
class ColumnFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ColumnFilterProxy(QObject* parent = nullptr);

    // Keeps the rows whose text in `column` (a column of this model) contains
    // `text`, letters compared without case; an empty text removes the filter.
    void setColumnFilter(int column, const QString& text);
    void clearFilters();
    bool hasFilters() const { return !filters_.isEmpty(); }
    // The source model's column shown as `proxyColumn`, also while there are
    // no rows to map; -1 when there is none.
    int sourceColumnOf(int proxyColumn) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // The text a cell is filtered by.
    virtual QString filterText(const QModelIndex& sourceIndex) const;

private:
    QHash<int, QString> filters_; // by source column
};

// The filter row over a grid: one edit above each visible column, following
// the columns as they are moved, sized, hidden and scrolled.
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    GridFilterRow(DataGrid* grid, ColumnFilterProxy* proxy, QWidget* parent = nullptr);

    // The edit above a column of the grid's model.
    QLineEdit* edit(int column) const;
    // Empties every edit (and so every filter).
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();

    DataGrid* grid_;
    ColumnFilterProxy* proxy_;
    QWidget* strip_;
    QList<QLineEdit*> edits_;
};
