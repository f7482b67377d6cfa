/*
 * Checks the purchase query views and the payables pages against three documents that SetUp posts
 * over a small vehicle-model tree. Each test builds filters and turns them into statements through
 * MovementStatements or Payables. It runs them with rowsOf and compares row counts, sums or single
 * fields with amounts worked out by hand from the posted lines. All helpers share the fixture's
 * database and the category tree loaded at the end of SetUp, so codesOf works only after that
 * load. Some tests first edit the posted rows and then read the views again: amounts set to null,
 * times moved to day edges, an extra model node.
 */
#include "payables.h"
#include "purchasefixture.h"
#include "purchasequery.h"
#include "queryframe.h"
#include "queryrows.h"

#include <QSqlRecord>
#include <functional>
#include <map>

using namespace Purchase;

namespace {

// Vehicle models: 所有车型 > 丰田 > 卡罗拉, 所有车型 > 本田. 刹车片 fits
// 卡罗拉, 机油滤清器 本田, 火花塞 no model at all. Three documents are
// posted: a purchase from 华通汽配 into 总库 on 5 March (刹车片 10 × 12.5,
// 机油滤清器 4 × 3.3333), a return of 2 刹车片 at 12.5 to 华通汽配 on 6 March,
// and a purchase from 远大配件 into 分库 on 7 March (火花塞 5 × 2.2,
// 刹车片 2 × 13).
class PurchaseQueryTest : public PurchaseTest {
protected:
    // Part_Class is emptied before the four nodes go in, so the tree holds only the models
    // described above. A node's father is the parent's Child_Num, and the root's father is "0". A
    // part's P_Specifications holds the code of the model it fits, and the empty value given to
    // 00003 is what keeps 火花塞 out of the model views.
    void SetUp() override {
        exec("delete from Part_Class");
        node(1, "0", "00000001", "所有车型");
        node(2, "00000001", "00000002", "丰田");
        node(3, "00000002", "00000003", "卡罗拉");
        node(4, "00000001", "00000004", "本田");
        exec("update PartBasic set P_Specifications='00000003',P_NameShort='SCP' where P_ID='00001'");
        exec("update PartBasic set P_Specifications='00000004' where P_ID='00002'");
        exec("update PartBasic set P_Specifications='' where P_ID='00003'");
        // Gives the second purchase a handler of its own, so the employee filters have two names
        // to tell apart.
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");

        PurchaseHeader p1 = header(QDate(2024, 3, 5));
        // 10 × 12.5 = 125 and 4 × 3.3333 = 13.3332, which the totals count as 13.33, so this
        // purchase comes to 138.33.
        line(p1, QStringLiteral("00001"), 10, "12.5");
        line(p1, QStringLiteral("00002"), 4, "3.3333");
        PurchaseDocument d1 = document(p1);
        // ASSERT in SetUp stops the test when a post fails, so every test body can rely on all
        // three documents being posted and their numbers stored.
        ASSERT_EQ(post(d1).status, PostResult::Status::Posted);
        purchase1 = p1.number;

        PurchaseHeader r1 = returnHeader(QDate(2024, 3, 6));
        // 2 × 12.5 = 25. The document and line views that add amounts count it as −25.
        line(r1, QStringLiteral("00001"), 2, "12.5");
        PurchaseDocument d2 = document(r1);
        ASSERT_EQ(post(d2).status, PostResult::Status::Posted);
        return1 = r1.number;

        PurchaseHeader p2 = header(QDate(2024, 3, 7));
        p2.supplierId = QStringLiteral("00002");
        p2.supplierName = QStringLiteral("远大配件");
        p2.warehouse = QStringLiteral("分库");
        p2.handler = QStringLiteral("李四");
        p2.invoiceNo = QStringLiteral("FP-88");
        line(p2, QStringLiteral("00003"), 5, "2.2");
        line(p2, QStringLiteral("00001"), 2, "13");
        // 5 × 2.2 = 11 plus 2 × 13 = 26 makes 37 due. With 20 paid, 17 stays open, the only open
        // amount of the month.
        PurchaseDocument d3 = document(p2, C("20"));
        ASSERT_EQ(post(d3).status, PostResult::Status::Posted);
        purchase2 = p2.number;

        // Loaded after the nodes are inserted, so that codesOf and the class tests find all four
        // codes.
        tree = loadCategoryTree(db(), TreeTable::Part_Class);
    }
    // Inserts one model node with Folder and FileType set to 0. The name goes through fromUtf8 so
    // the Chinese text is stored as written.
    void node(int id, const char* father, const char* code, const char* name) {
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(:v0,:v1,:v2,:v3,0,0)",
             {id, father, code, QString::fromUtf8(name)});
    }
    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    // Adds the named column of every row as Currency, so a negative amount on the return lowers
    // the total.
    Currency sum(const std::vector<Row>& rs, const QString& field) {
        Currency total;
        for (const Row& r : rs)
            total += Currency::fromVariant(r.at(field));
        return total;
    }
    // Returns a pointer into rs, valid only while that vector lives, or nullptr when no row's
    // field equals value. When several rows match, the first one wins.
    const Row* find(const std::vector<Row>& rs, const QString& field, const QVariant& value) {
        for (const Row& r : rs)
            if (r.at(field) == value) return &r;
        return nullptr;
    }
    // The whole of March 2024, which holds all three posted documents. Tests start from it and
    // narrow one field at a time.
    PurchaseQuery::Filters march() {
        PurchaseQuery::Filters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }
    // The tree lookup is dereferenced unchecked, so code must name a node loaded in SetUp. For
    // 00000002 the result is 00000002 and 00000003, as TheTopNodeOfTheTreeIsNoFilter checks.
    QStringList codesOf(const char* code) {
        return QueryFrame::chooseClass(*tree.find(QString::fromUtf8(code)), QStringLiteral("所有车型")).codes;
    }

