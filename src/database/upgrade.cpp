#include "upgrade.h"

#include "busytimeout.h"
#include "indexes.h"
#include "networkfs.h"
#include "schema.h"
#include "sql.h"
#include "sqliteengine.h"

#include <QHash>
#include <QVariantList>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

// One statement of an upgrade step. A schema change names what it makes: the
// table, or the column of `table`. Data statements name nothing.
struct Change {
    Statement statement;
    QString table;
    QString column;
};

Change addColumn(const char* table, const char* definition) {
    const QString def = QString::fromLatin1(definition);
    return {{QStringLiteral("alter table %1 add column %2").arg(QLatin1String(table), def)},
            QString::fromLatin1(table),
            def.section(QLatin1Char(' '), 0, 0)};
}

Change createTable(const char* table, const char* columns) {
    return {{QStringLiteral("create table %1 (%2)").arg(QLatin1String(table), QLatin1String(columns))},
            QString::fromLatin1(table),
            {}};
}

Change dataChange(const char* sql, const QVariantList& params = {}) {
    return {{QString::fromUtf8(sql), params}, {}, {}};
}

bool exists(const QSqlDatabase& db, const Change& c) {
    if (c.column.isEmpty()) return Sql::tableExists(db, c.table);
    return Sql::columnExists(db, c.table, c.column);
}

