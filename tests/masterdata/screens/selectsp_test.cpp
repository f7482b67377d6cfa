/*
 * Drives the part-picker dialog TF_SelectSP through its keyboard, mouse and direct method calls,
 * then checks the rows it stages in T_Table1 and the lines it saves to T_Table for the document
 * kDoc. Each test opens a picker with the fixture's open helper, which shows and activates the
 * window so key clicks reach the focused widget. ScriptedMessages records every message box and
 * supplies the scripted answer, so refusals are checked by the last logged text and caption.
 * ModalScript steps act inside nested dialogs such as the price chooser and the part editor.
 * Staged rows outlive a picker, so looping tests delete T_Table1 between cases.
 */
#include "CategoryTreeView.h"
#include "TF_PartBasic.h"
#include "TF_SelectPrice.h"
#include "TF_SelectSP.h"
#include "datagrid.h"
#include "linegrid.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "partpickerfixture.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Lets googletest print QString values as quoted UTF-8 text in EXPECT_EQ failure messages instead
// of as an opaque object dump.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Mode = Pickers::PartRequest::Mode;

// Fixture adding picker-specific helpers over PartPickerShop: opening a picker, sending keys to
// whatever has focus, and reading back listed and staged rows.
class SelectSP : public PartPickerShop {
protected:
    // Shows the picker and makes it the active window, then processes events so the initial focus
    // (the search box, as the first test expects) is settled before anything is typed. The
    // returned pointer owns the dialog, so it is destroyed when the test or case scope ends.
    std::unique_ptr<TF_SelectSP> open(const Pickers::PartRequest& r) {
        auto picker = std::make_unique<TF_SelectSP>(dm(), messages, r);
        picker->show();
        QApplication::setActiveWindow(picker.get());
        QApplication::processEvents();
        return picker;
    }
    // Keys go to the application's focus widget, so tests follow focus the way an operator's
    // keystrokes would.
    static QWidget* focus() { return QApplication::focusWidget(); }
    // ASSERT_TRUE in a void helper only returns from the helper: with no focus widget the key is
    // skipped and the test is marked failed but keeps running.
    static void key(int k) {
        ASSERT_TRUE(focus());
        QTest::keyClick(focus(), Qt::Key(k));
    }
    // Replaces the focused line edit's whole text: selectAll makes the first character overwrite
    // the old contents. If focus is not a QLineEdit the helper fails and types nothing.
    static void type(const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(focus());
        ASSERT_TRUE(edit);
        edit->selectAll();
        // Chinese comes from an input method, not from keys.
        for (const QChar c : text) {
            // ASCII characters go through real key clicks, so the edit's key handling and
            // validation see them; toLatin1 is exact for them.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                edit->insert(QString(c));
        }
    }
    // Collects the P_ID shown on every row of the list and sorts them, so comparisons do not
    // depend on the list's current order.
    static QStringList listed(SqlList* list) {
        QStringList out;
        for (const QVariant& v : list->listedValues("P_ID"))
            out << v.toString();
        out.sort();
        return out;
    }
    // Reads one expression of this document's staged rows in insertion order (Auto_ID). Callers
    // alias it as v to match the column name passed along, e.g. staged("sl as v").
    QStringList staged(const char* field) {
        return column({QString("select %1 from T_Table1 where id=:v0 order by Auto_ID").arg(field), {kDoc}},
                      "v");
    }
    // Formats each staged row of kDoc as "P_ID price quantity user", joined by "; " in Auto_ID
    // order, e.g. "00003 9.1234 1.5 admin". Price and quantity go through Currency and Quantity
    // text so they compare as the picker shows them; nothing staged gives an empty string.
    QString stagedValues() {
        QStringList out;
        QSqlQuery q =
            Sql::exec(db(), "select P_ID,dj,sl,U_Name from T_Table1 where id=:v0 order by Auto_ID", {kDoc});
        while (Sql::next(q))
            out << q.value(0).toString() + " " + Currency::fromVariant(q.value(1)).toText() + " " +
                       Quantity::toText(q.value(2).toDouble()) + " " + q.value(3).toString();
        return out.join("; ");
    }
    // Both return an empty string when no message was shown, so checks after a silent step do not
    // touch an empty log.
    QString lastText() const { return messages.log.empty() ? QString() : messages.log.back().text; }
    QString lastCaption() const { return messages.log.empty() ? QString() : messages.log.back().caption; }

    // Passed to every picker opened by open. The fixture never clears its log, so looping tests
    // clear it per case.
    ScriptedMessages messages;
};

} // namespace

// ------------------------------------------------------------- keyboard

