/*
 * Covers drafts. SaveTempRK copies the form's header and lines into TempSheet under an id built
 * from "T-", the header date and the given time, writes that id back to the header and leaves no
 * scratch lines. A later posting of a document that carries the draftId subtracts what it posts
 * from the draft's rows. An id already on the header is reused, so saving again replaces the rows,
 * and a new id that is taken moves forward one second at a time.
 */
#include "codes.h"
#include "drafts.h"
#include "purchasefixture.h"

using namespace Purchase;

namespace {
// Passing the clock in makes the draft id predictable: 14:07:09 on the fixture's 2024-03-05
// becomes T-20240305140709.
QTime at(int h, int m, int s) {
    return QTime(h, m, s);
}
} // namespace

TEST_F(PurchaseTest, DraftSaveStoresTheLinesUnderATimeStampedId) {
    PurchaseHeader h = header();
    h.invoiceNo = QStringLiteral("FP9");
    h.remark = QStringLiteral("月底结");
    line(h, QStringLiteral("00001"), 2, "12.5", QStringLiteral("左前"));
    line(h, QStringLiteral("00002"), 3, "8");
    line(h, QStringLiteral("00003"), 1, "4");
    PurchaseDocument doc = document(h);

    const DraftResult r = SaveTempRK(db(), doc, at(14, 7, 9));
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(doc.header.draftId, QStringLiteral("T-20240305140709"));
    EXPECT_EQ(count("select count(*) from T_Table"), 0);

    QSqlQuery q =
        Sql::exec(db(), "select id,Zt,P_ID,sl,dj,W_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,bz,"
                        "Savezt,Personnel_Name,dj_bz from TempSheet order by rowid");
    ASSERT_TRUE(q.next());
    // Row layout: Zt 2 for a purchase, the date without its time, the line's remark in bz, Savezt
    // 0 for open, the handler in Personnel_Name and the header remark repeated in dj_bz.
    const QStringList first{"T-20240305140709", "2",          "00001", "2",    "12.5", "总库", "00001",
                            "华通汽配",         "2024-03-05", "FP9",   "左前", "0",    "张三", "月底结"};
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), first[i]) << i;
    // Every line shares the one draft id, so the draft is three rows, not three drafts.
    EXPECT_EQ(count("select count(*) from TempSheet where id='T-20240305140709' and Zt=2 and Savezt=0"), 3);

    // Nothing moved: no stock, no money.
    EXPECT_EQ(count("select count(*) from Stock"), 0);
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(supplierBalance(), C("0"));

    // Reopened with one line fewer and saved again: the draft is replaced.
    PurchaseHeader again = header();
    // With draftId already set, the save keeps that id even though the clock now reads 15:00:00,
    // and it replaces the rows: two remain, not five.
    again.draftId = doc.header.draftId;
    line(again, QStringLiteral("00001"), 2, "12.5");
    line(again, QStringLiteral("00002"), 3, "8");
    PurchaseDocument reopened = document(again);
    ASSERT_TRUE(SaveTempRK(db(), reopened, at(15, 0, 0)).saved);
    EXPECT_EQ(reopened.header.draftId, QStringLiteral("T-20240305140709"));
    EXPECT_EQ(count("select count(*) from TempSheet"), 2);
}

TEST_F(PurchaseTest, ADraftIdTakenInTheSameSecondMovesToTheNextFreeOne) {
    // Seconds :09 and :10 are both taken, one by a row of another kind (Zt 4), so any TempSheet
    // row holds its id and the save lands on :11.
    exec("insert into TempSheet(id,Zt,P_ID,sl,Savezt) values('T-20240305140709',4,'00001',1,0)");
    exec("insert into TempSheet(id,Zt,P_ID,sl,Savezt) values('T-20240305140710',2,'00002',1,0)");
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    PurchaseDocument doc = document(h);
    ASSERT_TRUE(SaveTempRK(db(), doc, at(14, 7, 9)).saved);
    EXPECT_EQ(doc.header.draftId, QStringLiteral("T-20240305140711"));
    // The other drafts are untouched.
    EXPECT_EQ(count("select count(*) from TempSheet"), 3);
    EXPECT_EQ(count("select count(*) from TempSheet where id='T-20240305140709' and Zt=4"), 1);
}

TEST_F(PurchaseTest, AFailedDraftSaveKeepsTheLinesAndTheId) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    PurchaseDocument doc = document(h);
    // The trigger aborts every insert into TempSheet, and SaveTempRK reports the trigger's message
    // as its error.
    exec("create trigger no_draft before insert on TempSheet begin select raise(abort,'无法写入'); end");

    DraftResult r = SaveTempRK(db(), doc, at(14, 7, 9));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, QStringLiteral("无法写入"));
    // The id is already on the header after the failure, and the scratch line is still there to
    // retry from.
    EXPECT_EQ(doc.header.draftId, QStringLiteral("T-20240305140709"));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 1);

    exec("drop trigger no_draft");
    // The retry at 14:08:00 reuses the kept id instead of a new time-stamped one and writes a
    // single row.
    r = SaveTempRK(db(), doc, at(14, 8, 0));
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(doc.header.draftId, QStringLiteral("T-20240305140709"));
    EXPECT_EQ(count("select count(*) from TempSheet where id='T-20240305140709'"), 1);
}

