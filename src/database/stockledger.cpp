/*
 * Books stock movements into the Stock table, which holds on-hand quantity and unit cost per part
 * and warehouse, and the StockChange log, which records each movement with the running stock after
 * it. Reads go through readStockRow or the Posting cache, costs come from the pure helpers (moving
 * average, booked cost, undoing), and every write ends with a ChangeHub announcement. Reversal
 * copies a document's movements to Del_StockChange, deletes them, restores Stock by undoing the
 * changes last first, and corrects the running stock of later movements. The shortage functions
 * total a document's quantities per part, compare them with stock, and turn the result into a
 * decision and a message.
 */
#include "stockledger.h"

#include "changes.h"
#include "documentkinds.h"
#include "messages.h"
#include "onfile.h"
#include "samecode.h"
#include "sql.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// Where several rows share the code, the one with the lowest id is taken; with none, `exists`
// stays false and the other fields keep their defaults.
StockRow readStockRow(const QSqlDatabase& db, const QString& partId, const QString& warehouse) {
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral("select Part_SL, Part_CB, id from Stock where P_ID=:v0 and W_Name=:v1 order by id"),
        {partId, warehouse});
    StockRow row;
    if (Sql::next(q)) {
        row.exists = true;
        row.qty = Quantity::fromVariant(q.value(0));
        row.cost = Currency::fromVariant(q.value(1));
        row.rowId = q.value(2).toLongLong();
    }
    return row;
}

// Works on magnitudes, so an outgoing quantity averages like an incoming one. Example: 10 held at
// 2.00 plus 5 for 30.00 gives (20 + 30) / 15 = 3.3333. When both quantities sum to zero it returns
// a default Currency instead of dividing.
Currency movingAverageCost(double currentQty, Currency currentCost, Currency lineAmount, double lineQty) {
    const double q = std::fabs(currentQty);
    const double n = std::fabs(lineQty);
    if (Quantity::sumIsZero(q, n)) return {};
    const Currency held = currentCost * q; // rounded to four decimals first
    return (held + lineAmount.abs()) / Quantity::add(q, n);
}

// A part with no row yet takes the line's price as its cost; an existing row takes the moving
// average of its stock and the line, and its quantity grows by `lineQty`.
ReceiptResult receiveIntoStock(const StockRow& row, Currency linePrice, Currency lineAmount, double lineQty) {
    ReceiptResult r;
    if (!row.exists) {
        r.createsRow = true;
        r.newQty = lineQty;
        r.cost = linePrice;
        return r;
    }
    r.cost = movingAverageCost(row.qty, row.cost, lineAmount, lineQty);
    r.newQty = Quantity::add(row.qty, lineQty);
    return r;
}

// Movements that do not receive at a price book the row's current cost, or the line's price when
// the part has no row.
Currency bookedCost(const StockRow& row, Currency linePrice) {
    return row.exists ? row.cost : linePrice;
}

// An unknown kind falls back to the booked cost, as do kinds that do not receive at their price.
Currency unitValueOf(int kind, Currency price, Currency booked) {
    const DocumentKind* k = DocumentKinds::ofMove(kind);
    return k && k->receivesAtPrice(kind) ? price : booked;
}

Currency costAfterUndoing(double qty, Currency cost, double change, Currency unitValue) {
    if (change > 0) {
        const double left = Quantity::add(qty, -change);
        const Currency valueLeft = cost * qty - unitValue * change;
        if (left > 0 && valueLeft > Currency()) return valueLeft / left;
        return cost;
    }
    if (change < 0) return movingAverageCost(qty, cost, unitValue * -change, -change);
    return cost;
}

