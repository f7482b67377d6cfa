/*
 * Tests the car records kept per customer: CustomerCars::save and remove on C_CarBasic, and the
 * car list in the customer editor. Each test gets its own fixture, so the two seeded customers are
 * fresh every time. Only '00002' carries the C_ZT value '维修客户', which marks it as a repair
 * customer. car() reads a saved car back by plate so results are checked in the table itself.
 * ScriptedMessages records messages instead of showing them.
 */
#include "TF_CustomerCar.h"
#include "TF_Set_CustomerAdd.h"
#include "customercars.h"
#include "customers.h"
#include "messages.h"
#include "modals.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CustomerCarsTest : public ::testing::Test {
protected:
    // Seeds two customers before each test; '00003' leaves C_ZT unset, so its editor is the one
    // that hides the cars group.
    CustomerCarsTest() {
        Sql::exec(db(), "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
                        "values('00002','鸿运车行',0,0,0,'维修客户')");
        Sql::exec(db(),
                  "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00003','零售',0,0,0)");
    }
    QSqlDatabase db() { return set.db(); }
    // Reads the seven car columns for the car with exactly this plate, in CarRecord order. The
    // dates are coalesced to '' so an unset date compares as an empty string. The result is an
    // empty list when no car has that plate.
    QStringList car(const QString& plate) {
        QSqlQuery q =
            Sql::exec(db(),
                      "select C_ID,C_CarNO,CarType,Drivers_Name,Drivers_Tel,coalesce(InsuranceDate,''),"
                      "coalesce(CensorDate,'') from C_CarBasic where C_CarNO=:v0",
                      {plate});
        QStringList out;
        if (q.next())
            for (int i = 0; i < 7; ++i)
                out << q.value(i).toString();
        return out;
    }
    TestAccountSet set;
    ScriptedMessages messages;
};

} // namespace

// The plate is required and belongs to one car; a change keeps its own plate.
TEST_F(CustomerCarsTest, PlatesAreRequiredAndUnique) {
    using CustomerCars::CarRecord;
    // The plate is given with spaces on both sides; the check on the next line shows it is stored
    // trimmed. std::nullopt from save means the record was accepted.
    ASSERT_EQ(
        CustomerCars::save(db(), CarRecord{"00002", " 浙A12345 ", "帕萨特", "老王", "139", "2027-01-31", ""}),
        std::nullopt);
    EXPECT_EQ(car("浙A12345"), (QStringList{"00002", "浙A12345", "帕萨特", "老王", "139", "2027-01-31", ""}));
    struct Case {
        const char* plate;
        const char* text;
    };
    // After trimming, a blank plate is refused. "浙A12345 " trims to the stored plate, so it counts
    // as taken, even though the save is for customer '00003'.
    for (const Case& c : {Case{"  ", "车牌号码不能为空，请重新输入！"},
                          Case{"浙A12345 ", "该车牌号码已经存在，请重新输入！"}}) {
        // A Check that tests true is a refusal and carries the message in text; both cases must be
        // refused.
        const Check r = CustomerCars::save(db(), CarRecord{"00003", c.plate});
        ASSERT_TRUE(r) << c.plate;
        EXPECT_EQ(r->text, QString::fromUtf8(c.text));
    }
    // The rowid of the only car is the key that a later save or remove passes to name that row.
    const qint64 key = Sql::scalar(db(), "select rowid from C_CarBasic").toLongLong();
    // Saving with the row's key changes that row in place, so keeping its own plate is not a
    // duplicate.
    ASSERT_EQ(CustomerCars::save(db(), CarRecord{"00002", "浙A12345", "途观"}, key), std::nullopt);
    EXPECT_EQ(car("浙A12345")[2], "途观");
    // The customer id given to remove must match the row's; here it names '00003', so the remove
    // is refused with the stale-record message and the row stays.
    EXPECT_EQ(CustomerCars::remove(db(), key, "00003", "浙A12345"),
              Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")})
        << "the car moved to another customer since";
    EXPECT_EQ(CustomerCars::remove(db(), key, "00002", "浙A12345"), std::nullopt);
    // The matching remove took the row, leaving no car at all.
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from C_CarBasic").toInt(), 0);
}

// Another copy deleted the car the list showed and added another car of the
// same customer, which took its freed row: the delete confirmed then
// compares the plate the list showed and removes nothing.
TEST_F(CustomerCarsTest, ADeleteConfirmedAfterAnotherCarTookTheRowRemovesNothing) {
    using CustomerCars::CarRecord;
    ASSERT_EQ(CustomerCars::save(db(), CarRecord{"00002", "浙A12345"}), std::nullopt);
    const qint64 key =
        Sql::scalar(db(), "select rowid from C_CarBasic where C_CarNO='浙A12345'").toLongLong();
    // A second connection to the same set, standing for another running copy of the program.
    std::unique_ptr<TDM> other = set.anotherCopy();
    ASSERT_EQ(CustomerCars::remove(other->db(), key, "00002", "浙A12345"), std::nullopt);
    ASSERT_EQ(CustomerCars::save(other->db(), CarRecord{"00002", "浙B54321"}), std::nullopt);
    // The new car reuses the freed rowid, so key now names a different car of the same customer.
    ASSERT_EQ(Sql::scalar(db(), "select rowid from C_CarBasic where C_CarNO='浙B54321'").toLongLong(), key);

    // The row matches key and customer but not the plate "浙A12345" that the list showed, so the
    // remove is refused.
    EXPECT_EQ(CustomerCars::remove(db(), key, "00002", "浙A12345"),
              Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
    // The other copy's car is still there.
    EXPECT_EQ(car("浙B54321").value(0), "00002");
}

// The editor of a repair customer lists its cars and adds one; an ordinary
// customer's editor shows no cars.
TEST_F(CustomerCarsTest, RepairCustomerEditorAddsCars) {
    {
        // Scoped so this first editor is destroyed before the second one is built.
        TF_Set_CustomerAdd editor(set.dm(), messages);
        editor.editCustomer(*Customers::load(db(), "00003"));
        // isVisibleTo checks the group against the editor itself, so it works while the editor has
        // never been shown.
        EXPECT_FALSE(editor.CarsBox->isVisibleTo(&editor));
    }
    TF_Set_CustomerAdd editor(set.dm(), messages);
    editor.editCustomer(*Customers::load(db(), "00002"));
    EXPECT_TRUE(editor.CarsBox->isVisibleTo(&editor));
    // The group must also be enabled, so its button can add a car.
    EXPECT_TRUE(editor.CarsBox->isEnabled());
    ModalScript script;
    // This handler runs inside the car dialog that AddCar opens. Leaving InsuranceDate unticked
    // stores it empty, and ticking CensorTick stores its date as "2026-05-01".
    script.then<TF_CustomerCar>([](TF_CustomerCar& d) {
        d.C_CarNO->setText("浙B88888");
        d.CarType->setText("丰田");
        d.CensorTick->setChecked(true);
        d.CensorDate->setDate(QDate(2026, 5, 1));
        d.Button1->click();
    });
    // AddCar saves through the dialog and then lists the new car, hence one row.
    editor.AddCar();
    EXPECT_EQ(car("浙B88888"), (QStringList{"00002", "浙B88888", "丰田", "", "", "", "2026-05-01"}));
    EXPECT_EQ(editor.CarList->rowCount(), 1);
}
