// The benchmark program: the program's own statements on a synthetic shop
// (synthshop.h), each beside the bare statement or the bare rows it must stay
// close to. See README.md, "Benchmarks".
#include "categorytree.h"
#include "codes.h"
#include "estimates.h"
#include "factoryrepair.h"
#include "indexes.h"
#include "businessreport.h"
#include "journal.h"
#include "messages.h"
#include "partcatalog.h"
#include "partimport.h"
#include "purchase.h"
#include "repairorder.h"
#include "repairquery.h"
#include "reversal.h"
#include "period.h"
#include "profitstatement.h"
#include "purchaseanalysis.h"
#include "purchasequery.h"
#include "salesanalysis.h"
#include "salesdocument.h"
#include "salesreports.h"
#include "scratchlines.h"
#include "settlement.h"
#include "sql.h"
#include "sqlitefile.h"
#include "stockcount.h"
#include "stockquery.h"
#include "stockrules.h"
#include "synthshop.h"
#include "tdm.h"
#include "upgrade.h"
#include "workbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Rows an on-demand list fetches first: one screenful and then some.
constexpr int kFirstRows = 256;

struct Shop {
    QString file;
    QSqlDatabase db;
    std::vector<QString> parts;     // random part codes
    std::vector<QString> documents; // random sale numbers
    std::vector<QString> customers; // random trade customer codes
    QString busiestPart;            // the part with the most sales lines
    CategoryNode make;              // a make with its models and model years
};
Shop g_shop;

// Reads every column of up to `limit` rows, as a list model filling its cache.
int fetch(QSqlQuery& q, int limit) {
    int rows = 0;
    const int columns = q.record().count();
    while (rows < limit && q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// The first rows of a list statement, opened as the parts list opens it.
void firstRows(benchmark::State& state, const Statement& s) {
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q = Sql::execScrollable(g_shop.db, s.sql, s.params);
        rows = fetch(q, kFirstRows);
    }
    state.counters["rows"] = rows;
}

// Every row of a statement, each run with the next key.
void allRows(benchmark::State& state, const QString& sql,
             const std::function<QVariantList(std::size_t)>& params) {
    std::size_t i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        QSqlQuery q = Sql::exec(g_shop.db, sql, params(i++));
        rows += fetch(q, std::numeric_limits<int>::max());
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

Statement limited(Statement s) {
    s.sql += QStringLiteral(" limit %1").arg(kFirstRows);
    return s;
}
Statement ordered(Statement s, const QString& column) {
    s.sql += QStringLiteral(" order by ") + column;
    return s;
}

// ---- The parts list ----

void registerPartsList() {
    const Statement all = PartCatalog::searchStatement(QString(), false);
    benchmark::RegisterBenchmark("PartsList/Open", firstRows, all);
    benchmark::RegisterBenchmark("PartsList/Bare_limit256", firstRows, limited(all));
    // Code and name have an index the sort can walk; the others are sorted
    // whole before the first row comes out. With a limit SQLite keeps only
    // the best rows while sorting.
    for (const char* column : {"PartBasic.P_ID", "PartBasic.P_Name", "PartBasic.P_RetailPrice", "cx"}) {
        const QString c = QString::fromLatin1(column);
        benchmark::RegisterBenchmark(("PartsList/SortBy/" + c.toStdString()).c_str(), firstRows,
                                     ordered(all, c));
    }
    benchmark::RegisterBenchmark("PartsList/SortBy/PartBasic.P_RetailPrice/limit256", firstRows,
                                 limited(ordered(all, QStringLiteral("PartBasic.P_RetailPrice"))));
    // A part kind, a model, a short code, a brand and kind, and text nothing
    // holds. Sorted by name, the plain form walks the name index and tests
    // every part in name order; "+" makes SQLite scan and sort the matches.
    for (const char* text : {"刹车片", "捷达", "CCP", "博世 机油滤清器", "不存在的配件"}) {
        const QString t = QString::fromUtf8(text);
        const std::string name = "PartsList/Search/" + t.toStdString();
        const Statement s = PartCatalog::searchStatement(t, false);
        benchmark::RegisterBenchmark(name.c_str(), firstRows, s);
        benchmark::RegisterBenchmark((name + "/Bare_limit256").c_str(), firstRows, limited(s));
        benchmark::RegisterBenchmark((name + "/SortBy/PartBasic.P_Name").c_str(), firstRows,
                                     ordered(s, QStringLiteral("PartBasic.P_Name")));
        benchmark::RegisterBenchmark((name + "/SortBy/+PartBasic.P_Name").c_str(), firstRows,
                                     ordered(s, QStringLiteral("+PartBasic.P_Name")));
    }
    const Statement cls = PartCatalog::classStatement(g_shop.make, false);
    benchmark::RegisterBenchmark("PartsList/Class", firstRows, cls);
    benchmark::RegisterBenchmark("PartsList/Class/Bare_limit256", firstRows, limited(cls));
}

// ---- The purchase query ----

// Each view of "进退货查询" as it opens on a month, on every year ("所有"),
// with a part searched for and with a make's models, beside its bare
// statement with a limit.
void registerPurchaseQuery() {
    struct Filter {
        const char* name;
        std::function<void(PurchaseQuery::Filters&)> set;
    };
    const std::vector<Filter> filters{
        {"Month", [](PurchaseQuery::Filters& f) { f.first = QDate(2024, 6, 1); f.last = QDate(2024, 6, 30); }},
        {"All", [](PurchaseQuery::Filters& f) { f.first = QDate(2000, 1, 1); f.last = QDate(2024, 12, 31); }},
        {"All/Search", [](PurchaseQuery::Filters& f) {
             f.first = QDate(2000, 1, 1);
             f.last = QDate(2024, 12, 31);
             f.search = QStringLiteral("刹车片");
         }},
        {"All/Class", [](PurchaseQuery::Filters& f) {
             f.first = QDate(2000, 1, 1);
             f.last = QDate(2024, 12, 31);
             f.classes = subtreeCodes(g_shop.make);
         }},
    };
    struct View {
        const char* name;
        Statement (*statement)(const PurchaseQuery::Filters&);
    };
    const std::vector<View> views{{"Documents", PurchaseQuery::documents},
                                  {"Summary", PurchaseQuery::summary},
                                  {"Movements", PurchaseQuery::movements},
                                  {"Classes", PurchaseQuery::classes}};
    for (const View& v : views)
        for (const Filter& f : filters) {
            PurchaseQuery::Filters filter;
            f.set(filter);
            const Statement s = v.statement(filter);
            const std::string name = std::string("PurchaseQuery/") + v.name + "/" + f.name;
            benchmark::RegisterBenchmark(name.c_str(), firstRows, s);
            benchmark::RegisterBenchmark((name + "/Bare_limit256").c_str(), firstRows, limited(s));
        }
}

// ---- Single rows and short lists ----

void registerLookups() {
    benchmark::RegisterBenchmark("Lookup/StockRow", [](benchmark::State& state) {
        std::size_t i = 0;
        const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        for (auto _ : state) {
            const StockRow row = readStockRow(g_shop.db, g_shop.parts[i++ % g_shop.parts.size()], warehouse);
            benchmark::DoNotOptimize(row);
        }
    });
    benchmark::RegisterBenchmark("Lookup/PartByCode", [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            auto part = PartCatalog::load(g_shop.db, g_shop.parts[i++ % g_shop.parts.size()]);
            benchmark::DoNotOptimize(part);
        }
    });
    benchmark::RegisterBenchmark("Lookup/DocumentLines", [](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from StockChange where id=:v0 order by Auto_ID"),
                [](std::size_t i) { return QVariantList{g_shop.documents[i % g_shop.documents.size()]}; });
    });
    benchmark::RegisterBenchmark("Lookup/DocumentHeader", [](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from PJ_CK where id=:v0"),
                [](std::size_t i) { return QVariantList{g_shop.documents[i % g_shop.documents.size()]}; });
    });

    // A part's movements in a period: the busiest part in a month, any part in a year.
    const QString movements = QStringLiteral(
        "select id,Zt,Ztsm,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,KC_sl from StockChange where P_ID=:v0 and ");
    const Statement month = Period::condition(QStringLiteral("Date_Time"), Period::month(2024, 3));
    benchmark::RegisterBenchmark("Lookup/PartMovements/BusiestPart_Month", [=](benchmark::State& state) {
        allRows(state, movements + month.sql + QStringLiteral(" order by Date_Time"),
                [=](std::size_t) { return QVariantList{g_shop.busiestPart} + month.params; });
    });
    const Statement year = Period::condition(QStringLiteral("Date_Time"), Period::year(2024));
    benchmark::RegisterBenchmark("Lookup/PartMovements/AnyPart_Year", [=](benchmark::State& state) {
        allRows(state, movements + year.sql + QStringLiteral(" order by Date_Time"), [=](std::size_t i) {
            return QVariantList{g_shop.parts[i % g_shop.parts.size()]} + year.params;
        });
    });
    benchmark::RegisterBenchmark("Lookup/CustomerDocuments_Year", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select * from PJ_CK where C_id=:v0 and ") + year.sql,
                [=](std::size_t i) {
                    return QVariantList{g_shop.customers[i % g_shop.customers.size()]} + year.params;
                });
    });
}

