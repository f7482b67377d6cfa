/*
 * Keeps a report's rows as text lists aligned to its field list and looks up values by field name
 * without regard to case.
 */
#include "reportdata.h"

void ReportDataSet::addRow(const QStringList& values) {
    // Rows are cut or padded to the field count, so value() can index any found field; with three
    // fields, {"a"} becomes {"a","",""}.
    QStringList row = values.mid(0, fields_.size());
    while (row.size() < fields_.size())
        row.append(QString());
    rows_.append(row);
}

int ReportDataSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ReportDataSet::value(int row, const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= rows_.size()) return QString();
    return rows_[row][c];
}

void ReportDataSet::clearFields(const QStringList& names) {
    for (const QString& name : names)
        if (const int c = fieldIndex(name); c >= 0)
            for (QStringList& row : rows_)
                if (c < row.size()) row[c].clear();
}