TEST_F(SelectSP, EnterWithOneHitOpensTheEntryBoxThenEnterMovesFromPriceToQuantityAndStages) {
    auto p = open(request(Mode::Purchase, "", "00001", "供货商甲"));
    EXPECT_EQ(p->windowTitle(), "选择配件(供货商：供货商甲)");
    EXPECT_EQ(focus(), p->AdvEdit1);
    // "hhs" finds exactly one part (00003, as the staged row shows), so Enter opens the entry box
    // straight away.
    type("hhs");
    key(Qt::Key_Return);
    ASSERT_TRUE(p->entryShown());
    EXPECT_EQ(focus(), p->AdvEdit2) << "the price first";
    EXPECT_EQ(p->AdvEdit2->value().toText(), "8.8") << "the latest purchase price";
    EXPECT_EQ(p->AdvEdit3->text(), "1");

    // Four decimals, as many as a price keeps, so the price is staged unrounded.
    type("9.1234");
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), p->AdvEdit3);
    type("1.5");
    // The amount is 9.1234 × 1.5 = 13.6851, shown and kept as 13.69.
    EXPECT_EQ(p->AdvEdit4->text(), "13.69");
    EXPECT_EQ(p->AdvEdit4->value().toText(), "13.69") << "the line's amount in whole cents";
    // Enter in the quantity stages the line, closes the entry box and sends focus back to the
    // search box.
    key(Qt::Key_Return);

    EXPECT_FALSE(p->entryShown());
    EXPECT_EQ(focus(), p->AdvEdit1);
    EXPECT_EQ(stagedValues(), "00003 9.1234 1.5 admin");
    EXPECT_EQ(p->DBGridEh3->rowCount(), 1);

    // F5 saves: the staged line is written to the document in T_Table with its typed price and
    // quantity, and T_Table1 is left empty.
    key(Qt::Key_F5);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(
        count("select count(*) from T_Table where id=:v0 and P_ID='00003' and DJ=9.1234 and SL=1.5", {kDoc}),
        1);
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);
}

TEST_F(SelectSP, EnterInTheSearchBoxDependsOnHowManyPartsItFinds) {
    auto p = open(request(Mode::Purchase));
    // "zzz" matches no part.
    type("zzz");
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), p->AdvEdit1) << "nothing found: the text stays to be typed over";
    EXPECT_EQ(p->AdvEdit1->selectedText(), "zzz");
    EXPECT_FALSE(p->entryShown());

    // Typed through insert rather than keys; this search finds two parts, 00001 and 00006.
    type("滤");
    key(Qt::Key_Return);
    EXPECT_EQ(p->PartsList->rowCount(), 2);
    // Focus may land on the grid itself or on its frozen-column view; either counts as being in
    // the list.
    EXPECT_TRUE(focus() == p->DBGridEh1 || focus() == p->DBGridEh1->frozenView()) << "several: to the list";
    EXPECT_FALSE(p->entryShown());

    // Down in the search box walks the list, Space takes its row.
    p->AdvEdit1->setFocus();
    // Down and Up in the search box move the list cursor without leaving the box.
    key(Qt::Key_Down);
    EXPECT_EQ(p->PartsList->currentValue("P_ID").toString(), "00006");
    key(Qt::Key_Up);
    EXPECT_EQ(p->PartsList->currentValue("P_ID").toString(), "00001");
    key(Qt::Key_Space);
    ASSERT_TRUE(p->entryShown());
    // 12.5 is the purchase price offered for 00001.
    EXPECT_EQ(p->AdvEdit2->value().toText(), "12.5");

    // Esc closes the entry box only; Enter in the list opens it again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(p->entryShown());
    EXPECT_TRUE(p->isVisible());
    // Esc with the entry box open shows no message, unlike Esc on the dialog with staged lines.
    EXPECT_TRUE(messages.log.empty());
    p->DBGridEh1->setFocus();
    key(Qt::Key_Return);
    EXPECT_TRUE(p->entryShown());
    // Leaving the entry box drops it without staging.
    p->AdvEdit1->setFocus();
    EXPECT_FALSE(p->entryShown());
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);
}

TEST_F(SelectSP, AnEntryThatIsNotANumberIsRefusedAndNothingIsStaged) {
    auto p = open(request(Mode::Purchase));
    type("hhs");
    key(Qt::Key_Return);
    // A price that is not a number; Enter still moves on to the quantity.
    type("12x");
    key(Qt::Key_Return);
    type("2");
    // Staging is attempted here and refused for the price, with one message whose text begins with
    // the price label.
    key(Qt::Key_Return);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_TRUE(lastText().startsWith("进价")) << lastText().toStdString();
    EXPECT_EQ(lastCaption(), "系统信息");
    EXPECT_TRUE(p->entryShown());
    // After the refusal the box stays open and focus goes back to the price, the field at fault.
    EXPECT_EQ(focus(), p->AdvEdit2);
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);
    // With a valid price typed over the bad one, the picker does not judge its sign.
    type("-12.0001");
    key(Qt::Key_Return);
    // The first Enter moves to the quantity, still "2", and the second stages the line.
    key(Qt::Key_Return);
    EXPECT_EQ(stagedValues(), "00003 -12.0001 2 admin") << "a negative price is the document's to judge";
}

