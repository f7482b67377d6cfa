/*
 * Imports customers from a workbook sheet by giving SheetImport::run a row writer. For each row
 * the writer reads the opening amount and rejects a code that is already stored or that appeared
 * earlier in the sheet. It then maps the category name to a category code, inserts the customer
 * and opens its ledger row. The writer returns a failure text or nullopt; run() adds a summary
 * line to what SheetImport::run collects and writes the same counts to the operation log. The
 * category cache and the seen codes last for one run only.
 */
#include "customerimport.h"

#include "codes.h"
#include "partnerledger.h"
#include "partners.h"
#include "pinyin.h"
#include "sql.h"
#include "tdm.h"
#include "workbook.h"

#include <QHash>
#include <QSet>

namespace CustomerImport {

const QStringList& fieldCaptions() {
    static const QStringList captions{
        QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"),
        QStringLiteral("联系人"),   QStringLiteral("联系电话"), QStringLiteral("联系地址"),
        QStringLiteral("备注"),     QStringLiteral("期初金额"), QStringLiteral("业务员"),
    };
    return captions;
}

SheetImport::Mapping newMapping() {
    return SheetImport::Mapping(fieldCaptions());
}

Check checkStart(const SheetImport::Mapping& mapping) {
    if (!mapping.isMapped(Code)) return Refusal{QStringLiteral("请选客户编号对应字段！")};
    return std::nullopt;
}

SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const SheetImport::Progress& progress, const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    // The category used when the column is unmapped or its name finds no category code.
    const QString root = QStringLiteral("00000001");
    auto cellOf = [&](int row, Field f) {
        // An unmapped field reads as an empty string, so a missing column behaves like a column of
        // empty cells.
        return mapping.isMapped(f) ? book.cell(row, mapping.column(f)) : QString();
    };
    QHash<QString, QString> categories;
    QSet<QString> seen;

    SheetImport::RowWriter writer;
    writer.name = [&](int row) { return cellOf(row, Name); };
    writer.write = [&](int row) -> std::optional<QString> {
        // The opening amount is read before anything is written: an empty
        // cell is none, a cell that cannot be read refuses the row.
        std::optional<Currency> opening;
        if (const QString text = cellOf(row, Opening); !text.trimmed().isEmpty()) {
            const NumberEntry::Reading r = SheetImport::readNumber(text, NumberEntry::Kind::Money);
            if (!r.ok()) return SheetImport::numberRefusal(fieldCaptions().at(Opening), text, r.problem);
            opening = r.money.toCents(); // an opening balance is whole cents
        }
        const Currency amount = opening.value_or(Currency{});

        const QString code = cellOf(row, Code).trimmed();
        // Within the sheet, codes are compared case-insensitively: 'c001' on a later row fails
        // when 'C001' came first. The database check uses the trimmed code as it is.
        const QString key = code.toLower();
        const bool repeated = seen.contains(key);
        // The code is recorded before any check can fail, so a later row with the same code also
        // fails.
        seen.insert(key);
        if (repeated || Partners::codeExists(db, Partners::Side::Customer, code))
            return QStringLiteral("该客户编号已经存在");

        const QString name = cellOf(row, Name);
        QString category = root;
        if (mapping.isMapped(Category)) {
            const QString text = cellOf(row, Category).trimmed();
            auto it = categories.constFind(text);
            if (it == categories.constEnd()) {
                const QVariant found = Sql::scalar(
                    db, QStringLiteral("select Child_Num from Customer_Type where NoteName=:v0"), {text});
                // Each distinct category text is queried once; a name with no row or an empty code
                // is cached as the root, so later rows skip the query.
                it = categories.insert(text, found.isValid() && !found.toString().isEmpty() ? found.toString()
                                                                                            : root);
            }
            category = *it;
        }
        // C_Stop is written as 0 and xszk as 1; C_ZT, C_Birthday and CarNO are written empty.
        Sql::exec(
            db,
            QStringLiteral("insert into CustomerBasic(C_id,C_Name,C_NameShort,C_Linkman,C_Tel,C_Address,"
                           "C_BZ,C_Stop,C_Type,C_ZT,C_Birthday,CarNO,xszk,C_Personnel_Name) "
                           "values(:C_id,:C_Name,:C_NameShort,:C_Linkman,:C_Tel,:C_Address,:C_BZ,:C_Stop,"
                           ":C_Type,:C_ZT,:C_Birthday,:CarNO,:xszk,:C_Personnel_Name)"),
            {code, name, pinyinShortCode(name), cellOf(row, Linkman), cellOf(row, Tel), cellOf(row, Address),
             cellOf(row, Remark), 0, category, QString(), QString(), QString(), 1, cellOf(row, Salesman)});
        // The opening row is the ledger's, under the import's own remark,
        // with the amount due as signed as the sheet gives it and the row
        // number after the moment in its number.
        PartnerLedger::Opening o;
        o.partnerId = code;
        o.partnerName = name;
        o.balance = amount;
        o.moment = moment.isValid() ? moment : QDateTime::currentDateTime();
        o.remark = QStringLiteral("期初建账(导入)");
        o.signedDue = true;
        o.numberSuffix = QString::number(row);
        o.operatorName = dm.currentOperatorName();
        PartnerLedger::open(db, Partners::Side::Customer, o);
        return std::nullopt;
    };
    SheetImport::Outcome outcome =
        SheetImport::run(db, book, mapping.column(Code), QStringLiteral("导入客户："), writer, progress);
    // The succeeded and failed counts come from SheetImport::run's tally of the writer's results.
    QString counts = QStringLiteral("导入成功%1个，导入失败%2个").arg(outcome.succeeded).arg(outcome.failed);
    if (const QString note = SheetImport::stopNote(outcome, fieldCaptions().at(Code)); !note.isEmpty())
        counts += QStringLiteral("；") + note;
    outcome.lines << QStringLiteral("导入客户完成；") + counts;
    dm.WriteLog(QStringLiteral("导入客户；") + counts);
    return outcome;
}

} // namespace CustomerImport
