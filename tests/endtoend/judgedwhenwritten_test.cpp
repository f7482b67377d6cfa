// A counter's question is open (the minimum price, the shortage warning)
// while another copy of the program on the same set takes the stock the
// document takes out, or switches 允许负库存 off and this copy's window
// reloads the parameters on hearing it. The posting judges the shortage rule
// again when it writes, on the stock and the parameters the set holds then:
// it is refused, or asks again on the stock held then; stock never goes
// below zero while negative stock is not allowed.

#include "counterdocuments.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "scratchlines.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace CounterDocuments;
using Status = PostResult::Status;

namespace {

// Answers Yes to every question; `during` runs while the first question is
// open (the other copy acting meanwhile).
struct OpenQuestion : ScriptedMessages {
    std::function<void()> during;
    bool question(const QString& caption, const QString& text) override {
        if (during) std::exchange(during, {})();
        answer(true);
        return ScriptedMessages::question(caption, text);
    }
    QStringList questions() const {
        QStringList texts;
        for (const Entry& e : log)
            if (e.kind == QStringLiteral("question")) texts << e.text;
        return texts;
    }
    QString refusal() const {
        for (const Entry& e : log)
            if (e.kind == QStringLiteral("information")) return e.text;
        return {};
    }
};

// A posting of this copy: the document built from the form's lines and posted.
using Poster = std::function<Status(TDM&, const QString& key, Messages&)>;

struct Kind {
    const char* name;
    Poster post;
    const char* label; // the quantity's label in the shortage list
};

const Kind kSale{"销售",
                 [](TDM& dm, const QString& key, Messages& m) {
                     Sales::SalesDocument doc = saleDoc(dm, key, in(Main));
                     return Sales::post(dm, doc, m, Saved).status;
                 },
                 "销售数量"};
const Kind kRepair{"维修单",
                   [](TDM& dm, const QString& key, Messages& m) {
                       Repair::RepairOrder order = repairDoc(dm, key, in(Main));
                       return Repair::post(dm, order, m, Saved).status;
                   },
                   "销售数量"};
const Kind kReturn{"进货退货",
                   [](TDM& dm, const QString& key, Messages& m) {
                       Purchase::PurchaseDocument doc =
                           purchaseDoc(dm, key, in(Main), Purchase::Kind::Return);
                       return Purchase::post(dm, doc, m, Saved).status;
                   },
                   "退货数量"};
const Kind kLoss{"报损",
                 [](TDM& dm, const QString& key, Messages& m) {
                     StockDocument::Document doc = stockNote(dm, key, StockDocument::Kind::Loss, Main);
                     return StockDocument::post(dm, doc, m, Saved).status;
                 },
                 "报损数量"};
const Kind kTransfer{"调拔",
                     [](TDM& dm, const QString& key, Messages& m) {
                         StockDocument::Document doc =
                             stockNote(dm, key, StockDocument::Kind::Transfer, Main, Second);
                         return StockDocument::post(dm, doc, m, Saved).status;
                     },
                     "调出数量"};

class JudgedWhenWritten : public ShopTest {
protected:
    JudgedWhenWritten() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
             "values('00002','鸿运车行',0,0,0,'维修客户')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库'),('080002','二号库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_MinimumPrice) values('00001','刹车片','套',20)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        for (QString& rights : ctx().OperatorRights)
            rights = QString(60, QLatin1Char('1'));
        other = set.anotherCopy(QStringLiteral("李四"), QStringLiteral("02"));
    }

    // The set's rule, as both copies read it at their login.
    void rule(bool allowNegative, bool warnShort, bool warnMinimum) {
        exec("update Sys_Setup set Fkc=:v0,CK_TS=:v1,P_MinimumPrice_TS=:v2",
             {allowNegative ? 1 : 0, warnShort ? 1 : 0, warnMinimum ? 1 : 0});
        dm().loadParameters();
        other->loadParameters();
    }

    // The form's line: 00001 × qty at 10, below its minimum price of 20.
    QString lines(double qty) {
        const QString key = dm().newLinesKey();
        ScratchLines::add(db(), key, ctx().OperatorName, QStringLiteral("00001"), qty, C("10"));
        return key;
    }

    // The other copy takes `qty` of 00001 out of `ware` with a loss note.
    void takeElsewhere(double qty, const QString& ware = Main) {
        const QString key = other->newLinesKey();
        ScratchLines::add(other->db(), key, other->context().OperatorName, QStringLiteral("00001"), qty,
                          C("10"));
        StockDocument::Document doc = stockNote(*other, key, StockDocument::Kind::Loss, ware);
        ScriptedMessages m;
        m.answer(true);
        ASSERT_EQ(StockDocument::post(*other, doc, m, Saved).status, Status::Posted);
    }

    // The other copy switches 允许负库存 off; this copy's window hears it
    // and reloads the parameters, as the main window does.
    void switchOffElsewhere() {
        Sql::exec(other->db(), QStringLiteral("update Sys_Setup set Fkc=0"));
        dm().followParameters();
    }

