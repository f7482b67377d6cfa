/*
 * Drives the receivables screen TF_SK against a database of posted sales and returns. It checks
 * what the views list and total as filters, ticks, rights and outside changes act on them. The
 * fixture posts three unpaid documents for 鸿运车行, two today and one a year back, so the default
 * period and the all-dates choices give different totals. Each test builds the form on dm() with
 * ScriptedMessages, works its checkboxes, row actions, class filter and view switches, then reads
 * the SqlList views. An empty message log at the end shows nothing was reported to the user.
 */
#include "CategoryTreeView.h"
#include "TF_SK.h"
#include "changes.h"
#include "datagrid.h"
#include "employees.h"
#include "rightstable.h"
#include "salesfixture.h"
#include "settlement.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// Today a sale of 10 刹车片 at 100 (nothing paid) and a return of 1 to
// 鸿运车行; a year ago a sale of 2 at 30 to the same customer, unpaid.
class ReceivablesScreenTest : public SalesTest {
protected:
    void SetUp() override {
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "5");
        // The 1000 owed today less the 100 return gives the period's 900; the old 60 lifts it to
        // 960 over every date.
        sale = sell(Sales::Kind::Sale, today, 10, "100");
        ret = sell(Sales::Kind::Return, today, 1, "100");
        old = sell(Sales::Kind::Sale, today.addYears(-1), 2, "30");
    }
    QString sell(Sales::Kind kind, const QDate& date, double qty, const char* price) {
        Sales::SalesHeader h = header(kind, date);
        line(h, QStringLiteral("00001"), qty, price);
        // Nothing is paid, so each document stays wholly open.
        Sales::SalesDocument d = document(kind, h, C("0"));
        EXPECT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        // The header's number is returned as the document's id, which the tests use to locate
        // rows.
        return h.number;
    }
    // Finds a row action of the list's grid by its caption, or returns nullptr when none has it.
    static QAction* action(SqlList* list, const QString& caption) {
        for (QAction* a : list->grid()->rowActions())
            if (a->text() == caption) return a;
        return nullptr;
    }
    // Dates are taken relative to today, so the two recent documents fall inside the form's
    // default period, as the row counts show.
    const QDate today = QDate::currentDate();
    QString sale, ret, old;
    ScriptedMessages messages;
};

} // namespace

