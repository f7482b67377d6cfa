/*
 * Drives the repair module's screens end to end against the fixture database: the estimate form
 * and its conversion into a repair order, the estimate and repair queries, the factory-return form
 * and its records page, and the print-after-save path of every document form. Each test builds a
 * form on the fixture's data module and scripted message sink, feeds it scratch lines and widget
 * values, calls its slots directly, then checks the messages logged and the rows left in the
 * tables. A ModalScript step queued before a call answers the modal dialog that call opens. Report
 * output goes to whichever ReportOutput was constructed last.
 */
#include "TF_DocumentForm.h"
#include "TF_Hint.h"
#include "TF_P_Purchase.h"
#include "TF_S_XS.h"
#include "TF_StockDocument.h"
#include "TF_fcwx.h"
#include "TF_wx_Quotations.h"
#include "TF_wx_QuotationsCX.h"
#include "TF_wx_cx.h"
#include "TF_wx_wxd.h"
#include "changes.h"
#include "customers.h"
#include "datagrid.h"
#include "estimates.h"
#include "formkit.h"
#include "linegrid.h"
#include "modals.h"
#include "numberedit.h"
#include "programfolder.h"
#include "repairfixture.h"
#include "reportengine.h"
#include "sqllist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>

namespace {

// Report output that records previews instead of showing them; print always reports success.
// Constructing it makes it the current output, and destroying it sets the current output to none.
// So the current output is whichever instance was built last.
class PreviewStub : public ReportOutput {
public:
    PreviewStub() { ReportOutput::setCurrent(this); }
    ~PreviewStub() override { ReportOutput::setCurrent(nullptr); }
    // Each preview appends a copy of the report, so a test can count previews.
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    bool print(const Report&, QString*) override { return true; }
    std::vector<Report> previews;
};

// Fixture for the screen tests. Every test gets a recording message sink, a preview recorder, a
// single warehouse for the operator, and the report templates in the set's folder.
class RepairScreensTest : public RepairTest {
protected:
    RepairScreensTest() {
        // With only this warehouse allowed, the warehouse combos offer just this one entry.
        ctx().UserWarehouses = {QStringLiteral("总库")};
        // Report templates are copied from the build's bin/report folder so preview and print find
        // their layouts.
        ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                                set.folder().file("report"));
    }
    // The estimate form with 鸿运车行, 张三, a part line and a labour line.
    void fill(TF_wx_Quotations& form) {
        // Loads customer 00002 and picks the handler by display text. findText gives -1 if the
        // name is missing, which leaves nothing selected.
        form.ShowCustomer(QStringLiteral("00002"));
        form.AdvComboBox2->setCurrentIndex(form.AdvComboBox2->findText(QStringLiteral("张三")));
        // Part line: part 00001, quantity 2 at 45.5, so 91.
        ScratchLines::add(db(), form.linesKey(), ctx().OperatorName, QStringLiteral("00001"), 2, C("45.5"),
                          {});
        // Labour line: R01, 1.5 at 35, so 52.5. saveStaged returns nullopt when the staged items
        // were stored.
        RepairItems::stage(db(), form.linesKey(), ctx().OperatorName, QStringLiteral("R01"), 1.5, C("35"));
        EXPECT_EQ(RepairItems::saveStaged(db(), form.linesKey()), std::nullopt);
        // OpenPJ reloads the grids from the lines under the form's key, so the totals include both
        // lines.
        form.OpenPJ();
        // The quotes in the fault text check that it is stored and read back unchanged.
        form.AdvEdit20->setText(QStringLiteral("刹车\"异响\"，'左前'"));
        // Other charges: 91 + 52.5 + 12.35 gives the 155.85 total the first test expects.
        form.AdvEdit12->setText(QStringLiteral("12.35"));
    }
    // Stores an estimate through Estimates::save without a form and returns the number it was
    // stored under.
    QString storedEstimate(const QDate& date, const char* plate) {
        Estimates::EstimateHeader e;
        e.number = Estimates::nextNumber(db(), date);
        e.linesKey = dm().newLinesKey();
        e.date = date;
        e.customerId = QStringLiteral("00002");
        e.customerName = QStringLiteral("鸿运车行");
        e.plate = QString::fromUtf8(plate);
        e.carType = QStringLiteral("大众帕萨特");
        e.handler = QStringLiteral("张三");
        e.remark = QStringLiteral("备注");
        ScratchLines::add(db(), e.linesKey, ctx().OperatorName, QStringLiteral("00001"), 1, C("30"), {});
        const Estimates::SaveResult r = Estimates::save(db(), e);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        // Clears the scratch lines so counts of T_Table in later steps see only lines the test
        // itself creates.
        exec("delete from T_Table");
        return r.number;
    }