    QString purchase1, return1, purchase2;
    CategoryTree tree;
};

} // namespace

// Each filter alone and some together, on the documents and on the lines.
TEST_F(PurchaseQueryTest, EachFilterNarrowsTheViewsAsTheFilterBarSays) {
    using PurchaseQuery::DocKind;
    // One row per filter setting. The four counts are the expected row counts of the documents,
    // movements, summary and classes statements, in that order.
    struct Case {
        const char* what;
        std::function<void(PurchaseQuery::Filters&)> set;
        int documents;
        int lines;
        int parts;  // view 2: parts with a vehicle model
        int models; // view 4
    };
    // The month has 3 documents with 2 + 1 + 2 = 5 lines, and only 刹车片 and 机油滤清器 carry a model.
    // The supplier filter needs the whole name, so 华通 finds nothing. The search finds part names
    // and short codes only on lines, whatever their case (scp finds SCP), and invoice numbers only
    // on documents. Model codes leave the documents list whole and cut the lines: 丰田 with 卡罗拉
    // keeps the three 刹车片 lines. A quote in the search is matched as text and finds nothing.
    const std::vector<Case> cases{
        {"the month", [](auto&) {}, 3, 5, 2, 2},
        {"purchases only", [](auto& f) { f.kind = DocKind::Purchase; }, 2, 4, 2, 2},
        {"returns only", [](auto& f) { f.kind = DocKind::Return; }, 1, 1, 1, 1},
        {"first day to the return", [](auto& f) { f.last = QDate(2024, 3, 6); }, 2, 3, 2, 2},
        {"the last day alone", [](auto& f) { f.first = f.last = QDate(2024, 3, 7); }, 1, 2, 1, 1},
        {"the day after", [](auto& f) { f.first = f.last = QDate(2024, 3, 8); }, 0, 0, 0, 0},
        {"from after to",
         [](auto& f) {
             // A first day after the last one is an empty period, not one whose ends are swapped.
             f.first = QDate(2024, 3, 7);
             f.last = QDate(2024, 3, 5);
         },
         0, 0, 0, 0},
        {"supplier by its whole name", [](auto& f) { f.supplier = QStringLiteral("华通汽配"); }, 2, 3, 2, 2},
        {"supplier by part of its name", [](auto& f) { f.supplier = QStringLiteral("华通"); }, 0, 0, 0, 0},
        {"warehouse", [](auto& f) { f.warehouse = QStringLiteral("分库"); }, 1, 2, 1, 1},
        {"employee", [](auto& f) { f.employee = QStringLiteral("李四"); }, 1, 2, 1, 1},
        {"part name", [](auto& f) { f.search = QStringLiteral("刹车"); }, 0, 3, 1, 1},
        {"short code", [](auto& f) { f.search = QStringLiteral("scp"); }, 0, 3, 1, 1},
        {"invoice number", [](auto& f) { f.search = QStringLiteral("FP-8"); }, 1, 0, 0, 0},
        {"return number", [](auto& f) { f.search = QStringLiteral("CT2024"); }, 1, 1, 1, 0},
        {"blank search", [](auto& f) { f.search = QStringLiteral("  "); }, 3, 5, 2, 2},
        {"model with the one below it", [&](auto& f) { f.classes = codesOf("00000002"); }, 3, 3, 1, 1},
        {"a leaf model", [&](auto& f) { f.classes = codesOf("00000004"); }, 3, 1, 1, 1},
        {"the top node", [&](auto& f) { f.classes = codesOf("00000001"); }, 3, 5, 2, 2},
        {"model and supplier",
         [&](auto& f) {
             // Of 远大配件's two lines, only 刹车片 has a model under 丰田, so one document and one line
             // remain.
             f.classes = codesOf("00000002");
             f.supplier = QStringLiteral("远大配件");
         },
         1, 1, 1, 1},
        {"a quote in the search", [](auto& f) { f.search = QStringLiteral("刹'"); }, 0, 0, 0, 0},
    };
    // Each case starts from a fresh March filter, so no setting carries over into the next case.
    // c.what names the failing case in the message.
    for (const Case& c : cases) {
        PurchaseQuery::Filters f = march();
        c.set(f);
        EXPECT_EQ(rows(MovementStatements::documents(PurchaseQuery::kinds(), f)).size(), size_t(c.documents))
            << c.what;
        EXPECT_EQ(rows(MovementStatements::movements(PurchaseQuery::kinds(), f)).size(), size_t(c.lines))
            << c.what;
        EXPECT_EQ(rows(MovementStatements::summary(PurchaseQuery::kinds(), f)).size(), size_t(c.parts))
            << c.what;
        EXPECT_EQ(rows(MovementStatements::classes(PurchaseQuery::kinds(), f)).size(), size_t(c.models))
            << c.what;
    }
}

