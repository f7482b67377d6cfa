/*
 * Tests the query frame helpers: date presets counted from a given day, the Conditions builder
 * that turns filled-in controls into a where clause with numbered named placeholders and bound
 * values, and the customer search statement run against a scratch account set.
 */
#include "queryframe.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace QueryFrame;

// Weeks start on Monday, so a Monday's ThisWeek is that day alone. Yesterday from New Year crosses
// into the old year, and All starts at 2000-01-01 whatever the day.
TEST(QueryFrame, DatePresetsCountFromToday) {
    struct Case {
        DatePreset preset;
        QDate today;
        QDate first;
        QDate last;
    };
    // 2024-03-04 is a Monday and 2024-03-10 the Sunday after, so these cases cover both ends of
    // one week.
    const QDate monday(2024, 3, 4), sunday(2024, 3, 10), newYear(2024, 1, 1);
    const std::vector<Case> cases{
        {DatePreset::Today, sunday, sunday, sunday},
        {DatePreset::Yesterday, newYear, QDate(2023, 12, 31), QDate(2023, 12, 31)},
        {DatePreset::ThisWeek, monday, monday, monday},
        {DatePreset::ThisWeek, sunday, monday, sunday},
        {DatePreset::ThisMonth, sunday, QDate(2024, 3, 1), sunday},
        {DatePreset::ThisYear, sunday, newYear, sunday},
        {DatePreset::All, sunday, QDate(2000, 1, 1), sunday},
    };
    for (const Case& c : cases) {
        const Days d = presetDays(c.preset, c.today);
        // The preset's number goes into the message so a failing case names its preset.
        EXPECT_EQ(d.first, c.first) << int(c.preset);
        EXPECT_EQ(d.last, c.last) << int(c.preset);
    }
    QStringList captions;
    for (const PresetItem& item : standardPresets())
        captions << item.caption;
    EXPECT_EQ(captions, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"}));
}

TEST(QueryFrame, EmptyControlsAddNoConditionAndValuesAreBound) {
    Conditions c;
    // An empty string, whitespace-only text and an empty list each add nothing, so the statement
    // comes back unchanged.
    c.equals("W_Name", QString()).contains({"P_ID", "P_Name"}, "  ").inList("P_Specifications", {});
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.statement("select * from T").sql, "select * from T");

    // The period's end is exclusive: a last day of 2024-03-06 is bound as "< 2024-03-07", so times
    // during the last day still match.
    c.period("sc.Date_Time", QDate(2024, 3, 5), QDate(2024, 3, 6))
        .equals("W_Name", "总库")
        .contains({"P_ID", "P_Name"}, "o'k")
        .inList("P_Specifications", {"00000002", "00000003"})
        .raw("Zt=? or Zt=?", {2, 3});
    EXPECT_EQ(c.text(),
              "sc.Date_Time>=:q0 and sc.Date_Time<:q1 and W_Name=:q2 and (P_ID like :q3 or P_Name like "
              ":q4) and P_Specifications in (:q5,:q6) and (Zt=:q7 or Zt=:q8)");
    EXPECT_EQ(c.params(), (QVariantList{"2024-03-05", "2024-03-07", "总库", "%o'k%", "%o'k%", "00000002",
                                        "00000003", 2, 3}));
    // Every placeholder in the built statement has exactly one bound value.
    EXPECT_EQ(Sql::placeholders(c.statement("select 1").sql).size(), c.params().size());
    // A column name with extra characters is refused, and so is raw text with more ? marks than
    // values.
    EXPECT_THROW(c.equals("W_Name;drop", "x"), DbError);
    EXPECT_THROW(c.raw("a=?", {}), DbError);
    // Index 0, the "all" entry, yields an empty value and so no condition.
    EXPECT_EQ(listValue(0, "所有仓库"), QString());
    EXPECT_EQ(listValue(2, "分库"), "分库");
}

TEST(QueryFrame, CustomerSearchListsEnabledCustomersByCodeNameShortCodeOrTelephone) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,C_Stop) values"
                        "('00001','张记修理','ZJXL','138001',0),('00002','李氏车行','LSCH','139002',0),"
                        "('00003','停用客户','TYKH','138003',1)");
    auto names = [&](const QString& text) {
        QStringList out;
        QSqlQuery q = Sql::exec(set.db(), customerSearch(text));
        while (Sql::next(q))
            out << q.value("C_Name").toString();
        out.sort();
        return out;
    };
    EXPECT_EQ(names(""), (QStringList{"张记修理", "李氏车行"}));
    // "138" also matches the stopped customer's telephone, yet only the enabled one comes back;
    // "lsch" finds "LSCH" whatever the case.
    EXPECT_EQ(names("138"), QStringList{"张记修理"});
    EXPECT_EQ(names("lsch"), QStringList{"李氏车行"});
    EXPECT_EQ(names("00002"), QStringList{"李氏车行"});
    EXPECT_TRUE(names("停用").isEmpty());
}
