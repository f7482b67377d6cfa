#pragma once

#include "printjob.h"
#include "storeddocument.h"

#include <QSqlDatabase>
#include <QString>

struct OperatorContext;

// Reads a stored document into a print job: its lines, its header variables
// and its template. Returns print amounts positive for returns; a number that
// matches nothing gives no lines and empty variables. Writes nothing.
// Throws DbError.
PrintJob storedDocumentJob(const QSqlDatabase& db, const OperatorContext& ctx, StoredDocument kind,
                           const QString& id);
