/*
 * Checks that open screens follow postings committed elsewhere, either in another tab of this
 * program or by another copy on the same set of books. ListeningTest builds a shop on MoneyTest
 * with stock in two warehouses, plus helpers that post settlements and a sale through a second
 * copy. Parameterised suites open each list, chart or query screen in a QTabWidget, post step by
 * step, and compare what the open screen shows with what a screen opened afresh shows. Further
 * tests cover entry forms, payment forms, modal windows and tree filters. OtherCommits reports
 * commits by another connection, and blocking ChangeHub keeps in-process signals out, so that the
 * second copy is heard only through the database.
 */
#include "CategoryTreeView.h"
#include "TF_BsByCX.h"
#include "TF_FK.h"
#include "TF_FK_FKD.h"
#include "TF_KC_BJ.h"
#include "TF_KC_ChangeCX.h"
#include "TF_KC_FB.h"
#include "TF_KC_MX.h"
#include "TF_KC_Stock.h"
#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"
#include "TF_P_cghz.h"
#include "TF_SK.h"
#include "TF_S_XS.h"
#include "TF_S_XSPH.h"
#include "TF_S_XS_TH.h"
#include "TF_Set_Customer.h"
#include "TF_Set_Provide.h"
#include "TF_fcwx.h"
#include "TF_kc_jxcbdqk.h"
#include "TF_kc_kcfbqk.h"
#include "TF_p_ghssjgz.h"
#include "TF_p_ghsspxs.h"
#include "TF_p_jhyfx.h"
#include "TF_p_jjfx.h"
#include "TF_p_jjfx_tb.h"
#include "TF_s_khsjgz.h"
#include "TF_s_khxfnl.h"
#include "TF_s_khxsfx.h"
#include "TF_s_xshz.h"
#include "TF_s_xsrb.h"
#include "TF_s_xsyb.h"
#include "TF_s_xsyfx.h"
#include "TF_s_ygxsfx.h"
#include "TF_s_zxsptj.h"
#include "TF_spxsfx.h"
#include "TF_wx_cx.h"
#include "categorytree.h"
#include "changerecorder.h"
#include "changes.h"
#include "customers.h"
#include "employees.h"
#include "formkit.h"
#include "listfollower.h"
#include "login.h"
#include "modals.h"
#include "moneyfixture.h"
#include "numberedit.h"
#include "partpicker.h"
#include "querychart.h"
#include "settlement.h"
#include "settlementmethods.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "suppliers.h"
#include "warehouses.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <type_traits>

namespace {

// Main is the warehouse the fixture stocks with 10 of P1 and the warehouse saleByAnotherCopy sells
// from; P1 is the one part posted in every test.
const QString Main = QStringLiteral("总库");
const QString P1 = QStringLiteral("00001");

// A screen of stock, balances or documents and the row and field of its
// list that hold a figure.
struct ListenCase {
    // Shown as the tab title and printed by PrintTo; test names use the case index instead.
    const char* screen;
    // Builds a new form and runs its query; the widget has no parent, so the caller owns it,
    // either through the tab widget or through a unique_ptr.
    std::function<QWidget*(TDM&, Messages&)> open; // opened on its query
    std::function<SqlList*(QWidget*)> list;
    // The list is located on keyField equal to key, and field is the figure compared between the
    // open screen and a fresh one.
    const char* keyField;
    QString key;
    const char* field;
};

// Each call constructs a fresh Frame, with the bound extra arguments copied into the lambda, sets
// the range to March 2024 and runs query(). Every opened copy therefore covers the same period as
// the open form it is compared with.
template <class Frame, class... Args> std::function<QWidget*(TDM&, Messages&)> frame(Args... args) {
    return [=](TDM& dm, Messages& m) -> QWidget* {
        auto* form = new Frame(dm, m, args...);
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
        form->query();
        return form;
    };
}

// Turns a pointer to a SqlList* member of Form into an accessor on a plain QWidget; the
// static_cast holds only for a widget built by the same case's opener.
template <class Form> std::function<SqlList*(QWidget*)> member(SqlList* Form::*list) {
    return [list](QWidget* w) { return static_cast<Form*>(w)->*list; };
}

// Built once on first call, so the vector given to ValuesIn and the references GetParam returns
// stay alive for the whole run. Each case names the row compared: P1's quantity, Main's totals,
// supplier 00001's or customer 00002's balance, or the partner's money field.
const std::vector<ListenCase>& cases() {
    static const std::vector<ListenCase> all{
        {"库存综合查询", frame<TF_KC_Stock>(nullptr), member(&TF_KC_Stock::StockList), "P_ID", P1, "zsl"},
        {"库存分布情况", frame<TF_kc_kcfbqk>(), member(&TF_kc_kcfbqk::Totals), "w_name", Main, "zsl"},
        {"付款账务", frame<TF_FK>(), member(&TF_FK::Totals), "Provide_id", QStringLiteral("00001"), "qk"},
        {"收款账务", frame<TF_SK>(nullptr), member(&TF_SK::Totals), "C_id", QStringLiteral("00002"), "qk"},
        {"客户信息",
         [](TDM& dm, Messages& m) -> QWidget* {
             // These two screens take no date range: the customer screen fills its list through
             // search(), and the supplier screen below is used just as constructed.
             auto* form = new TF_Set_Customer(dm, m, nullptr);
             form->search();
             return form;
         },
         member(&TF_Set_Customer::CustomerList), "C_ID", QStringLiteral("00002"), "C_Money"},
        {"供货商设置", [](TDM& dm, Messages& m) -> QWidget* { return new TF_Set_Provide(dm, m); },
         member(&TF_Set_Provide::ProvideList), "Provide_id", QStringLiteral("00001"), "Provide_Money"},
    };
    return all;
}

// Lets gtest print a case by its screen name in failure output.
void PrintTo(const ListenCase& c, std::ostream* os) {
    *os << c.screen;
}

// The shop of MoneyTest, its parts of a vehicle class (the stock lists show
// only those), with stock to sell in both warehouses.
class ListeningTest : public MoneyTest {
protected:
    // Adds the class A01 and gives every part that class, then reloads the operator's warehouses
    // before holding stock. The stock is 10 of P1 in Main and 4 in 分库, at 8 each, which is why the
    // distribution test starts from a total of 14 and, after one sale, reaches 13 worth 104.
    ListeningTest() {
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
        exec("update PartBasic set P_Specifications='A01'");
        dm().LoadUserWarehouses();
        holdStock(P1, Main, 10, "8");
        holdStock(P1, QStringLiteral("分库"), 4, "8");
    }

    // A payment of `cash` to a supplier or a receipt from a customer, posted
    // through `by` (this program or another copy), allocated over the
    // partner's open documents in their order.
    static void settle(TDM& by, PartnerSettlement::Side side, const QString& partner, const char* cash) {
        using namespace PartnerSettlement;
        // The open documents are read through by's own connection, so a second copy allocates over
        // what it sees; setCash spreads the cash over them in their order. The scripted messages
        // answer yes to any question post asks, and the posting is stamped 17:00 on its date.
        Allocation a(openDocuments(by.db(), side, partner));
        a.setCash(C(cash));
        PaymentInput in;
        in.side = side;
        in.partnerId = partner;
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.date = QDate(2024, 3, 9);
        ScriptedMessages yes;
        yes.answer(true);
        EXPECT_EQ(PartnerSettlement::post(by, in, a, yes, QDateTime(in.date, QTime(17, 0, 0))).status,
                  PostResult::Status::Posted);
    }