TEST_F(PurchaseQueryTest, TotalsAgreeWithThePostedDocuments) {
    // Due: 138.33 − 25 + 37 = 150.33. Paid: 138.33 − 25 + 20 = 133.33, since only the second
    // purchase keeps money open.
    const auto docs = rows(MovementStatements::documents(PurchaseQuery::kinds(), march()));
    ASSERT_EQ(docs.size(), 3u);
    // Newest first; the return's amounts are negative.
    EXPECT_EQ(docs[0].at("id").toString(), purchase2);
    EXPECT_EQ(docs[1].at("id").toString(), return1);
    EXPECT_EQ(sum(docs, "YF_je"), C("138.33") - C("25") + C("37"));
    EXPECT_EQ(sum(docs, "SF_je"), C("138.33") - C("25") + C("20"));
    EXPECT_EQ(sum(docs, "qk"), C("17"));
    // The documents view must add up to the YF_je stored on the headers whose dj_zt is 1 or 2.
    const Currency stored =
        Currency::fromVariant(scalar("select sum(YF_je) from PJ_RK where dj_zt in (1,2)"));
    EXPECT_EQ(sum(docs, "YF_je"), stored);

    const auto lines = rows(MovementStatements::movements(PurchaseQuery::kinds(), march()));
    // Line amounts carry the return's sign as well, so they add up to the same 150.33 as the
    // documents' due amounts.
    EXPECT_EQ(sum(lines, "zje"), C("150.33"));

    // A return lowers the part's quantity and amount, but its price weighs
    // with its magnitude in the average price.
    const auto parts = rows(MovementStatements::summary(PurchaseQuery::kinds(), march()));
    const Row* pads = find(parts, "P_ID", "00001");
    ASSERT_NE(pads, nullptr);
    // For 刹车片 the quantity is 10 − 2 + 2 = 10 and the amount 125 − 25 + 26 = 126. The average
    // counts the return by magnitude: (125 + 25 + 26) / (10 + 2 + 2) = 176 / 14 = 12.5714.
    EXPECT_DOUBLE_EQ(pads->at("rksl").toDouble(), 10);
    EXPECT_EQ(Currency::fromVariant(pads->at("zje")), C("126"));
    EXPECT_EQ(Currency::fromVariant(pads->at("rkje")), C("12.5714"));
    EXPECT_EQ(pads->at("NoteName").toString(), "卡罗拉");
    EXPECT_EQ(find(parts, "P_ID", "00003"), nullptr); // no vehicle model

    const auto models = rows(MovementStatements::classes(PurchaseQuery::kinds(), march()));
    const Row* corolla = find(models, "splx", "卡罗拉");
    ASSERT_NE(corolla, nullptr);
    // 卡罗拉 holds only 刹车片: 10 + 2 = 12 bought for 125 + 26 = 151, 2 returned for 25, which leaves
    // 10 for 126.
    EXPECT_DOUBLE_EQ(corolla->at("jhsl").toDouble(), 12);
    EXPECT_EQ(Currency::fromVariant(corolla->at("jhje")), C("151"));
    EXPECT_DOUBLE_EQ(corolla->at("thsl").toDouble(), 2);
    EXPECT_EQ(Currency::fromVariant(corolla->at("thje")), C("25"));
    EXPECT_DOUBLE_EQ(corolla->at("zsl").toDouble(), 10);
    EXPECT_EQ(Currency::fromVariant(corolla->at("zje")), C("126"));
}

