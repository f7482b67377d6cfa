#pragma once

#include "currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// What the program knows about the logged-in operator, the open account set,
// its parameters and the shop. Set at start and login, read everywhere; one
// object, owned by the data module.
struct OperatorContext {
    // Operator
    QString OperatorName;
    QString OperatorID; // two-digit code embedded in document numbers
    // The six rights strings, in this order: U_Setup, U_Purchase, U_Sale,
    // U_Kc, U_Money, U_Other.
    std::array<QString, 6> OperatorRights;
    QStringList UserWarehouses;

    // Open account set
    QString CurrentDBPath;
    QString CurrentDBName;

    // Account-set parameters (Sys_Setup)
    Currency PurchasePriceWarnGap;
    bool MinPriceWarn = false;
    bool AllowNegativeStock = false;
    bool StockShortWarn = false;
    int AutoPartID = 0; // 5 when parts are numbered automatically, else 0

    // Shop details (Company)
    QString CompanyName;
    QString CompanyAddress;
    QString CompanyPostalCode;
    QString CompanyFax;
    QString CompanyTel;
    QString CompanyNet;
    QByteArray CompanyLogo; // JPEG bytes, empty when the shop has none

    // Colours of chart series as 0xRRGGBB: red, maroon, green, magenta, purple,
    // blue, lime, yellow, cyan.
    std::array<unsigned, 9> ChartColors{0xFF0000, 0x800000, 0x008000, 0xFF00FF, 0x800080,
                                        0x0000FF, 0x00FF00, 0xFFFF00, 0x00FFFF};
};