    // A receipt of `cash` paid in advance by 鸿运车行.
    void receive(const char* cash) {
        using namespace PartnerSettlement;
        // Works like settle, but for customer 00002 through this program's own dm(), stamped
        // 16:00. With 15 owed, receive("25") leaves the customer 10 in advance, and the entry and
        // payment tests read that back.
        Allocation a(openDocuments(db(), Side::Customer, QStringLiteral("00002")));
        a.setCash(C(cash));
        PaymentInput in;
        in.side = Side::Customer;
        in.partnerId = QStringLiteral("00002");
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.date = QDate(2024, 3, 9);
        ScriptedMessages yes;
        yes.answer(true);
        EXPECT_EQ(PartnerSettlement::post(dm(), in, a, yes, QDateTime(in.date, QTime(16, 0, 0))).status,
                  PostResult::Status::Posted);
    }

    // A paid sale of 1 at 20 to 鸿运车行 committed by another copy of the
    // program on the same set, through its own connection.
    void saleByAnotherCopy(TDM& other) {
        // Every step goes through other: the number comes from its connection for the sale date,
        // the lines key is its own, and the line is staged under its operator. Sales::load then
        // builds the document from that staged line, and 12 is marked received before posting.
        Sales::SalesHeader h;
        const Sales::Kind kind = Sales::Kind::Sale;
        h.number = *Sales::nextNumber(other.db(), kind, QDate(2024, 3, 10), other.context());
        h.linesKey = other.newLinesKey();
        h.date = QDate(2024, 3, 10);
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = Main;
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.dueDate = h.date.addMonths(1);
        ScratchLines::add(other.db(), h.linesKey, other.context().OperatorName, P1, 1, C("20"), {});
        Sales::SalesDocument doc = Sales::load(other.db(), kind, h);
        doc.header.received = C("12");
        ScriptedMessages messages;
        messages.answer(true);
        EXPECT_EQ(Sales::post(other, doc, messages, QTime(12, 0, 0)).status,
                  Sales::PostResult::Status::Posted);
    }
};

// Runs the same body once for each ListenCase from cases().
class ScreenListeningTest : public ListeningTest, public ::testing::WithParamInterface<ListenCase> {};

// An open screen shows what every kind of posting committed elsewhere
// changed, as a screen opened afresh shows it, at the row the operator was
// on: a purchase, a sale, a receipt and a reversal from another tab, and a
// sale committed by another copy of the program. Out of sight it keeps what
// it showed until it is shown again.
TEST_P(ScreenListeningTest, ShowsWhatTheBooksHoldAtItsCurrentRow) {
    const ListenCase& c = GetParam();
    const QString keyField = QString::fromLatin1(c.keyField);
    const QString field = QString::fromLatin1(c.field);
    // Both partners owe or are owed something: every screen lists them.
    postPurchase(Purchase::Kind::Purchase, {{P1, 1}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    // Collects any message a screen raises; the loop at the end reports each logged message as a
    // failure.
    ScriptedMessages messages;
    // The form is the first tab beside a blank page, so switching tabs hides and shows it; the tab
    // widget takes ownership of both pages.
    QTabWidget tabs;
    QWidget* form = c.open(dm(), messages);
    tabs.addTab(form, QString::fromUtf8(c.screen));
    tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    tabs.show();
    SqlList* list = c.list(form);
    // Places the operator on this row; every later call to shown() expects the list to be still on
    // the same key.
    ASSERT_TRUE(list->locate(keyField, c.key));
    // What a screen opened now shows.
    const auto fresh = [&] {
        // Each call opens, queries and locates a new copy of the screen, and reads its figure
        // before the unique_ptr deletes it.
        std::unique_ptr<QWidget> other(c.open(dm(), messages));
        SqlList* l = c.list(other.get());
        EXPECT_TRUE(l->locate(keyField, c.key));
        return l->currentValue(field);
    };
    const auto shown = [&] {
        EXPECT_EQ(list->currentValue(keyField).toString(), c.key) << "the current row stays";
        return list->currentValue(field);
    };

    // A second TDM on the same set of books, kept until the end so the last step can post through
    // it.
    std::unique_ptr<TDM> other = set.anotherCopy();
    // Reads through this copy's db(); the first check() sets the starting point, so later checks
    // answer only for commits made after it.
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Holds the number the sale step returns, so the reversal step reverses that same document;
    // this only works because the steps run in order.
    QString sale;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // Each step's effect is compared before the next step runs, so a failure names the posting
    // that the screen did not follow.
    const std::vector<Step> steps{
        {"a purchase",
         [&] {
             postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20");
         }},
        {"a sale",
         [&] {
             sale = postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
         }},
        {"a receipt", [&] { receive("7"); }},
        {"a reversal", [&] { EXPECT_EQ(Sales::reverse(dm(), sale).status, Reversal::Status::Reversed); }},
        {"a sale of another copy",
         [&] {
             saleByAnotherCopy(*other);
             EXPECT_TRUE(watch.check());
         }},
    };
    // processEvents lets the screen react to change notices before shown() reads it; isVisible
    // confirms the comparison was made with the screen in sight.
    for (const Step& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        const QVariant now = fresh();
        EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(now)) << step.what;
        EXPECT_TRUE(list->isVisible());
    }

    // Out of sight: nothing runs until the screen is shown again.
    tabs.setCurrentIndex(1);
    // Tab 1 is the blank page, so the form is now hidden; hidden keeps the figure it showed before
    // the postings.
    const QVariant hidden = shown();
    postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    QCoreApplication::processEvents();
    const QVariant now = fresh();
    // The figure must move, or else the check that a hidden list waits would prove nothing.
    ASSERT_NE(Currency::fromVariant(now), Currency::fromVariant(hidden)) << "the postings move the figure";
    EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(hidden)) << "a hidden list waits";
    // Back in sight, the list must catch up on the postings it missed while hidden.
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(now)) << "shown, it runs again";
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

// Test names are the case index, since gtest accepts only letters, digits and underscores in
// parameter names and the screen titles are Chinese.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenListeningTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ListenCase>& info) {
                             return std::to_string(info.index);
                         });

