#include "stockquery.h"

#include "codes.h"
#include "documentkinds.h"
#include "moneysql.h"
#include "partnerledger.h"
#include "rowreader.h"
#include "samecode.h"
#include "sql.h"
#include "sqliteengine.h"
#include "stockledger.h"
#include "tdm.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>

namespace StockQuery {

namespace {

QString like(const QString& text) {
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// A movement that is no labour line of a repair order.
const QString kNotLabour = QStringLiteral("coalesce(wx_zt,0)<>1");

// The movement kinds whose lines bring goods in, and those that take them
// out, as the lists of a statement.
const QString& inward() {
    static const QString kinds = DocumentKinds::literals(DocumentKinds::inwardMoves());
    return kinds;
}
const QString& outward() {
    static const QString kinds = DocumentKinds::literals(DocumentKinds::outwardMoves());
    return kinds;
}

} // namespace

QList<Warehouse> warehouses(const QSqlDatabase& db) {
    QList<Warehouse> list;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select id,W_Name from WareBasic"));
    while (Sql::next(q))
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

namespace {
// A part whose class code names a class.
const QString kClassed =
    QStringLiteral("exists(select 1 from Part_Class pc where pc.Child_Num=pb.P_Specifications)");
// The same for a statement that reads every part: true at once, computed once
// for the whole statement, when every class code of the parts names a class
// (read from the index of the codes, each code looked up once); each part is
// looked up in the classes only when some code names none.
const QString kClassedForAll =
    QStringLiteral("((select count(*) from (select distinct P_Specifications as code from PartBasic) "
                   "where not exists(select 1 from Part_Class where Child_Num=code))=0 or ") +
    kClassed + QLatin1Char(')');

// The stock list's statement with the given columns of the part's summed
// stock rows `s` (P_ID, zsl, zje) and its part `pb`; its conditions are the
// same for the rows and for their totals. A part is listed when its class
// code names a class. Its retail value is its price times its quantity.
//
// Summed before the part is joined: every warehouse's rows of a part are
// summed from the index of Stock by code, and each part is then looked up
// once; with one warehouse a part has one row there, and the part is looked
// up with its row, in the same pass. Either way the rows come in the order of
// the codes, so that the first rows come without summing every part first.
// Parts of chosen classes are found through the index of the class codes
// instead, their few rows then ordered by code.
Statement stockRows(const QString& columns, const QString& search, const QString& warehouse, bool hideZero,
                    const QStringList& classes, const QString& classed) {
    QVariantList params;
    // A code's stock in a warehouse is its first row there, the row the
    // ledger books.
    QString stock = QStringLiteral(" and ") + SameCode::firstStock(QStringLiteral("st"));
    if (!warehouse.isEmpty()) {
        stock += QStringLiteral(" and st.W_Name=?");
        params << warehouse;
    }
    if (hideZero) stock += QStringLiteral(" and st.Part_SL<>0");
    // The stock rows of a code are its first part's.
    QString part = QStringLiteral(" and ") + SameCode::firstPart(QStringLiteral("pb")) +
                   QStringLiteral(" and ") + classed;
    if (!search.trimmed().isEmpty()) {
        part += QStringLiteral(" and (pb.P_ID like ? or pb.P_Name like ? or pb.P_NameShort like ?)");
        params << like(search) << like(search) << like(search);
    }
    if (!classes.isEmpty()) {
        QStringList marks;
        for (const QString& c : classes) {
            marks << QStringLiteral("?");
            params << c;
        }
        part +=
            QStringLiteral(" and pb.P_Specifications in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString cols = columns;
    if (warehouse.isEmpty() && classes.isEmpty()) {
        cols.replace(QLatin1String("$zsl"), QLatin1String("s.zsl"))
            .replace(QLatin1String("$zje"), QLatin1String("s.zje"))
            .replace(QLatin1String("$id"), QLatin1String("pb.P_ID"));
        return {
            QStringLiteral("select ") + cols +
                QStringLiteral(" from (select st.P_ID as P_ID,sum(st.Part_SL) as zsl,"
                               "sum(st.Part_SL*st.Part_CB) as zje from Stock st where 1=1") +
                stock +
                QStringLiteral(" group by st.P_ID) s cross join PartBasic pb on pb.P_ID=s.P_ID where 1=1") +
                part,
            params};
    }
    cols.replace(QLatin1String("$zsl"), QLatin1String("sum(st.Part_SL)"))
        .replace(QLatin1String("$zje"), QLatin1String("sum(st.Part_SL*st.Part_CB)"))
        .replace(QLatin1String("$id"), QLatin1String("pb.P_ID"));
    return {QStringLiteral("select ") + cols + QStringLiteral(" from Stock st ") +
                (classes.isEmpty() ? QStringLiteral("cross join") : QStringLiteral("join")) +
                QStringLiteral(" PartBasic pb on pb.P_ID=st.P_ID where 1=1") + stock + part +
                QStringLiteral(" group by st.P_ID"),
            params};
}
} // namespace

Statement stockList(const QString& search, const QString& warehouse, bool hideZero,
                    const QStringList& classes) {
    if (!classes.isEmpty())
        return stockRows(
            QStringLiteral("$id as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                           "(select NoteName from Part_Class pc where pc.Child_Num=pb.P_Specifications) "
                           "as NoteName,$zsl as zsl,$zje as zje,"
                           "iif(coalesce($zsl,0)=0,0,$zje/$zsl) as cb,pb.P_RetailPrice as P_RetailPrice,"
                           "pb.P_RetailPrice*$zsl as xsze,pb.hjwz as hjwz"),
            search, warehouse, hideZero, classes, kClassed);
    // Each part's stock rows summed from the covering index of Stock as the
    // part is read, so that the list (keyed by the code) reads the parts of
    // its first page only, by the index of its order, and a move to a part
    // counts the parts before it by that index. The count and the footer sums
    // come from the totals, which sum every part's rows in one pass.
    QVariantList params;
    QString rows = QStringLiteral("from Stock st where st.P_ID=pb.P_ID and ") +
                   SameCode::firstStock(QStringLiteral("st"));
    if (!warehouse.isEmpty()) rows += QStringLiteral(" and st.W_Name=?");
    if (hideZero) rows += QStringLiteral(" and st.Part_SL<>0");
    const int uses = 3; // the quantity, the value, whether it has stock rows
    for (int i = 0; i < uses && !warehouse.isEmpty(); ++i)
        params << warehouse;
    QString sql =
        QStringLiteral(
            "select P_ID,P_Name,P_Unit,P_Type,NoteName,zsl,zje,iif(coalesce(zsl,0)=0,0,zje/zsl) as cb,"
            "P_RetailPrice,P_RetailPrice*zsl as xsze,hjwz from (select pb.P_ID as P_ID,pb.P_Name as "
            "P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,(select NoteName from Part_Class pc where "
            "pc.Child_Num=pb.P_Specifications) as NoteName,(select sum(st.Part_SL) %1) as zsl,"
            "(select sum(st.Part_SL*st.Part_CB) %1) as zje,pb.P_RetailPrice as P_RetailPrice,"
            "pb.hjwz as hjwz from PartBasic pb where exists(select 1 %1) and ")
            .arg(rows) +
        SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" and ") + kClassed;
    if (!search.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (pb.P_ID like ? or pb.P_Name like ? or pb.P_NameShort like ?)");
        params << like(search) << like(search) << like(search);
    }
    return {sql + QLatin1Char(')'), params};
}

ListShape stockShape() {
    return ListShape::keyed(QStringLiteral("P_ID"));
}

Statement stockListTotals(const QString& search, const QString& warehouse, bool hideZero,
                          const QStringList& classes) {
    // Every part is read (unless chosen classes narrow them down to a few):
    // the classes are looked at once for all parts.
    return stockRows(QStringLiteral("$zsl as zsl,$zje as zje,pb.P_RetailPrice*$zsl as xsze"), search,
                     warehouse, hideZero, classes, classes.isEmpty() ? kClassedForAll : kClassed);
}

namespace {

// The period statement's figures of the movements of each kind: kind 6
// counts with the sales; a kind whose lines hold a negative quantity counts
// its size. What a kind does to the stock's value: it brings (+1) or takes
// (-1) its lines at their prices, or, the sales and their returns, at the
// cost (and these have a figure of the cost, <name>_cb).
struct KindFigure {
    const char* name;
    const char* kinds;
    bool size;
    int sign;
    bool atCost;
};
constexpr KindFigure kKindFigures[] = {{"cg", "2", false, 1, false},   {"ct", "3", true, -1, false},
                                       {"xs", "4,6", false, -1, true}, {"xt", "5", true, 1, true},
                                       {"dc", "7", true, -1, false},   {"dr", "8", false, 1, false},
                                       {"bs", "9", true, -1, false},   {"by", "10", false, 1, false}};

QString kindQuantity(const KindFigure& k) {
    return k.size ? QStringLiteral("abs(Sl)") : QStringLiteral("Sl");
}

// The change of the stock's value over the period as the opening counts it
// (purchases, returns to suppliers, transfers, losses and gains at their
// prices, sales and their returns at the cost), at four decimals: the
// opening is the closing value less this, rounded to the cent once, and so
// equals the opening entry. Taken from the cent-rounded line amounts, it
// would keep the fractions of a cent of the closing value at the
// four-decimal cost.
const QString& movedValue() {
    static const QString sql = [] {
        QString cases = QStringLiteral("case Zt");
        for (const KindFigure& k : kKindFigures)
            for (const QString& kind : QString::fromLatin1(k.kinds).split(QLatin1Char(',')))
                cases += QStringLiteral(" when %1 then %2%3*%4")
                             .arg(kind, k.sign < 0 ? QStringLiteral("-") : QString(),
                                  k.atCost ? QStringLiteral("Cb") : QStringLiteral("Dj"), kindQuantity(k));
        return cases + QStringLiteral(" else 0 end");
    }();
    return sql;
}

// The figures of a part's movements in the period, as listed.
const QStringList& movedFigures() {
    static const QStringList fields = [] {
        QStringList f;
        for (const KindFigure& k : kKindFigures)
            f << QString::fromLatin1(k.name) + QStringLiteral("_sl")
              << QString::fromLatin1(k.name) + QStringLiteral("_je");
        for (const KindFigure& k : kKindFigures)
            if (k.atCost) f << QString::fromLatin1(k.name) + QStringLiteral("_cb");
        return f;
    }();
    return fields;
}

// The figures derived from them, each a sum of signed figures.
struct Derived {
    const char* name;
    const char* terms;
};
constexpr Derived kOpeningQuantity{"qcsl", "qmsl -cg_sl +ct_sl +xs_sl -xt_sl +dc_sl -dr_sl +bs_sl -by_sl"};
constexpr Derived kInOut[] = {{"rksl", "cg_sl +xt_sl +dr_sl +by_sl"},
                              {"rkje", "cg_je +xt_je +dr_je +by_je"},
                              {"cksl", "ct_sl +xs_sl +dc_sl +bs_sl"},
                              {"ckje", "ct_je +xs_je +dc_je +bs_je"}};

// The terms as SQL, each field written by `field`.
QString derived(const char* terms, const std::function<QString(const QString&)>& field) {
    QString sql;
    for (const QString& t : QString::fromLatin1(terms).split(QLatin1Char(' '))) {
        const bool signed_ = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'));
        const QString sign = signed_ ? t.left(1) : QString();
        sql +=
            (sql.isEmpty() && sign == QLatin1String("+") ? QString() : sign) + field(signed_ ? t.mid(1) : t);
    }
    return sql;
}

} // namespace

const QStringList& periodFigures() {
    static const QStringList names = [] {
        QStringList f = movedFigures();
        f << QStringLiteral("qmsl") << QStringLiteral("qmje") << QString::fromLatin1(kOpeningQuantity.name)
          << QStringLiteral("qcje");
        for (const Derived& d : kInOut)
            f << QString::fromLatin1(d.name);
        return f;
    }();
    return names;
}

QStringList periodCostFields() {
    QStringList f{QStringLiteral("qcje"), QStringLiteral("qmje")};
    for (const KindFigure& k : kKindFigures)
        if (!k.atCost) f << QString::fromLatin1(k.name) + QStringLiteral("_je");
    for (const Derived& d : kInOut)
        if (QString::fromLatin1(d.name).endsWith(QLatin1String("je"))) f << QString::fromLatin1(d.name);
    return f;
}

QStringList stockCostFields() {
    return {QStringLiteral("cb"), QStringLiteral("zje")};
}

QStringList partDistributionCostFields() {
    return {QStringLiteral("Part_CB"), QStringLiteral("zje")};
}

namespace {

// What narrows the period statement: the warehouse and the searched text.
struct PeriodFilter {
    Binder& bind;
    const QString& warehouse;
    const QString& search;

    // " and <column>=<the warehouse>" when one is chosen.
    QString ware(const QString& column) const {
        return warehouse.isEmpty() ? QString()
                                   : QStringLiteral(" and ") + column + QLatin1Char('=') + bind(warehouse);
    }
    // The condition that the part `pb` matches the searched text; empty
    // when there is none.
    QString matching() const {
        if (search.trimmed().isEmpty()) return {};
        const QString text = bind(like(search));
        return QStringLiteral("(pb.P_ID like %1 or pb.P_Name like %1 or pb.P_NameShort like %1)").arg(text);
    }
    // " and" the part `pb` matches the searched text, when there is one.
    QString searched() const {
        const QString m = matching();
        return m.isEmpty() ? m : QStringLiteral(" and ") + m;
    }
};

// Each part's current stock (of the warehouse): its quantity zsl and value
// zje, summed before the part is joined, so that each part is looked up once,
// not once for each of its stock rows; of a code's rows in a warehouse, the
// first, which the ledger books. `where` narrows the stock rows further.
QString periodStock(const PeriodFilter& filter, const QString& where) {
    return QStringLiteral("select st.P_ID as P_ID,sum(st.Part_SL) as zsl,sum(st.Part_SL*st.Part_CB) as zje "
                          "from Stock st where ") +
           SameCode::firstStock(QStringLiteral("st")) + filter.ware(QStringLiteral("st.W_Name")) + where +
           QStringLiteral(" group by st.P_ID");
}

// The sum of `value` over the movements of the kinds `kinds` alone (NULL
// when there are none), not a zero for every other movement.
QString kindSum(const QString& kinds, const QString& value) {
    return QStringLiteral("sum(%2) filter (where Zt in (%1))").arg(kinds, value);
}

// Each part's movements in the period `in` by kind: each figure sums the
// movements of its kinds alone (NULL when there are none), not a zero for
// every other movement; and the change of its value (moved_value). `where`
// narrows the movements further.
// The movements (`sc`) from the day `from` up to `until` (placeholders of
// their bound values), labour lines left out, of the warehouse when one is
// chosen.
QString movementsOf(const PeriodFilter& filter, const QString& from, const QString& until) {
    return QStringLiteral(" from StockChange sc where Date_Time>=") + from +
           QStringLiteral(" and Date_Time<") + until + QStringLiteral(" and ") + kNotLabour +
           filter.ware(QStringLiteral("W_Name"));
}

QString periodMoves(const PeriodFilter& filter, const Period::Range& in, const QString& where) {
    QString moves = QStringLiteral("select P_ID");
    for (const KindFigure& k : kKindFigures) {
        const QString kinds = QString::fromLatin1(k.kinds), name = QString::fromLatin1(k.name);
        moves += QStringLiteral(",%1 as %2_sl,%3 as %2_je")
                     .arg(kindSum(kinds, kindQuantity(k)), name,
                          kindSum(kinds, MoneySql::product(QStringLiteral("Dj"), kindQuantity(k))));
    }
    for (const KindFigure& k : kKindFigures)
        if (k.atCost)
            moves += QStringLiteral(",%1 as %2_cb")
                         .arg(kindSum(QString::fromLatin1(k.kinds), QStringLiteral("Cb*") + kindQuantity(k)),
                              QString::fromLatin1(k.name));
    moves += QStringLiteral(",sum(%1) as moved_value").arg(movedValue());
    return moves + movementsOf(filter, filter.bind(in.from), filter.bind(in.until)) + where +
           QStringLiteral(" group by P_ID");
}

// Each part's movements after the period up to today, that lead back from
// the current stock: what came in (rsl, rje) and went out (csl, cje), at cost.
QString periodLater(const PeriodFilter& filter, const Period::Range& later, const QString& where) {
    return QStringLiteral("select P_ID,%1 as rsl,%2 as rje,%3 as csl,%4 as cje")
               .arg(kindSum(inward(), QStringLiteral("abs(Sl)")),
                    kindSum(inward(), QStringLiteral("Cb*abs(Sl)")),
                    kindSum(outward(), QStringLiteral("abs(Sl)")),
                    kindSum(outward(), QStringLiteral("Cb*abs(Sl)"))) +
           movementsOf(filter, filter.bind(later.from), filter.bind(later.until)) + where +
           QStringLiteral(" group by P_ID");
}

// The decimals a stock quantity is kept at (a quantity box takes no more).
constexpr int kQuantityDecimals = 6;

// True for the period statement's quantities: the kinds' "_sl", the closing
// and opening quantities and the in and out totals.
bool isQuantityFigure(const QString& field) {
    return field.endsWith(QLatin1String("sl"));
}

// The period statement's rows; `paged`: only the rows of the parts of the
// table sqllist_page, their stock and movements read by the index of the
// part codes.
QString periodRows(const QDate& first, const QDate& last, const QDate& today, const PeriodFilter& filter,
                   bool paged) {
    const Period::Range in = Period::days(first, last);
    const Period::Range later = Period::days(last.addDays(1), today);
    const QString onPage = paged ? QStringLiteral(" and P_ID in (select P_ID from sqllist_page)") : QString();

    const QString stock = periodStock(filter, onPage);
    const QString moves = periodMoves(filter, in, onPage);
    const QString laterSql = periodLater(filter, later, onPage);

    QString inner = QStringLiteral("select pb.P_ID as p_id,pb.P_Name as p_name,pb.P_Unit as P_Unit,"
                                   "pb.P_Type as P_Type");
    for (const QString& f : movedFigures())
        inner += QStringLiteral(",coalesce(m.%1,0) as %1").arg(f);
    inner += QStringLiteral(",coalesce(m.moved_value,0) as moved_value"
                            ",s.zsl-coalesce(l.rsl,0)+coalesce(l.csl,0) as qmsl"
                            ",s.zje-coalesce(l.rje,0)+coalesce(l.cje,0) as closing_value from (") +
             stock + QStringLiteral(") s join PartBasic pb on pb.P_ID=s.P_ID and ") +
             SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" left join (") + moves +
             QStringLiteral(") m on m.P_ID=s.P_ID left join (") + laterSql +
             QStringLiteral(") l on l.P_ID=s.P_ID where 1=1") + filter.searched();
    // The figures as periodFigures() lists them: those of the movements and
    // the closing quantity as the inner select has them; the closing and the
    // opening value in whole cents, each rounded once; the derived figures.
    const auto same = [](const QString& f) { return f; };
    QHash<QString, QString> worked{
        {QStringLiteral("qmje"), MoneySql::product(QStringLiteral("closing_value"), QStringLiteral("1"))},
        {QString::fromLatin1(kOpeningQuantity.name), derived(kOpeningQuantity.terms, same)},
        {QStringLiteral("qcje"),
         MoneySql::product(QStringLiteral("closing_value-moved_value"), QStringLiteral("1"))}};
    for (const Derived& d : kInOut)
        worked.insert(QString::fromLatin1(d.name), derived(d.terms, same));
    QString sql = QStringLiteral("select p_id,p_name,P_Unit,P_Type");
    for (const QString& f : periodFigures()) {
        const auto w = worked.constFind(f);
        QString value = w == worked.constEnd() ? f : *w;
        // A quantity summed and subtracted in binary keeps residues
        // (-0.000000000000007105 for 0): it is given to the decimals a
        // quantity is kept at, 0 without a sign.
        if (isQuantityFigure(f)) value = QStringLiteral("round(%1,%2)+0").arg(value).arg(kQuantityDecimals);
        sql += QLatin1Char(',') + (value == f ? f : value + QStringLiteral(" as ") + f);
    }
    return sql + QStringLiteral(" from (") + inner + QLatin1Char(')');
}

} // namespace

Statement periodStatement(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                          const QString& search) {
    Binder bind;
    return bind.statement(periodRows(first, last, today, {bind, warehouse, search}, false));
}

Statement periodPage(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                     const QString& search, bool descending) {
    // The page's parts: the next ones by code that have stock rows (of the
    // warehouse) and match the search, read by the index of the codes; a
    // page far down the list starts where the index has counted its place.
    // Largest code first, the index is read the other way: the parts below
    // the last one read (a blob sorts after every text, so the first page
    // starts at the last code).
    Binder bind;
    const PeriodFilter filter{bind, warehouse, search};
    QString sql =
        QStringLiteral("with sqllist_page as materialized (select pb.P_ID as P_ID from PartBasic pb "
                       "where ") +
        (descending ? QStringLiteral("pb.P_ID<coalesce(:sqllist_after,x'ff') and ")
                    : QStringLiteral("pb.P_ID>=coalesce(:sqllist_after,'') and (:sqllist_after is "
                                     "null or pb.P_ID>:sqllist_after) and ")) +
        SameCode::firstPart(QStringLiteral("pb")) +
        QStringLiteral(" and exists(select 1 from Stock st where st.P_ID=pb.P_ID") +
        filter.ware(QStringLiteral("st.W_Name")) + QLatin1Char(')');
    const QString order = descending ? QStringLiteral(" desc") : QString();
    sql += filter.searched() + QStringLiteral(" order by pb.P_ID") + order +
           QStringLiteral(" limit :sqllist_limit offset :sqllist_skip) ");
    sql += periodRows(first, last, today, filter, true);
    return bind.statement(sql + QStringLiteral(" order by p_id") + order);
}

Statement periodKeys(const QString& warehouse, const QString& search) {
    // The parts of the page statement's codes: those with stock rows (of
    // the warehouse) that match the search.
    Binder bind;
    const PeriodFilter filter{bind, warehouse, search};
    const QString sql = QStringLiteral("select pb.P_ID as p_id from PartBasic pb where exists(select 1 from "
                                       "Stock st where st.P_ID=pb.P_ID") +
                        filter.ware(QStringLiteral("st.W_Name")) + QStringLiteral(") and ") +
                        SameCode::firstPart(QStringLiteral("pb")) + filter.searched();
    return bind.statement(sql);
}

namespace {

constexpr int kKinds = static_cast<int>(std::size(kKindFigures));

// What each movement kind is to the period statement: its kind figure
// (index into kKindFigures, -1 for none), and after the period whether it
// brings stock in or takes it out.
struct MoveKinds {
    static constexpr int kCount = 64;
    std::array<int, kCount> figure;
    std::array<bool, kCount> inward{}, outward{};
    MoveKinds() {
        figure.fill(-1);
        for (int i = 0; i < kKinds; ++i)
            for (const QString& kind : QString::fromLatin1(kKindFigures[i].kinds).split(QLatin1Char(',')))
                figure[static_cast<std::size_t>(kind.toInt())] = i;
        for (int k : DocumentKinds::inwardMoves())
            if (k >= 0 && k < kCount) inward[static_cast<std::size_t>(k)] = true;
        for (int k : DocumentKinds::outwardMoves())
            if (k >= 0 && k < kCount) outward[static_cast<std::size_t>(k)] = true;
    }
};

// A part's movements since the period began, summed as the period
// statement's row sums them. The parts' sums are reached in the order of the
// movements, one part after another at random: what one movement adds to
// lies together (its kind's three figures, the change of value beside the
// figures after the period).
struct PartMoves {
    double moved = 0;
    double in = 0, inCost = 0, out = 0, outCost = 0; // after the period
    struct Figures {
        double quantity = 0, amount = 0, cost = 0;
    } kind[kKinds];
};

// Sums one movement (P_ID, Zt, Sl, Dj, Cb, whether after the period; a NULL
// value read as 0, which adds nothing, as a sum of SQL leaves a NULL out)
// into its part's figures.
void addMovement(PartMoves& m, const RowReader& r, const MoveKinds& kinds) {
    const std::int64_t kind = r.integer(1);
    if (kind < 0 || kind >= MoveKinds::kCount) return;
    const auto at = static_cast<std::size_t>(kind);
    const double sl = r.real(2), dj = r.real(3), cb = r.real(4);
    if (r.integer(5) != 0) {
        if (kinds.inward[at]) {
            m.in += std::fabs(sl);
            m.inCost += cb * std::fabs(sl);
        } else if (kinds.outward[at]) {
            m.out += std::fabs(sl);
            m.outCost += cb * std::fabs(sl);
        }
        return;
    }
    const int f = kinds.figure[at];
    if (f < 0) return;
    const KindFigure& k = kKindFigures[f];
    const double q = k.size ? std::fabs(sl) : sl;
    PartMoves::Figures& sums = m.kind[f];
    sums.quantity += q;
    sums.amount += MoneySql::product(dj, q);
    if (k.atCost) sums.cost += cb * q;
    const double price = k.atCost ? cb : dj;
    m.moved += (k.sign < 0 ? -price : price) * q;
}

// The figures of the period statement's row that its footer sums
// (periodFigures()), each figure's place among them, and how the derived
// ones add up.
struct RowFigures {
    QStringList names;
    QHash<QString, int> place;
    int closingQuantity, closingValue, openingQuantity, openingValue;
    // A derived figure's terms, each a sign and a place, in the order SQL
    // adds them up.
    struct Terms {
        int place;
        std::vector<std::pair<bool, int>> terms; // minus, place
    };
    Terms opening;
    std::vector<Terms> inOut;
    // The places of each kind's quantity, amount and cost (-1: none).
    std::vector<std::array<int, 3>> kindPlaces;

    RowFigures() {
        names = periodFigures();
        for (int i = 0; i < names.size(); ++i)
            place.insert(names[i], i);
        closingQuantity = place.value(QStringLiteral("qmsl"));
        closingValue = place.value(QStringLiteral("qmje"));
        openingQuantity = place.value(QString::fromLatin1(kOpeningQuantity.name));
        openingValue = place.value(QStringLiteral("qcje"));
        opening = termsOf(kOpeningQuantity);
        for (const Derived& d : kInOut)
            inOut.push_back(termsOf(d));
        for (const KindFigure& k : kKindFigures) {
            const QString name = QString::fromLatin1(k.name);
            kindPlaces.push_back({place.value(name + QStringLiteral("_sl")),
                                  place.value(name + QStringLiteral("_je")),
                                  k.atCost ? place.value(name + QStringLiteral("_cb")) : -1});
        }
    }
    Terms termsOf(const Derived& d) const {
        Terms t{place.value(QString::fromLatin1(d.name)), {}};
        for (const QString& term : QString::fromLatin1(d.terms).split(QLatin1Char(' '))) {
            const bool minus = term.startsWith(QLatin1Char('-'));
            const bool signed_ = minus || term.startsWith(QLatin1Char('+'));
            t.terms.emplace_back(minus, place.value(signed_ ? term.mid(1) : term));
        }
        return t;
    }
    // The derived figure from the row's values, as SQL adds it up.
    static double value(const Terms& t, const std::vector<double>& row) {
        double sum = 0;
        bool first = true;
        for (const auto& [minus, at] : t.terms) {
            const double v = row[static_cast<std::size_t>(at)];
            sum = first ? (minus ? -v : v) : (minus ? sum - v : sum + v);
            first = false;
        }
        return sum;
    }
};

const RowFigures& rowFigures() {
    static const RowFigures figures;
    return figures;
}

} // namespace

namespace {

// The codes of the period statement's parts in their order, as its totals
// listed them (ListedKeys): one after another, each found by halving.
class ListedCodes final : public ListedKeys {
public:
    void clear() {
        codes_.clear();
        ends_.clear();
        known_ = false;
    }
    void add(QByteArrayView code) {
        codes_.append(code);
        ends_.push_back(codes_.size());
    }
    void finish() { known_ = true; }

    bool known() const override { return known_; }
    std::pair<int, bool> place(const QVariant& key) const override {
        const QByteArray k = key.toString().toUtf8();
        std::size_t low = 0, high = ends_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (compareCodes(code(mid), k) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return {static_cast<int>(low), low < ends_.size() && compareCodes(code(low), k) == 0};
    }
    QVariant at(int index) const override {
        return QString::fromUtf8(code(static_cast<std::size_t>(index)).toByteArray());
    }

private:
    QByteArrayView code(std::size_t i) const {
        const qsizetype from = i == 0 ? 0 : ends_[i - 1];
        return QByteArrayView(codes_).sliced(from, ends_[i] - from);
    }
    QByteArray codes_;
    std::vector<qsizetype> ends_;
    bool known_ = false;
};

// periodTotals(), `listed` (when given) taking the codes of the parts it
// lists.
Statement periodTotalsListing(const QSqlDatabase& db, const QDate& first, const QDate& last,
                              const QDate& today, const QString& warehouse, const QString& search,
                              ListedCodes* listed) {
    if (listed) listed->clear();
    // The count and the sums without computing every part's row in SQL: the
    // parts on file (that match the search), every part's stock rows and the
    // movements since the period began are read once each, the first two in
    // the order of the codes, and merged here as the period statement joins
    // them; each listed part's figures are worked out as its row works them
    // out, and each is summed exactly, in units of its fourth decimal as a
    // list sums its rows.
    const Period::Range in = Period::days(first, last);
    const Period::Range later = Period::days(last.addDays(1), today);

    // The parts in the order of their codes, those of one code by rowid, so
    // that the first of a code is its first record (SameCode), read from
    // the index of the codes without looking each code up again; whether
    // it matches the search, which the first record of its code decides.
    Binder partBind;
    const QString matching = PeriodFilter{partBind, warehouse, search}.matching();
    RowReader parts(db, partBind.statement(QStringLiteral("select pb.P_ID,") +
                                           (matching.isEmpty() ? QStringLiteral("1") : matching) +
                                           QStringLiteral(" from PartBasic pb where pb.P_ID is not null "
                                                          "order by pb.P_ID,pb.rowid")));
    Binder stockBind;
    RowReader stock(
        db, stockBind.statement(QStringLiteral("select st.P_ID,st.Part_SL,st.Part_SL*st.Part_CB "
                                               "from Stock st where st.P_ID is not null and ") +
                                SameCode::firstStock(QStringLiteral("st")) +
                                PeriodFilter{stockBind, warehouse, search}.ware(QStringLiteral("st.W_Name")) +
                                QStringLiteral(" order by st.P_ID")));

    // The first part read before the movements: while it is being read the
    // three readings see one state of the set, whatever another counter
    // posts meanwhile.
    bool morePart = parts.next();
    QByteArrayView part = morePart ? parts.text(0) : QByteArrayView();

    // Each part's movements, by the number of its code.
    std::deque<PartMoves> moves;
    CodeIndex movesOf;
    {
        Binder bind;
        const PeriodFilter filter{bind, warehouse, search};
        const QString end = bind(in.until);
        const QString until = later.until > in.until ? bind(later.until) : end;
        static const MoveKinds kinds;
        const QString from = bind(in.from);
        RowReader r(
            db, bind.statement(QStringLiteral("select P_ID,Zt,coalesce(Sl,0),coalesce(Dj,0),coalesce(Cb,0),"
                                              "Date_Time>=") +
                               end + movementsOf(filter, from, until)));
        while (r.next()) {
            if (r.isNull(0)) continue;
            const std::size_t at = movesOf.add(r.text(0));
            if (at == moves.size()) moves.emplace_back();
            addMovement(moves[at], r, kinds);
        }
    }

    // The sums, by figure, in ten-thousandths.
    const RowFigures& figures = rowFigures();
    std::vector<std::int64_t> sums(static_cast<std::size_t>(figures.names.size()), 0);
    std::int64_t count = 0;
    // A money figure (a name ending in "je") is shown to the cent: each
    // row adds its cents, half away from zero, as the list sums its rows.
    std::vector<bool> cents(sums.size(), false);
    for (int i = 0; i < figures.names.size(); ++i)
        cents[static_cast<std::size_t>(i)] = figures.names[i].endsWith(QLatin1String("je"));
    const auto add = [&](int at, double value) {
        auto t = static_cast<std::int64_t>(sqlRound(value * 10000));
        if (cents[static_cast<std::size_t>(at)]) t = (t + (t < 0 ? -50 : 50)) / 100 * 100;
        sums[static_cast<std::size_t>(at)] += t;
    };
    std::vector<double> row(static_cast<std::size_t>(figures.names.size()), 0);
    const auto addPart = [&](QByteArrayView code, std::optional<double> zsl, std::optional<double> zje) {
        ++count;
        const std::ptrdiff_t moved = movesOf.find(code);
        if (moved < 0) {
            // Nothing moved: every figure of the movements is 0, the opening
            // is the closing.
            if (zsl) {
                add(figures.closingQuantity, *zsl);
                add(figures.openingQuantity, *zsl);
            }
            if (zje) {
                const double value = MoneySql::product(*zje, 1);
                add(figures.closingValue, value);
                add(figures.openingValue, value);
            }
            return;
        }
        const PartMoves& m = moves[static_cast<std::size_t>(moved)];
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; i < kKinds; ++i) {
            const auto& [quantity, amount, cost] = figures.kindPlaces[static_cast<std::size_t>(i)];
            row[static_cast<std::size_t>(quantity)] = m.kind[i].quantity;
            row[static_cast<std::size_t>(amount)] = m.kind[i].amount;
            if (cost >= 0) row[static_cast<std::size_t>(cost)] = m.kind[i].cost;
        }
        for (const auto& places : figures.kindPlaces)
            for (int at : places)
                if (at >= 0) add(at, row[static_cast<std::size_t>(at)]);
        if (zsl) {
            const double qmsl = *zsl - m.in + m.out;
            row[static_cast<std::size_t>(figures.closingQuantity)] = qmsl;
            add(figures.closingQuantity, qmsl);
            add(figures.openingQuantity, RowFigures::value(figures.opening, row));
        }
        if (zje) {
            const double closing = *zje - m.inCost + m.outCost;
            add(figures.closingValue, MoneySql::product(closing, 1));
            add(figures.openingValue, MoneySql::product(closing - m.moved, 1));
        }
        for (const RowFigures::Terms& t : figures.inOut)
            add(t.place, RowFigures::value(t, row));
    };

    // The stock rows of each code, merged with the parts on file; each code
    // copied into the same buffer.
    QByteArray code;
    bool moreStock = stock.next();
    while (moreStock) {
        const QByteArrayView read = stock.text(0);
        code.resize(read.size());
        std::copy(read.begin(), read.end(), code.begin());
        std::optional<double> zsl, zje;
        do {
            if (!stock.isNull(1)) zsl = zsl.value_or(0) + stock.real(1);
            if (!stock.isNull(2)) zje = zje.value_or(0) + stock.real(2);
            moreStock = stock.next();
        } while (moreStock && compareCodes(stock.text(0), code) == 0);
        // The first part of the code, if it has one.
        while (morePart && compareCodes(part, code) < 0) {
            morePart = parts.next();
            if (morePart) part = parts.text(0);
        }
        if (morePart && compareCodes(part, code) == 0 && parts.integer(1) != 0) {
            addPart(code, zsl, zje);
            if (listed) listed->add(part);
        }
    }
    if (listed) listed->finish();

    Binder bind;
    QString sql = QStringLiteral("select ") + bind(QVariant(static_cast<qlonglong>(count))) +
                  QLatin1Char(' ') + QLatin1String(SqlPager::kRowsField);
    for (int i = 0; i < figures.names.size(); ++i)
        sql += QLatin1Char(',') + bind(static_cast<double>(sums[static_cast<std::size_t>(i)]) / 10000) +
               QLatin1Char(' ') + figures.names[i];
    return bind.statement(sql);
}

} // namespace

Statement periodTotals(const QSqlDatabase& db, const QDate& first, const QDate& last, const QDate& today,
                       const QString& warehouse, const QString& search) {
    return periodTotalsListing(db, first, last, today, warehouse, search, nullptr);
}

PeriodList periodList(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                      const QString& search) {
    // The codes the totals list place a part in the list without counting.
    auto listed = std::make_shared<ListedCodes>();
    return {periodStatement(first, last, today, warehouse, search),
            [=](const QSqlDatabase& db) {
                return periodTotalsListing(db, first, last, today, warehouse, search, listed.get());
            },
            [&] {
                ListPages pages{periodPage(first, last, today, warehouse, search),
                                periodKeys(warehouse, search), listed};
                pages.pageDescending = periodPage(first, last, today, warehouse, search, true);
                return pages;
            }()};
}

QString distributionTableName(const QString& operatorCode) {
    return QStringLiteral("T_") + operatorCode + QStringLiteral("KC");
}

Distribution buildDistribution(const QSqlDatabase& db, const QString& operatorCode,
                               const QList<Warehouse>& chosen, bool allWarehouses, const QString& search) {
    Distribution d;
    d.table = QStringLiteral("temp.") + Sql::quotedIdentifier(distributionTableName(operatorCode));
    QSet<QString> used;
    for (int i = 0; i < chosen.size(); ++i) {
        const QString id = chosen[i].id;
        QString prefix = QStringLiteral("F_") + id;
        if (id.isEmpty() || !Sql::isSafeIdentifier(prefix) || used.contains(prefix.toLower()))
            prefix = QStringLiteral("F_w%1").arg(i + 1);
        used.insert(prefix.toLower());
        d.groups.append({chosen[i].name, prefix});
    }
    static const QStringList suffixes{"_sl", "_cb", "_cbzj", "_xsj", "_xszj"};
    QStringList columns{"P_ID varchar(50)",   "P_Name varchar(250)",  "P_Unit varchar(50)",
                        "P_Type varchar(50)", "NoteName varchar(50)", "P_NameShort varchar(100)"};
    for (const DistributionGroup& g : d.groups)
        for (const QString& s : suffixes)
            columns << Sql::quotedIdentifier(g.prefix + s) + QStringLiteral(" money");
    columns << "sl money"
            << "cbzj money"
            << "xszj money"
            << "P_RetailPrice money";

    // The table is the connection's own: building it writes nothing to the
    // set, so it takes no write lock and never waits for (or fails on)
    // another program saving meanwhile. Each statement stands alone; a build
    // cut short leaves a table the next build drops.
    Sql::exec(db, QStringLiteral("drop table if exists ") + d.table);
    Sql::exec(db, QStringLiteral("create temp table ") +
                      Sql::quotedIdentifier(distributionTableName(operatorCode)) + QLatin1Char('(') +
                      columns.join(QLatin1Char(',')) + QLatin1Char(')'));
    // One pass over the stock rows of the chosen warehouses, summed per part
    // and per warehouse, joined to every part: a warehouse without a row of
    // the part leaves its columns empty; the totals add what there is.
    QVariantList params;
    QString perPart = QStringLiteral("select P_ID");
    QStringList marks;
    for (int i = 0; i < d.groups.size(); ++i) {
        const QString w = d.groups[i].warehouse;
        perPart +=
            QStringLiteral(",sum(iif(W_Name=?,Part_SL,null)) as g%1_sl,max(iif(W_Name=?,Part_CB,null)) as "
                           "g%1_cb,sum(iif(W_Name=?,Part_SL*Part_CB,null)) as g%1_cbzj,"
                           "count(iif(W_Name=?,1,null)) as g%1_n")
                .arg(i);
        params << w << w << w << w;
        marks << QStringLiteral("?");
    }
    // A code's first row in each warehouse, the row the ledger books.
    perPart += QStringLiteral(" from Stock where ") + SameCode::firstStock(QStringLiteral("Stock"));
    if (!marks.isEmpty()) {
        perPart += QStringLiteral(" and W_Name in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        for (const DistributionGroup& g : d.groups)
            params << g.warehouse;
    }
    perPart += QStringLiteral(" group by P_ID");
    QStringList targets{"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "P_RetailPrice", "P_NameShort"};
    QStringList values{"pb.P_ID",     "pb.P_Name",        "pb.P_Unit",     "pb.P_Type",
                       "pc.NoteName", "pb.P_RetailPrice", "pb.P_NameShort"};
    QStringList sl, cbzj, xszj;
    for (int i = 0; i < d.groups.size(); ++i) {
        const QString g = QStringLiteral("s.g%1").arg(i);
        const QString sold = QStringLiteral("iif(%1_n>0,%1_sl*pb.P_RetailPrice,null)").arg(g);
        for (const QString& suffix : suffixes)
            targets << Sql::quotedIdentifier(d.groups[i].prefix + suffix);
        values << g + QStringLiteral("_sl") << g + QStringLiteral("_cb") << g + QStringLiteral("_cbzj")
               << QStringLiteral("iif(%1_n>0,pb.P_RetailPrice,null)").arg(g) << sold;
        if (allWarehouses) {
            sl << QStringLiteral("coalesce(%1_sl,0)").arg(g);
            cbzj << QStringLiteral("coalesce(%1_cbzj,0)").arg(g);
            xszj << QStringLiteral("coalesce(%1,0)").arg(sold);
        } else {
            sl = {g + QStringLiteral("_sl")};
            cbzj = {g + QStringLiteral("_cbzj")};
            xszj = {sold};
        }
    }
    if (!d.groups.isEmpty()) {
        targets << "sl"
                << "cbzj"
                << "xszj";
        values << sl.join(QLatin1Char('+')) << cbzj.join(QLatin1Char('+')) << xszj.join(QLatin1Char('+'));
    }
    Sql::exec(
        db,
        QStringLiteral("insert into ") + d.table + QLatin1Char('(') + targets.join(QLatin1Char(',')) +
            QStringLiteral(") select ") + values.join(QLatin1Char(',')) +
            QStringLiteral(" from PartBasic pb left join Part_Class pc on pc.Child_Num=pb.P_Specifications "
                           "left join (") +
            perPart + QStringLiteral(") s on s.P_ID=pb.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")),
        params);
    d.rows.sql = QStringLiteral("select * from ") + d.table;
    if (!search.trimmed().isEmpty()) {
        d.rows.sql += QStringLiteral(" where P_ID like ? or P_Name like ? or P_NameShort like ?");
        d.rows.params = {like(search), like(search), like(search)};
    }
    return d;
}

Statement warehouseTotals(const QString& warehouse, const QStringList& userWarehouses) {
    QString sql = QStringLiteral("select st.W_Name as w_name,sum(st.Part_SL) as zsl,"
                                 "sum(st.Part_SL*st.Part_CB) as zcb,sum(st.Part_SL*pb.P_RetailPrice) as zje "
                                 "from Stock st join PartBasic pb on pb.P_ID=st.P_ID and ") +
                  SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" where ") +
                  SameCode::firstStock(QStringLiteral("st")) + QStringLiteral(" and ");
    QVariantList params;
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral("st.W_Name=?");
        params << warehouse;
    } else if (userWarehouses.isEmpty()) {
        sql += QStringLiteral("0");
    } else {
        QStringList marks;
        for (const QString& w : userWarehouses) {
            marks << QStringLiteral("?");
            params << w;
        }
        sql += QStringLiteral("st.W_Name in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    sql += QStringLiteral(" group by st.W_Name");
    return {sql, params};
}

QString costText(Currency cost) {
    return cost.toText() + QStringLiteral("元");
}

Currency costToAdjust(const QSqlDatabase& db, const QString& part, const QString& warehouse, double listedQty,
                      Currency listedCost) {
    if (!Quantity::sumIsZero(listedQty, 0)) return listedCost;
    return readStockRow(db, part, warehouse).cost;
}

StockLedger::CostChangeResult::Outcome adjustCost(TDM& dm, const CostAdjustment& a) {
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    dm.followOperatorRename();
    const StockLedger::CostChangeResult r = StockLedger::adjustCost(
        db, {a.part, a.warehouse, a.oldCost, a.newCost, TDM::nowText(), dm.context().OperatorName});
    if (r.outcome != StockLedger::CostChangeResult::Adjusted) return r.outcome;
    dm.WriteLog(QStringLiteral("[调整均价]配件编码：") + a.part + QStringLiteral(" 由") +
                costText(r.oldCost) + QStringLiteral("调整至") + a.newCost.priceText() +
                QStringLiteral("元"));
    t.commit();
    return r.outcome;
}

QString costMovedText() {
    return QStringLiteral("成本均价已被其他操作改变，请重新查询！");
}

namespace {
// The kinds of "单据类型" of the movement detail: those with movements the
// lists offer.
std::vector<const DocumentKind*> detailKindRows() {
    std::vector<const DocumentKind*> kinds;
    for (const DocumentKind& k : DocumentKinds::all())
        if (!k.choice.isEmpty() && k.move != 0) kinds.push_back(&k);
    return kinds;
}
} // namespace

const QStringList& detailKinds() {
    static const QStringList kinds = [] {
        QStringList items{QStringLiteral("所有单据")};
        for (const DocumentKind* k : detailKindRows())
            items << k->choice;
        return items;
    }();
    return kinds;
}

Statement movementDetail(const QString& part, const QDate& first, const QDate& last, const QString& warehouse,
                         int kindPosition, bool costs) {
    const Period::Range r = Period::days(first, last);
    // A cost shown with the cost right only; a selling price always.
    static const QString sold =
        DocumentKinds::literals(PartnerLedger::tables(PartnerLedger::Side::Customer).moveKinds);
    const auto cost = [&](const QString& value) {
        return costs ? value : QStringLiteral("iif(sc.Zt in (%1),%2,null)").arg(sold, value);
    };
    QString sql =
        QStringLiteral(
            "select sc.id as id,sc.Zt as zt,sc.Ztsm as ztsm,sc.P_ID as P_ID,pb.P_Name as p_name,") +
        cost(QStringLiteral("sc.Dj")) + QStringLiteral(" as Dj,sc.KC_sl as KC_sl,") +
        (costs ? QStringLiteral("sc.Cb") : QStringLiteral("null")) +
        QStringLiteral(
            " as Cb,sc.Date_Time as Date_Time,sc.U_Name as U_Name,sc.W_Name as W_Name,"
            "sc.DW_Name as DW_Name,sc.Personnel_Name as Personnel_Name,sc.Settlement as Settlement,"
            "sc.bz as bz,sc.rowid as RowKey,") +
        cost(MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)"))) +
        QStringLiteral(" as zje,iif(sc.Zt in (%1),abs(sc.Sl),0) as rsl,"
                       "iif(sc.Zt in (%2),abs(sc.Sl),0) as csl "
                       "from StockChange sc join PartBasic pb on pb.P_ID=sc.P_ID and %3 "
                       "where sc.P_ID=? and coalesce(sc.wx_zt,0)<>1 and sc.Date_Time>=? and sc.Date_Time<?")
            .arg(inward(), outward(), SameCode::firstPart(QStringLiteral("pb")));
    QVariantList params{part, r.from, r.until};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and sc.W_Name=?");
        params << warehouse;
    }
    const std::vector<const DocumentKind*> kinds = detailKindRows();
    if (kindPosition > 0 && kindPosition <= int(kinds.size())) {
        const std::vector<int> moves = kinds[std::size_t(kindPosition - 1)]->moves();
        if (moves.size() == 1) {
            sql += QStringLiteral(" and sc.Zt=?");
        } else {
            QStringList marks;
            for (std::size_t i = 0; i < moves.size(); ++i)
                marks << QStringLiteral("?");
            sql += QStringLiteral(" and sc.Zt in (%1)").arg(marks.join(QLatin1Char(',')));
        }
        for (int m : moves)
            params << m;
    }
    // The lines of one moment in the order they were written, the same on
    // every run.
    sql += QStringLiteral(" order by sc.Date_Time,sc.rowid");
    return {sql, params};
}

QString stockQuantityText(const QSqlDatabase& db, const QString& part, const QString& warehouse) {
    QString sql = QStringLiteral("select sum(Part_SL) from Stock where ") +
                  SameCode::firstStock(QStringLiteral("Stock")) + QStringLiteral(" and P_ID=?");
    QVariantList params{part};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and W_Name=?");
        params << warehouse;
    }
    const QVariant v = Sql::scalar(db, sql, params);
    return v.isNull() ? QString() : Quantity::toText(v.toDouble());
}

Statement partDistribution(const QString& part) {
    // The value is a cost (four decimals), not the product's binary noise.
    return {QStringLiteral("select W_Name as w_name,Part_SL,Part_CB,") +
                MoneySql::costProduct(QStringLiteral("Part_CB"), QStringLiteral("Part_SL")) +
                QStringLiteral(" as zje from Stock where P_ID=? and ") +
                SameCode::firstStock(QStringLiteral("Stock")),
            {part}};
}

SalesFigures salesFigures(const QSqlDatabase& db, const QString& part, const Period::Range& range) {
    SalesFigures f;
    static const QString sales =
        DocumentKinds::literals(PartnerLedger::tables(PartnerLedger::Side::Customer).moveKinds);
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select Dj,Cb,Sl from StockChange where P_ID=? and Zt in (%1) "
                                           "and coalesce(wx_zt,0)<>1 and Date_Time>=? and Date_Time<?")
                                .arg(sales),
                            {part, range.from, range.until});
    while (Sql::next(q)) {
        const Currency dj = Currency::fromVariant(q.value(0));
        const Currency cb = Currency::fromVariant(q.value(1));
        const double sl = q.value(2).toDouble();
        f.quantity = Quantity::add(f.quantity, sl);
        const Currency amount = Currency::lineAmount(dj, sl); // as its document has it
        f.amount += amount;
        f.profit += amount - cb * sl;
    }
    return f;
}

ListShape periodShape() {
    // Computed whole for another order or a filter; in the order of the
    // codes a page at a time (periodPage).
    ListShape s = ListShape::keyed(QStringLiteral("p_id"));
    s.summary = true;
    return s;
}

} // namespace StockQuery
