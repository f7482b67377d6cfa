#include "TF_KcPd.h"
#include "TF_OpenPD.h"
#include "TF_PdNew.h"
#include "TF_SelectSP.h"
#include "TF_kcpd_kpdd.h"
#include "changes.h"
#include "codes.h"
#include "employees.h"
#include "linegrid.h"
#include "modals.h"
#include "numberedit.h"
#include "rightstable.h"
#include "sqllist.h"
#include "stockcount.h"
#include "stockfixture.h"
#include "warehouses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <memory>

using namespace StockCount;

// The count form over the stock fixture's account set, with the operator's
// warehouses loaded as at a login.
class KcPdFormTest : public StockDocTest {
protected:
    KcPdFormTest() {
        dm().LoadUserWarehouses();
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "4");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 0, "2");
        holdStock(QStringLiteral("00003"), QStringLiteral("总库"), 6, "1.5");
    }
    ~KcPdFormTest() override {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TF_KcPd& open() {
        form = std::make_unique<TF_KcPd>(dm(), messages);
        form->resize(1100, 640);
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        return *form;
    }
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // "带商品盘点单" with the quantity condition "> 0.00".
    void newSheetOfPositiveStock() {
        ModalScript script;
        script.then<TF_PdNew>([](TF_PdNew& d) {
            choose(d.AdvComboBox1, QStringLiteral("总库"));
            d.CheckBox1->setChecked(true);
            d.ComboBox1->setCurrentIndex(1);
            d.AdvEdit2->setValue(Currency());
            d.BitBtn1Click();
        });
        form->NewFromStockClick();
    }
    qint64 lineOf(const char* part) {
        return scalar("select id from StockPD where P_ID=:v0 and PDZT=0", {QString::fromLatin1(part)})
            .toLongLong();
    }
    void typeCount(qint64 id, const QString& typed) {
        ASSERT_TRUE(form->DBGridEh1->setCurrentCell(id, QStringLiteral("PD_SL")));
        QTest::keyClicks(form->DBGridEh1, typed.left(1));
        QWidget* editor = form->DBGridEh1->indexWidget(form->DBGridEh1->currentIndex());
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    ScriptedMessages messages;
    std::unique_ptr<TF_KcPd> form;
};

// A sheet from stock, a count typed into the grid with its decimals, and the
// correction: the stock takes the count, the sheet leaves the form for the
// history, the handler stays.
TEST_F(KcPdFormTest, ACountTypedIntoTheSheetIsCorrectedIntoTheStock) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    EXPECT_TRUE(f.Label6->text().startsWith(QStringLiteral("PD")));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("总库"));
    EXPECT_EQ(f.AdvEdit1->text(), QStringLiteral("适用车型：") +
                                      scalar("select NoteName from Part_Class order by ID").toString() +
                                      QStringLiteral("库存数量>0.00"));
    ASSERT_EQ(f.DBGridEh1->rowCount(), 2); // 00002 holds none

    typeCount(lineOf("00001"), QStringLiteral("12.5"));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(scalar("select PD_SL from StockPD where id=:v0", {lineOf("00001")}).toDouble(), 12.5);
    const int row = f.DBGridEh1->rowOfKey(lineOf("00001"));
    EXPECT_EQ(f.DBGridEh1->value(row, QStringLiteral("YK_sl")).toDouble(), 2.5);
    // A negative count is refused where it is typed.
    typeCount(lineOf("00003"), QStringLiteral("-1"));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, NegativeCountText);
    EXPECT_EQ(scalar("select PD_SL from StockPD where id=:v0", {lineOf("00003")}).toDouble(), 6);
    messages.log.clear();

    // Without a handler the correction is refused and the handler focused.
    f.CorrectButton->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, NoHandlerText);
    messages.log.clear();

    choose(f.AdvComboBox1, QStringLiteral("张三"));
    messages.answer(true);
    f.CorrectButton->click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[0].text, CorrectQuestion);
    EXPECT_EQ(messages.log[1].text, QStringLiteral("修正库存完成！"));
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 12.5);
    EXPECT_EQ(stockQty(QStringLiteral("00003")), 6);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    EXPECT_TRUE(f.Label6->text().isEmpty());
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(f.AdvComboBox1->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(f.History->rowCount(), 2);
}

