/*
 * Builds the opening-stock list query, checks whether an opening entry may be made, and saves it
 * through the stock ledger. save() opens a transaction and repeats entryRefusal inside it. It then
 * books PartCatalog::openingOf() through StockLedger::open() and commits only when every step
 * succeeds.
 */
#include "openingstock.h"

#include "codes.h"
#include "onfile.h"
#include "partcatalog.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

namespace PartBegin {

Statement listStatement(const QString& warehouse, const QString& search) {
    // The first part of a code shows the first stock row of the code in the
    // warehouse, the one the opening entry books on; every part is one row,
    // told apart by its rowid.
    QString sql =
        QStringLiteral(
            "select PartBasic.P_ID,P_Name,P_Unit,P_Type,P_Specifications,Part_SL,Part_CB,"
            "NoteName as cx,Part_SL*Part_CB as Part_ZJE,PartBasic.rowid as RowKey "
            "from PartBasic left join Stock on Stock.P_ID=PartBasic.P_ID and Stock.W_Name=:v0 and ") +
        SameCode::firstPart(QStringLiteral("PartBasic")) + QStringLiteral(" and ") +
        SameCode::firstStock(QStringLiteral("Stock")) +
        QStringLiteral(" left join Part_Class on PartBasic.P_Specifications=Part_Class.Child_Num "
                       "where PartBasic.P_StopUse=0");
    QVariantList params{warehouse};
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // Placeholders :v1 to :v3 follow :v0, which is the warehouse, and all three take the same
        // %text% pattern.
        sql += QStringLiteral(" and (PartBasic.P_ID like :v1 or P_Name like :v2 or P_NameShort like :v3)");
        const QString like = QLatin1Char('%') + search + QLatin1Char('%');
        params << like << like << like;
    }
    return Statement{sql, params};
}

Check entryRefusal(const QSqlDatabase& db, const QString& code, const QString& warehouse) {
    if (warehouse.isEmpty())
        return Refusal{QStringLiteral("请先选择期初建账的仓库！"), QStringLiteral("AdvComboBox1")};
    // Movements whose Zt equals smkOpening are not counted, so a part that already has an opening
    // entry can still be saved again.
    if (Sql::scalar(
            db, QStringLiteral("select count(*) from StockChange where P_ID=:v0 and Zt<>:v1 and W_Name=:v2"),
            {code, int(smkOpening), warehouse})
            .toLongLong() > 0)
        return Refusal{QStringLiteral("该配件已经发生过业务，不能期初建账！")};
    return std::nullopt;
}

Currency costFromTotal(Currency total, double quantity) {
    // A zero quantity returns a default Currency instead of dividing by zero.
    if (quantity == 0) return {};
    return total / quantity;
}

Check save(TDM& dm, const QString& code, const QString& warehouse, double quantity, Currency cost,
           const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    // The check and the write share this transaction, and each return before commit() leaves it
    // uncommitted.
    Transaction t(db);
    if (Check refused = entryRefusal(db, code, warehouse)) return refused;
    // Runs inside the transaction and before openingOf() reads the operator's current name for the
    // movement.
    dm.followOperatorRename();
    try {
        StockLedger::open(db, PartCatalog::openingOf(dm, code, {quantity, cost, warehouse}, moment));
    } catch (const NotOnFile& e) {
        return Refusal{e.message(), QStringLiteral("AdvComboBox1")}; // rolls back
    }
    t.commit();
    return std::nullopt;
}

ListShape listShape() {
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("P_ID")});
}

} // namespace PartBegin
