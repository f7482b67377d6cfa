#pragma once

#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The queries of the posted stock documents that keep no header of their
// own: transfers ("库存调拔查询") and loss and gain notes ("报损报溢查询"),
// read from the movement ledger. Statements only; the forms show them.
namespace StockDocQueries {

// "类型：" of the loss and gain query, in its order.
enum class NoteKind { All, Loss, Overflow };
const QStringList& noteKindChoices(); // "所有", "报损单", "报溢单"

// The filter bar. Empty texts filter nothing.
struct Filters {
    QDate first;                   // "查询日期："
    QDate last;                    // "至", included
    QString warehouse;             // exact name
    QString employee;              // exact name
    NoteKind kind = NoteKind::All; // loss and gain query only
};

// One row per transfer and warehouse: the sending warehouse's "调拔出库"
// row and the receiving warehouse's "调拔入库" row under one number. Fields:
// id, ztsm, Date_Time, W_Name, Personnel_Name, zsl (Σ|Sl|), zje (Σ|Sl|×Dj).
Statement transfers(const Filters& f);

// One row per loss or gain note (including those posted by stock counts)
// and warehouse. Fields: id, zt, ztsm, Date_Time, W_Name, Personnel_Name,
// zsl, zje.
Statement notes(const Filters& f);

// The document a row stands for: a row of a stock document (either half of a
// transfer, a loss or a gain note) reprints as its kind prints, as the table
// of document kinds has it; nullopt for any other kind or an empty number.
std::optional<QueryFrame::DocumentRef> rowDocument(int zt, const QString& id);

} // namespace StockDocQueries
