#pragma once

#include "gridlayout.h"

#include <QHash>
#include <QPageLayout>
#include <QTableView>
#include <functional>
#include <map>

class Messages;
class QPainter;
class QPrinter;
class QStyleOptionViewItem;

// The data grid every list of the program uses: a table view that knows the
// field name of each column, shows footer sums under its columns, keeps its
// column layout in "Grid.ini" and offers the list tools: the column chooser
// "设置显示列", the export to a workbook and the print preview.
//
// Columns are the model's columns; each has a field name (the SQL column of a
// QSqlQueryModel, or what setFieldNames gives) that names it in "Grid.ini".
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model) override;

    // Field names by model column; columns beyond the list take the SQL
    // record's name, else the header text.
    void setFieldNames(const QStringList& fields);
    QString fieldName(int column) const;
    int columnOfField(const QString& field) const; // -1 when none
    QString columnTitle(int column) const;

    // Numbers of the field shown with fixed decimals (half away from zero).
    void setColumnDecimals(const QString& field, int decimals);
    // The text a cell shows (and exports and prints).
    QString displayText(int row, int column) const;

    // Footer row under the columns.
    enum class FooterKind { None, Text, Count, Sum };
    void setFooter(const QString& field, FooterKind kind, const QString& text = {}, int decimals = 2);
    QString footerText(int column) const;
    bool hasFooter() const;

    // Model columns in their visual order, hidden ones left out.
    QList<int> visibleColumns() const;
    // 0 none, 1 ascending, 2 descending.
    int sortMarker(int column) const;

    // Grid.ini: section = the owning form's name; keys = objectName() + "." +
    // field name. The restore is kept until the model's columns are there, so
    // it may be called before the grid's query first runs; the sort marker is
    // not restored. Columns without a key keep their design layout.
    void restoreLayout(const QString& section, const QString& iniPath = {});
    // Writes every column's layout and the row layout, keeping the section's
    // other keys. False when the file could not be written.
    bool saveLayout(const QString& section, const QString& iniPath = {}) const;

    // The column chooser: runs the guard (the rights test of "设置显示列"),
    // then the dialog. False when refused or cancelled.
    bool SeTtitle();
    // The rights test of the column chooser, installed by the main window.
    static void setColumnChooserGuard(std::function<bool()> guard);

    // Export to an .xlsx workbook: the visible columns with their titles,
    // every row, the values as shown. False with `error` set on failure.
    bool exportToFile(const QString& file, QString* error = nullptr) const;
    // The chosen name with ".xlsx" appended unless it ends so already.
    static QString exportFileName(const QString& chosen);
    // The list export: nothing when the grid has no rows; else the save
    // dialog, the file, and "导出完成！".
    void exportWithDialog(Messages& messages);

    // Print preview of every row and visible column under a title.
    void printPreview(const QString& title, QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // Paints the grid's pages on a printer (the preview's paint request).
    void paintPages(QPrinter* printer, const QString& title) const;

protected:
    void updateGeometries() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class DataGridDelegate;
    friend class DataGridFooter;
    void applyPendingLayout();
    void refreshFooter();
    QString formatValue(int column, const QVariant& value) const;

    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
        int decimals = 2;
    };
    QStringList fieldNames_;
    QHash<QString, int> decimals_;
    QHash<QString, Footer> footers_;
    std::map<QString, GridColumnLayout> pending_; // by field name
    std::optional<GridRowLayout> pendingRows_;
    QHash<QString, GridColumnLayout> kept_; // values of the file our grids do not use
    QHash<int, int> hiddenWidths_;          // width of each hidden column before it was hidden
    int rowLines_ = 1;
    QWidget* footer_ = nullptr;
    QAbstractItemModel* watched_ = nullptr;
};
