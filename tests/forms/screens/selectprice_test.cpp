/*
 * Tests how a part's prices are offered and picked. PartPrices::forPart reads them from PartBasic,
 * plus the customer's last sale price from khxsje, giving caption and price rows for each kind of
 * price list. The TF_SelectPrice picker shows those rows in a two-column grid. SelectPrice runs
 * the picker modally and returns the price of the row taken, or nothing on cancel. SelectPartPrice
 * chains the read and the pick, and reports a failed read through Messages. Because the picker
 * blocks, each test queues its clicks and keys with whenShown before calling the function that
 * opens it.
 */
#include "TF_SelectPrice.h"
#include "messages.h"
#include "partprices.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure output as quoted text instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The parse result is dereferenced unchecked, so it is only called with literals that parse.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// A part whose every price differs, some with four decimals.
void addPart(const QSqlDatabase& db) {
    Sql::exec(db,
              "insert into PartBasic(P_ID, P_Name, P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, "
              "Lately_PurchasePrice, P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice) "
              "values('00001', :v0, 10.1234, 11.5, 12, 9.8765, 20.005, 21, 22.4449, 30)",
              {S("机油滤清器")});
    Sql::exec(db, "insert into khxsje(C_id, P_id, je) values('00007', '00001', 18.8888)");
}

// Turns options into caption and text pairs, so whole lists compare in one EXPECT_EQ and the text
// shows every decimal the price keeps.
std::vector<std::pair<QString, QString>> shown(const std::vector<PriceOption>& rows) {
    std::vector<std::pair<QString, QString>> out;
    for (const PriceOption& o : rows)
        out.emplace_back(o.caption, o.price.toText());
    return out;
}

// Runs `act` on the picker once it is showing modally; a picker that is
// still open afterwards fails the test instead of waiting for ever.
void whenShown(std::function<void(TF_SelectPrice*)> act) {
    // A zero timer fires once an event loop runs, which is the modal loop SelectPrice starts, so
    // the active modal widget is then the picker; done(-1) ends that loop so a stuck picker
    // returns instead of blocking the test.
    QTimer::singleShot(0, [act] {
        auto* picker = qobject_cast<TF_SelectPrice*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda returns only from the lambda, leaving the modal loop
        // running.
        ASSERT_TRUE(picker);
        act(picker);
        if (picker->isVisible()) {
            ADD_FAILURE() << "the picker stayed open";
            picker->done(-1);
        }
    });
}

void doubleClickCell(QTableWidget* grid, int row, int col) {
    // The single click first makes the cell current, as the first press of a real double click
    // would, before the double click takes it.
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST(PartPrices, EachCallerIsOfferedItsPricesExactly) {
    TestAccountSet set;
    addPart(set.db());
    using Rows = std::vector<std::pair<QString, QString>>;
    // Purchase adds 最近进价 to the three planned prices that Stock offers; Sales adds 最近售价, the
    // khxsje amount for customer 00007, to the four that Repair offers.
    const std::pair<PriceList, Rows> cases[] = {
        {PriceList::Purchase,
         {{S("计划进价1"), "10.1234"},
          {S("计划进价2"), "11.5"},
          {S("计划进价3"), "12"},
          {S("最近进价"), "9.8765"}}},
        {PriceList::Stock, {{S("计划进价1"), "10.1234"}, {S("计划进价2"), "11.5"}, {S("计划进价3"), "12"}}},
        {PriceList::Sales,
         {{S("批发价格1"), "20.005"},
          {S("批发价格2"), "21"},
          {S("批发价格3"), "22.4449"},
          {S("零售价格"), "30"},
          {S("最近售价"), "18.8888"}}},
        {PriceList::Repair,
         {{S("批发价格1"), "20.005"},
          {S("批发价格2"), "21"},
          {S("批发价格3"), "22.4449"},
          {S("零售价格"), "30"}}},
    };
    for (const auto& [list, rows] : cases)
        EXPECT_EQ(shown(PartPrices::forPart(set.dm(), list, "00001", "00007")), rows)
            << static_cast<int>(list);

    // Another customer never bought it; a missing part offers zeros.
    EXPECT_EQ(PartPrices::forPart(set.dm(), PriceList::Sales, "00001", "00008").back().price, Currency());
    // Part 99999 has no row, yet a full list of options comes back, each priced zero.
    for (const PriceOption& o : PartPrices::forPart(set.dm(), PriceList::Purchase, "99999"))
        EXPECT_TRUE(o.price.isZero());
}

TEST(SelectPrice, ShowsThePricesWithEveryDecimalTheyKeepAndStartsOnTheFirst) {
    // The prices show the display rule: 10.125 keeps its three decimals, 0 shows as 0.00 and -3.5
    // as -3.50, so at least two decimals and more where the value has them.
    const std::vector<PriceOption> rows{
        {S("计划进价1"), money("10.125")}, {S("计划进价2"), money("0")}, {S("计划进价3"), money("-3.5")}};
    TF_SelectPrice picker(rows);
    EXPECT_EQ(picker.windowTitle(), S("选择价格"));
    QTableWidget* grid = picker.AdvStringGrid1;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), S("价格类型"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), S("价格"));
    EXPECT_EQ(grid->item(0, 0)->text(), S("计划进价1"));
    EXPECT_EQ(grid->item(0, 1)->text(), "10.125");
    EXPECT_EQ(grid->item(1, 1)->text(), "0.00");
    EXPECT_EQ(grid->item(2, 1)->text(), "-3.50");
    // selectedRow reports 1 while the first row is current, before any choice is made.
    EXPECT_EQ(picker.selectedRow(), 1);
}

