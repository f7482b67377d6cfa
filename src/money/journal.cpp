#include "journal.h"

#include "codes.h"
#include "documentkinds.h"
#include "moneysql.h"
#include "period.h"
#include "samecode.h"
#include "sql.h"
#include "sqlpager.h"

#include <QSqlQuery>

namespace Journal {

namespace {

// The kinds the journal lists: the posted documents that can be reversed,
// those with a reversed copy, offered by the "单据类型" lists.
std::vector<const DocumentKind*> listedKinds() {
    std::vector<const DocumentKind*> kinds;
    for (const DocumentKind& k : DocumentKinds::all())
        if (!k.choice.isEmpty() && k.reversedPrinted) kinds.push_back(&k);
    return kinds;
}

// The movement kinds of the journal's documents, from the table of document
// kinds, as the lists of the statements: `$supplier` and `$customer` stand
// for each side's, `$partner` for both (the documents with a header), `$stock`
// for the stock documents', `$labour` for those with labour lines.
QString withKinds(QString sql) {
    using Side = PartnerLedger::Side;
    static const QString supplier = DocumentKinds::literals(DocumentKinds::journalMoves(Side::Supplier));
    static const QString customer = DocumentKinds::literals(DocumentKinds::journalMoves(Side::Customer));
    static const QString stock = DocumentKinds::literals(DocumentKinds::journalMoves(std::nullopt));
    static const QString labour = DocumentKinds::literals(DocumentKinds::labourMoves());
    return sql.replace(QLatin1String("$supplier"), supplier)
        .replace(QLatin1String("$customer"), customer)
        .replace(QLatin1String("$partner"), supplier + QLatin1Char(',') + customer)
        .replace(QLatin1String("$stock"), stock)
        .replace(QLatin1String("$labour"), labour);
}

// Movement kinds kept by an item of kindItems(); empty for all.
QString kindCondition(int item) {
    const std::vector<const DocumentKind*> kinds = listedKinds();
    if (item < 1 || item > int(kinds.size())) return {};
    QStringList moves;
    for (int m : kinds[std::size_t(item - 1)]->moves())
        moves << QString::number(m);
    return moves.size() == 1 ? QStringLiteral("s.Zt=") + moves.front()
                             : QStringLiteral("s.Zt in (%1)").arg(moves.join(QLatin1Char(',')));
}

// The conditions every member applies to its movement rows (alias s); each
// member names its values with a tag of its own.
Statement conditions(const Filter& f, const QString& tag, const QString& alias = QStringLiteral("s")) {
    Statement c = Period::condition(alias + QStringLiteral(".Date_Time"), Period::days(f.from, f.to), tag);
    // Each value is bound once per placeholder: the list runs the statement
    // again inside its own (counts, sums, filters), binding by position.
    const auto add = [&](const QString& sql, const QStringList& names, const QString& value) {
        QString text = sql;
        text.replace(QStringLiteral("s."), alias + QLatin1Char('.'));
        for (const QString& name : names) {
            text.replace(QLatin1Char('@') + name, QLatin1Char(':') + tag + name);
            c.params << value;
        }
        c.sql += text;
    };
    if (!f.partner.isEmpty())
        add(QStringLiteral(" and s.DW_Name=@partner"), {QStringLiteral("partner")}, f.partner);
    if (!f.number.isEmpty())
        add(QStringLiteral(" and (instr(upper(s.id),upper(@number))>0 or "
                           "instr(upper(coalesce(s.InvoiceNO,'')),upper(@invoice))>0)"),
            {QStringLiteral("number"), QStringLiteral("invoice")}, f.number);
    if (!f.warehouse.isEmpty())
        add(QStringLiteral(" and s.W_Name=@warehouse"), {QStringLiteral("warehouse")}, f.warehouse);
    if (!f.handler.isEmpty())
        add(QStringLiteral(" and s.Personnel_Name=@handler"), {QStringLiteral("handler")}, f.handler);
    if (!f.settlement.isEmpty())
        add(QStringLiteral(" and s.Settlement=@settlement"), {QStringLiteral("settlement")}, f.settlement);
    if (const QString kind = kindCondition(f.kind); !kind.isEmpty())
        c.sql +=
            QStringLiteral(" and ") + QString(kind).replace(QStringLiteral("s."), alias + QLatin1Char('.'));
    return c;
}

const QString GroupColumns =
    QStringLiteral("s.id,s.Zt,s.Ztsm,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name,s.Settlement");

// The same group columns in the order of the index of movements by moment
// and kind, which holds them all: grouped in this order, no movement row is
// read and nothing is sorted.
const QString GroupOrder =
    QStringLiteral("s.Date_Time,s.Zt,s.id,s.Ztsm,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name,s.Settlement");

// The header of a group `g` (its id and Zt), by the side of its kind: hc
// or hr.
QString headerJoins(const QString& g) {
    return QStringLiteral("left join PJ_CK hc on hc.id=%1.id and %1.Zt in ($customer) and %2 "
                          "left join PJ_RK hr on hr.id=%1.id and %1.Zt in ($supplier) and %3")
        .arg(g, SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("hc")),
             SameCode::firstHeader(QStringLiteral("PJ_RK"), QStringLiteral("hr")));
}

QString rowColumns() {
    return QStringLiteral("s.id as id,s.Zt as zt,s.Ztsm as ztsm,s.Date_Time as Date_Time,s.U_Name as U_Name,"
                          "s.W_Name as W_Name,s.DW_Name as DW_Name,s.Personnel_Name as Personnel_Name,"
                          "s.Settlement as Settlement,");
}

// A member over a movement table joined with a header table. A document's
// money stands on one of its rows only: a repair order lists its part lines
// and its labour lines apart, and its money goes with the part lines, or with
// the labour lines when it has no part lines. Its other row shows 0.
QString headerMember(const QString& moves, const QString& header, const QString& due, const QString& paid,
                     bool prepayment, const QString& where) {
    const QString yfk = prepayment ? QStringLiteral("coalesce(h.YFK_JE,0)") : QStringLiteral("0");
    const QString moneyRow =
        QStringLiteral("(min(coalesce(s.wx_zt,0))<>%1 or not exists(select 1 from %2 x where x.id=s.id and "
                       "x.Zt in ($labour) and coalesce(x.wx_zt,0)<>%1))")
            .arg(int(rlkLabour))
            .arg(moves);
    const auto money = [&](const QString& amount) {
        return QStringLiteral("iif(%1,%2,0)").arg(moneyRow, amount);
    };
    return QStringLiteral("select ") + rowColumns() + QStringLiteral("min(s.rowid) as jrow,'' as bz,") +
           money(QStringLiteral("h.") + due) + QStringLiteral(" as ys,") +
           money(QStringLiteral("h.") + paid) + QStringLiteral(" as ss,") + money(QStringLiteral("h.YH_je")) +
           QStringLiteral(" as yh_je,") + money(yfk) + QStringLiteral(" as yfk_je,") +
           money(QStringLiteral("round(coalesce(h.%1,0)-coalesce(h.%2,0)-coalesce(h.YH_je,0)-%3,4)")
                     .arg(due, paid, yfk)) +
           QStringLiteral(
               " as qkje,null as je from %1 s join %2 h on h.id=s.id and %3 where s.Zt in ($partner) and ")
               .arg(moves, header, SameCode::firstHeader(header, QStringLiteral("h"))) +
           where + QStringLiteral(" group by ") + GroupColumns +
           QStringLiteral(",h.%1,h.%2,h.YH_je").arg(due, paid);
}

// The stock documents (transfers, losses, gains, count corrections) change
// no money: their money columns are 0, so the footers count money only. Their
// amount, the lines at their line prices each rounded as the document rounds
// it, stands in a column of its own.
QString stockMember(const QString& moves, const QString& where) {
    return QStringLiteral("select ") + rowColumns() +
           QStringLiteral("min(s.rowid) as jrow,s.bz as bz,0 as ys,0 as ss,0 as yh_je,0 as yfk_je,0 as "
                          "qkje,round(sum(") +
           MoneySql::product(QStringLiteral("s.Dj"), QStringLiteral("abs(s.Sl)")) +
           QStringLiteral("),4) as je from ") + moves + QStringLiteral(" s where s.Zt in ($stock) and ") +
           where + QStringLiteral(" group by ") + GroupColumns + QStringLiteral(",s.bz");
}

// The posted documents' rows, one for the first movement row of each group
// (the same groups as the members above), read in the order of the movement
// rows' date index: the list's first page comes from the first rows of the
// period without grouping or sorting the whole period. A group's figures come
// from its other rows through the index of document numbers.
Statement postedRows(const Filter& f) {
    const Statement own = conditions(f, QStringLiteral("s_"));
    const Statement earlier = conditions(f, QStringLiteral("e_"), QStringLiteral("x"));
    const Statement lowest = conditions(f, QStringLiteral("w_"), QStringLiteral("x"));
    const Statement amount = conditions(f, QStringLiteral("j_"), QStringLiteral("x"));
    const QString stockKinds = QStringLiteral("$stock");
    // Another row x of the same group as s (the document's number is matched
    // by the caller, through its index).
    const QString sameGroup =
        QStringLiteral(
            "x.Zt=s.Zt and x.Ztsm is s.Ztsm and +x.Date_Time is s.Date_Time and x.U_Name is s.U_Name "
            "and x.W_Name is s.W_Name and x.DW_Name is s.DW_Name and x.Personnel_Name is "
            "s.Personnel_Name and x.Settlement is s.Settlement and (s.Zt not in (%1) or x.bz is s.bz)")
            .arg(stockKinds);
    // As headerMember: the money stands on the part lines' row, or on the
    // labour row of an order without part lines.
    const QString moneyRow =
        QStringLiteral(
            "(select min(coalesce(x.wx_zt,0)) from StockChange x where x.id=s.id and %1 and %2)<>%3 "
            "or not exists(select 1 from StockChange y where y.id=s.id and y.Zt in ($labour) and "
            "coalesce(y.wx_zt,0)<>%3)")
            .arg(sameGroup, lowest.sql)
            .arg(int(rlkLabour));
    const QString inner =
        QStringLiteral("select ") + rowColumns() +
        QStringLiteral(
            "s.rowid as jrow,iif(s.Zt in (%1),s.bz,'') as bz,"
            "case when s.Zt in (%1) then 0 when %2 then 1 else 0 end as m,"
            "iif(s.Zt in ($supplier),hr.YF_je,hc.YS_je) as due,"
            "iif(s.Zt in ($supplier),hr.SF_je,hc.SS_je) as paid,"
            "iif(s.Zt in ($supplier),hr.YH_je,hc.YH_je) as off,"
            "coalesce(iif(s.Zt in ($supplier),hr.YFK_JE,hc.YFK_JE),0) as yfk,"
            "iif(s.Zt in (%1),(select round(sum(%3),4) from StockChange x where x.id=s.id and %4 and "
            "%5),null) as je "
            "from StockChange s ")
            .arg(stockKinds, moneyRow, MoneySql::product(QStringLiteral("x.Dj"), QStringLiteral("abs(x.Sl)")),
                 sameGroup, amount.sql) +
        headerJoins(QStringLiteral("s")) + QStringLiteral(" where ") + own.sql +
        QStringLiteral(
            " and (s.Zt in (%1) or (s.Zt in ($customer) and hc.id is not null) or "
            "(s.Zt in ($supplier) and hr.id is not null)) "
            "and not exists(select 1 from StockChange x where x.id=s.id and x.rowid<s.rowid and %2 and %3)")
            .arg(stockKinds, sameGroup, earlier.sql);
    const QString sql =
        QStringLiteral("select id,zt,ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,jrow,bz,"
                       "iif(m,due,0) as ys,iif(m,paid,0) as ss,iif(m,off,0) as yh_je,iif(m,yfk,0) as yfk_je,"
                       "iif(m,round(coalesce(due,0)-coalesce(paid,0)-coalesce(off,0)-yfk,4),0) as qkje,"
                       "je from (") +
        inner + QStringLiteral(") as journal");
    // The placeholders in the order they stand in the text.
    return {withKinds(sql), lowest.params + amount.params + own.params + earlier.params};
}

// The journal's kinds of a side's headers, in table order.
std::vector<const DocumentKind*> journaled(PartnerLedger::Side side) {
    std::vector<const DocumentKind*> kinds;
    for (const DocumentKind* k : DocumentKinds::ofSide(side))
        if (k->journaled()) kinds.push_back(k);
    return kinds;
}

// Their header kinds (dj_zt) as a statement's list.
QString headerKinds(PartnerLedger::Side side) {
    std::vector<int> headers;
    for (const DocumentKind* k : journaled(side))
        headers.push_back(k->header);
    return DocumentKinds::literals(headers);
}

// The movement kind a header of one of them stands for, from its dj_zt.
QString movementOfHeader(PartnerLedger::Side side) {
    const std::vector<const DocumentKind*> kinds = journaled(side);
    if (kinds.empty()) return QStringLiteral("0");
    QString movement = QString::number(kinds.back()->move);
    for (auto k = kinds.rbegin() + 1; k != kinds.rend(); ++k)
        movement = QStringLiteral("iif(dj_zt=%1,%2,%3)").arg((*k)->header).arg((*k)->move).arg(movement);
    return movement;
}

} // namespace

