/*
 * Drives the payment and receipt form (TF_FK_FKD) and the history dialog (TF_FK_Procedure) as an
 * operator would, with QTest key and mouse events, against a fresh account set per test. The
 * fixture seeds one supplier owing 500.25 over two open purchases of 200.12 and 300.13, a handler
 * and a cash settlement method, and turns the form's print box off. ScriptedMessages records every
 * message and gives the answer to the save confirmation, so tests read refusal texts from its log.
 * Tests check what the widgets show, then what a save wrote; some end with LedgerInvariants::hold.
 */
#include "TF_FK_FKD.h"
#include "TF_FK_Procedure.h"
#include "datagrid.h"
#include "formkit.h"
#include "inifile.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "numberedit.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace PartnerSettlement;

namespace {

// Parses a decimal literal into Currency for comparisons with allocated and stored amounts.
Currency M(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// Showing, activating and processing events lets the focus-in handlers run, so focus and selection
// checks see the form as an operator would.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Types an amount as an operator does and leaves the field with Enter.
void typeAmount(MoneyEdit* edit, const QString& text) {
    edit->setFocus();
    // selectAll makes the typed text replace whatever the box shows, such as "0.00".
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Return leaves the field, which is when the form takes the amount, as the Enter test below
    // shows.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Clicks the tick box of a row.
void clickTick(DataGrid* grid, int row) {
    const QRect r = grid->visualRect(grid->model()->index(row, 0));
    // When the grid has a frozen view, the click goes to that view's viewport; otherwise it goes
    // to the grid's own.
    QWidget* view = grid->frozenView() ? grid->frozenView()->viewport() : grid->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
}

class SettlementScreenTest : public ::testing::Test {
protected:
    SettlementScreenTest() {
        // The balance of 500.25 equals the two open purchases below, 200.12 + 300.13, so the
        // ledger invariants hold from the start.
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Money) "
             "values('00001','杭州市西湖区华通汽车配件有限责任公司第二经营部','0571-1234',500.25)");
        // Both purchases are stored under the name "x", so a header showing the long name took it
        // from ProvideBasic.
        exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values"
             "('RK2024030101-0001','2024-03-01 09:00:00','00001','x',200.12,0,0,0,1),"
             "('RK2024030201-0001','2024-03-02 09:00:00','00001','x',300.13,0,0,0,1)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        SysSetup::writeBool("F_FK_FKD", "CheckBox1", false); // no printer here
    }
    void exec(const char* sql) { Sql::exec(set.db(), QString::fromUtf8(sql)); }
    Currency money(const QString& sql) { return Currency::fromVariant(Sql::scalar(set.db(), sql)); }

    TestAccountSet set;
    ScriptedMessages messages;
};

TEST_F(SettlementScreenTest, TicksTypedAmountsAndSaves) {
    TF_FK_FKD form(set.dm(), messages, Side::Supplier);
    EXPECT_EQ(form.windowTitle(), "付款单");
    EXPECT_FALSE(form.CheckBox1->isChecked()); // remembered
    form.loadPartner("00001");
    activate(&form);
    EXPECT_EQ(form.AdvEdit11->text(), "500.25");
    EXPECT_EQ(form.Label4->text(), "我方欠款：");
    EXPECT_EQ(form.AdvEdit1->cursorPosition(), 0);
    ASSERT_EQ(form.DBGridEh1->model()->rowCount(), 2);

    // Cash 250.5 and discount 10.01 are typed before any tick, so the first tick spreads them.
    typeAmount(form.AdvEdit8, "250.5");
    typeAmount(form.AdvEdit9, "10.01");
    // The first purchase owes 200.12. It takes the 10.01 discount first and then 200.12 − 10.01 =
    // 190.11 cash, leaving 60.39.
    clickTick(form.DBGridEh1, 0);
    EXPECT_EQ(form.Label1->text(), "共选择了1个单据");
    EXPECT_EQ(form.Label2->text(), "200.12元");
    EXPECT_EQ(form.allocation().documents()[0].cashAllocated(), M("190.11"));
    // The second purchase, owing 300.13, gets the 60.39 left and no discount.
    clickTick(form.DBGridEh1, 1);
    EXPECT_EQ(form.allocation().documents()[1].cashAllocated(), M("60.39"));
    // A new amount is spread again over the ticked documents.
    typeAmount(form.AdvEdit8, "100");
    // The spread is redone from the first ticked document: 10.01 discount, then 100 cash inside
    // its 190.11 room, with nothing left for the second.
    EXPECT_EQ(form.allocation().documents()[0].cashAllocated(), M("100"));
    EXPECT_TRUE(form.allocation().documents()[1].cashAllocated().isZero());
    // Column 7 shows what stays open on the first purchase: 200.12 − 10.01 − 100 = 90.11.
    EXPECT_EQ(form.DBGridEh1->displayText(0, 7), "90.11");

    // Refused without a method, then saved.
    messages.log.clear();
    // Neither combo box has a choice yet, so the save stops at the method and puts the focus on
    // its box.
    form.Button2Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "请选择付款方式！");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.AdvComboBox3));
    form.AdvComboBox3->setCurrentIndex(0);
    form.AdvComboBox2->setCurrentIndex(0);
    messages.answer(true);
    // With the confirmation answered yes, the save writes the allocation and accepts the form.
    form.Button2Click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(money("select SF_je from PJ_RK where id='RK2024030101-0001'"), M("100"));
    EXPECT_EQ(money("select YH_je from PJ_RK where id='RK2024030101-0001'"), M("10.01"));
    // The balance is 500.25 − 100 cash − 10.01 discount = 390.24.
    EXPECT_EQ(money("select Provide_Money from ProvideBasic"), M("390.24"));
    // The payment header (dj_zt 3) carries the supplier's stored name, not the purchases' "x".
    EXPECT_EQ(Sql::scalar(set.db(), "select Provide_Name from PJ_RK where dj_zt=3").toString(),
              "杭州市西湖区华通汽车配件有限责任公司第二经营部");
    EXPECT_TRUE(LedgerInvariants::hold(set.db()));
}