// ---- Whole-table totals ----

void registerTotals() {
    // Open amount per customer: the form that reads the covering index of open
    // documents, beside the same total over every header.
    const QString open = Indexes::OpenSalesAmount;
    benchmark::RegisterBenchmark("Total/OpenPerCustomer", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select C_id,sum(%1) from PJ_CK where %1<>0 group by C_id").arg(open),
                [](std::size_t) { return QVariantList{}; });
    });
    benchmark::RegisterBenchmark("Total/OpenPerCustomer/EveryHeader", [=](benchmark::State& state) {
        allRows(state, QStringLiteral("select C_id,sum(%1) from PJ_CK group by C_id").arg(open),
                [](std::size_t) { return QVariantList{}; });
    });
}

// ---- The physical bound of a posting ----

// 20 movement rows and 20 Stock updates in one transaction, through the
// program's statement helper; committed when `commit`, else rolled back.
void post20(const QSqlDatabase& db, std::size_t& next, bool commit) {
    Transaction t(db);
    const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
    const QString when = QStringLiteral("2024-12-31 18:00:00");
    for (int line = 0; line < 20; ++line) {
        const QString& part = g_shop.parts[next++ % g_shop.parts.size()];
        Sql::exec(
            db,
            QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,"
                           "DW_Name,KC_sl) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12)"),
            {QStringLiteral("CK2024123101-9999"), smkSale, Ztsm::Sale, part, 10.0, 1, 8.0, when,
             QStringLiteral("admin"), warehouse, QString::fromLatin1(SynthShop::WalkInCustomer),
             QStringLiteral("零售客户"), 0});
        Sql::exec(db, QStringLiteral("update Stock set Part_SL=Part_SL-:v0 where P_ID=:v1 and W_Name=:v2"),
                  {1, part, warehouse});
    }
    if (commit) t.commit();
}

