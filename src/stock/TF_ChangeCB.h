#pragma once

#include "currency.h"

#include <QDialog>

class Messages;
class MoneyEdit;
class QLabel;
class QPushButton;

// "调整均价": the new average cost of one part in one warehouse. The edit
// starts at the stored cost with every decimal it keeps, and the new cost is
// exactly what the edit shows: confirmed untouched, it is the stored cost.
class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    TF_ChangeCB(Messages& messages, const QString& part, const QString& name, const QString& warehouse,
                Currency cost, QWidget* parent = nullptr);
    Currency newCost() const;
    // "确定" and Enter: a cost typed with more decimals than a cost keeps
    // shows its rounded value first, and a text that is no cost is refused.
    void confirm();

    QLabel* CostLabel = nullptr;     // 成本均价
    MoneyEdit* Edit1 = nullptr;      // 输入新的成本均价
    QPushButton* OkButton = nullptr; // 确定

private:
    Messages& messages_;
};
