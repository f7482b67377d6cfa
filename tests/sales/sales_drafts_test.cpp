/*
 * Tests that saving a sale or return as a draft writes its lines to TempSheet under an id built
 * from the document's date and the save time. Such a save touches no stock, money or document
 * number, and clears the working line table. saveDraft sets doc.header.draftId, so a reopened
 * document carries that id back in, and a second save or a posting then works on the same rows.
 * The parameterized suite traces how posted quantities are taken from the draft's rows and when
 * the draft turns from dsOpen to dsPosted.
 */
#include "codes.h"
#include "salesfixture.h"

using namespace Sales;
using Status = PostResult::Status;

namespace {
// Builds the save time handed to saveDraft, so the time part of the id is fixed by the test rather
// than by the clock.
QTime at(int h, int m, int s) {
    return QTime(h, m, s);
}
} // namespace

TEST_F(SalesTest, DraftSaveStoresTheLinesUnderATimeStampedIdOfTheDocumentDate) {
    for (Kind kind : {Kind::Sale, Kind::Return}) {
        // Dated the day before it is saved: yesterday's date, today's time.
        SalesHeader h = header(kind, QDate(2024, 3, 4));
        h.invoiceNo = QStringLiteral("FP9");
        h.remark = QStringLiteral("月底结");
        h.dueDateTicked = true;
        line(h, QStringLiteral("00001"), 2, "12.5", QStringLiteral("左前"));
        line(h, QStringLiteral("00002"), 3, "8");
        SalesDocument doc = document(kind, h, C("10"), C("1"));

        // The id is "T-", then the document date as yyyyMMdd, then the given time as hhmmss:
        // 2024-03-04 saved at 14:07:09 gives T-20240304140709.
        const DraftResult r = saveDraft(db(), doc, at(14, 7, 9));
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        const QString kindText = QString::number(kind == Kind::Sale ? smkSale : smkSaleReturn);
        // The sale runs first and takes 140709; the return is saved with the same time, finds that
        // id used and gets 140710.
        const QString id =
            kind == Kind::Sale ? QStringLiteral("T-20240304140709") : QStringLiteral("T-20240304140710");
        EXPECT_EQ(doc.header.draftId, id); // a second already used moves on
        // Each document line becomes one row with the header fields repeated on it. Only the first
        // line had a remark, so bz is empty on the second, and Savezt starts at 0.
        EXPECT_EQ(rows("select id,Zt,P_ID,sl,dj,W_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,bz,Savezt,"
                       "Personnel_Name,dj_bz from TempSheet where id=:v0 order by rowid",
                       {id}),
                  (QList<QStringList>{{id, kindText, "00001", "2", "12.5", "总库", "00002", "鸿运车行",
                                       "2024-03-04", "FP9", "左前", "0", "张三", "月底结"},
                                      {id, kindText, "00002", "3", "8", "总库", "00002", "鸿运车行",
                                       "2024-03-04", "FP9", "", "0", "张三", "月底结"}}));
        // The working lines are gone once the draft is saved; the failed save below keeps them.
        EXPECT_EQ(count("select count(*) from T_Table"), 0);
    }
    // Nothing moved: no stock, no money, no number used.
    EXPECT_EQ(count("select count(*) from Stock"), 0);
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_EQ(count("select count(*) from KhFk"), 0);
    EXPECT_EQ(customerBalance(), C("0"));
    // The day's first sale number is still free, so a draft consumes no document number.
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 4), ctx()), QStringLiteral("CK2024030401-0001"));
}

TEST_F(SalesTest, SavingAReopenedDraftAgainReplacesOnlyItsOwnRows) {
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 2, "12.5");
    line(h, QStringLiteral("00002"), 3, "8");
    line(h, QStringLiteral("00003"), 1, "4");
    SalesDocument doc = document(Kind::Sale, h);
    ASSERT_TRUE(saveDraft(db(), doc, at(9, 0, 0)).saved);
    const QString id = doc.header.draftId;
    // A draft of another kind that carries the same id.
    exec("insert into TempSheet(id,Zt,P_ID,sl,Savezt) values(:v0,2,'00001',7,0)", {id});

    // Reopened with one line fewer and saved again.
    SalesHeader again = header();
    // Setting draftId is what reopening means here: saveDraft reuses it instead of making a new id
    // from the 15:00 save time.
    again.draftId = id;
    line(again, QStringLiteral("00001"), 2, "12.5");
    line(again, QStringLiteral("00002"), 5, "8");
    SalesDocument reopened = document(Kind::Sale, again);
    ASSERT_TRUE(saveDraft(db(), reopened, at(15, 0, 0)).saved);
    EXPECT_EQ(reopened.header.draftId, id);
    EXPECT_EQ(rows("select Zt,P_ID,sl from TempSheet where id=:v0 order by Zt,rowid", {id}),
              (QList<QStringList>{{"2", "00001", "7"}, {"4", "00001", "2"}, {"4", "00002", "5"}}));
}

