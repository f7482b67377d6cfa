/*
 * Checks that money and stock screens left open show the new figures after postings made
 * elsewhere, and that each posting announces its changes through ChangeHub. Each RefreshCase names
 * a screen, a lambda that builds and queries it, and the row and column whose value a purchase and
 * a sale should change. ShowsWhatAPostingElsewhereChanged reads that figure, posts, runs pending
 * events and reads the figure again. The AnnouncementTest cases spy on ChangeHub::changed directly
 * and check that a refreshed list keeps its current row.
 */
#include "TF_FK.h"
#include "TF_KC_Stock.h"
#include "TF_Money_Yh.h"
#include "TF_SK.h"
#include "TF_Set_Customer.h"
#include "TF_Set_Provide.h"
#include "TF_kc_kcfbqk.h"
#include "TFzhcx.h"
#include "changes.h"
#include "moneyfixture.h"
#include "moneyscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString Main = QStringLiteral("总库");
const QString P1 = QStringLiteral("00001");

// A screen opened on its query and the list that shows the figure.
struct OpenScreen {
    // Owns the screen so the list pointer stays valid while the test posts and then reads the list
    // again.
    std::unique_ptr<QWidget> form;
    SqlList* list = nullptr;
};

// A screen, how it opens, and the row (key field and key) and field of its
// list that hold the figure.
struct RefreshCase {
    const char* screen;
    std::function<OpenScreen(TDM&, Messages&)> open;
    const char* keyField;
    QString key;
    const char* field;
    // A null value marks a case that is checked by row count instead of by one figure.
    const char* after; // the figure once a purchase and a sale are posted
};

// Both pickers cover the whole of March 2024, from the 1st to the 31st.
void setMarch(QDateEdit* from, QDateEdit* to) {
    from->setDate(QDate(2024, 3, 1));
    to->setDate(QDate(2024, 3, 31));
}

// The pointer-to-member picks which of the frame's lists holds the figure. Any extra arguments go
// to the frame's constructor after the data module and messages, such as the nullptr some screens
// take. The dates are set before query() so that the first query already covers March.
template <class Frame, class... Args>
OpenScreen openFrame(SqlList* Frame::*list, TDM& dm, Messages& messages, Args... args) {
    auto form = std::make_unique<Frame>(dm, messages, args...);
    setMarch(form->DateTimePicker1, form->DateTimePicker2);
    form->query();
    SqlList* shown = form.get()->*list;
    return {std::move(form), shown};
}

// Built once as a function-local static, so the suite instantiation and every run share one table.
const std::vector<RefreshCase>& cases() {
    static const std::vector<RefreshCase> all{
        {"库存综合查询",
         [](TDM& dm, Messages& m) { return openFrame(&TF_KC_Stock::StockList, dm, m, nullptr); }, "P_ID", P1,
         "zsl", "3"},
        {"库存分布情况", [](TDM& dm, Messages& m) { return openFrame(&TF_kc_kcfbqk::Totals, dm, m); },
         "w_name", Main, "zsl", "3"},
        {"客户信息",
         [](TDM& dm, Messages& m) {
             auto form = std::make_unique<TF_Set_Customer>(dm, m, nullptr);
             // This screen loads on search() rather than over a date range.
             form->search();
             SqlList* list = form->CustomerList;
             return OpenScreen{std::move(form), list};
         },
         "C_ID", QStringLiteral("00002"), "C_Money", "15"},
        {"供货商设置",
         [](TDM& dm, Messages& m) {
             // The supplier list is read as it stands after construction, with no query call.
             auto form = std::make_unique<TF_Set_Provide>(dm, m);
             SqlList* list = form->ProvideList;
             return OpenScreen{std::move(form), list};
         },
         "Provide_id", QStringLiteral("00001"), "Provide_Money", "30"},
        {"付款账务", [](TDM& dm, Messages& m) { return openFrame(&TF_FK::Totals, dm, m); }, "Provide_id",
         QStringLiteral("00001"), "qk", "30"},
        {"收款账务", [](TDM& dm, Messages& m) { return openFrame(&TF_SK::Totals, dm, m, nullptr); }, "C_id",
         QStringLiteral("00002"), "qk", "15"},
        {"经营历程",
         [](TDM& dm, Messages& m) {
             auto form = std::make_unique<TFzhcx>(dm, m);
             setMarch(form->DateTimePicker1, form->DateTimePicker2);
             form->runQuery();
             // With after null, this case is judged by the number of PostedList rows.
             SqlList* list = form->PostedList;
             return OpenScreen{std::move(form), list};
         },
         "", QString(), "", nullptr},
        {"现金银行",
         [](TDM& dm, Messages& m) {
             auto form = std::make_unique<TF_Money_Yh>(dm, m);
             setMarch(form->range.from, form->range.to);
             form->query();
             SqlList* list = form->SummaryList;
             return OpenScreen{std::move(form), list};
         },
         "Settlement", QStringLiteral("现金"), "je", "-15"},
    };
    return all;
}

