#include "changes.h"
#include "queryrows.h"
#include "receivables.h"
#include "reminders.h"
#include "salesfixture.h"
#include "settlement.h"

#include <map>

namespace {

// Receipts from customer 00002 鸿运车行 and the rows of the form's statements.
class ReceivablesBase : public SalesTest {
protected:
    // A sale to 00002 of one line, posted with `received` paid at once.
    QString sell(const QDate& date, double qty, const char* price, const char* received) {
        Sales::SalesHeader h = header(Sales::Kind::Sale, date);
        line(h, QStringLiteral("00001"), qty, price);
        Sales::SalesDocument d = document(Sales::Kind::Sale, h, C(received));
        EXPECT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        return h.number;
    }

    // A receipt from 00002: the amounts, ticking the document `onto` (none:
    // money paid in advance).
    QString receive(const QDate& date, const char* cash, const char* discount, const QString& onto) {
        using namespace PartnerSettlement;
        Allocation a(openDocuments(db(), Side::Customer, QStringLiteral("00002")));
        a.setCash(C(cash));
        a.setDiscount(C(discount));
        for (std::size_t i = 0; i < a.documents().size(); ++i)
            if (a.documents()[i].id == onto) a.tick(i, true);
        PaymentInput in;
        in.side = Side::Customer;
        in.partnerId = QStringLiteral("00002");
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.date = date;
        ScriptedMessages yes;
        yes.answer(true);
        const PostResult r = PartnerSettlement::post(dm(), in, a, yes, QDateTime(date, QTime(16, 0, 0)));
        EXPECT_EQ(r.status, PostResult::Status::Posted);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        return r.number;
    }

    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    static const Row* find(const std::vector<Row>& rs, const char* field, const QString& value) {
        for (const Row& r : rs)
            if (r.at(QString::fromUtf8(field)).toString() == value) return &r;
        return nullptr;
    }
    static Currency money(const Row* r, const char* field) {
        return Currency::fromVariant(r->at(QString::fromUtf8(field)));
    }
    static Receivables::Filters march() {
        Receivables::Filters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }
};

// Customer 00002 鸿运车行 (type 00000002 批发) buys 10 刹车片 at 100 on
// 5 March and returns 1 of them on 6 March; a receipt on 10 March settles
// 600 of the sale with 50 discount, and one on 11 March pays 100 in advance.
// Customer 00001 零售客户 (no type) buys 2 刹车片 at 30 on 7 March, paid.
class ReceivablesTest : public ReceivablesBase {
protected:
    void SetUp() override {
        exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "5");

        Sales::SalesHeader s = header(Sales::Kind::Sale, QDate(2024, 3, 5));
        line(s, QStringLiteral("00001"), 10, "100");
        Sales::SalesDocument sd = document(Sales::Kind::Sale, s, C("0"));
        ASSERT_EQ(post(sd).status, Sales::PostResult::Status::Posted);
        sale = s.number;

        Sales::SalesHeader r = header(Sales::Kind::Return, QDate(2024, 3, 6));
        line(r, QStringLiteral("00001"), 1, "100");
        Sales::SalesDocument rd = document(Sales::Kind::Return, r, C("0"));
        ASSERT_EQ(post(rd).status, Sales::PostResult::Status::Posted);
        ret = r.number;

        Sales::SalesHeader w = header(Sales::Kind::Sale, QDate(2024, 3, 7));
        w.customerId = QStringLiteral("00001");
        w.customerName = QStringLiteral("零售客户");
        line(w, QStringLiteral("00001"), 2, "30");
        Sales::SalesDocument wd = document(Sales::Kind::Sale, w);
        ASSERT_EQ(post(wd).status, Sales::PostResult::Status::Posted);
        walkIn = w.number;

        settled = receive(QDate(2024, 3, 10), "600", "50", sale);
        prepaid = receive(QDate(2024, 3, 11), "100", "0", QString());
    }

    QString sale, ret, walkIn, settled, prepaid;
};

} // namespace