// A 20-line sale as the sales form posts it (Sales::post): the shortage
// lookups, the header, the balance, the receipt row, per line the stock
// ledger and the last price, the cost of goods, the removal of the lines and
// the log row, in one transaction. The lines are staged in T_Table with the
// clock stopped, as the form has them before saving.
void postSale20(benchmark::State& state, TDM& dm, std::size_t& next, bool commit) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.OperatorID = QStringLiteral("01");
    ctx.AllowNegativeStock = true; // a short part is posted without a question
    ctx.StockShortWarn = false;
    ctx.MinPriceWarn = false;
    const QDate date(2025, 1, 2); // after the shop's documents
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Transaction> outer;
        if (!commit) outer.emplace(dm.db()); // the posting joins it, and it rolls back
        Sales::SalesHeader h;
        h.number = Sales::nextNumber(dm.db(), Sales::Kind::Sale, date, ctx).value_or(QString());
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.customerId = g_shop.customers[next % g_shop.customers.size()];
        h.customerName = QStringLiteral("客户");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 1, Currency::fromUnits(10));
        Sales::SalesDocument doc = Sales::load(dm.db(), Sales::Kind::Sale, h);
        doc.header.received = doc.due() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Sales::PostResult r = Sales::post(dm, doc, messages, QTime(18, 0, 0));
        if (r.status != Sales::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

// A 20-line purchase as the purchase form posts it (Purchase::SaveRK): the
// price check, the header, the supplier balance and payment row, per line the
// stock ledger with the moving average and the latest purchase price, the
// removal of the lines and the log row, in one transaction.
void postPurchase20(benchmark::State& state, TDM& dm, std::size_t& next, bool commit) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.OperatorID = QStringLiteral("01");
    ctx.PurchasePriceWarnGap = Currency(); // no price question
    const QDate date(2025, 1, 2); // after the shop's documents
    const QString supplier =
        Sql::scalar(dm.db(), QStringLiteral("select Provide_id from ProvideBasic order by Provide_id limit 1"))
            .toString();
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Transaction> outer;
        if (!commit) outer.emplace(dm.db()); // the posting joins it, and it rolls back
        Purchase::PurchaseHeader h;
        h.number = Purchase::nextNumber(dm.db(), Purchase::Kind::Purchase, date, ctx).value_or(QString());
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.supplierId = supplier;
        h.supplierName = QStringLiteral("供货商");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 2, Currency::fromUnits(9));
        Purchase::PurchaseDocument doc = Purchase::load(dm.db(), h);
        doc.header.paid = doc.payable() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Purchase::PostResult r = Purchase::SaveRK(dm, doc, messages, QTime(18, 0, 0));
        if (r.status != Purchase::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

// A repair order as the repair form posts it (Repair::post): 20 part lines
// through the stock ledger and 5 labour lines with their mechanic and
// commission, the header, the balance, the receipt row, the cost of goods,
// the draft mark and the removal of the lines, rolled back.
void postRepair(benchmark::State& state, TDM& dm, std::size_t& next) {
    OperatorContext& ctx = dm.context();
    ctx.OperatorName = QStringLiteral("admin");
    ctx.AllowNegativeStock = true;
    ctx.StockShortWarn = false;
    ctx.MinPriceWarn = false;
    const QDate date(2025, 1, 2);
    ScriptedMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        Transaction outer(dm.db()); // the posting joins it, and it rolls back
        Sql::exec(dm.db(),
                  QStringLiteral("insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) "
                                 "values('R-BENCH','基准工时',1,50,5)"));
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(dm.db(), date, QTime(18, 0, 0));
        h.linesKey = dm.newLinesKey();
        h.date = date;
        h.pickupDate = date;
        h.customerId = g_shop.customers[next % g_shop.customers.size()];
        h.customerName = QStringLiteral("客户");
        h.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        for (int line = 0; line < 20; ++line)
            ScratchLines::add(dm.db(), h.linesKey, ctx.OperatorName,
                              g_shop.parts[next++ % g_shop.parts.size()], 1, Currency::fromUnits(10));
        for (int line = 0; line < 5; ++line)
            Sql::exec(dm.db(),
                      QStringLiteral("insert into T_Table(id,U_Name,P_ID,SL,DJ,ze,wx_zt,Personnel_Name) "
                                     "values(:v0,'admin','R-BENCH',1,50,50,1,'李师傅')"),
                      {h.linesKey});
        Repair::RepairOrder order = Repair::load(dm.db(), h);
        order.header.received = order.total() - Currency::fromUnits(50);
        state.ResumeTiming();

        const Repair::PostResult r = Repair::post(dm, order, messages, QTime(18, 0, 0));
        if (r.status != Repair::PostResult::Status::Posted) {
            state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
            break;
        }
    }
}

void registerPosting() {
    benchmark::RegisterBenchmark("Posting/Repair20Parts5Labour_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        std::size_t next = 0;
        postRepair(state, dm, next);
    });
    benchmark::RegisterBenchmark("Posting/Purchase20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-purchase"));
        std::size_t next = 0;
        postPurchase20(state, dm, next, false);
    });
    benchmark::RegisterBenchmark("Posting/Purchase20Lines_Committed_OnACopy", [](benchmark::State& state) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(g_shop.file, copy)) {
            state.SkipWithError("cannot copy the shop");
            return;
        }
        TDM dm;
        dm.connectTo(copy, QStringLiteral("copy-purchase"));
        std::size_t next = 0;
        postPurchase20(state, dm, next, true);
    });
    benchmark::RegisterBenchmark("Posting/Sale20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        std::size_t next = 0;
        postSale20(state, dm, next, false);
    });
    benchmark::RegisterBenchmark("Posting/Sale20Lines_Committed_OnACopy", [](benchmark::State& state) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(g_shop.file, copy)) {
            state.SkipWithError("cannot copy the shop");
            return;
        }
        TDM dm;
        dm.connectTo(copy, QStringLiteral("copy"));
        std::size_t next = 0;
        postSale20(state, dm, next, true);
    });
    benchmark::RegisterBenchmark("Posting/20Lines_RolledBack", [](benchmark::State& state) {
        std::size_t next = 0;
        for (auto _ : state)
            post20(g_shop.db, next, false);
    });
    // Committed, with the journal and the sync to disk, on a copy of the shop.
    benchmark::RegisterBenchmark("Posting/20Lines_Committed_OnACopy", [](benchmark::State& state) {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(g_shop.file, copy)) {
            state.SkipWithError("cannot copy the shop");
            return;
        }
        const QString connection = QStringLiteral("bench-copy");
        {
            QSqlDatabase db = Sql::openFile(connection, copy);
            std::size_t next = 0;
            for (auto _ : state)
                post20(db, next, true);
        }
        Sql::closeConnection(connection);
    });
}

// ---- Receipts ----

// A customer's open documents as the receipt form reads them, and a receipt
// of 100.00 ticked over all of them, posted as the form posts it
// (PartnerSettlement::post) and rolled back.
void registerSettlement() {
    benchmark::RegisterBenchmark("Lookup/OpenDocumentsOfCustomer", [](benchmark::State& state) {
        std::size_t i = 0;
        std::size_t rows = 0;
        for (auto _ : state) {
            const QString customer = g_shop.customers[i++ % g_shop.customers.size()];
            rows += PartnerSettlement::openDocuments(g_shop.db, PartnerSettlement::Side::Customer, customer).size();
        }
        state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    });
    benchmark::RegisterBenchmark("Posting/Receipt_TickAll_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench"));
        dm.context().OperatorName = QStringLiteral("admin");
        ScriptedMessages messages;
        std::size_t i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            Transaction outer(dm.db()); // the posting joins it, and it rolls back
            PartnerSettlement::PaymentInput in;
            in.side = PartnerSettlement::Side::Customer;
            in.partnerId = g_shop.customers[i++ % g_shop.customers.size()];
            in.settlement = QStringLiteral("现金");
            in.handler = QStringLiteral("张三");
            in.date = QDate(2025, 1, 2);
            messages.answer(true);
            state.ResumeTiming();

            PartnerSettlement::Allocation a(
                PartnerSettlement::openDocuments(dm.db(), PartnerSettlement::Side::Customer, in.partnerId));
            a.setCash(Currency::fromUnits(100));
            a.tickAll(true);
            const auto r = PartnerSettlement::post(dm, in, a, messages, QDateTime({2025, 1, 2}, {18, 0, 0}));
            if (r.status != PartnerSettlement::PostResult::Status::Posted) {
                state.SkipWithError(qPrintable(QStringLiteral("not posted: ") + r.error));
                break;
            }
        }
    });
}

