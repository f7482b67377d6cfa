#pragma once

#include "currency.h"

#include <QSqlDatabase>
#include <QString>

namespace Sales {

// The customer as the sales and sales-return forms show it.
struct CustomerInfo {
    QString id; // empty when there is no such customer
    QString name;
    QString linkman;
    QString tel;
    QString address;
    QString remark;   // C_BZ ("备注：" of the details row)
    QString salesman; // C_Personnel_Name ("业务员："); the form selects it as handler
    Currency balance; // C_Money: positive when the customer owes the shop

    // "客户欠款：" for a balance of 0 or more, else "客户预付：".
    QString balanceCaption() const;
    // The balance under that caption: itself, or its negation when prepaid.
    Currency balanceShown() const;
};

// The customer with that code, or the default customer for an empty code;
// an empty CustomerInfo (balance 0 under "客户欠款：") when there is none.
// Throws DbError.
CustomerInfo SelectKH(const QSqlDatabase& db, const QString& code);

// The customer code of a posted sale (a return started from it takes its
// customer); empty when there is no such sale. Throws DbError.
QString saleCustomerId(const QSqlDatabase& db, const QString& saleId);

} // namespace Sales
