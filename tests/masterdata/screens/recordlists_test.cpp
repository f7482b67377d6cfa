/*
 * Tests for the supplier, employee, customer and parts lists, the warehouse and settlement panel
 * dialogs, the category trees and the supplier and employee editors, all run on one fixture. A
 * table of ListCase rows gives the expected captions, columns, commands, editor, tree and rights
 * for each list. Most tests loop over that table, open each list through its factory and wrap the
 * checks in SCOPED_TRACE so a failure names the form. Before each test the fixture seeds one
 * record coded "00001" of each kind. ScriptedMessages logs every message and gives the yes or no
 * set beforehand with answer(); ModalScript steps handle modal dialogs in the order they open.
 */
#include "CategoryTreeView.h"
#include "TF_Part.h"
#include "TF_Set_Customer.h"
#include "TF_Set_CustomerAdd.h"
#include "TF_Set_Personnel.h"
#include "TF_Set_PersonnelAdd.h"
#include "TF_Set_Provide.h"
#include "TF_Set_ProvideAdd.h"
#include "TF_Set_Settlement.h"
#include "TF_Set_WareHouse.h"
#include "changes.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "inifile.h"
#include "messages.h"
#include "modals.h"
#include "partcatalog.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets googletest print a QString in a failed expectation as quoted text rather than as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The supplier, employee, customer and parts lists are one list set up four
// ways; each way shows its own captions, columns, commands, tree and editor,
// and guards its own commands by their rights.
namespace {

// One row per list kind. Strings are compared exactly, so spacing such as "导    出" and the leading
// spaces of the status line are part of what is expected.
struct ListCase {
    const char* formName;
    // Returns a list that is ready to inspect; the tests check its contents right after this call.
    std::function<std::unique_ptr<RecordList>(TDM&, Messages&)> open;
    const char* title;
    QStringList buttons;  // the tool bar, "name caption"
    QStringList menu;     // the list's menu, "-" a separator
    QStringList columns;  // the titles shown
    QString status;       // the status line; empty when there is none
    QString disabledTick; // "显示禁用…"
    bool functionKeys;    // F2 to F6 run the commands
    const char* editor;   // the editor's name, where "保存后继续添加" is remembered
    QString addTitle;
    QString modifyTitle;
    QString deleteQuestion; // naming the record it deletes
    // The table counted by count() and the one whose "00001" row is copied in the repeated-code
    // test.
    const char* table;
    const char* codeColumn;
    QString tree; // the title over the tree left of the list; empty when there is none
    // Rows that leave this empty have no command checked for refusal, and their delete is expected
    // to ask its question even with no rights.
    std::vector<std::pair<RecordList::Command, SetupRight>> rights; // each command guarded by a right
};

// Shared by the two lists that take function keys; the employee and parts rows expect an empty
// status instead.
const QString kStatus = QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");

// Built once, on the first call, and shared by every test. Rows that give fewer values leave tree
// and rights empty, as the supplier and employee rows do.
const std::vector<ListCase>& cases() {
    static const std::vector<ListCase> all{
        {"F_Set_Provide",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_Provide>(dm, m); },
         "供货商设置",
         {"SpeedButton1 添加", "SpeedButton2 修改", "SpeedButton3 删除", "SpeedButton4 导出",
          "SpeedButton5 打印", "SpeedButton6 退出"},
         {"N1 设置显示列", "-", "N3 添加供货商", "N4 修改供货商", "N5 删除供货商", "-", "N7 导    出",
          "N8 打    印"},
         {"供货商编号", "供货商名称", "联系人", "联系电话", "联系地址", "默认供货商", "是否禁用", "备注"},
         kStatus,
         "显示禁用供货商",
         true,
         "F_Set_ProvideAdd",
         "添加供货商",
         "修改供货商",
         "是否要删除该供货商信息吗?\n供货商编号：00001\n供货商名称：博世汽车配件",
         "ProvideBasic",
         "Provide_id"},
        {"F_Set_Personnel",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_Personnel>(dm, m); },
         "员工设置",
         {"SpeedButton1 添加员工", "SpeedButton2 修改员工", "SpeedButton3 删除员工", "SpeedButton4 导出员工",
          "SpeedButton5 打印", "SpeedButton6 退出"},
         {"N1 设置显示列", "-", "N3 添加员工", "N4 修改员工", "N5 删除员工", "-", "N7 导    出",
          "N8 打    印"},
         {"员工编号", "员工姓名", "所在部门", "是否禁用", "备注"},
         {},
         "显示禁用员工",
         false,
         "F_Set_PersonnelAdd",
         "添加员工",
         "修改员工",
         "是否要删除该员工信息吗?\n员工编号：00001\n员工姓名：张三",
         "PersonnelBasic",
         "Personnel_id"},
        {"F_Set_Customer",
         [](TDM& dm, Messages& m) {
             // The customer factory is the only one here that calls search() before returning;
             // every test still expects the seeded "00001" customer listed.
             auto list = std::make_unique<TF_Set_Customer>(dm, m, nullptr);
             list->search();
             return list;
         },
         "客户信息",
         {"SpeedButton5 添加", "SpeedButton7 修改", "SpeedButton8 删除", "SpeedButton10 导出",
          "SpeedButton12 打印", "SpeedButton11 导入", "SpeedButton13 退出"},
         {"N1 添加客户", "N2 修改客户", "N3 删除客户", "-", "N5 导    出", "N6 打    印", "-",
          "N8 设置显示列"},
         {"客户编号", "客户名称", "客户类型", "联系人", "联系电话", "业务员", "联系地址", "默认客户",
          "是否禁用", "备注"},
         kStatus,
         "显示禁用客户",
         true,
         "F_Set_CustomerAdd",
         "添加客户",
         "修改客户",
         "是否要删除该客户信息吗?\n客户编号：00001\n客户名称：李四",
         "CustomerBasic",
         "C_ID",
         "客户类型"},
        {"F_Part",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Part>(dm, m, nullptr); },
         "配件信息",
         {"SpeedButton5 添加配件", "SpeedButton7 修改配件", "SpeedButton8 删除配件", "SpeedButton9 批量调价",
          "SpeedButton10 导出配件", "SpeedButton11 导入配件", "SpeedButton12 打印", "SpeedButton4 隐藏车型",
          "SpeedButton13 退出"},
         {"N9 添加配件", "N10 修改配件", "N11 删除配件", "-", "N13 批量调价", "N14 导出配件", "N15 导入配件",
          "N16 打    印", "-", "N7 设置显示列", "N18 显示库存明细"},
         {"配件编码",  "配件名称", "配件简拼",  "单位",      "规格",      "品牌",      "适用车型",
          "是否禁用",  "是否进口", "计划进价1", "计划进价2", "计划进价3", "批发价格1", "批发价格2",
          "批发价格3", "零售价格", "最低售价",  "货架位置",  "产地",      "每包数量",  "重量",
          "用户手册",  "页次",     "序号",      "库存上限",  "库存下限",  "备注"},
         {},
         "显示禁用配件",
         false,
         "F_PartBasic",
         "添加配件信息",
         "修改配件信息",
         "是否要删除该配件信息?\n配件编码：00001\n配件名称：机油滤清器",
         "PartBasic",
         "P_ID",
         "适用车型",
         {{RecordList::Add, serAddPart},
          {RecordList::Modify, serEditPart},
          {RecordList::Delete, serDeletePart},
          {RecordList::BulkChange, serBulkPrice},
          {RecordList::Export, serExportParts},
          {RecordList::Import, serExportParts},
          {RecordList::Print, serExportParts}}},
    };
    return all;
}

