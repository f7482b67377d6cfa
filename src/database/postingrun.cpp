#include "postingrun.h"

#include "codes.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "drafts.h"
#include "messages.h"
#include "scratchlines.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace {

// What the questions were judged on changed before the transaction: thrown
// inside it, which rolls back, and the run starts again.
struct JudgedAgain {};
// The transaction waited for another program's write, whose commit the
// program heard after the rollback (its renames in the open forms): the run
// starts again on the names the form shows now.
struct HeardAnother {};

// Runs `once` again while what it judged changes; `heard` hears another
// program's commits before a run that waited for one starts again.
template <typename Once, typename Heard> auto judgedByTheSet(Once&& once, Heard&& heard) {
    for (;;) {
        try {
            return once();
        } catch (const JudgedAgain&) {
            // Judged again, on what the set holds now.
        } catch (const HeardAnother&) {
            heard();
        }
    }
}
template <typename Once> auto judgedByTheSet(Once&& once) {
    return judgedByTheSet(std::forward<Once>(once), [] {});
}

// What a run's questions were judged under: the parameters of the set as
// this copy read them then (nullopt when it never read them: the context's
// own), and the rule's switches taken from the context then, whatever
// reloads it meanwhile.
struct JudgedUnder {
    std::optional<AccountParameters::Values> parameters;
    bool allowNegativeStock = false;
    bool stockShortWarn = false;

    // Follows the parameters the set holds and notes them.
    static JudgedUnder now(TDM& dm) {
        dm.followParameters();
        return {dm.parametersRead(), dm.context().AllowNegativeStock, dm.context().StockShortWarn};
    }
    // Inside the transaction: the set's parameters must still be those.
    void stillHeld(const QSqlDatabase& db) const {
        if (parameters && AccountParameters::read(db) != *parameters) throw JudgedAgain();
    }
    ShortageJudgment judge(const QSqlDatabase& db, const std::vector<ShortageLines>& lines) const {
        return judgeShortage(db, lines, allowNegativeStock, stockShortWarn);
    }
};

} // namespace

ShortageLines takenOut(const QString& warehouse, const std::vector<ScratchLine>& lines) {
    ShortageLines taken{warehouse, {}};
    taken.lines.reserve(lines.size());
    for (const ScratchLine& l : lines)
        taken.lines.push_back({l.partId, l.qty});
    return taken;
}