TEST_F(ReceivablesScreenTest, AccountsOfACustomerCoverEveryDate) {
    TF_SK form(dm(), messages, nullptr);
    // The default period holds only today's sale and return, under one customer row.
    ASSERT_EQ(form.Totals->rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("qk"))), C("900"));
    EXPECT_EQ(form.CustomerDocs->rowCount(), 2);
    EXPECT_EQ(form.Ledger->rowCount(), 2);

    // showAccountsOf ticks CheckBox1 and shows the customer over every date: 900 + 60 = 960 and
    // all three documents.
    form.showAccountsOf(QStringLiteral("鸿运车行"));
    EXPECT_TRUE(form.CheckBox1->isChecked());
    ASSERT_EQ(form.Totals->rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("qk"))), C("960"));
    EXPECT_EQ(form.CustomerDocs->rowCount(), 3);
    EXPECT_EQ(form.Ledger->rowCount(), 2); // the documents view keeps the period

    // "显示所有欠款单据": both unpaid sales, of any date; the return owes nothing.
    form.CheckBox3->setChecked(true);
    EXPECT_EQ(form.Ledger->rowCount(), 2);
    EXPECT_TRUE(form.Ledger->locate(QStringLiteral("id"), old));
    EXPECT_FALSE(form.Ledger->locate(QStringLiteral("id"), ret));

    // "单据过滤" → "退货单": one kind, in the period.
    QAction* kinds = action(form.Ledger, QStringLiteral("单据过滤"));
    ASSERT_NE(kinds, nullptr);
    for (QAction* kind : kinds->menu()->actions())
        if (kind->text() == QStringLiteral("退货单")) kind->trigger();
    // The single row is the return, which the open-only tick had left out.
    ASSERT_EQ(form.Ledger->rowCount(), 1);
    form.setActiveView(TF_SK::LedgerView);
    ASSERT_TRUE(form.currentDocument());
    EXPECT_EQ(form.currentDocument()->kind, StoredDocument::XSTH);
    // LedgerLines follows the current document and shows the return's one line.
    EXPECT_EQ(form.LedgerLines->rowCount(), 1);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(ReceivablesScreenTest, ReceiptStartsForTheRowsCustomerWithItsRight) {
    TF_SK form(dm(), messages, nullptr);
    std::vector<QString> started;
    form.setReceiptStarter([&](const QString& customer) {
        started.push_back(customer);
        return true;
    });
    ctx().OperatorName = QStringLiteral("李会计"); // admin holds every right
    QString rights = QString(20, QLatin1Char('1'));
    // Rights are a string of '1' and '0', one per right. sarAddReceipt counts from 1, so its flag
    // sits at index sarAddReceipt − 1. Without that right, the click reports noPermission and
    // starts nothing.
    rights[sarAddReceipt - 1] = QLatin1Char('0');
    ctx().OperatorRights[int(RightsGroup::Sale)] = rights;
    form.SpeedButton2Click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");

    ctx().OperatorRights[int(RightsGroup::Sale)] = QString(20, QLatin1Char('1'));
    // The starter receives the customer code of the current Reconcile line, not the customer's
    // name.
    form.setActiveView(TF_SK::ReconcileView);
    form.SpeedButton2Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "00002"); // the line's customer code

    // The tick stays on its line.
    ASSERT_TRUE(form.Reconcile->locate(QStringLiteral("id"), ret));
    const qint64 autoId = form.Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    // toggleReconciled reruns the view but keeps the current row by Auto_ID. Only that one
    // StockChange line gets Compare_ZW set.
    form.toggleReconciled();
    EXPECT_EQ(form.Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong(), autoId);
    EXPECT_EQ(form.Reconcile->currentValue(QStringLiteral("Compare_ZW")).toInt(), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Compare_ZW<>0"), 1);

    // An empty view starts nothing.
    form.AdvEditBtn2->edit()->setText(QStringLiteral("无此客户"));
    form.query();
    form.SpeedButton2Click();
    EXPECT_EQ(started.size(), 1u);
}

// A sale of 510.12 paid at once with 490.00 and 20.12 discount owes nothing
// (its stored amounts leave 3.55e-15): "显示所有欠款单据" and "显示所有欠款账务"
// leave it out.
TEST_F(ReceivablesScreenTest, ASaleSettledToTheCentIsNotListedAsOpen) {
    Sales::SalesHeader h = header(Sales::Kind::Sale, today);
    line(h, QStringLiteral("00001"), 1, "510.12");
    Sales::SalesDocument d = document(Sales::Kind::Sale, h, C("490"), C("20.12"));
    ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);
    // Confirms the premise of the test: the stored difference is not exactly 0.
    ASSERT_NE(scalar("select YS_je-SS_je-YH_je-YFK_JE from PJ_CK where id=:v0", {h.number}).toDouble(), 0.0);

    TF_SK form(dm(), messages, nullptr);
    // The paid sale, today's sale and the return all fall in the period.
    EXPECT_EQ(form.Ledger->rowCount(), 3);
    form.CheckBox3->setChecked(true);
    // Open-only leaves out the settled sale, despite its tiny stored remainder, and the return as
    // well.
    EXPECT_EQ(form.Ledger->rowCount(), 2);
    EXPECT_TRUE(form.Ledger->locate(QStringLiteral("id"), sale));
    EXPECT_TRUE(form.Ledger->locate(QStringLiteral("id"), old));
    EXPECT_FALSE(form.Ledger->locate(QStringLiteral("id"), h.number));

    // CheckBox2 totals only open items over every date: 1000 + 60 = 1060, with nothing paid or
    // discounted.
    form.CheckBox2->setChecked(true);
    ASSERT_EQ(form.Totals->rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("YS"))), C("1060"));
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("SS"))), C("0"));
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("YH"))), C("0"));
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("qk"))), C("1060"));
    EXPECT_TRUE(messages.log.empty());
}

