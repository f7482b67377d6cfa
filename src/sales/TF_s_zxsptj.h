#pragma once

#include "TF_QueryFrame.h"

class QComboBox;
class QLineEdit;

// "滞销商品查询": per part, everything taken into stock against everything
// sold over the whole history, the stock on hand and the turnover rate, in
// one warehouse or all. Reads only.
class TF_s_zxsptj : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_s_zxsptj(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;

    QComboBox* ComboBox1 = nullptr; // 仓库名称
    QLineEdit* AdvEdit1 = nullptr;  // 商品编码
    SqlList* Parts = nullptr;
};
