// Quantities a document does not take: one rule for each kind of document
// (LineQuantity::check), judged on every path that puts a line into it. A
// purchase, sale, transfer, loss or gain refuses a line of 0 or less, a
// return a negative one, a repair order and an estimate one that is not a
// whole number above 0, a count a negative count; when it is saved (posted
// or kept as a draft), picked, taken from a draft, a posted document or an
// estimate: before anything is written and before the amount checks that
// such a line would trip.

#include "shopyear.h"

#include "estimates.h"
#include "linequantity.h"
#include "partpicker.h"
#include "reopen.h"

namespace {
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString Cash = QStringLiteral("现金");
const QDate Day(2024, 3, 1);

enum class Doc { Purchase, PurchaseReturn, Sale, SaleReturn, Transfer, Loss, Gain, RepairOrder };

const char* docName(Doc d) {
    switch (d) {
    case Doc::Purchase:
        return "purchase";
    case Doc::PurchaseReturn:
        return "purchase return";
    case Doc::Sale:
        return "sale";
    case Doc::SaleReturn:
        return "sales return";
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
        case Doc::Purchase:
        case Doc::PurchaseReturn: {
            Purchase::PurchaseHeader h;
            h.kind = d == Doc::Purchase ? Purchase::Kind::Purchase : Purchase::Kind::Return;
            h.number = number = *Purchase::nextNumber(db(), h.kind, Day, ctx());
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
        case Doc::Sale:
        case Doc::SaleReturn: {
            const Sales::Kind kind = d == Doc::Sale ? Sales::Kind::Sale : Sales::Kind::Return;
            Sales::SalesHeader h;
            h.number = number = *Sales::nextNumber(db(), kind, Day, ctx());
            h.linesKey = linesKey;
            h.date = Day;
            h.customerId = QStringLiteral("00001");
            h.customerName = customerName(h.customerId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            h.settlement = Cash;
            h.dueDate = Day.addMonths(1);
            addLines(linesKey, lines);
            Sales::SalesDocument doc = Sales::load(db(), kind, h);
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

// Each kind × each refused quantity, the line alone and beside a good one,
// written straight into the form's lines past every screen: the posting's
// own check refuses it, names the line's part, focuses the grid and writes
// nothing.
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
    // A return takes 0 (as its line panel does) but never a negative line,
    // which would move stock the other way past every rule.
    for (Doc d : {Doc::PurchaseReturn, Doc::SaleReturn}) {
        cases.push_back({d, -5, LineQuantity::NegativeText});
        cases.push_back({d, -0.001, LineQuantity::NegativeText});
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

// The case: a sales return of 00002 −5 beside 00001 +6, its lines
// staged past the screens. The posting refuses the negative line by its
// part and in the return panel's words; the stock of 00002 is not taken out
// (with 库存为零时允许出库 off it would go below 0), nothing is written.
TEST_F(LineQuantities, ASalesReturnWithANegativeLineTakesNoStockOut) {
    exec("update Sys_Setup set Fkc=0");
    ctx().AllowNegativeStock = false;
    const int before = movements();
    const std::optional<Refusal> refusal = save(Doc::SaleReturn, {{"00001", 6, "50"}, {"00002", -5, "50"}});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text, QStringLiteral("配件编码：00002  数量不能为负数，请重新输入！"));
    EXPECT_EQ(movements(), before);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00002")), 10);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00001")), 10);
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_EQ(count("select count(*) from KhFk"), 0);
    EXPECT_EQ(customerBalance(QStringLiteral("00001")), Currency());
    // A return of 0 still posts, as its panel takes it.
    EXPECT_EQ(save(Doc::SaleReturn, {{"00001", 1, "50"}, {"00002", 0, "50"}}), std::nullopt);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00002")), 10);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The rule of every kind in one table, in the words each kind's line panel
// shows: what every path below judges by.
TEST_F(LineQuantities, OneRuleForEachKindOfDocument) {
    using D = LineQuantity::Document;
    const QString positive = LineQuantity::NotPositiveText, negative = LineQuantity::NegativeText,
                  fraction = LineQuantity::FractionText, count = LineQuantity::NegativeCountText;
    struct Row {
        D doc;
        std::optional<QString> minus, zero, half;
    };
    const std::vector<Row> table{
        {D::Purchase, positive, positive, std::nullopt},
        {D::PurchaseReturn, negative, std::nullopt, std::nullopt},
        {D::Sale, positive, positive, std::nullopt},
        {D::SaleReturn, negative, std::nullopt, std::nullopt},
        {D::Transfer, positive, positive, std::nullopt},
        {D::Loss, positive, positive, std::nullopt},
        {D::Overflow, positive, positive, std::nullopt},
        {D::RepairOrder, negative, positive, fraction},
        {D::Estimate, negative, positive, fraction},
        {D::Count, count, std::nullopt, std::nullopt},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(int(r.doc));
        EXPECT_EQ(LineQuantity::check(r.doc, -1), r.minus);
        EXPECT_EQ(LineQuantity::check(r.doc, 0), r.zero);
        EXPECT_EQ(LineQuantity::check(r.doc, 0.5), r.half);
        EXPECT_EQ(LineQuantity::check(r.doc, 2), std::nullopt);
        EXPECT_TRUE(LineQuantity::check(r.doc, std::nan("")).has_value());
    }
    EXPECT_EQ(positive, QStringLiteral("数量必须大于0！"));
    EXPECT_EQ(negative, QStringLiteral("数量不能为负数，请重新输入！"));
}

// A draft keeps nothing its posting would refuse: a draft of every kind
// with a refused line, written straight into the form's lines, is not
// saved; the message names the part; no draft row is written and the form
// keeps its lines.
TEST_F(LineQuantities, ADraftOfEveryKindRefusesALineItsDocumentRefuses) {
    for (Doc d : {Doc::Purchase, Doc::PurchaseReturn, Doc::Sale, Doc::SaleReturn, Doc::RepairOrder}) {
        SCOPED_TRACE(docName(d));
        const QString linesKey = dm().newLinesKey();
        addLines(linesKey, {{"00001", 2, "10"}, {"00002", -3, "10"}});
        QString error;
        switch (d) {
        case Doc::Purchase:
        case Doc::PurchaseReturn: {
            Purchase::PurchaseHeader h;
            h.kind = d == Doc::Purchase ? Purchase::Kind::Purchase : Purchase::Kind::Return;
            h.linesKey = linesKey;
            h.date = Day;
            h.supplierId = QStringLiteral("00001");
            h.supplierName = supplierName(h.supplierId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            Purchase::PurchaseDocument doc = Purchase::load(db(), h);
            const Purchase::DraftResult r = Purchase::saveDraft(db(), doc, QTime(9, 0, 0));
            EXPECT_FALSE(r.saved);
            error = r.error;
            break;
        }
        case Doc::Sale:
        case Doc::SaleReturn: {
            const Sales::Kind kind = d == Doc::Sale ? Sales::Kind::Sale : Sales::Kind::Return;
            Sales::SalesHeader h;
            h.linesKey = linesKey;
            h.date = Day;
            h.customerId = QStringLiteral("00001");
            h.customerName = customerName(h.customerId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            Sales::SalesDocument doc = Sales::load(db(), kind, h);
            const Sales::DraftResult r = Sales::saveDraft(db(), doc, QTime(9, 0, 0));
            EXPECT_FALSE(r.saved);
            error = r.error;
            break;
        }
        default: {
            Repair::RepairHeader h;
            h.number = Repair::nextNumber(db(), Day, QTime(9, 0, 0));
            h.linesKey = linesKey;
            h.date = Day;
            h.customerId = QStringLiteral("00002");
            h.customerName = customerName(h.customerId);
            h.warehouse = Main;
            h.handler = QStringLiteral("张三");
            const Repair::DraftResult r = Repair::saveDraft(db(), Repair::load(db(), h), QTime(9, 0, 0));
            EXPECT_TRUE(r.number.isEmpty());
            error = r.error;
            break;
        }
        }
        EXPECT_EQ(error, QStringLiteral("配件编码：00002  ") + (d == Doc::Purchase || d == Doc::Sale
                                                                    ? LineQuantity::NotPositiveText
                                                                    : LineQuantity::NegativeText));
        EXPECT_EQ(count("select count(*) from TempSheet"), 0);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {linesKey}), 2);
        ScratchLines::clear(db(), linesKey);
    }
}

// The part picker of every kind: its entry box and its staged lines refuse
// what the document refuses (a sales return's −5 as a purchase return's),
// and its save refuses a staged line that reached the staged lines past
// the entry box: nothing moves into the document's lines.
TEST_F(LineQuantities, ThePickerOfEveryKindRefusesWhatItsDocumentRefuses) {
    using Mode = Pickers::PartRequest::Mode;
    struct Case {
        Mode mode;
        bool count;
        std::optional<QString> minus, zero;
    };
    const QString positive = LineQuantity::NotPositiveText, negative = LineQuantity::NegativeText;
    const std::vector<Case> cases{
        {Mode::Purchase, false, positive, positive},
        {Mode::PurchaseReturn, false, negative, std::nullopt},
        {Mode::Stock, false, positive, positive},
        {Mode::Stock, true, LineQuantity::NegativeCountText, std::nullopt},
        {Mode::Sales, false, positive, positive},
        {Mode::SalesReturn, false, negative, std::nullopt},
        {Mode::RepairOrder, false, negative, positive},
        {Mode::Estimate, false, negative, positive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + int(c.count));
        Pickers::PartRequest r;
        r.mode = c.mode;
        r.countMode = c.count;
        r.linesKey = dm().newLinesKey();
        r.warehouse = Main;
        r.partnerId = QStringLiteral("00001");
        PartPicker picker(dm(), r);
        EXPECT_EQ(picker.quantityRefusal(-5), c.minus);
        EXPECT_EQ(picker.quantityRefusal(0), c.zero);
        EXPECT_EQ(picker.quantityRefusal(3), std::nullopt);
        // Staged past the entry box (stage() judges nothing).
        picker.stage(picker.offer(QStringLiteral("00001"), PartPicker::List::AllParts), C("10"), 2);
        picker.stage(picker.offer(QStringLiteral("00002"), PartPicker::List::AllParts), C("10"), -5);
        const Check refused = picker.save();
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->text, QStringLiteral("配件编码：00002  ") + *c.minus);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {r.linesKey}), 0);
        EXPECT_EQ(picker.stagedCount(), 2);
        picker.discard();
    }
}

// Lines taken from a draft or a posted document into a purchase, purchase
// return, sale or sales return: the quantity typed to take is judged by
// the taking document's rule (0 leaves the line out), and a taken line the
// rule refuses (a draft line written past the screens) refuses the copy:
// the form keeps the lines it had.
TEST_F(LineQuantities, LinesTakenFromADraftOrAPostedDocumentFollowTheTakingDocumentsRule) {
    const QString who = ctx().OperatorName;
    for (const int kind : {int(smkPurchase), int(smkPurchaseReturn), int(smkSale), int(smkSaleReturn)}) {
        SCOPED_TRACE(kind);
        const LineQuantity::Document doc = *LineQuantity::ofMove(kind);
        const Reopen::Caller caller = Reopen::caller(kind);
        const bool moves = kind == smkPurchase || kind == smkSale;
        EXPECT_EQ(Reopen::takeQuantityRefusal(caller, -1),
                  moves ? LineQuantity::NotPositiveText : LineQuantity::NegativeText);
        EXPECT_EQ(Reopen::takeQuantityRefusal(caller, 0), std::nullopt);
        EXPECT_EQ(Reopen::takeQuantityRefusal(caller, 2), std::nullopt);

        const QString draft = QStringLiteral("T-20240301090000");
        exec("delete from TempSheet");
        for (const auto& [part, qty] : {std::pair{"00001", 2.0}, std::pair{"00002", -4.0}})
            exec("insert into TempSheet(id,P_ID,sl,dj,Zt,W_Name,Provide_id,Provide_Name,Date_Time,Savezt) "
                 "values(:v0,:v1,:v2,10,:v3,'总库','00001','x','2024-03-01',0)",
                 {draft, QString::fromLatin1(part), qty, kind});
        const QString linesKey = dm().newLinesKey();
        addLines(linesKey, {{"00003", 1, "7"}});
        Reopen::stageDraft(db(), draft, who);
        const Reopen::CopyResult copy = Reopen::replaceLines(db(), linesKey, draft, who, doc);
        EXPECT_FALSE(copy.copied);
        EXPECT_EQ(copy.error, QStringLiteral("配件编码：00002  ") + *LineQuantity::check(doc, -4));
        EXPECT_EQ(Sql::texts(db(), QStringLiteral("select P_ID from T_Table where id=:v0"), {linesKey}),
                  QStringList{QStringLiteral("00003")});
        ScratchLines::clear(db(), linesKey);
    }
}

// An estimate keeps only whole part quantities above 0, and one written past
// its screens (a negative line in Quotations) or a repair draft's negative
// line starts no repair order: nothing is taken, the message names the part.
TEST_F(LineQuantities, AnEstimateAndARepairDraftTakeNoRefusedLineIntoARepairOrder) {
    Estimates::EstimateHeader e;
    e.number = Estimates::nextNumber(db(), Day, QTime(9, 0, 0));
    e.linesKey = dm().newLinesKey();
    e.date = Day;
    e.customerId = QStringLiteral("00002");
    e.customerName = customerName(e.customerId);
    e.handler = QStringLiteral("张三");
    for (const double qty : {-2.0, 0.0, 1.5}) {
        SCOPED_TRACE(qty);
        ScratchLines::clear(db(), e.linesKey);
        addLines(e.linesKey, {{"00001", 1, "95"}, {"00002", qty, "20"}});
        const Estimates::SaveResult r = Estimates::save(db(), e, QTime(9, 0, 0));
        ASSERT_TRUE(r.refusal.has_value());
        EXPECT_EQ(r.refusal->text, QStringLiteral("配件编码：00002  ") +
                                       *LineQuantity::check(LineQuantity::Document::Estimate, qty));
        EXPECT_EQ(count("select count(*) from Quotations"), 0);
    }
    ScratchLines::clear(db(), e.linesKey);
    addLines(e.linesKey, {{"00001", 1, "95"}, {"00002", 2, "20"}});
    const Estimates::SaveResult saved = Estimates::save(db(), e, QTime(9, 0, 0));
    ASSERT_TRUE(saved.ok());
    exec("update Quotations set sl=-2 where P_ID='00002'");

    const QString orderLines = dm().newLinesKey();
    addLines(orderLines, {{"00003", 1, "7"}});
    try {
        Estimates::copyToOrder(db(), saved.number, orderLines, ctx().OperatorName);
        ADD_FAILURE() << "an estimate's negative line was taken";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("配件编码：00002  ") + LineQuantity::NegativeText);
    }
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select P_ID from T_Table where id=:v0"), {orderLines}),
              QStringList{QStringLiteral("00003")});

    exec("insert into TempSheet(id,P_ID,sl,dj,wx_zt,Zt,W_Name,Provide_id,Provide_Name,Date_Time,Savezt) "
         "values('WX-1','00002',-1,20,0,:v0,'总库','00002','鸿运车行','2024-03-01',0)",
         {int(smkRepair)});
    try {
        Repair::openDraft(db(), orderLines, QStringLiteral("WX-1"), ctx().OperatorName);
        ADD_FAILURE() << "a repair draft's negative line was taken";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("配件编码：00002  ") + LineQuantity::NegativeText);
    }
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select P_ID from T_Table where id=:v0"), {orderLines}),
              QStringList{QStringLiteral("00003")});
}

