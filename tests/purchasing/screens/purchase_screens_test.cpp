/*
 * Drives the purchase and purchase-return entry forms and their modal dialogs the way an operator
 * would, and checks both what the screens show and what lands in the ledger tables. Each test
 * builds a form through the fixture, puts lines into T_Table under the form's key, and fills the
 * header combos. Modal prompts are answered by ModalScript steps, which run in the order the
 * dialogs open. Message boxes are logged and answered by ScriptedMessages. Outcomes are read back
 * through the form's accessors, the dialog widgets and SQL counts against PJ_RK, Stock, TempSheet
 * and T_Table.
 */
#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "TF_P_Purchase.h"
#include "TF_SelectGhs.h"
#include "datagrid.h"
#include "formkit.h"
#include "inifile.h"
#include "linegrid.h"
#include "modals.h"
#include "numberedit.h"
#include "purchasefixture.h"
#include "rightstable.h"
#include "sqllist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

using namespace Purchase;

namespace {

// Shows a window and makes it the active one, so that focus moves.
void activate(QWidget* w) {
    // Without an active window, setFocus and key clicks do not move focus, so the focusedName
    // checks would see nothing; processEvents lets the activation settle first.
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// If the text is not listed, findText gives -1 and the box is left with no current item; the draft
// test relies on this to clear the handler by passing an empty string.
void choose(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text));
}

// Returns an empty string when nothing has focus; otherwise it returns the nearest named ancestor,
// so a test can compare against the form's control name.
QString focusedName() {
    QWidget* f = QApplication::focusWidget();
    // The line edit of a number box or a grid's viewport stand for their control.
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// Types into the current cell of a line grid as an operator does: the first
// key opens the editor, the rest go to it, Enter ends the edit.
void typeInto(LineGrid* grid, const QString& text) {
    // The grid opens its editor only on the first key, so the rest of the text has to be sent to
    // the editor widget found at the current index; a null editor means the cell refused to edit
    // and the test stops there.
    QTest::keyClicks(grid, text.left(1));
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// The save-mode prompt answered with a choice.
ModalScript::Step answerSave(TDocumentSaveMode mode) {
    // RadioButton1 is the draft choice and RadioButton2 the posting choice; Button1 confirms,
    // while the tests that cancel use Button2.
    return [mode](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        (mode == TDocumentSaveMode::dsmDraft ? hint.RadioButton1 : hint.RadioButton2)->setChecked(true);
        hint.Button1->click();
    };
}

} // namespace

// The purchase entry forms over the fixture's masters, the operator's
// warehouses loaded as at a login.
class PurchaseScreens : public PurchaseTest {
protected:
    // The operator's warehouses have to be loaded before any form is built, because the warehouse
    // combo of every form is filled from them.
    PurchaseScreens() { dm().LoadUserWarehouses(); }

    // A return form is built as TF_P_TH but handed back through the purchase type, so every test
    // drives both kinds through the same members.
    std::unique_ptr<TF_P_Purchase> form(Kind kind = Kind::Purchase) {
        std::unique_ptr<TF_P_Purchase> f = kind == Kind::Purchase
                                               ? std::make_unique<TF_P_Purchase>(dm(), messages)
                                               : std::make_unique<TF_P_TH>(dm(), messages);
        // With the box unchecked, a successful save does not try to print the sheet.
        f->CheckBox2->setChecked(false); // no printer here
        return f;
    }
    // Lines as the part picker leaves them: T_Table rows under the form's key.
    void addLine(TF_P_Purchase& f, const char* part, double qty, const char* price) {
        // Writes the line directly, as the part picker would, and then OpenPJ reloads the grid and
        // totals from T_Table; without that reload, lineCount and due would not see the new line.
        ScratchLines::add(db(), f.linesKey(), ctx().OperatorName, QString::fromUtf8(part), qty, C(price));
        f.OpenPJ();
    }
    // Fills warehouse, handler and settlement method by their display text; each test that saves
    // needs all three, since the header checks refuse an empty one.
    void completeHeader(TF_P_Purchase& f) {
        choose(f.AdvComboBox1, QStringLiteral("总库"));
        choose(f.AdvComboBox2, QStringLiteral("张三"));
        choose(f.AdvComboBox3, QStringLiteral("现金"));
    }
    // Counts the scratch rows still held under a form's lines key, so a test can see whether
    // closing or posting released them.
    int scratchLines(const QString& linesKey) {
        return count("select count(*) from T_Table where id=:v0", {linesKey});
    }
    // Both accessors return an empty string on an empty log, so a failure message can print them
    // even when no message was shown.
    QString lastText() const { return messages.log.empty() ? QString() : messages.log.back().text; }
    QString lastCaption() const { return messages.log.empty() ? QString() : messages.log.back().caption; }

    // Shared by every form the fixture builds: answers queued here are consumed by message boxes,
    // and each shown box is appended to log.
    ScriptedMessages messages;
};

// ---------------------------------------------------------- save-mode prompt

TEST_F(PurchaseScreens, SaveModePromptProposesTheLastChoiceAndWithoutTheRightOnlyTheDraft) {
    // The prompt settings are passed to the dialog directly, and askSaveMode runs them as a modal
    // step; the chosen mode is stored in SysSetup under F_Hint/RadioButton1.
    SaveModePrompt prompt;
    {
        TF_Hint fresh(prompt);
        EXPECT_TRUE(fresh.RadioButton2->isChecked()) << "a fresh installation proposes posting";
        EXPECT_EQ(fresh.Label3->text(), "本单应付金额：");
    }
    {
        ModalScript script;
        script.then(answerSave(TDocumentSaveMode::dsmDraft));
        // Choosing the draft both returns dsmDraft and stores true, so the next dialog proposes
        // the draft.
        EXPECT_EQ(askSaveMode(nullptr, prompt), TDocumentSaveMode::dsmDraft);
    }
    EXPECT_TRUE(SysSetup::readBool("F_Hint", "RadioButton1", false));
    {
        TF_Hint next(prompt);
        EXPECT_TRUE(next.RadioButton1->isChecked()) << "the draft is proposed from then on";
    }
    {
        ModalScript script;
        script.then(answerSave(TDocumentSaveMode::dsmPost));
        EXPECT_EQ(askSaveMode(nullptr, prompt), TDocumentSaveMode::dsmPost);
    }
    // Choosing to post stores false again, so the remembered value follows whatever was chosen
    // last.
    EXPECT_FALSE(SysSetup::readBool("F_Hint", "RadioButton1", true));

    // Without the post right "直接保存" is disabled, "临时保存" chosen and
    // remembered, even when the prompt is cancelled.
    prompt.postAllowed = false;
    prompt.dueCaption = QStringLiteral("本单应收金额：");
    prompt.due = C("100.1234");
    // Here the posting option is disabled and the draft already ticked; the caption and due amount
    // come from the prompt fields set just above.
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        EXPECT_FALSE(hint.RadioButton2->isEnabled());
        EXPECT_TRUE(hint.RadioButton1->isChecked());
        EXPECT_EQ(hint.Label3->text(), "本单应收金额：");
        EXPECT_EQ(hint.AdvEdit1->value(), C("100.1234"));
        hint.Button2->click();
    });
    // Cancelling gives no mode, yet the forced draft choice has still been stored.
    EXPECT_EQ(askSaveMode(nullptr, prompt), std::nullopt);
    EXPECT_TRUE(SysSetup::readBool("F_Hint", "RadioButton1", false));
}

