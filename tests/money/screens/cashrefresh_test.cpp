/*
 * Checks that the cash and bank screens follow changes to the books made elsewhere while they stay
 * open. Each CashCase may save something before TF_Money_Yh opens on March, then makes a change.
 * The change must announce Change::Documents once through ChangeHub. After the event loop runs,
 * the account's summary figure must equal the case's value. The second test puts two detail pages
 * on an inner row, saves a deposit, and checks both keep that row.
 */
#include "TF_Money_Out.h"
#include "TF_Money_Yh.h"
#include "cashbank.h"
#include "cashbankfixture.h"
#include "changes.h"
#include "datagrid.h"
#include "expenses.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <functional>
#include <optional>

namespace {

using MoneyRecords::Kind;
using MoneyRecords::MoneyRecord;

MoneyRecord record(const char* item, const char* amount, const char* account) {
    MoneyRecord r;
    r.item = QString::fromUtf8(item);
    r.amount = C(amount);
    r.date = QDate(2024, 3, 5);
    r.handler = QStringLiteral("张三");
    r.account = QString::fromUtf8(account);
    return r;
}

CashBank::Movement movement(CashBank::MoveKind kind, const char* amount, const char* account) {
    return {kind,
            QString::fromUtf8(account),
            C(amount),
            QDateTime(QDate(2024, 3, 6), QTime(9, 0)),
            QStringLiteral("张三"),
            QString()};
}

// The time passed to each CashBank::save, one day after the records' date so every movement falls
// in March.
const QDateTime Now(QDate(2024, 3, 6), QTime(9, 0));

// What was there before the screen opened, kept for the change made while
// it is open.
struct Earlier {
    MoneyRecord expense = record("房租", "30", "现金");
    // Handed to every CashBank::save and remove of a case, so a later change or removal reaches
    // the movement the before step saved.
    QString group;
};

// A change of the money records or of the cash and bank movements, made
// elsewhere while the summary is open, and the figure of an account after it.
struct CashCase {
    const char* name;
    std::function<void(TDM&, Earlier&)> before; // before the screen opens
    std::function<void(TDM&, Earlier&)> change;
    const char* account;
    // The cases imply March starts at 1000 in 现金 and 5000 in 银行: an expense of 30 leaves 970,
    // deleting it gives 1000 back.
    const char* after; // the account's figure for March once changed
};

// Lets gtest print a failing parameter by its name rather than its raw bytes.
void PrintTo(const CashCase& c, std::ostream* os) {
    *os << c.name;
}

void saved(TDM& dm, Earlier& e) {
    ASSERT_FALSE(MoneyRecords::save(dm, Kind::Expense, e.expense));
}

void deposited(TDM& dm, Earlier& e) {
    ASSERT_FALSE(CashBank::save(dm, movement(CashBank::MoveKind::Deposit, "100", "银行"), e.group, Now));
}

const std::vector<CashCase>& cashCases() {
    static const std::vector<CashCase> all{
        {"an expense", nullptr, saved, "现金", "970"},
        {"an expense changed", saved,
         [](TDM& dm, Earlier& e) {
             // The 30 saved before becomes 50 under the same record, so cash drops to 950 rather
             // than 920.
             e.expense.amount = C("50");
             ASSERT_FALSE(MoneyRecords::save(dm, Kind::Expense, e.expense));
         },
         "现金", "950"},
        {"an expense deleted", saved,
         [](TDM& dm, Earlier& e) { ASSERT_TRUE(MoneyRecords::remove(dm, Kind::Expense, e.expense.id)); },
         "现金", "1000"},
        {"an income", nullptr,
         [](TDM& dm, Earlier&) {
             MoneyRecord income = record("利息", "45", "银行");
             ASSERT_FALSE(MoneyRecords::save(dm, Kind::Income, income));
         },
         "银行", "5045"},
        {"a deposit", nullptr, deposited, "银行", "5100"},
        {"a withdrawal", nullptr,
         [](TDM& dm, Earlier& e) {
             ASSERT_FALSE(
                 CashBank::save(dm, movement(CashBank::MoveKind::Withdrawal, "20", "现金"), e.group, Now));
         },
         "现金", "980"},
        {"a deposit changed", deposited,
         [](TDM& dm, Earlier& e) {
             // Saving 250 with the group of the earlier 100 deposit is expected to replace it,
             // giving 5250 and not 5350.
             ASSERT_FALSE(
                 CashBank::save(dm, movement(CashBank::MoveKind::Deposit, "250", "银行"), e.group, Now));
         },
         "银行", "5250"},
        {"a transfer", nullptr,
         [](TDM& dm, Earlier& e) {
             // Moves 200 from 现金 to 银行; the case watches only 银行, which rises to 5200.
             const CashBank::Transfer t{QStringLiteral("现金"), QStringLiteral("银行"), C("200"),
                                        QDate(2024, 3, 7),      QStringLiteral("张三"), QString()};
             ASSERT_FALSE(CashBank::save(dm, t, e.group, Now));
         },
         "银行", "5200"},
        {"a deposit deleted", deposited,
         [](TDM& dm, Earlier& e) {
             ASSERT_TRUE(CashBank::remove(dm, e.group, QStringLiteral("银行"), C("100")));
         },
         "银行", "5000"},
    };
    return all;
}

// The items the records name.
class CashSummaryRefreshTest : public MoneyRecordsTest, public ::testing::WithParamInterface<CashCase> {
protected:
    CashSummaryRefreshTest() { exec("insert into Fy_Sr(mc,zt) values('房租','费用'),('利息','收入')"); }
};

class CashDetailRefreshTest : public MoneyRecordsTest {
protected:
    CashDetailRefreshTest() { exec("insert into Fy_Sr(mc,zt) values('房租','费用'),('利息','收入')"); }
};

// The cash and bank summary, open on March, shows what an expense, an
// income or a cash movement saved or deleted elsewhere changed, without
// being asked again.
TEST_P(CashSummaryRefreshTest, ShowsWhatARecordSavedElsewhereChanged) {
    const CashCase& c = GetParam();
    Earlier earlier;
    if (c.before) c.before(dm(), earlier);
    ScriptedMessages messages;
    TF_Money_Yh form(dm(), messages);
    form.range.from->setDate(QDate(2024, 3, 1));
    form.range.to->setDate(QDate(2024, 3, 31));
    form.query();
    const QString account = QString::fromUtf8(c.account);
    const auto figure = [&]() -> std::optional<Currency> {
        // An account with no summary row reads as nullopt, which never equals an expected figure.
        if (!form.SummaryList->locate(QStringLiteral("Settlement"), account)) return std::nullopt;
        return Currency::fromVariant(form.SummaryList->currentValue(QStringLiteral("je")));
    };
    const std::optional<Currency> before = figure();

    // Attached only after the screen has queried, so the spy counts just the announcements of the
    // case's change.
    QSignalSpy announced(&ChangeHub::instance(), &ChangeHub::changed);
    c.change(dm(), earlier);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.takeFirst().at(0).value<Changes>(), Changes(Change::Documents));
    // The screen reruns only once queued events are handled; without this the figure would still
    // be the old one.
    QCoreApplication::processEvents();

