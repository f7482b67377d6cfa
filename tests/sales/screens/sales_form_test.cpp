/*
 * Widget tests for the sales and sales-return forms, driven on the SalesTest fixture's account
 * set. Each test opens a TF_S_XS, or a TF_S_XSTH for returns, fills the header and adds lines
 * through T_Table. It answers the save prompt through a ModalScript, then checks the PJ_CK, KhFk,
 * StockChange, Stock and TempSheet rows and the ledger invariants. Messages go to ScriptedMessages
 * and reports to PrinterStub, so both can be inspected after each call. Several tests open a
 * second TDM on the same set with anotherCopy() to act as another running copy of the program.
 */
#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "TF_S_XS.h"
#include "TF_S_XSTH.h"
#include "changes.h"
#include "formkit.h"
#include "inifile.h"
#include "linegrid.h"
#include "modals.h"
#include "numberedit.h"
#include "programfolder.h"
#include "reportengine.h"
#include "salesfixture.h"
#include "sqllist.h"
#include "warehouses.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Keeps what is sent to the printer; fails when told to.
class PrinterStub : public ReportOutput {
public:
    // Registering in the constructor and clearing in the destructor ties the stub to the fixture's
    // lifetime. Reports go here only while a fixture exists.
    PrinterStub() { ReportOutput::setCurrent(this); }
    ~PrinterStub() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    // A non-empty failure makes every print fail with that text written to error, and nothing is
    // recorded. An empty failure records the report and succeeds.
    bool print(const Report& r, QString* error) override {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        prints.push_back(r);
        return true;
    }
    QString failure;
    std::vector<Report> previews;
    std::vector<Report> prints;
};

// The sales forms on the fixture's account set: the operator's warehouses,
// the shipped templates in report/, the printer stubbed.
class SalesFormTest : public SalesTest {
protected:
    // Runs before any form is opened, so forms see exactly these two warehouses for the operator.
    // A new fixture is built for each TEST_F and copies the templates again, so a template deleted
    // in one test is back in the next.
    SalesFormTest() {
        ctx().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
        ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                                set.folder().file("report"));
    }

    // Returns are built as the TF_S_XSTH subclass but held through the TF_S_XS base, so every test
    // drives both kinds the same way.
    std::unique_ptr<TF_S_XS> open(Sales::Kind kind) {
        if (kind == Sales::Kind::Return) return std::make_unique<TF_S_XSTH>(dm(), messages);
        return std::make_unique<TF_S_XS>(dm(), messages);
    }

    // The header an operator fills in: customer 00002, 总库, 张三, 现金.
    static void fillHeader(TF_S_XS& form) {
        form.SelectKH(QStringLiteral("00002"));
        // findText picks by caption, not by position, so the order in which the warehouses are
        // listed does not matter.
        form.AdvComboBox1->setCurrentIndex(form.AdvComboBox1->findText(QStringLiteral("总库")));
        form.AdvComboBox2->setCurrentIndex(form.AdvComboBox2->findText(QStringLiteral("张三")));
        form.AdvComboBox3->setCurrentIndex(form.AdvComboBox3->findText(QStringLiteral("现金")));
    }
    // A line as the part picker leaves it in T_Table, then the grid reads it.
    void addLine(TF_S_XS& form, const QString& part, double qty, const char* price) {
        // Adds the row straight into T_Table under the form's lines key and the operator's name.
        // OpenPJ then makes the grid and totals read it back.
        ScratchLines::add(db(), form.linesKey(), ctx().OperatorName, part, qty, C(price), {});
        form.OpenPJ();
    }
    int linesOf(const QString& linesKey) {
        // Counts the scratch rows still held for one form. Tests use it to show whether closing or
        // saving dropped them.
        return count("select count(*) from T_Table where id=:v0", {linesKey});
    }

    // "保存单据提示" answered with a choice.
    static ModalScript::Step choose(bool draft) {
        // RadioButton1 keeps the document as a draft and RadioButton2 posts it; Button1 confirms
        // the choice.
        return [draft](QDialog& d) {
            auto& hint = dynamic_cast<TF_Hint&>(d);
            (draft ? hint.RadioButton1 : hint.RadioButton2)->setChecked(true);
            hint.Button1->click();
        };
    }

    // Keeps only the log entries of one message kind, such as "information" or "question", in the
    // order they were shown.
    std::vector<ScriptedMessages::Entry> entries(const char* kind) {
        std::vector<ScriptedMessages::Entry> out;
        for (const auto& e : messages.log)
            if (e.kind == QLatin1String(kind)) out.push_back(e);
        return out;
    }

    // Declared before printer, so printer is destroyed first and unregisters itself while messages
    // still exists.
    ScriptedMessages messages;
    PrinterStub printer;
};

