/*
 * Tests logging in through Login::login and what it does to the operator context and the account
 * set. It covers rights, legacy passwords being rehashed, scratch lines swept across running
 * copies, the recent-operations list being trimmed, a schema upgrade during login, change notices
 * from other copies, and waiting while other connections write. addOperator inserts a Users row,
 * candidate picks the login entry by exact name, and count runs one scalar query. The LoginTest
 * fixture gives each test a fresh set. Posters holds the write lock through raw sqlite3, and
 * LoginWait, installed as the Transaction wait listener, commits those postings every third try.
 */
#include "changerecorder.h"
#include "changes.h"
#include "codes.h"
#include "copylock.h"
#include "login.h"
#include "password.h"
#include "rights.h"
#include "rightstable.h"
#include "schema.h"
#include "scratchlines.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// The one rights value goes into all six rights columns. The password is stored exactly as given,
// so a plain string stands for a legacy clear password.
void addOperator(const QSqlDatabase& db, const QString& id, const QString& name, const QString& pass,
                 const QVariant& rights = QVariant()) {
    Sql::exec(db,
              "insert into Users(id,U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other) "
              "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)",
              {id, name, pass, rights, rights, rights, rights, rights, rights});
}

// Matches the name exactly and with case, so "Admin" and "admin" are different candidates. A miss
// records a failure and returns an empty Candidate so the test can go on.
Login::Candidate candidate(const QSqlDatabase& db, const QString& name) {
    for (const Login::Candidate& c : Login::candidates(db))
        if (c.name == name) return c;
    ADD_FAILURE() << "no operator " << name.toStdString();
    return {};
}

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return Sql::scalar(db, sql, params).toInt();
}

// set is declared before db, so it is constructed first and set.db() is valid when db is
// initialised.
class LoginTest : public ::testing::Test {
protected:
    TestAccountSet set;
    QSqlDatabase db = set.db();
};

} // namespace

TEST_F(LoginTest, WrongPasswordChangesNothing) {
    addOperator(db, "03", "bob", Password::storedForm("pw"), "0000");
    OperatorContext& ctx = set.dm().context();
    // The context is filled with values that a failed login must leave alone.
    ctx.OperatorRights.fill("1");
    ctx.UserWarehouses = QStringList{"总库"};
    const int logRows = count(db, "select count(*) from UseLog");
    bool treesLoaded = false;

    // "PW" differs from "pw" only in case and is refused; the tree callback must not run.
    EXPECT_FALSE(Login::login(set.dm(), candidate(db, "bob"), "PW", [&] { treesLoaded = true; }));

    // The context still shows admin with code "01", as before the attempt.
    EXPECT_EQ(ctx.OperatorName, "admin");
    EXPECT_EQ(ctx.OperatorID, "01");
    EXPECT_EQ(ctx.OperatorRights[0], "1");
    EXPECT_EQ(ctx.UserWarehouses, QStringList{"总库"});
    EXPECT_EQ(count(db, "select count(*) from UseLog"), logRows);
    EXPECT_FALSE(treesLoaded);
}

TEST_F(LoginTest, OperatorGetsNameCodeRightsLogRowAndWarehouses) {
    // The stored rights string is copied unchanged into every rights group of the context.
    addOperator(db, "03", "bob", Password::storedForm("pw"), "1011");
    // Only U_Ware rows for the operator's own name become his warehouses; carol's row is ignored.
    Sql::exec(db, "insert into U_Ware(U_Name,w_name) values('bob','二号库')");
    Sql::exec(db, "insert into U_Ware(U_Name,w_name) values('carol','一号库')");

    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "bob"), "pw", {}));

    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.OperatorName, "bob");
    EXPECT_EQ(ctx.OperatorID, "03");
    for (const QString& s : ctx.OperatorRights)
        EXPECT_EQ(s, "1011");
    EXPECT_FALSE(rightAllowed(ctx, RightsGroup::Money, 2));
    EXPECT_TRUE(rightAllowed(ctx, RightsGroup::Money, 5));
    EXPECT_EQ(ctx.UserWarehouses, QStringList{"二号库"});
    EXPECT_EQ(count(db, "select count(*) from UseLog where U_Name='bob' and Content='登录程序'"), 1);
}

