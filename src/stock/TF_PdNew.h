#pragma once

#include "stockcount.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class MoneyEdit;
class Messages;
class TDM;

// "新增盘点单": a new count sheet filled from the stock of a warehouse, with
// an optional search text, a vehicle-model class and two conditions (stock
// quantity and unit cost, each an operator of a fixed list and a number).
// "确定" writes the sheet; the count form then opens it (sheet()).
class TF_PdNew : public QDialog {
    Q_OBJECT
public:
    TF_PdNew(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The sheet written by "确定".
    const StockCount::Sheet& sheet() const { return sheet_; }
    // The request the controls describe.
    StockCount::FromStock request() const;

    QComboBox* AdvComboBox1 = nullptr; // 仓库名称
    QLineEdit* AdvEdit1 = nullptr;     // 配件编号
    QComboBox* AdvComboBox2 = nullptr; // 适用车型
    QCheckBox* CheckBox1 = nullptr;    // 库存数量
    QComboBox* ComboBox1 = nullptr;
    MoneyEdit* AdvEdit2 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // 库存金额
    QComboBox* ComboBox2 = nullptr;
    MoneyEdit* AdvEdit3 = nullptr;

    void BitBtn1Click(); // 确定

private:
    TDM& dm_;
    Messages& messages_;
    std::vector<StockCount::ClassChoice> classes_;
    StockCount::Sheet sheet_;
};