// Hands the key straight to FormKeyDown, so the form needs neither focus nor a visible window.
void pressKey(HostedForm& form, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    form.FormKeyDown(&event);
    // A list may run the command once the key has been delivered.
    QApplication::processEvents();
}

// Each test gets a fresh account set; the seeded codes are the ones every ListCase question and
// code check expects.
class RecordLists : public ::testing::Test {
protected:
    // One record of each kind, "00001".
    void SetUp() override {
        Suppliers::SupplierRecord s;
        s.Provide_id = "00001";
        s.Provide_Name = QStringLiteral("博世汽车配件");
        // Each add must return a false value; any other result stops the test before it runs
        // against a partly seeded set.
        ASSERT_FALSE(Suppliers::add(db(), s));
        Employees::EmployeeRecord e;
        e.Personnel_id = "00001";
        e.Personnel_Name = QStringLiteral("张三");
        ASSERT_FALSE(Employees::add(db(), e));
        // Rebuilds the customer types as a root '00000001' with one child '00000002', so the
        // tree's first node has a child when the tree test tries to delete it.
        Sql::exec(db(), "delete from Customer_Type");
        Sql::exec(db(), "insert into Customer_Type(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                        "values(1,'0','00000001','所有客户',0,0),(2,'00000001','00000002','个人',0,0)");
        Customers::CustomerRecord c;
        c.C_ID = "00001";
        c.C_Name = QStringLiteral("李四");
        c.C_Type = "00000002";
        ASSERT_FALSE(Customers::add(db(), c));
        PartCatalog::PartRecord p;
        p.P_ID = "00001";
        p.P_Name = QStringLiteral("机油滤清器");
        p.P_Specifications = "00000001";
        // Parts are added through the data module rather than the bare database, and no second
        // value is given.
        ASSERT_FALSE(PartCatalog::add(set.dm(), p, std::nullopt));
    }
    QSqlDatabase db() { return set.db(); }
    // Counts every row of the kind's table: 1 after SetUp, 0 once the seeded record is deleted.
    int count(const ListCase& c) {
        return Sql::scalar(db(), QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(c.table)))
            .toInt();
    }