TEST_F(LoginTest, AdminHoldsEveryRightWhateverIsStored) {
    // Admin's stored rights are reduced, yet every right in RightsTable is still allowed.
    Sql::exec(db, "update Users set U_Setup='000',U_Other='000' where U_Name='admin'");
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "admin"), "", {}));
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.OperatorID, "01");
    for (const RightsGroupInfo& g : RightsTable::groups())
        for (const RightEntry& r : g.rights)
            EXPECT_TRUE(rightAllowed(ctx, r.id)) << r.name;
}

TEST_F(LoginTest, AVanishedOperatorIsRefusedBeforeAnythingChanges) {
    addOperator(db, "03", "bob", "", "1111");
    // The candidate is taken before the row is deleted, so login sees an operator who no longer
    // exists. It must throw DbError with the context and log unchanged.
    const Login::Candidate bob = candidate(db, "bob");
    Sql::exec(db, "delete from Users where U_Name='bob'");
    const int logRows = count(db, "select count(*) from UseLog");
    EXPECT_THROW(Login::login(set.dm(), bob, "", {}), DbError);
    EXPECT_EQ(set.dm().context().OperatorName, "admin");
    EXPECT_EQ(count(db, "select count(*) from UseLog"), logRows);
}

TEST_F(LoginTest, AdminNumbersDocumentsWithItsStoredCode) {
    // Document numbers embed the code; an older file may have given admin another one.
    Sql::exec(db, "update Users set id='05' where U_Name='admin'");
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "admin"), "", {}));
    // Admin's code comes from the stored id '05', not from a fixed value.
    EXPECT_EQ(set.dm().context().OperatorID, "05");
}

TEST_F(LoginTest, AdminInAnotherCaseIsAnOrdinaryOperator) {
    // Only the exact name "admin" gets every right; "Admin" gets just its all-zero stored rights.
    addOperator(db, "04", "Admin", "", "0000000000000000000000000");
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "Admin"), "", {}));
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.OperatorID, "04");
    EXPECT_FALSE(rightAllowed(ctx, orAccountSets));
    EXPECT_FALSE(rightAllowed(ctx, serOperators));
}

TEST_F(LoginTest, ClearLegacyPasswordLogsInOnceThenIsStoredHashed) {
    addOperator(db, "05", "carol", "Old-Secret");
    // A clear password must match with case. A refused attempt leaves the stored text as it was.
    EXPECT_FALSE(Login::login(set.dm(), candidate(db, "carol"), "old-secret", {}));
    EXPECT_EQ(Sql::scalar(db, "select U_Pass from Users where id='05'").toString(), "Old-Secret");

    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "carol"), "Old-Secret", {}));
    // After the first good login the stored value is a hash that matches only the exact password.
    const QString stored = Sql::scalar(db, "select U_Pass from Users where id='05'").toString();
    EXPECT_TRUE(Password::isHashed(stored));
    EXPECT_TRUE(Password::matches(stored, "Old-Secret"));
    EXPECT_FALSE(Password::matches(stored, "old-secret"));
    // The next login goes through the hash.
    EXPECT_TRUE(Login::login(set.dm(), candidate(db, "carol"), "Old-Secret", {}));
    // No log row contains the password text.
    EXPECT_EQ(count(db, "select count(*) from UseLog where Content like '%Old-Secret%'"), 0);
}

