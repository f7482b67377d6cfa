/*
 * Checks the Employees record functions against a test account set. The areas covered are code
 * numbering, the editor's refusals, renames that rewrite the name in every copy column OnFile
 * lists for employees, deletion refusals, repeated codes, commission tiers, and the list and
 * picker statements. Helpers insert one row per copy column holding a given name and read each
 * back by rowid, so a test can see exactly which copies a rename rewrote. Deletion goes through
 * chosenRow on a PersonnelBasic rowid, which row() takes as the first record of a code.
 */
#include "employees.h"
#include "onfile.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages, quoted so that blanks show.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace Employees;

namespace {

// The columns a rename rewrites, as "table.column", in the order it runs.
QStringList renamedColumns() {
    // Each entry is "table.column"; copies and copyAt split it at the dot.
    return OnFile::columnNames(OnFileKind::Employee);
}

class EmployeeTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    // Returns the first column of the first row as an int; it is used for count(*) queries.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // The employee's first record, as the list's RowKey gives it.
    qint64 row(const QString& code) {
        return firstRowOf(db(), QStringLiteral("PersonnelBasic"), QStringLiteral("Personnel_id"), code);
    }
    // Builds a record holding only code, name and stop flag.
    EmployeeRecord employee(const char* code, const char* name, bool stop = false) {
        EmployeeRecord e;
        e.Personnel_id = code;
        e.Personnel_Name = QString::fromUtf8(name);
        e.Personnel_Stop = stop;
        return e;
    }
    // Collects column 0 of every row; the list and picker statements checked with it return the
    // code first.
    QStringList firstColumn(const Statement& s) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), s.sql, s.params);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Inserts one row per copy column holding `name`; returns the rowids.
    std::vector<qint64> copies(const QString& name) {
        // Each insert fills only the named column. The rowid comes from lastInsertId, so index i
        // of the result matches entry i of renamedColumns.
        std::vector<qint64> rowids;
        for (const QString& tc : renamedColumns()) {
            const QStringList parts = tc.split('.');
            QSqlQuery q = Sql::exec(
                db(), QStringLiteral("insert into %1(%2) values(:v0)").arg(parts[0], parts[1]), {name});
            rowids.push_back(q.lastInsertId().toLongLong());
        }
        return rowids;
    }
    // Reads copy i back by the rowid that copies returned for it; i indexes renamedColumns.
    QString copyAt(int i, qint64 rowid) {
        const QStringList parts = renamedColumns()[i].split('.');
        return Sql::scalar(db(), QStringLiteral("select %1 from %2 where rowid=:v0").arg(parts[1], parts[0]),
                           {rowid})
            .toString();
    }

    TestAccountSet set;
};

} // namespace

TEST_F(EmployeeTest, NextCode) {
    struct Case {
        std::vector<const char*> codes;
        const char* expected;
    };
    // Traced: an empty table gives 00001. The non-numeric A7 is ignored, so 00001 and 00002 give
    // 00003. 00099 gives 00100, keeping five digits. 00001 and 00010 give 00011, so the next code
    // follows the largest code, not the count of rows.
    for (const Case& c : {Case{{}, "00001"}, Case{{"00001", "00002", "A7"}, "00003"},
                          Case{{"00099"}, "00100"}, Case{{"00001", "00010"}, "00011"}}) {
        // Empties the table before each case, so the cases do not see each other's codes.
        Sql::exec(db(), "delete from PersonnelBasic");
        for (const char* code : c.codes)
            Sql::exec(db(), "insert into PersonnelBasic(Personnel_id) values(:v0)", {code});
        EXPECT_EQ(nextCode(db()), QString::fromLatin1(c.expected));
    }
}

