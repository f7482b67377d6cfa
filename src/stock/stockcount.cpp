/*
 * Runs the stock-count sheets kept in StockPD: making a sheet from a warehouse's stock or empty,
 * adding picked lines, editing counts, saving the header onto the rows, listing open and corrected
 * sheets, and correcting the stock. A sheet is identified by its number and warehouse, and each
 * row's PDZT tells an open row (cssOpen) from a corrected one (cssPosted); setCounted, remove and
 * the correction touch open rows only. A sheet made empty has no rows, so its number is checked
 * again by confirmNumber inside the transaction that writes its first rows. correct runs through
 * PostingRun in three steps (check, question, write): the write reads the counted parts, marks the
 * rows corrected, then books each part's difference to the current stock as a loss or a gain
 * through StockLedger.
 */
#include "stockcount.h"

#include "codes.h"
#include "docnumbers.h"
#include "messages.h"
#include "period.h"
#include "postingrun.h"
#include "rightstable.h"
#include "samecode.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

#include <vector>

namespace StockCount {

namespace {

// Indexed by the value of Compare, so the order must match the enum: Compare::Less is index 2 and
// gives "<". These texts are pasted into the SQL of createFromStock, so only these six operators
// can reach it.
const char* const compareSql[] = {"=", ">", "<", "<>", ">=", "<="};
// Must equal the number of entries above; compareAt uses it to refuse a drop-down position outside
// the list.
constexpr int compareCount = 6;

// The date form stored in Date_Time; openSheet parses its first ten characters back with the same
// pattern.
QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Fixed two decimals for the scope text, so 5 shows as "5.00".
QString twoDecimals(double v) {
    return QString::number(v, 'f', 2);
}

// Counts rows in any state, so the number of a corrected sheet is taken as well.
bool sheetNumberTaken(const QSqlDatabase& db, const QString& number) {
    return Sql::scalar(db, QStringLiteral("select count(*) from StockPD where pd_id=:n"), {number}).toInt() >
           0;
}

// One part of the sheet: its lines' counted quantities added up, at the cost
// of its first line.
struct CountedPart {
    QString partId;
    double counted = 0.0;
    // The cost of the part's first line by id; the cost of a later line of the same part is not
    // used.
    Currency cost;
    double book = 0.0; // the stock the sheet was made with
};

} // namespace

QStringList compareTexts() {
    QStringList texts;
    for (const char* op : compareSql)
        texts << QString::fromLatin1(op);
    return texts;
}

QString compareText(Compare op) {
    // The op is cast straight to an index of compareSql.
    return QString::fromLatin1(compareSql[static_cast<int>(op)]);
}

// For example, index 5 gives LessOrEqual, while -1 or 6 gives nullopt.
std::optional<Compare> compareAt(int index) {
    if (index < 0 || index >= compareCount) return std::nullopt;
    return static_cast<Compare>(index);
}

// The codes and names of every Part_Class row, ordered by ID, for the class drop-down.
std::vector<ClassChoice> classChoices(const QSqlDatabase& db) {
    std::vector<ClassChoice> choices;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select Child_Num,NoteName from Part_Class order by ID"));
    while (Sql::next(q))
        choices.push_back({q.value(0).toString(), q.value(1).toString()});
    return choices;
}

QStringList operatorNames(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select U_Name from Users order by rowid"));
}

// Each condition is added only when it is set: className "X" with quantity Greater 5 and no cost
// condition gives "适用车型：X库存数量>5.00".
QString scopeText(const FromStock& request) {
    QString text = QStringLiteral("适用车型：") + request.className;
    if (request.quantity)
        text += QStringLiteral("库存数量") + compareText(request.quantity->op) +
                twoDecimals(request.quantity->value);
    if (request.cost)
        text += QStringLiteral("库存金额") + compareText(request.cost->op) + twoDecimals(request.cost->value);
    return text;
}

QString newNumber(const QSqlDatabase& db, const QDateTime& now) {
    return DocNumbers::freeStamp(DocPrefix::CountSheet, now,
                                 [&](const QString& id) { return sheetNumberTaken(db, id); });
}

// The refusal comes before any database work, so a request without a warehouse neither opens a
// transaction nor takes a number.
Created createFromStock(const QSqlDatabase& db, const FromStock& request, const QDateTime& now) {
    Created c;
    if (request.warehouse.isEmpty()) {
        c.refusal = Refusal{ChooseWarehouseText, Field::Warehouse};
        return c;
    }
    // The number is picked and the rows are inserted in one transaction, so no other sheet can
    // write rows under the chosen number in between.
    Transaction tx(db);
    Sheet& s = c.sheet;
    s.number = newNumber(db, now);
    s.warehouse = request.warehouse;
    s.date = now.date();
    s.scope = scopeText(request);

    // Each row starts with its counted quantity PD_SL equal to the book quantity Part_SL, so a
    // line left untouched books nothing on correction.
    QString sql =
        QStringLiteral(
            "insert into StockPD(pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,"
            "Personnel_Name) "
            "select "
            ":n,Stock.W_Name,Stock.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,Stock.Part_SL,"
            "Stock.Part_CB,Stock.Part_SL,:open,:d,'' "
            "from Stock join PartBasic on Stock.P_ID=PartBasic.P_ID and ") +
        SameCode::firstPart(QStringLiteral("PartBasic")) + QStringLiteral(" where Stock.W_Name=:w and ") +
        // A code's first row there, the one the correction books on: its
        // other rows counted too would be booked on it as a gain.
        SameCode::firstStock(QStringLiteral("Stock"));
    // Values are kept in the order the placeholders appear in the text (:n, :open, :d, :w), and
    // every clause added below appends its value together with its placeholder.
    QVariantList params{s.number, int(cssOpen), dateText(s.date), s.warehouse};
    if (!request.search.isEmpty()) {
        sql += QStringLiteral(
            " and (Stock.P_ID like :s or PartBasic.P_Name like :s or PartBasic.P_NameShort like :s)");
        // One pattern is matched against code, name and short name, so "ab" finds a part whose
        // code, name or short name contains "ab".
        params << QStringLiteral("%") + request.search + QStringLiteral("%");
    }
    // The root class stands for every class and adds no condition.
    if (!request.classCode.isEmpty() && request.classCode != RootClassCode) {
        sql += QStringLiteral(" and PartBasic.P_Specifications=:c");
        params << request.classCode;
    }
    if (request.quantity) {
        sql +=
            QStringLiteral(" and Stock.Part_SL ") + compareText(request.quantity->op) + QStringLiteral(" :q");
        params << request.quantity->value;
    }
    if (request.cost) {
        sql += QStringLiteral(" and Stock.Part_CB ") + compareText(request.cost->op) + QStringLiteral(" :cb");
        // The cost limit is turned into a Currency value before binding, so it is compared in the
        // same form as Part_CB.
        params << Currency::fromDouble(request.cost->value).toVariant();
    }
    sql += QStringLiteral(" order by Stock.id");
    // The number of rows the insert wrote; zero when no stock row met the conditions.
    c.lines = Sql::execCount(db, sql, params);
    // The transaction is committed even when nothing was inserted.
    tx.commit();
    // With no rows written the sheet stays unstored, so its number will be confirmed again when
    // lines are added.
    s.stored = c.lines > 0;
    return c;
}

// Writes nothing: the sheet only exists on the form until its first lines go in through
// addPickedLines.
Created createEmpty(const QSqlDatabase& db, const QString& warehouse, const QDateTime& now) {
    Created c;
    if (warehouse.isEmpty()) {
        c.refusal = Refusal{ChooseWarehouseText, Field::Warehouse};
        return c;
    }
    c.sheet.number = newNumber(db, now);
    c.sheet.warehouse = warehouse;
    c.sheet.date = now.date();
    c.sheet.scope = EmptyScope;
    return c;
}

std::optional<Refusal> checkOpen(const Sheet& sheet) {
    // The warehouse is checked before the number, so a form with neither gets NoWarehouseText.
    if (sheet.warehouse.isEmpty()) return Refusal{NoWarehouseText, QString()};
    if (sheet.number.isEmpty()) return Refusal{NoNumberText, QString()};
    return std::nullopt;
}

bool confirmNumber(const QSqlDatabase& db, Sheet& sheet, const QDateTime& now) {
    // A stored sheet already owns its number, and a free number needs no change; either way false
    // is returned and the sheet is left as it was.
    if (sheet.stored || !sheetNumberTaken(db, sheet.number)) return false;
    sheet.number = newNumber(db, now);
    return true;
}

QString addedNote(const QString& code) {
    return code + AddedText;
}

// line_ finds the lowest-id open line of a part on a sheet; add_ writes a new counted quantity
// onto one line by id.
PartLines::PartLines(const QSqlDatabase& db)
    : line_(db, QStringLiteral("select id,PD_SL from StockPD where pd_id=:v0 and W_Name=:v1 and P_ID=:v2 "
                               "and PDZT=:v3 order by id limit 1")),
      add_(db, QStringLiteral("update StockPD set PD_SL=:v0 where id=:v1")) {}

bool PartLines::addTo(const Sheet& sheet, const QString& partId, double counted) {
    // Only an open line in the sheet's warehouse is found, so a corrected line never receives a
    // further count.
    QSqlQuery& q = line_.run({sheet.number, sheet.warehouse, partId, int(cssOpen)});
    if (!Sql::next(q)) return false;
    const qint64 line = q.value(0).toLongLong();
    // The new count is the line's stored PD_SL plus the added count: a line at 3 that receives 2
    // becomes 5.
    const double total = Quantity::add(Quantity::fromVariant(q.value(1)), counted);
    // The read ends here, before the update runs through the second statement.
    q.finish();
    add_.run({total, line});
    return true;
}

Picked addPickedLines(const QSqlDatabase& db, Sheet& sheet, const QString& linesKey, const QDateTime& now) {
    Transaction tx(db);
    OnFile::requireWarehouse(db, sheet.warehouse);
    // The confirmation works on a copy; the form's sheet takes the number and the stored flag only
    // after a new line was inserted.
    Sheet confirmed = sheet;
    confirmNumber(db, confirmed, now);

    // The picked lines of known parts, in the order they were picked.
    struct PickedLine {
        qint64 autoId = 0;
        QString partId;
        double qty = 0.0; // counted
    };
    std::vector<PickedLine> picked;
    {
        // The join keeps only picked codes that have a PartBasic row, so lines of unknown codes
        // are dropped and then deleted with the rest.
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select T_Table.Auto_ID,T_Table.P_ID,T_Table.SL from T_Table "
                                               "join PartBasic on T_Table.P_ID=PartBasic.P_ID and ") +
                                    SameCode::firstPart(QStringLiteral("PartBasic")) +
                                    QStringLiteral(" where T_Table.id=:k order by T_Table.Auto_ID"),
                                {linesKey});
        while (Sql::next(q))
            picked.push_back(
                {q.value(0).toLongLong(), q.value(1).toString(), Quantity::fromVariant(q.value(2))});
    }

    Picked result;
    // One refused line refuses the whole pick: the picked lines are deleted and committed, and the
    // sheet gets nothing.
    if (auto refusal = LineQuantity::checkLines(LineQuantity::Document::Count, picked)) {
        Sql::exec(db, QStringLiteral("delete from T_Table where id=:k"), {linesKey});
        tx.commit();
        result.refusal = Refusal{*refusal, Field::Grid};
        return result;
    }
    PartLines partLines(db);
    PreparedStatement insert(
        db, QStringLiteral(
                "insert into StockPD(pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,"
                "Date_Time,Personnel_Name) "
                "select :v0,:v1,T_Table.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                "T_Table.Part_SL,T_Table.DJ,T_Table.SL,:v2,:v3,'' "
                "from T_Table join PartBasic on T_Table.P_ID=PartBasic.P_ID and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) +
                QStringLiteral(" where T_Table.Auto_ID=:v4"));
    const QString date = dateText(sheet.date);
    for (const PickedLine& p : picked) {
        // A part picked twice is inserted by its first line and found by the second: counts 3 then
        // 2 give one line at 5, added 1 and one note.
        if (partLines.addTo(confirmed, p.partId, p.qty)) {
            result.notes << addedNote(p.partId);
            continue;
        }
        // The book quantity and cost of a new line come from T_Table (Part_SL and DJ), and the
        // picked SL becomes its counted quantity.
        insert.run({confirmed.number, sheet.warehouse, int(cssOpen), date, p.autoId});
        ++result.added;
    }
    // The picked lines leave T_Table in the same transaction that adds them to the sheet.
    Sql::exec(db, QStringLiteral("delete from T_Table where id=:k"), {linesKey});
    tx.commit();
    if (result.added > 0) {
        sheet.number = confirmed.number;
        sheet.stored = true;
    }
    return result;
}

