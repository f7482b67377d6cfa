#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <utility>

class QueryChart;

// "价格走势图": the modal chart window of the analyses. The caller sets the
// title, adds the points in order (each a value and a label; the colours
// follow the operator's chart colours, the first point colour 0, the tenth
// colour 0 again) and shows it; the points stand left to right in the order
// they were added, their values written beside them. Esc closes it.
class TF_p_jjfx_tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_p_jjfx_tb(const std::array<unsigned, 9>& colours, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void addPoint(double value, const QString& label);

    QString title() const;
    const QStringList& labels() const { return labels_; }
    const QList<double>& values() const { return values_; }

    QueryChart* Chart3 = nullptr;

    // The points as the books hold them now (labels and values, in order),
    // or nothing when they can no longer be read (their row is gone).
    using Points = std::optional<std::pair<QStringList, QList<double>>>;
    // Reads the points again, and draws them anew, whenever a change of
    // stock, documents or balances is committed while the window is open
    // (another copy of the program posting meanwhile). Points it cannot read
    // leave the chart as it is.
    void follow(std::function<Points()> points);

    // Creates the window, fills it and shows it modally (through runModal);
    // with `reread` it follows the books while it is open.
    static void showChart(QWidget* parent, const std::array<unsigned, 9>& colours, const QString& title,
                          const QStringList& labels, const QList<double>& values,
                          std::function<Points()> reread = {});

private:
    QStringList labels_;
    QList<double> values_;
};