// ------------------------------------------------------------ header checks

TEST_F(PurchaseScreens, HeaderChecksRefuseInOrderAndFocusTheirControl) {
    // Each case spoils one part of an otherwise complete sheet and names the single message and
    // the control that must get focus.
    struct Case {
        const char* name;
        std::function<void(TF_P_Purchase&)> spoil;
        const char* text;
        const char* focus;
    };
    // The first case clears the scratch lines and reopens the grid with a comma expression; in the
    // last case the sheet's lines come to 2 × 12.5 = 25.00, so 25.0001 paid leaves a debt below
    // zero.
    const std::vector<Case> cases{
        {"no lines", [](TF_P_Purchase& f) { ScratchLines::clear(f.dm().db(), f.linesKey()), f.OpenPJ(); },
         "请选择配件信息！", "DBGridEh1"},
        {"no supplier", [](TF_P_Purchase& f) { f.SelectGhs("99999"); }, "请选择供货商！", "AdvEdit1"},
        {"no warehouse", [](TF_P_Purchase& f) { f.AdvComboBox1->setCurrentIndex(-1); }, "请选择出货仓库！",
         "AdvComboBox1"},
        {"no handler", [](TF_P_Purchase& f) { f.AdvComboBox2->setCurrentIndex(-1); }, "请选择经办人！",
         "AdvComboBox2"},
        {"no settlement", [](TF_P_Purchase& f) { f.AdvComboBox3->setCurrentIndex(-1); }, "请选择付款方式！",
         "AdvComboBox3"},
        {"paid above due", [](TF_P_Purchase& f) { f.AdvEdit9->setValue(C("25.0001")); },
         "欠款金额不能为负数，请调整后再保存！", "AdvEdit9"},
    };
    // Each case builds a fresh form with the same two steps, so one refusal cannot carry over into
    // the next case; log and answers are emptied first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        messages.answers.clear();
        auto f = form();
        activate(f.get());
        addLine(*f, "00001", 2, "12.5");
        completeHeader(*f);
        c.spoil(*f);
        f->Save(); // no prompt may open: the script has no step
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(lastCaption(), "系统信息");
        EXPECT_EQ(lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(focusedName(), QString::fromUtf8(c.focus));
        EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
        // The form still holds lines, so closing asks whether to quit; answering yes lets it close
        // and drop its scratch lines.
        messages.answer(true); // lets the lines go
        f->close();
    }
}

// ----------------------------------------------------------------- posting