Statement linesStatement(const Sheet& sheet) {
    // Derived columns: book value Part_SL*Part_CB, difference PD_SL-Part_SL and its value at the
    // cost; book 10, counted 7 and cost 2.50 give YK_sl -3 and YK_je -7.50.
    return {
        QStringLiteral("select id,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,Part_SL*Part_CB as Part_ZJE,"
                       "PD_SL,PD_SL-Part_SL as YK_sl,(PD_SL-Part_SL)*Part_CB as YK_je,PDZT,Date_Time,U_Name "
                       "from StockPD where W_Name=:w and pd_id=:n order by id"),
        {sheet.warehouse, sheet.number}};
}

int lineCount(const QSqlDatabase& db, const Sheet& sheet) {
    // Without a number there is no sheet, and 0 is returned without a query.
    if (!sheet.isOpen()) return 0;
    // Counts rows in both states, open and corrected.
    return Sql::scalar(db, QStringLiteral("select count(*) from StockPD where W_Name=:w and pd_id=:n"),
                       {sheet.warehouse, sheet.number})
        .toInt();
}

std::optional<Refusal> setCounted(const QSqlDatabase& db, qint64 lineId, double counted) {
    // The count is checked before anything is written, so a refused count leaves the line as it
    // was.
    if (auto text = LineQuantity::check(LineQuantity::Document::Count, counted))
        return Refusal{*text, Field::Grid};
    // A corrected line is history and keeps its count.
    Sql::exec(db, QStringLiteral("update StockPD set PD_SL=:q where id=:id and PDZT=:open"),
              {counted, lineId, int(cssOpen)});
    // nullopt also when the id names no open line and nothing was updated.
    return std::nullopt;
}

