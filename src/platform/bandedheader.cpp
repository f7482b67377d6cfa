/*
 * Draws a horizontal header whose titles may carry a group before a '|'. Such a section is sized
 * one text row taller, shows its own title in the lower half and paints its share of a band named
 * after the group in the upper half. bandSpan finds the visual run of shown neighbours in the same
 * group; each section paints the whole band, clipped to itself, so that neighbouring shares join.
 * Vertical headers and titles without a group use the plain QHeaderView drawing.
 */
#include "bandedheader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {
constexpr QChar kSeparator = QLatin1Char('|');
}

BandedHeader::BandedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

QString BandedHeader::groupOf(const QString& title) {
    const qsizetype cut = title.indexOf(kSeparator);
    // Only the first '|' splits: "a|b|c" gives group "a" and title "b|c", and a leading '|' gives
    // an empty group, which counts as none.
    return cut < 0 ? QString() : title.left(cut);
}

QString BandedHeader::titleOf(const QString& title) {
    const qsizetype cut = title.indexOf(kSeparator);
    return cut < 0 ? title : title.mid(cut + 1);
}

QString BandedHeader::groupOfSection(int logicalIndex) const {
    if (!model()) return {};
    return groupOf(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString());
}

bool BandedHeader::hasBands() const {
    if (!model()) return false;
    for (int i = 0; i < count(); ++i)
        if (!groupOfSection(i).isEmpty()) return true;
    return false;
}

std::pair<int, int> BandedHeader::bandSpan(int column) const {
    const QString group = groupOfSection(column);
    const int visual = visualIndex(column);
    // A column without a group, or one the header cannot place in visual order, has no band.
    if (group.isEmpty() || visual < 0) return {-1, -1};
    // Hidden columns are passed over: the band joins the shown ones.
    const auto sameGroup = [&](int v) { return groupOfSection(logicalIndex(v)) == group; };
    // Walks outward in visual order: with A|x, A|y (hidden), A|z, B|w at visual 0 to 3, a start at
    // z skips y, reaches x and stops at w, giving {0, 2}.
    int first = visual;
    for (int v = visual - 1; v >= 0; --v) {
        if (isSectionHidden(logicalIndex(v))) continue;
        if (!sameGroup(v)) break;
        first = v;
    }
    int last = visual;
    for (int v = visual + 1; v < count(); ++v) {
        if (isSectionHidden(logicalIndex(v))) continue;
        if (!sameGroup(v)) break;
        last = v;
    }
    return {first, last};
}

QSize BandedHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (orientation() != Qt::Horizontal || !model()) return size;
    const QString full = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (groupOf(full).isEmpty()) return size;
    // The title alone is as wide as the column needs; the band adds a row.
    const QFontMetrics fm = fontMetrics();
    // The base width was measured with the full "group|title" text, so that text's advance is
    // swapped for the title's. The height gains one font line plus the header margin on both sides
    // for the band row.
    size.setWidth(size.width() - fm.horizontalAdvance(full) + fm.horizontalAdvance(titleOf(full)));
    size.setHeight(size.height() + fm.height() +
                   2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this));
    return size;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (orientation() != Qt::Horizontal || !model() || !rect.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QString full = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QString group = groupOf(full);
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The upper half holds the band and the rest holds the title, which gets the extra pixel of an
    // odd height.
    const int bandHeight = rect.height() / 2;

    // The title, with the sort marker, in the lower half.
    QStyleOptionHeader title;
    initStyleOptionForIndex(&title, logicalIndex);
    title.rect = QRect(rect.left(), rect.top() + bandHeight, rect.width(), rect.height() - bandHeight);
    title.text = titleOf(full);
    style()->drawControl(QStyle::CE_Header, &title, painter, this);

    // This column's share of the band: the band is drawn over the whole
    // group and cut to the column, so the shares join into one.
    const auto [first, last] = bandSpan(logicalIndex);
    const int here = sectionViewportPosition(logicalIndex);
    // Viewport positions are shifted by `here` into this section's painting coordinates, so left
    // and right may lie outside rect when the group spans other columns.
    const int left = rect.left() + sectionViewportPosition(this->logicalIndex(first)) - here;
    const int lastLogical = this->logicalIndex(last);
    const int right = rect.left() + sectionViewportPosition(lastLogical) + sectionSize(lastLogical) - here;
    const QRect band(left, rect.top(), right - left, bandHeight);
    painter->save();
    // The painter may come with a clip of its own from the title's drawing.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), bandHeight), Qt::ReplaceClip);
    QStyleOptionHeader bandOption;
    initStyleOption(&bandOption);
    bandOption.rect = band;
    bandOption.section = logicalIndex;
    // The band is drawn raised as a middle section, without the column's own sort or selection
    // state.
    bandOption.state = QStyle::State_Raised | QStyle::State_Horizontal;
    if (isEnabled()) bandOption.state |= QStyle::State_Enabled;
    bandOption.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &bandOption, painter, this);
    // The name stays in sight while the group scrolls partly out.
    const QRect shown = band.intersected(QRect(0, rect.top(), viewport()->width(), bandHeight));
    // When the band does not meet the viewport's width at all, the label is placed over the whole
    // band.
    bandOption.rect = shown.isEmpty() ? band : shown;
    bandOption.text = group;
    bandOption.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_HeaderLabel, &bandOption, painter, this);
    painter->restore();
}