namespace {

// Part codes and warehouse names as the database compares them (NOCASE:
// ASCII letters without regard to case).
QString nocaseKey(const QString& partId, const QString& warehouse) {
    // The 0x1f separator keeps ("AB","C") and ("A","BC") apart; only A–Z are lowered, matching
    // NOCASE, so other letters keep their case.
    QString key = partId + QChar(0x1f) + warehouse;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

// Parts named in one statement at most.
constexpr qsizetype kPartsPerStatement = 500;

// A name of one `kind` checked on file (onfile.h) once: `known` holds those
// found already.
void requireOnce(const QSqlDatabase& db, QSet<QString>& known, QChar kind, const QString& name,
                 void (*require)(const QSqlDatabase&, const QString&)) {
    // The kind letter keeps a warehouse and an employee of the same name apart in the one set.
    const QString key = kind + name;
    // Empty names are never checked.
    if (name.isEmpty() || known.contains(key)) return;
    require(db, name);
    // Recorded only after the check returns, so a name whose check does not return normally is
    // checked again next time.
    known.insert(key);
}

// The warehouse, handler and settlement method a movement writes are on file
// as it writes them.
void requireOnFile(const QSqlDatabase& db, const StockMovement& m, QSet<QString>& known) {
    requireOnce(db, known, QLatin1Char('W'), m.warehouse, &OnFile::requireWarehouse);
    requireOnce(db, known, QLatin1Char('E'), m.handler, &OnFile::requireEmployee);
    requireOnce(db, known, QLatin1Char('S'), m.settlement, &OnFile::requireSettlement);
}

} // namespace

namespace StockLedger {

// Statements are prepared on first use and kept for the life of the posting; `rows` lets later
// lines of the same part see what earlier lines wrote without reading again.
struct Posting::Impl {
    QSqlDatabase db;
    std::optional<PreparedStatement> readRow;
    std::optional<PreparedStatement> updateRow;
    std::optional<PreparedStatement> insertRow;
    std::optional<PreparedStatement> insertChange;
    // The rows known to this posting, as a read of them would find them now.
    QHash<QString, StockRow> rows;
    // The names found on file by this posting, each looked up once.
    QSet<QString> onFile;

