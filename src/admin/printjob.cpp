/*
 * Turns the rows of an executed query into a report data source: the query record's field names
 * become the columns, and each row becomes a list of texts, one per column.
 */
#include "printjob.h"

#include "currency.h"
#include "sql.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString cellText(const QVariant& v) {
    // A null cell gives an empty text, not "0", so empty database values print blank.
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Quantity::toText(v.toDouble());
    default:
        return v.toString();
    }
}

} // namespace

namespace ReportKit {

ReportDataSet dataSetFromQuery(QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    ReportDataSet ds(fields);
    while (Sql::next(query)) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i)
            row << cellText(query.value(i));
        ds.addRow(row);
    }
    return ds;
}

} // namespace ReportKit