// "收款过程" shows how a sale or a return was settled; a receipt is settled
// by nothing, so the entry is disabled on its row.
TEST_F(ReceivablesScreenTest, TheReceiptHistoryIsOfferedOnSalesAndReturnsButNotOnReceipts) {
    using namespace PartnerSettlement;
    // Allocates 50 in cash over the customer's open documents and posts it as a receipt dated
    // today at 23:00. yes answers true to any question the posting asks.
    Allocation a(openDocuments(db(), Side::Customer, QStringLiteral("00002")));
    a.setCash(C("50"));
    PaymentInput in;
    in.side = Side::Customer;
    in.partnerId = QStringLiteral("00002");
    in.settlement = QStringLiteral("现金");
    in.handler = QStringLiteral("张三");
    in.date = today;
    ScriptedMessages yes;
    yes.answer(true);
    ASSERT_EQ(PartnerSettlement::post(dm(), in, a, yes, QDateTime(today, QTime(23, 0, 0))).status,
              PostResult::Status::Posted);
    // The receipt's id is found by its document kind, 3.
    const QString receipt = scalar("select id from PJ_CK where dj_zt=3").toString();
    ASSERT_FALSE(receipt.isEmpty());

    TF_SK form(dm(), messages, nullptr);
    form.setActiveView(TF_SK::LedgerView);
    ASSERT_NE(form.ProcedureAction, nullptr);
    EXPECT_EQ(form.ProcedureAction->text(), "收款过程");
    const struct {
        QString document;
        bool offered;
    } cases[] = {{sale, true}, {ret, true}, {receipt, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(form.Ledger->locate(QStringLiteral("id"), c.document)) << c.document.toStdString();
        // The action's enabled state and hasProcedure follow the current row: on for the sale and
        // the return, off for the receipt.
        EXPECT_EQ(form.ProcedureAction->isEnabled(), c.offered) << c.document.toStdString();
        EXPECT_EQ(form.hasProcedure(), c.offered) << c.document.toStdString();
    }
    EXPECT_TRUE(messages.log.empty());
}

// The customer type chosen in the bar reaches every page: with 批发 only the
// wholesale customer's rows remain on the totals, the documents, the receipts
// and the reconciliation; the top node lifts the filter again.
TEST_F(ReceivablesScreenTest, CustomerTypeFiltersEveryPage) {
    // The type tree is rebuilt so that 批发 (00000002) is a child of the top node 00000001, and only
    // customer 00002 is given that type.
    exec("delete from Customer_Type");
    exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
         "values('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
    exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
    // A sale to 零售客户 gives each page a row for a second customer.
    Sales::SalesHeader w = header(Sales::Kind::Sale, today);
    w.customerId = QStringLiteral("00001");
    w.customerName = QStringLiteral("零售客户");
    line(w, QStringLiteral("00001"), 2, "30");
    Sales::SalesDocument wd = document(Sales::Kind::Sale, w);
    ASSERT_EQ(post(wd).status, Sales::PostResult::Status::Posted);

    TF_SK form(dm(), messages, nullptr);
    struct Page {
        const char* what;
        SqlList* list;
        const char* name; // the customer's name on the page
        int all, wholesale;
    };
    // The counts are rows without a filter and rows with 批发. The reconciliation page names
    // customers in DW_Name rather than C_Name.
    const Page pages[] = {
        {"totals", form.Totals, "C_Name", 2, 1},
        {"documents", form.Ledger, "C_Name", 3, 2},
        {"receipts", form.MoneyDocs, "C_Name", 3, 2},
        {"reconciliation", form.Reconcile, "DW_Name", 3, 2},
    };
    const auto expectRows = [&](bool wholesale) {
        for (const Page& p : pages) {
            SCOPED_TRACE(p.what);
            EXPECT_EQ(p.list->rowCount(), wholesale ? p.wholesale : p.all);
            // 零售客户 must be present without the filter and absent under 批发.
            EXPECT_EQ(p.list->locate(QString::fromLatin1(p.name), QStringLiteral("零售客户")), !wholesale);
        }
    };
    expectRows(false);
    QueryClassFilter* type = form.AdvEditBtn1;
    ASSERT_NE(type, nullptr);
    // Chooses a node the way a user does: open the panel, select in its tree, then confirm. After
    // confirming, the edit shows the node's name.
    type->showPanel();
    type->tree()->setCurrentItem(type->tree()->findCode(QStringLiteral("00000002")));
    type->confirm();
    EXPECT_EQ(type->edit()->text(), "批发");
    expectRows(true);
    // Choosing the top node again brings back every row.
    type->tree()->setCurrentItem(type->tree()->findCode(QStringLiteral("00000001")));
    type->confirm();
    expectRows(false);
    EXPECT_TRUE(messages.log.empty());
}

// A sale of 200,000.00 received in full: the customer's totals show it,
// however often they are painted, with nothing to report.
TEST_F(ReceivablesScreenTest, TotalsOfTwoHundredThousandReceivedAreShown) {
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 2000, "5");
    Sales::SalesHeader h = header(Sales::Kind::Sale, today);
    line(h, QStringLiteral("00002"), 2000, "100");
    // A cash payment of 200000 settles the new sale in full.
    Sales::SalesDocument d = document(Sales::Kind::Sale, h, C("200000"));
    ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);

    TF_SK form(dm(), messages, nullptr);
    // The form is shown and its totals repainted three times, so painting runs on these large
    // amounts.
    form.show();
    for (int i = 0; i < 3; ++i) {
        form.Totals->grid()->viewport()->repaint();
        QApplication::processEvents();
    }
    ASSERT_EQ(form.Totals->rowCount(), 1);
    const DataGrid* grid = form.Totals->grid();
    // YS of 200000 + 1000 − 100 = 200900 against SS of 200000 leaves the period's 900 owed.
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("YS")), "200900.00");
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("SS")), "200000.00");
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("qk")), "900.00");
    // Over every date, the customer still owes 900 + 60 = 960.
    EXPECT_EQ(customerBalance(), C("960"));
    EXPECT_TRUE(messages.log.empty());
}

