#pragma once

#include "reportdata.h"

#include <QMap>
#include <QString>
#include <optional>

class QSqlQuery;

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

namespace ReportKit {

inline const QString DataSet1 = QStringLiteral("RMDBDataSet1");
inline const QString DataSet2 = QStringLiteral("RMDBDataSet2");

// The rows of a line query as a data source: field names as the query names
// them, numbers in their exact shortest form. Throws DbError when the rows
// cannot all be read.
ReportDataSet dataSetFromQuery(QSqlQuery& query);

} // namespace ReportKit
