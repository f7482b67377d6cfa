/*
 * Tests the repair-item helpers against the fixture's account set. Labour lines are staged in
 * T_Table1 with amounts kept at hours times rate, then saved into T_Table under the document key;
 * the item editor's checks apply when adding to RepairBasic.
 */
#include "repairfixture.h"

// The picker's hours × rate: staged unchanged, changed in the panel, edited
// afterwards.
TEST_F(RepairTest, StagedItemsAmountIsHoursTimesRate) {
    const QString doc = QStringLiteral("WX2024030530-0001");
    const qint64 a = RepairItems::stage(db(), doc, "admin", "R01", 2, C("35"));
    const qint64 b = RepairItems::stage(db(), doc, "admin", "R01", 1.5, C("35"));
    EXPECT_EQ(rows("select P_ID,sl,dj,ZE,bz from T_Table1 order by Auto_ID"),
              (QList<QStringList>{{"R01", "2", "35", "70", ""}, {"R01", "1.5", "35", "52.5", ""}}));
    // The amount of 66 set here does not survive the hours change below: 3 hours × 35 gives 105,
    // so setStagedHours recomputes from the rate. Line b keeps its hand-set 40 because only its
    // amount is changed.
    RepairItems::setStagedAmount(db(), a, C("66"));
    RepairItems::setStagedHours(db(), a, 3);
    RepairItems::setStagedAmount(db(), b, C("40"));
    EXPECT_EQ(rows("select sl,ZE from T_Table1 order by Auto_ID"),
              (QList<QStringList>{{"3", "105"}, {"1.5", "40"}}));
    // 1.333 × 35 = 46.655 comes back as 46.66, rounded to cents.
    EXPECT_EQ(RepairItems::labourAmount(1.333, C("35")), C("46.66"));

    ASSERT_EQ(RepairItems::saveStaged(db(), doc), std::nullopt);
    EXPECT_EQ(rows("select P_ID,SL,DJ,ze,wx_zt,U_Name from T_Table where id=:v0 order by Auto_ID", {doc}),
              (QList<QStringList>{{"R01", "3", "35", "105", "1", "admin"},
                                  {"R01", "1.5", "35", "40", "1", "admin"}}));
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);
    // The first save emptied the staging table, so a second save refuses with the nothing-staged
    // text aimed at Edit1.
    EXPECT_EQ(RepairItems::saveStaged(db(), doc), (Refusal{RepairItems::NothingStagedText, "Edit1"}));
}

TEST_F(RepairTest, ItemEditorRefusesEmptyAndDuplicateCodesAndNames) {
    struct Case {
        const char* id;
        const char* name;
        const char* text;
    };
    // Codes and names are compared after trimming. A value of only spaces counts as empty, " R01 "
    // matches the existing R01, and " 保养" matches R02's name.
    for (const Case& c : {Case{"  ", "新项目", "维修代码不能为空，请重新输入！"},
                          Case{"R09", " ", "维修名称不能为空，请重新输入！"},
                          Case{" R01 ", "新项目", "该维修代码已经存在，请重新输入！"},
                          Case{"R09", " 保养", "该维修名称已经存在，请重新输入！"}}) {
        RepairItems::RepairItem item{c.id, c.name, 1, C("10"), C("1"), {}};
        const Check refusal = RepairItems::add(db(), item);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
    }
    // The stored values come out trimmed, and add fills the short name SLDW itself. Searching for
    // lowercase sldw below still finds R09.
    RepairItems::RepairItem item{" R09 ", "四轮定位 ", 2, C("40.5"), C("6"), "含调整"};
    ASSERT_EQ(RepairItems::add(db(), item), std::nullopt);
    EXPECT_EQ(
        rows("select R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ from RepairBasic where "
             "R_ID='R09'"),
        (QList<QStringList>{{"R09", "四轮定位", "SLDW", "2", "40.5", "6", "含调整"}}));
    EXPECT_EQ(RepairItems::totalCharge(2, C("40.5")), C("81"));
    QSqlQuery q = Sql::exec(db(), RepairItems::searchStatement(QStringLiteral("sldw")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "R09");
}
