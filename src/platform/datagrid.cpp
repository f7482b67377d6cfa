#include "datagrid.h"
#include "waitcursor.h"

#include "TF_SeTtitle.h"
#include "currency.h"
#include "griddecimal.h"
#include "inifile.h"
#include "messages.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <algorithm>
#include <xlsxwriter.h>

namespace {
std::function<bool()>& chooserGuard() {
    static std::function<bool()> guard;
    return guard;
}

// The SQL field name of a column, looking through proxy models.
QString recordFieldName(const QAbstractItemModel* model, int column) {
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

} // namespace

// Shows the grid's formatting (fixed decimals, numbers right-aligned).
class DataGridDelegate : public QStyledItemDelegate {
public:
    explicit DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant v = index.data(Qt::DisplayRole);
        option->text = grid_->formatValue(index.column(), v);
        if (GridDecimal::isNumber(v) && !index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    DataGrid* grid_;
};

// The footer row, painted under the columns in the viewport's bottom margin.
class DataGridFooter : public QWidget {
public:
    explicit DataGridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button).lighter(104));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        const QHeaderView* header = grid_->horizontalHeader();
        const int offset = grid_->viewport()->geometry().left() - geometry().left();
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column)) continue;
            const QString text = grid_->footerText(column);
            const int x = header->sectionViewportPosition(column) + offset;
            const int w = header->sectionSize(column);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(x + w - 1, 1, x + w - 1, height());
            if (text.isEmpty()) continue;
            const bool sum =
                grid_->footers_.value(grid_->fieldName(column)).kind != DataGrid::FooterKind::Text;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(QRect(x + 4, 0, w - 8, height()),
                       Qt::AlignVCenter | (sum ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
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
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // Hiding a column sizes it to 0 first; the layout file needs the width
    // it will come back with.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int oldSize, int newSize) {
                if (newSize == 0 && oldSize > 0) hiddenWidths_.insert(column, oldSize);
            });
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model) {
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    QTableView::setModel(model);
    watched_ = model;
    if (model) {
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
        connect(model, &QAbstractItemModel::destroyed, this, [this] { watched_ = nullptr; });
    }
    applyPendingLayout();
    refreshFooter();
}

void DataGrid::setFieldNames(const QStringList& fields) {
    fieldNames_ = fields;
    applyPendingLayout();
    refreshFooter();
}

QString DataGrid::fieldName(int column) const {
    if (column >= 0 && column < fieldNames_.size() && !fieldNames_[column].isEmpty())
        return fieldNames_[column];
    if (!model()) return {};
    QString f = recordFieldName(model(), column);
    if (f.isEmpty()) f = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return f;
}

int DataGrid::columnOfField(const QString& field) const {
    if (!model()) return -1;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (fieldName(c) == field) return c;
    return -1;
}

QString DataGrid::columnTitle(int column) const {
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

void DataGrid::setColumnDecimals(const QString& field, int decimals) {
    decimals_.insert(field, std::clamp(decimals, 0, 4));
    viewport()->update();
    refreshFooter();
}

QString DataGrid::formatValue(int column, const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return {};
    const auto d = decimals_.constFind(fieldName(column));
    if (d != decimals_.constEnd() &&
        (GridDecimal::isNumber(value) || !value.toString().trimmed().isEmpty())) {
        if (auto raw = GridDecimal::toTenThousandths(value)) return Currency::fromRaw(*raw).format(*d);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return GridDecimal::shortest(value.toDouble());
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("√") : QString();
    return value.toString();
}

QString DataGrid::displayText(int row, int column) const {
    if (!model()) return {};
    return formatValue(column, model()->index(row, column).data(Qt::DisplayRole));
}

void DataGrid::setFooter(const QString& field, FooterKind kind, const QString& text, int decimals) {
    if (kind == FooterKind::None)
        footers_.remove(field);
    else
        footers_.insert(field, Footer{kind, text, std::clamp(decimals, 0, 4)});
    refreshFooter();
}

bool DataGrid::hasFooter() const {
    return !footers_.isEmpty();
}

QString DataGrid::footerText(int column) const {
    const auto it = footers_.constFind(fieldName(column));
    if (it == footers_.constEnd() || !model()) return {};
    switch (it->kind) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return it->text;
    case FooterKind::Count:
        return it->text + QString::number(model()->rowCount());
    case FooterKind::Sum: {
        std::int64_t total = 0;
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (auto v = GridDecimal::toTenThousandths(model()->index(r, column).data(Qt::DisplayRole)))
                total += *v;
        }
        return it->text + Currency::fromRaw(total).format(it->decimals);
    }
    }
    return {};
}

