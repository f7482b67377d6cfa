/*
 * Builds tool-bar buttons and menu entries that carry object names, so they can be found by name.
 * Also applies column widths by field name and moves a refusal from a logic column to the control
 * that edits it.
 */
#include "recordscreens.h"

#include "datagrid.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace RecordScreens {

QToolButton* toolButton(const QString& text, const char* name, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Fields the grid does not show are skipped without error, so one list of widths can serve grids
// that have fewer columns.
void setColumnWidths(DataGrid* grid, std::initializer_list<std::pair<const char*, int>> widths) {
    for (const auto& [field, width] : widths)
        if (const int column = grid->columnOfField(QString::fromLatin1(field)); column >= 0)
            grid->setColumnWidth(column, width);
}

Check onControls(Check refusal, std::initializer_list<std::pair<const char*, const char*>> controlOfColumn) {
    if (!refusal) return refusal;
    for (const auto& [column, control] : controlOfColumn)
        if (refusal->field == QLatin1String(column)) {
            refusal->field = QString::fromLatin1(control);
            break;
        }
    return refusal;
}

} // namespace RecordScreens