// The amount boxes of a payment and of a receipt read "0.00" when the form
// opens on them, as every amount box does; what the operator types replaces
// the text, so that "120" is 120.00, not 0.00120.
TEST_F(SettlementScreenTest, TheAmountBoxesShowTwoDecimalsWithTheFocusAndTypingReplacesThem) {
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00002','鸿运车行',0,0,0)");
    // The same checks run on the supplier form and on the customer form. The customer 00002 added
    // above owes nothing.
    const struct {
        Side side;
        const char* partner;
    } cases[] = {{Side::Supplier, "00001"}, {Side::Customer, "00002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner);
        TF_FK_FKD form(set.dm(), messages, c.side);
        form.loadPartner(c.partner);
        activate(&form);
        // On opening, the focus is already on the cash box.
        ASSERT_EQ(QApplication::focusWidget(), form.AdvEdit8);
        EXPECT_EQ(form.AdvEdit8->text(), "0.00");
        EXPECT_EQ(form.AdvEdit9->text(), "0.00");
        // There is no selectAll here: the typed digits must replace "0.00" on their own.
        QTest::keyClicks(form.AdvEdit8, "120");
        EXPECT_FALSE(form.AdvEdit8->hasProblem()) << form.AdvEdit8->text().toStdString();
        EXPECT_EQ(form.AdvEdit8->value(), M("120"));
        // Enter walks on to the discount through the lists.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Three Returns pass the cash box and the two combo boxes, in the order the Enter test
        // below checks one by one.
        ASSERT_EQ(QApplication::focusWidget(), form.AdvEdit9);
        // Leaving the cash box rewrites it with two decimals.
        EXPECT_EQ(form.AdvEdit8->text(), "120.00");
        EXPECT_EQ(form.AdvEdit9->text(), "0.00");
        QTest::keyClicks(form.AdvEdit9, "5.5");
        EXPECT_EQ(form.AdvEdit9->value(), M("5.5"));
        EXPECT_TRUE(messages.log.empty());
        // Rejecting closes this form unsaved before the next case opens another.
        form.reject();
    }
}

TEST_F(SettlementScreenTest, ChangedMeanwhileIsRefusedAndTheListReadAgain) {
    TF_FK_FKD form(set.dm(), messages, Side::Supplier);
    form.loadPartner("00001");
    activate(&form);
    form.AdvComboBox3->setCurrentIndex(0);
    form.AdvComboBox2->setCurrentIndex(0);
    typeAmount(form.AdvEdit8, "50");
    clickTick(form.DBGridEh1, 0);
    // SF_je of 200.1234 leaves the first purchase at 200.12 − 200.1234 = −0.0034, so a re-read no
    // longer lists it. The balance drops by the same amount to 300.1266, so the set stays
    // consistent.
    exec("update PJ_RK set SF_je=200.1234 where id='RK2024030101-0001'"); // paid elsewhere
    exec("update ProvideBasic set Provide_Money=300.1266");
    messages.answer(true);
    // The save finds a ticked document changed since it was read, and refuses.
    form.Button2Click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.log.empty());
    EXPECT_TRUE(messages.log.back().text.contains("已被其他操作改变"));
    // No ledger row was written.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from GhsFk").toInt(), 0);
    ASSERT_EQ(form.DBGridEh1->model()->rowCount(), 1); // the paid one is gone
    EXPECT_EQ(form.AdvEdit8->value(), M("50"));        // the amount stays
    // After the re-read, nothing is ticked.
    EXPECT_EQ(form.Label1->text(), "共选择了0个单据");
}

