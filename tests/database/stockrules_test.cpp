/*
 * Checks the pure stock and money rules and the shortage check that postings run before taking
 * parts out of a warehouse. Single-value rules come first: moving-average cost, receipts into a
 * stock row, movement signs and texts, open amounts and document cost. The shortage tests then
 * follow that check in order. findShortages compares summed line quantities with one warehouse's
 * Stock rows, and decideShortage picks an outcome from three flags. presentShortage turns a
 * judgment into messages and a final outcome, and covers decides whether an earlier judgment still
 * holds for a later one.
 */
#include "codes.h"
#include "documentkinds.h"
#include "messages.h"
#include "sql.h"
#include "stockledger.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
// Builds Currency from decimal text so that costs and expected values stay exact instead of
// passing through double.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// Inserts one Stock row holding warehouse, part, quantity and cost, so a test can set stock
// directly without posting a document.
void putStock(QSqlDatabase db, const QString& part, const QString& ware, double qty, const char* cost) {
    Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)",
              {ware, part, qty, C(cost).toVariant()});
}
} // namespace

TEST(MovingAverage, FollowsTheWorkedExamples) {
    struct Case {
        double qty;
        const char* cost;
        double lineQty;
        const char* linePrice;
        const char* expected;
    } cases[] = {
        {10, "5", 5, "8", "6"},        // (10×5 + 40) / 15
        {2.5, "4", 1, "10", "5.7143"}, // (10 + 10) / 3.5 = 5.714285…
        {-3, "10", 5, "12", "11.25"},  // negative stock counts by its size
        {0, "7", 0, "9", "0"},         // nothing held, nothing received
        {0, "0", 4, "2.5", "2.5"},
        {1, "0.0001", 1, "0", "0"},        // 0.0001 / 2 = 0.00005: a tie, to even
        {1, "0.0003", 1, "0", "0.0002"},   // 0.00015: a tie, to even
        {0.5, "0.0003", 0, "0", "0.0004"}, // |q| × c = 0.00015 → 0.0002 first, then ÷ 0.5
    };
    for (const Case& c : cases) {
        // The line amount is price times quantity, so the first case passes 8 × 5 = 40 as its
        // received amount.
        Currency amount = C(c.linePrice) * c.lineQty;
        EXPECT_EQ(movingAverageCost(c.qty, C(c.cost), amount, c.lineQty), C(c.expected))
            << c.qty << " @ " << c.cost << " + " << c.lineQty << " @ " << c.linePrice;
    }
}

TEST(MovingAverage, ReceiptCreatesOrUpdatesTheStockRow) {
    StockRow none;
    // With no stock row the receipt creates one, and its cost is the line price: 50 / 4 = 12.5.
    ReceiptResult first = receiveIntoStock(none, C("12.5"), C("50"), 4);
    EXPECT_TRUE(first.createsRow);
    EXPECT_EQ(first.cost, C("12.5"));
    EXPECT_DOUBLE_EQ(first.newQty, 4);

    StockRow held{true, -3, C("10")};
    // The held −3 counts as 3 at 10, so the cost is (30 + 60) / 8 = 11.25, while the quantity is
    // the signed sum −3 + 5 = 2.
    ReceiptResult r = receiveIntoStock(held, C("12"), C("60"), 5);
    EXPECT_FALSE(r.createsRow);
    EXPECT_EQ(r.cost, C("11.25"));
    EXPECT_DOUBLE_EQ(r.newQty, 2);

    // bookedCost gives the row's cost when a row exists, so the given 9.9 is used only when there
    // is no row.
    EXPECT_EQ(bookedCost(none, C("9.9")), C("9.9"));
    EXPECT_EQ(bookedCost(held, C("9.9")), C("10"));
}

TEST(Codes, MovementSignsAndTexts) {
    struct Case {
        int kind;
        TRepairLineKind line;
        double sl;
        double change;
        const char* text;
    } cases[] = {
        {smkOpening, rlkPart, 5, 5, "期初建账"},          {smkPurchase, rlkPart, 5, 5, "配件进货"},
        {smkPurchaseReturn, rlkPart, -2, -2, "配件退货"}, {smkSale, rlkPart, 3, -3, "配件销售"},
        {smkSaleReturn, rlkPart, -2, 2, "销售退货"},      {smkRepair, rlkPart, 1, -1, "维修销售"},
        {smkRepair, rlkLabour, 2.5, 0, "维修项目"},       {smkTransferOut, rlkPart, -4, -4, "调拔出库"},
        {smkTransferIn, rlkPart, 4, 4, "调拔入库"},       {smkLoss, rlkPart, -1, -1, "配件报损"},
        {smkOverflow, rlkPart, 1, 1, "配件报溢"},
    };
    for (const Case& c : cases) {
        // Sales and repairs take the opposite sign of Sl, for example a sale of 3 changes stock by
        // −3. A labour line in a repair moves no stock at all.
        EXPECT_DOUBLE_EQ(stockChangeOf(c.kind, c.sl, c.line), c.change) << c.kind;
        EXPECT_EQ(ztsmText(c.kind, c.line), QString::fromUtf8(c.text)) << c.kind;
    }
    // Kind 11 has no movement text, so ztsmText returns an empty QString.
    EXPECT_EQ(ztsmText(11), QString());
}

