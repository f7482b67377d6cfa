/*
 * Tests how the operator editor saves and removes operators against a fresh test account set.
 * SetUp adds three warehouses, and newDraft builds a Draft that save or remove then receives. Each
 * test checks the returned Check: an empty one means the editor accepted the entry, and a filled
 * one carries the refusal text and the field to blame. It also checks the rows left in Users,
 * U_Ware and the tables returned by renamedTables. Rename tests cover the single change
 * announcement, the cascade of the name and the rollback when a cascade table fails. Delete tests
 * show that a confirmation based on stale rows removes nothing, and Login and Password confirm how
 * passwords are stored.
 */
#include "changerecorder.h"
#include "login.h"
#include "messages.h"
#include "operators.h"
#include "password.h"
#include "rightstable.h"
#include "sql.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Reads the first column of the first row as an int, so a count(*) check compares one number.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return Sql::scalar(db, sql, params).toInt();
}

class OperatorsTest : public ::testing::Test {
protected:
    // Later assertions expect exactly these three warehouses, in this insertion order, as the full
    // list an operator with nothing ticked receives.
    void SetUp() override {
        for (const char* w : {"总库", "一号库", "二号库"})
            Sql::exec(db, "insert into WareBasic(W_Name) values(:v0)", {w});
    }
    // Password and confirm get the same value, so save accepts the draft unless a test changes one
    // of them. The warehouses list is read from the database, and ticked stays empty, which save
    // treats as every warehouse.
    Operators::Draft newDraft(const QString& name, const QString& pass = {}) {
        Operators::Draft d;
        d.name = name;
        d.password = pass;
        d.confirm = pass;
        d.warehouses = Operators::warehouses(db);
        return d;
    }
    // Adds an operator through the editor and returns his code.
    QString add(const QString& name, const QString& pass = {}, const QStringList& ticked = {}) {
        Operators::Draft d = newDraft(name, pass);
        d.ticked = ticked;
        // Save writes the allotted code into d.userId, which is why the draft is read back after
        // the call.
        const Check refused = Operators::save(set.dm(), d);
        // The streamed text is only evaluated when the assertion fails, which is the only case in
        // which refused holds a refusal to dereference.
        EXPECT_FALSE(refused) << refused->text.toStdString();
        return d.userId;
    }

    // Members are initialised in declaration order, so set exists before db takes its connection.
    TestAccountSet set;
    QSqlDatabase db = set.db();
};

} // namespace

