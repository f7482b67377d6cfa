#include "moneyscreens.h"

#include "datagrid.h"
#include "formkit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace MoneyScreens {

namespace {

class PopupFilter : public QObject {
public:
    PopupFilter(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
        menu_->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QMenu* menu_;
};

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* e = FormKit::named<QDateEdit>(name, parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setDate(QDate::currentDate());
    return e;
}

} // namespace

Period::Range RangeBar::range() const {
    return Period::days(from->date(), to->date());
}

RangeBar addRangeBar(QHBoxLayout* row, QWidget* parent, const std::function<void()>& chosen) {
    RangeBar bar;
    bar.from = dateEdit("DateTimePicker1", parent);
    bar.to = dateEdit("DateTimePicker2", parent);
    bar.presets = FormKit::named<QToolButton>("SpeedButton5", parent);
    bar.presets->setText(QStringLiteral("更多查询"));
    bar.presets->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(bar.presets);
    QDateEdit* from = bar.from;
    QDateEdit* to = bar.to;
    auto preset = [menu, from, to, chosen](const QString& text,
                                           std::function<std::pair<QDate, QDate>(QDate)> span) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [from, to, chosen, span] {
            const auto [first, last] = span(QDate::currentDate());
            from->setDate(first);
            to->setDate(last);
            if (chosen) chosen();
        });
    };
    preset(QStringLiteral("今天"), [](QDate d) { return std::pair{d, d}; });
    preset(QStringLiteral("昨天"), [](QDate d) { return std::pair{d.addDays(-1), d.addDays(-1)}; });
    preset(QStringLiteral("本周"), [](QDate d) { return std::pair{d.addDays(1 - d.dayOfWeek()), d}; });
    preset(QStringLiteral("本月"), [](QDate d) { return std::pair{QDate(d.year(), d.month(), 1), d}; });
    preset(QStringLiteral("本年"), [](QDate d) { return std::pair{QDate(d.year(), 1, 1), d}; });
    preset(QStringLiteral("所有"), [](QDate d) { return std::pair{QDate(2000, 1, 1), d}; });
    bar.presets->setMenu(menu);

    row->addWidget(FormKit::fieldLabel(QStringLiteral("查询日期："), parent));
    row->addWidget(bar.from);
    row->addWidget(FormKit::fieldLabel(QStringLiteral("至"), parent));
    row->addWidget(bar.to);
    row->addWidget(bar.presets);
    return bar;
}

void setPopup(DataGrid* grid, QMenu* menu) {
    grid->viewport()->installEventFilter(new PopupFilter(menu, grid));
}

void refill(QComboBox* box, const QStringList& names, int fallback) {
    const QString was = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    const int at = box->findText(was);
    box->setCurrentIndex(at >= 0 ? at : fallback);
}

void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

} // namespace MoneyScreens
