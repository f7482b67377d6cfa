#include "TF_FK.h"
#include "TF_KC_Stock.h"
#include "TF_P_Purchase.h"
#include "TF_SK.h"
#include "TF_S_XS.h"
#include "TF_Set_Customer.h"
#include "TF_Set_Provide.h"
#include "TF_kc_kcfbqk.h"
#include "changes.h"
#include "employees.h"
#include "formkit.h"
#include "listfollower.h"
#include "moneyfixture.h"
#include "numberedit.h"
#include "settlement.h"
#include "settlementmethods.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "warehouses.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace {

const QString Main = QStringLiteral("总库");
const QString P1 = QStringLiteral("00001");

// A screen of stock, balances or documents and the row and field of its
// list that hold a figure.
struct ListenCase {
    const char* screen;
    std::function<QWidget*(TDM&, Messages&)> open; // opened on its query
    std::function<SqlList*(QWidget*)> list;
    const char* keyField;
    QString key;
    const char* field;
};

template <class Frame, class... Args> std::function<QWidget*(TDM&, Messages&)> frame(Args... args) {
    return [=](TDM& dm, Messages& m) -> QWidget* {
        auto* form = new Frame(dm, m, args...);
        form->DateTimePicker1->setDate(QDate(2024, 3, 1));
        form->DateTimePicker2->setDate(QDate(2024, 3, 31));
        form->query();
        return form;
    };
}

template <class Form> std::function<SqlList*(QWidget*)> member(SqlList* Form::*list) {
    return [list](QWidget* w) { return static_cast<Form*>(w)->*list; };
}

const std::vector<ListenCase>& cases() {
    static const std::vector<ListenCase> all{
        {"库存综合查询", frame<TF_KC_Stock>(nullptr), member(&TF_KC_Stock::StockList), "P_ID", P1, "zsl"},
        {"库存分布情况", frame<TF_kc_kcfbqk>(), member(&TF_kc_kcfbqk::Totals), "w_name", Main, "zsl"},
        {"付款账务", frame<TF_FK>(), member(&TF_FK::Totals), "Provide_id", QStringLiteral("00001"), "qk"},
        {"收款账务", frame<TF_SK>(nullptr), member(&TF_SK::Totals), "C_id", QStringLiteral("00002"), "qk"},
        {"客户信息",
         [](TDM& dm, Messages& m) -> QWidget* {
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

void PrintTo(const ListenCase& c, std::ostream* os) {
    *os << c.screen;
}

// The shop of MoneyTest, its parts of a vehicle class (the stock lists show
// only those), with stock to sell in both warehouses.
class ListeningTest : public MoneyTest {
protected:
    ListeningTest() {
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
        exec("update PartBasic set P_Specifications='A01'");
        dm().LoadUserWarehouses();
        holdStock(P1, Main, 10, "8");
        holdStock(P1, QStringLiteral("分库"), 4, "8");
    }

    // A receipt of `cash` paid in advance by 鸿运车行.
    void receive(const char* cash) {
        using namespace PartnerSettlement;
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
    ScriptedMessages messages;
    QTabWidget tabs;
    QWidget* form = c.open(dm(), messages);
    tabs.addTab(form, QString::fromUtf8(c.screen));
    tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    tabs.show();
    SqlList* list = c.list(form);
    ASSERT_TRUE(list->locate(keyField, c.key));
    // What a screen opened now shows.
    const auto fresh = [&] {
        std::unique_ptr<QWidget> other(c.open(dm(), messages));
        SqlList* l = c.list(other.get());
        EXPECT_TRUE(l->locate(keyField, c.key));
        return l->currentValue(field);
    };
    const auto shown = [&] {
        EXPECT_EQ(list->currentValue(keyField).toString(), c.key) << "the current row stays";
        return list->currentValue(field);
    };

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    QString sale;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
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
    for (const Step& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        const QVariant now = fresh();
        EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(now)) << step.what;
        EXPECT_TRUE(list->isVisible());
    }

    // Out of sight: nothing runs until the screen is shown again.
    tabs.setCurrentIndex(1);
    const QVariant hidden = shown();
    postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "10", "0");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "0");
    QCoreApplication::processEvents();
    const QVariant now = fresh();
    ASSERT_NE(Currency::fromVariant(now), Currency::fromVariant(hidden)) << "the postings move the figure";
    EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(hidden)) << "a hidden list waits";
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Currency::fromVariant(shown()), Currency::fromVariant(now)) << "shown, it runs again";
    for (const auto& e : messages.log)
        ADD_FAILURE() << e.text.toStdString();
}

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
    TF_P_Purchase purchase(dm(), messages);
    purchase.SelectGhs(QStringLiteral("00001"));
    TF_S_XS sale(dm(), messages);
    sale.SelectKH(QStringLiteral("00002"));
    EXPECT_EQ(purchase.AdvEdit4->value(), C("30"));
    EXPECT_EQ(sale.AdvEdit4->value(), C("15"));
    purchase.AdvComboBox1->setCurrentIndex(purchase.AdvComboBox1->findText(Main));
    sale.AdvComboBox1->setCurrentIndex(sale.AdvComboBox1->findText(Main));
    purchase.AdvEdit9->setText(QStringLiteral("12.50"));
    const int purchaseLines = purchase.lineCount();

    // A payment to the supplier and a receipt beyond the customer's debt.
    {
        using namespace PartnerSettlement;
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

} // namespace
