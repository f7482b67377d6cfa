/*
 * Tests the part editor (TF_PartBasic) and the parts list (TF_Part) against a test account set
 * that the PartScreens fixture seeds with a four-node vehicle-model tree, two warehouses, one
 * unit, brand and shelf value and automatic part codes. Editor builds the editor as the list does
 * for adding; tests fill its fields, press save or keys, then check the ScriptedMessages log, the
 * focused widget and the rows in PartBasic, Stock, StockChange and the list tables. PartList adds
 * four parts, one disabled, and opens the list; its tests reach the editor through
 * beforeEditorShown, posting a zero timer so the scripted steps run after the editor is shown.
 * ModalScript answers other modal dialogs, and anotherCopy with OtherCommits stands for a second
 * program on the same set.
 */
#include "CategoryTreeView.h"
#include "TF_M_Input_new.h"
#include "TF_Part.h"
#include "TF_PartBasic.h"
#include "TF_SetPrice.h"
#include "changes.h"
#include "datagrid.h"
#include "gridfilterrow.h"
#include "inifile.h"
#include "messages.h"
#include "modals.h"
#include "partimport.h"
#include "pinyin.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "tdm.h"
#include "testsupport.h"
#include "workbook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets gtest print a QString as quoted text in failure output; found by argument-dependent lookup.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// An account set with a small vehicle-model tree, two warehouses, a few
// lookup values and parts.
class PartScreens : public ::testing::Test {
protected:
    // Part_Class is emptied first, then refilled as a tree: node 1 with father "0" is the top,
    // nodes 2 and 4 hang under it and node 3 under node 2. trees.loadAll must follow the inserts
    // so the in-memory trees match the table. A nonzero AutoPartID makes the editor propose the
    // next code, five digits long as the tests show; zero leaves the code field empty.
    void SetUp() override {
        Sql::exec(db(), "delete from Part_Class");
        node(1, "0", "00000001", "所有车型");
        node(2, "00000001", "00000002", "大众");
        node(3, "00000002", "00000003", "捷达");
        node(4, "00000001", "00000004", "丰田");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('1','主仓库')");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('2','二号库')");
        Sql::exec(db(), "insert into P_Unit(P_Unit) values('个')");
        Sql::exec(db(), "insert into P_Brand(P_Brand) values('博世')");
        Sql::exec(db(), "insert into hjwz(hjwz) values('A-01')");
        trees.loadAll(db());
        ctx().AutoPartID = 5;
    }
    QSqlDatabase db() { return set.db(); }
    OperatorContext& ctx() { return set.dm().context(); }
    // Reads the statement's single value as an int, for counting rows.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // Father_Num holds the parent's Child_Num code, which links the nodes; Folder and FileType are
    // always 0 here.
    void node(int id, const char* father, const char* code, const char* name) {
        Sql::exec(db(),
                  "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, QString::fromUtf8(name)});
    }
    // P_Specifications holds the class code of the part's vehicle model, the short name is left
    // empty, and disabled parts get P_StopUse 1, which the list hides unless asked.
    void part(const QString& code, const QString& name, const QString& cls, bool disabled = false) {
        Sql::exec(db(),
                  "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_StopUse) "
                  "values(:v0,:v1,'',:v2,:v3)",
                  {code, name, cls, disabled ? 1 : 0});
    }
    // Shows a window and makes it the active one, so that focus moves.
    static void activate(QWidget* w) {
        // Tests that compare QApplication::focusWidget need the window active and pending events
        // processed first, or focus changes do not take effect.
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    // Keeps only the texts of logged messages of one kind, such as "noPermission" or "question".
    std::vector<QString> texts(const char* kind) {
        std::vector<QString> out;
        for (const auto& e : messages.log)
            if (e.kind == QLatin1String(kind)) out.push_back(e.text);
        return out;
    }
    // Both return an empty string on an empty log, so a check against them fails plainly rather
    // than reading past the end.
    QString lastText() { return messages.log.empty() ? QString() : messages.log.back().text; }
    QString lastCaption() { return messages.log.empty() ? QString() : messages.log.back().caption; }

    TestAccountSet set;
    CategoryTrees trees;
    ScriptedMessages messages;
};

// An editor as the parts list makes it for adding.
struct Editor {
    // mainTrees points at the fixture's trees so that changes made in the editor's model picker
    // reach the program's copy when the editor closes.
    Editor(TDM& dm, Messages& messages, CategoryTrees& trees) : dialog(dm, messages) {
        dialog.setTree(trees.partClass);
        dialog.mainTrees = &trees;
    }
    // Selecting a node is not enough: the picker's confirm, SpeedButton1Click, is what sets the
    // part's model, as a typed name counts as no choice.
    void chooseModel(const QString& code) {
        dialog.RzTreeView1->setCurrentItem(dialog.RzTreeView1->findCode(code));
        dialog.SpeedButton1Click();
    }
    TF_PartBasic dialog;
};

} // namespace

// ------------------------------------------------------------------ editor

TEST_F(PartScreens, EditorOpensWithTheNextCodeListsAndFirstWarehouse) {
    // With 00041 stored, the proposed code is 00042; the warehouse box holds both warehouses with
    // the first chosen, and each list box offers its seeded value at index 0 without choosing it.
    part("00041", "滤芯", "00000002");
    Editor e(set.dm(), messages, trees);
    EXPECT_EQ(e.dialog.windowTitle(), "添加配件信息");
    EXPECT_EQ(e.dialog.AdvEdit1->text(), "00042");
    EXPECT_EQ(e.dialog.AdvComboBox2->currentText(), "主仓库");
    EXPECT_EQ(e.dialog.AdvComboBox2->count(), 2);
    EXPECT_EQ(e.dialog.AdvComboBox1->findText("个"), 0);
    EXPECT_EQ(e.dialog.AdvComboBox3->findText("博世"), 0);
    EXPECT_EQ(e.dialog.AdvComboBox7->findText("A-01"), 0);
    EXPECT_EQ(e.dialog.AdvComboBox1->currentText(), "");
    EXPECT_EQ(e.dialog.AdvEdit4->text(), "0.00");
    EXPECT_TRUE(e.dialog.CheckBox3->isChecked()) << "保存后继续添加 is on until the operator clears it";
    EXPECT_FALSE(e.dialog.RzGroupBox4->isHidden());
    // Clearing CheckBox3 is written to the setup under F_PartBasic, so the next editor opens with
    // it cleared.
    e.dialog.CheckBox3->click();
    EXPECT_FALSE(SysSetup::readBool("F_PartBasic", "CheckBox3", true));
    Editor again(set.dm(), messages, trees);
    EXPECT_FALSE(again.dialog.CheckBox3->isChecked());

    // With automatic codes turned off, the code field starts empty.
    ctx().AutoPartID = 0;
    Editor manual(set.dm(), messages, trees);
    EXPECT_EQ(manual.dialog.AdvEdit1->text(), "");
}

TEST_F(PartScreens, EnterMovesThroughTheFieldsInTheirOrder) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    // Each pair names a field and the one Enter must move to. Only these pairs are checked, and
    // each step first puts focus on its own field, so one wrong hop does not spoil the next.
    const std::vector<std::pair<QWidget*, QWidget*>> steps{
        {d.AdvEdit1, d.AdvEdit2},        {d.AdvEdit2, d.AdvComboBox1},     {d.AdvComboBox1, d.AdvEditBtn1},
        {d.AdvEditBtn1, d.AdvComboBox4}, {d.AdvComboBox4, d.AdvComboBox3}, {d.AdvComboBox3, d.AdvComboBox7},
        {d.AdvComboBox7, d.AdvEdit3},    {d.AdvEdit3, d.AdvEdit4},         {d.AdvEdit4, d.AdvEdit5},
        {d.AdvEdit10, d.AdvEdit11},      {d.AdvEdit11, d.AdvEdit12},       {d.AdvEdit12, d.AdvEdit13},
        {d.AdvEdit18, d.AdvEdit21},      {d.AdvEdit21, d.AdvEdit19},       {d.AdvEdit19, d.AdvEdit20},
        {d.AdvEdit20, d.AdvComboBox2},   {d.AdvComboBox2, d.Button1}};
    for (const auto& [from, to] : steps) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // An editable combo box may hold focus in its inner line edit, so a focused child of the
        // target counts.
        EXPECT_EQ(QApplication::focusWidget() == to || to->isAncestorOf(QApplication::focusWidget()), true)
            << from->objectName().toStdString() << " -> " << to->objectName().toStdString() << " got "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
    }
    EXPECT_TRUE(d.isVisible()) << "Enter presses no button on its way";
    // A price left by Enter shows its two decimals.
    d.AdvEdit4->setFocus();
    d.AdvEdit4->setText("12.5");
    QTest::keyClick(d.AdvEdit4, Qt::Key_Return);
    EXPECT_EQ(d.AdvEdit4->text(), "12.50");
}

