// The lists over a set edited by another program that holds two parts whose
// codes are equal but for case, and records whose codes are equal: each
// list shows every row once, counts and sums the rows it shows, and a line,
// a stock row or a document joins one record of its code (the first). The
// set is read as it is: nothing in it is rewritten.

#include "customers.h"
#include "movementstatements.h"
#include "partcatalog.h"
#include "payables.h"
#include "receivables.h"
#include "salesquery.h"
#include "shoptest.h"
#include "sqllistmodel.h"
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

    // The list read to its end in pages of `pageRows`, as the grid reads
    // them; `between` runs after each page read but the last, with the rows
    // read so far.
    Listed read(const Statement& statement, const ListShape& shape, const ListTotals& totals,
                const Statement& page, const QStringList& sums, int pageRows,
                const std::function<void(const Listed&)>& between = {}) {
        SqlListModel m;
        m.setDatabase(db());
        m.setShape(shape);
        m.setPageRows(pageRows);
        m.setSumFields(sums);
        QStringList errors;
        QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) { errors << text; });
        EXPECT_TRUE(m.setStatement(statement, totals, page));
        Listed l;
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select * from (") + statement.sql + QStringLiteral(") limit 0"),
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
        // The code's stock, both rows, under its first part.
        for (const QVariantList& row : l.rows)
            if (row[l.column("p_id")].toString().compare(QStringLiteral("ab-7"), Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(row[l.column("p_id")].toString(), QStringLiteral("AB-7"));
                EXPECT_EQ(row[l.column("p_name")].toString(), QStringLiteral("wiper"));
                EXPECT_DOUBLE_EQ(row[l.column("qmsl")].toDouble(), 5);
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

// 库存情况 of every warehouse and of one: each code once, its stock rows
// summed under its first part (its retail price), the count and the
// footers those of the rows listed.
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
            // Each part's quantity at its retail price; AB-7's five (both
            // rows) at the price of its first part, 20.
            EXPECT_EQ(l.sumOf("xsze"), (935 + 100) * 10000LL);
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