    // Negative stock not allowed at the login: 3 of 00001 (held 5 in 总库)
    // transferred to 二号库, which the other copy takes out there before it
    // allows negative stock, unheard here. Returns the transfer's number.
    QString transferTakenWhileTheRuleWasSwitchedOn() {
        holdStock(QStringLiteral("00001"), Main, 5, "5");
        rule(false, false, false);
        ScriptedMessages none;
        StockDocument::Document transfer =
            stockNote(dm(), lines(3), StockDocument::Kind::Transfer, Main, Second);
        EXPECT_EQ(StockDocument::post(dm(), transfer, none, Saved).status, Status::Posted);
        takeElsewhere(3, Second);
        Sql::exec(other->db(), QStringLiteral("update Sys_Setup set Fkc=1"));
        return transfer.header.number;
    }

    // The rows of this copy's documents: all but the opening stock and the
    // other copy's losses.
    int documentRows() {
        return count("select count(*) from StockChange where Zt<>:v0 and U_Name<>:v1",
                     {int(smkOpening), other->context().OperatorName});
    }

    std::unique_ptr<TDM> other;
};

QString line(const char* label, double held, double taken) {
    return QStringLiteral("配件编码：00001  库存数量：%1  %2：%3\n")
        .arg(held)
        .arg(QString::fromUtf8(label))
        .arg(taken);
}

