#include "TFzhcx.h"
#include "datagrid.h"
#include "modals.h"
#include "moneyfixture.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
const QString Main = QStringLiteral("总库");
const QString P1 = QStringLiteral("00001");
} // namespace

class JournalScreenTest : public MoneyTest {
protected:
    JournalScreenTest() {
        holdStock(P1, Main, 20, "4");
        sale = postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
        form = std::make_unique<TFzhcx>(dm(), messages);
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
    }
    ScriptedMessages messages;
    QString sale;
    std::unique_ptr<TFzhcx> form;
};

// No query runs on opening; the confirmed reversal moves the row to the
// second page, where the command is not available.
TEST_F(JournalScreenTest, ConfirmedReversalMovesTheRowToTheReversedPage) {
    EXPECT_EQ(form->PostedList->rowCount(), 0);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("所有单据"));
    EXPECT_EQ(form->ComboBox2->itemText(0), QStringLiteral("所有仓库"));
    form->runQuery();
    ASSERT_EQ(form->PostedList->rowCount(), 1);

    // 取消 changes nothing.
    {
        ModalScript script;
        script.then<TFzhcx_hcdj>([&](TFzhcx_hcdj& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("红冲单据"));
            EXPECT_EQ(d.Label5->text(), sale);
            EXPECT_EQ(d.Label7->text(), QStringLiteral("鸿运车行"));
            EXPECT_EQ(d.Label8->text(), QStringLiteral("配件销售"));
            d.Button2->click();
        });
        form->reverseDocument();
    }
    EXPECT_EQ(form->PostedList->rowCount(), 1);
    EXPECT_EQ(count("select count(*) from Del_PJ"), 0);

    {
        ModalScript script;
        script.then<TFzhcx_hcdj>([](TFzhcx_hcdj& d) { d.Button1->click(); });
        form->reverseDocument();
    }
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(form->PostedList->rowCount(), 0);
    EXPECT_EQ(form->ReversedList->rowCount(), 1);
    EXPECT_EQ(stockQty(P1), 20.0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    form->PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(form->ReverseButton->isEnabled());
    form->reverseDocument(); // nothing: no dialog is scripted
    form->PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(form->ReverseButton->isEnabled());
}

TEST_F(JournalScreenTest, ReversalNeedsItsRight) {
    ctx().OperatorName = QStringLiteral("clerk");
    ctx().OperatorRights[5] = QStringLiteral("1011111111");
    form->runQuery();
    form->reverseDocument();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("noPermission"));
    EXPECT_EQ(form->PostedList->rowCount(), 1);
}

// Enter in the partner box with a text that names one partner chooses it
// and runs the query; a name typed differently finds no document.
TEST_F(JournalScreenTest, PartnerSearchChoosesASinglePartnerAndFilters) {
    form->show();
    form->Edit1->setText(QStringLiteral("鸿运"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("鸿运车行"));
    EXPECT_FALSE(form->partnerPanelShown());
    EXPECT_EQ(form->PostedList->rowCount(), 1);

    form->showAllPartners();
    EXPECT_TRUE(form->partnerPanelShown());
    EXPECT_EQ(form->PartnerList->rowCount(), 3);
    form->Button4->click();
    EXPECT_FALSE(form->partnerPanelShown());

    form->Edit1->setText(QStringLiteral("华通"));
    form->runQuery();
    EXPECT_EQ(form->PostedList->rowCount(), 0);
}

// The footers under the money columns are the documents' money: a repair
// order of 535.00 with 300.00 received owes 235.00 once, a transfer adds
// nothing; the same on the reversed page.
TEST_F(JournalScreenTest, FootersCountEachDocumentsMoneyOnce) {
    const QString wx = postRepair({{P1, 3}}, "45", 2, "200", "300");
    postStock(StockDocument::Kind::Transfer, Main, {{P1, 4}}, "4.5");
    form->runQuery();
    ASSERT_EQ(form->PostedList->rowCount(), 5);
    const auto footer = [](DataGrid* grid, const char* field) {
        return grid->footerText(grid->columnOfField(QLatin1String(field)));
    };
    EXPECT_EQ(footer(form->DBGridEh1, "ys"), QStringLiteral("555.00"));
    EXPECT_EQ(footer(form->DBGridEh1, "ss"), QStringLiteral("305.00"));
    EXPECT_EQ(footer(form->DBGridEh1, "yh_je"), QStringLiteral("0.00"));
    EXPECT_EQ(footer(form->DBGridEh1, "qkje"), QStringLiteral("250.00"));
    // The transfer's amount stands in its own column, without a sum.
    EXPECT_EQ(form->PostedList->model()->headerData(form->DBGridEh1->columnOfField(QStringLiteral("je")),
                                                    Qt::Horizontal),
              QStringLiteral("单据金额"));
    EXPECT_TRUE(footer(form->DBGridEh1, "je").isEmpty());

    ASSERT_EQ(Repair::reverse(dm(), wx).status, Reversal::Status::Reversed);
    form->runQuery();
    EXPECT_EQ(footer(form->DBGridEh1, "qkje"), QStringLiteral("15.00"));
    EXPECT_EQ(form->ReversedList->rowCount(), 2);
    EXPECT_EQ(footer(form->DBGridEh2, "ys"), QStringLiteral("535.00"));
    EXPECT_EQ(footer(form->DBGridEh2, "ss"), QStringLiteral("300.00"));
    EXPECT_EQ(footer(form->DBGridEh2, "qkje"), QStringLiteral("235.00"));
}
