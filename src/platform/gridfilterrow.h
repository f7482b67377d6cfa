#pragma once

#include <QWidget>

class DataGrid;
class QLineEdit;

// The filter row over a grid: one edit above each visible column, following
// the columns as they are moved, sized, hidden and scrolled (the edits of
// frozen columns stay with them). What is typed is reported per column; the
// list that owns the grid decides when to filter.
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    explicit GridFilterRow(DataGrid* grid, QWidget* parent = nullptr);

    // The edit above a column of the grid's model.
    QLineEdit* edit(int column) const;
    QString text(int column) const;
    // Empties every edit without reporting it.
    void clear();

Q_SIGNALS:
    // The text above a column of the grid's model changed.
    void filterEdited(int column, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();

    DataGrid* grid_;
    QWidget* strip_;       // edits of the scrolling columns
    QWidget* frozenStrip_; // edits of the frozen columns
    QList<QLineEdit*> edits_;
};