// Negative stock allowed with the warning: the operator is asked about 1
// held of 2; while he reads it, the other copy takes that 1. His Yes covers
// a shortage of 1, not of 2: he is asked again on what is held now.
TEST_F(JudgedWhenWritten, StockTakenWhileTheShortageQuestionIsOpenIsAskedAboutAgain) {
    for (const Kind& k : {kSale, kRepair, kReturn, kLoss, kTransfer}) {
        SCOPED_TRACE(k.name);
        exec("delete from Stock");
        exec("delete from StockChange");
        holdStock(QStringLiteral("00001"), Main, 1, "5");
        rule(true, true, false);
        OpenQuestion m;
        m.during = [&] { takeElsewhere(1); };
        EXPECT_EQ(k.post(dm(), lines(2), m), Status::Posted);
        const QStringList asked = m.questions();
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(asked[0].endsWith(line(k.label, 1, 2))) << asked[0].toStdString();
        EXPECT_TRUE(asked[1].endsWith(line(k.label, 0, 2))) << asked[1].toStdString();
        EXPECT_EQ(stockQty(QStringLiteral("00001")), -2);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// Negative stock not allowed: the last piece, sold below its minimum price,
// has the minimum-price question open when the other copy sells it. The
// Yes finds nothing left: refused, nothing written, stock 0.
TEST_F(JudgedWhenWritten, TheLastPieceTakenWhileTheMinimumPriceQuestionIsOpenIsNotSoldTwice) {
    for (const Kind& k : {kSale, kRepair}) {
        SCOPED_TRACE(k.name);
        exec("delete from Stock");
        exec("delete from StockChange");
        holdStock(QStringLiteral("00001"), Main, 1, "5");
        rule(false, false, true);
        OpenQuestion m;
        m.during = [&] { takeElsewhere(1); };
        EXPECT_EQ(k.post(dm(), lines(1), m), Status::Short);
        EXPECT_EQ(m.questions().size(), 1);
        EXPECT_TRUE(m.refusal().endsWith(line(k.label, 0, 1))) << m.refusal().toStdString();
        EXPECT_EQ(stockQty(QStringLiteral("00001")), 0);
        EXPECT_EQ(documentRows(), 0);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// Negative stock allowed while the question is open; the other copy
// switches it off and this copy's window reloads the parameters before the
// Yes. The document is judged under the rule the set holds: refused.
TEST_F(JudgedWhenWritten, TheRuleSwitchedOffWhileAQuestionIsOpenRefusesThoughTheWindowReloadedIt) {
    for (const Kind& k : {kSale, kRepair, kReturn, kLoss, kTransfer}) {
        SCOPED_TRACE(k.name);
        exec("delete from Stock");
        exec("delete from StockChange");
        holdStock(QStringLiteral("00001"), Main, 1, "5");
        rule(true, true, true);
        OpenQuestion m;
        m.during = [&] { switchOffElsewhere(); };
        EXPECT_EQ(k.post(dm(), lines(5), m), Status::Short);
        EXPECT_TRUE(m.refusal().endsWith(line(k.label, 1, 5))) << m.refusal().toStdString();
        EXPECT_EQ(stockQty(QStringLiteral("00001")), 1);
        EXPECT_EQ(documentRows(), 0);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// Negative stock not allowed at the login; another copy allows it, and
// this copy has not heard it yet. The save judges by the rule the set holds
// from its first question on: the sale beyond stock posts, and so does the
// reversal of a transfer whose stock has gone.
TEST_F(JudgedWhenWritten, TheRuleSwitchedOnElsewhereJudgesFromTheFirstQuestion) {
    const QString transfer = transferTakenWhileTheRuleWasSwitchedOn();
    ScriptedMessages none;

    Sales::SalesDocument sale = saleDoc(dm(), lines(4), in(Main));
    EXPECT_EQ(Sales::post(dm(), sale, none, Saved).status, Status::Posted);
    EXPECT_EQ(StockDocument::reverseTransfer(dm(), transfer, none).status, Reversal::Status::Reversed);
    EXPECT_TRUE(none.log.empty());
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 1);
    EXPECT_EQ(stockQty(QStringLiteral("00001"), Second), -3);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Negative stock not allowed; another copy allows it, and the reversal of a
// transfer whose stock has gone is this copy's first act since: it reads the
// rule the set holds, and the transfer is reversed without a word.
TEST_F(JudgedWhenWritten, AReversalAsTheFirstActAfterTheRuleWasSwitchedOnElsewhereJudgesByIt) {
    const QString transfer = transferTakenWhileTheRuleWasSwitchedOn();
    ScriptedMessages none;

    EXPECT_EQ(StockDocument::reverseTransfer(dm(), transfer, none).status, Reversal::Status::Reversed);
    EXPECT_TRUE(none.log.empty());
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 5);
    EXPECT_EQ(stockQty(QStringLiteral("00001"), Second), -3);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Reversing a transfer takes back what it brought into 二号库: the question
// about what 二号库 still holds is asked again when the other copy takes
// more meanwhile, and refused when it switches the rule off.
TEST_F(JudgedWhenWritten, AReversalIsJudgedOnTheStockAndTheRuleWhenItWrites) {
    for (const bool switchOff : {false, true}) {
        SCOPED_TRACE(switchOff ? "rule switched off" : "stock taken");
        exec("delete from Stock");
        exec("delete from StockChange");
        exec("delete from Del_StockChange");
        holdStock(QStringLiteral("00001"), Main, 5, "5");
        rule(true, false, false);
        ScriptedMessages none;
        StockDocument::Document doc = stockNote(dm(), lines(3), StockDocument::Kind::Transfer, Main, Second);
        ASSERT_EQ(StockDocument::post(dm(), doc, none, Saved).status, Status::Posted);
        const QString number = doc.header.number;
        takeElsewhere(1, Second); // 二号库 holds 2 of the 3 it received
        rule(true, true, false);

        OpenQuestion m;
        m.during = [&] { switchOff ? switchOffElsewhere() : takeElsewhere(1, Second); };
        const Reversal::Result r = StockDocument::reverseTransfer(dm(), number, m);
        const QString first = QStringLiteral("配件编码：00001  库存数量：2  调入数量：3\n");
        if (switchOff) {
            EXPECT_EQ(r.status, Reversal::Status::Short);
            EXPECT_EQ(m.questions(), QStringList{StockDocument::TransferReversalQuestion + first});
            EXPECT_EQ(m.refusal(), StockDocument::TransferReversalRefusal + first);
            EXPECT_EQ(stockQty(QStringLiteral("00001"), Second), 2);
            EXPECT_EQ(count("select count(*) from Del_StockChange"), 0);
        } else {
            EXPECT_EQ(r.status, Reversal::Status::Reversed);
            EXPECT_EQ(m.questions(),
                      (QStringList{StockDocument::TransferReversalQuestion + first,
                                   StockDocument::TransferReversalQuestion +
                                       QStringLiteral("配件编码：00001  库存数量：1  调入数量：3\n")}));
            EXPECT_EQ(stockQty(QStringLiteral("00001"), Second), -2);
            EXPECT_EQ(stockQty(QStringLiteral("00001"), Main), 5);
        }
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// A document's rows carry the moment it was written, not the moment 保存
// was pressed: while its question is open the clock moves on, and the rows
// are stamped after it, so the running stock reads in the order the
// documents were written.
TEST_F(JudgedWhenWritten, ADocumentIsStampedWhenItIsWritten) {
    holdStock(QStringLiteral("00001"), Main, 10, "5");
    rule(true, true, false);
    QTime asked;
    OpenQuestion m;
    m.during = [&] {
        asked = QTime::currentTime();
        if (asked >= QTime(23, 59, 58)) return; // the day's last seconds wrap
        // The stamps are to the second: the question stays open into the next one.
        while (QTime::currentTime().second() == asked.second())
            QThread::yieldCurrentThread();
    };
    Sales::SalesDocument doc = saleDoc(dm(), lines(20), in(Main));
    ASSERT_EQ(Sales::post(dm(), doc, m).status, Status::Posted);
    if (asked >= QTime(23, 59, 58)) GTEST_SKIP() << "posted at midnight";
    const QString stamp =
        Sql::scalar(db(), "select Date_Time from StockChange where id=:v0", {doc.header.number}).toString();
    EXPECT_GT(stamp.mid(11), asked.toString(QStringLiteral("HH:mm:ss")));
}

} // namespace
