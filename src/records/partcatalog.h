#pragma once

#include "categorytree.h"
#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "samecode.h"
#include "statement.h"
#include "stockledger.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

class TDM;

// The parts catalogue (PartBasic) with the opening stock a new part may bring:
// the rules of the parts list and of the part editor, free of widgets.
namespace PartCatalog {

// One part as the editor shows and writes it.
struct PartRecord {
    QString P_ID;
    QString P_Name;
    QString P_Unit;
    QString P_Type;
    QString P_Specifications; // code of the vehicle-model node
    QString P_Brand;
    QString P_Address;
    QString hjwz;
    bool P_Import = false;
    bool P_StopUse = false;
    std::array<Currency, 3> P_PurchasePrice{};
    std::array<Currency, 3> P_TradePrice{};
    Currency P_RetailPrice;
    Currency P_MinimumPrice;
    qint64 P_P_Number = 0;
    double P_Weight = 0;
    QString P_HandBook;
    qint64 P_BeginPage = 0;
    qint64 P_EndPage = 0;
    double P_StockUp = 0; // quantities, as stock is
    double P_StockDown = 0;
    QString P_BZ;
    QString cx; // name of the vehicle model (read only)
};

// The stock a new part starts with in one warehouse.
struct OpeningStock {
    double quantity = 0; // never below 0
    Currency cost;
    QString warehouse;
};

// The proposed code of a new part: empty when automatic numbering is off
// (autoPartID 0) or the codes cannot be read; else one more than the greatest
// number a code starts with, at least five digits ("00001", "00100", "123456").
// Codes that do not start with a digit count as 0.
QString AutoID(const QSqlDatabase& db, int autoPartID);

// The field checks of a save in the editor's order: code, name, vehicle
// model, prices and opening stock below 0, and a warehouse for an opening
// quantity. The refusal names the
// editor's control (TF_PartBasic).
Check checkFields(const PartRecord& part, const std::optional<OpeningStock>& opening);

// True when a part with this code (trimmed, compared as the database compares
// text) exists.
bool codeExists(const QSqlDatabase& db, const QString& code);

// The part with its vehicle model's name (of a code held by two records, the
// first); nullopt when there is none. Throws DbError.
std::optional<PartRecord> load(const QSqlDatabase& db, const QString& code);

// Adds a part, and with a quantity other than 0 its Stock row and opening
// movement, in one transaction. Code and name are stored trimmed, the short
// code made from the name. `moment` stamps the movement. Refused, with
// nothing written, when the code exists. Throws DbError (nothing is left
// behind).
Check add(TDM& dm, const PartRecord& part, const std::optional<OpeningStock>& opening,
          const QDateTime& moment = QDateTime::currentDateTime());

// The opening stock as the stock ledger books it, by the operator at `moment`.
StockLedger::Opening openingOf(TDM& dm, const QString& code, const OpeningStock& opening,
                               const QDateTime& moment);

// Writes every field but the code into the code's first record (samecode.h);
// stock and movements are not touched. False when no part has that code.
// Throws DbError.
bool modify(const QSqlDatabase& db, const PartRecord& part);

// Number of the part's movements other than its opening stock; a part that
// has any cannot be deleted.
int otherMovements(const QSqlDatabase& db, const QString& code);
// Refuses deleting the part of the list's row `row` (its rowid, RowKey)
// when it has other movements, or when it is the first record of a repeated
// code (samecode.h) and Stock rows, opening movements or customers' last
// prices name the code: they cannot be told apart from the other record's.
// Another record of a repeated code owns none of the code's rows. Throws
// DbError.
Check checkRemove(const QSqlDatabase& db, qint64 row);

// Deletes the chosen part alone, with its opening stock (Stock rows and
// opening movements) and its customers' last prices unless another record
// has its code, in one transaction, unless checkRemove() refuses. A row that
// no longer holds the part chosen, as the list read its stored fields,
// deletes nothing (SameCode::changedText()). Throws DbError.
Check remove(const QSqlDatabase& db, const SameCode::Chosen& chosen);

// The list's columns, in order (cx is the vehicle model's name, the last,
// RowKey, the part's rowid, which tells two parts of one code apart).
const QStringList& listColumns();
// Parts whose code, name or short code is like %text% (the text as typed, so
// % and _ are wildcards), every part for an empty text; disabled ones only
// when showDisabled.
// How a list of parts reads them: by code, names in the order of their
// pinyin short code.
ListShape listShape();
Statement searchStatement(const QString& text, bool showDisabled);
// Parts of a vehicle-model node and its descendants; every part for the top
// node "00000001".
Statement classStatement(const CategoryNode& node, bool showDisabled);

// The stock of a part per warehouse.
struct StockLine {
    int id = 0;
    QString W_Name;
    QString P_ID;
    double Part_SL = 0;
    Currency Part_CB;
    Currency Part_ZJE; // quantity × cost
};
std::vector<StockLine> stockDetail(const QSqlDatabase& db, const QString& code);

} // namespace PartCatalog
