// The lists over a set edited by another program that holds two parts whose
// codes are equal but for case, and records whose codes are equal: each
// list shows every row once, counts and sums the rows it shows, and a line,
// a stock row or a document joins one record of its code (the first). The
// set is read as it is: nothing in it is rewritten.

#include "shopyear.h"

#include "bulkprice.h"
#include "customers.h"
#include "movementstatements.h"
#include "partcatalog.h"
#include "partpicker.h"
#include "payables.h"
#include "receivables.h"
#include "reminders.h"
#include "salesanalysis.h"
#include "salesquery.h"
#include "samecode.h"
#include "sqllistmodel.h"
#include "stockalarm.h"
#include "stockquery.h"

#include <QCoreApplication>
#include <functional>
#include <set>
#include <tuple>

namespace {

// A list read to its end as the grid reads it.
struct Listed {
    QList<QVariantList> rows;
    QStringList columns;
    int count = 0;
    QHash<QString, std::int64_t> sums;

    int column(const char* name) const {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
    // The rows' own sum of a field, in ten-thousandths as the list sums it.
    std::int64_t sumOf(const char* field) const {
        std::int64_t sum = 0;
        for (const QVariantList& row : rows)
            sum += std::llround(row[column(field)].toDouble() * 10000);
        return sum;
    }
};

// The list read to its end in pages of `pageRows`, as the grid reads
// them; `between` runs after each page read but the last, with the rows
// read so far.
Listed readList(const QSqlDatabase& db, const Statement& statement, const ListShape& shape,
                const ListTotals& totals, const Statement& page, const QStringList& sums, int pageRows,
                const std::function<void(const Listed&)>& between = {}) {
    SqlListModel m;
    m.setDatabase(db);
    m.setShape(shape);
    m.setPageRows(pageRows);
    m.setSumFields(sums);
    QStringList errors;
    QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) { errors << text; });
    EXPECT_TRUE(m.setStatement(statement, totals, page));
    Listed l;
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select * from (") + statement.sql + QStringLiteral(") limit 0"),
                  statement.params);
    for (int i = 0; i < q.record().count(); ++i)
        l.columns << q.record().fieldName(i);
    for (int r = 0; r < m.rowCount(); ++r) {
        if (between && r > 0 && r % pageRows == 0) between(l);
        QVariantList row;
        for (const QString& c : l.columns)
            row << m.value(r, c);
        l.rows << row;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(';').toStdString();
    l.count = m.listRowCount();
    for (const QString& s : sums)
        l.sums.insert(s, m.listSum(s).value_or(-1));
    return l;
}

} // namespace

class SameCodeLists : public ShopTest {
protected:
    SameCodeLists() {
        exec("insert into WareBasic(id,W_Name) values('01','总库'),('02','分库')");
        // Ten parts, and then, as another program wrote them: two parts coded
        // alike but for case, and a second part of the code P05.
        for (int i = 1; i <= 10; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            addPart(code, QStringLiteral("part %1").arg(i), 10 + i);
            holdStock(code, QStringLiteral("总库"), i, "2.5");
        }
        addPart(QStringLiteral("AB-7"), QStringLiteral("wiper"), 20);
        addPart(QStringLiteral("ab-7"), QStringLiteral("Wiper blade"), 31);
        addPart(QStringLiteral("P05"), QStringLiteral("part 5 again"), 99);
        // Stock rows of both spellings in one warehouse.
        holdStock(QStringLiteral("AB-7"), QStringLiteral("总库"), 2, "5");
        holdStock(QStringLiteral("ab-7"), QStringLiteral("总库"), 3, "6");
        // Sales of both spellings and of the code held twice.
        for (const char* part : {"AB-7", "ab-7", "P05", "P01"})
            exec("insert into "
                 "StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,KC_sl,"
                 "wx_zt) values('XS20240601',4,'配件销售',:v0,8,1,2.5,'2024-06-01 10:00:00','admin','总库',"
                 "'00001','客户',0,0)",
                 {QString::fromLatin1(part)});
    }

    void addPart(const QString& code, const QString& name, double retailPrice) {
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_Specifications,P_RetailPrice,P_StopUse) "
             "values(:v0,:v1,'PCS','00000001',:v2,0)",
             {code, name, retailPrice});
    }

    Listed read(const Statement& statement, const ListShape& shape, const ListTotals& totals,
                const Statement& page, const QStringList& sums, int pageRows,
                const std::function<void(const Listed&)>& between = {}) {
        return readList(db(), statement, shape, totals, page, sums, pageRows, between);
    }

    // The codes listed in `column`, each once as the set compares them.
    static void expectEachCodeOnce(const Listed& l, const char* column, int codes) {
        std::set<QString> seen;
        for (const QVariantList& row : l.rows)
            EXPECT_TRUE(seen.insert(row[l.column(column)].toString().toLower()).second)
                << "listed twice: " << row[l.column(column)].toString().toStdString();
        EXPECT_EQ(int(l.rows.size()), codes);
        EXPECT_EQ(l.count, int(l.rows.size())) << "the count";
    }

    const QDate first{2024, 1, 1};
    const QDate last{2024, 12, 31};
};

