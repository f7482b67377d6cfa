#pragma once

#include "period.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

// Pieces the money screens share: the date range with its presets, the
// grids' own popup menus, and the fill of a name box.
namespace MoneyScreens {

// "查询日期：" from "至" to (both today) and the presets button "更多查询"
// ("今天", "昨天", "本周", "本月", "本年", "所有" from 2000-01-01), added to
// `row`. A preset sets the range and calls `chosen`.
struct RangeBar {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QToolButton* presets = nullptr;

    Period::Range range() const;
};
RangeBar addRangeBar(QHBoxLayout* row, QWidget* parent, const std::function<void()>& chosen);

// Shows `menu` instead of the grid's own popup.
void setPopup(DataGrid* grid, QMenu* menu);

// The box's items become `names`; the text it showed is chosen again when it
// is still there, else `fallback` (an index, -1 for none).
void refill(QComboBox* box, const QStringList& names, int fallback = -1);
// Chooses `text` when it is one of the box's items, else nothing.
void choose(QComboBox* box, const QString& text);

} // namespace MoneyScreens