// "修正库存" needs "盘点时修正库存": without it the no-permission box and nothing else.
TEST_F(KcPdFormTest, TheCorrectionWithoutItsRightDoesNothing) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    choose(f.AdvComboBox1, QStringLiteral("张三"));
    ctx().OperatorName = QStringLiteral("clerk");
    for (QString& s : ctx().OperatorRights)
        s = QString(30, QLatin1Char('1'));
    ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][strPostStocktake - 1] = QLatin1Char('0');
    f.CorrectButton->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("noPermission"));
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1"), 0);
    EXPECT_FALSE(f.Label6->text().isEmpty());
}

// A saved sheet leaves the form and comes back through "打开" with its
// handler, scope and remark; "作废" removes it without a question.
TEST_F(KcPdFormTest, ASavedSheetIsOpenedAgainAndVoided) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    const QString number = f.Label6->text();
    f.AdvEdit2->setText(QStringLiteral("年终'盘点\""));
    choose(f.AdvComboBox1, QStringLiteral("张三"));
    f.SaveButton->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_TRUE(f.Label6->text().isEmpty());
    EXPECT_EQ(count("select count(*) from StockPD where U_Name='admin' and PD_BZ=:v0",
                    {QStringLiteral("年终'盘点\"")}),
              2);

    f.AdvComboBox1->setCurrentIndex(-1);
    {
        ModalScript script;
        script.then<TF_OpenPD>([&](TF_OpenPD& d) {
            ASSERT_TRUE(d.List->locate(QStringLiteral("PD_ID"), number));
            d.ChooseClick();
        });
        f.OpenClick();
    }
    EXPECT_EQ(f.Label6->text(), number);
    EXPECT_EQ(f.AdvEdit2->text(), QStringLiteral("年终'盘点\""));
    EXPECT_EQ(f.AdvComboBox1->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(f.DBGridEh1->rowCount(), 2);

    f.VoidButton->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count("select count(*) from StockPD"), 0);
    EXPECT_TRUE(f.Label6->text().isEmpty());
    f.VoidButton->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, NoWarehouseText);
}

// Another copy of the program renames the handler and the warehouse of the
// sheet on the form: the handlers' list offers the new name, still chosen,
// the sheet shows its warehouse under the new name and is corrected into
// it, and the sheet opened again shows its handler.
TEST_F(KcPdFormTest, TheSheetFollowsTheOtherCopysRenames) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    const QString number = f.Label6->text();
    choose(f.AdvComboBox1, QStringLiteral("张三"));
    f.SaveButton->click();
    const auto openSheet = [&] {
        ModalScript script;
        script.then<TF_OpenPD>([&](TF_OpenPD& d) {
            ASSERT_TRUE(d.List->locate(QStringLiteral("PD_ID"), number));
            d.ChooseClick();
        });
        f.OpenClick();
    };
    openSheet();
    ASSERT_EQ(f.Label6->text(), number);

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080000"), QStringLiteral("总库")},
                                     QStringLiteral("一号库")),
                  std::nullopt);
        Employees::EmployeeRecord handler = *Employees::load(other->db(), QStringLiteral("00001"));
        handler.Personnel_Name = QStringLiteral("张叁");
        ASSERT_EQ(Employees::modify(other->db(), handler), std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    EXPECT_EQ(f.Label4->text(), QStringLiteral("一号库"));
    EXPECT_EQ(f.AdvComboBox1->currentText(), QStringLiteral("张叁"));
    EXPECT_LT(f.AdvComboBox1->findText(QStringLiteral("张三")), 0);

    f.AdvComboBox1->setCurrentIndex(-1);
    openSheet();
    EXPECT_EQ(f.AdvComboBox1->currentText(), QStringLiteral("张叁"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("一号库"));
    messages.answer(true);
    f.CorrectButton->click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].text, QStringLiteral("修正库存完成！"));
    EXPECT_EQ(
        count("select count(*) from StockPD where PDZT=1 and W_Name='一号库' and Personnel_Name='张叁'"), 2);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// An empty sheet: after the question about the sheet on screen, the chosen
