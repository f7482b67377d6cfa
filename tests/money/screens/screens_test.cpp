/*
 * Exercises the expense, income and cash-bank screens and their entry dialogs against a seeded
 * database. Modal dialogs are filled in by ModalScript callbacks registered before the call that
 * opens them. Message boxes land in ScriptedMessages, where answer(true) confirms the next
 * question. rows, count and logRows then read back what reached the tables and the operation log.
 * Two tests open a second data module with anotherCopy and call OtherCommits::check(), which
 * returns true once that copy's commits are seen, before reading the open screens; operator rights
 * set through ctx() show which actions a right guards.
 */
#include "TF_Money_Out.h"
#include "TF_Money_OutAdd.h"
#include "TF_Money_Yh.h"
#include "TF_Money_Yh_Crk.h"
#include "cashbank.h"
#include "cashbankfixture.h"
#include "changes.h"
#include "datagrid.h"
#include "employees.h"
#include "formkit.h"
#include "modals.h"
#include "numberedit.h"
#include "settlementmethods.h"
#include "sqllist.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

using MoneyScreensTest = MoneyRecordsTest;

TEST_F(MoneyScreensTest, CashBankBooksADepositAndRefusesToEditOrDeleteRowsWithoutGroup) {
    ScriptedMessages messages;
    TF_Money_Yh form(dm(), messages);
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
    EXPECT_EQ(form.LedgerList->rowCount(), 2); // the two opening balances

    {
        ModalScript script;
        // Fills in the deposit dialog and saves it with Button1 while deposit() holds the dialog
        // open.
        script.then<TF_Money_Yh_Crk>([](TF_Money_Yh_Crk& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("入款"));
            d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(QStringLiteral("银行")));
            d.AdvEdit1->setValue(C("200.5"));
            d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
            d.Button1->click();
        });
        form.deposit();
    }
    // The deposit stores its account, its amount, a fixed description and an ID whose first two
    // characters are CR.
    EXPECT_EQ(rows("select mc,je,sm,substr(T_ID,1,2) from Xj_Yh_jl"),
              QStringList{QStringLiteral("银行|200.5|银行入款|CR")});
    EXPECT_EQ(form.LedgerList->rowCount(), 3);

    // An opening-balance row has no group, so edit and delete both stop with the same
    // NotEditableText message and change nothing.
    ASSERT_TRUE(form.LedgerList->locate(QStringLiteral("sm"), QStringLiteral("期初建账")));
    form.editMove();
    form.deleteMove();
    ASSERT_EQ(messages.log.size(), 2u);
    for (const auto& e : messages.log) {
        EXPECT_EQ(e.caption, QStringLiteral("系统信息"));
        EXPECT_EQ(e.text, CashBank::NotEditableText);
    }

    messages.log.clear();
    // The next confirmation is answered yes, so the delete goes ahead.
    messages.answer(true);
    ASSERT_TRUE(form.LedgerList->locate(QStringLiteral("sm"), QStringLiteral("银行入款")));
    form.deleteMove();
    // The table is empty again, so the two opening balances still listed are not rows of Xj_Yh_jl.
    // The log entry records the account and the amount.
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl"), 0);
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("删除出入款:[账户名称银行];[金额200.5元]")});
    EXPECT_EQ(form.LedgerList->rowCount(), 2);
}