// 进销存变动情况 in its own order, read a page at a time by the codes: every
// code with stock once (the two spellings are one code, joined to its first
// part), and the count and the footers are those of the rows listed.
TEST_F(SameCodeLists, PeriodStatementListsEachCodeOnceAndCountsWhatItLists) {
    const QStringList sums{"xs_sl", "xs_je", "qmsl", "qmje", "qcsl", "qcje"};
    // A code is searched for by its first part: the names of the second
    // parts of AB-7 and P05 find nothing.
    const struct {
        QString search;
        int codes;
    } searches[] = {{QString(), 11},
                    {QStringLiteral("wiper"), 1},
                    {QStringLiteral("blade"), 0},
                    {QStringLiteral("again"), 0},
                    {QStringLiteral("part 5"), 1}};
    for (const auto& [search, codes] : searches) {
        const Listed l = read(
            StockQuery::periodStatement(first, last, last, QString(), search), StockQuery::periodShape(),
            [&](const QSqlDatabase& d) {
                return StockQuery::periodTotals(d, first, last, last, QString(), search);
            },
            StockQuery::periodPage(first, last, last, QString(), search), sums, 4);
        expectEachCodeOnce(l, "p_id", codes);
        EXPECT_EQ(l.sums.value(QStringLiteral("qmsl")), l.sumOf("qmsl")) << search.toStdString();
    }
    for (const int pageRows : {1, 4, 200}) {
        SCOPED_TRACE("pages of " + std::to_string(pageRows));
        const Listed l = read(
            StockQuery::periodStatement(first, last, last, QString(), QString()), StockQuery::periodShape(),
            [&](const QSqlDatabase& d) {
                return StockQuery::periodTotals(d, first, last, last, QString(), {});
            },
            StockQuery::periodPage(first, last, last, QString(), QString()), sums, pageRows);
        expectEachCodeOnce(l, "p_id", 11);
        for (const QString& s : sums)
            EXPECT_EQ(l.sums.value(s), l.sumOf(s.toLatin1().constData()))
                << "the footer of " << s.toStdString();
        // The code's stock, its first row (the row the ledger books), under
        // its first part.
        for (const QVariantList& row : l.rows)
            if (row[l.column("p_id")].toString().compare(QStringLiteral("ab-7"), Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(row[l.column("p_id")].toString(), QStringLiteral("AB-7"));
                EXPECT_EQ(row[l.column("p_name")].toString(), QStringLiteral("wiper"));
                EXPECT_DOUBLE_EQ(row[l.column("qmsl")].toDouble(), 2);
            }
    }
}

// 进销存变动情况 moved to a part by its code, read as its screen hands it
// over: each code is found at its own row in either spelling, the codes
// held by two parts before it counted once, whether its place is found among
// the codes its totals read or counted from the codes of its pages.
TEST_F(SameCodeLists, PeriodStatementMovesToEachCodeAtItsRow) {
    const StockQuery::PeriodList list = StockQuery::periodList(first, last, last, QString(), QString());
    const struct {
        const char* name;
        ListPages pages;
    } places[] = {{"the codes its totals read", list.page},
                  {"the codes counted", ListPages(list.page.page, list.page.keys)}};
    const auto open = [&](SqlListModel& m, const ListPages& pages, int pageRows) {
        m.setDatabase(db());
        m.setShape(StockQuery::periodShape());
        m.setPageRows(pageRows);
        EXPECT_TRUE(m.setStatement(list.rows, list.totals, pages));
    };
    for (const auto& place : places)
        for (const int pageRows : {1, 4}) {
            SCOPED_TRACE(std::string(place.name) + ", pages of " + std::to_string(pageRows));
            SqlListModel all;
            open(all, place.pages, pageRows);
            QStringList codes;
            for (int r = 0; r < all.rowCount(); ++r)
                codes << all.value(r, QStringLiteral("p_id")).toString();
            ASSERT_EQ(codes.size(), 11);
            for (int r = 0; r < codes.size(); ++r)
                for (const QString& code : {codes[r], codes[r].toLower()}) {
                    SqlListModel m;
                    open(m, place.pages, pageRows);
                    EXPECT_EQ(m.locate(QStringLiteral("p_id"), code), r) << code.toStdString();
                    // The rows around it as the list reads them from its start.
                    for (int near = std::max(0, r - 2); near < std::min(int(codes.size()), r + 3); ++near)
                        EXPECT_EQ(m.value(near, QStringLiteral("p_id")).toString(), codes[near])
                            << code.toStdString() << ", row " << near;
                }
            SqlListModel m;
            open(m, place.pages, pageRows);
            EXPECT_EQ(m.locate(QStringLiteral("p_id"), QStringLiteral("P99")), -1);
        }
}

// 库存情况 of every warehouse and of one: each code once, under its first
// part (its retail price) with its first stock row, the row the ledger
// books; the count and the footers those of the rows listed.
TEST_F(SameCodeLists, StockListOfAWarehouseCountsAndSumsTheRowsItLists) {
    const QStringList sums{"zsl", "zje", "xsze"};
    for (const QString& warehouse : {QString(), QStringLiteral("总库")})
        for (const int pageRows : {1, 200}) {
            SCOPED_TRACE(warehouse.toStdString() + ", pages of " + std::to_string(pageRows));
            const Listed l =
                read(StockQuery::stockList(QString(), warehouse, false, {}), StockQuery::stockShape(),
                     StockQuery::stockListTotals(QString(), warehouse, false, {}), {}, sums, pageRows);
            expectEachCodeOnce(l, "P_ID", 11);
            for (const QString& s : sums)
                EXPECT_EQ(l.sums.value(s), l.sumOf(s.toLatin1().constData()))
                    << "the footer of " << s.toStdString();
            // Each part's quantity at its retail price; AB-7's two (its
            // first row, not the three of the second) at the price of its
            // first part, 20.
            EXPECT_EQ(l.sumOf("xsze"), (935 + 40) * 10000LL);
        }
}

// The rule is taken for the codes the set lists as repeated, and for them
// alone: the codes written twice above were listed as they were written, and
// with none of its kind listed a statement takes its plain form, each record
// read as its own (the two parts of AB-7 both listed, with the stock of both
// its rows).
TEST_F(SameCodeLists, TheRuleIsTakenForTheCodesTheSetListsAsRepeated) {
    const char* listed = "select group_concat(k,' ') from (select TableName||':'||upper(Code) as k from "
                         "RepeatedCodes order by 1)";
    EXPECT_EQ(scalar(listed).toString(), QStringLiteral("PartBasic:AB-7 PartBasic:P05 Stock:AB-7"));
    const struct {
        const char* unlisted; // the entries taken away
        int rows;
        double ab7; // the quantity listed on AB-7's rows
    } cases[] = {
        {"0", 11, 2},
        {"TableName='Stock'", 11, 5},
        {"Code='AB-7'", 12, 5},
        {"1", 13, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unlisted);
        exec("insert or ignore into RepeatedCodes(TableName,Code) values('PartBasic','AB-7'),"
             "('PartBasic','P05'),('Stock','AB-7')");
        Sql::exec(db(), QStringLiteral("delete from RepeatedCodes where ") + QString::fromLatin1(c.unlisted));
        const Listed l =
            read(StockQuery::stockList(QString(), QString(), false, {}), StockQuery::stockShape(),
                 StockQuery::stockListTotals(QString(), QString(), false, {}), {}, {"zsl"}, 200);
        EXPECT_EQ(int(l.rows.size()), c.rows);
        EXPECT_EQ(l.count, c.rows) << "the count";
        EXPECT_EQ(l.sums.value(QStringLiteral("zsl")), l.sumOf("zsl")) << "the footer";
        for (const QVariantList& row : l.rows)
            if (row[l.column("P_ID")].toString().compare(QStringLiteral("ab-7"), Qt::CaseInsensitive) == 0)
                EXPECT_DOUBLE_EQ(row[l.column("zsl")].toDouble(), c.ab7);
    }
}

// The lines of the movements join one part each: a line of a code held by
// two parts is listed once, under the code's first part.
TEST_F(SameCodeLists, MovementLinesAreListedOnceEach) {
    SalesQuery::Filters f;
    f.first = first;
    f.last = last;
    const struct {
        const char* name;
        Statement statement;
    } lists[] = {
        {"销退货流水查询", MovementStatements::movements(SalesQuery::kinds(), f)},
        {"销售单配件明细", MovementStatements::lines(MovementStatements::documentLines(
                               SalesQuery::kinds(), QStringLiteral("XS20240601")))},
        {"库存变动明细", StockQuery::movementDetail(QStringLiteral("ab-7"), first, last, QString(), 0)},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        QSqlQuery q = Sql::exec(db(), list.statement);
        int rows = 0;
        QStringList names;
        while (Sql::next(q)) {
            ++rows;
            names << q.value(q.record().indexOf(QStringLiteral("P_Name"))).toString();
        }
        // Four lines each: the four sales, or the code ab-7's two sales and
        // two openings.
        EXPECT_EQ(rows, 4) << names.join(',').toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("Wiper blade")));
        EXPECT_FALSE(names.contains(QStringLiteral("part 5 again")));
    }
}