// The entry box stages only what the calling document takes (the rule of
// its kind, LineQuantity::check): a quantity above 0 for purchases, sales
// and stock notes, a whole number above 0 for repair orders and estimates
// (with the order's own texts), 0 or more for returns and counts. The box
// stays open on a refusal.
TEST_F(SelectSP, TheEntryBoxRefusesAQuantityTheDocumentWillNotTake) {
    // Turns a stock request into a count sheet with its own quantity label, whose negative refusal
    // has its own text.
    auto counting = [](Pickers::PartRequest r) {
        r.countMode = true;
        r.quantityLabel = QStringLiteral("盘点数量：");
        return r;
    };
    struct Case {
        const char* what;
        Pickers::PartRequest request;
        const char* typed;
        const char* refusal; // empty: staged
    };
    // Each row gives a mode, the quantity typed and the expected refusal; an empty refusal means
    // the quantity is staged as typed.
    const Case cases[] = {
        {"purchase 0", request(Mode::Purchase), "0", "数量必须大于0！"},
        {"purchase -5", request(Mode::Purchase), "-5", "数量必须大于0！"},
        {"sale 0", request(Mode::Sales, "主仓库"), "0", "数量必须大于0！"},
        {"transfer -5", request(Mode::Stock, "主仓库"), "-5", "数量必须大于0！"},
        {"repair order 2.5", request(Mode::RepairOrder, "主仓库"), "2.5", "数量只能是整数，请重新输入！"},
        {"repair order 0", request(Mode::RepairOrder, "主仓库"), "0", "数量必须大于0！"},
        {"estimate -5", request(Mode::Estimate), "-5", "数量不能为负数，请重新输入！"},
        {"estimate 0.5", request(Mode::Estimate), "0.5", "数量只能是整数，请重新输入！"},
        {"repair order 2", request(Mode::RepairOrder, "主仓库"), "2", ""},
        {"purchase 0.5", request(Mode::Purchase), "0.5", ""},
        {"purchase return 0", request(Mode::PurchaseReturn, "主仓库"), "0", ""},
        {"count 0", counting(request(Mode::Stock, "主仓库")), "0", ""},
        {"sales return -5", request(Mode::SalesReturn), "-5", "数量不能为负数，请重新输入！"},
        {"purchase return -9", request(Mode::PurchaseReturn, "主仓库"), "-9", "数量不能为负数，请重新输入！"},
        {"count -3", counting(request(Mode::Stock, "主仓库")), "-3", "盘点数量不能小于0！"},
        {"sales return 0", request(Mode::SalesReturn), "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Staged rows from the previous case would otherwise show up in this one.
        Sql::exec(db(), "delete from T_Table1");
        messages.log.clear();
        auto p = open(c.request);
        type("hhs");
        key(Qt::Key_Return);
        ASSERT_TRUE(p->entryShown());
        // Focus goes straight to the quantity and stageEntry is called directly, so the price
        // box's own Enter handling is skipped.
        p->AdvEdit3->setFocus();
        type(QString::fromLatin1(c.typed));
        p->stageEntry();
        // A non-empty refusal string means the case expects exactly one message and nothing
        // staged.
        if (*c.refusal) {
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(lastCaption(), "系统信息");
            EXPECT_TRUE(p->entryShown());
            EXPECT_EQ(focus(), p->AdvEdit3);
            EXPECT_EQ(count("select count(*) from T_Table1"), 0);
        } else {
            EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
            EXPECT_FALSE(p->entryShown());
            // The staged quantity reads back as the typed text, e.g. "0.5" stays "0.5".
            EXPECT_EQ(staged("sl as v"), QStringList{QString::fromLatin1(c.typed)});
        }
        // Reloading the grid after the case, then clearing the table, leaves nothing for the next
        // picker to show.
        p->DBGridEh3->reload();
        Sql::exec(db(), "delete from T_Table1");
    }
}

// A staged line's quantity typed in the grid follows the same rule, and
// text that is no number is refused with a message.
TEST_F(SelectSP, AStagedQuantityIsCheckedWhereItIsTyped) {
    struct Case {
        Pickers::PartRequest request;
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {request(Mode::Purchase), "0", "数量必须大于0！"},
        {request(Mode::Purchase), "abc", "数量不是有效的数字，请重新输入！"},
        {request(Mode::RepairOrder, "主仓库"), "1.5", "数量只能是整数，请重新输入！"},
        {request(Mode::SalesReturn), "-2", "数量不能为负数，请重新输入！"},
        {request(Mode::SalesReturn), "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.log.clear();
        auto p = open(c.request);
        PartPicker& logic = p->picker();
        // Stages a line of 00003 directly through the picker's logic with price 8 and quantity 3,
        // bypassing the entry box; the returned id is the row key used to place the grid cursor.
        const qint64 id = logic.stage(logic.offer("00003", PartPicker::List::AllParts), money("8"), 3);
        p->DBGridEh3->reload();
        ASSERT_TRUE(p->DBGridEh3->setCurrentCell(id, "sl"));
        p->DBGridEh3->setFocus();
        // F2 opens the cell editor on the quantity cell.
        QTest::keyClick(p->DBGridEh3, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(focus());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        // The editor filters no keys, so text such as "abc" reaches the check on Enter.
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed)) << "every key is taken";
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        if (*c.refusal) {
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
            // A refused edit leaves the staged quantity at its earlier value, 3.
            EXPECT_EQ(staged("sl as v"), QStringList{"3"});
        } else {
            EXPECT_TRUE(messages.log.empty());
            EXPECT_EQ(staged("sl as v"), QStringList{QString::fromLatin1(c.typed)});
        }
        Sql::exec(db(), "delete from T_Table1");
    }
}

TEST_F(SelectSP, EachModeKeepsItsColumnLayoutsUnderItsOwnName) {
    {
        auto p = open(request(Mode::Stock, "主仓库"));
        p->DBGridEh1->setColumnWidth(p->DBGridEh1->columnOfField("P_Type"), 217);
        // Rejecting the dialog is enough to store the changed width.
        p->reject();
    }
    auto stock = open(request(Mode::Stock, "二号库"));
    // A stock picker for another warehouse reads the same layout, so the layout is kept per mode,
    // not per warehouse.
    EXPECT_EQ(stock->DBGridEh1->columnWidth(stock->DBGridEh1->columnOfField("P_Type")), 217);
    auto purchase = open(request(Mode::Purchase));
    // A purchase picker reads its own layout and does not get the width set in stock mode.
    EXPECT_NE(purchase->DBGridEh1->columnWidth(purchase->DBGridEh1->columnOfField("P_Type")), 217);
}

TEST_F(SelectSP, EachModeOffersItsPriceBoxLabelsAndFocus) {
    // Each case gives the labels, the price box's state, whether other prices are offered, and the
    // price and quantity the entry box opens with.
    struct Case {
        const char* what;
        Pickers::PartRequest request;
        const char* search;
        const char* priceLabel;
        const char* quantityLabel;
        bool priceEnabled;
        bool priceReadOnly;
        bool otherPrices;
        const char* price;
        const char* quantity;
    };
    // The same purchase request without the right to edit the price.
    Pickers::PartRequest noRight = request(Mode::Purchase);
    noRight.priceEditable = false;
    // A return without the right keeps the price box enabled but read-only, unlike a purchase,
    // where it is disabled.
    Pickers::PartRequest returnNoRight = request(Mode::PurchaseReturn, "主仓库", "00001");
    returnNoRight.priceEditable = false;
    Pickers::PartRequest transfer = request(Mode::Stock, "主仓库");
    transfer.quantityLabel = S("调出数量：");
    Pickers::PartRequest countSheet = request(Mode::Stock, "主仓库");
    countSheet.countMode = true;
    Pickers::PartRequest sale = request(Mode::Sales, "主仓库", "00007", "客户乙");
    const Case cases[] = {
        {"purchase", request(Mode::Purchase), "JYLQQ", "进价：", "数量：", true, false, true, "12.5", "1"},
        {"purchase without the price right", noRight, "JYLQQ", "进价：", "数量：", false, false, false,
         "12.5", "1"},
        {"purchase return", request(Mode::PurchaseReturn, "主仓库", "00001"), "JYLQQ", "进价：", "数量：",
         true, false, true, "10.1234", "1"},
        {"purchase return without the price right", returnNoRight, "JYLQQ", "进价：", "数量：", true, true,
         false, "10.1234", "1"},
        {"transfer", transfer, "JYLQQ", "成本价：", "调出数量：", false, false, false, "11.2345", "1"},
        {"count", countSheet, "JYLQQ", "成本价：", "盘点数量：", false, false, false, "11.2345", "8"},
        {"sale", sale, "JYLQQ", "单价：", "数量：", true, false, true, "35", "1"},
    };
    for (const Case& c : cases) {
        auto p = open(c.request);
        EXPECT_EQ(p->Label1->text(), S(c.priceLabel)) << c.what;
        EXPECT_EQ(p->Label2->text(), S(c.quantityLabel)) << c.what;
        type(S(c.search));
        key(Qt::Key_Return);
        ASSERT_TRUE(p->entryShown()) << c.what;
        EXPECT_EQ(p->AdvEdit2->isEnabled(), c.priceEnabled) << c.what;
        EXPECT_EQ(p->AdvEdit2->isReadOnly(), c.priceReadOnly) << c.what;
        // The entry box focuses the price when it is enabled and skips to the quantity otherwise.
        EXPECT_EQ(focus(), c.priceEnabled ? static_cast<QWidget*>(p->AdvEdit2) : p->AdvEdit3) << c.what;
        EXPECT_EQ(p->SpeedButton1->isVisible(), c.otherPrices) << c.what;
        EXPECT_EQ(p->AdvEdit2->value().toText(), c.price) << c.what;
        EXPECT_EQ(p->AdvEdit3->text(), c.quantity) << c.what;
        // The staged price can be typed over only where the entry box's can.
        EXPECT_EQ(p->DBGridEh3->isFieldEditable("dj"), c.priceEnabled && !c.priceReadOnly) << c.what;
        // The staged grid's price button follows the same flag as the entry box's SpeedButton1.
        EXPECT_EQ(p->DBGridEh3->hasButton("dj"), c.otherPrices) << c.what;
        p->reject();
    }
}

TEST_F(SelectSP, EachModeShowsItsListsAndPanes) {
    struct Case {
        const char* what;
        Pickers::PartRequest request;
        const char* form;
        QStringList upperTabs;
        QStringList lowerTabs;
        bool adds;
        QStringList listed;
    };
    const Case cases[] = {
        {"purchase",
         request(Mode::Purchase, "", "00001", "供货商甲"),
         "F_SelectSP",
         {"所有配件", "该供货商供过货的配件"},
         {"已选择的配件", "该配件的详细库存", "该商品进货记录", "该供货商进货记录"},
         true,
         {"00001", "00002", "00003", "00004", "00006"}},
        {"purchase return",
         request(Mode::PurchaseReturn, "主仓库", "00001", "供货商甲"),
         "F_SelectSP1",
         {"所有配件", "该供货商供过商的配件"},
         {"已选择的配件", "该配件退货记录", "该供货商退货记录"},
         false,
         {"00001", "00002", "00003"}},
        {"loss",
         request(Mode::Stock, "二号库"),
         "F_SelectSP1",
         {"所有配件"},
         {"已选择的配件"},
         false,
         {"00006"}},
        {"sale",
         request(Mode::Sales, "主仓库", "00007", "客户乙"),
         "F_SelectSPck",
         {"所有配件", "该客户销售过的配件"},
         {"已选择的配件", "该配件销售记录", "该客户销售记录"},
         false,
         {"00001", "00002", "00003"}},
    };
    // Only visible tabs count, since a mode hides the tabs it does not use.
    auto shownTabs = [](QTabWidget* tabs) {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) out << tabs->tabText(i);
        return out;
    };
    // Each mode sets its own form name, visible tabs, add button and part list.
    for (const Case& c : cases) {
        auto p = open(c.request);
        EXPECT_EQ(p->objectName(), c.form) << c.what;
        EXPECT_EQ(shownTabs(p->PageControl1), c.upperTabs) << c.what;
        EXPECT_EQ(shownTabs(p->PageControl2), c.lowerTabs) << c.what;
        EXPECT_EQ(p->BitBtn3->isVisible(), c.adds) << c.what;
        EXPECT_EQ(listed(p->PartsList), c.listed) << c.what;
        p->reject();
    }

    // A sales return lists every part, without a stock column.
    auto p = open(request(Mode::SalesReturn, "", "00007", "客户乙"));
    EXPECT_EQ(p->DBGridEh1->columnOfField("Part_SL"), -1);
    // Five rows: every part, including those the stock-based modes leave out.
    EXPECT_EQ(p->PartsList->rowCount(), 5);
}

