// Postings under faults: the program killed in the middle of posting, and a
// disk that fills up during a posting. Either way a document is written
// whole or not at all, and the books still hold.

#include "shopyear.h"
#include "wholedocuments.h"

#include "cashbank.h"
#include "expenses.h"
#include "moneyitems.h"
#include "sqlitefile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>
#include <random>
#include <vector>

namespace {

using WholeDocuments::noHalfDocuments;

// Joins the rows of SQLite's integrity check with newlines, so a sound file yields exactly "ok"
// and a damaged one yields its list of problems.
QString integrity(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("pragma integrity_check")).join(QLatin1Char('\n'));
}

// Takes the variable's value only when it parses as an integer above zero, so "0", "-3", "abc" or
// an unset variable all give the fallback.
int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariable(name).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace

class PostingFaults : public ShopYear {
protected:
    // Negative stock is allowed, so postings racing with kills are never refused for want of
    // stock. Three parts get opening stock in 总库, and the expense item 房租 is added for the expense
    // case; each of these saves is expected to return no error.
    PostingFaults() {
        ctx().AllowNegativeStock = true;
        EXPECT_FALSE(PartBegin::save(dm(), QStringLiteral("00001"), QStringLiteral("总库"), 50, C("50")));
        EXPECT_FALSE(PartBegin::save(dm(), QStringLiteral("00002"), QStringLiteral("总库"), 80, C("8")));
        EXPECT_FALSE(PartBegin::save(dm(), QStringLiteral("00003"), QStringLiteral("总库"), 60, C("12")));
        EXPECT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Expense, QStringLiteral("房租"), {}));
    }

    // Adds the headers in PJ_RK and PJ_CK, the distinct StockChange ids with Zt of 7 or more, and
    // the Del_PJ rows, giving one total that should grow as workers post.
    int documents() {
        return count(
            "select (select count(*) from PJ_RK)+(select count(*) from PJ_CK)+"
            "(select count(distinct id) from StockChange where Zt>=7)+(select count(*) from Del_PJ)");
    }
};

