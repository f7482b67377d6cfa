#include "TF_DocumentForm.h"
#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "TF_SelectItems.h"
#include "TF_SelectSP.h"
#include "TF_SetItemsAdd.h"
#include "TF_Set_Settlement.h"
#include "TF_wx_Quotations.h"
#include "TF_wx_wxd.h"
#include "changes.h"
#include "datagrid.h"
#include "employees.h"
#include "formkit.h"
#include "linegrid.h"
#include "modals.h"
#include "numberedit.h"
#include "programfolder.h"
#include "reopen.h"
#include "repairfixture.h"
#include "reportengine.h"
#include "rights.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>

namespace {

class PrinterStub : public ReportOutput {
public:
    PrinterStub() { ReportOutput::setCurrent(this); }
    ~PrinterStub() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    bool print(const Report& r, QString*) override {
        prints.push_back(r);
        return true;
    }
    std::vector<Report> previews;
    std::vector<Report> prints;
};

class RepairFormTest : public RepairTest {
protected:
    RepairFormTest() {
        ctx().UserWarehouses = {QStringLiteral("总库")};
        ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                                set.folder().file("report"));
    }
    // An operator refused one position of U_Kc.
    void refuseKcRight(int position) {
        ctx().OperatorName = QStringLiteral("clerk");
        for (QString& s : ctx().OperatorRights)
            s = QString(30, '1');
        ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][position - 1] = '0';
    }
    static void fillHeader(TF_wx_wxd& form) {
        form.ShowCustomer(QStringLiteral("00002"));
        form.AdvComboBox3->setCurrentIndex(form.AdvComboBox3->findText(QStringLiteral("总库")));
        form.AdvComboBox2->setCurrentIndex(form.AdvComboBox2->findText(QStringLiteral("张三")));
        form.AdvComboBox4->setCurrentIndex(form.AdvComboBox4->findText(QStringLiteral("现金")));
    }

    ScriptedMessages messages;
    PrinterStub printer;
};

} // namespace

// The part price and the labour amount are locked by their rights, on the
// form and in the item picker; the hours stay editable.
TEST_F(RepairFormTest, PriceLocksFollowTheRights) {
    struct Case {
        int refused; // 0: none
        bool partPrice;
        bool labourPrice;
    };
    for (const Case& c : {Case{0, true, true}, Case{3, false, true}, Case{4, true, false}}) {
        if (c.refused) refuseKcRight(c.refused);
        TF_wx_wxd form(dm(), messages);
        EXPECT_EQ(form.DBGridEh1->isFieldEditable("dj"), c.partPrice) << c.refused;
        EXPECT_EQ(form.AdvEdit15->isEnabled(), c.partPrice) << c.refused;
        EXPECT_TRUE(form.DBGridEh1->isFieldEditable("sl"));
        EXPECT_EQ(form.DBGridEh2->isFieldEditable("ze"), c.labourPrice) << c.refused;
        EXPECT_EQ(form.AdvEdit19->isEnabled(), c.labourPrice) << c.refused;
        EXPECT_TRUE(form.DBGridEh2->isFieldEditable("sl"));

        TF_SelectItems picker(dm(), messages, form.linesKey());
        picker.setChargeEditable(c.labourPrice);
        EXPECT_EQ(picker.Edit3->isEnabled(), c.labourPrice);
        EXPECT_EQ(picker.DBGridEh2->isFieldEditable("ze"), c.labourPrice);
        EXPECT_TRUE(picker.DBGridEh2->isFieldEditable("sl"));
    }
}

// The picker's panel: the item's hours and charge, the amount hours × rate,
// staged as shown; saving makes labour lines of the order.
TEST_F(RepairFormTest, PickerStagesHoursTimesRate) {
    const QString doc = QStringLiteral("WX2024030530-0001");
    TF_SelectItems picker(dm(), messages, doc);
    picker.Search();
    ASSERT_TRUE(picker.List->locate("R_ID", "R01"));
    picker.Choose();
    EXPECT_EQ(picker.Edit2->value(), 2.0);
    EXPECT_EQ(picker.Edit3->value(), C("35"));
    EXPECT_EQ(picker.Edit4->value(), C("70"));
    picker.Edit2->setText("1.5");
    EXPECT_EQ(picker.Edit4->value(), C("52.5"));
    picker.PanelOk();
    EXPECT_EQ(picker.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(rows("select P_ID,sl,dj,ZE from T_Table1"), (QList<QStringList>{{"R01", "1.5", "35", "52.5"}}));

    // Nothing staged: the save is refused.
    TF_SelectItems other(dm(), messages, QStringLiteral("WX2024030530-0002"));
    other.SaveLines();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, RepairItems::NothingStagedText);

    picker.SaveLines();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(rows("select P_ID,SL,ze,wx_zt from T_Table where id=:v0", {doc}),
              (QList<QStringList>{{"R01", "1.5", "52.5", "1"}}));
}