TEST_F(EmployeeTest, RefusalsInTheEditorsOrder) {
    ASSERT_FALSE(add(db(), employee("00001", "张三")));
    struct Case {
        const char* code;
        const char* name;
        const char* text;
        const char* field;
    };
    // The order matters: a blank code is reported before a blank name, even when both are blank. "
    // 00001 " is trimmed before the duplicate check and so collides with 00001. field names the
    // editor field the refusal belongs to.
    for (const Case& c : {Case{" ", " ", "员工编号不能为空，请重新输入！", "Personnel_id"},
                          Case{"00002", "", "员工姓名不能为空，请重新输入！", "Personnel_Name"},
                          Case{" 00001 ", "李四", "该员工编号已经存在，请重新输入！", "Personnel_id"}}) {
        const std::optional<Refusal> refusal = add(db(), employee(c.code, c.name));
        ASSERT_TRUE(refusal.has_value()) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    // None of the refused records was written.
    EXPECT_EQ(count("select count(*) from PersonnelBasic"), 1);
    // The same name under another code is accepted.
    EXPECT_FALSE(add(db(), employee("00002", " 张三 ")));
    // The stored name is trimmed, and its short code is ZS.
    EXPECT_EQ(load(db(), "00002")->Personnel_Name, "张三");
    EXPECT_EQ(load(db(), "00002")->Personnel_NameShort, "ZS");
}

// "Li" and "LI" differ only in case, so each copy holding "LI" shows that the rename matches
// exactly, not case-insensitively.
TEST_F(EmployeeTest, RenameRewritesEveryCopyMatchedExactly) {
    // 18 copy columns are expected.
    EXPECT_EQ(renamedColumns().size(), 18);
    ASSERT_FALSE(add(db(), employee("00001", "Li")));
    ASSERT_FALSE(add(db(), employee("00002", "LI")));
    const std::vector<qint64> mine = copies("Li");
    const std::vector<qint64> others = copies("LI");
    // UseLog holds the old name in both U_Name and Content; the rename must leave this row as it
    // is (checked below).
    Sql::exec(db(), "insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','Li','Li')");

    EmployeeRecord e = *load(db(), "00001");
    // The surrounding blanks are trimmed before the name is stored and copied.
    e.Personnel_Name = " 王五 ";
    e.Personnel_Repair = true;
    e.Personnel_Group = "一组";
    ASSERT_FALSE(modify(db(), e));
    // Every one of my copies now carries the new name, and every copy of the other employee still
    // reads LI.
    for (int i = 0; i < renamedColumns().size(); ++i) {
        EXPECT_EQ(copyAt(i, mine[i]), "王五") << renamedColumns()[i].toStdString();
        EXPECT_EQ(copyAt(i, others[i]), "LI") << renamedColumns()[i].toStdString();
    }
    EXPECT_EQ(count("select count(*) from UseLog where U_Name='Li' and Content='Li'"), 1);
    const EmployeeRecord after = *load(db(), "00001");
    EXPECT_EQ(after.Personnel_Name, "王五");
    EXPECT_EQ(after.Personnel_NameShort, "WW");
    EXPECT_TRUE(after.Personnel_Repair);
    EXPECT_EQ(after.Personnel_Group, "一组");
}

TEST_F(EmployeeTest, AFailingRenameLeavesTheOldNameEverywhere) {
    ASSERT_FALSE(add(db(), employee("00001", "张三")));
    const std::vector<qint64> rows = copies("张三");
    // With Xj_Yh_jl dropped, the modify is expected to throw DbError. Both the record and copy 0
    // must then keep the old name, so the rename is undone as a whole.
    Sql::exec(db(), "drop table Xj_Yh_jl");
    EmployeeRecord e = *load(db(), "00001");
    e.Personnel_Name = "李四";
    EXPECT_THROW(modify(db(), e), DbError);
    EXPECT_EQ(load(db(), "00001")->Personnel_Name, "张三");
    EXPECT_EQ(copyAt(0, rows[0]), "张三");
}

TEST_F(EmployeeTest, DeletionIsRefusedWhileAStockMovementOrAMoneyRowNamesHim) {
    ASSERT_FALSE(add(db(), employee("00001", "张三")));
    ASSERT_FALSE(add(db(), employee("00002", "李四")));
    ASSERT_FALSE(add(db(), employee("00003", "王五")));
    // A StockChange row with Zt 4 names 张三. A KhFk row and an Fy_Sr_jl row both name 李四.
    Sql::exec(db(), "insert into StockChange(id,Zt,Personnel_Name) values('CK1',4,'张三')");
    Sql::exec(db(), "insert into KhFk(Fk_ID,Personnel_Name) values('SK1','李四')");
    Sql::exec(db(), "insert into Fy_Sr_jl(mc,Personnel_Name) values('房租','李四')");
    for (const char* code : {"00001", "00002"}) {
        // Rows are chosen by rowid, as the list hands them over, and then passed through
        // chosenRow.
        const std::optional<Refusal> refused = remove(db(), chosenRow(db(), "PersonnelBasic", row(code)));
        ASSERT_TRUE(refused.has_value()) << code;
        EXPECT_EQ(refused->text, "该员工已经发生过业务，不能删除！");
        EXPECT_TRUE(load(db(), code).has_value());
    }
    // 王五 appears in no movement or money row, so deleteRefusal finds nothing and the delete goes
    // through.
    EXPECT_FALSE(deleteRefusal(db(), row("00003")));
    EXPECT_FALSE(remove(db(), chosenRow(db(), "PersonnelBasic", row("00003"))));
    EXPECT_FALSE(load(db(), "00003").has_value());
}

// A set another program wrote holds two employees of code 00007: the code's
// first record is the one loaded and changed, and a delete removes the
// record of the row chosen alone.
TEST_F(EmployeeTest, OfARepeatedCodeTheFirstIsEditedAndTheChosenRowDeleted) {
    // Both rows are inserted directly, bypassing the duplicate check that add performs.
    Sql::exec(db(), "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
                    "values('00007','甲',0),('00007','乙',0)");
    // This row names 乙, the second record, so the rename of 甲 below must not touch it. It is
    // deleted before 乙 is removed, since a money row naming him would refuse the delete.
    Sql::exec(db(), "insert into Fy_Sr_jl(mc,Personnel_Name) values('房租','乙')");
    EmployeeRecord e = *load(db(), "00007");
    EXPECT_EQ(e.Personnel_Name, "甲");
    e.Personnel_Name = "甲一";
    e.Personnel_Group = "一组";
    ASSERT_FALSE(modify(db(), e));
    // Lists every record of code 00007 in rowid order as name/group; a missing group shows as an
    // empty string.
    const auto records = [&] {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), "select Personnel_Name||'/'||coalesce(Personnel_Group,'') from "
                                      "PersonnelBasic where Personnel_id='00007' order by rowid");
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // Only the first record took the new name and group.
    EXPECT_EQ(records(), (QStringList{"甲一/一组", "乙/"}));
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl where Personnel_Name='乙'"), 1);

    const qint64 second =
        Sql::scalar(db(), "select rowid from PersonnelBasic where Personnel_Name='乙'").toLongLong();
    Sql::exec(db(), "delete from Fy_Sr_jl");
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PersonnelBasic", second)));
    EXPECT_EQ(records(), QStringList{"甲一/一组"});
    // After these steps one RepeatedCodes row is on file for PersonnelBasic and code 00007.
    EXPECT_EQ(count("select count(*) from RepeatedCodes where TableName='PersonnelBasic' and Code='00007'"),
              1);
}

