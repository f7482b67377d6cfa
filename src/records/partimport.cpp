/*
 * Imports new parts from a mapped worksheet, one part per row, with optional opening stock in one
 * warehouse. checkStart is meant to pass before run is called. run builds a RowWriter whose write
 * lambda handles a single row, then hands it to SheetImport::run with the code column. Across the
 * rows of one run, the lambda shares several things: the seen set of codes, the model-name cache,
 * and the prepared insert and existence statements. After the rows, a closing line with the counts
 * and any stop note is appended, and parts are announced as changed when at least one row
 * succeeded.
 */
#include "partimport.h"

#include "changes.h"
#include "codes.h"
#include "numberentry.h"
#include "pinyin.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"
#include "workbook.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

namespace PartImport {

// Captions are looked up by Field value (fieldCaptions().at(field)), so their order must stay
// exactly that of the Field enum. The list is built once on first use.
const QStringList& fieldCaptions() {
    static const QStringList captions{
        QStringLiteral("配件编码"),  QStringLiteral("配件名称"),  QStringLiteral("单位"),
        QStringLiteral("适用车型"),  QStringLiteral("规格"),      QStringLiteral("品牌"),
        QStringLiteral("是否进口"),  QStringLiteral("计划进价1"), QStringLiteral("计划进价2"),
        QStringLiteral("计划进价3"), QStringLiteral("批发价格1"), QStringLiteral("批发价格2"),
        QStringLiteral("批发价格3"), QStringLiteral("零售价格"),  QStringLiteral("最低售价"),
        QStringLiteral("产地"),      QStringLiteral("备注"),      QStringLiteral("库存数量"),
        QStringLiteral("成本均价"),
    };
    return captions;
}

SheetImport::Mapping newMapping() {
    return SheetImport::Mapping(fieldCaptions());
}

Check checkStart(const SheetImport::Mapping& mapping, const QString& warehouse) {
    // The code column is required because it is both the row's key and the column passed to
    // SheetImport::run as the code column.
    if (!mapping.isMapped(Code)) return Refusal{QStringLiteral("请选配件编码对应字段！")};
    // A mapped stock column needs a warehouse even if all its cells turn out empty, since the
    // check runs before any row is read.
    if (mapping.isMapped(StockQty) && warehouse.isEmpty())
        return Refusal{QStringLiteral("导入的配件有库存数量，请选择存放仓库！"),
                       QStringLiteral("AdvComboBox2")};
    return std::nullopt;
}

namespace {

// The model node written when the model column is unmapped, or when its name has no Part_Class
// entry or an empty one.
const QString TopModel = QStringLiteral("00000001");

// Why a row's number cell cannot be read: "计划进价1不是数字：abc".
QString numberRefusal(Field field, const QString& text, NumberEntry::Problem problem) {
    return SheetImport::numberRefusal(fieldCaptions().at(field), text, problem);
}

// A yes/no cell: "是", or the tick "√" a list's export writes; anything else
// (an empty cell included) is no.
bool isYes(const QString& text) {
    const QString t = text.trimmed();
    return t == QStringLiteral("是") || t == QStringLiteral("√");
}

} // namespace

SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const QString& warehouse, const SheetImport::Progress& progress,
                         const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    // An unmapped field reads as an empty string. Money therefore becomes 0, stock is not booked,
    // and text columns are written empty.
    auto cellOf = [&](int row, Field f) {
        return mapping.isMapped(f) ? book.cell(row, mapping.column(f)) : QString();
    };
    // Keyed by the raw cell text, so names differing only in surrounding spaces are looked up
    // separately.
    QHash<QString, QString> models; // vehicle-model name → node code
    // Holds codes in lower case. A code is inserted before the database check, so even a row that
    // then fails because PartBasic has it still makes later repeats fail.
    QSet<QString> seen;             // codes of earlier rows, as the database compares them