// The entry forms show the partner's balance as it stands after a payment
// or receipt elsewhere, and offer a warehouse, employee or settlement method
// added elsewhere, the chosen entries staying chosen and the typed values
// and lines untouched.
TEST_F(ListeningTest, DocumentFormsFollowBalancesAndLists) {
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20"); // owes 华通汽配 30
    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");             // 鸿运车行 owes 15
    ScriptedMessages messages;
    // Selecting the partner fills AdvEdit4 with the balance. Buying 5 at 10 and paying 20 leaves
    // 50 - 20 = 30 owed; selling 2 at 10 and receiving 5 leaves 20 - 5 = 15.
    TF_P_Purchase purchase(dm(), messages);
    purchase.SelectGhs(QStringLiteral("00001"));
    TF_S_XS sale(dm(), messages);
    sale.SelectKH(QStringLiteral("00002"));
    EXPECT_EQ(purchase.AdvEdit4->value(), C("30"));
    EXPECT_EQ(sale.AdvEdit4->value(), C("15"));
    // The chosen warehouse, the typed 12.50 and the line count are recorded so the checks at the
    // end can show the refills left them alone.
    purchase.AdvComboBox1->setCurrentIndex(purchase.AdvComboBox1->findText(Main));
    sale.AdvComboBox1->setCurrentIndex(sale.AdvComboBox1->findText(Main));
    purchase.AdvEdit9->setText(QStringLiteral("12.50"));
    const int purchaseLines = purchase.lineCount();

    // A payment to the supplier and a receipt beyond the customer's debt.
    {
        using namespace PartnerSettlement;
        // Pays 10 of the 30 owed through this program, so the purchase form must drop to 20 while
        // its caption still shows what we owe.
        Allocation a(openDocuments(db(), Side::Supplier, QStringLiteral("00001")));
        a.setCash(C("10"));
        PaymentInput in;
        in.side = Side::Supplier;
        in.partnerId = QStringLiteral("00001");
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.date = QDate(2024, 3, 9);
        ScriptedMessages yes;
        yes.answer(true);
        ASSERT_EQ(PartnerSettlement::post(dm(), in, a, yes, QDateTime(in.date, QTime(16, 0, 0))).status,
                  PostResult::Status::Posted);
    }
    // Receiving 25 against a debt of 15 flips the customer to 10 paid in advance, which changes
    // the sale form's caption as well as its figure.
    receive("25");
    QCoreApplication::processEvents();
    EXPECT_EQ(purchase.Label4->text(), QStringLiteral("我方欠款："));
    EXPECT_EQ(purchase.AdvEdit4->value(), C("20"));
    EXPECT_EQ(sale.Label8->text(), QStringLiteral("客户预付："));
    EXPECT_EQ(sale.AdvEdit4->value(), C("10"));

    // A warehouse (as the warehouse screen adds it), an employee and a
    // settlement method added elsewhere.
    ASSERT_EQ(Warehouses::add(db(), QStringLiteral("三号库")), std::nullopt);
    dm().LoadUserWarehouses();
    ChangeHub::announce(db(), Change::LookupLists | Change::Operators);
    Employees::EmployeeRecord e;
    e.Personnel_id = QStringLiteral("0009");
    e.Personnel_Name = QStringLiteral("李四");
    ASSERT_EQ(Employees::add(db(), e), std::nullopt);
    SettlementMethods::SettlementRecord s;
    s.Settlement = QStringLiteral("微信");
    ASSERT_EQ(SettlementMethods::add(db(), s), std::nullopt);
    QCoreApplication::processEvents();
    // After the refill each warehouse box must offer the new entry and still show Main, the
    // warehouse chosen before.
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox1), static_cast<QComboBox*>(sale.AdvComboBox1)}) {
        EXPECT_GE(box->findText(QStringLiteral("三号库")), 0);
        EXPECT_EQ(box->currentText(), Main);
    }
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox2), static_cast<QComboBox*>(sale.AdvComboBox2)})
        EXPECT_GE(box->findText(QStringLiteral("李四")), 0);
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox3), static_cast<QComboBox*>(sale.AdvComboBox3)})
        EXPECT_GE(box->findText(QStringLiteral("微信")), 0);
    EXPECT_EQ(purchase.AdvEdit9->text(), QStringLiteral("12.50")) << "typed values stay";
    EXPECT_EQ(purchase.lineCount(), purchaseLines);
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

// Another copy of the program on the set stages part lines in a picker one
// by one, writes a log row and logs in: this copy hears nothing, and no
// open list runs again. Its posting then is heard as exactly the kinds it
// announced there.
TEST_F(ListeningTest, AnotherCopyIsHeardOnlyForWhatItsCommitsChanged) {
    // The other copy works with this copy's hub blocked, so only commits could reach this copy;
    // staging, a log row and a login must produce none.
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Records what ChangeHub emits in this copy; it must stay empty through the whole blocked
    // scope.
    ChangeRecorder heard;
    {
        // While the blocker lives, in-process signals from the other copy are dropped, so the only
        // way this copy could hear of anything is through watch.
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        Pickers::PartRequest request;
        request.mode = Pickers::PartRequest::Mode::Sales;
        request.linesKey = other->newLinesKey();
        request.warehouse = Main;
        PartPicker picker(*other, request);
        // Three lines staged one by one; none of them may show up as a commit.
        for (int i = 0; i < 3; ++i) {
            picker.stage(picker.offer(P1, PartPicker::List::AllParts), C("20"), 1);
            EXPECT_FALSE(watch.check()) << "a staged line";
        }
        other->WriteLog(QStringLiteral("查询库存"));
        EXPECT_FALSE(watch.check()) << "a log row";
        const std::vector<Login::Candidate> who = Login::candidates(other->db());
        ASSERT_FALSE(who.empty());
        ASSERT_TRUE(Login::login(*other, who.front(), QString(), {}));
        EXPECT_FALSE(watch.check()) << "a login";
        // Three staged lines confirm the picker really worked, so the silence is not simply
        // because nothing happened.
        ASSERT_EQ(picker.stagedCount(), 3);
    }
    EXPECT_TRUE(heard.events.empty());

    // Created without a blocker, so it records the change kinds the sale emits in-process in the
    // other copy; those kinds must be non-zero.
    ChangeRecorder announced; // what the posting announces in its own copy
    saleByAnotherCopy(*other);
    ASSERT_TRUE(announced.all);
    // Clearing removes the sale's in-process signals, leaving only what arrives through check():
    // exactly one event, carrying the kinds the sale announced.
    heard.clear();
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(heard.events, std::vector<QString>{QStringLiteral("change %1").arg(int(announced.all))});
}