std::optional<Refusal> checkSave(const QSqlDatabase& db, const Sheet& sheet) {
    // The checks run in this order, and the first that fails is returned: open sheet, handler, any
    // line at all, then the counts.
    if (auto r = checkOpen(sheet)) return r;
    if (sheet.handler.isEmpty()) return Refusal{NoHandlerText, Field::Handler};
    if (lineCount(db, sheet) == 0) return Refusal{NoLinesText, Field::Grid};
    // Every open line's count by the rule of counts, however it was written;
    // a line still counted as its book quantity (a sheet from the stock of a
    // part held below 0) books nothing and is left to the operator.
    struct Counted {
        QString partId;
        double qty = 0;
    };
    std::vector<Counted> lines;
    // IS NOT keeps rows whose count differs from the book quantity, nulls included: a line with
    // book -2 still counted -2 is left out and is not refused as negative.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select P_ID,PD_SL from StockPD where pd_id=:n and W_Name=:w "
                                           "and PDZT=:open and PD_SL is not Part_SL order by id"),
                            {sheet.number, sheet.warehouse, int(cssOpen)});
    while (Sql::next(q))
        lines.push_back({q.value(0).toString(), Quantity::fromVariant(q.value(1))});
    if (auto refusal = LineQuantity::checkLines(LineQuantity::Document::Count, lines))
        return Refusal{*refusal, Field::Grid};
    return std::nullopt;
}

