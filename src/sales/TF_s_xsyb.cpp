/*
 * Builds the monthly report: the daily form with Span::Month, whose SpeedButton1 menu is replaced
 * by one action per month preset. Choosing an action calls applyMonthPreset, which looks the
 * preset up again by caption, sets both date pickers and runs the query.
 */
#include "TF_s_xsyb.h"

#include <QDateEdit>
#include <QMenu>
#include <QToolButton>

TF_s_xsyb::TF_s_xsyb(TDM& dm, Messages& messages, QWidget* parent)
    : TF_s_xsrb(dm, messages, SalesReports::Span::Month, QStringLiteral("F_s_xsyb"),
                QStringLiteral("销售月报"), parent) {
    auto* presets = new QMenu(SpeedButton1);
    for (const SalesReports::MonthPreset& p : SalesReports::monthPresets(QDate::currentDate())) {
        const QString caption = p.caption;
        // Only the caption is captured; the presets are recomputed with the date of the click, so
        // a form left open into a new month gets that month's dates.
        presets->addAction(caption, this,
                           [this, caption] { applyMonthPreset(caption, QDate::currentDate()); });
    }
    QMenu* old = SpeedButton1->menu();
    SpeedButton1->setMenu(presets);
    // setMenu leaves the previous menu alive, so it is deleted here; deleting a null pointer does
    // nothing.
    delete old;
}

void TF_s_xsyb::applyMonthPreset(const QString& caption, const QDate& today) {
    for (const SalesReports::MonthPreset& p : SalesReports::monthPresets(today)) {
        // A caption matching no preset leaves the dates untouched and runs nothing.
        if (p.caption != caption) continue;
        DateTimePicker1->setDate(p.first);
        DateTimePicker2->setDate(p.last);
        query();
        return;
    }
}
