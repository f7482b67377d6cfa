#pragma once

#include "currency.h"
#include "documentkinds.h"
#include "drafts.h"
#include "linequantity.h"
#include "queryframe.h"
#include "rights.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class Messages;
struct OperatorContext;

// Taking lines into an entry form from elsewhere: from one of the form's
// drafts, from a posted purchase (into a purchase return) or sale (into a
// sales return), or from a repair estimate (into a repair order).
//
// The document dialog (打开单据) lists the candidates of its tabs, filters
// them and shows the lines of the current one. Choosing a draft or a posted
// document stages its lines for the operator in T_OpenTempSP; the line dialog
// (选择要打开的配件信息) ticks lines and sets the quantities to take; on OK the
// entry form copies the ticked lines into its own T_Table lines in one
// transaction (copyTaken, replaceLines). T_OpenTempSP holds one document's
// lines per operator: each choice replaces the operator's earlier rows, and
// the rows stay until the next choice.
namespace Reopen {

inline const QString DialogCaption = QStringLiteral("打开单据");
inline const QString LinesCaption = QStringLiteral("选择要打开的配件信息");
// Caption of the error shown when the entry form's copy rolled back.
inline const QString OpenFailedCaption = QStringLiteral("打开单据失败");

// Drafts "临时保存单据": TempSheet of the caller's kind; Purchases "进货单":
// posted purchases (their PJ_RK headers); Sales "销售单": posted sales (their
// PJ_CK headers); Estimates "估价单": repair estimates (Quotations).
using Tab = ReopenTab;

// The tab's title, and the title of its detail pane (empty for estimates,
// which have none).
QString tabTitle(Tab tab);
QString detailTitle(Tab tab);

// The entry form that opens the dialog, by the movement kind of its document
// (DocZt): a kind whose row in the table of kinds names the tabs its form
// reopens (purchase, purchase return, sale, sales return, repair order).
struct Caller {
    int docZt = 0;
    std::vector<Tab> tabs;  // the tabs shown, drafts first
    bool customers = false; // the name column, name box and name list are customers
    RightsGroup draftRightGroup = RightsGroup::Purchase;
    int draftRight = 0; // position needed to choose a draft; 0 when none is
};
// Throws std::invalid_argument for a kind whose form reopens nothing.
Caller caller(int docZt);

// "供货商：" or "客户名称：", the caption of the name box; "供货商名称" or
// "客户名称", the title of the drafts list's name column.
QString nameBoxCaption(const Caller& caller);
QString draftNameColumnTitle(const Caller& caller);
// The name box's list: the names of the suppliers, or customers, not disabled.
Statement nameListStatement(const Caller& caller);

// ---- Lists ----

// The filter group "查询条件". A text filter applies when its text, trimmed,
// is not empty, and matches the text as typed anywhere in the column. The
// period (both days included) applies only while "查询时间" is ticked.
struct Filter {
    QString number;      // 单据号
    QString name;        // 供货商 / 客户名称
    QString handler;     // 经办人
    bool byDate = false; // "查询时间"; then both dates must be valid
    QDate from;
    QDate to;
    bool showPosted = false; // "显示已过账单据": drafts with nothing left to post too
};

// The statement of a tab's list:
//  drafts: one row per draft of kind docZt, newest first: id, W_Name,
//    Provide_id, Provide_Name, Date_Time, Personnel_Name, InvoiceNO, SaveZT,
//    zje (what is left to post, at price), zsl (pieces left), CarNO, dj_bz;
//    drafts of every operator;
//  purchases: id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO,
//    YF_je, SF_je, YH_je, qk, Personnel_Name, Settlement, bz, Dj_zt, oldest first;
//  sales: id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,
//    qk, Personnel_Name, Settlement, bz, Dj_zt, oldest first;
//  estimates with at least one part line: id, Date_Time, C_ID, C_Name, CarNO,
//    C_Type, Fault, Personnel_Name, pj_je, wx_je, Other_je, zje, newest first.
Statement listStatement(Tab tab, int docZt, const Filter& filter);

// The detail pane of a draft (its lines with something left to post) or of a
// posted purchase or sale (its movements): p_id, p_name, p_type, P_Unit, sl,
// dj, zje, P_Brand. nullopt for estimates.
std::optional<Statement> detailStatement(Tab tab, const QString& docId);

// The date presets of "更多查询"; each sets both dates, then the list is
// searched again. They do not tick "查询时间".
using Preset = QueryFrame::DatePreset;
QString presetText(Preset preset); // "今天", "昨天", "本周", "本月", "本年", "所有"
struct Dates {
    QDate from;
    QDate to;
};
// 本周 runs from the Monday of the current week, 所有 from 2000-01-01; all
// but 昨天 end today (QueryFrame::presetDays).
Dates presetDates(Preset preset, const QDate& today);

// ---- Choosing ----

// The current row of the active tab's list.
struct Chosen {
    QString id;
    bool posted = false; // SaveZT of a draft: nothing is left to post
};

enum class ChooseOutcome {
    Staged,      // the lines are in T_OpenTempSP: show the line dialog
    NoRight,     // the no-permission dialog has been shown
    PostedDraft, // "已过账的单据不能选中！" has been shown; focus to "单据号："
    Nothing,     // the list is empty
    Estimate,    // an estimate: the dialog ends with OK, the caller reads its lines
};
inline const QString PostedDraftText = QStringLiteral("已过账的单据不能选中！");

// "选中": on the drafts tab first the caller's right to open drafts (the
// no-permission dialog on refusal), then a posted draft is refused; a draft
// or a posted purchase or sale is staged. `chosen` is nullopt when the list
// is empty. Throws DbError.
ChooseOutcome choose(const QSqlDatabase& db, const OperatorContext& ctx, const Caller& caller, Tab tab,
                     const std::optional<Chosen>& chosen, Messages& messages);

// Replace the operator's staged rows by the draft's lines that still have a
// quantity (all ticked, the quantity to take = what is left), or by the
// posted document's movements (all ticked, the quantity to take = the
// line's). Throws DbError; the operator's earlier rows are then kept.
void stageDraft(const QSqlDatabase& db, const QString& draftId, const QString& operatorName);
void stagePosted(const QSqlDatabase& db, const QString& docId, const QString& operatorName);

// ---- The line dialog ----

// The operator's staged lines of the document whose part is in PartBasic:
// Auto_ID, id, P_ID, P_Name, P_Unit, SL, DJ, Select_zt, U_Name, t_sl,
// zje (dj × t_sl), P_type.
Statement linesStatement(const QString& docId, const QString& operatorName);

// Ticking a line keeps its quantity to take; unticking it puts back the
// line's full quantity. The same for every line of the operator ("全部选中").
// Throw DbError.
void setTicked(const QSqlDatabase& db, qint64 autoId, bool ticked);
void setAllTicked(const QSqlDatabase& db, const QString& operatorName, bool ticked);
// Why a quantity typed to take cannot be taken into the caller's document:
// 0 leaves the line out; any other quantity is judged by the rule of the
// caller's document (LineQuantity::check: a negative one never, …).
std::optional<QString> takeQuantityRefusal(const Caller& caller, double qty);
// The quantity to take, stored as typed: more than the line, 0 (the line is
// then not copied) or one the document refuses, which the copy then refuses
// (replaceLines). Throws DbError.
void setTakeQuantity(const QSqlDatabase& db, qint64 autoId, double qty);

// A line the entry form will copy.
struct TakenLine {
    QString partId;
    double qty = 0.0; // T_SL
    Currency price;   // DJ
    QString remark;   // bz
};
// The operator's ticked lines of the document with a quantity to take, in
// their order (also a line whose part is gone from PartBasic). Throws DbError.
std::vector<TakenLine> takenLines(const QSqlDatabase& db, const QString& sourceId,
                                  const QString& operatorName);

// ---- Deleting ----

enum class DeleteOutcome {
    Deleted,    // the draft, every row of it, is gone
    Kept,       // the operator answered No
    NotAllowed, // a posted document or estimate: the refusal has been shown
    Nothing,    // the list is empty
};
inline const QString DeleteQuestion = QStringLiteral("是否要删除该单据?");

// "删除": asks DeleteQuestion ("系统提示") and deletes the current draft, open
// or posted, whichever operator saved it; no right is tested. The other tabs
// show "进货单不能删除！", "销售单不能删除！" or "估价单不能删除！"
// ("系统信息"). Throws DbError.
DeleteOutcome deleteDocument(const QSqlDatabase& db, Tab tab, const std::optional<QString>& draftId,
                             Messages& messages);

// ---- The entry form's copy ----

// Copies the operator's taken lines of `sourceId` as T_Table lines of the
// entry form's key `linesKey` (P_ID, SL = the quantity to take, DJ, U_Name =
// the operator, bz),
// in their order. A non-empty `remarkSuffix` is appended to each line's
// remark; a line without a stored remark then stays without one. Runs in the
// caller's transaction; returns the number of lines. Throws DbError.
int copyTaken(const QSqlDatabase& db, const QString& sourceId, const QString& operatorName,
              const QString& linesKey, const QString& remarkSuffix = {});

struct CopyResult {
    bool copied = false;
    QString error; // shown under OpenFailedCaption; the form's lines are as they were
};
// The entry form's copy after the dialog's OK, in one transaction: the
// form's lines (under `linesKey`) are deleted, then the taken lines are
// copied under the same key. A taken line whose quantity the rule of the
// form's document `doc` refuses refuses the copy (its text naming the part,
// "配件编码：…  数量不能为负数，请重新输入！"): the form's lines stay as they were.
CopyResult replaceLines(const QSqlDatabase& db, const QString& linesKey, const QString& sourceId,
                        const QString& operatorName, LineQuantity::Document doc,
                        const QString& remarkSuffix = {});

// The header a draft repeats on its lines (kind, warehouse, partner, date,
// invoice, handler, remark); nullopt when the draft is gone. Throws DbError.
std::optional<Drafts::DraftHeader> draftHeader(const QSqlDatabase& db, const QString& draftId);

} // namespace Reopen
