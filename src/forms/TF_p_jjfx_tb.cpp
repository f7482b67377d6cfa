/*
 * Builds a fixed-size modal chart window, centred on the primary screen, that draws one line of
 * labelled points. The points are kept in labels_ and values_, and the whole line is redrawn from
 * them on each change. follow() hooks the window to ChangeHub so a committed change refreshes the
 * points through the caller's callback. showChart ties these steps together in order: title,
 * points, optional follow, then runModal.
 */
#include "TF_p_jjfx_tb.h"

#include "changes.h"
#include "modal.h"
#include "querychart.h"

#include <QChart>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

TF_p_jjfx_tb::TF_p_jjfx_tb(const std::array<unsigned, 9>& colours, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_p_jjfx_tb"));
    setWindowTitle(QStringLiteral("价格走势图"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Chart3 = new QueryChart(this);
    Chart3->setObjectName(QStringLiteral("Chart3"));
    Chart3->setColours(colours);
    Chart3->chart()->setBackgroundBrush(Qt::white);
    Chart3->setTitle(QStringLiteral("供货商汇总图表"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart3);
    resize(820, 520);
    // Locks the window at the 820×520 just set, so the operator cannot resize it.
    setFixedSize(size());
    // Without a primary screen the window is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TF_p_jjfx_tb::setTitle(const QString& title) {
    Chart3->setTitle(title);
}

QString TF_p_jjfx_tb::title() const {
    return Chart3->chart()->title();
}

void TF_p_jjfx_tb::addPoint(double value, const QString& label) {
    labels_ << label;
    values_ << value;
    // Each added point redraws the whole line, so n added points mean n redraws.
    Chart3->setLine(labels_, values_, QueryChart::PointColours::EachPoint);
}

void TF_p_jjfx_tb::follow(std::function<Points()> points) {
    // `this` is the connection's context, so the connection ends when the window is destroyed.
    connect(&ChangeHub::instance(), &ChangeHub::changed, this,
            [this, points = std::move(points)](Changes what) {
                if (!(what & (Change::Stock | Change::Documents | Change::PartnerBalances))) return;
                Points now;
                try {
                    now = points();
                } catch (const std::exception& e) {
                    qWarning("the chart's points could not be read again: %s", e.what());
                    return;
                }
                // Nothing readable leaves the current points and drawing untouched.
                if (!now) return;
                labels_ = now->first;
                values_ = now->second;
                Chart3->setLine(labels_, values_, QueryChart::PointColours::EachPoint);
            });
}

void TF_p_jjfx_tb::showChart(QWidget* parent, const std::array<unsigned, 9>& colours, const QString& title,
                             const QStringList& labels, const QList<double>& values,
                             std::function<Points()> reread) {
    TF_p_jjfx_tb window(colours, parent);
    window.setTitle(title);
    // QStringList::value gives an empty label where labels are fewer than values; labels beyond
    // the values are ignored.
    for (int i = 0; i < values.size(); ++i)
        window.addPoint(values[i], labels.value(i));
    if (reread) window.follow(std::move(reread));
    runModal(window);
}