    TestAccountSet set;
    // Shared by all iterations of a test's loop, so each test clears log before it counts
    // messages.
    ScriptedMessages messages;
};

} // namespace

TEST_F(RecordLists, EachListShowsItsCaptionsColumnsAndCommands) {
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.formName);
        const std::unique_ptr<RecordList> list = c.open(set.dm(), messages);
        EXPECT_EQ(list->objectName(), c.formName);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.title));
        QStringList buttons;
        // Only direct children count, so the tree panel's own SpeedButton1 to 3 stay out of the
        // tool bar list.
        for (const QToolButton* b : list->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            buttons << b->objectName() + ' ' + b->text();
        EXPECT_EQ(buttons, c.buttons);
        QStringList menu;
        for (const QAction* a : list->PopupMenu1->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ' ' + a->text());
        EXPECT_EQ(menu, c.menu);
        QStringList titles;
        // Only visible columns are listed, in display order, so a hidden column would drop out of
        // the comparison.
        for (int column : list->DBGridEh1->visibleColumns())
            titles << list->DBGridEh1->columnTitle(column);
        EXPECT_EQ(titles, c.columns);
        // A list without a status bar yields an empty string, which matches the empty status in
        // its row.
        EXPECT_EQ(list->StatusBar1 ? list->StatusBar1->text() : QString(), c.status);
        EXPECT_EQ(list->CheckBox1->text(), c.disabledTick);
        EXPECT_EQ(list->listedCodes(), QStringList{"00001"});
        EXPECT_EQ(list->DBGridEh1->footerText(0), "记录数：");
        // Supplier and employee lists have no TreePanel; the empty string then matches their empty
        // tree field.
        const auto* tree = list->findChild<QWidget*>("TreePanel");
        EXPECT_EQ(tree ? tree->findChild<QLabel*>()->text() : QString(), c.tree);
        EXPECT_TRUE(!tree || !tree->isHidden());
    }
}