// An operator refused one position of U_Sale.
void refuseSaleRight(OperatorContext& ctx, int position) {
    // Sets every group to 30 granted positions, then clears one position of the Sale group. The
    // position is 1-based: position 23 clears index 22.
    ctx.OperatorName = QStringLiteral("clerk");
    for (QString& s : ctx.OperatorRights)
        s = QString(30, '1');
    ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Sale)][position - 1] = '0';
}

TEST_F(SalesFormTest, ASalePostedThroughTheFormTakesStockRaisesTheBalanceAndPrints) {
    holdStock("00001", "总库", 10, "12");
    holdStock("00003", "总库", 5, "3");
    auto form = open(Sales::Kind::Sale);
    fillHeader(*form);
    const QString number = form->number();
    // 2 × 50.1234 = 100.2468, and 1.5 × 10 = 15, so the total is 115.2468, which the amount box
    // shows as 115.25.
    addLine(*form, "00001", 2, "50.1234");
    addLine(*form, "00003", 1.5, "10");
    EXPECT_EQ(form->AdvEdit8->value(), C("115.25"));
    EXPECT_FALSE(form->AdvComboBox1->isEnabled()); // the warehouse is fixed once lines exist
    form->AdvEdit9->setValue(C("100"));
    // The debt is the total minus the amount paid: 115.25 − 100 = 15.25.
    EXPECT_EQ(form->AdvEdit11->value(), C("15.25"));
    form->CheckBox1->setChecked(true);
    form->DateTimePicker1->setDate(QDate(2031, 1, 31));

    // Script the save prompt before Save, because Save opens it as a modal dialog. The step checks
    // the prompt's figures and then chooses to post.
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        // The prompt shows the form's amounts under the sale's captions.
        EXPECT_EQ(hint.Label3->text(), QStringLiteral("本单应收金额："));
        EXPECT_EQ(hint.AdvEdit1->value(), C("115.25"));
        EXPECT_EQ(hint.AdvEdit4->value(), C("15.25"));
        hint.RadioButton2->setChecked(true);
        hint.Button1->click();
    });
    form->Save();

    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(rows("select YS_je,SS_je,dj_zt,C_id,W_Name,Personnel_Name,Settlement,HK_Date_Time from PJ_CK "
                   "where id=:v0",
                   {number}),
              (QList<QStringList>{{"115.25", "100", "1", "00002", "总库", "张三", "现金", "2031-01-31"}}));
    // Stock falls by each line's quantity: 10 − 2 = 8 for 00001, and 5 − 1.5 = 3.5 for 00003.
    EXPECT_EQ(stockQty("00001"), 8.0);
    EXPECT_EQ(stockQty("00003"), 3.5);
    EXPECT_EQ(customerBalance(), C("15.25"));
    EXPECT_EQ(rows("select Fk_je,zt,C_id from KhFk where Fk_ID=:v0", {number}),
              (QList<QStringList>{{"100", "1", "00002"}}));
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    // Printed after the commit, then the next document.
    ASSERT_EQ(printer.prints.size(), 1u);
    EXPECT_EQ(printer.prints[0].variable("单号"), number);
    // After a successful post the form resets to a new number and clears its lines, scratch rows,
    // customer, due-date box and warehouse lock. The customer just used is remembered in the
    // F_S_XS settings.
    EXPECT_NE(form->number(), number);
    EXPECT_EQ(form->lineCount(), 0);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(form->AdvEdit1->text(), QStringLiteral("零售客户"));
    EXPECT_TRUE(form->AdvComboBox1->isEnabled());
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_EQ(SysSetup::readString("F_S_XS", "KH"), QStringLiteral("00002"));
}