// ---- The business journal and the reversal ----

void registerJournal() {
    // A month of the journal as its list opens it, beside the month's bare
    // movement rows, and the count the list's footer reads.
    Journal::Filter month;
    month.from = QDate(2024, 3, 1);
    month.to = QDate(2024, 3, 31);
    const Statement posted = Journal::postedStatement(month);
    benchmark::RegisterBenchmark("Journal/Month", firstRows, posted);
    benchmark::RegisterBenchmark("Journal/Month/Count", firstRows,
                                 Statement{QStringLiteral("select count(*) from (") + posted.sql +
                                               QStringLiteral(")"),
                                           posted.params});
    const Statement range = Period::condition(QStringLiteral("Date_Time"), Period::month(2024, 3));
    benchmark::RegisterBenchmark("Journal/Month/Bare_limit256", firstRows,
                                 limited({QStringLiteral("select * from StockChange where ") + range.sql,
                                          range.params}));
    Journal::Filter partner = month;
    partner.partner = QStringLiteral("客户");
    benchmark::RegisterBenchmark("Journal/Month/Partner", firstRows, Journal::postedStatement(partner));

    // The reversal of a sale, rolled back by an outer transaction it joins.
    benchmark::RegisterBenchmark("Reversal/Sale_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-reversal"));
        dm.context().OperatorName = QStringLiteral("admin");
        ScriptedMessages messages;
        std::size_t next = 0;
        for (auto _ : state) {
            Transaction outer(dm.db());
            const QString number = g_shop.documents[next++ % g_shop.documents.size()];
            if (Reversal::ReverseSale(dm, number, messages) != Reversal::Status::Reversed) {
                state.SkipWithError(qPrintable(QStringLiteral("not reversed: ") + number));
                break;
            }
        }
    });
}

// ---- Stock counts ----

// A 20-line count sheet of the main warehouse corrected into the stock
// (StockCount::correct): the lines staged as the picker leaves them, moved to
// the sheet, then the correction with its ledger rows, rolled back.
void registerCounts() {
    benchmark::RegisterBenchmark("Count/Correct20Lines_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-count"));
        dm.context().OperatorName = QStringLiteral("admin");
        const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        std::size_t next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            Transaction outer(dm.db()); // the correction joins it, and it rolls back
            StockCount::Sheet sheet =
                StockCount::createEmpty(dm.db(), warehouse, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 0))).sheet;
            sheet.handler = QStringLiteral("张三");
            const QString linesKey = dm.newLinesKey();
            for (int line = 0; line < 20; ++line)
                Sql::exec(dm.db(),
                          QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) "
                                         "values(:v0,:v1,:v2,8,'admin',0)"),
                          {linesKey, g_shop.parts[next++ % g_shop.parts.size()], line % 3});
            StockCount::addPickedLines(dm.db(), sheet, linesKey);
            ScriptedMessages messages;
            messages.answer(true);
            state.ResumeTiming();

            const StockCount::CorrectionResult r =
                StockCount::correct(dm, sheet, messages, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 1)));
            if (r.status != StockCount::CorrectionResult::Status::Corrected) {
                state.SkipWithError(qPrintable(QStringLiteral("not corrected: ") + r.error));
                break;
            }
        }
    });
    // A sheet of every part the main warehouse holds, rolled back.
    benchmark::RegisterBenchmark("Count/SheetFromStock_RolledBack", [](benchmark::State& state) {
        StockCount::FromStock request;
        request.warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
        for (auto _ : state) {
            Transaction outer(g_shop.db);
            const StockCount::Created c =
                StockCount::createFromStock(g_shop.db, request, QDateTime(QDate(2025, 1, 2), QTime(18, 0, 0)));
            benchmark::DoNotOptimize(c.lines);
        }
    });
}

// ---- Import ----

