/*
 * Builds and runs the customer queries on CustomerBasic, and hands adding, changing and deleting
 * to the shared Partners routines with the customer side and texts. Every list and picker
 * statement comes from one select over listColumns() joined to Customer_Type, plus a rowid as
 * RowKey. Lists use a left join, so customers of an unknown category still show. Pickers use an
 * inner join, require C_Stop=0 and show the plates of the customer's cars. Field checks run before
 * any Partners call, and deleting a category checks for children, the root and customers inside
 * one transaction.
 */
#include "customers.h"

#include "codes.h"
#include "partners.h"
#include "sql.h"

#include <QSqlQuery>

namespace Customers {

namespace {

const Partners::Side kSide = Partners::Side::Customer;

const Partners::Texts kTexts{.exists = QStringLiteral("该客户编号已经存在，请重新输入！"),
                             .defaultTaken = QStringLiteral("默认客户已经存在，请重新输入！"),
                             .missing = QStringLiteral("该客户已经不存在！"),
                             .inUse = QStringLiteral("该客户已经有往来账务，不能删除！"),
                             .codeLabel = QStringLiteral("客户编号")};

// A customer is a partner with a category, a kind and a salesman; its
// birthday and licence plate are written when it is added only.
Partners::Saved saved(const CustomerRecord& c) {
    // The category code is trimmed; the salesman goes in both as an own column and as the employee
    // field that Partners handles.
    return {.code = c.C_ID,
            .name = c.C_Name,
            .linkman = c.C_Linkman,
            .tel = c.C_Tel,
            .address = c.C_Address,
            .remark = c.C_BZ,
            .stopped = c.C_Stop,
            .opening = c.Customer_Qcje,
            .isDefault = c.mr,
            .own = {{QStringLiteral("C_Type"), c.C_Type.trimmed()},
                    {QStringLiteral("C_ZT"), c.C_ZT},
                    {QStringLiteral("C_Personnel_Name"), c.C_Personnel_Name}},
            .ownAdded = {{QStringLiteral("C_Birthday"), c.C_Birthday}, {QStringLiteral("CarNO"), c.CarNO}},
            .employee = c.C_Personnel_Name,
            .employeeField = QStringLiteral("C_Personnel_Name")};
}

// The customer's cars as the car editor keeps them (C_CarBasic), their
// plates joined; a customer without one keeps the plate stored on the
// customer row. One index search per customer listed.
const QString kCarPlates = QStringLiteral(
    "coalesce((select group_concat(C_CarNO,'、') from C_CarBasic where C_CarBasic.C_ID=CustomerBasic.C_ID "
    "and coalesce(C_CarNO,'')<>''),CustomerBasic.CarNO) as CarNO");

// Every column of the list, qualified, so that the join stays unambiguous.
// The pickers (category required) show the plates of the customer's cars.
QString selectFrom(bool categoryRequired) {
    // Each column is qualified with its table except NoteName, which is taken from Customer_Type,
    // and, for pickers, CarNO, which becomes kCarPlates.
    QStringList columns;
    for (const QString& c : listColumns())
        columns << (c == QLatin1String("NoteName") ? QStringLiteral("Customer_Type.NoteName")
                    : categoryRequired && c == QLatin1String("CarNO") ? kCarPlates
                                                                      : QStringLiteral("CustomerBasic.") + c);
    // With the inner join, a customer whose C_Type has no Customer_Type row drops out of the
    // pickers; the left join keeps it in lists with an empty NoteName.
    return QStringLiteral(
               "select %1,CustomerBasic.rowid as RowKey from CustomerBasic %2 join Customer_Type on "
               "CustomerBasic.C_Type=Customer_Type.Child_Num")
        .arg(columns.join(QLatin1Char(',')),
             categoryRequired ? QStringLiteral("inner") : QStringLiteral("left"));
}

// The statement with its conditions joined by "and".
Statement build(bool categoryRequired, const QStringList& conditions, const QVariantList& params) {
    Statement s{selectFrom(categoryRequired), params};
    // With no conditions there is no where clause, so every joined row is returned.
    if (!conditions.isEmpty()) s.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return s;
}

// Placeholder for the next value of params, which is appended.
QString bind(QVariantList& params, const QVariant& value) {
    params << value;
    // The returned name is :v plus the new value's index, so the third value bound gets :v2.
    return QStringLiteral(":v%1").arg(params.size() - 1);
}

CustomerRecord fromRow(const QSqlQuery& q) {
    CustomerRecord r;
    // Columns are read by name, so the order of listColumns() does not matter here.
    auto text = [&](const char* column) { return q.value(QString::fromLatin1(column)).toString(); };
    r.C_ID = text("C_ID");
    r.C_Name = text("C_Name");
    r.C_NameShort = text("C_NameShort");
    r.C_Linkman = text("C_Linkman");
    r.C_Tel = text("C_Tel");
    r.C_Address = text("C_Address");
    r.C_BZ = text("C_BZ");
    r.C_Type = text("C_Type");
    r.NoteName = text("NoteName");
    r.C_Personnel_Name = text("C_Personnel_Name");
    r.C_ZT = text("C_ZT");
    // Flags are nonzero tests, so any nonzero stored value reads as true.
    r.C_Stop = q.value(QStringLiteral("C_Stop")).toInt() != 0;
    r.mr = q.value(QStringLiteral("mr")).toInt() != 0;
    r.Customer_Qcje = Currency::fromVariant(q.value(QStringLiteral("Customer_Qcje")));
    r.C_Money = Currency::fromVariant(q.value(QStringLiteral("C_Money")));
    r.C_Birthday = text("C_Birthday");
    r.CarNO = text("CarNO");
    return r;
}

} // namespace

bool CustomerRecord::isRepairCustomer() const {
    // Any C_ZT other than ckRepair, including an empty one, reads as not a repair customer.
    return C_ZT == TCustomerKind::ckRepair;
}

void CustomerRecord::setRepairCustomer(bool repair) {
    // Clearing the flag writes ckNormal, replacing whatever kind was stored.
    C_ZT = repair ? TCustomerKind::ckRepair : TCustomerKind::ckNormal;
}

QString CustomerInfo::balanceCaption() const {
    // A negative balance is a prepayment and zero or more is debt: a balance of -50 shows 客户预付：
    // with 50.
    return balance.isNegative() ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款：");
}

Currency CustomerInfo::balanceShown() const {
    return balance.isNegative() ? -balance : balance;
}

QString nextCode(const QSqlDatabase& db) {
    return Partners::nextCode(db, kSide);
}

std::optional<Refusal> checkFields(const CustomerRecord& c) {
    // Checks run in the order code, name, category, so only the first empty field is reported;
    // whitespace alone counts as empty.
    if (c.C_ID.trimmed().isEmpty())
        return Refusal{QStringLiteral("客户编号不能为空，请重新输入！"), QStringLiteral("C_ID")};
    if (c.C_Name.trimmed().isEmpty())
        return Refusal{QStringLiteral("客户名称不能为空，请重新输入！"), QStringLiteral("C_Name")};
    if (c.C_Type.trimmed().isEmpty())
        return Refusal{QStringLiteral("客户类型不能为空，请重新输入！"), QStringLiteral("C_Type")};
    return std::nullopt;
}

std::optional<Refusal> add(const QSqlDatabase& db, const CustomerRecord& c, const QDateTime& moment) {
    // The fields are checked first, so a refused record never reaches Partners::add.
    if (auto refusal = checkFields(c)) return refusal;
    return Partners::add(db, kSide, saved(c), kTexts, moment);
}

std::optional<Refusal> modify(const QSqlDatabase& db, const CustomerRecord& c, const QDateTime& moment) {
    if (auto refusal = checkFields(c)) return refusal;
    return Partners::modify(db, kSide, saved(c), kTexts, moment);
}

std::optional<CustomerRecord> load(const QSqlDatabase& db, const QString& code) {
    // Looks up the trimmed code; when several rows share it, the lowest rowid wins, and the left
    // join keeps a customer that has no category row.
    QSqlQuery q =
        Sql::exec(db,
                  selectFrom(false) +
                      QStringLiteral(" where CustomerBasic.C_ID=:v0 order by CustomerBasic.rowid limit 1"),
                  {code.trimmed()});
    if (!Sql::next(q)) return std::nullopt;
    CustomerRecord r = fromRow(q);
    // openingLocked is not a list column; it is asked of Partners for the loaded code.
    r.openingLocked = Partners::openingBalanceLocked(db, kSide, r.C_ID);
    return r;
}

std::optional<CustomerRecord> defaultCustomer(const QSqlDatabase& db) {
    const std::optional<QString> code = Partners::defaultCode(db, kSide);
    // Gives nullopt when there is no default code, and also, through load(), when the default code
    // has no row.
    if (!code) return std::nullopt;
    return load(db, *code);
}

QStringList names(const QSqlDatabase& db, NameChoice choice) {
    // Repair customers are listed whether stopped or not; otherwise only customers with C_Stop 0
    // are listed.
    if (choice == NameChoice::Repair)
        return Sql::texts(db, QStringLiteral("select C_Name from CustomerBasic where C_ZT=:v0"),
                          {TCustomerKind::ckRepair});
    return Sql::texts(db, QStringLiteral("select C_Name from CustomerBasic where C_Stop=:v0"), {0});
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row) {
    return Partners::deleteRefusal(db, kSide, row, kTexts);
}

std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen) {
    // Every stored field of the list (the category's name is read from the tree).
    static const QStringList stored = [] {
        QStringList columns = listColumns();
        columns.removeAll(QStringLiteral("NoteName"));
        return columns;
    }();
    return Partners::remove(db, kSide, chosen, kTexts, stored);
}

