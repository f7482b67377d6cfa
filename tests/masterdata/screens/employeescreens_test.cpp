/*
 * Drives the employee list, the add and modify editor, the employee picker and the document-side
 * quick add through their widgets, each test on a fresh TestAccountSet. A dialog that opens
 * modally is handled by a ModalScript callback, queued before the click that opens it.
 * ScriptedMessages records every message box in its log, and answer() sets the reply to the next
 * question. The fixture's employee() helper inserts rows through Employees::add, so each screen
 * opens on known data.
 */
#include "TF_SelectYG.h"
#include "TF_Set_Personnel.h"
#include "TF_Set_PersonnelAdd.h"
#include "datagrid.h"
#include "messages.h"
#include "modals.h"
#include "pickers.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Lets gtest print QString values in failed comparisons as quoted text rather than as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Shows the widget, makes it the active window and processes pending events, so that focus changes
// have taken effect before focusWidget() is checked.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Returns "none" when no widget has focus, so focus checks stay plain string comparisons.
QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
}

class EmployeeScreens : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // The defaults give an active employee who is not a mechanic and has no group. ASSERT_FALSE
    // requires add to report no failure. A fatal failure here returns only from this helper, not
    // from the calling test.
    void employee(const QString& code, const QString& name, bool disabled = false, bool mechanic = false,
                  const QString& group = {}) {
        Employees::EmployeeRecord e;
        e.Personnel_id = code;
        e.Personnel_Name = name;
        e.Personnel_Stop = disabled;
        e.Personnel_Repair = mechanic;
        e.Personnel_Group = group;
        ASSERT_FALSE(Employees::add(db(), e));
    }
    // Returns an empty string when nothing was logged, so a check made after no message fails
    // cleanly and does not read past the end of the log.
    QString lastText() { return messages.log.empty() ? QString() : messages.log.back().text; }

    TestAccountSet set;
    ScriptedMessages messages;
};

} // namespace

// The disabled employee is hidden until CheckBox1 is ticked. The mechanic columns stay hidden even
// though 00001 is a mechanic, and the footer counts only the listed rows.
TEST_F(EmployeeScreens, ListHidesDisabledEmployeesAndTheMechanicColumns) {
    employee("00001", "张师傅", false, true, "钣金组");
    employee("00002", "李会计");
    employee("00003", "已离职的王五", true);
    TF_Set_Personnel f(set.dm(), messages);
    EXPECT_EQ(f.objectName(), "F_Set_Personnel");
    EXPECT_EQ(f.windowTitle(), "员工设置");
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002"}));
    DataGrid* g = f.DBGridEh1;
    QStringList titles;
    for (int c : g->visibleColumns())
        titles << g->columnTitle(c);
    EXPECT_EQ(titles, (QStringList{"员工编号", "员工姓名", "所在部门", "是否禁用", "备注"}));
    EXPECT_EQ(g->footerText(g->columnOfField("Personnel_id")), "记录数：");
    EXPECT_EQ(g->footerText(g->columnOfField("Personnel_Name")), "2");
    f.CheckBox1->click();
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002", "00003"}));
    // The surrounding spaces must be ignored, and the search must match on the short code as well
    // as on the name.
    f.AdvEdit1->setText(" zsf ");
    QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(f.listedCodes(), QStringList{"00001"}) << "the short code of 张师傅";
}