TEST_F(MoneyScreensTest, ExpenseListAddsARecordAndDeletingNeedsItsOwnRight) {
    exec("insert into Fy_Sr(mc,zt) values('房租','费用')");
    // Built for the expense kind, which gives the screen its caption.
    ScriptedMessages messages;
    TF_Money_Out form(dm(), messages, MoneyRecords::Kind::Expense);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("费用支出"));
    {
        ModalScript script;
        script.then<TF_Money_OutAdd>([](TF_Money_OutAdd& d) {
            d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(QStringLiteral("房租")));
            d.AdvEdit1->setValue(C("300"));
            d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
            // No account yet: refused, the dialog stays.
            d.Button1->click();
            d.AdvComboBox3->setCurrentIndex(d.AdvComboBox3->findText(QStringLiteral("现金")));
            d.Button1->click();
        });
        form.addRecord();
    }
    // The one message is the refusal from the first click. The second click saved the record,
    // adding one row to each of the two lists.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("付款方式不能为空，请选择！"));
    EXPECT_EQ(form.ADOQuery6->rowCount(), 1);
    EXPECT_EQ(form.ADOQuery7->rowCount(), 1);
    EXPECT_EQ(rows("select mc,je,Settlement,zt from Fy_Sr_jl"),
              QStringList{QStringLiteral("房租|300|现金|0")});

    messages.log.clear();
    ctx().OperatorName = QStringLiteral("李会计");
    // Only the sixth character of right group 4 is 0, and that is enough for deleting to be
    // refused with noPermission and the row kept.
    ctx().OperatorRights[4] = QStringLiteral("11111011");
    form.deleteRecord();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("noPermission"));
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 1);
}

TEST_F(MoneyScreensTest, EditingARecordOfADisabledHandlerAsksForAHandlerAndNeedsTheEditRight) {
    exec("insert into Fy_Sr(mc,zt) values('废品','收入')");
    // 李四 is stopped (Personnel_Stop 1), and the edit dialog below shows an empty handler in his
    // place.
    exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00002','李四',1)");
    exec("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name) "
         "values('废品',25,:v0,'李四','现金','',1,'admin')",
         {QDate::currentDate().toString("yyyy-MM-dd") + " 09:15:00"});
    ScriptedMessages messages;
    // Built for the income kind, the list holds the one seeded record dated today at 09:15.
    TF_Money_Out form(dm(), messages, MoneyRecords::Kind::Income);
    ASSERT_EQ(form.ADOQuery6->rowCount(), 1);

    ctx().OperatorName = QStringLiteral("李会计");
    // With seven characters, the last of them 0, editing is refused with noPermission.
    ctx().OperatorRights[4] = QStringLiteral("1111110");
    form.editRecord();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("noPermission"));

    messages.log.clear();
    // With all eight characters set, the edit dialog opens.
    ctx().OperatorRights[4] = QStringLiteral("11111111");
    {
        ModalScript script;
        script.then<TF_Money_OutAdd>([](TF_Money_OutAdd& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("修改其它收入"));
            EXPECT_EQ(d.AdvComboBox1->currentText(), QStringLiteral("废品"));
            EXPECT_EQ(d.AdvComboBox2->currentText(), QString());
            EXPECT_EQ(d.AdvEdit1->value(), C("25"));
            // Saving with the empty handler is refused and the dialog stays open. The second click
            // saves with 张三.
            d.Button1->click();
            d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
            d.Button1->click();
        });
        form.editRecord();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("经办人不能为空，请选择！"));
    // The handler changes, but U_Name stays admin, the user who entered the row, even though 李会计
    // made the edit.
    EXPECT_EQ(rows("select Personnel_Name,U_Name from Fy_Sr_jl"), QStringList{QStringLiteral("张三|admin")});
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("修改其它收入")});
}