TEST_F(PurchaseScreens, PurchasePostedThroughTheFormMovesStockAndBalanceAndStartsTheNextSheet) {
    auto f = form();
    EXPECT_EQ(f->windowTitle(), "配件入库单");
    EXPECT_EQ(f->AdvEdit1->text(), "华通汽配") << "the default supplier";
    EXPECT_TRUE(f->number().endsWith("01-0001"));
    const QString first = f->number();
    const QString firstLines = f->linesKey();
    addLine(*f, "00001", 2, "12.5");
    addLine(*f, "00002", 3, "4.3333");
    completeHeader(*f);
    // 应付 adds the lines' amounts, each in whole cents (12.9999 is 13.00); 实付 follows 应付.
    EXPECT_EQ(f->due(), C("38"));
    // Paid follows due until it is typed: 30 paid plus 2 in AdvEdit10 leaves 38 − 30 − 2 = 6 owed.
    EXPECT_EQ(f->paid(), C("38"));
    EXPECT_EQ(f->AdvEdit8->text(), "38.00");
    f->AdvEdit9->setValue(C("30"));
    f->AdvEdit10->setValue(C("2"));
    EXPECT_EQ(f->debt(), C("6"));

    // The prompt repeats the four header amounts before posting is chosen, so a mismatch here
    // shows that the dialog was fed other values.
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        EXPECT_EQ(hint.AdvEdit1->value(), C("38"));
        EXPECT_EQ(hint.AdvEdit2->value(), C("30"));
        EXPECT_EQ(hint.AdvEdit3->value(), C("2"));
        EXPECT_EQ(hint.AdvEdit4->value(), C("6"));
        hint.RadioButton2->setChecked(true);
        hint.Button1->click();
    });
    f->Save();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();

    // The posted header keeps the due amount in YF_je, and the stock and cost rows take the line
    // quantities and prices unchanged.
    EXPECT_EQ(scalar("select YF_je from PJ_RK where id=:v0", {first}).toString(), "38");
    EXPECT_EQ(stockQty("00001"), 2);
    EXPECT_EQ(stockCost("00002"), C("4.3333"));
    // The supplier now owes the 6 left unpaid, so the balance matches the form's debt.
    EXPECT_EQ(supplierBalance(), C("6"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
    // The next sheet: a fresh number, no lines, the default supplier, 优惠 0;
    // warehouse, handler and settlement method stay.
    EXPECT_TRUE(f->number().endsWith("01-0002"));
    EXPECT_EQ(f->lineCount(), 0);
    // Posting released the first sheet's scratch lines, and the next sheet starts with none.
    EXPECT_EQ(scratchLines(firstLines), 0);
    EXPECT_EQ(f->discount(), Currency());
    EXPECT_EQ(f->AdvComboBox1->currentText(), "总库");
    EXPECT_EQ(f->Label4->text(), "我方欠款：");
    // The supplier balance panel shows the new debt of 6 straight after the save.
    EXPECT_EQ(f->AdvEdit4->value(), C("6"));
}

TEST_F(PurchaseScreens, PostingFailureKeepsTheFormAsItWas) {
    auto f = form();
    addLine(*f, "00001", 2, "12.5");
    addLine(*f, "00003", 1, "8");
    completeHeader(*f);
    f->AdvEdit9->setValue(C("20"));
    const QString number = f->number();
    // The trigger aborts the stock change of the second line only, so the test can check that the
    // first line's writes are undone with it.
    exec("create trigger fail_line before insert on StockChange when new.P_ID='00003' "
         "begin select raise(abort,'磁盘已满'); end");

    ModalScript script;
    // Two steps, because Save is called twice: once with the trigger in place and once after it is
    // dropped.
    script.then(answerSave(TDocumentSaveMode::dsmPost)).then(answerSave(TDocumentSaveMode::dsmPost));
    f->Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(lastCaption(), "保存失败");
    EXPECT_TRUE(lastText().contains("磁盘已满")) << lastText().toStdString();
    // After the failure, number, lines, paid amount, supplier and handler stay as they were, so
    // the operator can save again without entering anything twice.
    EXPECT_EQ(f->number(), number);
    EXPECT_EQ(f->lineCount(), 2);
    EXPECT_EQ(f->paid(), C("20"));
    EXPECT_EQ(f->supplierId(), "00001");
    EXPECT_EQ(f->AdvComboBox2->currentText(), "张三");
    // Nothing from the failed attempt remains: no header, no stock row, no balance change.
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from Stock"), 0);
    EXPECT_EQ(supplierBalance(), Currency());

    // Once the fault is gone the same sheet saves.
    exec("drop trigger fail_line");
    f->Save();
    EXPECT_EQ(scalar("select SF_je from PJ_RK where id=:v0", {number}).toString(), "20");
    EXPECT_EQ(supplierBalance(), C("13"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// ------------------------------------------------------- drafts, reopening

// The line dialog's footer sums what will be taken (the ticked lines'
// quantities and amounts, no sum of prices), and "全部选中" says whether
// every line is ticked.
TEST_F(PurchaseScreens, ReopenedLinesSumOnlyTheTickedLinesAndTheAllTickFollows) {
    auto f = form();
    addLine(*f, "00001", 10, "5");
    addLine(*f, "00002", 4, "8");
    completeHeader(*f);
    {
        ModalScript script;
        script.then(answerSave(TDocumentSaveMode::dsmDraft));
        f->Save();
    }
    ASSERT_TRUE(messages.log.empty()) << lastText().toStdString();
    // Opening goes through two dialogs in turn: the document list, where the current draft is
    // taken, and the line picker, where lines are ticked and edited.
    ModalScript script;
    script
        .then([&](QDialog& d) {
            auto& open = dynamic_cast<TF_OpenTempSheet&>(d);
            open.chooseCurrent();
            open.ExitButton->click();
        })
        .then([&](QDialog& d) {
            auto& lines = dynamic_cast<TF_OpenTempSP&>(d);
            LineGrid* g = lines.DBGridEh1;
            ASSERT_EQ(g->rowCount(), 2);
            // Row order in the picker is not fixed, so the test finds the row of part 00001 and
            // keys each line by its row key rather than by position.
            const int first = g->value(0, "P_ID").toString() == "00001" ? 0 : 1;
            const QVariant firstKey = g->keyAt(first);
            const QVariant secondKey = g->keyAt(1 - first);
            auto footer = [&](const char* field) { return g->footerText(g->columnOfField(field)); };
            struct Step {
                const char* what;
                std::function<void()> act;
                bool allTicked;
                QString quantity;
                QString amount;
            };
            // Lines of 10 × 5 = 50.00 and 4 × 8 = 32.00 give 14 and 82.00 with both ticked, 10 and
            // 50.00 with the first alone; the price column's footer stays empty in every state.
            const std::vector<Step> steps{
                {"as staged", [] {}, true, "14", "82.00"},
                {"second unticked", [&] { lines.toggleLine(secondKey); }, false, "10", "50.00"},
                {"second ticked again", [&] { lines.toggleLine(secondKey); }, true, "14", "82.00"},
                {"all unticked", [&] { lines.CheckBox1->click(); }, false, "0", "0.00"},
                {"first ticked", [&] { lines.toggleLine(firstKey); }, false, "10", "50.00"},
                {"all ticked", [&] { lines.CheckBox1->click(); }, true, "14", "82.00"},
            };
            for (const Step& step : steps) {
                step.act();
                EXPECT_EQ(lines.CheckBox1->isChecked(), step.allTicked) << step.what;
                EXPECT_EQ(footer("t_sl"), step.quantity) << step.what;
                EXPECT_EQ(footer("zje"), step.amount) << step.what;
                EXPECT_EQ(footer("DJ"), "") << step.what;
            }
            // Button2 leaves the picker without taking any lines, so the form is not changed by
            // this test.
            lines.Button2->click();
        });
    // Open is what raises the two scripted dialogs; each step runs as its dialog appears.
    f->Open();
}

TEST_F(PurchaseScreens, DraftSavedReopenedPartlyTakenAndPosted) {
    auto f = form();
    addLine(*f, "00001", 10, "5");
    addLine(*f, "00002", 4, "8");
    completeHeader(*f);
    f->AdvEdit7->setText("FP-001");
    f->AdvEdit12->setText("先存草稿");
    {
        ModalScript script;
        script.then(answerSave(TDocumentSaveMode::dsmDraft));
        f->Save();
    }
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    // A draft save writes each line to TempSheet, two rows here, and clears the form, including
    // the invoice text in AdvEdit7.
    EXPECT_EQ(count("select count(*) from TempSheet where Zt=2 and SaveZT=0"), 2);
    EXPECT_EQ(f->lineCount(), 0);
    EXPECT_TRUE(f->AdvEdit7->text().isEmpty());
    const QString draft = scalar("select id from TempSheet").toString();

    // Reopen: the draft, its first line with 6 of 10, the second unticked.
    choose(f->AdvComboBox2, QString()); // the draft brings its handler back
    {
        // The draft is reopened with the handler box cleared, so seeing the handler afterwards
        // shows that it came back from the draft.
        ModalScript script;
        script
            .then([&](QDialog& d) {
                auto& open = dynamic_cast<TF_OpenTempSheet&>(d);
                EXPECT_EQ(open.windowTitle(), "打开单据");
                EXPECT_EQ(open.PageControl1->count(), 1) << "a purchase reopens drafts only";
                EXPECT_EQ(open.list(Reopen::Tab::Drafts)->rowCount(), 1);
                EXPECT_EQ(open.AdvComboBox2->findText("张三"), 0) << "the form's handler list";
                open.chooseCurrent();
            })
            .then([&](QDialog& d) {
                auto& lines = dynamic_cast<TF_OpenTempSP&>(d);
                LineGrid* g = lines.DBGridEh1;
                ASSERT_EQ(g->rowCount(), 2);
                // The loop puts each row index into first or second according to its part code,
                // since the picker does not keep the order in which the lines were added.
                int first = -1;
                int second = -1;
                for (int r = 0; r < g->rowCount(); ++r)
                    (g->value(r, "P_ID").toString() == "00001" ? first : second) = r;
                lines.toggleLine(g->keyAt(second));
                // Unticking is checked through the row found again by key, since toggling may move
                // rows.
                EXPECT_FALSE(g->value(g->rowOfKey(g->keyAt(second)), "Select_zt").toBool());
                // With the quantity cell of the first line set to 6, only 6 of its 10 are taken
                // and the second line stays behind.
                ASSERT_TRUE(g->setCurrentCell(g->keyAt(first), "t_sl"));
                typeInto(g, "6");
                EXPECT_EQ(g->value(first, "t_sl").toDouble(), 6);
                lines.Button1->click();
            });
        f->Open();
    }
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    ASSERT_EQ(f->lineCount(), 1);
    EXPECT_EQ(f->DBGridEh1->value(0, "sl").toDouble(), 6);
    EXPECT_EQ(f->draftId(), draft);
    EXPECT_EQ(f->AdvComboBox2->currentText(), "张三");
    EXPECT_EQ(f->AdvEdit7->text(), "FP-001");
    EXPECT_EQ(f->AdvEdit12->text(), "先存草稿");
    // Only 6 × 5 = 30 came onto the form, and the draft's invoice text, memo and handler returned
    // with it.
    EXPECT_EQ(f->due(), C("30"));

    {
        ModalScript script;
        script.then(answerSave(TDocumentSaveMode::dsmPost));
        f->Save();
    }
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    EXPECT_EQ(stockQty("00001"), 6);
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00002'"), 0);
    // The draft keeps what was not posted and stays open.
    EXPECT_EQ(scalar("select sl from TempSheet where id=:v0 and P_ID='00001'", {draft}).toDouble(), 4);
    // The first line is left with 10 − 6 = 4 and the unticked line keeps its 4; no TempSheet row
    // is marked with a nonzero SaveZT.
    EXPECT_EQ(scalar("select sl from TempSheet where id=:v0 and P_ID='00002'", {draft}).toDouble(), 4);
    EXPECT_EQ(count("select count(*) from TempSheet where SaveZT<>0"), 0);
    EXPECT_TRUE(f->draftId().isEmpty());
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// ----------------------------------------------------------------- closing

TEST_F(PurchaseScreens, CloseQuestionKeepsTheFormOnNoAndDropsTheLinesOnYes) {
    auto f = form();
    activate(f.get());
    addLine(*f, "00001", 1, "3");
    const QString lines = f->linesKey();
    // Answering no keeps the form open and its scratch line in place; answering yes afterwards
    // closes it and the line goes.
    messages.answer(false);
    EXPECT_FALSE(f->close());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_EQ(lastText(), "有配件正在入库是否确认要退出?");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(scratchLines(lines), 1);

    messages.answer(true);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(scratchLines(lines), 0);
}

TEST_F(PurchaseScreens, ReturnFormAsksItsOwnCloseQuestion) {
    auto f = form(Kind::Return);
    addLine(*f, "00001", 1, "3");
    messages.answer(false);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(lastText(), "有配件正在退货是否确认要退出?");
    messages.answer(true);
    EXPECT_TRUE(f->close());
}

// ----------------------------------------------------------- entry rules

TEST_F(PurchaseScreens, NegativeAmountsAreRefusedWhereverTheyAreTyped) {
    auto f = form();
    activate(f.get());
    addLine(*f, "00001", 2, "12.5");
    completeHeader(*f);
    // The key of the single line, used both to place the grid cursor and to read the stored row
    // back.
    const qint64 line = f->DBGridEh1->keyAt(0).toLongLong();

    // The grid's price and quantity.
    ASSERT_TRUE(f->DBGridEh1->setCurrentCell(line, "dj"));
    // A negative price and a quantity at or below zero are each refused with their own message,
    // and the stored row keeps 12.5 and 2.
    typeInto(f->DBGridEh1, "-3");
    EXPECT_EQ(lastText(), "单价不能为负数，请重新输入！");
    ASSERT_TRUE(f->DBGridEh1->setCurrentCell(line, "sl"));
    typeInto(f->DBGridEh1, "-1");
    EXPECT_EQ(lastText(), "数量必须大于0！");
    EXPECT_EQ(scalar("select dj from T_Table where Auto_ID=:v0", {line}).toString(), "12.5");
    EXPECT_EQ(scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble(), 2);

    // The line panel.
    f->EditLine();
    // The panel is a second place to edit the same line, and it applies the same refusal to a
    // negative price.
    ASSERT_TRUE(f->Panel3->isVisible());
    f->AdvEdit13->setText("-1");
    f->PanelOk();
    EXPECT_FALSE(messages.log.empty());
    EXPECT_TRUE(lastText().contains("不能为负数")) << lastText().toStdString();
    EXPECT_EQ(scalar("select dj from T_Table where Auto_ID=:v0", {line}).toString(), "12.5");
    f->AdvEdit13->setText("12.3456");
    f->AdvEdit14->setText("3");
    // 12.3456 × 3 = 37.0368, shown as 37.04 since a line's amount is kept in whole cents.
    EXPECT_EQ(f->AdvEdit15->value(), C("37.04")) << "a line's amount is whole cents";
    f->PanelOk();
    EXPECT_FALSE(f->Panel3->isVisible());
    EXPECT_EQ(scalar("select dj from T_Table where Auto_ID=:v0", {line}).toString(), "12.3456");
    EXPECT_EQ(f->due(), C("37.04"));

    // The paid amount: the save stops before the prompt.
    messages.log.clear();
    // A negative paid amount stops Save before the save-mode prompt; the message is the edit's own
    // refusal text and focus goes back to it.
    f->AdvEdit9->setFocus();
    f->AdvEdit9->setText("-5");
    f->Save();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(lastText(), f->AdvEdit9->refusal());
    EXPECT_EQ(focusedName(), "AdvEdit9");
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
}

// A purchase line takes a quantity above 0 wherever it is typed, and text
// that is no number gets a message; the return keeps its own rule (0 is
// taken, a negative is refused).
TEST_F(PurchaseScreens, QuantitiesAreCheckedWhereTheyAreTyped) {
    struct Case {
        Kind kind;
        const char* typed;
        const char* message; // empty: taken
    };
    // Each row gives form kind, typed text and expected message; an empty message means the value
    // is taken and stored as typed.
    const Case cases[] = {
        {Kind::Purchase, "0", "数量必须大于0！"},
        {Kind::Purchase, "-5", "数量必须大于0！"},
        {Kind::Purchase, "abc", "数量不是有效的数字，请重新输入！"},
        {Kind::Purchase, "1,5", "数量不能含逗号，请重新输入！"},
        {Kind::Purchase, "0.5", ""},
        {Kind::Return, "-5", "数量不能为负数，请重新输入！"},
        {Kind::Return, "abc", "数量不是有效的数字，请重新输入！"},
        {Kind::Return, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == Kind::Purchase ? "purchase " : "return ") + c.typed);
        auto f = form(c.kind);
        activate(f.get());
        addLine(*f, "00001", 2, "12.5");
        const qint64 line = f->DBGridEh1->keyAt(0).toLongLong();
        messages.log.clear();
        ASSERT_TRUE(f->DBGridEh1->setCurrentCell(line, "sl"));
        typeInto(f->DBGridEh1, QString::fromLatin1(c.typed));
        QApplication::processEvents();
        const double stored = scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble();
        // A refused value leaves one message, captioned like the header checks, and the stored
        // quantity stays at 2.
        if (*c.message) {
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].caption, "系统信息");
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(stored, 2);
        } else {
            EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
            EXPECT_EQ(stored, QString::fromLatin1(c.typed).toDouble());
        }

        // The line panel, under the same rule.
        bool number = false;
        const double value = QString::fromLatin1(c.typed).toDouble(&number);
        if (!number || !*c.message) continue;
        messages.log.clear();
        f->EditLine();
        ASSERT_TRUE(f->Panel3->isVisible());
        f->AdvEdit14->setValue(value);
        f->PanelOk();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_TRUE(f->Panel3->isVisible());
        EXPECT_EQ(scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble(), 2);
        f->PanelCancel();
    }
}

// A price or quantity that takes a line beyond the money range (9,999,999 ×
// 99,999,999) is refused where it is typed, in Chinese, and the line stays.
TEST_F(PurchaseScreens, AnAmountBeyondTheMoneyRangeIsRefusedWhereItIsTyped) {
    auto f = form();
    activate(f.get());
    // A price of 9999999 already sits at the top of the price range, so any quantity of 99999999
    // takes the line's amount out of range.
    addLine(*f, "00001", 1, "9999999");
    const qint64 line = f->DBGridEh1->keyAt(0).toLongLong();
    ASSERT_TRUE(f->DBGridEh1->setCurrentCell(line, "sl"));
    typeInto(f->DBGridEh1, "99999999");
    EXPECT_EQ(lastText(), "金额超出范围！");
    EXPECT_EQ(scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble(), 1);

    // The second line turns it around: a quantity of 99999999 at price 1, then typing the top
    // price into its price cell.
    addLine(*f, "00002", 99999999, "1");
    const qint64 second = f->DBGridEh1->keyAt(1).toLongLong();
    ASSERT_TRUE(f->DBGridEh1->setCurrentCell(second, "dj"));
    typeInto(f->DBGridEh1, "9999999");
    EXPECT_EQ(lastText(), "金额超出范围！");
    EXPECT_EQ(scalar("select dj from T_Table where Auto_ID=:v0", {second}).toDouble(), 1);

    // The line panel applies the same range check to the first line's quantity.
    ASSERT_TRUE(f->DBGridEh1->setCurrentCell(line, "dj"));
    f->EditLine();
    ASSERT_TRUE(f->Panel3->isVisible());
    f->AdvEdit14->setText("99999999");
    f->PanelOk();
    EXPECT_EQ(lastText(), "金额超出范围！");
    EXPECT_EQ(scalar("select sl from T_Table where Auto_ID=:v0", {line}).toDouble(), 1);
    // After three refusals the lines still stand at 1 × 9999999 and 99999999 × 1, so due is
    // 9999999 + 99999999 = 109999998.
    EXPECT_EQ(f->due(), C("109999998")) << "the totals stand as they were";
    for (const auto& entry : messages.log)
        EXPECT_FALSE(entry.text.contains("range")) << entry.text.toStdString();
}

TEST_F(PurchaseScreens, RightsLockThePriceTheDateAndPosting) {
    ctx().OperatorName = QStringLiteral("采购员"); // the administrator has every right
    // The rights string is read by 1-based position, so each right's slot is its value minus one;
    // the three cleared slots remove the price, posting and date rights and every other slot stays
    // 1.
    QString rights(20, QLatin1Char('1'));
    for (int position : {int(prEditPurchasePrice), int(prPostPurchase), int(prEditDocDate)})
        rights[position - 1] = QLatin1Char('0');
    ctx().OperatorRights[int(RightsGroup::Purchase)] = rights;
    auto f = form();
    addLine(*f, "00001", 1, "3");
    completeHeader(*f);
    // Without the price right the price column is read-only in the grid, the panel's price edit is
    // disabled and the date picker is locked, while quantity stays editable.
    EXPECT_FALSE(f->DBGridEh1->isFieldEditable("dj"));
    EXPECT_TRUE(f->DBGridEh1->isFieldEditable("sl"));
    EXPECT_FALSE(f->DateTimePicker2->isEnabled());
    f->EditLine();
    EXPECT_FALSE(f->AdvEdit13->isEnabled());
    f->PanelCancel();

    // Without the posting right the prompt allows only the draft, so the save writes one TempSheet
    // row and no PJ_RK header.
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        EXPECT_FALSE(hint.RadioButton2->isEnabled());
        EXPECT_TRUE(hint.RadioButton1->isChecked());
        hint.Button1->click();
    });
    f->Save();
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from TempSheet"), 1);
}

