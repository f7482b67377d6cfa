/*
 * Builds the profit statement: a fixed tree of lines, each line's amount for an optional period,
 * the lines' text and export form, and the SQL that lists the rows behind a line. amounts runs
 * four aggregate queries over sales headers, stock movements, cost changes and money records,
 * fills the leaf lines, then derives the parent lines from those leaves. detailStatement maps a
 * line to the kinds of records behind it and joins their row queries with union all, each query
 * with its own parameter prefix so that their period bounds do not collide.
 */
#include "profitstatement.h"

#include "documentkinds.h"
#include "moneysql.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ProfitStatement {

namespace {

// parent is the index of the enclosing line, or -1 for a top line; kLines is indexed by the line
// constants, so its rows must follow their order.
struct LineInfo {
    const char* name;
    int parent;
};

const LineInfo kLines[LineCount] = {
    {"收入类", -1},
    {"销售收入", Income},
    {"商品类收入", Income},
    {"报溢收入", GoodsIncome},
    {"成本调价收入", GoodsIncome},
    {"进货退货差价", GoodsIncome},
    {"其它收入", Income},
    {"支出类", -1},
    {"销售成本", Expenditure},
    {"商品类支出", Expenditure},
    {"商品报损支出", GoodsExpenditure},
    {"成本调价支出", GoodsExpenditure},
    {"销售退货差价", GoodsExpenditure},
    {"费用支出", Expenditure},
    {"利润", -1},
};

// Document headers that count as business: sales, sales returns and repair
// orders; customer receipts move no goods.
const QString kBusinessHeaders = QStringLiteral("(dj_zt is null or dj_zt<>%1) and ").arg(sdkReceipt) +
                                 SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK"));

// A purchase return line's margin: the money refunded for it (whole cents, as
// its document has it) less the cost it left the stock at (four decimals).
QString returnMargin() {
    // For example, 3 returned at 10.00 with a cost of 8.1234 each gives 30.00 refunded less
    // 24.3702 of cost, a margin of 5.6298.
    return QStringLiteral("(%1-%2)").arg(
        MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)")),
        MoneySql::costProduct(QStringLiteral("coalesce(Cb,0)"), QStringLiteral("abs(Sl)")));
}

// Runs "select <sums> from <table> where <condition>" limited to the period on
// `dateColumn` and reads each sum as money (a sum over no rows is 0).
QList<Currency> sums(const QSqlDatabase& db, const QString& select, const QString& condition,
                     const QString& dateColumn, const std::optional<Period::Range>& period) {
    // `condition` must not be empty, because the period is appended after it with "and".
    QString sql = select + QStringLiteral(" where ") + condition;
    QVariantList params;
    // Without a period, the sums cover every row.
    if (period) {
        const Statement p = Period::condition(dateColumn, *period);
        sql += QStringLiteral(" and ") + p.sql;
        params = p.params;
    }
    QSqlQuery q = Sql::exec(db, sql, params);
    QList<Currency> out;
    // An aggregate select without grouping returns one row; a sum over no rows is null and becomes
    // a zero Currency, and a missing value read later through value(i) also gives a default
    // Currency.
    if (Sql::next(q)) {
        for (int i = 0; i < q.record().count(); ++i)
            out << (q.value(i).isNull() ? Currency() : Currency::fromVariant(q.value(i)));
    }
    return out;
}

} // namespace

QString lineName(int line) {
    return line >= 0 && line < LineCount ? QString::fromUtf8(kLines[line].name) : QString();
}

int parentLine(int line) {
    return line >= 0 && line < LineCount ? kLines[line].parent : -1;
}

int level(int line) {
    int n = 0;
    // Counts the parents up to a top line: 报溢收入, then 商品类收入, then 收入类 gives 2.
    for (int p = parentLine(line); p >= 0; p = parentLine(p))
        ++n;
    return n;
}

