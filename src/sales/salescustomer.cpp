/*
 * Turns a customer code into the entry form's customer fields, and finds the customer of a posted
 * sale so that a return started from it can take that customer; both read through Sql and
 * Customers helpers that throw DbError.
 */
#include "salescustomer.h"

#include "codes.h"
#include "customers.h"
#include "sql.h"

namespace Sales {

Customers::CustomerInfo SelectKH(const QSqlDatabase& db, const QString& code) {
    const std::optional<Customers::CustomerRecord> record =
        code.isEmpty() ? Customers::defaultCustomer(db) : Customers::load(db, code);
    Customers::CustomerInfo c;
    // With no record found, the default-constructed CustomerInfo is returned unchanged, so every
    // field stays at its default.
    if (!record) return c;
    c.id = record->C_ID;
    c.name = record->C_Name;
    c.linkman = record->C_Linkman;
    c.tel = record->C_Tel;
    c.address = record->C_Address;
    c.remark = record->C_BZ;
    c.salesman = record->C_Personnel_Name;
    c.balance = record->C_Money;
    return c;
}

QString saleCustomerId(const QSqlDatabase& db, const QString& saleId) {
    // When no sale row matches, the scalar is invalid, as checkSave's isValid test also relies on,
    // and its toString gives the empty code.
    return Sql::scalar(db, QStringLiteral("select C_id from PJ_CK where id=:v0 and dj_zt=:v1"),
                       {saleId, sdkSale})
        .toString();
}

} // namespace Sales