// An expense of 100,000 is added and listed on both pages, however often
// they are painted, with nothing to report.
// Another copy renames the item, the handler and the accounts a dialog
// holds: the new names are shown, still chosen; an account it deletes is
// offered no more, and saving asks for one.
TEST_F(MoneyScreensTest, TheEntryDialogsFollowTheRenamesAndDeletionsOfAnotherCopy) {
    exec("insert into Fy_Sr(mc,zt) values('房租','费用')");
    // A second data module on the same database plays the part of another running copy.
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    // Called once before the other copy writes, so each later true result comes from the writes
    // made before it.
    watch.check();
    ScriptedMessages messages;
    TF_Money_OutAdd expense(dm(), messages, MoneyRecords::Kind::Expense);
    expense.AdvComboBox1->setCurrentIndex(expense.AdvComboBox1->findText(QStringLiteral("房租")));
    expense.AdvComboBox2->setCurrentIndex(expense.AdvComboBox2->findText(QStringLiteral("张三")));
    expense.AdvComboBox3->setCurrentIndex(expense.AdvComboBox3->findText(QStringLiteral("现金")));
    expense.AdvEdit1->setValue(C("300"));
    // The transfer dialog holds a from-account in AdvComboBox1 and a to-account in AdvComboBox3.
    TF_Money_Yh_Zz transfer(dm(), messages);
    transfer.AdvComboBox1->setCurrentIndex(transfer.AdvComboBox1->findText(QStringLiteral("现金")));
    transfer.AdvComboBox3->setCurrentIndex(transfer.AdvComboBox3->findText(QStringLiteral("银行")));

    const qint64 rent = scalar("select id from Fy_Sr where mc='房租'").toLongLong();
    // ASSERT_FALSE passes when a call reports no error. The item is renamed through its id.
    ASSERT_FALSE(
        MoneyItems::modify(other->db(), MoneyRecords::Kind::Expense, rent, QStringLiteral("办公房租"), {}));
    Employees::EmployeeRecord e = *Employees::load(other->db(), QStringLiteral("00001"));
    e.Personnel_Name = QStringLiteral("张三丰");
    ASSERT_FALSE(Employees::modify(other->db(), e));
    ASSERT_FALSE(SettlementMethods::modify(other->db(), QStringLiteral("现金"),
                                           {QStringLiteral("库存现金"), C("1000")}));
    ASSERT_FALSE(SettlementMethods::modify(other->db(), QStringLiteral("银行"),
                                           {QStringLiteral("建设银行"), C("5000")}));
    ASSERT_TRUE(watch.check());

    // Each combo still has its renamed entry selected, in the expense dialog and in the transfer
    // dialog alike.
    EXPECT_EQ(expense.AdvComboBox1->currentText(), QStringLiteral("办公房租"));
    EXPECT_EQ(expense.AdvComboBox2->currentText(), QStringLiteral("张三丰"));
    EXPECT_EQ(expense.AdvComboBox3->currentText(), QStringLiteral("库存现金"));
    EXPECT_EQ(transfer.AdvComboBox1->currentText(), QStringLiteral("库存现金"));
    EXPECT_EQ(transfer.AdvComboBox3->currentText(), QStringLiteral("建设银行"));

    // The cash account is removed under its new name, so both combos that held it lose the
    // selection and the entry.
    ASSERT_FALSE(SettlementMethods::remove(other->db(), QStringLiteral("库存现金")));
    ASSERT_TRUE(watch.check());
    for (QComboBox* box : {static_cast<QComboBox*>(expense.AdvComboBox3), transfer.AdvComboBox1}) {
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->findText(QStringLiteral("库存现金")), -1);
    }
    // Saving without an account is refused and writes no row.
    expense.Button1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("付款方式不能为空，请选择！"));
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
}

