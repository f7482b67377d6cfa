/*
 * Tests the workbook imports for parts and customers, the bulk price change and the opening-stock
 * entry, each against a test account that SetUp seeds with two warehouses. Workbooks are written
 * with writeWorkbook into a per-test temporary directory and picked with chooseFile. Results are
 * read from resultText and by direct SQL on the tables. The opening-stock tests drive
 * TF_PartBeginAdd through ModalScript keystroke by keystroke, because the cost and total fields
 * recompute each other depending on the order of typing and focus moves.
 */
#include "TF_InputCustomer.h"
#include "TF_M_Input_new.h"
#include "TF_PartBegin.h"
#include "TF_SetPrice.h"
#include "datagrid.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"
#include "workbookfixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Wraps UTF-8 text as a QVariant holding a QString, so header and text cells are strings while
// bare numbers stay numeric cells.
QVariant S(const char* text) {
    return QString::fromUtf8(text);
}

class ImportScreens : public ::testing::Test {
protected:
    // SetUp runs for each test after the fixture is built, so every test starts with warehouses 1
    // and 2.
    void SetUp() override {
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('1','主仓库')");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('2','二号库')");
    }
    QSqlDatabase db() { return set.db(); }
    QVariant value(const QString& sql) { return Sql::scalar(db(), sql); }
    // Files go under the fixture's temporary directory, which is removed with the fixture.
    QString path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
    TestAccountSet set;
    ScriptedMessages messages;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImportScreens, PartImportMapsTheHeadersAsksForAWarehouseAndListsEachRow) {
    ASSERT_TRUE(
        writeWorkbook(path("parts.xlsx"), {{S("配件编码"), S("配件名称"), S("库存数量"), S("零售价格")},
                                           {S("A1"), S("刹车片"), 3, 12.5},
                                           {S("A1"), S("重复"), 1, 1}}));
    TF_M_Input_new form(set.dm(), messages);
    EXPECT_EQ(form.windowTitle(), "导入商品信息");
    // The mapping grid has 19 rows. Row 0 is matched to its column by header name; row 2 finds no
    // header and stays empty.
    EXPECT_EQ(form.AdvStringGrid2->rowCount(), 19);
    // The warehouse list stays hidden until a stock quantity column is mapped.
    EXPECT_FALSE(form.AdvComboBox2->isVisibleTo(&form));
    form.chooseFile(path("parts.xlsx"));
    auto* codeChoice = qobject_cast<QComboBox*>(form.AdvStringGrid2->cellWidget(0, 1));
    ASSERT_TRUE(codeChoice);
    EXPECT_EQ(codeChoice->currentText(), "配件编码");
    EXPECT_EQ(qobject_cast<QComboBox*>(form.AdvStringGrid2->cellWidget(2, 1))->currentText(), "");
    EXPECT_TRUE(form.AdvComboBox2->isVisibleTo(&form));

    // The first import is refused because there is stock but no warehouse, and nothing is saved.
    form.SpeedButton2->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "导入的配件有库存数量，请选择存放仓库！");
    EXPECT_EQ(value("select count(*) from PartBasic").toInt(), 0);

    form.AdvComboBox2->setCurrentText("二号库");
    form.SpeedButton2->click();
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.resultText(),
              "开始导入数据\n导入商品：刹车片成功\n导入商品：重复失败，失败原因：该配件编码已经存在\n"
              "导入结束：成功 1 行，失败 1 行。");
    // The second A1 row fails as a duplicate within the same workbook. Only the first row's
    // quantity, 3, is stocked, in the chosen warehouse.
    EXPECT_EQ(value("select Part_SL||'|'||W_Name from Stock where P_ID='A1'").toString(), "3.0|二号库");

    // Stock no longer mapped: the warehouse list goes.
    form.chooseColumn(17, 0);
    EXPECT_FALSE(form.AdvComboBox2->isVisibleTo(&form));
}