const QStringList& listColumns() {
    static const QStringList columns{
        "NoteName",         "C_ID", "C_Name", "C_NameShort", "C_Type",     "C_Linkman", "C_Tel",
        "C_Address",        "C_ZT", "C_Stop", "C_Money",     "C_Birthday", "C_BZ",      "Customer_Qcje",
        "C_Personnel_Name", "mr",   "CarNO"};
    return columns;
}

ListShape listShape() {
    // Two customers of one code (a set edited elsewhere) are told apart by
    // their rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("C_ID")});
}

Statement listStatement(const QString& text, bool showDisabled) {
    QVariantList params;
    // Rows with an empty code are never listed. The search is a substring match on code, name,
    // short name and phone, each with its own placeholder bound to the same pattern. The text is
    // not trimmed, so a leading space must match too.
    QStringList conditions{QStringLiteral("CustomerBasic.C_ID<>''")};
    if (!text.trimmed().isEmpty()) {
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        QStringList any;
        for (const char* column : {"C_ID", "C_Name", "C_NameShort", "C_Tel"})
            any << QStringLiteral("CustomerBasic.%1 like %2")
                       .arg(QString::fromLatin1(column), bind(params, pattern));
        conditions << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    if (!showDisabled) conditions << QStringLiteral("CustomerBasic.C_Stop=") + bind(params, 0);
    return build(false, conditions, params);
}

Statement listClassStatement(const CategoryNode& node, bool showDisabled) {
    QVariantList params;
    QStringList conditions;
    // At the root node no category condition is added, so customers of every category are listed;
    // otherwise C_Type must be one of the codes classFilterInList gives for the node.
    if (node.data.Child_Num != QLatin1String(kRootNodeCode)) {
        const SqlInList in = classFilterInList(node);
        conditions << QStringLiteral("CustomerBasic.C_Type in ") + in.sql;
        params += in.values;
    }
    if (!showDisabled) conditions << QStringLiteral("CustomerBasic.C_Stop=") + bind(params, 0);
    return build(false, conditions, params);
}

Statement pickerStatement(const QString& text, bool repairMode) {
    QVariantList params;
    // Pickers always leave out stopped customers but, unlike the list, do not leave out an empty
    // code.
    QStringList conditions{QStringLiteral("CustomerBasic.C_Stop=") + bind(params, 0)};
    if (!text.trimmed().isEmpty()) {
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        QStringList any;
        for (const char* column : {"C_ID", "C_Name", "C_NameShort", "CarNO", "C_Tel"})
            any << QStringLiteral("CustomerBasic.%1 like %2")
                       .arg(QString::fromLatin1(column), bind(params, pattern));
        // A plate finds the customer of the car.
        any << QStringLiteral("exists (select 1 from C_CarBasic where C_CarBasic.C_ID=CustomerBasic.C_ID and "
                              "C_CarBasic.C_CarNO like %1)")
                   .arg(bind(params, pattern));
        // Both the stored CarNO and any car plate in C_CarBasic can match, so a customer is found
        // by a plate held only on a car row.
        conditions << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    // Repair mode further limits the picker to customers whose C_ZT is ckRepair.
    if (repairMode)
        conditions << QStringLiteral("CustomerBasic.C_ZT=") + bind(params, TCustomerKind::ckRepair);
    return build(true, conditions, params);
}

Statement pickerClassStatement(const CategoryNode& node) {
    QVariantList params;
    QStringList conditions{QStringLiteral("CustomerBasic.C_Stop=") + bind(params, 0)};
    // As in the list, the root node adds no category condition.
    if (node.data.Child_Num != QLatin1String(kRootNodeCode)) {
        const SqlInList in = classFilterInList(node);
        conditions << QStringLiteral("CustomerBasic.C_Type in ") + in.sql;
        params += in.values;
    }
    return build(true, conditions, params);
}

std::optional<CategoryRefusal> categoryDeleteRefusal(const QSqlDatabase& db, const CategoryNode& node) {
    const QString code = node.data.Child_Num;
    // Children are counted both in the node in memory and in Customer_Type rows, so a child added
    // elsewhere still blocks deletion.
    const bool hasChildren =
        !node.children.empty() ||
        Sql::scalar(db, QStringLiteral("select count(*) from Customer_Type where Father_Num=:v0"), {code})
                .toInt() > 0;
    // The checks run children first, then root, then customers, so a root that has children
    // reports the child message.
    if (hasChildren)
        return CategoryRefusal{QStringLiteral("信息提示"), QStringLiteral("该类型下有子类型不能删除!")};
    if (code == QLatin1String(kRootNodeCode))
        return CategoryRefusal{QStringLiteral("信息提示"), QStringLiteral("该类型不能删除!")};
    if (Sql::scalar(db, QStringLiteral("select count(*) from CustomerBasic where C_Type=:v0"), {code})
            .toInt() > 0)
        return CategoryRefusal{QStringLiteral("系统信息"), QStringLiteral("该类型下有客户，不能删除！")};
    return std::nullopt;
}

std::optional<CategoryRefusal> removeCategory(const QSqlDatabase& db, const CategoryNode& node) {
    Transaction t(db);
    // The checks run inside the transaction, so a refusal returns with it uncommitted and nothing
    // deleted.
    if (auto refusal = categoryDeleteRefusal(db, node)) return refusal;
    // Deletes by the node's ID, not by its Child_Num.
    DeleteNodeRow(db, TreeTable::Customer_Type, node.data.ID);
    t.commit();
    return std::nullopt;
}

} // namespace Customers
