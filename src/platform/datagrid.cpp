/*
 * Provides the program's list grid: a table view that formats numbers by per-field decimals,
 * numbers its rows as shown, paints a footer of texts, counts and sums under the columns, and can
 * freeze its leftmost columns under a second view laid over them. Column widths, order and
 * visibility are saved to an ini file by field name and read back into pending_, where they wait
 * until the model has those columns. The context menu offers a column chooser, an export to an
 * xlsx workbook through libxlsxwriter, and a print preview that splits rows into page blocks and
 * wide lists into strips. Rows, counts and sums come from a GridRowSource model when the model is
 * one; otherwise they come from the model's display data.
 */
#include "datagrid.h"
#include "waitcursor.h"

#include "TF_SeTtitle.h"
#include "bandedheader.h"
#include "currency.h"
#include "griddecimal.h"
#include "inifile.h"
#include "messages.h"
#include "modal.h"
#include "programfolder.h"
#include "programlocale.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {
// Every grid in the process shares this one guard. It is a function-local static, so it exists
// before its first use. An empty function means no guard, and SeTtitle goes ahead.
std::function<bool()>& chooserGuard() {
    static std::function<bool()> guard;
    return guard;
}

// The SQL field name of a column, looking through proxy models.
QString recordFieldName(const QAbstractItemModel* model, int column) {
    // Walks down the proxy chain until it reaches a QSqlQueryModel. The column number is never
    // mapped through the proxies, so the name is the one at that same number in the SQL record. A
    // column past the record's end gives an empty name, and so does a chain with no SQL model.
    while (model) {
        if (auto* sql = qobject_cast<const QSqlQueryModel*>(model)) {
            const QSqlRecord rec = sql->record();
            return column < rec.count() ? rec.fieldName(column) : QString();
        }
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return {};
}

// Only a value whose type is bool counts as yes/no. The integer 1 and the text "true" are treated
// as an ordinary number and ordinary text.
bool isYesNo(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}

// The cause of a failed file write, as the system reported it.
QString fileErrorText(int error) {
    // Turns the errno caught after a failed close into a message. Codes with the same practical
    // cause share one text, and any unlisted code shows its number.
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入该文件或文件夹的权限，或文件正被其他程序使用");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
    case EISDIR:
        return QStringLiteral("这个名称是一个文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    default:
        return QStringLiteral("系统错误代码 %1").arg(error);
    }
}

// A failure of the workbook library, in words the user can act on.
QString workbookErrorText(const QString& file, lxw_error error, int systemError) {
    // Creating the file and the zip steps use the system's errno when exportToFile caught a
    // non-zero one, and a general cause otherwise. Any library error not listed shows the
    // library's own text from lxw_strerror.
    QString cause;
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        cause = systemError != 0 ? fileErrorText(systemError) : QStringLiteral("无法创建该文件");
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        cause = QStringLiteral("内存不足");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        cause = QStringLiteral("无法使用临时文件");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        cause = systemError != 0 ? fileErrorText(systemError) : QStringLiteral("写入文件时出错");
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        cause = QStringLiteral("有单元格的内容超过工作簿允许的长度（32767 个字符）");
        break;
    default:
        cause = QStringLiteral("工作簿组件错误：%1").arg(QString::fromUtf8(lxw_strerror(error)));
        break;
    }
    return QStringLiteral("导出失败，文件“%1”没有写成：%2。").arg(QDir::toNativeSeparators(file), cause);
}

// Rows a worksheet holds below its title row.
constexpr int kMaxWorkbookRows = 1048575;

// The vertical header numbers the rows as shown, not as the model once had them.
class RowNumberHeader : public QHeaderView {
public:
    // Clickable sections let a click on a row number select that row. Section highlighting marks
    // the number of the current row.
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // The header's width is that of its widest number among the first and
    // the last hundred rows: measured once for as many rows (and again when
    // the model, its header texts, the font or the style change), not at
    // every layout of the grid, which a list of many rows lays out several
    // times as it opens.
    QSize sizeHint() const override {
        // Collects the inputs that decide the header's width and compares them with those of the
        // last measure. The base class's hint is taken again only when one of them differs. For
        // example, going from 99 to 100 rows remeasures because the count changed, while a second
        // layout at 100 rows reuses hint_.
        const Measured now{model(), count(), hiddenSectionCount(), isSortIndicatorShown(), style(), font()};
        if (!measured_ || !(*measured_ == now)) {
            hint_ = QHeaderView::sizeHint();
            measured_ = now;
        }
        return hint_;
    }

    // A new model drops the cached measure. Later changes to that model's header texts drop it
    // again, since the texts can change the numbers' widths.
    void setModel(QAbstractItemModel* model) override {
        QHeaderView::setModel(model);
        measured_.reset();
        if (model)
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { measured_.reset(); });
    }

protected:
    bool event(QEvent* e) override {
        // Font and style changes alter the width of the digits, so the cached hint is dropped
        // before the base class handles the event.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) measured_.reset();
        return QHeaderView::event(e);
    }

    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Shows the visual position plus one. After a sort or a moved row the numbers still read
        // 1, 2, 3 from the top, whatever row headers the model itself gives.
        option->text = QString::number(visualIndex(logicalIndex) + 1);
    }

private:
    // The inputs of the last measure. Equality over every field decides whether hint_ still holds.
    // Model and style are compared by pointer.
    struct Measured {
        const QAbstractItemModel* model;
        int rows;
        int hidden;
        bool sortIndicator;
        const QStyle* style;
        QFont font;
        bool operator==(const Measured& o) const {
            return model == o.model && rows == o.rows && hidden == o.hidden &&
                   sortIndicator == o.sortIndicator && style == o.style && font == o.font;
        }
    };
    // Empty before the first sizeHint and after each reset. It is mutable because sizeHint is
    // const.
    mutable std::optional<Measured> measured_;
    mutable QSize hint_;
};

} // namespace

