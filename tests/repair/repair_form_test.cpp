#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "TF_SelectItems.h"
#include "TF_SetItemsAdd.h"
#include "TF_wx_wxd.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class PrinterStub : public ReportOutput {
public:
    PrinterStub() { ReportOutput::setCurrent(this); }
    ~PrinterStub() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report& r) override { previews.push_back(r); }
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
