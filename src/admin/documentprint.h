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

// The print of a document of `kind` without what it tells of costs, for an
// operator who may not see them: a document priced at cost (the purchase
// side's, whose prices become the stock's cost, and the stock documents,
// which move goods at cost) prints its lines without 单价 and 总金额 and
// without its amounts (the variables ending in 金额). The customer side's
// documents print selling prices and keep them.
void hideCosts(PrintJob& job, StoredDocument kind);