// The form's totals: parts + labour + other charges; received follows the
// total; then posted through "保存(F5)" and printed.
TEST_F(RepairFormTest, TotalsFollowTheLinesAndTheOrderPosts) {
    holdStock("00001", 10, "12.5");
    TF_wx_wxd form(dm(), messages);
    fillHeader(form);
    EXPECT_EQ(form.AdvComboBox1->currentText(), "浙A12345"); // the one car is chosen
    EXPECT_EQ(form.AdvEdit2->text(), "王经理");
    const QString number = form.number();
    ScratchLines::add(db(), form.linesKey(), "admin", "00001", 2, C("45"));
    RepairItems::stage(db(), form.linesKey(), "admin", "R01", 2, C("35"));
    RepairItems::saveStaged(db(), form.linesKey());
    form.OpenPJ();
    EXPECT_EQ(form.AdvEdit8->value(), C("90"));
    EXPECT_EQ(form.AdvEdit9->value(), C("70"));
    EXPECT_EQ(form.AdvEdit13->value(), C("160"));
    EXPECT_EQ(form.AdvEdit10->value(), C("160"));
    EXPECT_FALSE(form.AdvComboBox3->isEnabled());
    form.AdvEdit11->setText("5");
    form.AdvEdit12->setText("15");
    EXPECT_EQ(form.AdvEdit13->value(), C("175"));
    EXPECT_EQ(form.AdvEdit10->value(), C("175"));
    EXPECT_EQ(form.AdvEdit14->value(), C("-5"));
    form.AdvEdit10->setText("150");
    EXPECT_EQ(form.AdvEdit14->value(), C("20"));

    form.CheckBox1->setChecked(true);
    form.CheckBox2->setChecked(true);
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        EXPECT_EQ(hint.AdvEdit1->value(), C("175"));
        hint.RadioButton2->setChecked(true);
        hint.Button1->click();
    });
    form.Save();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(rows("select YS_je,SS_je,YH_je,Other_je,pj_je,wx_je,XS_CB,CarNO,CType from PJ_CK where id=:v0",
                   {number}),
              (QList<QStringList>{{"175", "150", "5", "15", "90", "70", "25", "浙A12345", "大众帕萨特"}}));
    EXPECT_EQ(customerBalance(), C("20"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    ASSERT_EQ(printer.prints.size(), 1u);
    // The next order: a new number, no customer, nothing on the grids.
    EXPECT_NE(form.number(), number);
    EXPECT_TRUE(form.customerId().isEmpty());
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
}

// A plate typed for another customer's car switches the order to him.
TEST_F(RepairFormTest, PlateLookupSwitchesCustomer) {
    exec("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Money,C_Stop,C_ZT) "
         "values('00003','顺达物流','刘总',-30,0,'维修客户')");
    exec("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00003','浙B88888','丰田')");
    TF_wx_wxd form(dm(), messages);
    form.ShowCustomer("00002");
    form.AdvComboBox1->setEditText("浙B88888");
    form.LookUpPlate();
    EXPECT_EQ(form.customerId(), "00003");
    EXPECT_EQ(form.AdvEdit1->text(), "顺达物流");
    EXPECT_EQ(form.AdvEdit5->text(), "丰田");
    EXPECT_EQ(form.Label8->text(), "客户预付：");
    EXPECT_EQ(form.AdvEdit4->value(), C("30"));
    form.AdvComboBox1->setEditText("无此车");
    form.LookUpPlate();
    EXPECT_EQ(form.customerId(), "00003");
}

// Kept as a draft through the form, then reopened with "打开(F4)": the
// lines come back with their mechanics, the header with the draft's values.
TEST_F(RepairFormTest, DraftSavedAndReopenedThroughTheForm) {
    TF_wx_wxd form(dm(), messages);
    fillHeader(form);
    form.AdvEdit7->setText("FP-9");
    const QString number = form.number();
    ScratchLines::add(db(), form.linesKey(), "admin", "00001", 1, C("45"));
    labour(form.header(), "R01", 2, "35", "李师傅");
    form.OpenPJ();
    form.CheckBox1->setChecked(true);
    {
        ModalScript script;
        script.then([](QDialog& d) {
            auto& hint = dynamic_cast<TF_Hint&>(d);
            hint.RadioButton1->setChecked(true);
            hint.Button1->click();
        });
        form.Save();
    }
    EXPECT_TRUE(messages.log.empty());
    EXPECT_NE(form.number(), number);
    EXPECT_EQ(form.DBGridEh2->rowCount(), 0);
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {number}), 2);

    {
        ModalScript script;
        script
            .then([&](QDialog& d) {
                auto& chooser = dynamic_cast<TF_OpenTempSheet&>(d);
                chooser.list(Reopen::Tab::Drafts)->locate("id", number);
                chooser.chooseCurrent();
            })
            .then([](QDialog& d) { d.accept(); }); // the lines dialog
        form.Open();
    }
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(form.number(), number);
    EXPECT_EQ(form.customerId(), "00002");
    EXPECT_EQ(form.AdvEdit7->text(), "FP-9");
    EXPECT_EQ(form.AdvComboBox3->currentText(), "总库");
    ASSERT_EQ(form.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh2->value(0, "Personnel_Name").toString(), "李师傅");
    EXPECT_EQ(form.DBGridEh1->rowCount(), 1);
}

