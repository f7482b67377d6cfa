#include "onfile.h"

#include "codes.h"

namespace {

struct KindInfo {
    const char* what; // the record as the operator calls it
    bool renamed;     // a rename can take it away (a partner is kept by its code)
    // Where the record is on file under its name (not for a partner), and
    // for an item the kind its rows hold.
    const char* table = nullptr;
    const char* column = nullptr;
    const char* kindColumn = nullptr;
    QString kindText;
};

KindInfo infoOf(OnFileKind kind) {
    switch (kind) {
    case OnFileKind::Warehouse:
        return {"仓库", true, "WareBasic", "W_Name"};
    case OnFileKind::Employee:
        return {"员工", true, "PersonnelBasic", "Personnel_Name"};
    case OnFileKind::Settlement:
        return {"付款方式", true, "Settlement", "Settlement"};
    case OnFileKind::Supplier:
        return {"供货商", false};
    case OnFileKind::Customer:
        return {"客户", false};
    case OnFileKind::ExpenseItem:
        return {"费用项目", true, "Fy_Sr", "mc", "zt", TMoneyItemKind::mikExpenseText};
    case OnFileKind::IncomeItem:
        return {"收入项目", true, "Fy_Sr", "mc", "zt", TMoneyItemKind::mikIncomeText};
    }
    return {"", false};
}

QString id(const char* name) {
    return Sql::quotedIdentifier(QString::fromLatin1(name));
}

// The rows of `copy` (placeholders from :v<first>), with their values appended.
QString kindRows(const OnFile::NameCopy& copy, QVariantList& params) {
    if (!copy.kindColumn) return {};
    const QString sql = QStringLiteral(" and %1=:v%2").arg(id(copy.kindColumn)).arg(params.size());
    params << copy.kindValue;
    return sql;
}

} // namespace

NotOnFile::NotOnFile(OnFileKind kind, const QString& name)
    : DbError(OnFile::text(kind, name)), kind_(kind), name_(name) {}

namespace OnFile {

QString text(OnFileKind kind, const QString& name, const QString& box) {
    const KindInfo info = infoOf(kind);
    const QString what = box.isEmpty() ? QString::fromUtf8(info.what) : box;
    // An item's box takes typing: the name may never have been on file.
    if (kind == OnFileKind::ExpenseItem || kind == OnFileKind::IncomeItem)
        return what + QStringLiteral("“") + name + QStringLiteral("”不存在，请从列表中选择！");
    return what + QStringLiteral("“") + name +
           (info.renamed ? QStringLiteral("”已不存在（可能已被改名或删除），请重新选择")
                         : QStringLiteral("”已不存在（可能已被删除），请重新选择")) +
           what + QStringLiteral("！");
}

namespace {
// True when a record of the kind of that exact name is on file.
bool onFile(const QSqlDatabase& db, const KindInfo& info, const QString& name) {
    QString sql =
        QStringLiteral("select 1 from %1 where %2=:v0 collate binary").arg(id(info.table), id(info.column));
    QVariantList params{name};
    if (info.kindColumn) {
        sql += QStringLiteral(" and %1=:v1").arg(id(info.kindColumn));
        params << info.kindText;
    }
    return Sql::scalar(db, sql + QStringLiteral(" limit 1"), params).isValid();
}
} // namespace

void require(const QSqlDatabase& db, OnFileKind kind, const QString& name) {
    if (name.isEmpty()) return;
    const KindInfo info = infoOf(kind);
    if (!info.table) throw std::invalid_argument("a partner is found on file by its code");
    if (!onFile(db, info, name)) throw NotOnFile(kind, name);
}

void requireWarehouse(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Warehouse, name);
}

void requireEmployee(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Employee, name);
}

void requireSettlement(const QSqlDatabase& db, const QString& name) {
    require(db, OnFileKind::Settlement, name);
}

