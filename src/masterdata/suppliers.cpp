/*
 * Reads, checks and writes supplier records in ProvideBasic, and builds the list and picker
 * queries over that table. Code numbering, the default flag, opening balances, reference counts
 * and deletion go through the shared Partners functions with the supplier side. add and modify
 * check the fields first. They then run their existence and default checks inside the same
 * transaction as the writes.
 */
#include "suppliers.h"

#include "partnerledger.h"
#include "partners.h"
#include "pinyin.h"
#include "sql.h"

#include <QSqlQuery>

namespace Suppliers {

namespace {

const Partners::Side kSide = Partners::Side::Supplier;

const QString kExists = QStringLiteral("该供货商编号已经存在，请重新输入！");
const QString kDefaultTaken = QStringLiteral("默认供货商已经存在，请重新输入！");
const QString kInUse = QStringLiteral("该供货商已经有往来账务，不能删除！");

QString selectList() {
    return QStringLiteral("select ") + listColumns().join(QLatin1Char(',')) +
           QStringLiteral(" from ProvideBasic");
}

// The search over code, name, short code and telephone, its four values
// appended to params.
QString searchCondition(const QString& pattern, QVariantList& params) {
    // Placeholders are numbered after the parameters already present, so the condition can follow
    // others. For example, with one parameter already present it uses :v1 to :v4.
    const int n = params.size();
    params << pattern << pattern << pattern << pattern;
    return QStringLiteral("(Provide_id like :v%1 or Provide_Name like :v%2 or Provide_NameShort like :v%3 or "
                          "Provide_Tel like :v%4)")
        .arg(n)
        .arg(n + 1)
        .arg(n + 2)
        .arg(n + 3);
}

SupplierRecord fromRow(const QSqlQuery& q) {
    SupplierRecord r;
    r.Provide_id = q.value(QStringLiteral("Provide_id")).toString();
    r.Provide_Name = q.value(QStringLiteral("Provide_Name")).toString();
    r.Provide_NameShort = q.value(QStringLiteral("Provide_NameShort")).toString();
    r.Provide_Linkman = q.value(QStringLiteral("Provide_Linkman")).toString();
    r.Provide_Tel = q.value(QStringLiteral("Provide_Tel")).toString();
    r.Provide_Address = q.value(QStringLiteral("Provide_Address")).toString();
    r.Provide_BZ = q.value(QStringLiteral("Provide_BZ")).toString();
    r.Provide_Stop = q.value(QStringLiteral("Provide_Stop")).toInt() != 0;
    r.mr = q.value(QStringLiteral("mr")).toInt() != 0;
    r.Provide_Qcje = Currency::fromVariant(q.value(QStringLiteral("Provide_Qcje")));
    r.Provide_Money = Currency::fromVariant(q.value(QStringLiteral("Provide_Money")));
    return r;
}

} // namespace

QString nextCode(const QSqlDatabase& db) {
    return Partners::nextCode(db, kSide);
}

// Only code and name are required. A value that is blank after trimming counts as empty, and the
// field name lets the screen focus the control concerned.
std::optional<Refusal> checkFields(const SupplierRecord& s) {
    if (s.Provide_id.trimmed().isEmpty())
        return Refusal{QStringLiteral("供货商编号不能为空，请重新输入！"), QStringLiteral("Provide_id")};
    if (s.Provide_Name.trimmed().isEmpty())
        return Refusal{QStringLiteral("供货商名称不能为空，请重新输入！"), QStringLiteral("Provide_Name")};
    return std::nullopt;
}

std::optional<Refusal> add(const QSqlDatabase& db, const SupplierRecord& s, const QDateTime& moment) {
    if (auto refusal = checkFields(s)) return refusal;
    // Code and name are stored trimmed.
    const QString code = s.Provide_id.trimmed();
    const QString name = s.Provide_Name.trimmed();
    const Currency opening = s.Provide_Qcje.toCents(); // an opening balance is whole cents
    Transaction t(db);
    if (Partners::codeExists(db, kSide, code)) return Refusal{kExists, QStringLiteral("Provide_id")};
    if (s.mr && Partners::otherDefault(db, kSide)) return Refusal{kDefaultTaken, QStringLiteral("mr")};
    // Provide_NameShort is always derived from the trimmed name; the short code in the record is
    // not used.
    Sql::exec(
        db,
        QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Linkman,"
                       "Provide_Tel,Provide_Address,Provide_BZ,Provide_Stop,mr) "
                       "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
        {code, name, pinyinShortCode(name), s.Provide_Linkman, s.Provide_Tel, s.Provide_Address, s.Provide_BZ,
         s.Provide_Stop ? 1 : 0, s.mr ? 1 : 0});
    // The ledger's opening balance is set even when it is zero. An opening row is added only for a
    // non-zero amount.
    PartnerLedger::setOpeningBalance(db, kSide, code, opening);
    if (!opening.isZero()) Partners::insertOpeningRow(db, kSide, code, name, opening, moment);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> modify(const QSqlDatabase& db, const SupplierRecord& s, const QDateTime& moment) {
    if (auto refusal = checkFields(s)) return refusal;
    const QString code = s.Provide_id.trimmed();
    const QString name = s.Provide_Name.trimmed();
    const Currency opening = s.Provide_Qcje.toCents(); // an opening balance is whole cents
    Transaction t(db);
    // Unlike add, this passes the supplier's own code to the default check.
    if (s.mr && Partners::otherDefault(db, kSide, code)) return Refusal{kDefaultTaken, QStringLiteral("mr")};
    // The stored name is read first. Its absence means the supplier no longer exists, and
    // comparing it with the new name decides whether copies of the name are renamed.
    const QVariant stored = Sql::scalar(
        db,
        QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0 order by rowid limit 1"),
        {code});
    if (!stored.isValid()) throw DbError(QStringLiteral("该供货商已经不存在！"));
    // The lock is read before the update. When it is locked, the stored opening balance stays and
    // the edited amount is dropped.
    const bool locked = Partners::openingBalanceLocked(db, kSide, code);
    // The code itself is never changed here; it only selects the row.
    Sql::exec(
        db,
        QStringLiteral("update ProvideBasic set Provide_Name=:v0,Provide_NameShort=:v1,Provide_Linkman=:v2,"
                       "Provide_Tel=:v3,Provide_Address=:v4,Provide_BZ=:v5,Provide_Stop=:v6,mr=:v7 "
                       "where Provide_id=:v8"),
        {name, pinyinShortCode(name), s.Provide_Linkman, s.Provide_Tel, s.Provide_Address, s.Provide_BZ,
         s.Provide_Stop ? 1 : 0, s.mr ? 1 : 0, code});
    if (!locked) Partners::setOpeningBalance(db, kSide, code, name, opening, moment);
    if (name != stored.toString()) Partners::renameCopies(db, kSide, code, name);
    t.commit();
    return std::nullopt;
}

std::optional<SupplierRecord> load(const QSqlDatabase& db, const QString& code) {
    // "order by rowid limit 1" takes the earliest row if a code occurs more than once.
    QSqlQuery q = Sql::exec(db, selectList() + QStringLiteral(" where Provide_id=:v0 order by rowid limit 1"),
                            {code.trimmed()});
    if (!Sql::next(q)) return std::nullopt;
    SupplierRecord r = fromRow(q);
    // openingLocked is computed through Partners, not read from the row.
    r.openingLocked = Partners::openingBalanceLocked(db, kSide, r.Provide_id);
    return r;
}

std::optional<SupplierRecord> defaultSupplier(const QSqlDatabase& db) {
    const std::optional<QString> code = Partners::defaultCode(db, kSide);
    if (!code) return std::nullopt;
    return load(db, *code);
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, const QString& code) {
    // Any reference at all blocks deletion. The empty field means no control is focused.
    if (Partners::references(db, kSide, code) > 0) return Refusal{kInUse, {}};
    return std::nullopt;
}

std::optional<Refusal> remove(const QSqlDatabase& db, const QString& code) {
    // A false return is reported with the same in-use message that deleteRefusal gives.
    if (!Partners::remove(db, kSide, code)) return Refusal{kInUse, {}};
    return std::nullopt;
}

const QStringList& listColumns() {
    static const QStringList columns{"Provide_id",
                                     "Provide_Name",
                                     "Provide_NameShort",
                                     "Provide_Linkman",
                                     "Provide_Tel",
                                     "Provide_Address",
                                     "Provide_Money",
                                     "Provide_Qcje",
                                     "Provide_BZ",
                                     "Provide_Stop",
                                     "mr"};
    return columns;
}

Statement listStatement(const QString& text, bool showDisabled) {
    // Rows with an empty code are left out, and every later condition can start with " and ".
    Statement s{selectList() + QStringLiteral(" where Provide_id<>''")};
    const QString trimmed = text.trimmed();
    // The text is trimmed before it is wrapped in %, so " abc " searches for %abc%.
    if (!trimmed.isEmpty())
        s.sql += QStringLiteral(" and ") +
                 searchCondition(QLatin1Char('%') + trimmed + QLatin1Char('%'), s.params);
    if (!showDisabled) {
        // Disabled suppliers are hidden unless asked for. The placeholder takes the next free
        // number.
        s.sql += QStringLiteral(" and Provide_Stop=:v%1").arg(s.params.size());
        s.params << 0;
    }
    return s;
}

Statement pickerStatement(const QString& text) {
    // The picker lists only enabled suppliers. Unlike the list, it puts the untrimmed text into
    // the pattern, so surrounding spaces become part of the search.
    Statement s{selectList() + QStringLiteral(" where Provide_Stop=:v0"), {0}};
    if (!text.trimmed().isEmpty())
        s.sql +=
            QStringLiteral(" and ") + searchCondition(QLatin1Char('%') + text + QLatin1Char('%'), s.params);
    return s;
}

} // namespace Suppliers