// An empty amount on a header counts 0 in its open amount, as in the
// supplier's balance, instead of leaving the open amount empty.
TEST_F(PurchaseQueryTest, AnEmptyAmountCountsZeroInTheOpenAmount) {
    struct Case {
        const char* column;
        const char* qk; // of the purchase from 远大配件: 37 due, 20 paid, 0 off
    };
    // The open amount is due − paid − off, with an empty column counted as 0. Empty YF_je gives 0
    // − 20 − 0 = −20, empty SF_je gives 37 − 0 − 0 = 37, and empty YH_je gives 37 − 20 − 0 = 17.
    const Case cases[] = {{"YF_je", "-20"}, {"SF_je", "37"}, {"YH_je", "17"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // All three amounts are written back first, so only this case's column is empty and not
        // also the one emptied in the case before.
        exec("update PJ_RK set YF_je=37,SF_je=20,YH_je=0 where id=:v0", {purchase2});
        // A column name cannot be a bound parameter, so it goes into the text with arg. Its values
        // come only from the fixed table above.
        Sql::exec(db(),
                  QStringLiteral("update PJ_RK set %1=null where id=:v0").arg(QString::fromLatin1(c.column)),
                  {purchase2});
        const auto docs = rows(MovementStatements::documents(PurchaseQuery::kinds(), march()));
        const Row* d = find(docs, "id", purchase2);
        ASSERT_NE(d, nullptr);
        ASSERT_FALSE(d->at("qk").isNull());
        EXPECT_EQ(Currency::fromVariant(d->at("qk")), C(c.qk));
    }
}

TEST_F(PurchaseQueryTest, ModelsThatShareANameMakeOneRow) {
    // A second node named 本田 under the top is given to 火花塞, which had no model. The two 本田 nodes
    // then make one row: 13.33 for 机油滤清器 plus 5 × 2.2 = 11 for 火花塞, and 卡罗拉 is the other of the
    // two rows.
    node(5, "00000001", "00000005", "本田");
    exec("update PartBasic set P_Specifications='00000005' where P_ID='00003'");
    const auto models = rows(MovementStatements::classes(PurchaseQuery::kinds(), march()));
    ASSERT_EQ(models.size(), 2u);
    const Row* honda = find(models, "splx", "本田");
    ASSERT_NE(honda, nullptr);
    EXPECT_EQ(Currency::fromVariant(honda->at("zje")), C("13.33") + C("11"));
}

TEST_F(PurchaseQueryTest, DocumentLinesShowMagnitudes) {
    // documentLines reads one document's lines. For the return, quantity 2 and amount 25 come out
    // positive, unlike in the signed movements view, and an unknown number gives no rows.
    const auto lines =
        rows(MovementStatements::lines(MovementStatements::documentLines(PurchaseQuery::kinds(), return1)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].at("sl").toDouble(), 2);
    EXPECT_EQ(Currency::fromVariant(lines[0].at("zje")), C("25"));
    EXPECT_TRUE(rows(MovementStatements::lines(MovementStatements::documentLines(PurchaseQuery::kinds(),
                                                                                 QStringLiteral("nothing"))))
                    .empty());
}

TEST_F(PurchaseQueryTest, TheTopNodeOfTheTreeIsNoFilter) {
    const QString all = QStringLiteral("所有车型");
    // The top node's choice is no filter and keeps the text it was given. Any other node's choice
    // is named after the node and lists its own code first, then the codes below it.
    const QueryFrame::ClassChoice top = QueryFrame::chooseClass(*tree.find("00000001"), all);
    EXPECT_FALSE(top.isFilter());
    EXPECT_EQ(top.text, all);
    const QueryFrame::ClassChoice toyota = QueryFrame::chooseClass(*tree.find("00000002"), all);
    EXPECT_EQ(toyota.text, "丰田");
    EXPECT_EQ(toyota.codes, (QStringList{"00000002", "00000003"}));
    const QueryFrame::ClassChoice leaf = QueryFrame::chooseClass(*tree.find("00000003"), all);
    EXPECT_EQ(leaf.codes, QStringList{"00000003"});
}

TEST_F(PurchaseQueryTest, ARowOpensItsStoredDocumentForReprint) {
    const auto docs = rows(MovementStatements::documents(PurchaseQuery::kinds(), march()));
    for (const Row& r : docs) {
        // The row's Dj_zt picks the stored kind: the return opens as TH and the purchases as RK.
        // The reprint job then holds that document's lines, 1 for the return and 2 for each
        // purchase.
        const auto ref = MovementStatements::headerDocument(PurchaseQuery::kinds(), r.at("Dj_zt").toInt(),
                                                            r.at("id").toString());
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->kind, r.at("id").toString() == return1 ? StoredDocument::TH : StoredDocument::RK);
        const PrintJob job = storedDocumentJob(db(), ctx(), ref->kind, ref->id);
        ASSERT_TRUE(job.lines);
        EXPECT_EQ(job.lines->rowCount(), r.at("id").toString() == return1 ? 1 : 2);
    }
    const auto lines = rows(MovementStatements::movements(PurchaseQuery::kinds(), march()));
    for (const Row& r : lines) {
        // Each line maps back through its Zt to the same document id it came from.
        const auto ref = MovementStatements::lineDocument(PurchaseQuery::kinds(), r.at("Zt").toInt(),
                                                          r.at("id").toString());
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->id, r.at("id").toString());
    }
    // Header kind 3 and line kind 4 give no reference from the purchase kinds, even with a posted
    // number, while Payables maps header kind 3 with FK1 to FKD.
    EXPECT_FALSE(MovementStatements::headerDocument(PurchaseQuery::kinds(), 3, purchase1));
    EXPECT_FALSE(MovementStatements::lineDocument(PurchaseQuery::kinds(), 4, purchase1));
    EXPECT_EQ(Payables::headerDocument(3, "FK1")->kind, StoredDocument::FKD);
}

