#include "indexes.h"

#include "documentkinds.h"
#include "sql.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace {

// One index. `columns` is the text between the parentheses; `where` makes a
// partial index. `needs` names every column the definition reads, so that an
// index waits for the upgrade that adds its table or columns. A changed
// definition takes a new name: "if not exists" looks at the name only.
struct IndexDef {
    const char* name;
    const char* table;
    const char* columns;
    const char* needs;
    QString where = {};
};

// Every index of an account set. Text columns are NOCASE, and so are their
// indexes, matching the comparisons the program makes; a statement that
// compares with "collate binary" cannot use them.
const std::vector<IndexDef>& allIndexes() {
    static const std::vector<IndexDef> list = {
        // Master data: a record by its code, the parts of a vehicle model.
        {"ix_PartBasic_P_ID", "PartBasic", "P_ID", "P_ID"},
        {"ix_PartBasic_P_Specifications", "PartBasic", "P_Specifications", "P_Specifications"},
        // The parts list sorted by name reads this index instead of sorting every part.
        {"ix_PartBasic_P_Name", "PartBasic", "P_Name", "P_Name"},
        // The parts list's title click on the name orders by short code, name
        // and code: walked in either direction, without sorting every part.
        {"ix_PartBasic_P_NameShort_P_Name_P_ID", "PartBasic", "P_NameShort, P_Name, P_ID",
         "P_NameShort P_Name P_ID"},
        // The parts list's count (the parts in use, of a model or of all, with
        // their model's name) read from this small index instead of every
        // part's row: opening the list reads its first page of rows only.
        {"ix_PartBasic_P_Specifications_P_StopUse", "PartBasic", "P_Specifications, P_StopUse",
         "P_Specifications P_StopUse"},
        // The stock list's count and sums take each stock row's part (its model
        // and retail price) from this index instead of the part's whole row.
        {"ix_PartBasic_P_ID_P_Specifications_P_RetailPrice", "PartBasic",
         "P_ID, P_Specifications, P_RetailPrice", "P_ID P_Specifications P_RetailPrice"},
        {"ix_Part_Class_Child_Num", "Part_Class", "Child_Num", "Child_Num"},
        {"ix_Customer_Type_Child_Num", "Customer_Type", "Child_Num", "Child_Num"},
        {"ix_CustomerBasic_C_ID", "CustomerBasic", "C_ID", "C_ID"},
        {"ix_ProvideBasic_Provide_id", "ProvideBasic", "Provide_id", "Provide_id"},
        {"ix_C_CarBasic_C_ID", "C_CarBasic", "C_ID", "C_ID"},
        {"ix_C_CarBasic_C_CarNO", "C_CarBasic", "C_CarNO", "C_CarNO"},
        {"ix_RepairBasic_R_ID", "RepairBasic", "R_ID", "R_ID"},

        // Stock: a part's row in a warehouse; its movements by part and period,
        // by document, by period, by partner.
        {"ix_Stock_P_ID_W_Name", "Stock", "P_ID, W_Name", "P_ID W_Name"},
        // The stock list and the period statement sum each part's stock rows
        // (of every warehouse or of one) from this index alone, in part order.
        {"ix_Stock_P_ID_W_Name_Part_SL_Part_CB", "Stock", "P_ID, W_Name, Part_SL, Part_CB",
         "P_ID W_Name Part_SL Part_CB"},
        {"ix_StockChange_P_ID_Date_Time", "StockChange", "P_ID, Date_Time", "P_ID Date_Time"},
        {"ix_StockChange_id", "StockChange", "id", "id"},
        {"ix_StockChange_Date_Time", "StockChange", "Date_Time", "Date_Time"},
        {"ix_StockChange_DW_ID_Date_Time", "StockChange", "DW_ID, Date_Time", "DW_ID Date_Time"},
        // A part's movements in one warehouse in posting order (the rowid
        // closes the index): the running stock a reversal corrects after its rows.
        {"ix_StockChange_P_ID_W_Name", "StockChange", "P_ID, W_Name", "P_ID W_Name"},
        // Intake and sales per part over all time (滞销商品查询), read from the
        // index alone in part order.
        {"ix_StockChange_P_ID_Zt_W_Name_Sl", "StockChange", "P_ID, Zt, W_Name, Sl", "P_ID Zt W_Name Sl"},
        // The business journal's count and footers: the period's movements
        // grouped by moment, kind, document and the other columns its rows
        // show, read from this index in its order without sorting; a document
        // with a header reads no movement row at all. Led by the moment, so
        // that a look-up by document number or kind keeps its own index.
        {"ix_StockChange_journal_groups", "StockChange",
         "Date_Time, Zt, id, Ztsm, U_Name, W_Name, DW_Name, Personnel_Name, Settlement, bz, wx_zt",
         "Date_Time Zt id Ztsm U_Name W_Name DW_Name Personnel_Name Settlement bz wx_zt"},
        // The movement lines of a period as their lists count a line's place
        // (by moment, then line number): the kind, the part and the partner a
        // list's conditions check read from this index, never the line itself.
        {"ix_StockChange_line_places", "StockChange", "Date_Time, Zt, P_ID, DW_ID",
         "Date_Time Zt P_ID DW_ID"},
        {"ix_StockPD_pd_id", "StockPD", "pd_id", "pd_id"},
        {"ix_CB_Change_Date_Time", "CB_Change", "Date_Time", "Date_Time"},

        // Document headers: by number, by partner and period, by period.
        {"ix_PJ_CK_id", "PJ_CK", "id", "id"},
        {"ix_PJ_CK_C_id_Date_Time", "PJ_CK", "C_id, Date_Time", "C_id Date_Time"},
        {"ix_PJ_CK_Date_Time", "PJ_CK", "Date_Time", "Date_Time"},
        {"ix_PJ_RK_id", "PJ_RK", "id", "id"},
        {"ix_PJ_RK_Provide_id_Date_Time", "PJ_RK", "Provide_id, Date_Time", "Provide_id Date_Time"},
        {"ix_PJ_RK_Date_Time", "PJ_RK", "Date_Time", "Date_Time"},
        // Open documents only, with the amounts: a total of open amounts per
        // partner reads this small index instead of every header. Without it the
        // partner index above would be walked row by row, slower than the table.
        {"ix_PJ_CK_open", "PJ_CK", "C_id, YS_je, SS_je, YH_je, YFK_JE", "C_id YS_je SS_je YH_je YFK_JE",
         Indexes::OpenSalesAmount + QStringLiteral("<>0")},
        {"ix_PJ_RK_open", "PJ_RK", "Provide_id, YF_je, SF_je, YH_je, YFK_JE",
         "Provide_id YF_je SF_je YH_je YFK_JE", Indexes::OpenPurchaseAmount + QStringLiteral("<>0")},

        // Receipts and payments: a document's, a receipt's, a partner's.
        {"ix_KhFk_FkTo_ID", "KhFk", "FkTo_ID", "FkTo_ID"},
        {"ix_KhFk_Fk_ID", "KhFk", "Fk_ID", "Fk_ID"},
        {"ix_KhFk_C_id", "KhFk", "C_id", "C_id"},
        {"ix_GhsFk_FkTo_ID", "GhsFk", "FkTo_ID", "FkTo_ID"},
        {"ix_GhsFk_Fk_ID", "GhsFk", "Fk_ID", "Fk_ID"},
        {"ix_GhsFk_Provide_id", "GhsFk", "Provide_id", "Provide_id"},

        // Last prices: the key is (customer, part); these serve a part's rows.
        {"ix_khxsje_P_id", "khxsje", "P_id", "P_id"},
        {"ix_khxsthje_P_id", "khxsthje", "P_id", "P_id"},

        // Repair rows among the others: the repair query's pages read the
        // period's repair movements and repair orders without walking the sales.
        {"ix_StockChange_repair_Date_Time", "StockChange", "Date_Time", "Date_Time Zt",
         QStringLiteral("Zt=%1").arg(smkRepair)},
        {"ix_PJ_CK_repair_Date_Time", "PJ_CK", "Date_Time", "Date_Time dj_zt",
         QStringLiteral("dj_zt=%1").arg(sdkRepairOrder)},
        // The few movements the profit statement sums (purchase returns, losses
        // and gains), over all time or a month, without reading the others.
        {"ix_StockChange_margins_Date_Time", "StockChange", "Date_Time", "Date_Time Zt",
         QStringLiteral("Zt in (%1)")
             .arg(DocumentKinds::literals({smkPurchaseReturn, smkLoss, smkOverflow}))},

        // Document numbers: quotations, reversed documents.
        {"ix_Quotations_id", "Quotations", "id", "id"},
        // Estimates and return-to-factory cases by period.
        {"ix_Quotations_Date_Time", "Quotations", "Date_Time", "Date_Time"},
        {"ix_FcWx_Date_Time", "FcWx", "Date_Time", "Date_Time"},
        {"ix_Del_PJ_id", "Del_PJ", "id", "id"},
        {"ix_Del_StockChange_id", "Del_StockChange", "id", "id"},

        // Scratch tables of documents being entered: by document number and by operator.
        {"ix_T_Table_id", "T_Table", "id", "id"},
        {"ix_T_Table_U_Name", "T_Table", "U_Name", "U_Name"},
        {"ix_T_Table1_id", "T_Table1", "id", "id"},
        {"ix_T_Table1_U_Name", "T_Table1", "U_Name", "U_Name"},
        {"ix_TempSheet_id", "TempSheet", "id", "id"},
        {"ix_T_OpenTempSP_U_Name", "T_OpenTempSP", "U_Name", "U_Name"},

        // The operation log by period.
        {"ix_UseLog_Date_Time", "UseLog", "Date_Time", "Date_Time"},

        // Expense and income records and cash movements by period; the rows
        // of a cash movement group.
        {"ix_Fy_Sr_jl_rq", "Fy_Sr_jl", "rq", "rq"},
        {"ix_Xj_Yh_jl_rq", "Xj_Yh_jl", "rq", "rq"},
        {"ix_Xj_Yh_jl_T_ID", "Xj_Yh_jl", "T_ID", "T_ID"},
    };
    return list;
}

} // namespace