// An open document form whose warehouse, handler, settlement method or
// partner the other copy renamed shows the new names, still chosen; one the
// other copy deleted is offered no more and nothing is chosen in its place.
TEST_F(ListeningTest, DocumentFormsFollowTheOtherCopysRenamesAndDeletions) {
    // Gives every user every warehouse, so the new 三号库 becomes one of the operator's warehouses.
    exec("insert into U_Ware(U_Name,w_name) select U_Name,W_Name from Users,WareBasic");
    Warehouses::Warehouse third;
    ASSERT_EQ(Warehouses::add(db(), QStringLiteral("三号库"), &third), std::nullopt);
    Employees::EmployeeRecord e;
    e.Personnel_id = QStringLiteral("00009");
    e.Personnel_Name = QStringLiteral("李四");
    ASSERT_EQ(Employees::add(db(), e), std::nullopt);
    SettlementMethods::SettlementRecord wechat;
    wechat.Settlement = QStringLiteral("微信");
    ASSERT_EQ(SettlementMethods::add(db(), wechat), std::nullopt);
    // Gives every customer the same type.
    exec("update CustomerBasic set C_Type='00000001'");
    dm().LoadUserWarehouses();
    // The main window reads the operator's warehouses again first.
    QObject mainWindow;
    // Registered before any form is built, and it lives until the end of the test.
    ChangeHub::follow(&mainWindow, Change::Operators, [this] { dm().LoadUserWarehouses(); });

    ScriptedMessages messages;
    TF_P_Purchase purchase(dm(), messages);
    purchase.SelectGhs(QStringLiteral("00001"));
    TF_S_XS sale(dm(), messages);
    sale.SelectKH(QStringLiteral("00002"));
    // The receipt form for customer 00002 joins the purchase and sale forms; each box below is set
    // to an entry that a later step renames, stops or deletes.
    TF_FK_FKD receipt(dm(), messages, PartnerSettlement::Side::Customer);
    receipt.loadPartner(QStringLiteral("00002"));
    // A failed ASSERT_EQ inside the lambda returns only from the lambda, so the failure is
    // recorded but the test goes on.
    const auto choose = [](QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        ASSERT_EQ(box->currentText(), text);
    };
    choose(purchase.AdvComboBox1, Main);
    choose(purchase.AdvComboBox2, QStringLiteral("张三"));
    choose(purchase.AdvComboBox3, QStringLiteral("现金"));
    choose(sale.AdvComboBox1, QStringLiteral("三号库"));
    choose(sale.AdvComboBox2, QStringLiteral("李四"));
    choose(sale.AdvComboBox3, QStringLiteral("微信"));
    choose(receipt.AdvComboBox2, QStringLiteral("张三"));
    choose(receipt.AdvComboBox3, QStringLiteral("现金"));

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Runs act with this copy's hub blocked, so the forms can learn of the changes only through
    // the commits watch sees. processEvents then lets them refill before the checks. ASSERTs
    // inside act only leave act.
    const auto elsewhere = [&](const std::function<void()>& act) {
        {
            const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
            act();
        }
        EXPECT_TRUE(watch.check());
        QCoreApplication::processEvents();
    };
    elsewhere([&] {
        // Renames Main, given by code and current name, to 一号总库. Through the other copy's
        // connection it also renames handler 00001, the settlement method 现金, supplier 00001 and
        // customer 00002.
        ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080000"), Main}, QStringLiteral("一号总库")),
                  std::nullopt);
        Employees::EmployeeRecord handler = *Employees::load(other->db(), QStringLiteral("00001"));
        handler.Personnel_Name = QStringLiteral("张叁");
        ASSERT_EQ(Employees::modify(other->db(), handler), std::nullopt);
        SettlementMethods::SettlementRecord cash =
            *SettlementMethods::load(other->db(), QStringLiteral("现金"));
        cash.Settlement = QStringLiteral("现款");
        ASSERT_EQ(SettlementMethods::modify(other->db(), QStringLiteral("现金"), cash), std::nullopt);
        Suppliers::SupplierRecord supplier = *Suppliers::load(other->db(), QStringLiteral("00001"));
        supplier.Provide_Name = QStringLiteral("华通汽配城");
        ASSERT_EQ(Suppliers::modify(other->db(), supplier), std::nullopt);
        Customers::CustomerRecord customer = *Customers::load(other->db(), QStringLiteral("00002"));
        customer.C_Name = QStringLiteral("鸿运车行二店");
        ASSERT_EQ(Customers::modify(other->db(), customer), std::nullopt);
    });
    // Lists a box's texts so the checks can see names that were removed or duplicated.
    const auto entries = [](const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // The renamed warehouse must stay chosen, the old name must be gone and the new one present
    // exactly once, so a refill that appended rather than replaced would fail.
    EXPECT_EQ(purchase.AdvComboBox1->currentText(), QStringLiteral("一号总库"));
    EXPECT_FALSE(entries(purchase.AdvComboBox1).contains(Main));
    EXPECT_EQ(entries(purchase.AdvComboBox1).count(QStringLiteral("一号总库")), 1);
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox2), static_cast<QComboBox*>(receipt.AdvComboBox2)}) {
        EXPECT_EQ(box->currentText(), QStringLiteral("张叁"));
        EXPECT_FALSE(entries(box).contains(QStringLiteral("张三")));
    }
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox3), static_cast<QComboBox*>(receipt.AdvComboBox3)}) {
        EXPECT_EQ(box->currentText(), QStringLiteral("现款"));
        EXPECT_FALSE(entries(box).contains(QStringLiteral("现金")));
    }
    // The partner names shown in AdvEdit1 follow the renames too.
    EXPECT_EQ(purchase.AdvEdit1->text(), QStringLiteral("华通汽配城"));
    EXPECT_EQ(sale.AdvEdit1->text(), QStringLiteral("鸿运车行二店"));
    EXPECT_EQ(receipt.AdvEdit1->text(), QStringLiteral("鸿运车行二店"));
    EXPECT_EQ(sale.AdvComboBox1->currentText(), QStringLiteral("三号库")) << "untouched choices stay";

    // A handler stopped elsewhere is offered no more, yet where he is chosen
    // he stays chosen: the posting judges him, a refill does not drop him.
    elsewhere([&] {
        // Stops handler 00001 by setting Personnel_Stop and saving through the other copy.
        Employees::EmployeeRecord stopped = *Employees::load(other->db(), QStringLiteral("00001"));
        stopped.Personnel_Stop = true;
        ASSERT_EQ(Employees::modify(other->db(), stopped), std::nullopt);
    });
    // Where the stopped handler is chosen he stays chosen; the sale form, which chose another
    // employee, no longer offers him.
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox2), static_cast<QComboBox*>(receipt.AdvComboBox2)})
        EXPECT_EQ(box->currentText(), QStringLiteral("张叁"));
    EXPECT_FALSE(entries(sale.AdvComboBox2).contains(QStringLiteral("张叁")));

    elsewhere([&] {
        // Deletes the three entries the sale form has chosen: the warehouse by the record add
        // filled in, employee 00009 by its row, and the settlement method by name.
        ASSERT_EQ(Warehouses::remove(*other, third), std::nullopt);
        ASSERT_EQ(
            Employees::remove(other->db(),
                              chosenRow(other->db(), QStringLiteral("PersonnelBasic"),
                                        firstRowOf(other->db(), QStringLiteral("PersonnelBasic"),
                                                   QStringLiteral("Personnel_id"), QStringLiteral("00009")))),
            std::nullopt);
        ASSERT_EQ(SettlementMethods::remove(other->db(), QStringLiteral("微信")), std::nullopt);
    });
    // Each deleted entry must vanish from the sale form's box and leave no choice at index -1,
    // rather than having a neighbour selected in its place.
    for (const auto& [box, gone] :
         {std::pair<QComboBox*, QString>{sale.AdvComboBox1, QStringLiteral("三号库")},
          {sale.AdvComboBox2, QStringLiteral("李四")},
          {sale.AdvComboBox3, QStringLiteral("微信")}}) {
        EXPECT_FALSE(entries(box).contains(gone)) << gone.toStdString();
        EXPECT_EQ(box->currentIndex(), -1) << gone.toStdString();
    }
    // The purchase form's renamed choices survive this later refill.
    EXPECT_EQ(purchase.AdvComboBox1->currentText(), QStringLiteral("一号总库"));
    EXPECT_EQ(purchase.AdvComboBox2->currentText(), QStringLiteral("张叁"));
    for (const auto& m : messages.log)
        ADD_FAILURE() << m.text.toStdString();
}