TEST_F(PurchaseScreens, DateChangeRenumbersAndKeepsTheLines) {
    // One purchase of the operator is posted on 2024-03-05.
    PurchaseHeader h = header();
    // This posted sheet takes sequence 0001 for that date, so a form moved to the same date must
    // number its sheet 0002.
    line(h, "00001", 1, "2");
    PurchaseDocument doc = document(h);
    ASSERT_EQ(post(doc).status, PostResult::Status::Posted);

    auto f = form();
    addLine(*f, "00002", 2, "3");
    f->DateTimePicker2->setDate(QDate(2024, 3, 5));
    // Changing the date renumbers the sheet silently, without a message, and its scratch line
    // stays under the same key.
    EXPECT_EQ(f->number(), "RK2024030501-0002");
    EXPECT_EQ(scratchLines(f->linesKey()), 1);
    EXPECT_EQ(f->lineCount(), 1);
    EXPECT_TRUE(messages.log.empty());
}

// ------------------------------------------------------------------ return

TEST_F(PurchaseScreens, ReturnFormNeedsItsWarehouseLocksItWithLinesAndAppliesTheShortageRule) {
    // With negative stock not allowed, returning 3 from a warehouse holding 1 must be refused at
    // posting.
    ctx().AllowNegativeStock = false;
    holdStock("00001", "总库", 1, "7.2");
    auto f = form(Kind::Return);
    activate(f.get());
    EXPECT_EQ(f->windowTitle(), "配件退货");
    EXPECT_TRUE(f->number().startsWith("CT"));
    EXPECT_EQ(f->Button3->toolTip(), "打开临时保存的单据、采购进货单");

    // A return form takes no parts until its warehouse is chosen, and it sends focus to the
    // warehouse box.
    f->AddParts();
    EXPECT_EQ(lastText(), "请先选择仓库！");
    EXPECT_EQ(focusedName(), "AdvComboBox1");

    completeHeader(*f);
    EXPECT_TRUE(f->AdvComboBox1->isEnabled());
    // Once lines are on the form the warehouse box is disabled, so the lines cannot be moved to
    // another warehouse.
    addLine(*f, "00001", 3, "7.2");
    EXPECT_FALSE(f->AdvComboBox1->isEnabled()) << "the lines leave this warehouse";

    messages.log.clear();
    ModalScript script;
    script.then([](QDialog& d) {
        auto& hint = dynamic_cast<TF_Hint&>(d);
        EXPECT_EQ(hint.Label3->text(), "本单应收金额：");
        EXPECT_EQ(hint.Label4->text(), "本单实收金额：");
        hint.RadioButton2->setChecked(true);
        hint.Button1->click();
    });
    // The prompt uses the receivable wording for a return; posting is chosen, and the shortage
    // rule stops the save.
    f->Save();
    ASSERT_EQ(messages.log.size(), 1u);
    // The refusal starts with the shared shortage text, and the line, the stock of 1 and the empty
    // header table are left as they were.
    EXPECT_TRUE(lastText().startsWith(ShortageRefusalText)) << lastText().toStdString();
    EXPECT_EQ(f->lineCount(), 1);
    EXPECT_EQ(stockQty("00001"), 1);
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);

    // Clearing the lines and reloading unlocks the warehouse box again.
    ScratchLines::clear(db(), f->linesKey());
    f->OpenPJ();
    EXPECT_TRUE(f->AdvComboBox1->isEnabled());
}

