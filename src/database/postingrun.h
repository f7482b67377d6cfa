#pragma once

#include "changes.h"
#include "currency.h"
#include "onfile.h"
#include "partnerledger.h"
#include "refusal.h"
#include "reportdata.h"
#include "scratchlines.h"
#include "stockledger.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class Messages;
class TDM;

// What a posting came to.
struct PostResult {
    enum class Status {
        Posted,   // committed
        Refused,  // a check failed; `refusal` says which (nothing shown, nothing written)
        Short,    // the shortage rule refused; its message was shown, nothing written
        Declined, // the operator answered No to a question
        Stale,    // what it settles changed meanwhile: nothing written, `refusal` says so
        Failed,   // rolled back; `error` is the text to show under "保存失败"
    };
    Status status = Status::Failed;
    QString number; // the number the document was posted under
    QString stamp;  // Date_Time of every row written
    Currency cost;  // the cost of goods (XS_CB) of a sale, sales return or repair order
    std::optional<Refusal> refusal;
    QString error;
    bool draftPosted = false; // the draft it came from has nothing left to post
    // The posted document as "保存后打印单据" prints it, made before its
    // lines left T_Table; the form sends it out after the commit.
    PrintJob print;
};

// The one run of every posting: the checks and the questions before anything
// is written, then in one transaction the number confirmed, the document's
// own rows, its draft, its scratch lines and the log row, then the commit
// (the ledgers' announcements and the run's own are delivered with it).
// Shows nothing but its questions and the shortage rule's refusal: another
// refusal or failure is returned for the form to show.
// The checks and questions judge by the parameters the set holds
// (TDM::followParameters), and the shortage rule by the stock it holds. Both
// are judged again inside the transaction, on what the set holds then: when
// another copy changed the parameters since the questions, or the stock so
// that the rule now asks more than the operator was asked (a part short
// that was not, or shorter), nothing is written and the run starts again.
// What a document takes out of stock, for the shortage rule: the lines it
// takes out of each warehouse, and the texts the rule shows with its list.
struct ShortageCheck {
    std::vector<ShortageLines> warehouses; // none: nothing is judged
    ShortageKind kind = ShortageKind::Sale;
    QString refusal;
    QString question;
};

// What an entry form's lines take out of `warehouse`.
ShortageLines takenOut(const QString& warehouse, const std::vector<ScratchLine>& lines);

namespace PostingRun {

struct Steps {
    // The stamp of every row: the document date with the time `now`, or
    // without it the time the transaction begins, so that documents are
    // stamped in the order they are written.
    QDate date;
    QTime now;
    // What changes hands is whole cents, whatever the caller passed: `cents`
    // are rounded so first; then the document's total, as `total` works it
    // out, must stay within the money range, or the run refuses with
    // Currency::rangeText() on `totalField`.
    std::vector<Currency*> cents;
    std::function<Currency()> total;
    QString totalField;
    // Then the checks: a refusal stops the run (Refused). May throw DbError (Failed).
    std::function<std::optional<Refusal>()> check;
    // The shortage rule, judged after the checks on the stock held then: its
    // refusal stops the run (Short), its question answered No too
    // (Declined). A warehouse no longer on file is refused (NotOnFile). It is
    // judged again inside the transaction (above).
    std::function<ShortageCheck()> shortage;
    Messages* messages = nullptr; // where the rule refuses and asks
    // The questions after it, before the transaction, which must not hold it
    // open; anything but Posted stops the run with that status.
    std::function<PostResult::Status()> ask;
    // The number on the form, confirmed inside the transaction: one that
    // `taken` (by default a posted or reversed document's) is replaced by
    // `next` (nullopt: the day's serials are used up), and the form's number
    // becomes the one posted under once committed. Without `next` the number
    // is taken as it is.
    QString* number = nullptr;
    std::function<bool(const QString&)> taken;
    std::function<std::optional<QString>()> next;
    // The document's own rows, under the confirmed number. A document found
    // stale sets result.status to Stale: the run then rolls back.
    std::function<void(const QString& number, const QString& stamp, PostResult& result)> write;
    // The draft the lines came from: its lines reduced by the posted ones
    // (result.draftPosted when nothing is left), or with `wholeDraftKind`
    // the whole draft of that kind marked posted.
    QString draftId;
    int wholeDraftKind = 0;
    QString linesKey;                                  // the entry form's scratch lines, removed
    std::function<QString(const QString& number)> log; // the UseLog row
    Changes announce;                                  // beside what the ledgers announce
    // A record the document names found no longer on file (NotOnFile, thrown
    // by a ledger or by `write`) refuses the posting with its text; this
    // gives the form's control that chose it (empty: none).
    std::function<QString(const NotOnFile&)> field;
};

PostResult run(TDM& dm, const Steps& steps);

} // namespace PostingRun

// Reversal (红冲) of a posted document, run for each kind by its own module
// (registered with the table of kinds, documentkinds.h): its movement rows
// and header move into the reversed copies Del_StockChange and Del_PJ, the
// stock it changed and the value that stock carried are put back
// (StockLedger), and its partner's balance loses what the document added
// (PartnerLedger).
// Each routine runs in one transaction with a UseLog row naming the
// document. As a posting, it asks its questions (and shows the shortage
// rule's refusal) itself, judges them again inside its transaction, and
// returns the rest for the journal to show.
namespace Reversal {

enum class Status {
    Reversed, // committed
    Missing,  // no such posted document (already reversed, or a stale row); nothing written
    Short,    // the shortage refusal was shown; nothing written
    Declined, // the operator answered No to the shortage question
    Refused,  // the document cannot be reversed; `error` says why; nothing written
    Failed,   // rolled back; `error` is the text to show under "保存失败"
};

// What the journal shows for Missing.
inline const QString MissingText = QStringLiteral("该单据不存在或已被红冲，请重新查询！");

// What a reversal came to.
struct Result {
    Status status = Status::Failed;
    QString error;
};

// A document with a header and a partner, of one of the kinds of `moves`
// (one side's): its header's dj_zt, its side and its movement rows are those
// the table gives the kinds; `extraColumns` are the header columns its
// reversed copy keeps beyond those every kind has (",YH", …). A number that
// another program gave two headers is refused (TwoHeadersText): which of
// them the movements and the balance belong to cannot be told.
Result withHeader(TDM& dm, const QString& number, const std::vector<int>& moves, const QString& extraColumns);
// "单据号“<number>”有两个单据头，无法区分，不能红冲！"
QString twoHeadersText(const QString& number);

// A stock document without a header, of one of the kinds of `moves` (its
// rows of those kinds' movement kinds, in `warehouse` only when not empty). The rows of `incomingKind`
// brought stock in: the warehouses must still hold it (the shortage rule of
// `kind`, asked before anything is written).
struct StockKind {
    int incomingKind;
    ShortageKind kind;
    QString refusal;
    QString question;
};
Result stockDocument(TDM& dm, const QString& number, const std::vector<int>& moves, const QString& warehouse,
                     const StockKind& kind, Messages& messages);

} // namespace Reversal