// Shows the grid's formatting (fixed decimals, numbers right-aligned, yes/no
// values as a centred check box).
class DataGridDelegate : public QStyledItemDelegate {
public:
    // The delegate's parent is the grid, so it is deleted with the grid. grid_ gives it the grid's
    // per-column formatting through formatValue.
    explicit DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Paints the cell as usual first; for yes/no values initStyleOption has already removed the
    // text. The check indicator is then drawn centred in the cell. For example, a 100×24 cell at
    // (0,0) with a 13×13 indicator has its centre at (49,11), so the indicator goes at (43,5).
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant v = index.data(Qt::DisplayRole);
        if (!isYesNo(v)) return;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem check(option);
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
        check.rect = QRect(option.rect.center().x() - w / 2, option.rect.center().y() - h / 2, w, h);
        // Only the enabled bit of the cell's state is carried over, plus On or Off taken from the
        // value. The indicator therefore looks the same whether or not the row is selected.
        check.state =
            (option.state & QStyle::State_Enabled) | (v.toBool() ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

protected:
    // A yes/no cell loses its text and its display feature, so the base paint draws only the
    // background and the selection. Any other cell takes the grid's formatted text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant v = index.data(Qt::DisplayRole);
        if (isYesNo(v)) {
            option->text.clear();
            option->features &= ~QStyleOptionViewItem::HasDisplay;
            return;
        }
        option->text = grid_->formatValue(index.column(), v);
        // Numbers are right-aligned unless the model gives its own alignment for that cell.
        if (GridDecimal::isNumber(v) && !index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    DataGrid* grid_;
};

// The view that draws the frozen columns over the grid's left edge. It owns
// no vertical position of its own: its scroll bar takes the grid's range and
// value, and its rows stand where the grid's stand, to the pixel (the grid's
// row offset, taken as it is), so that both show the same rows at every
// position, the last one too; moving to a row (a click, the current row
// changing) moves the grid, which the frozen columns then follow.
class FrozenView : public QTableView {
public:
    // The view is a child of the grid, so it is drawn inside the grid's area and deleted with it.
    explicit FrozenView(DataGrid* grid) : QTableView(grid), grid_(grid) {}

    // True while its scroll bar is set from the grid's (or by its own
    // layout, which the grid's range then overrides): no move of the grid.
    bool following() const { return following_; }

    // Copies the grid's vertical range, steps and value while following_ is set. This keeps the
    // grid's valueChanged handler in setFrozenColumns from sending the value straight back to the
    // grid. Only after the flag is restored are the rows lined up to the grid's pixel offset.
    void followGrid() {
        {
            const QScopedValueRollback<bool> hold(following_, true);
            const QScrollBar* from = grid_->verticalScrollBar();
            QScrollBar* to = verticalScrollBar();
            to->setRange(from->minimum(), from->maximum());
            to->setPageStep(from->pageStep());
            to->setSingleStep(from->singleStep());
            to->setValue(from->value());
        }
        alignRows();
    }

    // A scroll request on the frozen view, such as the one a click on a frozen cell makes, becomes
    // a scroll of the grid to the same index. The frozen view then copies the grid's position. An
    // index from another model only triggers that copy.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (index.isValid() && index.model() == grid_->model()) grid_->scrollTo(index, hint);
        followGrid();
    }

protected:
    // The table's own geometry update resets this view's scroll range from its own rows. It runs
    // with following_ set so that change is not passed to the grid, and followGrid then puts the
    // grid's range back.
    void updateGeometries() override {
        {
            const QScopedValueRollback<bool> hold(following_, true);
            QTableView::updateGeometries();
        }
        followGrid();
    }

    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        // The table puts its rows by its own row header's room, which a
        // hidden header never updates: the grid's offset stands instead.
        alignRows();
    }

private:
    // Gives this view's hidden row header the grid's row-header offset and repaints only when the
    // two differ. Repeated calls during one scroll therefore cost a comparison each.
    void alignRows() {
        const int offset = grid_->verticalHeader()->offset();
        if (verticalHeader()->offset() == offset) return;
        verticalHeader()->setOffset(offset);
        viewport()->update();
    }

    DataGrid* grid_;
    // Set only inside followGrid and updateGeometries. The handler that copies this view's scroll
    // value to the grid reads it.
    bool following_ = false;
};

// Puts a grid's rows where its scroll bar's value says (the last row at the
// bottom at the end of the range), the frozen columns' with them. At the end
// the rows' room is the viewport's height, not that of the row header, which
// a hidden header keeps from before (the table measures the header's).
static void alignGridRows(QTableView* grid, FrozenView* frozen) {
    // Only per-item scrolling is handled here; in any other mode the table places its rows itself.
    if (grid->verticalScrollMode() != QAbstractItemView::ScrollPerItem) return;
    const QScrollBar* bar = grid->verticalScrollBar();
    QHeaderView* rows = grid->verticalHeader();
    const int before = rows->offset();
    // At the end of a range that has room to scroll, the offset is the rows' total length less the
    // viewport's height, so the bottom of the last row meets the bottom of the viewport. For
    // example, 50 rows of 24 pixels (1200) in a 300-pixel viewport give an offset of 900. Anywhere
    // else, the offset is the top of the row the value names. A list that fits has a maximum of 0
    // and so an offset of 0.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        rows->setOffset(std::max(0, rows->length() - grid->viewport()->height()));
    else
        rows->setOffsetToSectionPosition(bar->value());
    // Repaints only when the offset moved. The frozen view is told afterwards so it reads the new
    // offset.
    if (rows->offset() != before) grid->viewport()->update();
    if (frozen) frozen->followGrid();
}

// The footer row, painted under the columns in the viewport's bottom margin.
class DataGridFooter : public QWidget {
public:
    // A child of the grid. DataGrid::updateGeometries places it under the viewport and raises it.
    explicit DataGridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    // Paints in two passes. The scrolling columns come first, clipped to start right of the frozen
    // area. Then the frozen area is filled and the frozen columns are drawn on top, so scrolled
    // text never shows through them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button).lighter(104));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        const QHeaderView* header = grid_->horizontalHeader();
        // Turns viewport x positions into this widget's coordinates. The footer starts at the
        // frame's inner edge, while the viewport starts further right, past the row numbers.
        const int offset = grid_->viewport()->geometry().left() - geometry().left();
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        const QList<int> frozen = grid_->frozenColumns();
        const int frozenWidth = grid_->frozenWidth();
        auto cell = [&](int column) {
            const QString text = grid_->footerText(column);
            // columnDrawPosition gives a frozen column a fixed place from the viewport's left edge
            // and any other column its scrolled place.
            const int x = grid_->columnDrawPosition(column) + offset;
            const int w = header->sectionSize(column);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(x + w - 1, 1, x + w - 1, height());
            if (text.isEmpty()) return;
            // Counts and sums are right-aligned like numbers; fixed texts are left-aligned.
            const bool sum =
                grid_->footers_.value(grid_->fieldName(column)).kind != DataGrid::FooterKind::Text;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(QRect(x + 4, 0, w - 8, height()),
                       Qt::AlignVCenter | (sum ? Qt::AlignRight : Qt::AlignLeft), text);
        };
        // The scrolling columns pass under the frozen ones.
        p.save();
        // The clip runs from the right edge of the frozen area to the footer's right edge. With no
        // frozen columns frozenWidth is 0, and only the part under the row numbers is left out.
        p.setClipRect(QRect(offset + frozenWidth, 0, width(), height()));
        // Visual order makes the cells follow moved columns. Hidden and frozen columns are skipped
        // in this pass.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column) || frozen.contains(column)) continue;
            cell(column);
        }
        p.restore();
        // Covers any scrolled text that reached under the frozen area. It starts at y 1 so the top
        // line stays.
        if (frozenWidth > 0)
            p.fillRect(QRect(offset, 1, frozenWidth, height()),
                       palette().color(QPalette::Button).lighter(104));
        for (int column : frozen)
            cell(column);
    }

private:
    DataGrid* grid_;
};

// Installs the banded title header, the row-number header and the formatting delegate. It then
// sets single-row selection, no editing, movable columns and fixed 24-pixel rows. The footer
// starts hidden until a footer is set.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    auto* titles = new BandedHeader(Qt::Horizontal, this);
    titles->setSectionsClickable(true);
    setHorizontalHeader(titles);
    setVerticalHeader(new RowNumberHeader(this));
    setItemDelegate(new DataGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    footer_ = new DataGridFooter(this);
    footer_->hide();
    // The footer repaints whenever columns are resized, moved or scrolled sideways, because its
    // cells follow the header's sections.
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // Hiding a column sizes it to 0 first; the layout file needs the width
    // it will come back with.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int oldSize, int newSize) {
                // Records a column's last non-zero width when it drops to 0, for saveLayout to use
                // for hidden columns. The entry is never removed when the column shows again, so
                // it holds the width from before the most recent hide.
                if (newSize == 0 && oldSize > 0) hiddenWidths_.insert(column, oldSize);
            });
    // Any change to the widths, order or sort indicator of the grid's titles is copied to the
    // frozen view.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFrozen(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { syncFrozen(); });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { syncFrozen(); });
}

DataGrid::~DataGrid() = default;

