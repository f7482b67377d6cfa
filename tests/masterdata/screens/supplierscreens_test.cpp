/*
 * Drives the supplier list form, the supplier editor and the supplier picker the way an operator
 * would, using keys, clicks and scripted modal dialogs, against a fresh test account set. It then
 * checks what the forms show and what ProvideBasic and its related tables hold. The
 * SupplierScreens fixture owns the account set and a ScriptedMessages recorder. Each test seeds
 * suppliers through Suppliers::add, builds a form on set.dm(), and reads messages.log for the
 * caption and text of the boxes shown. Modal editors and pickers are answered by ModalScript,
 * whose then<T> callbacks are queued in the order the forms are expected to open, so the queue
 * must follow the order in which the code under test opens its dialogs.
 */
#include "TF_SelectGhs.h"
#include "TF_Set_Provide.h"
#include "TF_Set_ProvideAdd.h"
#include "datagrid.h"
#include "inifile.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "pickers.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Lets GoogleTest print QString values in failure output as quoted text rather than as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Dereferences the parse result without checking it, so every literal passed here must be one that
// Currency::parse accepts.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// Showing the widget, activating it and flushing events lets focus changes and synthetic key
// clicks reach it, and the focusName checks depend on this.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Yields "none" when nothing has focus, so a failed focus check prints a readable name instead of
// dereferencing null.
QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
}

// The first click makes the row current, and the double click then lands at the centre of the same
// row's first cell.
void doubleClickRow(QAbstractItemView* grid, int row) {
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Calls FormKeyDown directly instead of routing the event through the event loop, so the form's
// shortcut handler runs whichever child has focus.
void pressKey(HostedForm& form, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    form.FormKeyDown(&event);
}

class SupplierScreens : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // The column name is spliced into the SQL text and the supplier code is bound as :v0, so
    // column must be a real ProvideBasic column name.
    Currency stored(const QString& column, const QString& code) {
        return Currency::fromVariant(Sql::scalar(
            db(), QStringLiteral("select %1 from ProvideBasic where Provide_id=:v0").arg(column), {code}));
    }
    // Seeds a supplier through the same add path the editor uses. mr marks the default supplier,
    // and an add that returns anything truthy fails the test.
    void supplier(const QString& code, const QString& name, const QString& tel = {}, bool disabled = false,
                  Currency opening = {}, bool isDefault = false) {
        Suppliers::SupplierRecord s;
        s.Provide_id = code;
        s.Provide_Name = name;
        s.Provide_Tel = tel;
        s.Provide_Stop = disabled;
        s.Provide_Qcje = opening;
        s.mr = isDefault;
        ASSERT_FALSE(Suppliers::add(db(), s));
    }
    // Both helpers return an empty string when no box has been logged, so they are safe to call
    // after messages.log.clear().
    QString lastText() { return messages.log.empty() ? QString() : messages.log.back().text; }
    QString lastCaption() { return messages.log.empty() ? QString() : messages.log.back().caption; }

    TestAccountSet set;
    ScriptedMessages messages;
};

} // namespace

// ------------------------------------------------------------------- list

