/*
 * Implements the rules suppliers and customers share, over the tables PartnerLedger::tables gives
 * each side. Lookups are single queries. add and modify work inside a transaction: they refuse a
 * missing employee, a taken code or a second default, build their columns from written(), and pass
 * the opening balance to PartnerLedger::open. Name copies are rewritten through renamedRows, where
 * sideFilter keeps the other side's rows out of tables both sides use. references() counts those
 * same tables so that removalRefusal can block deletion. Each write path announces its change
 * through ChangeHub before committing.
 */
#include "partners.h"

#include "changes.h"
#include "codes.h"
#include "masterrecords.h"
#include "onfile.h"
#include "pinyin.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace Partners {

namespace {

// Rows of one side that name a partner by code, with the column holding the
// copy of its name, and how they are told apart from the other side's rows.
struct SideRows {
    // All: the table holds only this side's rows. Kinds: rows are kept by their Zt movement kind.
    // Prefixes: rows are kept by the start of their id.
    enum Filter { All, Kinds, Prefixes };
    // Table and column names are spliced into SQL text through id(), not bound as values.
    const char* table;
    const char* codeColumn;
    const char* nameColumn;
    Filter filter;
};

// In the order the rename rewrites them.
const std::vector<SideRows>& renamedRows(Side side) {
    // Del_PJ, Del_StockChange, StockChange and TempSheet appear in both lists, so they always
    // carry a filter. TempSheet holds the partner in Provide_id and Provide_name for customers
    // too.
    static const std::vector<SideRows> supplier{{"Del_PJ", "dw_id", "dw_Name", SideRows::Prefixes},
                                                {"Del_StockChange", "DW_ID", "DW_Name", SideRows::Kinds},
                                                {"GhsFk", "Provide_id", "Provide_Name", SideRows::All},
                                                {"PJ_RK", "Provide_id", "Provide_Name", SideRows::All},
                                                {"StockChange", "DW_ID", "DW_Name", SideRows::Kinds},
                                                {"TempSheet", "Provide_id", "Provide_Name", SideRows::Kinds}};
    static const std::vector<SideRows> customer{{"Del_PJ", "dw_id", "dw_Name", SideRows::Prefixes},
                                                {"Del_StockChange", "DW_ID", "DW_Name", SideRows::Kinds},
                                                {"KhFk", "C_id", "C_Name", SideRows::All},
                                                {"PJ_CK", "C_id", "C_Name", SideRows::All},
                                                {"Quotations", "C_ID", "C_Name", SideRows::All},
                                                {"StockChange", "DW_ID", "DW_Name", SideRows::Kinds},
                                                {"TempSheet", "Provide_id", "Provide_Name", SideRows::Kinds}};
    return side == Side::Supplier ? supplier : customer;
}

using PartnerLedger::SideInfo;

// Quotes names, since they go into the statement text rather than into bound parameters.
QString id(const QString& name) {
    return Sql::quotedIdentifier(name);
}

QString id(const char* name) {
    return id(QString::fromLatin1(name));
}

// The condition that keeps a row set to the side's own rows, with its values
// appended to `params` (placeholders numbered from params' size).
QString sideFilter(const SideInfo& s, SideRows::Filter filter, QVariantList& params) {
    // Placeholders continue after the values already bound. For example, with params {code} and
    // two kinds, the result is " and Zt in (:v1,:v2)" and params grows to three values. Each
    // prefix gets a trailing "%" for its like. All yields an empty string.
    QStringList parts;
    if (filter == SideRows::Kinds) {
        for (int kind : s.moveKinds) {
            parts << QStringLiteral(":v%1").arg(params.size());
            params << kind;
        }
        return QStringLiteral(" and Zt in (%1)").arg(parts.join(QLatin1Char(',')));
    }
    if (filter == SideRows::Prefixes) {
        for (const QString& prefix : s.docPrefixes) {
            parts << QStringLiteral("id like :v%1").arg(params.size());
            params << prefix + QLatin1Char('%');
        }
        return QStringLiteral(" and (%1)").arg(parts.join(QStringLiteral(" or ")));
    }
    return {};
}

// The columns of the record's fields both sides have, beyond the ledger's
// (code, name, linkman, telephone).
struct RecordColumns {
    const char* shortName;
    const char* address;
    const char* remark;
    const char* stopped;
};

const RecordColumns& recordColumns(Side side) {
    static const RecordColumns supplier{"Provide_NameShort", "Provide_Address", "Provide_BZ", "Provide_Stop"};
    static const RecordColumns customer{"C_NameShort", "C_Address", "C_BZ", "C_Stop"};
    return side == Side::Supplier ? supplier : customer;
}

// What every save writes but the code and the default flag, in the order of
// the statements: the fields both sides have, then the side's own.
Saved::Columns written(Side side, const Saved& p) {
    // The name is trimmed before its pinyin short code is made, so both agree. p.own comes last,
    // after the shared columns, and stopped is stored as 1 or 0.
    const SideInfo& s = PartnerLedger::tables(side);
    const RecordColumns& c = recordColumns(side);
    const QString name = p.name.trimmed();
    Saved::Columns columns{{s.name, name},
                           {QString::fromLatin1(c.shortName), pinyinShortCode(name)},
                           {s.linkman, p.linkman},
                           {s.tel, p.tel},
                           {QString::fromLatin1(c.address), p.address},
                           {QString::fromLatin1(c.remark), p.remark},
                           {QString::fromLatin1(c.stopped), p.stopped ? 1 : 0}};
    return columns + p.own;
}

// The refusal when the employee the record names is no longer on file:
// another copy renamed or deleted him since the editor offered him.
std::optional<Refusal> employeeGone(const QSqlDatabase& db, const Saved& partner) {
    // A nullopt result means the named employee was found on file, or none is named.
    return OnFile::refusal({.employee = partner.employeeField},
                           [&] { OnFile::requireEmployee(db, partner.employee); });
}

} // namespace