// A keyed list of records whose code repeats, read a row a page, while
// another program renames the record just read: every record is listed
// once, none twice.
TEST_F(SameCodeLists, KeyedListWhoseRepeatedCodeChangesBetweenPagesListsEachRecordOnce) {
    exec("insert into CustomerBasic(C_ID,C_Name,C_Stop,C_Money) values('00001','甲',0,0),('00002','乙',0,0),"
         "('00002','丙',0,0),('00003','丁',0,0)");
    const auto other = set.anotherCopy();
    const struct {
        const char* name;
        Statement statement;
        ListShape shape;
        const char* code;
        const char* recordName;
        const char* rename; // the record named :v0 given another name by the other program
        int records;
    } lists[] = {
        {"客户设置", Customers::listStatement(QString(), true), Customers::listShape(), "C_ID", "C_Name",
         "update CustomerBasic set C_Name=C_Name||'*' where C_Name=:v0", 4},
        {"商品设置", PartCatalog::searchStatement(QString(), true), PartCatalog::listShape(), "P_ID",
         "P_Name", "update PartBasic set P_Name=P_Name||'*' where P_Name=:v0", 13},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        int renamed = 0;
        const Listed l = read(list.statement, list.shape, {}, {}, {}, 1, [&](const Listed& read) {
            // The last row read, when its code is held by another record too.
            const QVariantList& last = read.rows.constLast();
            const QString code = last[read.column(list.code)].toString();
            if (Sql::scalar(other->db(),
                            QStringLiteral("select count(*) from (") + list.statement.sql +
                                QStringLiteral(") where %1=:code").arg(QString::fromLatin1(list.code)),
                            list.statement.params + QVariantList{code})
                    .toInt() < 2)
                return;
            Sql::exec(other->db(), QString::fromLatin1(list.rename), {last[read.column(list.recordName)]});
            ++renamed;
        });
        EXPECT_GT(renamed, 0);
        // Each record once, by its code and its name as first read.
        std::set<QString> records;
        for (const QVariantList& row : l.rows) {
            QString name = row[l.column(list.recordName)].toString();
            if (name.endsWith(QLatin1Char('*'))) name.chop(1);
            EXPECT_TRUE(records.insert(row[l.column(list.code)].toString() + QLatin1Char('|') + name).second)
                << "listed twice: " << row[l.column(list.code)].toString().toStdString() << ' '
                << name.toStdString();
        }
        EXPECT_EQ(int(l.rows.size()), list.records);
        EXPECT_EQ(l.count, list.records);
    }
}

// 收款账务 and 付款账务 where a customer's code is held by two records of
// other types and parts' codes repeat: each document and line is listed
// once, the customer-type filter goes by the type of the code's first record,
// and the count and the footers, read from the figures alone, are those of
// the rows listed.
TEST_F(SameCodeLists, PartnerAccountsCountAndSumWhatTheyListWhereCodesRepeat) {
    // 00001 held by two records, the first of type 01, the second of type
    // 02; 00002 of type 02; 00009 not on file.
    exec("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,C_Money) values('00001','客户','01',0,0),"
         "('00001','客户乙','02',0,0),('00002','另一客户','02',0,0)");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,dj_zt) values"
         "('XS20240601','2024-06-01 10:00:00','00001','客户',32,10,1.5,10,1.5,1),"
         "('SK20240602','2024-06-02 10:00:00','00001','客户',0,5.25,0,5.25,0,3),"
         "('XS20240603','2024-06-03 10:00:00','00002','另一客户',7.75,0,0,0,0,1),"
         "('XS20240604','2024-06-04 10:00:00','00009','走失客户',3,3,0,3,0,1)");
    for (const auto& [id, customer, part] :
         {std::tuple{"XS20240603", "00002", "ab-7"}, std::tuple{"XS20240604", "00009", "P02"}})
        exec("insert into "
             "StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,KC_sl,wx_zt) "
             "values(:v0,4,'配件销售',:v1,7.75,1,2.5,'2024-06-03 10:00:00','admin','总库',:v2,'客户',0,0)",
             {QString::fromLatin1(id), QString::fromLatin1(part), QString::fromLatin1(customer)});
    // Purchases of the parts whose codes repeat.
    for (const char* part : {"AB-7", "ab-7", "P05"})
        exec("insert into "
             "StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,KC_sl,wx_zt) "
             "values('RK20240605',2,'配件进货',:v0,3.3333,3,3.3333,'2024-06-05 10:00:00','admin','总库',"
             "'G1','供货商',0,0)",
             {QString::fromLatin1(part)});

    const QStringList headerSums{"YS_je", "SS_je", "YH_je", "qk"};
    const QStringList lineSums{"sl", "zje"};
    struct View {
        const char* name;
        std::function<Statement(const QStringList& types)> statement;
        std::function<Statement(const QStringList& types)> totals;
        ListShape shape;
        QStringList sums;
        // Rows listed of every type, of type 01, of type 02.
        int all, first, second;
    };
    const auto receivables = [&](const QStringList& types) {
        Receivables::Filters f;
        f.first = first;
        f.last = last;
        f.customerTypes = types;
        return f;
    };
    Payables::Filters pf;
    pf.first = first;
    pf.last = last;
    const View views[] = {
        {"应收实收明细账", [&](const QStringList& t) { return Receivables::ledger(receivables(t)); },
         [&](const QStringList& t) { return Receivables::ledgerTotals(receivables(t)); },
         Receivables::documentsShape(), headerSums, 3, 2, 1},
        {"应收单明细", [&](const QStringList& t) { return Receivables::receipts(receivables(t)); },
         [&](const QStringList& t) { return Receivables::receiptsTotals(receivables(t)); },
         Receivables::documentsShape(), QStringList{"SS", "YH"}, 3, 2, 1},
        // The four sales of 00001 and the one of 00002.
        {"应收款对账", [&](const QStringList& t) { return Receivables::reconciliation(receivables(t)); },
         [&](const QStringList& t) { return Receivables::reconciliationTotals(receivables(t)); },
         Receivables::linesShape(), lineSums, 5, 4, 1},
        {"应付款对账", [&](const QStringList&) { return Payables::reconciliation(pf); },
         [&](const QStringList&) { return Payables::reconciliationTotals(pf); }, Payables::linesShape(),
         lineSums, 3, 3, 3},
    };
    for (const View& v : views)
        for (const auto& [types, rows] :
             {std::pair{QStringList(), v.all}, std::pair{QStringList{"01"}, v.first},
              std::pair{QStringList{"02"}, v.second}}) {
            SCOPED_TRACE(std::string(v.name) + " of types " + types.join(',').toStdString());
            const Listed l = read(v.statement(types), v.shape, v.totals(types), {}, v.sums, 2);
            EXPECT_EQ(int(l.rows.size()), rows);
            EXPECT_EQ(l.count, int(l.rows.size())) << "the count";
            for (const QString& s : v.sums)
                EXPECT_EQ(l.sums.value(s), l.sumOf(s.toLatin1().constData()))
                    << "the footer of " << s.toStdString();
        }
}

