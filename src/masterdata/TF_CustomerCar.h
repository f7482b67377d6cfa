#pragma once

#include "customercars.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class Messages;
class TDM;

// "车辆信息": adds or changes one car of a repair customer.
class TF_CustomerCar : public QDialog {
    Q_OBJECT
public:
    // A new car of `customerId`, or car `key` when given.
    TF_CustomerCar(TDM& dm, Messages& messages, const QString& customerId,
                   std::optional<qint64> key = std::nullopt, QWidget* parent = nullptr);

    CustomerCars::CarRecord car() const;
    void Save(); // "保存(F5)"

    QLineEdit* C_CarNO = nullptr;
    QLineEdit* CarType = nullptr;
    QLineEdit* Drivers_Name = nullptr;
    QLineEdit* Drivers_Tel = nullptr;
    QCheckBox* InsuranceTick = nullptr;
    QDateEdit* InsuranceDate = nullptr;
    QCheckBox* CensorTick = nullptr;
    QDateEdit* CensorDate = nullptr;
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

private:
    TDM& dm_;
    Messages& messages_;
    QString customerId_;
    std::optional<qint64> key_;
};