QStringList kindItems() {
    QStringList items{QStringLiteral("所有单据")};
    for (const DocumentKind* k : listedKinds())
        items << k->choice;
    return items;
}

Statement postedStatement(const Filter& filter) {
    return postedRows(filter);
}

Statement postedTotals(const Filter& filter) {
    // The documents with a header and the stock documents each grouped in
    // one pass over the period's movements. The groups of the documents with
    // a header come from the index of movements by kind and moment, which
    // holds every column they are grouped by, in that order: no movement row
    // is read and nothing is sorted. The header is joined to each group.
    const Statement a = conditions(filter, QStringLiteral("a_"));
    const Statement c = conditions(filter, QStringLiteral("c_"));
    const QString due = QStringLiteral("iif(g.Zt in ($supplier),hr.YF_je,hc.YS_je)");
    const QString paid = QStringLiteral("iif(g.Zt in ($supplier),hr.SF_je,hc.SS_je)");
    const QString off = QStringLiteral("iif(g.Zt in ($supplier),hr.YH_je,hc.YH_je)");
    const QString yfk = QStringLiteral("coalesce(iif(g.Zt in ($supplier),hr.YFK_JE,hc.YFK_JE),0)");
    // As headerMember: the money stands on the part lines' group, or on the
    // labour group of an order without part lines.
    const QString moneyRow =
        QStringLiteral("(g.w<>%1 or not exists(select 1 from StockChange x where x.id=g.id and "
                       "x.Zt in ($labour) and coalesce(x.wx_zt,0)<>%1))")
            .arg(int(rlkLabour));
    const auto money = [&](const QString& amount) {
        return QStringLiteral("iif(%1,%2,0)").arg(moneyRow, amount);
    };
    const QString sql =
        QStringLiteral(
            "select g.id as id,g.Zt as zt,g.Ztsm as ztsm,g.Date_Time as Date_Time,g.U_Name as U_Name,"
            "g.W_Name as W_Name,g.DW_Name as DW_Name,g.Personnel_Name as Personnel_Name,"
            "g.Settlement as Settlement,'' as bz,") +
        money(due) + QStringLiteral(" as ys,") + money(paid) + QStringLiteral(" as ss,") + money(off) +
        QStringLiteral(" as yh_je,") + money(yfk) + QStringLiteral(" as yfk_je,") +
        money(QStringLiteral("round(coalesce(%1,0)-coalesce(%2,0)-coalesce(%3,0)-%4,4)")
                  .arg(due, paid, off, yfk)) +
        QStringLiteral(" as qkje,null as je from (select ") + GroupOrder +
        QStringLiteral(",min(coalesce(s.wx_zt,0)) as w from StockChange s where s.Zt in ($partner) and ") +
        a.sql + QStringLiteral(" group by ") + GroupOrder + QStringLiteral(") g ") +
        headerJoins(QStringLiteral("g")) +
        QStringLiteral(" where hc.id is not null or hr.id is not null union all select ") + rowColumns() +
        QStringLiteral("s.bz as bz,0 as ys,0 as ss,0 as yh_je,0 as yfk_je,0 as qkje,round(sum(") +
        MoneySql::product(QStringLiteral("s.Dj"), QStringLiteral("abs(s.Sl)")) +
        QStringLiteral("),4) as je from StockChange s where s.Zt in ($stock) and ") + c.sql +
        QStringLiteral(" group by ") + GroupOrder + QStringLiteral(",s.bz");
    return {withKinds(sql), a.params + c.params};
}