// The payment and receipt forms show the partner's sums and balance as they
// stand after a posting in another tab and a payment or receipt of another
// copy of the program, and offer a settlement method added elsewhere; the
// documents listed, the tick and the amount typed stay.
TEST_F(ListeningTest, PaymentFormsFollowThePartnersBalance) {
    using PartnerSettlement::Side;
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20"); // owes 华通汽配 30
    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");             // 鸿运车行 owes 15
    std::unique_ptr<TDM> other = set.anotherCopy();
    // Supplier case: 30 owed, then an unpaid purchase of 1 at 10 makes 40, then the other copy
    // pays 50, leaving us 10 paid in advance. Customer case: 15 owed, then receive("25") leaves 10
    // in advance, then 5 more from the other copy makes 15.
    const struct Case {
        const char* form;
        Side side;
        QString partner;
        const char* owes;
        std::function<void()> elsewhere; // in another tab
        const char* afterCaption;
        const char* after;
        const char* byOtherCopy; // paid or received there
        const char* lastCaption;
        const char* last;
    } cases[] = {
        {"付款单", Side::Supplier, QStringLiteral("00001"), "30",
         [&] {
             postPurchase(Purchase::Kind::Purchase, {{P1, 1}}, "10", "0");
         },
         "我方欠款：", "40", "50", "我方预付：", "10"},
        {"收款单", Side::Customer, QStringLiteral("00002"), "15", [&] { receive("25"); }, "客户预付：", "10",
         "5", "客户预付：", "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ScriptedMessages messages;
        // A fresh watch for each case, set after the earlier postings, so check() answers only for
        // the other copy's settlement.
        OtherCommits watch([this] { return db(); });
        watch.check();
        TF_FK_FKD form(dm(), messages, c.side);
        form.loadPartner(c.partner);
        ASSERT_EQ(form.AdvEdit11->value(), C(c.owes));
        // At least one document must be listed, because the tick check at the end reads the first
        // one.
        const std::size_t listed = form.allocation().documents().size();
        ASSERT_GE(listed, 1u);
        // The tick and the typed amount are the operator's state that every refill must keep.
        form.SelectDj(true);
        form.AdvEdit8->setText(QStringLiteral("12.50"));

        c.elsewhere();
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Label4->text(), QString::fromUtf8(c.afterCaption));
        EXPECT_EQ(form.AdvEdit11->value(), C(c.after));

        // Settled through the other copy's connection, so the form can only hear of it through the
        // commit watch sees.
        settle(*other, c.side, c.partner, c.byOtherCopy);
        EXPECT_TRUE(watch.check());
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Label4->text(), QString::fromUtf8(c.lastCaption));
        EXPECT_EQ(form.AdvEdit11->value(), C(c.last));
        // Beyond the balance, the due, paid and discount sums shown must equal what loadPartner
        // reads from the books now.
        const PartnerSettlement::PartnerSummary stored =
            PartnerSettlement::loadPartner(db(), c.side, c.partner);
        EXPECT_EQ(form.AdvEdit4->value(), stored.due);
        EXPECT_EQ(form.AdvEdit5->value(), stored.paid);
        EXPECT_EQ(form.AdvEdit7->value(), stored.discount);

        // The name carries the form's title, so each case adds a different method.
        SettlementMethods::SettlementRecord method;
        method.Settlement = QStringLiteral("转账") + QString::fromUtf8(c.form);
        ASSERT_EQ(SettlementMethods::add(db(), method), std::nullopt);
        QCoreApplication::processEvents();
        EXPECT_GE(form.AdvComboBox3->findText(method.Settlement), 0);

        EXPECT_EQ(form.AdvEdit8->text(), QStringLiteral("12.50")) << "the amount typed stays";
        EXPECT_EQ(form.allocation().documents().size(), listed) << "the documents listed stay";
        EXPECT_TRUE(form.allocation().documents().front().ticked) << "the tick stays";
        for (const auto& e : messages.log)
            ADD_FAILURE() << e.text.toStdString();
    }
}

// A chart of an analysis shows what the books hold: in sight it redraws at
// once after a posting, behind the table or in a tab out of sight it
// redraws when it is shown.
struct ChartCase {
    const char* screen;
    std::function<QWidget*(TDM&, Messages&)> open; // queried, the chart shown
    std::function<QueryChart*(QWidget*)> chart;
    // Switching to the table hides the chart while the form stays in its tab.
    std::function<QRadioButton*(QWidget*)> tableButton;
    std::function<QRadioButton*(QWidget*)> chartButton;
    bool purchases; // what moves its figures
};

// Like frame, but also clicks the chart button after the query, so the chart is in view from the
// start. The if constexpr uses the constructor taking const CategoryTrees* when Frame has one,
// passing a null, and the two-argument constructor otherwise.
template <class Frame>
std::function<QWidget*(TDM&, Messages&)> chartFrame(QRadioButton* Frame::*chartButton) {
    return [=](TDM& dm, Messages& m) -> QWidget* {
        Frame* form = nullptr;
        if constexpr (std::is_constructible_v<Frame, TDM&, Messages&, const CategoryTrees*>)
            form = new Frame(dm, m, nullptr);
        else
            form = new Frame(dm, m);
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
        form->query();
        (form->*chartButton)->click();
        return form;
    };
}

// Turns a pointer to a radio-button member into an accessor on a plain QWidget, as member does for
// lists.
template <class Frame> std::function<QRadioButton*(QWidget*)> button(QRadioButton* Frame::*b) {
    return [b](QWidget* w) { return static_cast<Frame*>(w)->*b; };
}

// Built once, so ValuesIn and GetParam keep valid references; purchases is true only for the
// purchase report.
const std::vector<ChartCase>& chartCases() {
    static const std::vector<ChartCase> all{
        {"采购汇总报表", chartFrame(&TF_P_cghz::RadioButton2),
         [](QWidget* w) { return static_cast<TF_P_cghz*>(w)->tab(TF_P_cghz::PartsView).chart; },
         button(&TF_P_cghz::RadioButton1), button(&TF_P_cghz::RadioButton2), true},
        {"销售汇总报表", chartFrame(&TF_s_xshz::ChartButton),
         [](QWidget* w) { return static_cast<TF_s_xshz*>(w)->tabs[0].chart; }, button(&TF_s_xshz::GridButton),
         button(&TF_s_xshz::ChartButton), false},
        {"客户消费能力排行", chartFrame(&TF_s_khxfnl::ChartButton),
         [](QWidget* w) { return static_cast<TF_s_khxfnl*>(w)->CustomerChart; },
         button(&TF_s_khxfnl::GridButton), button(&TF_s_khxfnl::ChartButton), false},
        {"销售日报", chartFrame(&TF_s_xsrb::RadioButton2),
         [](QWidget* w) { return static_cast<TF_s_xsrb*>(w)->Chart1; }, button(&TF_s_xsrb::RadioButton1),
         button(&TF_s_xsrb::RadioButton2), false},
    };
    return all;
}

