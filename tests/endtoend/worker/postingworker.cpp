// The posting worker of the fault tests: posts documents of every kind in a
// loop on the account set of the program folder in PARTSHOP_HOME, until it
// is killed. It prints "ready" once connected and starts when a line comes
// on its standard input. Its first argument, the run's
// number, chooses the documents' day, so that runs do not use up one day's
// serials; a second one starts its round of postings further on, so that two
// workers at once post different kinds; a third, "second", makes it another
// operator, "checkpoint" another operator who also moves the write-ahead
// log into the set after every posting, and "backup" a program that posts
// nothing but backs the set up, again and again, into backups/ of the
// program folder.

#include "cashbank.h"
#include "expenses.h"
#include "messages.h"
#include "purchase.h"
#include "repairitems.h"
#include "repairorder.h"
#include "reversal.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "settlement.h"
#include "sql.h"
#include "sqlitefile.h"
#include "stockcount.h"
#include "stockdocument.h"
#include "tdm.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString Cash = QStringLiteral("现金");
const QString Handler = QStringLiteral("张三");

Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

class Worker {
public:
    Worker(TDM& dm, const QDate& date) : dm_(dm), db_(dm.db()), date_(date) {}

    void purchase(Purchase::Kind kind) {
        Purchase::PurchaseHeader h;
        h.kind = kind;
        h.number = *Purchase::nextNumber(db_, kind, date_, dm_.context());
        h.linesKey = dm_.newLinesKey();
        h.date = date_;
        h.supplierId = QStringLiteral("00001");
        h.supplierName = QStringLiteral("华通汽配");
        h.warehouse = Main;
        h.handler = Handler;
        h.settlement = Cash;
        line(h.linesKey, "00001", 3, "60");
        line(h.linesKey, "00002", 5, "7.5");
        Purchase::PurchaseDocument doc = Purchase::load(db_, h);
        doc.header.paid = money("50");
        doc.header.discount = money("1.25");
        ScriptedMessages m;
        const Purchase::PostResult r = Purchase::post(dm_, doc, m, now());
        report(r.status == Purchase::PostResult::Status::Posted, "purchase",
               r.refusal ? r.refusal->text : r.error);
    }

    void sale(Sales::Kind kind) {
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db_, kind, date_, dm_.context());
        h.linesKey = dm_.newLinesKey();
        h.date = date_;
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = Main;
        h.handler = Handler;
        h.settlement = Cash;
        h.dueDate = date_.addMonths(1);
        line(h.linesKey, "00001", 2, "90");
        line(h.linesKey, "00003", 4, "18");
        Sales::SalesDocument doc = Sales::load(db_, kind, h);
        doc.header.received = money("100");
        doc.header.discount = money("2");
        ScriptedMessages m;
        const Sales::PostResult r = Sales::post(dm_, doc, m, now());
        report(r.status == Sales::PostResult::Status::Posted, "sale", r.refusal ? r.refusal->text : r.error);
    }

    void stock(StockDocument::Kind kind) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db_, kind, date_, dm_.context());
        h.linesKey = dm_.newLinesKey();
        h.date = date_;
        h.warehouse = Main;
        if (kind == StockDocument::Kind::Transfer) h.receiving = Branch;
        h.handler = Handler;
        line(h.linesKey, "00002", 1, "7.5");
        line(h.linesKey, "00003", 2, "10");
        StockDocument::Document doc = StockDocument::load(db_, h);
        ScriptedMessages m;
        const StockDocument::PostResult r = StockDocument::post(dm_, doc, m, now());
        report(r.status == StockDocument::PostResult::Status::Posted, "stock document",
               r.refusal ? r.refusal->text : r.error);
    }

    void settle(PartnerSettlement::Side side, const QString& partner) {
        using namespace PartnerSettlement;
        Allocation a(openDocuments(db_, side, partner));
        a.setCash(money("120"));
        a.setDiscount(money("0.5"));
        a.tickAll(true);
        PaymentInput in;
        in.side = side;
        in.partnerId = partner;
        in.settlement = Cash;
        in.handler = Handler;
        in.date = date_;
        ScriptedMessages yes;
        yes.answer(true);
        const PostResult r = post(dm_, in, a, yes, QDateTime(date_, now()));
        // Another worker may have settled or reversed a ticked document meanwhile.
        report(r.status == PostResult::Status::Posted || r.status == PostResult::Status::Stale, "settlement",
               r.error);
    }

    void repair() {
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(db_, date_, now());
        h.linesKey = dm_.newLinesKey();
        h.date = date_;
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = Main;
        h.handler = Handler;
        h.settlement = Cash;
        h.pickupDate = date_;
        line(h.linesKey, "00001", 1, "95");
        RepairItems::stage(db_, h.linesKey, dm_.context().OperatorName, QStringLiteral("R01"), 2,
                           money("35"));
        RepairItems::saveStaged(db_, h.linesKey);
        Repair::RepairOrder o = Repair::load(db_, h);
        o.header.received = money("30");
        ScriptedMessages m;
        const Repair::PostResult r = Repair::post(dm_, o, m, now());
        report(r.status == Repair::PostResult::Status::Posted, "repair order",
               r.refusal ? r.refusal->text : r.error);
    }

    void moneyRecords() {
        MoneyRecords::MoneyRecord r;
        r.item = QStringLiteral("房租");
        r.amount = money("12.5");
        r.date = date_;
        r.handler = Handler;
        r.account = Cash;
        report(!MoneyRecords::save(dm_, MoneyItems::Kind::Expense, r, now()), "expense", {});
        CashBank::Transfer t;
        t.fromAccount = Cash;
        t.toAccount = QStringLiteral("银行");
        t.amount = money("40");
        t.date = date_;
        t.handler = Handler;
        QString group;
        report(!CashBank::save(dm_, t, group, QDateTime(date_, now())), "cash transfer", {});
    }

    // A count of 分库 that finds one more of its first part, corrected.
    void count() {
        StockCount::FromStock request;
        request.warehouse = Branch;
        StockCount::Created c = StockCount::createFromStock(db_, request, QDateTime(date_, now()));
        if (c.lines == 0) return;
        c.sheet.handler = Handler;
        Sql::exec(
            db_,
            QStringLiteral(
                "update StockPD set PD_SL=PD_SL+1 where id=(select min(id) from StockPD where pd_id=:v0)"),
            {c.sheet.number});
        ScriptedMessages yes;
        yes.answer(true);
        const StockCount::CorrectionResult r =
            StockCount::correct(dm_, c.sheet, yes, QDateTime(date_, now()));
        report(r.status == StockCount::CorrectionResult::Status::Corrected, "count correction", r.error);
    }

    // The latest sale, purchase or transfer goes again.
    void reverse(int which) {
        ScriptedMessages m;
        const char* sql[] = {"select id from PJ_CK where dj_zt=1 order by Date_Time desc,id desc limit 1",
                             "select id from PJ_RK where dj_zt=1 order by Date_Time desc,id desc limit 1",
                             "select id from StockChange where Zt=7 order by Auto_ID desc limit 1"};
        const QString id = Sql::scalar(db_, QString::fromLatin1(sql[which])).toString();
        if (id.isEmpty()) return;
        const Reversal::Result r = which == 0   ? Sales::reverse(dm_, id)
                                   : which == 1 ? Purchase::reverse(dm_, id)
                                                : StockDocument::reverseTransfer(dm_, id, m);
        Reversal::show(r, m);
        const Reversal::Status s = r.status;
        // Another worker may have reversed it first.
        report(s == Reversal::Status::Reversed || s == Reversal::Status::Missing, "reversal",
               m.log.empty() ? QString() : m.log.back().text);
    }

    void next(int i) {
        switch (i % 14) {
        case 0:
            purchase(Purchase::Kind::Purchase);
            break;
        case 1:
            sale(Sales::Kind::Sale);
            break;
        case 2:
            stock(StockDocument::Kind::Transfer);
            break;
        case 3:
            settle(PartnerSettlement::Side::Customer, QStringLiteral("00002"));
            break;
        case 4:
            repair();
            break;
        case 5:
            purchase(Purchase::Kind::Return);
            break;
        case 6:
            stock(StockDocument::Kind::Loss);
            break;
        case 7:
            sale(Sales::Kind::Return);
            break;
        case 8:
            stock(StockDocument::Kind::Overflow);
            break;
        case 9:
            moneyRecords();
            break;
        case 10:
            settle(PartnerSettlement::Side::Supplier, QStringLiteral("00001"));
            break;
        case 11:
            reverse((i / 14) % 3);
            break;
        case 12:
            reverse(((i / 14) + 1) % 3);
            break;
        case 13:
            count();
            break;
        }
    }