TEST_F(EmployeeScreens, EditorAddsGoesOnAddingAndOpensTheWorkGroupOnlyForMechanics) {
    employee("00099", "老员工");
    TF_Set_Personnel f(set.dm(), messages);
    ModalScript script;
    script.then<TF_Set_PersonnelAdd>([&](TF_Set_PersonnelAdd& d) {
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "添加员工");
        // The proposed code is one more than the highest existing code: 00099 gives 00100.
        EXPECT_EQ(d.AdvEdit1->text(), "00100");
        EXPECT_FALSE(d.AdvEdit4->isEnabled());
        d.CheckBox2->click();
        EXPECT_TRUE(d.AdvEdit4->isEnabled());
        // Ticking the mechanic box enables the group field and moves focus into it.
        EXPECT_EQ(QApplication::focusWidget(), d.AdvEdit4);
        d.AdvEdit4->setText("机修一组");
        d.CheckBox2->click();
        EXPECT_FALSE(d.AdvEdit4->isEnabled());
        EXPECT_EQ(d.AdvEdit4->text(), "") << "unticking clears the group";
        d.CheckBox2->click();
        d.AdvEdit4->setText("机修一组");
        d.AdvEdit2->setText("  赵师傅  ");
        d.AdvEdit3->setText("维修部");
        d.AdvEdit5->setText("老师傅");
        // This saves 00100 as disabled, which is why the list below omits it.
        d.CheckBox1->setChecked(true);
        // CheckBox3 starts ticked, so the dialog stays open after the save. The code advances to
        // 00101, the name, remark and disabled flag are cleared, the department is kept, and focus
        // returns to the code field.
        QTest::keyClick(d.AdvEdit5, Qt::Key_Return); // Enter in the remark saves
        ASSERT_TRUE(d.isVisible()) << "保存后继续添加 is on";
        EXPECT_EQ(d.AdvEdit1->text(), "00101");
        EXPECT_EQ(d.AdvEdit2->text(), "");
        EXPECT_EQ(d.AdvEdit5->text(), "");
        EXPECT_FALSE(d.CheckBox1->isChecked());
        EXPECT_EQ(d.AdvEdit3->text(), "维修部") << "the department stays for the next one";
        EXPECT_EQ(focusName(), "AdvEdit1");
        d.AdvEdit2->setText("钱师傅");
        // Unticking CheckBox3 makes this save close the dialog, which lets SpeedButton1Click
        // return.
        d.CheckBox3->setChecked(false);
        d.Button1->click();
    });
    f.SpeedButton1Click();
    EXPECT_EQ(f.listedCodes(), (QStringList{"00099", "00101"})) << "the disabled 00100 is not listed";
    EXPECT_EQ(f.currentCode(), "00101");
    QSqlQuery q = Sql::exec(db(), "select Personnel_Name,Personnel_Section,Personnel_Repair,Personnel_Group,"
                                  "Personnel_Stop from PersonnelBasic where Personnel_id='00100'");
    ASSERT_TRUE(Sql::next(q));
    // The name is stored trimmed of the spaces typed around it.
    EXPECT_EQ(q.value(0).toString(), "赵师傅");
    EXPECT_EQ(q.value(1).toString(), "维修部");
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toString(), "机修一组");
    EXPECT_EQ(q.value(4).toInt(), 1);
}

TEST_F(EmployeeScreens, RenameThroughTheListRewritesTheHandlerAndRefusalsFocusTheirField) {
    employee("00001", "张三");
    // A PJ_CK row refers to the employee by name, so the rename must rewrite it there as well.
    Sql::exec(db(), "insert into PJ_CK(id,Personnel_Name) values('XS1','张三')");
    TF_Set_Personnel f(set.dm(), messages);
    ModalScript script;
    script.then<TF_Set_PersonnelAdd>([](TF_Set_PersonnelAdd& d) {
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "修改员工");
        EXPECT_FALSE(d.AdvEdit1->isEnabled());
        // The continue-adding box is hidden in modify mode.
        EXPECT_TRUE(d.CheckBox3->isHidden());
        EXPECT_EQ(d.oldName(), "张三");
        d.AdvEdit2->setText("   ");
        // Focus is moved away first, so the check below shows that the refusal itself moves focus
        // back to the name field.
        d.AdvEdit5->setFocus();
        d.Button1->click();
        EXPECT_EQ(focusName(), "AdvEdit2");
        d.AdvEdit2->setText("张三丰");
        d.Button1->click();
    });
    f.SpeedButton2Click();
    // There is only one message because the second save succeeded without one.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "员工姓名不能为空，请重新输入！");
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(Sql::scalar(db(), "select Personnel_Name from PJ_CK where id='XS1'").toString(), "张三丰");

    // The code of the add form.
    messages.log.clear();
    TF_Set_PersonnelAdd d(set.dm(), messages);
    activate(&d);
    // A blank code and a duplicate of 00001 must both be refused, each with its own message, and
    // each must move focus from the name field back to the code field.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {" ", "李四", "员工编号不能为空，请重新输入！"},
        {"00001", "李四", "该员工编号已经存在，请重新输入！"},
    };
    for (const auto& [code, name, message] : cases) {
        d.AdvEdit1->setText(QString::fromUtf8(code));
        d.AdvEdit2->setText(QString::fromUtf8(name));
        d.AdvEdit2->setFocus();
        d.Button1->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(message));
        EXPECT_EQ(focusName(), "AdvEdit1") << message;
    }
    // Neither refused case saved a row; only 00001 remains.
    EXPECT_EQ(count("select count(*) from PersonnelBasic"), 1);
}