// Googletest prints a parameter through this overload, so a failure names the screen.
void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.screen;
}

class ScreenRefreshTest : public MoneyTest, public ::testing::WithParamInterface<RefreshCase> {};

// A screen open on its query shows what a purchase on credit (5 at 10, 20
// paid) and a sale on credit (2 at 10, 5 received) posted elsewhere changed,
// without being asked again.
TEST_P(ScreenRefreshTest, ShowsWhatAPostingElsewhereChanged) {
    const RefreshCase& c = GetParam();
    // The stock lists show parts of a vehicle class.
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
    exec("update PartBasic set P_Specifications='A01'");
    // Reloads the operator's warehouses before any screen opens.
    dm().LoadUserWarehouses();
    ScriptedMessages messages;
    OpenScreen s = c.open(dm(), messages);
    ASSERT_NE(s.list, nullptr);
    // Locates the row by its key on every call, so the row is found even if a refresh rebuilt the
    // list. nullopt means the row is not there.
    const auto figure = [&]() -> std::optional<Currency> {
        if (!s.list->locate(QString::fromLatin1(c.keyField), c.key)) return std::nullopt;
        return Currency::fromVariant(s.list->currentValue(QString::fromLatin1(c.field)));
    };
    const std::optional<Currency> before = figure();
    const int rowsBefore = s.list->rowCount();

    // Purchase 5 × 10 = 50 with 20 paid gives the 30 expected for supplier 00001, and sale 2 × 10
    // = 20 with 5 received gives customer 00002's 15. Stock of P1 ends at 5 − 2 = 3, and 现金 moves
    // by −20 + 5 = −15.
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20");
    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
    // Runs pending events so that any refresh delivered through the event loop has happened before
    // the figure is read again.
    QCoreApplication::processEvents();

    if (c.after) {
        // Without this check, a figure that already held the expected value would pass even with
        // no refresh.
        EXPECT_NE(before, std::optional(C(c.after)));
        EXPECT_EQ(figure(), std::optional(C(c.after)));
    } else {
        EXPECT_EQ(rowsBefore, 0);
        EXPECT_EQ(s.list->rowCount(), 2); // the purchase and the sale
    }
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRefreshTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RefreshCase>& info) {
                             // Instances are named by case index, because googletest allows only
                             // ASCII letters, digits and underscores in parameter names and the
                             // screen names are Chinese.
                             return std::to_string(info.index);
                         });

using AnnouncementTest = MoneyTest;

// Every posting announces what it wrote once, after its commit: the purchase
// and its reversal as the sale does.
TEST_F(AnnouncementTest, PostingsAnnounceStockBalancesAndDocumentsOnceAfterTheCommit) {
    QSignalSpy announced(&ChangeHub::instance(), &ChangeHub::changed);
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.takeFirst().at(0).value<Changes>(),
              Change::Stock | Change::PartnerBalances | Change::Documents);

    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
    ASSERT_EQ(announced.size(), 1);
    // The sale's announcement adds Prices to the three flags the purchase sent.
    EXPECT_EQ(announced.takeFirst().at(0).value<Changes>(),
              Change::Stock | Change::PartnerBalances | Change::Documents | Change::Prices);
}

// A list refreshed by a change stays at its current row.
TEST_F(AnnouncementTest, ARefreshedListKeepsItsCurrentRow) {
    exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
         "values('00002','永安配件',0,0,0)");
    ScriptedMessages messages;
    TF_Set_Provide form(dm(), messages);
    ASSERT_TRUE(form.ProvideList->locate(QStringLiteral("Provide_id"), QStringLiteral("00002")));
    // Five at 10 with nothing paid gives the 50 checked below for supplier 00001.
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "0");
    QCoreApplication::processEvents();
    // The rows were rebuilt, yet the cursor is still on 00002, a supplier the posting did not
    // touch.
    EXPECT_EQ(form.ProvideList->currentValue(QStringLiteral("Provide_id")).toString(),
              QStringLiteral("00002"));
    ASSERT_TRUE(form.ProvideList->locate(QStringLiteral("Provide_id"), QStringLiteral("00001")));
    EXPECT_EQ(Currency::fromVariant(form.ProvideList->currentValue(QStringLiteral("Provide_Money"))),
              C("50"));
}

} // namespace
