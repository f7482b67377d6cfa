/*
 * Imports counted quantities from a mapped workbook into a count sheet. checkStart validates the
 * warehouse and the mapping, and newSheet prepares a sheet that is not written yet. run walks the
 * rows through SheetImport with a writer that checks each row. It then either adds the count to
 * the part's existing line through PartLines or inserts a new StockPD line built from the
 * warehouse's Stock row and the part's PartBasic row. The sheet passed to run is updated in place:
 * its number is confirmed and stored is set once a line is inserted.
 */
#include "countimport.h"

#include "codes.h"
#include "samecode.h"
#include "sql.h"
#include "workbook.h"

#include <utility>

namespace CountImport {

const QStringList& fieldCaptions() {
    static const QStringList captions{QStringLiteral("配件编码"), QStringLiteral("盘点数量")};
    return captions;
}

SheetImport::Mapping newMapping() {
    return SheetImport::Mapping(fieldCaptions());
}

Check checkStart(const SheetImport::Mapping& mapping, const QString& warehouse) {
    // The checks run in this order and only the first failure is reported: warehouse, then the
    // code mapping, then the quantity mapping.
    if (warehouse.isEmpty()) return Refusal{NoWarehouseText, WarehouseField};
    if (!mapping.isMapped(Code)) return Refusal{NoCodeText, CodeField};
    if (!mapping.isMapped(Quantity)) return Refusal{NoQuantityText, QuantityField};
    return std::nullopt;
}

StockCount::Sheet newSheet(const QSqlDatabase& db, const QString& warehouse, const QDateTime& now) {
    StockCount::Sheet s;
    // The number is only proposed here; run confirms it when the first line is written.
    s.number = StockCount::newNumber(db, now);
    s.warehouse = warehouse;
    s.date = now.date();
    s.scope = ImportScope;
    return s;
}

SheetImport::Outcome run(const QSqlDatabase& db, const Workbook& book, const SheetImport::Mapping& mapping,
                         StockCount::Sheet& sheet, const SheetImport::Progress& progress) {
    const int codeColumn = mapping.column(Code);
    const int quantityColumn = mapping.column(Quantity);
    auto codeOf = [&](int row) { return book.cell(row, codeColumn).trimmed(); };

    // One query answers both checks. :v0 and :v2 both take the code, so the first count is the
    // part's PartBasic rows and the second its Stock rows in the sheet's warehouse.
    PreparedStatement known(db, QStringLiteral("select (select count(*) from PartBasic where P_ID=:v0),"
                                               "(select count(*) from Stock where W_Name=:v1 and P_ID=:v2)"));
    PreparedStatement insert(
        db, QStringLiteral(
                "insert into StockPD(pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,"
                "Date_Time,Personnel_Name) "
                "select :v0,Stock.W_Name,Stock.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                "Stock.Part_SL,Stock.Part_CB,:v1,:v2,:v3,'' "
                "from Stock join PartBasic on Stock.P_ID=PartBasic.P_ID and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) +
                // The code's first row there, the one the correction books on.
                QStringLiteral(" where Stock.W_Name=:v4 and Stock.P_ID=:v5 and ") +
                SameCode::firstStock(QStringLiteral("Stock")));
    StockCount::PartLines partLines(db);
    const QString date = sheet.date.toString(QStringLiteral("yyyy-MM-dd"));
    QString added; // the line of a row whose count went onto the part's line

    SheetImport::RowWriter writer;
    writer.name = codeOf;
    // The note is handed back once and then cleared, so a merge note from one row cannot appear on
    // the next row's line.
    writer.writtenLine = [&](int) { return std::exchange(added, QString()); };
    writer.write = [&](int row) -> std::optional<QString> {
        const QString code = codeOf(row);
        const QString text = book.cell(row, quantityColumn);
        const NumberEntry::Reading reading = SheetImport::readNumber(text, NumberEntry::Kind::Quantity);
        if (!reading.ok())
            return SheetImport::numberRefusal(fieldCaptions().at(Quantity), text, reading.problem);
        const double counted = reading.quantity; // 0 for an empty cell
        // A count the count document refuses fails the row with LineQuantity's own text.
        if (auto text = LineQuantity::check(LineQuantity::Document::Count, counted)) return *text;
        {
            QSqlQuery& q = known.run({code, sheet.warehouse, code});
            // Having no result row and having a zero part count both mean the code is unknown.
            if (!Sql::next(q)) return UnknownPartText;
            if (q.value(0).toLongLong() == 0) return UnknownPartText;
            if (q.value(1).toLongLong() == 0) return NotStockedText;
        }
        // The number is confirmed before either kind of write, so the sheet's first line is stored
        // under the confirmed number.
        StockCount::confirmNumber(db, sheet, QDateTime::currentDateTime());
        // addTo returns true when the sheet already holds the part and the count went onto its
        // line; no new row is inserted then.
        if (partLines.addTo(sheet, code, counted)) {
            added = StockCount::addedNote(code);
            return std::nullopt;
        }
        // The values bind :v0 to :v5 in order: number, count, state cssOpen, date, warehouse,
        // code.
        insert.run({sheet.number, counted, int(cssOpen), date, sheet.warehouse, code});
        sheet.stored = true;
        return std::nullopt;
    };
    SheetImport::Outcome outcome =
        SheetImport::run(db, book, codeColumn, QStringLiteral("导入配件："), writer, progress);
    QString closing =
        QStringLiteral("导入配件完成；导入成功%1个，导入失败%2个").arg(outcome.succeeded).arg(outcome.failed);
    // The stop note is appended only when SheetImport reports rows left unread.
    if (const QString note = SheetImport::stopNote(outcome, fieldCaptions().at(Code)); !note.isEmpty())
        closing += QStringLiteral("；") + note;
    outcome.lines << closing;
    return outcome;
}

} // namespace CountImport