TEST_F(PartScreens, ModifyFormHidesOpeningStockAndFixesTheCode) {
    part("00007", "刹车片", "00000003");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    // The part is loaded first and the modify form set after, which hides the opening-stock group
    // and the go-on box and locks the code. The model field shows the node's name while classCode
    // keeps its code.
    d.loadPart(*PartCatalog::load(db(), "00007"));
    d.setModifyForm();
    activate(&d);
    EXPECT_EQ(d.windowTitle(), "修改配件信息");
    EXPECT_TRUE(d.RzGroupBox4->isHidden());
    EXPECT_FALSE(d.AdvEdit1->isEnabled());
    EXPECT_TRUE(d.CheckBox3->isHidden());
    EXPECT_EQ(d.AdvEditBtn1->text(), "捷达");
    EXPECT_EQ(d.classCode(), "00000003");
    EXPECT_FALSE(d.openingStock().has_value());
    // In the add form Enter goes from AdvEdit21 to the opening quantity; with that group hidden,
    // focus stays put.
    d.AdvEdit21->setFocus();
    QTest::keyClick(d.AdvEdit21, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.AdvEdit21) << "no opening stock to go on to";
}

TEST_F(PartScreens, SaveChecksEachFieldWithItsMessageAndFocus) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    struct Step {
        std::function<void()> prepare;
        QString message;
        QWidget* focus;
    };
    // Each step fixes the previous failure and exposes the next one: a blank code, a blank name, a
    // model name typed but never chosen, and an opening quantity of 5 with no warehouse. Each
    // gives its own message under the same caption and moves focus to the field at fault; nothing
    // is saved.
    const std::vector<Step> steps{
        {[&] { d.AdvEdit1->setText("  "); }, "配件编码不能为空，请重新输入！", d.AdvEdit1},
        {[&] { d.AdvEdit1->setText("00001"); }, "配件名称不能为空，请重新输入！", d.AdvEdit2},
        // Text typed into the model edit is no choice.
        {[&] {
             d.AdvEdit2->setText("机油滤清器");
             d.AdvEditBtn1->setText("大众");
         },
         "适用车型不能为空，请重新输入！", d.AdvEditBtn1},
        {[&] {
             // The model is now chosen through the picker; warehouse index -1 means none chosen
             // while a quantity is given.
             e.chooseModel("00000002");
             d.AdvEdit19->setText("5");
             d.AdvComboBox2->setCurrentIndex(-1);
         },
         "请选择期初建账的商品存放的仓库！", d.AdvComboBox2},
    };
    for (const Step& s : steps) {
        s.prepare();
        d.Button1Click();
        EXPECT_EQ(lastText(), s.message);
        EXPECT_EQ(lastCaption(), "系统信息");
        EXPECT_EQ(QApplication::focusWidget(), s.focus) << s.message.toStdString();
    }
    EXPECT_EQ(count("select count(*) from PartBasic"), 0);
}

TEST_F(PartScreens, SavingWithOpeningStockAndGoingOnKeepsWhatTheNextPartShares) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    d.AdvEdit2->setText("机油滤清器");
    d.AdvComboBox1->setEditText("盒");
    e.chooseModel("00000003");
    d.AdvComboBox4->setEditText("W712");
    d.AdvComboBox3->setEditText("曼牌");
    d.AdvComboBox7->setEditText("B-02");
    d.AdvEdit3->setText("德国");
    d.CheckBox1->setChecked(true);
    d.AdvEdit10->setText("35.5");
    d.AdvEdit19->setText("10");
    d.AdvEdit20->setText("20.125");
    // Index 1 is the second warehouse; AdvEdit10 is the retail price, AdvEdit19 the opening
    // quantity and AdvEdit20 its unit cost.
    d.AdvComboBox2->setCurrentIndex(1);
    d.Button1Click();
    ASSERT_TRUE(messages.log.empty()) << lastText().toStdString();
    // With go-on checked the dialog stays open after the save, so its result is still 0, not
    // Accepted.
    EXPECT_EQ(d.result(), 0) << "going on to the next part";

    const auto saved = PartCatalog::load(db(), "00001");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->P_Name, "机油滤清器");
    EXPECT_EQ(saved->P_Specifications, "00000003");
    EXPECT_EQ(saved->P_RetailPrice, *Currency::parse("35.5"));
    EXPECT_EQ(saved->hjwz, "B-02");
    // The short name is derived from the part name when saving, since nothing was typed for it.
    EXPECT_EQ(Sql::scalar(db(), "select P_NameShort from PartBasic").toString(), "JYLQQ");
    // The opening stock lands in the chosen warehouse as both current and opening quantity, 10, at
    // cost 20.125, and one StockChange row of kind 1 records it.
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00001' and W_Name='二号库' and Part_SL=10 and "
                    "Begin_SL=10 and Part_CB=20.125"),
              1);
    EXPECT_EQ(count("select count(*) from StockChange where P_ID='00001' and Zt=1 and KC_sl=10"), 1);
    // Unit, type and brand joined their lists; the shelf location did not.
    EXPECT_EQ(count("select count(*) from P_Unit where P_Unit='盒'"), 1);
    EXPECT_EQ(count("select count(*) from P_Type where P_Type='W712'"), 1);
    EXPECT_EQ(count("select count(*) from P_Brand where P_Brand='曼牌'"), 1);
    EXPECT_EQ(count("select count(*) from hjwz where hjwz='B-02'"), 0);
    EXPECT_GE(d.AdvComboBox1->findText("盒"), 0);

    // Ready for the next part.
    EXPECT_EQ(d.AdvEdit1->text(), "00002");
    EXPECT_EQ(QApplication::focusWidget(), d.AdvEdit1);
    EXPECT_EQ(d.AdvEdit2->text(), "");
    EXPECT_EQ(d.AdvComboBox4->currentText(), "");
    EXPECT_EQ(d.AdvComboBox3->currentText(), "");
    EXPECT_EQ(d.AdvEdit10->text(), "0.00");
    EXPECT_EQ(d.AdvEdit19->text(), "0");
    EXPECT_EQ(d.AdvEdit20->text(), "0.00");
    EXPECT_EQ(d.AdvComboBox2->currentIndex(), 0);
    EXPECT_EQ(d.AdvComboBox1->currentText(), "盒");
    EXPECT_EQ(d.AdvEditBtn1->text(), "捷达");
    EXPECT_EQ(d.AdvComboBox7->currentText(), "B-02");
    EXPECT_EQ(d.AdvEdit3->text(), "德国");
    EXPECT_TRUE(d.CheckBox1->isChecked());

    // The second part, without opening stock, ends the dialog when not going on.
    d.CheckBox3->setChecked(false);
    d.AdvEdit2->setText("空气滤清器");
    d.AdvEdit20->setText("9");
    d.Button1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID='00002' and P_Specifications='00000003'"), 1);
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00002'"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where P_ID='00002'"), 0);
}

TEST_F(PartScreens, DuplicateCodeIsRefusedButTheNewUnitStays) {
    part("00001", "已有配件", "00000002");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    // The padded " 00001 " is still found as the existing code, so the code is trimmed before the
    // duplicate check.
    d.AdvEdit1->setText(" 00001 ");
    d.AdvEdit2->setText("新配件");
    d.AdvComboBox1->setEditText("套");
    e.chooseModel("00000004");
    d.Button1Click();
    EXPECT_EQ(lastText(), "该配件编码已经存在，请重新输入！");
    EXPECT_EQ(lastCaption(), "系统信息");
    EXPECT_EQ(QApplication::focusWidget(), d.AdvEdit1);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from PartBasic"), 1);
    // The new unit was already added to its list although the part was refused, so the list
    // additions come before the duplicate check. Empty type and brand texts add nothing; P_Brand
    // still holds only the seeded brand.
    EXPECT_EQ(count("select count(*) from P_Unit where P_Unit='套'"), 1);
    // Empty type and brand texts are not written to their lists.
    EXPECT_EQ(count("select count(*) from P_Type"), 0);
    EXPECT_EQ(count("select count(*) from P_Brand"), 1);
}