    // Records every message shown and hands out answers queued with answer().
    ScriptedMessages messages;
    // Constructed with the fixture, so it is the current output unless a later output is built.
    PreviewStub printer;
};

} // namespace

// The estimate form: an estimate's own fields, no warehouse or money
// received; the save refuses without lines, then stores the estimate with its
// fault and tick, previews it and closes.
TEST_F(RepairScreensTest, EstimateFormSavesPreviewsAndCloses) {
    TF_wx_Quotations form(dm(), messages);
    EXPECT_EQ(form.objectName(), "F_wx_Quotations");
    EXPECT_EQ(form.windowTitle(), "估价单");
    EXPECT_TRUE(form.number().startsWith("GJ"));
    EXPECT_TRUE(form.AdvComboBox3->isHidden());
    EXPECT_TRUE(form.AdvEdit10->isHidden());
    EXPECT_FALSE(form.AdvEdit20->isHidden());
    EXPECT_EQ(form.Button3->text(), "生成维修单");
    EXPECT_EQ(form.Button4->text(), "设计估价单");

    // With no lines the save stops at its first check and logs exactly one message.
    form.Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "请选择待换配件或维修项目！");
    messages.log.clear();

    fill(form);
    EXPECT_TRUE(form.DBGridEh1->isFieldEditable("Replace_ZT"));
    // 2 × 45.5 + 1.5 × 35 + 12.35 = 155.85.
    EXPECT_EQ(form.AdvEdit13->value(), C("155.85"));
    // Negative other charges are refused with a single message; the valid value is restored before
    // the next save.
    form.AdvEdit12->setText(QStringLiteral("-1"));
    form.Save();
    ASSERT_EQ(messages.log.size(), 1u);
    messages.log.clear();
    form.AdvEdit12->setText(QStringLiteral("12.35"));
    form.CheckBox1->setChecked(false);
    // CheckBox2 is the print-after-save box, so this save should produce exactly one preview.
    form.CheckBox2->setChecked(true);
    const QString number = form.number();
    form.Save();
    // The streamed text is evaluated only when the check fails, and then the log is non-empty, so
    // indexing [0] is valid.
    EXPECT_TRUE(messages.log.empty()) << messages.log[0].text.toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(printer.previews.size(), 1u);
    // Fault and other charges repeat on every line of the estimate. WX_ZT is 0 for the part and 1
    // for the labour. PJ_je holds the part total 91 only on the part line.
    EXPECT_EQ(
        rows("select P_ID,dj,sl,zje,WX_ZT,Fault,Other_je,coalesce(PJ_je,'') from Quotations where id=:v0 "
             "order by Auto_ID",
             {number}),
        (QList<QStringList>{{"00001", "45.5", "2", "91", "0", "刹车\"异响\"，'左前'", "12.35", "91"},
                            {"R01", "35", "1.5", "52.5", "1", "刹车\"异响\"，'左前'", "12.35", ""}}));
}