TEST_F(PurchaseScreens, ReturnTakesLinesFromAPostedPurchaseAndThenNeedsItsWarehouse) {
    // A purchase posted with today's date and a note on its line, so that it shows in the return's
    // list of purchases.
    PurchaseHeader h = header(QDate::currentDate());
    line(h, "00001", 4, "7.5", QStringLiteral("整箱"));
    PurchaseDocument doc = document(h);
    ASSERT_EQ(post(doc).status, PostResult::Status::Posted);

    auto f = form(Kind::Return);
    ModalScript script;
    script
        .then([&](QDialog& d) {
            auto& open = dynamic_cast<TF_OpenTempSheet&>(d);
            // A return opens on two tabs, drafts and purchases; the second lists the single posted
            // purchase.
            ASSERT_EQ(open.PageControl1->count(), 2);
            open.PageControl1->setCurrentIndex(1);
            EXPECT_EQ(open.currentTab(), Reopen::Tab::Purchases);
            EXPECT_EQ(open.list(Reopen::Tab::Purchases)->rowCount(), 1);
            open.chooseCurrent();
        })
        .then([](QDialog& d) { dynamic_cast<TF_OpenTempSP&>(d).Button1->click(); });
    f->Open();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    ASSERT_EQ(f->lineCount(), 1);
    // The taken line's note is extended with the purchase number and a semicolon, and the memo
    // names the purchase.
    EXPECT_EQ(f->DBGridEh1->value(0, "bz").toString(), "整箱" + h.number + ";");
    EXPECT_EQ(f->AdvEdit12->text(), "采购单：" + h.number);
    EXPECT_EQ(f->supplierId(), "00001");
    // No warehouse was chosen before the lines came: the box stays open
    // until one is, then the lines lock it.
    EXPECT_TRUE(f->AdvComboBox1->isEnabled());
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand as a user
    // pick would raise it; only then do the lines lock the box.
    const int index = f->AdvComboBox1->findText("总库");
    f->AdvComboBox1->setCurrentIndex(index);
    Q_EMIT f->AdvComboBox1->activated(index);
    EXPECT_FALSE(f->AdvComboBox1->isEnabled());
}

