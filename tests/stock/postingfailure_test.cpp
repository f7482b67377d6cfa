#include "../purchasing/purchasefixture.h"
#include "../sales/salesfixture.h"
#include "codes.h"
#include "drafts.h"
#include "stockfixture.h"

#include <map>

// A database error in the middle of a posting leaves every table the posting
// writes as it was, keeps the lines on the form, and the same document posts
// under the same number once the fault is gone. Each posting below is one
// fixture: it prepares a document of three lines (the purchase and the sale
// from a draft of the same lines) and names the tables it writes and the
// stock row that fails.

namespace {

// A trigger that fails the stock row after `written` rows of the document.
void failAfter(const QSqlDatabase& db, int written, const QString& message) {
    Sql::exec(db, QStringLiteral("create trigger failing_row before insert on StockChange "
                                 "when (select count(*) from StockChange where id=new.id)>=%1 "
                                 "begin select raise(abort,'%2'); end")
                      .arg(written)
                      .arg(message));
}

class PurchaseFailure : public PurchaseTest {
protected:
    const QStringList tables{"PJ_RK",     "GhsFk",     "ProvideBasic", "Stock", "StockChange",
                             "PartBasic", "TempSheet", "T_Table",      "UseLog"};
    const int written = 2; // the third line fails
    const QString fault = QStringLiteral("第三行写入失败");
    const int formLines = 3;
    const int storedRows = 3;

    void prepare() {
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
        Purchase::PurchaseHeader h = header();
        line(h, QStringLiteral("00001"), 2, "6");
        line(h, QStringLiteral("00002"), 1, "3");
        line(h, QStringLiteral("00003"), 4, "2");
        Drafts::DraftHeader draft{smkPurchase, h.warehouse, h.supplierId, h.supplierName,
                                  h.date,      {},          h.handler,    {}};
        // The lines came from a draft of the same three lines.
        const QString draftNo = QStringLiteral("RK-draft-copy");
        for (const char* part : {"00001", "00002", "00003"})
            ScratchLines::add(db(), draftNo, ctx().OperatorName, QString::fromUtf8(part), 10, C("1"));
        Drafts::save(db(), draft, draftNo, h.draftId);
        doc = document(h, C("10"));
        number = h.number;
        linesKey = h.linesKey;
    }
    PostResult postDocument() { return post(doc); }
    void checkPostedAgain() {}

    Purchase::PurchaseDocument doc;
    QString number, linesKey;
};

class SaleFailure : public SalesTest {
protected:
    const QStringList tables{"PJ_CK",  "KhFk",      "CustomerBasic", "Stock", "StockChange",
                             "khxsje", "TempSheet", "T_Table",       "UseLog"};
    const int written = 2; // the third line fails
    const QString fault = QStringLiteral("第三行写入失败");
    const int formLines = 3;
    const int storedRows = 3;

    void prepare() {
        ctx().AllowNegativeStock = true;
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
        Sales::SalesHeader h = header();
        line(h, QStringLiteral("00001"), 2, "30");
        line(h, QStringLiteral("00002"), 1, "20");
        line(h, QStringLiteral("00003"), 4, "8");
        // The lines came from a draft of the same three lines.
        const QString draftNo = QStringLiteral("CK-draft-copy");
        for (const char* part : {"00001", "00002", "00003"})
            ScratchLines::add(db(), draftNo, ctx().OperatorName, QString::fromUtf8(part), 10, C("1"));
        Drafts::save(db(), {smkSale, h.warehouse, h.customerId, h.customerName, h.date, {}, h.handler, {}},
                     draftNo, h.draftId);
        doc = document(Sales::Kind::Sale, h, C("10"));
        number = h.number;
        linesKey = h.linesKey;
    }
    PostResult postDocument() { return post(doc); }
    // The draft's lines were taken out of stock once.
    void checkPostedAgain() {
        EXPECT_EQ(rows("select sl,Savezt from TempSheet order by rowid"),
                  (QList<QStringList>{{"8", "0"}, {"9", "0"}, {"6", "0"}}));
    }

    Sales::SalesDocument doc;
    QString number, linesKey;
};

class TransferFailure : public StockDocTest {
protected:
    const QStringList tables{"Stock", "StockChange", "T_Table", "UseLog", "PJ_CK", "PJ_RK"};
    const int written = 3; // the receiving half of the second line fails
    const QString fault = QStringLiteral("第四行写入失败");
    const int formLines = 2;
    const int storedRows = 4;

    void prepare() {
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "3");
        StockDocument::Header h = header(Kind::Transfer);
        line(h, QStringLiteral("00001"), 2, "5");
        line(h, QStringLiteral("00002"), 1, "3");
        doc = document(h);
        number = h.number;
        linesKey = h.linesKey;
    }
    PostResult postDocument() { return post(doc); }
    void checkPostedAgain() {}

    StockDocument::Document doc;
    QString number, linesKey;
};

template <class Posting> class AFailedPosting : public Posting {};

using Postings = ::testing::Types<PurchaseFailure, SaleFailure, TransferFailure>;
TYPED_TEST_SUITE(AFailedPosting, Postings);

} // namespace

TYPED_TEST(AFailedPosting, LeavesEveryTableAsItWasAndPostsOnceTheFaultIsGone) {
    this->prepare();
    failAfter(this->db(), this->written, this->fault);
    std::map<QString, QStringList> before;
    for (const QString& t : this->tables)
        before[t] = dump(this->db(), t);

    const PostResult r = this->postDocument();
    EXPECT_EQ(r.status, PostResult::Status::Failed);
    EXPECT_EQ(r.error, this->fault);
    for (const QString& t : this->tables)
        EXPECT_EQ(dump(this->db(), t), before[t]) << t.toStdString();
    EXPECT_EQ(this->count("select count(*) from T_Table where id=:v0", {this->linesKey}), this->formLines);

    // The operator saves again once the fault is gone.
    this->exec("drop trigger failing_row");
    const PostResult again = this->postDocument();
    EXPECT_EQ(again.status, PostResult::Status::Posted);
    EXPECT_EQ(again.number, this->number);
    EXPECT_EQ(this->count("select count(*) from StockChange where id=:v0", {this->number}), this->storedRows);
    this->checkPostedAgain();
}