TEST_F(SettlementScreenTest, ReceiptIsTheSameFormForTheCustomer) {
    // This customer owes 80, which is the one open sale below.
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money) values('00001','李四',80)");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt) "
         "values('CK2024030101-0001','2024-03-01 10:00:00','00001','李四',80,0,0,0,1)");
    TF_FK_FKD form(set.dm(), messages, Side::Customer);
    // The customer side gives the same form its own object name and caption.
    EXPECT_EQ(form.objectName(), "F_SK_SKD");
    EXPECT_EQ(form.windowTitle(), "收款单");
    form.loadPartner("00001");
    EXPECT_EQ(form.Label4->text(), "客户欠款：");
    ASSERT_EQ(form.DBGridEh1->model()->rowCount(), 1);
    // The title of column 3 follows the side.
    EXPECT_EQ(form.DBGridEh1->model()->headerData(3, Qt::Horizontal).toString(), "应收金额");
}

TEST_F(SettlementScreenTest, HistoryShowsTheMovementsOfTheDocument) {
    // These are the purchase's own payment row (zt 1) and a later payment (zt 3) of 30.5 cash and
    // 1.25 discount; the update below brings the header in line with them.
    exec("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Yh_je,Settlement,FkTo_ID,zt,Provide_id) values"
         "('RK2024030101-0001','2024-03-01 09:00:00',20,0,'现金','RK2024030101-0001',1,'00001'),"
         "('FK20240305100000','2024-03-05 10:00:00',30.5,1.25,'现金','RK2024030101-0001',3,'00001')");
    exec("update PJ_RK set SF_je=50.5,YH_je=1.25 where id='RK2024030101-0001'");
    TF_FK_Procedure dialog(set.dm(), messages, "RK2024030101-0001");
    EXPECT_EQ(dialog.windowTitle(), "付款过程");
    // The open amount is 200.12 − 50.5 − 1.25 = 148.37.
    EXPECT_EQ(dialog.LabelOpen->text(), "148.37");
    EXPECT_EQ(dialog.List->rowCount(), 2);
    EXPECT_EQ(dialog.List->currentValue("Fk_ID").toString(), "RK2024030101-0001");
    // The footer of column 2 sums the cash of both rows: 20 + 30.5.
    EXPECT_EQ(dialog.List->grid()->footerText(2), "50.50");
}