// ---------------------------------------------------------------------------
// The books of a set where codes repeat: whatever is posted, the code's first
// record is the one every check judges and every writer writes, and the
// lists show it.

namespace {

const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");

} // namespace

// The shop of ShopYear in a set another program edited: second records of
// the part 00001, the customer 00002 and the supplier 00001, and records
// coded alike but for case (parts AB-7 and ab-7, customers KH-A and kh-a,
// suppliers GH-A and gh-a), each first one written first. The parts 00001
// and AB-7 hold two stock rows in each warehouse, the second of each
// written by the other program with no movement behind it, and the first
// rows of 分库 written after every row of 总库 (a first row is the first of
// its code in its warehouse, not in the set). The second records hold
// quantities and balances of their own, which nothing may change.
class SameCodeBooks : public ShopYear {
protected:
    SameCodeBooks() {
        ctx().AllowNegativeStock = false;
        ctx().StockShortWarn = false;
        exec("delete from Part_Class");
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values('0','00000001','所有车型',0,0)");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('AB-7','雨刮','个',20)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('KH-A','甲车行',0,0,0)");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
             "values('GH-A','甲配件',0,0,0)");
        holdStock(QStringLiteral("00001"), Main, 10, "5");
        holdStock(QStringLiteral("AB-7"), Main, 3, "7");
        // The other program's records.
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('00001','刹车片（旧）','套',99),"
             "('ab-7','雨刮片','个',99)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00002','鸿运车行二',777,0,0),"
             "('kh-a','乙车行',55,0,0)");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
             "values('00001','华通汽配二',888,0,0),('gh-a','乙配件',66,0,0)");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',2000,9,2000),"
             "('总库','ab-7',50,8,50)");
        holdStock(QStringLiteral("00001"), Branch, 4, "6");
        holdStock(QStringLiteral("AB-7"), Branch, 1, "7.5");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',300,11,300),"
             "('分库','AB-7',40,12,40)");
        exec("update PartBasic set P_Specifications='00000001'");
    }

    // The first stock row of a code in a warehouse: quantity and cost.
    std::pair<double, Currency> firstRow(const char* part, const QString& ware) {
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("select Part_SL,Part_CB from Stock where P_ID=:v0 and "
                                               "W_Name=:v1 order by id limit 1"),
                                {QString::fromUtf8(part), ware});
        EXPECT_TRUE(q.next()) << part;
        return {Quantity::fromVariant(q.value(0)), Currency::fromVariant(q.value(1))};
    }
    Currency firstBalance(const char* table, const char* code, const char* column, const char* id) {
        return Currency::fromVariant(scalar(
            QStringLiteral("select %1 from %2 where %3=:v0 order by rowid limit 1")
                .arg(QString::fromLatin1(column), QString::fromLatin1(table), QString::fromLatin1(code))
                .toUtf8()
                .constData(),
            {QString::fromUtf8(id)}));
    }
    Currency customerOwes(const char* id) { return firstBalance("CustomerBasic", "C_ID", "C_Money", id); }
    Currency supplierIsOwed(const char* id) {
        return firstBalance("ProvideBasic", "Provide_id", "Provide_Money", id);
    }

    // Every record of a code but its first, as stored.
    QStringList others() {
        QStringList rows;
        const std::pair<const char*, QString> tables[] = {
            {"Stock", SameCode::firstStock(QStringLiteral("t"))},
            {"PartBasic", SameCode::firstPart(QStringLiteral("t"))},
            {"CustomerBasic", SameCode::firstCustomer(QStringLiteral("t"))},
            {"ProvideBasic", SameCode::firstSupplier(QStringLiteral("t"))}};
        for (const auto& [table, first] : tables) {
            QSqlQuery q =
                Sql::exec(db(), QStringLiteral("select t.rowid,t.* from %1 t where not %2 order by t.rowid")
                                    .arg(QString::fromLatin1(table), first));
            while (q.next()) {
                QStringList fields{QString::fromLatin1(table)};
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.value(i).toString();
                rows << fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // The books kept by the first records: each code's first stock row in a
    // warehouse holds the code's movements there (and a code with movements
    // has one), each first partner record's balance is what the code's
    // documents leave open.
    ::testing::AssertionResult firstRecordsKeepTheBooks() {
        QStringList problems;
        QMap<QPair<QString, QString>, double> moved;
        QSqlQuery m = Sql::exec(db(), QStringLiteral("select P_ID,W_Name,Zt,Sl,wx_zt from StockChange"));
        while (m.next()) {
            const auto line = static_cast<TRepairLineKind>(m.value(4).toInt());
            const int kind = m.value(2).toInt();
            if (stockSign(kind, line) == 0) continue;
            double& sum = moved[{m.value(0).toString().toUpper(), m.value(1).toString().toUpper()}];
            sum = Quantity::add(sum, stockChangeOf(kind, Quantity::fromVariant(m.value(3)), line));
        }
        QSqlQuery s = Sql::exec(db(), QStringLiteral("select P_ID,W_Name,Part_SL from Stock st where ") +
                                          SameCode::firstStock(QStringLiteral("st")));
        int rows = 0;
        while (s.next()) {
            ++rows;
            const QPair<QString, QString> key{s.value(0).toString().toUpper(),
                                              s.value(1).toString().toUpper()};
            const double held = Quantity::fromVariant(s.value(2));
            if (!Quantity::sumIsZero(held, -moved.value(key)))
                problems << QStringLiteral("%1 in %2: first row %3, movements %4")
                                .arg(key.first, key.second, Quantity::toText(held),
                                     Quantity::toText(moved.value(key)));
            moved.remove(key);
        }
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            problems << QStringLiteral("%1 in %2: movements without a stock row")
                            .arg(it.key().first, it.key().second);
        const struct {
            const char* master;
            QString first;
            const char* documents;
        } sides[] = {
            {"CustomerBasic c", SameCode::firstCustomer(QStringLiteral("c")),
             "select c.C_ID,c.C_Money,(select total(YS_je-coalesce(SS_je,0)-coalesce(YH_je,0)-"
             "coalesce(YFK_JE,0)) from PJ_CK where C_id=c.C_ID) from CustomerBasic c where "},
            {"ProvideBasic p", SameCode::firstSupplier(QStringLiteral("p")),
             "select p.Provide_id,p.Provide_Money,(select total(YF_je-coalesce(SF_je,0)-coalesce(YH_je,0)-"
             "coalesce(YFK_JE,0)) from PJ_RK where Provide_id=p.Provide_id) from ProvideBasic p where "}};
        for (const auto& side : sides) {
            QSqlQuery b = Sql::exec(db(), QString::fromUtf8(side.documents) + side.first);
            while (b.next())
                if (Currency::fromVariant(b.value(1)) != Currency::fromVariant(b.value(2)))
                    problems << QStringLiteral("%1 %2: balance %3, documents %4")
                                    .arg(QString::fromLatin1(side.master), b.value(0).toString(),
                                         Currency::fromVariant(b.value(1)).toText(),
                                         Currency::fromVariant(b.value(2)).toText());
        }
        if (problems.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
    }

    // A posting or a write, after which the first records keep the books
    // and the other records are as they were.
    template <typename F> void booked(const char* what, F&& body) {
        SCOPED_TRACE(what);
        const QStringList before = others();
        body();
        EXPECT_EQ(others(), before);
        EXPECT_TRUE(firstRecordsKeepTheBooks());
        EXPECT_TRUE(LedgerInvariants::runningStockMatches(db()));
        EXPECT_TRUE(WholeDocuments::noHalfDocuments(db()));
    }

    Repair::PostResult repair(const QString& customer, const QString& ware,
                              const std::vector<ScriptLine>& lines, const char* received,
                              ScriptedMessages& messages) {
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(db(), QDate(2024, 5, 20), QTime(9, 0, 30));
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 5, 20);
        h.customerId = customer;
        h.customerName = QStringLiteral("甲车行");
        h.pickupDate = h.date;
        h.warehouse = ware;
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        addLines(h.linesKey, lines);
        Repair::RepairOrder o = Repair::load(db(), h);
        o.header.received = C(received);
        return Repair::post(dm(), o, messages, QTime(15, 0, 0));
    }

    StockDocument::PostResult stockNote(StockDocument::Kind kind, const QString& ware,
                                        const QString& receiving, const std::vector<ScriptLine>& lines,
                                        ScriptedMessages& messages) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, QDate(2024, 4, 2), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 4, 2);
        h.warehouse = ware;
        h.receiving = receiving;
        h.handler = QStringLiteral("张三");
        addLines(h.linesKey, lines);
        StockDocument::Document doc = StockDocument::load(db(), h);
        return StockDocument::post(dm(), doc, messages, QTime(12, 0, 0));
    }

    Purchase::PostResult purchaseReturn(const QString& supplier, const QString& ware,
                                        const std::vector<ScriptLine>& lines, ScriptedMessages& messages) {
        Purchase::PurchaseHeader h;
        h.kind = Purchase::Kind::Return;
        h.number = *Purchase::nextNumber(db(), h.kind, QDate(2024, 2, 3), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 2, 3);
        h.supplierId = supplier;
        h.supplierName = supplierName(supplier);
        h.warehouse = ware;
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        addLines(h.linesKey, lines);
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        return Purchase::post(dm(), doc, messages, QTime(10, 0, 0));
    }

    // The stock list of a warehouse (every one when empty) read as its
    // screen reads it, with its footers.
    Listed stockList(const QString& ware) {
        return readList(db(), StockQuery::stockList(QString(), ware, false, {}), StockQuery::stockShape(),
                        StockQuery::stockListTotals(QString(), ware, false, {}), {}, {"zsl", "zje", "xsze"},
                        200);
    }
    static const QVariantList& rowOf(const Listed& l, const char* column, const QString& code) {
        for (const QVariantList& row : l.rows)
            if (row[l.column(column)].toString().compare(code, Qt::CaseInsensitive) == 0) return row;
        static const QVariantList none;
        ADD_FAILURE() << "not listed: " << code.toStdString();
        return none;
    }
};

