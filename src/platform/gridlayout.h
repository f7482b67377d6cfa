#pragma once

#include <QString>
#include <optional>

// The layout of one grid column as "Grid.ini" keeps it: the key is the grid's
// name, a full stop and the column's field name; the value seven integers
// separated by commas.
struct GridColumnLayout {
    int index = 0;      // position among the grid's columns
    int width = 64;     // pixels
    int sortMarker = 0; // 0 none, 1 ascending, 2 descending
    bool visible = true;
    int sortIndex = 0;    // 1 for the sorted column, else 0
    int dropDownRows = 7; // kept for the file's sake; our grids have no drop-downs
    int dropDownWidth = 0;

    QString toText() const;
    // nullopt when the text is not seven integers.
    static std::optional<GridColumnLayout> parse(const QString& text);
    friend bool operator==(const GridColumnLayout&, const GridColumnLayout&) = default;
};

// The row layout a grid writes under the key "(Default)": row height and
// lines of text per row.
struct GridRowLayout {
    int rowHeight = 0;
    int rowLines = 1;

    QString toText() const;
    static std::optional<GridRowLayout> parse(const QString& text);
    friend bool operator==(const GridRowLayout&, const GridRowLayout&) = default;
};

namespace GridLayoutKeys {
// "%s.%s" of grid name and field name.
QString column(const QString& gridName, const QString& fieldName);
inline const QString RowLayout = QStringLiteral("(Default)");
} // namespace GridLayoutKeys
