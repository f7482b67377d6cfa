#include "refusal.h"

#include "messages.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {
// Brings forward every tab or stacked page between `w` and `form`, outermost
// first, so that the control can take the focus.
void revealIn(QWidget* form, QWidget* w) {
    std::vector<std::pair<QWidget*, QWidget*>> pages; // (container, page)
    for (QWidget* child = w; child && child != form; child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) pages.emplace_back(stack, child);
    }
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        auto* stack = static_cast<QStackedWidget*>(it->first);
        // A tab widget's pages sit in a stack of its own: turn the tab.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(it->second);
        else
            stack->setCurrentWidget(it->second);
    }
}
} // namespace

bool showRefusal(Messages& messages, QWidget* form, const Check& refusal) {
    if (!refusal) return false;
    messages.information(Messages::SystemInfo(), refusal->text);
    if (!form || refusal->field.isEmpty()) return true;
    QWidget* w = form->objectName() == refusal->field ? form : form->findChild<QWidget*>(refusal->field);
    if (!w) return true;
    revealIn(form, w);
    w->setFocus(Qt::OtherFocusReason);
    return true;
}
