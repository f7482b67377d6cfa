/*
 * Backs a dialog that reopens earlier documents. It lists drafts from TempSheet, posted purchases
 * or sales, or estimates, one list per tab, under a shared filter. Choosing a draft or a posted
 * document stages its lines into T_OpenTempSP under the operator's name, replacing that operator's
 * earlier staging. The operator then ticks lines and sets take quantities in those staged rows.
 * replaceLines checks the ticked lines against the document's quantity rule and copies them into
 * T_Table under the target form's lines key. draftHeader reads a draft's header for the form.
 */
#include "reopen.h"

#include "linequantity.h"

#include "codes.h"
#include "documentkinds.h"
#include "messages.h"
#include "moneysql.h"
#include "rightstable.h"
#include "samecode.h"
#include "sql.h"

#include <stdexcept>

namespace Reopen {

namespace {

using QueryFrame::Conditions;

// The filter group's conditions after the list's own `c`; `name` is the
// partner's name column.
Conditions filtered(Conditions c, const QString& name, const Filter& f) {
    // Each text filter matches as a substring on its own column; the partner column differs per
    // list.
    c.contains({QStringLiteral("id")}, f.number)
        .contains({name}, f.name)
        .contains({QStringLiteral("Personnel_Name")}, f.handler);
    // The period applies only when the date box is ticked.
    if (f.byDate) c.period(QStringLiteral("Date_Time"), f.from, f.to);
    return c;
}

// Gives one row per draft by grouping on its header columns. zje is the sum of dj × sl rounded to
// 4 places, and zsl is the summed quantity.
Statement draftsStatement(int docZt, const Filter& f) {
    Conditions c =
        filtered(Conditions().equalsValue(QStringLiteral("zt"), docZt), QStringLiteral("Provide_Name"), f);
    // Unless posted drafts are shown, only drafts whose SaveZT is dsOpen are listed.
    if (!f.showPosted) c.equalsValue(QStringLiteral("SaveZT"), int(dsOpen));
    return c.statement(
        QStringLiteral(
            "select id,W_Name,Provide_id,Provide_Name,Date_Time,Personnel_Name,InvoiceNO,SaveZT,") +
            QStringLiteral("round(sum(") + MoneySql::product(QStringLiteral("dj"), QStringLiteral("sl")) +
            QStringLiteral("),4) as zje") + QStringLiteral(",sum(sl) as zsl,CarNO,dj_bz from TempSheet"),
        QStringLiteral(" group by id,W_Name,Provide_id,Provide_Name,Date_Time,Personnel_Name,InvoiceNO,"
                       "SaveZT,CarNO,dj_bz order by Date_Time desc"));
}

// The posted documents of kind 1 of a header table, oldest first.
// `table` is the headers' table: each number's first header is its
// document (SameCode::firstHeader).
Statement postedStatement(int kind, const QString& table, const QString& name, const QString& select,
                          const Filter& f) {
    Conditions c;
    // The table name doubles as its own alias, so the select text can use bare column names.
    c.raw(SameCode::firstHeader(table, table));
    return filtered(c.equalsValue(QStringLiteral("Dj_zt"), kind), name, f)
        .statement(select, QStringLiteral(" order by Date_Time"));
}

// max takes each header value from whichever rows carry it, and coalesce counts a missing total as
// 0. For example, pj 100, wx NULL and Other 20 give zje 120.
Statement estimatesStatement(const Filter& f) {
    // One row per estimate, also of labour lines only: the header stands on
    // every row of it, the totals where they were written.
    return filtered(Conditions(), QStringLiteral("C_Name"), f)
        .statement(
            QStringLiteral("select id,max(Date_Time) as Date_Time,max(C_ID) as C_ID,max(C_Name) as C_Name,"
                           "max(CarNO) as CarNO,max(C_Type) as C_Type,max(Fault) as Fault,"
                           "max(Personnel_Name) as Personnel_Name,coalesce(max(pj_je),0) as pj_je,"
                           "coalesce(max(wx_je),0) as wx_je,coalesce(max(Other_je),0) as Other_je,"
                           "coalesce(max(pj_je),0)+coalesce(max(wx_je),0)+coalesce(max(Other_je),0) as zje "
                           "from Quotations"),
            QStringLiteral(" group by id order by max(Date_Time) desc,id desc"));
}

// Per tab in the order of Tab: its title and its detail pane's title.
const char* const kTabTitles[][2] = {{"临时保存单据", "临时保存单据明细"},
                                     {"进货单", "进货单据明细"},
                                     {"销售单", "销售单据明细"},
                                     {"估价单", ""}};

} // namespace

QString tabTitle(Tab tab) {
    // Indexes the table by int(tab), so the rows must follow Tab's order.
    return QString::fromUtf8(kTabTitles[int(tab)][0]);
}

QString detailTitle(Tab tab) {
    // The estimates tab has an empty detail title because it has no detail pane.
    return QString::fromUtf8(kTabTitles[int(tab)][1]);
}

Caller caller(int docZt) {
    // The kind must be the one whose move is docZt and must list tabs to reopen. Otherwise the
    // function throws std::invalid_argument.
    const DocumentKind* kind = DocumentKinds::ofMove(docZt);
    if (!kind || kind->move != docZt || kind->reopenTabs.empty())
        throw std::invalid_argument("documents of this kind are not reopened");
    // Customer-side kinds set the customers flag, which picks captions and the name list.
    return {docZt, kind->reopenTabs, kind->side == PartnerLedger::Side::Customer, kind->draftRight.group,
            kind->draftRight.position};
}

QString nameBoxCaption(const Caller& c) {
    return c.customers ? QStringLiteral("客户名称：") : QStringLiteral("供货商：");
}

QString draftNameColumnTitle(const Caller& c) {
    return c.customers ? QStringLiteral("客户名称") : QStringLiteral("供货商名称");
}

Statement nameListStatement(const Caller& c) {
    // Lists only partners that are not stopped; the stop flag is bound as false.
    if (c.customers) return {QStringLiteral("select C_Name from CustomerBasic where C_Stop=:v0"), {false}};
    return {QStringLiteral("select Provide_Name from ProvideBasic where Provide_Stop=:v0"), {false}};
}

Statement listStatement(Tab tab, int docZt, const Filter& filter) {
    switch (tab) {
    case Tab::Drafts:
        return draftsStatement(docZt, filter);
    case Tab::Purchases:
        // Both posted tabs go through postedStatement, so each document number lists only its
        // first header, oldest first.
        return postedStatement(
            pdkPurchase, QStringLiteral("PJ_RK"), QStringLiteral("Provide_Name"),
            QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,"
                           "SF_je,YH_je,YF_je-SF_je-YH_je as qk,Personnel_Name,Settlement,bz,"
                           "Dj_zt from PJ_RK"),
            filter);
    case Tab::Sales:
        return postedStatement(
            sdkSale, QStringLiteral("PJ_CK"), QStringLiteral("C_Name"),
            QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                           "YS_je-SS_je-YH_je as qk,Personnel_Name,Settlement,bz,Dj_zt "
                           "from PJ_CK"),
            filter);
    case Tab::Estimates:
        return estimatesStatement(filter);
    }
    // Reached only with a value outside the enumerators.
    throw std::invalid_argument("unknown tab");
}

