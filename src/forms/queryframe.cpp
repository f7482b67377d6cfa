/*
 * Builds the filter SQL and small query helpers for the query screens. Date presets become day
 * ranges. A Conditions value gathers "and"-joined parts, each with named marks (":q" and a running
 * number) whose values go into params_ in the same order, and rejects unsafe column names by
 * throwing DbError. statement() and statementAfterWhere() then join the parts to a statement. The
 * free functions use it for stock movement lines, class totals, chart points and customer search,
 * and map a document kind and id to a DocumentRef.
 */
#include "queryframe.h"

#include "documentkinds.h"
#include "moneysql.h"
#include "period.h"
#include "samecode.h"
#include "sql.h"

namespace QueryFrame {

const std::vector<PresetItem>& standardPresets() {
    // Built once on first call; the presets are offered in this order.
    static const std::vector<PresetItem> items{
        {DatePreset::Today, QStringLiteral("今天")},    {DatePreset::Yesterday, QStringLiteral("昨天")},
        {DatePreset::ThisWeek, QStringLiteral("本周")}, {DatePreset::ThisMonth, QStringLiteral("本月")},
        {DatePreset::ThisYear, QStringLiteral("本年")}, {DatePreset::All, QStringLiteral("所有")},
    };
    return items;
}

// The result holds both end days, inclusive. ThisWeek starts on Monday: on a Wednesday dayOfWeek()
// is 3, so addDays(1 - 3) goes back two days.
Days presetDays(DatePreset preset, const QDate& today) {
    switch (preset) {
    case DatePreset::Today:
        return {today, today};
    case DatePreset::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case DatePreset::ThisWeek:
        return {today.addDays(1 - today.dayOfWeek()), today};
    case DatePreset::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case DatePreset::ThisYear:
        return {QDate(today.year(), 1, 1), today};
    case DatePreset::All:
        // "All" runs from the first day of 2000, so movements dated earlier fall outside it.
        return {QDate(2000, 1, 1), today};
    }
    // Reached only by a value outside the enum; it falls back to today alone.
    return {today, today};
}

QString Conditions::mark() {
    // Each call gives a new name, so names are unique within one Conditions. A caller must append
    // the value to params_ in the order the marks were made.
    return QStringLiteral(":q%1").arg(next_++);
}

// Accepts "name" or "table.name", each part passing Sql::isSafeIdentifier; "a.b.c" or an unsafe
// part throws DbError. The column comes back unchanged.
QString Conditions::checkedColumn(const QString& column) {
    const QStringList parts = column.split(QLatin1Char('.'));
    if (parts.size() > 2) throw DbError(QStringLiteral("非法的名称：") + column);
    for (const QString& p : parts)
        if (!Sql::isSafeIdentifier(p)) throw DbError(QStringLiteral("非法的名称：") + column);
    return column;
}

// Period::days turns the inclusive days into a half-open range, bound as column >= from and column
// < until. The two marks and the two values are made in the same order.
Conditions& Conditions::period(const QString& column, const QDate& first, const QDate& last) {
    const Period::Range range = Period::days(first, last);
    const QString c = checkedColumn(column);
    const QString from = mark();
    const QString until = mark();
    parts_ << QStringLiteral("%1>=%2 and %1<%3").arg(c, from, until);
    params_ << range.from << range.until;
    return *this;
}

Conditions& Conditions::equals(const QString& column, const QString& value) {
    // An empty value means no filter, so nothing is added; equalsValue adds even an empty value.
    if (value.isEmpty()) return *this;
    return equalsValue(column, value);
}

Conditions& Conditions::equalsValue(const QString& column, const QVariant& value) {
    const QString c = checkedColumn(column);
    parts_ << c + QLatin1Char('=') + mark();
    params_ << value;
    return *this;
}

// Each value gets its own mark, e.g. {"A","B"} gives "col in (:qN,:qN+1)". An empty list adds
// nothing rather than an invalid "in ()".
Conditions& Conditions::inList(const QString& column, const QStringList& values) {
    if (values.isEmpty()) return *this;
    const QString c = checkedColumn(column);
    QStringList marks;
    for (const QString& v : values) {
        marks << mark();
        params_ << v;
    }
    parts_ << c + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return *this;
}

// The same pattern is bound once per column. The ors are wrapped in parentheses so that joining
// with " and " keeps them together. Text that is blank once trimmed adds nothing, but the pattern
// keeps the untrimmed text.
Conditions& Conditions::contains(const QStringList& columns, const QString& text) {
    if (text.trimmed().isEmpty() || columns.isEmpty()) return *this;
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    QStringList ors;
    for (const QString& column : columns) {
        ors << checkedColumn(column) + QStringLiteral(" like ") + mark();
        params_ << pattern;
    }
    parts_ << QLatin1Char('(') + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return *this;
}

Conditions& Conditions::kindChoice(const QString& column, int choice, const QVariant& first,
                                   const QVariant& second) {
    // Choice 1 matches first, 2 matches second, and any other choice matches either kind through
    // raw, which adds the parentheses.
    if (choice == 1) return equalsValue(column, first);
    if (choice == 2) return equalsValue(column, second);
    return raw(column + QStringLiteral("=? or ") + column + QStringLiteral("=?"), {first, second});
}

// Copies sql, replacing each '?' character with a fresh mark and binding values in turn. Too few
// values throws inside the loop, too many throws after it. The result is parenthesised so an "or"
// in it stays grouped.
Conditions& Conditions::raw(const QString& sql, const QVariantList& values) {
    QString out;
    int used = 0;
    for (QChar ch : sql) {
        if (ch == QLatin1Char('?')) {
            if (used >= values.size()) throw DbError(QStringLiteral("条件的参数个数不符：") + sql);
            out += mark();
            params_ << values[used++];
        } else {
            out += ch;
        }
    }
    if (used != values.size()) throw DbError(QStringLiteral("条件的参数个数不符：") + sql);
    parts_ << QLatin1Char('(') + out + QLatin1Char(')');
    return *this;
}

Conditions& Conditions::customersOf(const QString& column, const QStringList& types) {
    // The leading '+' matches the all-parts case of partsOf.
    const QString in = QLatin1Char('+') + checkedColumn(column) +
                       QStringLiteral(" in (select cf.C_ID from CustomerBasic cf");
    // Every code on file has its first record.
    if (types.isEmpty()) return raw(in + QLatin1Char(')'));
    QStringList marks;
    QVariantList values;
    for (const QString& type : types) {
        // Plain '?' here; raw turns each into a mark and binds the type in the same order.
        marks << QStringLiteral("?");
        values << type;
    }
    return raw(in + QStringLiteral(" where cf.C_Type in (") + marks.join(QLatin1Char(',')) +
                   QStringLiteral(") and ") + SameCode::firstCustomer(QStringLiteral("cf")) +
                   QLatin1Char(')'),
               values);
}

// With no search and no classes, onFile=false adds nothing and onFile=true limits the column to
// ids in PartBasic.
Conditions& Conditions::partsOf(const QString& column, const QString& search, const QStringList& classes,
                                bool onFile) {
    const QString c = checkedColumn(column);
    const bool searching = !search.trimmed().isEmpty();
    if (!searching && classes.isEmpty()) {
        // Every part: the lines are read in the order of the statement's own
        // plan ("+" keeps the planner from walking the lines part by part).
        return onFile ? raw(QLatin1Char('+') + c + QStringLiteral(" in (select pf.P_ID from PartBasic pf)"))
                      : *this;
    }
    QStringList parts;
    QVariantList values;
    // The pattern is bound four times, once per like, and before the class codes, matching the
    // order of the '?'.
    if (searching) {
        const QString pattern = QLatin1Char('%') + search + QLatin1Char('%');
        parts << QStringLiteral(
            "(pf.P_ID like ? or pf.P_Name like ? or pf.P_NameShort like ? or pf.p_tm like ?)");
        values << pattern << pattern << pattern << pattern;
    }
    if (!classes.isEmpty()) {
        QStringList marks;
        for (const QString& code : classes) {
            marks << QStringLiteral("?");
            values << code;
        }
        parts << QStringLiteral("pf.P_Specifications in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The code's first part is the one searched, as a line joins it.
    parts << SameCode::firstPart(QStringLiteral("pf"));
    return raw(c + QStringLiteral(" in (select pf.P_ID from PartBasic pf where ") +
                   parts.join(QStringLiteral(" and ")) + QLatin1Char(')'),
               values);
}

// Parts joined by " and "; empty when nothing was added.
QString Conditions::text() const {
    return parts_.join(QStringLiteral(" and "));
}

QString Conditions::where() const {
    return isEmpty() ? QString() : QStringLiteral(" where ") + text();
}

// For SQL that already has its own where, which statementAfterWhere extends.
QString Conditions::andText() const {
    return isEmpty() ? QString() : QStringLiteral(" and ") + text();
}

Statement Conditions::statement(const QString& sql, const QString& tail) const {
    // Parameters go in mark order; the tail follows the conditions (group by, order by).
    return {sql + where() + tail, params_};
}

Statement Conditions::statementAfterWhere(const QString& sql, const QString& tail) const {
    return {sql + andText() + tail, params_};
}

ClassChoice chooseClass(const CategoryNode& node, const QString& allText) {
    // The root node, or a node named as the "all" text, means no class filter; any other node
    // gives its name and the codes of its whole subtree.
    if (node.data.Child_Num == QLatin1String(kRootNodeCode) || node.data.NoteName == allText)
        return noClass(allText);
    return {node.data.NoteName, subtreeCodes(node)};
}

ClassChoice noClass(const QString& allText) {
    return {allText, {}};
}

Statement customerSearch(const QString& text) {
    Conditions c;
    // Only customers with C_Stop 0; the search text matches id, name, short name or phone, and lx
    // is a constant column.
    c.equalsValue(QStringLiteral("C_Stop"), 0);
    c.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"),
                QStringLiteral("C_Tel")},
               text);
    return c.statement(QStringLiteral("select C_ID,C_Name,'客户' as lx,C_Tel,C_Address from CustomerBasic"));
}

QString listValue(int index, const QString& text) {
    // Index 0 or below gives an empty string, which equals() then skips.
    return index <= 0 ? QString() : text;
}

ChartPoints chartPoints(const QSqlDatabase& db, const Statement& list, const QString& labelField,
                        const QString& valueField, int limit) {
    // Both field names are checked and then quoted. The list statement becomes a subquery with its
    // own parameters. A negative limit becomes 0, so no rows are read.
    if (!Sql::isSafeIdentifier(labelField) || !Sql::isSafeIdentifier(valueField))
        throw DbError(QStringLiteral("非法的名称：") + labelField + QLatin1Char(' ') + valueField);
    Statement s{QStringLiteral("select %1,%2 from (%3) as points limit %4")
                    .arg(Sql::quotedIdentifier(labelField), Sql::quotedIdentifier(valueField), list.sql)
                    .arg(std::max(0, limit)),
                list.params};
    ChartPoints points;
    QSqlQuery q = Sql::exec(db, s);
    while (Sql::next(q)) {
        points.labels << q.value(0).toString();
        points.values << q.value(1).toDouble();
    }
    return points;
}

QString movementLines() {
    // Each movement line joins only the first part record of its code.
    return QStringLiteral(" from StockChange sc join PartBasic pb on pb.P_ID=sc.P_ID and ") +
           SameCode::firstPart(QStringLiteral("pb"));
}

QString classedMovementLines() {
    return movementLines() + QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications");
}

Conditions lineConditions(const LineFilter& f, int firstKind, int secondKind,
                          const QStringList& searchColumns) {
    // Each empty filter field adds nothing. The call order fixes the order of the bound values.
    Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), f.kindChoice, firstKind, secondKind);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.partner);
    c.contains(searchColumns, f.search);
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.Personnel_Name"), f.employee);
    c.inList(QStringLiteral("pb.P_Specifications"), f.classes);
    return c;
}