void DataGrid::refreshFooter() {
    const bool show = hasFooter();
    if (footer_->isVisible() != show || (show && footer_->isHidden())) {
        footer_->setVisible(show);
        updateGeometries();
    }
    footer_->update();
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    const int h = hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != h) setViewportMargins(m.left(), m.top(), m.right(), h);
    if (h > 0) {
        const QRect vg = viewport()->geometry();
        footer_->setGeometry(frameWidth(), vg.bottom() + 1, vg.right() + 1 - frameWidth(), h);
        footer_->raise();
    }
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) footer_->update();
}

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

int DataGrid::sortMarker(int column) const {
    const QHeaderView* h = horizontalHeader();
    if (!h->isSortIndicatorShown() || h->sortIndicatorSection() != column) return 0;
    return h->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
}

void DataGrid::restoreLayout(const QString& section, const QString& iniPath) {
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
    if (!model() || model()->columnCount() == 0) return;
    if (pendingRows_) {
        if (pendingRows_->rowHeight > 0) verticalHeader()->setDefaultSectionSize(pendingRows_->rowHeight);
        rowLines_ = pendingRows_->rowLines;
        pendingRows_.reset();
    }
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
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second.index < b.second.index; });
    for (const auto& [c, l] : found) {
        const int target = std::clamp(l.index, 0, h->count() - 1);
        h->moveSection(h->visualIndex(c), target);
    }
}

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
        l.width = l.visible ? h->sectionSize(c) : hiddenWidths_.value(c);
        if (l.width <= 0) l.width = h->defaultSectionSize();
        l.sortMarker = sortMarker(c);
        l.sortIndex = l.sortMarker != 0 ? 1 : 0;
        ini.writeString(section, GridLayoutKeys::column(gridName, field), l.toText());
    }
    GridRowLayout rows{verticalHeader()->defaultSectionSize(), rowLines_};
    ini.writeString(section, GridLayoutKeys::RowLayout, rows.toText());
    return ini.save();
}

void DataGrid::setColumnChooserGuard(std::function<bool()> guard) {
    chooserGuard() = std::move(guard);
}

bool DataGrid::SeTtitle() {
    if (chooserGuard() && !chooserGuard()()) return false;
    if (!model()) return false;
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
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::vector<bool> ticks = dialog.ticks();
    for (int i = 0; i < order.size() && i < static_cast<int>(ticks.size()); ++i)
        setColumnHidden(order[i], !ticks[i]);
    return true;
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* chooser = menu.addAction(QStringLiteral("设置显示列"));
    if (menu.exec(event->globalPos()) == chooser) SeTtitle();
}

QString DataGrid::exportFileName(const QString& chosen) {
    if (chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

bool DataGrid::exportToFile(const QString& file, QString* error) const {
    const QByteArray path = file.toUtf8();
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("无法创建文件：") + file;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    std::map<int, lxw_format*> numberFormats;
    auto numberFormat = [&](int decimals) {
        auto it = numberFormats.find(decimals);
        if (it != numberFormats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        const QByteArray pattern = decimals > 0 ? ("0." + QByteArray(decimals, '0')) : QByteArray("0");
        format_set_num_format(f, pattern.constData());
        numberFormats[decimals] = f;
        return f;
    };

    const QList<int> columns = visibleColumns();
    for (int i = 0; i < columns.size(); ++i) {
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i), columnTitle(columns[i]).toUtf8().constData(),
                               titleFormat);
        const double chars = std::max(6.0, columnWidth(columns[i]) / 7.0);
        worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars, nullptr);
    }
    const int rows = model() ? model()->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const QVariant v = model()->index(r, c).data(Qt::DisplayRole);
            const QString text = formatValue(c, v);
            if (text.isEmpty()) continue;
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(i);
            // A number stays a number in the workbook, shown with the grid's decimals.
            if (GridDecimal::isNumber(v)) {
                bool ok = false;
                const double d = text.toDouble(&ok);
                if (ok) {
                    const int dot = text.indexOf('.');
                    const int decimals = dot < 0 ? 0 : static_cast<int>(text.size() - dot - 1);
                    worksheet_write_number(
                        ws, row, col, d, decimals_.contains(fieldName(c)) ? numberFormat(decimals) : nullptr);
                    continue;
                }
            }
            worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
        }
    }
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        if (error) *error = QStringLiteral("%1：%2").arg(file, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

void DataGrid::exportWithDialog(Messages& messages) {
    if (!model() || model()->rowCount() == 0) return;
    const QString chosen = QFileDialog::getSaveFileName(window(), QStringLiteral("导出"), QString(),
                                                        QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    QString error;
    if (!exportToFile(exportFileName(chosen), &error)) {
        messages.error(QApplication::applicationDisplayName(), error);
        return;
    }
    messages.information(QStringLiteral("系统信息"), QStringLiteral("导出完成！"));
}

void DataGrid::printPreview(const QString& title, QPageLayout::Orientation orientation) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this, &title](QPrinter* p) { paintPages(p, title); });
    dialog.resize(1000, 720);
    dialog.exec();
}