TEST_F(OperatorsTest, NewOperatorGetsNextCodeHashEveryRightRefusedAndAllWarehouses) {
    // The blanks around the name are trimmed before it is stored, as the next query shows. The
    // password still matches "pw" because matching ignores blanks around the typed text.
    const QString id = add(" bob ", " pw ");
    // Admin already holds 01 in the test set, so 02 is the first free code.
    EXPECT_EQ(id, "02");
    QSqlQuery q =
        Sql::exec(db, "select U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other from Users "
                      "where id='02'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "bob");
    EXPECT_TRUE(Password::isHashed(q.value(1).toString()));
    EXPECT_TRUE(Password::matches(q.value(1).toString(), "pw"));
    // Each of the six rights columns holds a string of '0' characters of its own fixed length, so
    // a new operator starts with every right refused.
    const int lengths[] = {21, 17, 23, 13, 10, 10};
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(q.value(2 + g).toString(), QString(lengths[g], QLatin1Char('0')));
    // No warehouse ticked: every warehouse.
    EXPECT_EQ(Operators::warehousesOf(db, "bob"), (QStringList{"总库", "一号库", "二号库"}));

    // Carol has no password, so U_Pass is stored as an empty string rather than as the hash of
    // one.
    add("carol", {}, {"一号库"});
    EXPECT_EQ(Operators::warehousesOf(db, "carol"), QStringList{"一号库"});
    EXPECT_EQ(Sql::scalar(db, "select U_Pass from Users where U_Name='carol'").toString(), "");
}

TEST_F(OperatorsTest, RefusesBadEntriesWithTheirMessages) {
    add("bob");
    // Each case pairs an entry with the exact refusal text and field expected. The entries are a
    // blank name, two different passwords, and names that are already taken. The taken names are
    // compared without regard to case or surrounding blanks, and they include admin, which the
    // test set already holds.
    const struct {
        const char* name;
        const char* pass;
        const char* confirm;
        const QString& field;
        const char* message;
    } cases[] = {
        {"   ", "", "", Operators::NameField, "操作员名称不能为空！"},
        {"eve", "a", "b", Operators::PasswordField, "两次输入的密码不相同，请重新输入！"},
        {"bob", "", "", Operators::NameField, "该操作员名称已经存在，请重新输入！"},
        {" BOB ", "", "", Operators::NameField, "该操作员名称已经存在，请重新输入！"},
        {"admin", "", "", Operators::NameField, "该操作员名称已经存在，请重新输入！"},
        {"Admin", "", "", Operators::NameField, "该操作员名称已经存在，请重新输入！"},
    };
    for (const auto& c : cases) {
        // Password and confirm are set after newDraft so that a case can make them differ.
        Operators::Draft d = newDraft(c.name);
        d.password = c.pass;
        d.confirm = c.confirm;
        const Check refused = Operators::save(set.dm(), d);
        ASSERT_TRUE(refused) << c.name;
        EXPECT_EQ(refused->text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(refused->field, c.field) << c.name;
    }
    // Users holds only admin and bob, and U_Ware holds only the three rows from bob's add, so none
    // of the refused saves wrote anything.
    EXPECT_EQ(count(db, "select count(*) from Users"), 2);
    EXPECT_EQ(count(db, "select count(*) from U_Ware"), 3);
}

TEST_F(OperatorsTest, PasswordsAreComparedTrimmed) {
    Operators::Draft d = newDraft("bob");
    // " pw" and "pw " differ only in their blanks, so after trimming they compare equal and save
    // accepts them.
    d.password = " pw";
    d.confirm = "pw ";
    EXPECT_FALSE(Operators::save(set.dm(), d));
}

TEST_F(OperatorsTest, RefusesWhenEveryCodeIsTaken) {
    // The codes are zero-padded to two digits, so 2 becomes "02". Together with admin's 01, all 99
    // codes from 01 to 99 are then in use.
    for (int i = 2; i <= 99; ++i)
        Sql::exec(db, "insert into Users(id,U_Name) values(:v0,:v1)",
                  {QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("op%1").arg(i)});
    Operators::Draft d = newDraft("bob");
    const Check refused = Operators::save(set.dm(), d);
    ASSERT_TRUE(refused);
    // The field is empty because no single entry field is at fault.
    EXPECT_EQ(refused->text, "操作员编号01至99已全部使用，不能再添加操作员！");
    EXPECT_EQ(refused->field, "");
    // No operator was inserted and no warehouse row was written for the refused name.
    EXPECT_EQ(count(db, "select count(*) from Users"), 99);
    EXPECT_EQ(count(db, "select count(*) from U_Ware where U_Name='bob'"), 0);
}

// A rename rewrites the documents' copies of the name: it announces them
// with the operators, once, as it commits.
TEST_F(OperatorsTest, ARenameAnnouncesTheDocumentsItRewrote) {
    const QString id = add("bob", "pw", {"一号库"});
    // This document row carries the old name, so the rename has a document to rewrite.
    Sql::exec(db, "insert into PJ_CK(id,U_Name) values('XS1','bob')");
    // The recorder collects the change announcements, each as "change N" where N is the combined
    // flags as an int.
    ChangeRecorder recorder;
    Operators::Draft d = newDraft("robert");
    d.userId = id;
    d.oldName = "bob";
    ASSERT_FALSE(Operators::save(set.dm(), d));
    // Exactly one announcement is expected, with the Operators and Documents flags combined,
    // rather than two separate ones.
    EXPECT_EQ(
        recorder.events,
        std::vector<QString>{QStringLiteral("change %1").arg(int(Change::Operators | Change::Documents))});
    EXPECT_EQ(count(db, "select count(*) from PJ_CK where U_Name='robert'"), 1);

    // The draft is saved again with only the ticked warehouses changed. The stored name already
    // equals the draft's name, so only Operators is announced.
    recorder.clear();
    d.ticked = {"二号库"};
    ASSERT_FALSE(Operators::save(set.dm(), d));
    EXPECT_EQ(recorder.events, std::vector<QString>{QStringLiteral("change %1").arg(int(Change::Operators))})
        << "a save that keeps the name rewrites no document";
}

TEST_F(OperatorsTest, RenameReachesEveryCopyButTheLog) {
    const QString id = add("bob", "pw", {"一号库"});
    for (const QString& table : Operators::renamedTables()) {
        // Each cascade table gets one row for bob, one for carol and one for "Bob", which differs
        // only in case.
        for (const char* who : {"bob", "carol", "Bob"})
            Sql::exec(db, QStringLiteral("insert into %1(U_Name) values(:v0)").arg(table), {who});
    }
    // A log row under the old name, which the rename must leave as it is.
    Sql::exec(db,
              "insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 08:00:00','bob','登录程序')");
    // The hash is kept to show that a save with an empty password pair does not touch U_Pass.
    const QString hash = Sql::scalar(db, "select U_Pass from Users where id=:v0", {id}).toString();

    Operators::Draft d = newDraft("robert");
    d.userId = id;
    d.oldName = "bob";
    d.ticked = {"二号库"};
    ASSERT_FALSE(Operators::save(set.dm(), d));

    EXPECT_EQ(Sql::scalar(db, "select U_Name from Users where id=:v0", {id}).toString(), "robert");
    EXPECT_EQ(Sql::scalar(db, "select U_Pass from Users where id=:v0", {id}).toString(), hash)
        << "an empty password pair keeps the password";
    for (const QString& table : Operators::renamedTables()) {
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from %1 where U_Name='robert'").arg(table)), 1)
            << table.toStdString();
        // "collate binary" makes the comparison case-exact, so that this count separates the
        // renamed rows from Bob's row.
        EXPECT_EQ(
            count(db, QStringLiteral("select count(*) from %1 where U_Name='bob' collate binary").arg(table)),
            0)
            << table.toStdString();
        // Bob's row survives, which shows that the cascade matched the old name exactly and not
        // regardless of case.
        EXPECT_EQ(
            count(db, QStringLiteral("select count(*) from %1 where U_Name='Bob' collate binary").arg(table)),
            1)
            << table.toStdString() << ": another operator's rows stay";
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from %1 where U_Name='carol'").arg(table)), 1)
            << table.toStdString();
    }
    // The log keeps the name as it was when the entry was made.
    EXPECT_EQ(count(db, "select count(*) from UseLog where U_Name='bob'"), 1);
    EXPECT_EQ(count(db, "select count(*) from UseLog where U_Name='robert'"), 0);
    // The warehouse rows follow the new name and are replaced by the ticked list.
    EXPECT_EQ(Operators::warehousesOf(db, "robert"), QStringList{"二号库"});
    EXPECT_TRUE(Operators::warehousesOf(db, "bob").isEmpty());
}

TEST_F(OperatorsTest, RenameIsOneTransaction) {
    const QString id = add("bob", "pw");
    // These rows sit in tables that the cascade rewrites before it reaches the dropped table, so
    // they show whether the earlier steps rolled back.
    Sql::exec(db, "insert into CB_Change(U_Name) values('bob')");
    Sql::exec(db, "insert into StockChange(U_Name) values('bob')");
    // The last table of the cascade is gone: everything before it must roll back.
    Sql::exec(db, "drop table PJ_RK");

    Operators::Draft d = newDraft("robert", "new");
    d.userId = id;
    d.oldName = "bob";
    d.ticked = {"总库"};
    // A database failure is thrown as DbError rather than returned as a refusal.
    EXPECT_THROW(Operators::save(set.dm(), d), DbError);

    // The name, the old password, the cascade rows and all three warehouses of the untouched save
    // are all as they were before the failed save.
    EXPECT_EQ(Sql::scalar(db, "select U_Name from Users where id=:v0", {id}).toString(), "bob");
    EXPECT_TRUE(
        Password::matches(Sql::scalar(db, "select U_Pass from Users where id=:v0", {id}).toString(), "pw"));
    EXPECT_EQ(count(db, "select count(*) from CB_Change where U_Name='bob'"), 1);
    EXPECT_EQ(count(db, "select count(*) from StockChange where U_Name='bob'"), 1);
    EXPECT_EQ(Operators::warehousesOf(db, "bob").size(), 3);
    // The logged-in operator in the context is still admin.
    EXPECT_EQ(set.dm().context().OperatorName, "admin");
}

TEST_F(OperatorsTest, EditingTheLoggedInOperatorUpdatesTheContext) {
    const QString id = add("bob");
    OperatorContext& ctx = set.dm().context();
    // Bob is made the logged-in operator by setting the context directly.
    ctx.OperatorName = "bob";
    ctx.UserWarehouses = {"总库", "一号库", "二号库"};

    Operators::Draft d = newDraft("bobby", "x");
    d.userId = id;
    d.oldName = "bob";
    d.ticked = {"一号库"};
    ASSERT_FALSE(Operators::save(set.dm(), d));
    // The context follows the saved name and the new warehouse list.
    EXPECT_EQ(ctx.OperatorName, "bobby");
    EXPECT_EQ(ctx.UserWarehouses, QStringList{"一号库"});
    EXPECT_TRUE(
        Password::matches(Sql::scalar(db, "select U_Pass from Users where id=:v0", {id}).toString(), "x"));
}

TEST_F(OperatorsTest, AdminKeepsHisNameButMayChangePasswordAndWarehouses) {
    Operators::Draft d = newDraft("root", "top");
    d.userId = "01";
    d.oldName = "admin";
    d.ticked = {"总库"};
    ASSERT_FALSE(Operators::save(set.dm(), d));
    // The save is accepted, but admin's name is kept even though the draft asked for "root".
    EXPECT_EQ(Sql::scalar(db, "select U_Name from Users where id='01'").toString(), "admin");
    EXPECT_TRUE(
        Password::matches(Sql::scalar(db, "select U_Pass from Users where id='01'").toString(), "top"));
    EXPECT_EQ(Operators::warehousesOf(db, "admin"), QStringList{"总库"});
}

TEST_F(OperatorsTest, RenamingSomeoneToAnExistingNameIsRefused) {
    const QString bob = add("bob");
    add("carol");
    // "Carol" differs from the existing carol only in case, which is enough to be refused as a
    // duplicate.
    Operators::Draft d = newDraft("Carol");
    d.userId = bob;
    d.oldName = "bob";
    const Check refused = Operators::save(set.dm(), d);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->field, Operators::NameField);
    // The refused rename leaves bob's row untouched.
    EXPECT_EQ(Sql::scalar(db, "select U_Name from Users where id=:v0", {bob}).toString(), "bob");
    // Keeping one's own name (or changing only its case) is no duplicate.
    Operators::Draft same = newDraft("Bob");
    same.userId = bob;
    same.oldName = "bob";
    // A case-only change of one's own name is accepted and stored exactly as typed.
    EXPECT_FALSE(Operators::save(set.dm(), same));
    EXPECT_EQ(Sql::scalar(db, "select U_Name from Users where id=:v0", {bob}).toString(), "Bob");
}

TEST_F(OperatorsTest, DeleteRemovesOperatorAndWarehousesOnly) {
    const QString id = add("bob");
    // A document row under bob's name, which the delete must leave in place.
    Sql::exec(db, "insert into StockChange(U_Name) values('bob')");

    // admin is refused
    const Check refused = Operators::remove(set.dm(), {"01", "admin"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "admin为系统管理员不能删除！");
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='admin'"), 1);

    EXPECT_FALSE(Operators::remove(set.dm(), {id, "bob"}));
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='bob'"), 0);
    EXPECT_EQ(count(db, "select count(*) from U_Ware where U_Name='bob'"), 0);
    // Documents keep the deleted operator's name.
    EXPECT_EQ(count(db, "select count(*) from StockChange where U_Name='bob'"), 1);
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='admin'"), 1);
}

// Asked about carol, the operator confirms after another copy renamed her
// and gave her old name to another operator: nobody is deleted, and the
// other operator keeps his warehouses.
TEST_F(OperatorsTest, ADeleteConfirmedAfterAnotherCopyRenamedTheOperatorRemovesNothing) {
    const QString carol = add("carol", "pw", {"一号库"});
    const QString dave = add("dave", "pw", {"二号库"});
    // The SQL simulates another copy's edits: carol becomes caroline, and dave takes the name
    // carol, with the warehouse rows following each name.
    Sql::exec(db, "update Users set U_Name='caroline' where id=:v0", {carol});
    Sql::exec(db, "update U_Ware set U_Name='caroline' where U_Name='carol'");
    Sql::exec(db, "update Users set U_Name='carol' where id=:v0", {dave});
    Sql::exec(db, "update U_Ware set U_Name='carol' where U_Name='dave'");

    // No row holds both carol's old code and the name carol any more, so the stale-record refusal
    // is expected and nothing is deleted.
    EXPECT_EQ(Operators::remove(set.dm(), {carol, "carol"}),
              Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
    EXPECT_EQ(count(db, "select count(*) from Users"), 3);
    // Dave, now called carol, keeps the warehouse he was given, so no U_Ware row was removed by
    // name.
    EXPECT_EQ(Operators::warehousesOf(db, "carol"), QStringList{"二号库"});
}

// The editor and the login read a password by one rule: what the operator
// typed when it was set opens, blanks and all.
TEST_F(OperatorsTest, APasswordSetWithBlanksAroundItLogsIn) {
    // The password is set with blanks around it.
    add("lead", " lead ");
    Login::Candidate who;
    // Finds lead among the operators that the login offers.
    for (const Login::Candidate& c : Login::candidates(db))
        if (c.name == "lead") who = c;
    ASSERT_EQ(who.name, "lead");
    // Blanks around the typed text are ignored, so both forms open.
    for (const char* typed : {" lead ", "lead"})
        EXPECT_TRUE(Login::login(set.dm(), who, QString::fromUtf8(typed), {})) << '"' << typed << '"';
    // A blank inside the password is part of it, so this entry is refused.
    EXPECT_FALSE(Login::login(set.dm(), who, "le ad", {}));
}

// Asked about carol, the operator confirms after another copy deleted her and
// added another carol, who took her code: the operator the question saw (her
// password, rights and warehouses) is gone, and the new one stays.
TEST_F(OperatorsTest, ADeleteConfirmedAfterAnotherCopyAddedTheOperatorAgainRemovesNothing) {
    const QString carol = add("carol", "pw", {"一号库"});
    // Carol's rights now differ from the defaults, so the snapshot records a state that the later
    // carol will not have.
    Operators::saveRights(db, carol, {"1", "1", "1", "1", "1", "1"});
    // Captures the row as the confirmation question showed it, before the other copy acts.
    const Operators::Row asked = Operators::asked(db, {carol, "carol"});

    // A second data module on the same set, standing for another running copy.
    std::unique_ptr<TDM> other = set.anotherCopy();
    ASSERT_FALSE(Operators::remove(*other, {carol, "carol"}));
    Operators::Draft again = newDraft("carol", "new");
    again.ticked = {"二号库"};
    ASSERT_FALSE(Operators::save(*other, again));
    // The re-added carol receives the freed code, so the code and the name both match the snapshot
    // again.
    ASSERT_EQ(again.userId, carol) << "the code was taken again";

    // Although the code and name match, the rest of the row differs from the snapshot, so the
    // stale-record refusal is expected.
    EXPECT_EQ(Operators::remove(set.dm(), asked),
              Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='carol'"), 1);
    EXPECT_EQ(Operators::warehousesOf(db, "carol"), QStringList{"二号库"});
    // A fresh snapshot of the current row matches, so that delete goes through.
    EXPECT_FALSE(Operators::remove(set.dm(), Operators::asked(db, {carol, "carol"})))
        << "asked about as she is now, she goes";
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='carol'"), 0);
}
