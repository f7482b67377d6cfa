// Every list the screens show, opened as its screen opens it (the module's
// own statement function and list shape, the cheaper totals where the screen
// hands them over) on a random business, read to its end page by page as
// the grid reads it, in its own order and with every column clicked both
// ways, and compared with its plain statement run once: the same rows (as a
// multiset and in the order asked for, the order each list must show
// written out below), the same count and the same sums of every figure.
// The pages are small, so that a few hundred rows cross many
// page boundaries; documents of several lines repeat every order value,
// names and units differ only in case, and many values are NULL. What the
// random postings make no rows of (operators, account sets, drafts, open
// count sheets, parts sent back for repair, master records without
// movements) is added to the business before the lists are read, and so
// are parts coded alike but for case, and a code held by two parts.

#include "randomshop.h"

#include "accountsets.h"
#include "businessreport.h"
#include "cashbank.h"
#include "categorytree.h"
#include "customercars.h"
#include "customers.h"
#include "drafts.h"
#include "employees.h"
#include "estimates.h"
#include "expenses.h"
#include "factoryrepair.h"
#include "journal.h"
#include "moneyitems.h"
#include "movementstatements.h"
#include "openingstock.h"
#include "operators.h"
#include "partcatalog.h"
#include "partpicker.h"
#include "payables.h"
#include "profitstatement.h"
#include "purchaseanalysis.h"
#include "purchasequery.h"
#include "receivables.h"
#include "reminders.h"
#include "reopen.h"
#include "repairitems.h"
#include "repairquery.h"
#include "salesanalysis.h"
#include "salesquery.h"
#include "salesranking.h"
#include "salesreports.h"
#include "schema.h"
#include "scratchlines.h"
#include "settlement.h"
#include "settlementmethods.h"
#include "sqllistmodel.h"
#include "sqlpager.h"
#include "stockalarm.h"
#include "stockcount.h"
#include "stockdocqueries.h"
#include "stockquery.h"
#include "suppliers.h"
#include "uselogview.h"
#include "warehouses.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>

