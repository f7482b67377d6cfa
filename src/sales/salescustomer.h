#pragma once

#include "customers.h"

#include <QSqlDatabase>
#include <QString>

namespace Sales {

// The customer with that code, or the default customer for an empty code;
// an empty CustomerInfo (balance 0 under "客户欠款：") when there is none.
// Throws DbError.
Customers::CustomerInfo SelectKH(const QSqlDatabase& db, const QString& code);

// The customer code of a posted sale (a return started from it takes its
// customer); empty when there is no such sale. Throws DbError.
QString saleCustomerId(const QSqlDatabase& db, const QString& saleId);

} // namespace Sales
