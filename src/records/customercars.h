#pragma once

#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The cars of a repair customer (C_CarBasic): the repair order finds its
// customer by plate and fills in the car's model.
namespace CustomerCars {

// objectNames of the car editor's fields that a refusal focuses.
namespace Field {
inline const QString Plate = QStringLiteral("C_CarNO");
} // namespace Field

struct CarRecord {
    QString customerId;     // C_ID
    QString plate;          // C_CarNO 车牌号码
    QString carType;        // CarType 品牌车型
    QString driver;         // Drivers_Name 驾驶员
    QString driverTel;      // Drivers_Tel 驾驶员电话
    QString insuranceDate;  // InsuranceDate "yyyy-mm-dd", empty when none
    QString inspectionDate; // CensorDate "yyyy-mm-dd", empty when none
};

// The customer's cars: CarKey (the row's key), C_CarNO, CarType,
// Drivers_Name, Drivers_Tel, InsuranceDate, CensorDate, by plate.
// How the list reads a customer's cars: by their own key.
ListShape listShape();
Statement listStatement(const QString& customerId);

// A car by its key; nullopt when it is gone. Throws DbError.
std::optional<CarRecord> load(const QSqlDatabase& db, qint64 key);

// Adds the car (no key) or changes car `key`. The plate is required and, as
// the repair order looks customers up by it, belongs to one car only
// (compared trimmed). Returns the refusal, nothing written. Throws DbError.
Check save(const QSqlDatabase& db, const CarRecord& car, std::optional<qint64> key = std::nullopt);

// Deletes car `key` while it is still the customer's car of that plate, as
// the list showed it; else nothing is deleted (SameCode::changedText()).
// Throws DbError.
Check remove(const QSqlDatabase& db, qint64 key, const QString& customerId, const QString& plate);

} // namespace CustomerCars