TEST_F(PartScreens, ADatabaseErrorKeepsTheDialogWithItsContents) {
    // Without StockChange the opening-stock write fails, so the save fails as a whole: no
    // PartBasic row remains, the failure caption is shown and the typed name stays.
    Sql::exec(db(), "drop table StockChange");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    d.CheckBox3->setChecked(false);
    d.AdvEdit2->setText("机油滤清器");
    e.chooseModel("00000002");
    d.AdvEdit19->setText("3");
    d.Button1Click();
    EXPECT_EQ(lastCaption(), "保存失败");
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.AdvEdit2->text(), "机油滤清器");
    EXPECT_EQ(count("select count(*) from PartBasic"), 0);
}

TEST_F(PartScreens, ModifyKeepsPricesWithMoreDecimalsUnlessTheyAreRetyped) {
    part("00007", "刹车片", "00000003");
    // The stored prices carry four decimals, and one Stock row exists to show that modifying a
    // part leaves stock alone.
    Sql::exec(db(), "update PartBasic set P_RetailPrice=1.0209, P_TradePrice1=2.5555 where P_ID='00007'");
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('主仓库','00007',4,3,4)");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    d.loadPart(*PartCatalog::load(db(), "00007"));
    d.setModifyForm();
    // The retail price shows all four decimals, not two, so saving it unchanged keeps 1.0209.
    EXPECT_EQ(d.AdvEdit10->text(), "1.0209") << "a price shows every decimal it keeps";
    d.AdvEdit2->setText("前刹车片");
    d.AdvEdit7->setText("2.6");
    d.Button1Click();
    ASSERT_EQ(d.result(), QDialog::Accepted) << lastText().toStdString();
    const auto p = *PartCatalog::load(db(), "00007");
    EXPECT_EQ(p.P_Name, "前刹车片");
    EXPECT_EQ(p.P_RetailPrice, *Currency::parse("1.0209"));
    // Only the retyped trade price becomes 2.6; the untouched retail price and the stock quantity
    // 4 stay.
    EXPECT_EQ(p.P_TradePrice[0], *Currency::parse("2.6"));
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00007' and Part_SL=4"), 1);
}

// Typing stops at a field's length; a longer value stored earlier is kept
// whole when the part is opened and saved.
TEST_F(PartScreens, TextFieldsTakeTheirLengthAndKeepLongerStoredValues) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    d.AdvEdit1->clear();
    // Eighty keystrokes leave fifty characters in the code field and in the shelf box.
    QTest::keyClicks(d.AdvEdit1, QString(80, QLatin1Char('7')));
    EXPECT_EQ(d.AdvEdit1->text().size(), 50);
    QTest::keyClicks(d.AdvComboBox7->lineEdit(), QString(80, QLatin1Char('A')));
    EXPECT_EQ(d.AdvComboBox7->currentText().size(), 50);

    const QString longName = QString(300, QChar(0x4EF6)); // 件
    // A 300-character name and a 400-character remark, longer than typing allows, must survive
    // loading and saving unchanged.
    part("00007", longName, "00000003");
    Sql::exec(db(), "update PartBasic set P_BZ=:v0 where P_ID='00007'", {QString(400, QLatin1Char('x'))});
    Editor modify(set.dm(), messages, trees);
    TF_PartBasic& m = modify.dialog;
    m.loadPart(*PartCatalog::load(db(), "00007"));
    m.setModifyForm();
    m.Button1Click();
    ASSERT_EQ(m.result(), QDialog::Accepted) << lastText().toStdString();
    const auto p = *PartCatalog::load(db(), "00007");
    EXPECT_EQ(p.P_Name, longName);
    EXPECT_EQ(p.P_BZ, QString(400, QLatin1Char('x')));
}

TEST_F(PartScreens, ModelPickerTakesANodeButNotTheTopOne) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    // The model field holds a node's name; opening the picker selects that node and focuses the
    // tree, and Enter there chooses it and closes the picker.
    d.AdvEditBtn1->setText("捷达");
    d.AdvEditBtn1Click();
    EXPECT_TRUE(d.Panel1->isVisible());
    EXPECT_EQ(CategoryTreeView::code(d.RzTreeView1->currentItem()), "00000003");
    EXPECT_EQ(QApplication::focusWidget(), d.RzTreeView1);
    QTest::keyClick(d.RzTreeView1, Qt::Key_Return);
    EXPECT_FALSE(d.Panel1->isVisible());
    EXPECT_EQ(d.classCode(), "00000003");

    d.AdvEditBtn1Click();
    // The top node cannot be chosen: confirming it leaves the picker open and the earlier model in
    // place, and SpeedButton2 then closes the picker.
    d.RzTreeView1->setCurrentItem(d.RzTreeView1->topLevelItem(0));
    d.SpeedButton1Click();
    EXPECT_TRUE(d.Panel1->isVisible()) << "所有车型 is no model of a part";
    EXPECT_EQ(d.classCode(), "00000003");
    d.SpeedButton2->click();
    EXPECT_FALSE(d.Panel1->isVisible());
}

TEST_F(PartScreens, PickerTreeEditingFollowsTheRulesAndReachesTheMainTree) {
    part("00001", "滤芯", "00000004");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    auto select = [&](const char* code) { d.RzTreeView1->setCurrentItem(d.RzTreeView1->findCode(code)); };
    struct Case {
        const char* code;
        bool answer;
        QString message; // empty: deleted
    };
    // The cases run in order on one tree. Answering No to the question deletes nothing; node 2 has
    // a child; node 4 carries part 00001; node 3 is deleted, leaving the question as the last
    // message, which an empty message stands for.
    for (const Case& c :
         {Case{"00000002", false, "是否要删除该类型?"}, Case{"00000002", true, "该类型下有子类型不能删除!"},
          Case{"00000004", true, "该类型下有商品，不能删除！"}, Case{"00000003", true, ""}}) {
        messages.log.clear();
        select(c.code);
        messages.answer(c.answer);
        d.deleteNode();
        EXPECT_EQ(lastText(), c.message.isEmpty() ? QString("是否要删除该类型?") : c.message) << c.code;
    }
    EXPECT_EQ(d.RzTreeView1->findCode("00000003"), nullptr);
    EXPECT_EQ(count("select count(*) from Part_Class where Child_Num='00000003'"), 0);

    // A node added under node 4 is written to Part_Class at once.
    select("00000004");
    d.addNode();
    EXPECT_EQ(count("select count(*) from Part_Class where Father_Num='00000004'"), 1);
    // Rejecting the editor passes the edited tree to trees.partClass through mainTrees, so the
    // deletion and the new child show there.
    d.reject();
    // Closing hands the edited tree to the program's copy.
    EXPECT_EQ(trees.partClass.find("00000003"), nullptr);
    EXPECT_EQ(trees.partClass.find("00000004")->children.size(), 1u);
}