namespace {

// A list as its screen opens it, and the order it must show.
struct ScreenList {
    const char* name;
    // The fields its rows are shown in before any click, the last the key
    // that tells every row apart ("field" or "field desc", comma between);
    // a click orders by its column first, then by these. `inStatementOrder`:
    // a list without a key, in its statement's order (within a tie too).
    const char* order;
    std::function<Statement()> statement;
    ListShape shape = {};
    std::function<ListTotals()> totals = {};
    // A summary's page in its key's order, or a keyed list's place rows,
    // where its screen gives them.
    std::function<ListPages()> page = {};
    // Its money figures (names ending in "je") are shown to the cent, and
    // summed as shown: each row rounded first.
    bool centMoney = false;
    // A title whose click orders by other fields (those, in that order).
    std::vector<std::pair<QString, QStringList>> clicks = {};
};

const char* const inStatementOrder = "";

// A list of parts, by code; a click on the name orders by the short code
// first, then by the name.
ScreenList partList(const char* name, std::function<Statement()> statement) {
    ScreenList l{name, "P_ID, RowKey", std::move(statement), PartCatalog::listShape()};
    l.clicks = {{QStringLiteral("P_Name"), {QStringLiteral("P_NameShort"), QStringLiteral("P_Name")}}};
    return l;
}

// The cents a row shows of ten-thousandths (half away from zero).
std::int64_t shownCents(std::int64_t t) {
    return (t + (t < 0 ? -50 : 50)) / 100 * 100;
}

// SQLite's order of two values of a list: NULL first, numbers by value,
// then text as the schema's NOCASE compares it (ASCII letters folded, the
// rest byte by byte).
int compareValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return (a.isNull() ? 0 : 1) - (b.isNull() ? 0 : 1);
    const bool textA = a.typeId() == QMetaType::QString, textB = b.typeId() == QMetaType::QString;
    if (textA != textB) return textA ? 1 : -1;
    if (!textA) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
    for (QByteArray* s : {&x, &y})
        for (char& c : *s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const int n = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (n != 0) return n < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// A row as text, values exactly as read (numbers by value).
QString rowText(const QVariantList& row) {
    QStringList values;
    for (const QVariant& v : row)
        values << (v.isNull()                         ? QStringLiteral("NULL")
                   : v.typeId() == QMetaType::QString ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                                                      : QString::number(v.toDouble(), 'g', 17));
    return values.join(QLatin1Char('|'));
}

struct Term {
    int column;
    bool descending;
};

// Rows put in the order of `terms`, rows equal in all of them keeping their
// order.
std::vector<QVariantList> ordered(std::vector<QVariantList> rows, const std::vector<Term>& terms) {
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        for (const Term& t : terms) {
            const int c = compareValues(a[t.column], b[t.column]);
            if (c != 0) return t.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return rows;
}

} // namespace

// The lists in families of screens, each family a test of its own so that
// the families are read side by side, each on the business built anew. A
// family that takes long is read in `parts` tests, each reading every list
// of the family in a share of its orders and filtered columns, so that
// together they read every one.
struct Family {
    const char* name;
    int parts = 1;
};
const Family families[] = {{"Records", 2},
                           {"MovementQueries", 3},
                           {"PurchaseAnalyses"},
                           {"Accounts", 3},
                           {"SalesAnalyses", 2},
                           {"Stock"},
                           {"Repair"},
                           {"Books", 3},
                           {"LogsAndReminders"},
                           {"SummaryLines"},
                           {"Pickers"},
                           {"Reopen"},
                           {"CountsAndFactoryRepair"},
                           {"ProfitStatement"}};

// What one test reads: a family, or a part of it.
struct FamilyPart {
    const char* family;
    int part = 0;
    int parts = 1;
};

void PrintTo(const FamilyPart& p, std::ostream* os) {
    *os << p.family << ' ' << p.part + 1 << '/' << p.parts;
}

std::vector<FamilyPart> familyParts() {
    std::vector<FamilyPart> all;
    for (const Family& f : families)
        for (int part = 0; part < f.parts; ++part)
            all.push_back({f.name, part, f.parts});
    return all;
}

class EveryList : public RandomShop, public ::testing::WithParamInterface<FamilyPart> {
protected:
    EveryList() {
        // Names and units equal but for case, for the orders and the pages
        // that compare them.
        exec("update CustomerBasic set C_Name='abc汽修' where C_ID='00001'");
        exec("update CustomerBasic set C_Name='ABC汽修' where C_ID='00002'");
        exec("update ProvideBasic set Provide_Name='Pcs汽配' where Provide_id='00001'");
        exec("update ProvideBasic set Provide_Name='pcs汽配' where Provide_id='00002'");
        exec("update PartBasic set P_Unit='PCS',P_Name='brake pad' where P_ID='00001'");
        exec("update PartBasic set P_Unit='pcs',P_Name='Brake Pad' where P_ID='00002'");
        exec("update PartBasic set P_Unit='Pcs' where P_ID='00003'");
        // Two parts in a class (the third in none), a customer of a type.
        exec("delete from Part_Class");
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values"
             "('0','00000001','所有车型',0,0),('00000001','00000002','丰田',0,0),"
             "('00000001','00000003','大众',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        exec("update PartBasic set P_Specifications='00000003' where P_ID='00002'");
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
             "('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
        exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
        // Stock limits the stock goes past.
        exec("update PartBasic set P_StockDown=1000 where P_ID in ('00001','00002')");
        exec("update PartBasic set P_StockUp=1 where P_ID='00003'");
        random.seed(20241215);
        for (step_ = 0; step_ < 160; ++step_) {
            const int what = pick(18);
            ctx().AllowNegativeStock = pick(4) != 0;
            SCOPED_TRACE("step " + std::to_string(step_));
            randomStep(what);
            if (HasFailure()) return;
        }
        addRecordsTheStepsMakeNone();
        addPartsCodedAlike();
    }

    // Parts as another program may leave them, which this one refuses to
    // write: two coded alike but for case, and a second part of a code with
    // movements; stock rows of both spellings in one warehouse, and a
    // purchase and a sale with lines of both.
    void addPartsCodedAlike() {
        exec("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Specifications,P_RetailPrice,P_StopUse) "
             "values('AB-9','Wiper','YG','PCS','00000002',20,0),('ab-9','wiper blade','yg','pcs','00000003',"
             "31.5,0),('00002','Brake Pad copy','SCP','PCS','00000002',99,0)");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','AB-9',4,10,0),"
             "('总库','ab-9',3,12,0),('分库','ab-9',2,11,0)");
        exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,dj_zt,"
             "Personnel_Name,Settlement) values('RK-AB9','2024-06-02 09:00:00','00001','Pcs汽配','总库',100,"
             "0,0,1,'张三','现金')");
        exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,XS_CB,dj_zt,Personnel_Name,"
             "Settlement) values('XS-AB9','2024-06-03 09:00:00','00002','ABC汽修','总库',83,0,0,34,1,'张三',"
             "'现金')");
        const struct {
            const char* id;
            int kind;
            const char* part;
            double price, quantity, cost;
            const char* day;
            const char* partner;
            const char* partnerName;
        } lines[] = {
            {"RK-AB9", 2, "AB-9", 10, 4, 10, "2024-06-02 09:00:00", "00001", "Pcs汽配"},
            {"RK-AB9", 2, "ab-9", 12, 5, 12, "2024-06-02 09:00:00", "00001", "Pcs汽配"},
            {"XS-AB9", 4, "AB-9", 20, 1, 10, "2024-06-03 09:00:00", "00002", "ABC汽修"},
            {"XS-AB9", 4, "ab-9", 31.5, 2, 12, "2024-06-03 09:00:00", "00002", "ABC汽修"},
            {"XS-AB9", 4, "00002", 25, 1, 12, "2024-06-03 09:00:00", "00002", "ABC汽修"},
        };
        for (const auto& l : lines)
            exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                 "Personnel_Name,Settlement,KC_sl,wx_zt) "
                 "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,'admin','总库',"
                 ":v8,:v9,'张三','现金',0,0)",
                 {QString::fromLatin1(l.id), l.kind,
                  l.kind == 2 ? QStringLiteral("配件进货") : QStringLiteral("配件销售"),
                  QString::fromLatin1(l.part), l.price, l.quantity, l.cost, QString::fromLatin1(l.day),
                  QString::fromLatin1(l.partner), QString::fromUtf8(l.partnerName)});
    }

    // What the random business leaves without rows, each enough for several
    // pages, with ties and names equal but for case: operators, registered
    // account sets, drafts, open count sheets, parts sent back for repair.
    void addRecordsTheStepsMakeNone() {
        const QStringList names{"abc", "ABC", "Abc", "收银", "abc"};
        for (int i = 0; i < 9; ++i)
            exec("insert into Users(id,U_Name) values(:v0,:v1)",
                 {QString::number(10 + i), names[i % names.size()] + QString::number(i % 3)});
        Schema::createRegistry(db());
        for (int i = 0; i < 9; ++i)
            exec("insert into DB(DB_Name,rq,DB_Path,zt) values(:v0,:v1,:v2,:v3)",
                 {i % 2 ? QStringLiteral("Shop") : QStringLiteral("shop"), QDate(2024, 1 + i % 3, 1),
                  QStringLiteral("data/%1.mdb").arg(i), i == 4 ? 1 : 0});

        // Master records without movements: names, units and short codes
        // equal but for case, classes, empty prices, stopped records.
        for (int i = 0; i < 12; ++i) {
            const QStringList names{"Filter", "filter", "FILTER", "滤芯"};
            exec("insert into "
                 "PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Specifications,P_RetailPrice,P_StopUse,"
                 "P_StockDown) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)",
                 {QStringLiteral("%1").arg(4 + i, 5, 10, QLatin1Char('0')), names[i % 4],
                  i % 2 ? QStringLiteral("LX") : QStringLiteral("lx"),
                  i % 3 ? QStringLiteral("PCS") : QStringLiteral("pcs"),
                  i % 3 == 2 ? QVariant(QMetaType(QMetaType::QString))
                             : QVariant(QStringLiteral("0000000%1").arg(2 + i % 2)),
                  i % 4 == 3 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(12.5 * (i % 2)),
                  i == 5 ? 1 : 0, i % 2 ? 5 : 0});
            exec("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Stop,C_Money) "
                 "values(:v0,:v1,:v2,:v3,:v4,0)",
                 {QStringLiteral("%1").arg(10 + i, 5, 10, QLatin1Char('0')),
                  i % 2 ? QStringLiteral("Abc修理") : QStringLiteral("abc修理"), QStringLiteral("ABCXL"),
                  i % 3 ? QStringLiteral("00000002") : QStringLiteral("00000001"), i == 4 ? 1 : 0});
            exec("insert into "
                 "ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Stop,Provide_Money) "
                 "values(:v0,:v1,:v2,:v3,0)",
                 {QStringLiteral("%1").arg(10 + i, 5, 10, QLatin1Char('0')),
                  i % 2 ? QStringLiteral("PCS配件") : QStringLiteral("pcs配件"), QStringLiteral("PJ"),
                  i == 7 ? 1 : 0});
            exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Section,Personnel_Stop) "
                 "values(:v0,:v1,:v2,:v3)",
                 {QStringLiteral("%1").arg(10 + i, 5, 10, QLatin1Char('0')),
                  i % 2 ? QStringLiteral("Li") : QStringLiteral("li"),
                  i % 3 ? QStringLiteral("维修部") : QString(), i == 3 ? 1 : 0});
        }

        // Warehouses and methods of payment named alike but for case, as a
        // file kept from before names were compared without case may hold.
        for (int i = 0; i < 4; ++i)
            exec("insert into WareBasic(id,W_Name) values(:v0,:v1)",
                 {QStringLiteral("08001%1").arg(i),
                  i % 2 ? QStringLiteral("Store") : QStringLiteral("store")});
        for (const char* name : {"Card", "card", "CARD", "卡"})
            exec("insert into Settlement(Settlement,S_Money) values(:v0,0)", {QString::fromUtf8(name)});

        // Drafts of purchases and sales, several lines each, on few days.
        for (int i = 0; i < 16; ++i) {
            const bool sale = i % 2;
            const QString key = QStringLiteral("draft%1").arg(i);
            for (int line = 0; line < 1 + i % 3; ++line)
                ScratchLines::add(db(), key, ctx().OperatorName,
                                  QStringLiteral("0000%1").arg(1 + (i + line) % 3), double(1 + line),
                                  Currency::fromRaw(10000 * (1 + i % 4)));
            Drafts::DraftHeader h;
            h.kind = sale ? 4 : 2;
            h.warehouse = i % 3 ? QStringLiteral("总库") : QStringLiteral("分库");
            h.partnerId = QStringLiteral("0000%1").arg(1 + i % 2);
            h.partnerName = sale ? (i % 4 == 1 ? QStringLiteral("abc汽修") : QStringLiteral("ABC汽修"))
                                 : (i % 4 == 0 ? QStringLiteral("Pcs汽配") : QStringLiteral("pcs汽配"));
            h.date = QDate(2024, 6, 1 + i % 3);
            h.handler = QStringLiteral("张三");
            QString id;
            Drafts::save(db(), h, key, id, QTime(9, 0, 0));
        }

        // Count sheets left open, two at each moment.
        for (int i = 0; i < 8; ++i) {
            StockCount::FromStock request;
            request.warehouse = i % 2 ? QStringLiteral("总库") : QStringLiteral("分库");
            StockCount::createFromStock(db(), request,
                                        QDateTime(QDate(2024, 12, 20 + i / 4), QTime(8, 0, 0)));
        }

        // Parts sent back to their maker for repair.
        for (int i = 0; i < 14; ++i) {
            FactoryRepair::Case c;
            c.customer = i % 3 == 0   ? QStringLiteral("abc汽修")
                         : i % 3 == 1 ? QStringLiteral("ABC汽修")
                                      : QString();
            c.partId = QStringLiteral("0000%1").arg(1 + i % 3);
            c.date = QDate(2024, 3, 1 + i % 4);
            c.days = 10 * (1 + i % 2);
            c.notes = i % 2 ? QStringLiteral("Noise") : QStringLiteral("noise");
            FactoryRepair::registerCase(dm(), c);
        }
    }

    std::vector<QVariantList> plainRows(const Statement& s, QStringList& columns) {
        QSqlQuery q = Sql::exec(db(), s.sql, s.params);
        columns.clear();
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            columns << rec.fieldName(i);
        std::vector<QVariantList> rows;
        while (Sql::next(q)) {
            QVariantList row;
            for (int i = 0; i < rec.count(); ++i)
                row << q.value(i);
            rows.push_back(row);
        }
        return rows;
    }

    // The list read to its end, in its own order and clicked on every column
    // both ways, then with a text typed into the filter row over each text
    // column, against its plain statement; and a row near the end moved to.
    // Of the orders (its own, each title both ways) and of the filtered
    // columns, only the `share`-th of every `shares` (from 0).
    void check(const ScreenList& l, int pageRows, int share = 0, int shares = 1) {
        SCOPED_TRACE(std::string(l.name) + ", pages of " + std::to_string(pageRows));
        QStringList columns;
        const std::vector<QVariantList> plain = plainRows(l.statement(), columns);
        ASSERT_GT(plain.size(), 0u) << l.name << " lists nothing on the business";
        const auto columnOf = [&](const QString& f) {
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c].compare(f, Qt::CaseInsensitive) == 0) return c;
            return -1;
        };
        // A key tells every row apart, whatever codes repeat.
        if (!l.shape.key.isEmpty()) {
            const int key = columnOf(l.shape.key);
            ASSERT_GE(key, 0) << l.name << ": no key column";
            const std::vector<QVariantList> byKey = ordered(plain, {{key, false}});
            for (std::size_t i = 1; i < byKey.size(); ++i)
                ASSERT_NE(compareValues(byKey[i - 1][key], byKey[i][key]), 0)
                    << l.name << ": the key repeats: " << rowText(byKey[i]).toStdString();
        }

        // Every column of figures is summed (of a list given cheaper totals,
        // those the totals hold); every column of text is filtered.
        QStringList totalColumns;
        if (l.totals) plainRows(l.totals().statement(db()), totalColumns);
        QStringList sums, texts;
        for (int c = 0; c < columns.size(); ++c) {
            bool number = false, text = false;
            for (const QVariantList& row : plain) {
                if (row[c].isNull()) continue;
                (row[c].typeId() == QMetaType::QString ? text : number) = true;
            }
            if (number && !text && (!l.totals || totalColumns.contains(columns[c], Qt::CaseInsensitive)))
                sums << columns[c];
            if (text && !number) texts << columns[c];
        }

        SqlListModel m;
        m.setDatabase(db());
        m.setShape(l.shape);
        m.setPageRows(pageRows);
        QHash<QString, int> cents;
        if (l.centMoney)
            for (const QString& s : sums)
                if (s.endsWith(QLatin1String("je"), Qt::CaseInsensitive)) cents.insert(s, 2);
        m.setSumDecimals(cents);
        m.setSumFields(sums);
        QStringList errors;
        QObject::connect(&m, &SqlListModel::readError, [&](const QString& text) { errors << text; });
        ASSERT_TRUE(m.setStatement(l.statement(), l.totals ? l.totals() : ListTotals{},
                                   l.page ? l.page() : ListPages{}));

        // The order a click asks for: the clicked column (or the columns its
        // click orders by), then the order the list is shown in, written
        // above for each list as its screen must show it (not taken from
        // the shape the list is read by, which is what is checked), turned
        // round as a whole by a click largest first; a list without a key
        // keeps the statement's order within a tie.
        std::vector<Term> shownOrder;
        for (const QString& o : QString::fromUtf8(l.order).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString field = o.trimmed().section(QLatin1Char(' '), 0, 0);
            shownOrder.push_back({columnOf(field), o.trimmed().endsWith(QLatin1String(" desc"))});
            ASSERT_GE(shownOrder.back().column, 0) << l.name << " shows no " << field.toStdString();
        }
        const auto termsOf = [&](const QString& field, bool descending) {
            std::vector<Term> terms;
            if (!field.isEmpty()) {
                QStringList by{field};
                for (const auto& [f, fields] : l.clicks)
                    if (f.compare(field, Qt::CaseInsensitive) == 0) by = fields;
                if (!by.contains(field, Qt::CaseInsensitive)) by << field;
                for (const QString& f : by)
                    terms.push_back({columnOf(f), descending});
            }
            for (Term t : shownOrder) {
                if (!field.isEmpty() && descending) t.descending = !t.descending;
                terms.push_back(t);
            }
            return terms;
        };

        std::vector<std::pair<int, Qt::SortOrder>> clicks{{-1, Qt::AscendingOrder}};
        for (int c = 0; c < m.fields().size(); ++c)
            for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder})
                clicks.push_back({c, o});
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            if (int(i) % shares != share) continue;
            const auto& [column, order] = clicks[i];
            const QString field = column < 0 ? QString() : m.fields()[column];
            const std::string what = std::string(l.name) + ", " +
                                     (column < 0 ? std::string("own order") : field.toStdString()) +
                                     (order == Qt::DescendingOrder ? " descending" : "");
            const std::vector<Term> terms = termsOf(field, order == Qt::DescendingOrder);
            for (const Term& t : terms)
                ASSERT_GE(t.column, 0) << what;
            m.sort(column, order);
            const std::vector<QVariantList> expected = ordered(plain, terms);
            if (!expectListed(m, columns, expected, sums, errors, what)) continue;

            // A row near the end, read by its place alone from the list just
            // sorted (as the scroll bar's thumb asks for it), and moved to
            // (by a value: a row whose first column is empty is not moved to).
            const int at = int(expected.size()) * 3 / 4;
            m.sort(column, order);
            QVariantList there;
            for (const QString& c : columns)
                there << m.value(at, c);
            EXPECT_EQ(rowText(there), rowText(expected[at])) << what << ": the row at " << at;
            if (expected[at][0].isNull()) continue;
            m.sort(column, order);
            int first = 0;
            while (!SqlPager::sameValue(expected[first][0], expected[at][0]))
                ++first;
            EXPECT_EQ(m.locate(columns[0], expected[at][0]), first)
                << what << ": moved to " << rowText(expected[at]).toStdString();
        }

        // The filter row: a part of a middle row's text, in small letters.
        for (int i = 0; i < texts.size(); ++i) {
            if (i % shares != share) continue;
            const QString& text = texts[i];
            const int c = columnOf(text);
            int shown = 0;
            while (m.fields()[shown].compare(text, Qt::CaseInsensitive) != 0)
                ++shown;
            const QString field = m.fields()[shown];
            const QString value = plain[plain.size() / 2][c].toString();
            if (value.isEmpty()) continue;
            const QString part = value.mid(value.size() / 3, 2).toLower();
            if (part.trimmed().isEmpty() || part.contains(QLatin1Char('%')) ||
                part.contains(QLatin1Char('_')))
                continue;
            std::vector<QVariantList> kept;
            for (const QVariantList& row : plain)
                if (!row[c].isNull() && row[c].toString().contains(part, Qt::CaseInsensitive))
                    kept.push_back(row);
            m.setFilterText(field, part);
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const std::string what = std::string(l.name) + ", " + field.toStdString() + " holding '" +
                                         part.toStdString() + "'" +
                                         (order == Qt::DescendingOrder ? ", descending" : "");
                m.sort(shown, order);
                expectListed(m, columns, ordered(kept, termsOf(field, order == Qt::DescendingOrder)), sums,
                             errors, what);
            }
            m.setFilterText(field, QString());
        }
    }

    // The list read to its end holds `expected` (once each, in that order);
    // its count and sums are theirs.
    bool expectListed(SqlListModel& m, const QStringList& columns, const std::vector<QVariantList>& expected,
                      const QStringList& sums, const QStringList& errors, const std::string& what) {
        while (m.canFetchMore())
            m.fetchMore();
        QCoreApplication::processEvents();
        EXPECT_TRUE(errors.isEmpty()) << what << ": " << errors.join(';').toStdString();
        if (!errors.isEmpty()) return false;
        QStringList a, b;
        for (int r = 0; r < m.rowCount(); ++r) {
            QVariantList row;
            for (const QString& c : columns)
                row << m.value(r, c);
            a << rowText(row);
        }
        for (const QVariantList& row : expected)
            b << rowText(row);

        EXPECT_EQ(m.listRowCount(), int(expected.size())) << what << ": the count";
        for (const QString& s : sums) {
            const int c = int(columns.indexOf(s));
            std::int64_t sum = 0;
            const bool cents = m.sumDecimals().value(s, 4) == 2;
            for (const QVariantList& row : expected)
                if (!row[c].isNull()) {
                    const std::int64_t t = std::llround(row[c].toDouble() * 10000);
                    sum += cents ? shownCents(t) : t;
                }
            EXPECT_EQ(m.listSum(s), sum) << what << ": the sum of " << s.toStdString();
        }
        // As a multiset: what is listed twice or never.
        QStringList sa = a, sb = b;
        sa.sort();
        sb.sort();
        if (sa != sb) {
            for (const QString& r : sa)
                if (sa.count(r) > sb.count(r)) {
                    ADD_FAILURE() << what << ": listed " << sa.count(r) << " times, " << sb.count(r)
                                  << " in the statement: " << r.toStdString();
                    return false;
                }
            for (const QString& r : sb)
                if (sa.count(r) < sb.count(r)) {
                    ADD_FAILURE() << what << ": listed " << sa.count(r) << " times, " << sb.count(r)
                                  << " in the statement: " << r.toStdString();
                    return false;
                }
        }
        // In order.
        for (int r = 0; r < a.size(); ++r)
            if (a[r] != b[r]) {
                ADD_FAILURE() << what << ": row " << r << " is " << a[r].toStdString()
                              << ", the statement has " << b[r].toStdString();
                return false;
            }
        return true;
    }

    const QDate first{2024, 1, 1};
    const QDate last{2024, 12, 31};
};