// Every kind of posting over the repeated codes, each spelling in turn: the
// first records keep the books after each, the other records stay as they
// are.
TEST_F(SameCodeBooks, EveryPostingBooksTheFirstRecordsAndLeavesTheOthers) {
    ASSERT_EQ(others().size(), 10);
    ASSERT_TRUE(firstRecordsKeepTheBooks());

    booked("opening stock of a code with two rows in 分库", [&] {
        EXPECT_FALSE(PartBegin::save(dm(), QStringLiteral("ab-7"), Branch, 6, C("7.25")));
        EXPECT_EQ(firstRow("AB-7", Branch), std::pair(6.0, C("7.25")));
        EXPECT_EQ(count("select count(*) from StockChange where P_ID='AB-7' and W_Name='分库' and Sl=6"), 1);
    });
    // (3 × 7 + 5 × 9) / 8 = 8.25
    QString rk;
    booked("purchase of the second spelling from the second spelling", [&] {
        rk = purchase(Purchase::Kind::Purchase, QDate(2024, 2, 1), QStringLiteral("gh-a"), Main,
                      {{"ab-7", 5, "9"}}, "0", "0", QStringLiteral("现金"));
        EXPECT_EQ(firstRow("AB-7", Main), std::pair(8.0, C("8.25")));
        EXPECT_EQ(supplierIsOwed("GH-A"), C("45"));
    });
    booked("purchase return of a code held twice", [&] {
        ScriptedMessages m;
        const auto r = purchaseReturn(QStringLiteral("00001"), Main, {{"00001", 2, "5"}}, m);
        ASSERT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_EQ(firstRow("00001", Main).first, 8);
        EXPECT_EQ(supplierIsOwed("00001"), C("-10"));
    });
    QString xs;
    booked("sale of a code held twice to a customer held twice", [&] {
        xs = sale(Sales::Kind::Sale, QDate(2024, 2, 10), QStringLiteral("00002"), Main, {{"00001", 3, "20"}},
                  "10", "0", QStringLiteral("现金"));
        EXPECT_EQ(firstRow("00001", Main).first, 5);
        EXPECT_EQ(customerOwes("00002"), C("50"));
    });
    booked("sales return", [&] {
        sale(Sales::Kind::Return, QDate(2024, 2, 11), QStringLiteral("00002"), Main, {{"00001", 1, "20"}},
             "0", "0", QStringLiteral("现金"));
        EXPECT_EQ(firstRow("00001", Main).first, 6);
        EXPECT_EQ(customerOwes("00002"), C("30"));
    });
    QString wx;
    booked("repair order of the second spelling", [&] {
        ScriptedMessages m;
        const auto r = repair(QStringLiteral("kh-a"), Main, {{"AB-7", 1, "30"}}, "0", m);
        ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        wx = r.number;
        EXPECT_EQ(firstRow("AB-7", Main).first, 7);
        EXPECT_EQ(customerOwes("KH-A"), C("30"));
    });
    booked("transfer between the two warehouses", [&] {
        stockDocument(StockDocument::Kind::Transfer, QDate(2024, 4, 2), Main, Branch, {{"00001", 2, "5"}});
        EXPECT_EQ(firstRow("00001", Main).first, 4);
        EXPECT_EQ(firstRow("00001", Branch).first, 6);
    });
    booked("loss and gain", [&] {
        stockDocument(StockDocument::Kind::Loss, QDate(2024, 4, 15), Main, {}, {{"ab-7", 1, "8.25"}});
        stockDocument(StockDocument::Kind::Overflow, QDate(2024, 4, 15), Branch, {}, {{"00001", 1, "6"}});
        EXPECT_EQ(firstRow("AB-7", Main).first, 6);
        EXPECT_EQ(firstRow("00001", Branch).first, 7);
    });
    booked("receipt and payment by the other spelling", [&] {
        settle(PartnerSettlement::Side::Customer, QDate(2024, 5, 21), QTime(9, 0, 0), QStringLiteral("kh-a"),
               "30", "0", QStringLiteral("现金"), {wx});
        settle(PartnerSettlement::Side::Supplier, QDate(2024, 5, 21), QTime(10, 0, 0), QStringLiteral("GH-A"),
               "40", "5", QStringLiteral("现金"), {rk});
        EXPECT_EQ(customerOwes("KH-A"), C("0"));
        EXPECT_EQ(supplierIsOwed("GH-A"), C("0"));
    });
    booked("stock count of 分库", [&] {
        StockCount::FromStock request;
        request.warehouse = Branch;
        const QDateTime now(QDate(2024, 6, 1), QTime(9, 0, 0));
        StockCount::Created c = StockCount::createFromStock(db(), request, now);
        // One line a code: its first row, at its quantity.
        ASSERT_EQ(c.lines, 2);
        c.sheet.handler = QStringLiteral("张三");
        EXPECT_EQ(count("select count(*) from StockPD where P_ID='00001' and Part_SL=7"), 1);
        exec("update StockPD set PD_SL=5 where P_ID='00001'");
        ScriptedMessages yes;
        yes.answer(true);
        const StockCount::CorrectionResult r = StockCount::correct(dm(), c.sheet, yes, now);
        ASSERT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
        EXPECT_EQ(r.lossRows, 1);
        EXPECT_EQ(r.gainRows, 0);
        EXPECT_EQ(firstRow("00001", Branch).first, 5);
        EXPECT_EQ(firstRow("AB-7", Branch).first, 6);
    });
    booked("reversal of the sale", [&] {
        EXPECT_EQ(Sales::reverse(dm(), xs).status, Reversal::Status::Reversed);
        EXPECT_EQ(firstRow("00001", Main).first, 7);
        EXPECT_EQ(customerOwes("00002"), C("-20"));
    });
    booked("the records' own writers", [&] {
        PartCatalog::PartRecord part = *PartCatalog::load(db(), QStringLiteral("ab-7"));
        EXPECT_EQ(part.P_Name, QStringLiteral("雨刮"));
        part.P_Name = QStringLiteral("雨刮器");
        EXPECT_TRUE(PartCatalog::modify(db(), part));
        StockAlarm::setLimit(db(), QStringLiteral("00001"), true, 50);
        BulkPrice::Rules rules{};
        rules[6] = {7, 200}; // 零售价格 = 零售价格 × 200 %
        BulkPrice::apply(dm(), {QStringLiteral("AB-7")}, rules);
        Customers::CustomerRecord customer = *Customers::load(db(), QStringLiteral("kh-a"));
        customer.C_Name = QStringLiteral("甲汽修");
        customer.C_Type = QStringLiteral("00000001");
        const auto refused = Customers::modify(db(), customer, QDateTime(QDate(2024, 6, 2), QTime(9, 0, 0)));
        EXPECT_FALSE(refused) << refused->text.toStdString();
        EXPECT_EQ(scalar("select P_Name from PartBasic where P_ID='AB-7' order by rowid limit 1").toString(),
                  QStringLiteral("雨刮器"));
        EXPECT_EQ(scalar("select P_StockUp from PartBasic where P_ID='00001' order by rowid limit 1").toInt(),
                  50);
        EXPECT_EQ(
            scalar("select P_RetailPrice from PartBasic where P_ID='AB-7' order by rowid limit 1").toDouble(),
            40);
        EXPECT_EQ(
            scalar("select C_Name from CustomerBasic where C_ID='KH-A' order by rowid limit 1").toString(),
            QStringLiteral("甲汽修"));
    });
}