TEST_F(SupplierScreens, ListShowsTheEnabledSuppliersInItsColumnsWithTheCountAndStatusText) {
    // Two enabled suppliers and one disabled one, which is the fourth argument, so the default
    // listing omits 00003.
    supplier("00001", "上海大众汽车配件销售有限公司第一分公司", "021-5555");
    supplier("00002", "博世汽车部件（苏州）有限公司", "0512-1234");
    supplier("00003", "停用的供货商", {}, true);
    TF_Set_Provide f(set.dm(), messages);
    EXPECT_EQ(f.objectName(), "F_Set_Provide");
    EXPECT_EQ(f.windowTitle(), "供货商设置");
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002"}));
    DataGrid* g = f.DBGridEh1;
    QStringList titles;
    for (int c : g->visibleColumns())
        titles << g->columnTitle(c);
    EXPECT_EQ(titles, (QStringList{"供货商编号", "供货商名称", "联系人", "联系电话", "联系地址", "默认供货商",
                                   "是否禁用", "备注"}));
    // The code column carries the footer label and the name column carries the record count, which
    // is 2 because the disabled supplier is not listed.
    EXPECT_EQ(g->footerText(g->columnOfField("Provide_id")), "记录数：");
    EXPECT_EQ(g->footerText(g->columnOfField("Provide_Name")), "2");
    EXPECT_EQ(f.StatusBar1->text(), "  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");

    // The tick box shows the disabled ones at once; the search looks inside
    // code, name, short code and telephone.
    f.CheckBox1->click();
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002", "00003"}));
    f.CheckBox1->click();
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002"}));
    // Each text is typed and confirmed with Return. "1234" only occurs in a telephone number,
    // blank text lists everything, and the last search leaves the list empty, which the export and
    // delete calls below rely on.
    const std::pair<const char*, QStringList> searches[] = {
        {"1234", {"00002"}}, {"苏州", {"00002"}}, {"   ", {"00001", "00002"}}, {"无此", {}}};
    for (const auto& [text, codes] : searches) {
        f.AdvEdit1->setText(QString::fromUtf8(text));
        QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(f.listedCodes(), codes) << text;
    }
    // Export and delete on an empty list do nothing.
    f.SpeedButton4Click();
    f.SpeedButton3Click();
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SupplierScreens, SupplierAddedInTheEditorShowsInTheListAndThePicker) {
    TF_Set_Provide f(set.dm(), messages);
    ASSERT_EQ(f.rowCount(), 0);
    {
        ModalScript script;
        script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
            EXPECT_EQ(d.windowTitle(), "添加供货商");
            // On an empty account set the editor proposes 00001 as the first code.
            EXPECT_EQ(d.AdvEdit1->text(), "00001");
            EXPECT_FALSE(d.CheckBox3->isHidden());
            // Clearing this box makes one save close the editor, so the F2 press returns.
            d.CheckBox3->setChecked(false);
            // The surrounding spaces are trimmed before storing, as the name check below shows.
            d.AdvEdit2->setText("  浙江万向钱潮汽车零部件股份有限公司  ");
            d.AdvEdit3->setText("王经理");
            d.AdvEdit4->setText("0571-82832999");
            d.AdvEdit6->setText("1234.56");
            d.Button1->click();
        });
        pressKey(f, Qt::Key_F2);
    }
    EXPECT_EQ(f.listedCodes(), QStringList{"00001"});
    EXPECT_EQ(f.currentCode(), "00001");
    EXPECT_EQ(Sql::scalar(db(), "select Provide_Name from ProvideBasic").toString(),
              "浙江万向钱潮汽车零部件股份有限公司");
    // On add, both the opening balance Provide_Qcje and the running balance Provide_Money take the
    // amount that was entered.
    EXPECT_EQ(stored("Provide_Qcje", "00001"), money("1234.56"));
    EXPECT_EQ(stored("Provide_Money", "00001"), money("1234.56"));

    // The picker lists it; Enter in the grid hands the whole record back.
    ModalScript script;
    script.then<TF_SelectGhs>([](TF_SelectGhs& p) {
        EXPECT_EQ(p.windowTitle(), "选择供货商");
        EXPECT_EQ(p.listedCodes(), QStringList{"00001"});
        QTest::keyClick(p.DBGridEh1, Qt::Key_Return);
    });
    // A null parent is passed. The script accepts the current grid row with Return, and the whole
    // record comes back.
    const std::optional<Suppliers::SupplierRecord> chosen = Pickers::pickSupplier(nullptr, set.dm());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Provide_id, "00001");
    EXPECT_EQ(chosen->Provide_Name, "浙江万向钱潮汽车零部件股份有限公司");
    EXPECT_EQ(chosen->Provide_Linkman, "王经理");
    EXPECT_EQ(chosen->Provide_Tel, "0571-82832999");
    EXPECT_EQ(chosen->Provide_Qcje, money("1234.56"));
}

