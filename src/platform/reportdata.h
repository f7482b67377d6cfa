#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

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
    // Empties the fields in every row (those it has).
    void clearFields(const QStringList& names);

private:
    QStringList fields_;
    QList<QStringList> rows_;
};

// One document print: the template of the report folder, its named
// variables, the part lines (RMDBDataSet1) and the labour lines
// (RMDBDataSet2), and whether the shop's details and logo go in.
//
// Variable values are plain text, exactly as they shall print: no quoting,
// nothing in them is evaluated.
struct PrintJob {
    QString templateFile; // a file of report/, e.g. "xsd.rmf"
    bool companyDetails = true;
    QMap<QString, QString> variables;
    std::optional<ReportDataSet> lines;
    std::optional<ReportDataSet> labour;

    void set(const QString& name, const QString& value) { variables[name] = value; }
    QString variable(const QString& name) const { return variables.value(name); }
};