void PrintTo(const ChartCase& c, std::ostream* os) {
    *os << c.screen;
}

class ChartListeningTest : public ListeningTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartListeningTest, ShowsWhatTheBooksHoldWhenItIsSeen) {
    const ChartCase& c = GetParam();
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    ScriptedMessages messages;
    QTabWidget tabs;
    QWidget* form = c.open(dm(), messages);
    tabs.addTab(form, QString::fromUtf8(c.screen));
    tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    tabs.show();
    // Lets the tab layout show the chart before isVisible and valueCount are checked; a chart with
    // no values would make the comparisons trivial.
    QCoreApplication::processEvents();
    QueryChart* chart = c.chart(form);
    ASSERT_TRUE(chart->isVisible());
    ASSERT_GT(chart->valueCount(), 0);
    // What a screen opened now draws.
    const auto fresh = [&] {
        std::unique_ptr<QWidget> other(c.open(dm(), messages));
        return c.chart(other.get())->values();
    };
    // Moves what the case charts: a purchase of 2 for the purchase report, otherwise a sale of 1,
    // both at 10 and unpaid.
    const auto post = [&] {
        if (c.purchases)
            postPurchase(Purchase::Kind::Purchase, {{P1, 2}}, "10", "0");
        else
            postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
        QCoreApplication::processEvents();
    };

    // In sight.
    QList<double> before = chart->values();
    post();
    // The figures must move, or else a chart that never redrew would pass.
    ASSERT_NE(fresh(), before) << "the posting moves the figures";
    EXPECT_EQ(chart->values(), fresh()) << "a chart in sight redraws";

    // Behind the table.
    c.tableButton(form)->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(chart->isVisible());
    post();
    c.chartButton(form)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->values(), fresh()) << "shown again, it redraws";

    // In a tab out of sight.
    tabs.setCurrentIndex(1);
    QCoreApplication::processEvents();
    before = chart->values();
    post();
    EXPECT_EQ(chart->values(), before) << "a chart out of sight waits";
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->values(), fresh()) << "shown, it redraws";
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartListeningTest, ::testing::ValuesIn(chartCases()),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             return std::to_string(info.index);
                         });

// Every query and analysis screen of stock, balances or documents, opened
// on March 2024 and run.
struct FrameCase {
    const char* screen;
    std::function<TF_QueryFrame*(TDM&, Messages&)> open;
};

// Same as frame, but returns the TF_QueryFrame the frame tests need.
template <class Frame, class... Args> std::function<TF_QueryFrame*(TDM&, Messages&)> opened(Args... args) {
    return [=](TDM& dm, Messages& m) -> TF_QueryFrame* {
        auto* form = new Frame(dm, m, args...);
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
        form->query();
        return form;
    };
}

// The same on another of its views, run there.
template <class Frame, class... Args>
std::function<TF_QueryFrame*(TDM&, Messages&)> openedOn(int view, Args... args) {
    // Runs the March query first, then switches view and queries again, so the active list belongs
    // to the chosen view.
    return [=](TDM& dm, Messages& m) -> TF_QueryFrame* {
        TF_QueryFrame* form = opened<Frame>(args...)(dm, m);
        form->setActiveView(view);
        form->query();
        return form;
    };
}

const std::vector<FrameCase>& frameCases() {
    // Passing this typed null makes Args deduce const CategoryTrees* rather than std::nullptr_t;
    // the lambdas copy it along with march when they are built.
    static const CategoryTrees* none = nullptr;
    static const QDate march(2024, 3, 15);
    static const std::vector<FrameCase> all{
        {"进退货查询", opened<TF_P_RKTH>(none)},
        {"付款账务", opened<TF_FK>()},
        {"采购汇总报表", opened<TF_P_cghz>(none)},
        {"供货商商品销售查询", opened<TF_p_ghsspxs>()},
        {"供货商事件跟踪", opened<TF_p_ghssjgz>()},
        {"商品进价分析", opened<TF_p_jjfx>(none)},
        {"商品进货月分析", opened<TF_p_jhyfx>(none, nullptr, march)},
        {"销售查询", opened<TF_S_XS_TH>(none)},
        {"收款账务", opened<TF_SK>(none)},
        {"销售排行", opened<TF_S_XSPH>(none)},
        {"销售汇总报表", opened<TF_s_xshz>(none)},
        {"客户销售跟踪分析", opened<TF_s_khxsfx>()},
        {"客户消费能力排行", opened<TF_s_khxfnl>(none)},
        {"滞销商品查询", opened<TF_s_zxsptj>()},
        {"员工销售能力分析", opened<TF_s_ygxsfx>(none)},
        {"客户事件跟踪", opened<TF_s_khsjgz>()},
        {"商品销售分析", opened<TF_spxsfx>()},
        {"销售日报", opened<TF_s_xsrb>()},
        {"销售月报", opened<TF_s_xsyb>()},
        {"商品销售月分析", opened<TF_s_xsyfx>(none, march)},
        {"库存综合查询", opened<TF_KC_Stock>(none)},
        {"库存综合查询 库存分布情况", openedOn<TF_KC_Stock>(TF_KC_Stock::DistributionView, none)},
        {"库存综合查询 进销存变动情况", openedOn<TF_KC_Stock>(TF_KC_Stock::PeriodView, none)},
        {"库存分布情况", opened<TF_kc_kcfbqk>()},
        {"库存分布明细", openedOn<TF_kc_kcfbqk>(TF_kc_kcfbqk::DistributionView)},
        {"进销存变动情况", opened<TF_kc_jxcbdqk>()},
        {"调拔查询", opened<TF_KC_ChangeCX>()},
        {"报损报溢查询", opened<TF_BsByCX>()},
        {"库存报警", opened<TF_KC_BJ>()},
        {"维修查询", opened<TF_wx_cx>()},
        {"配件返厂维修", opened<TF_fcwx_jl>()},
    };
    return all;
}

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.screen;
}

// Every row of a list, field by field, as it shows them.
QList<QVariantList> rowsOf(SqlList* list) {
    QList<QVariantList> rows;
    // fetchAll comes before counting, so the comparison covers every row the model holds after it
    // and not only those loaded so far.
    list->model()->fetchAll();
    for (int r = 0; r < list->rowCount(); ++r) {
        QVariantList row;
        for (const QString& field : list->model()->fields())
            row << list->model()->value(r, field);
        rows << row;
    }
    return rows;
}

class FrameListeningTest : public ListeningTest, public ::testing::WithParamInterface<FrameCase> {};

