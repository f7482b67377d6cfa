/*
 * Defines the fixed settings of the three stock documents and their entry, save, post, reversal
 * and print steps. Each operation looks up the Config of the header's kind and passes its prefix,
 * movement kinds, texts and template to shared helpers: DocNumbers for numbers, LineQuantity for
 * quantity rules, ScratchLines for the unposted lines, PostingRun and StockLedger for posting, and
 * Reversal for red reversals. post() runs checkSave(), then builds the print job from the scratch
 * lines before writing the ledger rows. The second-warehouse branch runs only where
 * Config::twoWarehouses() is true, which here is the transfer alone.
 */
#include "stockdocument.h"

#include "codes.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "messages.h"
#include "rightstable.h"
#include "sql.h"
#include "tdm.h"

#include <stdexcept>

namespace StockDocument {

namespace {

// Fields follow Config's declaration order. Only the transfer has a nonzero receiving kind, which
// makes twoWarehouses() true for it.
const Config transferConfig{
    Kind::Transfer,
    DocPrefix::Transfer,
    smkTransferOut,
    smkTransferIn,
    QStringLiteral("TF_KC_Change"),
    QStringLiteral("F_KC_Change"),
    QStringLiteral("库存调拔"),
    QStringLiteral("库存调拔单"),
    strAddTransfer,
    QStringLiteral("AdvShapeButton1"),
    QStringLiteral("库存调拔"),
    QStringLiteral("发货仓库："),
    QStringLiteral("调出数量："),
    QStringLiteral("dbd.rmf"),
    QStringLiteral("发货仓库"),
    QStringLiteral("请选择发货仓库！"),
    QStringLiteral("有配件正在进行调拔是否确认要退出?"),
    ShortageKind::Transfer,
    QStringLiteral("下列配件库存数量小于调出数量。\n"),
    QStringLiteral("下列配件库存数量小于调出数量，请确认是否继续过账？\n"),
};

// The 0 receiving kind keeps a loss to one warehouse, so post() writes one ledger row per line.
const Config lossConfig{
    Kind::Loss,
    DocPrefix::Loss,
    smkLoss,
    0,
    QStringLiteral("TF_Bsd"),
    QStringLiteral("F_Bsd"),
    QStringLiteral("报损单"),
    QStringLiteral("报损单"),
    strAddLoss,
    QStringLiteral("AdvShapeButton2"),
    QStringLiteral("商品报损"),
    QStringLiteral("报损仓库："),
    QStringLiteral("报损数量："),
    QStringLiteral("bsd.rmf"),
    QStringLiteral("报损仓库"),
    QStringLiteral("请选择报损仓库！"),
    QStringLiteral("有配件正在进行报损是否确认要退出?"),
    ShortageKind::Loss,
    QStringLiteral("下列配件库存数量小于报损数量。\n"),
    QStringLiteral("下列配件库存数量小于报损数量，请确认是否继续过账？\n"),
};

// With no shortage kind and empty shortage texts, the shortage lambda in post() returns an empty
// check, so a gain posts without a stock test.
const Config overflowConfig{
    Kind::Overflow,
    DocPrefix::Overflow,
    smkOverflow,
    0,
    QStringLiteral("TF_Byd"),
    QStringLiteral("F_Byd"),
    QStringLiteral("报溢单"),
    QStringLiteral("报溢单"),
    strAddOverflow,
    QStringLiteral("AdvShapeButton3"),
    QStringLiteral("商品报溢"),
    QStringLiteral("报溢仓库："),
    QStringLiteral("报溢数量："),
    QStringLiteral("byd.rmf"),
    QStringLiteral("报溢仓库"),
    QStringLiteral("请选择报溢仓库！"),
    QStringLiteral("有配件正在进行报溢是否确认要退出?"),
    std::nullopt,
    QString(),
    QString(),
};

bool sameWarehouse(const QString& a, const QString& b) {
    // Warehouse names compare without regard to case, as the database does.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Every enum value returns inside the switch. The throw is reached only for a value outside the
// enum, such as one cast from an integer.
const Config& config(Kind kind) {
    switch (kind) {
    case Kind::Transfer:
        return transferConfig;
    case Kind::Loss:
        return lossConfig;
    case Kind::Overflow:
        return overflowConfig;
    }
    throw std::invalid_argument("unknown stock document kind");
}

double Document::totalQuantity() const {
    return ScratchLines::totalQuantity(lines);
}

Currency Document::totalAmount() const {
    return ScratchLines::totalAmount(lines);
}

// Reads the lines stored under the header's linesKey and returns them alongside the header as
// given.
Document load(const QSqlDatabase& db, const Header& header) {
    return {header, ScratchLines::read(db, header.linesKey)};
}

// Counting is done by DocNumbers::nextDaily from the kind's prefix, its movement kind and the
// operator's name and ID.
std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx) {
    const Config& c = config(kind);
    return DocNumbers::nextDaily(db, c.prefix, c.moveKind, date, ctx.OperatorName, ctx.OperatorID);
}

DateChange changeDate(const QSqlDatabase& db, const Header& header, const QDate& newDate,
                      const OperatorContext& ctx) {
    // The lambda draws a number for the new date. DocNumbers::renumber decides whether that number
    // replaces header.number and which field a refusal focuses.
    return DocNumbers::renumber(
        header.number, [&] { return nextNumber(db, header.kind, newDate, ctx); }, Field::Date);
}

std::optional<Refusal> checkAddParts(const Header& header) {
    // The warehouse is the only requirement before picking parts. The refusal text is the kind's
    // own.
    if (header.warehouse.isEmpty()) return Refusal{config(header.kind).missingWarehouse, Field::Warehouse};
    return std::nullopt;
}

// Falls back to the transfer rule when the kind's movement kind has no line rule of its own.
LineQuantity::Document lineDocument(Kind kind) {
    // The rule of the lines of its movement kind.
    return LineQuantity::ofMove(config(kind).moveKind).value_or(LineQuantity::Document::Transfer);
}

std::optional<Refusal> checkQuantity(Kind kind, double qty) {
    // LineQuantity::check returns a text only for a refused quantity. The refusal then focuses the
    // grid.
    if (auto text = LineQuantity::check(lineDocument(kind), qty)) return Refusal{*text, Field::Grid};
    return std::nullopt;
}

std::optional<Refusal> setQuantity(const QSqlDatabase& db, Kind kind, qint64 autoId, double qty) {
    if (auto refusal = checkQuantity(kind, qty)) return refusal;
    ScratchLines::setQuantity(db, autoId, qty);
    return std::nullopt;
}

// The first failing check wins: a transfer with no lines and no warehouse reports only the missing
// lines. An empty number is reported last, with the day-full text.
std::optional<Refusal> checkSave(const Document& doc) {
    const Header& h = doc.header;
    const Config& c = config(h.kind);
    if (doc.lines.empty()) return Refusal{NoLinesText, Field::Grid};
    if (h.warehouse.isEmpty()) return Refusal{c.missingWarehouse, Field::Warehouse};
    if (c.twoWarehouses()) {
        if (h.receiving.isEmpty()) return Refusal{MissingReceivingText, Field::Receiving};
        // Case-insensitive, so "A1" and "a1" count as the same warehouse and are refused.
        if (sameWarehouse(h.warehouse, h.receiving)) return Refusal{SameWarehouseText, Field::Receiving};
    }
    if (h.handler.isEmpty()) return Refusal{MissingHandlerText, Field::Handler};
    if (auto refusal = LineQuantity::checkLines(lineDocument(h.kind), doc.lines))
        return Refusal{*refusal, Field::Grid};
    if (h.number.isEmpty()) return Refusal{DocNumbers::DayFullText, Field::Date};
    return std::nullopt;
}

// PostingRun::run drives the sequence through these callbacks. h refers to doc.header and the
// callbacks capture by reference, so they see any number PostingRun writes through .number.
PostResult post(TDM& dm, Document& doc, Messages& messages, const QTime& now) {
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const Header& h = doc.header;
    const Config& c = config(h.kind);
    return PostingRun::run(
        dm,
        {
            .date = h.date,
            .now = now,
            .total = [&] { return doc.totalAmount(); },
            .totalField = Field::Grid,
            .check = [&] { return checkSave(doc); },
            .shortage = [&]() -> ShortageCheck {
                // For transfers and losses, takenOut adds up the lines of each part and tests them
                // against the sending warehouse's stock.
                if (!c.shortage) return {};
                return {
                    {takenOut(h.warehouse, doc.lines)}, *c.shortage, c.shortageRefusal, c.shortageQuestion};
            },
            .messages = &messages,
            .number = &doc.header.number,
            .next = [&] { return nextNumber(db, h.kind, h.date, ctx); },
            .write =
                [&](const QString& number, const QString& stamp, PostResult& result) {
                    // The after-save print shows the lines as posted, read before they
                    // go.
                    Header printed = h;
                    // Uses the number handed to write, which may differ from the form's when
                    // another posting took that number meanwhile.
                    printed.number = number;
                    result.print = printJob(db, printed);

                    // The document's rows carry empty text, not NULL, where it has
                    // no partner and no settlement.
                    const QString none = QStringLiteral("");
                    // Fields common to every row of this document. forLine adds the part, price,
                    // signed quantity and remark of each line.
                    const StockMovement base{.docId = number,
                                             .kind = c.moveKind,
                                             .warehouse = h.warehouse,
                                             .dateTime = stamp,
                                             .operatorName = ctx.OperatorName,
                                             .partnerId = none,
                                             .partnerName = none,
                                             .handler = h.handler,
                                             .settlement = none};
                    for (const ScratchLine& line : doc.lines) {
                        // Only a gain adds stock. A transfer's sending row and a loss subtract, so
                        // a line of 5 posts -5.
                        StockMovement m =
                            base.forLine(line.partId, line.price,
                                         h.kind == Kind::Overflow ? line.qty : -line.qty, line.remark);
                        // The cost this row was booked at is kept for the receiving half.
                        const PostedMovement sent = StockLedger::post(db, m);

                        if (c.twoWarehouses()) {
                            // The receiving half reuses the sending row and changes its kind,
                            // warehouse and sign: a line of 5 posts -5 sending and +5 receiving,
                            // with the sender's cost offered for a new row.
                            m.kind = c.receivingKind;
                            m.warehouse = h.receiving;
                            m.sl = line.qty;
                            m.newRowCost = sent.cost;
                            StockLedger::post(db, m);
                        }
                    }
                },
            .linesKey = h.linesKey,
            .field =
                [&](const NotOnFile& e) {
                    // A missing warehouse named like the transfer's receiving one focuses the
                    // receiving box. Every other case goes to the general mapping: a warehouse to
                    // the sending box, an employee to the handler.
                    if (e.kind() == OnFileKind::Warehouse && c.twoWarehouses() && e.name() == h.receiving)
                        return Field::Receiving;
                    return OnFile::fieldOf(e, {.warehouse = Field::Warehouse, .employee = Field::Handler});
                },
        });
}

Reversal::Result reverseTransfer(TDM& dm, const QString& number, Messages& messages) {
    // Matches rows of the transfer-out kind under the number with an empty warehouse. The shortage
    // rule is applied to the transfer-in kind, so the receiving warehouse must still hold what it
    // got.
    return Reversal::stockDocument(
        dm, number, {smkTransferOut}, {},
        {smkTransferIn, ShortageKind::TransferReversal, TransferReversalRefusal, TransferReversalQuestion},
        messages);
}

Reversal::Result reverseNote(TDM& dm, const QString& number, const QString& warehouse, Messages& messages) {
    // Accepts either note kind under the number in the given warehouse. Only the gain kind is
    // given a shortage rule.
    return Reversal::stockDocument(
        dm, number, {smkLoss, smkOverflow}, warehouse,
        {smkOverflow, ShortageKind::OverflowReversal, OverflowReversalRefusal, OverflowReversalQuestion},
        messages);
}

void registerReversals() {
    // Only the sending kind is registered for transfers. The lambda drops the warehouse argument
    // because reverseTransfer undoes both warehouses, while reverseNote already matches the
    // callback's signature.
    DocumentKinds::registerReversal(smkTransferOut,
                                    [](TDM& dm, const QString& number, const QString&, Messages& messages) {
                                        return reverseTransfer(dm, number, messages);
                                    });
    for (int note : {smkLoss, smkOverflow})
        DocumentKinds::registerReversal(note, &reverseNote);
}

QMap<QString, QString> reportVariables(const Header& header) {
    const Config& c = config(header.kind);
    QMap<QString, QString> v;
    v.insert(QStringLiteral("日期"), header.date.toString(QStringLiteral("yyyy-MM-dd")));
    v.insert(QStringLiteral("单号"), header.number);
    v.insert(c.warehouseVariable, header.warehouse);
    // Only a transfer has a receiving warehouse to print.
    if (c.twoWarehouses()) v.insert(ReceivingVariable, header.receiving);
    v.insert(QStringLiteral("经办人"), header.handler);
    v.insert(QStringLiteral("备注"), header.remark);
    return v;
}

PrintJob printJob(const QSqlDatabase& db, const Header& header) {
    PrintJob job;
    job.templateFile = config(header.kind).templateFile;
    job.variables = reportVariables(header);
    // Uses the same statement the grid shows, so the print lists the lines exactly as they stand
    // in T_Table.
    const Statement st = ScratchLines::gridStatement(header.linesKey);
    QSqlQuery q = Sql::exec(db, st.sql, st.params);
    job.lines = ReportKit::dataSetFromQuery(q);
    return job;
}

} // namespace StockDocument