TEST_P(EveryList, ReadToItsEndIsItsPlainStatement) {
    ASSERT_FALSE(HasFailure());
    const QDate f = first, l = last;
    const QString someSale =
        Sql::scalar(db(), QStringLiteral("select id from PJ_CK where dj_zt=1 order by id limit 1"))
            .toString();
    const QString somePurchase =
        Sql::scalar(db(), QStringLiteral("select id from PJ_RK where dj_zt=1 order by id limit 1"))
            .toString();

    PurchaseQuery::Filters pq;
    pq.first = f;
    pq.last = l;
    SalesQuery::Filters sq;
    sq.first = f;
    sq.last = l;
    // A part's name searched for, and a model: the lines' totals match them
    // through the part codes.
    SalesQuery::Filters sqSearch = sq;
    sqSearch.search = QStringLiteral("brake");
    PurchaseQuery::Filters pqTwoClasses = pq;
    pqTwoClasses.classes = {QStringLiteral("00000002"), QStringLiteral("00000003")};
    PurchaseAnalysis::SummaryFilters ps{f, l};
    SalesAnalysis::Filters sa{f, l};
    SalesAnalysis::RankingFilters rf{f, l};
    SalesAnalysis::Tracking tracking;
    tracking.mode = SalesAnalysis::Tracking::Mode::Purchases;
    tracking.compare = SalesAnalysis::Compare::Greater;
    tracking.today = l;
    SalesReports::StaffFilters staff{f, l};
    SalesReports::MonthlyFilters monthly;
    monthly.year = 2024;
    PurchaseAnalysis::MonthFilters pmonthly;
    pmonthly.year = 2024;
    SalesRanking::Filters ranking;
    ranking.first = f;
    ranking.last = l;
    Payables::Filters pay{f, l};
    Receivables::Filters rec;
    rec.first = f;
    rec.last = l;
    StockDocQueries::Filters notes{f, l};
    RepairQuery::OrderFilter orders;
    orders.first = f;
    orders.last = l;
    RepairQuery::LabourFilter labour;
    labour.first = f;
    labour.last = l;
    RepairQuery::PartsFilter parts;
    parts.first = f;
    parts.last = l;
    RepairQuery::MechanicFilter mechanics;
    mechanics.first = f;
    mechanics.last = l;
    Journal::Filter journal{f, l};
    const Period::Range year = Period::days(f, l);
    // The period statement as its screen hands it over: its totals and its
    // pages of one list, the codes its totals read placing a part.
    const auto period =
        std::make_shared<StockQuery::PeriodList>(StockQuery::periodList(f, l, l, QString(), QString()));

    // The purchase and the sale with the most payments booked against them.
    const QString somePaid = Sql::scalar(db(), QStringLiteral("select FkTo_ID from GhsFk group by FkTo_ID "
                                                              "order by count(*) desc limit 1"))
                                 .toString();
    const QString someReceived = Sql::scalar(db(), QStringLiteral("select FkTo_ID from KhFk group by FkTo_ID "
                                                                  "order by count(*) desc limit 1"))
                                     .toString();
    // The day with the most sale lines.
    const QString someSaleDay =
        Sql::scalar(db(), QStringLiteral("select substr(Date_Time,1,10) from StockChange where Zt in (4,5) "
                                         "group by 1 order by count(*) desc,1 limit 1"))
            .toString();
    // The lists filtered by a node of a category tree.
    PurchaseQuery::Filters pqClass = pq;
    pqClass.classes = {QStringLiteral("00000002")};
    SalesQuery::Filters sqClass = sq;
    sqClass.classes = {QStringLiteral("00000002")};
    const CategoryTree partClasses = loadCategoryTree(db(), TreeTable::Part_Class);
    const CategoryTree customerTypes = loadCategoryTree(db(), TreeTable::Customer_Type);
    ASSERT_TRUE(partClasses.find(QStringLiteral("00000001")) &&
                partClasses.find(QStringLiteral("00000002")) &&
                customerTypes.find(QStringLiteral("00000001")));
    const CategoryNode& allModels = *partClasses.find(QStringLiteral("00000001"));
    const CategoryNode& toyota = *partClasses.find(QStringLiteral("00000002"));
    const CategoryNode& allCustomers = *customerTypes.find(QStringLiteral("00000001"));

    // The drafts, the posted documents and the repair estimates an entry
    // form reopens, and the lines of the draft with the most.
    const QString someDraft = Sql::scalar(db(), QStringLiteral("select id from TempSheet group by id "
                                                               "order by count(*) desc,id limit 1"))
                                  .toString();
    Reopen::Filter reopen;
    Reopen::Filter reopenPosted;
    reopenPosted.showPosted = true;
    // The stock of every part in every warehouse or in one, as the
    // distribution tabs build it (each build replaces the operator's table).
    const auto distribution = [&](bool all) {
        const QList<StockQuery::Warehouse> warehouses = StockQuery::warehouses(db());
        return StockQuery::buildDistribution(
                   db(), ctx().OperatorID, all ? warehouses : QList{warehouses.constFirst()}, all, QString())
            .rows;
    };
    FactoryRepair::ListFilter returned{f, l, QString(), QString()};

    Pickers::PartRequest sale;
    sale.mode = Pickers::PartRequest::Mode::Sales;
    sale.partnerId = QStringLiteral("00002");
    sale.partnerName = QStringLiteral("ABC汽修");
    sale.warehouse = QStringLiteral("总库");
    const PartPicker salePicker(dm(), sale);
    Pickers::PartRequest purchase;
    purchase.partnerId = QStringLiteral("00001");
    purchase.partnerName = QStringLiteral("Pcs汽配");
    const PartPicker purchasePicker(dm(), purchase);

    // Every list, by its family.
    std::map<std::string_view, std::vector<ScreenList>> byFamily;
    byFamily["Records"] = {
        // 商品设置, 客户设置, 供货商设置, 员工设置 and the part picker
        partList("商品设置", [&] { return PartCatalog::searchStatement(QString(), true); }),
        {"客户设置", "C_ID, RowKey", [&] { return Customers::listStatement(QString(), true); },
         Customers::listShape()},
        {"供货商设置", "Provide_id, RowKey", [&] { return Suppliers::listStatement(QString(), true); },
         Suppliers::listShape()},
        {"员工设置", "Personnel_id, RowKey", [&] { return Employees::listStatement(QString(), true); },
         Employees::listShape()},
        {"期初建账", "P_ID, RowKey",
         [&] { return PartBegin::listStatement(QStringLiteral("总库"), QString()); }, PartBegin::listShape()},
        {"客户车辆", "CarKey", [&] { return CustomerCars::listStatement(QStringLiteral("00002")); },
         CustomerCars::listShape()},
        {"仓库设置", "id, RowKey", [&] { return Warehouses::listStatement(); }, Warehouses::listShape()},
        {"付款方式设置", "Settlement, RowKey", [&] { return SettlementMethods::listStatement(); },
         SettlementMethods::listShape()},
        {"费用项目设置", inStatementOrder,
         [&] { return MoneyItems::listStatement(MoneyItems::Kind::Expense); }},
        partList("选择配件 所有配件", [&] { return purchasePicker.allParts(QString(), {}); }),
        partList("选择配件 供过货的配件", [&] { return purchasePicker.partnerParts(QString(), {}); }),
        partList("选择配件 仓库的配件", [&] { return salePicker.allParts(QString(), {}); }),
        {"选择配件 进货记录", inStatementOrder,
         [&] { return purchasePicker.partHistory(QStringLiteral("00001")); }},
        {"选择配件 客户销售记录", inStatementOrder, [&] { return salePicker.partnerHistory(); }},
        {"选择配件 库存", "id", [&] { return PartPicker::stockOfPart(QStringLiteral("00001")); },
         PartPicker::stockOfPartShape()},
    };
    byFamily["MovementQueries"] = {
        // 进退货查询, 销退货查询
        {"进退货单查询", inStatementOrder,
         [&] { return MovementStatements::documents(PurchaseQuery::kinds(), pq); }},
        {"进货单配件明细", inStatementOrder,
         [&] {
             return MovementStatements::lines(
                 MovementStatements::documentLines(PurchaseQuery::kinds(), somePurchase));
         }},
        {"进退货汇总", inStatementOrder,
         [&] { return MovementStatements::summary(PurchaseQuery::kinds(), pq); },
         PurchaseQuery::summaryShape()},
        {"进退货流水查询", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(PurchaseQuery::kinds(), pq); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(PurchaseQuery::kinds(), pq); },
         [&] { return ListPages::ofPlaces(MovementStatements::movementPlaces(PurchaseQuery::kinds(), pq)); }},
        {"进退货流水查询 丰田", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(PurchaseQuery::kinds(), pqClass); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(PurchaseQuery::kinds(), pqClass); },
         [&] {
             return ListPages::ofPlaces(MovementStatements::movementPlaces(PurchaseQuery::kinds(), pqClass));
         }},
        {"进退货流水查询 两个车型", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(PurchaseQuery::kinds(), pqTwoClasses); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(PurchaseQuery::kinds(), pqTwoClasses); },
         [&] {
             return ListPages::ofPlaces(
                 MovementStatements::movementPlaces(PurchaseQuery::kinds(), pqTwoClasses));
         }},
        {"进退货按车型", inStatementOrder,
         [&] { return MovementStatements::classes(PurchaseQuery::kinds(), pq); },
         PurchaseQuery::summaryShape()},
        {"销退货单查询", inStatementOrder,
         [&] { return MovementStatements::documents(SalesQuery::kinds(), sq); }},
        {"销售单配件明细", inStatementOrder,
         [&] {
             return MovementStatements::lines(
                 MovementStatements::documentLines(SalesQuery::kinds(), someSale));
         }},
        {"销退货汇总", inStatementOrder, [&] { return MovementStatements::summary(SalesQuery::kinds(), sq); },
         SalesQuery::summaryShape()},
        {"销退货流水查询", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(SalesQuery::kinds(), sq); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(SalesQuery::kinds(), sq); },
         [&] { return ListPages::ofPlaces(MovementStatements::movementPlaces(SalesQuery::kinds(), sq)); }},
        {"销退货流水查询 丰田", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(SalesQuery::kinds(), sqClass); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(SalesQuery::kinds(), sqClass); },
         [&] {
             return ListPages::ofPlaces(MovementStatements::movementPlaces(SalesQuery::kinds(), sqClass));
         }},
        {"销退货流水查询 配件", "Date_Time desc, Auto_ID",
         [&] { return MovementStatements::movements(SalesQuery::kinds(), sqSearch); },
         MovementStatements::movementsShape(),
         [&] { return MovementStatements::movementTotals(SalesQuery::kinds(), sqSearch); },
         [&] {
             return ListPages::ofPlaces(MovementStatements::movementPlaces(SalesQuery::kinds(), sqSearch));
         }},
        {"销退货按车型", inStatementOrder,
         [&] { return MovementStatements::classes(SalesQuery::kinds(), sq); }, SalesQuery::summaryShape()},
    };
    byFamily["PurchaseAnalyses"] = {
        // 采购分析
        {"采购汇总 按商品", inStatementOrder, [&] { return PurchaseAnalysis::byPart(ps); },
         PurchaseAnalysis::summaryShape()},
        {"采购汇总 按类型", inStatementOrder, [&] { return PurchaseAnalysis::byClass(ps); },
         PurchaseAnalysis::summaryShape()},
        {"采购汇总 按供货商", inStatementOrder, [&] { return PurchaseAnalysis::bySupplier(ps); },
         PurchaseAnalysis::summaryShape()},
        {"供货商商品销售查询", inStatementOrder,
         [&] {
             return PurchaseAnalysis::supplierSales({f, l});
         },
         PurchaseAnalysis::summaryShape()},
        {"供货商商品明细", inStatementOrder,
         [&] {
             return PurchaseAnalysis::partLines(QStringLiteral("00001"), f, l,
                                                PurchaseAnalysis::LineKinds::All);
         }},
        {"供货商事件跟踪", inStatementOrder,
         [&] {
             return PurchaseAnalysis::supplierEvents({f, l});
         }},
        {"商品进价分析", inStatementOrder,
         [&] {
             return PurchaseAnalysis::priceLines({f, l});
         }},
        {"商品进货月分析", inStatementOrder, [&] { return PurchaseAnalysis::monthly(pmonthly); },
         PurchaseAnalysis::summaryShape()},
    };
    byFamily["Accounts"] = {
        // 付款账务, 收款账务
        {"应付款统计", inStatementOrder, [&] { return Payables::supplierTotals(pay); }},
        {"应付款单据", "Date_Time desc, id",
         [&] { return Payables::supplierDocuments(pay, QStringLiteral("00003")); },
         Payables::documentsShape()},
        {"应付账务明细", "Date_Time desc, id", [&] { return Payables::ledger(pay); },
         Payables::documentsShape(), [&] { return Payables::ledgerTotals(pay); }},
        {"付款单据", "Date_Time desc, id", [&] { return Payables::payments(pay); },
         Payables::documentsShape(), [&] { return Payables::paymentsTotals(pay); }},
        {"付款对账", "Date_Time desc, Auto_ID", [&] { return Payables::reconciliation(pay); },
         Payables::linesShape(), [&] { return Payables::reconciliationTotals(pay); },
         [&] { return ListPages::ofPlaces(Payables::reconciliationPlaces(pay)); }},
        {"应收款统计", inStatementOrder, [&] { return Receivables::customerTotals(rec); }},
        {"应收款单据", "Date_Time desc, id",
         [&] { return Receivables::customerDocuments(rec, QStringLiteral("00002")); },
         Receivables::documentsShape()},
        {"应收账务明细", "Date_Time desc, id", [&] { return Receivables::ledger(rec); },
         Receivables::documentsShape(), [&] { return Receivables::ledgerTotals(rec); }},
        {"收款单据", "Date_Time desc, id", [&] { return Receivables::receipts(rec); },
         Receivables::documentsShape(), [&] { return Receivables::receiptsTotals(rec); }},
        {"收款对账", "Date_Time desc, Auto_ID", [&] { return Receivables::reconciliation(rec); },
         Receivables::linesShape(), [&] { return Receivables::reconciliationTotals(rec); },
         [&] { return ListPages::ofPlaces(Receivables::reconciliationPlaces(rec)); }},
        // The lines of a ledger row, and the ledger of one kind
        {"应付账务明细 进货单", "Date_Time desc, id", [&] { return Payables::ledger(pay, 1); },
         Payables::documentsShape(), [&] { return Payables::ledgerTotals(pay, 1); }},
        {"应付账务明细 单据配件", inStatementOrder, [&] { return Payables::ledgerLines(somePurchase, 1); }},
        {"应收账务明细 销售单", "Date_Time desc, id", [&] { return Receivables::ledger(rec, 1); },
         Receivables::documentsShape(), [&] { return Receivables::ledgerTotals(rec, 1); }},
        {"应收账务明细 单据配件", inStatementOrder, [&] { return Receivables::ledgerLines(someSale, 1); }},
    };
    byFamily["SalesAnalyses"] = {
        // 销售分析, 销售报表
        {"销售汇总 按商品", inStatementOrder,
         [&] { return SalesAnalysis::summary(SalesAnalysis::SummaryTab::Parts, sa); },
         SalesAnalysis::summaryShape()},
        {"销售汇总 按类型", inStatementOrder,
         [&] { return SalesAnalysis::summary(SalesAnalysis::SummaryTab::Classes, sa); },
         SalesAnalysis::summaryShape()},
        {"销售汇总 按客户", inStatementOrder,
         [&] { return SalesAnalysis::summary(SalesAnalysis::SummaryTab::Customers, sa); },
         SalesAnalysis::summaryShape()},
        {"销售汇总 按员工", inStatementOrder,
         [&] { return SalesAnalysis::summary(SalesAnalysis::SummaryTab::Employees, sa); },
         SalesAnalysis::summaryShape()},
        {"销售汇总 商品明细", inStatementOrder,
         [&] {
             return SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Parts, QStringLiteral("00001"),
                                                sa);
         }},
        {"客户销售跟踪分析", inStatementOrder, [&] { return SalesAnalysis::customerTracking(tracking); },
         SalesAnalysis::summaryShape()},
        {"客户消费能力排行", inStatementOrder, [&] { return SalesAnalysis::customerRanking(rf); },
         SalesAnalysis::summaryShape()},
        {"客户类型消费排行", inStatementOrder, [&] { return SalesAnalysis::typeRanking(rf); },
         SalesAnalysis::summaryShape()},
        {"客户消费明细", inStatementOrder, [&] { return SalesAnalysis::rankingLines(rf); }},
        {"滞销商品查询", inStatementOrder, [&] { return SalesAnalysis::slowMovers(QString(), QString()); },
         SalesAnalysis::summaryShape()},
        {"员工销售汇总", inStatementOrder, [&] { return SalesReports::staffSummary(staff); },
         SalesReports::summaryShape()},
        {"员工销售明细", inStatementOrder, [&] { return SalesReports::staffLines(staff); }},
        {"员工销售提成", inStatementOrder, [&] { return SalesReports::staffCommission(f, l, QString()); },
         SalesReports::summaryShape()},
        {"员工提成明细", inStatementOrder,
         [&] { return SalesReports::commissionLines(f, l, QStringLiteral("张三")); }},
        {"客户事件跟踪", inStatementOrder, [&] { return SalesReports::customerEvents(f, l, 0, QString()); }},
        {"商品销售分析", inStatementOrder, [&] { return SalesReports::partSalesTracking(0); },
         SalesReports::summaryShape()},
        {"销售日报", inStatementOrder,
         [&] { return SalesReports::salesReport(SalesReports::Span::Day, f, l, QString()); },
         SalesReports::summaryShape()},
        {"销售月报", inStatementOrder,
         [&] { return SalesReports::salesReport(SalesReports::Span::Month, f, l, QString()); },
         SalesReports::summaryShape()},
        {"商品销售月分析", inStatementOrder, [&] { return SalesReports::monthlyPartSales(monthly); },
         SalesReports::summaryShape()},
        {"配件销售排行", inStatementOrder, [&] { return SalesRanking::parts(ranking); },
         SalesRanking::summaryShape()},
        {"客户销售排行", inStatementOrder, [&] { return SalesRanking::customers(ranking); },
         SalesRanking::summaryShape()},
        {"员工销售排行", inStatementOrder, [&] { return SalesRanking::employees(ranking); },
         SalesRanking::summaryShape()},
    };
    byFamily["Stock"] = {
        // 库存
        {"库存情况", "P_ID", [&] { return StockQuery::stockList(QString(), QString(), false, {}); },
         StockQuery::stockShape(),
         [&] { return StockQuery::stockListTotals(QString(), QString(), false, {}); }},
        {"进销存变动情况", "p_id", [=] { return period->rows; }, StockQuery::periodShape(),
         [=] { return period->totals; }, [=] { return period->page; }, true},
        {"库存变动明细", inStatementOrder,
         [&] { return StockQuery::movementDetail(QStringLiteral("00001"), f, l, QString(), 0); }},
        {"库存分布", inStatementOrder, [&] { return StockQuery::partDistribution(QStringLiteral("00001")); }},
        {"仓库库存统计", inStatementOrder,
         [&] {
             return StockQuery::warehouseTotals(QString(), {QStringLiteral("总库"), QStringLiteral("分库")});
         }},
        {"调拨单查询", inStatementOrder, [&] { return StockDocQueries::transfers(notes); }},
        {"报损报溢单查询", inStatementOrder, [&] { return StockDocQueries::notes(notes); }},
        {"库存报警", inStatementOrder, [&] { return StockAlarm::list({}); }},
    };
    byFamily["Repair"] = {
        // 维修
        {"维修单查询", inStatementOrder, [&] { return RepairQuery::orders(orders); }},
        {"维修项目查询", inStatementOrder, [&] { return RepairQuery::labour(labour); }},
        {"维修用料查询", inStatementOrder, [&] { return RepairQuery::parts(parts); }},
        {"维修工绩效", inStatementOrder, [&] { return RepairQuery::mechanics(mechanics); },
         RepairQuery::summaryShape()},
        {"估价单查询", inStatementOrder,
         [&] {
             return Estimates::listStatement({f, l});
         }},
    };
    byFamily["Books"] = {
        // 经营历程, 营业报表, 现金银行, 费用
        {"经营历程 所有单据", "Date_Time, jrow", [&] { return Journal::postedStatement(journal); },
         Journal::listShape(), [&] { return Journal::postedTotals(journal); },
         [&] { return ListPages::ofPlaces(Journal::postedPlaces(journal)); }},
        {"经营历程 红冲单据", "Date_Time, jrow", [&] { return Journal::reversedStatement(journal); },
         Journal::listShape()},
        {"经营历程 往来单位", inStatementOrder, [&] { return Journal::partnerStatement(); }},
        {"营业日报", "rq",
         [&] {
             return BusinessReport::statement(BusinessReport::Span::Day,
                                              BusinessReport::range(BusinessReport::Span::Day, f, l),
                                              QString());
         },
         BusinessReport::listShape()},
        {"营业月报", "rq",
         [&] {
             return BusinessReport::statement(BusinessReport::Span::Month,
                                              BusinessReport::range(BusinessReport::Span::Month, f, l),
                                              QString());
         },
         BusinessReport::listShape()},
        {"现金银行汇总", inStatementOrder, [&] { return CashBank::summaryStatement(year, QString()); }},
        {"现金银行明细", inStatementOrder, [&] { return CashBank::ledgerStatement(year, QString()); }},
    };
    byFamily["LogsAndReminders"] = {
        // 操作日志, 提醒查询, the payment history, the repair items and the customer picker
        {"操作日志", "LogRow",
         [&] { return UseLogView::listStatement(QDate(2000, 1, 1), QDate(2099, 12, 31), QString()); },
         UseLogView::listShape()},
        {"还款提醒", "id", [&] { return Reminders::repayments(Reminders::Due::All, 0, l); },
         Reminders::repaymentsShape()},
        {"客户提醒", "C_ID", [&] { return Reminders::customers(std::nullopt, std::nullopt, l); },
         Reminders::customersShape()},
        {"付款过程", "Seq",
         [&] { return PartnerSettlement::historyStatement(PartnerLedger::Side::Supplier, somePaid); },
         PartnerSettlement::historyShape()},
        {"收款过程", "Seq",
         [&] { return PartnerSettlement::historyStatement(PartnerLedger::Side::Customer, someReceived); },
         PartnerSettlement::historyShape()},
        {"盘点历史", inStatementOrder,
         [&] {
             return StockCount::historyStatement({f, l});
         }},
        {"客户维修记录", inStatementOrder,
         [&] { return RepairItems::customerHistoryStatement(QStringLiteral("00002")); }},
        {"选择维修项目", "R_ID", [&] { return RepairItems::searchStatement(QString()); },
         RepairItems::listShape()},
        {"选择客户", "C_ID", [&] { return Customers::pickerStatement(QString(), false); },
         Customers::listShape()},
        {"费用支出汇总", inStatementOrder,
         [&] { return MoneyRecords::summaryStatement(MoneyItems::Kind::Expense, year, QString()); }},
        {"费用支出明细", inStatementOrder,
         [&] { return MoneyRecords::detailStatement(MoneyItems::Kind::Expense, year, QString()); }},
    };
    byFamily["SummaryLines"] = {
        // The lines behind a summary row, and behind a day or a month of the sales report
        {"采购汇总 商品明细", inStatementOrder,
         [&] {
             return PurchaseAnalysis::summaryLines(ps, PurchaseAnalysis::SummaryKey::Part,
                                                   QStringLiteral("00001"));
         }},
        {"采购汇总 类型明细", inStatementOrder,
         [&] {
             return PurchaseAnalysis::summaryLines(ps, PurchaseAnalysis::SummaryKey::Class,
                                                   QStringLiteral("00000002"));
         }},
        {"采购汇总 供货商明细", inStatementOrder,
         [&] {
             return PurchaseAnalysis::summaryLines(ps, PurchaseAnalysis::SummaryKey::Supplier,
                                                   QStringLiteral("00001"));
         }},
        {"销售汇总 类型明细", inStatementOrder,
         [&] {
             return SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Classes,
                                                QStringLiteral("00000002"), sa);
         }},
        {"销售汇总 客户明细", inStatementOrder,
         [&] {
             return SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Customers, QStringLiteral("00002"),
                                                sa);
         }},
        {"销售汇总 员工明细", inStatementOrder,
         [&] {
             return SalesAnalysis::summaryLines(SalesAnalysis::SummaryTab::Employees, QStringLiteral("张三"),
                                                sa);
         }},
        {"销售日报 明细", inStatementOrder,
         [&] { return SalesReports::reportLines(SalesReports::Span::Day, someSaleDay, QString()); }},
        {"销售月报 明细", inStatementOrder,
         [&] {
             return SalesReports::reportLines(SalesReports::Span::Month, someSaleDay.left(7), QString());
         }},
    };
    byFamily["Pickers"] = {
        // The partner boxes of the query forms, the part picker of a class
        {"选择客户 维修", "C_ID", [&] { return Customers::pickerStatement(QString(), true); },
         Customers::listShape()},
        {"选择客户 abc", "C_ID", [&] { return Customers::pickerStatement(QStringLiteral("abc"), false); },
         Customers::listShape()},
        {"选择供货商 pcs", "Provide_id", [&] { return Suppliers::pickerStatement(QStringLiteral("pcs")); },
         Suppliers::listShape()},
        {"查询 客户框", inStatementOrder, [&] { return QueryFrame::customerSearch(QString()); }},
        {"收款 客户框", inStatementOrder, [&] { return Receivables::customerSearch(QString()); }},
        {"查询 供货商框", inStatementOrder, [&] { return Suppliers::pickerStatement(QString()); }},
        partList("选择配件 丰田",
                 [&] { return purchasePicker.allParts(QString(), {QStringLiteral("00000002")}); }),
        // 操作员设置, 账套设置, the supplier and employee pickers
        {"操作员设置", "id", [&] { return Operators::listStatement(); }, Operators::listShape()},
        {"账套设置", "id", [&] { return AccountSets::listStatement(); }, AccountSets::listShape()},
        {"选择供货商", "Provide_id", [&] { return Suppliers::pickerStatement(QString()); },
         Suppliers::listShape()},
        {"选择员工", "Personnel_id", [&] { return Employees::pickerStatement(QString()); },
         Employees::listShape()},
        // The lists of a category tree's node
        partList("商品设置 所有车型", [&] { return PartCatalog::classStatement(allModels, true); }),
        partList("商品设置 丰田", [&] { return PartCatalog::classStatement(toyota, true); }),
        {"客户设置 所有客户", "C_ID", [&] { return Customers::listClassStatement(allCustomers, true); },
         Customers::listShape()},
        {"选择客户 所有客户", "C_ID", [&] { return Customers::pickerClassStatement(allCustomers); },
         Customers::listShape()},
    };
    byFamily["Reopen"] = {
        // 打开单据
        {"打开单据 进货草稿", inStatementOrder,
         [&] { return Reopen::listStatement(Reopen::Tab::Drafts, 2, reopen); }},
        {"打开单据 销售草稿 含已过账", inStatementOrder,
         [&] { return Reopen::listStatement(Reopen::Tab::Drafts, 4, reopenPosted); }},
        {"打开单据 进货单", inStatementOrder,
         [&] { return Reopen::listStatement(Reopen::Tab::Purchases, 3, reopen); }},
        {"打开单据 销售单", inStatementOrder,
         [&] { return Reopen::listStatement(Reopen::Tab::Sales, 5, reopen); }},
        {"打开单据 估价单", inStatementOrder,
         [&] { return Reopen::listStatement(Reopen::Tab::Estimates, 6, reopen); }},
        {"打开单据 草稿明细", inStatementOrder,
         [&] { return *Reopen::detailStatement(Reopen::Tab::Drafts, someDraft); }},
        {"打开单据 进货单明细", inStatementOrder,
         [&] { return *Reopen::detailStatement(Reopen::Tab::Purchases, somePurchase); }},
        {"打开单据 销售单明细", inStatementOrder,
         [&] { return *Reopen::detailStatement(Reopen::Tab::Sales, someSale); }},
    };
    byFamily["CountsAndFactoryRepair"] = {
        // 打开盘点单, 库存分布, 返厂维修
        {"打开盘点单", inStatementOrder, [&] { return StockCount::openSheetsStatement({}); }},
        {"库存分布情况", inStatementOrder, [&] { return distribution(true); }},
        {"库存分布情况 一个仓库", inStatementOrder, [&] { return distribution(false); }},
        {"返厂维修记录", inStatementOrder, [&] { return FactoryRepair::list(returned); }},
        {"返厂维修 客户购买的配件", inStatementOrder,
         [&] { return FactoryRepair::soldParts(QStringLiteral("ABC汽修"), QString()); }},
        {"返厂维修 所有配件", inStatementOrder, [&] { return FactoryRepair::allParts(QString()); }},
    };
    // 经营情况: the records behind each line of the profit statement that has any.
    std::vector<std::string> lineNames;
    std::vector<ScreenList>& profitLines = byFamily["ProfitStatement"];
    for (int line = 0; line < ProfitStatement::LineCount; ++line) {
        const std::optional<Statement> st = ProfitStatement::detailStatement(line, year);
        if (!st || !Sql::exec(db(), st->sql, st->params).next()) continue;
        lineNames.push_back("经营情况 " + ProfitStatement::lineName(line).toStdString());
        profitLines.push_back({nullptr, inStatementOrder, [st] { return *st; }});
    }
    EXPECT_GE(profitLines.size(), 3u);
    for (std::size_t i = 0; i < profitLines.size(); ++i)
        profitLines[i].name = lineNames[i].c_str();

    for (const auto& [family, lists] : byFamily)
        EXPECT_TRUE(std::any_of(std::begin(families), std::end(families),
                                [&](const Family& f) { return family == f.name; }))
            << family << " is read by no test";
    const FamilyPart& part = GetParam();
    const std::vector<ScreenList>& lists = byFamily[part.family];
    ASSERT_FALSE(lists.empty()) << part.family << " has no list";

    // Pages of one row make every row a page boundary.
    for (const int pageRows : {1, 5})
        for (const ScreenList& list : lists)
            check(list, pageRows, part.part, part.parts);
}

INSTANTIATE_TEST_SUITE_P(Lists, EveryList, ::testing::ValuesIn(familyParts()),
                         [](const ::testing::TestParamInfo<FamilyPart>& info) {
                             const FamilyPart& p = info.param;
                             return std::string(p.family) +
                                    (p.parts > 1 ? "_" + std::to_string(p.part + 1) : std::string());
                         });