    // Guards against a case whose figure was already right before the change, which would pass
    // without any refresh.
    EXPECT_NE(before, std::optional(C(c.after)));
    EXPECT_EQ(figure(), std::optional(C(c.after)));
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Records, CashSummaryRefreshTest, ::testing::ValuesIn(cashCases()),
                         [](const ::testing::TestParamInfo<CashCase>& info) {
                             // gtest allows only letters, digits and underscores in test names,
                             // and the case names have spaces, so the index names each case.
                             return std::to_string(info.index);
                         });

// The detail pages of the cash and bank accounts and of the expenses, at a
// row below others of the same account and item: a movement saved elsewhere
// (another account's 1.00 deposit) runs them again at that same row.
TEST_F(CashDetailRefreshTest, TheDetailPagesKeepTheCurrentRowWhenTheBooksChangeElsewhere) {
    // Five cash expenses of one item, each amount unique, so an amount finds exactly one row.
    for (const char* amount : {"10", "20", "30", "40", "50"}) {
        MoneyRecord r = record("房租", amount, "现金");
        ASSERT_FALSE(MoneyRecords::save(dm(), Kind::Expense, r));
    }
    ScriptedMessages messages;
    TF_Money_Yh cash(dm(), messages);
    TF_Money_Out expenses(dm(), messages, Kind::Expense);
    struct Page {
        const char* name;
        MoneyPagesDialog* form;
        SqlList* list;
        const char* amountField;
        double amount; // of the row made current
    };
    // Expenses show negative in the cash ledger, so the 30 expense is -30 there and 30 on the
    // expense page.
    const Page pages[] = {{"现金银行 账户情况明细", &cash, cash.LedgerList, "zje", -30},
                          {"费用支出 明细", &expenses, expenses.ADOQuery6, "je", 30}};
    for (const Page& page : pages) {
        page.form->range.from->setDate(QDate(2024, 3, 1));
        page.form->range.to->setDate(QDate(2024, 3, 31));
        // Shows the detail tab, whose list is the one read below.
        page.form->PageControl1->setCurrentIndex(1);
        page.form->query();
        int row = -1;
        for (int r = 0; r < page.list->rowCount(); ++r)
            if (page.list->model()->value(r, page.amountField).toDouble() == page.amount) row = r;
        // The row must not be the first, so a rerun that just falls back to row 0 fails.
        ASSERT_GT(row, 0) << page.name;
        page.list->grid()->setCurrentIndex(page.list->model()->index(row, 2));
    }
    Earlier earlier;
    ASSERT_FALSE(
        CashBank::save(dm(), movement(CashBank::MoveKind::Deposit, "1", "银行"), earlier.group, Now));
    QCoreApplication::processEvents();
    for (const Page& page : pages) {
        EXPECT_EQ(page.list->currentValue(page.amountField).toDouble(), page.amount) << page.name;
        const int row = page.list->grid()->currentIndex().row();
        EXPECT_EQ(page.list->model()->value(row, page.amountField).toDouble(), page.amount) << page.name;
        // The value of the list's finding field must still name the row's own account or item.
        EXPECT_EQ(page.list->currentValue(page.list->model()->findingField()).toString(),
                  page.list == cash.LedgerList ? QStringLiteral("现金") : QStringLiteral("房租"))
            << page.name;
    }
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

} // namespace
