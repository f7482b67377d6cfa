/*
 * Tests supplier and customer records through one parameterized fixture. PartnerTest runs each
 * TEST_P once per side, and SideColumns maps the side to its master table, document header table
 * and column names, so the helpers can build SQL for either side. The helpers pass add, modify,
 * remove and the checks to Suppliers:: or Customers:: by side().side, and each returns an optional
 * Refusal that is empty on success. The cases cover next codes, refusals, the single default
 * partner, opening-balance rows and when they lock, renames that rewrite copies of the name in
 * other tables, and deletion, including repeated codes. Plain TESTs cover what belongs to one side
 * or to both together.
 */
#include "changes.h"
#include "customers.h"
#include "partners.h"
#include "pinyin.h"
#include "sql.h"
#include "suppliers.h"
#include "tdm.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

// Lets gtest print QString values in failure messages as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using Partners::Side;

namespace {

Currency money(const char* text) {
    // Dereferences the parse result, so every literal passed in must be a valid amount.
    return *Currency::parse(QString::fromLatin1(text));
}

// The columns of one side, for checking what the logic wrote.
struct SideColumns {
    Side side;
    const char* label;
    // The side's partner table.
    const char* master;
    const char* code;
    const char* name;
    // The running balance column, which documents move.
    const char* money;
    // The opening balance as entered, kept apart from the running balance.
    const char* opening;
    // The table of the side's document headers, where the opening row is also written.
    const char* header;
    const char* headerCode;
    const char* headerName;
    // The amount a header adds to the balance.
    const char* due;
    // The amount settled against a header, which reduces what it leaves open.
    const char* paid;
    // The summary column that marks the opening row together with dj_zt=3.
    const char* summary;
    // The prefix put before the timestamp in an opening row's id.
    const char* prefix;
};

// The supplier side uses ProvideBasic and the PJ_RK headers. Opening-row ids start with "FK".
const SideColumns kSupplier{Side::Supplier,  "supplier",     "ProvideBasic", "Provide_id", "Provide_Name",
                            "Provide_Money", "Provide_Qcje", "PJ_RK",        "Provide_id", "Provide_Name",
                            "YF_je",         "SF_je",        "Sm",           "FK"};
// The customer side uses CustomerBasic and the PJ_CK headers. Opening-row ids start with "SK".
const SideColumns kCustomer{
    Side::Customer, "customer", "CustomerBasic", "C_ID",  "C_Name", "C_Money", "Customer_Qcje",
    "PJ_CK",        "C_id",     "C_Name",        "YS_je", "SS_je",  "sm",      "SK"};

// Prints the side's label, so failures name the side.
void PrintTo(const SideColumns& s, std::ostream* os) {
    *os << s.label;
}

// What the tests set on a partner of either side.
struct Partner {
    QString code;
    QString name;
    Currency opening;
    // Maps to the side's mr flag.
    bool isDefault = false;
};

// One fixture per side: GetParam() selects the columns, and a fresh TestAccountSet isolates each
// test.
class PartnerTest : public ::testing::TestWithParam<SideColumns> {
public: // the case tables' steps call the helpers
    QSqlDatabase db() { return set.db(); }
    const SideColumns& side() const { return GetParam(); }
    QString col(const char* c) const { return QString::fromLatin1(c); }
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }

    // Adds through the side's own API. Without a moment, the opening row is stamped with the
    // current time.
    std::optional<Refusal> add(const Partner& p, const QDateTime& moment = QDateTime::currentDateTime()) {
        if (side().side == Side::Supplier) {
            Suppliers::SupplierRecord r;
            r.Provide_id = p.code;
            r.Provide_Name = p.name;
            r.Provide_Qcje = p.opening;
            r.mr = p.isDefault;
            return Suppliers::add(db(), r, moment);
        }
        Customers::CustomerRecord r;
        r.C_ID = p.code;
        r.C_Name = p.name;
        // A customer needs a non-blank type, which the refusal test below checks, so every add
        // supplies one.
        r.C_Type = QStringLiteral("00000001");
        r.Customer_Qcje = p.opening;
        r.mr = p.isDefault;
        return Customers::add(db(), r, moment);
    }
    // Loads the partner, changes what `p` sets and saves it.
    std::optional<Refusal> modify(const Partner& p) {
        if (side().side == Side::Supplier) {
            // Dereferences the load, so the partner must exist. Other fields keep their stored
            // values.
            Suppliers::SupplierRecord r = *Suppliers::load(db(), p.code);
            r.Provide_Name = p.name;
            r.Provide_Qcje = p.opening;
            r.mr = p.isDefault;
            return Suppliers::modify(db(), r);
        }
        Customers::CustomerRecord r = *Customers::load(db(), p.code);
        r.C_Name = p.name;
        r.Customer_Qcje = p.opening;
        r.mr = p.isDefault;
        return Customers::modify(db(), r);
    }
    // openingLocked is what load reports about whether documents have moved the balance.
    bool loadedLocked(const QString& code) {
        return side().side == Side::Supplier ? Suppliers::load(db(), code)->openingLocked
                                             : Customers::load(db(), code)->openingLocked;
    }
    // The partner's first record, as the list's RowKey gives it.
    qint64 row(const QString& code) { return firstRowOf(db(), side().master, side().code, code); }
    // Deletes the record that row() picks for the code.
    std::optional<Refusal> remove(const QString& code) { return removeRow(row(code)); }
    std::optional<Refusal> removeRow(qint64 r) {
        // remove takes a chosen record, not a code, so repeated codes can be told apart.
        const SameCode::Chosen chosen = chosenRow(db(), side().master, r);
        return side().side == Side::Supplier ? Suppliers::remove(db(), chosen)
                                             : Customers::remove(db(), chosen);
    }
    std::optional<Refusal> deleteRefusal(const QString& code) { return deleteRefusalOfRow(row(code)); }
    std::optional<Refusal> deleteRefusalOfRow(qint64 r) {
        return side().side == Side::Supplier ? Suppliers::deleteRefusal(db(), r)
                                             : Customers::deleteRefusal(db(), r);
    }
    // The next proposed code for the side.
    QString nextCode() {
        return side().side == Side::Supplier ? Suppliers::nextCode(db()) : Customers::nextCode(db());
    }
    // A bare partner row with a code only, as older data leaves them.
    void bareRow(const QString& code) {
        // Only the code column is set, so the other columns take their defaults.
        Sql::exec(db(),
                  QStringLiteral("insert into %1(%2) values(:v0)").arg(col(side().master), col(side().code)),
                  {code});
    }