TEST_F(SelectSP, ThePanesFollowThePartOfTheListWhoseRowChanged) {
    auto p = open(request(Mode::Purchase, "", "00001", "供货商甲"));
    // Moving the part list's cursor refreshes the lower panes for that part.
    p->PartsList->locate("P_ID", "00001");
    EXPECT_EQ(p->HistoryList->rowCount(), 2);
    EXPECT_EQ(p->StockList->rowCount(), 1);
    EXPECT_EQ(p->PartnerHistoryList->model()->fetchCount(), 0) << "read when its tab is shown";
    // Showing the tab is what triggers the read of the partner's history.
    p->PageControl2->setCurrentWidget(p->TabSheet6);
    EXPECT_EQ(p->PartnerHistoryList->rowCount(), 4);
    // A part with no purchase history empties the history pane but still has stock.
    p->PartsList->locate("P_ID", "00006");
    EXPECT_EQ(p->HistoryList->rowCount(), 0);
    EXPECT_EQ(p->StockList->rowCount(), 1);

    // The supplier's list fills when it is searched on its own tab.
    p->PageControl1->setCurrentWidget(p->TabSheet2);
    // The partner list stays empty until a search runs on its tab.
    EXPECT_EQ(p->PartnerList->rowCount(), 0);
    p->search();
    EXPECT_EQ(listed(p->PartnerList), (QStringList{"00001", "00002"}));
    // The cursor of the partner list drives the lower panes once that list is current.
    p->PartnerList->locate("P_ID", "00002");
    EXPECT_EQ(p->HistoryList->rowCount(), 1);
    // A line taken from it in a purchase return carries no stock.
}