// What a save keeps of a text typed into a number field of each kind: the
// opening quantity (a quantity), the count per pack (a whole number) and the
// retail price (money). A refused text writes nothing and names the field.
TEST_F(PartScreens, TypedNumbersAreStoredAsMeantOrRefusedWithTheFieldsName) {
    struct Field {
        const char* name;
        std::function<QLineEdit*(TF_PartBasic&)> edit;
        QString stored; // the statement reading what was stored
    };
    // The opening quantity reads 'none' when no Stock row exists, which tells an absent stock from
    // a stored value.
    const std::vector<Field> fields{
        {"期初库存", [](TF_PartBasic& d) -> QLineEdit* { return d.AdvEdit19; },
         "select coalesce((select Part_SL from Stock where P_ID='00001'),'none')"},
        {"每包数量", [](TF_PartBasic& d) -> QLineEdit* { return d.AdvEdit12; },
         "select P_P_Number from PartBasic where P_ID='00001'"},
        {"零售价格", [](TF_PartBasic& d) -> QLineEdit* { return d.AdvEdit10; },
         "select P_RetailPrice from PartBasic where P_ID='00001'"},
    };
    const QString seventeen = "12345678901234567";
    struct Case {
        QString typed;
        QString quantity, whole, price; // the stored value, or the refusal after the field's name
    };
    // Columns give the stored result per field kind, or the refusal that follows the field name.
    // Worked cases: "2.5" is kept as quantity and price but refused as a whole number; money keeps
    // four decimals, so "9.99995" becomes "10" while "1.0209" stays; an empty field stores 0, or
    // no stock at all for the opening quantity.
    const std::vector<Case> cases{
        {"2.5", "2.5", "只能是整数", "2.5"},
        {"1.0209", "1.0209", "只能是整数", "1.0209"},
        {"9.99995", "9.99995", "只能是整数", "10"},
        {"-5", "不能为负数", "不能为负数", "不能为负数"},
        {"abc", "不是有效的数字", "不是有效的数字", "不是有效的数字"},
        {"1,234.50", "不能含逗号", "不能含逗号", "不能含逗号"},
        {seventeen, "整数位数太多", "整数位数太多", "整数位数太多"},
        {"", "none", "0", "0"},
        {"12", "12", "12", "12"},
    };
    for (const Case& c : cases) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const QString expected = f == 0 ? c.quantity : f == 1 ? c.whole : c.price;
            const QString label = QString("%1 「%2」").arg(QString::fromUtf8(fields[f].name), c.typed);
            // Every pair of case and field starts from empty tables and log with a new editor, so
            // one refusal cannot affect the next check.
            Sql::exec(db(), "delete from PartBasic");
            Sql::exec(db(), "delete from Stock");
            Sql::exec(db(), "delete from StockChange");
            messages.log.clear();
            Editor e(set.dm(), messages, trees);
            TF_PartBasic& d = e.dialog;
            activate(&d);
            d.CheckBox3->setChecked(false);
            d.AdvEdit2->setText("机油滤清器");
            e.chooseModel("00000002");
            d.AdvEdit20->setText("400");
            // For the other fields an opening quantity of 1 is given, so a refusal must also hold
            // back the Stock and StockChange rows the save would write.
            if (f != 0) d.AdvEdit19->setText("1");
            QLineEdit* edit = fields[f].edit(d);
            // The text is typed as an operator would: focus, select all, delete, type, then Return
            // to leave the field, and F5 from the code field to save.
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, c.typed);
            QTest::keyClick(edit, Qt::Key_Return); // leaves the field
            QTest::keyClick(d.AdvEdit1, Qt::Key_F5);
            // A result starting with a digit, or 'none', is a stored value; anything else is a
            // refusal.
            if (expected.at(0).isDigit() || expected == "none") {
                ASSERT_TRUE(messages.log.empty()) << label.toStdString() << ": " << lastText().toStdString();
                EXPECT_EQ(Sql::scalar(db(), fields[f].stored).toString(), expected) << label.toStdString();
                continue;
            }
            // The refusal reads as the field name, the reason and a common ending, under the usual
            // caption, with focus back in the field and its typed text kept.
            EXPECT_EQ(lastText(), QString::fromUtf8(fields[f].name) + expected + "，请重新输入！")
                << label.toStdString();
            EXPECT_EQ(lastCaption(), "系统信息");
            EXPECT_EQ(QApplication::focusWidget(), edit) << label.toStdString();
            EXPECT_EQ(edit->text(), c.typed) << "the field keeps what was typed";
            // The three table counts sum to zero, so a refused value writes neither the part nor
            // any stock.
            EXPECT_EQ(count("select count(*) from PartBasic") + count("select count(*) from Stock") +
                          count("select count(*) from StockChange"),
                      0)
                << label.toStdString();
        }
    }
}

TEST_F(PartScreens, OpeningStockWithDecimalsBooksItsMovementAtItsWorth) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    d.CheckBox3->setChecked(false);
    d.AdvEdit2->setText("机油");
    e.chooseModel("00000002");
    // AdvEdit20 is the unit cost: 2.5 at 400 each must be worth 400 × 2.5 = 1000, and the
    // StockChange row books 2.5 as well.
    d.AdvEdit19->setText("2.5");
    d.AdvEdit20->setText("400");
    d.Button1Click();
    ASSERT_EQ(d.result(), QDialog::Accepted) << lastText().toStdString();
    EXPECT_EQ(Sql::scalar(db(), "select Part_SL from Stock").toDouble(), 2.5);
    EXPECT_EQ(Sql::scalar(db(), "select Sl from StockChange").toDouble(), 2.5);
    const auto worth = Currency::fromVariant(Sql::scalar(db(), "select Part_CB from Stock")) *
                       Sql::scalar(db(), "select Part_SL from Stock").toDouble();
    EXPECT_EQ(worth, Currency::fromUnits(1000));
}

TEST_F(PartScreens, EnterThatNamesANewModelOnlyNamesIt) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    // addNode puts the new node straight into renaming; the name editor is found as the visible
    // line edit inside the tree's viewport.
    d.AdvEditBtn1Click();
    d.RzTreeView1->setCurrentItem(d.RzTreeView1->findCode("00000004"));
    d.addNode();
    ASSERT_TRUE(d.RzTreeView1->isRenaming());
    QLineEdit* editor = nullptr;
    for (QLineEdit* l : d.RzTreeView1->viewport()->findChildren<QLineEdit*>())
        if (l->isVisible()) editor = l;
    ASSERT_NE(editor, nullptr);
    editor->setText("卡罗拉");
    QTest::keyClick(editor, Qt::Key_Return);
    // The name is written once the editor has closed, so events are processed before the checks.
    QApplication::processEvents(); // the name is written once the editor has closed
    EXPECT_TRUE(d.Panel1->isVisible()) << "the first Enter finishes the name only";
    EXPECT_EQ(d.classCode(), "");
    EXPECT_EQ(d.AdvEditBtn1->text(), "");
    const QString code = CategoryTreeView::code(d.RzTreeView1->currentItem());
    EXPECT_EQ(Sql::scalar(db(), "select NoteName from Part_Class where Child_Num=:v0", {code}).toString(),
              "卡罗拉");

    // A second Enter, now on the tree, chooses the new node and closes the picker without any
    // message.
    QTest::keyClick(d.RzTreeView1, Qt::Key_Return);
    EXPECT_FALSE(d.Panel1->isVisible());
    EXPECT_EQ(d.classCode(), code);
    EXPECT_EQ(d.AdvEditBtn1->text(), "卡罗拉");
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(PartScreens, AnEmptyModelNameIsRefusedAndTheChosenModelFollowsARename) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    e.chooseModel("00000003");
    d.AdvEditBtn1Click();
    // The blank name is refused once with its own message and caption; the second rename succeeds
    // without a message.
    for (const char* name : {"   ", "捷达王"}) {
        d.renameNode();
        QLineEdit* editor = nullptr;
        for (QLineEdit* l : d.RzTreeView1->viewport()->findChildren<QLineEdit*>())
            if (l->isVisible()) editor = l;
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(name));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "类型名称不能为空，请重新输入！");
    EXPECT_EQ(messages.log[0].caption, "信息提示");
    // The database, the chosen model's displayed name and treeEdited all follow the rename of the
    // model already chosen.
    EXPECT_EQ(Sql::scalar(db(), "select NoteName from Part_Class where ID=3").toString(), "捷达王");
    EXPECT_EQ(d.AdvEditBtn1->text(), "捷达王");
    EXPECT_TRUE(d.treeEdited());
}

TEST_F(PartScreens, EscClosesThePickerOnlyAndLeavingWithChangesAsksFirst) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    d.AdvEdit2->setText("机油滤清器");
    d.AdvEditBtn1Click();
    ASSERT_EQ(QApplication::focusWidget(), d.RzTreeView1);
    // Esc while the tree has focus hides only the picker and returns focus to the model field.
    QTest::keyClick(d.RzTreeView1, Qt::Key_Escape);
    EXPECT_FALSE(d.Panel1->isVisible());
    EXPECT_TRUE(d.isVisible()) << "Esc in the picker closes the picker only";
    EXPECT_EQ(QApplication::focusWidget(), d.AdvEditBtn1);
    EXPECT_EQ(d.AdvEdit2->text(), "机油滤清器");
    EXPECT_TRUE(messages.log.empty());

    // The picker's own 取消 and Esc while it is open elsewhere do the same.
    d.AdvEditBtn1Click();
    d.AdvEdit3->setFocus();
    QTest::keyClick(d.AdvEdit3, Qt::Key_Escape);
    EXPECT_FALSE(d.Panel1->isVisible());
    EXPECT_TRUE(d.isVisible());

    // With the picker closed and a name typed, Esc asks whether to drop the changes; No keeps the
    // dialog and its input.
    messages.answer(false);
    QTest::keyClick(d.AdvEdit2, Qt::Key_Escape);
    EXPECT_EQ(lastText(), "配件信息已修改，是否放弃修改？");
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_EQ(messages.log.back().kind, "question");
    EXPECT_TRUE(d.isVisible()) << "No keeps the input";
    // Button2 asks the same question, and No again keeps the dialog.
    messages.answer(false);
    d.Button2->click();
    EXPECT_TRUE(d.isVisible());
    // Yes closes the dialog as Rejected without saving.
    messages.answer(true);
    QTest::keyClick(d.AdvEdit2, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(count("select count(*) from PartBasic"), 0);
}