Conditions partLineConditions(const LineFilter& f, int firstKind, int secondKind,
                              const QStringList& lineColumns, const QStringList& partColumns) {
    // Search and classes are cleared here and handled below, so that part columns are searched
    // through a subquery on sc.P_ID and not through a pb join.
    Conditions c = lineConditions({f.kindChoice, f.first, f.last, f.partner, {}, f.warehouse, f.employee, {}},
                                  firstKind, secondKind, {});
    if (!f.search.trimmed().isEmpty()) {
        const QString pattern = QLatin1Char('%') + f.search + QLatin1Char('%');
        QStringList ors;
        QVariantList values;
        for (const QString& column : lineColumns) {
            ors << Conditions::checkedColumn(column) + QStringLiteral(" like ?");
            values << pattern;
        }
        QStringList ofPart;
        for (const QString& column : partColumns) {
            ofPart << Conditions::checkedColumn(QStringLiteral("pf.") + column) + QStringLiteral(" like ?");
            values << pattern;
        }
        if (!ofPart.isEmpty())
            ors << QStringLiteral("sc.P_ID in (select pf.P_ID from PartBasic pf where (") +
                       ofPart.join(QStringLiteral(" or ")) + QStringLiteral(") and ") +
                       SameCode::firstPart(QStringLiteral("pf")) + QLatin1Char(')');
        // Added only when a line or part column was given; the '?'s match the values, line columns
        // first.
        if (!ors.isEmpty()) c.raw(ors.join(QStringLiteral(" or ")), values);
    }
    // No search and onFile false: only the classes filter, and none at all when classes is empty.
    c.partsOf(QStringLiteral("sc.P_ID"), {}, f.classes);
    return c;
}

