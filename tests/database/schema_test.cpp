/*
 * Checks the account-set database against a documented list of tables and columns, both at the
 * current version and as made from the template. A layout maps lower-cased table names to
 * lower-cased column sets, read back through sqlite_master and Sql::columns, so the case of a name
 * never decides a match. The remaining tests pin the template's seed rows and the rows the upgrade
 * adds. They also check that omitted numbers and flags read as zero, that identity numbers are not
 * reused, and that text keys compare without case with last-price keys kept unique.
 */
#include "sql.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

using ColumnSet = std::set<std::string>;
using Layout = std::map<std::string, ColumnSet>; // lower-case table → lower-case columns

// Both the documented and the actual layout pass through this, so P_id on one side and P_ID on the
// other still match.
std::string lower(const QString& s) {
    return s.toLower().toStdString();
}

// Splits a comma list, trims blanks and skips empty items, so a trailing comma adds no empty
// column.
ColumnSet columnSet(const char* list) {
    ColumnSet out;
    for (const QString& c : QString::fromLatin1(list).split(',', Qt::SkipEmptyParts))
        out.insert(lower(c.trimmed()));
    return out;
}

// The account set at the current version, table by table, as the shop's data
// model describes it.
Layout documentedLayout() {
    // sqlite_sequence is listed because the catalogue query in actualLayout returns it alongside
    // the account tables.
    const std::pair<const char*, const char*> tables[] = {
        {"PartBasic",
         "P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Specifications,P_Brand,P_Address,P_Import,"
         "P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,P_TradePrice2,P_TradePrice3,"
         "P_RetailPrice,P_MinimumPrice,P_Member_Price,P_P_Number,P_Weight,P_HandBook,P_BeginPage,P_EndPage,"
         "P_StockUp,P_StockDown,P_BZ,P_StopUse,hjwz,Lately_PurchasePrice,p_tm"},
        {"Part_Class", "ID,Father_Num,Child_Num,NoteName,Folder,FileType"},
        {"Customer_Type", "ID,Father_Num,Child_Num,NoteName,Folder,FileType,Type_Name"},
        {"P_Unit", "P_Unit"},
        {"P_Type", "P_Type"},
        {"P_Brand", "P_Brand"},
        {"hjwz", "hjwz"},
        {"CustomerBasic",
         "C_ID,C_Name,C_NameShort,C_Linkman,C_Tel,C_Address,C_Type,C_ZT,C_Stop,C_Money,Customer_Qcje,"
         "C_Birthday,C_BZ,CarNO,xszk,C_Personnel_Name,mr"},
        {"C_CarBasic", "C_ID,C_CarNO,CarType,InsuranceDate,CensorDate,bz,Drivers_Name,Drivers_Tel"},
        {"ProvideBasic",
         "Provide_id,Provide_Name,Provide_NameShort,Provide_Linkman,Provide_Tel,Provide_Address,"
         "Provide_Money,Provide_Qcje,Provide_BZ,Provide_Stop,mr"},
        {"PersonnelBasic",
         "Personnel_id,Personnel_Name,Personnel_NameShort,Personnel_Section,Personnel_Group,Personnel_Stop,"
         "Personnel_Repair,Personnel_BZ,Personnel_Tc,Personnel_Tc_Je"},
        {"Personnel_Tc", "Personnel_Name,Tc_SX,Tc_XX,Tc_JE,Tc_bz"},
        {"WareBasic", "id,W_Name"},
        {"Settlement", "Settlement,S_Money"},
        {"RepairBasic", "R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ"},
        {"Fy_Sr", "id,mc,zt,bz"},
        {"Stock", "id,W_Name,P_ID,Part_SL,Part_CB,Begin_SL"},
        {"StockChange",
         "Auto_ID,id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,Settlement,"
         "bz,KC_sl,InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze,Compare_ZW,tcje"},
        {"CB_Change", "Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name"},
        {"StockPD",
         "id,pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,Personnel_Name,"
         "PD_FW,PD_BZ,U_Name"},
        {"PJ_RK",
         "id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,SF,YH,YFK_JE,dj_zt,"
         "Settlement,Personnel_Name,U_Name,bz,Sm,FK_ZT,T_SF_je,T_YH_je"},
        {"PJ_CK",
         "id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,SS,YH,YFK_JE,XS_CB,dj_zt,Settlement,"
         "Personnel_Name,U_Name,bz,sm,HK_Date_Time,FK_ZT,T_SS_je,T_YH_je,CarNO,CType,Linkman,Tel,"
         "JC_Date_Time,Other_je,pj_je,wx_je"},
        {"GhsFk", "Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,Settlement,zt,Provide_id,Provide_Name,Personnel_Name"},
        {"KhFk", "Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,Settlement,zt,C_id,C_Name,Personnel_Name"},
        {"khxsje", "C_id,P_id,je,dzl"},
        {"khxsthje", "C_id,P_id,je,dzl"},
        {"Quotations",
         "id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,Personnel_Name,P_ID,"
         "P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,PJ_je,WX_je,Auto_ID"},
        {"FcWx", "id,DW_Name,Linkman,Tel,P_ID,Date_Time,WX_Date,WX_BZ,WX_ZT,U_Name"},
        {"Fy_Sr_jl", "id,mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name"},
        {"Xj_Yh_jl", "mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID"},
        {"Del_PJ",
         "id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,"
         "SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je"},
        {"Del_StockChange",
         "id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,"
         "InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze"},
        {"TempSheet",
         "id,Zt,P_ID,sl,dj,W_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,bz,Savezt,Personnel_Name,"
         "dj_bz,ze,wx_zt,CarNO"},
        {"T_Table", "Auto_ID,id,U_Name,P_ID,SL,DJ,bz,Part_SL,Replace_ZT,ze,wx_zt,Personnel_Name"},
        {"T_Table1", "Auto_ID,id,P_ID,dj,sl,U_Name,bz,Part_SL,ZE"},
        {"T_OpenTempSP",
         "id,P_ID,SL,DJ,ZE,W_Name,WX_ZT,Personnel_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,zt,"
         "SaveZT,bz,U_Name,Auto_ID,T_SL,dj_bz,Select_zt"},
        {"Users", "id,U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other"},
        {"U_Ware", "id,U_Name,w_name"},
        {"UseLog", "Date_Time,U_Name,Content"},
        {"Often", "id,Form,Sender,zt,Caption"},
        {"Sys_Setup", "CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS,SPid"},
        {"Company", "C_Name,C_Address,C_PostalCode,C_Fax,C_Tel,C_Net,C_Image"},
        {"Data_ver", "D_VER"},
        {"ChangeCount", "Kind,N"},
        {"ChangeRename", "id,Kind,Old_Name,New_Name"},
        {"TableChangeCount", "Name,N"},
        {"RepeatedCodes", "TableName,Code"},
        {"sqlite_sequence", "name,seq"},
    };
    Layout out;
    for (const auto& [t, cols] : tables)
        out[lower(t)] = columnSet(cols);
    // Added whenever a set is opened, with the indexes: the mechanic of a
    // repair draft's labour line.
    out[lower("TempSheet")].insert(lower("Personnel_Name_wx"));
    return out;
}