// Drops every connection from the previous model to this grid before taking the new one. This
// includes connections made elsewhere that have this grid as receiver. The one-time range message
// is armed again for the new model.
void DataGrid::setModel(QAbstractItemModel* model) {
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    QTableView::setModel(model);
    watched_ = model;
    unshowableReported_ = false;
    if (model) {
        // A reset, a layout change, new columns or rows, removed rows or changed data each apply
        // any layout still waiting for its columns and then recompute the footer.
        auto changed = [this] {
            applyPendingLayout();
            refreshFooter();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, [this] { syncFrozen(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { syncFrozen(); });
        connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { syncFrozen(); });
        // Clears watched_ when the model is destroyed, so the next setModel does not try to
        // disconnect a deleted object.
        connect(model, &QAbstractItemModel::destroyed, this, [this] { watched_ = nullptr; });
    }
    // The frozen view shares the model and the grid's selection model, so a row selected in either
    // one shows in both. Setting a model on a table replaces its selection model, which is why the
    // grid's is handed over again afterwards.
    if (frozen_) {
        frozen_->setModel(model);
        frozen_->setSelectionModel(selectionModel());
    }
    // The order matters. Sum fields reach the row source before the footer reads sums, and the
    // layout is applied before syncFrozen reads the columns.
    updateSumFields();
    applyPendingLayout();
    refreshFooter();
    syncFrozen();
}

// Null when the model does not implement GridRowSource. Callers then read rows through the model's
// display data.
GridRowSource* DataGrid::rowSource() const {
    return dynamic_cast<GridRowSource*>(model());
}

// Field names for the columns by position. An empty entry falls back to the model's own name for
// that column.
void DataGrid::setFieldNames(const QStringList& fields) {
    fieldNames_ = fields;
    updateSumFields();
    applyPendingLayout();
    refreshFooter();
}

// Resolves a column's field name in this order: the explicit name, the row source's list field
// name, the SQL record's field name through proxies, and finally the header's display text. For
// example, with fieldNames_ {"", "qty"}, column 1 is "qty" and column 0 is looked up from the
// model.
QString DataGrid::fieldName(int column) const {
    if (column >= 0 && column < fieldNames_.size() && !fieldNames_[column].isEmpty())
        return fieldNames_[column];
    if (!model()) return {};
    if (const GridRowSource* source = rowSource()) return source->listFieldName(column);
    QString f = recordFieldName(model(), column);
    if (f.isEmpty()) f = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return f;
}

// A linear search over the resolved names. When two columns resolve to the same name, the first
// one wins. With no model or no match the result is -1.
int DataGrid::columnOfField(const QString& field) const {
    if (!model()) return -1;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (fieldName(c) == field) return c;
    return -1;
}

QString DataGrid::columnTitle(int column) const {
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// Display decimals are clamped to 0..4. Kept decimals are stored only when above them, capped at
// 4, and removed otherwise. For example, (field, 2, 4) shows 12.3456 as 12.35 while sums and
// export use 12.3456. A call of (field, 6, 3) stores 4 and drops the kept entry.
void DataGrid::setColumnDecimals(const QString& field, int decimals, int keptDecimals) {
    decimals = std::clamp(decimals, 0, 4);
    decimals_.insert(field, decimals);
    if (keptDecimals > decimals)
        keptDecimals_.insert(field, std::min(keptDecimals, 4));
    else
        keptDecimals_.remove(field);
    viewport()->update();
    updateSumFields();
    refreshFooter();
}

// Marks the column with PriceDecimals. formatNumber then shows it through Currency::priceText, and
// shownDecimals treats it as four decimals.
void DataGrid::setPriceColumn(const QString& field) {
    decimals_.insert(field, PriceDecimals);
    viewport()->update();
    updateSumFields();
    refreshFooter();
}

// PriceDecimals chooses priceText, so 12.5 shows as 12.50 and 25.1234 as 25.1234. Any other value
// gives fixed decimals through format.
QString DataGrid::formatNumber(Currency value, int decimals) {
    return decimals == PriceDecimals ? value.priceText() : value.format(decimals);
}

QString DataGrid::formatValue(int column, const QVariant& value) const {
    // Invalid and null values show blank.
    if (!value.isValid() || value.isNull()) return {};
    // A column with decimals formats any number, and any non-blank text, that GridDecimal can turn
    // into ten-thousandths. Text it cannot turn into a number falls through to the cases below.
    const auto d = decimals_.constFind(fieldName(column));
    if (d != decimals_.constEnd() &&
        (GridDecimal::isNumber(value) || !value.toString().trimmed().isEmpty())) {
        if (auto raw = GridDecimal::toTenThousandths(value)) return formatNumber(Currency::fromRaw(*raw), *d);
    }
    // Other doubles show in their shortest form. When GridDecimal::shortest throws overflow_error,
    // the cell shows blank and one message is queued.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        try {
            return GridDecimal::shortest(value.toDouble());
        } catch (const std::overflow_error&) {
            reportUnshowable();
            return {};
        }
    }
    // A true bool shows a check mark and a false one shows blank; any other value shows as its
    // string.
    if (isYesNo(value)) return value.toBool() ? QStringLiteral("√") : QString();
    return value.toString();
}

// Reports only once per model, since setModel clears the flag. The flag is mutable so that const
// formatting during a paint can set it.
void DataGrid::reportUnshowable() const {
    if (unshowableReported_) return;
    unshowableReported_ = true;
    // Not from inside the paint: the message box would repaint the grid.
    QMetaObject::invokeMethod(
        const_cast<DataGrid*>(this),
        [this] {
            const_cast<DataGrid*>(this)->messages().error(Messages::SystemInfo(), Currency::rangeText());
        },
        Qt::QueuedConnection);
}

void DataGrid::setMessages(Messages* messages) {
    messages_ = messages;
}

// Messages go to the object set by setMessages, then to the list tools' object. Failing both, they
// go to a QtMessages that the grid creates on first use and owns.
Messages& DataGrid::messages() {
    if (messages_) return *messages_;
    if (toolMessages_) return *toolMessages_;
    if (!ownMessages_) ownMessages_ = std::make_unique<QtMessages>(this);
    return *ownMessages_;
}

// Formats a model cell exactly as the grid shows it. Without a model the result is empty.
QString DataGrid::displayText(int row, int column) const {
    if (!model()) return {};
    return formatValue(column, model()->index(row, column).data(Qt::DisplayRole));
}

// FooterKind::None removes the field's footer. Any other kind stores its text and decimals: a
// negative count means the column's own format (see formatSum), and more than 4 is capped at 4.
void DataGrid::setFooter(const QString& field, FooterKind kind, const QString& text, int decimals) {
    if (kind == FooterKind::None)
        footers_.remove(field);
    else
        footers_.insert(field, Footer{kind, text, decimals < 0 ? -1 : std::min(decimals, 4)});
    updateSumFields();
    refreshFooter();
}

// Chooses which rows count when the footer adds up model rows itself. It is not used when a row
// source gives the sums. An empty function counts every row.
void DataGrid::setFooterSumRows(std::function<bool(int row)> counted) {
    footerSumRows_ = std::move(counted);
    refreshFooter();
}

void DataGrid::updateSumFields() {
    // Does nothing without a row source.
    GridRowSource* source = rowSource();
    if (!source) return;
    QStringList sums;
    QHash<QString, int> shown;
    // Collects the Sum fields, sorted so the list does not depend on hash order, and the decimals
    // at which each row is taken. Fields summed at four decimals are left out of that map.
    for (auto it = footers_.constBegin(); it != footers_.constEnd(); ++it) {
        if (it->kind != FooterKind::Sum) continue;
        sums << it.key();
        if (const int d = summedDecimals(it.key()); d < 4) shown.insert(it.key(), d);
    }
    sums.sort();
    source->setSumDecimals(shown);
    source->setSumFields(sums);
}

// Ten-thousandths as a cell of `decimals` shows them (half away from zero).
std::int64_t DataGrid::shownRaw(std::int64_t raw, int decimals) {
    // Rounds through the display text so a sum matches the figures shown. For example, 12.3450
    // (raw 123450) at 2 decimals formats as "12.35" and parses back to raw 123500. If the parse
    // fails, the raw value is kept.
    if (decimals >= 4) return raw;
    return Currency::parse(Currency::fromRaw(raw).format(decimals)).value_or(Currency::fromRaw(raw)).raw();
}