void ensureIndexes(const QSqlDatabase& db) {
    // What is missing is read first, and only that is written: a set that
    // has it all is not written at all, so that a login never waits for
    // another program's write on its account.
    QStringList statements;
    // Columns that came after the schema versions, added like the indexes
    // when a set is opened; older files simply lack them until then. A
    // repair draft keeps each labour line's mechanic.
    if (Sql::tableExists(db, QStringLiteral("TempSheet")) &&
        !Sql::columnExists(db, QStringLiteral("TempSheet"), QStringLiteral("Personnel_Name_wx")))
        statements << QStringLiteral(
            "alter table TempSheet add column Personnel_Name_wx TEXT COLLATE NOCASE");
    QStringList existing;
    for (const QString& name :
         Sql::texts(db, QStringLiteral("select name from sqlite_master where type='index'")))
        existing << name.toLower();

    QHash<QString, QStringList> columnsOf; // lower-case table → lower-case columns
    auto hasColumns = [&](const QString& table, const QString& needs) {
        const QString key = table.toLower();
        if (!columnsOf.contains(key)) {
            QStringList cols;
            for (const QString& c : Sql::columns(db, table))
                cols << c.toLower();
            columnsOf.insert(key, cols);
        }
        const QStringList& cols = columnsOf[key];
        if (cols.isEmpty()) return false; // no such table
        for (const QString& c : needs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!cols.contains(c.toLower())) return false;
        return true;
    };

    for (const IndexDef& ix : allIndexes()) {
        const QString name = QString::fromLatin1(ix.name);
        if (existing.contains(name.toLower())) continue;
        const QString table = QString::fromLatin1(ix.table);
        if (!hasColumns(table, QString::fromLatin1(ix.needs))) continue;
        QString sql = QStringLiteral("create index if not exists %1 on %2(%3)")
                          .arg(Sql::quotedIdentifier(name), Sql::quotedIdentifier(table),
                               QString::fromLatin1(ix.columns));
        if (!ix.where.isEmpty()) sql += QStringLiteral(" where ") + ix.where;
        statements << sql;
    }
    if (statements.isEmpty()) return;
    Transaction t(db);
    for (const QString& sql : statements)
        Sql::exec(db, sql);
    t.commit();
}