// Another copy of the program renames the mechanic of a labour line on the
// open order: the line shows the new name, the one the posting books.
TEST_F(RepairFormTest, ALabourLineShowsItsMechanicRenamedByTheOtherCopy) {
    TF_wx_wxd form(dm(), messages);
    fillHeader(form);
    labour(form.header(), "R01", 2, "35", "李师傅");
    form.OpenPJ();
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        Employees::EmployeeRecord mechanic = *Employees::load(other->db(), QStringLiteral("00002"));
        mechanic.Personnel_Name = QStringLiteral("李师父");
        ASSERT_EQ(Employees::modify(other->db(), mechanic), std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    ASSERT_EQ(form.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh2->value(0, "Personnel_Name").toString(), QStringLiteral("李师父"));
    EXPECT_TRUE(messages.log.empty());
}

// "新增" of the picker needs U_Setup position 8; refused, only the
// no-permission dialog shows. Allowed, the editor adds an item that the list
// then shows.
TEST_F(RepairFormTest, NewItemNeedsTheCustomerSettingsRight) {
    ctx().OperatorName = QStringLiteral("clerk");
    for (QString& s : ctx().OperatorRights)
        s = QString(30, '1');
    ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Setup)][7] = '0';
    TF_SelectItems picker(dm(), messages, "WX2024030530-0001");
    picker.Search();
    picker.NewItem();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");

    ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Setup)] = QString(7, '1'); // shorter: allowed
    ModalScript script;
    script.then<TF_SetItemsAdd>([](TF_SetItemsAdd& d) {
        d.CheckBox3->setChecked(false);
        d.Edit1->setText("R03");
        d.Edit2->setText("四轮定位");
        d.Edit4->setText("80");
        d.Button1->click();
    });
    picker.NewItem();
    EXPECT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(picker.List->rowCount(), 3);
    EXPECT_EQ(picker.List->currentValue("R_ID").toString(), "R03");
}

// Closing with part lines asks first; No keeps the form open. Labour lines
// alone do not ask.
TEST_F(RepairFormTest, ClosingWithPartLinesAsks) {
    TF_wx_wxd form(dm(), messages);
    form.show();
    RepairItems::stage(db(), form.linesKey(), "admin", "R01", 2, C("35"));
    RepairItems::saveStaged(db(), form.linesKey());
    form.OpenPJ();
    form.reject();
    EXPECT_TRUE(messages.log.empty());

    TF_wx_wxd second(dm(), messages);
    second.show();
    ScratchLines::add(db(), second.linesKey(), "admin", "00001", 1, C("45"));
    second.OpenPJ();
    messages.answer(false);
    second.reject();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "是否确认要退出维修单?");
    EXPECT_TRUE(second.isVisible());
    messages.answer(true);
    second.reject();
    EXPECT_FALSE(second.isVisible());
}