TEST(SelectPrice, ReturnsTheExactPriceOfTheRowTaken) {
    // The caller gets the stored value of the row taken.
    const std::vector<PriceOption> rows{{S("批发价格1"), money("20.005")},
                                        {S("批发价格2"), money("21")},
                                        {S("批发价格3"), money("22.4449")},
                                        {S("零售价格"), money("30")},
                                        {S("最近售价"), money("18.8888")}};
    struct Case {
        const char* name;
        std::function<void(TF_SelectPrice*)> act;
        std::optional<Currency> expected;
    };
    // Each act runs inside the open picker; an expected nullopt means the picker was cancelled.
    const Case cases[] = {
        {"OK without a choice takes the first price", [](TF_SelectPrice* p) { p->SpeedButton1->click(); },
         money("20.005")},
        {"a double click on a row takes it",
         [](TF_SelectPrice* p) { doubleClickCell(p->AdvStringGrid1, 4, 1); }, money("18.8888")},
        {"a chosen row and OK",
         [](TF_SelectPrice* p) {
             p->AdvStringGrid1->setCurrentCell(2, 0);
             p->SpeedButton1->click();
         },
         money("22.4449")},
        {"a double click on the header takes the chosen row",
         [](TF_SelectPrice* p) {
             p->AdvStringGrid1->setCurrentCell(3, 1);
             QHeaderView* h = p->AdvStringGrid1->horizontalHeader();
             // Five pixels into the first section, both across and down, hits the header itself
             // rather than a cell.
             QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(0) + 5, 5));
         },
         money("30")},
        {"Down and Enter in the grid take the row moved to",
         [](TF_SelectPrice* p) {
             p->AdvStringGrid1->setFocus();
             QTest::keyClick(p->AdvStringGrid1, Qt::Key_Down);
             QTest::keyClick(p->AdvStringGrid1, Qt::Key_Down);
             QTest::keyClick(p->AdvStringGrid1, Qt::Key_Return);
         },
         money("22.4449")},
        {"Enter of the keypad on the first row",
         [](TF_SelectPrice* p) { QTest::keyClick(p->AdvStringGrid1, Qt::Key_Enter, Qt::KeypadModifier); },
         money("20.005")},
        {"Esc cancels even after a choice",
         [](TF_SelectPrice* p) {
             p->AdvStringGrid1->setCurrentCell(1, 0);
             QTest::keyClick(p, Qt::Key_Escape);
         },
         std::nullopt},
        {"取消 cancels",
         [](TF_SelectPrice* p) {
             p->AdvStringGrid1->setCurrentCell(1, 0);
             p->SpeedButton2->click();
         },
         std::nullopt},
    };
    // whenShown must be queued before SelectPrice, because SelectPrice does not return until the
    // picker closes.
    for (const Case& c : cases) {
        whenShown(c.act);
        EXPECT_EQ(SelectPrice(rows), c.expected) << c.name;
    }
}

TEST(SelectPrice, OffersAPartsPricesFromTheDatabase) {
    TestAccountSet set;
    addPart(set.db());
    ScriptedMessages messages;
    // With customer unset, Purchase offers four rows, the last being 最近进价 at 9.8765 from
    // Lately_PurchasePrice.
    whenShown([](TF_SelectPrice* p) {
        EXPECT_EQ(p->AdvStringGrid1->rowCount(), 4);
        EXPECT_EQ(p->AdvStringGrid1->item(3, 0)->text(), S("最近进价"));
        EXPECT_EQ(p->AdvStringGrid1->item(3, 1)->text(), "9.8765");
        p->AdvStringGrid1->setCurrentCell(3, 0);
        p->SpeedButton1->click();
    });
    EXPECT_EQ(SelectPartPrice(set.dm(), messages, PriceList::Purchase, "00001"), money("9.8765"));
    EXPECT_TRUE(messages.log.empty());

    // A read that fails is reported and offers nothing.
    Sql::exec(set.db(), "alter table PartBasic rename column P_PurchasePrice1 to gone");
    EXPECT_EQ(SelectPartPrice(set.dm(), messages, PriceList::Stock, "00001"), std::nullopt);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "error");
    EXPECT_EQ(messages.log[0].caption, S("系统信息"));
}