QString nextCode(const QSqlDatabase& db, Side side) {
    const SideInfo& s = PartnerLedger::tables(side);
    return MasterRecords::nextCode(db, s.master, s.code);
}

bool codeExists(const QSqlDatabase& db, Side side, const QString& code) {
    const SideInfo& s = PartnerLedger::tables(side);
    // The code is trimmed; case and other matching are left to the database's comparison.
    return Sql::scalar(db,
                       QStringLiteral("select count(*) from %1 where %2=:v0").arg(id(s.master), id(s.code)),
                       {code.trimmed()})
               .toInt() > 0;
}

bool otherDefault(const QSqlDatabase& db, Side side, const QString& exceptCode) {
    const SideInfo& s = PartnerLedger::tables(side);
    // Any non-zero mr counts as the default flag. Without exceptCode, the partner being added is
    // not in the table yet, so every row is counted.
    if (exceptCode.trimmed().isEmpty())
        return Sql::scalar(db, QStringLiteral("select count(*) from %1 where mr<>0").arg(id(s.master)))
                   .toInt() > 0;
    return Sql::scalar(db,
                       QStringLiteral("select count(*) from %1 where mr<>0 and %2<>:v0")
                           .arg(id(s.master), id(s.code)),
                       {exceptCode.trimmed()})
               .toInt() > 0;
}

