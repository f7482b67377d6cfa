// Parameters, company details, the password change and the operation log:
// what each writes, and that the operator context follows at once.
#include "accountparameters.h"
#include "companydetails.h"
#include "login.h"
#include "password.h"
#include "passwordchange.h"
#include "sql.h"
#include "testsupport.h"
#include "uselogview.h"

#include <gtest/gtest.h>

namespace {

// Dereferences the parse result, so every literal passed in must be a valid amount.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// Looks up the exact name; stored values may be hashed, so tests compare them through
// Password::matches.
QString storedPassword(TestAccountSet& set, const QString& name) {
    return Sql::scalar(set.db(), "select U_Pass from Users where U_Name=:v0", {name}).toString();
}

// Used to show that a password change adds no log row.
int logRows(TestAccountSet& set) {
    return Sql::scalar(set.db(), "select count(*) from UseLog").toInt();
}

} // namespace

// save must keep a single Sys_Setup row across repeated saves and update the operator context at
// once.
TEST(AccountParameters, SavingWritesTheRowAndTheContextAtOnce) {
    TestAccountSet set;
    Sql::exec(set.db(), "update Sys_Setup set CarID='浙A'");
    AccountParameters::Values v;
    v.purchasePriceGap = C("12.3456");
    v.minPriceWarn = true;
    v.allowNegativeStock = false;
    v.stockShortWarn = true; // kept as shown, though the shortage rule ignores it while Fkc is off
    v.autoPartId = true;
    AccountParameters::save(set.dm(), v);
    AccountParameters::save(set.dm(), v);

    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Sys_Setup").toInt(), 1);
    EXPECT_EQ(AccountParameters::read(set.db()), v);
    // CarID was set before saving and is empty afterwards, so saving does not keep the row's other
    // columns.
    EXPECT_EQ(Sql::scalar(set.db(), "select CarID from Sys_Setup").toString(), "");
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.PurchasePriceWarnGap, C("12.3456"));
    EXPECT_TRUE(ctx.MinPriceWarn);
    EXPECT_FALSE(ctx.AllowNegativeStock);
    EXPECT_TRUE(ctx.StockShortWarn);
    // A ticked autoPartId reaches the context as 5.
    EXPECT_EQ(ctx.AutoPartID, 5);

    // Switched off again: 0 and false, at once.
    AccountParameters::save(set.dm(), AccountParameters::Values{});
    // ctx refers to the live context, so it shows the new values without reloading.
    EXPECT_EQ(ctx.PurchasePriceWarnGap, Currency());
    EXPECT_EQ(ctx.AutoPartID, 0);
    EXPECT_EQ(Sql::scalar(set.db(), "select PurchasePrice_TS from Sys_Setup").toDouble(), 0.0);
}

// With no Sys_Setup row, save inserts one. When the table cannot be written, save throws and the
// context keeps the last saved values.
TEST(AccountParameters, AMissingRowIsInsertedAndAFailedSaveKeepsTheContext) {
    TestAccountSet set;
    Sql::exec(set.db(), "delete from Sys_Setup");
    AccountParameters::Values v;
    v.purchasePriceGap = C("5");
    v.allowNegativeStock = true;
    AccountParameters::save(set.dm(), v);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Sys_Setup").toInt(), 1);
    EXPECT_EQ(AccountParameters::read(set.db()), v);

    Sql::exec(set.db(), "alter table Sys_Setup rename to Sys_Setup_away");
    AccountParameters::Values other;
    other.autoPartId = true;
    EXPECT_THROW(AccountParameters::save(set.dm(), other), DbError);
    EXPECT_EQ(set.dm().context().AutoPartID, 0);
    EXPECT_EQ(set.dm().context().PurchasePriceWarnGap, C("5"));
}