TEST_F(SelectSP, TheClassPanelFiltersByTheModelAndItsDescendants) {
    auto p = open(request(Mode::Purchase));
    EXPECT_EQ(p->AdvEditBtn1->text(), "所有车型");
    // The button opens the class panel and focus moves into its tree.
    p->AdvEditBtn1Button->click();
    ASSERT_TRUE(p->classPanelShown());
    EXPECT_EQ(focus(), p->RzTreeView1);
    // Choosing a node keeps parts classed under it or under its descendants: here 00001, 00002 and
    // 00006.
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->findCode("00000002"));
    p->Button1->click();
    EXPECT_FALSE(p->classPanelShown());
    EXPECT_EQ(p->AdvEditBtn1->text(), "大众");
    EXPECT_EQ(listed(p->PartsList), (QStringList{"00001", "00002", "00006"}));
    EXPECT_EQ(focus(), p->AdvEdit1);

    // Enter on the top node lifts the filter: parts without a class come back.
    p->showClassPanel();
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->findCode("00000001"));
    // Enter in the tree confirms like Button1 does.
    key(Qt::Key_Return);
    EXPECT_EQ(p->AdvEditBtn1->text(), "所有车型");
    EXPECT_TRUE(p->classCodes().isEmpty());
    EXPECT_EQ(p->PartsList->rowCount(), 5);

    // 取消 changes nothing.
    p->showClassPanel();
    p->RzTreeView1->setCurrentItem(p->RzTreeView1->findCode("00000004"));
    // Button2 closes the panel without changing the filter, so all five parts stay listed.
    p->Button2->click();
    EXPECT_EQ(p->PartsList->rowCount(), 5);
}

// -------------------------------------------------------- staged lines