// An account another copy deletes leaves 现金银行 at once: its account
// filter no longer offers it and its summary no longer lists it, the
// operator's row kept; one it adds is listed and offered.
TEST_F(MoneyScreensTest, CashBankFollowsTheAccountsAnotherCopyAddsAndDeletes) {
    exec("insert into Settlement(Settlement,S_Money) values('微信',0)");
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    ScriptedMessages messages;
    TF_Money_Yh form(dm(), messages);
    // Sorted, so the comparison does not depend on the summary's row order.
    const auto listed = [&form] {
        QStringList accounts;
        for (const QVariant& v : form.SummaryList->listedValues(QStringLiteral("Settlement")))
            accounts << v.toString();
        accounts.sort();
        return accounts;
    };
    // The seeded 微信 is listed with the 现金 and 银行 accounts.
    ASSERT_EQ(listed(), (QStringList{"微信", "现金", "银行"}));
    // The operator's row is 银行, which neither change below touches.
    ASSERT_TRUE(form.SummaryList->locate(QStringLiteral("Settlement"), QStringLiteral("银行")));

    ASSERT_FALSE(SettlementMethods::remove(other->db(), QStringLiteral("微信")));
    ASSERT_TRUE(watch.check());
    EXPECT_EQ(listed(), (QStringList{"现金", "银行"}));
    // The filter combo drops the deleted account in the same refresh that updates the summary.
    EXPECT_EQ(form.AdvComboBox1->findText(QStringLiteral("微信")), -1);
    EXPECT_EQ(form.SummaryList->currentValue(QStringLiteral("Settlement")).toString(),
              QStringLiteral("银行"));

    // Adds the account with an opening amount of 0.
    ASSERT_FALSE(SettlementMethods::add(other->db(), {QStringLiteral("支付宝"), C("0")}));
    ASSERT_TRUE(watch.check());
    EXPECT_EQ(listed(), (QStringList{"支付宝", "现金", "银行"}));
    EXPECT_GE(form.AdvComboBox1->findText(QStringLiteral("支付宝")), 0);
    EXPECT_EQ(form.SummaryList->currentValue(QStringLiteral("Settlement")).toString(),
              QStringLiteral("银行"));
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(MoneyScreensTest, AnExpenseOfAHundredThousandIsListedOnBothPages) {
    exec("insert into Fy_Sr(mc,zt) values('房租','费用')");
    ScriptedMessages messages;
    TF_Money_Out form(dm(), messages, MoneyRecords::Kind::Expense);
    {
        ModalScript script;
        script.then<TF_Money_OutAdd>([](TF_Money_OutAdd& d) {
            d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(QStringLiteral("房租")));
            d.AdvEdit1->setValue(C("100000"));
            d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
            d.AdvComboBox3->setCurrentIndex(d.AdvComboBox3->findText(QStringLiteral("现金")));
            d.Button1->click();
        });
        form.addRecord();
    }
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl where mc='房租' and je=100000"), 1);
    form.show();
    // Switches pages back and forth and repaints both grids each time, running events after each
    // switch. The rows must survive this, and any message raised fails the test at its end.
    for (int page : {0, 1, 0, 1}) {
        form.PageControl1->setCurrentIndex(page);
        form.DBGridEh1->viewport()->repaint();
        form.DBGridEh2->viewport()->repaint();
        QApplication::processEvents();
    }
    for (const DataGrid* grid : {form.DBGridEh1, form.DBGridEh2}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_EQ(grid->model()->rowCount(), 1);
        QStringList shown;
        for (int column : grid->visibleColumns())
            shown << grid->displayText(0, column);
        // The amount is shown with two decimals in at least one visible column of each grid.
        EXPECT_TRUE(shown.contains(QStringLiteral("100000.00"))) << shown.join('|').toStdString();
    }
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

} // namespace