// The pane under the lists shows the lines of whichever purchase is current,
// not those of the first one listed.
TEST_F(PurchaseScreens, TheOpenDialogsDetailFollowsTheCurrentPurchase) {
    struct Doc {
        QString number;
        const char* part;
        double qty;
    };
    std::vector<Doc> docs;
    // Three purchases with one line each and distinct parts, so each detail pane can be told apart
    // by part and quantity.
    for (auto [part, qty] : {std::pair{"00001", 4.0}, {"00002", 2.0}, {"00003", 7.0}}) {
        PurchaseHeader h = header(QDate::currentDate());
        line(h, part, qty, "5");
        PurchaseDocument doc = document(h);
        ASSERT_EQ(post(doc).status, PostResult::Status::Posted);
        docs.push_back({h.number, part, qty});
    }
    // The dialog is built directly with the purchase-return caller, which gives it the purchases
    // tab that this test needs.
    TF_OpenTempSheet open(dm(), messages, Reopen::caller(smkPurchaseReturn), {});
    activate(&open);
    open.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(open.currentTab(), Reopen::Tab::Purchases);
    SqlList* purchases = open.list(Reopen::Tab::Purchases);
    ASSERT_EQ(purchases->rowCount(), 3);
    EXPECT_EQ(open.DetailTitle->text(), "进货单据明细");
    // Every document in turn, from the last back to the first.
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        // Locating each purchase, last to first, must refill the detail pane with that purchase's
        // number, part and quantity.
        ASSERT_TRUE(purchases->locate("id", it->number));
        EXPECT_EQ(open.DetailNumber->text(), it->number);
        ASSERT_EQ(open.DetailList->rowCount(), 1) << it->number.toStdString();
        EXPECT_EQ(open.DetailList->currentValue("p_id").toString(), it->part);
        EXPECT_EQ(open.DetailList->currentValue("sl").toDouble(), it->qty);
    }
    // A click on another row moves the pane too.
    DataGrid* grid = purchases->grid();
    // Picks a row other than the current one, so that the click really moves the current row.
    const int row = grid->currentIndex().row() == 0 ? 1 : 0;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 2)).center());
    EXPECT_EQ(open.DetailNumber->text(), purchases->currentValue("id").toString());
    EXPECT_NE(open.DetailNumber->text(), docs.front().number);
}

