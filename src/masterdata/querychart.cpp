#include "querychart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

QueryChart::QueryChart(QWidget* parent) : QWidget(parent) {
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Red, maroon, green, magenta, purple, blue, lime, yellow, cyan.
    setColours({0xFF0000, 0x800000, 0x008000, 0xFF00FF, 0x800080, 0x0000FF, 0x00FF00, 0xFFFF00, 0x00FFFF});
}

QChart* QueryChart::chart() const {
    return view_->chart();
}

void QueryChart::setColours(const std::array<unsigned, 9>& colours) {
    colours_.clear();
    for (unsigned c : colours)
        colours_ << QColor::fromRgb(QRgb(c));
}

QColor QueryChart::colour(int index) const {
    return colours_.isEmpty() ? QColor(Qt::blue) : colours_[index % colours_.size()];
}

void QueryChart::setTitle(const QString& title) {
    chart()->setTitle(title);
}

void QueryChart::reset() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    labels_.clear();
    values_.clear();
}

void QueryChart::clear() {
    reset();
}

void QueryChart::setBars(const QStringList& labels, const QList<double>& values) {
    reset();
    labels_ = labels;
    values_ = values;
    // One set per value, so that each bar takes its own colour; the label
    // names the bar in the legend.
    auto* series = new QBarSeries;
    for (int i = 0; i < values.size(); ++i) {
        auto* set = new QBarSet(labels.value(i));
        set->append(values[i]);
        set->setColor(colour(i));
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart()->addSeries(series);
    auto* y = new QValueAxis;
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart()->legend()->setVisible(!values.isEmpty());
}

void QueryChart::setLine(const QStringList& labels, const QList<double>& values, PointColours points) {
    reset();
    labels_ = labels;
    values_ = values;
    auto* series = new QLineSeries;
    for (int i = 0; i < values.size(); ++i)
        series->append(i, values[i]);
    series->setColor(colour(0));
    // A line of more points than fit side by side (a report of every day of
    // years) shows the line alone: marks and values would cover each other.
    const bool crowded = values.size() > MaxMarkedPoints;
    if (points == PointColours::EachPoint) {
        series->setMarkerSize(7);
        for (int i = 0; i < values.size(); ++i)
            series->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, colour(i));
        series->setPointsVisible(!crowded);
    }
    series->setPointLabelsVisible(!crowded);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    chart()->addSeries(series);
    auto* y = new QValueAxis;
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Room above the highest point and below the lowest (down to 0), so that
    // no point or value mark lies on the frame.
    if (!values.isEmpty()) {
        const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
        const double bottom = std::min(0.0, *low);
        const double top = std::max(0.0, *high);
        const double room = std::max(1.0, (top - bottom) * 0.1);
        y->setRange(bottom < 0 ? bottom - room : 0.0, top + room);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.10g")); // 40000, 2.5: no trailing ".0"
    }
    // The labels name the points along the bottom: each point, or every
    // step-th one when more than MaxAxisLabels would crowd each other; half a
    // step of room at either end.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int step = std::max(1, int((values.size() + MaxAxisLabels - 1) / MaxAxisLabels));
    for (int i = 0; i < values.size(); i += step)
        x->append(labels.value(i), i);
    x->setRange(-0.5, std::max<double>(0.5, values.size() - 0.5));
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart()->legend()->setVisible(false);
}

void QueryChart::setPie(const QStringList& labels, const QList<double>& values) {
    reset();
    labels_ = labels;
    values_ = values;
    auto* series = new QPieSeries;
    for (int i = 0; i < values.size(); ++i) {
        QPieSlice* slice = series->append(labels.value(i), values[i]);
        slice->setColor(colour(i));
        slice->setLabelVisible(true);
        slice->setLabel(QStringLiteral("%1 %2").arg(labels.value(i)).arg(values[i]));
    }
    chart()->addSeries(series);
    chart()->legend()->setVisible(false);
}