TEST(OpenAmount, ReceivableLessPaidDiscountAndPrepayment) {
    // Open amount is receivable less paid less discount: 100 − 60 − 5 = 35.
    EXPECT_EQ(openAmount(C("100"), C("60"), C("5")), C("35"));
    EXPECT_EQ(openAmount(C("-50"), C("-50"), C("0")), C("0")); // a return settled in full
    EXPECT_EQ(openAmount(C("0"), C("30"), C("2")), C("-32"));  // a receipt's unallocated rest
    // Each line's Sl × Cb is money: 7 − 3.5 + 0.50005 (a tie, to even: 0.5000).
    EXPECT_EQ(documentCost({{2, C("3.5")}, {-1, C("3.5")}, {0.5, C("1.0001")}}), C("4"));
}

TEST(ShortageRule, DecisionTable) {
    struct Case {
        bool anyShort, allowNegative, warn;
        ShortageDecision decision;
    } cases[] = {
        {false, false, false, ShortageDecision::Proceed}, {false, true, true, ShortageDecision::Proceed},
        {true, false, false, ShortageDecision::Refuse},   {true, false, true, ShortageDecision::Refuse},
        {true, true, true, ShortageDecision::Ask},        {true, true, false, ShortageDecision::Proceed},
    };
    // The table reads as follows. A shortage is refused unless negative stock is allowed; if it is
    // allowed, the operator is asked only when warn is on. With no shortage the posting always
    // proceeds, whatever the flags.
    for (const Case& c : cases)
        EXPECT_EQ(decideShortage(c.anyShort, c.allowNegative, c.warn), c.decision)
            << c.anyShort << c.allowNegative << c.warn;
}

// The whole rule for one warehouse, as a posting runs it.
static ShortageOutcome applyRule(const QSqlDatabase& db, const QString& warehouse,
                                 const std::vector<ShortageLine>& lines, ShortageKind kind,
                                 bool allowNegative, bool warn, const QString& refusal,
                                 const QString& question, Messages& messages) {
    // judgeShortage takes a list of warehouse and lines pairs, and this helper passes exactly one.
    return presentShortage(judgeShortage(db, {{warehouse, lines}}, allowNegative, warn), kind, refusal,
                           question, messages);
}

TEST(ShortageRule, ListsPartsBelowTheDocumentTotal) {
    TestAccountSet set;
    putStock(set.db(), "00001", "总库", 5, "1");
    putStock(set.db(), "00002", "总库", 2, "1");
    putStock(set.db(), "00002", "分库", 9, "1");
    // 00001: two lines of 3 make 6 > 5; 00002: 2 in 总库 suffices; 00003 has no row: holds 0.
    std::vector<ShortageLine> lines{{"00001", 3}, {"00002", 2}, {"00001", 3}, {"00003", 1}};
    // Only Stock rows in the named warehouse count, so the 9 held in 分库 does nothing for 00002 in
    // 总库.
    auto parts = findShortages(set.db(), "总库", lines);
    // Lines for the same part are summed before the comparison, which is why 00001 is reported
    // once with 6 instead of twice with 3.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].partId, "00001");
    EXPECT_DOUBLE_EQ(parts[0].docQty, 6);
    EXPECT_EQ(parts[1].partId, "00003");
    // shortageText writes one line per short part, each ending in a newline, and the quantity
    // label comes from the kind.
    EXPECT_EQ(shortageText(parts, ShortageKind::Sale),
              QStringLiteral(
                  "配件编码：00001  库存数量：5  销售数量：6\n配件编码：00003  库存数量：0  销售数量：1\n"));
    // Taking exactly what is held is not a shortage: 2 of 2 gives an empty list.
    EXPECT_TRUE(findShortages(set.db(), "总库", {{"00002", 2}}).empty());
}

// A part that has never been in the warehouse holds nothing there: taking it
// out is a shortage like any other, so stock cannot go negative unnoticed.
TEST(ShortageRule, APartWithoutAStockRowInTheWarehouseIsShort) {
    TestAccountSet set;
    putStock(set.db(), "00004", "分库", 9, "1");
    ScriptedMessages refused;
    // Negative stock is refused here, so the single message is the refusal text followed by the
    // shortage list. A missing row shows a stock of 0.
    EXPECT_EQ(applyRule(set.db(), "总库", {{"00004", 1}}, ShortageKind::Sale, false, true,
                        QStringLiteral("库存不足：\n"), QString(), refused),
              ShortageOutcome::Refused);
    ASSERT_EQ(refused.log.size(), 1u);
    EXPECT_EQ(refused.log[0].text, QStringLiteral("库存不足：\n配件编码：00004  库存数量：0  销售数量：1\n"));
}