// The supplier picker of the purchase and return forms opens on every enabled
// supplier, not on the one the document holds.
TEST_F(PurchaseScreens, TheSupplierPickerOpensOnEveryEnabledSupplier) {
    // A stopped supplier is added, so that the picker can be seen to leave it out and list only
    // 00001 and 00002.
    exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
         "values('00003','华通停用',0,1,0)");
    for (Kind kind : {Kind::Purchase, Kind::Return}) {
        auto f = form(kind);
        activate(f.get());
        ASSERT_EQ(f->AdvEdit1->text(), "华通汽配");
        f->AdvEdit1->setFocus();
        ModalScript script;
        // The picker opens with an empty search box; Key_Down moves to the second listed supplier,
        // and SpeedButton1 takes it.
        script.then<TF_SelectGhs>([](TF_SelectGhs& p) {
            EXPECT_EQ(p.AdvEdit1->text(), "");
            EXPECT_EQ(p.listedCodes(), (QStringList{"00001", "00002"}));
            QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
            p.SpeedButton1->click();
        });
        // Return in the supplier box opens the picker, and the form then carries the supplier that
        // was picked.
        QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(f->AdvEdit1->text(), "远大配件");
        EXPECT_EQ(f->supplierId(), "00002");
    }
}

// Round amounts from 100,000 up: a supplier owed exactly 100,000.00 picked
// on the form, a line of 1000 × 100.00 shown however often the grid is
// painted, and a line that takes a part's stock from 99,999 to exactly
// 100,000, posted.
TEST_F(PurchaseScreens, RoundAmountsFromAHundredThousandUpAreShownAndPosted) {
    // The supplier's balance is set to 100000, and a posted purchase of the same amount is stored
    // beside it.
    exec("update ProvideBasic set Provide_Money=100000 where Provide_id='00002'");
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values"
         "('RK2024030101-0001','2024-03-01 09:00:00','00002','远大配件',100000,0,0,0,1)");
    // Stock of 99999 at 100, so that one more unit brings the part to exactly 100000.
    holdStock("00001", "总库", 99999, "100");
    auto f = form();
    activate(f.get());
    f->AdvEdit1->setFocus();
    {
        ModalScript script;
        script.then<TF_SelectGhs>([](TF_SelectGhs& p) {
            QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
            p.SpeedButton1->click();
        });
        QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    }
    ASSERT_EQ(f->supplierId(), "00002");
    EXPECT_EQ(f->Label4->text(), "我方欠款：");
    EXPECT_EQ(f->AdvEdit4->value(), C("100000"));
    EXPECT_EQ(f->AdvEdit4->text(), "100000.00");

    addLine(*f, "00002", 1000, "100.00");
    addLine(*f, "00001", 1, "100");
    completeHeader(*f);
    // Repeated repaints must leave the amounts as they were, so the displayed texts are checked
    // only after three passes.
    for (int i = 0; i < 3; ++i) {
        f->DBGridEh1->viewport()->repaint();
        QApplication::processEvents();
    }
    LineGrid* grid = f->DBGridEh1;
    const int amount = grid->columnOfField("zje");
    // 1000 × 100.00 shows as 100000.00, and the footer adds the second line's 100 to give
    // 100100.00.
    EXPECT_EQ(grid->displayText(0, amount), "100000.00");
    EXPECT_EQ(grid->displayText(0, grid->columnOfField("sl")), "1000");
    EXPECT_EQ(grid->footerText(amount), "100100.00");
    EXPECT_EQ(f->due(), C("100100"));
    EXPECT_EQ(f->AdvEdit8->text(), "100100.00");
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();

    // Posting 100100 with 100 paid adds 100000 to the 100000 already owed, for 200000.
    f->AdvEdit9->setValue(C("100"));
    ModalScript script;
    script.then(answerSave(TDocumentSaveMode::dsmPost));
    f->Save();
    EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    EXPECT_EQ(stockQty("00001"), 100000);
    EXPECT_EQ(stockQty("00002"), 1000);
    EXPECT_EQ(stockCost("00001"), C("100"));
    EXPECT_EQ(supplierBalance("00002"), C("200000"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}