// What the upgrade adds to a file made from the template.
const char* const kAddedTables[] = {"FcWx",          "U_Ware",          "hjwz",        "khxsje",
                                    "khxsthje",      "T_OpenTempSP",    "ChangeCount", "ChangeRename",
                                    "RepeatedCodes", "TableChangeCount"};
// Each pair names one added column, so a table repeats once per column. Customer_Type, for
// example, appears five times.
const std::pair<const char*, const char*> kAddedColumns[] = {
    {"PJ_CK", "FK_ZT"},
    {"PJ_RK", "FK_ZT"},
    {"C_CarBasic", "Drivers_Name"},
    {"C_CarBasic", "Drivers_Tel"},
    {"CustomerBasic", "Customer_Qcje"},
    {"Customer_Type", "Father_Num"},
    {"Customer_Type", "Child_Num"},
    {"Customer_Type", "NoteName"},
    {"Customer_Type", "Folder"},
    {"Customer_Type", "FileType"},
    {"Sys_Setup", "SPid"},
    {"ProvideBasic", "Provide_Qcje"},
    {"PJ_RK", "YFK_JE"},
    {"PJ_CK", "YFK_JE"},
    {"PJ_RK", "U_Name"},
    {"PJ_CK", "U_Name"},
    {"Xj_Yh_jl", "T_ID"},
    {"PartBasic", "hjwz"},
    {"CustomerBasic", "C_Personnel_Name"},
    {"TempSheet", "dj_bz"},
    {"ProvideBasic", "mr"},
    {"CustomerBasic", "mr"},
};