    // The running balance, read by the side's money column.
    Currency balance(const QString& code) {
        return Currency::fromVariant(
            Sql::scalar(db(),
                        QStringLiteral("select %1 from %2 where %3=:v0")
                            .arg(col(side().money), col(side().master), col(side().code)),
                        {code}));
    }
    // The opening balance column as stored.
    Currency openingBalance(const QString& code) {
        return Currency::fromVariant(
            Sql::scalar(db(),
                        QStringLiteral("select %1 from %2 where %3=:v0")
                            .arg(col(side().opening), col(side().master), col(side().code)),
                        {code}));
    }
    // What the partner's headers leave open, which must equal its balance.
    Currency openOfHeaders(const QString& code) {
        // Sums due minus paid minus YH_je over all the partner's headers. After adding 120 with
        // nothing paid this is 120, equal to the balance.
        return Currency::fromVariant(Sql::scalar(
            db(),
            QStringLiteral("select sum(%1-%2-YH_je) from %3 where %4=:v0")
                .arg(col(side().due), col(side().paid), col(side().header), col(side().headerCode)),
            {code}));
    }
    int openingRows(const QString& code) {
        // Counts headers marked as the opening row: dj_zt=3 with the opening summary.
        return count(QStringLiteral("select count(*) from %1 where %2=:v0 and dj_zt=3 and %3='期初建账'")
                         .arg(col(side().header), col(side().headerCode), col(side().summary)),
                     {code});
    }
    // A document of the partner that moved its balance by `amount` and left it open.
    void document(const QString& code, const char* number, Currency amount, int kind = 1) {
        // Writes an open header whose due is the amount, with nothing paid or taken off. kind is
        // stored as dj_zt.
        Sql::exec(db(),
                  QStringLiteral("insert into %1(id,%2,%3,%4,%5,YH_je,dj_zt) values(:v0,:v1,:v2,:v3,0,0,:v4)")
                      .arg(col(side().header), col(side().headerCode), col(side().headerName),
                           col(side().due), col(side().paid)),
                  {QString::fromLatin1(number), code, QStringLiteral("甲"), amount.toVariant(), kind});
        // Raises the balance by the same amount, so openOfHeaders still equals the balance.
        Sql::exec(db(),
                  QStringLiteral("update %1 set %2=%2+:v0 where %3=:v1")
                      .arg(col(side().master), col(side().money), col(side().code)),
                  {amount.toVariant(), code});
    }

    TestAccountSet set;
};

