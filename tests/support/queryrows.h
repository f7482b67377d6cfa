#pragma once

#include "sql.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

// A row of a statement's result, its values by their field names.
using Row = std::map<QString, QVariant>;

// Every row the statement gives, read to its end: a read that stops on an
// error throws (Sql::next) instead of passing for the whole result.
inline std::vector<Row> rowsOf(const QSqlDatabase& db, const Statement& s) {
    std::vector<Row> out;
    QSqlQuery q = Sql::exec(db, s);
    while (Sql::next(q)) {
        Row r;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            r[record.fieldName(i)] = q.value(i);
        out.push_back(std::move(r));
    }
    return out;
}