void DataGrid::paintPages(QPrinter* printer, const QString& title) const {
    QPainter p(printer);
    if (!p.isActive()) return;
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const double dpi = printer->resolution();
    const double screenToPrinter = dpi / 96.0;

    QFont body = font();
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = body;
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    p.setFont(body);
    const int rowH = static_cast<int>(QFontMetrics(body, printer).height() * 1.6);
    const int titleH = static_cast<int>(QFontMetrics(titleFont, printer).height() * 2.0);
    const int pageNoH = rowH;

    const QList<int> columns = visibleColumns();
    if (columns.isEmpty()) return;
    double total = 0;
    for (int c : columns)
        total += columnWidth(c) * screenToPrinter;
    const double scale = total > page.width() ? page.width() / total : 1.0;
    std::vector<int> widths;
    for (int c : columns)
        widths.push_back(static_cast<int>(columnWidth(c) * screenToPrinter * scale));

    const int rows = model() ? model()->rowCount() : 0;
    const bool footer = hasFooter();
    const int lines = rows + (footer ? 1 : 0);
    const int perPage = std::max(1, (page.height() - titleH - rowH - pageNoH) / rowH);
    const int pages = std::max(1, (lines + perPage - 1) / perPage);
    const QPen gridPen(QColor(120, 120, 120), std::max(1.0, dpi / 300.0));

    // row >= 0: a data row; -1 the titles; -2 the footer.
    auto drawRow = [&](int y, int row) {
        const bool header = row == -1;
        const bool isFooter = row == -2;
        int x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const QRect cell(x, y, widths[i], rowH);
            if (header) p.fillRect(cell, QColor(232, 236, 242));
            p.setPen(gridPen);
            p.drawRect(cell);
            p.setPen(Qt::black);
            const int c = columns[i];
            const QString t = header ? columnTitle(c) : isFooter ? footerText(c) : displayText(row, c);
            const QVariant v = row >= 0 ? model()->index(row, c).data() : QVariant();
            int align = Qt::AlignVCenter | (header ? Qt::AlignHCenter : Qt::AlignLeft);
            if (GridDecimal::isNumber(v) || isFooter) align = Qt::AlignVCenter | Qt::AlignRight;
            p.drawText(cell.adjusted(static_cast<int>(4 * screenToPrinter), 0,
                                     static_cast<int>(-4 * screenToPrinter), 0),
                       align, t);
            x += widths[i];
        }
    };

    int line = 0;
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        if (pageNo > 1) printer->newPage();
        p.setFont(titleFont);
        p.drawText(QRect(0, 0, page.width(), titleH), Qt::AlignCenter, title);
        p.setFont(bold);
        int y = titleH;
        drawRow(y, -1);
        y += rowH;
        p.setFont(body);
        for (int n = 0; n < perPage && line < lines; ++n, ++line, y += rowH) {
            if (line < rows) {
                drawRow(y, line);
            } else {
                p.setFont(bold);
                drawRow(y, -2);
                p.setFont(body);
            }
        }
        p.drawText(QRect(0, page.height() - pageNoH, page.width(), pageNoH), Qt::AlignCenter,
                   QStringLiteral("第 %1 页 / 共 %2 页").arg(pageNo).arg(pages));
    }
}
