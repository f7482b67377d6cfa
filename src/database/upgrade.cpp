#include "upgrade.h"

#include "schema.h"
#include "sql.h"

#include <QHash>
#include <QVariantList>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// The statements of one guard run in order; the first that fails abandons the
// rest silently, so a data statement after an ALTER runs only on the run that
// adds the column.
void guard(const QSqlDatabase& db, std::initializer_list<Statement> statements) {
    for (const Statement& s : statements) {
        try {
            Sql::exec(db, s.sql, s.params);
        } catch (const DbError&) {
            return;
        }
    }
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Operator codes longer than two characters become two-digit codes: the row
// number when that code is free, otherwise the smallest free one. A code is
// never given twice; a row for which no code is free keeps its old one.
void renumberOperatorCodes(const QSqlDatabase& db) {
    struct Row {
        qint64 rowid;
        QString id;
    };
    std::vector<Row> rows;
    QHash<QString, int> held;
    {
        // Not guarded: an unreadable operator list ends the upgrade.
        QSqlQuery q = Sql::exec(db, QStringLiteral("select rowid, id from Users"));
        while (q.next()) {
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString()});
            ++held[rows.back().id];
        }
    }
    auto isFree = [&](const QString& code) { return held.value(code) == 0; };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.id.size() <= 2) continue;
        const int k = static_cast<int>(i) + 1;
        std::optional<QString> code;
        if (k <= 99 && isFree(twoDigits(k))) code = twoDigits(k);
        for (int n = 1; !code && n <= 99; ++n)
            if (isFree(twoDigits(n))) code = twoDigits(n);
        if (!code) continue;
        try {
            // By rowid: two rows sharing one long code must not end up sharing the new one.
            Sql::exec(db, QStringLiteral("update Users set id=:v0 where rowid=:v1"), {*code, row.rowid});
        } catch (const DbError&) {
            continue;
        }
        --held[row.id];
        ++held[*code];
    }
}