std::optional<Refusal> save(TDM& dm, const Sheet& sheet, bool withOperator) {
    // The writes run inside OnFile::refusal with the employee mapped to Field::Handler; its result
    // is what save returns.
    const QSqlDatabase db = dm.db();
    return OnFile::refusal({.employee = Field::Handler}, [&] {
        Transaction tx(db);
        // Another copy may have renamed or deleted the handler or the warehouse since.
        OnFile::requireWarehouse(db, sheet.warehouse);
        OnFile::requireEmployee(db, sheet.handler);
        // The operator's name is written only on request, from dm.currentOperatorName at this
        // moment.
        if (withOperator) {
            // Updates every row of the number in the warehouse, whatever its state.
            Sql::exec(db,
                      QStringLiteral("update StockPD set Personnel_Name=:h,PD_FW=:f,PD_BZ=:b,U_Name=:u "
                                     "where pd_id=:n and W_Name=:w"),
                      {sheet.handler, sheet.scope, sheet.remark, dm.currentOperatorName(), sheet.number,
                       sheet.warehouse});
        } else {
            Sql::exec(db,
                      QStringLiteral("update StockPD set Personnel_Name=:h,PD_FW=:f,PD_BZ=:b "
                                     "where pd_id=:n and W_Name=:w"),
                      {sheet.handler, sheet.scope, sheet.remark, sheet.number, sheet.warehouse});
        }
        tx.commit();
    });
}