// ------------------------------------------------------------- payables

TEST_F(PurchaseQueryTest, PayablesTotalsPerSupplierFollowThePeriodUnlessAllAccounts) {
    Payables::Filters f;
    // 5 March alone holds only the first purchase, fully paid, so its supplier shows 138.33 due
    // and 0 open.
    f.first = f.last = QDate(2024, 3, 5);
    auto totals = rows(Payables::supplierTotals(f));
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(Currency::fromVariant(totals[0].at("YF")), C("138.33"));
    EXPECT_EQ(Currency::fromVariant(totals[0].at("qk")), C("0"));

    // With all accounts, the period and the employee are dropped, so both suppliers appear, and
    // 远大配件 shows the 17 left on its purchase.
    f.allAccounts = true;
    f.employee = QStringLiteral("王五"); // ignored with all accounts
    totals = rows(Payables::supplierTotals(f));
    ASSERT_EQ(totals.size(), 2u);
    const Row* far = find(totals, "Provide_Name", "远大配件");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(Currency::fromVariant(far->at("qk")), C("17"));
    // The supplier's documents: all of them with all accounts, newest first.
    const auto docs = rows(Payables::supplierDocuments(f, QStringLiteral("00001")));
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].at("id").toString(), return1);

    // A fresh filter over March with only part of a supplier's name. The supplier must match
    // whole, so all three pages are empty.
    Payables::Filters part;
    part.first = QDate(2024, 3, 1);
    part.last = QDate(2024, 3, 31);
    part.supplier = QStringLiteral("远大");
    EXPECT_TRUE(rows(Payables::supplierTotals(part)).empty());
    EXPECT_TRUE(rows(Payables::ledger(part)).empty());
    EXPECT_TRUE(rows(Payables::reconciliation(part)).empty());
}