// warehouse, "所有类型", no lines; adding parts needs a sheet.
TEST_F(KcPdFormTest, AnEmptySheetStartsWithoutLines) {
    TF_KcPd& f = open();
    f.AddPartsClick();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, NoWarehouseText);
    messages.log.clear();

    newSheetOfPositiveStock();
    messages.answer(true);
    {
        ModalScript script;
        script.then<TF_kcpd_kpdd>([](TF_kcpd_kpdd& d) {
            choose(d.AdvComboBox1, QStringLiteral("分库"));
            d.BitBtn1Click();
        });
        f.NewEmptyClick();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("分库"));
    EXPECT_EQ(f.AdvEdit1->text(), EmptyScope);
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);
}

// Closing with lines on screen asks whether to save: No leaves the rows as
// they are, Yes runs the checks of "保存" (a failed check keeps the form) and
// stores the header without the operator.
TEST_F(KcPdFormTest, ClosingWithLinesAsksToSaveThem) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    f.AdvEdit2->setText(QStringLiteral("月底"));

    messages.answer(true);
    EXPECT_FALSE(f.FormCloseQuery()); // no handler yet
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("有配件正在盘点是否保存数据?"));
    EXPECT_EQ(messages.log[1].text, NoHandlerText);

    choose(f.AdvComboBox1, QStringLiteral("张三"));
    messages.log.clear();
    messages.answer(true);
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(count("select count(*) from StockPD where Personnel_Name='张三' and PD_BZ='月底' and "
                    "(U_Name is null or U_Name='')"),
              2);

    messages.log.clear();
    messages.answer(false);
    f.AdvEdit2->setText(QStringLiteral("改了"));
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(count("select count(*) from StockPD where PD_BZ='月底'"), 2);
}

// The close question offers 是, 否 and 取消 (default 否): 取消 keeps the
// form open with nothing written, 否 closes leaving the rows as they are,
// 是 saves the header and closes.
TEST_F(KcPdFormTest, TheCloseQuestionsCancelKeepsTheFormOpen) {
    using Answer = Messages::Answer;
    struct Case {
        Answer answer;
        bool closed;
        int remarked; // rows carrying the typed remark afterwards
    };
    for (const Case& c :
         {Case{Answer::Cancel, false, 0}, Case{Answer::No, true, 0}, Case{Answer::Yes, true, 2}}) {
        SCOPED_TRACE(int(c.answer));
        TF_KcPd& f = open();
        newSheetOfPositiveStock();
        choose(f.AdvComboBox1, QStringLiteral("张三"));
        f.AdvEdit2->setText(QStringLiteral("盘点%1").arg(int(c.answer)));
        messages.log.clear();
        messages.answer(c.answer);
        EXPECT_EQ(f.close(), c.closed);
        QApplication::processEvents();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, QStringLiteral("questionWithCancel"));
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(messages.log[0].text, QStringLiteral("有配件正在盘点是否保存数据?"));
        EXPECT_EQ(f.isVisible(), !c.closed);
        EXPECT_EQ(count("select count(*) from StockPD where PD_BZ=:v0", {f.AdvEdit2->text()}), c.remarked);
        EXPECT_EQ(count("select count(*) from StockPD where PDZT=0"), 2) << "the sheet's rows stay";
        if (!c.closed) {
            // Asked again, 是 closes it.
            messages.answer(Answer::Yes);
            EXPECT_TRUE(f.close());
        }
        exec("delete from StockPD");
    }
}