TEST_F(PartScreens, AnUnchangedEditorClosesWithoutAQuestion) {
    part("00007", "刹车片", "00000003");
    Sql::exec(db(), "update PartBasic set P_RetailPrice=1.0209 where P_ID='00007'");
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    d.loadPart(*PartCatalog::load(db(), "00007"));
    d.setModifyForm();
    activate(&d);
    // Passing through a price shows its every decimal and then two again.
    d.AdvEdit10->setFocus();
    d.AdvEdit11->setFocus();
    EXPECT_FALSE(d.isModified());
    QTest::keyClick(d.AdvEdit11, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(messages.log.empty());

    // After a save that goes on adding, the cleared form is the unchanged one.
    Editor adding(set.dm(), messages, trees);
    TF_PartBasic& a = adding.dialog;
    activate(&a);
    // After a save that goes on adding, the cleared form counts as unchanged, so reject asks
    // nothing.
    a.CheckBox3->setChecked(true);
    a.AdvEdit2->setText("滤芯");
    adding.chooseModel("00000002");
    a.Button1Click();
    ASSERT_TRUE(messages.log.empty()) << lastText().toStdString();
    EXPECT_FALSE(a.isModified());
    a.reject();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_FALSE(a.isVisible());
}

// --------------------------------------------------------------- parts list

class PartList : public PartScreens {
protected:
    // Four parts are added, 00004 disabled, on top of the PartScreens seed; a new part therefore
    // gets 00005.
    void SetUp() override {
        PartScreens::SetUp();
        part("00001", "机油滤清器", "00000002");
        part("00002", "捷达刹车片", "00000003");
        part("00003", "O'Ring 密封圈", "00000004");
        part("00004", "旧款雨刮", "00000003", true);
    }
    // Each call builds a new list with a fixed size, sharing the fixture's trees and message log.
    std::unique_ptr<TF_Part> open() {
        auto f = std::make_unique<TF_Part>(set.dm(), messages, &trees);
        f->resize(1000, 600);
        return f;
    }
};

TEST_F(PartList, OpensWithEveryEnabledPartInTheGridsColumns) {
    auto f = open();
    EXPECT_EQ(f->windowTitle(), "配件信息");
    EXPECT_EQ(f->objectName(), "F_Part");
    // The disabled 00004 is not listed.
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00002", "00003"}));
    DataGrid* g = f->DBGridEh1;
    // The footer shows its label under the code column and the row count, 3, under the name
    // column.
    EXPECT_EQ(g->footerText(g->columnOfField("P_ID")), "记录数：");
    EXPECT_EQ(g->footerText(g->columnOfField("P_Name")), "3");
    EXPECT_EQ(g->columnOfField("P_Specifications"), -1) << "the class code is not a column of the grid";
    QStringList titles;
    for (int c : g->visibleColumns().mid(0, 9))
        titles << g->columnTitle(c);
    EXPECT_EQ(titles, (QStringList{"配件编码", "配件名称", "配件简拼", "单位", "规格", "品牌", "适用车型",
                                   "是否禁用", "是否进口"}));
    // Row 1 is 00002, whose class code 00000003 shows as the model name in the cx column.
    EXPECT_EQ(g->displayText(1, g->columnOfField("cx")), "捷达");
    EXPECT_EQ(g->displayText(0, g->columnOfField("P_RetailPrice")), "0.00");
    EXPECT_EQ(f->RzTreeView1->topLevelItem(0)->text(0), "所有车型");
    EXPECT_TRUE(f->RzTreeView1->topLevelItem(0)->isExpanded());
}

TEST_F(PartList, SearchAndClassFilter) {
    auto f = open();
    // A quote in the search text matches literally, and Enter in the search field runs the search.
    f->AdvEdit1->setText("O'R");
    QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(f->listedCodes(), (QStringList{"00003"}));
    f->AdvEdit1->setText("");
    // CheckBox1 brings in disabled parts, so 00004 joins the list until it is cleared again.
    f->CheckBox1->click();
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00002", "00003", "00004"}));
    f->CheckBox1->click();

    f->AdvEdit1->setText("刹车");
    f->BitBtn1->click();
    EXPECT_EQ(f->listedCodes(), (QStringList{"00002"}));
    // A node lists its parts and its descendants', whatever was searched.
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->findCode("00000002"));
    // Node 2 lists its own part 00001 and 00002 from its child node 3.
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00002"}));
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->findCode("00000004"));
    EXPECT_EQ(f->listedCodes(), (QStringList{"00003"}));
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0));
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00002", "00003"}));
}

TEST_F(PartList, FilterRowNarrowsTheListedRowsAndTheCount) {
    auto f = open();
    const int name = f->DBGridEh1->columnOfField("P_Name");
    // Typing in the filter row only marks the filter pending; the list keeps three rows until
    // applyPendingFilter runs it, after which the footer count is 1.
    f->FilterRow->edit(name)->setText("滤");
    // Typing never waits for the database: the list runs after a pause.
    EXPECT_TRUE(f->PartsList->filterPending());
    EXPECT_EQ(f->listedCodes().size(), 3);
    f->PartsList->applyPendingFilter();
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001"}));
    EXPECT_EQ(f->DBGridEh1->footerText(name), "1");
    // A new search clears the filter text as well.
    f->BitBtn1->click(); // a new search starts unfiltered
    EXPECT_EQ(f->listedCodes().size(), 3);
    EXPECT_EQ(f->FilterRow->edit(name)->text(), "");
}

TEST_F(PartList, AFilterTypedOverAnEmptyListHoldsForItsOwnColumn) {
    auto f = open();
    f->AdvEdit1->setText("无此配件");
    f->BitBtn1->click();
    ASSERT_TRUE(f->listedCodes().isEmpty());
    DataGrid* g = f->DBGridEh1;
    // Columns right of the hidden class code keep their titles and filters.
    const int model = g->columnOfField("cx");
    EXPECT_EQ(g->columnTitle(model), "适用车型");
    // The filter is typed while the list is empty; choosing the top node lists again with it
    // applied, leaving only 00002 of model 捷达.
    f->FilterRow->edit(model)->setText("捷达");
    // The tree's list takes the filter typed just before.
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0));
    EXPECT_EQ(f->listedCodes(), (QStringList{"00002"}));
}

TEST_F(PartList, EveryGuardedCommandTestsItsRight) {
    auto f = open();
    ctx().OperatorName = "clerk";
    // A rights string of all zeros refuses every guarded command: seven commands, seven refusals,
    // no other message and no part deleted.
    ctx().OperatorRights[0] = QString(21, '0');
    messages.log.clear();
    f->SpeedButton5Click();
    f->SpeedButton7Click();
    f->SpeedButton8Click();
    f->SpeedButton9Click();
    f->SpeedButton10Click();
    f->SpeedButton11Click();
    f->SpeedButton12Click();
    EXPECT_EQ(texts("noPermission").size(), 7u);
    EXPECT_EQ(messages.log.size(), 7u) << "nothing but the refusals";
    EXPECT_EQ(count("select count(*) from PartBasic"), 4);

    // Only the refused position stops its command.
    ctx().OperatorRights[0] = "11101";
    // The list is searched again so the delete command has listed parts to act on; with "11101"
    // only its refusal appears.
    f->AdvEdit1->clear();
    f->search();
    messages.log.clear();
    f->SpeedButton8Click();
    EXPECT_EQ(texts("noPermission").size(), 1u);
}