TEST_F(RecordLists, KeysAndButtonsOpenTheKindsEditorInItsAddAndModifyForms) {
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.formName);
        const QString section = QString::fromLatin1(c.editor);
        // Stores a ticked "continue adding" box in the editor's settings section so the add form
        // must open ticked. The add step clears it, and the final readBool (default true) passes
        // only if that false was written back.
        SysSetup::writeBool(section, "CheckBox3", true);
        const std::unique_ptr<RecordList> list = c.open(set.dm(), messages);
        QStringList seen;
        // The first step handles the add form and the second the modify form, in the order they
        // open.
        ModalScript script;
        // The parts list opens the part editor, whose forms its own tests drive.
        script.then([&](QDialog& d) {
            seen << d.objectName() + ' ' + d.windowTitle();
            // The code checks run only for a RecordEditor, while the tick and title checks run for
            // every editor. "00002" is the code after the seeded "00001".
            if (auto* editor = qobject_cast<RecordEditor*>(&d)) {
                EXPECT_FALSE(editor->isModifyForm());
                EXPECT_EQ(editor->code(), "00002") << "the next code";
                EXPECT_TRUE(editor->isContinuing()) << "as last remembered";
            }
            auto* tick = d.findChild<QCheckBox*>("CheckBox3");
            EXPECT_TRUE(tick->isChecked()) << "as last remembered";
            tick->click();
            d.reject();
        });
        script.then([&](QDialog& d) {
            seen << d.objectName() + ' ' + d.windowTitle();
            if (auto* editor = qobject_cast<RecordEditor*>(&d)) {
                EXPECT_TRUE(editor->isModifyForm());
                EXPECT_EQ(editor->code(), "00001");
            }
            // The modify form hides the tick, so it cannot change the remembered setting.
            EXPECT_TRUE(d.findChild<QCheckBox*>("CheckBox3")->isHidden());
            d.reject();
        });
        // Without function keys F2 and F3 open nothing; the buttons do.
        pressKey(*list, Qt::Key_F2);
        // For lists with function keys, F2 and F3 have already run both steps here; otherwise seen
        // stays empty and the buttons run them instead.
        pressKey(*list, Qt::Key_F3);
        if (!c.functionKeys) {
            EXPECT_TRUE(seen.isEmpty());
            list->button(RecordList::Add)->click();
            list->button(RecordList::Modify)->click();
        }
        // Each entry pairs the dialog's object name with its title, which also confirms the
        // editor's object name is the settings section read above.
        EXPECT_EQ(seen, (QStringList{section + ' ' + c.addTitle, section + ' ' + c.modifyTitle}));
        EXPECT_FALSE(SysSetup::readBool(section, "CheckBox3", true)) << "the cleared tick is remembered";
    }
}

TEST_F(RecordLists, DeletingAsksTheKindsQuestionAndDeletesOnlyOnYes) {
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.formName);
        const std::unique_ptr<RecordList> list = c.open(set.dm(), messages);
        messages.log.clear();
        // The delete question is answered no, so exactly one message is logged and the record
        // stays.
        messages.answer(false);
        list->run(RecordList::Delete);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log.back().caption, "系统提示");
        EXPECT_EQ(messages.log.back().text, c.deleteQuestion);
        EXPECT_EQ(count(c), 1);
        messages.answer(true);
        // Answered yes: the row leaves the table and the list refreshes to empty.
        list->run(RecordList::Delete);
        EXPECT_EQ(count(c), 0);
        EXPECT_TRUE(list->listedCodes().isEmpty());
        // An empty list deletes and exports nothing, and asks nothing.
        list->run(RecordList::Delete);
        list->run(RecordList::Export);
        // The log stays at the two questions, so delete and export on an empty list add no
        // message.
        EXPECT_EQ(messages.log.size(), 2u);
    }
}

// A guarded command refused to the operator shows the refusal and does
// nothing else; the others run for an operator without any right.
TEST_F(RecordLists, EachGuardedCommandTestsItsRightFirst) {
    OperatorContext& operatorContext = set.dm().context();
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.formName);
        const std::unique_ptr<RecordList> list = c.open(set.dm(), messages);
        // The operator is a clerk while rights are tested and is set back to admin at the end of
        // each kind's iteration.
        operatorContext.OperatorName = "clerk";
        for (const auto& [command, right] : c.rights) {
            SCOPED_TRACE(int(command));
            // Every right is granted, then only this command's right is cleared. For a right
            // numbered 5, character index 4 becomes '0'.
            operatorContext.OperatorRights[0] = QString(orEnd_ - 1, '1');
            operatorContext.OperatorRights[0][right - 1] = '0';
            messages.log.clear();
            // A script with no steps, so any dialog the refused command opens fails the test.
            ModalScript none; // a dialog opened fails the test
            list->run(command);
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log.back().kind, "noPermission");
        }
        // Refused commands changed nothing, including the guarded delete of the parts list.
        EXPECT_EQ(count(c), 1);
        // Without any right, an unguarded delete asks its question.
        operatorContext.OperatorRights[0] = QString(orEnd_ - 1, '0');
        messages.log.clear();
        messages.answer(false);
        list->run(RecordList::Delete);
        ASSERT_EQ(messages.log.size(), 1u);
        // Only the parts row guards Delete, so only that list shows the refusal with no rights;
        // the others ask the delete question.
        const bool guarded = std::any_of(c.rights.begin(), c.rights.end(),
                                         [](const auto& r) { return r.first == RecordList::Delete; });
        EXPECT_EQ(messages.log.back().text,
                  guarded ? QStringLiteral("您没有权限操作该功能！") : c.deleteQuestion);
        EXPECT_EQ(messages.log.back().kind, guarded ? "noPermission" : "question");
        operatorContext.OperatorName = "admin";
    }
}