TEST_F(PurchaseQueryTest, PayablesLedgerPaymentsAndReconciliation) {
    Payables::Filters f;
    f.first = QDate(2024, 3, 1);
    f.last = QDate(2024, 3, 31);
    // With a second argument of 2 the ledger keeps one of the three documents. ledgerLines gives
    // purchase1's two lines under 1 and none under 3.
    EXPECT_EQ(rows(Payables::ledger(f)).size(), 3u);
    EXPECT_EQ(rows(Payables::ledger(f, 2)).size(), 1u);
    EXPECT_EQ(rows(Payables::ledgerLines(purchase1, 1)).size(), 2u);
    EXPECT_TRUE(rows(Payables::ledgerLines(purchase1, 3)).empty());
    // Every document here carried money with it.
    EXPECT_EQ(rows(Payables::payments(f)).size(), 3u);

    // The reconciliation lists all five stock lines with signs, so the return line reads −2 and
    // −25.
    auto lines = rows(Payables::reconciliation(f));
    ASSERT_EQ(lines.size(), 5u);
    const Row* ret = find(lines, "id", return1);
    ASSERT_NE(ret, nullptr);
    EXPECT_DOUBLE_EQ(ret->at("sl").toDouble(), -2);
    EXPECT_EQ(Currency::fromVariant(ret->at("zje")), C("-25"));

    // One line's tick leaves the other lines of its document alone.
    const Row* first = find(lines, "id", purchase1);
    ASSERT_NE(first, nullptr);
    // Auto_ID names a single StockChange row, so the tick sets Compare_ZW on that row alone.
    // Setting it to false clears it again, and both calls return true.
    const qint64 autoId = first->at("Auto_ID").toLongLong();
    EXPECT_TRUE(Payables::setReconciled(db(), autoId, true));
    EXPECT_EQ(count("select count(*) from StockChange where Compare_ZW<>0"), 1);
    lines = rows(Payables::reconciliation(f));
    EXPECT_EQ(find(lines, "Auto_ID", autoId)->at("Compare_ZW").toInt(), 1);
    EXPECT_TRUE(Payables::setReconciled(db(), autoId, false));
    EXPECT_EQ(count("select count(*) from StockChange where Compare_ZW<>0"), 0);
    // Only purchase-side lines take a tick.
    const qint64 opening = scalar("select Auto_ID from StockChange where Zt=1 limit 1").toLongLong();
    if (opening) EXPECT_FALSE(Payables::setReconciled(db(), opening, true));
    EXPECT_FALSE(Payables::setReconciled(db(), 999999, true));
}