TEST_F(SupplierScreens, GoingOnAddingKeepsTheEditorOpenAndTheListFollowsEachSave) {
    TF_Set_Provide f(set.dm(), messages);
    ASSERT_EQ(f.rowCount(), 0);
    ModalScript script;
    // Captures by reference so the list form f can be checked while the editor is still open.
    script.then<TF_Set_ProvideAdd>([&](TF_Set_ProvideAdd& d) {
        EXPECT_TRUE(d.CheckBox3->isChecked()) << "on until the operator clears it";
        EXPECT_EQ(d.AdvEdit1->text(), "00001");
        d.AdvEdit2->setText("第一家");
        d.AdvEdit5->setText("杭州市");
        d.AdvEdit6->setText("10");
        d.Button1->click();
        // An ASSERT inside the lambda only leaves the lambda, so later checks in the test still
        // run.
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(f.listedCodes(), QStringList{"00001"}) << "the first supplier shows at once";
        // While the box stays ticked, each save proposes the next code and resets every field,
        // including the amount, to an empty Currency.
        EXPECT_EQ(d.AdvEdit1->text(), "00002");
        EXPECT_EQ(d.AdvEdit2->text(), "");
        EXPECT_EQ(d.AdvEdit5->text(), "");
        EXPECT_EQ(d.AdvEdit6->value(), Currency());
        d.AdvEdit2->setText("第二家");
        // The disabled supplier takes code 00002 but is not listed, and after the save the tick is
        // cleared for the next entry.
        d.CheckBox1->setChecked(true);
        d.Button1->click();
        EXPECT_FALSE(d.CheckBox1->isChecked());
        EXPECT_EQ(f.listedCodes(), QStringList{"00001"}) << "the list re-read: the new one is disabled";
        d.AdvEdit2->setText("第三家");
        d.Button1->click();
        // The third save takes 00003, because the disabled supplier already used 00002.
        EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00003"}));
        // Button2 closes the editor, which ends the modal run so SpeedButton1Click can return.
        d.Button2->click();
    });
    f.SpeedButton1Click();
    EXPECT_EQ(count("select count(*) from ProvideBasic"), 3);
    // Clearing the box is remembered for the next editor.
    TF_Set_ProvideAdd d(set.dm(), messages);
    d.CheckBox3->click();
    EXPECT_FALSE(SysSetup::readBool("F_Set_ProvideAdd", "CheckBox3", true));
}

TEST_F(SupplierScreens, ModifyFormLocksTheOpeningBalanceWhenTheLogicSays) {
    // Supplier 00001 is the default with an opening balance of 100. Raising its Provide_Money to
    // 150 makes the running balance differ from the opening balance, which is the case where the
    // amount is locked.
    supplier("00001", "余额已变动的供货商", {}, false, money("100"), true);
    supplier("00002", "可改期初的供货商", {}, false, money("100"));
    Sql::exec(db(), "update ProvideBasic set Provide_Money=150 where Provide_id='00001'");
    TF_Set_Provide f(set.dm(), messages);

    ModalScript script;
    // The first script answers the double click on 00001 and the second answers F3 on 00002, so
    // their order must match those two actions.
    script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
        EXPECT_EQ(d.windowTitle(), "修改供货商");
        EXPECT_FALSE(d.AdvEdit1->isEnabled());
        EXPECT_TRUE(d.CheckBox3->isHidden());
        EXPECT_TRUE(d.CheckBox2->isChecked());
        EXPECT_EQ(d.oldName(), "余额已变动的供货商");
        // The amount field is disabled. setValue still changes what it holds, but the stored
        // opening balance stays 100.
        EXPECT_FALSE(d.AdvEdit6->isEnabled());
        EXPECT_EQ(d.AdvEdit6->text(), "100.00");
        d.AdvEdit6->setValue(money("999"));
        d.AdvEdit2->setText("改名后的供货商");
        d.Button1->click();
    });
    script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
        EXPECT_TRUE(d.AdvEdit6->isEnabled());
        d.AdvEdit6->setText("-300.12");
        d.Button1->click();
    });
    // Sizing and activating the form lays out the grid, so visualRect gives a real position for
    // the double click.
    f.resize(1000, 600);
    activate(&f);
    ASSERT_TRUE(f.ProvideList->locate("Provide_id", "00001"));
    doubleClickRow(f.DBGridEh1, f.DBGridEh1->currentIndex().row());
    EXPECT_EQ(f.currentCode(), "00001") << "back on the edited row";
    EXPECT_EQ(stored("Provide_Qcje", "00001"), money("100"));
    EXPECT_EQ(stored("Provide_Money", "00001"), money("150"));
    EXPECT_EQ(Sql::scalar(db(), "select Provide_Name from ProvideBasic where Provide_id='00001'").toString(),
              "改名后的供货商");
    // Saving a renamed default supplier keeps mr at 1.
    EXPECT_EQ(count("select mr from ProvideBasic where Provide_id='00001'"), 1) << "still the default";

    ASSERT_TRUE(f.ProvideList->locate("Provide_id", "00002"));
    pressKey(f, Qt::Key_F3);
    EXPECT_EQ(f.currentCode(), "00002");
    // Supplier 00002 has equal opening and running balances (100 and 100), so its amount is
    // editable, and the new value replaces both.
    EXPECT_EQ(stored("Provide_Qcje", "00002"), money("-300.12"));
    EXPECT_EQ(stored("Provide_Money", "00002"), money("-300.12"));
    // The opening-entry row in PJ_RK holds the opening amount with the sign flipped: -300.12
    // entered is stored as SF_je 300.12.
    EXPECT_EQ(Currency::fromVariant(
                  Sql::scalar(db(), "select SF_je from PJ_RK where Provide_id='00002' and Sm='期初建账'")),
              money("300.12"));
}