// Returns 0 for a sheet that is fully corrected or unknown.
int remove(const QSqlDatabase& db, const QString& number) {
    // A corrected sheet is history; only open rows go.
    return Sql::execCount(db, QStringLiteral("delete from StockPD where pd_id=:n and PDZT=:open"),
                          {number, int(cssOpen)});
}

Statement openSheetsStatement(const OpenFilter& filter) {
    // One entry per distinct combination of the five columns, and only rows still open.
    Statement st{QStringLiteral("select distinct PD_ID,Date_Time,W_Name,U_Name,Personnel_Name from StockPD "
                                "where PDZT=:open"),
                 {int(cssOpen)}};
    if (!filter.warehouse.isEmpty()) {
        st.sql += QStringLiteral(" and W_Name=:w");
        st.params << filter.warehouse;
    }
    if (!filter.operatorName.isEmpty()) {
        st.sql += QStringLiteral(" and U_Name=:u");
        st.params << filter.operatorName;
    }
    // The period applies only when both dates are given; one date alone filters nothing.
    if (filter.from && filter.to) {
        const Statement p =
            Period::condition(QStringLiteral("Date_Time"), Period::days(*filter.from, *filter.to));
        st.sql += QStringLiteral(" and ") + p.sql;
        st.params += p.params;
    }
    st.sql += QStringLiteral(" order by PD_ID");
    return st;
}

std::optional<Sheet> openSheet(const QSqlDatabase& db, const QString& number) {
    // The header is read from the sheet's lowest-id open row; a sheet whose rows are all corrected
    // cannot be opened.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select W_Name,Date_Time,Personnel_Name,PD_FW,PD_BZ from StockPD "
                                           "where pd_id=:n and PDZT=:open order by id limit 1"),
                            {number, int(cssOpen)});
    if (!Sql::next(q)) return std::nullopt;
    Sheet s;
    s.number = number;
    s.stored = true;
    s.warehouse = q.value(0).toString();
    // Only the first ten characters of Date_Time are parsed, so a stored time part is dropped.
    s.date = QDate::fromString(q.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    s.handler = q.value(2).toString();
    s.scope = q.value(3).toString();
    s.remark = q.value(4).toString();
    return s;
}