    PreparedStatement& prepared(std::optional<PreparedStatement>& st, const char* sql) {
        if (!st) st.emplace(db, QString::fromLatin1(sql));
        return *st;
    }
};

Posting::Posting(const QSqlDatabase& db) : d_(std::make_unique<Impl>()) {
    d_->db = db;
}

Posting::~Posting() = default;

// Each wanted key is first cached as an empty row, so a part with no Stock row is known not to
// exist and post never queries it. Parts already cached are skipped.
void Posting::preload(const QString& warehouse, const QStringList& partIds) {
    QStringList wanted;
    for (const QString& id : partIds) {
        const QString key = nocaseKey(id, warehouse);
        if (d_->rows.contains(key)) continue;
        d_->rows.insert(key, StockRow{});
        wanted << id;
    }
    // At most 500 parts per statement: 1200 parts make statements of 500, 500 and 200.
    for (qsizetype from = 0; from < wanted.size(); from += kPartsPerStatement) {
        const QStringList chunk = wanted.mid(from, kPartsPerStatement);
        QStringList marks;
        QVariantList params{warehouse};
        for (const QString& id : chunk) {
            // The mark is named before the id is appended, so with the warehouse at :v0 the first
            // id gets :v1.
            marks << QStringLiteral(":v%1").arg(params.size());
            params << id;
        }
        // The first row of each part, as readStockRow takes it.
        QSqlQuery q = Sql::exec(d_->db,
                                QStringLiteral("select P_ID,Part_SL,Part_CB,id from Stock where W_Name=:v0 "
                                               "and P_ID in (%1) order by id")
                                    .arg(marks.join(QLatin1Char(','))),
                                params);
        // Rows come in id order, so keeping the first seen per key takes the lowest id, as
        // readStockRow does.
        QSet<QString> seen;
        while (Sql::next(q)) {
            const QString key = nocaseKey(q.value(0).toString(), warehouse);
            if (seen.contains(key)) continue;
            seen.insert(key);
            StockRow row;
            row.exists = true;
            row.qty = Quantity::fromVariant(q.value(1));
            row.cost = Currency::fromVariant(q.value(2));
            row.rowId = q.value(3).toLongLong();
            d_->rows.insert(key, row);
        }
    }
}

// Posts one line: updates or creates its Stock row, logs it in StockChange with the stock after
// it, and refreshes the cache.
PostedMovement Posting::post(const StockMovement& m) {
    const DocumentKind* kind = DocumentKinds::ofMove(m.kind);
    // Opening stock goes through OpeningBook or open, never through a posting.
    if (!kind || kind->openingStock)
        throw std::invalid_argument("the stock ledger books the lines of posted documents' movement kinds");
    // Every name is checked before anything is written.
    requireOnFile(d_->db, m, d_->onFile);
    const QString key = nocaseKey(m.partId, m.warehouse);
    StockRow row;
    if (const auto known = d_->rows.constFind(key); known != d_->rows.constEnd()) {
        row = *known;
    } else {
        QSqlQuery& q = d_->prepared(d_->readRow, "select Part_SL, Part_CB, id from Stock where P_ID=:v0 and "
                                                 "W_Name=:v1 order by id")
                           .run({m.partId, m.warehouse});
        if (Sql::next(q)) {
            row.exists = true;
            row.qty = Quantity::fromVariant(q.value(0));
            row.cost = Currency::fromVariant(q.value(1));
            row.rowId = q.value(2).toLongLong();
        }
        q.finish();
    }
    // Signed: positive adds to stock, negative takes from it.
    const double change = stockChangeOf(m.kind, m.sl);

    PostedMovement posted;
    double newQty = 0.0;
    // The amount is the line's value as a magnitude; movingAverageCost takes the magnitude of the
    // change too.
    if (kind->receivesAtPrice(m.kind)) {
        const ReceiptResult r = receiveIntoStock(row, m.price, (m.price * m.sl).abs(), change);
        posted.cost = r.cost;
        newQty = r.newQty;
    } else {
        posted.cost = bookedCost(row, m.price);
        newQty = Quantity::add(row.qty, change);
    }
    posted.createdRow = !row.exists;
    posted.onHand = newQty;

    // The row as a read would find it after this line.
    StockRow after;
    after.exists = true;
    if (row.exists) {
        d_->prepared(d_->updateRow, "update Stock set Part_SL=:v0,Part_CB=:v1 where id=:v2")
            .run({newQty, posted.cost.toVariant(), row.rowId});
        after.rowId = row.rowId;
        // The cost passes through a QVariant and back so the cache holds what a read of the row
        // would return.
        after.cost = Currency::fromVariant(posted.cost.toVariant());
    } else {
        // `newRowCost` sets only what the new Stock row holds; the StockChange row still logs
        // `posted.cost`.
        const Currency rowCost = m.newRowCost ? *m.newRowCost : posted.cost;
        const QSqlQuery& q =
            d_->prepared(d_->insertRow,
                         "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)")
                .run({m.warehouse, m.partId, newQty, rowCost.toVariant()});
        after.rowId = q.lastInsertId().toLongLong();
        after.cost = Currency::fromVariant(rowCost.toVariant());
    }
    // The quantity is converted the same way a read converts it.
    after.qty = Quantity::fromVariant(QVariant(newQty));
    // The next line of this part in this warehouse starts from this row.
    d_->rows.insert(key, after);

    // KC_sl logs the on-hand quantity after this line; an empty `ztsm` takes the kind's standard
    // text.
    const QSqlQuery& q =
        d_->prepared(d_->insertChange,
                     "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                     "Personnel_Name,Settlement,bz,KC_sl,InvoiceNO) "
                     "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16)")
            .run({m.docId, m.kind, m.ztsm.isEmpty() ? ztsmText(m.kind) : m.ztsm, m.partId,
                  m.price.toVariant(), m.sl, posted.cost.toVariant(), m.dateTime, m.operatorName, m.warehouse,
                  m.partnerId, m.partnerName, m.handler, m.settlement, m.remark, newQty, m.invoiceNo});
    posted.autoId = q.lastInsertId().toLongLong();
    ChangeHub::announce(d_->db, Change::Stock | Change::Documents);
    return posted;
}

// A labour line writes only to StockChange: Cb and KC_sl are 0, wx_zt marks it as labour, and
// Stock is left untouched, so only Documents is announced. The mechanic is checked on every call,
// outside the cache.
void postLabour(const QSqlDatabase& db, const LabourMovement& labour) {
    const StockMovement& m = labour.line;
    QSet<QString> known;
    requireOnFile(db, m, known);
    OnFile::requireEmployee(db, labour.mechanic);
    Sql::exec(db,
              QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,"
                             "DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,ze,wx_zt,Personnel_Name_wx,"
                             "tc,InvoiceNO) values(:v0,:v1,:v2,:v3,:v4,:v5,0,:v6,:v7,:v8,:v9,:v10,:v11,"
                             ":v12,:v13,0,:v14,:v15,:v16,:v17,:v18)"),
              {m.docId, m.kind, m.ztsm, m.partId, m.price.toVariant(), m.sl, m.dateTime, m.operatorName,
               m.warehouse, m.partnerName, m.remark, m.settlement, m.partnerId, m.handler,
               labour.amount.toVariant(), int(rlkLabour), labour.mechanic, labour.commission.toVariant(),
               m.invoiceNo});
    ChangeHub::announce(db, Change::Documents);
}