// The warehouse and settlement-method dialogs are one dialog with an entry
// panel, set up two ways.
TEST_F(RecordLists, EachPanelDialogShowsItsCaptionsAndSavesAndDeletesThroughItsRules) {
    struct Case {
        const char* formName;
        std::function<std::unique_ptr<RecordPanelDialog>(TDM&, Messages&)> open;
        const char* title;
        QStringList buttons;
        QStringList columns;
        QString emptyName; // the refusal of an empty name
        QString deleteQuestion;
        // The name under test is bound to :v0 from the value list passed to Sql::scalar.
        const char* countSql; // records of the name :v0
    };
    const Case cases[] = {
        {"F_Set_WareHouse",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_WareHouse>(dm, m); },
         "仓库设置",
         {"SpeedButton1 添加仓库", "SpeedButton2 修改仓库", "SpeedButton3 删除仓库", "SpeedButton4 退出"},
         {"仓库名称"},
         "仓库名称不能为空！",
         "是否要删除该仓库吗?",
         "select count(*) from WareBasic where W_Name=:v0"},
        {"F_Set_Settlement",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_Settlement>(dm, m); },
         "付款方式(现金银行)设置",
         {"SpeedButton1 添加", "SpeedButton2 修改", "SpeedButton3 删除", "SpeedButton4 退出"},
         {"付款方式", "期初金额"},
         "付款方式不能为空！",
         "是否要删除该付款方式吗?",
         "select count(*) from Settlement where Settlement=:v0"},
    };
    const QString name = QStringLiteral("新名称");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        const std::unique_ptr<RecordPanelDialog> d = c.open(set.dm(), messages);
        EXPECT_EQ(d->objectName(), c.formName);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
        QStringList buttons;
        for (const QToolButton* b : d->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            buttons << b->objectName() + ' ' + b->text();
        EXPECT_EQ(buttons, c.buttons);
        QStringList titles;
        for (int column : d->DBGridEh1->visibleColumns())
            titles << d->DBGridEh1->columnTitle(column);
        EXPECT_EQ(titles, c.columns);

        messages.log.clear();
        // Opens the entry panel for adding, then saves with an empty name. Exactly one refusal is
        // expected, and the panel stays open.
        d->SpeedButton1Click();
        d->BitBtn1Click();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log.back().text, c.emptyName);
        EXPECT_FALSE(d->Panel1->isHidden()) << "the panel stays with its input";
        d->AdvEdit1->setText(name);
        d->BitBtn1Click();
        EXPECT_TRUE(d->Panel1->isHidden());
        ASSERT_TRUE(d->listedNames().contains(name));
        EXPECT_EQ(Sql::scalar(db(), QString::fromLatin1(c.countSql), {name}).toInt(), 1);

        // Moves the current row to the new name through the model's first list field, so the
        // deletes below act on that row.
        ASSERT_TRUE(
            d->findChild<SqlList*>()->locate(d->findChild<SqlList*>()->model()->listFieldName(0), name));
        messages.answer(false);
        // Answered no, the row stays; answered yes on the next click, it is gone from the table
        // and from the list.
        d->SpeedButton3Click();
        EXPECT_EQ(messages.log.back().caption, "系统提示");
        EXPECT_EQ(messages.log.back().text, c.deleteQuestion);
        EXPECT_EQ(Sql::scalar(db(), QString::fromLatin1(c.countSql), {name}).toInt(), 1);
        messages.answer(true);
        d->SpeedButton3Click();
        EXPECT_EQ(Sql::scalar(db(), QString::fromLatin1(c.countSql), {name}).toInt(), 0);
        EXPECT_FALSE(d->listedNames().contains(name));
        d->reject();
    }
}