// save must leave one Company row after two saves and put the name, net and logo into the context
// at once.
TEST(CompanyDetails, SavingReplacesTheRowAndTheContext) {
    TestAccountSet set;
    CompanyDetails::Values v{"澜岫汽配 \"总店\"",
                             "杭州市'西湖区'",
                             "310000",
                             "0571-1",
                             "0571-2",
                             "www.example.cn",
                             QByteArray("\xFF\xD8\xFF\xE0 jpeg", 9)};
    // A false Check means the save went through.
    ASSERT_FALSE(CompanyDetails::save(set.dm(), v));
    ASSERT_FALSE(CompanyDetails::save(set.dm(), v));
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Company").toInt(), 1);
    EXPECT_EQ(CompanyDetails::read(set.db()), v);
    const OperatorContext& ctx = set.dm().context();
    EXPECT_EQ(ctx.CompanyName, v.name);
    EXPECT_EQ(ctx.CompanyNet, v.net);
    EXPECT_EQ(ctx.CompanyLogo, v.logo);

    // Without a picture the column holds NULL and the context no logo.
    v.logo.clear();
    ASSERT_FALSE(CompanyDetails::save(set.dm(), v));
    // An empty logo is stored as NULL, not as an empty value.
    EXPECT_TRUE(Sql::scalar(set.db(), "select C_Image from Company").isNull());
    EXPECT_TRUE(ctx.CompanyLogo.isEmpty());

    // Bytes of another picture format are refused before anything is written.
    CompanyDetails::Values png = v;
    png.name = "别的名称";
    png.logo = QByteArray("\x89PNG\r\n", 6);
    // After the refusal, the stored name and the context's name both keep the previous value.
    const Check r = CompanyDetails::save(set.dm(), png);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "企业标识只能保存为JPEG图片！");
    EXPECT_EQ(CompanyDetails::read(set.db()).name, v.name);
    EXPECT_EQ(ctx.CompanyName, v.name);
}

// The trigger makes the insert fail after the delete has run. The context must then still hold the
// old name, so it changes only after a successful write.
TEST(CompanyDetails, AFailedSaveKeepsThePreviousRowAndContext) {
    TestAccountSet set;
    CompanyDetails::Values v;
    v.name = "旧名称";
    ASSERT_FALSE(CompanyDetails::save(set.dm(), v));
    // The insert fails after the delete ran: the delete is undone.
    Sql::exec(set.db(), "create trigger refuse_company before insert on Company begin "
                        "select raise(abort, 'refused'); end");
    CompanyDetails::Values other;
    other.name = "新名称";
    EXPECT_THROW(CompanyDetails::save(set.dm(), other), DbError);
    EXPECT_EQ(Sql::scalar(set.db(), "select C_Name from Company").toString(), "旧名称");
    EXPECT_EQ(set.dm().context().CompanyName, "旧名称");
}

// The old password is checked before new and confirm are compared, surrounding blanks are trimmed,
// a refusal writes nothing, and no case adds a log row.
TEST(PasswordChange, ChecksInOrderAndWritesOnlyAfterBoth) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into Users(id,U_Name,U_Pass) values('02','clerk',:v0)",
              {Password::storedForm("old pw")});
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        const char* refusal; // empty: changed
        const char* field;
        const char* opensWith; // a password the stored value opens afterwards
    } cases[] = {
        {"old pw", "new", "other", "新密码与确认密码不相同，请重新输入！", "AdvEdit3", "old pw"},
        // The old password is checked first.
        {"wrong", "new", "other", "旧密码不正确，请重新输入！", "AdvEdit2", "old pw"},
        {"wrong", "new", "new", "旧密码不正确，请重新输入！", "AdvEdit2", "old pw"},
        {"", "new", "new", "旧密码不正确，请重新输入！", "AdvEdit2", "old pw"},
        // Blanks around the typed passwords are no part of them.
        {"  old pw ", " 新密码 ", "新密码  ", "", "", "新密码"},
        {"新密码", "", "  ", "", "", ""},
        // No password: only an empty old password passes.
        {"x", "a", "a", "旧密码不正确，请重新输入！", "AdvEdit2", ""},
        {"", "a", "a", "", "", "a"},
    };
    // The cases run in order on the same operator, so each starts from the password the previous
    // case left; opensWith follows that chain.
    for (const Case& c : cases) {
        const QString before = storedPassword(set, "clerk");
        const int logBefore = logRows(set);
        const Check r =
            PasswordChange::change(set.dm(), "clerk",
                                   {QString::fromUtf8(c.oldPassword), QString::fromUtf8(c.newPassword),
                                    QString::fromUtf8(c.confirm)});
        const QString after = storedPassword(set, "clerk");
        if (*c.refusal) {
            ASSERT_TRUE(r) << c.oldPassword;
            EXPECT_EQ(r->text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(r->field, QString::fromUtf8(c.field));
            EXPECT_EQ(after, before) << "nothing written";
        } else {
            EXPECT_FALSE(r) << c.oldPassword;
            // A successful change stores either nothing or a hashed value.
            EXPECT_TRUE(after.isEmpty() || Password::isHashed(after));
        }
        EXPECT_TRUE(Password::matches(after, QString::fromUtf8(c.opensWith))) << c.oldPassword;
        EXPECT_EQ(logRows(set), logBefore);
    }
    // The other operators keep theirs.
    EXPECT_EQ(storedPassword(set, "admin"), "");
}