OpeningBook::OpeningBook(const QSqlDatabase& db)
    : stock_(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) "
                                "values(:v0,:v1,:v2,:v3,:v4)")),
      movement_(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,"
                                   "KC_sl) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10)")),
      db_(db) {}

// Every add is announced together in one announcement when the book goes, and only if something
// was booked.
OpeningBook::~OpeningBook() {
    if (booked_) ChangeHub::announce(db_, Change::Stock);
}

void OpeningBook::add(const Opening& o) {
    requireOnce(db_, warehouses_, QLatin1Char('W'), o.warehouse, &OnFile::requireWarehouse);
    // Begin_SL starts equal to the quantity on hand.
    stock_.run({o.warehouse, o.partId, o.qty, o.cost.toVariant(), o.qty});
    addMovement(o);
}

void OpeningBook::addMovement(const Opening& o) {
    requireOnce(db_, warehouses_, QLatin1Char('W'), o.warehouse, &OnFile::requireWarehouse);
    // The id is the moment as yyyyMMddHHmmss; Dj and Cb both hold the opening cost, and KC_sl the
    // opening quantity.
    movement_.run({o.moment.toString(QStringLiteral("yyyyMMddHHmmss")), int(smkOpening), Ztsm::Opening,
                   o.partId, o.cost.toVariant(), o.qty, o.cost.toVariant(),
                   o.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), o.operatorName, o.warehouse,
                   o.qty});
    booked_ = true;
}

void open(const QSqlDatabase& db, const Opening& o) {
    OnFile::requireWarehouse(db, o.warehouse);
    // The row the ledger books; another row of the code is left as it is.
    const StockRow row = readStockRow(db, o.partId, o.warehouse);
    // With no row, a temporary book adds the row and movement, and its destructor announces.
    if (!row.exists) return OpeningBook(db).add(o);
    Sql::exec(db, QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1,Begin_SL=:v2 where id=:v3"),
              {o.qty, o.cost.toVariant(), o.qty, row.rowId});
    // Only the earliest opening movement of the part in the warehouse is rewritten; any later ones
    // stay as they are.
    const int movements = Sql::execCount(
        db,
        QStringLiteral("update StockChange set Dj=:v0,Sl=:v1,Cb=:v2,KC_sl=:v3 where Auto_ID=(select Auto_ID "
                       "from StockChange where W_Name=:v4 and P_ID=:v5 and Zt=:v6 order by Auto_ID limit 1)"),
        {o.cost.toVariant(), o.qty, o.cost.toVariant(), o.qty, o.warehouse, o.partId, int(smkOpening)});
    // A row without an opening movement gets one.
    if (movements == 0) OpeningBook(db).addMovement(o);
    ChangeHub::announce(db, Change::Stock);
}