// The worker is killed at random moments while it posts; after each run the
// file is sound, no document is half there and the books hold. Every other
// run two workers, two operators, post at once and are killed in turn. The
// number of runs is PARTSHOP_KILL_LOOPS (15 unless set); PARTSHOP_KILL_SEED
// repeats a test's moments.
TEST_F(PostingFaults, AKilledPostingLeavesNothingHalfWritten) {
    const int loops = envNumber("PARTSHOP_KILL_LOOPS", 15);
    // The random seed is masked to 31 bits so it fits a positive int. Recording it lets a failing
    // run be repeated by setting PARTSHOP_KILL_SEED to it.
    const unsigned seed = unsigned(envNumber("PARTSHOP_KILL_SEED", int(std::random_device{}() & 0x7fffffff)));
    RecordProperty("seed", int(seed));
    std::mt19937 random(seed);
    // The write-ahead log beside the database file; a non-empty log right after a kill counts as a
    // kill inside a transaction.
    const QString log = db().databaseName() + QStringLiteral("-wal");
    // The backup is expected in a backups folder beside the database's folder; the folder is made
    // up front so a worker that backs up has somewhere to write.
    const QString backups = QFileInfo(db().databaseName()).absolutePath() + QStringLiteral("/../backups");
    QDir().mkpath(backups);
    const QString backup = QDir::cleanPath(backups + QStringLiteral("/backup.Dat"));

    int killedInTransaction = 0;
    int backupsChecked = 0;
    for (int run = 0; run < loops; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", PARTSHOP_KILL_SEED=" + std::to_string(seed));
        // Every other run a second program works on the same set beside the
        // first, as two programs sharing it would, and they are killed one
        // after the other: it posts too, or posts and checkpoints the
        // write-ahead log after every posting, or backs the set up.
        static const char* const beside[] = {"second", "checkpoint", "backup"};
        // Only read by odd runs, the ones with a second worker. Runs 1, 3 and 5 get "second",
        // "checkpoint" and "backup", and run 7 starts the cycle again with (7/2)%3 = 0.
        const QString second = QString::fromLatin1(beside[(run / 2) % 3]);
        std::vector<std::unique_ptr<QProcess>> workers;
        // Even runs start one worker and odd runs start two.
        for (int w = 0; w < 1 + run % 2; ++w) {
            auto worker = std::make_unique<QProcess>();
            worker->setProgram(QStringLiteral(PARTSHOP_POSTING_WORKER));
            // Each worker gets the run number, an offset of 0 or 7, and its role: the first worker
            // always has "first", the second the role picked above.
            worker->setArguments(
                {QString::number(run), QString::number(w * 7), w == 0 ? QStringLiteral("first") : second});
            worker->start();
            ASSERT_TRUE(worker->waitForStarted(5000));
            // The worker must print "ready" before "go" is sent, so a kill never lands during
            // start-up and every kill interrupts posting.
            ASSERT_TRUE(worker->waitForReadyRead(10000)) << worker->readAllStandardError().toStdString();
            ASSERT_EQ(worker->readLine().trimmed(), QByteArray("ready"));
            workers.push_back(std::move(worker));
        }
        // "go" goes to every worker before the first kill, so with two workers both are posting at
        // the same time.
        for (auto& worker : workers) {
            worker->write("go\n");
            ASSERT_TRUE(worker->waitForBytesWritten(5000));
        }
        for (auto& worker : workers) {
            // With one worker the kill comes after 5 to 400 ms; with two, each waits 5 to 200 ms,
            // so a run lasts about as long either way.
            QThread::msleep(std::uniform_int_distribution<int>(5, 400 / int(workers.size()))(random));
            // A worker that exited on its own before the kill would make the kill meaningless, so
            // it must still be running.
            ASSERT_EQ(worker->state(), QProcess::Running) << worker->readAllStandardError().toStdString();
            worker->kill(); // SIGKILL
            ASSERT_TRUE(worker->waitForFinished(5000));
            if (QFileInfo(log).size() > 0) ++killedInTransaction;
            // Every posting the worker finished went through.
            const QByteArray errors = worker->readAllStandardError();
            // The worker reports a failed posting on stderr; any such line means a posting it
            // completed was not written, which is a failure even though it was later killed.
            EXPECT_FALSE(errors.contains("posting failed:")) << errors.toStdString();
        }

        // Checked only after every worker of the run is dead, so each check sees the file exactly
        // as the kills left it.
        EXPECT_EQ(integrity(db()), QStringLiteral("ok"));
        EXPECT_TRUE(noHalfDocuments(db()));
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        // A backup that got its name is whole: a sound set of one file,
        // whatever the kill interrupted.
        if (QFileInfo::exists(backup)) {
            // The check is given the table Sys_Setup and must return an empty string for the
            // backup to pass.
            EXPECT_EQ(SqliteFile::check(backup, {QStringLiteral("Sys_Setup")}), QString());
            // A finished backup is a single file, with no write-ahead log of its own.
            EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("-wal")));
            QSqlDatabase copy = Sql::openFile(QStringLiteral("killed-backup"), backup);
            EXPECT_EQ(integrity(copy), QStringLiteral("ok"));
            EXPECT_TRUE(noHalfDocuments(copy));
            EXPECT_TRUE(LedgerInvariants::hold(copy));
            // The handle is dropped before the named connection is closed, so the connection has
            // no user left when it goes.
            copy = QSqlDatabase();
            Sql::closeConnection(QStringLiteral("killed-backup"));
            // The backup is removed so the next run's check only ever sees a backup made in that
            // run.
            QFile::remove(backup);
            ++backupsChecked;
        }
        // The loop stops at the first failing run, so later runs do not pile onto a file that is
        // already broken.
        if (HasFailure()) break;
    }
    RecordProperty("killedInTransaction", killedInTransaction);
    RecordProperty("backupsChecked", backupsChecked);
    RecordProperty("documents", documents());
    // The worker did post between the kills.
    EXPECT_GT(documents(), loops);
}

