#pragma once

#include "refusal.h"

#include <QString>
#include <QStyle>
#include <initializer_list>
#include <utility>

class DataGrid;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

// Small pieces the list, editor and picker screens of the master records
// share (suppliers, employees, warehouses, settlement methods).
namespace RecordScreens {

// A flat tool-bar button with its caption beside its icon.
QToolButton* toolButton(const QString& text, const char* name, QStyle::StandardPixmap icon, QWidget* parent);

// A context-menu entry with its control name.
QAction* menuItem(QMenu* menu, const QString& text, const char* name);

// Design widths of a grid's columns, by field.
void setColumnWidths(DataGrid* grid, std::initializer_list<std::pair<const char*, int>> widths);

// The logic names the column a refusal concerns ("Provide_id"); a screen
// focuses its control ("AdvEdit1"). Columns not in the list keep their name.
Check onControls(Check refusal, std::initializer_list<std::pair<const char*, const char*>> controlOfColumn);

} // namespace RecordScreens