// The labour panel: new hours give hours × the line's hourly charge, also
// without the labour-price right, whose amount box stays locked.
TEST_F(RepairFormTest, LabourPanelRecomputesTheAmountFromTheHours) {
    refuseKcRight(4);
    TF_wx_wxd form(dm(), messages);
    labour(form.header(), "R01", 2, "35");
    form.OpenPJ();
    ASSERT_TRUE(form.DBGridEh2->setCurrentCell(form.DBGridEh2->keyAt(0), "sl"));
    form.EditLabour();
    EXPECT_EQ(form.AdvEdit19->value(), C("70"));
    EXPECT_FALSE(form.AdvEdit19->isEnabled());
    form.AdvEdit18->clear();
    QTest::keyClicks(form.AdvEdit18, "3.5");
    EXPECT_EQ(form.AdvEdit19->value(), C("122.5"));
    form.LabourPanelOk();
    EXPECT_EQ(rows("select SL,ze from T_Table where id=:v0", {form.linesKey()}),
              (QList<QStringList>{{"3.5", "122.5"}}));
    EXPECT_EQ(form.AdvEdit9->value(), C("122.5"));

    // A save with the panel open writes what it shows first, then goes on
    // (to the header's first refusal here).
    form.EditLabour();
    form.AdvEdit18->clear();
    QTest::keyClicks(form.AdvEdit18, "4");
    {
        ModalScript none;
        form.Save();
    }
    EXPECT_TRUE(form.Panel4->isHidden());
    EXPECT_EQ(rows("select SL,ze from T_Table where id=:v0", {form.linesKey()}),
              (QList<QStringList>{{"4", "140"}}));
    EXPECT_EQ(messages.log.size(), 1u) << "the save went on";
}

// Hours typed into the labour panel, then "保存(F5)" clicked with the
// mouse, which takes the focus from the panel: the save writes the hours
// the panel shows.
TEST_F(RepairFormTest, HoursTypedInTheLabourPanelAreStoredWhenSaveIsClicked) {
    TF_wx_wxd form(dm(), messages);
    labour(form.header(), "R01", 2, "35");
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.OpenPJ();
    ASSERT_TRUE(form.DBGridEh2->setCurrentCell(form.DBGridEh2->keyAt(0), "sl"));
    form.EditLabour();
    typeOver(form.AdvEdit18, "4");
    {
        ModalScript none;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }
    EXPECT_EQ(rows("select SL,ze from T_Table where id=:v0", {form.linesKey()}),
              (QList<QStringList>{{"4", "140"}}));
}

// A fresh set has no settlement method: the "+" beside 付款方式 adds one on
// the spot, which the order then takes, and the order can be kept as a draft.
TEST_F(RepairFormTest, TheFirstOrderOfAFreshSetAddsItsSettlementMethod) {
    exec("delete from Settlement");
    {
        TF_wx_wxd form(dm(), messages);
        form.show();
        fillHeader(form);
        EXPECT_EQ(form.AdvComboBox4->count(), 0);
        ASSERT_TRUE(form.SpeedButton4->isVisible());
        ASSERT_TRUE(form.SpeedButton4->isEnabled());
        EXPECT_EQ(form.SpeedButton4->text(), "+");
        {
            ModalScript script;
            script.then<TF_Set_SettlementAdd>([](TF_Set_SettlementAdd& d) {
                d.AdvEdit1->setText("现金");
                d.Button1->click();
            });
            form.SpeedButton4->click();
        }
        EXPECT_EQ(form.AdvComboBox4->currentText(), "现金");
        EXPECT_EQ(count("select count(*) from Settlement where Settlement='现金'"), 1);

        const QString number = form.number();
        ScratchLines::add(db(), form.linesKey(), "admin", "00001", 1, C("45"));
        form.OpenPJ();
        {
            ModalScript script;
            script.then<TF_Hint>([](TF_Hint& hint) {
                hint.RadioButton1->setChecked(true); // draft
                hint.Button1->click();
            });
            form.Save();
        }
        EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
        EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {number}), 1) << "kept as a draft";
    }

    // The estimate receives no money: no settlement box, no "+".
    TF_wx_Quotations estimate(dm(), messages);
    estimate.show();
    EXPECT_FALSE(estimate.SpeedButton4->isVisible());
}