// Another copy renames the handler the accounts were run for: the view shown
// runs again under the new name, and the screen's query, which runs every
// view, brings each back at the operator's own row, the hidden 应收款对账 too.
TEST_F(ReceivablesScreenTest, EveryViewKeepsItsRowWhenARenameRunsTheShownViewAgain) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    // The watch is checked once before the form is built, so the later check that returns true
    // follows the rename.
    OtherCommits watch([this] { return db(); });
    watch.check();
    TF_SK form(dm(), messages, nullptr);
    // Runs the accounts for handler 张三, whose two lines fill the reconciliation.
    form.AdvComboBox4->setCurrentIndex(form.AdvComboBox4->findText(QStringLiteral("张三")));
    ASSERT_EQ(form.Reconcile->rowCount(), 2);
    form.setActiveView(TF_SK::ReconcileView);
    // Selects the second reconciliation row and remembers its Auto_ID before another view is
    // shown.
    form.Reconcile->grid()->setCurrentIndex(form.Reconcile->model()->index(1, 0));
    const QVariant chosen = form.Reconcile->currentValue(QStringLiteral("Auto_ID"));
    form.setActiveView(TF_SK::TotalsView);

    Employees::EmployeeRecord e = *Employees::load(other->db(), QStringLiteral("00001"));
    e.Personnel_Name = QStringLiteral("张三丰");
    // The rename is saved through the other copy's database, not through the form's.
    ASSERT_FALSE(Employees::modify(other->db(), e));
    ASSERT_TRUE(watch.check());
    // After the check, the combo shows the new name and the totals view on screen has run again.
    EXPECT_EQ(form.AdvComboBox4->currentText(), QStringLiteral("张三丰"));
    EXPECT_EQ(form.Totals->rowCount(), 1);
    form.setActiveView(TF_SK::ReconcileView);
    EXPECT_EQ(form.Reconcile->rowCount(), 2);
    // The hidden reconciliation view comes back at the row chosen before the rename.
    EXPECT_EQ(form.Reconcile->currentValue(QStringLiteral("Auto_ID")), chosen);
    EXPECT_TRUE(messages.log.empty());
}