// Every table the catalogue lists is keyed by its lower-case name. Two tables that differ only in
// case would share one entry, and the later one would win.
Layout actualLayout(const QSqlDatabase& db) {
    Layout out;
    QSqlQuery q = Sql::exec(db, "select name from sqlite_master where type='table'");
    while (q.next()) {
        const QString table = q.value(0).toString();
        ColumnSet cols;
        for (const QString& c : Sql::columns(db, table))
            cols.insert(lower(c));
        out[lower(table)] = cols;
    }
    return out;
}

// Reports every difference instead of stopping at the first. A missing table skips its column
// checks. Columns are compared in both directions, and tables that the documentation does not name
// are reported last.
void expectSameLayout(const Layout& expected, const Layout& actual) {
    for (const auto& [table, cols] : expected) {
        auto it = actual.find(table);
        if (it == actual.end()) {
            ADD_FAILURE() << "missing table " << table;
            continue;
        }
        for (const std::string& c : cols)
            if (!it->second.count(c)) ADD_FAILURE() << "missing column " << table << "." << c;
        for (const std::string& c : it->second)
            if (!cols.count(c)) ADD_FAILURE() << "unexpected column " << table << "." << c;
    }
    for (const auto& [table, cols] : actual)
        if (!expected.count(table)) ADD_FAILURE() << "unexpected table " << table;
}

// Reads the first column of the first row as an int; a NULL result reads as 0.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return Sql::scalar(db, sql, params).toInt();
}

} // namespace

// The default-built set must match the documented layout with nothing missing and nothing extra,
// including TempSheet's Personnel_Name_wx.
TEST(Schema, CurrentVersionHoldsExactlyTheDocumentedTablesAndColumns) {
    TestAccountSet set;
    expectSameLayout(documentedLayout(), actualLayout(set.db()));
}

TEST(Schema, TemplateLacksExactlyWhatTheUpgradeAdds) {
    Layout expected = documentedLayout();
    for (const char* t : kAddedTables)
        expected.erase(lower(t));
    for (const auto& [t, c] : kAddedColumns) {
        // erase returns how many entries it removed, so a pair that is misspelled, repeated or
        // undocumented fails here instead of passing silently. operator[] would otherwise just
        // create an empty table entry.
        ASSERT_TRUE(expected[lower(t)].erase(lower(c))) << t << "." << c;
    }
    // Built with false, the set must lack exactly the added tables and columns and match
    // everything else.
    TestAccountSet set(false);
    expectSameLayout(expected, actualLayout(set.db()));
}

TEST(Schema, TemplateHoldsOnlyItsSeedRows) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();

    ASSERT_EQ(count(db, "select count(*) from Users"), 1);
    QSqlQuery u =
        Sql::exec(db, "select id,U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other from Users");
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value(0).toString(), "01");
    EXPECT_EQ(u.value(1).toString(), "admin");
    // U_Pass must be an empty string rather than NULL; the two are told apart here.
    EXPECT_FALSE(u.value(2).isNull());
    EXPECT_EQ(u.value(2).toString(), "");
    // Indexes 3 to 8 are U_Setup through U_Other in the select list, and each must be NULL.
    for (int i = 3; i <= 8; ++i)
        EXPECT_TRUE(u.value(i).isNull()) << i;

    ASSERT_EQ(count(db, "select count(*) from Sys_Setup"), 1);
    // The single Sys_Setup row holds an empty CarID and zero in the four other columns the
    // template has.
    EXPECT_EQ(count(db, "select count(*) from Sys_Setup where CarID='' and PurchasePrice_TS=0 and "
                        "P_MinimumPrice_TS=0 and Fkc=0 and CK_TS=0"),
              1);

    ASSERT_EQ(count(db, "select count(*) from Company"), 1);
    EXPECT_EQ(count(db,
                    "select count(*) from Company where C_Name='' and C_Address='' and C_PostalCode='' and "
                    "C_Fax='' and C_Tel='' and C_Net='' and C_Image is null"),
              1);

    ASSERT_EQ(count(db, "select count(*) from Part_Class"), 1);
    // The name is bound as a parameter so the non-ASCII text compares exactly against the single
    // root row.
    EXPECT_EQ(count(db,
                    "select count(*) from Part_Class where ID=1 and Father_Num='0' and Child_Num='00000001' "
                    "and NoteName=:v0 and Folder=0 and FileType=0",
                    {QStringLiteral("所有车型")}),
              1);

    // Every other table starts empty.
    QSqlQuery t = Sql::exec(db, "select name from sqlite_master where type='table' and name not in "
                                "('Users','Sys_Setup','Company','Part_Class','sqlite_sequence')");
    // sqlite_sequence is excluded because it can hold counters for identity columns of seeded
    // rows. Table names come from the catalogue and are quoted before being spliced in.
    while (t.next()) {
        const QString table = t.value(0).toString();
        EXPECT_EQ(count(db, "select count(*) from " + Sql::quotedIdentifier(table)), 0)
            << table.toStdString();
    }
}