namespace PostingRun {

namespace {

PostResult runOnce(TDM& dm, const Steps& s) {
    using Status = PostResult::Status;
    PostResult result;
    const QSqlDatabase db = dm.db();
    try {
        // The checks and questions judge by the parameters the set holds.
        const JudgedUnder under = JudgedUnder::now(dm);
        for (Currency* amount : s.cents)
            *amount = amount->toCents();
        if (s.total && !moneyInRange([&] { (void)s.total(); })) {
            result.status = Status::Refused;
            result.refusal = Refusal{Currency::rangeText(), s.totalField};
            return result;
        }
        if (s.check) {
            if (auto refusal = s.check()) {
                result.status = Status::Refused;
                result.refusal = refusal;
                return result;
            }
        }
        const ShortageCheck shortage = s.shortage ? s.shortage() : ShortageCheck{};
        ShortageJudgment asked;
        if (!shortage.warehouses.empty()) {
            for (const ShortageLines& w : shortage.warehouses)
                OnFile::requireWarehouse(db, w.warehouse);
            asked = under.judge(db, shortage.warehouses);
            switch (presentShortage(asked, shortage.kind, shortage.refusal, shortage.question, *s.messages)) {
            case ShortageOutcome::Proceed:
                break;
            case ShortageOutcome::Refused:
                result.status = Status::Short;
                return result;
            case ShortageOutcome::Declined:
                result.status = Status::Declined;
                return result;
            }
        }
        if (s.ask) {
            if (const Status answered = s.ask(); answered != Status::Posted) {
                result.status = answered;
                return result;
            }
        }

        Transaction tx(db);
        // A save that waited for another program's write is judged again on
        // what the form shows once the program heard that write (a name it
        // renamed follows in the form's boxes), where the program hears it.
        if (tx.waited() && dm.hearsOtherCommits()) throw HeardAnother();
        // Another copy may have changed the parameters or taken the stock
        // since the questions: they are asked again (rolled back here).
        under.stillHeld(db);
        if (!shortage.warehouses.empty() && !asked.covers(under.judge(db, s.shortage().warehouses)))
            throw JudgedAgain();
        // Another copy may have renamed the operator: the rows take the name on file.
        dm.followOperatorRename();
        const QTime at = s.now.isValid() ? s.now : QTime::currentTime();
        const QString stamp = s.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                              at.toString(QStringLiteral("HH:mm:ss"));
        // Another posting may have taken the number since the form made it.
        QString number = s.number ? *s.number : QString();
        if (s.next && (s.taken ? s.taken(number) : DocNumbers::isTaken(db, number))) {
            const std::optional<QString> next = s.next();
            if (!next) throw DbError(DocNumbers::DayFullText);
            number = *next;
        }

        if (s.write) s.write(number, stamp, result);
        if (result.status == Status::Stale) return result; // rolls back

        if (!s.draftId.isEmpty()) {
            if (s.wholeDraftKind != 0)
                Sql::exec(db, QStringLiteral("update TempSheet set SaveZT=:v0 where id=:v1 and Zt=:v2"),
                          {int(dsPosted), s.draftId, s.wholeDraftKind});
            else
                result.draftPosted = Drafts::reduce(db, s.draftId, s.linesKey);
        }
        if (!s.linesKey.isEmpty()) ScratchLines::clear(db, s.linesKey);
        if (s.log) dm.WriteLog(s.log(number));
        if (s.announce.toInt() != 0) ChangeHub::announce(db, s.announce);
        tx.commit();

        if (s.number) *s.number = number;
        result.status = Status::Posted;
        result.number = number;
        result.stamp = stamp;
    } catch (const NotOnFile& e) {
        result = PostResult{};
        result.status = Status::Refused;
        result.refusal = Refusal{e.message(), s.field ? s.field(e) : QString()};
    } catch (const std::exception& e) {
        result = PostResult{};
        result.error = failureText(e);
    }
    return result;
}

} // namespace

PostResult run(TDM& dm, const Steps& s) {
    return judgedByTheSet([&] { return runOnce(dm, s); }, [&] { dm.checkOtherCommits(); });
}

} // namespace PostingRun