// Every TEST_P runs for both sides, with test names ending in the side's label.
INSTANTIATE_TEST_SUITE_P(Sides, PartnerTest, ::testing::Values(kSupplier, kCustomer),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

// --------------------------------------------------------------- next code

TEST_P(PartnerTest, NextCodeFollowsTheGreatestNumberAfterGaps) {
    struct Case {
        std::vector<const char*> codes;
        const char* expected;
    };
    // The next code is one more than the greatest number read from the start of a code, padded to
    // five digits. Gaps are not filled ("00004" after 1 and 3). "S9" and "-7" give no number,
    // "12AB" counts as 12, and 99999 becomes "100000".
    const std::vector<Case> cases{
        {{}, "00001"},
        {{"00007", "S9"}, "00008"},
        {{"00001", "00003"}, "00004"},
        {{"00099", "00012"}, "00100"},
        {{"00005", "12AB"}, "00013"},
        {{"99999"}, "100000"},
        {{"ABC", "-7"}, "00001"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty partner table.
        Sql::exec(db(), QStringLiteral("delete from %1").arg(col(side().master)));
        for (const char* code : c.codes)
            bareRow(QString::fromLatin1(code));
        EXPECT_EQ(nextCode(), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(PartnerCodes, SuppliersAndCustomersAreNumberedIndependently) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into ProvideBasic(Provide_id) values('00041')");
    Sql::exec(set.db(), "insert into CustomerBasic(C_ID) values('00002')");
    // Each side reads only its own table: 41 gives "00042" and 2 gives "00003".
    EXPECT_EQ(Suppliers::nextCode(set.db()), "00042");
    EXPECT_EQ(Customers::nextCode(set.db()), "00003");
}

// ------------------------------------------------------------ refusals

TEST(SupplierRefusals, InTheEditorsOrderWithTheirTexts) {
    TestAccountSet set;
    Suppliers::SupplierRecord first;
    first.Provide_id = "00001";
    first.Provide_Name = "甲";
    first.mr = true;
    // An existing default supplier, so the last case's default is refused.
    ASSERT_FALSE(Suppliers::add(set.db(), first));
    struct Case {
        const char* code;
        const char* name;
        bool isDefault;
        const char* text;
        const char* field;
    };
    // Refusals come in the editor's order with the field to focus. A name of an ideographic space
    // and a space counts as blank. " 00001 " is trimmed before the duplicate check.
    const std::vector<Case> cases{
        {"  ", " ", true, "供货商编号不能为空，请重新输入！", "Provide_id"},
        {"00002", "\u3000 ", true, "供货商名称不能为空，请重新输入！", "Provide_Name"},
        {" 00001 ", "乙", true, "该供货商编号已经存在，请重新输入！", "Provide_id"},
        {"00002", "乙", true, "默认供货商已经存在，请重新输入！", "mr"},
    };
    for (const Case& c : cases) {
        Suppliers::SupplierRecord r;
        r.Provide_id = QString::fromUtf8(c.code);
        r.Provide_Name = QString::fromUtf8(c.name);
        r.mr = c.isDefault;
        // Each refused add carries an opening balance, and the PJ_RK count below shows none of it
        // was written.
        r.Provide_Qcje = Currency::fromUnits(5);
        const std::optional<Refusal> refusal = Suppliers::add(set.db(), r);
        ASSERT_TRUE(refusal.has_value()) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from ProvideBasic").toInt(), 1);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PJ_RK").toInt(), 0);
    // Duplicate names are accepted.
    Suppliers::SupplierRecord twin = first;
    twin.Provide_id = "00002";
    twin.mr = false;
    EXPECT_FALSE(Suppliers::add(set.db(), twin));
}

TEST(CustomerRefusals, InTheEditorsOrderWithTheirTexts) {
    TestAccountSet set;
    Customers::CustomerRecord first;
    first.C_ID = "AB01";
    first.C_Name = "甲";
    first.C_Type = "00000001";
    first.mr = true;
    ASSERT_FALSE(Customers::add(set.db(), first));
    struct Case {
        const char* code;
        const char* name;
        const char* type;
        bool isDefault;
        const char* text;
        const char* field;
    };
    // Customers also need a type. "ab01" repeats "AB01", because the compare ignores case.
    const std::vector<Case> cases{
        {" ", "", "", true, "客户编号不能为空，请重新输入！", "C_ID"},
        {"00002", " ", "", true, "客户名称不能为空，请重新输入！", "C_Name"},
        {"00002", "乙", "  ", true, "客户类型不能为空，请重新输入！", "C_Type"},
        {"ab01", "乙", "00000001", true, "该客户编号已经存在，请重新输入！", "C_ID"},
        {"00002", "乙", "00000001", true, "默认客户已经存在，请重新输入！", "mr"},
    };
    for (const Case& c : cases) {
        Customers::CustomerRecord r;
        r.C_ID = QString::fromUtf8(c.code);
        r.C_Name = QString::fromUtf8(c.name);
        r.C_Type = QString::fromUtf8(c.type);
        r.mr = c.isDefault;
        r.Customer_Qcje = Currency::fromUnits(5);
        const std::optional<Refusal> refusal = Customers::add(set.db(), r);
        ASSERT_TRUE(refusal.has_value()) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from CustomerBasic").toInt(), 1);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PJ_CK").toInt(), 0);
}

// --------------------------------------------------------- default partner

TEST_P(PartnerTest, OnlyOneDefaultPartner) {
    // The first partner is the default, the second is not.
    ASSERT_FALSE(add({"00001", "甲", {}, true}));
    ASSERT_FALSE(add({"00002", "乙", {}, false}));
    // The default partner saved with its flag kept stays the default.
    EXPECT_FALSE(modify({"00001", "甲", {}, true}));
    // Setting the flag on another partner is refused on field mr, and the default stays with the
    // first.
    const std::optional<Refusal> second = modify({"00002", "乙", {}, true});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->field, "mr");
    EXPECT_EQ(Partners::defaultCode(db(), side().side), QString("00001"));
    // Once the first gives the flag up, the second may take it.
    EXPECT_FALSE(modify({"00001", "甲", {}, false}));
    EXPECT_FALSE(modify({"00002", "乙", {}, true}));
    EXPECT_EQ(Partners::defaultCode(db(), side().side), QString("00002"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mr<>0").arg(col(side().master))), 1);
}

TEST(DefaultPartners, TheDefaultSupplierAndCustomerAreFoundWhileTheCodeIsShared) {
    TestAccountSet set;
    Suppliers::SupplierRecord s;
    s.Provide_id = "00001";
    s.Provide_Name = "供货商甲";
    s.mr = true;
    // The supplier default does not count against customers, although both share code 00001.
    ASSERT_FALSE(Suppliers::add(set.db(), s));
    Customers::CustomerRecord c;
    c.C_ID = "00001";
    c.C_Name = "客户甲";
    c.C_Type = "00000001";
    ASSERT_FALSE(Customers::add(set.db(), c));
    EXPECT_EQ(Suppliers::defaultSupplier(set.db())->Provide_Name, "供货商甲");
    EXPECT_FALSE(Customers::defaultCustomer(set.db()).has_value());
    c.mr = true;
    // A customer may become the default while a default supplier exists.
    ASSERT_FALSE(Customers::modify(set.db(), c)) << "a default supplier does not block a default customer";
    EXPECT_EQ(Customers::defaultCustomer(set.db())->C_Name, "客户甲");
}

// -------------------------------------------------------- opening balance

TEST_P(PartnerTest, OpeningBalanceRowsFollowTheSignRule) {
    struct Case {
        const char* code;
        const char* opening; // as handed to the logic
        const char* stored;  // the balance, in whole cents
        const char* due;
        const char* paid;
        int rows;
    };
    const QDateTime moment(QDate(2024, 3, 5), QTime(6, 7, 8));
    // Balances are kept in whole cents: 12.3456 gives 12.35 and -3.335 gives -3.34. -0.0001 rounds
    // to 0, and a zero opening writes no row on add. A positive opening goes to due; a negative
    // one goes to paid as a positive amount, so -50 gives due 0 and paid 50.
    const std::vector<Case> cases{
        {"00001", "120", "120", "120", "0", 1}, {"00002", "-50", "-50", "0", "50", 1},
        {"00003", "0", "0", "0", "0", 0},       {"00004", "12.3456", "12.35", "12.35", "0", 1},
        {"00005", "-0.0001", "0", "0", "0", 0}, {"00006", "-3.335", "-3.34", "0", "3.34", 1},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // Code and name are padded to show trimming. Each case is stamped a number of minutes
        // later given by its code, so the ids differ.
        ASSERT_FALSE(add({QStringLiteral(" %1 ").arg(code), QStringLiteral(" 汽配商行 "), money(c.opening)},
                         moment.addSecs(60 * QString(c.code).toInt())));
        EXPECT_EQ(balance(code), money(c.stored)) << c.code;
        EXPECT_EQ(openingBalance(code), money(c.stored)) << c.code;
        ASSERT_EQ(openingRows(code), c.rows) << c.code;
        if (c.rows == 0) continue;
        const std::optional<Partners::OpeningRow> row = Partners::openingRow(db(), side().side, code);
        ASSERT_TRUE(row.has_value());
        const QDateTime stamped = moment.addSecs(60 * QString(c.code).toInt());
        // The id is the side's prefix followed by the moment as yyyyMMddHHmmss. The stored name is
        // trimmed.
        EXPECT_EQ(row->id, QString::fromLatin1(side().prefix) + stamped.toString("yyyyMMddHHmmss"));
        EXPECT_EQ(row->Date_Time, stamped.toString("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(row->name, "汽配商行");
        EXPECT_EQ(row->due, money(c.due)) << c.code;
        EXPECT_EQ(row->paid, money(c.paid)) << c.code;
        // The opening row alone leaves open exactly the stored balance.
        EXPECT_EQ(openOfHeaders(code), money(c.stored)) << c.code;
        // The opening marker is also written to bz.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where id=:v0 and bz='期初建账' and dj_zt=3")
                            .arg(col(side().header)),
                        {row->id}),
                  1);
    }
}

TEST_P(PartnerTest, TwoOpeningRowsOfOneMomentGetTheirOwnNumbers) {
    // Both adds share a moment at 59 seconds.
    const QDateTime moment(QDate(2024, 3, 5), QTime(6, 7, 59));
    ASSERT_FALSE(add({"00001", "甲", money("10")}, moment));
    ASSERT_FALSE(add({"00002", "乙", money("20")}, moment));
    const QString p = QString::fromLatin1(side().prefix);
    EXPECT_EQ(Partners::openingRow(db(), side().side, "00001")->id, p + "20240305060759");
    // The second row takes the id of the next second, which carries into the next minute, so ids
    // stay unique.
    EXPECT_EQ(Partners::openingRow(db(), side().side, "00002")->id, p + "20240305060800");
}

TEST_P(PartnerTest, OpeningBalanceChangesOnlyWhileTheBalanceHasNotMoved) {
    struct Case {
        const char* name;
        const char* opening;                        // at adding
        std::function<void(PartnerTest&)> business; // what happens before the edit
        const char* newOpening;
        bool locked;
        const char* balance; // after the edit
        // Due of the opening row after the edit.
        const char* due;     // of the opening row after the edit; nullptr: no row
        const char* paid;
    };
    // Unlocked edits replace the opening: 100 to -300 gives balance -300 and a row of due 0, paid
    // 300. Once a document adds 50, the edit is ignored: balance 150, row still 100. With 50
    // received against the opening row, the balance is back at 100 yet still locked. A zero
    // opening gets its row on modify.
    const std::vector<Case> cases{
        {"untouched", "100", [](PartnerTest&) {}, "-300", false, "-300", "0", "300"},
        {"positive again", "-20", [](PartnerTest&) {}, "45.5", false, "45.5", "45.5", "0"},
        {"moved by a document", "100", [](PartnerTest& t) { t.document("00001", "X0001", money("50")); },
         "300", true, "150", "100", "0"},
        // Received money allocated to the opening row while another document
        // stays open: the balance is back at the opening, but the opening row
        // no longer holds it alone.
        {"opening row allocated", "100",
         [](PartnerTest& t) {
             t.document("00001", "X0001", money("50"));
             // Marks 50 as paid on the opening row.
             Sql::exec(t.db(),
                       QStringLiteral("update %1 set %2=50 where %3='00001' and dj_zt=3")
                           .arg(t.col(t.side().header), t.col(t.side().paid), t.col(t.side().headerCode)));
             // Takes the 50 received off the balance, so the books still add up.
             Sql::exec(
                 t.db(),
                 QStringLiteral("update %1 set %2=%2-50").arg(t.col(t.side().master), t.col(t.side().money)));
         },
         "200", true, "100", "100", "50"},
        // No opening row at all: one is written, also for 0.
        {"no row yet", "0", [](PartnerTest&) {}, "0", false, "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // Each case starts with no partners and no headers.
        Sql::exec(db(), QStringLiteral("delete from %1").arg(col(side().master)));
        Sql::exec(db(), QStringLiteral("delete from %1").arg(col(side().header)));
        ASSERT_FALSE(add({"00001", "甲", money(c.opening)}));
        c.business(*this);
        EXPECT_EQ(loadedLocked("00001"), c.locked) << c.name;
        const Currency before = openingBalance("00001");
        ASSERT_FALSE(modify({"00001", "甲", money(c.newOpening)})) << c.name;
        EXPECT_EQ(balance("00001"), money(c.balance)) << c.name;
        // A locked opening keeps its old value. Otherwise it takes the new one.
        EXPECT_EQ(openingBalance("00001"), c.locked ? before : money(c.newOpening)) << c.name;
        // Whatever the case, exactly one opening row exists after the edit.
        ASSERT_EQ(openingRows("00001"), 1) << c.name;
        const auto row = Partners::openingRow(db(), side().side, "00001");
        EXPECT_EQ(row->due, money(c.due)) << c.name;
        EXPECT_EQ(row->paid, money(c.paid)) << c.name;
        // The headers must always add up to the running balance.
        EXPECT_EQ(openOfHeaders("00001"), balance("00001")) << c.name << ": the documents no longer add up";
    }
}

// ------------------------------------------------------------------ rename

namespace {

// One row that copies a partner's name under its code.
struct CopyRow {
    Side side;
    const char* table;
    const char* codeColumn;
    const char* nameColumn;
    // A further column whose value places the row on a side. Without it, the table belongs to one
    // side only.
    const char* extra; // a further "column=value" that tells the side, or nullptr
    QVariant extraValue = {};
};

const std::vector<CopyRow>& copyRows() {
    // Every copy of a partner's name a rename must reach. Rows of a shared table belong to a side
    // by the id's prefix or by Zt (2 and 3 for suppliers, 4 to 6 for customers). The header tables
    // are included through dj_zt 1.
    static const std::vector<CopyRow> rows{
        {Side::Supplier, "Del_PJ", "dw_id", "dw_Name", "id", "RK20240101-0001"},
        {Side::Supplier, "Del_PJ", "dw_id", "dw_Name", "id", "CT20240101-0001"},
        {Side::Supplier, "Del_StockChange", "DW_ID", "DW_Name", "Zt", 2},
        {Side::Supplier, "Del_StockChange", "DW_ID", "DW_Name", "Zt", 3},
        {Side::Supplier, "GhsFk", "Provide_id", "Provide_Name", nullptr},
        {Side::Supplier, "PJ_RK", "Provide_id", "Provide_Name", "dj_zt", 1},
        {Side::Supplier, "StockChange", "DW_ID", "DW_Name", "Zt", 2},
        {Side::Supplier, "StockChange", "DW_ID", "DW_Name", "Zt", 3},
        {Side::Supplier, "TempSheet", "Provide_id", "Provide_Name", "Zt", 2},
        {Side::Supplier, "TempSheet", "Provide_id", "Provide_Name", "Zt", 3},
        {Side::Customer, "Del_PJ", "dw_id", "dw_Name", "id", "CK20240101-0001"},
        {Side::Customer, "Del_PJ", "dw_id", "dw_Name", "id", "XT20240101-0001"},
        {Side::Customer, "Del_PJ", "dw_id", "dw_Name", "id", "WX202401010001"},
        {Side::Customer, "Del_StockChange", "DW_ID", "DW_Name", "Zt", 4},
        {Side::Customer, "Del_StockChange", "DW_ID", "DW_Name", "Zt", 5},
        {Side::Customer, "Del_StockChange", "DW_ID", "DW_Name", "Zt", 6},
        {Side::Customer, "KhFk", "C_id", "C_Name", nullptr},
        {Side::Customer, "PJ_CK", "C_id", "C_Name", "dj_zt", 1},
        {Side::Customer, "Quotations", "C_ID", "C_Name", nullptr},
        {Side::Customer, "StockChange", "DW_ID", "DW_Name", "Zt", 4},
        {Side::Customer, "StockChange", "DW_ID", "DW_Name", "Zt", 5},
        {Side::Customer, "StockChange", "DW_ID", "DW_Name", "Zt", 6},
        {Side::Customer, "TempSheet", "Provide_id", "Provide_Name", "Zt", 4},
        {Side::Customer, "TempSheet", "Provide_id", "Provide_Name", "Zt", 5},
        {Side::Customer, "TempSheet", "Provide_id", "Provide_Name", "Zt", 6},
    };
    return rows;
}

QString describe(const CopyRow& r) {
    // Reads as "table.name column extra=value" in failure messages.
    return QStringLiteral("%1.%2 %3=%4")
        .arg(QString::fromLatin1(r.table), QString::fromLatin1(r.nameColumn),
             QString::fromLatin1(r.extra ? r.extra : ""), r.extraValue.toString());
}

} // namespace

// An edit of a partner whose opening balance its documents lock (a
// telephone changed, nothing else) is heard by another copy of the program,
// whose lists and pickers of partners then show the record as saved.
TEST_P(PartnerTest, AnEditOfALockedPartnerIsHeardByAnotherCopy) {
    ASSERT_FALSE(add({"00001", "甲", money("100")}));
    // The document locks the opening balance.
    document("00001", "X0001", money("50"));
    ASSERT_TRUE(loadedLocked("00001"));
    // A second copy of the program on the same account set, with its own connection.
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    // The watch is checked once before the edit, so the later check reflects only what the other
    // copy commits.
    watch.check();
    const QSqlDatabase odb = other->db();
    if (side().side == Side::Supplier) {
        Suppliers::SupplierRecord r = *Suppliers::load(odb, "00001");
        r.Provide_Tel = QStringLiteral("0731-5550123");
        // Changes only the telephone, through the other copy's connection, while the opening is
        // locked.
        ASSERT_FALSE(Suppliers::modify(odb, r));
    } else {
        Customers::CustomerRecord r = *Customers::load(odb, "00001");
        r.C_Tel = QStringLiteral("0731-5550123");
        ASSERT_FALSE(Customers::modify(odb, r));
    }
    // The commit of a locked partner's edit is still seen.
    EXPECT_TRUE(watch.check());
}

TEST_P(PartnerTest, RenameReachesEveryCopyOfItsSideAndNoneOfTheOtherSides) {
    // A supplier and a customer share code and name.
    Suppliers::SupplierRecord s;
    s.Provide_id = "00001";
    s.Provide_Name = "甲";
    s.Provide_Qcje = money("30");
    ASSERT_FALSE(Suppliers::add(db(), s));
    Customers::CustomerRecord c;
    c.C_ID = "00001";
    c.C_Name = "甲";
    c.C_Type = "00000001";
    c.Customer_Qcje = money("40");
    ASSERT_FALSE(Customers::add(db(), c));

    std::vector<qint64> rowids;
    // One row per copy, all with code 00001 and the old name. The extra column places it on a
    // side.
    for (const CopyRow& r : copyRows()) {
        QString columns =
            QStringLiteral("%1,%2").arg(QString::fromLatin1(r.codeColumn), QString::fromLatin1(r.nameColumn));
        QString values = QStringLiteral(":v0,:v1");
        QVariantList params{QStringLiteral("00001"), QStringLiteral("甲")};
        if (r.extra) {
            columns += QLatin1Char(',') + QString::fromLatin1(r.extra);
            values += QStringLiteral(",:v2");
            params << r.extraValue;
        }
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("insert into %1(%2) values(%3)")
                                    .arg(QString::fromLatin1(r.table), columns, values),
                                params);
        // Keeps each row's rowid, so the name can be read back from exactly that row.
        rowids.push_back(q.lastInsertId().toLongLong());
    }
    // Rows that keep the names they were written with.
    Sql::exec(db(),
              "insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','admin','甲')");
    Sql::exec(db(), "insert into FcWx(DW_Name) values('甲')");
    Sql::exec(db(), "insert into T_OpenTempSP(Provide_id,Provide_Name) values('00001','甲')");

    // The opening is passed unchanged, so only the name changes. " 乙 " is trimmed before it is
    // copied.
    ASSERT_FALSE(modify({"00001", " 乙 ", side().side == Side::Supplier ? money("30") : money("40")}));

    for (std::size_t i = 0; i < copyRows().size(); ++i) {
        const CopyRow& r = copyRows()[i];
        const QString name =
            Sql::scalar(db(),
                        QStringLiteral("select %1 from %2 where rowid=:v0")
                            .arg(QString::fromLatin1(r.nameColumn), QString::fromLatin1(r.table)),
                        {rowids[i]})
                .toString();
        // Rows of this side carry the new name. The other side's rows, under the same code, keep
        // the old one.
        EXPECT_EQ(name, r.side == side().side ? "乙" : "甲") << describe(r).toStdString();
    }
    EXPECT_EQ(Partners::openingRow(db(), side().side, "00001")->name, "乙");
    const Side other = side().side == Side::Supplier ? Side::Customer : Side::Supplier;
    // The other side's partner with the same code keeps its opening row's name.
    EXPECT_EQ(Partners::openingRow(db(), other, "00001")->name, "甲");
    EXPECT_EQ(count("select count(*) from UseLog where Content='甲'"), 1);
    EXPECT_EQ(count("select count(*) from FcWx where DW_Name='甲'"), 1);
    EXPECT_EQ(count("select count(*) from T_OpenTempSP where Provide_Name='甲'"), 1);
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select %1 from %2").arg(col(side().name), col(side().master)))
                  .toString(),
              "乙");
}

TEST_P(PartnerTest, AFailingRenameLeavesTheOldNameEverywhere) {
    ASSERT_FALSE(add({"00001", "甲", money("30")}));
    // Earlier tables are already rewritten when the rename fails.
    Sql::exec(db(), "drop table TempSheet"); // the last table the rename reaches
    // The failure is thrown as DbError.
    EXPECT_THROW(modify({"00001", "乙", money("30")}), DbError);
    // The master row and the opening row still hold the old name, so the rename runs in one
    // transaction.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select %1 from %2").arg(col(side().name), col(side().master)))
                  .toString(),
              "甲");
    EXPECT_EQ(Partners::openingRow(db(), side().side, "00001")->name, "甲");
}

// An editor still open on a partner another window has deleted: the save
// says the partner is gone in the side's words and brings nothing back.
TEST_P(PartnerTest, SavingAPartnerDeletedMeanwhileSaysSoAndWritesNothing) {
    ASSERT_FALSE(add({"00001", "甲", money("30")}));
    std::function<std::optional<Refusal>()> save;
    QString gone;
    if (side().side == Side::Supplier) {
        Suppliers::SupplierRecord r = *Suppliers::load(db(), "00001");
        r.Provide_Name = QStringLiteral("乙");
        // The lambda holds a copy of the loaded record, like an editor left open.
        save = [this, r] { return Suppliers::modify(db(), r); };
        gone = QStringLiteral("该供货商已经不存在！");
    } else {
        Customers::CustomerRecord r = *Customers::load(db(), "00001");
        r.C_Name = QStringLiteral("乙");
        save = [this, r] { return Customers::modify(db(), r); };
        gone = QStringLiteral("该客户已经不存在！");
    }
    // The partner and its opening row are deleted before the save.
    ASSERT_FALSE(remove("00001"));
    try {
        save();
        ADD_FAILURE() << "the save went through";
    } catch (const DbError& e) {
        // The save throws DbError with the side's partner-is-gone text.
        EXPECT_EQ(e.message(), gone);
    }
    // The save recreated neither the partner nor its opening row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(col(side().master))), 0);
    EXPECT_EQ(openingRows("00001"), 0);
}

TEST_P(PartnerTest, ACaseOnlyRenameRewritesTheCopies) {
    ASSERT_FALSE(add({"00001", "abc", money("30")}));
    // A change of letter case alone still rewrites the copies.
    ASSERT_FALSE(modify({"00001", "ABC", money("30")}));
    EXPECT_EQ(Partners::openingRow(db(), side().side, "00001")->name, "ABC");
}

// ---------------------------------------------------------------- deletion

TEST_P(PartnerTest, DeletionIsRefusedWhileAnythingRefersToThePartner) {
    const Side other = side().side == Side::Supplier ? Side::Customer : Side::Supplier;
    struct Reference {
        QString what;
        QString insert;
        QVariantList params;
    };
    std::vector<Reference> references;
    // Each of this side's copy tables becomes a reference, holding only the code and its side
    // column.
    for (const CopyRow& r : copyRows()) {
        if (r.side != side().side) continue;
        QString columns = QString::fromLatin1(r.codeColumn);
        QString values = QStringLiteral(":v0");
        QVariantList params{QStringLiteral("00001")};
        if (r.extra) {
            columns += QLatin1Char(',') + QString::fromLatin1(r.extra);
            values += QStringLiteral(",:v1");
            params << r.extraValue;
        }
        references.push_back({describe(r),
                              QStringLiteral("insert into %1(%2) values(%3)")
                                  .arg(QString::fromLatin1(r.table), columns, values),
                              params});
    }
    // A payment or receipt that is not the opening row.
    references.push_back({"payment",
                          QStringLiteral("insert into %1(id,%2,dj_zt,%3) values('X1',:v0,3,'付款')")
                              .arg(col(side().header), col(side().headerCode), col(side().summary)),
                          {QStringLiteral("00001")}});
    // Stock movements count under the code whatever their side.
    references.push_back({"other side's movement",
                          "insert into StockChange(DW_ID,Zt) values(:v0,:v1)",
                          {QStringLiteral("00001"), other == Side::Customer ? 4 : 2}});

    // The partner's own opening row does not block its delete.
    ASSERT_FALSE(add({"00001", "甲", money("25")}));
    const QString expected = side().side == Side::Supplier
                                 ? QStringLiteral("该供货商已经有往来账务，不能删除！")
                                 : QStringLiteral("该客户已经有往来账务，不能删除！");
    // References are tried one at a time. Each must block both deleteRefusal and remove with the
    // side's text, and leave the partner and its opening row.
    for (const Reference& r : references) {
        Sql::exec(db(), r.insert, r.params);
        const std::optional<Refusal> asked = deleteRefusal("00001");
        ASSERT_TRUE(asked.has_value()) << r.what.toStdString();
        EXPECT_EQ(asked->text, expected);
        const std::optional<Refusal> refused = remove("00001");
        ASSERT_TRUE(refused.has_value()) << r.what.toStdString();
        EXPECT_EQ(refused->text, expected);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(col(side().master))), 1)
            << r.what.toStdString();
        EXPECT_EQ(openingRows("00001"), 1) << r.what.toStdString();
        // Back to the partner with its opening row alone.
        for (const char* t :
             {"StockChange", "Del_PJ", "Del_StockChange", "GhsFk", "KhFk", "Quotations", "TempSheet"})
            Sql::exec(db(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        // Clears every header except the opening row.
        Sql::exec(db(), QStringLiteral("delete from %1 where not (dj_zt=3 and %2='期初建账')")
                            .arg(col(side().header), col(side().summary)));
        // Confirms the cleanup, so the next reference is tested alone.
        ASSERT_FALSE(deleteRefusal("00001"));
    }
}

TEST_P(PartnerTest, DeleteTakesTheOpeningRowAlongSoALaterPartnerInheritsNothing) {
    ASSERT_FALSE(add({"00001", "甲", money("25")}));
    // A second partner whose opening row must survive.
    ASSERT_FALSE(add({"00002", "乙", money("7")}));
    // The other side's partner of the same code keeps its own opening row.
    if (side().side == Side::Supplier) {
        Customers::CustomerRecord c;
        c.C_ID = "00001";
        c.C_Name = "客户";
        c.C_Type = "00000001";
        c.Customer_Qcje = money("9");
        ASSERT_FALSE(Customers::add(db(), c));
    } else {
        Suppliers::SupplierRecord s;
        s.Provide_id = "00001";
        s.Provide_Name = "供货商";
        s.Provide_Qcje = money("9");
        ASSERT_FALSE(Suppliers::add(db(), s));
    }
    // Only the opening row refers to the partner, so the delete is allowed.
    EXPECT_FALSE(deleteRefusal("00001"));
    EXPECT_FALSE(remove("00001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2='00001'")
                        .arg(col(side().master), col(side().code))),
              0);
    // The partner's opening row goes with it. 00002's row stays.
    EXPECT_EQ(openingRows("00001"), 0);
    EXPECT_EQ(openingRows("00002"), 1);
    const Side other = side().side == Side::Supplier ? Side::Customer : Side::Supplier;
    // The delete does not reach the other side's partner with the same code.
    EXPECT_TRUE(Partners::openingRow(db(), other, "00001").has_value());

    // A new partner reusing the code starts with nothing open and is not locked.
    ASSERT_FALSE(add({"00001", "新", {}}));
    EXPECT_TRUE(openOfHeaders("00001").isZero());
    EXPECT_FALSE(loadedLocked("00001"));
}

