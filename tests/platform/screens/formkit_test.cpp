/*
 * Exercises the form kit's number edits, Enter and shortcut handling, change tracking and
 * remembered combo choices through real widgets and simulated keys. The Form fixture builds one
 * shown, active dialog per test, so focus changes reach the edits and their focus-out formatting
 * runs. Most tests type the way an operator does (focus, select all, delete, key clicks), then
 * check the text, value and problem state. The RememberedCombo test points the program folder at a
 * temporary directory through an environment variable and resets ProgramFolder before and after,
 * so the settings it writes land there. The NumberBoxes test builds a fresh dialog for each case.
 */
#include "formkit.h"
#include "inifile.h"
#include "numberedit.h"
#include "programfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// gtest finds this overload when a QString expectation fails, so the message prints quoted UTF-8
// text instead of raw object bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A dialog with a price, a quantity, a whole number, a check box and two
// buttons, shown and active so that focus moves.
class Form : public ::testing::Test {
protected:
    // Every control is parented to the dialog, which owns them and deletes them with the fixture;
    // the grid comes under the dialog once it is added to the outer layout.
    void SetUp() override {
        auto* grid = new QGridLayout;
        price = FormKit::named<PriceEdit>("AdvEdit1", &dialog);
        quantity = FormKit::named<QuantityEdit>("AdvEdit2", &dialog);
        count = FormKit::named<WholeNumberEdit>("AdvEdit3", &dialog);
        check = FormKit::named<QCheckBox>("CheckBox1", &dialog);
        // Negatives are refused on all three number fields, so typing "-5" into the price later
        // reports the negative refusal.
        for (NumberEdit* e : std::initializer_list<NumberEdit*>{price, quantity, count})
            e->setAllowNegative(false);
        // addRow puts a label before its field and makes the field its buddy; the field name is
        // the label text without the trailing colon, as the first test checks.
        FormKit::addRow(grid, 0, 0, QStringLiteral("零售价格："), price);
        FormKit::addRow(grid, 0, 1, QStringLiteral("期初库存："), quantity);
        FormKit::addRow(grid, 1, 0, QStringLiteral("每包数量："), count);
        grid->addWidget(check, 1, 3);
        // The keys object is created before the button row because each added button registers its
        // shortcut key with it.
        keys = new DialogKeys(&dialog);
        auto* buttons = new ButtonRow(&dialog, keys);
        save = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
        quit = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
        // Quit rejects the dialog, so an Esc that reaches it closes the dialog with result
        // Rejected.
        QObject::connect(quit, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(buttons);
        // The check box sits between quantity and count in the order, so hiding it shows the walk
        // skipping hidden widgets; quit is left out of the order.
        keys->setEnterOrder({price, quantity, check, count, save});
        dialog.show();
        // The dialog must be the active window, and pending events processed, before setFocus
        // moves the application focus that focus() reads.
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    // Types into a field the way an operator does: focus, select all, keys.
    static void type(QLineEdit* edit, const QString& text) {
        // Tab focus selects the whole text, and Delete then clears that selection, so the typed
        // keys replace the old content instead of appending to it.
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static QWidget* focus() { return QApplication::focusWidget(); }

    QDialog dialog;
    PriceEdit* price = nullptr;
    QuantityEdit* quantity = nullptr;
    WholeNumberEdit* count = nullptr;
    QCheckBox* check = nullptr;
    DialogKeys* keys = nullptr;
    QPushButton* save = nullptr;
    QPushButton* quit = nullptr;
};

} // namespace

TEST_F(Form, ControlsCarryTheirNamesAndRowsNameTheirFields) {
    EXPECT_EQ(price->objectName(), "AdvEdit1");
    EXPECT_EQ(price->fieldName(), "零售价格");
    EXPECT_EQ(count->fieldName(), "每包数量");
    EXPECT_EQ(save->text(), "保存(F5)");
    // Auto-default is off, so Qt's own Enter handling does not press the button and Enter stays
    // with the keys object.
    EXPECT_FALSE(save->autoDefault());
    // Item 0 of the dialog's vertical layout is the grid, and (0, 0) holds the price row's label.
    auto* label = qobject_cast<QLabel*>(
        dynamic_cast<QGridLayout*>(dialog.layout()->itemAt(0)->layout())->itemAtPosition(0, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), price);
}

TEST_F(Form, APriceShowsEveryDecimalItKeepsAtRestAndWhileEdited) {
    quantity->setFocus();
    EXPECT_EQ(price->text(), "0.00");
    type(price, "1.0209");
    EXPECT_EQ(price->value(), *Currency::parse("1.0209"));
    // Return moves focus to the next widget in the enter order, here from price to quantity.
    QTest::keyClick(price, Qt::Key_Return); // on to the next field
    EXPECT_EQ(focus(), quantity);
    EXPECT_EQ(price->text(), "1.0209");
    EXPECT_EQ(price->value(), *Currency::parse("1.0209"));
    price->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(price->text(), "1.0209");
    EXPECT_EQ(price->selectedText(), "1.0209");
    // With the focus inside, a set value appears unpadded; once the focus leaves, it is padded to
    // two decimals.
    price->setValue(*Currency::parse("12.5"));
    EXPECT_EQ(price->text(), "12.5") << "while it has the focus";
    quantity->setFocus();
    EXPECT_EQ(price->text(), "12.50");

    // Typed, then shown at rest: a fifth decimal rounds to four (tie to even).
    const std::pair<const char*, const char*> typed[] = {
        {"25.1234", "25.1234"},  {"10.1", "10.10"},    {"0.005", "0.005"},
        {"25.12345", "25.1234"}, {"1.02095", "1.021"}, {"3", "3.00"},
    };
    // At rest a price pads to two decimals but keeps every decimal it holds up to four; for
    // example "1.02095" ties to even as 1.0210 and is shown as "1.021", while "25.12345" stays at
    // 25.1234.
    for (const auto& [text, rest] : typed) {
        SCOPED_TRACE(text);
        type(price, text);
        quantity->setFocus();
        EXPECT_EQ(price->text(), rest);
        EXPECT_EQ(price->value(), *Currency::parse(rest));
    }
}

TEST_F(Form, AKeystrokeAFieldCannotTakeStaysVisibleAndChangesNoValue) {
    type(count, "3");
    // The spy starts after the valid "3", so it records only the signals from the refused entry;
    // the signal's string is the problem text and is empty once cleared.
    QSignalSpy problems(count, &NumberEdit::problemChanged);
    type(count, "2.5");
    EXPECT_EQ(count->text(), "2.5") << "the point is not dropped";
    // The value must not become 25, which would mean the point had been dropped silently.
    EXPECT_NE(count->value(), 25);
    EXPECT_EQ(count->problem(), NumberEntry::Problem::Fraction);
    EXPECT_EQ(count->refusal(), "每包数量只能是整数，请重新输入！");
    EXPECT_TRUE(count->toolTip().startsWith("只能是整数。请输入整数")) << count->toolTip().toStdString();
    ASSERT_GE(problems.count(), 1);
    EXPECT_FALSE(problems.last().at(0).toString().isEmpty());
    quantity->setFocus();
    EXPECT_EQ(count->text(), "2.5") << "leaving keeps the text as typed";
    // firstProblem returns the first edit in the list that has a problem, or nullptr when none
    // does.
    EXPECT_EQ(NumberEdit::firstProblem({price, quantity, count}), count);

    type(count, "25");
    EXPECT_FALSE(count->hasProblem());
    EXPECT_EQ(count->value(), 25);
    EXPECT_EQ(problems.last().at(0).toString(), "");
    EXPECT_EQ(NumberEdit::firstProblem({price, quantity, count}), nullptr);

    // Typed key by key the text stays as typed; pasted at once the value
    // stays what it was.
    for (const char* bad : {"abc12.5x", "1,234.50", "12345678901234567", "-5"}) {
        // Typing key by key and inserting the whole text at once must both keep the refused text
        // and flag it; before the insert, 7.25 is set so the value can be checked as unchanged.
        type(price, QString::fromUtf8(bad));
        EXPECT_EQ(price->text(), bad);
        EXPECT_TRUE(price->hasProblem()) << bad;
        type(price, "7.25");
        price->selectAll();
        price->insert(QString::fromUtf8(bad));
        EXPECT_EQ(price->text(), bad);
        EXPECT_TRUE(price->hasProblem()) << bad;
        EXPECT_EQ(price->value(), *Currency::parse("7.25")) << bad;
    }
    // The last bad text in the loop was "-5", so the refusal names the negative rule.
    EXPECT_EQ(price->refusal(), "零售价格不能为负数，请重新输入！");
}

TEST_F(Form, ChangingTheRulesKeepsTheExactValue) {
    // The edit is never shown or focused, so its text is always the exact value without padding or
    // rounding.
    PriceEdit edit;
    edit.setValue(*Currency::parse("1.0209"));
    // Changing the rule re-checks the held value without altering it: -2.5001 is marked Negative
    // while negatives are refused and is unmarked when they are allowed again.
    edit.setAllowNegative(false);
    EXPECT_EQ(edit.value(), *Currency::parse("1.0209"));
    EXPECT_FALSE(edit.hasProblem());
    edit.setValue(*Currency::parse("-2.5001"));
    EXPECT_EQ(edit.problem(), NumberEntry::Problem::Negative) << "a value the field refuses is marked";
    EXPECT_EQ(edit.text(), "-2.5001");
    EXPECT_EQ(edit.valueText(), "-2.5001");
    edit.setAllowNegative(true);
    EXPECT_FALSE(edit.hasProblem());
    EXPECT_EQ(edit.value(), *Currency::parse("-2.5001"));
    edit.setAllowNegative(false);
    EXPECT_EQ(edit.problem(), NumberEntry::Problem::Negative);
    EXPECT_TRUE(edit.toolTip().startsWith("不能为负数。"));
}

// An amount box takes at most two decimals: a third is refused with its
// reason, and the value stays the last one the box could take.
TEST_F(Form, AnAmountBoxTakesAtMostTwoDecimals) {
    // The amount box stays out of the layout and is shown directly, so it can take focus while the
    // dialog is up.
    auto* paid = FormKit::named<AmountEdit>("AdvEdit9", &dialog);
    paid->setFieldName(QStringLiteral("实付金额"));
    paid->show();
    type(paid, "12.34");
    EXPECT_EQ(paid->value(), *Currency::parse("12.34"));
    // A third decimal is refused, and the value stays 12.34, the last text the box could take.
    type(paid, "12.345");
    EXPECT_EQ(paid->problem(), NumberEntry::Problem::TooManyDecimals);
    EXPECT_EQ(paid->refusal(), "实付金额小数位数太多，请重新输入！");
    EXPECT_EQ(paid->value(), *Currency::parse("12.34"));
    type(price, "12.345");
    EXPECT_FALSE(price->hasProblem()) << "a price takes four decimals";
    EXPECT_EQ(price->value(), *Currency::parse("12.345"));
}

TEST_F(Form, QuantitiesKeepTheirDecimals) {
    type(quantity, "2.5");
    EXPECT_EQ(quantity->value(), 2.5);
    type(quantity, "");
    count->setFocus();
    // Leaving an emptied quantity field turns it into "0".
    EXPECT_EQ(quantity->text(), "0") << "an empty field is 0";
    quantity->setValue(0.125);
    // The quantity is shown at rest here, and unlike a price it is not padded to two decimals.
    EXPECT_EQ(quantity->text(), "0.125");
}

TEST_F(Form, EnterWalksTheOrderSkippingWhatIsHiddenAndPressesAButton) {
    QSignalSpy saved(save, &QPushButton::clicked);
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(focus(), quantity);
    check->hide();
    // Keypad Enter behaves like Return; with the check box hidden, focus jumps from quantity
    // straight to count.
    QTest::keyClick(quantity, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focus(), count);
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_EQ(focus(), save);
    EXPECT_EQ(saved.count(), 0) << "arriving at a button presses nothing";
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(saved.count(), 1);
    // Save is not connected to accept, so pressing it leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());
}

// Enter on a focused button presses it once, whether or not the button is
// in the enter order (a button that is no default ignores Enter by itself).
TEST_F(Form, EnterPressesTheFocusedButtonOnce) {
    QSignalSpy quitted(quit, &QPushButton::clicked);
    // Quit is neither in the enter order nor auto-default, so Enter on it must be pressed by the
    // keys object exactly once.
    quit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(quit, Qt::Key_Return);
    EXPECT_EQ(quitted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Form, F5PressesSaveAndEscGoesThroughTheFormFirst) {
    QSignalSpy saved(save, &QPushButton::clicked);
    quantity->setFocus();
    QTest::keyClick(quantity, Qt::Key_F5);
    EXPECT_EQ(saved.count(), 1);
    // The F5 shortcut works from any focused field but skips a disabled button.
    save->setEnabled(false);
    QTest::keyClick(quantity, Qt::Key_F5);
    EXPECT_EQ(saved.count(), 1) << "a disabled button is not pressed";

    bool panelOpen = true;
    // beforeEscape returning true consumes the Esc; the hook returns true once and then false, so
    // the second Esc reaches quit and rejects the dialog.
    keys->beforeEscape = [&] {
        if (!panelOpen) return false;
        panelOpen = false;
        return true;
    };
    QTest::keyClick(quantity, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "the first Esc closed the panel only";
    QTest::keyClick(quantity, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Form, ChangesAreWhatTheOperatorTypedNotWhatFocusShows) {
    price->setValue(*Currency::parse("1.0209"));
    ChangeTracker changes;
    changes.watch({price, quantity, count, check});
    EXPECT_FALSE(changes.isModified());
    price->setFocus();
    quantity->setFocus(); // "1.0209" while edited and after
    EXPECT_FALSE(changes.isModified());
    // Changes are compared by value, so "1.02090" equals the watched 1.0209, and the reformatting
    // caused by focus moves does not count.
    type(price, "1.02090");
    EXPECT_FALSE(changes.isModified()) << "the same value";
    type(price, "1.02");
    EXPECT_TRUE(changes.isModified());
    changes.markClean();
    check->click();
    EXPECT_TRUE(changes.isModified());
    check->click();
    // A refused text counts as a change even though the value is not updated.
    type(count, "x");
    EXPECT_TRUE(changes.isModified()) << "a refused text is a change";
}

TEST(RememberedCombo, TheChoiceComesBackInTheNextForm) {
    QTemporaryDir dir;
    // The environment variable and reset send IniFile and SysSetup reads and writes into the
    // temporary directory; both are undone at the end so later tests do not use a deleted folder.
    qputenv("PARTSHOP_HOME", dir.path().toLocal8Bit());
    ProgramFolder::reset();
    {
        RememberedCombo combo("F_S_XS", "AdvComboBox2", nullptr);
        combo.addItems({"主仓库", "二号库"});
        combo.restore();
        EXPECT_EQ(combo.currentText(), "主仓库") << "nothing remembered yet";
        // A programmatic index change writes nothing; only the activated signal, which an
        // operator's choice emits, saves the choice.
        combo.setCurrentIndex(1);
        EXPECT_FALSE(IniFile(IniFile::sysSetupPath()).valueExists("F_S_XS", "AdvComboBox2"))
            << "only the operator's choice is remembered";
        Q_EMIT combo.activated(1);
    }
    EXPECT_EQ(SysSetup::readString("F_S_XS", "AdvComboBox2"), "二号库");
    {
        RememberedCombo combo("F_S_XS", "AdvComboBox2", nullptr);
        combo.addItems({"主仓库", "二号库"});
        combo.restore();
        EXPECT_EQ(combo.currentText(), "二号库");
    }
    // A remembered text that is missing from a fixed list is ignored and the first item stays
    // current.
    SysSetup::writeString("F_S_XS", "AdvComboBox2", "已删除的仓库");
    {
        RememberedCombo combo("F_S_XS", "AdvComboBox2", nullptr);
        combo.addItems({"主仓库", "二号库"});
        combo.restore();
        EXPECT_EQ(combo.currentText(), "主仓库") << "a fixed list shows only its own items";
    }
    {
        RememberedCombo combo("F_S_XS", "AdvComboBox2", nullptr);
        // An editable combo shows the remembered text even if it is not among the items, and
        // finishing an edit saves the edited text.
        combo.setEditable(true);
        combo.restore();
        EXPECT_EQ(combo.currentText(), "已删除的仓库");
        combo.setEditText("张三");
        Q_EMIT combo.lineEdit()->editingFinished();
    }
    EXPECT_EQ(SysSetup::readString("F_S_XS", "AdvComboBox2"), "张三");
    qunsetenv("PARTSHOP_HOME");
    ProgramFolder::reset();
}

namespace {

// One rule for decimals beyond a box's limit: a price rounds to its four
// and shows the rounded value before a save reads it; an amount, a
// document's quantity (three decimals) and hours (two) refuse more with a
// message naming the field.
TEST(NumberBoxes, DecimalsBeyondABoxsLimitAreRoundedInSightOrRefusedByName) {
    // The field name set on each box is the one the refusal message must contain.
    enum class Box { Price, Amount, Quantity, Hours };
    const struct {
        Box box;
        const char* typed;
        const char* shownBeforeSave; // the text a save finds; the rounded price
        const char* refusal;         // nullptr: taken
    } cases[] = {
        {Box::Price, "12.345678", "12.3457", nullptr},
        {Box::Price, "12.3456", "12.3456", nullptr},
        {Box::Amount, "246.911", "246.911", "金额小数位数太多，请重新输入！"},
        {Box::Amount, "246.91", "246.91", nullptr},
        {Box::Quantity, "12.345678", "12.345678", "调出数量小数位数太多，请重新输入！"},
        {Box::Quantity, "12.3456", "12.3456", "调出数量小数位数太多，请重新输入！"},
        {Box::Quantity, "12.345", "12.345", nullptr},
        {Box::Hours, "1.234567", "1.234567", "标准工时小数位数太多，请重新输入！"},
        {Box::Hours, "1.25", "1.25", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QDialog dialog;
        NumberEdit* box = nullptr;
        QString field;
        switch (c.box) {
        case Box::Price:
            box = new PriceEdit(&dialog);
            field = QStringLiteral("零售价格");
            break;
        case Box::Amount:
            box = new AmountEdit(&dialog);
            field = QStringLiteral("金额");
            break;
        case Box::Quantity:
        case Box::Hours: {
            auto* q = new QuantityEdit(&dialog);
            // A quantity box limited to 3 decimals refuses a fourth; the hours box is the same
            // class limited to 2.
            q->setDecimals(c.box == Box::Quantity ? 3 : 2);
            field = c.box == Box::Quantity ? QStringLiteral("调出数量") : QStringLiteral("标准工时");
            box = q;
            break;
        }
        }
        box->setFieldName(field);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // A save (F5: the box keeps the focus) first shows what it would save.
        NumberEdit* rounded = NumberEdit::showRounded({box});
        // Only a case whose shown text differs from what was typed makes showRounded return the
        // box.
        EXPECT_EQ(rounded != nullptr, QString::fromLatin1(c.typed) != QString::fromLatin1(c.shownBeforeSave));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shownBeforeSave));
        EXPECT_EQ(NumberEdit::showRounded({box}), nullptr); // seen now: the next save goes on
        // The refusal is compared only when firstProblem finds the box; otherwise both sides are
        // empty strings.
        EXPECT_EQ(NumberEdit::firstProblem({box}) ? box->refusal() : QString(),
                  c.refusal ? QString::fromUtf8(c.refusal) : QString());
    }
}

} // namespace