TEST_F(EmployeeScreens, DeletingAsksAndRefusesEmployeesWithBusiness) {
    employee("00001", "有业务的员工");
    employee("00002", "新员工");
    Sql::exec(db(),
              "insert into StockChange(id,Zt,P_ID,Sl,Personnel_Name) values('XS1',1,'P1',1,'有业务的员工')");
    TF_Set_Personnel f(set.dm(), messages);
    // With the first row current, the StockChange row under that employee's name blocks the
    // deletion.
    f.SpeedButton3Click();
    EXPECT_EQ(lastText(), "该员工已经发生过业务，不能删除！");
    ASSERT_TRUE(f.PersonnelList->locate("Personnel_id", "00002"));
    // The reply is set before the question is asked, and the answer is yes.
    messages.answer(true);
    f.SpeedButton3Click();
    EXPECT_EQ(messages.log.back().kind, "question");
    // The confirmation shows both the code and the name of the row to delete.
    EXPECT_EQ(lastText(), "是否要删除该员工信息吗?\n员工编号：00002\n员工姓名：新员工");
    EXPECT_EQ(f.listedCodes(), QStringList{"00001"});
}

TEST_F(EmployeeScreens, PickerListsActiveEmployeesAndEnterOnlySearches) {
    employee("00001", "张师傅", false, true, "机修组");
    employee("00002", "张会计");
    employee("00003", "张停用", true);
    ModalScript script;
    script.then<TF_SelectYG>([](TF_SelectYG& p) {
        activate(&p);
        EXPECT_EQ(p.windowTitle(), "选择员工");
        // The disabled 00003 is left out of the picker.
        EXPECT_EQ(p.listedCodes(), (QStringList{"00001", "00002"}));
        p.AdvEdit1->setText("会计");
        QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
        // Enter only filters the list; even a single match is not chosen by it.
        EXPECT_TRUE(p.isVisible()) << "one match is not chosen by Enter";
        EXPECT_EQ(p.listedCodes(), QStringList{"00002"});
        EXPECT_EQ(focusName(), "AdvEdit1");
        // Space on the search box picks the current, single listed row.
        QTest::keyClick(p.AdvEdit1, Qt::Key_Space);
    });
    const auto picked = Pickers::pickEmployee(nullptr, set.dm(), QString());
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->Personnel_Name, "张会计");

    // 新增 from the picker: one save closes the editor; the new one is current.
    ModalScript adding;
    // The callbacks run in the order queued: first the picker, then the editor it opens.
    adding.then<TF_SelectYG>([](TF_SelectYG& p) {
        QTest::keyClick(p.AdvEdit1, Qt::Key_F9);
        // 00004 follows the three existing codes.
        EXPECT_EQ(p.chosenCode(), "00004");
        QTest::keyClick(p.DBGridEh1, Qt::Key_Return);
    });
    adding.then<TF_Set_PersonnelAdd>([](TF_Set_PersonnelAdd& d) {
        // The continue-adding box is hidden here too, so one save closes the editor.
        EXPECT_TRUE(d.CheckBox3->isHidden());
        d.AdvEdit2->setText("新来的师傅");
        d.Button1->click();
    });
    // pick returns the employee just added, because a save from the picker makes the new row
    // current.
    EXPECT_EQ(TF_SelectYG::pick(set.dm(), messages, QString())->Personnel_Name, "新来的师傅");
}

TEST_F(EmployeeScreens, TheDocumentFormsPlusAddsOneEmployeeAndHandsBackTheName) {
    ModalScript script;
    script.then<TF_Set_PersonnelAdd>([](TF_Set_PersonnelAdd& d) {
        EXPECT_TRUE(d.CheckBox3->isHidden());
        d.AdvEdit2->setText(" 孙经办 ");
        d.Button1->click();
    });
    // The name is returned trimmed of its surrounding spaces.
    EXPECT_EQ(TF_Set_PersonnelAdd::addFromDocument(set.dm(), messages), "孙经办");
    ModalScript cancelled;
    // thenDone(QDialog::Rejected) closes the next modal dialog as cancelled, so addFromDocument
    // returns no name.
    cancelled.thenDone(QDialog::Rejected);
    EXPECT_FALSE(TF_Set_PersonnelAdd::addFromDocument(set.dm(), messages));
}