TEST_F(ImportScreens, AWorkbookThatCannotBeReadDisablesTheImport) {
    QFile f(path("bad.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This file is not a valid workbook, so opening it must fail.
    f.write("PK\x03\x04 not really a workbook");
    f.close();
    TF_InputCustomer form(set.dm(), messages);
    EXPECT_EQ(form.windowTitle(), "导入客户信息");
    // The customer form has 9 mapping rows.
    EXPECT_EQ(form.AdvStringGrid2->rowCount(), 9);
    form.chooseFile(path("bad.xlsx"));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "error");
    EXPECT_EQ(messages.log[0].caption, "系统提示");
    EXPECT_TRUE(
        messages.log[0].text.startsWith("打开EXCEL失败,错误信息:文件“bad.xlsx”不是有效的Excel工作簿"));
    EXPECT_FALSE(form.SpeedButton2->isEnabled());

    // A readable workbook next enables the import again; a code already
    // there is reported without asking to type it again.
    ASSERT_TRUE(
        writeWorkbook(path("customers.xlsx"),
                      {{S("客户编号"), S("客户名称")}, {S("K1"), S("汽车修理厂")}, {S("k1"), S("重号")}}));
    messages.log.clear();
    form.chooseFile(path("customers.xlsx"));
    // A readable file raises no message and clears the earlier refusal.
    EXPECT_TRUE(messages.log.empty());
    EXPECT_TRUE(form.SpeedButton2->isEnabled());
    form.SpeedButton2->click();
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.resultText(), "开始导入数据\n导入客户：汽车修理厂成功\n"
                                 "导入客户：重号失败，失败原因：该客户编号已经存在\n"
                                 "导入客户完成；导入成功1个，导入失败1个");
    EXPECT_EQ(value("select C_Name from CustomerBasic where C_id='K1'").toString(), "汽车修理厂");
}