// Another copy of the program stored an estimate under the number on the
// form meanwhile: this one is stored under the next free number, which the
// form shows and names.
TEST_F(RepairScreensTest, AnEstimateNumberTakenMeanwhileIsToldWithTheNumberStoredUnder) {
    TF_wx_Quotations form(dm(), messages);
    fill(form);
    const QString number = form.number();
    // Takes the form's number from outside, as another copy of the program would, with a single
    // line of part 00002.
    exec("insert into Quotations(id,Date_Time,C_ID,P_ID,sl,dj,zje,WX_ZT) "
         "values(:v0,'2024-03-05 09:00:00','00002','00002',1,5,5,0)",
         {number});
    form.CheckBox1->setChecked(false); // the form closes on the estimate it stored
    form.CheckBox2->setChecked(false);
    form.Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
    // After the save, number() reports the number the estimate was actually stored under.
    const QString stored = form.number();
    EXPECT_NE(stored, number);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("单据号已被占用，本单已保存为：") + stored);
    EXPECT_EQ(rows("select P_ID from Quotations where id=:v0 order by Auto_ID", {stored}),
              (QList<QStringList>{{"00001"}, {"R01"}}));
    // The row inserted from outside is left as it was.
    EXPECT_EQ(rows("select P_ID from Quotations where id=:v0", {number}), (QList<QStringList>{{"00002"}}));
}

// "生成维修单" stores the estimate and opens a repair order with its
// customer, car and lines; the estimate stays stored.
TEST_F(RepairScreensTest, EstimateFormConvertsIntoARepairOrder) {
    // A customer balance of -30 shows on the order as an advance payment of 30.
    exec("update CustomerBasic set C_Money=-30 where C_ID='00002'");
    TF_wx_Quotations form(dm(), messages);
    fill(form);
    const QString estimate = form.number();
    const QString estimateLines = form.linesKey();
    QString orderLines;
    ModalScript script;
    // Queued before Convert; it runs when the repair order dialog opens and accepts it.
    script.then<TF_wx_wxd>([&](TF_wx_wxd& d) {
        orderLines = d.linesKey();
        EXPECT_TRUE(d.number().startsWith("WX"));
        EXPECT_EQ(d.customerId(), "00002");
        EXPECT_EQ(d.Label8->text(), "客户预付：");
        EXPECT_EQ(d.AdvEdit4->value(), C("30"));
        EXPECT_EQ(d.AdvComboBox1->currentText(), "浙A12345");
        EXPECT_EQ(d.AdvComboBox2->currentText(), "张三");
        // One part line and one labour line, each carried to its own grid.
        EXPECT_EQ(d.DBGridEh1->rowCount(), 1);
        EXPECT_EQ(d.DBGridEh2->rowCount(), 1);
        EXPECT_EQ(d.AdvEdit12->value(), Currency()); // the other charges stay behind
        d.accept();
    });
    // Answers yes to the confirmation that Convert asks first.
    messages.answer(true);
    form.Convert();
    EXPECT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "确认要生成维修单吗?");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The estimate keeps both of its stored lines after the conversion.
    EXPECT_EQ(count("select count(*) from Quotations where id=:v0", {estimate}), 2);
    // The order's two lines sit under its own key, and none are left under the estimate's key.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {orderLines}), 2);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {estimateLines}), 0);
}

namespace {

// The program's own output on a computer without a default printer: the
// reason is written where the caller asked for it.
class NoDefaultPrinter : public ReportOutput {
public:
    // Same registration rule as PreviewStub. Every print fails, counts the attempt, and writes the
    // reason through error, so the caller must pass a non-null pointer.
    NoDefaultPrinter() { ReportOutput::setCurrent(this); }
    ~NoDefaultPrinter() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report&, const OutputGuard&) override {}
    bool print(const Report&, QString* error) override {
        ++attempts;
        *error = QStringLiteral("没有默认打印机");
        return false;
    }
    int attempts = 0;
};

} // namespace

