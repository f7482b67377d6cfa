#include "querychart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QLineSeries>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

QueryChart::QueryChart(QWidget* parent) : QWidget(parent) {
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Red, maroon, green, magenta, purple, blue, lime, yellow, cyan.
    connect(view_->chart(), &QChart::plotAreaChanged, this, [this] { placeMarks(); });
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
    qDeleteAll(marks_);
    marks_.clear();
    line_ = nullptr;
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
        set->setLabelColor(Qt::black);
        series->append(set);
    }
    // The bars fill the width; their values stand upright above them, as
    // written (not as 1.4e+06), so that narrow bars keep readable marks.
    series->setBarWidth(0.9);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(12);
    series->setLabelsAngle(-90);
    chart()->addSeries(series);
    auto* y = new QValueAxis;
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Room above the highest bar (and below the lowest) for its mark.
    if (!values.isEmpty()) {
        const double high = std::max(0.0, *std::max_element(values.cbegin(), values.cend()));
        const double low = std::min(0.0, *std::min_element(values.cbegin(), values.cend()));
        const double room = std::max(1.0, high - low) * 0.2;
        y->setRange(low < 0 ? low - room : 0.0, high > 0 ? high + room : 0.0 + (low < 0 ? 0.0 : 1.0));
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.10g")); // 2000000, 2.5: no trailing ".0"
    }
    // The names stand in a column beside the bars, whole.
    chart()->legend()->setAlignment(Qt::AlignRight);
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
    chart()->addSeries(series);
    line_ = series;
    // Room around the points for their marks, on round steps.
    auto* y = new QValueAxis;
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    if (!values.isEmpty()) {
        const double high = *std::max_element(values.cbegin(), values.cend());
        const double low = *std::min_element(values.cbegin(), values.cend());
        const double room = std::max({1.0, high - low, std::abs(high) * 0.1}) * 0.2;
        const double bottom = low >= 0 ? std::max(0.0, low - room) : low - room;
        y->setRange(bottom, high + room);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.10g")); // 40000, 2.5: no trailing ".0"
    }
    // The labels name the points along the bottom: each point, or every
    // step-th one when more than MaxAxisLabels would crowd each other. A
    // category's label is unique to its axis, so a label met again (two
    // points of one day) takes invisible zero-width spaces.
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int step = std::max(1, int((values.size() + MaxAxisLabels - 1) / MaxAxisLabels));
    QHash<QString, int> seen;
    int named = 0;
    for (int i = 0; i < values.size(); i += step) {
        const QString label = labels.value(i);
        const int again = seen[label]++;
        x->append(label + QString(again, QChar(0x200B)), i);
        ++named;
    }
    x->setRange(-0.5, std::max<qsizetype>(1, values.size()) - 0.5);
    if (named > 12) x->setLabelsAngle(-90);
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart()->legend()->setVisible(false);
    // Each point's value stands above it, as written (Qt's own point labels
    // turn seven digits into 1.4e+06); a crowded line shows none.
    for (int i = 0; i < values.size() && !crowded; ++i) {
        QString text = QLocale::c().toString(values[i], 'f', 2);
        if (text.endsWith(QLatin1String(".00"))) text.chop(3);
        auto* mark = new QGraphicsSimpleTextItem(text, chart());
        mark->setZValue(10);
        marks_ << mark;
    }
    placeMarks();
}

void QueryChart::placeMarks() {
    if (!line_) return;
    for (int i = 0; i < marks_.size() && i < values_.size(); ++i) {
        const QPointF at = chart()->mapToPosition(QPointF(i, values_[i]), line_);
        const QRectF box = marks_[i]->boundingRect();
        marks_[i]->setPos(at.x() - box.width() / 2, at.y() - box.height() - 5);
    }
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