TEST(Schema, UpgradeKeepsTheSeedRowsSingleAndAddsTheCustomerRoot) {
    TestAccountSet set;
    QSqlDatabase db = set.db();
    // After the upgrade each seed row is still single, and the added SPid column reads 0 on the
    // existing Sys_Setup row. Customer_Type also gains exactly one root row, shaped like the one
    // in Part_Class.
    EXPECT_EQ(count(db, "select count(*) from Users where id='01' and U_Name='admin'"), 1);
    EXPECT_EQ(count(db, "select count(*) from Users"), 1);
    EXPECT_EQ(count(db, "select count(*) from Sys_Setup where SPid=0"), 1);
    EXPECT_EQ(count(db, "select count(*) from Sys_Setup"), 1);
    EXPECT_EQ(count(db, "select count(*) from Company"), 1);
    EXPECT_EQ(count(db, "select count(*) from Part_Class"), 1);
    EXPECT_EQ(count(db, "select count(*) from Customer_Type"), 1);
    EXPECT_EQ(count(db,
                    "select count(*) from Customer_Type where Father_Num='0' and Child_Num='00000001' and "
                    "NoteName=:v0 and Folder=0 and FileType=0",
                    {QStringLiteral("所有客户")}),
              1);
}

// A row that leaves out its amounts, quantities, kinds and flags must still
// add up and filter as zero, as in the Jet template.
TEST(Schema, LeftOutNumbersAndFlagsReadAsZero) {
    struct Case {
        const char* insert;
        const char* zeroColumns;
        const char* table;
    };
    const Case cases[] = {
        {"insert into StockChange(id,P_ID) values('RK1','P1')",
         "Zt,Dj,Sl,Cb,KC_sl,wx_zt,tc,ze,Compare_ZW,tcje", "StockChange"},
        {"insert into T_Table(id,P_ID) values('RK1','P1')", "SL,DJ,Part_SL,Replace_ZT,ze,wx_zt", "T_Table"},
        {"insert into Del_StockChange(id,P_ID) values('RK1','P1')", "Zt,Dj,Sl,Cb,KC_sl,wx_zt,tc,ze",
         "Del_StockChange"},
        {"insert into PartBasic(P_ID,P_Name) values('P1','x')",
         "P_Import,P_StopUse,P_RetailPrice,P_MinimumPrice,Lately_PurchasePrice,P_StockUp,P_StockDown",
         "PartBasic"},
        {"insert into CustomerBasic(C_ID,C_Name) values('00001','x')", "C_Stop,C_Money,Customer_Qcje,mr",
         "CustomerBasic"},
        {"insert into ProvideBasic(Provide_id,Provide_Name) values('00001','x')",
         "Provide_Stop,Provide_Money,Provide_Qcje,mr", "ProvideBasic"},
        {"insert into PJ_CK(id) values('CK1')", "YS_je,SS_je,YH_je,SS,YH,YFK_JE,XS_CB,FK_ZT,T_SS_je,T_YH_je",
         "PJ_CK"},
        {"insert into PJ_RK(id) values('RK1')", "YF_je,SF_je,YH_je,SF,YH,YFK_JE,FK_ZT,T_SF_je,T_YH_je",
         "PJ_RK"},
        {"insert into Stock(P_ID,W_Name) values('P1','W')", "Part_SL,Part_CB,Begin_SL", "Stock"},
        {"insert into T_OpenTempSP(id) values('T-1')", "SL,DJ,ZE,T_SL,Select_zt", "T_OpenTempSP"},
        {"insert into khxsje(C_id,P_id) values('00001','P1')", "je,dzl", "khxsje"},
    };
    TestAccountSet set;
    for (const Case& c : cases) {
        Sql::exec(set.db(), c.insert);
        for (const QString& col : QString::fromLatin1(c.zeroColumns).split(',')) {
            // Every case uses its own table and inserts one row, so limit 1 reads back the row
            // just inserted.
            QVariant v = Sql::scalar(set.db(), "select " + Sql::quotedIdentifier(col) + " from " +
                                                   Sql::quotedIdentifier(c.table) + " limit 1");
            // Both checks are needed, because a NULL would also convert to 0.0.
            EXPECT_FALSE(v.isNull()) << c.table << "." << col.toStdString();
            EXPECT_EQ(v.toDouble(), 0.0) << c.table << "." << col.toStdString();
        }
    }
    // Yes/No columns never hold NULL.
    EXPECT_THROW(Sql::exec(set.db(), "insert into PartBasic(P_ID,P_StopUse) values('P2',NULL)"), DbError);
}