// The statements of one group run in order. A schema change whose table or
// column exists already ends the group quietly, so that the data statements
// after an ALTER run only on the run that adds the column. Every other
// failure throws, and the step's transaction undoes the whole step.
void group(const QSqlDatabase& db, std::initializer_list<Change> changes) {
    for (const Change& c : changes) {
        if (!c.table.isEmpty() && exists(db, c)) return;
        Sql::exec(db, c.statement.sql, c.statement.params);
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
        QSqlQuery q = Sql::exec(db, QStringLiteral("select rowid, id from Users"));
        while (Sql::next(q)) {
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
        // By rowid: two rows sharing one long code must not end up sharing the new one.
        Sql::exec(db, QStringLiteral("update Users set id=:v0 where rowid=:v1"), {*code, row.rowid});
        --held[row.id];
        ++held[*code];
    }
}

// The code tables whose codes RepeatedCodes keeps (samecode.h): a table, its
// code, and the column that with the code names one record (Stock: a code's
// row in a warehouse).
struct CodeTable {
    const char* table;
    const char* code;
    const char* within;
};
constexpr CodeTable kCodeTables[] = {
    {"PartBasic", "P_ID", nullptr},          {"Stock", "P_ID", "W_Name"},
    {"RepairBasic", "R_ID", nullptr},        {"CustomerBasic", "C_ID", nullptr},
    {"ProvideBasic", "Provide_id", nullptr}, {"PersonnelBasic", "Personnel_id", nullptr}};

// The document headers whose numbers RepeatedCodes keeps as well (step 18):
// a number held by two headers (another program wrote a second) is listed,
// so that the lists take the number's first header at the cost of an index
// search on sets that hold such a number only (SameCode::firstHeader).
constexpr CodeTable kHeaderTables[] = {
    {"PJ_CK", "id", nullptr}, {"PJ_RK", "id", nullptr}, {"Del_PJ", "id", nullptr}};

// RepeatedCodes filled from what the set holds for `tables`, and the
// triggers that list a code as soon as a second record of it is written or a
// code is changed to one held already, whichever program writes it. A
// trigger never fails the write it follows: it inserts only a code not
// listed yet, since the conflict clause of another program's statement
// ("insert or abort …") overrides the trigger's own. Each statement can run
// again: a repair run of the steps restores what is missing, and the
// triggers are made anew.
template <std::size_t N> void listRepeated(const QSqlDatabase& db, const CodeTable (&tables)[N]) {
    for (const CodeTable& t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString code = QString::fromLatin1(t.code);
        const QString within = t.within ? QString::fromLatin1(t.within) : QString();
        const QString key = within.isEmpty() ? code : code + QLatin1Char(',') + within;
        Sql::exec(db,
                  QStringLiteral("insert or ignore into RepeatedCodes(TableName,Code) select :v0,%1 from %2 "
                                 "where %1 is not null group by %3 having count(*)>1")
                      .arg(code, table, key),
                  {table});
        QString held = QStringLiteral("new.%1 is not null and exists(select 1 from %2 o where o.%1=new.%1")
                           .arg(code, table);
        if (!within.isEmpty()) held += QStringLiteral(" and o.%1=new.%1").arg(within);
        held += QStringLiteral(" and o.rowid<>new.rowid)");
        const QString list =
            QStringLiteral("begin insert into RepeatedCodes(TableName,Code) select '%1',new.%2 where not "
                           "exists(select 1 from RepeatedCodes where TableName='%1' and Code=new.%2); end")
                .arg(table, code);
        for (const char* event : {"insert", "update"})
            Sql::exec(db, QStringLiteral("drop trigger if exists RepeatedCodes_%1_%2")
                              .arg(table, QLatin1String(event)));
        Sql::exec(db, QStringLiteral("create trigger RepeatedCodes_%1_insert after insert on %1 when %2 %3")
                          .arg(table, held, list));
        Sql::exec(db,
                  QStringLiteral("create trigger RepeatedCodes_%1_update after update of %2 on %1 when %3 %4")
                      .arg(table, key, held, list));
    }
}

void keepRepeatedCodes(const QSqlDatabase& db) {
    group(db, {createTable("RepeatedCodes", "TableName TEXT NOT NULL, Code TEXT COLLATE NOCASE NOT NULL, "
                                            "PRIMARY KEY (TableName, Code)")});
    listRepeated(db, kCodeTables);
}

void runStep(const QSqlDatabase& db, int step) {
    switch (step) {
    case 1:
        group(db, {addColumn("PJ_CK", "FK_ZT INTEGER NOT NULL DEFAULT 0")});
        group(db, {addColumn("PJ_RK", "FK_ZT INTEGER NOT NULL DEFAULT 0")});
        break;
    case 2:
        group(db,
              {createTable("FcWx",
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, DW_Name TEXT COLLATE NOCASE, "
                           "Linkman TEXT COLLATE NOCASE, Tel TEXT COLLATE NOCASE, P_ID TEXT COLLATE NOCASE, "
                           "Date_Time TEXT COLLATE NOCASE, WX_Date INTEGER, WX_BZ TEXT COLLATE NOCASE, "
                           "WX_ZT TEXT COLLATE NOCASE, U_Name TEXT COLLATE NOCASE")});
        break;
    case 3:
        group(db, {addColumn("C_CarBasic", "Drivers_Name TEXT COLLATE NOCASE")});
        group(db, {addColumn("C_CarBasic", "Drivers_Tel TEXT COLLATE NOCASE")});
        break;
    case 4:
        group(db,
              {createTable("U_Ware", "id INTEGER PRIMARY KEY AUTOINCREMENT, U_Name TEXT COLLATE NOCASE, "
                                     "w_name TEXT COLLATE NOCASE"),
               // Every operator may use every warehouse, as before the table existed.
               dataChange("insert into U_Ware(U_Name,w_name) select u_name,w_name from Users,WareBasic")});
        group(db, {addColumn("CustomerBasic", "Customer_Qcje REAL DEFAULT 0"),
                   dataChange("update CustomerBasic set Customer_Qcje=0")});
        group(db,
              {addColumn("Customer_Type", "Father_Num TEXT COLLATE NOCASE"),
               addColumn("Customer_Type", "Child_Num TEXT COLLATE NOCASE"),
               addColumn("Customer_Type", "NoteName TEXT COLLATE NOCASE"),
               addColumn("Customer_Type", "Folder INTEGER NOT NULL DEFAULT 0"),
               addColumn("Customer_Type", "FileType INTEGER"),
               dataChange("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
                          "values(:v0,:v1,:v2,0,0)",
                          {QStringLiteral("0"), QStringLiteral("00000001"), QStringLiteral("所有客户")}),
               // Older categories become children of the root, coded by their id.
               dataChange(
                   "update Customer_Type set Father_Num=:v0,Child_Num=CAST(ID AS TEXT),Folder=0,FileType=0,"
                   "NoteName=Type_Name where Father_Num is null",
                   {QStringLiteral("00000001")}),
               // Customers held the category name; they now hold its code.
               dataChange(
                   "update CustomerBasic set C_Type=(select t.Child_Num from Customer_Type t "
                   "where t.Type_Name=CustomerBasic.C_Type order by t.ID limit 1) "
                   "where exists (select 1 from Customer_Type t where t.Type_Name=CustomerBasic.C_Type)")});
        break;
    case 5:
        group(db, {addColumn("Sys_Setup", "SPid INTEGER NOT NULL DEFAULT 0"),
                   dataChange("update Sys_Setup set SPid=0")});
        break;
    case 6:
        group(db, {addColumn("ProvideBasic", "Provide_Qcje REAL DEFAULT 0"),
                   dataChange("update ProvideBasic set Provide_Qcje=0")});
        group(db, {addColumn("CustomerBasic", "Customer_Qcje REAL DEFAULT 0"),
                   dataChange("update CustomerBasic set Customer_Qcje=0")});
        group(db, {addColumn("PJ_RK", "YFK_JE REAL DEFAULT 0"), dataChange("update PJ_RK set YFK_JE=0")});
        group(db, {addColumn("PJ_CK", "YFK_JE REAL DEFAULT 0"), dataChange("update PJ_CK set YFK_JE=0")});
        group(db, {addColumn("PJ_RK", "U_Name TEXT COLLATE NOCASE"),
                   dataChange("update PJ_RK set U_Name=:v0", {QStringLiteral("admin")})});
        group(db, {addColumn("PJ_CK", "U_Name TEXT COLLATE NOCASE"),
                   dataChange("update PJ_CK set U_Name=:v0", {QStringLiteral("admin")})});
        break;
    case 7:
        group(db, {dataChange("delete from Often")});
        break;
    case 8:
        group(db, {addColumn("Xj_Yh_jl", "T_ID TEXT COLLATE NOCASE")});
        break;
    case 10:
        group(db, {addColumn("PartBasic", "hjwz TEXT COLLATE NOCASE")});
        group(db, {createTable("hjwz", "hjwz TEXT COLLATE NOCASE")});
        group(db, {addColumn("CustomerBasic", "C_Personnel_Name TEXT COLLATE NOCASE")});
        break;
    case 11:
        // Key columns are NOT NULL: a key admits no NULL.
        group(db,
              {createTable("khxsje", "C_id TEXT COLLATE NOCASE NOT NULL, P_id TEXT COLLATE NOCASE NOT NULL, "
                                     "je REAL DEFAULT 0, dzl REAL DEFAULT 0, "
                                     "CONSTRAINT event3_key PRIMARY KEY (C_id, P_id)")});
        group(db, {createTable("khxsthje",
                               "C_id TEXT COLLATE NOCASE NOT NULL, P_id TEXT COLLATE NOCASE NOT NULL, "
                               "je REAL DEFAULT 0, dzl REAL DEFAULT 0, "
                               "CONSTRAINT event1_key PRIMARY KEY (C_id, P_id)")});
        break;
    case 12:
        group(db,
              {createTable(
                  "T_OpenTempSP",
                  "id TEXT COLLATE NOCASE, P_ID TEXT COLLATE NOCASE, "
                  "SL REAL DEFAULT 0, DJ REAL DEFAULT 0, ZE REAL DEFAULT 0, W_Name TEXT COLLATE NOCASE, "
                  "WX_ZT INTEGER, Personnel_Name TEXT COLLATE NOCASE, Provide_id TEXT COLLATE NOCASE, "
                  "Provide_Name TEXT COLLATE NOCASE, Date_Time TEXT COLLATE NOCASE, "
                  "InvoiceNO TEXT COLLATE NOCASE, zt INTEGER, SaveZT INTEGER, bz TEXT COLLATE NOCASE, "
                  "U_Name TEXT COLLATE NOCASE, Auto_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "T_SL REAL DEFAULT 0, dj_bz TEXT COLLATE NOCASE, Select_zt INTEGER NOT NULL DEFAULT 0")});
        group(db, {addColumn("TempSheet", "dj_bz TEXT COLLATE NOCASE")});
        break;
    case 13:
        group(db, {addColumn("ProvideBasic", "mr INTEGER NOT NULL DEFAULT 0"),
                   dataChange("update ProvideBasic set mr=0")});
        group(db, {addColumn("CustomerBasic", "mr INTEGER NOT NULL DEFAULT 0"),
                   dataChange("update CustomerBasic set mr=0")});
        break;
    case 14:
        renumberOperatorCodes(db);
        break;
    case 15:
        // What the commits of one program changed, for the other programs on
        // the set: a counter per kind of change, and the names rewritten.
        group(db, {createTable("ChangeCount",
                               "Kind INTEGER PRIMARY KEY NOT NULL, N INTEGER NOT NULL DEFAULT 0")});
        group(db, {createTable("ChangeRename", "id INTEGER PRIMARY KEY AUTOINCREMENT, Kind INTEGER NOT NULL, "
                                               "Old_Name TEXT, New_Name TEXT")});
        break;
    case 16:
    case 17:
        // 17: employees' codes listed too, and triggers that never fail a write.
        keepRepeatedCodes(db);
        break;
    case 18:
        listRepeated(db, kHeaderTables);
        break;
    case 19:
        // A counter per table the commits wrote: a long list's place samples
        // stand while the tables it reads are not written.
        group(db,
              {createTable("TableChangeCount",
                           "Name TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, N INTEGER NOT NULL DEFAULT 0")});
        break;
    default:
        break; // 0, 9 and unknown numbers change nothing
    }
}

// The message of a step that failed: it was undone as a whole.
DbError stepFailed(int step, const DbError& e) {
    return DbError(
        QStringLiteral("升级账套数据库（第%1步）时出错，这一步的改动已全部撤消，未作记录。").arg(step) +
        QLatin1Char('\n') + e.message());
}

} // namespace

void UpgradeDatabaseStep(const QSqlDatabase& db, int step) {
    if (step < 1 || step > Schema::CurrentVersion || step == 9) return;
    try {
        Transaction t(db);
        runStep(db, step);
        t.commit();
    } catch (const DbError& e) {
        throw stepFailed(step, e);
    }
}

int schemaVersion(const QSqlDatabase& db) {
    return Sql::scalar(db, QStringLiteral("select max(D_VER) from Data_ver")).toInt();
}

void upgradeAtLogin(const QSqlDatabase& db) {
    // From its first login on, the set runs on the write-ahead log, so that
    // the programs sharing it read while one of them saves (a set another
    // program reads at this moment is switched at a later login). Not a set
    // on a network file system: the log's shared memory serves the programs
    // of one machine only, and programs of two machines sharing the set
    // would each see a log of their own.
    if (sqlite3* engine = engineOf(db); engine && !NetworkFs::isOnNetwork(db.databaseName()))
        useWriteAheadLog(engine, Sql::busyTimeoutMs());
    int v = schemaVersion(db);
    while (v < Schema::CurrentVersion) {
        const int step = v + 1;
        try {
            // The step and its Data_ver row commit together or not at all.
            // The transaction holds the write lock from its start, and the
            // version is read again under it: another program logging in to
            // the same set at the same time may have done this step already.
            Transaction t(db);
            const int now = schemaVersion(db);
            if (now >= step) {
                t.commit();
                v = now;
                continue;
            }
            runStep(db, step);
            Sql::exec(db, QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), {step});
            t.commit();
        } catch (const DbError& e) {
            throw stepFailed(step, e);
        }
        v = step;
    }
    // Every open goes through here, so every set, however old or restored,
    // gets the indexes of this program once its tables are current.
    ensureIndexes(db);
}

void upgradeAllSteps(const QSqlDatabase& db) {
    for (int s = 0; s <= Schema::CurrentVersion; ++s) {
        // Emptying the shortcuts and recent operations belongs to the first
        // upgrade of a file only, not to every repair run.
        if (s == 7) continue;
        UpgradeDatabaseStep(db, s);
    }
}
