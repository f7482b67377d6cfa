/*
 * Saves a new employee with a per-item commission through TF_Set_PersonnelAdd, reads the record
 * back with Employees::load, then reopens it in modify mode to check that the stored mode and
 * amount are shown. A refused negative amount must leave the stored row as it was, and the next
 * valid save must write the amount, the mode and the department together.
 */
#include "TF_Set_PersonnelAdd.h"
#include "codes.h"
#include "employees.h"
#include "messages.h"
#include "numberedit.h"
#include "sql.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// A mechanic's commission mode and amount are saved by the editor, shown
// again when it is changed, and kept by a change of another field.
TEST(EmployeeCommission, EditorSavesAndShowsTheCommission) {
    TestAccountSet set;
    ScriptedMessages messages;
    {
        // The first editor has its own scope, so it is destroyed before the record is read back;
        // the messages log is shared with the second editor below.
        TF_Set_PersonnelAdd editor(set.dm(), messages);
        editor.AdvEdit2->setText(QStringLiteral("李师傅"));
        editor.AdvComboBox1->setCurrentIndex(editor.AdvComboBox1->findData(int(cmPerItem)));
        editor.AdvEdit6->setText(QStringLiteral("12.5"));
        editor.Button1Click();
        EXPECT_TRUE(messages.log.empty());
    }
    // The first employee saved in a fresh account set is expected to get code 00001.
    std::optional<Employees::EmployeeRecord> e = Employees::load(set.db(), QStringLiteral("00001"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Personnel_Tc, int(cmPerItem));
    EXPECT_EQ(e->Personnel_Tc_Je, *Currency::parse(QStringLiteral("12.5")));

    TF_Set_PersonnelAdd editor(set.dm(), messages);
    editor.setModifyForm(*e);
    EXPECT_EQ(editor.AdvComboBox1->currentText(), QStringLiteral("按商品销售提成"));
    EXPECT_EQ(editor.AdvEdit6->value(), e->Personnel_Tc_Je);
    editor.AdvEdit3->setText(QStringLiteral("维修车间"));
    editor.AdvEdit6->setText(QStringLiteral("-1"));
    editor.Button1Click(); // a negative amount is refused
    // The log was empty until now, so its one entry is the refusal of the negative amount.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(Sql::scalar(set.db(), QStringLiteral("select Personnel_Tc_Je from PersonnelBasic")).toDouble(),
              12.5);
    editor.AdvEdit6->setText(QStringLiteral("20"));
    editor.Button1Click();
    // The concatenation checks the whole row at once: 20.0 is the new amount read as a real, 1 is
    // the unchanged mode, and the department typed before the refused save was kept through the
    // refusal.
    EXPECT_EQ(Sql::scalar(set.db(),
                          QStringLiteral("select Personnel_Tc_Je||'/'||Personnel_Tc||'/'||Personnel_Section "
                                         "from PersonnelBasic"))
                  .toString(),
              QStringLiteral("20.0/1/维修车间"));
}