TEST_F(SupplierScreens, EachRefusalOfTheEditorFocusesItsControlAndWritesNothing) {
    // This default supplier 00001 is what makes the duplicate-code case and the second-default
    // case fail.
    supplier("00001", "默认的供货商", {}, false, {}, true);
    struct Case {
        const char* code;
        const char* name;
        const char* amount;
        bool isDefault;
        const char* message;
        const char* control;
    };
    // Each case breaks one rule: a blank code, a blank name, a code equal to 00001 once trimmed, a
    // second default, or an amount that cannot be parsed. The last case has no fixed text because
    // the amount field supplies its own refusal().
    const Case cases[] = {
        {"  ", "某供货商", "0", false, "供货商编号不能为空，请重新输入！", "AdvEdit1"},
        {"00002", "   ", "0", false, "供货商名称不能为空，请重新输入！", "AdvEdit2"},
        {" 00001 ", "某供货商", "0", false, "该供货商编号已经存在，请重新输入！", "AdvEdit1"},
        {"00002", "某供货商", "0", true, "默认供货商已经存在，请重新输入！", "CheckBox2"},
        {"00002", "某供货商", "12.3.4", false, nullptr, "AdvEdit6"},
    };
    for (const Case& c : cases) {
        messages.log.clear();
        // A new dialog for each case keeps one case's input and focus from carrying into the next.
        TF_Set_ProvideAdd d(set.dm(), messages);
        activate(&d);
        d.AdvEdit1->setText(QString::fromUtf8(c.code));
        d.AdvEdit2->setText(QString::fromUtf8(c.name));
        d.AdvEdit6->setText(QString::fromUtf8(c.amount));
        d.CheckBox2->setChecked(c.isDefault);
        // Focus is moved elsewhere first, so the later focus check proves that the refusal moved
        // focus to the failing control.
        d.AdvEdit7->setFocus();
        d.Button1->click();
        ASSERT_EQ(messages.log.size(), 1u) << c.control;
        EXPECT_EQ(lastCaption(), "系统信息");
        EXPECT_EQ(lastText(), c.message ? QString::fromUtf8(c.message) : d.AdvEdit6->refusal());
        EXPECT_EQ(focusName(), c.control) << c.control;
        EXPECT_TRUE(d.isVisible());
        // A count of 1 means only the seeded supplier exists, so the refused save wrote nothing.
        EXPECT_EQ(count("select count(*) from ProvideBasic"), 1);
    }
}

TEST_F(SupplierScreens, EnterWalksTheFieldsAndSavesInTheRemark) {
    TF_Set_ProvideAdd d(set.dm(), messages);
    activate(&d);
    // Clearing the keep-adding box lets Enter in the remark close the dialog with Accepted.
    d.CheckBox3->setChecked(false);
    // Each pair gives the field that receives Return and the field that should hold focus
    // afterwards.
    const std::pair<QWidget*, QWidget*> steps[] = {{d.AdvEdit1, d.AdvEdit2}, {d.AdvEdit2, d.AdvEdit3},
                                                   {d.AdvEdit3, d.AdvEdit4}, {d.AdvEdit4, d.AdvEdit5},
                                                   {d.AdvEdit5, d.AdvEdit6}, {d.AdvEdit6, d.AdvEdit7}};
    for (const auto& [from, to] : steps) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
    }
    // An amount left empty shows 0.00.
    d.AdvEdit6->setFocus();
    d.AdvEdit6->clear();
    d.AdvEdit7->setFocus();
    EXPECT_EQ(d.AdvEdit6->text(), "0.00");
    d.AdvEdit2->setText("回车保存的供货商");
    // Return in the last field, the remark, saves instead of moving on.
    QTest::keyClick(d.AdvEdit7, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from ProvideBasic where Provide_Name='回车保存的供货商'"), 1);
}