// The shortage rule judges the row the ledger books: a document beyond its
// quantity is refused whatever the code's other row holds, and one up to it
// passes. Nothing is written by a refusal.
TEST_F(SameCodeBooks, ShortageIsJudgedAtTheFirstRowsQuantity) {
    const struct {
        const char* what;
        std::function<PostResult::Status(ScriptedMessages&)> post;
        const char* onHand; // as the refusal lists it
        bool refused;
    } cases[] = {
        {"sale of 11 from 10 (and 2000)",
         [&](ScriptedMessages& m) {
             return sale(Sales::Kind::Sale, QDate(2024, 3, 1), QStringLiteral("00002"), Main,
                         {{"00001", 11, "20"}}, "0", "0", QStringLiteral("现金"), m)
                 .status;
         },
         "配件编码：00001  库存数量：10  销售数量：11", true},
        {"repair order of the second spelling, 4 from 3 (and 50)",
         [&](ScriptedMessages& m) {
             return repair(QStringLiteral("KH-A"), Main, {{"ab-7", 4, "30"}}, "0", m).status;
         },
         "库存数量：3  销售数量：4", true},
        {"transfer of 5 from 4 (and 300) in 分库",
         [&](ScriptedMessages& m) {
             return stockNote(StockDocument::Kind::Transfer, Branch, Main, {{"00001", 5, "6"}}, m).status;
         },
         "库存数量：4  调出数量：5", true},
        {"loss of 2 from 1 (and 40) in 分库",
         [&](ScriptedMessages& m) {
             return stockNote(StockDocument::Kind::Loss, Branch, {}, {{"AB-7", 2, "7.5"}}, m).status;
         },
         "库存数量：1  报损数量：2", true},
        {"purchase return of 11 from 10",
         [&](ScriptedMessages& m) {
             return purchaseReturn(QStringLiteral("00001"), Main, {{"00001", 11, "5"}}, m).status;
         },
         "库存数量：10  退货数量：11", true},
        {"sale of the whole first row",
         [&](ScriptedMessages& m) {
             return sale(Sales::Kind::Sale, QDate(2024, 3, 1), QStringLiteral("00002"), Main,
                         {{"00001", 10, "20"}}, "0", "0", QStringLiteral("现金"), m)
                 .status;
         },
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int movements = count("select count(*) from StockChange");
        const QStringList before = others();
        ScriptedMessages m;
        const PostResult::Status status = c.post(m);
        if (c.refused) {
            EXPECT_EQ(status, PostResult::Status::Short);
            EXPECT_EQ(m.log.size(), 1u);
            if (!m.log.empty())
                EXPECT_TRUE(m.log[0].text.contains(QString::fromUtf8(c.onHand)))
                    << m.log[0].text.toStdString();
            EXPECT_EQ(count("select count(*) from StockChange"), movements);
            exec("delete from T_Table");
        } else {
            EXPECT_EQ(status, PostResult::Status::Posted);
            EXPECT_TRUE(m.log.empty());
            EXPECT_EQ(firstRow("00001", Main).first, 0);
        }
        EXPECT_EQ(others(), before);
        EXPECT_TRUE(firstRecordsKeepTheBooks());
    }
}

// 库存情况 shows each code's first row of each warehouse (of every
// warehouse: those rows summed), its footers those of the books' first
// rows; 调整均价 from the cost it shows adjusts that row and no other.
TEST_F(SameCodeBooks, StockListShowsTheFirstRowsAndItsCostIsAdjusted) {
    const struct {
        QString ware;
        double qty00001, qtyAB7;
        const char* cost00001;
        const char* costAB7;
    } lists[] = {{QString(), 14, 4, "5.2857", "7.125"}, {Main, 10, 3, "5", "7"}, {Branch, 4, 1, "6", "7.5"}};
    for (const auto& list : lists) {
        SCOPED_TRACE("warehouse " + list.ware.toStdString());
        const Listed l = stockList(list.ware);
        // The two codes with stock, each once.
        ASSERT_EQ(l.rows.size(), 2);
        EXPECT_EQ(l.count, 2);
        EXPECT_EQ(rowOf(l, "P_ID", QStringLiteral("00001"))[l.column("zsl")].toDouble(), list.qty00001);
        EXPECT_EQ(rowOf(l, "P_ID", QStringLiteral("ab-7"))[l.column("zsl")].toDouble(), list.qtyAB7);
        EXPECT_EQ(rowOf(l, "P_ID", QStringLiteral("ab-7"))[l.column("P_Name")].toString(),
                  QStringLiteral("雨刮"));
        EXPECT_EQ(Currency::fromDouble(rowOf(l, "P_ID", QStringLiteral("00001"))[l.column("cb")].toDouble()),
                  C(list.cost00001));
        EXPECT_EQ(Currency::fromDouble(rowOf(l, "P_ID", QStringLiteral("ab-7"))[l.column("cb")].toDouble()),
                  C(list.costAB7));
        // The footers: the listed rows, and the first rows of the books.
        const QString where = list.ware.isEmpty() ? QString() : QStringLiteral(" and W_Name=:v0");
        const QVariantList params = list.ware.isEmpty() ? QVariantList() : QVariantList{list.ware};
        for (const char* field : {"zsl", "zje"}) {
            EXPECT_EQ(l.sums.value(QString::fromLatin1(field)), l.sumOf(field)) << field;
            const char* books = std::string_view(field) == "zsl" ? "Part_SL" : "Part_SL*Part_CB";
            EXPECT_EQ(l.sums.value(QString::fromLatin1(field)),
                      std::llround(Sql::scalar(db(),
                                               QStringLiteral("select total(%1) from Stock st where ")
                                                       .arg(QString::fromLatin1(books)) +
                                                   SameCode::firstStock(QStringLiteral("st")) + where,
                                               params)
                                       .toDouble() *
                                   10000))
                << field;
        }
    }
    // The cost shown adjusts the row it was read from, by either spelling.
    for (const auto& [ware, part, adjusted] :
         {std::tuple{Main, "00001", "5.5"}, std::tuple{Main, "ab-7", "7.4"},
          std::tuple{Branch, "00001", "6.25"}}) {
        SCOPED_TRACE(ware.toStdString() + " " + part);
        const QStringList before = others();
        const Listed l = stockList(ware);
        StockQuery::CostAdjustment a;
        a.part = QString::fromUtf8(part);
        a.warehouse = ware;
        a.oldCost = Currency::fromDouble(rowOf(l, "P_ID", a.part)[l.column("cb")].toDouble());
        a.newCost = C(adjusted);
        const double qty = firstRow(part, ware).first;
        EXPECT_EQ(StockQuery::adjustCost(dm(), a), StockLedger::CostChangeResult::Adjusted);
        EXPECT_EQ(firstRow(part, ware), std::pair(qty, C(adjusted)));
        EXPECT_EQ(
            count("select count(*) from CB_Change where P_ID=:v0 and W_Name=:v1 and SL=:v2 and H_CB=:v3",
                  {a.part, ware, qty, C(adjusted).toVariant()}),
            1);
        EXPECT_EQ(others(), before);
    }
}

// The part picker and 期初建账 of each warehouse show a code's first row in
// that warehouse, also where the code's first row of the whole set lies in
// another warehouse.
TEST_F(SameCodeBooks, PickerAndOpeningStockShowTheFirstRowOfTheirWarehouse) {
    using Mode = Pickers::PartRequest::Mode;
    for (const auto& [ware, qty00001, qtyAB7] : {std::tuple{Main, 10.0, 3.0}, std::tuple{Branch, 4.0, 1.0}}) {
        SCOPED_TRACE(ware.toStdString());
        // A transfer's picker: the warehouse's stock, offered at its cost.
        Pickers::PartRequest request;
        request.mode = Mode::Stock;
        request.warehouse = ware;
        PartPicker picker(dm(), request);
        QMap<QString, double> listed;
        QSqlQuery q = Sql::exec(db(), picker.allParts(QString(), {}));
        while (q.next()) {
            const QString code = q.value(QStringLiteral("P_ID")).toString().toUpper();
            EXPECT_FALSE(listed.contains(code)) << "listed twice: " << code.toStdString();
            listed[code] = Quantity::fromVariant(q.value(QStringLiteral("Part_SL")));
        }
        EXPECT_EQ(listed, (QMap<QString, double>{{"00001", qty00001}, {"AB-7", qtyAB7}}));
        for (const auto& [part, qty] : {std::pair{"00001", qty00001}, std::pair{"ab-7", qtyAB7}}) {
            const PartPicker::Offer offer =
                picker.offer(QString::fromLatin1(part), PartPicker::List::AllParts);
            EXPECT_EQ(offer.stock, qty) << part;
            EXPECT_EQ(offer.price, firstRow(part, ware).second) << part;
        }

        // 期初建账: every part once, the first of a code with the row.
        QMap<QString, QVariant> opening;
        q = Sql::exec(db(), PartBegin::listStatement(ware, QString()));
        while (q.next())
            if (!q.value(QStringLiteral("Part_SL")).isNull())
                opening.insert(q.value(QStringLiteral("P_Name")).toString(),
                               q.value(QStringLiteral("Part_SL")));
        EXPECT_EQ(opening, (QMap<QString, QVariant>{{QStringLiteral("刹车片"), qty00001},
                                                    {QStringLiteral("雨刮"), qtyAB7}}));
    }
}

// 客户销售跟踪分析 and 客户销售提醒 list each customer code once, by its first
// record, with the code's documents; the footers are the books'.
TEST_F(SameCodeBooks, CustomerAnalysesListEachCodeOnceWithItsFigures) {
    sale(Sales::Kind::Sale, QDate(2024, 2, 10), QStringLiteral("00002"), Main, {{"00001", 5, "20"}}, "40",
         "0", QStringLiteral("现金"));
    ScriptedMessages m;
    ASSERT_EQ(repair(QStringLiteral("kh-a"), Main, {{"AB-7", 2, "30"}}, "0", m).status,
              Repair::PostResult::Status::Posted);
    sale(Sales::Kind::Sale, QDate(2024, 2, 12), QStringLiteral("KH-A"), Branch, {{"00001", 1, "15"}}, "0",
         "0", QStringLiteral("现金"));
    ASSERT_TRUE(firstRecordsKeepTheBooks());

    SalesAnalysis::Tracking t;
    t.mode = SalesAnalysis::Tracking::Mode::Purchases;
    t.compare = SalesAnalysis::Compare::Greater;
    t.amount = C("-1");
    t.today = QDate(2024, 12, 31);
    const Listed tracking = readList(db(), SalesAnalysis::customerTracking(t), SalesAnalysis::summaryShape(),
                                     {}, {}, {"xsje", "qkje"}, 200);
    const struct {
        const char* code;
        const char* name;
        const char* bought;
        const char* owes;
    } expected[] = {
        {"00001", "零售客户", "0", "0"}, {"00002", "鸿运车行", "100", "60"}, {"KH-A", "甲车行", "75", "75"}};
    ASSERT_EQ(tracking.rows.size(), qsizetype(std::size(expected)));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        const QVariantList& row = rowOf(tracking, "c_id", QString::fromUtf8(e.code));
        EXPECT_EQ(row[tracking.column("c_name")].toString(), QString::fromUtf8(e.name));
        EXPECT_EQ(Currency::fromDouble(row[tracking.column("xsje")].toDouble()), C(e.bought));
        EXPECT_EQ(Currency::fromDouble(row[tracking.column("qkje")].toDouble()), C(e.owes));
        EXPECT_EQ(customerOwes(e.code), C(e.owes));
    }
    EXPECT_EQ(tracking.sums.value(QStringLiteral("xsje")), 175 * 10000);
    EXPECT_EQ(
        tracking.sums.value(QStringLiteral("qkje")),
        std::llround(scalar("select total(YS_je-SS_je-YH_je-coalesce(YFK_JE,0)) from PJ_CK").toDouble() *
                     10000));
    EXPECT_EQ(tracking.sums.value(QStringLiteral("qkje")), 135 * 10000);

    QMap<QString, double> reminded;
    QSqlQuery q = Sql::exec(db(), Reminders::customers(std::nullopt, std::nullopt, QDate(2024, 12, 31)));
    while (q.next()) {
        EXPECT_FALSE(reminded.contains(q.value(QStringLiteral("C_ID")).toString().toUpper()));
        reminded[q.value(QStringLiteral("C_ID")).toString().toUpper()] =
            q.value(QStringLiteral("zje")).toDouble();
        EXPECT_NE(q.value(QStringLiteral("C_Name")).toString(), QStringLiteral("鸿运车行二"));
        EXPECT_NE(q.value(QStringLiteral("C_Name")).toString(), QStringLiteral("乙车行"));
    }
    EXPECT_EQ(reminded, (QMap<QString, double>{{"00001", 0}, {"00002", 100}, {"KH-A", 75}}));
}