int DataGrid::shownDecimals(const QString& field) const {
    // A field with no decimals set counts as PriceDecimals and so as four decimals. A plain number
    // column therefore sums its exact ten-thousandths.
    const int d = decimals_.value(field, PriceDecimals);
    return d == PriceDecimals ? 4 : d;
}

// Kept decimals win over shown ones for sums.
int DataGrid::summedDecimals(const QString& field) const {
    return keptDecimals_.value(field, shownDecimals(field));
}

bool DataGrid::hasFooter() const {
    return !footers_.isEmpty();
}

// Footer decimals of 0..4 fix the format. A negative count uses the column's decimals, as its
// cells do, or the shortest exact text when the column has none. For example, raw 1234500 with -1
// and no column decimals gives "123.45".
QString DataGrid::formatSum(int column, std::int64_t raw, int decimals) const {
    const Currency total = Currency::fromRaw(raw);
    if (decimals >= 0) return total.format(decimals);
    const auto d = decimals_.constFind(fieldName(column));
    if (d != decimals_.constEnd()) return formatNumber(total, *d);
    return total.toText();
}

// Builds a column's footer text from its field's footer: the fixed text, the text followed by the
// row count, or the text followed by the sum. A column with no footer, or a grid with no model,
// gives an empty text.
QString DataGrid::footerText(int column) const {
    const QString field = fieldName(column);
    const auto it = footers_.constFind(field);
    if (it == footers_.constEnd() || !model()) return {};
    const GridRowSource* source = rowSource();
    switch (it->kind) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return it->text;
    case FooterKind::Count:
        // Prefers the row source's count over the model's.
        return it->text + QString::number(source ? source->listRowCount() : model()->rowCount());
    case FooterKind::Sum: {
        std::int64_t total = 0;
        if (source) {
            // A row source that gives no sum shows only the footer's text.
            const auto sum = source->listSum(field);
            if (!sum) return it->text;
            total = *sum;
        } else {
            // Without a row source, each counted row's display value is rounded to the field's
            // summed decimals before it is added. For example, 1.005 and 2.005 shown at 2 decimals
            // add as 1.01 + 2.01 = 3.02, the figures the reader sees, not 3.01.
            for (int r = 0; r < model()->rowCount(); ++r) {
                if (footerSumRows_ && !footerSumRows_(r)) continue;
                // Each row as it is shown, or as its column keeps it.
                if (auto v = GridDecimal::toTenThousandths(model()->index(r, column).data(Qt::DisplayRole)))
                    total += shownRaw(*v, summedDecimals(field));
            }
        }
        return it->text + formatSum(column, total, it->decimals);
    }
    }
    return {};
}

// Shows or hides the footer to match whether any footer is set. It redoes the geometry so the
// viewport's bottom margin follows the change.
void DataGrid::refreshFooter() {
    const bool show = hasFooter();
    if (footer_->isVisible() != show || (show && footer_->isHidden())) {
        footer_->setVisible(show);
        updateGeometries();
    }
    // A column too narrow for its count or sum widens, so that no digit of
    // the figure is hidden.
    if (show) {
        QFont bold = footer_->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QHeaderView* header = horizontalHeader();
        for (auto it = footers_.constBegin(); it != footers_.constEnd(); ++it) {
            if (it->kind == FooterKind::Text || it->kind == FooterKind::None) continue;
            const int column = columnOfField(it.key());
            if (column < 0 || header->isSectionHidden(column)) continue;
            // Widens only, never narrows. The needed width is the bold text's width plus 10
            // pixels, more than the 8 that the footer's paint takes as inset on its two sides. The
            // resize then fires sectionResized, which repaints the footer and updates the frozen
            // view.
            const int needed = metrics.horizontalAdvance(footerText(column)) + 10;
            if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
        }
    }
    footer_->update();
}

// After the table's own layout, reserves a bottom margin one row high for the footer, or 0 without
// one. It places the footer in that margin and then lines up the rows and the frozen view again.
void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    const int h = hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != h) {
        // The table's own geometry leaves no bottom margin, and took its
        // scroll range over a viewport without the footer: the footer takes
        // its room, and the range is taken again over the rows the viewport
        // now has room for (the last row above the footer, not under it).
        setViewportMargins(m.left(), m.top(), m.right(), h);
        fitVerticalRange();
    }
    if (h > 0) {
        const QRect vg = viewport()->geometry();
        // The footer spans from the frame's inner left edge to the viewport's right edge, so it
        // also runs under the row numbers.
        footer_->setGeometry(frameWidth(), vg.bottom() + 1, vg.right() + 1 - frameWidth(), h);
        footer_->raise();
    }
    alignGridRows(this, static_cast<FrozenView*>(frozen_));
    updateFrozenGeometry();
}

// Recomputes the scroll range after the margin changed. Rows are counted from the last one up
// while they fit. For example, 50 rows of 24 pixels in a 300-pixel viewport fit 12 (288 pixels),
// so the range is 0..38, a page is 12 rows, and value 38 shows rows 38 to 49.
void DataGrid::fitVerticalRange() {
    QScrollBar* bar = verticalScrollBar();
    QHeaderView* rows = verticalHeader();
    const QRect vg = viewport()->geometry();
    const int viewportHeight = vg.height();
    // The row numbers beside the rows, as high as the rows' room: at the end
    // of the range the table lines the last row up with their bottom.
    if (!rows->isHidden()) rows->setGeometry(rows->x(), vg.top(), rows->width(), viewportHeight);
    // The grid scrolls by rows. As the table counts them: the rows that fit
    // whole, from the last up.
    const int count = rows->count();
    int fit = 0;
    int height = 0;
    for (int visual = count - 1; visual >= 0; --visual) {
        const int logical = rows->logicalIndex(visual);
        if (rows->isSectionHidden(logical)) continue;
        height += rows->sectionSize(logical);
        if (height > viewportHeight) break;
        ++fit;
    }
    bar->setRange(0, count - fit);
    bar->setPageStep(fit);
    alignGridRows(this, static_cast<FrozenView*>(frozen_));
    viewport()->update();
}

// A vertical move lines up the grid's and the frozen view's rows. A horizontal move repaints the
// footer, whose cells follow the columns.
void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) alignGridRows(this, static_cast<FrozenView*>(frozen_));
    if (dx != 0) footer_->update();
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    // Keeps the frozen view's height in step with the viewport's new size.
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

// Lists logical columns in visual order, leaving out hidden ones. Export and printing follow this
// order.
QList<int> DataGrid::visibleColumns() const {
    QList<int> out;
    if (!model()) return out;
    const QHeaderView* h = horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (c >= 0 && !h->isSectionHidden(c)) out << c;
    }
    return out;
}

// Gives the sort as the layout file stores it: 0 for unsorted, 1 for ascending, 2 for descending.
int DataGrid::sortMarker(int column) const {
    const QHeaderView* h = horizontalHeader();
    if (!h->isSortIndicatorShown() || h->sortIndicatorSection() != column) return 0;
    return h->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
}

// ---------------------------------------------------------------- frozen columns