Amounts amounts(const QSqlDatabase& db, const std::optional<Period::Range>& period) {
    Amounts a{};
    const QList<Currency> sales =
        sums(db, QStringLiteral("select sum(coalesce(YS_je,0)-coalesce(YH_je,0)), sum(XS_CB) from PJ_CK"),
             kBusinessHeaders, QStringLiteral("Date_Time"), period);
    // Sales income is each header's receivable less its discount; the cost is the header's XS_CB.
    a[SalesIncome] = sales.value(0);
    a[SalesCost] = sales.value(1);

    // Each line's amount is rounded as its document rounds it, so that the
    // statement of a year is the sum of its months.
    const QList<Currency> moves = sums(
        db,
        QStringLiteral("select sum(case when Zt=%4 then %1 end), sum(case when Zt=%5 then %2 end), "
                       "sum(case when Zt=%6 then %3 end) from StockChange")
            .arg(MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")), returnMargin(),
                 MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)")),
                 QString::number(smkOverflow), QString::number(smkPurchaseReturn), QString::number(smkLoss)),
        QStringLiteral("Zt in (%1)").arg(DocumentKinds::literals({smkPurchaseReturn, smkLoss, smkOverflow})),
        QStringLiteral("Date_Time"), period);
    // Each case sums only its own kind, so one scan of StockChange yields all three amounts; the
    // Zt filter keeps the other movements out.
    a[GainIncome] = moves.value(0);
    a[PurchaseReturnMargin] = moves.value(1);
    a[LossExpenditure] = moves.value(2);

    const QList<Currency> costs =
        sums(db,
             QStringLiteral("select sum(case when Y_CB>H_CB then %1 end), "
                            "sum(case when Y_CB<H_CB then %2 end) from CB_Change")
                 .arg(MoneySql::costProduct(QStringLiteral("Y_CB-H_CB"), QStringLiteral("SL")),
                      MoneySql::costProduct(QStringLiteral("H_CB-Y_CB"), QStringLiteral("SL"))),
             QStringLiteral("Y_CB<>H_CB"), QStringLiteral("Date_Time"), period);
    // A cost cut (old cost above new) counts as income and a rise counts as expenditure, each
    // multiplied by the quantity; rows whose cost did not change are filtered out.
    a[CostDownIncome] = costs.value(0);
    a[CostUpExpenditure] = costs.value(1);

    const QList<Currency> records =
        sums(db,
             QStringLiteral("select sum(case when zt=1 then je end), sum(case when zt=0 then je end) "
                            "from Fy_Sr_jl"),
             QStringLiteral("zt in (0,1)"), QStringLiteral("rq"), period);
    // In Fy_Sr_jl, zt 1 is other income and zt 0 is expense.
    a[OtherIncome] = records.value(0);
    a[Expenses] = records.value(1);

    // The sales return margin has no source and is always zero; its line still shows, and its
    // detail is empty.
    a[SalesReturnMargin] = Currency();
    // The parents are computed after all the leaves, from the bottom up, so Income and Expenditure
    // see finished subtotals.
    a[GoodsIncome] = a[GainIncome] + a[CostDownIncome] + a[PurchaseReturnMargin];
    a[Income] = a[SalesIncome] + a[GoodsIncome] + a[OtherIncome];
    a[GoodsExpenditure] = a[LossExpenditure] + a[CostUpExpenditure] + a[SalesReturnMargin];
    a[Expenditure] = a[SalesCost] + a[GoodsExpenditure] + a[Expenses];
    // For example, an income of 1000.00 and an expenditure of 1200.00 give a profit of -200.00.
    a[Profit] = a[Income] - a[Expenditure];
    return a;
}

QString lineText(int line, Currency all, Currency month) {
    return lineName(line) + QStringLiteral(";￥") + all.format(2) + QStringLiteral(";￥") + month.format(2);
}

QString nameOfText(const QString& text) {
    // Reverses lineText: the text before the first ';' is the line's name.
    return text.section(QLatin1Char(';'), 0, 0);
}

QByteArray exportText(const QStringList& lineTexts) {
    // Starts with the UTF-8 byte order mark; each text is indented by one tab per level of its
    // line and ends in CRLF. A text's index is taken as its line, so lineTexts must be in line
    // order.
    QByteArray out("\xEF\xBB\xBF");
    for (int i = 0; i < lineTexts.size(); ++i) {
        out += QByteArray(level(i), '\t');
        out += lineTexts.at(i).toUtf8();
        out += "\r\n";
    }
    return out;
}