TEST_F(SelectSP, ALinesPriceButtonOffersThatLinesPartAndChangesOnlyThatLine) {
    auto p = open(request(Mode::Sales, "主仓库", "00007", "客户乙"));
    PartPicker& logic = p->picker();
    // Only the first staged line's id is kept; the second line is there to show it is left alone.
    const qint64 first = logic.stage(logic.offer("00001", PartPicker::List::AllParts), money("1"), 1);
    logic.stage(logic.offer("00002", PartPicker::List::AllParts), money("2"), 1);
    p->DBGridEh3->reload();
    // The list cursor sits on a third part, so the offered prices must come from the line's own
    // part.
    p->PartsList->locate("P_ID", "00003"); // another part under the cursor above
    ModalScript script;
    QStringList offered;
    // Runs when the price chooser opens modally: records every offered name=price pair, selects
    // row 4 (the fifth, the last price) and confirms with SpeedButton1.
    script.then<TF_SelectPrice>([&](TF_SelectPrice& d) {
        for (int r = 0; r < d.AdvStringGrid1->rowCount(); ++r)
            offered << d.AdvStringGrid1->item(r, 0)->text() + "=" + d.AdvStringGrid1->item(r, 1)->text();
        d.AdvStringGrid1->setCurrentCell(4, 0);
        d.SpeedButton1->click();
    });
    p->chooseLinePrice(first);
    EXPECT_EQ(offered, (QStringList{"批发价格1=20.00", "批发价格2=21.00", "批发价格3=22.00", "零售价格=30.00",
                                    "最近售价=35.00"}));
    // Only the first line takes the chosen 35; the second keeps 2.
    EXPECT_EQ(stagedValues(), "00001 35 1 admin; 00002 2 1 admin");
}

TEST_F(SelectSP, ANewStagedPriceIsWrittenAndEnterGoesOnToTheQuantity) {
    auto p = open(request(Mode::Purchase));
    PartPicker& logic = p->picker();
    const qint64 id = logic.stage(logic.offer("00001", PartPicker::List::AllParts), money("12.5"), 1);
    p->DBGridEh3->reload();
    ASSERT_TRUE(p->DBGridEh3->setCurrentCell(id, "dj"));
    p->DBGridEh3->setFocus();
    QTest::keyClick(p->DBGridEh3, Qt::Key_F2);
    QTest::keyClicks(focus(), "13.0625");
    // Enter after the price writes it and moves the cursor to the quantity column.
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(p->DBGridEh3->currentField(), "sl");
    EXPECT_EQ(stagedValues(), "00001 13.0625 1 admin");
    // F2 on the quantity cell edits it the same way.
    QTest::keyClick(p->DBGridEh3, Qt::Key_F2);
    QTest::keyClicks(focus(), "0.125");
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(stagedValues(), "00001 13.0625 0.125 admin");
}

TEST_F(SelectSP, AnEditOpenInTheStagedLinesIsSavedWithThem) {
    auto p = open(request(Mode::Stock, "主仓库"));
    PartPicker& logic = p->picker();
    const qint64 id = logic.stage(logic.offer("00001", PartPicker::List::AllParts), money("11.2345"), 1);
    p->DBGridEh3->reload();
    ASSERT_TRUE(p->DBGridEh3->setCurrentCell(id, "sl"));
    p->DBGridEh3->setFocus();
    QTest::keyClick(p->DBGridEh3, Qt::Key_F2);
    QTest::keyClicks(focus(), "2.5");
    // F5 with the cell editor still open saves the typed 2.5 along with the lines.
    QTest::keyClick(focus(), Qt::Key_F5);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    // The saved line carries the typed quantity, the staged price and a stock value of 7.6.
    EXPECT_EQ(
        count("select count(*) from T_Table where id=:v0 and SL=2.5 and Part_SL=7.6 and DJ=11.2345", {kDoc}),
        1);
}

TEST_F(SelectSP, RemovingALineAsksFirst) {
    auto p = open(request(Mode::Purchase));
    PartPicker& logic = p->picker();
    logic.stage(logic.offer("00001", PartPicker::List::AllParts), money("1"), 1);
    const qint64 second = logic.stage(logic.offer("00002", PartPicker::List::AllParts), money("1"), 1);
    p->DBGridEh3->reload();
    p->DBGridEh3->setCurrentCell(second, "P_ID");
    // Until answer(true) the scripted reply declines, so this first call keeps both lines.
    p->removeLine();
    EXPECT_EQ(lastText(), "是否要删除该配件信息?");
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_EQ(logic.stagedCount(), 2) << "No keeps the line";
    messages.answer(true);
    // With a Yes the line under the cursor (the second) is removed and the grid is refreshed.
    p->removeLine();
    EXPECT_EQ(staged("P_ID as v"), QStringList{"00001"});
    EXPECT_EQ(p->DBGridEh3->rowCount(), 1);
}

// ------------------------------------------------------------ save, quit

TEST_F(SelectSP, SavingNothingIsRefusedAndTheDialogStays) {
    auto p = open(request(Mode::Purchase));
    // Another lower tab is shown first, so the refusal is seen to bring back TabSheet3.
    p->PageControl2->setCurrentWidget(p->TabSheet5);
    key(Qt::Key_F5);
    EXPECT_EQ(lastText(), "还没有选择配件，请先选择配件再保存！");
    EXPECT_EQ(lastCaption(), "系统信息");
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->PageControl2->currentWidget(), p->TabSheet3);
    EXPECT_EQ(focus(), p->AdvEdit1);
}