// A count takes no negative count, however it reaches the sheet: picked
// (the picker's lines past its entry box) or written straight into the
// sheet's lines, where the save and the correction refuse it by its part
// and book nothing.
TEST_F(LineQuantities, ACountTakesNoNegativeCountOnAnyPath) {
    StockCount::Sheet sheet;
    sheet.warehouse = Main;
    sheet.date = Day;
    sheet.handler = QStringLiteral("张三");
    sheet.number = StockCount::newNumber(db(), QDateTime(Day, QTime(9, 0, 0)));
    const QString linesKey = dm().newLinesKey();
    addLines(linesKey, {{"00001", 3, "5"}, {"00002", -1, "8"}});
    const StockCount::Picked picked = StockCount::addPickedLines(db(), sheet, linesKey);
    ASSERT_TRUE(picked.refusal.has_value());
    EXPECT_EQ(picked.refusal->text, QStringLiteral("配件编码：00002  盘点数量不能小于0！"));
    EXPECT_EQ(count("select count(*) from StockPD"), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {linesKey}), 0);

    addLines(linesKey, {{"00001", 3, "5"}, {"00002", 4, "8"}});
    const StockCount::Picked good = StockCount::addPickedLines(db(), sheet, linesKey);
    ASSERT_FALSE(good.refusal.has_value());
    EXPECT_EQ(good.added, 2);
    exec("update StockPD set PD_SL=-2 where P_ID='00002'");
    const std::optional<Refusal> refused = StockCount::checkSave(db(), sheet);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, QStringLiteral("配件编码：00002  盘点数量不能小于0！"));
    ScriptedMessages messages;
    messages.answer(true);
    const int before = movements();
    const StockCount::CorrectionResult r = StockCount::correct(dm(), sheet, messages);
    EXPECT_EQ(r.status, StockCount::CorrectionResult::Status::Refused);
    EXPECT_EQ(movements(), before);
    EXPECT_DOUBLE_EQ(stockQty(QStringLiteral("00002")), 10);
}