// The part picker of the order and of the estimate proposes the customer's
// last price of the part, as the sale's does; without a customer, none.
TEST_F(RepairFormTest, ThePartPickerProposesTheCustomersLastPrice) {
    holdStock("00001", 10, "12.5");
    // The warehouse's list shows parts of a known vehicle model.
    exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
    exec("update PartBasic set P_Specifications='A01'");
    exec("insert into khxsje(C_id,P_id,je,dzl) values('00002','00001',42.5,1)");
    struct Case {
        bool estimate;
        bool customer;
        const char* proposed;
    };
    for (const Case& c : {Case{false, true, "42.5"}, Case{false, false, "0"}, Case{true, true, "42.5"},
                          Case{true, false, "0"}}) {
        SCOPED_TRACE(std::string(c.estimate ? "estimate" : "order") + (c.customer ? " with" : " without"));
        std::unique_ptr<TF_wx_wxd> form;
        if (c.estimate)
            form = std::make_unique<TF_wx_Quotations>(dm(), messages);
        else
            form = std::make_unique<TF_wx_wxd>(dm(), messages);
        if (c.customer) form->ShowCustomer("00002");
        form->AdvComboBox3->setCurrentIndex(form->AdvComboBox3->findText("总库"));
        QString proposed;
        ModalScript script;
        script.then<TF_SelectSP>([&](TF_SelectSP& d) {
            d.AdvEdit1->setText("00001");
            d.search();
            d.Select_Spxx();
            EXPECT_TRUE(d.entryShown());
            proposed = d.AdvEdit2->value().toText();
            d.stageEntry();
            d.saveLines();
        });
        form->AddParts();
        EXPECT_EQ(proposed, c.proposed);
        ASSERT_EQ(form->DBGridEh1->rowCount(), 1);
        EXPECT_EQ(Currency::fromVariant(form->DBGridEh1->value(0, "dj")).toText(), c.proposed);
        exec("delete from T_Table");
    }
}

// Each grid's context menu offers its add, edit and delete commands before
// "设置显示列"; they do what the buttons do.
TEST_F(RepairFormTest, TheGridsContextMenusOfferTheirCommands) {
    for (const bool estimate : {false, true}) {
        SCOPED_TRACE(estimate ? "estimate" : "order");
        std::unique_ptr<TF_wx_wxd> form;
        if (estimate)
            form = std::make_unique<TF_wx_Quotations>(dm(), messages);
        else
            form = std::make_unique<TF_wx_wxd>(dm(), messages);
        form->show();
        QApplication::processEvents();
        const auto menuOf = [](LineGrid* grid) {
            QStringList texts;
            QTimer::singleShot(0, [&texts] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                for (QAction* a : menu->actions())
                    if (!a->isSeparator()) texts << a->text();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                    grid->viewport()->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(grid->viewport(), &event);
            return texts;
        };
        EXPECT_EQ(menuOf(form->DBGridEh1).mid(0, 4),
                  (QStringList{"添加配件", "修改配件", "删除配件", "设置显示列"}));
        EXPECT_EQ(menuOf(form->DBGridEh2).mid(0, 4),
                  (QStringList{"添加维修", "修改维修", "删除维修", "设置显示列"}));

        ScratchLines::add(db(), form->linesKey(), "admin", "00001", 1, C("45"));
        Repair::RepairHeader h;
        h.number = form->number();
        h.linesKey = form->linesKey();
        labour(h, "R01", 2, "35");
        form->OpenPJ();
        ASSERT_TRUE(form->DBGridEh1->setCurrentCell(form->DBGridEh1->keyAt(0), "sl"));
        ASSERT_TRUE(form->DBGridEh2->setCurrentCell(form->DBGridEh2->keyAt(0), "sl"));
        messages.log.clear();
        messages.answer(true);
        form->DeletePartAction->trigger();
        messages.answer(true);
        form->DeleteLabourAction->trigger();
        ASSERT_EQ(messages.log.size(), 2u);
        EXPECT_EQ(messages.log[0].text, "是否要删除该配件信息?");
        EXPECT_EQ(messages.log[1].text, "是否要删除该维修项目?");
        EXPECT_EQ(form->DBGridEh1->rowCount(), 0);
        EXPECT_EQ(form->DBGridEh2->rowCount(), 0);
        form->hide();
    }
}

// The order and the estimate fit a 1366×768 screen less its task bar and
// title bar, and even at their smallest each grid shows three lines.
TEST_F(RepairFormTest, TheFormsFitTheScreenAndShowThreeLinesPerGrid) {
    for (const bool estimate : {false, true}) {
        SCOPED_TRACE(estimate ? "estimate" : "order");
        std::unique_ptr<TF_wx_wxd> form;
        if (estimate)
            form = std::make_unique<TF_wx_Quotations>(dm(), messages);
        else
            form = std::make_unique<TF_wx_wxd>(dm(), messages);
        EXPECT_LE(form->height(), 768 - 40 - 30);
        EXPECT_LE(form->width(), 1366);
        form->show();
        form->resize(form->minimumSizeHint());
        QApplication::processEvents();
        EXPECT_LE(form->height(), 768 - 40 - 30);
        for (LineGrid* grid : {form->DBGridEh1, form->DBGridEh2})
            EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize())
                << grid->objectName().toStdString();
        form->hide();
    }
}