// Removes the part's opening movements and its Stock rows in every warehouse; its other movements
// stay.
void removePart(const QSqlDatabase& db, const QString& partId) {
    Sql::exec(db, QStringLiteral("delete from StockChange where P_ID=:v0 and Zt=:v1"),
              {partId, int(smkOpening)});
    Sql::exec(db, QStringLiteral("delete from Stock where P_ID=:v0"), {partId});
    ChangeHub::announce(db, Change::Stock);
}

// Changes a cost only if it still equals `shownCost`, the one the operator saw. Otherwise `r`
// returns with the current cost and quantity filled and its outcome left at its default.
CostChangeResult adjustCost(const QSqlDatabase& db, const CostChange& c) {
    OnFile::requireWarehouse(db, c.warehouse);
    const StockRow row = readStockRow(db, c.partId, c.warehouse);
    CostChangeResult r;
    if (!row.exists) return r;
    r.oldCost = row.cost;
    r.qty = row.qty;
    if (row.cost != c.shownCost) return r;
    if (c.newCost == row.cost) {
        r.outcome = CostChangeResult::Unchanged;
        return r;
    }
    Sql::exec(db, QStringLiteral("update Stock set Part_CB=:v0 where id=:v1"),
              {c.newCost.toVariant(), row.rowId});
    // CB_Change logs the old and new cost with the quantity they applied to.
    Sql::exec(db,
              QStringLiteral("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) "
                             "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
              {c.dateTime, c.partId, row.cost.toVariant(), c.newCost.toVariant(), row.qty, c.operatorName,
               c.warehouse});
    ChangeHub::announce(db, Change::Stock);
    r.outcome = CostChangeResult::Adjusted;
    return r;
}

// A one-off posting: nothing is cached from one call to the next.
PostedMovement post(const QSqlDatabase& db, const StockMovement& m) {
    return Posting(db).post(m);
}

namespace {

// The condition on StockChange that selects the document's rows.
Statement selectionOf(const DocumentMovements& d) {
    // An empty list would make `Zt in ()`, which is not valid SQL. Kinds are written into the SQL
    // as numbers; the id and warehouse are bound. Example: kinds {1,3} with a warehouse gives
    // "id=:v0 and Zt in (1,3) and W_Name=:v1".
    if (d.kinds.empty()) throw std::invalid_argument("a document's movements need their kinds");
    QStringList kinds;
    for (int k : d.kinds)
        kinds << QString::number(k);
    Statement s{QStringLiteral("id=:v0 and Zt in (%1)").arg(kinds.join(QLatin1Char(','))), {d.docId}};
    if (!d.warehouse.isEmpty()) {
        s.sql += QStringLiteral(" and W_Name=:v1");
        s.params << d.warehouse;
    }
    return s;
}

// One stock change a reversal takes back.
struct Undone {
    qint64 autoId = 0; // its Auto_ID
    double change = 0.0;
    Currency unitValue; // what a unit of it was worth in the stock value
};

// The stock changes a reversal takes back from one part in one warehouse,
// in posting order.
struct TakenBack {
    QString partId;
    QString warehouse;
    std::vector<Undone> changes;
};

// Lines whose stockSign is zero move no stock and are skipped. Rows arrive in Auto_ID order, so
// each place's changes stay in posting order; a place keeps the spelling of its first row.
std::vector<TakenBack> takenBack(const std::vector<BookedMovement>& rows) {
    std::vector<TakenBack> places;
    for (const BookedMovement& r : rows) {
        if (stockSign(r.kind, r.line) == 0) continue;
        // Codes and names compare without regard to case, as the database does.
        auto it = std::find_if(places.begin(), places.end(), [&](const TakenBack& p) {
            return p.partId.compare(r.partId, Qt::CaseInsensitive) == 0 &&
                   p.warehouse.compare(r.warehouse, Qt::CaseInsensitive) == 0;
        });
        if (it == places.end()) it = places.insert(places.end(), TakenBack{r.partId, r.warehouse, {}});
        it->changes.push_back(
            {r.autoId, stockChangeOf(r.kind, r.sl, r.line), unitValueOf(r.kind, r.price, r.cost)});
    }
    return places;
}

// Every later movement of the part in the warehouse (the document's own rows
// are gone already) loses from its KC_sl the changes booked before it.
void correctLaterRunningStock(const QSqlDatabase& db, const TakenBack& place) {
    // Each place holds at least one change, so front() is its earliest Auto_ID; only later rows
    // can need correcting.
    std::vector<std::pair<qint64, double>> later; // Auto_ID, KC_sl
    {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select Auto_ID,KC_sl from StockChange where P_ID=:v0 and "
                                               "W_Name=:v1 and Auto_ID>:v2 and coalesce(wx_zt,0)<>1 "
                                               "order by Auto_ID"),
                                {place.partId, place.warehouse, place.changes.front().autoId});
        while (Sql::next(q))
            later.push_back({q.value(0).toLongLong(), Quantity::fromVariant(q.value(1))});
    }
    if (later.empty()) return;
    PreparedStatement update(db, QStringLiteral("update StockChange set KC_sl=:v0 where Auto_ID=:v1"));
    std::size_t before = 0; // changes booked before the current row
    double undo = 0.0;
    for (const auto& [autoId, onHand] : later) {
        // Both lists are in Auto_ID order, so one pass adds up the changes booked before each row.
        // Example: changes +5 at 10 and −2 at 20; row 15 with KC_sl 30 becomes 25, row 25 with 28
        // becomes 25.
        while (before < place.changes.size() && place.changes[before].autoId < autoId)
            undo = Quantity::add(undo, place.changes[before++].change);
        // Rows with nothing to undo keep their KC_sl unwritten.
        if (Quantity::sumIsZero(undo, 0.0)) continue;
        update.run({Quantity::add(onHand, -undo), autoId});
    }
}

} // namespace