// "批量调价" changes the prices of the listed parts only, which the list shows
// at once; "导入配件" opens the parts import.
TEST_F(PartList, BulkPriceChangeAndImportOpenTheirDialogs) {
    // Every part gets a first purchase price of 10, and only 00002 is listed when the price change
    // runs.
    Sql::exec(db(), "update PartBasic set P_PurchasePrice1=10");
    auto f = open();
    f->AdvEdit1->setText("刹车片");
    f->BitBtn1->click();
    ASSERT_EQ(f->listedCodes(), QStringList{"00002"});
    // The queued Yes answers the confirmation that counts the listed parts.
    messages.answer(true);
    {
        ModalScript script;
        script.then<TF_SetPrice>([](TF_SetPrice& d) {
            d.AdvComboBox[6]->setCurrentIndex(1); // 零售价格 = 计划进价1 ×
            // 135 applied to the purchase price of 10 gives 10 × 135 / 100 = 13.5, stored for
            // 00002 alone and shown at once as 13.50.
            d.AdvSpinEdit[6]->setValue(135);
            d.SpeedButton1->click();
        });
        f->SpeedButton9->click();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "您确定要对当前选中的1个商品进行调价吗？");
    QSqlQuery q = Sql::exec(db(), "select P_ID, P_RetailPrice from PartBasic order by P_ID");
    QStringList prices;
    while (q.next())
        prices << q.value(0).toString() + '=' + q.value(1).toString();
    EXPECT_EQ(prices, (QStringList{"00001=0", "00002=13.5", "00003=0", "00004=0"}));
    DataGrid* g = f->DBGridEh1;
    EXPECT_EQ(g->displayText(0, g->columnOfField("P_RetailPrice")), "13.50");

    // The import dialog is only opened and rejected; one modal window must have appeared.
    ModalScript importing;
    importing.then<TF_M_Input_new>([](TF_M_Input_new& d) { d.reject(); });
    f->SpeedButton11->click();
    EXPECT_EQ(importing.titles().size(), 1);
}

// "导出配件" is guarded by "导出、打印配件信息" whichever way it is asked for:
// the tool button, the list's menu (its context menu). With the right the
// save dialog opens.
TEST_F(PartList, ExportingThePartsNeedsItsRightByEveryPath) {
    auto f = open();
    f->show();
    auto* button = f->findChild<QToolButton*>("SpeedButton10");
    auto* menuItem = f->PopupMenu1->findChild<QAction*>("N14");
    ASSERT_TRUE(button && menuItem);
    EXPECT_EQ(menuItem->text(), "导出配件");
    ctx().OperatorName = "clerk";
    // All 21 rights are granted but the export one, addressed at serExportParts - 1 as the string
    // is indexed from zero; the button and the menu action must each be refused.
    ctx().OperatorRights[0] = QString(21, '1');
    ctx().OperatorRights[0][serExportParts - 1] = '0';
    messages.log.clear();
    button->click();
    menuItem->trigger();
    EXPECT_EQ(texts("noPermission").size(), 2u);
    EXPECT_EQ(messages.log.size(), 2u) << "no save dialog, nothing written";

    ctx().OperatorRights[0][serExportParts - 1] = '1';
    messages.log.clear();
    // With the right, each path opens a save dialog, which the script rejects, so nothing is
    // written and no message appears.
    ModalScript script;
    script.thenDone(QDialog::Rejected).thenDone(QDialog::Rejected);
    button->click();
    menuItem->trigger();
    EXPECT_EQ(script.titles(), (QStringList{"导出", "导出"}));
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(PartList, DeletingRefusesPartsWithBusinessAndAsksFirst) {
    // A StockChange row for 00001 counts as business, so its delete is refused without any
    // question.
    Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl) values('RK1',2,'00001',1)");
    auto f = open();
    f->DBGridEh1->selectRow(0);
    f->SpeedButton8Click();
    EXPECT_EQ(lastText(), "该配件已经发生过业务，不能删除！");
    EXPECT_EQ(texts("question").size(), 0u);

    f->DBGridEh1->selectRow(1);
    // No to the question, which names the code and name, keeps 00002; Yes then deletes it and the
    // list drops it.
    messages.answer(false);
    f->SpeedButton8Click();
    EXPECT_EQ(lastText(), "是否要删除该配件信息?\n配件编码：00002\n配件名称：捷达刹车片");
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID='00002'"), 1);

    messages.answer(true);
    f->SpeedButton8Click();
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID='00002'"), 0);
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00003"}));
}

TEST_F(PartList, AddingThroughTheEditorListsAndSelectsTheNewPart) {
    auto f = open();
    f->AdvEdit1->setText("滤");
    f->search();
    // The hook runs before the editor is shown; the zero timer runs the steps once the editor is
    // up. Go-on is cleared so the save closes it.
    f->beforeEditorShown = [&](TF_PartBasic& editor) {
        QTimer::singleShot(0, &editor, [&editor, this] {
            editor.CheckBox3->setChecked(false);
            editor.AdvEdit2->setText("燃油滤清器");
            editor.RzTreeView1->setCurrentItem(editor.RzTreeView1->findCode("00000004"));
            editor.SpeedButton1Click();
            editor.Button1Click();
        });
    };
    f->SpeedButton5Click();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    // The new part 00005 joins the searched list and becomes its current row.
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00005"}));
    EXPECT_EQ(f->currentCode(), "00005");
}

// Each part saved with "保存后继续添加" shows at once in the open list, at its
// last row, while the editor stays open for the next one; a part added by
// any other screen shows too, the list staying on the operator's part.
TEST_F(PartList, ThePartsAddedWhileTheListIsOpenShowAtItsLastRow) {
    auto f = open();
    QStringList seen;
    f->beforeEditorShown = [&](TF_PartBasic& editor) {
        // With go-on checked each save must show the new part as current while the editor is still
        // open; reject ends it.
        QTimer::singleShot(0, &editor, [&editor, &f, &seen] {
            editor.CheckBox3->setChecked(true);
            for (const char* name : {"燃油滤清器", "空调滤清器"}) {
                editor.AdvEdit2->setText(name);
                editor.RzTreeView1->setCurrentItem(editor.RzTreeView1->findCode("00000004"));
                editor.SpeedButton1Click();
                editor.Button1Click();
                seen << f->currentCode();
            }
            editor.reject();
        });
    };
    f->SpeedButton5Click();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    EXPECT_EQ(seen, (QStringList{"00005", "00006"}));
    EXPECT_EQ(f->listedCodes(), (QStringList{"00001", "00002", "00003", "00005", "00006"}));

    // add returns an empty result on success. A part added outside the editor is appended to the
    // list, but the current row stays where the operator left it: first 00006, then 00002 after
    // selecting row 1.
    PartCatalog::PartRecord other;
    other.P_ID = "00007";
    other.P_Name = "火花塞";
    other.P_Specifications = "00000002";
    ASSERT_FALSE(PartCatalog::add(set.dm(), other, std::nullopt));
    EXPECT_EQ(f->listedCodes().last(), "00007");
    EXPECT_EQ(f->currentCode(), "00006");
    f->DBGridEh1->selectRow(1);
    other.P_ID = "00008";
    ASSERT_FALSE(PartCatalog::add(set.dm(), other, std::nullopt));
    EXPECT_EQ(f->listedCodes().last(), "00008");
    EXPECT_EQ(f->currentCode(), "00002");
}

// Another copy of the program on the set adds a part, changes a part's
// remark or price, or posts something that announces nothing of the parts:
// the list shows what the books hold and stays on the operator's part, so
// that 修改 and 删除 act on it. Only its own editor's add moves it to the
// last row.
TEST_F(PartList, ACommitOfAnotherCopyKeepsTheOperatorsPart) {
    auto f = open();
    f->show();
    ASSERT_TRUE(f->PartsList->locate("P_ID", "00002"));
    // The second TDM works on the same set as another program would; the first check primes the
    // watcher so later checks report only new commits.
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    // Told only through the set, as a second program on another computer.
    const auto elsewhere = [&](const std::function<void()>& act) {
        {
            // Blocking ChangeHub keeps the in-process notice from reaching the list, so the list
            // can only learn of the change through the watcher's check.
            const QSignalBlocker apart(&ChangeHub::instance());
            act();
        }
        EXPECT_TRUE(watch.check());
        QApplication::processEvents();
    };
    PartCatalog::PartRecord added;
    added.P_ID = "00009";
    added.P_Name = "火花塞";
    added.P_Specifications = "00000002";
    // The part added elsewhere is appended last while the current row stays on 00002.
    elsewhere([&] { ASSERT_FALSE(PartCatalog::add(*other, added, std::nullopt)); });
    EXPECT_EQ(f->listedCodes().last(), "00009");
    EXPECT_EQ(f->currentCode(), "00002");

    PartCatalog::PartRecord changed = *PartCatalog::load(other->db(), "00003");
    changed.P_BZ = "另一台电脑改的备注";
    changed.P_RetailPrice = Currency::fromUnits(15);
    // The changed remark shows in 00003's row, and the current part is still 00002.
    elsewhere([&] { ASSERT_TRUE(PartCatalog::modify(other->db(), changed)); });
    EXPECT_EQ(f->currentCode(), "00002");
    const int remark = f->DBGridEh1->columnOfField("P_BZ");
    EXPECT_EQ(f->DBGridEh1->displayText(f->listedCodes().indexOf("00003"), remark), "另一台电脑改的备注");

    // The delete question names 00002, so delete acts on the operator's part after both commits.
    messages.answer(false);
    f->SpeedButton8Click();
    EXPECT_EQ(lastText(), "是否要删除该配件信息?\n配件编码：00002\n配件名称：捷达刹车片");
}