// An employee's commission tiers are his own settings: a rename takes them
// along (the tiered commission pays him under his new name), a delete takes
// them away unless another employee bears his name.
TEST_F(EmployeeTest, CommissionTiersFollowARenameAndGoWithTheEmployee) {
    ASSERT_FALSE(add(db(), employee("00001", "张三")));
    ASSERT_FALSE(add(db(), employee("00002", "李四")));
    ASSERT_FALSE(add(db(), employee("00003", "李四")));
    // Three tiers are inserted: two for 张三 and one for 李四, who is borne by two employees.
    for (const char* name : {"张三", "张三", "李四"})
        Sql::exec(db(), "insert into Personnel_Tc(Personnel_Name,Tc_SX,Tc_XX,Tc_JE) values(:v0,0,100000,5)",
                  {QString::fromUtf8(name)});
    EmployeeRecord e = *load(db(), "00001");
    e.Personnel_Name = "张三丰";
    ASSERT_FALSE(modify(db(), e));
    // Both of 张三's tiers followed the rename, and none is left under the old name.
    EXPECT_EQ(count("select count(*) from Personnel_Tc where Personnel_Name='张三丰'"), 2);
    EXPECT_EQ(count("select count(*) from Personnel_Tc where Personnel_Name='张三'"), 0);

    // Removing 00002 keeps the 李四 tier, because 00003 still bears that name.
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PersonnelBasic", row("00002"))));
    EXPECT_EQ(count("select count(*) from Personnel_Tc where Personnel_Name='李四'"), 1)
        << "another 李四 is on file";
    // Removing the last 李四 takes his tier. Removing 00001 takes the two tiers now under 张三丰,
    // leaving the table empty.
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PersonnelBasic", row("00003"))));
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PersonnelBasic", row("00001"))));
    EXPECT_EQ(count("select count(*) from Personnel_Tc"), 0);
}

TEST_F(EmployeeTest, ListsPickerAndHandlerNames) {
    ASSERT_FALSE(add(db(), employee("00001", "张三")));
    ASSERT_FALSE(add(db(), employee("00002", "李四", true)));
    ASSERT_FALSE(add(db(), employee("00003", "王五")));
    // The stopped 李四 is left out; the names come back in code order.
    EXPECT_EQ(activeNames(db()), QStringList({"张三", "王五"}));
    struct Case {
        const char* text;
        bool showDisabled;
        QStringList list;
        QStringList picker;
    };
    // " ls " is trimmed and matches 李四's short code regardless of case, but only in the list with
    // showDisabled, since the picker never shows a stopped employee. "0003" matches part of a
    // code.
    for (const Case& c : {Case{"", false, {"00001", "00003"}, {"00001", "00003"}},
                          Case{"", true, {"00001", "00002", "00003"}, {"00001", "00003"}},
                          Case{" ls ", true, {"00002"}, {}}, Case{"0003", false, {"00003"}, {"00003"}}}) {
        EXPECT_EQ(firstColumn(listStatement(c.text, c.showDisabled)), c.list) << c.text;
        EXPECT_EQ(firstColumn(pickerStatement(c.text)), c.picker) << c.text;
    }
}