TEST_F(ReceivablesTest, TotalsPerCustomerAgainstTheDocuments) {
    const auto totals = rows(Receivables::customerTotals(march()));
    ASSERT_EQ(totals.size(), 2u);
    const Row* hy = find(totals, "C_Name", QStringLiteral("鸿运车行"));
    ASSERT_NE(hy, nullptr);
    // 1000 sold − 100 returned; 600 allocated + 100 in advance; 50 discount.
    EXPECT_EQ(money(hy, "YS"), C("900"));
    EXPECT_EQ(money(hy, "SS"), C("700"));
    EXPECT_EQ(money(hy, "YH"), C("50"));
    EXPECT_EQ(money(hy, "qk"), C("150"));
    // The totals agree with the customer's running balance.
    EXPECT_EQ(money(hy, "qk"), customerBalance());
    const Row* walk = find(totals, "C_Name", QStringLiteral("零售客户"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(money(walk, "YS"), C("60"));
    EXPECT_EQ(money(walk, "qk"), C("0"));

    // Filters: the period, the employee, the customer type, the name exactly.
    struct Case {
        const char* what;
        QDate first, last;
        QString employee, customer;
        QStringList types;
        std::size_t customers;
    };
    const Case cases[] = {
        {"5 March only", {2024, 3, 5}, {2024, 3, 5}, {}, {}, {}, 1},
        {"another employee", {2024, 3, 1}, {2024, 3, 31}, QStringLiteral("李四"), {}, {}, 0},
        {"wholesale type", {2024, 3, 1}, {2024, 3, 31}, {}, {}, {QStringLiteral("00000002")}, 1},
        {"part of a name", {2024, 3, 1}, {2024, 3, 31}, {}, QStringLiteral("鸿运"), {}, 0},
        {"April", {2024, 4, 1}, {2024, 4, 30}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        Receivables::Filters f;
        f.first = c.first;
        f.last = c.last;
        f.employee = c.employee;
        f.customer = c.customer;
        f.customerTypes = c.types;
        EXPECT_EQ(rows(Receivables::customerTotals(f)).size(), c.customers) << c.what;
    }

    // All accounts: any date; the panel lists the customer's documents.
    Receivables::Filters april;
    april.first = april.last = QDate(2024, 4, 1);
    april.allAccounts = true;
    const auto all = rows(Receivables::customerTotals(april));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(money(find(all, "C_id", QStringLiteral("00002")), "qk"), C("150"));
    const auto docs = rows(Receivables::customerDocuments(april, QStringLiteral("00002")));
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0].at(QStringLiteral("id")).toString(), prepaid); // newest first
}

TEST_F(ReceivablesTest, PrepaymentIsANegativeOpenAmount) {
    const auto docs = rows(Receivables::ledger(march()));
    ASSERT_EQ(docs.size(), 5u);
    EXPECT_EQ(money(find(docs, "id", sale), "qk"), C("350"));
    EXPECT_EQ(money(find(docs, "id", ret), "qk"), C("-100"));
    EXPECT_EQ(money(find(docs, "id", prepaid), "qk"), C("-100"));
    EXPECT_EQ(money(find(docs, "id", settled), "qk"), C("0"));

    // Only what is still owed, of any date.
    Receivables::Filters open;
    open.first = open.last = QDate(2024, 4, 1);
    open.allOpenDocuments = true;
    const auto owed = rows(Receivables::ledger(open));
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].at(QStringLiteral("id")).toString(), sale);
    open.allOpenAccounts = true;
    const auto totals = rows(Receivables::customerTotals(open));
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(money(&totals[0], "qk"), C("350"));

    // One kind: receipts.
    EXPECT_EQ(rows(Receivables::ledger(march(), 3)).size(), 2u);
    // Every document of the period in "应收单明细", the receipts' cash.
    const auto receipts = rows(Receivables::receipts(march()));
    ASSERT_EQ(receipts.size(), 5u);
    EXPECT_EQ(money(find(receipts, "id", settled), "SS"), C("600"));
    EXPECT_EQ(money(find(receipts, "id", settled), "YH"), C("50"));

    // The lines of a sale (magnitudes); none of a receipt.
    const auto lines = rows(Receivables::ledgerLines(ret, 2));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].at(QStringLiteral("sl")).toDouble(), 1);
    EXPECT_EQ(money(&lines[0], "zje"), C("100"));
    EXPECT_TRUE(rows(Receivables::ledgerLines(settled, 3)).empty());

    EXPECT_EQ(Receivables::headerDocument(3, settled)->kind, StoredDocument::SKD);
    EXPECT_EQ(Receivables::headerDocument(4, "WX1")->kind, StoredDocument::WXD);
    EXPECT_EQ(Receivables::lineDocument(5, ret)->kind, StoredDocument::XSTH);
}