// The expense, income and cash-bank lists are one two-page dialog set up
// three ways: each shows its own captions and columns, and a sum leads to its
// own rows, the name of the sum chosen in the filter.
TEST_F(MoneyScreensTest, EachPagesDialogShowsItsCaptionsAndASumLeadsToItsRows) {
    // Gives each kind two items and each item one record of 10, dated today and paid through 现金.
    exec("insert into Fy_Sr(mc,zt) values('房租','费用'),('水电','费用'),('利息','收入'),('租金','收入')");
    for (const auto& [kind, items] : {std::pair{MoneyRecords::Kind::Expense, QStringList{"房租", "水电"}},
                                      std::pair{MoneyRecords::Kind::Income, QStringList{"利息", "租金"}}})
        for (const QString& item : items) {
            MoneyRecords::MoneyRecord r{0, item, C("10"), QDate::currentDate(), "张三", "现金", {}};
            // ASSERT_FALSE passes when save reports no error.
            ASSERT_FALSE(MoneyRecords::save(dm(), kind, r));
        }
    struct Case {
        const char* formName;
        std::function<std::unique_ptr<MoneyPagesDialog>(TDM&, Messages&)> open;
        QString caption;
        QStringList pages;
        QStringList summaryColumns;
        QStringList detailColumns;
        QString nameField; // of the detail rows
        QString status;
    };
    using MoneyRecords::Kind;
    // Each entry describes one way the dialog is set up: object name, caption, tab texts, both
    // grids' column titles, the detail name field and the status line.
    const std::vector<Case> cases{
        {"F_Money_Out",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Money_Out>(dm, m, Kind::Expense); },
         "费用支出",
         {"费用汇总", "费用明细"},
         {"费用名称", "发生金额"},
         {"费用名称", "日期", "付款金额", "经办人", "付款方式", "备注"},
         "mc",
         "  F2-添加支出 F3-导出 F4-打印 Esc-退出"},
        {"F_Money_In",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Money_Out>(dm, m, Kind::Income); },
         "其它收入",
         {"收入汇总", "收入明细"},
         {"收入名称", "发生金额"},
         {"收入名称", "日期", "收款金额", "经办人", "收款方式", "备注"},
         "mc",
         "  F2-添加收入 F3-导出 F4-打印 Esc-退出"},
        {"F_Money_Yh",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Money_Yh>(dm, m); },
         "现金银行",
         {"账户情况汇总", "账户情况明细"},
         {"账户名称", "发生金额"},
         {"账户名称", "发生日期", "发生金额", "经办人", "说明", "备注"},
         "Settlement",
         "  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        ScriptedMessages messages;
        // Each case builds a fresh dialog with its own message log, so messages do not leak from
        // one case into the next.
        const std::unique_ptr<MoneyPagesDialog> form = c.open(dm(), messages);
        EXPECT_EQ(form->objectName(), c.formName);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ((QStringList{form->PageControl1->tabText(0), form->PageControl1->tabText(1)}), c.pages);
        auto titles = [](const DataGrid* grid) {
            QStringList out;
            for (int column : grid->visibleColumns())
                out << grid->columnTitle(column);
            return out;
        };
        EXPECT_EQ(titles(form->DBGridEh1), c.summaryColumns);
        EXPECT_EQ(titles(form->DBGridEh2), c.detailColumns);
        QStringList labels;
        for (const QLabel* l : form->findChildren<QLabel*>())
            labels << l->text();
        // The filter caption is the first summary column title followed by a full-width colon.
        EXPECT_TRUE(labels.contains(c.summaryColumns.first() + QStringLiteral("：")))
            << "the filter's caption";
        EXPECT_TRUE(labels.contains(c.status));
        // The filter starts with 所有 at index 0, ahead of the names.
        EXPECT_EQ(form->AdvComboBox1->itemText(0), "所有");

        // The second sum's rows: that name chosen, the second page shown.
        auto* sums = form->findChild<DataGrid*>("DBGridEh1");
        ASSERT_EQ(sums->model()->rowCount(), 2);
        // The second sum row is chosen so the result cannot come from the first row being current
        // by default.
        sums->setCurrentIndex(sums->model()->index(1, 0));
        const QString name = sums->model()->index(1, 0).data().toString();
        // showRowsOfCurrent copies the current sum's name into the filter and switches to the
        // detail page, which then lists only that name's one row.
        form->showRowsOfCurrent();
        EXPECT_EQ(form->AdvComboBox1->currentText(), name);
        EXPECT_EQ(form->PageControl1->currentIndex(), 1);
        const QAbstractItemModel* rows = form->DBGridEh2->model();
        ASSERT_EQ(rows->rowCount(), 1);
        // The first detail column holds the name. nameField is printed only to identify the field
        // when the check fails.
        EXPECT_EQ(rows->index(0, 0).data().toString(), name) << c.nameField.toStdString();
        for (const auto& e : messages.log)
            ADD_FAILURE() << e.text.toStdString();
    }
}