TEST_F(SupplierScreens, DeletingAsksAndRefusesSuppliersWithBusiness) {
    supplier("00001", "有进货的供货商");
    supplier("00002", "没有业务的供货商", {}, false, money("50"));
    // A StockChange row naming 00001 in Dw_id is enough to count as business with that supplier.
    Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl,Dw_id) values('RK1',2,'P1',1,'00001')");
    TF_Set_Provide f(set.dm(), messages);
    ASSERT_TRUE(f.ProvideList->locate("Provide_id", "00001"));
    // The refusal is shown as information, and no confirmation question comes first.
    pressKey(f, Qt::Key_F4);
    EXPECT_EQ(lastText(), "该供货商已经有往来账务，不能删除！");
    EXPECT_EQ(lastCaption(), "系统信息");
    EXPECT_EQ(messages.log.size(), 1u) << "no question";

    ASSERT_TRUE(f.ProvideList->locate("Provide_id", "00002"));
    // answer sets the reply to the next question. Declining leaves both suppliers listed, and only
    // the second attempt, answered yes, deletes.
    messages.answer(false);
    f.SpeedButton3Click();
    EXPECT_EQ(lastText(), "是否要删除该供货商信息吗?\n供货商编号：00002\n供货商名称：没有业务的供货商");
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_EQ(f.listedCodes(), (QStringList{"00001", "00002"}));
    messages.answer(true);
    f.SpeedButton3Click();
    EXPECT_EQ(f.listedCodes(), QStringList{"00001"});
    EXPECT_EQ(count("select count(*) from ProvideBasic where Provide_id='00002'"), 0);
}