void DataGrid::setFrozenColumns(int count) {
    // A count of 0 or less deletes the frozen view, and the footer repaints because its frozen
    // area is gone. A positive count creates the view once; later calls only change how many
    // columns syncFrozen shows.
    frozenCount_ = std::max(0, count);
    if (frozenCount_ == 0) {
        delete frozen_;
        frozen_ = nullptr;
        footer_->update();
        return;
    }
    // Scrolling by pixels, so no column jumps under the frozen ones.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view copies the grid's header settings and shares its delegate, model and selection
    // model. Its own scroll bars and row numbers are hidden, so only the frozen cells and titles
    // show.
    if (!frozen_) {
        frozen_ = new FrozenView(this);
        frozen_->setObjectName(QStringLiteral("FrozenColumns"));
        auto* frozenTitles = new BandedHeader(Qt::Horizontal, frozen_);
        frozenTitles->setSectionsClickable(true);
        frozen_->setHorizontalHeader(frozenTitles);
        // Sharing the grid's delegate makes frozen cells format like the grid's. The delegate
        // stays owned by the grid.
        frozen_->setItemDelegate(itemDelegate());
        // With no focus, keyboard input stays with the grid.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->horizontalHeader()->setSectionsMovable(false);
        frozen_->horizontalHeader()->setHighlightSections(false);
        frozen_->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
        frozen_->horizontalHeader()->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->setSelectionBehavior(selectionBehavior());
        frozen_->setSelectionMode(selectionMode());
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setAlternatingRowColors(alternatingRowColors());
        frozen_->setWordWrap(false);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
        frozen_->setModel(model());
        frozen_->setSelectionModel(selectionModel());
        // Puts the grid's viewport under the frozen view, so the frozen view paints over the
        // scrolled cells.
        viewport()->stackUnder(frozen_);
        // The grid's scroll bar leads, the frozen columns follow; the wheel
        // over them moves the grid (both scroll bars have the grid's range).
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
            // Only a move the frozen view makes itself, such as the wheel over it, goes to the
            // grid. Copies made by followGrid are ignored, which keeps the two bars from feeding
            // each other.
            if (!static_cast<FrozenView*>(frozen_)->following()) verticalScrollBar()->setValue(value);
        });
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_,
                [this] { static_cast<FrozenView*>(frozen_)->followGrid(); });
        connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, frozen_,
                [this] { static_cast<FrozenView*>(frozen_)->followGrid(); });
        // What happens on the frozen columns happens on the grid.
        connect(frozen_, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        connect(frozen_, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        connect(frozen_, &QAbstractItemView::activated, this, &QAbstractItemView::activated);
        connect(frozen_, &QAbstractItemView::pressed, this, &QAbstractItemView::pressed);
        // A right click on the frozen columns is mapped into the grid's viewport and handled as
        // the grid's own. It is signalled when the grid uses a custom menu, or shown through
        // contextMenuEvent when it uses the default one.
        connect(frozen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            const QPoint global = frozen_->viewport()->mapToGlobal(pos);
            const QPoint local = viewport()->mapFromGlobal(global);
            if (contextMenuPolicy() == Qt::CustomContextMenu) {
                Q_EMIT customContextMenuRequested(local);
            } else if (contextMenuPolicy() == Qt::DefaultContextMenu) {
                QContextMenuEvent e(QContextMenuEvent::Mouse, local, global);
                contextMenuEvent(&e);
            }
        });
        // A frozen title sizes and sorts its column of the grid.
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int column, int, int newSize) {
                    // Resizing a frozen title resizes the grid's column, whose sectionResized then
                    // brings the frozen view back in step. syncingFrozen_ stops the widths that
                    // syncFrozen sets from echoing back. A width of 0 is ignored because hiding a
                    // column sets it.
                    if (!syncingFrozen_ && newSize > 0) setColumnWidth(column, newSize);
                });
        // Clicking a frozen title sets the grid's sort indicator. The same column sorted ascending
        // turns descending; any other click starts ascending. The grid's own sortIndicatorChanged
        // then sorts the model and updates the frozen titles.
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            if (!isSortingEnabled()) return;
            QHeaderView* h = horizontalHeader();
            const Qt::SortOrder order =
                h->sortIndicatorSection() == column && h->sortIndicatorOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            h->setSortIndicator(column, order);
        });
        frozen_->show();
    }
    syncFrozen();
}

// Takes the first frozenCount_ columns in visual order that are visible and have a width. For
// example, with a count of 2 and the first visual column hidden, the second and third visual
// columns are frozen.
QList<int> DataGrid::frozenColumns() const {
    if (frozenCount_ == 0) return {};
    QList<int> out;
    // A column being hidden has no width before it counts as hidden.
    for (int c : visibleColumns())
        if (columnWidth(c) > 0 && out.size() < frozenCount_) out << c;
    return out;
}

// The frozen columns' widths added up, capped at the viewport's width so the frozen view never
// reaches past the visible area.
int DataGrid::frozenWidth() const {
    if (!frozen_) return 0;
    int w = 0;
    for (int c : frozenColumns())
        w += columnWidth(c);
    return std::min(w, viewport()->width());
}

// A frozen column is placed from the viewport's left edge by the widths of the frozen columns
// before it. For example, frozen widths of 80 and 60 put the second frozen column at x 80. Other
// columns take their scrolled position.
int DataGrid::columnDrawPosition(int column) const {
    const QList<int> frozen = frozenColumns();
    if (frozen_ && frozen.contains(column)) {
        int x = 0;
        for (int c : frozen) {
            if (c == column) break;
            x += columnWidth(c);
        }
        return x;
    }
    return horizontalHeader()->sectionViewportPosition(column);
}

// Copies to the frozen view the model, which columns show and their widths, their order, the title
// height, the sort indicator and the row height, then its vertical position. syncingFrozen_ makes
// the nested calls that these changes' signals cause return at once.
void DataGrid::syncFrozen() {
    if (!frozen_ || syncingFrozen_) return;
    syncingFrozen_ = true;
    if (frozen_->model() != model()) {
        frozen_->setModel(model());
        frozen_->setSelectionModel(selectionModel());
    }
    if (model()) {
        const QList<int> frozen = frozenColumns();
        QHeaderView* fh = frozen_->horizontalHeader();
        for (int c = 0; c < model()->columnCount(); ++c) {
            const bool shown = frozen.contains(c);
            frozen_->setColumnHidden(c, !shown);
            if (shown) frozen_->setColumnWidth(c, columnWidth(c));
        }
        // Moves each frozen column to its place in the frozen header, so the frozen order matches
        // the grid's visual order.
        for (int i = 0; i < frozen.size(); ++i)
            if (fh->visualIndex(frozen[i]) != i) fh->moveSection(fh->visualIndex(frozen[i]), i);
        fh->setFixedHeight(horizontalHeader()->height());
        fh->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
        fh->setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                             horizontalHeader()->sortIndicatorOrder());
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    static_cast<FrozenView*>(frozen_)->followGrid();
    syncingFrozen_ = false;
    // Geometry and footer are updated after the flag is cleared, using the widths just copied.
    updateFrozenGeometry();
    footer_->update();
}

// The frozen view covers the viewport's left edge down to the viewport's bottom, above the footer.
// When titles show it starts at the grid's top inside the frame, so its own titles cover the
// grid's; with titles hidden it starts at the viewport's top.
void DataGrid::updateFrozenGeometry() {
    if (!frozen_) return;
    const QRect vg = viewport()->geometry();
    const int top = horizontalHeader()->isHidden() ? vg.top() : frameWidth();
    frozen_->setGeometry(vg.left(), top, frozenWidth(), vg.bottom() + 1 - top);
    if (!horizontalHeader()->isHidden())
        frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

// With frozen columns, a scroll to a frozen cell keeps the horizontal position. A scroll to any
// other cell is corrected so that the cell does not end up under the frozen columns.
void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!frozen_ || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int x = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (frozenColumns().contains(index.column())) {
        // A frozen cell is always in sight: only the rows move.
        horizontalScrollBar()->setValue(x);
        return;
    }
    uncoverColumn(index);
}