// change refuses a name that has no row and matches names case-sensitively, both for the check and
// for the write.
TEST(PasswordChange, AnOperatorWhoseRowIsGoneOrChangedMeanwhileIsRefused) {
    TestAccountSet set;
    // No row for the name: the empty old password matches, but no row changes.
    Check r = PasswordChange::change(set.dm(), "nobody", {"", "a", "a"});
    ASSERT_TRUE(r);
    // No row received a non-empty password.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Users where U_Pass<>''").toInt(), 0);

    // Names differ in letter case: only the exact one is read and written.
    Sql::exec(set.db(), "insert into Users(id,U_Name,U_Pass) values('02','Clerk','x')");
    r = PasswordChange::change(set.dm(), "clerk", {"", "a", "a"});
    ASSERT_TRUE(r);
    EXPECT_EQ(storedPassword(set, "Clerk"), "x");
    // The exact name with its stored password succeeds, and the new password then opens the row.
    EXPECT_FALSE(PasswordChange::change(set.dm(), "Clerk", {"x", "b", "b"}));
    EXPECT_TRUE(Password::matches(storedPassword(set, "Clerk"), "b"));
    EXPECT_EQ(storedPassword(set, "admin"), "");
}

// listStatement takes an inclusive first and last day, plus either the all-operators choice or one
// name. operatorChoices lists the all choice and then the Users names, so 'gone', found only in
// the log, is not offered.
TEST(UseLogView, ListsTheDaysOfThePeriodAndOneOperator) {
    TestAccountSet set;
    Sql::exec(set.db(), "delete from UseLog");
    Sql::exec(set.db(), "insert into Users(id,U_Name,U_Pass) values('02','clerk','')");
    const char* rows[][3] = {
        {"2024-03-04 23:59:59", "admin", "前一天"},     {"2024-03-05 00:00:00", "admin", "第一天"},
        {"2024-03-05 12:00:00", "clerk", "第一天中午"}, {"2024-03-06 23:59:59", "gone", "离职操作员"},
        {"2024-03-07 00:00:00", "admin", "后一天"},
    };
    for (const auto& r : rows)
        Sql::exec(set.db(), "insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)",
                  {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    EXPECT_EQ(UseLogView::operatorChoices(set.db()), QStringList({"所有操作员", "admin", "clerk"}));

    // Runs the statement and collects Content in the returned order.
    auto contents = [&](const QDate& first, const QDate& last, const QString& who) {
        QStringList out;
        QSqlQuery q = Sql::exec(set.db(), UseLogView::listStatement(first, last, who));
        while (Sql::next(q))
            out << q.value("Content").toString();
        return out;
    };
    const QDate d5(2024, 3, 5), d6(2024, 3, 6);
    // Rows from the day before and the day after are left out, while the last second of the last
    // day is included.
    EXPECT_EQ(contents(d5, d6, "所有操作员"), QStringList({"第一天", "第一天中午", "离职操作员"}));
    EXPECT_EQ(contents(d5, d6, "admin"), QStringList({"第一天"}));
    EXPECT_EQ(contents(d5, d6, "clerk"), QStringList({"第一天中午"}));
    // A reversed period gives no rows; the days are not swapped.
    EXPECT_TRUE(contents(d6, d5, "所有操作员").isEmpty());

    // The period is a range on the column, which its index serves.
    const Statement s = UseLogView::listStatement(d5, d6, "admin");
    // Column 3 of SQLite's query-plan output is the detail text that names the index used.
    QSqlQuery plan = Sql::exec(set.db(), Statement{"explain query plan " + s.sql, s.params});
    QString detail;
    while (Sql::next(plan))
        detail += plan.value(3).toString();
    EXPECT_TRUE(detail.contains("USING INDEX")) << detail.toStdString();
}

// clear removes every log row and then writes one of its own, under the current operator's name.
TEST(UseLogView, ClearingLeavesOnlyItsOwnRow) {
    TestAccountSet set;
    set.dm().WriteLog("登录程序");
    set.dm().WriteLog("增加配件");
    UseLogView::clear(set.dm());
    QSqlQuery q = Sql::exec(set.db(), "select U_Name,Content from UseLog");
    ASSERT_TRUE(Sql::next(q));
    EXPECT_EQ(q.value(0).toString(), "admin");
    EXPECT_EQ(q.value(1).toString(), "清除所有日志");
    EXPECT_FALSE(Sql::next(q));
}