// A set written by another program holds C003 (with its opening row, and a
// customer's car) and c003: the first record cannot be told apart from the
// other by those rows and is not deleted; the other record owns none of them
// and is deleted alone.
TEST_P(PartnerTest, OfARepeatedCodeTheChosenRecordIsDeletedAloneOrRefused) {
    ASSERT_FALSE(add({"C003", "甲", money("25")}));
    // A bare row whose code differs only in case, which add would refuse as a duplicate.
    Sql::exec(db(), QStringLiteral("insert into %1(%2,%3) values('c003','乙')")
                        .arg(col(side().master), col(side().code), col(side().name)));
    if (side().side == Side::Customer)
        Sql::exec(db(), "insert into C_CarBasic(C_ID,C_CarNO) values('C003','浙A12345')");
    const qint64 first = row("C003");
    // The later record has the greatest rowid.
    const qint64 second =
        Sql::scalar(db(), QStringLiteral("select max(rowid) from %1").arg(col(side().master))).toLongLong();
    ASSERT_NE(first, second);
    const QString repeated = QString::fromUtf8(side().side == Side::Supplier ? "供货商编号" : "客户编号") +
                             QStringLiteral("“C003”有重复的记录，无法区分其数据，不能删除！");
    const auto names = [this] {
        return Sql::texts(
            db(),
            QStringLiteral("select %1 from %2 order by rowid").arg(col(side().name), col(side().master)));
    };

    // The first record cannot be told from c003 by its rows, so the check and remove both refuse
    // it.
    ASSERT_TRUE(deleteRefusalOfRow(first).has_value());
    EXPECT_EQ(deleteRefusalOfRow(first)->text, repeated);
    const std::optional<Refusal> refused = removeRow(first);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, repeated);
    // Both records remain.
    EXPECT_EQ(names(), (QStringList{"甲", "乙"}));

    EXPECT_FALSE(deleteRefusalOfRow(second));
    // The second record owns none of the rows and is deleted alone.
    EXPECT_FALSE(removeRow(second));
    EXPECT_EQ(names(), QStringList{"甲"});
    // The opening row and the car stay with C003.
    EXPECT_EQ(openingRows("C003"), 1);
    EXPECT_EQ(count("select count(*) from C_CarBasic"), side().side == Side::Customer ? 1 : 0);
}

