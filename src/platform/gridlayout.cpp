/*
 * Turns a grid's column and row layouts into comma-separated integer text and back, and builds the
 * key a column's layout is stored under. Both parse() methods go through integers(), so text with
 * the wrong number of fields, or any field that is not an integer, gives nullopt rather than a
 * partial layout.
 */
#include "gridlayout.h"

#include <QStringList>
#include <vector>

namespace {
std::optional<std::vector<int>> integers(const QString& text, int count) {
    const QStringList parts = text.split(',');
    // A trailing comma adds an empty extra part, so the count check fails.
    if (parts.size() != count) return std::nullopt;
    std::vector<int> out;
    for (const QString& p : parts) {
        bool ok = false;
        // Blanks around a number are allowed, so " 1" reads as 1.
        const int v = p.trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
        out.push_back(v);
    }
    return out;
}
} // namespace

QString GridColumnLayout::toText() const {
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(index)
        .arg(width)
        .arg(sortMarker)
        .arg(visible ? 1 : 0)
        .arg(sortIndex)
        .arg(dropDownRows)
        .arg(dropDownWidth);
}

std::optional<GridColumnLayout> GridColumnLayout::parse(const QString& text) {
    auto v = integers(text, 7);
    if (!v) return std::nullopt;
    GridColumnLayout l;
    l.index = (*v)[0];
    l.width = (*v)[1];
    l.sortMarker = (*v)[2];
    // Any non-zero number reads as visible.
    l.visible = (*v)[3] != 0;
    l.sortIndex = (*v)[4];
    l.dropDownRows = (*v)[5];
    l.dropDownWidth = (*v)[6];
    return l;
}

QString GridRowLayout::toText() const {
    return QStringLiteral("%1,%2").arg(rowHeight).arg(rowLines);
}

std::optional<GridRowLayout> GridRowLayout::parse(const QString& text) {
    auto v = integers(text, 2);
    if (!v) return std::nullopt;
    return GridRowLayout{(*v)[0], (*v)[1]};
}

QString GridLayoutKeys::column(const QString& gridName, const QString& fieldName) {
    return QStringLiteral("%1.%2").arg(gridName, fieldName);
}