const std::vector<NameCopy>& copies(OnFileKind kind) {
    static const std::vector<NameCopy> warehouse{
        {"StockChange", "W_Name"},     {"Stock", "W_Name"},
        {"CB_Change", "W_Name"},       {"Del_PJ", "W_Name"},
        {"Del_StockChange", "W_Name"}, {"PJ_CK", "W_Name"},
        {"PJ_RK", "W_Name"},           {"StockPD", "W_Name"},
        {"TempSheet", "W_Name"},       {"U_Ware", "w_name", nullptr, 0, false, true}};
    static const std::vector<NameCopy> employee{{"Del_PJ", "Personnel_Name"},
                                                {"Del_StockChange", "Personnel_Name"},
                                                {"Del_StockChange", "Personnel_Name_wx"},
                                                {"Fy_Sr_jl", "Personnel_Name"},
                                                {"GhsFk", "Personnel_Name"},
                                                {"KhFk", "Personnel_Name"},
                                                {"PJ_CK", "Personnel_Name"},
                                                {"PJ_RK", "Personnel_Name"},
                                                {"Quotations", "Personnel_Name"},
                                                {"StockChange", "Personnel_Name"},
                                                {"StockChange", "Personnel_Name_wx"},
                                                {"StockPD", "Personnel_Name"},
                                                {"T_Table", "Personnel_Name", nullptr, 0, false},
                                                {"TempSheet", "Personnel_Name"},
                                                {"TempSheet", "Personnel_Name_wx"},
                                                {"Xj_Yh_jl", "Personnel_Name"},
                                                {"CustomerBasic", "C_Personnel_Name"},
                                                {"Personnel_Tc", "Personnel_Name", nullptr, 0, false, true}};
    // The documents' and ledgers' copies, then the account name of the cash
    // and bank movements, so that an account's movements stay with it.
    static const std::vector<NameCopy> settlement{
        {"StockChange", "Settlement"}, {"Del_PJ", "Settlement"}, {"Del_StockChange", "Settlement"},
        {"Fy_Sr_jl", "Settlement"},    {"GhsFk", "Settlement"},  {"KhFk", "Settlement"},
        {"PJ_CK", "Settlement"},       {"PJ_RK", "Settlement"},  {"Xj_Yh_jl", "mc"}};
    // Records name their item by name only, those of the item's own kind, so
    // that an item of the other kind under the same name keeps its own.
    static const std::vector<NameCopy> expenseItem{{"Fy_Sr_jl", "mc", "zt", TMoneyItemKind::mikExpense}};
    static const std::vector<NameCopy> incomeItem{{"Fy_Sr_jl", "mc", "zt", TMoneyItemKind::mikIncome}};
    static const std::vector<NameCopy> none;
    switch (kind) {
    case OnFileKind::Warehouse:
        return warehouse;
    case OnFileKind::Employee:
        return employee;
    case OnFileKind::Settlement:
        return settlement;
    case OnFileKind::ExpenseItem:
        return expenseItem;
    case OnFileKind::IncomeItem:
        return incomeItem;
    case OnFileKind::Supplier:
    case OnFileKind::Customer:
        break;
    }
    return none;
}

QStringList columnNames(OnFileKind kind) {
    QStringList out;
    for (const NameCopy& c : copies(kind))
        out << QString::fromLatin1(c.table) + QLatin1Char('.') + QString::fromLatin1(c.column);
    return out;
}

void rewrite(const QSqlDatabase& db, OnFileKind kind, const QString& oldName, const QString& newName) {
    for (const NameCopy& copy : copies(kind)) {
        QVariantList params{newName, oldName};
        const QString column = id(copy.column);
        // The column's own comparison first, which an index of it serves
        // where there is one (a warehouse's or an employee's name in the
        // movements has none: a rename reads them all, as rare as renames
        // are, rather than every posting keep one more index), then the
        // exact one.
        const QString sql = QStringLiteral("update %1 set %2=:v0 where %2=:v1 and %2=:v1 collate binary")
                                .arg(id(copy.table), column) +
                            kindRows(copy, params);
        Sql::exec(db, sql, params);
    }
}

bool named(const QSqlDatabase& db, OnFileKind kind, const QString& name) {
    for (const NameCopy& copy : copies(kind)) {
        if (!copy.keeps) continue;
        QVariantList params{name};
        // The column's own comparison first, which its index serves, then the exact one.
        const QString sql = QStringLiteral("select 1 from %1 where %2=:v0 and %2=:v0 collate binary")
                                .arg(id(copy.table), id(copy.column)) +
                            kindRows(copy, params) + QStringLiteral(" limit 1");
        if (Sql::scalar(db, sql, params).isValid()) return true;
    }
    return false;
}

void removeOwn(const QSqlDatabase& db, OnFileKind kind, const QString& name) {
    const KindInfo info = infoOf(kind);
    if (!info.table || onFile(db, info, name)) return;
    for (const NameCopy& copy : copies(kind)) {
        if (!copy.own) continue;
        QVariantList rowParams{name};
        Sql::exec(db,
                  QStringLiteral("delete from %1 where %2=:v0 collate binary")
                          .arg(id(copy.table), id(copy.column)) +
                      kindRows(copy, rowParams),
                  rowParams);
    }
}

QString fieldOf(const NotOnFile& e, const Fields& f) {
    switch (e.kind()) {
    case OnFileKind::Warehouse:
        return f.warehouse;
    case OnFileKind::Employee:
        return f.employee;
    case OnFileKind::Settlement:
        return f.settlement;
    case OnFileKind::Supplier:
    case OnFileKind::Customer:
        return f.partner;
    case OnFileKind::ExpenseItem:
    case OnFileKind::IncomeItem:
        return f.item;
    }
    return {};
}

std::optional<Refusal> refusal(const Fields& fields, const std::function<void()>& write) {
    try {
        write();
    } catch (const NotOnFile& e) {
        if (e.kind() == OnFileKind::Settlement && !fields.settlementBox.isEmpty())
            return Refusal{text(e.kind(), e.name(), fields.settlementBox), fieldOf(e, fields)};
        return Refusal{e.message(), fieldOf(e, fields)};
    }
    return std::nullopt;
}

} // namespace OnFile