// Another copy of the program stored a sheet under the number of the empty
// sheet on the form (both made in the same second): the picked lines go to
// a sheet of the next free number, which the form shows and names.
TEST_F(KcPdFormTest, AnEmptySheetsNumberTakenMeanwhileMovesOnWithItsFirstLines) {
    TF_KcPd& f = open();
    {
        ModalScript script;
        script.then<TF_kcpd_kpdd>([](TF_kcpd_kpdd& d) {
            choose(d.AdvComboBox1, QStringLiteral("总库"));
            d.BitBtn1Click();
        });
        f.NewEmptyClick();
    }
    const QString number = f.Label6->text();
    ASSERT_TRUE(number.startsWith("PD"));
    exec("insert into StockPD(pd_id,W_Name,P_ID,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,Personnel_Name) "
         "values(:v0,'总库','00003',6,1.5,5,0,'2024-05-03','')",
         {number});

    ModalScript script;
    script.then([](QDialog& d) {
        auto& picker = dynamic_cast<TF_SelectSP&>(d);
        PartPicker& p = picker.picker();
        p.stage(p.offer(QStringLiteral("00001"), PartPicker::List::AllParts), C("4"), 9);
        picker.saveLines();
    });
    f.AddPartsClick();

    const QString stored = f.Label6->text();
    EXPECT_NE(stored, number);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("单据号已被占用，本单已保存为：") + stored);
    EXPECT_EQ(f.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0 and P_ID='00001' and PD_SL=9", {stored}),
              1);
    EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0", {number}), 1);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

// "添加配件" of a part the sheet holds adds the picked count to its line and
// says so as the import does: the sheet keeps one line of the part, its book
// quantity once in the footer, and the correction books what the sheet shows.
TEST_F(KcPdFormTest, APartPickedAgainIsAddedToItsLine) {
    TF_KcPd& f = open();
    newSheetOfPositiveStock();
    typeCount(lineOf("00001"), QStringLiteral("7"));
    ASSERT_TRUE(messages.log.empty());

    {
        ModalScript script;
        script.then([](QDialog& d) {
            auto& picker = dynamic_cast<TF_SelectSP&>(d);
            PartPicker& p = picker.picker();
            p.stage(p.offer(QStringLiteral("00001"), PartPicker::List::AllParts), C("4"), 2);
            picker.saveLines();
        });
        f.AddPartsClick();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("information"));
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(messages.log[0].text, QStringLiteral("00001 已在盘点单中，盘点数量已累加"));
    messages.log.clear();

    ASSERT_EQ(f.DBGridEh1->rowCount(), 2);
    const int row = f.DBGridEh1->rowOfKey(lineOf("00001"));
    EXPECT_EQ(f.DBGridEh1->value(row, QStringLiteral("PD_SL")).toDouble(), 9);
    EXPECT_EQ(f.DBGridEh1->value(row, QStringLiteral("YK_sl")).toDouble(), -1);
    EXPECT_EQ(Currency::fromVariant(f.DBGridEh1->value(row, QStringLiteral("YK_je"))), C("-4"));
    const auto footer = [&](const char* field) {
        return f.DBGridEh1->footerText(f.DBGridEh1->columnOfField(QString::fromLatin1(field)));
    };
    EXPECT_EQ(footer("Part_SL"), QStringLiteral("16"));
    EXPECT_EQ(footer("YK_je"), QStringLiteral("-4.00"));

    choose(f.AdvComboBox1, QStringLiteral("张三"));
    messages.answer(true);
    f.CorrectButton->click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].text, CorrectedText);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 9);
    EXPECT_EQ(scalar("select sum(Sl) from StockChange where Zt=:v0", {int(smkLoss)}).toDouble(), -1);
    EXPECT_EQ(f.History->rowCount(), 2);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}