    // Thousands of rows run the same few statements: each is prepared once.
    PreparedStatement exists(db, QStringLiteral("select count(*) from PartBasic where P_ID=:v0"));
    PreparedStatement insertPart(
        db,
        QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Specifications,P_Brand,"
                       "P_Address,P_Import,P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,"
                       "P_TradePrice2,P_TradePrice3,P_RetailPrice,P_MinimumPrice,P_P_Number,P_Weight,"
                       "P_HandBook,P_BeginPage,P_EndPage,P_StockUp,P_StockDown,P_BZ,P_StopUse) "
                       "values(:P_ID,:P_Name,:P_NameShort,:P_Unit,:P_Type,:P_Specifications,:P_Brand,"
                       ":P_Address,:P_Import,:P_PurchasePrice1,:P_PurchasePrice2,:P_PurchasePrice3,"
                       ":P_TradePrice1,:P_TradePrice2,:P_TradePrice3,:P_RetailPrice,:P_MinimumPrice,"
                       ":P_P_Number,:P_Weight,:P_HandBook,:P_BeginPage,:P_EndPage,:P_StockUp,:P_StockDown,"
                       ":P_BZ,:P_StopUse)"));
    StockLedger::OpeningBook openings(db);

    SheetImport::RowWriter writer;
    writer.name = [&](int row) { return cellOf(row, Name).trimmed(); };
    writer.write = [&](int row) -> std::optional<QString> {
        // Every number of the row is read before anything is written; an
        // empty cell is 0 (an empty stock quantity books no stock).
        QHash<int, Currency> money;
        // StockCost is read even when no quantity follows, so an unreadable cost fails the row
        // regardless. For example, "abc" under Purchase1 returns "计划进价1不是数字：abc" before anything
        // is written.
        for (Field f :
             {Purchase1, Purchase2, Purchase3, Trade1, Trade2, Trade3, Retail, Minimum, StockCost}) {
            const QString text = cellOf(row, f);
            const NumberEntry::Reading r = SheetImport::readNumber(text, NumberEntry::Kind::Money);
            if (!r.ok()) return numberRefusal(f, text, r.problem);
            money.insert(f, r.money);
        }
        std::optional<double> stockQty;
        // Only a non-blank trimmed cell is parsed: a cell of spaces books no stock rather than
        // failing.
        if (mapping.isMapped(StockQty) && !cellOf(row, StockQty).trimmed().isEmpty()) {
            const QString text = cellOf(row, StockQty);
            const NumberEntry::Reading r = SheetImport::readNumber(text, NumberEntry::Kind::Quantity);
            if (!r.ok()) return numberRefusal(StockQty, text, r.problem);
            stockQty = r.quantity;
        }

        const QString code = cellOf(row, Code).trimmed();
        // With "ab1" on one row and "AB1" on a later one, the later row fails as repeated, before
        // the database is asked.
        const QString key = code.toLower();
        const bool repeated = seen.contains(key);
        seen.insert(key);
        if (repeated) return QStringLiteral("该配件编码已经存在");
        {
            // The database is asked with the trimmed code as typed, so its own text comparison
            // decides case matching there.
            QSqlQuery& q = exists.run({code});
            if (Sql::next(q) && q.value(0).toLongLong() > 0) return QStringLiteral("该配件编码已经存在");
        }

        QString model = TopModel;
        if (mapping.isMapped(Model)) {
            const QString text = cellOf(row, Model);
            // Misses are cached too: a name without a Part_Class row is stored as TopModel, so
            // each distinct name is queried at most once per run.
            auto it = models.constFind(text);
            if (it == models.constEnd()) {
                const QVariant found = Sql::scalar(
                    db, QStringLiteral("select Child_Num from Part_Class where NoteName=:v0"), {text});
                it = models.insert(text, found.isValid() && !found.toString().isEmpty() ? found.toString()
                                                                                        : TopModel);
            }
            model = *it;
        }
        const QString name = cellOf(row, Name).trimmed();
        auto price = [&](Field f) { return money.value(f).toVariant(); };
        // The columns the sheet does not supply (number, weight, handbook, pages, stock limits,
        // stop flag) are written as 0 or an empty text. The import flag is 1 only for "是" or "√".
        insertPart.run({code,
                        name,
                        pinyinShortCode(name),
                        cellOf(row, Unit),
                        cellOf(row, Spec),
                        model,
                        cellOf(row, Brand),
                        cellOf(row, Origin),
                        isYes(cellOf(row, Imported)) ? 1 : 0,
                        price(Purchase1),
                        price(Purchase2),
                        price(Purchase3),
                        price(Trade1),
                        price(Trade2),
                        price(Trade3),
                        price(Retail),
                        price(Minimum),
                        0,
                        0,
                        QString(),
                        0,
                        0,
                        0,
                        0,
                        cellOf(row, Remark),
                        0});

        if (stockQty) {
            const double qty = *stockQty;
            // An invalid moment means each row takes the current time when it is written, so
            // stamps within one import may differ.
            const QDateTime stamp = moment.isValid() ? moment : QDateTime::currentDateTime();
            // The cost is the row's StockCost, or 0 when that cell is empty; the warehouse is the
            // one checkStart required.
            openings.add({code, warehouse, qty, money.value(StockCost), stamp, dm.currentOperatorName()});
        }
        return std::nullopt;
    };
    SheetImport::Outcome outcome =
        SheetImport::run(db, book, mapping.column(Code), QStringLiteral("导入商品："), writer, progress);
    QString closing =
        QStringLiteral("导入结束：成功 %1 行，失败 %2 行。").arg(outcome.succeeded).arg(outcome.failed);
    // stopNote is empty unless rows were left unread, and then it is appended after the counts.
    if (const QString note = SheetImport::stopNote(outcome, fieldCaptions().at(Code)); !note.isEmpty())
        closing += note + QStringLiteral("。");
    outcome.lines << closing;
    // Nothing is announced when every row failed, since nothing was inserted.
    if (outcome.succeeded > 0) ChangeHub::announce(db, Change::Parts);
    return outcome;
}

} // namespace PartImport