// The list of an open query or analysis screen shows what a screen opened
// afresh shows after every kind of posting committed elsewhere (a purchase,
// a sale, a receipt, a reversal, a transfer, a loss, a repair order, a sale
// of another copy of the program), at the row the operator was on. Out of
// sight it does not run until it is shown again.
TEST_P(FrameListeningTest, ShowsWhatTheBooksHoldAtItsCurrentRow) {
    const FrameCase& c = GetParam();
    postPurchase(Purchase::Kind::Purchase, {{P1, 1}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    ScriptedMessages messages;
    QTabWidget tabs;
    TF_QueryFrame* form = c.open(dm(), messages);
    tabs.addTab(form, QString::fromUtf8(c.screen));
    tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    tabs.show();
    QCoreApplication::processEvents();
    // The list shown in the active view is the one compared, and it must have a ListFollower
    // attached.
    SqlList* list = form->activeList();
    ASSERT_NE(list, nullptr);
    ListFollower* follower = form->follower(list);
    ASSERT_NE(follower, nullptr) << "the list follows the books";
    // The first field's name serves as the row key for locating and for the stays-current check.
    const QString key = list->model()->fields().value(0);
    const auto fresh = [&] {
        std::unique_ptr<TF_QueryFrame> other(c.open(dm(), messages));
        return rowsOf(other->activeList());
    };
    // The operator stands on the last row.
    const auto standLast = [&] {
        // Locates the row by the last row's first value; with no rows, the current value is
        // returned as an invalid QVariant.
        const QList<QVariantList> rows = rowsOf(list);
        if (!rows.isEmpty()) list->locate(key, rows.last().value(0));
        return list->rowCount() > 0 ? list->currentValue(key) : QVariant();
    };

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    QString sale;
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a purchase",
         [&] {
             postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "10", "20");
         }},
        {"a sale",
         [&] {
             sale = postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
         }},
        {"a receipt", [&] { receive("7"); }},
        {"a reversal", [&] { EXPECT_EQ(Sales::reverse(dm(), sale).status, Reversal::Status::Reversed); }},
        {"a transfer",
         [&] {
             postStock(StockDocument::Kind::Transfer, Main, {{P1, 1}}, "8");
         }},
        {"a loss",
         [&] {
             postStock(StockDocument::Kind::Loss, Main, {{P1, 1}}, "8");
         }},
        {"a repair order",
         [&] {
             postRepair({{P1, 1}}, "30", 0, "0", "10");
         }},
        {"a sale of another copy",
         [&] {
             saleByAnotherCopy(*other);
             EXPECT_TRUE(watch.check());
         }},
    };
    // Before each step the operator stands on the last row. After it, all rows must equal a fresh
    // screen's, and the row must stay current only if its key is still listed, since a posting can
    // drop rows.
    for (const auto& [what, act] : steps) {
        SCOPED_TRACE(what);
        const QVariant current = standLast();
        act();
        QCoreApplication::processEvents();
        const QList<QVariantList> now = rowsOf(list);
        EXPECT_EQ(now, fresh());
        bool stillListed = false;
        for (const QVariantList& row : now)
            stillListed = stillListed || row.value(0) == current;
        if (current.isValid() && stillListed)
            EXPECT_EQ(list->currentValue(key), current) << "the current row stays";
        // A follower in sight refreshes at once, so nothing is left pending.
        EXPECT_FALSE(follower->isStale());
    }

    // Out of sight: nothing runs until the screen is shown again.
    tabs.setCurrentIndex(1);
    QCoreApplication::processEvents();
    const QList<QVariantList> hidden = rowsOf(list);
    postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    QCoreApplication::processEvents();
    // While hidden, the follower only marks itself stale and leaves the rows as they were.
    EXPECT_TRUE(follower->isStale());
    EXPECT_EQ(rowsOf(list), hidden) << "a hidden list waits";
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Showing the tab runs the pending refresh and clears the stale mark.
    EXPECT_FALSE(follower->isStale());
    EXPECT_EQ(rowsOf(list), fresh()) << "shown, it runs again";
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameListeningTest, ::testing::ValuesIn(frameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::to_string(info.index);
                         });