std::vector<BookedMovement> movementsOf(const QSqlDatabase& db, const DocumentMovements& document) {
    const Statement sel = selectionOf(document);
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select Auto_ID,P_ID,W_Name,Zt,Sl,coalesce(wx_zt,0),Ztsm,Dj,Cb "
                                           "from StockChange where ") +
                                sel.sql + QStringLiteral(" order by Auto_ID"),
                            sel.params);
    std::vector<BookedMovement> rows;
    while (Sql::next(q)) {
        BookedMovement r;
        r.autoId = q.value(0).toLongLong();
        r.partId = q.value(1).toString();
        r.warehouse = q.value(2).toString();
        r.kind = q.value(3).toInt();
        r.sl = Quantity::fromVariant(q.value(4));
        // Any wx_zt other than the labour mark reads as a part line.
        r.line = q.value(5).toInt() == rlkLabour ? rlkLabour : rlkPart;
        r.ztsm = q.value(6).toString();
        r.price = Currency::fromVariant(q.value(7));
        r.cost = Currency::fromVariant(q.value(8));
        rows.push_back(r);
    }
    return rows;
}

// The rows are read before they are copied and deleted, since both the Stock corrections and the
// caller need them; with no rows nothing is written or announced.
std::vector<BookedMovement> reverse(const QSqlDatabase& db, const DocumentMovements& document) {
    const std::vector<BookedMovement> rows = movementsOf(db, document);
    if (rows.empty()) return rows;
    const Statement sel = selectionOf(document);
    Sql::exec(db,
              QStringLiteral("insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,"
                             "DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,wx_zt,"
                             "Personnel_Name_wx,tc,ze) "
                             "select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,"
                             "DW_ID,Personnel_Name,KC_sl,InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze "
                             "from StockChange where ") +
                  sel.sql + QStringLiteral(" order by Auto_ID"),
              sel.params);
    Sql::exec(db, QStringLiteral("delete from StockChange where ") + sel.sql, sel.params);

    for (const TakenBack& place : takenBack(rows)) {
        // Read after the delete; a place with no Stock row still has its later running stock
        // corrected.
        const StockRow row = readStockRow(db, place.partId, place.warehouse);
        if (row.exists) {
            // The document's lines of this part here, last first.
            double qty = row.qty;
            Currency cost = row.cost;
            // Undone last first, each step starting from the stock as it stood after that line.
            for (auto it = place.changes.crbegin(); it != place.changes.crend(); ++it) {
                cost = costAfterUndoing(qty, cost, it->change, it->unitValue);
                qty = Quantity::add(qty, -it->change);
            }
            Sql::exec(db, QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1 where id=:v2"),
                      {qty, cost.toVariant(), row.rowId});
        }
        correctLaterRunningStock(db, place);
    }
    ChangeHub::announce(db, Change::Stock | Change::Documents);
    return rows;
}

