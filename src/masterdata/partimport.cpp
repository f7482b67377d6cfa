/*
 * Defines the part import: the field captions its mapping offers, the checks made before a start,
 * and the row writer that SheetImport::run is given. Each row reads all its number cells first,
 * then rejects a code repeated in the file or already in PartBasic. It finds the vehicle-model
 * node by name through a cache and inserts the part through a prepared statement. When the row has
 * a stock quantity, it also books opening stock in the chosen warehouse. A run that wrote any part
 * announces Change::Parts.
 */
#include "partimport.h"

#include "changes.h"
#include "codes.h"
#include "numberentry.h"
#include "pinyin.h"
#include "sql.h"
#include "stockrules.h"
#include "tdm.h"
#include "workbook.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <stdexcept>

namespace PartImport {

// A caption's position is its Field value: notANumber and the mapping both index by Field, so the
// order must match Field.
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
    // The code column is required: it is both each row's key and the column handed to
    // SheetImport::run.
    if (!mapping.isMapped(Code)) return Refusal{QStringLiteral("请选配件编码对应字段！")};
    // Stock is booked into a warehouse, so a mapped quantity needs one; the refusal names
    // AdvComboBox2 as the control it concerns.
    if (mapping.isMapped(StockQty) && warehouse.isEmpty())
        return Refusal{QStringLiteral("导入的配件有库存数量，请选择存放仓库！"),
                       QStringLiteral("AdvComboBox2")};
    return std::nullopt;
}

namespace {

// The vehicle-model code a part gets when the model column is unmapped or its name matches no
// node.
const QString TopModel = QStringLiteral("00000001");

// A number cell as the field's rules read it, thousands separated by commas
// or not ("1,234.5"); a number the workbook shows with an exponent ("1e-05")
// is read too. Problem::None with an empty text.
NumberEntry::Reading readNumber(const QString& text, NumberEntry::Kind kind) {
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
    static const QRegularExpression exponent(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)[eE][+-]?\d+$)"));
    QString t = text.trimmed();
    // Commas are removed only in the grouped form: "1,234.5" becomes "1234.5", while "12,34" stays
    // as it is and is judged by the rules.
    if (grouped.match(t).hasMatch()) t.remove(QLatin1Char(','));
    if (exponent.match(t).hasMatch()) {
        const double v = QLocale::c().toDouble(t);
        // Written out in full, the number goes through the same rules.
        if (std::isfinite(v) && std::fabs(v) < 1e15) t = QString::number(v, 'f', 6);
    }
    return NumberEntry::read(t, NumberEntry::Rules{kind, true});
}

// Why a row's number cell cannot be read: "计划进价1不是数字：abc".
QString notANumber(Field field, const QString& text) {
    return fieldCaptions().at(field) + QStringLiteral("不是数字：") + text.trimmed();
}

} // namespace

SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const QString& warehouse, const SheetImport::Progress& progress,
                         const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    // An unmapped field reads as an empty cell.
    auto cellOf = [&](int row, Field f) {
        return mapping.isMapped(f) ? book.cell(row, mapping.column(f)) : QString();
    };
    QHash<QString, QString> models; // vehicle-model name → node code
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
        for (Field f :
             {Purchase1, Purchase2, Purchase3, Trade1, Trade2, Trade3, Retail, Minimum, StockCost}) {
            const QString text = cellOf(row, f);
            const NumberEntry::Reading r = readNumber(text, NumberEntry::Kind::Money);
            if (!r.ok()) return notANumber(f, text);
            money.insert(f, r.money);
        }
        std::optional<double> stockQty;
        if (mapping.isMapped(StockQty) && !cellOf(row, StockQty).trimmed().isEmpty()) {
            const QString text = cellOf(row, StockQty);
            const NumberEntry::Reading r = readNumber(text, NumberEntry::Kind::Quantity);
            if (!r.ok()) return notANumber(StockQty, text);
            stockQty = r.quantity;
        }

        const QString code = cellOf(row, Code).trimmed();
        // Codes are compared lower-cased, so "AB1" after "ab1" fails as repeated. A code is marked
        // seen only once the row's numbers have read, so a row that fails on a number doesn't
        // block a later row with the same code.
        const QString key = code.toLower();
        const bool repeated = seen.contains(key);
        seen.insert(key);
        if (repeated) return QStringLiteral("该配件编码已经存在");
        {
            QSqlQuery& q = exists.run({code});
            // A code already in PartBasic fails with the same message as a repeat within the file.
            if (Sql::next(q) && q.value(0).toLongLong() > 0) return QStringLiteral("该配件编码已经存在");
        }

        QString model = TopModel;
        if (mapping.isMapped(Model)) {
            const QString text = cellOf(row, Model);
            // Each distinct model text costs one query; its answer, found or not, is cached for
            // the rest of the run.
            auto it = models.constFind(text);
            if (it == models.constEnd()) {
                const QVariant found = Sql::scalar(
                    db, QStringLiteral("select Child_Num from Part_Class where NoteName=:v0"), {text});
                // A missing row or an empty Child_Num falls back to TopModel.
                it = models.insert(text, found.isValid() && !found.toString().isEmpty() ? found.toString()
                                                                                        : TopModel);
            }
            model = *it;
        }
        const QString name = cellOf(row, Name).trimmed();
        auto price = [&](Field f) { return money.value(f).toVariant(); };
        // The values follow insertPart's column list; columns with no import field get 0 or an
        // empty text.
        insertPart.run({code,
                        name,
                        pinyinShortCode(name),
                        cellOf(row, Unit),
                        cellOf(row, Spec),
                        model,
                        cellOf(row, Brand),
                        cellOf(row, Origin),
                        cellOf(row, Imported) == QStringLiteral("是") ? 1 : 0,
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
            // Without a valid moment, each row takes the time of its own write.
            const QDateTime stamp = moment.isValid() ? moment : QDateTime::currentDateTime();
            // The booked cost is the row's 成本均价, which is 0 when the cell is empty.
            openings.add({code, warehouse, qty, money.value(StockCost), stamp, dm.context().OperatorName});
        }
        return std::nullopt;
    };
    SheetImport::Outcome outcome =
        SheetImport::run(db, book, mapping.column(Code), QStringLiteral("导入商品："), writer, progress);
    outcome.lines
        << QStringLiteral("导入结束：成功 %1 行，失败 %2 行。").arg(outcome.succeeded).arg(outcome.failed);
    // Other screens are told of new parts only when at least one row was written.
    if (outcome.succeeded > 0) ChangeHub::announce(db, Change::Parts);
    return outcome;
}

} // namespace PartImport