void DataGrid::uncoverColumn(const QModelIndex& index) {
    // Counts how many pixels of the column lie under the frozen area and scrolls back by that
    // much. For example, a frozen width of 140 with the column at x 100 scrolls back 40, so the
    // column starts at x 140.
    const int covered = frozenWidth() - columnViewportPosition(index.column());
    if (covered > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

// ---------------------------------------------------------------- layouts

void DataGrid::restoreLayout(const QString& section, const QString& iniPath) {
    // Reads the column layouts whose keys begin with the grid's object name and a dot, in any
    // case, keyed by the rest of the key. The row layout is read from its own key. Everything
    // waits in pending_ and pendingRows_ until applyPendingLayout finds the columns. An empty path
    // means IniFile::gridPath().
    const IniFile ini(iniPath.isEmpty() ? IniFile::gridPath() : iniPath);
    const QString prefix = objectName() + '.';
    pending_.clear();
    for (const QString& key : ini.keys(section)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive)) continue;
        if (auto l = GridColumnLayout::parse(ini.readString(section, key)))
            pending_[key.mid(prefix.size())] = *l;
    }
    pendingRows_ = GridRowLayout::parse(ini.readString(section, GridLayoutKeys::RowLayout));
    applyPendingLayout();
}

void DataGrid::applyPendingLayout() {
    // Does nothing until the model has columns.
    if (!model() || model()->columnCount() == 0) return;
    // The row layout is applied once: its row height when positive, and its row lines.
    if (pendingRows_) {
        if (pendingRows_->rowHeight > 0) verticalHeader()->setDefaultSectionSize(pendingRows_->rowHeight);
        rowLines_ = pendingRows_->rowLines;
        pendingRows_.reset();
        syncFrozen();
    }
    // Each column layout leaves pending_ as its field is found. A field that appears later, for
    // example through inserted columns, is applied then. kept_ holds the found layouts for
    // saveLayout.
    if (pending_.empty()) return;
    QHeaderView* h = horizontalHeader();
    std::vector<std::pair<int, GridColumnLayout>> found; // column, layout
    for (int c = 0; c < model()->columnCount(); ++c) {
        auto it = pending_.find(fieldName(c));
        if (it == pending_.end()) continue;
        found.emplace_back(c, it->second);
        kept_.insert(it->first, it->second);
        pending_.erase(it);
    }
    for (const auto& [c, l] : found) {
        // The width of a hidden column is set while it shows, so that it
        // comes back with that width.
        setColumnHidden(c, false);
        if (l.width > 0) setColumnWidth(c, l.width);
        setColumnHidden(c, !l.visible);
    }
    // Moves columns in order of their saved positions, lowest first. When the saved positions run
    // from 0 without gaps, later moves go to higher places and leave earlier ones where they were.
    // Positions past the header's end are clamped to its last section.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second.index < b.second.index; });
    for (const auto& [c, l] : found) {
        const int target = std::clamp(l.index, 0, h->count() - 1);
        h->moveSection(h->visualIndex(c), target);
    }
    syncFrozen();
}

// Writes a layout for every column that has a field name. It starts from what was read (kept_), so
// other stored values survive, and sets the current position, visibility, width and sort. Returns
// whether the file was saved, and false without a model.
bool DataGrid::saveLayout(const QString& section, const QString& iniPath) const {
    if (!model()) return false;
    IniFile ini(iniPath.isEmpty() ? IniFile::gridPath() : iniPath);
    const QString gridName = objectName().isEmpty() ? QStringLiteral("DBGridEh1") : objectName();
    const QHeaderView* h = horizontalHeader();
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QString field = fieldName(c);
        if (field.isEmpty()) continue;
        GridColumnLayout l = kept_.value(field);
        l.index = h->visualIndex(c);
        l.visible = !h->isSectionHidden(c);
        // A hidden column's width comes from hiddenWidths_, keyed by logical column. A zero or
        // missing width falls back to the default section size on the next line.
        l.width = l.visible ? h->sectionSize(c) : hiddenWidths_.value(c);
        if (l.width <= 0) l.width = h->defaultSectionSize();
        l.sortMarker = sortMarker(c);
        // sortIndex is 1 for the sorted column and 0 for the others.
        l.sortIndex = l.sortMarker != 0 ? 1 : 0;
        ini.writeString(section, GridLayoutKeys::column(gridName, field), l.toText());
    }
    GridRowLayout rows{verticalHeader()->defaultSectionSize(), rowLines_};
    ini.writeString(section, GridLayoutKeys::RowLayout, rows.toText());
    return ini.save();
}

// ---------------------------------------------------------------- list tools

void DataGrid::setColumnChooserGuard(std::function<bool()> guard) {
    // Sets the single guard shared by all grids; see chooserGuard.
    chooserGuard() = std::move(guard);
}

// Lets the user tick the columns to show, listed in visual order. If the dialog is accepted,
// unticked columns are hidden by their place in that list. Returns false when the guard refuses,
// when there is no model, or when the dialog is cancelled.
bool DataGrid::SeTtitle() {
    if (chooserGuard() && !chooserGuard()()) return false;
    if (!model()) return false;
    // The wait cursor covers building the dialog and is restored before the dialog runs, so the
    // user works with the normal cursor.
    WaitCursor wait;
    TF_SeTtitle dialog(window());
    const QHeaderView* h = horizontalHeader();
    QList<int> order;
    QStringList titles;
    std::vector<bool> visible;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        order << c;
        titles << columnTitle(c);
        visible.push_back(!h->isSectionHidden(c));
    }
    dialog.setColumns(titles, visible);
    wait.restore();
    if (runModal(dialog) != QDialog::Accepted) return false;
    const std::vector<bool> ticks = dialog.ticks();
    for (int i = 0; i < order.size() && i < static_cast<int>(ticks.size()); ++i)
        setColumnHidden(order[i], !ticks[i]);
    syncFrozen();
    return true;
}

void DataGrid::setListTools(Messages* messages, const QString& printTitle,
                            QPageLayout::Orientation orientation) {
    // Setting these messages also adds Export and Print to the context menu and makes them a
    // fallback for messages().
    toolMessages_ = messages;
    printTitle_ = printTitle;
    printOrientation_ = orientation;
}

void DataGrid::setListToolsGuard(std::function<bool()> guard) {
    toolsGuard_ = std::move(guard);
}

void DataGrid::setRowActions(const QList<QAction*>& actions) {
    rowActions_ = actions;
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Builds the menu from the row actions, then the column chooser, enabled by chooserEnabled_,
    // then Export and Print when list tools are set. Only those last two pass through toolsGuard_.
    QMenu menu(this);
    for (QAction* a : rowActions_)
        menu.addAction(a);
    if (!rowActions_.isEmpty()) menu.addSeparator();
    QAction* chooser = menu.addAction(QStringLiteral("设置显示列"));
    chooser->setEnabled(chooserEnabled_);
    QAction* exportAction = nullptr;
    QAction* printAction = nullptr;
    if (toolMessages_) {
        menu.addSeparator();
        exportAction = menu.addAction(QStringLiteral("导出"));
        printAction = menu.addAction(QStringLiteral("打印"));
    }
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen) return;
    if (chosen == chooser) {
        SeTtitle();
        return;
    }
    if (chosen != exportAction && chosen != printAction) return; // a row action ran itself
    if (toolsGuard_ && !toolsGuard_()) return;
    if (chosen == exportAction)
        exportWithDialog(*toolMessages_);
    else
        printPreview(printTitle_, printOrientation_);
}

// Gives visit each row's values in model column order and stops when visit returns false. A row
// source reads its own list and its result is returned; reading the model always returns true.
bool DataGrid::forEachRow(const std::function<bool(const QVariantList& values)>& visit) const {
    if (!model()) return true;
    if (const GridRowSource* source = rowSource()) return source->forEachListRow(visit);
    const int columns = model()->columnCount();
    QVariantList values;
    for (int r = 0; r < model()->rowCount(); ++r) {
        values.clear();
        for (int c = 0; c < columns; ++c)
            values << model()->index(r, c).data(Qt::DisplayRole);
        if (!visit(values)) break;
    }
    return true;
}

