#include "indexes.h"
#include "repairfixture.h"

// A draft keeps the lines with their mechanics under the order's own number;
// saving twice keeps one set; reopening brings them back; posting marks the
// draft posted.
TEST_F(RepairTest, DraftRoundTripKeepsMechanics) {
    holdStock("00001", 10, "12.5");
    Repair::RepairHeader h = header(QDate(2024, 3, 4));
    part(h, "00001", 2, "45");
    labour(h, "R01", 2, "35", "李师傅");
    labour(h, "R02", 1, "50", "张三");
    Repair::RepairOrder o = order(h);
    Repair::DraftResult saved = Repair::saveDraft(db(), o);
    ASSERT_EQ(saved.error, "");
    EXPECT_EQ(saved.number, h.number);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    // Saved again after reopening: still one set of rows, under its number.
    ASSERT_TRUE(Repair::openDraft(db(), h.linesKey, h.number, "admin"));
    h.draftId = h.number;
    saved = Repair::saveDraft(db(), order(h));
    ASSERT_EQ(saved.error, "");
    EXPECT_EQ(saved.number, h.number);
    EXPECT_EQ(
        rows("select id,Zt,P_ID,sl,dj,ze,wx_zt,W_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,Savezt,"
             "Personnel_Name,CarNO,coalesce(Personnel_Name_wx,'') from TempSheet order by rowid"),
        (QList<QStringList>{
            {h.number, "6", "00001", "2", "45", "0", "0", "总库", "00002", "鸿运车行", "2024-03-04", "FP001",
             "0", "张三", "浙A12345", ""},
            {h.number, "6", "R01", "2", "35", "70", "1", "总库", "00002", "鸿运车行", "2024-03-04", "FP001",
             "0", "张三", "浙A12345", "李师傅"},
            {h.number, "6", "R02", "1", "50", "50", "1", "总库", "00002", "鸿运车行", "2024-03-04", "FP001",
             "0", "张三", "浙A12345", "张三"},
        }));

    // Reopened on a form that had a new number and a line of its own.
    Repair::RepairHeader other = header();
    part(other, "00002", 1, "60");
    const auto info = Repair::openDraft(db(), other.linesKey, h.number, "admin");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->number, h.number);
    EXPECT_EQ(info->date, QDate(2024, 3, 4));
    EXPECT_EQ(info->customerId, "00002");
    EXPECT_EQ(info->warehouse, "总库");
    EXPECT_EQ(info->handler, "张三");
    EXPECT_EQ(info->plate, "浙A12345");
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0 and P_ID='00002'", {other.linesKey}), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {other.linesKey}), 3);
    // The form takes the draft's number and date.
    other.number = info->number;
    other.date = info->date;
    other.draftId = info->number;
    Repair::RepairOrder back = order(other);
    ASSERT_EQ(back.parts.size(), 1u);
    ASSERT_EQ(back.labour.size(), 2u);
    EXPECT_EQ(back.labour[0].mechanic, "李师傅");
    EXPECT_EQ(back.labour[1].mechanic, "张三");
    EXPECT_EQ(back.labour[0].amount, C("70"));

    const Repair::PostResult r = post(back);
    ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
    EXPECT_EQ(r.stamp, "2024-03-04 14:07:09");
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0 and Savezt=1", {h.number}), 3);
    EXPECT_EQ(rows("select Personnel_Name_wx,tc from StockChange where wx_zt=1 order by Auto_ID"),
              (QList<QStringList>{{"李师傅", "8"}, {"张三", "5"}}));
    QSqlQuery q = Sql::exec(db(), Repair::draftsStatement());
    EXPECT_FALSE(q.next());
}

// Two forms showed one number (two counters): one kept its order as a draft.
// The other's posting, or its own draft, takes the next free number and
// leaves that draft open and as it was.
TEST_F(RepairTest, ANumberAnotherFormKeptAsADraftIsLeftToThatDraft) {
    holdStock("00001", 10, "12.5");
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "posting" : "draft");
        exec("delete from TempSheet");
        Repair::RepairHeader kept = header();
        part(kept, "00001", 1, "45");
        ASSERT_EQ(Repair::saveDraft(db(), order(kept)).number, kept.number);

        Repair::RepairHeader h = header();
        h.number = kept.number; // drawn before the draft was kept
        part(h, "00002", 2, "30");
        Repair::RepairOrder o = order(h);
        QString stored;
        if (post) {
            const Repair::PostResult r = this->post(o);
            ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
            stored = r.number;
            EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and P_ID='00002'", {stored}), 1);
        } else {
            const Repair::DraftResult r = Repair::saveDraft(db(), o);
            ASSERT_EQ(r.error, "");
            stored = r.number;
        }
        EXPECT_NE(stored, kept.number);
        EXPECT_EQ(rows("select P_ID,sl,Savezt from TempSheet where id=:v0", {kept.number}),
                  (QList<QStringList>{{"00001", "1", "0"}}));
        EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {stored}), post ? 0 : 1);
    }
}

// A set opened before drafts kept mechanics gets the column when opened.
TEST_F(RepairTest, OlderSetGetsTheMechanicColumn) {
    exec("alter table TempSheet drop column Personnel_Name_wx");
    ASSERT_FALSE(Sql::columnExists(db(), "TempSheet", "Personnel_Name_wx"));
    ensureIndexes(db());
    EXPECT_TRUE(Sql::columnExists(db(), "TempSheet", "Personnel_Name_wx"));
    ensureIndexes(db()); // a second open leaves it as it is
}