// Without days the whole table is emptied; Stock rows have no date, so a period for them throws
// before anything is deleted.
void clear(const QSqlDatabase& db, Book book, const std::optional<Period::Range>& days) {
    const QString table = book == Book::Stock       ? QStringLiteral("Stock")
                          : book == Book::Movements ? QStringLiteral("StockChange")
                                                    : QStringLiteral("CB_Change");
    if (!days) {
        Sql::exec(db, QStringLiteral("delete from ") + table);
    } else {
        if (book == Book::Stock) throw std::invalid_argument("Stock rows have no date");
        const Statement period = Period::condition(QStringLiteral("Date_Time"), *days);
        Sql::exec(db, QStringLiteral("delete from %1 where %2").arg(table, period.sql), period.params);
    }
    ChangeHub::announce(db,
                        book == Book::Movements ? Change::Stock | Change::Documents : Changes(Change::Stock));
}

} // namespace StockLedger

// Example: due 100, paid 60, discount 5, prepayment 10 leaves 25 open.
Currency openAmount(Currency due, Currency paid, Currency discount, Currency prepayment) {
    return due - paid - discount - prepayment;
}

// Sum of each line's cost times quantity.
Currency documentCost(const std::vector<CostLine>& partLines) {
    Currency total;
    for (const CostLine& l : partLines)
        total += l.cb * l.sl;
    return total;
}

QString shortageQuantityLabel(ShortageKind kind) {
    switch (kind) {
    case ShortageKind::Sale:
        return QStringLiteral("  销售数量：");
    case ShortageKind::PurchaseReturn:
        return QStringLiteral("  退货数量：");
    case ShortageKind::Transfer:
        return QStringLiteral("  调出数量：");
    case ShortageKind::Loss:
        return QStringLiteral("  报损数量：");
    case ShortageKind::TransferReversal:
        return QStringLiteral("  调入数量：");
    case ShortageKind::OverflowReversal:
        return QStringLiteral("  报溢数量：");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::vector<ShortPart> findShortages(const QSqlDatabase& db, const QString& warehouse,
                                     const std::vector<ShortageLine>& lines) {
    // Part codes compare without regard to case, as the database does.
    std::vector<ShortPart> totals;
    // One total per part, compared without case; the first spelling is kept and later lines add to
    // its quantity.
    for (const ShortageLine& l : lines) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const ShortPart& p) {
            return p.partId.compare(l.partId, Qt::CaseInsensitive) == 0;
        });
        if (it == totals.end())
            totals.push_back({l.partId, warehouse, 0.0, l.qty});
        else
            it->docQty = Quantity::add(it->docQty, l.qty);
    }
    // What each part holds in the warehouse, for all the parts at once.
    QHash<QString, QVariant> held;
    for (std::size_t from = 0; from < totals.size(); from += kPartsPerStatement) {
        const std::size_t to = std::min(totals.size(), from + static_cast<std::size_t>(kPartsPerStatement));
        QStringList marks;
        QVariantList params{warehouse};
        for (std::size_t i = from; i < to; ++i) {
            marks << QStringLiteral(":v%1").arg(params.size());
            params << totals[i].partId;
        }
        // The row the ledger books, whatever another row of the code holds.
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("select st.P_ID,st.Part_SL from Stock st where st.W_Name=:v0 and "
                                     "st.P_ID in (%1) and ")
                              .arg(marks.join(QLatin1Char(','))) +
                          SameCode::firstStock(QStringLiteral("st")),
                      params);
        // Keyed by part alone (empty warehouse), since one statement covers one warehouse.
        while (Sql::next(q))
            held.insert(nocaseKey(q.value(0).toString(), {}), q.value(1));
    }
    std::vector<ShortPart> shortParts;
    for (ShortPart& p : totals) {
        // A part with no Stock row reads its quantity from an empty QVariant.
        p.onHand = Quantity::fromVariant(held.value(nocaseKey(p.partId, {})));
        // A difference within Quantity's zero tolerance is no shortage. Example: 3 held against 5
        // asked is short.
        if (p.onHand < p.docQty && !Quantity::sumIsZero(p.onHand, -p.docQty)) shortParts.push_back(p);
    }
    return shortParts;
}