// The parts and the customers list beside a category tree made one way.
TEST_F(RecordLists, TheTreeBesideEachListShowsItsCaptionsAndEditsItsNodes) {
    struct Case {
        const char* formName;
        std::function<std::unique_ptr<HostedForm>(TDM&, Messages&)> open;
        QString title;
        QStringList menu;
    };
    const Case cases[] = {
        {"F_Part",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Part>(dm, m, nullptr); },
         "适用车型",
         {"N4 增加子车型", "N5 修改车型", "N6 删除车型"}},
        {"F_Set_Customer",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_Customer>(dm, m, nullptr); },
         "客户类型",
         {"N9 增加子类型", "N10 修改类型", "N11 删除类型"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        const std::unique_ptr<HostedForm> form = c.open(set.dm(), messages);
        auto* panel = form->findChild<QWidget*>("TreePanel");
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->findChild<QLabel*>()->text(), c.title);
        QStringList buttons;
        // The search is recursive but limited to the panel, so only the tree's three buttons are
        // collected.
        for (const QToolButton* b : panel->findChildren<QToolButton*>())
            buttons << b->objectName() + ' ' + b->text();
        EXPECT_EQ(buttons, (QStringList{"SpeedButton1 增加", "SpeedButton2 修改", "SpeedButton3 删除"}));
        QStringList menu;
        for (const QAction* a : form->findChild<QMenu*>("PopupMenu2")->actions())
            menu << a->objectName() + ' ' + a->text();
        EXPECT_EQ(menu, c.menu);
        // Deleting a node with children is refused by the tree; its menu
        // entry and its button reach the same command.
        auto* tree = panel->findChild<CategoryTreeView*>();
        // Child count of the first node, or -1 when the tree is empty; it is compared after the
        // refused deletes.
        const int before = tree->topLevelItemCount() ? tree->topLevelItem(0)->childCount() : -1;
        messages.log.clear();
        // Selects the first node; in the customer tree this is the seeded root over its child
        // type.
        tree->setCurrentItem(tree->topLevelItem(0));
        panel->findChild<QToolButton*>("SpeedButton3")->click();
        // The third menu entry is the delete entry. The button and this entry each log one
        // refusal, for two messages in all.
        form->findChild<QMenu*>("PopupMenu2")->actions().at(2)->trigger();
        EXPECT_EQ(messages.log.size(), 2u);
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), before);
    }
}

// The supplier and employee editors are one plain editor laid out two ways:
// each walks its own controls with Tab (then "保存后继续添加" and the
// buttons) and its own fields with Enter, saving in the last one, and each
// box takes at most its column's length.
TEST_F(RecordLists, EachPlainEditorWalksItsControlsInItsOrder) {
    struct EditorCase {
        const char* name;
        std::function<std::unique_ptr<RecordEditor>(TDM&, Messages&)> open;
        QStringList tab;
        QStringList enter;
        std::vector<std::pair<const char*, int>> lengths;
    };
    const std::vector<EditorCase> editors{
        {"F_Set_ProvideAdd",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_ProvideAdd>(dm, m); },
         {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6", "AdvEdit7", "CheckBox1",
          "CheckBox2", "CheckBox3", "Button1", "Button2"},
         {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6", "AdvEdit7"},
         {{"AdvEdit1", FieldLengths::Code},
          {"AdvEdit2", FieldLengths::Name},
          {"AdvEdit3", FieldLengths::ShortText},
          {"AdvEdit4", FieldLengths::ShortText},
          {"AdvEdit5", FieldLengths::Name},
          {"AdvEdit7", FieldLengths::Remark}}},
        {"F_Set_PersonnelAdd",
         [](TDM& dm, Messages& m) { return std::make_unique<TF_Set_PersonnelAdd>(dm, m); },
         {"AdvEdit1", "AdvEdit2", "AdvEdit3", "CheckBox1", "CheckBox2", "AdvEdit4", "AdvComboBox1",
          "AdvEdit6", "AdvEdit5", "CheckBox3", "Button1", "Button2"},
         {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvComboBox1", "AdvEdit6", "AdvEdit5"},
         {{"AdvEdit1", FieldLengths::Code},
          {"AdvEdit2", FieldLengths::ShortText},
          {"AdvEdit3", FieldLengths::ShortText},
          {"AdvEdit4", FieldLengths::ShortText},
          {"AdvEdit5", FieldLengths::Remark}}},
    };
    for (const EditorCase& c : editors) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<RecordEditor> editor = c.open(set.dm(), messages);
        EXPECT_EQ(editor->objectName(), c.name);
        auto* first = editor->findChild<QWidget*>(c.tab.first());
        ASSERT_NE(first, nullptr);
        QStringList tab{first->objectName()};
        // Walks the focus chain once around from the first control, keeping only widgets that take
        // Tab focus and are named in the expected list. Unlisted widgets in the chain do not
        // affect the order compared.
        for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && c.tab.contains(w->objectName())) tab << w->objectName();
        EXPECT_EQ(tab, c.tab);
        QStringList enter;
        for (const QWidget* w : editor->keys()->enterOrder())
            enter << w->objectName();
        EXPECT_EQ(enter, c.enter);
        // Boxes not listed here, such as the employee editor's AdvEdit6, have no length checked.
        for (const auto& [name, length] : c.lengths)
            EXPECT_EQ(editor->findChild<QLineEdit*>(name)->maxLength(), length) << name;
    }
}