TEST(ShortageRule, ThreeOutcomesWithTheirMessages) {
    TestAccountSet set;
    putStock(set.db(), "00001", "总库", 1, "1");
    std::vector<ShortageLine> lines{{"00001", 2.5}};
    const QString refusal = QStringLiteral("以下配件库存不足，不能出库：\n");
    const QString question = QStringLiteral("以下配件库存不足，是否继续？\n");
    const QString list = QStringLiteral("配件编码：00001  库存数量：1  报损数量：2.5\n");

    // With allowNegative false the result is Refused even though warn is true, and the refusal is
    // shown under the 系统信息 caption.
    ScriptedMessages refused;
    EXPECT_EQ(applyRule(set.db(), "总库", lines, ShortageKind::Loss, false, true, refusal, question, refused),
              ShortageOutcome::Refused);
    ASSERT_EQ(refused.log.size(), 1u);
    EXPECT_EQ(refused.log[0].caption, "系统信息");
    EXPECT_EQ(refused.log[0].text, refusal + list);

    // answer(false) scripts the reply to the question, so the posting ends as Declined after
    // exactly one question.
    ScriptedMessages asked;
    asked.answer(false);
    EXPECT_EQ(applyRule(set.db(), "总库", lines, ShortageKind::Loss, true, true, refusal, question, asked),
              ShortageOutcome::Declined);
    ASSERT_EQ(asked.log.size(), 1u);
    EXPECT_EQ(asked.log[0].kind, "question");
    EXPECT_EQ(asked.log[0].caption, "系统提示");
    EXPECT_EQ(asked.log[0].text, question + list);
    // Rerunning the same rule with a yes reply turns the outcome into Proceed.
    asked.answer(true);
    EXPECT_EQ(applyRule(set.db(), "总库", lines, ShortageKind::Loss, true, true, refusal, question, asked),
              ShortageOutcome::Proceed);

    // With negative stock allowed and warn off, a shortage proceeds and produces no message at
    // all.
    ScriptedMessages silent;
    EXPECT_EQ(applyRule(set.db(), "总库", lines, ShortageKind::Loss, true, false, refusal, question, silent),
              ShortageOutcome::Proceed);
    EXPECT_TRUE(silent.log.empty());
}

// A posting asked its operator on one judgment and judges again when it
// writes: the second holds when it asks nothing he was not asked.
TEST(ShortageRule, AJudgmentCoversALaterOneThatAsksNothingNew) {
    using D = ShortageDecision;
    // Wraps a decision and its short parts into a ShortageJudgment so each case fits on one line.
    const auto judged = [](D decision, std::vector<ShortPart> parts) {
        return ShortageJudgment{decision, parts};
    };
    // Part 00001 in 总库, held 1 and taking 2, so it is one short.
    const ShortPart held1{"00001", "总库", 1, 2};
    const struct Case {
        const char* name;
        ShortageJudgment asked;
        ShortageJudgment later;
        bool covers;
    } cases[] = {
        {"nothing short now", judged(D::Ask, {held1}), judged(D::Proceed, {}), true},
        {"allowed without a word", judged(D::Proceed, {}), judged(D::Proceed, {held1}), true},
        {"refused now", judged(D::Proceed, {}), judged(D::Refuse, {held1}), false},
        {"short now, not when asked", judged(D::Proceed, {}), judged(D::Ask, {held1}), false},
        {"as short as asked", judged(D::Ask, {held1}), judged(D::Ask, {held1}), true},
        {"less short", judged(D::Ask, {{"00001", "总库", 0, 2}}), judged(D::Ask, {held1}), true},
        {"shorter", judged(D::Ask, {held1}), judged(D::Ask, {{"00001", "总库", 0, 2}}), false},
        {"taking more", judged(D::Ask, {held1}), judged(D::Ask, {{"00001", "总库", 1, 3}}), false},
        {"another part", judged(D::Ask, {held1}), judged(D::Ask, {held1, {"00002", "总库", 0, 1}}), false},
        {"another warehouse", judged(D::Ask, {held1}), judged(D::Ask, {{"00001", "分库", 1, 2}}), false},
        {"codes as the set compares them", judged(D::Ask, {{"AB-7", "总库", 1, 2}}),
         judged(D::Ask, {{"ab-7", "总库", 1, 2}}), true},
    };
    // As the cases show, covers holds in three situations: the later judgment needs no question,
    // or the earlier one proceeded with nothing short. It also holds when both asked and every
    // later part matches an earlier one by code and warehouse, with no more taken and no less
    // held. Codes are compared without regard to case.
    for (const Case& c : cases)
        EXPECT_EQ(c.asked.covers(c.later), c.covers) << c.name;
}

TEST(ShortageRule, Labels) {
    struct Case {
        ShortageKind kind;
        const char* label;
    } cases[] = {
        {ShortageKind::Sale, "  销售数量："},
        {ShortageKind::PurchaseReturn, "  退货数量："},
        {ShortageKind::Transfer, "  调出数量："},
        {ShortageKind::Loss, "  报损数量："},
        {ShortageKind::TransferReversal, "  调入数量："},
        {ShortageKind::OverflowReversal, "  报溢数量："},
    };
    // Each label begins with two spaces, which separate it from the stock quantity in a
    // shortageText line.
    for (const Case& c : cases)
        EXPECT_EQ(shortageQuantityLabel(c.kind), QString::fromUtf8(c.label));
}