Statement historyStatement(const HistoryFilter& filter) {
    // The period is always applied here, unlike the open-sheet list.
    const Statement p = Period::condition(QStringLiteral("Date_Time"), Period::days(filter.from, filter.to));
    Statement st{QStringLiteral("select id,PD_ID,Date_Time,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,"
                                "Part_SL*Part_CB as Part_ZJE,PD_SL,PD_SL-Part_SL as YK_sl,"
                                "(PD_SL-Part_SL)*Part_CB as YK_je,U_Name,Personnel_Name,PDZT from StockPD "
                                "where PDZT=:done and ") +
                     p.sql,
                 {int(cssPosted)}};
    st.params += p.params;
    if (!filter.warehouse.isEmpty()) {
        st.sql += QStringLiteral(" and W_Name=:w");
        st.params << filter.warehouse;
    }
    if (!filter.operatorName.isEmpty()) {
        st.sql += QStringLiteral(" and U_Name=:u");
        st.params << filter.operatorName;
    }
    // Ordered by number, then id, so the lines of one sheet stay together in the order they were
    // made.
    st.sql += QStringLiteral(" order by PD_ID,id");
    return st;
}

namespace {
// The booked amount is counted minus the stock at correction: book 10, held 8 and counted 9 give a
// booked difference of 1.
QString movedLine(const QString& partId, double book, double held, double counted) {
    return QStringLiteral("配件编码：%1  盘点时库存：%2  修正时库存：%3  盈亏数量：%4")
        .arg(partId, Quantity::toText(book), Quantity::toText(held),
             Quantity::toText(Quantity::add(counted, -held)));
}
} // namespace

QString correctedText(const CorrectionResult& result) {
    // Without moved parts the plain CorrectedText is shown.
    if (result.moved.isEmpty()) return CorrectedText;
    return CorrectedText + QStringLiteral("\n以下配件在盘点后库存有变动，已按修正时的库存记账：\n") +
           result.moved.join(QLatin1Char('\n'));
}

