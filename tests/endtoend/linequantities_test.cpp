// Quantities a document does not take: every document that moves parts
// refuses a line of 0 or less when it is saved, and a repair order one that
// is not a whole number, before anything is written and before the amount
// checks that such a line would trip.

#include "shopyear.h"

#include "linequantity.h"

namespace {
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString Cash = QStringLiteral("现金");
const QDate Day(2024, 3, 1);

enum class Doc { Purchase, Sale, Transfer, Loss, Gain, RepairOrder };

const char* docName(Doc d) {
    switch (d) {
    case Doc::Purchase:
        return "purchase";
    case Doc::Sale:
        return "sale";
    case Doc::Transfer:
        return "transfer";
    case Doc::Loss:
        return "loss";
    case Doc::Gain:
        return "gain";
    case Doc::RepairOrder:
        return "repair order";
    }
    return "";
}
} // namespace

class LineQuantities : public ShopYear {
protected:
    LineQuantities() {
        holdStock(QStringLiteral("00001"), Main, 10, "5");
        holdStock(QStringLiteral("00002"), Main, 10, "8");
    }

    // Saves a document of the kind with the lines, everything paid; the
    // refusal it gives (nullopt once posted). The lines are dropped after.
    std::optional<Refusal> save(Doc d, const std::vector<ScriptLine>& lines) {
        std::optional<Refusal> refusal;
        QString number;
        const QString linesKey = dm().newLinesKey();
        ScriptedMessages messages;
        messages.answer(true); // a shortage question would be answered Yes
        switch (d) {
        case Doc::Purchase: {
            Purchase::PurchaseHeader h;
            h.number = number = *Purchase::nextNumber(db(), Purchase::Kind::Purchase, Day, ctx());
            h.linesKey = linesKey;
            h.date = Day;
            h.supplierId = QStringLiteral("00001");
            h.supplierName = supplierName(h.supplierId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            h.settlement = Cash;
            addLines(linesKey, lines);
            Purchase::PurchaseDocument doc = Purchase::load(db(), h);
            doc.header.paid = doc.payable();
            refusal = Purchase::post(dm(), doc, messages).refusal;
            break;
        }
        case Doc::Sale: {
            Sales::SalesHeader h;
            h.number = number = *Sales::nextNumber(db(), Sales::Kind::Sale, Day, ctx());
            h.linesKey = linesKey;
            h.date = Day;
            h.customerId = QStringLiteral("00001");
            h.customerName = customerName(h.customerId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            h.settlement = Cash;
            h.dueDate = Day.addMonths(1);
            addLines(linesKey, lines);
            Sales::SalesDocument doc = Sales::load(db(), Sales::Kind::Sale, h);
            doc.header.received = doc.due();
            refusal = Sales::post(dm(), doc, messages).refusal;
            break;
        }
        case Doc::Transfer:
        case Doc::Loss:
        case Doc::Gain: {
            StockDocument::Header h;
            h.kind = d == Doc::Transfer ? StockDocument::Kind::Transfer
                     : d == Doc::Loss   ? StockDocument::Kind::Loss
                                        : StockDocument::Kind::Overflow;
            h.number = number = *StockDocument::nextNumber(db(), h.kind, Day, ctx());
            h.linesKey = linesKey;
            h.date = Day;
            h.warehouse = Main;
            if (d == Doc::Transfer) h.receiving = Branch;
            h.handler = QStringLiteral("张三");
            addLines(linesKey, lines);
            StockDocument::Document doc = StockDocument::load(db(), h);
            refusal = StockDocument::post(dm(), doc, messages).refusal;
            break;
        }
        case Doc::RepairOrder: {
            Repair::RepairHeader h;
            h.number = number = Repair::nextNumber(db(), Day, QTime(9, 0, 0));
            h.linesKey = linesKey;
            h.date = Day;
            h.customerId = QStringLiteral("00002");
            h.customerName = customerName(h.customerId);
            h.pickupDate = Day;
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            h.settlement = Cash;
            addLines(linesKey, lines);
            Repair::RepairOrder o = Repair::load(db(), h);
            o.header.received = o.total();
            refusal = Repair::post(dm(), o, messages).refusal;
            break;
        }
        }
        ScratchLines::clear(db(), linesKey);
        return refusal;
    }

    int movements() { return count("select count(*) from StockChange"); }
};

// Each kind × each refused quantity, the line alone and beside a good one:
// the refusal names the line's part, focuses the grid and writes nothing.
TEST_F(LineQuantities, EveryDocumentThatMovesPartsRefusesAQuantityItDoesNotTake) {
    struct Case {
        Doc doc;
        double qty;
        QString text;
    };
    std::vector<Case> cases;
    for (Doc d : {Doc::Purchase, Doc::Sale, Doc::Transfer, Doc::Loss, Doc::Gain, Doc::RepairOrder}) {
        cases.push_back({d, 0, LineQuantity::NotPositiveText});
        cases.push_back(
            {d, -5, d == Doc::RepairOrder ? LineQuantity::NegativeText : LineQuantity::NotPositiveText});
    }
    cases.push_back({Doc::RepairOrder, 0.5, LineQuantity::FractionText});
    cases.push_back({Doc::RepairOrder, 2.5, LineQuantity::FractionText});

    const int before = movements();
    for (const Case& c : cases) {
        for (bool alone : {true, false}) {
            SCOPED_TRACE(std::string(docName(c.doc)) + " " + Quantity::toText(c.qty).toStdString() +
                         (alone ? " alone" : " beside a good line"));
            std::vector<ScriptLine> lines;
            if (!alone) lines.push_back({"00001", 2, "10"});
            lines.push_back({"00002", c.qty, "10"});
            const std::optional<Refusal> refusal = save(c.doc, lines);
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->text, QStringLiteral("配件编码：00002  ") + c.text);
            EXPECT_EQ(refusal->field, QStringLiteral("DBGridEh1"));
        }
    }
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00002")), 10);
    EXPECT_EQ(supplierBalance(), Currency());
    EXPECT_EQ(customerBalance(), Currency());
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// What the documents take still posts: a fraction above 0, a whole number
// on a repair order, and a purchase return under its own rule.
TEST_F(LineQuantities, QuantitiesAboveZeroPost) {
    const int before = movements();
    for (Doc d : {Doc::Purchase, Doc::Sale, Doc::Transfer, Doc::Loss, Doc::Gain}) {
        SCOPED_TRACE(docName(d));
        EXPECT_EQ(save(d, {{"00002", 0.5, "10"}}), std::nullopt);
    }
    EXPECT_EQ(save(Doc::RepairOrder, {{"00002", 1, "10"}}), std::nullopt);
    EXPECT_FALSE(purchase(Purchase::Kind::Return, Day, QStringLiteral("00001"), Main, {{"00001", 0.5, "5"}},
                          "2.5", "0", Cash)
                     .isEmpty());
    EXPECT_EQ(movements(), before + 8); // a transfer moves out and in
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}