std::optional<QString> defaultCode(const QSqlDatabase& db, Side side) {
    const SideInfo& s = PartnerLedger::tables(side);
    // When several rows carry the flag, the oldest rowid wins. No row gives an invalid variant and
    // so nullopt.
    const QVariant v = Sql::scalar(
        db,
        QStringLiteral("select %1 from %2 where mr<>0 order by rowid limit 1").arg(id(s.code), id(s.master)));
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

std::optional<OpeningRow> openingRow(const QSqlDatabase& db, Side side, const QString& code) {
    std::vector<OpeningRow> rows = PartnerLedger::openingRows(db, side, code.trimmed());
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

bool openingBalanceLocked(const QSqlDatabase& db, Side side, const QString& code) {
    const SideInfo& s = PartnerLedger::tables(side);
    const QString c = code.trimmed();
    // Only the code's first record is read, matching what modify updates. A missing record returns
    // true.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select %1,%2 from %3 where %4=:v0 order by rowid limit 1")
                                .arg(id(s.balance), id(s.opening), id(s.master), id(s.code)),
                            {c});
    if (!Sql::next(q)) return true;
    const Currency balance = Currency::fromVariant(q.value(0));
    const Currency opening = Currency::fromVariant(q.value(1));
    if (balance != opening) return true;
    const std::vector<OpeningRow> rows = PartnerLedger::openingRows(db, side, c);
    // With no opening row, only a zero opening balance stays editable.
    if (rows.empty()) return !opening.isZero();
    if (rows.size() > 1) return true;
    const OpeningRow& r = rows.front();
    // A single row counts as untouched if it has no discount, has due or paid at zero, and has due
    // minus paid equal to the opening balance. Opening 500 with due 500 and paid 0 is untouched.
    // Due 500 and paid 200 gives 300, so it is locked. Opening -300 with due 0 and paid 300 is
    // untouched.
    const bool untouched =
        r.discount.isZero() && (r.due.isZero() || r.paid.isZero()) && r.due - r.paid == opening;
    return !untouched;
}

int references(const QSqlDatabase& db, Side side, const QString& code) {
    const SideInfo& s = PartnerLedger::tables(side);
    const QString c = code.trimmed();
    // Every stock movement under the code counts, whichever side it belongs to.
    int n = Sql::scalar(db, QStringLiteral("select count(*) from StockChange where DW_ID=:v0"), {c}).toInt();
    for (const SideRows& rows : renamedRows(side)) {
        // Skipped here because the unfiltered count above already includes its rows.
        if (QLatin1String(rows.table) == QLatin1String("StockChange")) continue;
        QVariantList params{c};
        QString sql =
            QStringLiteral("select count(*) from %1 where %2=:v0").arg(id(rows.table), id(rows.codeColumn));
        sql += sideFilter(s, rows.filter, params);
        // The two placeholder numbers are computed from params' size before the two values are
        // appended, so they follow any filter values. coalesce makes a null kind or summary
        // compare as 0 or empty.
        if (QLatin1String(rows.table) == s.header) {
            // The opening row goes with the partner; it does not keep it.
            sql += QStringLiteral(" and not (coalesce(dj_zt,0)=:v%1 and coalesce(%2,'')=:v%3)")
                       .arg(params.size())
                       .arg(id(s.summary))
                       .arg(params.size() + 1);
            params << s.settlementKind << OpeningBalanceText;
        }
        n += Sql::scalar(db, sql, params).toInt();
    }
    return n;
}

QStringList renamedColumns(Side side) {
    // Same order as renameCopies, because both walk renamedRows.
    QStringList columns;
    for (const SideRows& rows : renamedRows(side))
        columns << QString::fromLatin1(rows.table) + QLatin1Char('.') + QString::fromLatin1(rows.nameColumn);
    return columns;
}

void renameCopies(const QSqlDatabase& db, Side side, const QString& code, const QString& newName) {
    const SideInfo& s = PartnerLedger::tables(side);
    for (const SideRows& rows : renamedRows(side)) {
        // The new name binds to :v0 and the code to :v1, so the side filter starts at :v2. The
        // code is used as given, without trimming.
        QVariantList params{newName, code};
        QString sql = QStringLiteral("update %1 set %2=:v0 where %3=:v1")
                          .arg(id(rows.table), id(rows.nameColumn), id(rows.codeColumn));
        sql += sideFilter(s, rows.filter, params);
        Sql::exec(db, sql, params);
    }
    ChangeHub::announce(db, Change::Documents);
}

std::optional<Refusal> add(const QSqlDatabase& db, Side side, const Saved& partner, const Texts& texts,
                           const QDateTime& moment) {
    // Every refusal returns before commit, so nothing is written for a refused add. The checks run
    // in this order: employee, then code, then default.
    const SideInfo& s = PartnerLedger::tables(side);
    const QString code = partner.code.trimmed();
    const QString name = partner.name.trimmed();
    const Currency opening = partner.opening.toCents();
    Transaction t(db);
    if (auto gone = employeeGone(db, partner)) return gone;
    if (codeExists(db, side, code)) return Refusal{texts.exists, s.code};
    if (partner.isDefault && otherDefault(db, side)) return Refusal{texts.defaultTaken, QStringLiteral("mr")};
    QStringList columns, values;
    QVariantList params;
    // The column order is the code, then the shared and own columns, then ownAdded, then mr as 1
    // or 0. Placeholders are numbered by position in that order.
    const Saved::Columns row = Saved::Columns{{s.code, code}} + written(side, partner) + partner.ownAdded +
                               Saved::Columns{{QStringLiteral("mr"), partner.isDefault ? 1 : 0}};
    for (const auto& [column, value] : row) {
        columns << id(column);
        values << QStringLiteral(":v%1").arg(params.size());
        params << value;
    }
    Sql::exec(db,
              QStringLiteral("insert into %1(%2) values(%3)")
                  .arg(id(s.master), columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
              params);
    PartnerLedger::open(db, side, {code, name, opening, moment});
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> modify(const QSqlDatabase& db, Side side, const Saved& partner, const Texts& texts,
                              const QDateTime& moment) {
    const SideInfo& s = PartnerLedger::tables(side);
    const QString code = partner.code.trimmed();
    const QString name = partner.name.trimmed();
    Transaction t(db);
    if (auto gone = employeeGone(db, partner)) return gone;
    // The partner's own code is excluded, so re-saving the current default is not refused.
    if (partner.isDefault && otherDefault(db, side, code))
        return Refusal{texts.defaultTaken, QStringLiteral("mr")};
    // A vanished partner throws DbError with texts.missing rather than returning a Refusal.
    const QVariant stored =
        Sql::scalar(db,
                    QStringLiteral("select %1 from %2 where %3=:v0 order by rowid limit 1")
                        .arg(id(s.name), id(s.master), id(s.code)),
                    {code});
    if (!stored.isValid()) throw DbError(texts.missing);
    // Decided before anything is written in this save.
    const bool locked = openingBalanceLocked(db, side, code);
    QStringList set;
    QVariantList params;
    for (const auto& [column, value] :
         written(side, partner) + Saved::Columns{{QStringLiteral("mr"), partner.isDefault ? 1 : 0}}) {
        set << QStringLiteral("%1=:v%2").arg(id(column)).arg(params.size());
        params << value;
    }
    // The code is bound last, so its placeholder is the final index, params.size() - 1.
    params << code;
    // The code's first record, the one read above and shown by every list.
    Sql::exec(db,
              QStringLiteral("update %1 set %2 where ").arg(id(s.master), set.join(QLatin1Char(','))) +
                  SameCode::firstOf(id(s.master), id(s.code), QStringLiteral(":v%1").arg(params.size() - 1)),
              params);
    // While locked, the edited opening balance is ignored and the existing opening row stays as it
    // is.
    if (!locked) PartnerLedger::open(db, side, {code, name, partner.opening.toCents(), moment, true});
    // An exact comparison, so changing "abc" to "ABC" counts as a rename.
    if (name != stored.toString()) {
        renameCopies(db, side, code, name);
        // The boxes and lists that chose the partner by name follow it,
        // unless another partner still bears the old name: they may have
        // chosen that one.
        if (!Sql::scalar(db,
                         QStringLiteral("select 1 from %1 where %2=:v0 collate binary limit 1")
                             .arg(id(s.master), id(s.name)),
                         {stored})
                 .isValid())
            ChangeHub::announceRename(db,
                                      side == Side::Customer ? ListedName::Customer : ListedName::Supplier,
                                      stored.toString(), name);
        else
            ChangeHub::announce(db, Change::PartnerBalances);
    } else
        // The lists and pickers of the partners show the record as saved
        // (a telephone changed), also where its opening balance is locked
        // and nothing else was written.
        ChangeHub::announce(db, Change::PartnerBalances);
    t.commit();
    return std::nullopt;
}

namespace {

SameCode::Standing standingOf(const QSqlDatabase& db, Side side, qint64 row) {
    const SideInfo& s = PartnerLedger::tables(side);
    return SameCode::standing(db, id(s.master), id(s.code), row);
}

// Rows that name the partner by its code alone beyond those references()
// counts: its opening rows, and a customer's cars and last prices.
bool codeHasRows(const QSqlDatabase& db, Side side, const QString& code) {
    // Opening rows are checked for both sides; only customers have cars and last-price rows. The
    // single :v0 value serves all three subqueries.
    if (!PartnerLedger::openingRows(db, side, code).empty()) return true;
    if (side == Side::Supplier) return false;
    return Sql::scalar(
               db,
               QStringLiteral("select exists(select 1 from C_CarBasic where C_ID=:v0) or exists(select 1 "
                              "from khxsje where C_id=:v0) or exists(select 1 from khxsthje where "
                              "C_id=:v0)"),
               {code})
        .toBool();
}

std::optional<Refusal> removalRefusal(const QSqlDatabase& db, Side side, const SameCode::Standing& partner,
                                      const Texts& texts) {
    // Another record of a repeated code owns none of the code's rows.
    if (!partner.onFile || !partner.first) return std::nullopt;
    // texts.inUse takes precedence over the repeated-code refusal.
    if (references(db, side, partner.code) > 0) return Refusal{texts.inUse};
    // A code that is not repeated needs no such check, because remove deletes its opening rows
    // with it.
    if (partner.repeated && codeHasRows(db, side, partner.code))
        return Refusal{SameCode::repeatedText(texts.codeLabel, partner.code)};
    return std::nullopt;
}

} // namespace

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, Side side, qint64 row, const Texts& texts) {
    return removalRefusal(db, side, standingOf(db, side, row), texts);
}

std::optional<Refusal> remove(const QSqlDatabase& db, Side side, const SameCode::Chosen& chosen,
                              const Texts& texts, const QStringList& fields) {
    const SideInfo& s = PartnerLedger::tables(side);
    Transaction t(db);
    // The standing is read again inside the transaction, comparing the row's code, name and fields
    // with what the list showed.
    const SameCode::Standing partner =
        SameCode::standing(db, id(s.master), id(s.code), id(s.name), chosen, fields);
    // Needed here because removalRefusal lets an off-file row pass, and the delete below would
    // then run against a changed row.
    if (!partner.onFile) return Refusal{SameCode::changedText()};
    if (auto refusal = removalRefusal(db, side, partner, texts)) return refusal;
    // Only the chosen rowid is deleted; other records sharing its code stay.
    Sql::exec(db, QStringLiteral("delete from %1 where rowid=:v0").arg(id(s.master)), {chosen.row});
    // With a repeated code, the opening rows are kept because the remaining record still owns
    // them.
    if (!partner.repeated) PartnerLedger::removeOpening(db, side, partner.code);
    // The lists and name boxes of the partners no longer offer it.
    ChangeHub::announce(db, Change::PartnerBalances);
    t.commit();
    return std::nullopt;
}

} // namespace Partners