namespace {

// "该客户维修记录": the order's customer's earlier labour lines, newest
// first, read when the page is shown; other customers' lines are not there.
TEST_F(RepairFormTest, ThePickerListsTheCustomersEarlierLabourNewestFirst) {
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,C_ZT) "
         "values('00003','别家车行',0,0,'维修客户')");
    struct Earlier {
        QDate date;
        const char* customer;
        const char* item;
        double hours;
        const char* charge;
        const char* mechanic;
    };
    const Earlier earlier[] = {
        {QDate(2024, 1, 10), "00002", "R01", 2, "35", "李师傅"},
        {QDate(2024, 2, 20), "00002", "R02", 1.5, "50", "张三"},
        {QDate(2024, 2, 25), "00003", "R01", 1, "35", "李师傅"},
    };
    QStringList numbers;
    for (const Earlier& e : earlier) {
        Repair::RepairHeader h = header(e.date);
        h.customerId = e.customer;
        h.customerName = e.customer == QStringLiteral("00002") ? "鸿运车行" : "别家车行";
        labour(h, e.item, e.hours, e.charge, e.mechanic);
        Repair::RepairOrder o = order(h);
        ASSERT_EQ(post(o).status, Repair::PostResult::Status::Posted);
        numbers << o.header.number;
    }

    TF_wx_wxd form(dm(), messages);
    fillHeader(form);
    ModalScript script;
    script.then<TF_SelectItems>([&](TF_SelectItems& picker) {
        EXPECT_EQ(picker.PageControl1->currentIndex(), 0);
        EXPECT_EQ(picker.PageControl1->tabText(1), "该客户维修记录");
        EXPECT_EQ(picker.History->rowCount(), 0) << "read only when its page is shown";
        picker.PageControl1->setCurrentIndex(1);
        ASSERT_EQ(picker.History->rowCount(), 2);
        QStringList titles;
        QAbstractItemModel* m = picker.History->grid()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{"维修日期", "单据号", "维修项目编号", "维修项目名称", "标准工时",
                                       "每工时收费", "工时费", "主修人", "备注"}));
        QList<QStringList> shown;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (const char* f : {"id", "P_ID", "R_Name", "sl", "ze", "Personnel_Name_wx"})
                row << m->index(r, picker.History->model()->fields().indexOf(f))
                           .data(Qt::EditRole)
                           .toString();
            shown << row;
        }
        EXPECT_EQ(shown, (QList<QStringList>{{numbers[1], "R02", "保养", "1.5", "75", "张三"},
                                             {numbers[0], "R01", "换刹车片", "2", "70", "李师傅"}}));
        EXPECT_TRUE(m->index(0, 0).data(Qt::EditRole).toString().startsWith("2024-02-20"));
        EXPECT_EQ(picker.History->grid()->footerText(6), "145.00");
        picker.reject();
    });
    form.AddLabour();
    EXPECT_TRUE(messages.log.empty());

    // A customer without repairs: an empty page.
    TF_SelectItems none(dm(), messages, form.linesKey());
    none.setCustomer("00001");
    none.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(none.History->rowCount(), 0);
}

} // namespace
// A part line's quantity is a whole number above 0 on the order and on the
// estimate, in the grid and in the part panel, with the order's own texts;
// the line keeps what it had.
TEST_F(RepairFormTest, PartQuantitiesAreWholeNumbersAbove0WhereverTheyAreTyped) {
    struct Case {
        const char* typed;
        const char* refusal; // empty: taken
    };
    const Case cases[] = {
        {"0", "数量必须大于0！"},
        {"-5", "数量不能为负数，请重新输入！"},
        {"2.5", "数量只能是整数，请重新输入！"},
        {"abc", "数量不是有效的数字，请重新输入！"},
        {"3", ""},
    };
    for (const bool estimate : {false, true}) {
        std::unique_ptr<TF_wx_wxd> form = estimate ? std::make_unique<TF_wx_Quotations>(dm(), messages)
                                                   : std::make_unique<TF_wx_wxd>(dm(), messages);
        form->show();
        const qint64 line = ScratchLines::add(db(), form->linesKey(), "admin", "00001", 2, C("45"));
        form->OpenPJ();
        auto stored = [&] { return scalar("select SL from T_Table where Auto_ID=:v0", {line}).toDouble(); };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(estimate ? "estimate " : "order ") + c.typed);
            exec("update T_Table set SL=2 where Auto_ID=:v0", {line});
            form->OpenPJ();
            messages.log.clear();
            ASSERT_TRUE(form->DBGridEh1->setCurrentCell(line, "sl"));
            const QString typed = QString::fromLatin1(c.typed);
            QTest::keyClicks(form->DBGridEh1, typed.left(1));
            QWidget* editor = form->DBGridEh1->indexWidget(form->DBGridEh1->currentIndex());
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, typed.mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            if (!*c.refusal) {
                EXPECT_TRUE(messages.log.empty());
                EXPECT_EQ(stored(), 3);
                continue;
            }
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(stored(), 2);
        }
        // The part panel takes whole numbers only; 0 is refused there too.
        messages.log.clear();
        form->DBGridEh1->setCurrentCell(line, "sl");
        form->EditPart();
        ASSERT_TRUE(form->Panel3->isVisible());
        form->AdvEdit16->setValue(0);
        form->PartPanelOk();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text, "数量必须大于0！");
        EXPECT_TRUE(form->Panel3->isVisible());
        EXPECT_EQ(stored(), 3);
        form->AdvEdit16->setValue(4);
        form->PartPanelOk();
        EXPECT_EQ(stored(), 4);
    }
}