// The operator is asked to delete the last part; before his Yes, another
// copy deletes it and adds another, which takes its freed row. The Yes
// deletes nothing, says why, and the list shows the other copy's part.
TEST_F(PartList, ADeleteConfirmedAfterAnotherCopyReusedTheRowRemovesNothing) {
    part("00005", "空气滤清器", "00000002");
    struct Meanwhile : ScriptedMessages {
        std::function<void()> act;
        // The other copy acts inside the question, after the list chose its row and before the Yes
        // arrives; std::exchange empties act so it runs once.
        bool question(const QString& caption, const QString& text) override {
            if (act) std::exchange(act, {})();
            answer(true);
            return ScriptedMessages::question(caption, text);
        }
    } asked;
    TF_Part f(set.dm(), asked, &trees);
    f.resize(1000, 600);
    ASSERT_TRUE(f.PartsList->locate("P_ID", "00005"));
    std::unique_ptr<TDM> other = set.anotherCopy();
    asked.act = [&] {
        // The other copy deletes 00005 by its row and adds 00009, which must take that same row,
        // so a delete by row alone would remove the wrong part.
        const qint64 row = firstRowOf(other->db(), "PartBasic", "P_ID", "00005");
        ASSERT_FALSE(PartCatalog::remove(other->db(), chosenRow(other->db(), "PartBasic", row)));
        PartCatalog::PartRecord added;
        added.P_ID = "00009";
        added.P_Name = "火花塞";
        added.P_Specifications = "00000002";
        ASSERT_FALSE(PartCatalog::add(*other, added, std::nullopt));
        ASSERT_EQ(firstRowOf(other->db(), "PartBasic", "P_ID", "00009"), row);
    };
    f.SpeedButton8Click();
    ASSERT_EQ(asked.log.size(), 2u);
    EXPECT_EQ(asked.log[0].text, "是否要删除该配件信息?\n配件编码：00005\n配件名称：空气滤清器");
    // The Yes removes nothing: an information message follows the question, 00009 stays, and the
    // list is reloaded without 00005.
    EXPECT_EQ(asked.log[1].kind, "information");
    EXPECT_EQ(asked.log[1].text, "该记录已被其他程序修改或删除，请刷新后再试！");
    EXPECT_EQ(count("select count(*) from PartBasic where P_ID='00009'"), 1);
    EXPECT_TRUE(f.listedCodes().contains("00009"));
    EXPECT_FALSE(f.listedCodes().contains("00005"));
}

TEST_F(PartList, ModifyingReopensTheListOnTheEditedRow) {
    auto f = open();
    f->DBGridEh1->selectRow(1);
    f->beforeEditorShown = [&](TF_PartBasic& editor) {
        // The hook sees the editor already loaded with row 1's part in the modify form.
        EXPECT_EQ(editor.windowTitle(), "修改配件信息");
        EXPECT_EQ(editor.AdvEdit1->text(), "00002");
        QTimer::singleShot(0, &editor, [&editor] {
            editor.AdvEdit2->setText("捷达前刹车片");
            editor.Button1Click();
        });
    };
    f->SpeedButton7Click();
    // After the save the list is on 00002 again and row 1 shows the new name.
    EXPECT_EQ(f->currentCode(), "00002");
    EXPECT_EQ(f->DBGridEh1->displayText(1, f->DBGridEh1->columnOfField("P_Name")), "捷达前刹车片");
}

TEST_F(PartList, TreeNodeDeletionRules) {
    auto f = open();
    // The lambda captures f by reference, so it uses the list reopened below.
    auto select = [&](const char* code) { f->RzTreeView1->setCurrentItem(f->RzTreeView1->findCode(code)); };
    struct Case {
        const char* code;
        QString message;
        QString caption;
    };
    // A childless, partless node 6 is added, and trees and list are reloaded so the list shows it.
    node(6, "00000001", "00000006", "本田");
    trees.loadAll(db());
    f = open();
    // The top node and node 2 have children; node 3 carries parts and its refusal uses a different
    // caption.
    for (const Case& c : {Case{"00000001", "该车型下有子车型不能删除!", "信息提示"},
                          Case{"00000002", "该车型下有子车型不能删除!", "信息提示"},
                          Case{"00000003", "该车型下有配件，不能删除！", "系统信息"}}) {
        messages.log.clear();
        select(c.code);
        messages.answer(true);
        f->SpeedButton3Click();
        EXPECT_EQ(lastText(), c.message) << c.code;
        EXPECT_EQ(lastCaption(), c.caption) << c.code;
    }
    // Node 6 has neither children nor parts, so it is removed from the tree and from Part_Class.
    select("00000006");
    messages.answer(true);
    f->SpeedButton3Click();
    EXPECT_EQ(f->RzTreeView1->findCode("00000006"), nullptr);
    EXPECT_EQ(count("select count(*) from Part_Class where ID=6"), 0);

    // The top node alone: never deleted, never renamed.
    Sql::exec(db(), "delete from Part_Class where ID<>1");
    trees.loadAll(db());
    f = open();
    select("00000001");
    messages.answer(true);
    f->SpeedButton3Click();
    EXPECT_EQ(lastText(), "该类型不能删除!");
    EXPECT_FALSE(f->RzTreeView1->beginRename(f->RzTreeView1->topLevelItem(0)));

    // A node added here reaches the program's tree when the list closes.
    select("00000001");
    f->SpeedButton1Click();
    f->close();
    EXPECT_EQ(trees.partClass.find("00000001")->children.size(), 1u);
}

TEST_F(PartList, StockDetailFollowsTheCurrentPart) {
    // Part 00002 has 3 at 0.1 in one warehouse and 2 at 1.25 in the other.
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('主仓库','00002',3,0.1)");
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('二号库','00002',2,1.25)");
    auto f = open();
    f->DBGridEh1->selectRow(1);
    EXPECT_TRUE(f->DBGridEh2->isHidden());
    // The stock detail is hidden until N18 is toggled, which also checks the menu item.
    f->N18Click();
    EXPECT_FALSE(f->DBGridEh2->isHidden());
    EXPECT_TRUE(f->N18->isChecked());
    DataGrid* d = f->DBGridEh2;
    EXPECT_EQ(d->model()->rowCount(), 2);
    // The value footer is 3 × 0.1 + 2 × 1.25 = 2.80, and the quantity footer is 3 + 2 = 5.
    EXPECT_EQ(d->footerText(d->columnOfField("Part_ZJE")), "2.80");
    EXPECT_EQ(d->footerText(d->columnOfField("Part_SL")), "5"); // as the quantities show
    // Row 0 is 00001, which has no stock, so the detail follows the current part and empties.
    f->DBGridEh1->selectRow(0);
    EXPECT_EQ(d->model()->rowCount(), 0);
    f->N18Click();
    EXPECT_TRUE(f->DBGridEh2->isHidden());
    EXPECT_FALSE(f->N18->isChecked());
}