Statement postedFooters(const Filter& filter) {
    // A filter on the movements' own columns narrows the groups: they are
    // grouped and joined to their headers as the list has them.
    if (!filter.partner.isEmpty() || !filter.number.isEmpty() || !filter.warehouse.isEmpty() ||
        !filter.handler.isEmpty() || !filter.settlement.isEmpty())
        return postedTotals(filter);
    // The rows counted along the covering index of the movements' groups
    // (a document with a header only when its header is there), without
    // reading a movement row or a header's money.
    const Statement a = conditions(filter, QStringLiteral("a_"));
    const Statement c = conditions(filter, QStringLiteral("c_"));
    const QString noMoney = QStringLiteral(",0 as ys,0 as ss,0 as yh_je,0 as yfk_je,0 as qkje");
    QString sql = withKinds(
        QStringLiteral("select count(*) as %1").arg(QLatin1String(SqlPager::kRowsField)) + noMoney +
        QStringLiteral(
            " from (select s.Zt as Zt,s.id as id from StockChange s where s.Zt in ($partner) and ") +
        a.sql + QStringLiteral(" group by ") + GroupOrder +
        QStringLiteral(") g where iif(g.Zt in ($customer),exists(select 1 from PJ_CK h where h.id=g.id),"
                       "exists(select 1 from PJ_RK h where h.id=g.id)) union all select count(*)") +
        noMoney + QStringLiteral(" from (select 1 from StockChange s where s.Zt in ($stock) and ") + c.sql +
        QStringLiteral(" group by ") + GroupOrder + QStringLiteral(",s.bz)"));
    QVariantList params = a.params + c.params;
    // The money: each document's once, as the list shows it on one of its
    // rows, summed from the period's headers, each header table read once
    // along its date index. A header is stamped with its movements' moment
    // and its kind stands for theirs, so the same period and kind keep the
    // same documents.
    struct Side {
        const char* header;
        QString kinds;    // the header's kinds of document
        QString movement; // the movements' kind of each
        const char* due;
        const char* paid;
    };
    const Side sides[] = {{"PJ_RK", headerKinds(PartnerLedger::Side::Supplier),
                           movementOfHeader(PartnerLedger::Side::Supplier), "YF_je", "SF_je"},
                          {"PJ_CK", headerKinds(PartnerLedger::Side::Customer),
                           movementOfHeader(PartnerLedger::Side::Customer), "YS_je", "SS_je"}};
    for (int i = 0; i < 2; ++i) {
        const Side& side = sides[i];
        const Statement h = conditions(filter, QStringLiteral("h%1_").arg(i + 1));
        sql += QStringLiteral(
                   " union all select 0,s.due,s.paid,s.off,coalesce(s.yfk,0),round(coalesce(s.due,0)-"
                   "coalesce(s.paid,0)-coalesce(s.off,0)-coalesce(s.yfk,0),4) from (select %1 as Zt,"
                   "Date_Time,%2 as due,%3 as paid,YH_je as off,YFK_JE as yfk from %4 where dj_zt in (%5) "
                   "and %6) s where ")
                   .arg(side.movement, QLatin1String(side.due), QLatin1String(side.paid),
                        QLatin1String(side.header), side.kinds,
                        SameCode::firstHeader(QLatin1String(side.header), QLatin1String(side.header))) +
               h.sql;
        params += h.params;
    }
    return {sql, params};
}

