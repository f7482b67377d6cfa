#pragma once

#include "salesdocument.h"

// Pieces the posting shares with the rest of the document's logic.
namespace Sales {

// The posted document as "保存后打印单据" prints it under `number`, made from
// the form's lines before the posting removes them. Throws DbError.
PrintJob postedJob(const QSqlDatabase& db, const SalesDocument& doc, const QString& number);

} // namespace Sales