TEST_F(SupplierScreens, EscClosesTheList) {
    TF_Set_Provide f(set.dm(), messages);
    QSignalSpy closed(&f, &HostedForm::formClosed);
    pressKey(f, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

// ----------------------------------------------------------------- picker

TEST_F(SupplierScreens, EnterInThePickersSearchChoosesTheOneMatchOnly) {
    // 00004 is disabled, so even an exact name search never lists it.
    supplier("00001", "博世汽车配件");
    supplier("00002", "博世电器", "0571-2222");
    supplier("00003", "德尔福");
    supplier("00004", "博世停用", {}, true);
    struct Case {
        const char* text;
        bool chosen;       // the dialog closed with OK
        const char* code;  // the supplier handed back
        const char* focus; // where the focus is when it stays open
        QStringList listed;
    };
    // A single match chooses and closes. Several matches, or blank text, keep the picker open with
    // focus in the grid. A search that only matches a disabled supplier leaves the list empty,
    // with focus and a full text selection back in the search box.
    const Case cases[] = {
        {"德尔福", true, "00003", nullptr, {"00003"}},
        {"2222", true, "00002", nullptr, {"00002"}},
        {"bs", false, nullptr, "DBGridEh1", {"00001", "00002"}},
        {"  ", false, nullptr, "DBGridEh1", {"00001", "00002", "00003"}},
        {"博世停用", false, nullptr, "AdvEdit1", {}},
    };
    for (const Case& c : cases) {
        bool stayedOpen = false;
        ModalScript script;
        script.then<TF_SelectGhs>([&](TF_SelectGhs& p) {
            activate(&p);
            p.AdvEdit1->setText(QString::fromUtf8(c.text));
            QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
            // Recorded so the check outside the script can tell a choice from a picker left open.
            stayedOpen = p.isVisible();
            if (!stayedOpen) return;
            EXPECT_EQ(p.listedCodes(), c.listed) << c.text;
            EXPECT_EQ(focusName(), c.focus) << c.text;
            if (p.rowCount() == 0) EXPECT_EQ(p.AdvEdit1->selectedText(), p.AdvEdit1->text()) << c.text;
            // SpeedButton4 closes without a choice, so pick returns an empty optional.
            p.SpeedButton4->click();
        });
        const auto picked = TF_SelectGhs::pick(set.dm(), messages);
        EXPECT_EQ(!stayedOpen, c.chosen) << c.text;
        EXPECT_EQ(picked.has_value(), c.chosen) << c.text;
        if (picked) EXPECT_EQ(picked->Provide_id, c.code) << c.text;
    }
}

TEST_F(SupplierScreens, PickerChoosesByKeysAndDoubleClickAndOpensOnEveryEnabledSupplier) {
    supplier("00001", "甲供货商");
    supplier("00002", "乙供货商");
    supplier("00003", "丙供货商");
    struct Case {
        const char* how;
        std::function<void(TF_SelectGhs&)> act;
        const char* code;
    };
    // Down and Up in the search box move the grid row: Down, Down, Up lands on index 1, which is
    // 00002. Space and F8 choose the current row, the double click picks row 2, and Esc chooses
    // nothing.
    const Case cases[] = {
        {"Down then Space",
         [](TF_SelectGhs& p) {
             QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
             QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
             QTest::keyClick(p.AdvEdit1, Qt::Key_Up);
             QTest::keyClick(p.AdvEdit1, Qt::Key_Space);
         },
         "00002"},
        {"F8",
         [](TF_SelectGhs& p) {
             QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
             QTest::keyClick(p.AdvEdit1, Qt::Key_F8);
         },
         "00002"},
        {"double click", [](TF_SelectGhs& p) { doubleClickRow(p.DBGridEh1, 2); }, "00003"},
        {"Esc", [](TF_SelectGhs& p) { QTest::keyClick(p.DBGridEh1, Qt::Key_Escape); }, nullptr},
    };
    for (const Case& c : cases) {
        ModalScript script;
        script.then<TF_SelectGhs>([&](TF_SelectGhs& p) {
            activate(&p);
            c.act(p);
        });
        const auto picked = TF_SelectGhs::pick(set.dm(), messages);
        ASSERT_EQ(picked.has_value(), c.code != nullptr) << c.how;
        if (picked) EXPECT_EQ(picked->Provide_id, c.code) << c.how;
    }
    // The document forms open it with an empty search box on every enabled
    // supplier, whichever supplier the document holds.
    supplier("00004", "丁供货商停用", {}, true);
    ModalScript script;
    script.then<TF_SelectGhs>([](TF_SelectGhs& p) {
        EXPECT_EQ(p.AdvEdit1->text(), "");
        EXPECT_EQ(p.listedCodes(), (QStringList{"00001", "00002", "00003"}));
        QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
        // After one Down the second row is current, and SpeedButton1 confirms it.
        p.SpeedButton1->click();
    });
    // The result is dereferenced directly because the script always confirms a row.
    EXPECT_EQ(Pickers::pickSupplier(nullptr, set.dm())->Provide_Name, "乙供货商");
}

TEST_F(SupplierScreens, PickerAddsAndCorrectsSuppliersThroughTheEditor) {
    supplier("00001", "博世汽车配件", {}, false, {}, true);
    supplier("00002", "德尔福");
    // The three editor scripts answer F9, then SpeedButton2, then SpeedButton3, in that order. The
    // new suppliers take codes 00003 and 00004.
    ModalScript script;
    script.then<TF_SelectGhs>([](TF_SelectGhs& p) {
        activate(&p);
        p.AdvEdit1->setText("博世");
        p.SpeedButton6Click();
        // A new supplier the search matches becomes the current row.
        QTest::keyClick(p.AdvEdit1, Qt::Key_F9);
        EXPECT_EQ(p.listedCodes(), (QStringList{"00001", "00003"}));
        EXPECT_EQ(p.chosenCode(), "00003");
        // One it does not match is stored but not listed.
        p.SpeedButton2->click();
        EXPECT_EQ(p.listedCodes(), (QStringList{"00001", "00003"}));
        // After the add that the search does not match, the current row goes back to 00001, which
        // the next action edits.
        EXPECT_EQ(p.chosenCode(), "00001");
        // Correcting the default supplier keeps it the default.
        p.SpeedButton3->click();
        p.SpeedButton4->click();
    });
    script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
        // An editor opened from the picker hides the keep-adding box.
        EXPECT_TRUE(d.CheckBox3->isHidden()) << "one save closes it";
        EXPECT_EQ(d.AdvEdit1->text(), "00003");
        d.AdvEdit2->setText("博世火花塞");
        d.Button1->click();
    });
    script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
        d.AdvEdit2->setText("德尔福二号");
        d.Button1->click();
    });
    script.then<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& d) {
        EXPECT_EQ(d.windowTitle(), "修改供货商");
        EXPECT_TRUE(d.CheckBox2->isChecked());
        d.AdvEdit4->setText("400-800");
        d.Button1->click();
    });
    // Closing the picker with SpeedButton4 returns nothing, even though suppliers were added while
    // it was open.
    EXPECT_FALSE(TF_SelectGhs::pick(set.dm(), messages)) << "cancelled after adding";
    EXPECT_EQ(count("select count(*) from ProvideBasic"), 4) << "what was added stays";
    EXPECT_EQ(count("select mr from ProvideBasic where Provide_id='00001'"), 1);
    EXPECT_EQ(Sql::scalar(db(), "select Provide_Tel from ProvideBasic where Provide_id='00001'").toString(),
              "400-800");
    // The whole run, including the default-supplier edit, raised no message box.
    EXPECT_TRUE(messages.log.empty());
}
