// The part lines of every entry form — purchase, purchase return, sale,
// sales return, transfer, loss, gain, repair order and estimate — as the
// operator meets them: the grid's columns, what can be typed and picked, the
// line commands, the line panel, the quantity a line may take, the price
// right and the question on closing with lines.

#include "TF_DocumentForm.h"
#include "TF_P_Purchase.h"
#include "TF_S_XS.h"
#include "TF_StockDocument.h"
#include "TF_wx_Quotations.h"
#include "TF_wx_wxd.h"
#include "linegrid.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "rights.h"
#include "scratchlines.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QWidget>(TDM&, Messages&)>;

template <class Form, class... Args> Factory make(Args... args) {
    return [=](TDM& dm, Messages& m) -> std::unique_ptr<QWidget> {
        return std::make_unique<Form>(dm, m, args...);
    };
}

struct Case {
    const char* name;
    Factory open;
    QStringList columns;          // shown, in order
    bool priceTyped;              // 单价 can be typed in place with every right
    bool priceRight;              // and is locked without the rights
    bool priceList;               // "…" in 单价 and "选择其它价格" in the panel
    const char* priceCaption;     // the panel's price box
    bool keyHints;                // the line commands' hints name F8, F9, F10
    const char* negativeQuantity; // what "-1" typed into 数量 says
    const char* zeroQuantity;     // and "0" (empty: taken)
    const char* closeQuestion;
};

const QStringList kShown{"配件编码", "配件名称", "单位", "是否进口", "单价", "数量", "总金额", "备注"};
const QStringList kNoImport{"配件编码", "配件名称", "单位", "单价", "数量", "总金额", "备注"};