// The operator logged in follows renames of his own record only: another
// operator whose id ends in the same two characters is someone else.
TEST_F(LoginTest, TheOperatorFollowsRenamesOfHisOwnIdOnly) {
    // Both ids end in "03", so both operators get the same code.
    addOperator(db, "03", "bob", "");
    addOperator(db, "003", "carol", "");
    // A second copy on the same file makes the renames, as another program would.
    const std::unique_ptr<TDM> other = set.anotherCopy();
    // bob logs in, then carol under the same code.
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "bob"), "", {}));
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "carol"), "", {}));
    EXPECT_EQ(set.dm().context().OperatorID, "03");
    // Renaming bob, who shares the code, must not change the context of carol, who is logged in.
    Sql::exec(other->db(), "update Users set U_Name='bobby' where id='03'");
    set.dm().followOperatorRename();
    EXPECT_EQ(set.dm().context().OperatorName, "carol");
    // Renaming carol's own id '003' is picked up by followOperatorRename.
    Sql::exec(other->db(), "update Users set U_Name='卡罗' where id='003'");
    set.dm().followOperatorRename();
    EXPECT_EQ(set.dm().context().OperatorName, "卡罗");
}

TEST_F(LoginTest, CodeIsTheLastTwoCharactersOfTheId) {
    const struct {
        const char* id;
        const char* code;
    } cases[] = {{"003", "03"}, {"7", "7"}, {"12", "12"}};
    for (const auto& c : cases) {
        // Removes the previous case's dave so candidate finds only one.
        Sql::exec(db, "delete from Users where U_Name='dave'");
        addOperator(db, c.id, "dave", "");
        ASSERT_TRUE(Login::login(set.dm(), candidate(db, "dave"), "", {}));
        EXPECT_EQ(set.dm().context().OperatorID, c.code) << c.id;
    }
}

TEST_F(LoginTest, DeletesOnlyThisOperatorsScratchRows) {
    addOperator(db, "03", "bob", "");
    // "BOB" differs only in case, so the counts show the sweep matches names with case: carol's
    // and BOB's rows stay, 2 in each table.
    for (const char* who : {"bob", "carol", "BOB"}) {
        Sql::exec(db, "insert into T_Table(id,U_Name,P_ID) values('RK1',:v0,'P1')", {who});
        Sql::exec(db, "insert into T_Table1(id,U_Name,P_ID) values('RK1',:v0,'P1')", {who});
    }
    // Only unsaved counts (empty Personnel_Name) of this operator go; PD2 is saved and PD3 belongs
    // to carol.
    Sql::exec(db, "insert into StockPD(pd_id,Personnel_Name,U_Name) values('PD1','','bob')"); // unsaved: goes
    Sql::exec(db,
              "insert into StockPD(pd_id,Personnel_Name,U_Name) values('PD2','张三','bob')"); // saved: stays
    Sql::exec(db, "insert into StockPD(pd_id,Personnel_Name,U_Name) values('PD3','','carol')");

    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "bob"), "", {}));

    EXPECT_EQ(count(db, "select count(*) from T_Table where U_Name='bob' collate binary"), 0);
    EXPECT_EQ(count(db, "select count(*) from T_Table1 where U_Name='bob' collate binary"), 0);
    EXPECT_EQ(count(db, "select count(*) from T_Table"), 2);
    EXPECT_EQ(count(db, "select count(*) from T_Table1"), 2);
    EXPECT_EQ(count(db, "select count(*) from StockPD where pd_id in ('PD2','PD3')"), 2);
    EXPECT_EQ(count(db, "select count(*) from StockPD"), 2);
}