QString DataGrid::exportFileName(const QString& chosen) {
    // Adds .xlsx unless the name already ends with it in any case. "list" becomes "list.xlsx", and
    // "LIST.XLSX" stays as it is.
    if (chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

QString DataGrid::startFolder() {
    // Uses the documents folder when it exists and the program's folder otherwise.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return ProgramFolder::path();
}

// Writes the visible columns in visual order to a one-sheet workbook. The titles go in row 0, bold
// and centred, followed by one row per list row. The workbook is always closed. On failure,
// *error, when given, gets the reason and the result is false.
bool DataGrid::exportToFile(const QString& file, QString* error) const {
    const int rowCount = model() ? (rowSource() ? rowSource()->listRowCount() : model()->rowCount()) : 0;
    // Checked before any file is created, so a list that is too long leaves no file behind.
    if (rowCount > kMaxWorkbookRows) {
        if (error)
            *error = QStringLiteral("导出失败：列表有 %1 行，超过工作簿能容纳的 %2 行。")
                         .arg(rowCount)
                         .arg(kMaxWorkbookRows);
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        // workbook_new returns null without saying why, and that is reported as a memory failure.
        if (error) *error = workbookErrorText(file, LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    std::map<int, lxw_format*> numberFormats;
    // One format is created per decimals and then reused. PriceDecimals gives a pattern that shows
    // two to four decimals, 2 gives "0.00" and 0 gives "0".
    auto numberFormat = [&](int decimals) {
        auto it = numberFormats.find(decimals);
        if (it != numberFormats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        const QByteArray pattern = decimals == PriceDecimals ? QByteArray("0.00##")
                                   : decimals > 0            ? ("0." + QByteArray(decimals, '0'))
                                                             : QByteArray("0");
        format_set_num_format(f, pattern.constData());
        numberFormats[decimals] = f;
        return f;
    };
    lxw_error writeError = LXW_NO_ERROR;
    // Keeps only the first error, so the message names the cause and not a later effect of it.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && writeError == LXW_NO_ERROR) writeError = e;
    };

    const QList<int> columns = visibleColumns();
    for (int i = 0; i < columns.size(); ++i) {
        check(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i),
                                     columnTitle(columns[i]).toUtf8().constData(), titleFormat));
        // Takes 7 screen pixels per character unit, with at least 6 units. For example, a column
        // 140 pixels wide becomes 20 units, and one 30 pixels wide gets 6.
        const double chars = std::max(6.0, columnWidth(columns[i]) / 7.0);
        worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars, nullptr);
    }
    lxw_row_t row = 0;
    const bool read = forEachRow([&](const QVariantList& values) {
        ++row;
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const QVariant v = values.value(c);
            const QString text = formatValue(c, v);
            // Blank cells are not written.
            if (text.isEmpty()) continue;
            const auto col = static_cast<lxw_col_t>(i);
            // A number stays a number in the workbook. In a column with
            // decimals it is the value the grid shows (or the one at the
            // decimals the column keeps), so that a formula comparing it
            // with the shown figure holds; the cell's format shows the
            // column's decimals. Elsewhere it is the stored value.
            if (GridDecimal::isNumber(v)) {
                bool shownAsNumber = false;
                // shownAsNumber says whether the shown text is a number at all. d stays the shown
                // value unless one of the branches below replaces it.
                double d = text.toDouble(&shownAsNumber);
                const QString field = fieldName(c);
                const auto decimals = decimals_.constFind(field);
                if (decimals == decimals_.constEnd()) {
                    // A column with no decimals set writes the model's value as a double.
                    d = v.toDouble();
                } else if (const auto kept = keptDecimals_.constFind(field);
                           kept != keptDecimals_.constEnd()) {
                    // A column with kept decimals writes the value at those decimals. For example,
                    // 12.3456 kept at 4 and shown at 2 is written as 12.3456 under the format
                    // "0.00".
                    if (const auto raw = GridDecimal::toTenThousandths(v))
                        d = Currency::fromRaw(*raw).format(*kept).toDouble();
                }
                // Text that is not a number, or a value that is not finite, falls through and is
                // written as text.
                if (shownAsNumber && std::isfinite(d)) {
                    check(worksheet_write_number(ws, row, col, d,
                                                 decimals != decimals_.constEnd() ? numberFormat(*decimals)
                                                                                  : nullptr));
                    continue;
                }
            }
            check(worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr));
        }
        // Returning false stops forEachRow after the first failed write.
        return writeError == LXW_NO_ERROR;
    });
    // errno is cleared so that any value found after workbook_close comes from the close, which
    // gives file errors their cause.
    errno = 0;
    const lxw_error result = workbook_close(wb);
    const int systemError = errno;
    // When reading failed, the file is removed and the read error is reported, whatever the close
    // returned.
    if (!read) {
        QFile::remove(file);
        if (error) *error = QStringLiteral("导出失败：读取列表数据出错。");
        return false;
    }
    if (result != LXW_NO_ERROR || writeError != LXW_NO_ERROR) {
        // The file is removed only when the close itself succeeded but a write had failed.
        if (result == LXW_NO_ERROR) QFile::remove(file);
        if (error)
            *error = workbookErrorText(file, result != LXW_NO_ERROR ? result : writeError, systemError);
        return false;
    }
    return true;
}