TEST_F(SalesFormTest, EachFormIsConfiguredForItsDocument) {
    struct Case {
        Sales::Kind kind;
        const char* formName;
        const char* caption;
        const char* prefix;
        const char* due;
        const char* paid;
        bool dueDate;        // "还款日期"
        bool columnChooser;  // "设置显示列"
        bool setupButton;    // "单据设置" beside "打印单据"
        bool warehouseFixed; // the warehouse list is disabled with lines
        const char* closing;
    };
    // One row per document kind. The number prefix, captions, optional widgets and closing
    // question differ between them; the warehouse lock is the same for both.
    const Case cases[] = {
        {Sales::Kind::Sale, "F_S_XS", "配件销售", "CK", "本单应收金额：", "本单实收金额：", true, true, false,
         true, "有配件正在销售是否确认要退出?"},
        {Sales::Kind::Return, "F_S_XSTH", "销售退货", "XT", "本单应付金额：", "本单实付金额：", false, false,
         true, true, "有配件正在退货是否确认要退出?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        messages.log.clear();
        auto form = open(c.kind);
        form->show();
        EXPECT_EQ(form->objectName(), QString::fromUtf8(c.formName));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        // Numbers are built as the prefix, today's date, "01-" and then a sequence part.
        EXPECT_TRUE(form->number().startsWith(QString::fromUtf8(c.prefix) +
                                              QDate::currentDate().toString("yyyyMMdd") + "01-"));
        QStringList captions;
        for (const QLabel* l : form->findChildren<QLabel*>())
            if (l->isVisibleTo(form.get())) captions << l->text();
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c.due)));
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c.paid)));
        EXPECT_EQ(form->CheckBox1->isVisibleTo(form.get()), c.dueDate);
        EXPECT_EQ(form->PopupMenu1->findChild<QAction*>("N1")->isVisible(), c.columnChooser);
        EXPECT_EQ(form->findChild<QToolButton*>("SetupButton") != nullptr, c.setupButton);
        // The customer of the fixture with his details and balance.
        exec("update CustomerBasic set C_Money=-120.5 where C_ID='00002'");
        form->SelectKH("00002");
        EXPECT_EQ(form->AdvEdit2->text(), QStringLiteral("王经理"));
        EXPECT_EQ(form->Label8->text(), QStringLiteral("客户预付："));
        EXPECT_EQ(form->AdvEdit4->text(), QStringLiteral("120.50"));
        // His salesman 李四 is no handler: none is selected.
        EXPECT_EQ(form->AdvComboBox2->currentText(), QString());
        exec("update CustomerBasic set C_Money=0 where C_ID='00002'");

        form->AdvComboBox1->setCurrentIndex(0);
        addLine(*form, "00002", 1, "5");
        EXPECT_EQ(form->AdvComboBox1->isEnabled(), !c.warehouseFixed);
        // Lines without a warehouse (a draft of one the operator does not hold) may still get one.
        form->AdvComboBox1->setCurrentIndex(-1);
        EXPECT_TRUE(form->AdvComboBox1->isEnabled());
        const QString lines = form->linesKey();
        // Closing with lines asks; No keeps the form and its lines.
        form->close();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.closing));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(linesOf(lines), 1);
        // Yes closes it and drops them.
        messages.answer(true);
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(linesOf(lines), 0);
    }
}