// An opening amount written with thousands separators books its receivable,
// one that is no number refuses its row with the column and the text, and the
// log says at which row the import stopped with rows left unread.
TEST_F(ImportScreens, CustomerImportReadsGroupedAmountsRefusesTextAndSaysWhereItStopped) {
    // The blank code in the fourth row stops the import, so K4 is never read.
    ASSERT_TRUE(writeWorkbook(path("customers.xlsx"), {{S("客户编号"), S("客户名称"), S("期初金额")},
                                                       {S("K1"), S("汽车修理厂"), S("1,000")},
                                                       {S("K2"), S("运输公司"), S("abc")},
                                                       {{}, S("没有编号"), 5},
                                                       {S("K4"), S("之后"), 7}}));
    TF_InputCustomer form(set.dm(), messages);
    form.chooseFile(path("customers.xlsx"));
    form.SpeedButton2->click();
    EXPECT_EQ(form.resultText(), "开始导入数据\n导入客户：汽车修理厂成功\n"
                                 "导入客户：运输公司失败，失败原因：期初金额不是数字：abc\n"
                                 "导入客户完成；导入成功1个，导入失败1个；第 4 行客户编号为空，"
                                 "导入在此停止，其后的行未读取");
    // "1,000" is read as 1000 into both money columns. It also books a 期初建账 receivable row in
    // PJ_CK.
    EXPECT_EQ(value("select C_Money||'|'||Customer_Qcje from CustomerBasic where C_id='K1'").toString(),
              "1000.0|1000.0");
    EXPECT_EQ(value("select YS_je from PJ_CK where C_id='K1' and sm='期初建账'").toDouble(), 1000.0);
    // K2 is refused for its amount, and K4 is never reached.
    EXPECT_EQ(value("select count(*) from CustomerBasic where C_id in ('K2','K4')").toInt(), 0);
    // Every outcome goes to the result log; no message box appears.
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(ImportScreens, BulkPriceChangeAsksAndChangesOnlyOnYes) {
    Sql::exec(db(),
              "insert into PartBasic(P_ID,P_Name,P_PurchasePrice1,P_RetailPrice) values('P1','件',10,0)");
    TF_SetPrice form(set.dm(), messages, {"P1"});
    // With a purchase price of 10, the setting 135 gives the 13.5 checked below: 10 × 135 / 100.
    form.AdvComboBox[6]->setCurrentIndex(1);
    form.AdvSpinEdit[6]->setValue(135);
    // The first reply is no, so the price must stay 0.
    messages.answer(false);
    form.SpeedButton1->click();
    EXPECT_EQ(messages.log.back().text, "您确定要对当前选中的1个商品进行调价吗？");
    EXPECT_EQ(value("select P_RetailPrice from PartBasic").toDouble(), 0);
    messages.answer(true);
    form.SpeedButton1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(value("select P_RetailPrice from PartBasic").toString(), "13.5");
}

// 期初库存录入 stores the cost it shows and totals, at four decimals, typed
// as the operator types it (the quantity, Tab, the cost, Tab, the total
// passed with Enter, 保存 clicked); a cost of more decimals shows its rounded
// value before it is saved, and a total typed gives the cost it divides to.
TEST_F(ImportScreens, OpeningStockStoresTheCostItShowsAndTotals) {
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P1','刹车片',0)");
    set.dm().context().UserWarehouses = {"主仓库"};
    // Worked cases at four decimals: 50.12345 shows as 50.1234, and 20 × 50.1234 = 1002.468; the
    // trailing zero of 12.34560 is dropped. Typing a total of 100 for 3 gives a cost of 33.3333
    // and a shown total of 3 × 33.3333 = 99.9999. A total of 246.91 for 20 divides exactly to
    // 12.3455 and is shown as typed.
    const struct {
        const char* quantity;
        const char* cost;  // typed; empty: left as it is
        const char* total; // typed; empty: passed with Enter
        const char* shownCost;
        const char* shownTotal;
        const char* stored;
    } cases[] = {
        {"20", "12.3456", "", "12.3456", "246.912", "12.3456"},
        {"20", "50.12345", "", "50.1234", "1002.468", "50.1234"},
        {"20", "12.34560", "", "12.3456", "246.912", "12.3456"},
        {"7", "0.0001", "", "0.0001", "0.0007", "0.0001"},
        {"3", "", "100", "33.3333", "99.9999", "33.3333"},
        {"20", "", "246.91", "12.3455", "246.91", "12.3455"},
    };
    for (const auto& c : cases) {
        // Failure output is tagged with the case's cost and total.
        SCOPED_TRACE(std::string(c.cost) + " " + c.total);
        // Emptying both tables lets each case start fresh, and lets the single-row selects below
        // read only this case.
        Sql::exec(db(), "delete from Stock");
        Sql::exec(db(), "delete from StockChange");
        TF_PartBegin form(set.dm(), messages);
        ASSERT_TRUE(form.List->locate("P_ID", "P1"));
        ModalScript script;
        script.then<TF_PartBeginAdd>([&](TF_PartBeginAdd& entry) {
            // The entry is made the active window so the simulated keys reach the focused field.
            QApplication::setActiveWindow(&entry);
            const auto typeInto = [](QLineEdit* box, const char* text) {
                typeOver(box, QString::fromLatin1(text));
            };
            typeInto(entry.AdvEdit1, c.quantity);
            // When no cost is typed, Tab leaves whichever field was typed in last.
            if (*c.cost) typeInto(entry.AdvEdit2, c.cost);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (*c.total) typeInto(entry.AdvEdit3, c.total);
            // Focus is set as if the field were tabbed into, so Enter passes on to 保存 the way it
            // does for the operator.
            entry.AdvEdit3->setFocus(Qt::TabFocusReason);
            QTest::keyClick(entry.AdvEdit3, Qt::Key_Return); // on to 保存
            EXPECT_EQ(entry.AdvEdit2->text(), QString::fromLatin1(c.shownCost));
            EXPECT_EQ(entry.AdvEdit3->text(), QString::fromLatin1(c.shownTotal));
            QTest::mouseClick(entry.Button1, Qt::LeftButton);
            EXPECT_EQ(entry.result(), QDialog::Accepted);
        });
        form.SpeedButton5->click();
        EXPECT_TRUE(messages.log.empty());
        // The cost must match in Stock, in the StockChange row with Zt 1, and in the list's
        // current row.
        EXPECT_EQ(Currency::fromVariant(value("select Part_CB from Stock where P_ID='P1'")),
                  *Currency::parse(QString::fromLatin1(c.stored)));
        EXPECT_EQ(Currency::fromVariant(value("select Dj from StockChange where P_ID='P1' and Zt=1")),
                  *Currency::parse(QString::fromLatin1(c.stored)));
        EXPECT_EQ(Currency::fromVariant(form.List->currentValue("Part_CB")),
                  *Currency::parse(QString::fromLatin1(c.stored)));
    }
}

// A quantity changed after the cost gives the total of the cost at once:
// Enter in 库存总值 then keeps the cost (never the old total divided by the
// new quantity), moves on to 保存, and a second Enter presses it.
TEST_F(ImportScreens, OpeningStockQuantityChangedAfterTheCostKeepsTheCost) {
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P1','刹车片',0)");
    set.dm().context().UserWarehouses = {"主仓库"};
    TF_PartBegin form(set.dm(), messages);
    ASSERT_TRUE(form.List->locate("P_ID", "P1"));
    ModalScript script;
    script.then<TF_PartBeginAdd>([&](TF_PartBeginAdd& entry) {
        QApplication::setActiveWindow(&entry);
        const auto typeInto = [](QLineEdit* box, const char* text) {
            typeOver(box, QString::fromLatin1(text));
        };
        typeInto(entry.AdvEdit1, "20");
        typeInto(entry.AdvEdit2, "12.3456");
        // Retyping the quantity after the cost must recompute the total at once: 10 × 12.3456 =
        // 123.456.
        typeInto(entry.AdvEdit1, "10");
        QTest::mouseClick(entry.AdvEdit3, Qt::LeftButton);
        EXPECT_EQ(entry.AdvEdit3->text(), "123.456");
        QTest::keyClick(entry.AdvEdit3, Qt::Key_Return);
        // The first Enter only moves focus to 保存; the second one presses it.
        ASSERT_EQ(QApplication::focusWidget(), entry.Button1);
        QTest::keyClick(entry.Button1, Qt::Key_Return);
        EXPECT_EQ(entry.result(), QDialog::Accepted);
    });
    form.SpeedButton5->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(value("select Part_SL||'|'||Part_CB from Stock where P_ID='P1'").toString(), "10.0|12.3456");
}

TEST_F(ImportScreens, OpeningStockEntryFromATotalAndTheRefusalOfAMovedPart) {
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P1','刹车片',0)");
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P2','机油',0)");
    // A StockChange row for P2 counts as business and blocks an opening entry for it.
    Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('XS1',4,'P2',-1,'主仓库')");
    set.dm().context().UserWarehouses = {"主仓库", "二号库"};
    TF_PartBegin form(set.dm(), messages);
    ASSERT_EQ(form.List->rowCount(), 2);

    ModalWatchdog watchdog;
    ASSERT_TRUE(form.List->locate("P_ID", "P2"));
    form.SpeedButton5->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "该配件已经发生过业务，不能期初建账！");

    ASSERT_TRUE(form.List->locate("P_ID", "P1"));
    // This hook runs before the entry is shown. It sets quantity 3 and total 10, and totalLeft
    // divides them to a cost of 3.3333, which gives a total of 3 × 3.3333 = 9.9999.
    form.beforeEntryShown = [](TF_PartBeginAdd& entry) {
        entry.AdvEdit1->setValue(3);
        entry.AdvEdit3->setValue(Currency::fromUnits(10));
        entry.totalLeft();
    };
    ModalScript script;
    script.then<TF_PartBeginAdd>([](TF_PartBeginAdd& entry) {
        EXPECT_EQ(entry.AdvEdit2->value(), *Currency::parse("3.3333"));
        EXPECT_EQ(entry.AdvEdit3->value(), *Currency::parse("9.9999")); // the total saved
        entry.Button1->click();
    });
    form.SpeedButton5->click();
    // The entry saved into 主仓库, the first of the two user warehouses.
    EXPECT_EQ(value("select Part_SL||'|'||Part_CB||'|'||W_Name from Stock where P_ID='P1'").toString(),
              "3.0|3.3333|主仓库");
    // Exactly one opening movement with Zt 1 is recorded.
    EXPECT_EQ(value("select count(*) from StockChange where P_ID='P1' and Zt=1").toInt(), 1);
    // The list's current row shows the new quantity after the save.
    EXPECT_DOUBLE_EQ(form.List->currentValue("Part_SL").toDouble(), 3);
}
