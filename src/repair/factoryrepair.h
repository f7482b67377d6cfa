#pragma once

#include "refusal.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Return-to-factory repairs (配件返厂维修): a part a customer brought back,
// sent to its maker for repair and promised back within a number of days.
// One FcWx row per case, "正在维修" until marked "维修完成". Nothing here
// touches stock or money.
class TDM;

namespace FactoryRepair {

inline const QString FormName = QStringLiteral("F_fcwx");

// objectNames of the registration page that a refusal focuses.
namespace Field {
inline const QString Customer = QStringLiteral("AdvEdit1");
inline const QString PartCode = QStringLiteral("AdvEdit4");
} // namespace Field

// What the registration page holds.
struct Case {
    QString customer; // 客户名称：, as typed or chosen
    QString linkman;
    QString tel;
    QString partId;   // 配件编号：
    QString partName; // the label of the part chosen (empty: none chosen)
    QDate date;       // 返厂日期：
    int days = 30;    // 维修时间：
    QString notes;    // 维修说明：
};

// The checks of "保存(F5)" in their order: a customer, a part chosen, and a
// part code that names a part (the code may have been edited by hand after
// the choice). Throws DbError.
Check checkRegister(const QSqlDatabase& db, const Case& c);
inline const QString UnknownPartText = QStringLiteral("配件编号不存在，请重新选择配件！");

// Inserts the case "正在维修" by the operator (his name as on file now);
// returns its id. Throws DbError.
qint64 registerCase(TDM& dm, const Case& c);

// The part panel's lists, filtered by `text` on code, name and short code
// (blank: no filter). The parts sold to the customer named exactly
// `customer` (one row per sale line; none for a blank name), and every part
// in use. Fields: P_ID, P_Name, P_NameShort, P_Unit, P_Type,
// P_Specifications, P_Brand, P_Address (and Date_Time for the sold parts).
Statement soldParts(const QString& customer, const QString& text);
Statement allParts(const QString& text);

// The records page. The customer and part texts filter when not empty (a
// blank is a text too).
struct ListFilter {
    QDate first;
    QDate last; // included, on the stored return date
    QString customer;
    QString part;
};
// Fields: id, DW_Name, Linkman, Tel, P_ID, Date_Time, WX_Date, WX_BZ, WX_ZT,
// U_Name, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Brand,
// P_Address; newest case first. A case whose part is no longer in the
// catalogue is listed with empty part fields.
Statement list(const ListFilter& f);

struct Record {
    qint64 id = 0;
    QString customer, linkman, tel, partId;
    QString partName, unit, type, brand, address;
    QDate date;
    int days = 0;
    QString notes;
    QString state; // WX_ZT
};
std::optional<Record> record(const QSqlDatabase& db, qint64 id);

// The notes a completion stores: the notes, a line feed and a carriage
// return, the day "yyyy-mm-dd" and "; 维修完成".
QString completedNotes(const QString& notes, const QDate& today);

// The edit dialog's save: the return date, the days, and the notes and state
// ("维修完成" appends the completion line to the notes). Throws DbError.
void update(const QSqlDatabase& db, qint64 id, const QDate& date, int days, const QString& notes, bool done,
            const QDate& today = QDate::currentDate());

} // namespace FactoryRepair