PlaceRows postedPlaces(const Filter& filter) {
    const Statement a = conditions(filter, QStringLiteral("a_"));
    const Statement c = conditions(filter, QStringLiteral("c_"));
    return [a, c](const QVariant& from, const QVariant& to) {
        // The moments' bounds stand before the period's, so that the index
        // search starts and stops at them.
        const auto bounds = [&](const QString& tag, QVariantList& params) {
            if (from.isValid() && from.isNull()) return QStringLiteral("s.Date_Time is null and ");
            QString sql;
            if (from.isValid()) {
                sql += QStringLiteral("s.Date_Time>=:%1from and ").arg(tag);
                params << from;
            }
            if (to.isValid()) {
                sql += QStringLiteral("s.Date_Time<=:%1to and ").arg(tag);
                params << to;
            }
            return sql;
        };
        QVariantList params;
        const QString headerBounds = bounds(QStringLiteral("pa_"), params);
        params += a.params;
        const QString stockBounds = bounds(QStringLiteral("pc_"), params);
        params += c.params;
        // The groups of postedRows: a document with a header when its header
        // is there, as the list's count has them (postedFooters), a stock
        // document's also by its remark; each row's first movement row is
        // its jrow.
        const QString sql =
            QStringLiteral("select g.Date_Time as Date_Time,g.jrow as jrow from (select s.Date_Time as "
                           "Date_Time,min(s.rowid) as jrow,s.Zt as Zt,s.id as id from StockChange s where ") +
            headerBounds + QStringLiteral("s.Zt in ($partner) and ") + a.sql + QStringLiteral(" group by ") +
            GroupOrder +
            QStringLiteral(") g where iif(g.Zt in ($customer),exists(select 1 from PJ_CK h where h.id=g.id),"
                           "exists(select 1 from PJ_RK h where h.id=g.id)) union all select s.Date_Time as "
                           "Date_Time,min(s.rowid) as jrow from StockChange s "
                           "where ") +
            stockBounds + QStringLiteral("s.Zt in ($stock) and ") + c.sql + QStringLiteral(" group by ") +
            GroupOrder + QStringLiteral(",s.bz");
        return Statement{withKinds(sql), params};
    };
}