// The stock query's other windows and the analyses' stock figures read a
// code's first row of each warehouse, as the stock list does.
TEST_F(SameCodeBooks, OtherStockFiguresAreThoseOfTheFirstRows) {
    EXPECT_EQ(StockQuery::stockQuantityText(db(), QStringLiteral("ab-7"), Main), QStringLiteral("3"));
    EXPECT_EQ(StockQuery::stockQuantityText(db(), QStringLiteral("00001"), QString()), QStringLiteral("14"));

    const auto figures = [&](const Statement& s, const char* key, const char* value) {
        QMap<QString, double> out;
        QSqlQuery q = Sql::exec(db(), s);
        while (q.next()) {
            const QString k = q.value(QString::fromLatin1(key)).toString().toUpper();
            EXPECT_FALSE(out.contains(k)) << "listed twice: " << k.toStdString();
            out[k] = q.value(QString::fromLatin1(value)).toDouble();
        }
        return out;
    };
    using Figures = QMap<QString, double>;
    EXPECT_EQ(figures(StockQuery::partDistribution(QStringLiteral("ab-7")), "w_name", "Part_SL"),
              (Figures{{Main, 3}, {Branch, 1}}));
    EXPECT_EQ(figures(StockQuery::warehouseTotals(QString(), {Main, Branch}), "w_name", "zsl"),
              (Figures{{Main, 13}, {Branch, 5}}));
    const StockQuery::Distribution d = StockQuery::buildDistribution(
        db(), QStringLiteral("01"), StockQuery::warehouses(db()), true, QString());
    // Every part record is a row; those of the codes' second records hold nothing.
    EXPECT_EQ(figures({QStringLiteral("select P_ID,sl from ") + d.table + QStringLiteral(" where sl<>0"), {}},
                      "P_ID", "sl"),
              (Figures{{"00001", 14}, {"AB-7", 4}}));
    EXPECT_EQ(figures(SalesAnalysis::slowMovers(QString(), QString()), "p_id", "kcsl"),
              (Figures{{"00001", 14}, {"AB-7", 4}}));
    EXPECT_EQ(figures(SalesAnalysis::slowMovers(Main, QString()), "p_id", "kcsl"),
              (Figures{{"00001", 10}, {"AB-7", 3}}));
    // A lower limit of 15: the first rows' 14 are below it (the second rows'
    // 2,300 would not be).
    StockAlarm::setLimit(db(), QStringLiteral("00001"), false, 15);
    EXPECT_EQ(figures(StockAlarm::list({}), "p_id", "sl"), (Figures{{"00001", 14}}));
}
