#pragma once

#include "currency.h"

#include <QDialog>

class MoneyEdit;
class QLabel;

// "调整均价": the new average cost of one part in one warehouse.
class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    TF_ChangeCB(const QString& part, const QString& name, const QString& warehouse, Currency cost,
                QWidget* parent = nullptr);
    Currency newCost() const;

    QLabel* CostLabel = nullptr; // 成本均价
    MoneyEdit* Edit1 = nullptr;  // 输入新的成本均价
};