// The trend and month charts of an analysis row, open over it, follow the
// books: a posting committed while the window is open (by another copy of
// the program, as the window is modal) is drawn at once.
TEST_F(ListeningTest, AnOpenTrendWindowDrawsWhatIsPostedMeanwhile) {
    postPurchase(Purchase::Kind::Purchase, {{P1, 1}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    const QDate march(2024, 3, 15);
    // Sets the range to March 2024 and runs the query, as the opened helper does.
    const auto inMarch = [](TF_QueryFrame* form) {
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
        form->query();
    };
    struct Case {
        const char* screen;
        std::function<TF_QueryFrame*(TDM&, Messages&)> open; // run, on the part's row
        std::function<void(TF_QueryFrame*)> show;
        std::function<void()> post;
        // The points before and after the posting.
        std::function<void(const QList<double>&, const QList<double>&)> expect;
    };
    const Case cases[] = {
        {"商品进价分析",
         [&](TDM& dm, Messages& m) -> TF_QueryFrame* {
             auto* form = new TF_p_jjfx(dm, m, nullptr);
             inMarch(form);
             EXPECT_TRUE(form->Lines->locate(QStringLiteral("P_ID"), P1));
             return form;
         },
         [](TF_QueryFrame* f) { static_cast<TF_p_jjfx*>(f)->showTrend(); },
         [&] {
             postPurchase(Purchase::Kind::Purchase, {{P1, 1}}, "12.5", "0");
         },
         [](const QList<double>& before, const QList<double>& after) {
             // One more purchase adds one point to the price trend, at its price of 12.5.
             ASSERT_EQ(after.size(), before.size() + 1);
             EXPECT_TRUE(after.contains(12.5));
         }},
        {"商品销售月分析",
         [&](TDM& dm, Messages& m) -> TF_QueryFrame* {
             auto* form = new TF_s_xsyfx(dm, m, nullptr, march);
             inMarch(form);
             EXPECT_TRUE(form->DBGridEh1->locate(QStringLiteral("spid"), P1));
             return form;
         },
         [](TF_QueryFrame* f) { static_cast<TF_s_xsyfx*>(f)->showChart(TF_s_xsyfx::Measure::Amount); },
         [&] {
             postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "0");
         },
         [](const QList<double>& before, const QList<double>& after) {
             // Twelve monthly points, with index 2 for March: selling 2 at 10 adds 20 there.
             ASSERT_EQ(after.size(), 12);
             EXPECT_EQ(after[2], before.value(2) + 20) << "March";
         }},
        {"商品进货月分析",
         [&](TDM& dm, Messages& m) -> TF_QueryFrame* {
             auto* form = new TF_p_jhyfx(dm, m, nullptr, nullptr, march);
             inMarch(form);
             EXPECT_TRUE(form->Pivot->locate(QStringLiteral("spid"), P1));
             return form;
         },
         [](TF_QueryFrame* f) { static_cast<TF_p_jhyfx*>(f)->showMonthChart(true); },
         [&] {
             postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "10", "0");
         },
         [](const QList<double>& before, const QList<double>& after) {
             // Buying 3 at 10 adds 30 to March.
             ASSERT_EQ(after.size(), 12);
             EXPECT_EQ(after[2], before.value(2) + 30) << "March";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        ScriptedMessages messages;
        std::unique_ptr<TF_QueryFrame> form(c.open(dm(), messages));
        form->show();
        QList<double> before, after;
        // ModalScript runs the handler once the dialog opens, so the posting happens while show()
        // is still blocked in the modal window and only the window's own following can pick it up.
        // reject closes the window so show() returns.
        ModalScript script;
        script.then([&](QDialog& d) {
            // Every case's window is expected to be a TF_p_jjfx_tb; a dynamic_cast to a reference
            // throws std::bad_cast otherwise.
            auto& window = dynamic_cast<TF_p_jjfx_tb&>(d);
            before = window.values();
            ASSERT_FALSE(before.isEmpty());
            c.post();
            QCoreApplication::processEvents();
            after = window.values();
            EXPECT_EQ(window.Chart3->values(), after) << "drawn";
            d.reject();
        });
        c.show(form.get());
        // Runs after show() has returned, on the values the handler captured.
        c.expect(before, after);
        for (const auto& e : messages.log)
            ADD_FAILURE() << e.text.toStdString();
    }
}

// The windows of one part opened from 库存综合查询 follow a sale committed by
// another copy of the program while they are open: 商品分布 shows the stock
// per warehouse and its totals as they are now, 商品明细 lists the sale and
// says the quantity in stock after "库存数量：", each keeping the operator's
// row; "查询" then shows the same quantity.
TEST_F(ListeningTest, ThePartsWindowsFollowACommitOfAnotherCopy) {
    ScriptedMessages messages;
    TF_KC_Stock form(dm(), messages, nullptr);
    form.show();
    ASSERT_TRUE(form.StockList->locate(QStringLiteral("P_ID"), P1));
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Sells 1 of P1 from Main through the other copy, confirms the commit was seen, and lets the
    // open window react.
    const auto sellElsewhere = [&] {
        saleByAnotherCopy(*other); // 1 of P1 from 总库, on 2024-03-10
        EXPECT_TRUE(watch.check());
        QCoreApplication::processEvents();
    };
    // Returns the quantity text of the warehouse's row, or a null QString when it is not listed.
    // It moves the list's current row, so the stays-current check below has to run before it.
    const auto held = [](SqlList* list, const QString& warehouse) {
        return list->locate(QStringLiteral("w_name"), warehouse)
                   ? Quantity::toText(Quantity::fromVariant(list->currentValue(QStringLiteral("Part_SL"))))
                   : QString();
    };
    {
        ModalScript script;
        script.then<TF_KC_FB>([&](TF_KC_FB& d) {
            EXPECT_EQ(held(d.List, Main), QStringLiteral("10"));
            ASSERT_TRUE(d.List->locate(QStringLiteral("w_name"), QStringLiteral("分库")));
            // Row 9 column 1 of the statistics table holds the total quantity: 10 in Main plus 4
            // in 分库 makes 14.
            EXPECT_EQ(d.Statistics->item(9, 1)->text(), QStringLiteral("14"));
            sellElsewhere();
            EXPECT_EQ(d.List->currentValue(QStringLiteral("w_name")).toString(), QStringLiteral("分库"))
                << "the operator's row stays";
            // After the sale the total is 13, and row 10 holds its value: 13 × 8 = 104.
            EXPECT_EQ(d.Statistics->item(9, 1)->text(), QStringLiteral("13"));
            EXPECT_EQ(d.Statistics->item(10, 1)->text(), QStringLiteral("￥104.00"));
            EXPECT_EQ(held(d.List, Main), QStringLiteral("9"));
            d.reject();
        });
        form.showDistribution();
    }
    {
        ModalScript script;
        script.then<TF_KC_MX>([&](TF_KC_MX& d) {
            d.setDates(QDate(2024, 3, 1), QDate(2024, 3, 31));
            d.runQuery();
            // The row count and RowKey are taken after this window's own query; the quantity label
            // already shows 13, after the sale made in the distribution window.
            const int before = d.List->rowCount();
            ASSERT_GT(before, 0);
            const QVariant row = d.List->currentValue(QStringLiteral("RowKey"));
            EXPECT_EQ(d.QuantityLabel->text(), QStringLiteral("13"));
            sellElsewhere();
            EXPECT_EQ(d.List->rowCount(), before + 1) << "the sale is listed";
            EXPECT_EQ(d.List->currentValue(QStringLiteral("RowKey")), row) << "the operator's row stays";
            EXPECT_EQ(d.QuantityLabel->text(), QStringLiteral("12"));
            // Clicks every button titled 查询, rerunning the query; the quantity and the row count
            // must match what the live refresh showed.
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("查询")) b->click();
            EXPECT_EQ(d.QuantityLabel->text(), QStringLiteral("12"));
            EXPECT_EQ(d.List->rowCount(), before + 1);
            d.reject();
        });
        // Locates P1 again so the detail window opens on that part after the first window's
        // refresh.
        ASSERT_TRUE(form.StockList->locate(QStringLiteral("P_ID"), P1));
        form.showDetail();
    }
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

// A customer type added elsewhere (from a sale's customer picker, by another
// copy of the program) is offered by the screens already open: the type
// filters of the query screens when their panel opens, the customer list's
// tree when the list is shown again.
TEST_F(ListeningTest, ACustomerTypeAddedElsewhereReachesTheOpenScreens) {
    ScriptedMessages messages;
    QTabWidget tabs;
    auto* customers = new TF_Set_Customer(dm(), messages, nullptr);
    auto* receivables = new TF_SK(dm(), messages, nullptr);
    auto* ranking = new TF_s_khxfnl(dm(), messages, nullptr);
    tabs.addTab(customers, QStringLiteral("客户信息"));
    tabs.addTab(receivables, QStringLiteral("收款账务"));
    tabs.addTab(ranking, QStringLiteral("客户消费能力排行"));
    tabs.show();
    // The receivables tab is current, so the customer list and the ranking are out of sight when
    // the type is added.
    tabs.setCurrentIndex(1);
    QCoreApplication::processEvents();

    // Adds a child under the root of the customer types and renames it, both through this copy's
    // db().
    const std::optional<TTree_NodeDate> added =
        AddChildNode(db(), TreeTable::Customer_Type, QString::fromLatin1(kRootNodeCode));
    ASSERT_TRUE(added);
    ASSERT_TRUE(RenameNode(db(), TreeTable::Customer_Type, added->ID, QStringLiteral("批发")));
    QCoreApplication::processEvents();
    // Each filter shows the new type once its panel opens, even on the ranking screen, which is
    // still out of sight.
    for (QueryClassFilter* filter : {receivables->AdvEditBtn1, ranking->AdvEditBtn1}) {
        ASSERT_NE(filter, nullptr);
        filter->showPanel();
        const QTreeWidgetItem* item = filter->tree()->findCode(added->Child_Num);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QStringLiteral("批发"));
        filter->hidePanel();
    }
    // The customer list's tree, being hidden, has not picked up the new node; showing its tab must
    // add it.
    EXPECT_EQ(customers->RzTreeView1->findCode(added->Child_Num), nullptr) << "out of sight it waits";
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QTreeWidgetItem* item = customers->RzTreeView1->findCode(added->Child_Num);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("批发"));
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

} // namespace