TEST_P(PartnerTest, AFailingDeleteKeepsThePartner) {
    ASSERT_FALSE(add({"00001", "甲", money("25")}));
    // The opening row is deleted after the partner; its failure undoes both.
    Sql::exec(
        db(),
        QStringLiteral("create trigger refuse_delete before delete on %1 begin select raise(abort,'坏'); end")
            .arg(col(side().header)));
    EXPECT_THROW(remove("00001"), DbError);
    // The partner and its opening row are both still there, so the delete was undone as a whole.
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(col(side().master))), 1);
    EXPECT_EQ(openingRows("00001"), 1);
}

// ---------------------------------------------------------- supplier lists

namespace {
// Unlike the catalog's codes helper, keeps the statement's own row order, so expectations compare
// order too.
QStringList firstColumn(const QSqlDatabase& db, const Statement& s) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, s.sql, s.params);
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

// Every field the supplier editor shows is stored by an add and changed by a
// modify: code and name trimmed, the short code made from the name.
TEST(SupplierRecords, AddAndModifyStoreEveryShownField) {
    TestAccountSet set;
    // Reads every field the editor shows, so one comparison covers all of them.
    const auto fields = [&](const QString& code) {
        const Suppliers::SupplierRecord r = *Suppliers::load(set.db(), code);
        return std::tuple(r.Provide_id, r.Provide_Name, r.Provide_NameShort, r.Provide_Linkman, r.Provide_Tel,
                          r.Provide_Address, r.Provide_BZ, r.Provide_Stop, r.mr);
    };
    Suppliers::SupplierRecord s;
    s.Provide_id = " 00007 ";
    s.Provide_Name = " 安达商行 ";
    s.Provide_Linkman = "王经理";
    s.Provide_Tel = "0311-555";
    s.Provide_Address = "石家庄";
    s.Provide_BZ = "月结";
    s.mr = true;
    // Code and name are stored trimmed, the short code comes from the name, and Provide_Stop stays
    // false.
    ASSERT_FALSE(Suppliers::add(set.db(), s));
    EXPECT_EQ(fields("00007"),
              std::tuple(QString("00007"), QString("安达商行"), QString("ADSH"), QString("王经理"),
                         QString("0311-555"), QString("石家庄"), QString("月结"), false, true));

    Suppliers::SupplierRecord changed = *Suppliers::load(set.db(), "00007");
    changed.Provide_Name = "东风配件";
    changed.Provide_Linkman = "李工";
    changed.Provide_Tel = "010-777";
    changed.Provide_Address = "北京";
    // A cleared remark is stored as empty.
    changed.Provide_BZ.clear();
    changed.Provide_Stop = true;
    changed.mr = false;
    ASSERT_FALSE(Suppliers::modify(set.db(), changed));
    // The short code is rebuilt from the new name by the same pinyinShortCode.
    EXPECT_EQ(fields("00007"),
              std::tuple(QString("00007"), QString("东风配件"), pinyinShortCode("东风配件"), QString("李工"),
                         QString("010-777"), QString("北京"), QString(), true, false));
}