// One operator at two counters: logging in at the second keeps what the
// first is entering; only the lines of copies that ended go.
TEST_F(LoginTest, ASecondLoginOfTheOperatorKeepsTheRunningCopysLinesAndSweepsEndedOnes) {
    const QString file = QFileInfo(db.databaseName()).absoluteFilePath();
    TDM& first = set.dm();
    // Puts one line in each scratch table under the given copy key.
    const auto stage = [&](const QString& key) {
        Sql::exec(db, "insert into T_Table(id,U_Name,P_ID,SL,DJ) values(:v0,'admin','00001',1,10)", {key});
        Sql::exec(db, "insert into T_Table1(id,U_Name,P_ID,sl,dj) values(:v0,'admin','00002',1,20)", {key});
    };
    const QString firstKey = first.newLinesKey();
    stage(firstKey);

    // A copy that ended as it should, and one that was killed: its mark
    // stays behind, unlocked.
    QString closedKey;
    {
        // This copy ends when the block closes, releasing its lock; its lines should then be
        // swept.
        std::unique_ptr<TDM> closed = set.anotherCopy();
        closedKey = closed->newLinesKey();
    }
    stage(closedKey);
    // A mark file with no lock behind it stands for a copy that was killed.
    const QString killedToken = CopyLock::newToken();
    const QString killedMark = CopyLock::markPath(file, killedToken);
    {
        QFile mark(killedMark);
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    }
    stage(ScratchLines::key(killedToken, 1));

    std::unique_ptr<TDM> second = set.anotherCopy(QString(), QString());
    ASSERT_TRUE(Login::login(*second, candidate(db, "admin"), "", {}));
    EXPECT_EQ(second->context().OperatorName, "admin");

    // Of the three staged keys, only the running first copy's lines survive; the ended and killed
    // copies' lines and the killed mark are gone.
    EXPECT_EQ(count(db, "select count(*) from T_Table where id=:v0", {firstKey}), 1);
    EXPECT_EQ(count(db, "select count(*) from T_Table1 where id=:v0", {firstKey}), 1);
    EXPECT_EQ(count(db, "select count(*) from T_Table"), 1);
    EXPECT_EQ(count(db, "select count(*) from T_Table1"), 1);
    EXPECT_FALSE(QFileInfo::exists(killedMark));
    // Both running copies still hold their locks after the sweep.
    EXPECT_TRUE(CopyLock::isHeld(file, first.copyToken()));
    EXPECT_TRUE(CopyLock::isHeld(file, second->copyToken()));

    // The second copy's own lines stay at a login of the first, and go once
    // it has ended.
    const QString secondKey = second->newLinesKey();
    stage(secondKey);
    // The first copy's login keeps the second copy's lines while the second is still running.
    ASSERT_TRUE(Login::login(first, candidate(db, "admin"), "", {}));
    EXPECT_EQ(count(db, "select count(*) from T_Table where id in (:v0,:v1)", {firstKey, secondKey}), 2);
    second.reset();
    // After second.reset() the second copy has ended, so the next login sweeps its lines.
    ASSERT_TRUE(Login::login(first, candidate(db, "admin"), "", {}));
    EXPECT_EQ(count(db, "select count(*) from T_Table where id=:v0", {secondKey}), 0);
    EXPECT_EQ(count(db, "select count(*) from T_Table1 where id=:v0", {secondKey}), 0);
    EXPECT_EQ(count(db, "select count(*) from T_Table where id=:v0", {firstKey}), 1);
}

TEST_F(LoginTest, KeepsTheTwentyNewestRecentOperationsAndAllShortcuts) {
    // 25 recent operations (zt=2) with captions "0" to "24", plus 3 shortcuts (zt=1).
    for (int i = 0; i < 25; ++i)
        Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',2,:v0)",
                  {QString::number(i)});
    for (int i = 0; i < 3; ++i)
        Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('KC','AdvShapeButton2',1,'x')");
    const int newest = count(db, "select max(id) from Often where zt=2");

    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "admin"), "", {}));

    // Only the 20 newest recent operations by id remain: the smallest id left is newest - 19, and
    // captions 0 to 4 are gone. All shortcuts stay.
    EXPECT_EQ(count(db, "select count(*) from Often where zt=2"), 20);
    EXPECT_EQ(count(db, "select min(id) from Often where zt=2"), newest - 19);
    EXPECT_EQ(count(db, "select count(*) from Often where zt=2 and cast(Caption as integer)<5"), 0);
    EXPECT_EQ(count(db, "select count(*) from Often where zt=1"), 3);
}