void DataGrid::exportWithDialog(Messages& messages) {
    // Nothing happens when there is no model or the model has no rows.
    if (!model() || model()->rowCount() == 0) return;
    QFileDialog dialog(window(), QStringLiteral("导出"), startFolder(),
                       QStringLiteral("Excel 工作簿 (*.xlsx)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.resize(960, 560);
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) return;
    QString error;
    WaitCursor wait;
    // The chosen name gets .xlsx when it lacks it. A failure shows the error under the
    // application's name; success shows a completion message.
    const bool written = exportToFile(exportFileName(chosen), &error);
    wait.restore();
    if (!written) {
        messages.error(QApplication::applicationDisplayName(), error);
        return;
    }
    messages.information(Messages::SystemInfo(), QStringLiteral("导出完成！"));
}

// ---------------------------------------------------------------- printing

void DataGrid::printPreview(const QString& title, QPageLayout::Orientation orientation) {
    // The preview calls paintPages each time it needs its pages. title is captured by reference,
    // which holds because the dialog runs modally inside this call.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &title](QPrinter* p) { paintPages(p, title); });
    dialog.resize(1000, 680); // within a 1366×768 screen less its task bar
    runModal(dialog);
}

namespace {
// Draws a cell's text inside `box`: text too wide is cut short with "…",
// a number too wide is drawn smaller, never cut.
void drawCellText(QPainter& p, const QRect& box, int align, const QString& text, bool number) {
    // Draws text unchanged when it fits. A number that is too wide shrinks by the ratio of box
    // width to text width, less 3 percent: 110 pixels of digits in a 100-pixel box print at about
    // 88 percent of the size. Other text is cut short with an ellipsis.
    if (text.isEmpty() || box.width() <= 0) return;
    const QFontMetricsF fm(p.font(), p.device());
    const double advance = fm.horizontalAdvance(text);
    if (advance <= box.width()) {
        p.drawText(box, align, text);
        return;
    }
    if (number) {
        const QFont saved = p.font();
        QFont smaller = saved;
        smaller.setPointSizeF(saved.pointSizeF() * box.width() / advance * 0.97);
        p.setFont(smaller);
        p.drawText(box, align, text);
        p.setFont(saved);
        return;
    }
    p.drawText(box, align, fm.elidedText(text, Qt::ElideRight, box.width()));
}
} // namespace

// Paints the list for the printer. Each page has a centred title and a page line; the grid in
// between is scaled to the page. Rows go in blocks of perPage, each block printed once per strip
// of columns, with the footer after the last rows.
void DataGrid::paintPages(QPrinter* printer, const QString& title) const {
    QPainter p(printer);
    if (!p.isActive()) return;
    const double dpi = printer->resolution();
    // The printable area in printer pixels, placed at the origin.
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    // A screen pixel is taken as 1/96 inch. At 600 dpi the ratio is 6.25, so a 100-pixel column is
    // 625 printer pixels wide.
    const double screenToPrinter = dpi / 96.0;
    const QString printedAt = QDateTime::currentDateTime().toString(ProgramLocale::DateTimeFormat);

    QFont body = font();
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = body;
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    const int titleH = static_cast<int>(QFontMetrics(titleFont, printer).height() * 2.0);
    const int pageFooterH = static_cast<int>(QFontMetrics(body, printer).height() * 1.8);
    const double rowH = QFontMetrics(body, printer).height() * 1.6;
    const double pad = 4 * screenToPrinter;

    const QList<int> columns = visibleColumns();
    if (columns.isEmpty()) return;
    auto naturalWidth = [&](int c) { return std::max(1.0, columnWidth(c) * screenToPrinter); };
    auto widthOf = [&](const QList<int>& cs) {
        double w = 0;
        for (int c : cs)
            w += naturalWidth(c);
        return w;
    };

    // Fit the columns to the page width; below a readable size, go onto page
    // strips side by side instead, each repeating the frozen columns.
    constexpr double kSmallest = 0.6;
    QList<QList<int>> strips;
    // For example, columns 12000 printer pixels wide on a 4800-pixel page give a scale of 0.4,
    // below 0.6, so strips are used; columns 6000 wide give 0.8 and a single strip.
    double scale = std::min(1.0, page.width() / widthOf(columns));
    if (scale >= kSmallest) {
        strips << columns;
    } else {
        scale = kSmallest;
        // room is the page width in unscaled units at the smallest scale. The frozen columns
        // repeat on every strip unless they take more than half of it.
        const double room = page.width() / scale;
        QList<int> repeated = frozenColumns();
        if (widthOf(repeated) > room / 2) repeated.clear();
        QList<int> strip = repeated;
        for (int c : columns) {
            if (repeated.contains(c)) continue;
            // A new strip starts when the next column would overflow, but only once the strip has
            // a column of its own. A column wider than room still gets a strip.
            if (strip.size() > repeated.size() && widthOf(strip) + naturalWidth(c) > room) {
                strips << strip;
                strip = repeated;
            }
            strip << c;
        }
        strips << strip;
        // A strip that still overflows, such as one very wide column, lowers the scale for every
        // strip, so all pages print at one scale.
        for (const QList<int>& s : strips)
            scale = std::min(scale, page.width() / widthOf(s));
    }

    const GridRowSource* source = rowSource();
    const int rows = model() ? (source ? source->listRowCount() : model()->rowCount()) : 0;
    const bool footer = hasFooter();
    // The footer takes one line after the rows.
    const int lines = rows + (footer ? 1 : 0);
    const double gridHeight = (page.height() - titleH - pageFooterH) / scale;
    // Rows per page in unscaled units, less one line for the titles, and at least 1. For example,
    // 1000 units with rows of 50 give 19.
    const int perPage = std::max(1, static_cast<int>((gridHeight - rowH) / rowH));
    // Blocks round up, so 40 lines at 19 per page give 3. The page total is blocks times strips.
    const int blocks = std::max(1, (lines + perPage - 1) / perPage);
    const int pages = blocks * static_cast<int>(strips.size());
    // The pen width is divided by the scale, so grid lines print the same thickness whatever the
    // scale.
    const QPen gridPen(QColor(120, 120, 120), std::max(1.0, dpi / 300.0) / scale);

    // values empty: the titles; footerLine: the footer.
    auto drawLine = [&](double y, const QList<int>& strip, const QVariantList* values, bool footerLine) {
        // With neither values nor the footer flag the line is the column titles.
        const bool header = !values && !footerLine;
        p.setFont(header || footerLine ? bold : body);
        double x = 0;
        for (int c : strip) {
            const QRectF cell(x, y, naturalWidth(c), rowH);
            if (header) p.fillRect(cell, QColor(232, 236, 242));
            p.setPen(gridPen);
            p.drawRect(cell);
            p.setPen(Qt::black);
            const QVariant v = values ? values->value(c) : QVariant();
            QString text;
            int align = Qt::AlignVCenter | Qt::AlignLeft;
            bool number = false;
            if (header) {
                text = columnTitle(c);
                align = Qt::AlignVCenter | Qt::AlignHCenter;
            } else if (footerLine) {
                text = footerText(c);
                number = footers_.value(fieldName(c)).kind != FooterKind::Text;
                if (number) align = Qt::AlignVCenter | Qt::AlignRight;
            } else {
                text = formatValue(c, v);
                if (isYesNo(v)) {
                    align = Qt::AlignCenter;
                } else if (GridDecimal::isNumber(v)) {
                    number = true;
                    align = Qt::AlignVCenter | Qt::AlignRight;
                }
            }
            const QRect box = cell.adjusted(pad, 0, -pad, 0).toRect();
            if (header) {
                // A title first gets a little smaller, then is cut short.
                const QFont saved = p.font();
                const double advance = QFontMetricsF(saved, p.device()).horizontalAdvance(text);
                if (advance > box.width() && box.width() > 0) {
                    QFont smaller = saved;
                    // A title shrinks by at most a quarter, and drawCellText then cuts it short if
                    // it still does not fit.
                    smaller.setPointSizeF(saved.pointSizeF() * std::max(0.75, box.width() / advance));
                    p.setFont(smaller);
                }
                drawCellText(p, box, align, text, false);
                p.setFont(saved);
            } else {
                drawCellText(p, box, align, text, number);
            }
            x += naturalWidth(c);
        }
    };

    int pageNo = 0;
    // Prints one block of rows, one page per strip. Each page gets the title, the column titles,
    // the rows, the footer when asked and the page line, whose number counts pages across all
    // strips.
    auto paintBlock = [&](const std::vector<QVariantList>& block, bool withFooter) {
        for (const QList<int>& strip : strips) {
            // The printer starts on a page, so a new page comes before every page but the first.
            if (pageNo > 0) printer->newPage();
            ++pageNo;
            p.setFont(titleFont);
            p.drawText(QRect(0, 0, page.width(), titleH), Qt::AlignCenter, title);
            p.save();
            p.translate(0, titleH);
            p.scale(scale, scale);
            double y = 0;
            drawLine(y, strip, nullptr, false);
            y += rowH;
            for (const QVariantList& values : block) {
                drawLine(y, strip, &values, false);
                y += rowH;
            }
            if (withFooter) drawLine(y, strip, nullptr, true);
            p.restore();
            p.setFont(body);
            p.setPen(Qt::black);
            p.drawText(
                QRect(0, page.height() - pageFooterH, page.width(), pageFooterH), Qt::AlignCenter,
                QStringLiteral("第%1页/共%2页     打印时间：%3").arg(pageNo).arg(pages).arg(printedAt));
        }
    };

    std::vector<QVariantList> block;
    int printed = 0;
    forEachRow([&](const QVariantList& values) {
        block.push_back(values);
        ++printed;
        // A block prints as soon as it fills, except a full last block when there is no footer,
        // which the final call prints. With a footer, a full last block prints here and the footer
        // goes on a page of its own, as the page total counts it.
        if (static_cast<int>(block.size()) == perPage && (printed < rows || footer)) {
            paintBlock(block, false);
            block.clear();
        }
        // Stops reading at rows, the count the page total was based on.
        return printed < rows;
    });
    // Prints what is left together with the footer. With no rows and no footer it still prints one
    // page of titles.
    if (!block.empty() || footer || pageNo == 0) paintBlock(block, footer);
}