TEST_F(ReceivablesTest, ReconciliationSignsReturnsAndTicksOneLine) {
    Receivables::Filters f = march();
    f.customer = QStringLiteral("鸿运车行");
    auto lines = rows(Receivables::reconciliation(f));
    ASSERT_EQ(lines.size(), 2u);
    Currency sum;
    for (const Row& r : lines)
        sum += money(&r, "zje");
    EXPECT_EQ(sum, C("900"));
    const Row* back = find(lines, "id", ret);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->at(QStringLiteral("sl")).toDouble(), -1);
    EXPECT_EQ(rows(Receivables::reconciliation(march())).size(), 3u);

    const qint64 id = back->at(QStringLiteral("Auto_ID")).toLongLong();
    EXPECT_TRUE(Receivables::setReconciled(db(), id, true));
    lines = rows(Receivables::reconciliation(f));
    EXPECT_TRUE(find(lines, "id", ret)->at(QStringLiteral("Compare_ZW")).toBool());
    EXPECT_FALSE(find(lines, "id", sale)->at(QStringLiteral("Compare_ZW")).toBool());
    // The opening movement is no sales line.
    const qint64 opening = scalar("select Auto_ID from StockChange where Zt=1").toLongLong();
    EXPECT_FALSE(Receivables::setReconciled(db(), opening, true));
}

// The tick of another copy of the program reaches this copy's reconciliation
// view: a tick (and its removal) is heard; a tick refused (no sales line)
// is not.
TEST_F(ReceivablesTest, ATickOfAnotherCopyIsHeard) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    const qint64 line = scalar("select Auto_ID from StockChange where id=:v0 limit 1", {ret}).toLongLong();
    const qint64 opening = scalar("select Auto_ID from StockChange where Zt=1").toLongLong();
    struct Step {
        const char* what;
        qint64 line;
        bool ticked;
        bool heard;
    };
    for (const Step& step : {Step{"ticked", line, true, true}, Step{"unticked", line, false, true},
                             Step{"no sales line", opening, true, false}}) {
        EXPECT_EQ(Receivables::setReconciled(other->db(), step.line, step.ticked), step.heard) << step.what;
        EXPECT_EQ(watch.check(), step.heard) << step.what;
    }
}

