/*
 * Builds a new account set's base tables and seed rows, and the registry's one table, in SQLite.
 * Each table is described by a name and a comma-separated list of "name word" pairs.
 * createStatement splits that list and maps each storage word to a SQLite column type through
 * sqlType. createTemplate then runs one create statement per table in array order before inserting
 * the seed rows. An unknown word or a malformed column throws DbError before its table's statement
 * runs.
 */
#include "schema.h"

#include "sql.h"

#include <QStringList>

namespace {

// One base table: its name and its columns as "name type", where type is one
// of the storage words text, money, number, long, yesno, identity, picture.
struct TableDef {
    // The table name as written, quoted, into the create statement.
    const char* name;
    // Comma-separated "name word" pairs; extra spaces are tolerated, but each pair must have
    // exactly two words.
    const char* columns;
};

// Every base table of the template, version 0. What the upgrade steps add
// (FcWx, U_Ware, hjwz, khxsje, khxsthje, T_OpenTempSP and their columns on
// older tables) is deliberately missing here.
const TableDef kTables[] = {
    {"PartBasic",
     "P_ID text, P_Name text, P_NameShort text, P_Unit text, P_Type text, P_Specifications text, "
     "P_Brand text, P_Address text, P_Import yesno, "
     "P_PurchasePrice1 money, P_PurchasePrice2 money, P_PurchasePrice3 money, "
     "P_TradePrice1 money, P_TradePrice2 money, P_TradePrice3 money, "
     "P_RetailPrice money, P_MinimumPrice money, P_Member_Price money, "
     "P_P_Number long, P_Weight number, P_HandBook text, P_BeginPage long, P_EndPage long, "
     "P_StockUp number, P_StockDown number, P_BZ text, P_StopUse yesno, "
     "Lately_PurchasePrice money, p_tm text"},
    {"Part_Class",
     "ID identity, Father_Num text, Child_Num text, NoteName text, Folder yesno, FileType long"},
    // Files made before the category tree hold only names; the tree columns
    // come with the upgrade.
    {"Customer_Type", "ID identity, Type_Name text"},
    {"P_Unit", "P_Unit text"},
    {"P_Type", "P_Type text"},
    {"P_Brand", "P_Brand text"},
    {"CustomerBasic",
     "C_ID text, C_Name text, C_NameShort text, C_Linkman text, C_Tel text, C_Address text, "
     "C_Type text, C_ZT text, C_Stop yesno, C_Money money, C_Birthday text, C_BZ text, CarNO text, "
     "xszk number"},
    {"C_CarBasic", "C_ID text, C_CarNO text, CarType text, InsuranceDate text, CensorDate text, bz text"},
    {"ProvideBasic",
     "Provide_id text, Provide_Name text, Provide_NameShort text, Provide_Linkman text, Provide_Tel text, "
     "Provide_Address text, Provide_Money money, Provide_BZ text, Provide_Stop yesno"},
    {"PersonnelBasic",
     "Personnel_id text, Personnel_Name text, Personnel_NameShort text, Personnel_Section text, "
     "Personnel_Group text, Personnel_Stop yesno, Personnel_Repair yesno, Personnel_BZ text, "
     "Personnel_Tc long, Personnel_Tc_Je money"},
    {"Personnel_Tc", "Personnel_Name text, Tc_SX money, Tc_XX money, Tc_JE money, Tc_bz text"},
    {"WareBasic", "id text, W_Name text"},
    {"Settlement", "Settlement text, S_Money money"},
    {"RepairBasic",
     "R_ID text, R_Name text, R_NameShort text, Man_Haur number, R_Expense money, R_FetchMoney money, "
     "R_BZ text"},
    {"Fy_Sr", "id identity, mc text, zt text, bz text"},
    {"Stock", "id identity, W_Name text, P_ID text, Part_SL number, Part_CB money, Begin_SL number"},
    {"StockChange",
     "Auto_ID identity, id text, Zt long, Ztsm text, P_ID text, Dj money, Sl number, Cb money, "
     "Date_Time text, U_Name text, W_Name text, DW_ID text, DW_Name text, Personnel_Name text, "
     "Settlement text, bz text, KC_sl number, InvoiceNO text, wx_zt long, Personnel_Name_wx text, "
     "tc money, ze money, Compare_ZW yesno, tcje money"},
    {"CB_Change", "Date_Time text, P_ID text, Y_CB money, H_CB money, SL number, U_Name text, W_Name text"},
    {"StockPD",
     "id identity, pd_id text, W_Name text, P_ID text, P_Name text, P_Unit text, P_Type text, "
     "Part_SL number, Part_CB money, PD_SL number, PDZT yesno, Date_Time text, Personnel_Name text, "
     "PD_FW text, PD_BZ text, U_Name text"},
    {"PJ_RK", "id text, Date_Time text, Provide_id text, Provide_Name text, W_Name text, InvoiceNO text, "
              "YF_je money, SF_je money, YH_je money, SF money, YH money, dj_zt long, Settlement text, "
              "Personnel_Name text, bz text, Sm text, T_SF_je money, T_YH_je money"},
    {"PJ_CK", "id text, Date_Time text, C_id text, C_Name text, W_Name text, InvoiceNO text, "
              "YS_je money, SS_je money, YH_je money, SS money, YH money, XS_CB money, dj_zt long, "
              "Settlement text, Personnel_Name text, bz text, sm text, HK_Date_Time text, "
              "T_SS_je money, T_YH_je money, CarNO text, CType text, Linkman text, Tel text, "
              "JC_Date_Time text, Other_je money, pj_je money, wx_je money"},
    {"GhsFk", "Fk_ID text, FkTo_ID text, Date_Time text, Fk_je money, Yh_je money, Settlement text, zt long, "
              "Provide_id text, Provide_Name text, Personnel_Name text"},
    {"KhFk", "Fk_ID text, FkTo_ID text, Date_Time text, Fk_je money, Yh_je money, Settlement text, zt long, "
             "C_id text, C_Name text, Personnel_Name text"},
    {"Quotations",
     "id text, Date_Time text, C_ID text, C_Name text, C_Linkman text, C_Tel text, CarNO text, "
     "C_Type text, Fault text, Other_je money, bz text, Personnel_Name text, P_ID text, P_Name text, "
     "P_Unit text, dj money, sl number, zje money, Replace_ZT yesno, P_bz text, WX_ZT long, "
     "PJ_je money, WX_je money, Auto_ID identity"},
    {"Fy_Sr_jl",
     "id identity, mc text, je money, rq text, Personnel_Name text, Settlement text, bz text, zt long, "
     "U_Name text"},
    {"Xj_Yh_jl", "mc text, je money, rq text, Personnel_Name text, bz text, U_Name text, sm text"},
    {"Del_PJ",
     "id text, Date_Time text, dw_id text, dw_Name text, W_Name text, InvoiceNO text, "
     "YS_je money, SS_je money, YH_je money, Personnel_Name text, bz text, dj_zt long, Settlement text, "
     "SS money, sm text, HK_Date_Time text, YH money, CarNO text, Other_je money, Linkman text, "
     "Tel text, CType text, JC_Date_Time text, pj_je money, wx_je money"},
    {"Del_StockChange",
     "id text, Zt long, Ztsm text, P_ID text, Dj money, Sl number, Cb money, Date_Time text, "
     "U_Name text, W_Name text, DW_Name text, bz text, Settlement text, DW_ID text, "
     "Personnel_Name text, KC_sl number, InvoiceNO text, wx_zt long, Personnel_Name_wx text, "
     "tc money, ze money"},
    {"TempSheet",
     "id text, Zt long, P_ID text, sl number, dj money, W_Name text, Provide_id text, "
     "Provide_Name text, Date_Time text, InvoiceNO text, bz text, Savezt long, Personnel_Name text, "
     "ze money, wx_zt long, CarNO text"},
    {"T_Table",
     "Auto_ID identity, id text, U_Name text, P_ID text, SL number, DJ money, bz text, Part_SL number, "
     "Replace_ZT yesno, ze money, wx_zt long, Personnel_Name text"},
    {"T_Table1",
     "Auto_ID identity, id text, P_ID text, dj money, sl number, U_Name text, bz text, Part_SL number, "
     "ZE money"},
    {"Users", "id text, U_Name text, U_Pass text, U_Setup text, U_Purchase text, U_Sale text, U_Kc text, "
              "U_Money text, U_Other text"},
    {"UseLog", "Date_Time text, U_Name text, Content text"},
    {"Often", "id identity, Form text, Sender text, zt long, Caption text"},
    {"Sys_Setup", "CarID text, PurchasePrice_TS money, P_MinimumPrice_TS yesno, Fkc yesno, CK_TS yesno"},
    {"Company", "C_Name text, C_Address text, C_PostalCode text, C_Fax text, C_Tel text, C_Net text, "
                "C_Image picture"},
    {"Data_ver", "D_VER long"},
};

// Storage word of the tables above → SQLite column type. Numeric columns
// default to 0, so a row that leaves a price, quantity or kind out sums and
// compares as 0 instead of NULL; Yes/No columns are never NULL.
QString sqlType(const QString& word) {
    // NOCASE makes =, ordering and indexes on the column ignore case for ASCII letters, so 'ab'
    // and 'AB' are one value to every query unless it asks for collate binary.
    if (word == QLatin1String("text")) return QStringLiteral("TEXT COLLATE NOCASE");
    // An insert that leaves the column out stores 0, but an explicit NULL is still kept as NULL.
    if (word == QLatin1String("money") || word == QLatin1String("number"))
        return QStringLiteral("REAL DEFAULT 0");
    // The same default as the money and number columns, with integer affinity.
    if (word == QLatin1String("long")) return QStringLiteral("INTEGER DEFAULT 0");
    // NOT NULL with a default: leaving the column out gives 0, while inserting NULL fails.
    if (word == QLatin1String("yesno")) return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    // AUTOINCREMENT: a deleted greatest key is never handed out again.
    if (word == QLatin1String("identity")) return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // There is no default, so a picture left out is NULL.
    if (word == QLatin1String("picture")) return QStringLiteral("BLOB");
    // A misspelt word in kTables, such as "txt", stops the whole template here.
    throw DbError(QStringLiteral("unknown column type: ") + word);
}

// Builds one create statement from a TableDef. For example, {"WareBasic", "id text, W_Name text"}
// gives create table on the quoted WareBasic with columns id and W_Name, each TEXT COLLATE NOCASE.
QString createStatement(const TableDef& t) {
    QStringList cols;
    // SkipEmptyParts ignores a trailing or doubled comma instead of treating it as an empty
    // column.
    for (const QString& c : QString::fromLatin1(t.columns).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // simplified trims the text and collapses inner whitespace, so " P_Name  text" splits into
        // exactly ["P_Name", "text"].
        const QStringList parts = c.simplified().split(QLatin1Char(' '));
        // Three words, such as "id identity key", or a lone word end the build here.
        if (parts.size() != 2) throw DbError(QStringLiteral("bad column definition: ") + c);
        // Column names go through quotedIdentifier, and the type comes only from sqlType, never
        // from the text itself.
        cols << Sql::quotedIdentifier(parts[0]) + QLatin1Char(' ') + sqlType(parts[1]);
    }
    return QStringLiteral("create table %1 (%2)")
        .arg(Sql::quotedIdentifier(QString::fromLatin1(t.name)), cols.join(QStringLiteral(", ")));
}

} // namespace