private:
    // A posting that did not go through is told to the test on stderr.
    static void report(bool posted, const char* what, const QString& error) {
        if (posted) return;
        std::fprintf(stderr, "posting failed: %s %s\n", what, error.toUtf8().constData());
        std::fflush(stderr);
    }
    void line(const QString& linesKey, const char* part, double qty, const char* price) {
        ScratchLines::add(db_, linesKey, dm_.context().OperatorName, QString::fromLatin1(part), qty,
                          money(price), {});
    }
    // A time of day that moves on with every posting.
    QTime now() { return QTime(8, 0, 0).addSecs(++tick_); }

    TDM& dm_;
    QSqlDatabase db_;
    QDate date_;
    int tick_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int run = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 0;
    try {
        TDM dm;
        dm.connectTo(QStringLiteral("data/test.mdb"), QStringLiteral("默认账套"));
        // A second worker is another operator, as a second program on the set
        // would be: each operator's documents are numbered, and their lines
        // kept on the entry form, apart.
        const QString role = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
        const bool second = role == QStringLiteral("second") || role == QStringLiteral("checkpoint");
        dm.context().OperatorName = second ? QStringLiteral("clerk") : QStringLiteral("admin");
        dm.context().OperatorID = second ? QStringLiteral("02") : QStringLiteral("01");
        for (QString& rights : dm.context().OperatorRights)
            rights = QString(30, QLatin1Char('1'));
        dm.context().AllowNegativeStock = true;
        // Lines a killed run left on the operator's entry forms go, as at a login.
        ScratchLines::sweep(dm.db(), dm.context().OperatorName,
                            [&dm](const QString& token) { return dm.copyRunning(token); });
        Worker w(dm, QDate(2020, 1, 1).addDays(run));
        std::puts("ready");
        std::fflush(stdout);
        // Workers started together begin together, on the test's word.
        char go[8];
        if (!std::fgets(go, sizeof go, stdin)) return 0;
        if (role == QStringLiteral("backup")) {
            const QString set = dm.db().databaseName();
            const QString target = QFileInfo(set).absolutePath() + QStringLiteral("/../backups/backup.Dat");
            for (;;)
                SqliteFile::copy(set, QDir::cleanPath(target));
        }
        for (int i = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;; ++i) {
            w.next(i);
            if (role == QStringLiteral("checkpoint"))
                Sql::exec(dm.db(), QStringLiteral("pragma wal_checkpoint(truncate)"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