// Each filter of the bar on every page of the payables: the totals, the
// documents, the documents that carried money and the reconciliation. The
// supplier side has no partner-type filter.
TEST_F(PurchaseQueryTest, PayablesEveryPageFollowsTheFilterBar) {
    // 李四 handles only the second purchase: one supplier, one document, its two lines. 华通汽配 has two
    // documents with 2 + 1 = 3 lines. 李四 with 华通汽配 finds nothing because the filters combine, and
    // a partial name or another month finds nothing either.
    struct Case {
        const char* what;
        QDate first, last;
        QString employee, supplier;
        std::size_t totals, ledger, payments, reconciliation;
    };
    const QDate first(2024, 3, 1), last(2024, 3, 31);
    const Case cases[] = {
        {"the month", first, last, {}, {}, 2, 3, 3, 5},
        {"5 March only", {2024, 3, 5}, {2024, 3, 5}, {}, {}, 1, 1, 1, 2},
        {"employee", first, last, QStringLiteral("李四"), {}, 1, 1, 1, 2},
        {"another employee", first, last, QStringLiteral("王五"), {}, 0, 0, 0, 0},
        {"the whole name", first, last, {}, QStringLiteral("华通汽配"), 1, 2, 2, 3},
        {"employee and another supplier", first, last, QStringLiteral("李四"), QStringLiteral("华通汽配"), 0,
         0, 0, 0},
        {"part of a name", first, last, {}, QStringLiteral("华通"), 0, 0, 0, 0},
        {"April", {2024, 4, 1}, {2024, 4, 30}, {}, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Payables::Filters f;
        f.first = c.first;
        f.last = c.last;
        f.employee = c.employee;
        f.supplier = c.supplier;
        EXPECT_EQ(rows(Payables::supplierTotals(f)).size(), c.totals);
        EXPECT_EQ(rows(Payables::ledger(f)).size(), c.ledger);
        EXPECT_EQ(rows(Payables::payments(f)).size(), c.payments);
        EXPECT_EQ(rows(Payables::reconciliation(f)).size(), c.reconciliation);
    }
}

// A period is whole days: the last second of its last day is in, midnight
// after it is out, and so is the last second before its first day.
TEST_F(PurchaseQueryTest, PeriodEdgesAreWholeDays) {
    // StockChange and PJ_RK move together, so the header and line views see the same times. The
    // return goes to the last second of 6 March, the second purchase to midnight opening 7 March,
    // and the first purchase to the last second of 4 March.
    exec("update StockChange set Date_Time='2024-03-06 23:59:59' where id=:v0", {return1});
    exec("update PJ_RK set Date_Time='2024-03-06 23:59:59' where id=:v0", {return1});
    exec("update StockChange set Date_Time='2024-03-07 00:00:00' where id=:v0", {purchase2});
    exec("update PJ_RK set Date_Time='2024-03-07 00:00:00' where id=:v0", {purchase2});
    exec("update StockChange set Date_Time='2024-03-04 23:59:59' where id=:v0", {purchase1});
    exec("update PJ_RK set Date_Time='2024-03-04 23:59:59' where id=:v0", {purchase1});
    PurchaseQuery::Filters f;
    f.first = QDate(2024, 3, 5);
    f.last = QDate(2024, 3, 6);
    // 5–6 March now holds only the return, because the first purchase lies before the first day.
    auto docs = rows(MovementStatements::documents(PurchaseQuery::kinds(), f));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("id").toString(), return1);
    EXPECT_EQ(rows(MovementStatements::movements(PurchaseQuery::kinds(), f)).size(), 1u);
    f.first = f.last = QDate(2024, 3, 7);
    // Midnight opening 7 March belongs to that day, so both lines of the second purchase count.
    EXPECT_EQ(rows(MovementStatements::movements(PurchaseQuery::kinds(), f)).size(), 2u);
    Payables::Filters p;
    p.first = p.last = QDate(2024, 3, 4);
    // The payables ledger uses the same whole-day edges, so 4 March finds the moved first
    // purchase.
    EXPECT_EQ(rows(Payables::ledger(p)).size(), 1u);
}
