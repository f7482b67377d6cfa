// Every box where money that changes hands is typed takes at most two
// decimals, and every box where a price (or a cost or a rate) is typed keeps
// four: one class for each, on every screen.

#include "TF_FK_FKD.h"
#include "TF_Money_OutAdd.h"
#include "TF_Money_Yh_Crk.h"
#include "TF_P_Purchase.h"
#include "TF_PartBasic.h"
#include "TF_S_XS.h"
#include "TF_SelectItems.h"
#include "TF_SelectSP.h"
#include "TF_SetItemsAdd.h"
#include "TF_Set_CustomerAdd.h"
#include "TF_Set_ProvideAdd.h"
#include "TF_Set_Settlement.h"
#include "TF_wx_wxd.h"
#include "messages.h"
#include "numberedit.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QWidget>(TDM&, Messages&)>;

// Returns a factory that keeps the extra constructor arguments by value and builds a fresh form
// from them with the test's data module and messages, so each row of the table below opens its own
// screen.
template <class Form, class... Args> Factory make(Args... args) {
    return [=](TDM& dm, Messages& m) -> std::unique_ptr<QWidget> {
        return std::make_unique<Form>(dm, m, args...);
    };
}

// One row of the table: the screen's title for the trace, how to open it, the object name of its
// NumberEdit and which of the two classes that box must be.
struct Box {
    const char* screen;
    Factory open;
    const char* box;
    bool amount; // an amount of money; otherwise a price, a cost or a rate
};

// Types as an operator does: the box's window shown, its panel too, the
// text selected and replaced key by key.
void type(NumberEdit* edit, const QString& text) {
    // The box, every panel above it and its window are shown before it takes focus, so that the
    // key clicks below reach it.
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
        w->show();
    edit->show();
    edit->setFocus(Qt::TabFocusReason);
    // Selecting all and pressing Delete clears what the box held, so the typed text replaces the
    // old value instead of adding to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The result of parse is dereferenced as it comes, so callers pass only text that parses, as the
// literals here do.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

} // namespace

TEST(MoneyBoxes, AmountsTakeTwoDecimalsAndPricesFourOnEveryScreen) {
    TestAccountSet set;
    ScriptedMessages messages;
    Pickers::PartRequest pick;
    // The part picker's request gets a fresh lines key from the data module before the picker
    // screen is built from it.
    pick.linesKey = set.dm().newLinesKey();
    // A screen with several boxes appears once per box, and each row opens a new form of it.
    const Box boxes[] = {
        {"配件入库单", make<TF_P_Purchase>(), "AdvEdit9", true},
        {"配件入库单", make<TF_P_Purchase>(), "AdvEdit10", true},
        {"配件入库单", make<TF_P_Purchase>(), "AdvEdit13", false},
        {"商品销售", make<TF_S_XS>(), "AdvEdit9", true},
        {"商品销售", make<TF_S_XS>(), "AdvEdit10", true},
        {"商品销售", make<TF_S_XS>(), "AdvEdit13", false},
        {"维修单", make<TF_wx_wxd>(), "AdvEdit10", true},
        {"维修单", make<TF_wx_wxd>(), "AdvEdit11", true},
        {"维修单", make<TF_wx_wxd>(), "AdvEdit12", true},
        {"维修单", make<TF_wx_wxd>(), "AdvEdit19", true},
        {"维修单", make<TF_wx_wxd>(), "AdvEdit15", false},
        {"付款", make<TF_FK_FKD>(PartnerSettlement::Side::Supplier), "AdvEdit8", true},
        {"付款", make<TF_FK_FKD>(PartnerSettlement::Side::Supplier), "AdvEdit9", true},
        {"收款", make<TF_FK_FKD>(PartnerSettlement::Side::Customer), "AdvEdit8", true},
        {"费用", make<TF_Money_OutAdd>(MoneyItems::Kind::Expense), "AdvEdit1", true},
        {"其它收入", make<TF_Money_OutAdd>(MoneyItems::Kind::Income), "AdvEdit1", true},
        {"入款", make<TF_Money_Yh_Crk>(CashBank::MoveKind::Deposit), "AdvEdit1", true},
        {"转账", make<TF_Money_Yh_Zz>(), "AdvEdit1", true},
        {"付款方式", make<TF_Set_SettlementAdd>(), "AdvEdit2", true},
        {"客户", make<TF_Set_CustomerAdd>(), "Customer_Qcje", true},
        {"供货商", make<TF_Set_ProvideAdd>(), "AdvEdit6", true},
        {"配件资料", make<TF_PartBasic>(), "AdvEdit10", false},
        {"配件资料", make<TF_PartBasic>(), "AdvEdit20", false},
        {"选择配件", make<TF_SelectSP>(pick), "AdvEdit2", false},
        {"维修项目", make<TF_SetItemsAdd>(), "Edit4", false},
        {"维修项目", make<TF_SetItemsAdd>(), "Edit5", false}, // the commission
        {"选择维修项目", make<TF_SelectItems>(QStringLiteral("WX000001")), "Edit3", false},
    };
    for (const Box& b : boxes) {
        // Every failure in this row is tagged with its screen and box, e.g. "维修单 AdvEdit12".
        SCOPED_TRACE(std::string(b.screen) + " " + b.box);
        std::unique_ptr<QWidget> screen = b.open(set.dm(), messages);
        auto* box = screen->findChild<NumberEdit*>(QString::fromLatin1(b.box));
        // An ASSERT here ends the whole test, not only this row, so a missing or disabled box
        // stops the screens after it too.
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        screen->show();
        QApplication::setActiveWindow(screen.get());
        if (b.amount) {
            auto* amount = qobject_cast<AmountEdit*>(box);
            ASSERT_NE(amount, nullptr) << "an amount box is an AmountEdit";
            type(amount, QStringLiteral("12.34"));
            EXPECT_FALSE(amount->hasProblem());
            EXPECT_EQ(amount->value(), C("12.34"));
            // "99.99999" and "12.345" carry more than two decimals and "abc" is no number; each
            // must be flagged, and whatever value stays in the box must still divide by 100 in raw
            // units.
            for (const char* typed : {"99.99999", "12.345", "abc"}) {
                type(amount, QString::fromLatin1(typed));
                EXPECT_TRUE(amount->hasProblem()) << typed;
                EXPECT_EQ(amount->value().raw() % 100, 0)
                    << typed << ": " << amount->value().toText().toStdString();
            }
            // The refusal is checked after the last refused text, "abc".
            EXPECT_FALSE(amount->refusal().isEmpty());
        } else {
            auto* price = qobject_cast<PriceEdit*>(box);
            ASSERT_NE(price, nullptr) << "a price box is a PriceEdit";
            // A price takes all four decimals of 12.3456 with no problem flagged.
            type(price, QStringLiteral("12.3456"));
            EXPECT_FALSE(price->hasProblem());
            EXPECT_EQ(price->value(), C("12.3456")) << "a price keeps four decimals while typed";
            type(price, QStringLiteral("abc"));
            EXPECT_TRUE(price->hasProblem());
        }
        // The form is destroyed and its deferred deletes delivered before the next row opens, so
        // no widget of one screen is left over into the next.
        screen.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The log gathers the messages of every row, and none of them may be an error.
    for (const auto& entry : messages.log)
        EXPECT_NE(entry.kind, "error") << entry.text.toStdString();
}