TEST_F(SalesTest, AFailedDraftSaveKeepsTheLinesAndTheId) {
    SalesHeader h = header(Kind::Return);
    line(h, QStringLiteral("00001"), 1, "5");
    SalesDocument doc = document(Kind::Return, h);
    // The trigger makes every TempSheet insert fail with this message, which saveDraft passes back
    // in r.error.
    exec("create trigger no_draft before insert on TempSheet begin select raise(abort,'无法写入'); end");

    DraftResult r = saveDraft(db(), doc, at(14, 7, 9));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, QStringLiteral("无法写入"));
    // The id is assigned before the insert fails and stays on the document, so the retry at
    // 14:08:00 reuses T-20240305140709 instead of making a new one.
    EXPECT_EQ(doc.header.draftId, QStringLiteral("T-20240305140709"));
    // The lines stay in T_Table under the document's linesKey, so nothing typed is lost when the
    // save fails.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 1);

    exec("drop trigger no_draft");
    r = saveDraft(db(), doc, at(14, 8, 0));
    EXPECT_TRUE(r.saved);
    // The retry writes the return's row, which carries Zt 5.
    EXPECT_EQ(count("select count(*) from TempSheet where id='T-20240305140709' and Zt=5"), 1);
}

// One scenario: the drafted quantities of part 00001, the lines of each later posting, and the sl
// of every draft row, in rowid order, expected after that posting.
struct SalesDraftCase {
    const char* name;
    Kind kind;
    std::vector<double> drafted;                // the draft's lines of part 00001
    std::vector<std::vector<double>> postings;  // each posting's lines of that part
    std::vector<std::vector<double>> remaining; // the draft's rows after each posting
};

class SalesDraftTest : public SalesTest, public ::testing::WithParamInterface<SalesDraftCase> {};

TEST_P(SalesDraftTest, PostingsReduceTheDraftUntilNothingIsLeft) {
    const SalesDraftCase& c = GetParam();
    // No stock is held in this test, so negative stock is allowed for the postings to be accepted.
    ctx().AllowNegativeStock = true;
    SalesHeader first = header(c.kind);
    for (double q : c.drafted)
        line(first, QStringLiteral("00001"), q, "25");
    SalesDocument draft = document(c.kind, first);
    ASSERT_TRUE(saveDraft(db(), draft, at(9, 0, 0)).saved);
    const QString id = draft.header.draftId;

    for (size_t i = 0; i < c.postings.size(); ++i) {
        // Each posting is the draft reopened with the quantities to post now.
        SalesHeader h = header(c.kind);
        h.draftId = id;
        for (double q : c.postings[i])
            line(h, QStringLiteral("00001"), q, "25");
        SalesDocument doc = document(c.kind, h);
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();

        QStringList expected;
        // left sums the expected remaining rows with Quantity::add. It decides both the state
        // every row should carry and whether the posting reports draftPosted.
        double left = 0;
        for (double q : c.remaining[i]) {
            expected << Quantity::toText(q);
            left = Quantity::add(left, q);
        }
        QStringList stored;
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select sl from TempSheet where id=:v0 order by rowid"), {id});
        while (q.next())
            stored << Quantity::toText(Quantity::fromVariant(q.value(0)));
        EXPECT_EQ(stored, expected) << c.name << " posting " << i;
        // All rows of a draft share one state: each of them is counted under it, including rows
        // already at 0.
        const int state = left == 0 ? dsPosted : dsOpen;
        EXPECT_EQ(count("select count(*) from TempSheet where id=:v0 and Savezt=:v1", {id, state}),
                  int(c.remaining[i].size()))
            << c.name << " posting " << i;
        EXPECT_EQ(r.draftPosted, left == 0);
    }
}

// Traces: fiveThenThree goes 5 → 2 → 0. moreThanDrafted stops at 0, not −2. rowsOfOnePart posts 2
// + 3 = 5 against rows 4 and 6, emptying the first and leaving 5 on the second. fractionLeft
// leaves 1 − 0.6 = 0.4 and stays open until the last 0.4 is posted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesDraftTest,
    ::testing::Values(SalesDraftCase{"fiveThenThree", Kind::Sale, {5}, {{3}, {2}}, {{2}, {0}}},
                      SalesDraftCase{"moreThanDrafted", Kind::Sale, {5}, {{7}}, {{0}}},
                      // The document's lines of a part are added up and taken from the draft's rows in order.
                      SalesDraftCase{"rowsOfOnePart", Kind::Sale, {4, 6}, {{2, 3}, {5}}, {{0, 5}, {0, 0}}},
                      // Not rounded: 0.4 left keeps the draft open.
                      SalesDraftCase{"fractionLeft", Kind::Return, {1}, {{0.6}, {0.4}}, {{0.4}, {0}}},
                      // Nor is the smallest quantity: 0.0001 left on one row keeps it open.
                      SalesDraftCase{
                          "smallestLeft", Kind::Sale, {2, 3.0001}, {{5}, {0.0001}}, {{0, 0.0001}, {0, 0}}}),
    [](const ::testing::TestParamInfo<SalesDraftCase>& info) { return std::string(info.param.name); });