TEST(LoginUpgrade, UpgradesAnOldSetBeforeLoadingTheTrees) {
    // The false argument gives a set at schema version 0.
    TestAccountSet set(false);
    const QSqlDatabase db = set.db();
    ASSERT_EQ(schemaVersion(db), 0);
    int versionSeenByTrees = -1;
    // The tree callback records the version it sees, which shows the upgrade finished before the
    // trees load.
    ASSERT_TRUE(
        Login::login(set.dm(), candidate(db, "admin"), "", [&] { versionSeenByTrees = schemaVersion(db); }));
    EXPECT_EQ(versionSeenByTrees, Schema::CurrentVersion);
    // Data_ver holds one row for each step, from 1 to CurrentVersion.
    EXPECT_EQ(Sql::scalar(db, "select count(distinct D_VER) from Data_ver").toInt(), Schema::CurrentVersion);
    EXPECT_EQ(Sql::scalar(db, "select min(D_VER) from Data_ver").toInt(), 1);
    // The log row is written before the upgrade, under the new operator.
    EXPECT_EQ(
        Sql::scalar(db, "select count(*) from UseLog where U_Name='admin' and Content='登录程序'").toInt(),
        1);
    // A second login runs no step.
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "admin"), "", {}));
    // The row count is unchanged, so the second login added no step.
    EXPECT_EQ(Sql::scalar(db, "select count(*) from Data_ver").toInt(), Schema::CurrentVersion);
}

// The copy whose login upgrades the set (making the change tables) hears
// the other copy from then on as every copy does: the rename by name, the
// sale by its kinds.
TEST(LoginUpgrade, TheCopyThatUpgradesHearsTheOtherCopyFromItsLogin) {
    TestAccountSet set(false);
    const QSqlDatabase db = set.db();
    // The change tables do not exist yet; the login's upgrade creates them.
    ASSERT_FALSE(Sql::tableExists(db, "ChangeCount"));
    Sql::exec(db, "insert into WareBasic(id,W_Name) values('080000','总库')");
    // The watcher reads the set; neither its first reading nor the login's own commit counts as
    // another copy's commit.
    OtherCommits watch([db] { return db; });
    EXPECT_FALSE(watch.check()) << "the first reading, before the login";
    ASSERT_TRUE(Login::login(set.dm(), candidate(db, "admin"), "", {}));
    EXPECT_FALSE(watch.check());

    std::unique_ptr<TDM> other = set.anotherCopy();
    const QSqlDatabase odb = other->db();
    {
        // Blocking ChangeHub's signals means this process hears the change only when watch.check()
        // reads it back from the set.
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        Transaction t(odb);
        Sql::exec(odb, "update WareBasic set W_Name='主库' where W_Name='总库'");
        ChangeHub::announceRename(odb, ListedName::Warehouse, "总库", "主库");
        ChangeHub::announce(odb, Change::LookupLists);
        t.commit();
    }
    // The recorder is created after the commit, so it holds only what the check reports.
    ChangeRecorder heard;
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(heard.events,
              (std::vector<QString>{QStringLiteral("rename %1 总库→主库").arg(int(ListedName::Warehouse)),
                                    QStringLiteral("change %1").arg(int(Change::LookupLists))}));

    {
        const QSignalBlocker apart(&ChangeHub::instance());
        // A sale posted through StockLedger is reported as one combined Stock | Documents change.
        StockMovement sale;
        sale.docId = "XS2024050301-0001";
        sale.kind = smkSale;
        sale.partId = "00001";
        sale.warehouse = "主库";
        sale.price = Currency::parse("9").value();
        sale.sl = 1;
        sale.dateTime = "2024-05-03 10:00:00";
        Transaction t(odb);
        StockLedger::post(odb, sale);
        t.commit();
    }
    heard.clear();
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(heard.events,
              std::vector<QString>{QStringLiteral("change %1").arg(int(Change::Stock | Change::Documents))});
}