Statement classTotals(const Conditions& c, int firstKind, int secondKind, const QString& firstQty,
                      const QString& firstAmount) {
    if (!Sql::isSafeIdentifier(firstQty) || !Sql::isSafeIdentifier(firstAmount))
        throw DbError(QStringLiteral("非法的名称：") + firstQty + QLatin1Char(' ') + firstAmount);
    const QString one = QString::number(firstKind);
    const QString other = QString::number(secondKind);
    // The conditions land in the inner query, where only sc is in scope, so they must use sc
    // columns or subqueries. q1/a1 sum firstKind lines, q2/a2 sum secondKind lines, and zsl/zje
    // are first minus second. For example, firstKind quantity 3 and secondKind quantity -1 give
    // q1=3, q2=1, zsl=2. The per-part sums are then added up per class name.
    return c.statement(
        QStringLiteral("select pc.NoteName as splx,sum(g.q1) as %3,sum(g.a1) as %4,sum(g.q2) as thsl,"
                       "sum(g.a2) as thje,sum(g.zsl) as zsl,sum(g.zje) as zje from (select sc.P_ID as P_ID,"
                       "sum(iif(sc.Zt=%1,abs(sc.Sl),0)) as q1,sum(iif(sc.Zt=%1,%5,0)) as a1,"
                       "sum(iif(sc.Zt=%2,abs(sc.Sl),0)) as q2,sum(iif(sc.Zt=%2,%5,0)) as a2,"
                       "sum(iif(sc.Zt=%1,abs(sc.Sl),-abs(sc.Sl))) as zsl,"
                       "sum(iif(sc.Zt=%1,%5,-%5)) as zje from StockChange sc")
            .arg(one, other, firstQty, firstAmount,
                 MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)"))),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"
                           " group by pc.NoteName collate binary"));
}

std::optional<DocumentRef> documentOf(int kind, const QString& id,
                                      std::initializer_list<std::pair<int, StoredDocument>> kinds) {
    // An empty id or a kind missing from the list gives nullopt; the first matching pair wins.
    if (id.isEmpty()) return std::nullopt;
    for (const auto& [k, stored] : kinds)
        if (k == kind) return DocumentRef{stored, id};
    return std::nullopt;
}

std::optional<DocumentRef> documentOf(const DocumentKind* kind, const QString& id) {
    // A null kind, or one with no printed document, gives nullopt.
    if (!kind || !kind->printed || id.isEmpty()) return std::nullopt;
    return DocumentRef{*kind->printed, id};
}

} // namespace QueryFrame
