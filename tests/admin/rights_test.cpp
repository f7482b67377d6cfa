/*
 * Checks the operator-rights lookup. Each group holds a right string with one character per
 * 1-based position, and rightAllowed and HasRight refuse only when that character is '0'. The
 * operator named exactly "admin" is exempt. The parameterised suite runs every case against each
 * of the six groups and checks that a refusal from HasRight logs exactly one no-permission
 * message. It also checks that the next group, whose string stays empty, still allows. Further
 * tests match the named right constants to their group and position, and check RightsTable's
 * columns, tree labels, lengths and the 94 right names.
 */
#include "messages.h"
#include "rights.h"
#include "rightstable.h"

#include <QSet>
#include <gtest/gtest.h>

// One parameter row: the operator name, the string placed into the group under test, the 1-based
// position asked for, and the expected answer.
struct RightCase {
    const char* operatorName;
    const char* rights; // the string of the tested group
    int position;
    bool allowed;
};

class RightsTest : public ::testing::TestWithParam<RightCase> {};

TEST_P(RightsTest, RefusesExactlyOnZero) {
    const RightCase c = GetParam();
    // Groups 0 to 5 are cast to RightsGroup, and each gets a fresh context, so only group g holds
    // the case's string.
    for (int g = 0; g < 6; ++g) {
        OperatorContext ctx;
        ctx.OperatorName = QString::fromUtf8(c.operatorName);
        ctx.OperatorRights[static_cast<std::size_t>(g)] = QString::fromUtf8(c.rights);
        const auto group = static_cast<RightsGroup>(g);
        EXPECT_EQ(rightAllowed(ctx, group, c.position), c.allowed) << c.rights << " @" << c.position;

        // HasRight reports through the messages object: nothing when allowed, and one noPermission
        // entry with a fixed caption and text when refused.
        ScriptedMessages msgs;
        EXPECT_EQ(HasRight(ctx, group, c.position, msgs), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(msgs.log.empty());
        } else {
            ASSERT_EQ(msgs.log.size(), 1u);
            EXPECT_EQ(msgs.log[0].kind, "noPermission");
            EXPECT_EQ(msgs.log[0].caption, "提示");
            EXPECT_EQ(msgs.log[0].text, "您没有权限操作该功能！");
        }
        // The other groups are untouched: their empty strings allow.
        const auto other = static_cast<RightsGroup>((g + 1) % 6);
        // (g + 1) % 6 wraps group 5 round to group 0, so the neighbouring check exists for every
        // group.
        EXPECT_TRUE(rightAllowed(ctx, other, c.position));
    }
}

// "10" at position 2 reads '0' and refuses, while position 3 lies past the end and allows.
// "1111011111" at position 5 reads its only '0'. Only '0' refuses, so "x" and a space allow. The
// admin exemption compares the name exactly, so "Admin" and "admin " with a trailing space are
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, RightsTest,
                         ::testing::Values(RightCase{"bob", "", 1, true},             // never saved
                                           RightCase{"bob", "0", 1, false},           //
                                           RightCase{"bob", "1", 1, true},            //
                                           RightCase{"bob", "10", 2, false},          //
                                           RightCase{"bob", "10", 3, true},           // beyond the end
                                           RightCase{"bob", "0000000000", 10, false}, //
                                           RightCase{"bob", "0000000001", 10, true},  //
                                           RightCase{"bob", "1111011111", 5, false},  //
                                           RightCase{"bob", "x", 1, true},            // any other character
                                           RightCase{"bob", " ", 1, true},            //
                                           RightCase{"admin", "0000000000", 3, true}, // admin may do anything
                                           RightCase{"Admin", "0000000000", 3, false}, // another name
                                           RightCase{"admin ", "0", 1, false}));

