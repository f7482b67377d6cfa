/*
 * Handles the supplier side of the shared partner rules: each write checks the code and name, maps
 * the record to Partners::Saved and hands it to Partners with Side::Supplier and the supplier
 * texts. The list and picker statements are built here over ProvideBasic, with positional :vN
 * parameters numbered after those already in the statement. load reads one row by code and adds
 * whether the opening balance is locked.
 */
#include "suppliers.h"

#include "partners.h"
#include "sql.h"

#include <QSqlQuery>

namespace Suppliers {

namespace {

const Partners::Side kSide = Partners::Side::Supplier;

// The texts Partners answers with for a supplier, and the caption of its code.
const Partners::Texts kTexts{.exists = QStringLiteral("该供货商编号已经存在，请重新输入！"),
                             .defaultTaken = QStringLiteral("默认供货商已经存在，请重新输入！"),
                             .missing = QStringLiteral("该供货商已经不存在！"),
                             .inUse = QStringLiteral("该供货商已经有往来账务，不能删除！"),
                             .codeLabel = QStringLiteral("供货商编号")};

// Provide_NameShort, Provide_Money and openingLocked are not passed: the short code and balances
// are not taken from the editor.
Partners::Saved saved(const SupplierRecord& s) {
    return {.code = s.Provide_id,
            .name = s.Provide_Name,
            .linkman = s.Provide_Linkman,
            .tel = s.Provide_Tel,
            .address = s.Provide_Address,
            .remark = s.Provide_BZ,
            .stopped = s.Provide_Stop,
            .opening = s.Provide_Qcje,
            .isDefault = s.mr};
}

// Columns in listColumns' order, then rowid as RowKey; list, picker and load all read through it.
QString selectList() {
    return QStringLiteral("select ") + listColumns().join(QLatin1Char(',')) +
           QStringLiteral(",rowid as RowKey from ProvideBasic");
}

// The search over code, name, short code and telephone, its four values
// appended to params.
QString searchCondition(const QString& pattern, QVariantList& params) {
    // Placeholders are numbered from the parameters already present: with :v0 in place, the
    // condition uses :v1 to :v4. The same pattern is appended once for each of them.
    const int n = params.size();
    params << pattern << pattern << pattern << pattern;
    return QStringLiteral("(Provide_id like :v%1 or Provide_Name like :v%2 or Provide_NameShort like :v%3 or "
                          "Provide_Tel like :v%4)")
        .arg(n)
        .arg(n + 1)
        .arg(n + 2)
        .arg(n + 3);
}

// openingLocked stays false here; load sets it.
SupplierRecord fromRow(const QSqlQuery& q) {
    SupplierRecord r;
    r.Provide_id = q.value(QStringLiteral("Provide_id")).toString();
    r.Provide_Name = q.value(QStringLiteral("Provide_Name")).toString();
    r.Provide_NameShort = q.value(QStringLiteral("Provide_NameShort")).toString();
    r.Provide_Linkman = q.value(QStringLiteral("Provide_Linkman")).toString();
    r.Provide_Tel = q.value(QStringLiteral("Provide_Tel")).toString();
    r.Provide_Address = q.value(QStringLiteral("Provide_Address")).toString();
    r.Provide_BZ = q.value(QStringLiteral("Provide_BZ")).toString();
    // Any non-zero stored value reads as true.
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

// Each refusal also names the column it concerns.
std::optional<Refusal> checkFields(const SupplierRecord& s) {
    if (s.Provide_id.trimmed().isEmpty())
        return Refusal{QStringLiteral("供货商编号不能为空，请重新输入！"), QStringLiteral("Provide_id")};
    if (s.Provide_Name.trimmed().isEmpty())
        return Refusal{QStringLiteral("供货商名称不能为空，请重新输入！"), QStringLiteral("Provide_Name")};
    return std::nullopt;
}

std::optional<Refusal> add(const QSqlDatabase& db, const SupplierRecord& s, const QDateTime& moment) {
    if (auto refusal = checkFields(s)) return refusal;
    return Partners::add(db, kSide, saved(s), kTexts, moment);
}

std::optional<Refusal> modify(const QSqlDatabase& db, const SupplierRecord& s, const QDateTime& moment) {
    if (auto refusal = checkFields(s)) return refusal;
    return Partners::modify(db, kSide, saved(s), kTexts, moment);
}

std::optional<SupplierRecord> load(const QSqlDatabase& db, const QString& code) {
    // Of several rows with this code, the first stored one is returned.
    QSqlQuery q = Sql::exec(db, selectList() + QStringLiteral(" where Provide_id=:v0 order by rowid limit 1"),
                            {code.trimmed()});
    if (!Sql::next(q)) return std::nullopt;
    SupplierRecord r = fromRow(q);
    // Asked at every load, so a supplier that gained movements since it was last loaded reads as
    // locked.
    r.openingLocked = Partners::openingBalanceLocked(db, kSide, r.Provide_id);
    return r;
}

std::optional<SupplierRecord> defaultSupplier(const QSqlDatabase& db) {
    // A default code whose row is gone by now yields nullopt through load.
    const std::optional<QString> code = Partners::defaultCode(db, kSide);
    if (!code) return std::nullopt;
    return load(db, *code);
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row) {
    return Partners::deleteRefusal(db, kSide, row, kTexts);
}

std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen) {
    // The list's columns go along so that Partners can compare the row with what the list read.
    return Partners::remove(db, kSide, chosen, kTexts, listColumns());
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

ListShape listShape() {
    // Two suppliers of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("Provide_id")});
}

Statement listStatement(const QString& text, bool showDisabled) {
    // Rows with an empty code never reach the list; the picker does not filter them out.
    Statement s{selectList() + QStringLiteral(" where Provide_id<>''")};
    const QString trimmed = text.trimmed();
    // Text " ab " searches with "%ab%" in :v0 to :v3.
    if (!trimmed.isEmpty())
        s.sql += QStringLiteral(" and ") +
                 searchCondition(QLatin1Char('%') + trimmed + QLatin1Char('%'), s.params);
    if (!showDisabled) {
        // The index follows the search values: :v4 after a search, :v0 without one. Only enabled
        // suppliers (0) are then listed.
        s.sql += QStringLiteral(" and Provide_Stop=:v%1").arg(s.params.size());
        s.params << 0;
    }
    return s;
}

Statement pickerStatement(const QString& text) {
    Statement s{selectList() + QStringLiteral(" where Provide_Stop=:v0"), {0}};
    // Only the emptiness test trims; "ab " searches with "%ab %".
    if (!text.trimmed().isEmpty())
        s.sql +=
            QStringLiteral(" and ") + searchCondition(QLatin1Char('%') + text + QLatin1Char('%'), s.params);
    return s;
}

} // namespace Suppliers