TEST(SupplierLists, SearchDisabledAndPicker) {
    TestAccountSet set;
    struct Row {
        const char* code;
        const char* name;
        const char* tel;
        bool stop;
    };
    for (const Row& r :
         {Row{"00001", "长城汽配", "0311-555", false}, Row{"00002", "东风配件", "0311-777", true},
          Row{"00003", "安达商行", "010-555", false}}) {
        Suppliers::SupplierRecord s;
        s.Provide_id = r.code;
        s.Provide_Name = QString::fromUtf8(r.name);
        s.Provide_Tel = r.tel;
        s.Provide_Stop = r.stop;
        ASSERT_FALSE(Suppliers::add(set.db(), s));
    }
    // A supplier with an empty code, as older data may hold.
    Sql::exec(set.db(), "insert into ProvideBasic(Provide_id,Provide_Name) values('','无编号')");
    struct Case {
        const char* text;
        bool showDisabled;
        QStringList list;
        QStringList picker;
    };
    // The list leaves out the empty-code row, but the picker shows it for empty text. A blank text
    // lists like an empty one. "555" finds the telephone numbers, and "ds" the short code ADSH. A
    // disabled supplier shows in the list on request but never in the picker. The list trims " 长城
    // " and the picker does not.
    const std::vector<Case> cases{
        {"", false, {"00001", "00003"}, {"00001", "00003", ""}},
        {"  ", true, {"00001", "00002", "00003"}, {"00001", "00003", ""}},
        {"555", false, {"00001", "00003"}, {"00001", "00003"}},
        {"ds", true, {"00003"}, {"00003"}}, // 安达商行 → short code ADSH
        {"0002", true, {"00002"}, {}},      // a disabled supplier is never picked
        {" 长城 ", false, {"00001"}, {}},   // the list trims, the picker takes the text as typed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstColumn(set.db(), Suppliers::listStatement(c.text, c.showDisabled)), c.list) << c.text;
        EXPECT_EQ(firstColumn(set.db(), Suppliers::pickerStatement(c.text)), c.picker) << c.text;
    }
    // load trims the code before it looks the supplier up.
    const auto picked = Suppliers::load(set.db(), " 00003");
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->Provide_Name, "安达商行");
    EXPECT_EQ(picked->Provide_NameShort, "ADSH");
    // A code with no record gives an empty optional.
    EXPECT_FALSE(Suppliers::load(set.db(), "00009").has_value());
}