namespace Reversal {

namespace {

// The document is not (or no longer) posted.
struct MissingDocument : std::runtime_error {
    MissingDocument() : std::runtime_error("missing document") {}
};

// The document cannot be reversed; what() is the text shown.
struct RefusedDocument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Under the operator's name as stored now: another copy may have renamed him.
QString logText(TDM& dm, const QString& number, const std::vector<BookedMovement>& rows) {
    const QString kind = rows.empty() ? QString() : rows.front().ztsm;
    return QStringLiteral("操作员:") + dm.currentOperatorName() + QStringLiteral(";红冲单据;单据号:") +
           number + QStringLiteral(";单据类型:") + kind;
}

Result failed(const std::exception& e) {
    return {Status::Failed, failureText(e)};
}

// Runs `body` as the reversal's transaction.
template <typename Body> Result run(TDM& dm, Body&& body) {
    try {
        Transaction tx(dm.db());
        body();
        tx.commit();
        return {Status::Reversed, {}};
    } catch (const MissingDocument&) {
        return {Status::Missing, {}};
    } catch (const RefusedDocument& e) {
        return {Status::Refused, QString::fromUtf8(e.what())};
    } catch (const std::exception& e) {
        return failed(e);
    }
}

// The rows that brought stock in, per warehouse: what the reversal takes out.
std::vector<ShortageLines> incomingLines(const std::vector<BookedMovement>& rows, int incomingKind) {
    std::vector<ShortageLines> lines;
    for (const BookedMovement& r : rows) {
        if (r.kind != incomingKind) continue;
        auto w = std::find_if(lines.begin(), lines.end(),
                              [&](const ShortageLines& l) { return l.warehouse == r.warehouse; });
        if (w == lines.end()) w = lines.insert(lines.end(), ShortageLines{r.warehouse, {}});
        w->lines.push_back({r.partId, r.sl});
    }
    return lines;
}

const DocumentKind& kindOf(int move) {
    const DocumentKind* kind = DocumentKinds::ofMove(move);
    if (!kind) throw std::invalid_argument("no document kind of this movement kind");
    return *kind;
}

} // namespace

QString twoHeadersText(const QString& number) {
    return QStringLiteral("单据号“%1”有两个单据头，无法区分，不能红冲！").arg(number);
}

Result withHeader(TDM& dm, const QString& number, const std::vector<int>& moves,
                  const QString& extraColumns) {
    // The kinds' header kinds, bound after the number.
    DocumentMovements sel{number, {}, {}};
    QVariantList params{number};
    QStringList headerKinds;
    std::optional<PartnerLedger::Side> side;
    for (int move : moves) {
        const DocumentKind& kind = kindOf(move);
        if (!kind.side || kind.header == 0 || (side && *side != *kind.side))
            throw std::invalid_argument("not a partner's document kind");
        side = kind.side;
        for (int m : kind.moves())
            sel.kinds.push_back(m);
        headerKinds << QStringLiteral(":v%1").arg(params.size());
        params << kind.header;
    }
    if (!side) throw std::invalid_argument("no document kind");
    const QSqlDatabase db = dm.db();
    const PartnerLedger::SideInfo& t = PartnerLedger::tables(*side);
    const QString where = QStringLiteral(" from %1 where id=:v0 and dj_zt in (%2)")
                              .arg(t.header, headerKinds.join(QLatin1Char(',')));
    return run(dm, [&] {
        QSqlQuery h = Sql::exec(
            db,
            QStringLiteral("select %1,%2,YH_je,coalesce(YFK_JE,0),%3").arg(t.due, t.paid, t.headerCode) +
                where,
            params);
        if (!Sql::next(h)) throw MissingDocument();
        const Currency open =
            openAmount(Currency::fromVariant(h.value(0)), Currency::fromVariant(h.value(1)),
                       Currency::fromVariant(h.value(2)), Currency::fromVariant(h.value(3)));
        const QString partner = h.value(4).toString();
        if (Sql::next(h)) throw RefusedDocument(twoHeadersText(number).toStdString());
        h.finish();

        Sql::exec(
            db,
            QStringLiteral("insert into Del_PJ(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                           "Personnel_Name,bz,dj_zt,Settlement,SS,sm%1) "
                           "select id,Date_Time,%2,%3,W_Name,InvoiceNO,%4,%5,YH_je,Personnel_Name,bz,dj_zt,"
                           "Settlement,%6,%7%1")
                    .arg(extraColumns, t.headerCode, t.headerName, t.due, t.paid, t.cash, t.summary) +
                where,
            params);
        PartnerLedger::takeBack(db, *side, number, partner, open);
        const std::vector<BookedMovement> rows = StockLedger::reverse(db, sel);
        Sql::exec(db, QStringLiteral("delete") + where, params);
        dm.WriteLog(logText(dm, number, rows));
    });
}

Result stockDocument(TDM& dm, const QString& number, const std::vector<int>& moves, const QString& warehouse,
                     const StockKind& kind, Messages& messages) {
    DocumentMovements sel{number, {}, warehouse};
    for (int move : moves)
        for (int m : kindOf(move).moves())
            sel.kinds.push_back(m);
    return judgedByTheSet([&]() -> Result {
        // Asked before anything is written, by the parameters and the stock
        // the set holds.
        JudgedUnder under;
        ShortageJudgment asked;
        try {
            under = JudgedUnder::now(dm);
            const std::vector<BookedMovement> rows = StockLedger::movementsOf(dm.db(), sel);
            if (rows.empty()) return {Status::Missing, {}};
            asked = under.judge(dm.db(), incomingLines(rows, kind.incomingKind));
            switch (presentShortage(asked, kind.kind, kind.refusal, kind.question, messages)) {
            case ShortageOutcome::Proceed:
                break;
            case ShortageOutcome::Refused:
                return {Status::Short, {}};
            case ShortageOutcome::Declined:
                return {Status::Declined, {}};
            }
        } catch (const std::exception& e) {
            return failed(e);
        }

        const QSqlDatabase db = dm.db();
        return run(dm, [&] {
            under.stillHeld(db);
            // Read again under the write lock: another program may have
            // reversed it, or taken the stock it brought, meanwhile.
            const std::vector<BookedMovement> rows = StockLedger::movementsOf(db, sel);
            if (rows.empty()) throw MissingDocument();
            if (!asked.covers(under.judge(db, incomingLines(rows, kind.incomingKind)))) throw JudgedAgain();
            const std::vector<BookedMovement> current = StockLedger::reverse(db, sel);
            if (current.empty()) throw MissingDocument();
            dm.WriteLog(logText(dm, number, current));
        });
    });
}

} // namespace Reversal
