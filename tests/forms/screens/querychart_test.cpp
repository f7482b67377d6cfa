#include "TF_p_jjfx_tb.h"
#include "querychart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDate>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <gtest/gtest.h>

// Bars and slices take the nine chart colours in turn; a new series replaces
// the old one; an empty one leaves an empty chart.
TEST(QueryChart, ValuesTakeTheChartColoursInTurnAndReplaceTheLastSeries) {
    QueryChart chart;
    QStringList labels;
    QList<double> values;
    for (int i = 0; i < 10; ++i) {
        labels << QStringLiteral("第%1名").arg(i + 1);
        values << 100.0 - i;
    }
    chart.setBars(labels, values);
    ASSERT_EQ(chart.chart()->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(chart.chart()->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 10);
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(0xFF, 0, 0));    // red
    EXPECT_EQ(bars->barSets()[1]->color(), QColor(0x80, 0, 0));    // maroon
    EXPECT_EQ(bars->barSets()[8]->color(), QColor(0, 0xFF, 0xFF)); // cyan
    EXPECT_EQ(bars->barSets()[9]->color(), QColor(0xFF, 0, 0));    // red again
    EXPECT_EQ(bars->barSets()[3]->label(), "第4名");
    EXPECT_DOUBLE_EQ(bars->barSets()[3]->at(0), 97);
    EXPECT_TRUE(bars->isLabelsVisible());

    chart.setColours(
        {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888, 0x999999});
    chart.setPie(labels.mid(0, 3), values.mid(0, 3));
    ASSERT_EQ(chart.chart()->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(chart.chart()->series().first());
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 3);
    EXPECT_EQ(pie->slices()[2]->color(), QColor(0x33, 0x33, 0x33));

    chart.setLine(labels.mid(0, 4), values.mid(0, 4));
    EXPECT_EQ(chart.valueCount(), 4);
    ASSERT_EQ(chart.chart()->series().size(), 1);

    chart.setBars({}, {});
    EXPECT_EQ(chart.valueCount(), 0);
    chart.clear();
    EXPECT_TRUE(chart.chart()->series().isEmpty());
}

// The chart window: points in the order added, each in the next chart colour
// (the tenth in the first again), under the caller's title.
TEST(QueryChart, TrendWindowColoursEachPointInTurn) {
    TF_p_jjfx_tb window(
        {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888, 0x999999});
    EXPECT_EQ(window.windowTitle(), "价格走势图");
    window.setTitle("进价走势图(商品名称：刹车片)");
    for (int i = 0; i < 10; ++i)
        window.addPoint(5.0 + i, QStringLiteral("2026-01-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(window.title(), "进价走势图(商品名称：刹车片)");
    ASSERT_EQ(window.Chart3->chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(window.Chart3->chart()->series().first());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 10);
    EXPECT_DOUBLE_EQ(line->at(0).y(), 5.0);
    EXPECT_DOUBLE_EQ(line->at(9).y(), 14.0);
    const auto colourOf = [&](int i) {
        return line->pointConfiguration(i).value(QXYSeries::PointConfiguration::Color).value<QColor>();
    };
    EXPECT_EQ(colourOf(0), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(colourOf(8), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(colourOf(9), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(window.labels().at(9), "2026-01-10");
}

// A line of every day of years shows the line alone: no marks, no values,
// and a few dates along the bottom instead of thousands over each other.
// Every value stays above the bottom of the value axis and below its top.
TEST(QueryChart, ALineOfManyPointsNamesOnlySomeAndMarksNone) {
    QueryChart chart;
    QStringList labels;
    QList<double> values;
    for (int i = 0; i < 1000; ++i) {
        labels << QDate(2020, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
        values << (i % 7) * 10.0;
    }
    for (int count : {12, 1000}) {
        chart.setLine(labels.mid(0, count), values.mid(0, count), QueryChart::PointColours::EachPoint);
        auto* line = qobject_cast<QLineSeries*>(chart.chart()->series().value(0));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->count(), count);
        EXPECT_EQ(line->pointsVisible(), count <= QueryChart::MaxMarkedPoints) << count;
        EXPECT_EQ(chart.valueMarkCount(), count <= QueryChart::MaxMarkedPoints ? count : 0) << count;
        auto* x = qobject_cast<QCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(x, nullptr);
        EXPECT_LE(x->count(), QueryChart::MaxAxisLabels) << count;
        EXPECT_EQ(x->categoriesLabels().first(), "2020-01-01");
        auto* y = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(y, nullptr);
        EXPECT_LE(y->min(), 0.0);
        EXPECT_GT(y->max(), 60.0);
    }
}