QString shortageText(const std::vector<ShortPart>& parts, ShortageKind kind) {
    QString text;
    for (const ShortPart& p : parts) {
        text += QStringLiteral("配件编码：") + p.partId + QStringLiteral("  库存数量：") +
                Quantity::toText(p.onHand) + shortageQuantityLabel(kind) + Quantity::toText(p.docQty) +
                QLatin1Char('\n');
    }
    return text;
}

// Shortage with negative stock forbidden refuses; allowed, it asks only when the warning is on.
ShortageDecision decideShortage(bool anyShort, bool allowNegativeStock, bool stockShortWarn) {
    if (!anyShort) return ShortageDecision::Proceed;
    if (!allowNegativeStock) return ShortageDecision::Refuse;
    return stockShortWarn ? ShortageDecision::Ask : ShortageDecision::Proceed;
}

// Shortages of every warehouse go into one list and one decision.
ShortageJudgment judgeShortage(const QSqlDatabase& db, const std::vector<ShortageLines>& lines,
                               bool allowNegativeStock, bool stockShortWarn) {
    ShortageJudgment judgment;
    for (const ShortageLines& w : lines)
        for (ShortPart& p : findShortages(db, w.warehouse, w.lines))
            judgment.parts.push_back(std::move(p));
    judgment.decision = decideShortage(!judgment.parts.empty(), allowNegativeStock, stockShortWarn);
    return judgment;
}

// Tells whether an answer the operator already gave covers a later judgment: a later Proceed
// always is, a later Refuse never is. A later Ask is covered only by an earlier Ask that named
// each short part with no less on hand and no smaller quantity. Example: asked with 3 held and 5
// wanted, a later 2 held is not covered.
bool ShortageJudgment::covers(const ShortageJudgment& later) const {
    switch (later.decision) {
    case ShortageDecision::Proceed:
        return true;
    case ShortageDecision::Refuse:
        return false;
    case ShortageDecision::Ask:
        break;
    }
    if (decision != ShortageDecision::Ask) return false;
    // Codes and warehouses compare without regard to case, as the database does.
    return std::all_of(later.parts.begin(), later.parts.end(), [&](const ShortPart& now) {
        return std::any_of(parts.begin(), parts.end(), [&](const ShortPart& asked) {
            return asked.partId.compare(now.partId, Qt::CaseInsensitive) == 0 &&
                   asked.warehouse.compare(now.warehouse, Qt::CaseInsensitive) == 0 &&
                   !(now.onHand < asked.onHand) && !(asked.docQty < now.docQty);
        });
    });
}

// Refuse shows the refusal with the list of parts; Ask shows the question, and a yes proceeds
// while a no declines.
ShortageOutcome presentShortage(const ShortageJudgment& judgment, ShortageKind kind,
                                const QString& refusalText, const QString& questionText, Messages& messages) {
    switch (judgment.decision) {
    case ShortageDecision::Proceed:
        return ShortageOutcome::Proceed;
    case ShortageDecision::Refuse:
        messages.information(Messages::SystemInfo(), refusalText + shortageText(judgment.parts, kind));
        return ShortageOutcome::Refused;
    case ShortageDecision::Ask:
        return messages.question(Messages::SystemPrompt(), questionText + shortageText(judgment.parts, kind))
                   ? ShortageOutcome::Proceed
                   : ShortageOutcome::Declined;
    }
    // Reached only by a decision outside the enumeration.
    return ShortageOutcome::Refused;
}