TEST_F(SalesFormTest, AReturnPostedThroughTheFormStoresNegativeAmountsAndTakesStockBack) {
    auto form = open(Sales::Kind::Return);
    fillHeader(*form);
    const QString number = form->number();
    // 2 × 30 = 60 is put into the paid box by default, so the return is refunded in full.
    addLine(*form, "00002", 2, "30");
    EXPECT_FALSE(form->AdvComboBox1->isEnabled()) << "greyed while the return has lines, as the sale's";
    EXPECT_EQ(form->AdvEdit9->value(), C("60")); // refunded in full unless typed otherwise

    ModalScript script;
    script.then(choose(false));
    form->Save();

    EXPECT_TRUE(messages.log.empty());
    // A return is stored with negative amounts (−60), and the StockChange row records −2 with Zt
    // 5. The stock of 00002 comes back to 2 at cost 30.
    EXPECT_EQ(rows("select YS_je,SS_je,SS,dj_zt from PJ_CK where id=:v0", {number}),
              (QList<QStringList>{{"-60", "-60", "-60", "2"}}));
    EXPECT_EQ(rows("select Fk_je,zt from KhFk where Fk_ID=:v0", {number}),
              (QList<QStringList>{{"-60", "2"}}));
    EXPECT_EQ(rows("select Sl,Zt from StockChange where id=:v0", {number}),
              (QList<QStringList>{{"-2", "5"}}));
    EXPECT_EQ(stockQty("00002"), 2.0);
    EXPECT_EQ(stockCost("00002"), C("30"));
    EXPECT_EQ(customerBalance(), C("0"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    ASSERT_EQ(printer.prints.size(), 1u);
    EXPECT_EQ(printer.prints[0].variable("收货仓库"), QStringLiteral("总库"));
    EXPECT_TRUE(form->number().startsWith("XT"));
    EXPECT_NE(form->number(), number);
}

TEST_F(SalesFormTest, QuestionsAnsweredNoBeforeThePostingWriteNothing) {
    struct Case {
        const char* name;
        bool allowNegative;
        bool shortWarn;
        bool minPriceWarn;
        double held;
        const char* price;
        const char* kind; // what the operator is shown
        QString text;
    };
    // The first two cases sell 2 against a stock of 1: one refuses outright, the other asks
    // because negative stock is allowed and shortages warn. The third case holds enough stock and
    // uses price 15 to reach the minimum price question.
    const Case cases[] = {
        {"shortage refused", false, false, false, 1, "50", "information", Sales::ShortageRefusalText},
        {"shortage question", true, true, false, 1, "50", "question", Sales::ShortageQuestionText},
        {"minimum price question", false, false, true, 10, "15", "question", Sales::MinimumPriceQuestionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx().AllowNegativeStock = c.allowNegative;
        ctx().StockShortWarn = c.shortWarn;
        ctx().MinPriceWarn = c.minPriceWarn;
        // Clears stock, movements and scratch lines so each case starts only from its own holding.
        exec("delete from Stock");
        exec("delete from StockChange");
        exec("delete from T_Table");
        holdStock("00001", "总库", c.held, "12");
        messages.log.clear();
        auto form = open(Sales::Kind::Sale);
        fillHeader(*form);
        const QString number = form->number();
        addLine(*form, "00001", 2, c.price);

        ModalScript script;
        script.then(choose(false));
        // choose(false) is queued for the save prompt. The question itself is answered by
        // ScriptedMessages, which has no Yes set here.
        form->Save(); // a question is answered No

        const auto shown = entries(c.kind);
        ASSERT_EQ(messages.log.size(), 1u);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(c.text)) << shown[0].text.toStdString();
        EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
        EXPECT_EQ(count("select count(*) from KhFk"), 0);
        EXPECT_EQ(count("select count(*) from StockChange where Zt=4"), 0);
        EXPECT_EQ(stockQty("00001"), c.held);
        EXPECT_EQ(customerBalance(), C("0"));
        EXPECT_EQ(count("select count(*) from UseLog where Content like '%商品销售%'"), 0);
        // The document stays on the form as it was.
        EXPECT_EQ(form->number(), number);
        EXPECT_EQ(form->lineCount(), 1);
        EXPECT_EQ(linesOf(form->linesKey()), 1);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        // Destroys the form before the next case clears the tables under it.
        form.reset();
    }
}

TEST_F(SalesFormTest, AFailedPrintAfterTheCommitKeepsTheSalePostedAndSaysSo) {
    struct Case {
        const char* name;
        QString printerFailure;
        bool removeTemplate;
        QString reason;
    };
    const Case cases[] = {
        {"printer fails", QStringLiteral("打印失败：HP LaserJet"), false,
         QStringLiteral("单据已保存，打印失败：HP LaserJet")},
        {"template missing", {}, true, QStringLiteral("单据已保存，打印失败：报表模板不存在")},
    };
    holdStock("00001", "总库", 10, "12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        printer.failure = c.printerFailure;
        if (c.removeTemplate) QFile::remove(set.folder().file("report/xsd.rmf"));
        auto form = open(Sales::Kind::Sale);
        fillHeader(*form);
        const QString number = form->number();
        addLine(*form, "00001", 1, "40");

        ModalScript script;
        script.then(choose(false));
        form->Save();

        // Whatever the print outcome, the sale is already committed. The only message starts with
        // the "saved" reason.
        EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0", {number}), 1);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
        EXPECT_TRUE(messages.log[0].text.startsWith(c.reason)) << messages.log[0].text.toStdString();
        // The form has gone on to the next document.
        EXPECT_NE(form->number(), number);
        EXPECT_EQ(form->lineCount(), 0);
    }
}

TEST_F(SalesFormTest, RightsOfTheOperatorShapeTheForm) {
    struct Case {
        Sales::Kind kind;
        int refused;
    };
    // The position that governs the line price and the posting right differs between sale and
    // return. The date right is 23 for both. The expected effects are derived from Sales::config,
    // not from these numbers.
    const Case cases[] = {
        {Sales::Kind::Sale, 2},  {Sales::Kind::Return, 4},  // the line price
        {Sales::Kind::Sale, 23}, {Sales::Kind::Return, 23}, // the date
        {Sales::Kind::Sale, 9},  {Sales::Kind::Return, 11}, // posting
    };
    holdStock("00001", "总库", 10, "12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        refuseSaleRight(ctx(), c.refused);
        auto form = open(c.kind);
        const bool price = c.refused == Sales::config(c.kind).priceRight;
        const bool date = c.refused == Sales::DateRight;
        EXPECT_EQ(form->DBGridEh1->isFieldEditable("dj"), !price);
        EXPECT_EQ(form->AdvEdit13->isEnabled(), !price);
        EXPECT_EQ(form->DateTimePicker2->isEnabled(), !date);

        fillHeader(*form);
        addLine(*form, "00001", 1, "40");
        const bool post = c.refused == Sales::config(c.kind).postRight;
        ModalScript script;
        script.then([post](QDialog& d) {
            auto& hint = dynamic_cast<TF_Hint&>(d);
            EXPECT_EQ(hint.RadioButton2->isEnabled(), !post);
            // When posting is refused, the post choice is disabled and the draft choice is
            // preselected.
            if (post) EXPECT_TRUE(hint.RadioButton1->isChecked());
            // Button2 is clicked instead of Button1, and the following count shows nothing was
            // written.
            hint.Button2->click();
        });
        form->Save();
        EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
        // Resets the stored F_Hint RadioButton1 setting so the next case's prompt does not start
        // from what this case left.
        SysSetup::writeBool("F_Hint", "RadioButton1", false);
        form.reset();
    }
}

TEST_F(SalesFormTest, ADraftSavedFromTheFormOpensAgainAndIsPostedFromThere) {
    holdStock("00001", "总库", 10, "12");
    auto form = open(Sales::Kind::Sale);
    fillHeader(*form);
    // The draft is kept in 分库, a different warehouse from the one it is later posted to.
    form->AdvComboBox1->setCurrentIndex(form->AdvComboBox1->findText("分库"));
    form->AdvEdit7->setText("FP-001");
    addLine(*form, "00001", 2, "40");
    addLine(*form, "00002", 1, "8");
    {
        ModalScript script;
        script.then(choose(true));
        form->Save();
    }
    EXPECT_TRUE(messages.log.empty());
    const QString draft = Sql::scalar(db(), "select id from TempSheet where Zt=4 limit 1").toString();
    // TempSheet holds one row per line, so the draft's two lines give two matching rows.
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0 and Provide_id='00002' and W_Name='分库'",
                    {draft}),
              2);
    EXPECT_EQ(form->lineCount(), 0);
    EXPECT_EQ(form->AdvEdit7->text(), QString());

    // "打开(F4)": the draft comes back with its header.
    {
        ModalScript script;
        // Open shows the chooser first and then the lines dialog. Steps run in order, so the draft
        // is picked and then every line is accepted unchanged.
        script
            .then([&](QDialog& d) {
                auto& chooser = dynamic_cast<TF_OpenTempSheet&>(d);
                chooser.list(Reopen::Tab::Drafts)->locate("id", draft);
                chooser.chooseCurrent();
            })
            .then([](QDialog& d) { d.accept(); }); // the lines dialog: every line as it is
        form->Open();
    }
    EXPECT_EQ(form->lineCount(), 2);
    EXPECT_EQ(form->draftId(), draft);
    EXPECT_EQ(form->customerId(), QStringLiteral("00002"));
    EXPECT_EQ(form->AdvComboBox1->currentText(), QStringLiteral("分库"));
    EXPECT_EQ(form->AdvEdit7->text(), QStringLiteral("FP-001"));

    // Posted into 总库 instead, the draft is used up.
    form->AdvComboBox1->setCurrentIndex(form->AdvComboBox1->findText("总库"));
    holdStock("00002", "总库", 5, "3");
    {
        ModalScript script;
        script.then(choose(false));
        form->Save();
    }
    EXPECT_TRUE(messages.log.empty());
    // Posting from a reopened draft marks both of its rows with SaveZT 1 and clears the draft id
    // on the form.
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0 and SaveZT=1", {draft}), 2);
    EXPECT_EQ(stockQty("00001"), 8.0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    EXPECT_EQ(form->draftId(), QString());
}

TEST_F(SalesFormTest, AReturnStartedFromAPostedSaleTakesItsCustomerAndLines) {
    holdStock("00001", "总库", 10, "12");
    Sales::SalesHeader h = header();
    line(h, "00001", 5, "40");
    Sales::SalesDocument sale = document(Sales::Kind::Sale, h);
    // The sale is posted through the Sales API directly, so it exists before the return form
    // opens.
    ASSERT_EQ(post(sale).status, Sales::PostResult::Status::Posted);

    auto form = open(Sales::Kind::Return);
    ModalScript script;
    script
        .then([&](QDialog& d) {
            auto& chooser = dynamic_cast<TF_OpenTempSheet&>(d);
            // Index 1 is the tab of posted sales; index 0 holds the drafts.
            chooser.PageControl1->setCurrentIndex(1); // "销售单"
            chooser.list(Reopen::Tab::Sales)->locate("id", h.number);
            chooser.chooseCurrent();
        })
        .then([&](QDialog& d) {
            // Two of the five pieces come back.
            const qint64 id =
                Sql::scalar(db(), "select Auto_ID from T_OpenTempSP where id=:v0", {h.number}).toLongLong();
            // The line is read from T_OpenTempSP by the sale's number and set to take 2 of the 5
            // sold, so the return gets a single line of 2 at the sale's price 40.
            Reopen::setTakeQuantity(db(), id, 2);
            d.accept();
        });
    form->Open();

    EXPECT_TRUE(messages.log.empty());
    // The return takes today's date and a new XT number, not the sale's date or number, and is not
    // treated as a draft.
    EXPECT_EQ(form->date(), QDate::currentDate());
    EXPECT_TRUE(form->number().startsWith("XT" + QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(form->customerId(), QStringLiteral("00002"));
    ASSERT_EQ(form->lineCount(), 1);
    EXPECT_EQ(form->DBGridEh1->value(0, "sl").toDouble(), 2.0);
    EXPECT_EQ(Currency::fromVariant(form->DBGridEh1->value(0, "dj")), C("40"));
    EXPECT_EQ(form->draftId(), QString());
}

// Another copy of the program deletes the warehouse of a sale with lines at
// the moment it is saved: the posting is refused, and once the deletion is
// heard the box, empty, can be chosen again while the lines stay.
TEST_F(SalesFormTest, ASaleWhoseWarehouseTheOtherCopyDeletedCanChooseAgain) {
    // Registered before the form is opened.
    QObject mainWindow; // reads the operator's warehouses again first
    ChangeHub::follow(&mainWindow, Change::Operators, [this] { dm().LoadUserWarehouses(); });
    auto form = open(Sales::Kind::Sale);
    fillHeader(*form);
    form->AdvComboBox1->setCurrentIndex(form->AdvComboBox1->findText(QStringLiteral("分库")));
    addLine(*form, "00001", 1, "50");
    ASSERT_FALSE(form->AdvComboBox1->isEnabled()) << "the lines lock the warehouse";

    std::unique_ptr<TDM> other = set.anotherCopy();
    // The first check sets the starting point, so the later check reports only the deletion made
    // by the other copy.
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        // Blocks this process's hub while the other copy deletes, so the form can learn of the
        // change only through watch.
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        ASSERT_EQ(Warehouses::remove(*other, {QStringLiteral("080001"), QStringLiteral("分库")}),
                  std::nullopt);
    }
    ModalScript script;
    script.then(choose(false));
    // The form still holds 分库 and its lines, so posting is refused with a message that names the
    // warehouse.
    form->Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(messages.log[0].text.contains(QStringLiteral("分库"))) << messages.log[0].text.toStdString();
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);

    ASSERT_TRUE(watch.check());
    // Lets the queued change reach the main window's reload and the form. The form then drops the
    // deleted warehouse and unlocks the box despite its line.
    QApplication::processEvents();
    EXPECT_EQ(form->AdvComboBox1->currentIndex(), -1);
    ASSERT_TRUE(form->AdvComboBox1->isEnabled());
    form->AdvComboBox1->setCurrentIndex(form->AdvComboBox1->findText(QStringLiteral("总库")));
    EXPECT_EQ(form->AdvComboBox1->currentText(), QStringLiteral("总库"));
    EXPECT_EQ(form->lineCount(), 1);
    EXPECT_FALSE(form->AdvComboBox1->isEnabled()) << "chosen again, the lines lock it again";
}

// One operator at two counters (two copies of the program on one set): both
// forms show the same number; each posts exactly its own line, and the second
// is told the number its sale was stored under.
TEST_F(SalesFormTest, TwoCountersOfOneOperatorPostTheirOwnLinesAndTheSecondIsToldItsNumber) {
    holdStock("00001", "总库", 10, "12");
    holdStock("00003", "总库", 10, "3");
    std::unique_ptr<TDM> other = set.anotherCopy();
    ScriptedMessages otherMessages;
    auto first = open(Sales::Kind::Sale);
    // Built on the other copy's TDM and message log, so its messages stay apart from the first
    // form's.
    TF_S_XS second(*other, otherMessages);
    fillHeader(*first);
    fillHeader(second);
    const QString number = first->number();
    // Both forms were opened before either saved, so both show the same next number.
    ASSERT_EQ(second.number(), number);
    addLine(*first, "00001", 1, "50");
    // Written into the other copy's T_Table under its own lines key, so each form reads only its
    // own line.
    ScratchLines::add(other->db(), second.linesKey(), "admin", "00003", 2, C("10"));
    second.OpenPJ();
    EXPECT_EQ(first->lineCount(), 1);
    EXPECT_EQ(second.lineCount(), 1);
    EXPECT_EQ(first->AdvEdit8->value(), C("50"));
    EXPECT_EQ(second.AdvEdit8->value(), C("20"));

    ModalScript script;
    // Two steps for two save prompts, used in the order the forms save.
    script.then(choose(false)).then(choose(false));
    first->Save();
    second.Save();

    // The second sale keeps the number's stem and takes sequence 0002 in its last four characters.
    const QString moved = number.chopped(4) + "0002";
    EXPECT_TRUE(messages.log.empty());
    ASSERT_EQ(otherMessages.log.size(), 1u);
    EXPECT_EQ(otherMessages.log[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(otherMessages.log[0].text, QStringLiteral("单据号已被占用，本单已保存为：") + moved);
    EXPECT_EQ(rows("select id,YS_je,SS_je from PJ_CK order by id"),
              (QList<QStringList>{{number, "50", "50"}, {moved, "20", "20"}}));
    EXPECT_EQ(rows("select id,P_ID,Sl from StockChange where Zt=4 order by id"),
              (QList<QStringList>{{number, "00001", "1"}, {moved, "00003", "2"}}));
    EXPECT_EQ(stockQty("00001"), 9);
    EXPECT_EQ(stockQty("00003"), 8);
    EXPECT_EQ(customerBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

} // namespace

namespace {

// The pane under the lists of "打开单据" shows the lines of whichever sale
// is current, not those of the first one listed.
TEST_F(SalesFormTest, TheOpenDialogsDetailFollowsTheCurrentSale) {
    holdStock("00001", "总库", 10, "12");
    holdStock("00002", "总库", 10, "3");
    std::vector<std::pair<QString, QString>> sales; // number, part
    // Posts two sales, one per part, and keeps each number with its part to check the detail pane
    // against.
    for (const char* part : {"00001", "00002"}) {
        Sales::SalesHeader h = header(Sales::Kind::Sale, QDate::currentDate());
        line(h, part, 2, "40");
        Sales::SalesDocument sale = document(Sales::Kind::Sale, h);
        ASSERT_EQ(post(sale).status, Sales::PostResult::Status::Posted);
        sales.emplace_back(h.number, part);
    }
    // Opened as the sales-return caller, the same way the return form opens it.
    TF_OpenTempSheet chooser(dm(), messages, Reopen::caller(smkSaleReturn), {});
    chooser.show();
    chooser.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(chooser.currentTab(), Reopen::Tab::Sales);
    EXPECT_EQ(chooser.DetailTitle->text(), "销售单据明细");
    SqlList* list = chooser.list(Reopen::Tab::Sales);
    ASSERT_EQ(list->rowCount(), 2);
    // Two rounds go back from the second sale to the first, so the pane must follow every move,
    // not only the first locate.
    for (int round = 0; round < 2; ++round)
        for (const auto& [number, part] : sales) {
            ASSERT_TRUE(list->locate("id", number));
            EXPECT_EQ(chooser.DetailNumber->text(), number);
            ASSERT_EQ(chooser.DetailList->rowCount(), 1);
            EXPECT_EQ(chooser.DetailList->currentValue("p_id").toString(), part);
        }
    // Back on the drafts tab the pane shows the drafts' side.
    chooser.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(chooser.DetailTitle->text(), "临时保存单据明细");
    EXPECT_EQ(chooser.DetailList->rowCount(), 0);
}

} // namespace
// A sale's line takes a quantity above 0 where it is typed, in the grid and
// in the line panel; a sales return keeps its own rule (0 taken, a negative
// refused).
TEST_F(SalesFormTest, QuantitiesAreCheckedWhereTheyAreTyped) {
    struct Case {
        Sales::Kind kind;
        double qty;
        const char* message; // empty: taken
    };
    const Case cases[] = {
        {Sales::Kind::Sale, 0, "数量必须大于0！"},
        {Sales::Kind::Sale, -5, "数量必须大于0！"},
        {Sales::Kind::Sale, 0.5, ""},
        {Sales::Kind::Return, -5, "数量不能为负数，请重新输入！"},
        {Sales::Kind::Return, 0, ""},
    };
    for (const Case& c : cases) {
        // The quantity is typed as text. Its first character opens the cell editor on the grid and
        // the rest is typed into that editor.
        const QString typed = Quantity::toText(c.qty);
        SCOPED_TRACE(
            ((c.kind == Sales::Kind::Sale ? QStringLiteral("sale ") : QStringLiteral("return ")) + typed)
                .toStdString());
        auto form = open(c.kind);
        form->show();
        addLine(*form, QStringLiteral("00001"), 2, "10");
        const qint64 line = form->DBGridEh1->keyAt(0).toLongLong();
        auto storedQty = [&] {
            return scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble();
        };

        messages.log.clear();
        ASSERT_TRUE(form->DBGridEh1->setCurrentCell(line, "sl"));
        QTest::keyClicks(form->DBGridEh1, typed.left(1));
        QWidget* editor = form->DBGridEh1->indexWidget(form->DBGridEh1->currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        if (*c.message) {
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.message));
            // A refused quantity leaves the stored 2 unchanged.
            EXPECT_EQ(storedQty(), 2);
        } else {
            EXPECT_TRUE(messages.log.empty());
            EXPECT_EQ(storedQty(), c.qty);
            // An accepted quantity skips the panel check; only refused ones are tried there too.
            continue;
        }

        messages.log.clear();
        // The same refused quantity entered through the line panel must draw the same message and
        // leave the row at 2.
        form->EditLine();
        ASSERT_TRUE(form->Panel3->isVisible());
        form->AdvEdit14->setValue(c.qty);
        form->PanelOk();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(storedQty(), 2);
        form->PanelCancel();
    }
}

// Another counter posts a sale under the number an open sale form shows:
// coming back to the form (its tab shown again, its window activated) shows
// the next free number, and the preview of the unsaved sale marks its number
// as not final.
TEST_F(SalesFormTest, ComingBackToTheFormShowsTheNextFreeNumber) {
    enum class Back { TabShown, WindowActivated };
    holdStock("00001", "总库", 10, "12");
    // The same check runs for both ways of coming back: a hidden tab shown again, or the window
    // activated again.
    for (const Back back : {Back::TabShown, Back::WindowActivated}) {
        SCOPED_TRACE(back == Back::TabShown ? "tab shown" : "window activated");
        auto waiting = open(Sales::Kind::Sale);
        fillHeader(*waiting);
        addLine(*waiting, "00001", 1, "40");
        const QString shown = waiting->number();
        auto other = open(Sales::Kind::Sale);
        ASSERT_EQ(other->number(), shown);
        waiting->show();
        if (back == Back::TabShown) {
            // Hidden here and shown later, as a tab brought back to the front.
            waiting->hide(); // another tab in front
        } else {
            other->show();
            QApplication::setActiveWindow(other.get());
        }

        fillHeader(*other);
        addLine(*other, "00001", 1, "40");
        other->CheckBox2->setChecked(false);
        ModalScript script;
        script.then(choose(false));
        other->Save();
        ASSERT_EQ(count("select count(*) from PJ_CK where id=:v0", {shown}), 1);
        // The waiting form checks its number only on coming back, so it still shows the taken
        // number.
        EXPECT_EQ(waiting->number(), shown) << "nothing told the form yet";

        if (back == Back::TabShown)
            waiting->show();
        else
            QApplication::setActiveWindow(waiting.get());
        // Coming back replaces the taken number with a free one, also shown in AdvEdit6 and not
        // present in PJ_CK.
        EXPECT_NE(waiting->number(), shown);
        EXPECT_EQ(waiting->AdvEdit6->text(), waiting->number());
        EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0", {waiting->number()}), 0);

        printer.previews.clear();
        waiting->PrintPreview();
        ASSERT_EQ(printer.previews.size(), 1u);
        // The preview of an unsaved sale adds the not-saved mark to its number variable, while the
        // report's file name stays the bare number.
        EXPECT_EQ(printer.previews[0].variable("单号"), waiting->number() + "（未保存）");
        EXPECT_EQ(printer.previews[0].fileName(), waiting->number()) << "a saved copy is named by the number";
    }
}

// While a box the debt is worked out from cannot be read, the debt shows
// nothing, never a figure left from an earlier keystroke.
TEST_F(SalesFormTest, TheDebtIsBlankWhileAnAmountCannotBeRead) {
    holdStock("00001", "总库", 10, "12");
    for (Sales::Kind kind : {Sales::Kind::Sale, Sales::Kind::Return}) {
        auto form = open(kind);
        fillHeader(*form);
        addLine(*form, "00001", 2, "50");
        for (NumberEdit* box : std::initializer_list<NumberEdit*>{form->AdvEdit9, form->AdvEdit10}) {
            // Each text should fail to read and blank the debt. Before each one, 7 is typed to
            // show the debt is non-empty, so a blank cannot be left over from an earlier value.
            for (const char* typed : {"1,000", "1e5", "７００", "abc", "-5x"}) {
                SCOPED_TRACE(typed);
                box->setText(QStringLiteral("7"));
                EXPECT_FALSE(form->AdvEdit11->text().isEmpty());
                box->setText(QString::fromUtf8(typed));
                EXPECT_TRUE(box->hasProblem());
                EXPECT_EQ(form->AdvEdit11->text(), QString());
            }
            // Sets a readable value again so the next box is tested with this one valid.
            box->setText(QStringLiteral("0"));
        }
        form->AdvEdit9->setText(QStringLiteral("30"));
        EXPECT_EQ(form->AdvEdit11->value(), form->AdvEdit8->value() - C("30"));
    }
}
