#include "recordscreens.h"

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