// Lines, log rows and picker rows are addressed by their identity; a number
// handed out once must never come back after the greatest row was deleted.
TEST(Schema, IdentityNumbersAreNeverHandedOutAgain) {
    // Each table is paired with its identity column. Every other column must accept a default,
    // because the inserts below pass no values.
    const std::pair<const char*, const char*> identities[] = {
        {"StockChange", "Auto_ID"},
        {"T_Table", "Auto_ID"},
        {"T_Table1", "Auto_ID"},
        {"Quotations", "Auto_ID"},
        {"Stock", "id"},
        {"StockPD", "id"},
        {"Often", "id"},
        {"Fy_Sr", "id"},
        {"Fy_Sr_jl", "id"},
        {"Part_Class", "ID"},
        {"Customer_Type", "ID"},
        {"FcWx", "id"},
        {"U_Ware", "id"},
        {"T_OpenTempSP", "Auto_ID"},
    };
    TestAccountSet set;
    QSqlDatabase db = set.db();
    for (const auto& [table, key] : identities) {
        const QString t = Sql::quotedIdentifier(table), k = Sql::quotedIdentifier(key);
        Sql::exec(db, "insert into " + t + " default values");
        Sql::exec(db, "insert into " + t + " default values");
        // If the table held ids 1 and 2, deleting 2 and inserting again must give 3. Plain SQLite
        // rowid assignment would reuse 2, so each key needs a counter that outlives its greatest
        // row. Seeded rows only shift the numbers.
        const qint64 greatest = Sql::scalar(db, "select max(" + k + ") from " + t).toLongLong();
        Sql::exec(db, "delete from " + t + " where " + k + "=:v0", {greatest});
        Sql::exec(db, "insert into " + t + " default values");
        EXPECT_GT(Sql::scalar(db, "select max(" + k + ") from " + t).toLongLong(), greatest) << table;
    }
}

TEST(Schema, TextComparesIgnoreCaseAndLastPriceKeyIsUnique) {
    TestAccountSet set;
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into PartBasic(P_ID,P_Name) values('ab-1','x')");
    // P_ID compares without regard to case, so 'ab-1' is found by 'AB-1'.
    EXPECT_EQ(count(db, "select count(*) from PartBasic where P_ID=:v0", {QStringLiteral("AB-1")}), 1);

    Sql::exec(db, "insert into khxsje(C_id,P_id,je,dzl) values('00001','ab-1',5,1)");
    // khxsje keeps its C_id and P_id pair unique under the same case folding, and C_id refuses
    // NULL. khxsthje keeps the same pair unique.
    EXPECT_THROW(Sql::exec(db, "insert into khxsje(C_id,P_id,je,dzl) values('00001','AB-1',6,1)"), DbError);
    EXPECT_THROW(Sql::exec(db, "insert into khxsje(C_id,P_id,je,dzl) values(NULL,'ab-1',6,1)"), DbError);
    Sql::exec(db, "insert into khxsthje(C_id,P_id,je,dzl) values('00001','ab-1',5,1)");
    EXPECT_THROW(Sql::exec(db, "insert into khxsthje(C_id,P_id,je,dzl) values('00001','ab-1',6,1)"), DbError);
}