TEST_F(LoginTest, MissingRowsGiveEmptyValues) {
    // With the Sys_Setup and Company rows gone, loading must overwrite the earlier values with
    // empty ones.
    Sql::exec(db, "delete from Sys_Setup");
    Sql::exec(db, "delete from Company");
    OperatorContext& ctx = set.dm().context();
    ctx.AllowNegativeStock = true;
    ctx.CompanyName = "旧名称";
    loadParameters(set.dm());
    loadCompany(set.dm());
    EXPECT_FALSE(ctx.AllowNegativeStock);
    EXPECT_EQ(ctx.AutoPartID, 0);
    EXPECT_TRUE(ctx.CompanyName.isEmpty());
}

namespace {

// Another program posting while the operator logs in, through the engine
// alone: it holds the set's write lock, commits when told and starts its
// next posting at once, as two counters posting one after the other would.
struct Posters {
    // Uses a raw sqlite3 connection outside the Sql layer, so its lock is not seen through the
    // program's own connection code.
    sqlite3* db = nullptr;
    int postings = 0;
    // The constructor already starts the first posting, so the write lock is held before the login
    // begins.
    explicit Posters(const QString& file) {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        next();
    }
    ~Posters() {
        // Rolls back any posting still open.
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    void next() {
        // begin immediate takes the write lock before the insert, so the login has to wait for the
        // commit.
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "insert into UseLog(Content) values('另一个柜台')", nullptr, nullptr, nullptr);
        ++postings;
    }
    // Committing frees the lock, and with again set the next posting starts at once.
    void commitAndGoOn(bool again) {
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        if (again) next();
    }
};

struct LoginWait {
    // Static so the plain function pointer given to Transaction::setWaitListener can reach the
    // test's state.
    static inline Posters* posters = nullptr;
    static inline std::vector<std::vector<std::chrono::steady_clock::time_point>> waits;
    // A negative waited opens a new wait record and returns false. Each other call stamps a try;
    // the result turns false once a wait has 200 tries.
    static bool listen(const QString&, int waited) {
        if (waited < 0) {
            waits.emplace_back();
            return false;
        }
        if (waits.empty()) waits.emplace_back();
        waits.back().push_back(std::chrono::steady_clock::now());
        // Each posting lasts three tries of the login; the posters post
        // three times in all.
        if (waits.back().size() % 3 == 0) posters->commitAndGoOn(posters->postings < 3);
        return waits.back().size() < 200;
    }
};

} // namespace

// A login while the other counters post waits for each of their postings in
// steps, never trying again and again at once (nor holding a read that
// their commits would wait for), and logs in once they are done.
TEST_F(LoginTest, ALoginBesideOtherCountersPostingWaitsInStepsAndLogsIn) {
    addOperator(db, "03", "bob", Password::storedForm("pw"), "0000");
    const Login::Candidate bob = candidate(db, "bob");
    Posters posters(db.databaseName());
    LoginWait::posters = &posters;
    LoginWait::waits.clear();
    Transaction::setWaitListener(&LoginWait::listen);
    bool loggedIn = false;
    QString failure;
    try {
        loggedIn = Login::login(set.dm(), bob, "pw", {});
    } catch (const DbError& e) {
        failure = e.message();
    }
    Transaction::setWaitListener(nullptr);
    // Closes any posting still open, e.g. when the login threw before try 9.
    posters.commitAndGoOn(false);
    EXPECT_TRUE(loggedIn) << failure.toStdString();
    EXPECT_EQ(posters.postings, 3);
    std::size_t tries = 0;
    for (const auto& wait : LoginWait::waits) {
        tries += wait.size();
        // Tries within one wait must be at least 80% of Transaction::WaitStepMs apart, so no try
        // follows the previous one at once.
        for (std::size_t i = 1; i < wait.size(); ++i)
            EXPECT_GE(wait[i] - wait[i - 1], std::chrono::milliseconds(Transaction::WaitStepMs * 8 / 10))
                << "tries " << i << " and " << i + 1 << " of a wait";
    }
    // At least the nine tries the three postings need.
    EXPECT_GE(tries, 9u) << "the login met each posting";
    // All three postings committed, so the login never rolled back the other connection's work.
    EXPECT_EQ(count(db, "select count(*) from UseLog where Content='另一个柜台'"), 3);
}
