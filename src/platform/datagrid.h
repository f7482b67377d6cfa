#pragma once

#include "gridlayout.h"
#include "gridrowsource.h"

#include <QHash>
#include <QPageLayout>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Currency;
class Messages;
class QAction;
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
// Yes/no values (bool) show as a centred check box. The row numbers at the
// left count the rows as shown.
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
    // The export writes them as shown, unless `keptDecimals` keeps more (a
    // price's or cost's four, shown with two).
    void setColumnDecimals(const QString& field, int decimals, int keptDecimals = -1);
    // Numbers of the field are unit prices or costs: shown with every decimal
    // they keep, at least two and at most four (Currency::priceText), in the
    // grid, its print and its export.
    void setPriceColumn(const QString& field);
    // The text a cell shows (and exports and prints); a yes/no value gives
    // "√" or nothing. A number too large to show in full (far beyond any
    // amount or quantity) shows nothing and is reported once for the grid's
    // model with "金额超出范围！", after the paint, never on every repaint.
    QString displayText(int row, int column) const;

    // Where the grid reports what it cannot do (a value it cannot show and,
    // in a line grid, refusals); by default those of the list tools, else
    // modal message boxes.
    void setMessages(Messages* messages);

    // Footer row under the columns. Counts and sums cover the whole list,
    // each row's value added as the row shows it (a column of two decimals
    // adds its rows' cents), or as the column keeps it where it keeps more
    // decimals than it shows (a cost's or a profit's four, the sum then
    // shown with two). A sum is formatted as its column (fixed decimals when the column has
    // them, else as the cells show numbers) unless `decimals` is given.
    enum class FooterKind { None, Text, Count, Sum };
    void setFooter(const QString& field, FooterKind kind, const QString& text = {}, int decimals = -1);
    QString footerText(int column) const;
    bool hasFooter() const;
    // The rows the footers' sums count, for a model that holds every row
    // (a list of lines): `counted(row)` true. Unset: every row.
    void setFooterSumRows(std::function<bool(int row)> counted);

    // Model columns in their visual order, hidden ones left out.
    QList<int> visibleColumns() const;
    // 0 none, 1 ascending, 2 descending.
    int sortMarker(int column) const;

    // The first `count` shown columns stay in place while the others scroll
    // sideways (they are drawn by a second view over the grid's left edge,
    // sharing the model, the selection and the vertical scrolling).
    void setFrozenColumns(int count);
    int frozenColumnCount() const { return frozenCount_; }
    // The frozen model columns in their visual order.
    QList<int> frozenColumns() const;
    // Width of the frozen columns in pixels (0 without any).
    int frozenWidth() const;
    // The view that draws the frozen columns; nullptr without any.
    QTableView* frozenView() const { return frozen_; }
    // Where a column is drawn, in viewport pixels: frozen columns stay, the
    // others move with the scrolling (under the frozen ones when left of
    // frozenWidth()).
    int columnDrawPosition(int column) const;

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

    // The grid's own context menu ("设置显示列") also offers the export
    // ("导出") and the print preview ("打印") under `printTitle`.
    void setListTools(Messages* messages, const QString& printTitle,
                      QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // The rights test of that export and print, where the screen guards them
    // with a right of their own: run before either; on refusal it has shown
    // its message and nothing is exported or printed.
    void setListToolsGuard(std::function<bool()> guard);

    // Actions on the current row (a form's "查看单据" and the like), shown
    // first in the grid's context menu. The form owns them.
    void setRowActions(const QList<QAction*>& actions);
    QList<QAction*> rowActions() const { return rowActions_; }
    // Whether the menu's "设置显示列" can be chosen (a grid whose columns are
    // rebuilt by every run shows it disabled).
    void setColumnChooserEnabled(bool enabled) { chooserEnabled_ = enabled; }
    bool columnChooserEnabled() const { return chooserEnabled_; }

    // Every listed row with the values by model column as the model shows
    // them, from the start (for a model that reads as the view scrolls, the
    // list is read again). False when the rows could not be read.
    bool forEachRow(const std::function<bool(const QVariantList& values)>& visit) const;

    // Export to an .xlsx workbook: the visible columns with their titles,
    // every listed row, the texts as shown (a yes/no value as "√" or
    // nothing) and the numbers as numbers: in a column with decimals the
    // value as the column shows it (159.9999999999999 shown 160.00 is 160),
    // or at the decimals it keeps (a price of 10.1234 shown 10.12 is
    // 10.1234), with the shown decimals as the cell's format; in another
    // column the stored value. False with `error` set on failure.
    bool exportToFile(const QString& file, QString* error = nullptr) const;
    // The chosen name with ".xlsx" appended unless it ends so already.
    static QString exportFileName(const QString& chosen);
    // The folder the grid's file dialogs start in: the user's documents
    // folder, else the program folder.
    static QString startFolder();
    // The list export: nothing when the grid has no rows; else the save
    // dialog, the file, and "导出完成！".
    void exportWithDialog(Messages& messages);

    // Print preview of every row and visible column under a title.
    void printPreview(const QString& title, QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // Paints the grid's pages on a printer (the preview's paint request).
    // Columns are fitted to the page width; when that would make the text
    // too small, they go onto page strips side by side, each strip repeating
    // the frozen columns. Every page ends in "第n页/共m页" and the time of
    // printing.
    void paintPages(QPrinter* printer, const QString& title) const;

protected:
    Messages& messages();
    void updateGeometries() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // Keeps the cell out from under the frozen columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class DataGridDelegate;
    friend class DataGridFooter;
    void applyPendingLayout();
    void refreshFooter();
    void updateSumFields();
    // The decimals a column's numbers show: four for a price or a column
    // shown as its values come.
    int shownDecimals(const QString& field) const;
    // The decimals a column's sum adds its rows at: those it keeps, else
    // those it shows.
    int summedDecimals(const QString& field) const;
    static std::int64_t shownRaw(std::int64_t raw, int decimals);
    QString formatValue(int column, const QVariant& value) const;
    void reportUnshowable() const;
    QString formatSum(int column, std::int64_t raw, int decimals) const;
    GridRowSource* rowSource() const;
    void syncFrozen();
    void updateFrozenGeometry();
    // The vertical scroll range over the viewport as the footer leaves it.
    void fitVerticalRange();
    void uncoverColumn(const QModelIndex& index);

    static constexpr int PriceDecimals = -1;
    static QString formatNumber(Currency value, int decimals);

    struct Footer {
        FooterKind kind = FooterKind::None;
        QString text;
        int decimals = -1;
    };
    QStringList fieldNames_;
    QHash<QString, int> decimals_;     // PriceDecimals for a price column
    QHash<QString, int> keptDecimals_; // the export's decimals where more than shown
    QHash<QString, Footer> footers_;
    std::function<bool(int row)> footerSumRows_;
    std::map<QString, GridColumnLayout> pending_; // by field name
    std::optional<GridRowLayout> pendingRows_;
    QHash<QString, GridColumnLayout> kept_; // values of the file our grids do not use
    QHash<int, int> hiddenWidths_;          // width of each hidden column before it was hidden
    int rowLines_ = 1;
    QWidget* footer_ = nullptr;
    QAbstractItemModel* watched_ = nullptr;
    int frozenCount_ = 0;
    QTableView* frozen_ = nullptr;
    bool syncingFrozen_ = false;
    Messages* toolMessages_ = nullptr;
    Messages* messages_ = nullptr;
    std::unique_ptr<Messages> ownMessages_;
    mutable bool unshowableReported_ = false; // for the current model
    QString printTitle_;
    QList<QAction*> rowActions_;
    bool chooserEnabled_ = true;
    QPageLayout::Orientation printOrientation_ = QPageLayout::Portrait;
    std::function<bool()> toolsGuard_;
};
