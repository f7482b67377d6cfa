/*
 * Lists, loads, saves and deletes the cars of a customer in C_CarBasic, addressing each car by its
 * rowid, which the list shows as CarKey. save() trims and checks the plate. Then, in one
 * transaction, it confirms the customer still exists, refuses a plate already held by any other
 * car, and inserts or updates. remove() deletes only while the row still has the customer and
 * plate the list showed.
 */
#include "customercars.h"

#include "onfile.h"
#include "partnerledger.h"
#include "samecode.h"
#include "sql.h"

namespace CustomerCars {

Statement listStatement(const QString& customerId) {
    return {QStringLiteral(
                "select rowid as CarKey,C_CarNO,CarType,Drivers_Name,Drivers_Tel,InsuranceDate,CensorDate "
                "from C_CarBasic where C_ID=:v0 order by C_CarNO"),
            {customerId}};
}

std::optional<CarRecord> load(const QSqlDatabase& db, qint64 key) {
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select C_ID,C_CarNO,CarType,Drivers_Name,Drivers_Tel,InsuranceDate,"
                                 "CensorDate from C_CarBasic where rowid=:v0"),
                  {key});
    if (!Sql::next(q)) return std::nullopt;
    return CarRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString()};
}

Check save(const QSqlDatabase& db, const CarRecord& car, std::optional<qint64> key) {
    const QString plate = car.plate.trimmed();
    if (plate.isEmpty()) return Refusal{QStringLiteral("车牌号码不能为空，请重新输入！"), Field::Plate};
    Check refused;
    // The block's own refusal travels out through `refused`; returning early leaves the
    // transaction uncommitted. A refusal from OnFile::refusal takes precedence over it.
    const Check gone = OnFile::refusal({}, [&] {
        Transaction tx(db);
        // Another copy may have deleted the customer since the editor opened.
        PartnerLedger::storedName(db, PartnerLedger::Side::Customer, car.customerId, {});
        // Compares trimmed stored plates with the trimmed entry. A new car passes key -1, which
        // matches no rowid, so every car counts: ' A123 ' is taken when a stored row holds 'A123'.
        const int taken =
            Sql::scalar(db,
                        QStringLiteral("select count(*) from C_CarBasic where trim(C_CarNO)=:v0 "
                                       "and rowid<>:v1"),
                        {plate, key ? *key : qint64(-1)})
                .toInt();
        if (taken > 0) {
            refused = Refusal{QStringLiteral("该车牌号码已经存在，请重新输入！"), Field::Plate};
            return;
        }
        // The trimmed plate is what gets stored, not the text as typed.
        const QVariantList values{car.customerId,    plate,         car.carType,
                                  car.driver,        car.driverTel, car.insuranceDate,
                                  car.inspectionDate};
        if (key) {
            QVariantList params = values;
            params << *key;
            Sql::exec(
                db,
                QStringLiteral("update C_CarBasic set C_ID=:v0,C_CarNO=:v1,CarType=:v2,Drivers_Name=:v3,"
                               "Drivers_Tel=:v4,InsuranceDate=:v5,CensorDate=:v6 where rowid=:v7"),
                params);
        } else {
            Sql::exec(
                db,
                QStringLiteral(
                    "insert into C_CarBasic(C_ID,C_CarNO,CarType,Drivers_Name,Drivers_Tel,InsuranceDate,"
                    "CensorDate) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                values);
        }
        tx.commit();
    });
    return gone ? gone : refused;
}

Check remove(const QSqlDatabase& db, qint64 key, const QString& customerId, const QString& plate) {
    // A rowid freed by another program's delete goes to the next car added.
    if (Sql::execCount(
            db,
            QStringLiteral("delete from C_CarBasic where rowid=:v0 and C_ID=:v1 collate binary and "
                           "coalesce(C_CarNO,'')=:v2 collate binary"),
            {key, customerId, plate}) == 0)
        return Refusal{SameCode::changedText()};
    return std::nullopt;
}

ListShape listShape() {
    return ListShape::keyed(QStringLiteral("CarKey"));
}

} // namespace CustomerCars
