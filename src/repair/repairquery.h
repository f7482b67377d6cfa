#pragma once

#include "listshape.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The repair query "维修查询": posted repair orders and what they earned, the
// labour lines with their mechanics, the parts used, and each mechanic's
// performance with the commission earned. Statements only; the form shows
// them. A drop-down filter is an optional text: nullopt while the list shows
// its first entry ("所有员工", "所有车型"), otherwise the text it holds (a
// name typed that is no entry filters on that text, an empty one on "").
namespace RepairQuery {

inline const QString FormName = QStringLiteral("F_wx_cx");

// Page 1 "维修单查询": the repair order headers.
struct OrderFilter {
    QDate first;
    QDate last; // included
    std::optional<QString> handler;
    std::optional<QString> carType;
    QString customer;       // code or name contains it
    QString number;         // number or invoice number contains it
    QString plate;          // plate contains it
    bool debtsOnly = false; // "显示所有欠款单据": every order with a debt, whatever the dates
};
// Fields: id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO,
// PJ_JE, WX_JE, Other_je, YS_je, SS_je, YH_je, qk (YS_je−SS_je−YH_je),
// Personnel_Name, Settlement, bz, Dj_zt, lr (YS_je−XS_CB−YH_je), XS_CB,
// HK_Date_Time; newest first.
Statement orders(const OrderFilter& f);

// Page 2 "维修项目查询": the labour lines of posted repair orders.
struct LabourFilter {
    QDate first;
    QDate last;
    std::optional<QString> mechanic;
    std::optional<QString> carType;
    QString customer; // DW_Name contains it
    QString plate;
    QString number; // the order's number contains it
    QString item;   // item code, name or short code contains it
};
// Fields: id, zt, P_ID, R_Name, dj, sl, ze, Date_Time, U_Name, W_Name, DW_ID,
// DW_Name, Personnel_Name, Personnel_Name_wx, Settlement, wx_zt, CarNO,
// CType; newest first (the lines of one order last entered first).
Statement labour(const LabourFilter& f);

// Page 3 "维修用料查询": the part lines of posted repair orders.
struct PartsFilter {
    QDate first;
    QDate last;
    std::optional<QString> handler;
    std::optional<QString> carType;
    QString customer;
    QString plate;
    QString number;
    QString part; // part code, name or short code contains it
};
// Fields: id, Zt, Ztsm, P_ID, P_Name, P_Unit, CarNO, CType, dj, sl, zje
// (dj×sl), lr ((dj−cb)×sl), Date_Time, U_Name, W_Name, DW_Name,
// Personnel_Name; newest first.
Statement parts(const PartsFilter& f);

// Page 4 "维修员工业绩": per mechanic of the period's labour lines.
struct MechanicFilter {
    QDate first;
    QDate last;
    std::optional<QString> mechanic;
};
// Fields: Personnel_Name_wx, cs (labour lines), zsl (hours), zje (labour
// amount), tcje (commission, each line's stored amount once).
Statement mechanics(const MechanicFilter& f);

// The drop-downs: the active employees who repair; every car type of the
// repair orders.
QStringList mechanicNames(const QSqlDatabase& db);
QStringList carTypes(const QSqlDatabase& db);

// How the mechanics' performance is listed: grouped once per run.
ListShape summaryShape();

} // namespace RepairQuery