QStringList shownColumns(const LineGrid* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QString linesKey(QWidget* form) {
    if (auto* d = qobject_cast<DocumentForm*>(form)) return d->linesKey();
    return qobject_cast<TF_wx_wxd*>(form)->linesKey();
}

void readLines(QWidget* form) {
    if (auto* d = qobject_cast<DocumentForm*>(form))
        d->OpenPJ();
    else
        qobject_cast<TF_wx_wxd*>(form)->OpenPJ();
}

// One line of two P1 at 10.00 in the form's scratch lines, shown in its grid.
qint64 addShownLine(const QSqlDatabase& db, QWidget* form) {
    const qint64 line = ScratchLines::add(db, linesKey(form), "admin", "P1", 2, *Currency::parse("10"));
    readLines(form);
    return line;
}

// The line's price and quantity as stored: "10.0|2.0".
QString storedLine(const QSqlDatabase& db, qint64 line) {
    return Sql::scalar(db, QStringLiteral("select dj||'|'||sl from T_Table where Auto_ID=:v0"), {line})
        .toString();
}

// The part every case adds a line of: P1 刹车片.
void addThePart(const QSqlDatabase& db) {
    Sql::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套')"));
}

// The form opened, shown and made the active window, as the operator has it.
std::unique_ptr<QWidget> shownForm(const Factory& open, TDM& dm, Messages& messages) {
    std::unique_ptr<QWidget> form = open(dm, messages);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

// The line panel opened on the current line (its "修改" button) and `text`
// typed over what `box` shows.
void typeInPanel(QWidget* form, NumberEdit* box, const QString& text) {
    form->findChild<QToolButton*>("EditPartButton")->click();
    typeOver(box, text);
}

// Closes the form as the operator does (its "退出(Esc)"); true when it closed.
bool closeForm(QWidget* form) {
    if (auto* d = qobject_cast<DocumentForm*>(form)) return d->FormCloseQuery();
    auto* dialog = qobject_cast<QDialog*>(form);
    dialog->reject();
    return !dialog->isVisible();
}

} // namespace

TEST(PartLines, EveryEntryFormShowsAndGuardsItsLinesAsConfigured) {
    TestAccountSet set;
    ScriptedMessages messages;
    addThePart(set.db());
    const std::vector<Case> cases{
        {"配件入库单", make<TF_P_Purchase>(), kShown, true, true, true, "进价：", true, "数量必须大于0！",
         "数量必须大于0！", "有配件正在入库是否确认要退出?"},
        {"配件退货", make<TF_P_TH>(), kShown, true, true, true, "进价：", true,
         "数量不能为负数，请重新输入！", "", "有配件正在退货是否确认要退出?"},
        {"配件销售", make<TF_S_XS>(Sales::Kind::Sale), kShown, true, true, true, "售价：", true,
         "数量必须大于0！", "数量必须大于0！", "有配件正在销售是否确认要退出?"},
        {"销售退货", make<TF_S_XS>(Sales::Kind::Return), kShown, true, true, true, "售价：", true,
         "数量不能为负数，请重新输入！", "", "有配件正在退货是否确认要退出?"},
        {"库存调拔", make<TF_StockDocument>(StockDocument::Kind::Transfer), kNoImport, false, false, false,
         "成本价：", true, "数量必须大于0！", "数量必须大于0！", "有配件正在进行调拔是否确认要退出?"},
        {"报损单", make<TF_StockDocument>(StockDocument::Kind::Loss), kNoImport, false, false, false,
         "成本价：", true, "数量必须大于0！", "数量必须大于0！", "有配件正在进行报损是否确认要退出?"},
        {"报溢单", make<TF_StockDocument>(StockDocument::Kind::Overflow), kNoImport, false, false, false,
         "成本价：", true, "数量必须大于0！", "数量必须大于0！", "有配件正在进行报溢是否确认要退出?"},
        {"维修单", make<TF_wx_wxd>(), kNoImport, true, true, true, "售价：", false,
         "数量不能为负数，请重新输入！", "数量必须大于0！", "是否确认要退出维修单?"},
        {"估价单",
         make<TF_wx_Quotations>(),
         {"配件编码", "配件名称", "单位", "单价", "数量", "总金额", "确认更换", "备注"},
         true,
         false,
         true,
         "售价：",
         false,
         "数量不能为负数，请重新输入！",
         "数量必须大于0！",
         "是否确认要退出估价单?"},
    };
    OperatorContext& ctx = set.dm().context();
    const OperatorContext admin = ctx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx = admin;
        std::unique_ptr<QWidget> form = shownForm(c.open, set.dm(), messages);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.name));
        auto* grid = form->findChild<LineGrid*>("DBGridEh1");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(shownColumns(grid), c.columns);
        EXPECT_EQ(grid->isFieldEditable("dj"), c.priceTyped);
        EXPECT_TRUE(grid->isFieldEditable("sl"));
        EXPECT_TRUE(grid->isFieldEditable("bz"));
        EXPECT_EQ(grid->hasButton("dj"), c.priceList);

        // The line commands and the panel.
        QStringList commands, hints;
        for (const char* name : {"AddPartButton", "EditPartButton", "DeletePartButton"}) {
            auto* b = form->findChild<QToolButton*>(name);
            ASSERT_NE(b, nullptr) << name;
            commands << b->text();
            hints << b->toolTip();
        }
        EXPECT_EQ(commands, (QStringList{"添加配件", "修改配件", "删除配件"}));
        const QStringList keyHints{"快捷键F8", "快捷键F9", "快捷键F10"};
        EXPECT_EQ(hints, c.keyHints ? keyHints : QStringList(3, QString()));
        auto* panel = form->findChild<QFrame*>("Panel3");
        ASSERT_NE(panel, nullptr);
        QStringList captions;
        for (const QLabel* l : panel->findChildren<QLabel*>())
            captions << l->text();
        EXPECT_EQ(captions, (QStringList{QString::fromUtf8(c.priceCaption), "数量：", "总金额："}));
        const QList<NumberEdit*> boxes = panel->findChildren<NumberEdit*>();
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_EQ(boxes[0]->isEnabled(), c.priceTyped);
        auto* pricePicker = panel->findChild<QToolButton*>("SpeedButton10");
        ASSERT_NE(pricePicker, nullptr);
        EXPECT_EQ(pricePicker->isVisibleTo(panel), c.priceList);
        EXPECT_EQ(pricePicker->toolTip(), "选择其它价格");

        // A quantity typed into the grid that the form does not take is
        // refused with the form's text, and the line keeps its quantity.
        const qint64 line = addShownLine(set.db(), form.get());
        ASSERT_EQ(grid->rowCount(), 1);
        for (const auto& [typed, refusal] :
             {std::pair{"-1", c.negativeQuantity}, std::pair{"0", c.zeroQuantity}}) {
            SCOPED_TRACE(typed);
            messages.log.clear();
            ASSERT_TRUE(grid->setCurrentCell(line, "sl"));
            QTest::keyClicks(grid, QString::fromLatin1(typed).left(1));
            QWidget* editor = grid->indexWidget(grid->currentIndex());
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QString::fromLatin1(typed).mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            const double stored =
                Sql::scalar(set.db(), QStringLiteral("select sl from T_Table where Auto_ID=:v0"), {line})
                    .toDouble();
            if (!*refusal) {
                EXPECT_TRUE(messages.log.empty());
                EXPECT_EQ(stored, 0);
                continue;
            }
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].text, QString::fromUtf8(refusal));
            EXPECT_EQ(stored, 2);
        }

        // The panel of "修改配件": Enter in its quantity writes the line.
        messages.log.clear();
        form->findChild<QToolButton*>("EditPartButton")->click();
        ASSERT_TRUE(panel->isVisible());
        boxes[1]->selectAll();
        QTest::keyClicks(boxes[1], "3");
        QTest::keyClick(boxes[1], Qt::Key_Return);
        EXPECT_TRUE(messages.log.empty());
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(Sql::scalar(set.db(), QStringLiteral("select sl from T_Table where Auto_ID=:v0"), {line})
                      .toDouble(),
                  3);

        // Closing with the line asks the form's question; No keeps it.
        messages.log.clear();
        messages.answer(false);
        EXPECT_FALSE(closeForm(form.get()));
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.closeQuestion));
        ScratchLines::clear(set.db(), linesKey(form.get()));
        form->hide();
        form.reset();

        // Without the rights the price is locked where a right guards it,
        // in the grid and in the panel.
        ctx.OperatorName = QStringLiteral("clerk");
        for (QString& rights : ctx.OperatorRights)
            rights = QString(30, '0');
        form = c.open(set.dm(), messages);
        grid = form->findChild<LineGrid*>("DBGridEh1");
        const bool typed = c.priceTyped && !c.priceRight;
        EXPECT_EQ(grid->isFieldEditable("dj"), typed);
        EXPECT_EQ(form->findChild<QFrame*>("Panel3")->findChildren<NumberEdit*>().value(0)->isEnabled(),
                  typed);
        EXPECT_TRUE(grid->isFieldEditable("sl"));
    }
}