void runStep(const QSqlDatabase& db, int step) {
    switch (step) {
    case 1:
        guard(db, {{"alter table PJ_CK add column FK_ZT INTEGER NOT NULL DEFAULT 0"}});
        guard(db, {{"alter table PJ_RK add column FK_ZT INTEGER NOT NULL DEFAULT 0"}});
        break;
    case 2:
        guard(db, {{"create table FcWx (id INTEGER PRIMARY KEY AUTOINCREMENT, DW_Name TEXT COLLATE NOCASE, "
                    "Linkman TEXT COLLATE NOCASE, Tel TEXT COLLATE NOCASE, P_ID TEXT COLLATE NOCASE, "
                    "Date_Time TEXT COLLATE NOCASE, WX_Date INTEGER, WX_BZ TEXT COLLATE NOCASE, "
                    "WX_ZT TEXT COLLATE NOCASE, U_Name TEXT COLLATE NOCASE)"}});
        break;
    case 3:
        guard(db, {{"alter table C_CarBasic add column Drivers_Name TEXT COLLATE NOCASE"}});
        guard(db, {{"alter table C_CarBasic add column Drivers_Tel TEXT COLLATE NOCASE"}});
        break;
    case 4:
        guard(db, {{"create table U_Ware (id INTEGER PRIMARY KEY AUTOINCREMENT, U_Name TEXT COLLATE NOCASE, "
                    "w_name TEXT COLLATE NOCASE)"},
                   // Every operator may use every warehouse, as before the table existed.
                   {"insert into U_Ware(U_Name,w_name) select u_name,w_name from Users,WareBasic"}});
        guard(db, {{"alter table CustomerBasic add column Customer_Qcje REAL DEFAULT 0"},
                   {"update CustomerBasic set Customer_Qcje=0"}});
        guard(db, {{"alter table Customer_Type add column Father_Num TEXT COLLATE NOCASE"},
                   {"alter table Customer_Type add column Child_Num TEXT COLLATE NOCASE"},
                   {"alter table Customer_Type add column NoteName TEXT COLLATE NOCASE"},
                   {"alter table Customer_Type add column Folder INTEGER NOT NULL DEFAULT 0"},
                   {"alter table Customer_Type add column FileType INTEGER"},
                   {"insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
                    "values(:v0,:v1,:v2,0,0)",
                    {QStringLiteral("0"), QStringLiteral("00000001"), QStringLiteral("所有客户")}},
                   // Older categories become children of the root, coded by their id.
                   {"update Customer_Type set Father_Num=:v0,Child_Num=CAST(ID AS TEXT),Folder=0,FileType=0,"
                    "NoteName=Type_Name where Father_Num is null",
                    {QStringLiteral("00000001")}},
                   // Customers held the category name; they now hold its code.
                   {"update CustomerBasic set C_Type=(select t.Child_Num from Customer_Type t "
                    "where t.Type_Name=CustomerBasic.C_Type order by t.ID limit 1) "
                    "where exists (select 1 from Customer_Type t where t.Type_Name=CustomerBasic.C_Type)"}});
        break;
    case 5:
        guard(db, {{"alter table Sys_Setup add column SPid INTEGER NOT NULL DEFAULT 0"},
                   {"update Sys_Setup set SPid=0"}});
        break;
    case 6:
        guard(db, {{"alter table ProvideBasic add column Provide_Qcje REAL DEFAULT 0"},
                   {"update ProvideBasic set Provide_Qcje=0"}});
        guard(db, {{"alter table CustomerBasic add column Customer_Qcje REAL DEFAULT 0"},
                   {"update CustomerBasic set Customer_Qcje=0"}});
        guard(db, {{"alter table PJ_RK add column YFK_JE REAL DEFAULT 0"}, {"update PJ_RK set YFK_JE=0"}});
        guard(db, {{"alter table PJ_CK add column YFK_JE REAL DEFAULT 0"}, {"update PJ_CK set YFK_JE=0"}});
        guard(db, {{"alter table PJ_RK add column U_Name TEXT COLLATE NOCASE"},
                   {"update PJ_RK set U_Name=:v0", {QStringLiteral("admin")}}});
        guard(db, {{"alter table PJ_CK add column U_Name TEXT COLLATE NOCASE"},
                   {"update PJ_CK set U_Name=:v0", {QStringLiteral("admin")}}});
        break;
    case 7:
        guard(db, {{"delete from Often"}});
        break;
    case 8:
        guard(db, {{"alter table Xj_Yh_jl add column T_ID TEXT COLLATE NOCASE"}});
        break;
    case 10:
        guard(db, {{"alter table PartBasic add column hjwz TEXT COLLATE NOCASE"}});
        guard(db, {{"create table hjwz (hjwz TEXT COLLATE NOCASE)"}});
        guard(db, {{"alter table CustomerBasic add column C_Personnel_Name TEXT COLLATE NOCASE"}});
        break;
    case 11:
        // Key columns are NOT NULL: a key admits no NULL.
        guard(db,
              {{"create table khxsje (C_id TEXT COLLATE NOCASE NOT NULL, P_id TEXT COLLATE NOCASE NOT NULL, "
                "je REAL DEFAULT 0, dzl REAL DEFAULT 0, CONSTRAINT event3_key PRIMARY KEY (C_id, P_id))"}});
        guard(
            db,
            {{"create table khxsthje (C_id TEXT COLLATE NOCASE NOT NULL, P_id TEXT COLLATE NOCASE NOT NULL, "
              "je REAL DEFAULT 0, dzl REAL DEFAULT 0, CONSTRAINT event1_key PRIMARY KEY (C_id, P_id))"}});
        break;
    case 12:
        guard(db,
              {{"create table T_OpenTempSP (id TEXT COLLATE NOCASE, P_ID TEXT COLLATE NOCASE, "
                "SL REAL DEFAULT 0, DJ REAL DEFAULT 0, ZE REAL DEFAULT 0, W_Name TEXT COLLATE NOCASE, "
                "WX_ZT INTEGER, Personnel_Name TEXT COLLATE NOCASE, Provide_id TEXT COLLATE NOCASE, "
                "Provide_Name TEXT COLLATE NOCASE, Date_Time TEXT COLLATE NOCASE, "
                "InvoiceNO TEXT COLLATE NOCASE, zt INTEGER, SaveZT INTEGER, bz TEXT COLLATE NOCASE, "
                "U_Name TEXT COLLATE NOCASE, Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "T_SL REAL DEFAULT 0, dj_bz TEXT COLLATE NOCASE, Select_zt INTEGER NOT NULL DEFAULT 0)"}});
        guard(db, {{"alter table TempSheet add column dj_bz TEXT COLLATE NOCASE"}});
        break;
    case 13:
        guard(db, {{"alter table ProvideBasic add column mr INTEGER NOT NULL DEFAULT 0"},
                   {"update ProvideBasic set mr=0"}});
        guard(db, {{"alter table CustomerBasic add column mr INTEGER NOT NULL DEFAULT 0"},
                   {"update CustomerBasic set mr=0"}});
        break;
    case 14:
        renumberOperatorCodes(db);
        break;
    default:
        break; // 0, 9 and unknown numbers change nothing
    }
}

} // namespace

void UpgradeDatabaseStep(const QSqlDatabase& db, int step) {
    if (step < 1 || step > Schema::CurrentVersion || step == 9) return;
    // A failing statement leaves the transaction open in SQLite, so the step's
    // other groups still commit together.
    Transaction t(db);
    runStep(db, step);
    t.commit();
}

int schemaVersion(const QSqlDatabase& db) {
    return Sql::scalar(db, QStringLiteral("select max(D_VER) from Data_ver")).toInt();
}

void upgradeAtLogin(const QSqlDatabase& db) {
    int v = schemaVersion(db);
    while (v < Schema::CurrentVersion) {
        ++v;
        UpgradeDatabaseStep(db, v);
        Sql::exec(db, QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), {v});
    }
}

void upgradeAllSteps(const QSqlDatabase& db) {
    for (int s = 0; s <= Schema::CurrentVersion; ++s) {
        // Emptying the shortcuts and recent operations belongs to the first
        // upgrade of a file only, not to every repair run.
        if (s == 7) continue;
        UpgradeDatabaseStep(db, s);
    }
}