// A full disk during a posting: the posting is refused with the storage
// message, nothing of it stays, and once there is room again it posts.
TEST_F(PostingFaults, AFullDiskRefusesThePostingWithTheStorageMessageAndWritesNothing) {
    const QString file = db().databaseName();
    // The expected refusal names the database file in native separators, so the comparison depends
    // on the file's path.
    const QString full = QStringLiteral("数据文件“%1”所在的磁盘已满，数据未能保存。请腾出磁盘空间后再试。")
                             .arg(QDir::toNativeSeparators(file));
    // Sixty lines carrying a 300-character remark each need new pages, so the post must fail once
    // the file cannot grow.
    const QString longRemark(300, QChar(0x914d)); // 配…: lines that need new pages

    // A sale to reverse under a full disk.
    const QString reversible = [&] {
        ScriptedMessages m;
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), Sales::Kind::Sale, QDate(2024, 3, 1), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 1);
        h.customerId = QStringLiteral("00002");
        h.customerName = customerName(h.customerId);
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        for (int i = 0; i < 60; ++i)
            ScratchLines::add(db(), h.linesKey, ctx().OperatorName, QStringLiteral("00001"), 1, C("90"),
                              longRemark);
        Sales::SalesDocument doc = Sales::load(db(), Sales::Kind::Sale, h);
        doc.header.received = C("100");
        const Sales::PostResult r = Sales::post(dm(), doc, m, QTime(9, 0, 0));
        EXPECT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }();

    // For each case, stage runs while there is room; post then runs twice, first with the file
    // capped and then with room again.
    struct Case {
        const char* what;
        // Stages the document's lines, then (with the disk full) posts it;
        // returns the error shown, empty when it posted.
        std::function<void()> stage;
        std::function<QString()> post;
    };
    // These headers live outside the lambdas because stage fills them and post, called later and
    // twice, reads them again.
    Purchase::PurchaseHeader ph;
    Sales::SalesHeader sh;
    StockDocument::Header th;
    Repair::RepairHeader rh;
    StockCount::Created counted;
    // A 6000-character remark makes a header row too large for the pages already free, so
    // documents without lines still need the file to grow.
    const QString hugeRemark(6000, QChar(0x5907)); // 备…: a row that needs pages of its own
    // Stages sixty lines of part 00002, each with the long remark, under the given lines key.
    const auto manyLines = [&](const QString& linesKey) {
        for (int i = 0; i < 60; ++i)
            ScratchLines::add(db(), linesKey, ctx().OperatorName, QStringLiteral("00002"), 1, C("7.5"),
                              longRemark);
    };
    const Case cases[] = {
        {"purchase",
         [&] {
             ph.kind = Purchase::Kind::Purchase;
             ph.number = *Purchase::nextNumber(db(), ph.kind, QDate(2024, 3, 2), ctx());
             ph.linesKey = dm().newLinesKey();
             ph.date = QDate(2024, 3, 2);
             ph.supplierId = QStringLiteral("00001");
             ph.supplierName = supplierName(ph.supplierId);
             ph.warehouse = QStringLiteral("总库");
             ph.handler = QStringLiteral("张三");
             ph.settlement = QStringLiteral("现金");
             manyLines(ph.linesKey);
         },
         [&] {
             Purchase::PurchaseDocument doc = Purchase::load(db(), ph);
             doc.header.paid = C("100");
             ScriptedMessages m;
             return Purchase::post(dm(), doc, m, QTime(10, 0, 0)).error;
         }},
        {"sale",
         [&] {
             sh.number = *Sales::nextNumber(db(), Sales::Kind::Sale, QDate(2024, 3, 2), ctx());
             sh.linesKey = dm().newLinesKey();
             sh.date = QDate(2024, 3, 2);
             sh.customerId = QStringLiteral("00002");
             sh.customerName = customerName(sh.customerId);
             sh.warehouse = QStringLiteral("总库");
             sh.handler = QStringLiteral("张三");
             sh.settlement = QStringLiteral("现金");
             manyLines(sh.linesKey);
         },
         [&] {
             Sales::SalesDocument doc = Sales::load(db(), Sales::Kind::Sale, sh);
             doc.header.received = C("100");
             ScriptedMessages m;
             return Sales::post(dm(), doc, m, QTime(11, 0, 0)).error;
         }},
        {"transfer",
         [&] {
             th.kind = StockDocument::Kind::Transfer;
             th.number = *StockDocument::nextNumber(db(), th.kind, QDate(2024, 3, 2), ctx());
             th.linesKey = dm().newLinesKey();
             th.date = QDate(2024, 3, 2);
             th.warehouse = QStringLiteral("总库");
             th.receiving = QStringLiteral("分库");
             th.handler = QStringLiteral("张三");
             manyLines(th.linesKey);
         },
         [&] {
             StockDocument::Document doc = StockDocument::load(db(), th);
             ScriptedMessages m;
             return StockDocument::post(dm(), doc, m, QTime(12, 0, 0)).error;
         }},
        {"reversal", [] {},
         [&] {
             ScriptedMessages m;
             const Reversal::Result r = Sales::reverse(dm(), reversible);
             // On refusal the result is shown through the scripted messages, and the last
             // message's text becomes the error; "no message" keeps a silent refusal from passing
             // as empty.
             if (r.status == Reversal::Status::Reversed) return QString();
             Reversal::show(r, m);
             return m.log.empty() ? QStringLiteral("no message") : m.log.back().text;
         }},
        {"repair order",
         [&] {
             // The repair number is taken from both a date and a time.
             rh.number = Repair::nextNumber(db(), QDate(2024, 3, 2), QTime(9, 0, 30));
             rh.linesKey = dm().newLinesKey();
             rh.date = QDate(2024, 3, 2);
             rh.customerId = QStringLiteral("00002");
             rh.customerName = customerName(rh.customerId);
             rh.warehouse = QStringLiteral("总库");
             rh.handler = QStringLiteral("张三");
             rh.settlement = QStringLiteral("现金");
             rh.pickupDate = rh.date;
             rh.remark = hugeRemark;
             manyLines(rh.linesKey);
             RepairItems::stage(db(), rh.linesKey, ctx().OperatorName, QStringLiteral("R01"), 2, C("35"));
             // The staged repair item, two units at 35, must be saved without error before the
             // order is loaded.
             EXPECT_FALSE(RepairItems::saveStaged(db(), rh.linesKey));
         },
         [&] {
             Repair::RepairOrder o = Repair::load(db(), rh);
             o.header.received = C("30");
             ScriptedMessages m;
             return Repair::post(dm(), o, m, QTime(13, 0, 0)).error;
         }},
        {"receipt", [] {},
         [&] {
             using namespace PartnerSettlement;
             // Every open document of customer 00002 is ticked, and 120 in cash is shared over
             // them.
             Allocation a(openDocuments(db(), Side::Customer, QStringLiteral("00002")));
             a.setCash(C("120"));
             a.tickAll(true);
             PaymentInput in;
             in.side = Side::Customer;
             in.partnerId = QStringLiteral("00002");
             in.settlement = QStringLiteral("现金");
             in.handler = QStringLiteral("张三");
             in.remark = hugeRemark;
             in.date = QDate(2024, 3, 3);
             // The receipt asks a question before posting; the scripted answer is yes so the
             // posting goes ahead.
             ScriptedMessages yes;
             yes.answer(true);
             return post(dm(), in, a, yes, QDateTime(in.date, QTime(9, 0, 0))).error;
         }},
        {"count correction",
         [&] {
             StockCount::FromStock request;
             request.warehouse = QStringLiteral("总库");
             // The count sheet is created from 总库's stock, and its lines are then raised by the
             // update below so the correction has differences to book.
             counted =
                 StockCount::createFromStock(db(), request, QDateTime(QDate(2024, 3, 4), QTime(9, 0, 0)));
             counted.sheet.handler = QStringLiteral("张三");
             counted.sheet.remark = hugeRemark;
             // Counted one more than held; a part held below 0 counted as 1 (a
             // count is never negative).
             exec("update StockPD set PD_SL=max(PD_SL,0)+1 where pd_id=:v0", {counted.sheet.number});
         },
         [&] {
             ScriptedMessages yes;
             yes.answer(true);
             return StockCount::correct(dm(), counted.sheet, yes,
                                        QDateTime(QDate(2024, 3, 4), QTime(17, 0, 0)))
                 .error;
         }},
        {"expense", [] {},
         [&] {
             MoneyRecords::MoneyRecord r;
             r.item = QStringLiteral("房租");
             r.amount = C("1200");
             r.date = QDate(2024, 3, 5);
             r.handler = QStringLiteral("张三");
             r.account = QStringLiteral("现金");
             r.remark = hugeRemark;
             // The expense save signals failure by throwing DbError; its message is returned as
             // the error shown.
             try {
                 MoneyRecords::save(dm(), MoneyItems::Kind::Expense, r);
                 return QString();
             } catch (const DbError& e) {
                 return e.message();
             }
         }},
        {"cash transfer", [] {},
         [&] {
             CashBank::Transfer t;
             t.fromAccount = QStringLiteral("现金");
             t.toAccount = QStringLiteral("银行");
             t.amount = C("800");
             t.date = QDate(2024, 3, 5);
             t.handler = QStringLiteral("张三");
             t.remark = hugeRemark;
             QString group;
             try {
                 CashBank::save(dm(), t, group);
                 return QString();
             } catch (const DbError& e) {
                 return e.message();
             }
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.stage();
        const QStringList tables{"PJ_RK",   "PJ_CK",  "StockChange", "Stock",
                                 "GhsFk",   "KhFk",   "Del_PJ",      "Del_StockChange",
                                 "T_Table", "UseLog", "Fy_Sr_jl",    "Xj_Yh_jl"};
        // Besides row counts, the snapshot holds stock quantities, partner balances, PJ_CK paid
        // amounts and discounts, and count-sheet states. Equal snapshots before and after
        // therefore mean no existing row was changed either, not only that no row was added.
        const auto snapshot = [&] {
            QStringList counts;
            for (const QString& t : tables)
                counts << t + QLatin1Char('=') +
                              Sql::scalar(db(), QStringLiteral("select count(*) from ") + t).toString();
            counts << Sql::texts(
                db(), QStringLiteral("select P_ID||' '||W_Name||' '||Part_SL from Stock order by id"));
            counts << Sql::texts(
                db(), QStringLiteral("select C_ID||' '||C_Money from CustomerBasic order by C_ID"));
            counts << Sql::texts(
                db(), QStringLiteral("select Provide_id||' '||Provide_Money from ProvideBasic order by 1"));
            counts << Sql::texts(db(),
                                 QStringLiteral("select id||' '||SS_je||' '||YH_je from PJ_CK order by id"));
            counts << Sql::texts(db(), QStringLiteral("select id||' '||PDZT from StockPD order by id"));
            return counts;
        };
        const QStringList before = snapshot();

        // The file may not grow by a single page, and has none free.
        Sql::exec(db(), QStringLiteral("vacuum"));
        const int pages = Sql::scalar(db(), QStringLiteral("pragma page_count")).toInt();
        // With the limit set to the current page count, any growth fails with SQLite's full-disk
        // error.
        Sql::exec(db(), QStringLiteral("pragma max_page_count=%1").arg(pages));
        const QString error = c.post();
        // The limit is raised again before the checks, so the second post has room.
        Sql::exec(db(), QStringLiteral("pragma max_page_count=1073741823"));

        EXPECT_EQ(error, full) << "the message is Chinese only";
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(integrity(db()), QStringLiteral("ok"));
        EXPECT_TRUE(noHalfDocuments(db()));
        EXPECT_TRUE(LedgerInvariants::hold(db()));

        // With room again the same document posts.
        EXPECT_EQ(c.post(), QString());
        EXPECT_TRUE(noHalfDocuments(db()));
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}
