#pragma once

#include "reportdata.h"

#include <QString>

class QSqlQuery;

namespace ReportKit {

inline const QString DataSet1 = QStringLiteral("RMDBDataSet1");
inline const QString DataSet2 = QStringLiteral("RMDBDataSet2");

// The rows of a line query as a data source: field names as the query names
// them, numbers in their exact shortest form. Throws DbError when the rows
// cannot all be read.
ReportDataSet dataSetFromQuery(QSqlQuery& query);

} // namespace ReportKit
