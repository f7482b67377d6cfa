#pragma once

#include "bulkprice.h"

#include <QDialog>
#include <QStringList>
#include <array>

class Messages;
class QComboBox;
class QPushButton;
class QSpinBox;
class TDM;

// "批量调价": sets price columns of the parts the parts list shows, each to a
// price column of the same part times a percentage.
class TF_SetPrice : public QDialog {
    Q_OBJECT
public:
    // `codes`: the listed parts, in the list's order.
    TF_SetPrice(TDM& dm, Messages& messages, QStringList codes, QWidget* parent = nullptr);

    BulkPrice::Rules rules() const;
    void SpeedButton1Click(); // 确定

    std::array<QComboBox*, BulkPrice::Columns> AdvComboBox{};
    std::array<QSpinBox*, BulkPrice::Columns> AdvSpinEdit{};
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    QStringList codes_;
};
