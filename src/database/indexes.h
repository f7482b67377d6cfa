#pragma once

#include <QSqlDatabase>
#include <QString>

// The indexes of an account set.
//
// Indexes are not part of the schema version: every index is made with
// "create index if not exists" whenever a set is opened, after its upgrade,
// and when the build writes the template. All are plain, non-unique indexes,
// so a set that holds duplicate codes still opens. The list lives in
// indexes.cpp only; a lookup that needs a new index adds it there.

// Makes every index whose table and columns exist (the template, at schema
// version 0, lacks what the upgrade adds; those indexes come after the
// upgrade). What is missing is read first: one transaction for it, and
// none (nothing written) where nothing is. Throws DbError.
void ensureIndexes(const QSqlDatabase& db);

namespace Indexes {

// The open amount of a sales-side document (PJ_CK) and of a purchase-side one
// (PJ_RK). A total over open amounts states "where <expression> <> 0" with
// exactly this text: the rows it leaves out add nothing to the total, and the
// condition lets SQLite read the small covering index of open documents
// instead of the whole table.
inline const QString OpenSalesAmount = QStringLiteral("(YS_je-SS_je-YH_je-YFK_JE)");
inline const QString OpenPurchaseAmount = QStringLiteral("(YF_je-SF_je-YH_je-YFK_JE)");

} // namespace Indexes