// The history speaks of payments on the supplier side and of receipts on the
// customer side.
TEST_F(SettlementScreenTest, TheHistoryIsWordedForItsSide) {
    // Each side gets one history row for its own document, so each dialog's single row must come
    // from its own ledger.
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money) values('00001','李四',80)");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt) "
         "values('CK2024030101-0001','2024-03-01 10:00:00','00001','李四',80,30,0,0,1)");
    exec("insert into KhFk(Fk_ID,Date_Time,Fk_je,Yh_je,Settlement,FkTo_ID,zt,C_id) values"
         "('CK2024030101-0001','2024-03-01 10:00:00',30,0,'现金','CK2024030101-0001',1,'00001')");
    exec("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Yh_je,Settlement,FkTo_ID,zt,Provide_id) values"
         "('RK2024030101-0001','2024-03-01 09:00:00',20,0,'现金','RK2024030101-0001',1,'00001')");
    struct Case {
        Side side;
        const char* document;
        const char* formName;
        const char* caption;
        const char* group;
        QStringList titles;
        QStringList labels;
    };
    const Case cases[] = {
        {Side::Supplier,
         "RK2024030101-0001",
         "F_FK_Procedure",
         "付款过程",
         "付款过程记录",
         {"付款单号", "付款日期", "付款金额", "优惠金额", "付款方式"},
         {"供货商名称：", "应付金额：", "实付金额："}},
        {Side::Customer,
         "CK2024030101-0001",
         "F_SK_Procedure",
         "收款过程",
         "收款过程记录",
         {"收款单号", "收款日期", "收款金额", "优惠金额", "付款方式"},
         {"客户名称：", "应收金额：", "实收金额："}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TF_FK_Procedure dialog(set.dm(), messages, c.document, c.side);
        EXPECT_EQ(dialog.objectName(), c.formName);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        EXPECT_EQ(dialog.findChild<QGroupBox*>("GroupBox2")->title(), c.group);
        QStringList titles;
        QAbstractItemModel* model = dialog.List->grid()->model();
        // Only visible columns are compared, so hidden columns of the list do not enter the
        // titles.
        for (int i = 0; i < model->columnCount(); ++i)
            if (!dialog.List->grid()->isColumnHidden(i))
                titles << model->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titles, c.titles);
        QStringList labels;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            labels << l->text();
        for (const QString& label : c.labels)
            EXPECT_TRUE(labels.contains(label)) << label.toStdString();
        // On the customer side, no label may contain the word searched for here. Column titles are
        // not QLabels, so a title holding it does not fail.
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(c.side == Side::Customer && l->text().contains("付款")) << l->text().toStdString();
        EXPECT_EQ(dialog.List->rowCount(), 1);
    }
    // Opening either dialog raised no message.
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SettlementScreenTest, EnterWalksTheFieldsF5ReachesSaveAndEscCancels) {
    TF_FK_FKD form(set.dm(), messages, Side::Supplier);
    form.loadPartner("00001");
    activate(&form);
    // The focus is set explicitly, although the form opens on this box.
    form.AdvEdit8->setFocus();
    QTest::keyClicks(form.AdvEdit8, "12.5");
    QTest::keyClick(form.AdvEdit8, Qt::Key_Return);
    EXPECT_EQ(form.allocation().cash(), M("12.5")); // taken on leaving
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.AdvComboBox3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.AdvComboBox2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.AdvEdit9));

    QTest::keyClicks(form.AdvEdit9, "3");
    // F5 from the discount box jumps to the save button, and leaving the box takes the 3.
    QTest::keyClick(form.AdvEdit9, Qt::Key_F5);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.Button2));
    EXPECT_EQ(form.allocation().discount(), M("3")); // left on the way
    EXPECT_TRUE(messages.log.empty());               // F5 only moves the focus

    // Escape on the save button rejects the form, and no payment header is written.
    QTest::keyClick(form.Button2, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PJ_RK where dj_zt=3").toInt(), 0);
}