// Each filter of the bar, alone and together, on every page of the form: the
// totals, the documents, the receipts and the reconciliation. The type and the
// customer's name filter each page alike; the panel of the totals belongs to
// the customer of the current row and has no filter of its own.
TEST_F(ReceivablesTest, EveryPageFollowsTheFilterBar) {
    struct Case {
        const char* what;
        QDate first, last;
        QString employee, customer;
        QStringList types;
        std::size_t totals, ledger, receipts, reconciliation;
    };
    const QDate first(2024, 3, 1), last(2024, 3, 31);
    const QString hy = QStringLiteral("鸿运车行");
    const QStringList wholesale{QStringLiteral("00000002")};
    const Case cases[] = {
        {"the month", first, last, {}, {}, {}, 2, 5, 5, 3},
        {"5 March only", {2024, 3, 5}, {2024, 3, 5}, {}, {}, {}, 1, 1, 1, 1},
        {"another employee", first, last, QStringLiteral("李四"), {}, {}, 0, 0, 0, 0},
        {"wholesale type", first, last, {}, {}, wholesale, 1, 4, 4, 2},
        {"a type nobody has", first, last, {}, {}, {QStringLiteral("00000009")}, 0, 0, 0, 0},
        {"wholesale type and the walk-in's name",
         first,
         last,
         {},
         QStringLiteral("零售客户"),
         wholesale,
         0,
         0,
         0,
         0},
        {"the whole name", first, last, {}, hy, {}, 1, 4, 4, 2},
        {"part of a name", first, last, {}, QStringLiteral("鸿运"), {}, 0, 0, 0, 0},
        {"April", {2024, 4, 1}, {2024, 4, 30}, {}, {}, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receivables::Filters f;
        f.first = c.first;
        f.last = c.last;
        f.employee = c.employee;
        f.customer = c.customer;
        f.customerTypes = c.types;
        EXPECT_EQ(rows(Receivables::customerTotals(f)).size(), c.totals);
        EXPECT_EQ(rows(Receivables::ledger(f)).size(), c.ledger);
        EXPECT_EQ(rows(Receivables::receipts(f)).size(), c.receipts);
        EXPECT_EQ(rows(Receivables::reconciliation(f)).size(), c.reconciliation);
    }
}

// A sale of 510.12 settled by a receipt of 490.00 with 20.12 discount owes
// nothing, although its stored REAL amounts leave 3.55e-15: the form's open
// documents and open totals, the next receipt and the repayment reminders
// leave it out and keep the sale of 650.00 of which 210.00 was paid.
TEST_F(ReceivablesBase, ASaleSettledToTheCentIsOpenNowhere) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    const QString settledSale = sell(QDate(2024, 3, 5), 1, "510.12", "0");
    const QString openSale = sell(QDate(2024, 3, 6), 1, "650", "210");
    receive(QDate(2024, 3, 10), "490", "20.12", settledSale);
    ASSERT_NE(scalar("select YS_je-SS_je-YH_je-YFK_JE from PJ_CK where id=:v0", {settledSale}).toDouble(),
              0.0);
    EXPECT_EQ(customerBalance(), C("440"));

    // "显示所有欠款单据", of any date.
    Receivables::Filters f;
    f.first = f.last = QDate(2024, 4, 1);
    f.allOpenDocuments = true;
    const auto docs = rows(Receivables::ledger(f));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at(QStringLiteral("id")).toString(), openSale);
    EXPECT_EQ(money(&docs[0], "qk"), C("440"));

    // "显示所有欠款账务" sums the open sale alone; "显示所有账务" all three.
    struct Totals {
        const char* what;
        bool allOpen;
        const char *ys, *ss, *yh;
    };
    for (const Totals& t : {Totals{"open accounts", true, "650", "210", "0"},
                            Totals{"all accounts", false, "1160.12", "700", "20.12"}}) {
        SCOPED_TRACE(t.what);
        Receivables::Filters a;
        a.first = a.last = QDate(2024, 4, 1);
        a.allAccounts = !t.allOpen;
        a.allOpenAccounts = t.allOpen;
        const auto totals = rows(Receivables::customerTotals(a));
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(money(&totals[0], "YS"), C(t.ys));
        EXPECT_EQ(money(&totals[0], "SS"), C(t.ss));
        EXPECT_EQ(money(&totals[0], "YH"), C(t.yh));
        EXPECT_EQ(money(&totals[0], "qk"), C("440"));
    }

    // The next receipt offers the open sale only, and so do the reminders.
    const auto offered =
        PartnerSettlement::openDocuments(db(), PartnerSettlement::Side::Customer, QStringLiteral("00002"));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].id, openSale);
    EXPECT_EQ(offered[0].open(), C("440"));
    const auto due = rows(Reminders::repayments(Reminders::Due::All, 0, QDate(2024, 3, 10)));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].at(QStringLiteral("id")).toString(), openSale);
}