// Other is "1111111110", so its tenth character refuses orAccountSets (Other, 10). Kc is "11110",
// five characters long. Only the two '0' lookups refuse, so the shared log ends with two entries.
TEST(RightsTest, NamedConstantsTestTheirOwnPosition) {
    OperatorContext ctx;
    ctx.OperatorName = QStringLiteral("bob");
    ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Other)] = QStringLiteral("1111111110");
    ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)] = QStringLiteral("11110");
    ScriptedMessages msgs;
    EXPECT_FALSE(HasRight(ctx, orAccountSets, msgs));
    EXPECT_TRUE(HasRight(ctx, orGridColumns, msgs));
    EXPECT_FALSE(HasRight(ctx, strPostStocktake, msgs));
    EXPECT_TRUE(HasRight(ctx, strStockAlarm, msgs)); // missing character
    EXPECT_TRUE(HasRight(ctx, serOperators, msgs));  // other group
    EXPECT_EQ(msgs.log.size(), 2u);
}

// The six groups must come in this order. refusedString is the group's length in '0' characters,
// for example 13 for Kc. The lengths add up to 21+17+23+13+10+10 = 94, and the name set must reach
// the same 94 distinct names.
TEST(RightsTable, GroupsHaveTheirLengthsColumnsAndLabels) {
    const struct {
        RightsGroup group;
        const char* column;
        const char* node;
        int length;
    } expected[] = {
        {RightsGroup::Setup, "U_Setup", "系统设置", 21},
        {RightsGroup::Purchase, "U_Purchase", "配件进货", 17},
        {RightsGroup::Sale, "U_Sale", "配件销售", 23},
        {RightsGroup::Kc, "U_Kc", "库存管理", 13},
        {RightsGroup::Money, "U_Money", "钱流管理", 10},
        {RightsGroup::Other, "U_Other", "其它操作", 10},
    };
    ASSERT_EQ(RightsTable::groups().size(), 6u);
    int total = 0;
    QSet<QString> names;
    for (std::size_t i = 0; i < 6; ++i) {
        const RightsGroupInfo& g = RightsTable::groups()[i];
        EXPECT_EQ(g.group, expected[i].group);
        EXPECT_STREQ(g.column, expected[i].column);
        EXPECT_STREQ(g.nodeText, expected[i].node);
        EXPECT_EQ(RightsTable::length(g.group), expected[i].length);
        EXPECT_EQ(RightsTable::refusedString(g.group), QString(expected[i].length, QLatin1Char('0')));
        for (const RightEntry& r : g.rights) {
            EXPECT_FALSE(QString::fromUtf8(r.label).isEmpty());
            names.insert(QString::fromUtf8(r.name));
        }
        total += expected[i].length;
    }
    EXPECT_EQ(total, 94);
    EXPECT_EQ(names.size(), 94);
}

TEST(RightsTable, SpotLabels) {
    const struct {
        RightId id;
        const char* label;
    } cases[] = {
        {serViewParts, "查看配件信息"},
        {serOperators, "操作员设置"},
        {serSettlements, "付款方式设置"},
        {prPostPurchase, "保存进货单(无该权限时只能临时保存进货单)"},
        {prEditDocDate, "修改进货单退货单日期"},
        {sarFactoryRepair, "配件返厂维修"},
        {sarEditDocDate, "修改销售单退货单日期"},
        {strPostStocktake, "盘点时修正库存"},
        {strEditDocDate, "修改单据日期"},
        {mrDeleteCashMove, "删除出入款"},
        {orGridColumns, "设置表格显示列"},
        {orAccountSets, "账套管理"},
    };
    // Labels are checked at a sample of positions in every group, the first and last of several
    // among them.
    for (const auto& c : cases)
        EXPECT_EQ(RightsTable::label(c.id), QString::fromUtf8(c.label));
    // Other has length 10, so position 11 has no entry and find returns nullptr. The named
    // constants convert to the RightId of their group and position.
    EXPECT_EQ(RightsTable::find(RightId(RightsGroup::Other, 11)), nullptr);
    EXPECT_EQ(RightId(orAccountSets), RightId(RightsGroup::Other, 10));
    EXPECT_EQ(RightId(strShowCost), RightId(RightsGroup::Kc, 12));
}