namespace {

enum Member { A, B, C, D, E, F, G, H, I };

// One member of a line's detail: the rows of one kind of record in the period.
Statement member(Member m, const Period::Range& period) {
    // The tag prefixes the caption's and the period's placeholders, so members joined by union all
    // bind distinct names, such as :m3_sm for D.
    const QString tag = QStringLiteral("m%1_").arg(int(m));
    QString select;
    QString table;
    QString condition;
    QString dateColumn = QStringLiteral("Date_Time");
    QString groupBy;
    QString caption;
    switch (m) {
    case A:
    case F:
        select = m == A ? QStringLiteral("coalesce(YS_je,0)-coalesce(YH_je,0)") : QStringLiteral("XS_CB");
        // Every member selects the same six columns (id, Date_Time, Sm, Personnel_Name, je, bz) so
        // that the union lines up; the caption is bound as Sm.
        select = QStringLiteral("id, Date_Time, :%1sm as Sm, Personnel_Name, %2 as je, bz").arg(tag, select);
        table = QStringLiteral("PJ_CK");
        condition = kBusinessHeaders;
        caption = m == A ? QStringLiteral("销售收入") : QStringLiteral("销售成本");
        break;
    case B:
    case D:
    case G: {
        const QString amount = m == B   ? MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"))
                               : m == D ? returnMargin()
                                        : MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"));
        select = QStringLiteral("id, Date_Time, :%1sm as Sm, Personnel_Name, sum(%2) as je, '' as bz")
                     .arg(tag, amount);
        table = QStringLiteral("StockChange");
        condition = QStringLiteral("Zt=%1").arg(m == B ? smkOverflow : m == D ? smkPurchaseReturn : smkLoss);
        // A stock document's lines are summed into one row per document.
        groupBy = QStringLiteral(" group by id, Date_Time, Personnel_Name");
        caption = m == B   ? QStringLiteral("报溢收入")
                  : m == D ? QStringLiteral("进货退货差价")
                           : QStringLiteral("报损支出");
        break;
    }
    case C:
    case H:
        // Cost changes have no document or handler, so id and Personnel_Name are empty.
        select =
            QStringLiteral("'' as id, Date_Time, :%1sm as Sm, '' as Personnel_Name, %2 as je, '' as bz")
                .arg(tag, m == C ? MoneySql::costProduct(QStringLiteral("Y_CB-H_CB"), QStringLiteral("SL"))
                                 : MoneySql::costProduct(QStringLiteral("H_CB-Y_CB"), QStringLiteral("SL")));
        table = QStringLiteral("CB_Change");
        condition = m == C ? QStringLiteral("Y_CB>H_CB") : QStringLiteral("Y_CB<H_CB");
        caption = m == C ? QStringLiteral("成本调价收入") : QStringLiteral("成本调价支出");
        break;
    case E:
    case I:
        select = QStringLiteral("'' as id, rq as Date_Time, :%1sm as Sm, Personnel_Name, je, bz").arg(tag);
        table = QStringLiteral("Fy_Sr_jl");
        condition = m == E ? QStringLiteral("zt=1") : QStringLiteral("zt=0");
        // Money records are dated by rq, which is returned as Date_Time.
        dateColumn = QStringLiteral("rq");
        caption = m == E ? QStringLiteral("其它收入") : QStringLiteral("费用支出");
        break;
    }
    const Statement p = Period::condition(dateColumn, period, tag);
    Statement s;
    s.sql = QStringLiteral("select ") + select + QStringLiteral(" from ") + table +
            QStringLiteral(" where ") + condition + QStringLiteral(" and ") + p.sql + groupBy;
    s.params << caption << p.params;
    return s;
}

} // namespace

std::optional<Statement> detailStatement(int line, const Period::Range& period) {
    QList<Member> members;
    switch (line) {
    case Income:
        members = {A, B, C, D, E};
        break;
    case SalesIncome:
        members = {A};
        break;
    case GoodsIncome:
        members = {B, C, D};
        break;
    case GainIncome:
        members = {B};
        break;
    case CostDownIncome:
        members = {C};
        break;
    case PurchaseReturnMargin:
        members = {D};
        break;
    case OtherIncome:
        members = {E};
        break;
    case Expenditure:
        members = {F, G, H, I};
        break;
    case SalesCost:
        members = {F};
        break;
    case GoodsExpenditure:
        members = {G, H};
        break;
    case LossExpenditure:
        members = {G};
        break;
    case CostUpExpenditure:
        members = {H};
        break;
    case SalesReturnMargin:
        break;
    case Expenses:
        members = {I};
        break;
    default:
        return std::nullopt;
    }
    // A line with no members (the sales return margin) still gets a statement with the same
    // columns, which returns no rows.
    if (members.isEmpty())
        return Statement{QStringLiteral("select '' as id, '' as Date_Time, '' as Sm, '' as Personnel_Name, "
                                        "0 as je, '' as bz where 0")};
    Statement s;
    for (Member m : members) {
        const Statement one = member(m, period);
        // Each member's parameters are appended in the same order as its SQL.
        if (!s.sql.isEmpty()) s.sql += QStringLiteral(" union all ");
        s.sql += one.sql;
        s.params << one.params;
    }
    return s;
}

std::optional<StoredDocument> reprintKind(const QString& number) {
    // The statement's documents are those that move goods.
    const DocumentKind* kind = DocumentKinds::ofNumber(number);
    // A number that maps to no known kind gives nullopt, so that document cannot be reprinted.
    return kind ? kind->printed : std::nullopt;
}

} // namespace ProfitStatement