// A workbook of `rows` new parts under the import's own headers: every field,
// with a stock quantity and cost, prices and a few vehicle-model names.
bool writePartsWorkbook(const QString& path, int rows) {
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList& captions = PartImport::fieldCaptions();
    for (int c = 0; c < captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c].toUtf8().constData(), nullptr);
    const char* models[] = {"捷达", "桑塔纳", "宝来", "没有的车型"};
    for (int r = 1; r <= rows; ++r) {
        const auto row = lxw_row_t(r);
        worksheet_write_string(sheet, row, 0, qPrintable(QStringLiteral("IMP%1").arg(r, 6, 10, QLatin1Char('0'))),
                               nullptr);
        worksheet_write_string(sheet, row, 1, QStringLiteral("导入配件滤清器%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 2, "个", nullptr);
        worksheet_write_string(sheet, row, 3, models[r % 4], nullptr);
        worksheet_write_string(sheet, row, 4, "规格A", nullptr);
        worksheet_write_string(sheet, row, 5, "博世", nullptr);
        worksheet_write_string(sheet, row, 6, r % 2 ? "是" : "否", nullptr);
        for (int c = 7; c <= 14; ++c) worksheet_write_number(sheet, row, lxw_col_t(c), 10.5 + c + r % 7, nullptr);
        worksheet_write_string(sheet, row, 15, "上海", nullptr);
        worksheet_write_string(sheet, row, 16, "备注", nullptr);
        worksheet_write_number(sheet, row, 17, r % 20, nullptr);
        worksheet_write_number(sheet, row, 18, 8.25, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

void registerImport() {
    constexpr int rows = 10000;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("parts.xlsx"));
    if (!writePartsWorkbook(path, rows)) {
        std::fprintf(stderr, "partshop_bench: cannot write %s\n", qPrintable(path));
        return;
    }
    // The floor: opening the workbook and reading every cell of it.
    benchmark::RegisterBenchmark("Import/Parts10000_ReadSheet", [](benchmark::State& state) {
        for (auto _ : state) {
            const Workbook book = Workbook::open(path);
            for (int r = 1; r <= book.rowCount(); ++r)
                for (int c = 1; c <= book.columnCount(); ++c)
                    benchmark::DoNotOptimize(book.cell(r, c));
        }
    });
    // The whole import of the same sheet, with its opening stock, rolled back.
    benchmark::RegisterBenchmark("Import/Parts10000_RolledBack", [](benchmark::State& state) {
        TDM dm;
        dm.connectTo(g_shop.file, QStringLiteral("bench-import"));
        dm.context().OperatorName = QStringLiteral("admin");
        for (auto _ : state) {
            Transaction outer(dm.db()); // the import's batches join it, and it rolls back
            const Workbook book = Workbook::open(path);
            SheetImport::Mapping mapping = PartImport::newMapping();
            mapping.setHeaders(book.headers(SheetImport::MaxHeaderColumns));
            const SheetImport::Outcome out =
                PartImport::run(dm, book, mapping, QString::fromUtf8(SynthShop::MainWarehouse));
            if (out.succeeded != rows) {
                state.SkipWithError(qPrintable(out.lines.value(0)));
                break;
            }
        }
    });
}

// ---- Backup ----

// A backup of the whole shop through SQLite's online backup (a new file,
// written to disk and renamed into place), beside copying the file with cp,
// its floor: the backup must take at most twice as long.
void copyCase(benchmark::State& state, bool online) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("backup.Dat"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (online) {
            SqliteFile::copy(g_shop.file, target);
        } else if (QProcess::execute(QStringLiteral("cp"), {g_shop.file, target}) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
    const double mb = static_cast<double>(QFileInfo(target).size()) / (1 << 20);
    state.counters["MB"] = mb;
    state.counters["MB/s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
}

void registerBackup() {
    benchmark::RegisterBenchmark("Backup/OnlineBackup", copyCase, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Backup/cp", copyCase, false)->Unit(benchmark::kMillisecond);
}

// ---- Stock queries ----

// The stock list of one warehouse, a part's movements in a year and the
// period statement of a month as their lists open them (first 256 rows),
// and the distribution table of every warehouse built anew.
void registerStockQueries() {
    const QString warehouse = QString::fromUtf8(SynthShop::MainWarehouse);
    benchmark::RegisterBenchmark("StockQuery/ListOfOneWarehouse", firstRows,
                                 StockQuery::stockList(QString(), warehouse, false, {}));
    benchmark::RegisterBenchmark("StockQuery/ListOfOneWarehouse/Bare_limit256", firstRows,
                                 limited({QStringLiteral("select * from Stock where W_Name=:v0"), {warehouse}}));
    // The rows of the warehouse with the part and class columns the list
    // shows, ungrouped: the floor of a list that names its parts.
    benchmark::RegisterBenchmark(
        "StockQuery/ListOfOneWarehouse/Bare_joined_limit256", firstRows,
        limited({QStringLiteral("select st.*,pb.P_Name,pb.P_Unit,pb.P_Type,pb.P_RetailPrice,pb.hjwz,pc.NoteName "
                                "from Stock st join PartBasic pb on st.P_ID=pb.P_ID join Part_Class pc on "
                                "pc.Child_Num=pb.P_Specifications where st.W_Name=:v0"),
                 {warehouse}}));
    benchmark::RegisterBenchmark("StockQuery/PeriodStatementOfAMonth", firstRows,
                                 StockQuery::periodStatement(QDate(2024, 3, 1), QDate(2024, 3, 31),
                                                             QDate(2025, 1, 1), warehouse, QString()));
    // The least a period statement must read: every movement of the
    // warehouse from the period's first day to today, summed per part (the
    // closing stock is rolled back from the current stock over them).
    benchmark::RegisterBenchmark(
        "StockQuery/PeriodStatementOfAMonth/Bare_movementsSincePeriodPerPart", firstRows,
        Statement{QStringLiteral("select P_ID,sum(Sl) from StockChange where Date_Time>=:v0 and Date_Time<:v1 "
                                 "and W_Name=:v2 group by P_ID"),
                  {QStringLiteral("2024-03-01"), QStringLiteral("2025-01-02"), warehouse}});
    benchmark::RegisterBenchmark("StockQuery/MovementsOfAPartInAYear", [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const Statement s = StockQuery::movementDetail(g_shop.parts[i++ % g_shop.parts.size()],
                                                           QDate(2024, 1, 1), QDate(2024, 12, 31), QString(), 0);
            QSqlQuery q = Sql::exec(g_shop.db, s);
            int rows = 0;
            while (rows < 256 && q.next())
                ++rows;
            benchmark::DoNotOptimize(rows);
        }
    });
    benchmark::RegisterBenchmark("StockQuery/DistributionOfAllWarehouses", [](benchmark::State& state) {
        const QList<StockQuery::Warehouse> all = StockQuery::warehouses(g_shop.db);
        for (auto _ : state) {
            const StockQuery::Distribution d =
                StockQuery::buildDistribution(g_shop.db, QStringLiteral("01"), all, true, QString());
            benchmark::DoNotOptimize(d.groups.size());
        }
    })->Unit(benchmark::kMillisecond);
}

// ---- Purchase analyses ----

// The first page of each purchase analysis as its list opens it, over a month
// and over every year ("所有"), beside its bare statement with a limit, and
// the purchase lines the summaries read, summed without grouping
// (…/Lines_sum). The trend of the busiest part and the month pivot of a year
// are read whole.
void registerPurchaseAnalyses() {
    namespace PA = PurchaseAnalysis;
    struct Span {
        const char* name;
        QDate first;
        QDate last;
    };
    const std::vector<Span> periods{{"Month", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                                      {"All", QDate(2000, 1, 1), QDate(2024, 12, 31)}};
    auto add = [](const std::string& name, const Statement& s) {
        benchmark::RegisterBenchmark(name.c_str(), firstRows, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/Bare_limit256").c_str(), firstRows, limited(s))
            ->Unit(benchmark::kMillisecond);
    };
    for (const Span& p : periods) {
        const std::string tail = std::string("/") + p.name;
        PA::SummaryFilters f;
        f.first = p.first;
        f.last = p.last;
        add("PurchaseAnalysis/SummaryByPart" + tail, PA::byPart(f));
        add("PurchaseAnalysis/SummaryByClass" + tail, PA::byClass(f));
        add("PurchaseAnalysis/SummaryBySupplier" + tail, PA::bySupplier(f));
        f.classes = subtreeCodes(g_shop.make);
        add("PurchaseAnalysis/SummaryByPart/Class" + tail, PA::byPart(f));
        const Period::Range r = Period::days(p.first, p.last);
        benchmark::RegisterBenchmark(("PurchaseAnalysis/Lines_sum" + tail).c_str(), firstRows,
                                     Statement{QStringLiteral("select sum(Sl*Dj) from StockChange where "
                                                              "(Zt=2 or Zt=3) and Date_Time>=:v0 and Date_Time<:v1"),
                                               {r.from, r.until}})
            ->Unit(benchmark::kMillisecond);
        add("PurchaseAnalysis/SupplierSales" + tail, PA::supplierSales({p.first, p.last, {}, {}}));
        add("PurchaseAnalysis/SupplierEvents" + tail, PA::supplierEvents({p.first, p.last, {}, 0}));
        add("PurchaseAnalysis/PriceLines" + tail, PA::priceLines({p.first, p.last, {}, {}}));
    }
    PA::MonthFilters year;
    year.year = 2024;
    add("PurchaseAnalysis/MonthPivot/2024", PA::monthly(year));
    benchmark::RegisterBenchmark("PurchaseAnalysis/PriceTrend/BusiestPart/All", [](benchmark::State& state) {
        const QString part =
            Sql::scalar(g_shop.db, QStringLiteral("select P_ID from StockChange where Zt=2 group by P_ID "
                                                  "order by count(*) desc limit 1"))
                .toString();
        int points = 0;
        for (auto _ : state)
            points = PA::priceTrend(g_shop.db, {QDate(2000, 1, 1), QDate(2024, 12, 31), {}, {}}, part).values.size();
        state.counters["points"] = points;
    })->Unit(benchmark::kMillisecond);
}

// ---- Sales analyses ----

// A list as it opens: the probe of its columns, the count and the sums of
// its footer and its first rows (the list's own SQL); a summary is first
// computed once into a temporary table, which they then read. The lines
// behind a row ("Lines" in the name) are no summary.
void listOpens(benchmark::State& state, const Statement& s, const QStringList& sums, bool summary) {
    QStringList columns{QStringLiteral("count(*)")};
    for (const QString& f : sums)
        columns << QStringLiteral("sum(cast(round(\"%1\"*10000) as integer))").arg(f);
    // A summary is read from its table; lines from the statement itself.
    const QString table = QStringLiteral("temp.bench_summary");
    const QString create = QStringLiteral("create temp table bench_summary as select * from (") + s.sql +
                           QStringLiteral(")");
    const QString from = summary ? QStringLiteral("select * from ") + table : s.sql;
    const QVariantList params = summary ? QVariantList{} : s.params;
    const QString probe = QStringLiteral("select * from (") + from + QStringLiteral(") limit 0");
    const QString totals = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from (") +
                           from + QStringLiteral(") as sqllisttotals");
    const QString list = QStringLiteral("select * from (") + from + QStringLiteral(") as sqllist");
    int rows = 0;
    for (auto _ : state) {
        if (summary) Sql::exec(g_shop.db, create, s.params);
        {
            QSqlQuery p = Sql::exec(g_shop.db, probe, params);
            QSqlQuery t = Sql::exec(g_shop.db, totals, params);
            t.next();
            benchmark::DoNotOptimize(t.value(0));
            QSqlQuery q = Sql::execScrollable(g_shop.db, list, params);
            rows = fetch(q, kFirstRows);
        }
        if (summary) Sql::exec(g_shop.db, QStringLiteral("drop table ") + table);
    }
    state.counters["rows"] = rows;
}

// Each analysis as its list opens (count, sums, first rows) beside its bare
// statement's first rows: the sales summary's four tabs on a month and a
// year, the customer tracking's conditions, the customer ranking's three
// tabs on a month, and the slow movers of all warehouses and of one.
void registerSalesAnalyses() {
    const QStringList merged{QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"),
                             QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje"),
                             QStringLiteral("cb"),   QStringLiteral("lr")};
    auto add = [](const std::string& name, const Statement& s, const QStringList& sums) {
        const bool summary = name.find("Lines") == std::string::npos;
        benchmark::RegisterBenchmark(name.c_str(), listOpens, s, sums, summary)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/Bare_limit256").c_str(), firstRows, limited(s))
            ->Unit(benchmark::kMillisecond);
    };
    struct Period {
        const char* name;
        QDate first, last;
    };
    const Period periods[] = {{"Month", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                              {"Year", QDate(2024, 1, 1), QDate(2024, 12, 31)}};
    const std::pair<const char*, SalesAnalysis::SummaryTab> tabs[] = {
        {"Parts", SalesAnalysis::SummaryTab::Parts},
        {"Classes", SalesAnalysis::SummaryTab::Classes},
        {"Customers", SalesAnalysis::SummaryTab::Customers},
        {"Employees", SalesAnalysis::SummaryTab::Employees}};
    for (const auto& [tabName, tab] : tabs)
        for (const Period& p : periods) {
            SalesAnalysis::Filters f;
            f.first = p.first;
            f.last = p.last;
            add(std::string("SalesSummary/") + tabName + "/" + p.name, SalesAnalysis::summary(tab, f), merged);
        }
    {
        SalesAnalysis::Filters f;
        f.first = QDate(2024, 1, 1);
        f.last = QDate(2024, 12, 31);
        add("SalesSummary/LinesOfThePartWithMostSales/Year",
            SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Parts, g_shop.busiestPart, f),
            {QStringLiteral("Sl"), QStringLiteral("zje")});
    }

    const QStringList owed{QStringLiteral("xsje"), QStringLiteral("qkje")};
    SalesAnalysis::Tracking notSince;
    notSince.today = QDate(2025, 1, 1);
    notSince.days = 30;
    add("CustomerTracking/NotFor30Days", SalesAnalysis::customerTracking(notSince), owed);
    SalesAnalysis::Tracking debt = notSince;
    debt.mode = SalesAnalysis::Tracking::Mode::Debt;
    debt.compare = SalesAnalysis::Compare::Greater;
    add("CustomerTracking/DebtAbove0", SalesAnalysis::customerTracking(debt), owed);

    SalesAnalysis::RankingFilters r;
    r.first = QDate(2024, 6, 1);
    r.last = QDate(2024, 6, 30);
    add("CustomerRanking/Customers/Month", SalesAnalysis::customerRanking(r), merged);
    add("CustomerRanking/Types/Month", SalesAnalysis::typeRanking(r), merged);
    add("CustomerRanking/Lines/Month", SalesAnalysis::rankingLines(r),
        {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("lr")});

    const QStringList quantities{QStringLiteral("jhsl"), QStringLiteral("xssl"), QStringLiteral("kcsl")};
    add("SlowMovers/All", SalesAnalysis::slowMovers(QString(), QString()), quantities);
    add("SlowMovers/OneWarehouse",
        SalesAnalysis::slowMovers(QString::fromUtf8(SynthShop::MainWarehouse), QString()), quantities);
}

// ---- The sales reports ----

// Each report as its list opens it (the first 256 rows), beside the same
// statement with "limit 256".
void registerSalesReports() {
    auto both = [](const std::string& name, const Statement& s) {
        benchmark::RegisterBenchmark(("SalesReports/" + name).c_str(), firstRows, s);
        benchmark::RegisterBenchmark(("SalesReports/" + name + "/Bare_limit256").c_str(), firstRows, limited(s));
    };
    const QDate june(2024, 6, 1);
    const QDate juneEnd(2024, 6, 30);
    both("StaffSummary/Month", SalesReports::staffSummary({june, juneEnd, {}, {}}));
    both("StaffSummary/Year", SalesReports::staffSummary({QDate(2024, 1, 1), QDate(2024, 12, 31), {}, {}}));
    both("StaffLines/Month", SalesReports::staffLines({june, juneEnd, {}, {}}));
    both("StaffCommission/Month", SalesReports::staffCommission(june, juneEnd, {}));
    both("CustomerEvents/Month", SalesReports::customerEvents(june, juneEnd, 0, {}));
    both("CustomerEvents/All", SalesReports::customerEvents(QDate(2000, 1, 1), QDate(2024, 12, 31), 0, {}));
    both("PartSalesTracking/30Days", SalesReports::partSalesTracking(30));
    both("PartSalesTracking/NeverSold", SalesReports::partSalesTracking(std::nullopt));
    both("DailyReport/Month", SalesReports::salesReport(SalesReports::Span::Day, june, juneEnd, {}));
    both("DailyReport/All",
         SalesReports::salesReport(SalesReports::Span::Day, QDate(2000, 1, 1), QDate(2024, 12, 31), {}));
    both("MonthlyReport/Year",
         SalesReports::salesReport(SalesReports::Span::Month, QDate(2024, 1, 1), QDate(2024, 12, 31), {}));
    both("MonthlyReport/All",
         SalesReports::salesReport(SalesReports::Span::Month, QDate(2000, 1, 1), QDate(2024, 12, 31), {}));
    SalesReports::MonthlyFilters year;
    year.year = 2024;
    both("MonthlyPartSales/Year", SalesReports::monthlyPartSales(year));
    year.classes = subtreeCodes(g_shop.make);
    both("MonthlyPartSales/Year/Class", SalesReports::monthlyPartSales(year));
    // Floors: the year's lines summed per part without the months, and the
    // day sums of the movements alone (no calendar, no documents).
    benchmark::RegisterBenchmark(
        "SalesReports/MonthlyPartSales/Year/Floor_SumsPerPart", firstRows,
        Statement{QStringLiteral("select sc.P_ID,sum(sc.Sl),sum(sc.Dj*sc.Sl) from StockChange sc "
                                 "where (sc.Zt=4 or sc.Zt=5) and sc.Date_Time>=:v0 and sc.Date_Time<:v1 "
                                 "group by sc.P_ID"),
                  {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}});
    benchmark::RegisterBenchmark(
        "SalesReports/DailyReport/All/Floor_DaySums", firstRows,
        Statement{QStringLiteral("select substr(Date_Time,1,10),sum(Sl),sum(Dj*Sl),sum(Cb*Sl) from StockChange "
                                 "where (Zt=4 or Zt=5) and Date_Time>=:v0 and Date_Time<:v1 group by 1"),
                  {QStringLiteral("2000-01-01"), QStringLiteral("2025-01-01")}});
}

// ---- Repair queries ----

// The repair shop's lists on a copy of the shop with repair work added
// (SynthShop::addRepairWork; the shared shop has none), made before the
// first case runs and kept beside the shop ("repair-" + its file name). Each
// list as it opens (first 256 rows) beside its bare statement (the same
// with "limit 256").
QSqlDatabase repairShop(const SynthShop::Scale& scale, std::uint32_t seed) {
    static QSqlDatabase db;
    if (db.isOpen()) return db;
    const QFileInfo shop(g_shop.file);
    const QString file = shop.dir().filePath(QStringLiteral("repair-") + shop.fileName());
    if (!QFileInfo::exists(file)) {
        const QString part = file + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(g_shop.file, part)) throw DbError(QStringLiteral("cannot copy the shop"));
        QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase w = Sql::openFile(QStringLiteral("bench-repair-work"), part);
            upgradeAtLogin(w);
            SynthShop::addRepairWork(w, scale, seed);
        }
        Sql::closeConnection(QStringLiteral("bench-repair-work"));
        if (!QFile::rename(part, file)) throw DbError(QStringLiteral("cannot keep ") + file);
    }
    db = Sql::openFile(QStringLiteral("bench-repair"), file);
    upgradeAtLogin(db);
    return db;
}

void registerRepairQueries(const SynthShop::Scale& scale, std::uint32_t seed) {
    const auto onRepairShop = [scale, seed](const std::string& name, const Statement& s) {
        benchmark::RegisterBenchmark(name.c_str(), [scale, seed, s](benchmark::State& state) {
            QSqlDatabase db;
            try {
                db = repairShop(scale, seed);
            } catch (const DbError& e) {
                state.SkipWithError(e.what());
                return;
            }
            int rows = 0;
            for (auto _ : state) {
                QSqlQuery q = Sql::execScrollable(db, s.sql, s.params);
                rows = fetch(q, kFirstRows);
            }
            state.counters["rows"] = rows;
        });
    };
    // Each beside the same statement with its limit.
    const auto both = [&](const char* name, const Statement& s) {
        onRepairShop(name, s);
        onRepairShop(std::string(name) + "/Bare_limit256", limited(s));
    };
    const QDate monthFirst(2024, 3, 1), monthLast(2024, 3, 31), yearFirst(2024, 1, 1), last(2024, 12, 31),
        all(2000, 1, 1);

    RepairQuery::OrderFilter orders{monthFirst, monthLast};
    both("RepairQuery/Orders/Month", RepairQuery::orders(orders));
    orders.first = all;
    orders.last = last;
    both("RepairQuery/Orders/All", RepairQuery::orders(orders));
    orders.debtsOnly = true;
    both("RepairQuery/Orders/Debts", RepairQuery::orders(orders));
    both("RepairQuery/Labour/Month", RepairQuery::labour({monthFirst, monthLast, {}, {}, {}, {}, {}, {}}));
    both("RepairQuery/Labour/All", RepairQuery::labour({all, last, {}, {}, {}, {}, {}, {}}));
    both("RepairQuery/Parts/Month", RepairQuery::parts({monthFirst, monthLast}));
    both("RepairQuery/Parts/All", RepairQuery::parts({all, last}));
    both("RepairQuery/Mechanics/Year", RepairQuery::mechanics({yearFirst, last, {}}));
    both("RepairQuery/Mechanics/All", RepairQuery::mechanics({all, last, {}}));
    both("Estimates/Month", Estimates::listStatement({monthFirst, monthLast, {}, {}}));
    both("Estimates/All", Estimates::listStatement({all, last, {}, {}}));
    both("FactoryRepair/All", FactoryRepair::list({all, last, {}, {}}));
}

// The month's figures of the profit statement and the business report, which
// add each line's amount rounded to four decimals, against the same sums of
// the bare products.
void registerLedgerReports() {
    const Period::Range march = Period::month(2024, 3);
    benchmark::RegisterBenchmark("LedgerReports/ProfitStatementOfAMonth", [march](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(ProfitStatement::amounts(g_shop.db, march));
    })->Unit(benchmark::kMillisecond);
    Statement bare = Period::condition(QStringLiteral("Date_Time"), march);
    bare.sql = QStringLiteral("select sum(case when Zt=10 then Dj*Sl end),sum(case when Zt=3 then "
                              "(Dj-coalesce(Cb,0))*abs(Sl) end),sum(case when Zt=9 then Dj*abs(Sl) end) "
                              "from StockChange where Zt in (3,9,10) and ") +
               bare.sql;
    benchmark::RegisterBenchmark("LedgerReports/ProfitStatementOfAMonth/BareMovementSums", firstRows, bare)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LedgerReports/BusinessReportDaysOfAMonth", firstRows,
                                 BusinessReport::statement(BusinessReport::Span::Day, march, {}))
        ->Unit(benchmark::kMillisecond);
    Statement bareDays = Period::condition(QStringLiteral("Date_Time"), march);
    bareDays.sql = QStringLiteral("select substr(Date_Time,1,10),sum(Dj*Sl),sum(Dj*abs(Sl)) from StockChange "
                                  "where coalesce(wx_zt,0)<>1 and ") +
                   bareDays.sql + QStringLiteral(" group by 1");
    benchmark::RegisterBenchmark("LedgerReports/BusinessReportDaysOfAMonth/BareMovementSums", firstRows, bareDays)
        ->Unit(benchmark::kMillisecond);
}

// ---- Set-up ----

// Up to `count` values of `column` from random rows of `table` that meet `condition`.
std::vector<QString> sample(const char* table, const char* column, const char* condition, int count,
                            std::mt19937& rng) {
    const QString t = QString::fromLatin1(table);
    const qint64 last =
        Sql::scalar(g_shop.db, QStringLiteral("select max(rowid) from %1").arg(t)).toLongLong();
    const QString sql = QStringLiteral("select %1 from %2 where rowid=:v0 and %3")
                            .arg(QString::fromLatin1(column), t, QString::fromLatin1(condition));
    std::vector<QString> out;
    for (int i = 0; i < count * 4 && static_cast<int>(out.size()) < count && last > 0; ++i) {
        const QVariant v =
            Sql::scalar(g_shop.db, sql, {1 + static_cast<qint64>(rng() % static_cast<std::uint64_t>(last))});
        if (v.isValid()) out.push_back(v.toString());
    }
    if (out.empty()) out.push_back(QString());
    return out;
}

void openShop(const SynthShop::Scale& scale, std::uint32_t seed) {
    QString cache = qEnvironmentVariable("PARTSHOP_BENCH_DATA");
    if (cache.isEmpty()) cache = QStringLiteral(PARTSHOP_BENCH_DATA_DIR);
    std::fprintf(stderr, "synthetic shop (%s, seed %u): ", scale.name, seed);
    g_shop.file = SynthShop::cachedShop(QStringLiteral(PARTSHOP_BENCH_TEMPLATE), cache, scale, seed);
    std::fprintf(stderr, "%s\n", qPrintable(QDir::toNativeSeparators(g_shop.file)));
    g_shop.db = Sql::openFile(QStringLiteral("bench"), g_shop.file);
    // As at a login: the upgrade and the indexes of this build.
    upgradeAtLogin(g_shop.db);

    std::mt19937 rng(seed);
    for (int i = 0; i < 1000; ++i)
        g_shop.parts.push_back(
            SynthShop::partCode(static_cast<int>(rng() % static_cast<std::uint32_t>(scale.parts))));
    g_shop.documents = sample("PJ_CK", "id", "dj_zt=1", 1000, rng);
    g_shop.customers = sample("PJ_CK", "C_id", "dj_zt=1 and C_id<>'00001'", 1000, rng);
    g_shop.busiestPart =
        Sql::scalar(g_shop.db, QStringLiteral("select P_ID from StockChange where Zt=4 group by P_ID "
                                              "order by count(*) desc limit 1"))
            .toString();
    const CategoryTree tree = loadCategoryTree(g_shop.db, TreeTable::Part_Class);
    if (!tree.roots.empty() && !tree.roots.front().children.empty())
        g_shop.make = tree.roots.front().children.front();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Own flags: --scale=full|tiny (or PARTSHOP_BENCH_SCALE), --seed=N.
    QString scaleName = qEnvironmentVariable("PARTSHOP_BENCH_SCALE", QStringLiteral("full"));
    std::uint32_t seed = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            scaleName = QString::fromLatin1(argv[i] + 8);
        else if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i] + 7, nullptr, 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SynthShop::Scale scale;
    if (scaleName == QLatin1String("full"))
        scale = SynthShop::Full;
    else if (scaleName == QLatin1String("tiny"))
        scale = SynthShop::Tiny;
    else {
        std::fprintf(stderr, "partshop_bench: unknown scale \"%s\" (full or tiny)\n", qPrintable(scaleName));
        return 2;
    }

    try {
        openShop(scale, seed);
    } catch (const DbError& e) {
        std::fprintf(stderr, "partshop_bench: %s\n", e.what());
        return 1;
    }
    registerPartsList();
    registerPurchaseQuery();
    registerLookups();
    registerTotals();
    registerPosting();
    registerSettlement();
    registerJournal();
    registerCounts();
    registerImport();
    registerBackup();
    registerStockQueries();
    registerPurchaseAnalyses();
    registerSalesAnalyses();
    registerSalesReports();
    registerRepairQueries(scale, seed);
    registerLedgerReports();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shop.db = QSqlDatabase();
    Sql::closeConnection(QStringLiteral("bench"));
    return 0;
}