std::optional<Statement> detailStatement(Tab tab, const QString& docId) {
    switch (tab) {
    case Tab::Drafts:
        // Zero-quantity draft lines are left out. Lines keep their entry order by rowid and use
        // the part's first record.
        return Statement{
            QStringLiteral("select TempSheet.p_id,p_name,p_type,P_Unit,sl,dj,") +
                MoneySql::product(QStringLiteral("dj"), QStringLiteral("sl")) + QStringLiteral(" as zje") +
                QStringLiteral(",P_Brand "
                               "from TempSheet,PartBasic where TempSheet.p_id=PartBasic.p_id and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) +
                QStringLiteral(" and TempSheet.id=:v0 and sl<>0 order by TempSheet.rowid"),
            {docId}};
    case Tab::Purchases:
    case Tab::Sales:
        // Posted lines are not filtered on quantity and are ordered by Auto_ID.
        return Statement{
            QStringLiteral("select StockChange.p_id,p_name,p_type,P_Unit,sl,dj,") +
                MoneySql::product(QStringLiteral("dj"), QStringLiteral("sl")) + QStringLiteral(" as zje") +
                QStringLiteral(",P_Brand "
                               "from StockChange,PartBasic where StockChange.p_id=PartBasic.p_id and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) +
                QStringLiteral(" and StockChange.id=:v0 order by StockChange.Auto_ID"),
            {docId}};
    case Tab::Estimates:
        // Estimates have no detail pane.
        return std::nullopt;
    }
    return std::nullopt;
}

QString presetText(Preset preset) {
    for (const QueryFrame::PresetItem& item : QueryFrame::standardPresets())
        if (item.preset == preset) return item.caption;
    return {};
}

Dates presetDates(Preset preset, const QDate& today) {
    const QueryFrame::Days d = QueryFrame::presetDays(preset, today);
    return {d.first, d.last};
}

ChooseOutcome choose(const QSqlDatabase& db, const OperatorContext& ctx, const Caller& caller, Tab tab,
                     const std::optional<Chosen>& chosen, Messages& messages) {
    switch (tab) {
    case Tab::Drafts:
        // A draftRight of 0 means no right is checked. HasRight reports a refusal through
        // messages.
        if (caller.draftRight != 0 && !HasRight(ctx, caller.draftRightGroup, caller.draftRight, messages))
            return ChooseOutcome::NoRight;
        if (!chosen) return ChooseOutcome::Nothing;
        // A draft marked posted is refused with a message and is not staged.
        if (chosen->posted) {
            messages.information(QStringLiteral("系统信息"), PostedDraftText);
            return ChooseOutcome::PostedDraft;
        }
        // Staging replaces everything the operator had staged before.
        stageDraft(db, chosen->id, ctx.OperatorName);
        return ChooseOutcome::Staged;
    case Tab::Purchases:
    case Tab::Sales:
        if (!chosen) return ChooseOutcome::Nothing;
        stagePosted(db, chosen->id, ctx.OperatorName);
        return ChooseOutcome::Staged;
    case Tab::Estimates:
        // An estimate is not staged; the outcome leaves it to the caller.
        return chosen ? ChooseOutcome::Estimate : ChooseOutcome::Nothing;
    }
    return ChooseOutcome::Nothing;
}

namespace {

// Replaces the operator's staged rows by those `select` (with `params`) gives.
void stage(const QSqlDatabase& db, const QString& operatorName, const QString& select,
           const QVariantList& params) {
    // The delete and insert share one transaction, so a failed insert cannot leave the operator's
    // staging empty.
    Transaction tx(db);
    Sql::exec(db, QStringLiteral("delete from T_OpenTempSP where U_Name=:v0"), {operatorName});
    Sql::exec(
        db,
        QStringLiteral("insert into T_OpenTempSP(id,P_ID,SL,DJ,ZE,W_Name,WX_ZT,Personnel_Name,Provide_id,"
                       "Provide_Name,Date_Time,InvoiceNO,zt,SaveZT,bz,dj_bz,T_SL,Select_zt,U_Name) ") +
            select,
        params);
    tx.commit();
}

// Ticks the staged rows whose `column` is `key`; unticking puts back the
// line's full quantity.
void tick(const QSqlDatabase& db, const QString& column, const QVariant& key, bool ticked) {
    // Ticking leaves t_sl unchanged. Unticking resets it to sl, so a later tick starts from the
    // full quantity.
    Sql::exec(db,
              QStringLiteral("update T_OpenTempSP set Select_zt=:v0%1 where %2=:v1")
                  .arg(ticked ? QString() : QStringLiteral(",t_sl=sl"), column),
              {ticked ? 1 : 0, key});
}

} // namespace

void stageDraft(const QSqlDatabase& db, const QString& draftId, const QString& operatorName) {
    // Columns follow the insert list: T_SL starts at sl, Select_zt at 1 so every line starts
    // ticked, and U_Name is the operator.
    stage(db, operatorName,
          QStringLiteral("select id,P_ID,sl,dj,ze,W_Name,wx_zt,Personnel_Name,Provide_id,Provide_Name,"
                         "Date_Time,InvoiceNO,Zt,Savezt,bz,dj_bz,sl,1,:v0 from TempSheet "
                         "where id=:v1 and sl<>0 order by rowid"),
          {operatorName, draftId});
}

void stagePosted(const QSqlDatabase& db, const QString& docId, const QString& operatorName) {
    // Posted lines are staged as open (dsOpen). dj_bz is empty, and the partner comes from DW_ID
    // and DW_Name.
    stage(db, operatorName,
          QStringLiteral("select id,P_ID,Sl,Dj,ze,W_Name,wx_zt,Personnel_Name,DW_ID,DW_Name,Date_Time,"
                         "InvoiceNO,Zt,:v0,bz,'',Sl,1,:v1 from StockChange where id=:v2 order by Auto_ID"),
          {int(dsOpen), operatorName, docId});
}

Statement linesStatement(const QString& docId, const QString& operatorName) {
    // zje uses t_sl, the quantity to take, not the staged sl.
    return {QStringLiteral("select Auto_ID,T_OpenTempSP.id,T_OpenTempSP.P_ID,P_Name,P_Unit,SL,DJ,Select_zt,"
                           "T_OpenTempSP.U_Name,t_sl,") +
                MoneySql::product(QStringLiteral("dj"), QStringLiteral("t_sl")) + QStringLiteral(" as zje") +
                QStringLiteral(",P_type from T_OpenTempSP,PartBasic "
                               "where T_OpenTempSP.P_ID=PartBasic.P_ID and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) +
                QStringLiteral(" and T_OpenTempSP.id=:v0 and T_OpenTempSP.U_Name=:v1 order by Auto_ID"),
            {docId, operatorName}};
}

void setTicked(const QSqlDatabase& db, qint64 autoId, bool ticked) {
    tick(db, QStringLiteral("Auto_ID"), autoId, ticked);
}

void setAllTicked(const QSqlDatabase& db, const QString& operatorName, bool ticked) {
    tick(db, QStringLiteral("U_Name"), operatorName, ticked);
}

std::optional<QString> takeQuantityRefusal(const Caller& caller, double qty) {
    // A quantity of 0 is allowed because it drops the line. Kinds without a quantity rule accept
    // any value.
    if (qty == 0) return std::nullopt; // the line is not taken
    if (const std::optional<LineQuantity::Document> doc = LineQuantity::ofMove(caller.docZt))
        return LineQuantity::check(*doc, qty);
    return std::nullopt;
}

void setTakeQuantity(const QSqlDatabase& db, qint64 autoId, double qty) {
    Sql::exec(db, QStringLiteral("update T_OpenTempSP set t_sl=:v0 where Auto_ID=:v1"), {qty, autoId});
}

std::vector<TakenLine> takenLines(const QSqlDatabase& db, const QString& sourceId,
                                  const QString& operatorName) {
    // Reads only ticked lines with a nonzero take quantity, the same rows copyTaken inserts.
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select P_ID,T_SL,DJ,bz from T_OpenTempSP where id=:v0 and U_Name=:v1 "
                                 "and Select_zt<>0 and T_SL<>0 order by Auto_ID"),
                  {sourceId, operatorName});
    std::vector<TakenLine> lines;
    while (q.next())
        lines.push_back({q.value(0).toString(), Quantity::fromVariant(q.value(1)),
                         Currency::fromVariant(q.value(2)), q.value(3).toString()});
    return lines;
}

DeleteOutcome deleteDocument(const QSqlDatabase& db, Tab tab, const std::optional<QString>& draftId,
                             Messages& messages) {
    // Only drafts can be deleted; the other tabs show a message.
    if (tab != Tab::Drafts) {
        messages.information(QStringLiteral("系统信息"), tabTitle(tab) + QStringLiteral("不能删除！"));
        return DeleteOutcome::NotAllowed;
    }
    if (!draftId) return DeleteOutcome::Nothing;
    // The draft's rows are deleted only after the operator confirms.
    if (!messages.question(QStringLiteral("系统提示"), DeleteQuestion)) return DeleteOutcome::Kept;
    Sql::exec(db, QStringLiteral("delete from TempSheet where id=:v0"), {*draftId});
    return DeleteOutcome::Deleted;
}

int copyTaken(const QSqlDatabase& db, const QString& sourceId, const QString& operatorName,
              const QString& linesKey, const QString& remarkSuffix) {
    // "||" leaves a remark that is not there (NULL) as it is.
    QVariantList params{linesKey, operatorName};
    QString remark = QStringLiteral("bz");
    // With a suffix, params grows to 3, so the placeholders after it shift.
    if (!remarkSuffix.isEmpty()) {
        remark = QStringLiteral("bz||:v2");
        params << remarkSuffix;
    }
    // Numbers the source and operator placeholders after the earlier parameters. Without a suffix
    // they become :v2 and :v3; with one they become :v3 and :v4.
    const QString sql = QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz) "
                                       "select :v0,P_ID,T_SL,DJ,:v1,%1 from T_OpenTempSP "
                                       "where id=:v%2 and U_Name=:v%3 and Select_zt<>0 and T_SL<>0 "
                                       "order by Auto_ID")
                            .arg(remark)
                            .arg(params.size())
                            .arg(params.size() + 1);
    params << sourceId << operatorName;
    // Returns the number of rows inserted.
    return Sql::execCount(db, sql, params);
}

