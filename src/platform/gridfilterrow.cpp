/*
 * Lays one QLineEdit per model column of a DataGrid over the grid's cells and reports typing
 * through filterEdited, with the column. Header resizes, moves and geometry changes, and
 * horizontal scrolling, all call relayout(); a change in section count calls rebuild(), which
 * recreates the edits only when the model's column count differs. Edits sit on two strips: a
 * frozen one at the viewport's left and a scrolling one beside it. relayout() moves each edit to
 * the strip its column belongs to.
 */
#include "gridfilterrow.h"

#include "datagrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

GridFilterRow::GridFilterRow(DataGrid* grid, QWidget* parent)
    : QWidget(parent), grid_(grid), strip_(new QWidget(this)), frozenStrip_(new QWidget(this)) {
    setFixedHeight(24);
    QHeaderView* header = grid_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::relayout);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::relayout);
    connect(header, &QHeaderView::sectionCountChanged, this, &GridFilterRow::rebuild);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::relayout);
    rebuild();
}

QLineEdit* GridFilterRow::edit(int column) const {
    return column >= 0 && column < edits_.size() ? edits_[column] : nullptr;
}

QString GridFilterRow::text(int column) const {
    const QLineEdit* e = edit(column);
    return e ? e->text() : QString();
}

void GridFilterRow::clear() {
    for (QLineEdit* e : edits_) {
        // The blocker keeps textChanged, and so filterEdited, silent while each edit empties.
        const QSignalBlocker block(e);
        e->clear();
    }
}

void GridFilterRow::rebuild() {
    const int columns = grid_->model() ? grid_->model()->columnCount() : 0;
    // When the column count is unchanged, the existing edits and their typed text are kept and
    // only placed again.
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
                [this, c](const QString& text) { Q_EMIT filterEdited(c, text); });
        edits_ << e;
    }
    relayout();
}

void GridFilterRow::relayout() {
    const QRect viewport = grid_->viewport()->geometry();
    const int frozenWidth = grid_->frozenWidth();
    // The viewport's width is clipped to what this row shows beyond the viewport's left edge,
    // never negative. For example, a viewport at x 20 and 500 wide, in a row 400 wide, gives 380.
    const int room = std::max(0, std::min(viewport.width(), width() - viewport.left()));
    // The strips lie exactly over the grid's cells, so edits scroll with them;
    // the frozen columns' strip stays at the left.
    frozenStrip_->setGeometry(viewport.left(), 0, std::min(frozenWidth, room), height());
    strip_->setGeometry(viewport.left() + frozenWidth, 0, std::max(0, room - frozenWidth), height());
    const QList<int> frozen = grid_->frozenColumns();
    const QHeaderView* header = grid_->horizontalHeader();
    for (int c = 0; c < edits_.size(); ++c) {
        QLineEdit* e = edits_[c];
        if (c >= header->count() || header->isSectionHidden(c)) {
            e->hide();
            continue;
        }
        const bool isFrozen = frozen.contains(c);
        QWidget* strip = isFrozen ? frozenStrip_ : strip_;
        if (e->parentWidget() != strip) e->setParent(strip);
        // A scrolling column's x is moved left by frozenWidth because its strip starts frozenWidth
        // to the right of the frozen strip.
        const int x = grid_->columnDrawPosition(c) - (isFrozen ? 0 : frozenWidth);
        e->setGeometry(x, 0, header->sectionSize(c), height());
        e->show();
    }
}

void GridFilterRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}
