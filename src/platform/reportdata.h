#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lines of a data source: named fields, every value as text (numbers in
// plain decimal form, so sums and formats stay exact).
class ReportDataSet {
public:
    ReportDataSet() = default;
    explicit ReportDataSet(const QStringList& fields) : fields_(fields) {}

    const QStringList& fields() const { return fields_; }
    int rowCount() const { return rows_.size(); }
    // Values in the order of fields(); missing values are empty.
    void addRow(const QStringList& values);
    // Index of a field, compared without case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // The value of a field in a row; empty for an unknown field or row.
    QString value(int row, const QString& field) const;

private:
    QStringList fields_;
    QList<QStringList> rows_;
};
