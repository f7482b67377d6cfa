#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>

class QChart;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QChartView;

// The charts of the analysis screens, over Qt Charts: one series of labelled
// values shown as bars, a line or a pie. Bars and slices take the chart
// colours in turn (the i-th value colour i modulo their number) and show
// their values as marks. Setting a series replaces the previous one; an empty
// series leaves an empty chart.
class QueryChart : public QWidget {
    Q_OBJECT
public:
    explicit QueryChart(QWidget* parent = nullptr);

    // The nine chart colours of the operator's settings (0xRRGGBB).
    void setColours(const std::array<unsigned, 9>& colours);
    QColor colour(int index) const;

    void setBars(const QStringList& labels, const QList<double>& values);
    // A line: one colour (colour 0) for the line; with EachPoint every point
    // shows a mark in its own colour (colour i for the i-th point). A line of
    // more than MaxMarkedPoints points shows neither marks nor values; at
    // most MaxAxisLabels points are named along the bottom.
    static constexpr int MaxMarkedPoints = 62;
    static constexpr int MaxAxisLabels = 16;
    enum class PointColours { Line, EachPoint };
    void setLine(const QStringList& labels, const QList<double>& values,
                 PointColours points = PointColours::Line);
    void setPie(const QStringList& labels, const QList<double>& values);
    void clear();
    void setTitle(const QString& title);

    // What is shown: the number of values and the value of each.
    int valueCount() const { return values_.size(); }
    const QList<double>& values() const { return values_; }
    const QStringList& labels() const { return labels_; }
    // The value texts written above the points of a line.
    int valueMarkCount() const { return int(marks_.size()); }
    QChart* chart() const;

private:
    void reset();
    // Puts the value marks of a line over its points.
    void placeMarks();
    QChartView* view_;
    QList<QGraphicsSimpleTextItem*> marks_; // of a line
    QLineSeries* line_ = nullptr;
    QList<QColor> colours_;
    QStringList labels_;
    QList<double> values_;
};