TEST_F(SelectSP, LeavingWithStagedLinesAsksAndYesDropsExactlyThisDocumentsLines) {
    // A staged row of another document, which must survive this picker's Esc.
    Sql::exec(db(), "insert into T_Table1(id,P_ID,dj,sl,U_Name) values(:v0,'00001',1,1,'admin')",
              {kOtherDoc});
    auto p = open(request(Mode::Purchase));
    PartPicker& logic = p->picker();
    logic.stage(logic.offer("00001", PartPicker::List::AllParts), money("1"), 1);

    // The first Esc asks and gets the declining answer, so the dialog stays.
    key(Qt::Key_Escape);
    EXPECT_EQ(lastText(), "已经选择了配件，是否要退出?");
    EXPECT_EQ(lastCaption(), "系统提示");
    EXPECT_TRUE(p->isVisible()) << "No stays";
    EXPECT_EQ(logic.stagedCount(), 1);

    messages.answer(true);
    key(Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->result(), QDialog::Rejected);
    // Yes deletes this document's staged rows only and saves nothing to T_Table.
    EXPECT_EQ(logic.stagedCount(), 0);
    EXPECT_EQ(count("select count(*) from T_Table1 where id=:v0", {kOtherDoc}), 1);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

TEST_F(SelectSP, ClosingTheWindowKeepsTheStagedLinesForTheNextPicker) {
    {
        auto p = open(request(Mode::Purchase));
        p->picker().stage(p->picker().offer("00002", PartPicker::List::AllParts), money("3"), 2);
        // Closing the window rejects without asking and without dropping the staged line.
        p->close();
        EXPECT_EQ(p->result(), QDialog::Rejected);
        EXPECT_TRUE(messages.log.empty());
    }
    auto again = open(request(Mode::Purchase));
    // A new picker for the same document shows the line left behind, and F5 saves it.
    EXPECT_EQ(again->DBGridEh3->rowCount(), 1);
    key(Qt::Key_F5);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0 and P_ID='00002' and SL=2 and DJ=3", {kDoc}),
              1);
}

// The sales return: a line of −5 that reached the staged lines past
// the entry box (the picker of an older version, or another program) is
// refused by 保存 (F5) by its part, in the return panel's words; nothing
// goes onto the document and the picker stays open with its lines.
TEST_F(SelectSP, SaveRefusesAStagedLineTheDocumentRefuses) {
    auto p = open(request(Mode::SalesReturn));
    // Staged directly through the logic, so the entry box's quantity check is not applied.
    p->picker().stage(p->picker().offer("00001", PartPicker::List::AllParts), money("50"), 6);
    p->picker().stage(p->picker().offer("00002", PartPicker::List::AllParts), money("50"), -5);
    p->DBGridEh3->reload();
    key(Qt::Key_F5);
    ASSERT_EQ(messages.log.size(), 1u);
    // The refusal names the part of the bad line, 00002, before the quantity rule.
    EXPECT_EQ(lastText(), "配件编码：00002  数量不能为负数，请重新输入！");
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(p->picker().stagedCount(), 2);
}

TEST_F(SelectSP, TheStockSidesNewItemSavesLikeSave) {
    auto p = open(request(Mode::Stock, "主仓库"));
    p->picker().stage(p->picker().offer("00001", PartPicker::List::AllParts), money("1"), 1);
    // The popup menu's N3 action accepts the dialog and saves the staged line as F5 does.
    p->PopupMenu1->findChild<QAction*>("N3")->trigger();
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {kDoc}), 1);
}

// ------------------------------------------------------------- new part

TEST_F(SelectSP, NewPartNeedsTheRightAndShowsInTheListWhenSaved) {
    // With the first right at "10" the new-part key is refused; at "11" it opens the part editor.
    dm().context().OperatorName = "clerk";
    dm().context().OperatorRights[0] = "10";
    auto p = open(request(Mode::Purchase));
    key(Qt::Key_F9);
    EXPECT_EQ(lastText(), "您没有权限操作该功能！");

    dm().context().OperatorRights[0] = "11";
    ModalScript script;
    // Runs inside the modal part editor: fills a code and name, picks a class node and confirms.
    script.then<TF_PartBasic>([](TF_PartBasic& e) {
        EXPECT_TRUE(e.CheckBox3->isHidden()) << "one part at a time";
        e.AdvEdit1->setText("00009");
        e.AdvEdit2->setText("新配件");
        e.RzTreeView1->setCurrentItem(e.RzTreeView1->findCode("00000004"));
        e.SpeedButton1Click();
        e.Button1Click();
    });
    key(Qt::Key_F9);
    // The saved part joins the list, six rows now, with the cursor on it.
    EXPECT_EQ(p->PartsList->rowCount(), 6);
    EXPECT_EQ(p->PartsList->currentValue("P_ID").toString(), "00009");
}

