#include "TFzhcx.h"
#include "changes.h"
#include "datagrid.h"
#include "employees.h"
#include "modals.h"
#include "moneyfixture.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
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

// The list run for a handler whom another copy of the program renames keeps
// its rows and the operator's row under the new name, the box showing it.
TEST_F(JournalScreenTest, AListRunForAHandlerTheOtherCopyRenamesKeepsItsRows) {
    const QString second = postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "10");
    form->ComboBox3->setCurrentIndex(form->ComboBox3->findText(QStringLiteral("张三")));
    form->runQuery();
    ASSERT_EQ(form->PostedList->rowCount(), 2);
    ASSERT_TRUE(form->PostedList->locate(QStringLiteral("id"), second));

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        Employees::EmployeeRecord handler = *Employees::load(other->db(), QStringLiteral("00001"));
        handler.Personnel_Name = QStringLiteral("张叁");
        ASSERT_EQ(Employees::modify(other->db(), handler), std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    EXPECT_EQ(form->ComboBox3->currentText(), QStringLiteral("张叁"));
    EXPECT_EQ(form->PostedList->rowCount(), 2);
    EXPECT_EQ(form->PostedList->currentValue(QStringLiteral("id")).toString(), second);
    EXPECT_EQ(form->PostedList->currentValue(QStringLiteral("Personnel_Name")).toString(),
              QStringLiteral("张叁"));
    EXPECT_TRUE(messages.log.empty());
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

// The frozen columns (单据号, 日期) stand beside their own documents' figures
// after the list runs again on a posting, while shown or while its tab is
// hidden, wherever it was scrolled to, and at the end of the list (Ctrl+End)
// after it: both views show the same rows at the same heights.
TEST_F(JournalScreenTest, FrozenColumnsStayBesideTheirRowsAfterEveryRerun) {
    // Enough stock on the one row the fixture holds for forty sales.
    exec("update Stock set Part_SL=200,Begin_SL=200 where P_ID=:v0 and W_Name=:v1", {P1, Main});
    exec("update StockChange set Sl=200,KC_sl=200 where P_ID=:v0 and W_Name=:v1 and Zt=1", {P1, Main});
    for (int i = 0; i < 40; ++i)
        postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    enum class At { Top, Middle, End };
    for (const bool hidden : {false, true})
        for (const At at : {At::Top, At::Middle, At::End}) {
            SCOPED_TRACE(std::string(hidden ? "hidden" : "shown") + " at " +
                         (at == At::Top      ? "the top"
                          : at == At::Middle ? "the middle"
                                             : "the end"));
            QTabWidget tabs;
            auto* journal = new TFzhcx(dm(), messages);
            journal->DateTimePicker1->setDate(QDate(2024, 3, 1));
            journal->DateTimePicker2->setDate(QDate(2024, 3, 31));
            tabs.addTab(journal, QStringLiteral("经营历程"));
            tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
            tabs.resize(1000, 420);
            tabs.show();
            QApplication::processEvents();
            journal->runQuery();
            QApplication::processEvents();
            DataGrid* g = journal->DBGridEh1;
            QTableView* frozen = g->frozenView();
            ASSERT_NE(frozen, nullptr);
            const int rows = journal->PostedList->rowCount();
            ASSERT_GT(rows, 30);
            g->setFocus();
            if (at == At::Middle) g->verticalScrollBar()->setValue(rows / 2);
            if (at == At::End) QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            // Both views show the same rows, each beside its own.
            const auto agree = [&](const char* when) {
                SCOPED_TRACE(when);
                ASSERT_EQ(frozen->viewport()->mapToGlobal(QPoint()).y(),
                          g->viewport()->mapToGlobal(QPoint()).y());
                const int money = g->columnOfField(QStringLiteral("je"));
                int seen = 0;
                for (int y = 1; y < g->viewport()->height(); y += 3) {
                    const QModelIndex right = g->indexAt(QPoint(g->columnViewportPosition(money) + 2, y));
                    if (!right.isValid()) continue;
                    const QModelIndex left = frozen->indexAt(QPoint(2, y));
                    ASSERT_TRUE(left.isValid()) << y;
                    ASSERT_EQ(left.row(), right.row()) << y;
                    ++seen;
                }
                EXPECT_GT(seen, 10);
            };
            agree("before");
            if (hidden) tabs.setCurrentIndex(1);
            // A posting elsewhere: the list runs again, now or when shown.
            postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
            QApplication::processEvents();
            if (hidden) {
                tabs.resize(1000, 520); // the window made taller on another tab
                tabs.setCurrentIndex(0);
                QApplication::processEvents();
            }
            ASSERT_EQ(journal->PostedList->rowCount(), rows + 1);
            agree("after the rerun");
            g->setFocus();
            QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            agree("at the end");
            const int last = rows; // the last row
            const QRect mainLast =
                g->visualRect(g->model()->index(last, g->columnOfField(QStringLiteral("je"))));
            const QRect frozenLast = frozen->visualRect(g->model()->index(last, 0));
            EXPECT_TRUE(mainLast.top() >= 0 && mainLast.bottom() < g->viewport()->height())
                << "in sight, whole";
            EXPECT_EQ(frozenLast.top(), mainLast.top());
        }
    EXPECT_TRUE(messages.log.empty());
}
