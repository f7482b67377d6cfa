#include "TF_SK.h"
#include "datagrid.h"
#include "rightstable.h"
#include "salesfixture.h"
#include "sqllist.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// Today a sale of 10 刹车片 at 100 (nothing paid) and a return of 1 to
// 鸿运车行; a year ago a sale of 2 at 30 to the same customer, unpaid.
class ReceivablesScreenTest : public SalesTest {
protected:
    void SetUp() override {
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "5");
        sale = sell(Sales::Kind::Sale, today, 10, "100");
        ret = sell(Sales::Kind::Return, today, 1, "100");
        old = sell(Sales::Kind::Sale, today.addYears(-1), 2, "30");
    }
    QString sell(Sales::Kind kind, const QDate& date, double qty, const char* price) {
        Sales::SalesHeader h = header(kind, date);
        line(h, QStringLiteral("00001"), qty, price);
        Sales::SalesDocument d = document(kind, h, C("0"));
        EXPECT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        return h.number;
    }
    static QAction* action(SqlList* list, const QString& caption) {
        for (QAction* a : list->grid()->rowActions())
            if (a->text() == caption) return a;
        return nullptr;
    }
    const QDate today = QDate::currentDate();
    QString sale, ret, old;
    ScriptedMessages messages;
};

} // namespace

TEST_F(ReceivablesScreenTest, AccountsOfACustomerCoverEveryDate) {
    TF_SK form(dm(), messages, nullptr);
    ASSERT_EQ(form.Totals->rowCount(), 1);
    EXPECT_EQ(Currency::fromVariant(form.Totals->currentValue(QStringLiteral("qk"))), C("900"));
    EXPECT_EQ(form.CustomerDocs->rowCount(), 2);
    EXPECT_EQ(form.Ledger->rowCount(), 2);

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
    ASSERT_EQ(form.Ledger->rowCount(), 1);
    form.setActiveView(TF_SK::LedgerView);
    ASSERT_TRUE(form.currentDocument());
    EXPECT_EQ(form.currentDocument()->kind, StoredDocument::XSTH);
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
    rights[sarAddReceipt - 1] = QLatin1Char('0');
    ctx().OperatorRights[int(RightsGroup::Sale)] = rights;
    form.SpeedButton2Click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");

    ctx().OperatorRights[int(RightsGroup::Sale)] = QString(20, QLatin1Char('1'));
    form.setActiveView(TF_SK::ReconcileView);
    form.SpeedButton2Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "00002"); // the line's customer code

    // The tick stays on its line.
    ASSERT_TRUE(form.Reconcile->locate(QStringLiteral("id"), ret));
    const qint64 autoId = form.Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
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

// A sale of 200,000.00 received in full: the customer's totals show it,
// however often they are painted, with nothing to report.
TEST_F(ReceivablesScreenTest, TotalsOfTwoHundredThousandReceivedAreShown) {
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 2000, "5");
    Sales::SalesHeader h = header(Sales::Kind::Sale, today);
    line(h, QStringLiteral("00002"), 2000, "100");
    Sales::SalesDocument d = document(Sales::Kind::Sale, h, C("200000"));
    ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);

    TF_SK form(dm(), messages, nullptr);
    form.show();
    for (int i = 0; i < 3; ++i) {
        form.Totals->grid()->viewport()->repaint();
        QApplication::processEvents();
    }
    ASSERT_EQ(form.Totals->rowCount(), 1);
    const DataGrid* grid = form.Totals->grid();
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("YS")), "200900.00");
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("SS")), "200000.00");
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("qk")), "900.00");
    EXPECT_EQ(customerBalance(), C("960"));
    EXPECT_TRUE(messages.log.empty());
}