Statement reversedStatement(const Filter& filter) {
    const Statement a = conditions(filter, QStringLiteral("a_"));
    const Statement b = conditions(filter, QStringLiteral("b_"));
    const QString sql = headerMember(QStringLiteral("Del_StockChange"), QStringLiteral("Del_PJ"),
                                     QStringLiteral("YS_je"), QStringLiteral("SS_je"), false, a.sql) +
                        QStringLiteral(" union all ") + stockMember(QStringLiteral("Del_StockChange"), b.sql);
    return {withKinds(sql), a.params + b.params};
}

ListShape listShape() {
    return ListShape::keyed(QStringLiteral("jrow"), {QStringLiteral("Date_Time")});
}

Statement partnerStatement(const QString& search) {
    QString supplierWhere = QStringLiteral("coalesce(Provide_Stop,0)=0");
    QString customerWhere = QStringLiteral("coalesce(C_Stop,0)=0");
    QVariantList params;
    if (!search.isEmpty()) {
        supplierWhere += QStringLiteral(" and (instr(Provide_id,:s1)>0 or instr(Provide_Name,:s2)>0 or "
                                        "instr(upper(coalesce(Provide_NameShort,'')),upper(:s3))>0 or "
                                        "instr(coalesce(Provide_Tel,''),:s4)>0)");
        customerWhere += QStringLiteral(" and (instr(C_ID,:s5)>0 or instr(C_Name,:s6)>0 or "
                                        "instr(upper(coalesce(C_NameShort,'')),upper(:s7))>0 or "
                                        "instr(coalesce(C_Tel,''),:s8)>0)");
        for (int i = 0; i < 8; ++i)
            params << search;
    }
    return {QStringLiteral("select Provide_id as id,Provide_Name as mc,'供货商' as lx,Provide_Tel as dh,"
                           "Provide_Address as dz from ProvideBasic where ") +
                supplierWhere +
                QStringLiteral(" union all select C_ID as id,C_Name as mc,'客户' as lx,C_Tel as dh,"
                               "C_Address as dz from CustomerBasic where ") +
                customerWhere,
            params};
}

std::optional<StoredDocument> printKind(int zt, bool reversed) {
    // The journal's documents are those with a reversed copy.
    const DocumentKind* kind = DocumentKinds::ofMove(zt);
    if (!kind || !kind->reversedPrinted) return std::nullopt;
    return reversed ? kind->reversedPrinted : kind->printed;
}

} // namespace Journal