// A repair order saved with "保存后打印单据" ticked on a computer without a
// default printer is posted and says that it did not print, wherever the
// order was started: on its own form, from an estimate, from the estimate
// query.
TEST_F(RepairScreensTest, AnOrderThatCannotPrintStaysPostedAndSaysSo) {
    // The three places a repair order can be started from; each case runs the same save through
    // post.
    enum class From { Form, Estimate, EstimateQuery };
    struct Case {
        const char* name;
        From from;
    };
    const Case cases[] = {
        {"维修单", From::Form},
        {"估价单 → 生成维修单", From::Estimate},
        {"估价单查询 → 生成维修单", From::EstimateQuery},
    };
    // Holds 20 of part 00001 at 12.5, so posting the order's part line has stock to draw on.
    holdStock("00001", 20, "12.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        // Built per case, after the fixture's printer, so it is the current output and its attempt
        // count starts at zero.
        NoDefaultPrinter noPrinter;
        QString number;
        // Saves the order on its form, posting it, with the print ticked.
        const auto post = [&](TF_wx_wxd& d) {
            number = d.number();
            d.AdvComboBox3->setCurrentIndex(d.AdvComboBox3->findText(QStringLiteral("总库")));
            d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
            d.AdvComboBox4->setCurrentIndex(d.AdvComboBox4->findText(QStringLiteral("现金")));
            d.CheckBox1->setChecked(false);
            d.CheckBox2->setChecked(true);
            // Answers the save-mode prompt Save opens: the second radio button, then the first
            // button. The script lives until Save returns.
            ModalScript prompt;
            prompt.then([](QDialog& hint) {
                auto& h = dynamic_cast<TF_Hint&>(hint);
                h.RadioButton2->setChecked(true);
                h.Button1->click();
            });
            d.Save();
        };
        // Direct case: one part line of 00001 at 30 on a fresh order form.
        if (c.from == From::Form) {
            TF_wx_wxd form(dm(), messages);
            form.ShowCustomer(QStringLiteral("00002"));
            ScratchLines::add(db(), form.linesKey(), ctx().OperatorName, QStringLiteral("00001"), 1, C("30"),
                              {});
            form.OpenPJ();
            post(form);
            EXPECT_EQ(form.result(), QDialog::Accepted);
        } else if (c.from == From::Estimate) {
            TF_wx_Quotations form(dm(), messages);
            fill(form);
            ModalScript script;
            script.then<TF_wx_wxd>(post);
            messages.answer(true);
            form.Convert();
        } else {
            // Dated today, so the query's default period lists it and the first row can be
            // converted.
            storedEstimate(QDate::currentDate(), "浙A12345");
            TF_wx_QuotationsCX form(dm(), messages);
            ASSERT_GE(form.DBGridEh1->rowCount(), 1);
            ModalScript script;
            script.then<TF_wx_wxd>(post);
            messages.answer(true);
            form.Convert();
        }
        // number is set only inside post, so an empty one means the order dialog never opened.
        ASSERT_FALSE(number.isEmpty());
        // A row in PJ_CK under the order's number shows that the order was posted, not just saved.
        EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0", {number}), 1) << "the order is posted";
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        // Exactly one print attempt per saved order.
        EXPECT_EQ(noPrinter.attempts, 1);
        ASSERT_FALSE(messages.log.empty());
        EXPECT_EQ(messages.log.back().caption, "系统信息");
        EXPECT_EQ(messages.log.back().text, "单据已保存，打印失败：没有默认打印机");
        // The failed print is logged as an information message; no entry of kind error may appear.
        for (const auto& entry : messages.log)
            EXPECT_NE(entry.kind, "error") << entry.text.toStdString();
    }
}