CorrectionResult correct(TDM& dm, const Sheet& sheet, Messages& messages, QDateTime now) {
    using Status = CorrectionResult::Status;
    CorrectionResult result;
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();

    // The permission is checked before any database work, and a refusal ends the correction with
    // NoPermission.
    if (!HasRight(ctx, strPostStocktake, messages)) {
        result.status = Status::NoPermission;
        return result;
    }
    const PostResult run = PostingRun::run(
        dm, {
                // A sheet of a warehouse renamed meanwhile finds no lines of its name.
                .check =
                    [&] {
                        OnFile::requireWarehouse(db, sheet.warehouse);
                        return checkSave(db, sheet);
                    },
                .ask =
                    [&] {
                        if (!messages.question(Messages::SystemPrompt(), CorrectQuestion))
                            return PostResult::Status::Declined;
                        // The time is read only once the operator has said yes, so the booking
                        // carries the time of the answer and not of the click.
                        if (!now.isValid()) now = QDateTime::currentDateTime();
                        return PostResult::Status::Posted;
                    },
                .write =
                    [&](const QString&, const QString&, PostResult& posted) {
                        // The stamp joins the sheet's date with the time of `now`, for every
                        // movement this correction books.
                        const QString stamp = dateText(sheet.date) + QLatin1Char(' ') +
                                              now.toString(QStringLiteral("HH:mm:ss"));
                        OnFile::requireWarehouse(db, sheet.warehouse);
                        OnFile::requireEmployee(db, sheet.handler);

                        // The counted parts, read before the rows are marked: the lines of one
                        // part (codes compare without case, as the database does) add up.
                        std::vector<CountedPart> parts;
                        // Read ordered by id, so each part's cost and book quantity come from its
                        // first line.
                        QSqlQuery q = Sql::exec(
                            db,
                            QStringLiteral("select P_ID,PD_SL,Part_CB,Part_SL from StockPD "
                                           "where pd_id=:n and W_Name=:w and PDZT=:open order by id"),
                            {sheet.number, sheet.warehouse, int(cssOpen)});
                        while (Sql::next(q)) {
                            const QString partId = q.value(0).toString();
                            const double counted = Quantity::fromVariant(q.value(1));
                            auto it = std::find_if(parts.begin(), parts.end(), [&](const CountedPart& p) {
                                return p.partId.compare(partId, Qt::CaseInsensitive) == 0;
                            });
                            if (it == parts.end())
                                parts.push_back({partId, counted, Currency::fromVariant(q.value(2)),
                                                 Quantity::fromVariant(q.value(3))});
                            else
                                it->counted = Quantity::add(it->counted, counted);
                        }

                        // Marking first: of two corrections of one sheet only the first finds
                        // open rows, and the second books nothing.
                        const int marked = Sql::execCount(
                            db,
                            QStringLiteral("update StockPD set PDZT=:done,U_Name=:u,Personnel_Name=:h "
                                           "where pd_id=:n and W_Name=:w and PDZT=:open"),
                            {int(cssPosted), ctx.OperatorName, sheet.handler, sheet.number, sheet.warehouse,
                             int(cssOpen)});
                        if (marked == 0) {
                            posted.status = PostResult::Status::Stale; // rolls back
                            return;
                        }

                        // Stands for the partner and settlement fields that a count does not have.
                        const QString none = QStringLiteral("");
                        for (const CountedPart& p : parts) {
                            // The stock as it stands now in the warehouse, inside the transaction,
                            // is what the difference is taken against.
                            const StockRow row = readStockRow(db, p.partId, sheet.warehouse);
                            // Quantity::sumIsZero compares the book quantity with the stock held
                            // now; a difference means the stock moved after the sheet was made.
                            if (!Quantity::sumIsZero(p.book, -row.qty)) {
                                // The stock moved since the sheet was made: the history
                                // shows the difference booked, and the operator is told.
                                Sql::exec(db,
                                          QStringLiteral("update StockPD set Part_SL=:q where pd_id=:n and "
                                                         "W_Name=:w and PDZT=:done and P_ID=:p"),
                                          {row.qty, sheet.number, sheet.warehouse, int(cssPosted), p.partId});
                                result.moved << movedLine(p.partId, p.book, row.qty, p.counted);
                            }
                            // A part whose count equals the stock held now needs no booking and
                            // gets no number.
                            if (Quantity::sumIsZero(p.counted, -row.qty)) continue;
                            const double difference = Quantity::add(p.counted, -row.qty);
                            const bool loss = difference < 0;
                            // At most one loss number and one gain number per correction: the
                            // first part of each kind takes a free number, and the later ones
                            // share it.
                            QString& number = loss ? result.lossNumber : result.gainNumber;
                            if (number.isEmpty())
                                number = DocNumbers::freeStamp(
                                    loss ? DocPrefix::Loss : DocPrefix::Overflow, now,
                                    [&](const QString& id) { return DocNumbers::isTaken(db, id); });
                            // The rows counts are per part, not per line, since the lines of one
                            // part were added up above.
                            ++(loss ? result.lossRows : result.gainRows);
                            // The signed difference is booked at the part's first-line cost:
                            // counted 7 with 10 held posts a loss with sl -3.
                            StockLedger::post(db, {.docId = number,
                                                   .kind = loss ? smkLoss : smkOverflow,
                                                   .ztsm = loss ? Ztsm::CountLoss : Ztsm::CountOverflow,
                                                   .partId = p.partId,
                                                   .warehouse = sheet.warehouse,
                                                   .price = p.cost,
                                                   .sl = difference,
                                                   .dateTime = stamp,
                                                   .operatorName = ctx.OperatorName,
                                                   .partnerId = none,
                                                   .partnerName = none,
                                                   .handler = sheet.handler,
                                                   .settlement = none,
                                                   .remark = sheet.remark});
                        }
                    },
                .field = [](const NotOnFile& e) { return OnFile::fieldOf(e, {.employee = Field::Handler}); },
            });
    // PostingRun's outcome is turned into the correction's own status; any status not named here
    // becomes Failed with the run's error.
    switch (run.status) {
    case PostResult::Status::Posted:
        result.status = Status::Corrected;
        return result;
    case PostResult::Status::Refused:
        return {.status = Status::Refused, .refusal = run.refusal};
    case PostResult::Status::Declined:
        return {.status = Status::Declined};
    case PostResult::Status::Stale:
        // Stale comes from the write step finding no open rows, and is shown as the sheet already
        // corrected.
        return {.status = Status::AlreadyCorrected, .refusal = Refusal{AlreadyCorrectedText, QString()}};
    default:
        return {.status = Status::Failed, .error = run.error};
    }
}

} // namespace StockCount