// A partner who owes or is owed a round amount from 100,000 up: the summary
// and the open documents show it, it is paid or received in full, and the
// summary read again shows what was paid.
TEST_F(SettlementScreenTest, RoundAmountsFromAHundredThousandUpArePaidAndSummedOnEitherSide) {
    // Supplier and customer 00002 each owe one round amount as a single open document, so due and
    // balance coincide.
    exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('00002','远大配件',100000)");
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values"
         "('RK2024030301-0001','2024-03-03 09:00:00','00002','远大配件',100000,0,0,0,1)");
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money) values('00002','鸿运车行',200000)");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt) values"
         "('CK2024030301-0001','2024-03-03 10:00:00','00002','鸿运车行',200000,0,0,0,1)");
    SysSetup::writeBool("F_SK_SKD", "CheckBox1", false); // no printer here
    struct Case {
        Side side;
        const char* amount;
        const char* shown;
        const char* balanceSql;
        const char* paidSql;
    } cases[] = {
        {Side::Supplier, "100000", "100000.00",
         "select Provide_Money from ProvideBasic where Provide_id='00002'",
         "select SF_je from PJ_RK where id='RK2024030301-0001'"},
        {Side::Customer, "200000", "200000.00", "select C_Money from CustomerBasic where C_ID='00002'",
         "select SS_je from PJ_CK where id='CK2024030301-0001'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        messages.log.clear();
        {
            // The form lives in its own scope, so it is gone before the second form reads the
            // partner again.
            TF_FK_FKD form(set.dm(), messages, c.side);
            form.loadPartner("00002");
            activate(&form);
            // Three rounds of repaint and event processing let the grid paint before its texts are
            // read.
            for (int i = 0; i < 3; ++i) {
                form.DBGridEh1->viewport()->repaint();
                QApplication::processEvents();
            }
            // Both the due box and the balance box show the full amount, since nothing has been
            // paid.
            EXPECT_EQ(form.AdvEdit4->text(), c.shown);
            EXPECT_EQ(form.AdvEdit11->text(), c.shown);
            ASSERT_EQ(form.DBGridEh1->model()->rowCount(), 1);
            EXPECT_EQ(form.DBGridEh1->displayText(0, 3), c.shown);
            typeAmount(form.AdvEdit8, c.amount);
            clickTick(form.DBGridEh1, 0);
            // The label for the ticked debt reads the same amount followed by 元.
            EXPECT_EQ(form.Label2->text(), QString::fromUtf8(c.shown) + "元");
            EXPECT_EQ(form.allocation().documents()[0].cashAllocated(), M(c.amount));
            form.AdvComboBox3->setCurrentIndex(0);
            form.AdvComboBox2->setCurrentIndex(0);
            messages.answer(true);
            form.Button2Click();
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
        EXPECT_EQ(money(QString::fromUtf8(c.paidSql)), M(c.amount));
        // Paid in full, the partner's balance is zero.
        EXPECT_TRUE(money(QString::fromUtf8(c.balanceSql)).isZero());
        TF_FK_FKD again(set.dm(), messages, c.side);
        again.loadPartner("00002");
        activate(&again);
        // Read again, the summary shows the amount in the due box (AdvEdit4) and in the paid box
        // (AdvEdit5), with nothing left in AdvEdit11 and no open document.
        EXPECT_EQ(again.AdvEdit4->text(), c.shown);
        EXPECT_EQ(again.AdvEdit5->text(), c.shown);
        EXPECT_EQ(again.AdvEdit11->text(), "0.00");
        EXPECT_EQ(again.DBGridEh1->model()->rowCount(), 0);
        // Only questions (the save confirmations) may appear; any warning fails the case.
        for (const auto& e : messages.log)
            EXPECT_EQ(e.kind, "question") << e.text.toStdString();
    }
    EXPECT_TRUE(LedgerInvariants::hold(set.db()));
}

} // namespace