// Every other document form with "保存后打印单据" ticked, on a computer
// without a default printer: the document is posted, the form says that it
// did not print and goes on to the next document.
TEST_F(RepairScreensTest, EveryDocumentThatCannotPrintStaysPostedAndSaysSo) {
    // A default supplier (mr=1) for the purchase and return forms.
    exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
         "values('00001','华通汽配',0,0,1)");
    // A second warehouse, so a transfer has a destination distinct from its source.
    exec("insert into WareBasic(id,W_Name) values('080001','分库')");
    ctx().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
    holdStock("00001", 50, "12.5");
    // Selects by display text. The ASSERT returns only from this lambda, so a missing entry fails
    // the test while the case goes on.
    const auto choose = [](QComboBox* box, const char* text) {
        box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
        ASSERT_GE(box->currentIndex(), 0) << text;
    };
    const auto trade = [&](TF_P_Purchase& f) {
        choose(f.AdvComboBox1, "总库");
        choose(f.AdvComboBox2, "张三");
        choose(f.AdvComboBox3, "现金");
    };
    const auto sale = [&](TF_S_XS& f) {
        f.SelectKH(QStringLiteral("00002"));
        choose(f.AdvComboBox1, "总库");
        choose(f.AdvComboBox2, "张三");
        choose(f.AdvComboBox3, "现金");
    };
    // AdvComboBox3 can be null; only a form that has it gets a destination warehouse.
    const auto stock = [&](TF_StockDocument& f) {
        choose(f.AdvComboBox1, "总库");
        if (f.AdvComboBox3) choose(f.AdvComboBox3, "分库");
        choose(f.AdvComboBox2, "张三");
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DocumentForm>()> open;
        bool asksHow; // the save-mode prompt comes first
    };
    using StockKind = StockDocument::Kind;
    // Each case builds its form and fills its header, so the loop below can run one save path for
    // all of them.
    const Case cases[] = {
        {"配件入库单",
         [&] {
             auto f = std::make_unique<TF_P_Purchase>(dm(), messages);
             trade(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         true},
        {"配件退货",
         [&] {
             auto f = std::make_unique<TF_P_TH>(dm(), messages);
             f->SelectGhs(QStringLiteral("00001"));
             trade(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         true},
        {"配件销售",
         [&] {
             auto f = std::make_unique<TF_S_XS>(dm(), messages, Sales::Kind::Sale);
             sale(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         true},
        {"销售退货",
         [&] {
             auto f = std::make_unique<TF_S_XS>(dm(), messages, Sales::Kind::Return);
             sale(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         true},
        {"库存调拔",
         [&] {
             auto f = std::make_unique<TF_StockDocument>(dm(), messages, StockKind::Transfer);
             stock(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         false},
        {"报损单",
         [&] {
             auto f = std::make_unique<TF_StockDocument>(dm(), messages, StockKind::Loss);
             stock(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         false},
        {"报溢单",
         [&] {
             auto f = std::make_unique<TF_StockDocument>(dm(), messages, StockKind::Overflow);
             stock(*f);
             return std::unique_ptr<DocumentForm>(std::move(f));
         },
         false},
    };
    // Same check as the repair order: one failed print, the document posted, an information
    // message with the printer's reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        NoDefaultPrinter noPrinter;
        std::unique_ptr<DocumentForm> form = c.open();
        // The window title must equal the case name, which ties each case to the form it opened.
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.name));
        form->CheckBox2->setChecked(true);
        EXPECT_EQ(form->CheckBox2->text(), "保存后打印单据");
        const QString number = form->number();
        ScratchLines::add(db(), form->linesKey(), ctx().OperatorName, QStringLiteral("00001"), 1, C("30"),
                          {});
        form->OpenPJ();
        ModalScript prompt;
        // Only the purchase and sales kinds open the save-mode prompt; the stock documents save
        // without it.
        if (c.asksHow)
            prompt.then([](QDialog& hint) {
                auto& h = dynamic_cast<TF_Hint&>(hint);
                h.RadioButton2->setChecked(true);
                h.Button1->click();
            });
        form->Save();
        // At least one StockChange row under the old number means the document was posted.
        EXPECT_GE(count("select count(*) from StockChange where id=:v0", {number}), 1) << "posted";
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        EXPECT_EQ(noPrinter.attempts, 1);
        // After the save the form moves to a fresh document: a new number and no lines.
        EXPECT_NE(form->number(), number) << "the next document";
        EXPECT_EQ(form->lineCount(), 0);
        ASSERT_FALSE(messages.log.empty());
        EXPECT_EQ(messages.log.back().caption, "系统信息");
        EXPECT_EQ(messages.log.back().text, "单据已保存，打印失败：没有默认打印机");
        for (const auto& entry : messages.log)
            EXPECT_NE(entry.kind, "error") << entry.text.toStdString();
    }
}

// The estimate query: the period's estimates, its three deletions with
// their questions, and the conversion of the current row.
TEST_F(RepairScreensTest, EstimateQueryDeletesAndConverts) {
    const QDate today = QDate::currentDate();
    // Two estimates today and one 40 days back; the default period lists only today's two.
    const QString a = storedEstimate(today, "浙A12345");
    const QString b = storedEstimate(today, "苏B1");
    storedEstimate(today.addDays(-40), "沪C2");
    TF_wx_QuotationsCX form(dm(), messages);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
    // The plate filter "苏B" matches only the second estimate, which becomes the current row.
    form.AdvComboBox1->setEditText(QStringLiteral("苏B"));
    form.query();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh1->currentValue("id").toString(), b);

    ModalScript script;
    script.then<TF_wx_wxd>([&](TF_wx_wxd& d) {
        EXPECT_EQ(d.AdvComboBox1->currentText(), "苏B1");
        EXPECT_EQ(d.Memo1->text(), "备注");
        EXPECT_EQ(d.DBGridEh1->rowCount(), 1);
        d.accept();
    });
    messages.answer(true);
    form.Convert();
    // The converted order holds the estimate's single line under its own key, so exactly one
    // scratch line remains.
    EXPECT_EQ(count("select count(*) from T_Table"), 1);

    // Answering no leaves all three estimates in place.
    messages.answer(false);
    form.DeleteListed();
    EXPECT_EQ(messages.log.back().text, "是否要删除当前查询到的1条估价单?");
    EXPECT_EQ(count("select count(distinct id) from Quotations"), 3);
    messages.answer(true);
    // Removes only the one listed estimate, leaving the first estimate and the old one.
    form.DeleteListed();
    EXPECT_EQ(count("select count(distinct id) from Quotations"), 2);
    // Clears the filter, so the list shows today's remaining estimate as the current row.
    form.AdvComboBox1->setEditText(QString());
    form.query();
    messages.answer(true);
    form.DeleteCurrent();
    EXPECT_EQ(messages.log.back().text, "是否要删除当前选中的估价单?");
    EXPECT_EQ(count("select count(*) from Quotations where id=:v0", {a}), 0);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    messages.answer(true);
    // Removes every estimate, including the one outside the listed period.
    form.DeleteAll();
    EXPECT_EQ(messages.log.back().text, "是否要删除所有的估价单?");
    EXPECT_EQ(count("select count(*) from Quotations"), 0);
}

// The repair query: the mechanic page's row jumps to the labour page with
// that mechanic and the same period; each page keeps its own period.
TEST_F(RepairScreensTest, RepairQueryJumpsFromAMechanicToHisLabour) {
    // Marks this person as a repair mechanic so the mechanics page lists him.
    exec("update PersonnelBasic set Personnel_Repair=1 where Personnel_Name='李师傅'");
    const QDate day = QDate::currentDate().addDays(-3);
    // An order three days back with two labour lines for the same mechanic: R01 2 × 35 and R02 1 ×
    // 50.
    Repair::RepairHeader h = header(day);
    labour(h, "R01", 2, "35", "李师傅");
    labour(h, "R02", 1, "50", "李师傅");
    Repair::RepairOrder o = order(h);
    ASSERT_EQ(post(o).status, Repair::PostResult::Status::Posted);

    TF_wx_cx form(dm(), messages);
    // The orders page starts on today, so the older order is not listed.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0); // today's orders
    // The date is set while the mechanics page is active, so only that page's period moves.
    form.setActiveView(TF_wx_cx::MechanicsPage);
    form.DateTimePicker1->setDate(day);
    form.query();
    ASSERT_EQ(form.DBGridEh4->rowCount(), 1);
    // cs counts the mechanic's labour lines, here 2.
    EXPECT_EQ(form.DBGridEh4->currentValue("cs").toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(form.DBGridEh4->currentValue("tcje")), C("13"));
    // Jumping carries the mechanic and the mechanics page's date to the labour page, which then
    // lists both labour lines.
    form.ShowMechanicLabour();
    EXPECT_EQ(form.activeView(), TF_wx_cx::LabourPage);
    EXPECT_EQ(form.LabourMechanic->currentText(), "李师傅");
    EXPECT_EQ(form.DateTimePicker1->date(), day);
    EXPECT_EQ(form.DBGridEh2->rowCount(), 2);
    // The parts page filters on the order's number; the order has no part lines, so it lists none.
    form.ShowOrderParts();
    EXPECT_EQ(form.activeView(), TF_wx_cx::PartsPage);
    EXPECT_EQ(form.PartsNumber->text(), h.number);
    EXPECT_EQ(form.DBGridEh3->rowCount(), 0);
    // Page 1 still has its own period.
    form.setActiveView(TF_wx_cx::OrdersPage);
    EXPECT_EQ(form.DateTimePicker1->date(), QDate::currentDate());
    // The debt filter lists no orders; the one order is outside today's period.
    form.CheckBox1->setChecked(true); // every order with a debt: none
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
}

// Return to the factory: the refusals, a part chosen from the panel, the
// case registered, listed, and marked done in the edit dialog.
TEST_F(RepairScreensTest, FactoryRepairRegistersListsAndCompletes) {
    TF_fcwx form(dm(), messages);
    // Refusals come in order: the customer name first, then the part.
    form.Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "客户名称不能为空！");
    form.AdvEdit1->setText(QStringLiteral("散客\"老王\""));
    form.Save();
    EXPECT_EQ(messages.log.back().text, "配件不能为空！");

    form.AdvEdit4->setText(QStringLiteral("滤清"));
    // Searching opens the panel. The typed name sells no parts, so the sold list is empty and one
    // part matches in the full list.
    form.SearchParts();
    EXPECT_TRUE(form.Panel1->isVisibleTo(&form));
    EXPECT_EQ(form.SoldParts->rowCount(), 0);
    ASSERT_EQ(form.AllParts->rowCount(), 1);
    // Page 1 is the full list; ChoosePart copies the current row's code and name into the form.
    form.PanelPages->setCurrentIndex(1);
    form.ChoosePart();
    EXPECT_EQ(form.AdvEdit4->text(), "00002");
    EXPECT_EQ(form.PartName->text(), "机油滤清器");
    // A code edited by hand after the choice must name a part.
    form.AdvEdit4->setText(QStringLiteral("00002x"));
    form.Save();
    EXPECT_EQ(messages.log.back().text, "配件编号不存在，请重新选择配件！");
    form.AdvEdit4->setText(QStringLiteral("00002"));
    // A number of days that is none names its field.
    form.AdvEdit5->setText(QStringLiteral("1.5"));
    form.Save();
    EXPECT_TRUE(messages.log.back().text.startsWith("维修时间")) << messages.log.back().text.toStdString();
    EXPECT_EQ(count("select count(*) from FcWx"), 0);
    // Zero days is accepted and stored as 0, with the status set to in repair.
    form.AdvEdit5->setText(QStringLiteral("0"));
    form.Memo1->setPlainText(QStringLiteral("漏油，'急'"));
    form.Save();
    EXPECT_EQ(messages.log.back().text, "保存完成！");
    EXPECT_EQ(rows("select DW_Name,P_ID,WX_Date,WX_BZ,WX_ZT from FcWx"),
              (QList<QStringList>{{"散客\"老王\"", "00002", "0", "漏油，'急'", "正在维修"}}));
    // After a successful save the form clears the customer name and resets the days to 30.
    EXPECT_TRUE(form.AdvEdit1->text().isEmpty());
    EXPECT_EQ(form.AdvEdit5->value(), 30);

    form.PageControl1->setCurrentIndex(1);
    form.Records->query();
    ASSERT_EQ(form.Records->DBGridEh1->rowCount(), 1);
    ModalScript script;
    // In the edit dialog the name is read-only and the first radio button starts checked; choosing
    // the second and confirming marks the case done.
    script.then<TF_fcwx_xg>([](TF_fcwx_xg& d) {
        EXPECT_TRUE(d.AdvEdit1->isReadOnly());
        EXPECT_TRUE(d.RadioButton1->isChecked());
        d.RadioButton2->setChecked(true);
        d.Button1->click();
    });
    // A double-click on a frozen column opens the dialog once.
    QTableView* frozen = form.Records->DBGridEh1->grid()->frozenView();
    ASSERT_NE(frozen, nullptr);
    Q_EMIT frozen->doubleClicked(frozen->model()->index(0, 1));
    EXPECT_EQ(scalar("select WX_ZT from FcWx").toString(), "维修完成");
    // Completing keeps the old remark at the start, followed by "\n\r".
    EXPECT_TRUE(scalar("select WX_BZ from FcWx").toString().startsWith("漏油，'急'\n\r"));
    // The grid's current row shows the new status without a new query.
    EXPECT_EQ(form.Records->DBGridEh1->currentValue("WX_ZT").toString(), "维修完成");
}

// The records keep the customer's name as it was typed, and the records
// page's 客户名称 searches in it: when another copy renames the customer,
// the box offers the new name, but the text the operator left searches on
// and the list keeps the records under the name they hold.
TEST_F(RepairScreensTest, FactoryRecordsSearchTheTypedNameAfterTheCustomerIsRenamedElsewhere) {
    // A record whose name matches customer 00002's current name.
    exec("insert into FcWx(DW_Name,P_ID,Date_Time,WX_Date,WX_BZ,WX_ZT,U_Name) "
         "values('鸿运车行','00002',date('now'),30,'','正在维修','admin')");
    TF_fcwx_jl records(dm(), messages);
    QComboBox* box = records.AdvComboBox1;
    box->setEditText(QStringLiteral("鸿运车行"));
    records.query();
    ASSERT_EQ(records.DBGridEh1->rowCount(), 1);

    // A second data module on the same set acts as another running copy.
    std::unique_ptr<TDM> other = set.anotherCopy();
    // The first check sets the baseline, so the later check sees only the commit made in between.
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        Customers::CustomerRecord customer = *Customers::load(other->db(), QStringLiteral("00002"));
        customer.C_Name = QStringLiteral("鸿运汽修");
        customer.C_Type = QStringLiteral("零售");
        // modify returns an error only when it refuses; an empty result means the rename was
        // stored.
        const auto refused = Customers::modify(other->db(), customer);
        ASSERT_FALSE(refused) << refused->text.toStdString();
    }
    // The other copy's commit is noticed through the set, with the change hub blocked.
    ASSERT_TRUE(watch.check());
    // Delivers the queued change notifications so the combo box refreshes its list.
    QCoreApplication::processEvents();

    // The refresh replaces the list entries but keeps the text the operator typed.
    EXPECT_EQ(box->currentText(), QStringLiteral("鸿运车行"));
    EXPECT_GE(box->findText(QStringLiteral("鸿运汽修")), 0);
    EXPECT_EQ(box->findText(QStringLiteral("鸿运车行")), -1);
    EXPECT_EQ(records.DBGridEh1->rowCount(), 1);
    // A new query still searches the typed old name and finds the record under it.
    records.query();
    ASSERT_EQ(records.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(records.DBGridEh1->currentValue("DW_Name").toString(), QStringLiteral("鸿运车行"));
}