// The order's part prices, in the lines' 单价 cell and in the part panel's
// 售价 box: a price is stored as it is shown, at four decimals; one typed
// with more shows its rounded value and stops once, whether the edit ends
// with Enter, Tab, a click on the panel's 确定 or 保存 (F5) with the cell
// still open. Trailing zeros are no decimals.
TEST_F(RepairFormTest, APartPriceIsStoredAsShownAndARoundedOneStopsOnce) {
    enum class Path { CellEnter, CellTab, CellThenSave, PanelClick };
    const struct {
        Path path;
        const char* typed;
        bool stops;
        const char* shown; // while stopped, or as confirmed
        const char* stored;
    } cases[] = {
        {Path::CellEnter, "41.123456", true, "41.1235", "41.1235"},
        {Path::CellTab, "41.123456", true, "41.1235", "41.1235"},
        {Path::CellThenSave, "41.123456", true, "41.1235", "41.1235"},
        {Path::PanelClick, "41.123456", true, "41.1235", "41.1235"},
        {Path::CellEnter, "12.34560", false, "12.34560", "12.3456"},
        {Path::PanelClick, "12.34560", false, "12.34560", "12.3456"},
        {Path::CellEnter, "20.123", false, "20.123", "20.123"},
        {Path::PanelClick, "20.123", false, "20.123", "20.123"},
    };
    TF_wx_wxd form(dm(), messages);
    form.show();
    QApplication::setActiveWindow(&form);
    const qint64 line = ScratchLines::add(db(), form.linesKey(), "admin", "00001", 2, C("45"));
    auto stored = [&] {
        return Currency::fromVariant(scalar("select DJ from T_Table where Auto_ID=:v0", {line}));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(int(c.path)));
        exec("update T_Table set DJ=45 where Auto_ID=:v0", {line});
        form.OpenPJ();
        messages.log.clear();
        ASSERT_TRUE(form.DBGridEh1->setCurrentCell(line, "dj"));
        const QString typed = QString::fromLatin1(c.typed);
        QLineEdit* box = nullptr;
        if (c.path == Path::PanelClick) {
            form.EditPart();
            ASSERT_TRUE(form.Panel3->isVisible());
            box = form.AdvEdit15;
            typeOver(box, typed);
            EXPECT_EQ(box->text(), typed);
            QTest::mouseClick(form.findChild<QPushButton*>("Panel3Ok"), Qt::LeftButton);
            EXPECT_EQ(form.Panel3->isVisible(), c.stops);
        } else {
            form.DBGridEh1->setFocus();
            QTest::keyClicks(form.DBGridEh1, typed.left(1));
            box = qobject_cast<QLineEdit*>(form.DBGridEh1->indexWidget(form.DBGridEh1->currentIndex()));
            ASSERT_NE(box, nullptr);
            QTest::keyClicks(box, typed.mid(1));
            if (c.path == Path::CellThenSave)
                QTest::keyClick(box, Qt::Key_F5);
            else
                QTest::keyClick(box, c.path == Path::CellEnter ? Qt::Key_Return : Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(form.DBGridEh1->indexWidget(form.DBGridEh1->currentIndex()) == box, c.stops);
        }
        if (c.stops) {
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(stored(), C("45")) << "nothing taken before it was seen";
            if (c.path == Path::PanelClick)
                QTest::mouseClick(form.findChild<QPushButton*>("Panel3Ok"), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        }
        EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
        EXPECT_EQ(stored(), C(c.stored));
        EXPECT_EQ(Currency::fromVariant(form.DBGridEh1->value(form.DBGridEh1->rowOfKey(line), "dj")),
                  C(c.stored));
    }
}

// Another copy of the program stored a document or a draft under the number
// on the form meanwhile: the order (posted or kept) takes the next free
// number, with the form's own lines only, and the form says which.
TEST_F(RepairFormTest, ANumberTakenMeanwhileIsToldWithTheNumberStoredUnder) {
    holdStock("00001", 10, "12.5");
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "posted" : "kept as a draft");
        messages.log.clear();
        TF_wx_wxd form(dm(), messages);
        fillHeader(form);
        const QString number = form.number();
        ScratchLines::add(db(), form.linesKey(), "admin", "00001", 1, C("45"));
        form.OpenPJ();
        // The other copy's draft of the same number, with its own line.
        Repair::RepairHeader other = header();
        other.number = number;
        part(other, "00002", 3, "20");
        ASSERT_EQ(Repair::saveDraft(db(), order(other)).number, number);

        form.CheckBox1->setChecked(true);
        form.CheckBox2->setChecked(false);
        ModalScript script;
        script.then([post](QDialog& d) {
            auto& hint = dynamic_cast<TF_Hint&>(d);
            (post ? hint.RadioButton2 : hint.RadioButton1)->setChecked(true);
            hint.Button1->click();
        });
        form.Save();

        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
        ASSERT_TRUE(messages.log[0].text.startsWith(QStringLiteral("单据号已被占用，本单已保存为：")));
        const QString stored =
            messages.log[0].text.mid(messages.log[0].text.indexOf(QStringLiteral("：")) + 1);
        EXPECT_NE(stored, number);
        EXPECT_TRUE(stored.startsWith("WX"));
        const char* rowsOf = post ? "select P_ID,Sl from StockChange where id=:v0 and coalesce(wx_zt,0)=0"
                                  : "select P_ID,sl from TempSheet where id=:v0";
        EXPECT_EQ(rows(rowsOf, {stored}), (QList<QStringList>{{"00001", "1"}}));
        // The other draft is as it was, still open.
        EXPECT_EQ(rows("select P_ID,sl,Savezt from TempSheet where id=:v0", {number}),
                  (QList<QStringList>{{"00002", "3", "0"}}));
        exec("delete from TempSheet");
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The debt is worked out from amounts the boxes take only: while 实收金额 or
// 优惠金额 holds a text it refuses, the debt shows no figure rather than one
// from the digits typed before.
TEST_F(RepairFormTest, TheDebtFollowsOnlyAmountsTheBoxesTake) {
    holdStock("00001", 10, "12.5");
    TF_wx_wxd form(dm(), messages);
    fillHeader(form);
    ScratchLines::add(db(), form.linesKey(), "admin", "00001", 2, C("70"));
    form.OpenPJ();
    ASSERT_EQ(form.AdvEdit13->value(), C("140"));
    form.show();
    QApplication::setActiveWindow(&form);
    struct Case {
        MoneyEdit* box;
        const char* typed;
        const char* debt;
    };
    const Case cases[] = {
        {form.AdvEdit10, "50.12", "89.88"}, {form.AdvEdit10, "50.129", ""},  {form.AdvEdit10, "5o", ""},
        {form.AdvEdit10, "-1", ""},         {form.AdvEdit10, "140", "0.00"}, {form.AdvEdit11, "0.005", ""},
        {form.AdvEdit11, "10", "-10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box->objectName().toStdString()) + " " + c.typed);
        c.box->setFocus(Qt::TabFocusReason);
        c.box->selectAll();
        QTest::keyClick(c.box, Qt::Key_Delete);
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(form.AdvEdit14->text(), QString::fromLatin1(c.debt));
    }
}

// Another counter takes the number a new order shows (its draft under it):
// coming back to the order's window shows the next free number.
TEST_F(RepairFormTest, ComingBackToTheOrderShowsTheNextFreeNumber) {
    TF_wx_wxd form(dm(), messages);
    TF_wx_wxd other(dm(), messages);
    form.show();
    other.show();
    QApplication::setActiveWindow(&other);
    const QString shown = form.number();
    Repair::RepairHeader taken = header(QDate::currentDate());
    taken.number = shown;
    part(taken, "00002", 1, "20");
    ASSERT_EQ(Repair::saveDraft(db(), order(taken)).number, shown);

    QApplication::setActiveWindow(&form);
    EXPECT_NE(form.number(), shown);
    EXPECT_EQ(form.AdvEdit6->text(), form.number());
    EXPECT_EQ(form.number().section('-', -1).toInt(), shown.section('-', -1).toInt() + 1);
    const QString next = form.number();
    // Nothing taken meanwhile: the number stays as it is.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.number(), next);
}