// A set another program wrote can hold two records of one code. The operator
// stands on the second: whatever another copy commits, each list follows the
// books and stays on that record, and 删除 asks about it.
TEST_F(RecordLists, EachListStaysOnTheChosenRecordOfARepeatedCodeWhenAnotherCopyCommits) {
    // Name column for each list, used to mark the duplicate row and read it back.
    const std::map<QString, QString> nameColumns{{"F_Set_Provide", "Provide_Name"},
                                                 {"F_Set_Personnel", "Personnel_Name"},
                                                 {"F_Set_Customer", "C_Name"},
                                                 {"F_Part", "P_Name"}};
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    // A first check() before the other copy writes anything; the later check is then expected to
    // report the new commit.
    watch.check();
    for (const ListCase& c : cases()) {
        SCOPED_TRACE(c.formName);
        const QString table = QString::fromLatin1(c.table);
        const QString name = nameColumns.at(QString::fromLatin1(c.formName));
        // Copies the "00001" row within its own table through the other copy, leaving two rows
        // with one code.
        Sql::exec(other->db(), QStringLiteral("insert into %1 select * from %1 where %2='00001'")
                                   .arg(table, QString::fromLatin1(c.codeColumn)));
        // The copy was inserted last, so it holds the largest rowid in the table.
        const qint64 second =
            Sql::scalar(other->db(), QStringLiteral("select max(rowid) from %1").arg(table)).toLongLong();
        // Renames only the copy, so the two rows can be told apart by name.
        Sql::exec(other->db(), QStringLiteral("update %1 set %2='乙件' where rowid=:v0").arg(table, name),
                  {second});
        const std::unique_ptr<RecordList> form = c.open(set.dm(), messages);
        // The grid sits inside an SqlList, which gives access to its rows and current record.
        auto* list = qobject_cast<SqlList*>(form->DBGridEh1->parentWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount(), 2);
        // RowKey carries the rowid read above, so this makes the copy the current row.
        ASSERT_TRUE(list->locate(QStringLiteral("RowKey"), second));

        ChangeHub::announce(other->db(), AllChanges);
        ASSERT_TRUE(watch.check());
        // After the refresh the current row is still the copy, not the first row with the same
        // code.
        EXPECT_EQ(list->currentValue(QStringLiteral("RowKey")).toLongLong(), second);
        EXPECT_EQ(list->currentValue(name).toString(), QStringLiteral("乙件"));
        messages.log.clear();
        messages.answer(false);
        form->run(RecordList::Delete);
        ASSERT_EQ(messages.log.size(), 1u);
        // The delete question is built from the current row, so it ends with the copy's name.
        EXPECT_TRUE(messages.log.back().text.endsWith(QStringLiteral("：乙件")))
            << messages.log.back().text.toStdString();
    }
}

// An employee another copy adds shows in the open 员工设置 list once its
// commit is heard, as a supplier, customer or part does in theirs.
TEST_F(RecordLists, TheEmployeeListShowsAnEmployeeAnotherCopyAdds) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Unlike the loop tests, this list is shown and the event queue drained before its rows are
    // counted.
    const std::unique_ptr<RecordList> form = std::make_unique<TF_Set_Personnel>(set.dm(), messages);
    form->show();
    QApplication::processEvents();
    auto* list = qobject_cast<SqlList*>(form->DBGridEh1->parentWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);

    Employees::EmployeeRecord e;
    e.Personnel_id = "00002";
    e.Personnel_Name = QStringLiteral("王五");
    // The new employee is added through the other copy's database, not the one the list reads.
    ASSERT_FALSE(Employees::add(other->db(), e));
    ASSERT_TRUE(watch.check());
    // Lets the list apply the heard commit before the rows are counted again.
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 2);
}