CopyResult replaceLines(const QSqlDatabase& db, const QString& linesKey, const QString& sourceId,
                        const QString& operatorName, LineQuantity::Document doc,
                        const QString& remarkSuffix) {
    try {
        // The check runs inside the transaction. A refusal returns before the commit, so T_Table
        // keeps its old lines.
        Transaction tx(db);
        // Every line taken by the document's rule, however it was staged.
        if (auto refusal = LineQuantity::checkLines(doc, takenLines(db, sourceId, operatorName)))
            return {false, *refusal};
        // Clears the target's old lines before copying, so the copy replaces them instead of
        // adding to them.
        Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {linesKey});
        copyTaken(db, sourceId, operatorName, linesKey, remarkSuffix);
        tx.commit();
        return {true, {}};
    } catch (const DbError& e) {
        // A database error becomes a failed result carrying its message, not an exception.
        return {false, e.message()};
    }
}

std::optional<Drafts::DraftHeader> draftHeader(const QSqlDatabase& db, const QString& draftId) {
    // The first row by rowid stands for the draft's header.
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select Zt,W_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,"
                                 "Personnel_Name,dj_bz from TempSheet where id=:v0 order by rowid limit 1"),
                  {draftId});
    if (!q.next()) return std::nullopt;
    Drafts::DraftHeader h;
    h.kind = q.value(0).toInt();
    h.warehouse = q.value(1).toString();
    h.partnerId = q.value(2).toString();
    h.partnerName = q.value(3).toString();
    // Reads only the first 10 characters as yyyy-MM-dd. Any other text gives an invalid QDate.
    h.date = QDate::fromString(q.value(4).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    h.invoiceNo = q.value(5).toString();
    h.handler = q.value(6).toString();
    h.remark = q.value(7).toString();
    return h;
}

} // namespace Reopen