// One drafted quantity, the quantities posted from it in turn, and the draft row's quantity
// expected after each posting.
struct DraftCase {
    const char* name;
    double drafted;
    std::vector<double> postings;
    std::vector<double> remaining; // after each posting
};

class PurchaseDraftTest : public PurchaseTest, public ::testing::WithParamInterface<DraftCase> {};

// The draft's row loses what each posting posts and stops at 0: 10 − 6 = 4, then 4 − 12 leaves 0
// rather than a negative quantity.
TEST_P(PurchaseDraftTest, PostingsReduceTheDraftUntilNothingIsLeft) {
    const DraftCase& c = GetParam();
    PurchaseHeader first = header();
    line(first, QStringLiteral("00001"), c.drafted, "5");
    PurchaseDocument draft = document(first);
    ASSERT_TRUE(SaveTempRK(db(), draft, at(9, 0, 0)).saved);
    const QString id = draft.header.draftId;

    for (size_t i = 0; i < c.postings.size(); ++i) {
        // Each posting is the draft reopened with the quantity to post now.
        PurchaseHeader h = header();
        h.draftId = id;
        line(h, QStringLiteral("00001"), c.postings[i], "5");
        PurchaseDocument doc = document(h);
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();

        // A draft at 0 must be marked dsPosted and the posting must report draftPosted; any
        // quantity left keeps it dsOpen.
        const bool done = c.remaining[i] == 0;
        EXPECT_EQ(Quantity::fromVariant(scalar("select sl from TempSheet where id=:v0", {id})),
                  c.remaining[i])
            << c.name << " posting " << i;
        EXPECT_EQ(scalar("select Savezt from TempSheet where id=:v0", {id}).toInt(), done ? dsPosted : dsOpen)
            << c.name << " posting " << i;
        EXPECT_EQ(r.draftPosted, done);
    }
}

// In 6then4then12 the third posting comes after the draft is used up, yet it still posts and
// reports draftPosted; the fractions case expects 0.3 − 0.1 to compare equal to 0.2.
INSTANTIATE_TEST_SUITE_P(Cases, PurchaseDraftTest,
                         ::testing::Values(DraftCase{"6then4then12", 10, {6, 4, 12}, {4, 0, 0}},
                                           DraftCase{"6then12", 10, {6, 12}, {4, 0}},
                                           DraftCase{"fractions", 0.3, {0.1, 0.2}, {0.2, 0}},
                                           // The smallest quantity left keeps the draft open.
                                           DraftCase{"smallestLeft", 10.0001, {10, 0.0001}, {0.0001, 0}}),
                         [](const ::testing::TestParamInfo<DraftCase>& info) {
                             return std::string(info.param.name);
                         });

// A line of 0 from a draft is refused before anything is written: the draft
// keeps its quantity and stays open.
TEST_F(PurchaseTest, AZeroLineFromADraftIsRefusedAndTheDraftStaysAsItWas) {
    PurchaseHeader first = header();
    line(first, QStringLiteral("00001"), 10, "5");
    PurchaseDocument draft = document(first);
    ASSERT_TRUE(SaveTempRK(db(), draft, at(9, 0, 0)).saved);
    PurchaseHeader h = header();
    h.draftId = draft.header.draftId;
    line(h, QStringLiteral("00001"), 0, "5");
    PurchaseDocument doc = document(h);
    // Refused with the part code in the message; no stock movement appears and the draft's
    // quantity and state are unchanged.
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, PostResult::Status::Refused);
    EXPECT_EQ(r.refusal->text, "配件编码：00001  数量必须大于0！");
    EXPECT_EQ(Quantity::fromVariant(scalar("select sl from TempSheet where id=:v0", {h.draftId})), 10);
    EXPECT_EQ(scalar("select Savezt from TempSheet where id=:v0", {h.draftId}).toInt(), dsOpen);
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
}

TEST_F(PurchaseTest, DraftReductionTakesEachPartsPostedSumAcrossItsRows) {
    // A draft of 4 + 6 of one part and 5 of another.
    PurchaseHeader first = header();
    line(first, QStringLiteral("00001"), 4, "5");
    line(first, QStringLiteral("00001"), 6, "5");
    line(first, QStringLiteral("00002"), 5, "2");
    PurchaseDocument draft = document(first);
    ASSERT_TRUE(SaveTempRK(db(), draft, at(9, 0, 0)).saved);

    // Posting 2 + 3 of the first part leaves 0 and 5 of it, and all 5 of the other.
    PurchaseHeader h = header();
    h.draftId = draft.header.draftId;
    // The 5 posted of part 00001 come off its draft rows in row order: the row of 4 gives 4 and
    // drops to 0, and the row of 6 gives the remaining 1 and drops to 5.
    line(h, QStringLiteral("00001"), 2, "5");
    line(h, QStringLiteral("00001"), 3, "5");
    PurchaseDocument doc = document(h);
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, PostResult::Status::Posted);
    // Ten units are still open across the rows, so the draft is not posted and every row keeps
    // Savezt 0, including the one at 0.
    EXPECT_FALSE(r.draftPosted);

    QStringList left;
    QSqlQuery q = Sql::exec(db(), "select P_ID,sl,Savezt from TempSheet order by rowid");
    while (q.next())
        left << q.value(0).toString() + ":" + Quantity::toText(q.value(1).toDouble()) + ":" +
                    q.value(2).toString();
    EXPECT_EQ(left, (QStringList{"00001:0:0", "00001:5:0", "00002:5:0"}));
}