// Saving (F5 or a click on "保存(F5)") with the line panel open writes what
// the panel shows by the panel's own rules before the save goes on: a price
// of more decimals shows rounded first and stops once with the panel open;
// nothing typed into the panel is dropped. On every entry form with the
// panel.
TEST(PartLines, SavingWithTheLinePanelOpenWritesWhatItShows) {
    TestAccountSet set;
    ScriptedMessages messages;
    addThePart(set.db());
    const struct {
        const char* name;
        Factory open;
        bool priceTyped; // the panel's price box takes a price
    } cases[] = {
        {"配件入库单", make<TF_P_Purchase>(), true},
        {"配件退货", make<TF_P_TH>(), true},
        {"配件销售", make<TF_S_XS>(Sales::Kind::Sale), true},
        {"销售退货", make<TF_S_XS>(Sales::Kind::Return), true},
        {"库存调拔", make<TF_StockDocument>(StockDocument::Kind::Transfer), false},
        {"报损单", make<TF_StockDocument>(StockDocument::Kind::Loss), false},
        {"报溢单", make<TF_StockDocument>(StockDocument::Kind::Overflow), false},
        {"维修单", make<TF_wx_wxd>(), true},
        {"估价单", make<TF_wx_Quotations>(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> form = shownForm(c.open, set.dm(), messages);
        auto* panel = form->findChild<QFrame*>("Panel3");
        auto* save = form->findChild<QPushButton*>("Button1");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(save, nullptr);
        const QList<NumberEdit*> boxes = panel->findChildren<NumberEdit*>();
        NumberEdit* typedBox = boxes.value(c.priceTyped ? 0 : 1);
        const qint64 line = addShownLine(set.db(), form.get());
        const auto stored = [&] { return storedLine(set.db(), line); };
        // The save goes on after the line is written, up to the header's
        // first refusal (nothing is chosen on this set): no dialog opens.
        const auto pressSave = [&](const std::function<void()>& press) {
            ModalScript none;
            press();
            QApplication::processEvents();
        };
        const auto openPanel = [&](const char* text) {
            messages.log.clear();
            typeInPanel(form.get(), typedBox, QString::fromLatin1(text));
            ASSERT_TRUE(panel->isVisible());
        };

        if (c.priceTyped) {
            // F5 with a rounded price: shown first, the panel open, nothing written.
            openPanel("20.55555");
            QTest::keyClick(typedBox, Qt::Key_F5);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(typedBox->text(), "20.5556");
            EXPECT_EQ(stored(), "10.0|2.0");
            EXPECT_TRUE(messages.log.empty());
            // F5 again: the panel written, then the save.
            pressSave([&] { QTest::keyClick(typedBox, Qt::Key_F5); });
            EXPECT_FALSE(panel->isVisible());
            EXPECT_EQ(stored(), "20.5556|2.0");
        }
        // A click on 保存 with the panel open writes it too.
        openPanel(c.priceTyped ? "21.5" : "3");
        pressSave([&] { QTest::mouseClick(save, Qt::LeftButton); });
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(stored(), c.priceTyped ? "21.5|2.0" : "10.0|3.0");
        ScratchLines::clear(set.db(), linesKey(form.get()));
        form->hide();
    }
}

// 生成维修单 with the estimate's line panel open writes what the panel shows
// before the estimate is stored, as 保存 does.
TEST(PartLines, ConvertingAnEstimateWithTheLinePanelOpenWritesWhatItShows) {
    TestAccountSet set;
    ScriptedMessages messages;
    addThePart(set.db());
    std::unique_ptr<QWidget> form = shownForm(make<TF_wx_Quotations>(), set.dm(), messages);
    auto* panel = form->findChild<QFrame*>("Panel3");
    auto* convert = form->findChild<QPushButton*>("Button3");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(convert, nullptr);
    ASSERT_EQ(convert->text(), "生成维修单");
    NumberEdit* price = panel->findChildren<NumberEdit*>().value(0);
    const qint64 line = addShownLine(set.db(), form.get());
    typeInPanel(form.get(), price, QStringLiteral("21.5"));
    ASSERT_TRUE(panel->isVisible());
    {
        // The estimate's header is refused (nothing is chosen on this set): no dialog opens.
        ModalScript none;
        QTest::mouseClick(convert, Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(storedLine(set.db(), line), "21.5|2.0");
}

// A price of more decimals typed into a document's 单价 cell and saved by a
// click on "保存(F5)" (the edit ends as the focus leaves) is shown rounded
// in its cell and stops the save once; the next click saves.
TEST(PartLines, ASaveClickedAfterARoundedGridPriceStopsOnce) {
    TestAccountSet set;
    ScriptedMessages messages;
    addThePart(set.db());
    const struct {
        const char* name;
        Factory open;
    } cases[] = {
        {"配件入库单", make<TF_P_Purchase>()},
        {"配件退货", make<TF_P_TH>()},
        {"配件销售", make<TF_S_XS>(Sales::Kind::Sale)},
        {"销售退货", make<TF_S_XS>(Sales::Kind::Return)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> form = shownForm(c.open, set.dm(), messages);
        auto* grid = form->findChild<LineGrid*>("DBGridEh1");
        auto* save = form->findChild<QPushButton*>("Button1");
        const qint64 line = addShownLine(set.db(), form.get());
        messages.log.clear();
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentCell(line, "dj"));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "41.123456");
        {
            ModalScript none; // the first click asks nothing
            QTest::mouseClick(save, Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_TRUE(messages.log.empty());
        EXPECT_EQ(grid->currentKey().toLongLong(), line);
        EXPECT_EQ(Currency::fromVariant(grid->value(grid->rowOfKey(line), "dj")),
                  *Currency::parse("41.1235"));
        {
            ModalScript none; // the next goes on to the header's first refusal
            QTest::mouseClick(save, Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_EQ(messages.log.size(), 1u) << "the save went on";
        ScratchLines::clear(set.db(), linesKey(form.get()));
        form->hide();
    }
}