namespace Schema {

// Tables come first, since the inserts below need them. Create table without if not exists fails
// on a table already there, so the database must be empty.
void createTemplate(const QSqlDatabase& db) {
    for (const TableDef& t : kTables)
        Sql::exec(db, createStatement(t));

    // The first operator gets id "01", the name admin and an empty password; the other columns of
    // Users stay NULL.
    Sql::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values(:v0,:v1,:v2)"),
              {QStringLiteral("01"), QStringLiteral("admin"), QStringLiteral("")});
    // One Sys_Setup row with an empty CarID and every flag 0.
    Sql::exec(db, QStringLiteral("insert into Sys_Setup(CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS) "
                                 "values('',0,0,0,0)"));
    // One Company row with blank texts and a NULL picture.
    Sql::exec(db,
              QStringLiteral("insert into Company(C_Name,C_Address,C_PostalCode,C_Fax,C_Tel,C_Net,C_Image) "
                             "values('','','','','','',NULL)"));
    // The root node takes the explicit ID 1. Father_Num "0" and Child_Num "00000001" are stored as
    // text, and Folder and FileType as 0.
    Sql::exec(db,
              QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                             "values(1,:v0,:v1,:v2,0,0)"),
              {QStringLiteral("0"), QStringLiteral("00000001"), QStringLiteral("所有车型")});
}

// Unlike the template, this table is written directly in SQL. Its text columns ignore case as
// template text does, but zt has no default, so a row that omits it holds NULL.
void createRegistry(const QSqlDatabase& db) {
    Sql::exec(db, QStringLiteral(
                      "create table DB (id INTEGER PRIMARY KEY AUTOINCREMENT, DB_Name TEXT COLLATE NOCASE, "
                      "rq TEXT COLLATE NOCASE, DB_Path TEXT COLLATE NOCASE, zt INTEGER)"));
}

} // namespace Schema
