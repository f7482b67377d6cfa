#pragma once

#include "statement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stock alarm "库存报警": parts whose total stock over every warehouse
// lies above their upper or below their lower limit (PartBasic.P_StockUp,
// P_StockDown; 0 means no limit), the limits editor, and the drafts that
// bring the listed parts back within their limits.
namespace StockAlarm {

// "报警类型：" in its order.
enum class Kind { All, Upper, Lower };
const QStringList& kindChoices(); // "所有报警", "上限报警", "下限报警"

inline const QString UpperText = QStringLiteral("超出上限");
inline const QString LowerText = QStringLiteral("超出下限");

struct Filters {
    QString search; // "配件编码或名称：", matched as typed in code, name or short code
    Kind kind = Kind::All;
};

// The alarm rows: the upper-limit rows followed by the lower-limit rows.
// Parts without any Stock row are never listed. Fields: p_id, p_name,
// P_Unit, P_Type, sl, P_StockUp, P_StockDown, lx, Lately_PurchasePrice.
Statement list(const Filters& f);

// Writes `value` as the part's upper (`upper` true) or lower limit.
// Throws DbError.
void setLimit(const QSqlDatabase& db, const QString& partId, bool upper, qint64 value);

// The draft number of one run: prefix ("RK" or "CT") + `moment` as
// "yyyyMMddhhmmss" + "-" + a four-digit serial one above the greatest
// serial of today's numbers with the same prefix, posted movements of
// `kind` and drafts of `kind` alike ("-0001" when there is none).
// Throws DbError.
QString draftNumber(const QSqlDatabase& db, const QString& prefix, int kind, const QDateTime& moment);

// What a run of "生成单据" wrote: the numbers of the drafts that received
// lines (empty when none did).
struct Generated {
    QString purchase;       // the "RK" draft: parts below their lower limit
    QString purchaseReturn; // the "CT" draft: parts above their upper limit
    int lines = 0;

    bool isEmpty() const { return lines == 0; }
    // The message naming the drafts written, or saying that nothing was.
    QString message() const;
};

// Writes one draft line per alarm row of `f` in one transaction: a part
// below its lower limit into a purchase draft with the missing quantity, a
// part above its upper limit into a purchase-return draft with the excess,
// each at its last purchase price, dated `moment`'s day, without supplier,
// warehouse or handler. An empty list writes nothing. Throws DbError
// (nothing written).
Generated generate(const QSqlDatabase& db, const Filters& f, const QDateTime& moment);

} // namespace StockAlarm