// Prices show every decimal they keep in the picker's lists, and a fifth
// decimal typed rounds to four (tie to even) alike in the entry box and in
// the staged line's price cell.
TEST_F(SelectSP, PricesShowEveryDecimalAndAFifthTypedRoundsAlikeInTheBoxAndTheLines) {
    auto p = open(request(Mode::Purchase, "", "00001", "供货商甲"));
    DataGrid* parts = p->DBGridEh1;
    int row = -1;
    // Finds the row of 00001 by its shown code, since rows need not be in code order.
    for (int r = 0; r < parts->model()->rowCount(); ++r)
        if (parts->displayText(r, parts->columnOfField("P_ID")) == "00001") row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(parts->displayText(row, parts->columnOfField("P_PurchasePrice1")), "10.1234");
    // A price with fewer decimals still shows at least two, e.g. 2.5 as "2.50".
    EXPECT_EQ(parts->displayText(row, parts->columnOfField("P_PurchasePrice2")), "2.50");

    const struct {
        const char* typed;
        const char* kept;
        const char* shown;
        const char* amount; // × 3, in whole cents
    } cases[] = {
        {"10.12345", "10.1234", "10.1234", "30.37"},
        {"10.12355", "10.1236", "10.1236", "30.37"},
        {"0.005", "0.005", "0.005", "0.02"},
        {"12.5", "12.5", "12.50", "37.50"},
    };
    LineGrid* lines = p->DBGridEh3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Sql::exec(db(), "delete from T_Table1");
        lines->reload();
        p->AdvEdit1->setFocus();
        type("hhs");
        key(Qt::Key_Return);
        ASSERT_TRUE(p->entryShown());
        type(QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        type("3");
        key(Qt::Key_Return);
        ASSERT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(stagedValues(), QString("00003 %1 3 admin").arg(c.kept));
        EXPECT_EQ(lines->displayText(0, lines->columnOfField("dj")), c.shown);
        EXPECT_EQ(lines->displayText(0, lines->columnOfField("zje")), c.amount);

        // The same text typed into the line's price cell keeps the same price.
        Sql::exec(db(), "update T_Table1 set dj=1");
        lines->reload();
        ASSERT_TRUE(lines->setCurrentCell(lines->keyAt(0), "dj"));
        lines->setFocus();
        QTest::keyClick(lines, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(focus());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // A price rounded shows its rounded value in the cell first.
        const bool rounds = QString::fromLatin1(c.typed) != QString::fromLatin1(c.kept);
        // On a rounding, Enter leaves the editor open with the rounded text and writes nothing
        // yet; a second Enter writes it.
        EXPECT_EQ(focus() == editor, rounds);
        if (focus() == editor) {
            EXPECT_EQ(editor->text(), c.kept);
            EXPECT_EQ(stagedValues(), "00003 1 3 admin");
            QTest::keyClick(editor, Qt::Key_Return);
        }
        EXPECT_EQ(stagedValues(), QString("00003 %1 3 admin").arg(c.kept));
        EXPECT_EQ(lines->displayText(0, lines->columnOfField("dj")), c.shown);
    }
}

// The entry box's price, typed with more decimals than a price keeps, is
// never staged before the operator has seen its rounded value: confirmed
// with a click on 确定 straight from the price it shows the rounded value
// and stops once, as Enter and Tab show it on their way to the quantity.
// Trailing zeros are no decimals.
TEST_F(SelectSP, AnEntryPriceOfMoreDecimalsIsShownRoundedBeforeItIsStaged) {
    // Three ways to confirm the entry box: Button3 clicked from the price, Enter twice, or Tab
    // then Button3.
    enum class Path { ClickFromPrice, EnterThenEnter, TabThenClick };
    const struct {
        const char* typed;
        Path path;
        bool stops; // the confirmation stages nothing, once
        const char* shown;
        const char* staged;
    } cases[] = {
        {"55.55555", Path::ClickFromPrice, true, "55.5556", "55.5556"},
        {"55.55555", Path::EnterThenEnter, false, "55.5556", "55.5556"},
        {"55.55555", Path::TabThenClick, false, "55.5556", "55.5556"},
        {"12.34560", Path::ClickFromPrice, false, "12.3456", "12.3456"},
        {"12.3456", Path::ClickFromPrice, false, "12.3456", "12.3456"},
    };
    auto p = open(request(Mode::Purchase, "", "00001", "供货商甲"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(int(c.path)));
        Sql::exec(db(), "delete from T_Table1");
        p->DBGridEh3->reload();
        p->AdvEdit1->setFocus();
        type("hhs");
        key(Qt::Key_Return);
        ASSERT_TRUE(p->entryShown());
        ASSERT_EQ(focus(), p->AdvEdit2);
        // 55.55555 has five decimals and becomes 55.5556; 12.34560 only adds a trailing zero, so
        // it is not rounded.
        type(QString::fromLatin1(c.typed));
        if (c.path == Path::EnterThenEnter) {
            key(Qt::Key_Return);
            EXPECT_EQ(p->AdvEdit2->text(), c.shown);
            key(Qt::Key_Return);
        } else {
            if (c.path == Path::TabThenClick) {
                key(Qt::Key_Tab);
                EXPECT_EQ(p->AdvEdit2->text(), c.shown);
            }
            // Button3 confirms the entry box, like Enter in the quantity.
            QTest::mouseClick(p->Button3, Qt::LeftButton);
        }
        EXPECT_EQ(p->entryShown(), c.stops);
        // The first click shows the rounded price and keeps focus on it, staging nothing; the
        // second stages it.
        if (c.stops) {
            EXPECT_EQ(p->AdvEdit2->text(), c.shown);
            EXPECT_EQ(focus(), p->AdvEdit2);
            EXPECT_EQ(stagedValues(), "");
            QTest::mouseClick(p->Button3, Qt::LeftButton);
            EXPECT_FALSE(p->entryShown());
        }
        // Every path stages the rounded price with the quantity 1 the box opened with, and shows
        // no message.
        EXPECT_EQ(stagedValues(), QString("00003 %1 1 admin").arg(c.staged));
        EXPECT_TRUE(messages.log.empty()) << lastText().toStdString();
    }
}