// The parts list exported and imported again into an empty catalogue gives
// back every listed part as it was: prices with their four decimals, the
// tick of 是否进口, the vehicle model by its name, texts with commas.
TEST_F(PartList, AnExportedPartsListImportsAgainUnchanged) {
    // Part 00001 gets four-decimal prices, the imported tick and a remark with a comma; 00002 gets
    // no tick, a seven-digit price and a remark with leading and trailing spaces.
    Sql::exec(
        db(),
        "update PartBasic set P_Unit='个',P_Type='L-90',P_Brand='博世',P_Import=1,P_PurchasePrice1=12.3456,"
        "P_PurchasePrice2=8.5,P_PurchasePrice3=0.0001,P_TradePrice1=20,P_TradePrice2=19.99,"
        "P_TradePrice3=159.9999,P_RetailPrice=30.125,P_MinimumPrice=25,P_Address='德国',"
        "P_BZ='前轮, 左右各一' where P_ID='00001'");
    Sql::exec(db(), "update PartBasic set P_Import=0,P_RetailPrice=1234567.8912,P_BZ=' 留空格 ' "
                    "where P_ID='00002'");
    // part() left the short names empty, so each enabled part is given the one derived from its
    // name, which a re-import would produce.
    for (const char* code : {"00001", "00002", "00003"}) {
        const QString name =
            Sql::scalar(db(), "select P_Name from PartBasic where P_ID=:v0", {code}).toString();
        Sql::exec(db(), "update PartBasic set P_NameShort=:v0 where P_ID=:v1", {pinyinShortCode(name), code});
    }
    // The fields are joined with '|' and empty values given defaults, so a NULL and its default
    // compare equal after the round trip.
    const QString fields =
        "P_ID||'|'||P_Name||'|'||P_NameShort||'|'||ifnull(P_Unit,'')||'|'||ifnull(P_Type,'')||'|'||"
        "P_Specifications||'|'||ifnull(P_Brand,'')||'|'||ifnull(P_Address,'')||'|'||ifnull(P_Import,0)||'|'||"
        "ifnull(P_PurchasePrice1,0)||'|'||ifnull(P_PurchasePrice2,0)||'|'||ifnull(P_PurchasePrice3,0)||'|'||"
        "ifnull(P_TradePrice1,0)||'|'||ifnull(P_TradePrice2,0)||'|'||ifnull(P_TradePrice3,0)||'|'||"
        "ifnull(P_RetailPrice,0)||'|'||ifnull(P_MinimumPrice,0)||'|'||ifnull(P_BZ,'')";
    auto parts = [&] {
        QStringList out;
        // Only enabled parts are compared, as only they are listed and exported.
        QSqlQuery q = Sql::exec(db(), "select " + fields + " from PartBasic where P_StopUse=0 order by P_ID");
        while (Sql::next(q))
            out << q.value(0).toString();
        return out;
    };
    const QStringList before = parts();
    ASSERT_EQ(before.size(), 3);

    QTemporaryDir dir;
    const QString file = dir.filePath("配件.xlsx");
    {
        auto f = open();
        QString error;
        ASSERT_TRUE(f->DBGridEh1->exportToFile(file, &error)) << error.toStdString();
    }
    // The export is written from a list that has already been destroyed; every part is then
    // removed, so the import starts from an empty catalogue.
    Sql::exec(db(), "delete from PartBasic");

    const Workbook book = Workbook::open(file);
    SheetImport::Mapping m = PartImport::newMapping();
    // The mapping is made from the workbook's headers, and each exported field must be matched by
    // its header.
    m.setHeaders(book.headers(SheetImport::MaxHeaderColumns));
    for (int field : {PartImport::Code, PartImport::Name, PartImport::Unit, PartImport::Model,
                      PartImport::Spec, PartImport::Brand, PartImport::Imported, PartImport::Retail,
                      PartImport::Origin, PartImport::Remark})
        EXPECT_TRUE(m.isMapped(field)) << PartImport::fieldCaptions().at(field).toStdString();
    // checkStart returns an empty result when the import can start.
    ASSERT_FALSE(PartImport::checkStart(m, {}));
    const SheetImport::Outcome out = PartImport::run(set.dm(), book, m, {});
    EXPECT_EQ(out.succeeded, 3) << out.lines.join('\n').toStdString();
    EXPECT_EQ(out.failed, 0);
    EXPECT_EQ(parts(), before);
}

TEST_F(PartList, TreePanelHidesAndEscClosesTheList) {
    auto f = open();
    // SpeedButton4 toggles the model tree panel and swaps its caption.
    f->SpeedButton4Click();
    EXPECT_TRUE(f->TreePanel->isHidden());
    EXPECT_EQ(f->SpeedButton4->text(), "显示车型");
    f->SpeedButton4Click();
    EXPECT_FALSE(f->TreePanel->isHidden());
    EXPECT_EQ(f->SpeedButton4->text(), "隐藏车型");

    QSignalSpy closed(f.get(), &HostedForm::formClosed);
    // Esc passed to FormKeyDown emits formClosed once.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    f->FormKeyDown(&esc);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PartScreens, PartsAddedIntoAnEmptyListShowAtOnce) {
    // Built without the PartList parts, the list starts empty.
    TF_Part f(set.dm(), messages, &trees);
    ASSERT_EQ(f.rowCount(), 0);
    QStringList listedWhileOpen;
    f.beforeEditorShown = [&](TF_PartBasic& editor) {
        // With go-on checked, the first part ever saved must show in the list while the editor is
        // still open, not only after it closes.
        QTimer::singleShot(0, &editor, [&editor, &f, &listedWhileOpen] {
            editor.CheckBox3->setChecked(true);
            editor.AdvEdit2->setText("燃油滤清器");
            editor.RzTreeView1->setCurrentItem(editor.RzTreeView1->findCode("00000004"));
            editor.SpeedButton1Click();
            editor.Button1Click();
            listedWhileOpen = f.listedCodes();
            editor.reject();
        });
    };
    f.SpeedButton5Click();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    EXPECT_EQ(listedWhileOpen, QStringList{"00001"});
    EXPECT_EQ(f.listedCodes(), QStringList{"00001"});
}

TEST_F(PartList, ARenamedModelShowsItsNewNameInTheList) {
    auto f = open();
    f->show();
    const int cx = f->DBGridEh1->columnOfField("cx");
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->findCode("00000003"));
    ASSERT_EQ(f->listedCodes(), QStringList{"00002"});
    // SpeedButton2Click starts renaming the selected node; after Return and processing events, the
    // listed part's model column shows the new name.
    f->SpeedButton2Click();
    QLineEdit* editor = nullptr;
    for (QLineEdit* l : f->RzTreeView1->viewport()->findChildren<QLineEdit*>())
        if (l->isVisible()) editor = l;
    ASSERT_NE(editor, nullptr);
    editor->setText("捷达王");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->DBGridEh1->displayText(0, cx), "捷达王");

    // Renamed in the editor's picker, it shows its new name once the editor closes.
    f->beforeEditorShown = [&](TF_PartBasic& editor) {
        // Renaming the same node in the editor's picker reaches the database, and the list shows
        // the new name once the editor closes.
        QTimer::singleShot(0, &editor, [&editor] {
            editor.AdvEditBtn1Click();
            editor.RzTreeView1->setCurrentItem(editor.RzTreeView1->findCode("00000003"));
            editor.renameNode();
            for (QLineEdit* l : editor.RzTreeView1->viewport()->findChildren<QLineEdit*>()) {
                if (!l->isVisible()) continue;
                l->setText("新捷达");
                QTest::keyClick(l, Qt::Key_Return);
            }
            QApplication::processEvents();
            editor.reject();
        });
    };
    f->SpeedButton5Click();
    EXPECT_EQ(Sql::scalar(db(), "select NoteName from Part_Class where ID=3").toString(), "新捷达");
    EXPECT_EQ(f->DBGridEh1->displayText(0, cx), "新捷达");
}

TEST_F(PartList, OpenedModelsStayOpenWhenTheEditorCloses) {
    auto f = open();
    // Node 2 is opened by hand before the editor runs; after it closes node 2 is still open and
    // node 4 still closed.
    f->RzTreeView1->findCode("00000002")->setExpanded(true);
    f->beforeEditorShown = [&](TF_PartBasic& editor) {
        QTimer::singleShot(0, &editor, [&editor] { editor.reject(); });
    };
    f->SpeedButton5Click();
    EXPECT_TRUE(f->RzTreeView1->findCode("00000002")->isExpanded());
    EXPECT_FALSE(f->RzTreeView1->findCode("00000004")->isExpanded());
}

// Drop-downs and check boxes leave Esc and F5 to the dialog.
TEST_F(PartScreens, EscAndF5WorkFromEveryKindOfField) {
    Editor e(set.dm(), messages, trees);
    TF_PartBasic& d = e.dialog;
    activate(&d);
    // Esc from a drop-down closes the editor.
    d.AdvComboBox1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    Editor f(set.dm(), messages, trees);
    activate(&f.dialog);
    f.dialog.CheckBox1->setFocus();
    // F5 from a check box still saves, which shows as the empty-name refusal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(lastText(), "配件名称不能为空，请重新输入！");
    f.dialog.AdvComboBox2->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f.dialog.isVisible());
}
