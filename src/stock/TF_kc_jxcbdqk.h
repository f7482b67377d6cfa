#pragma once

#include "TF_QueryFrame.h"

#include <QDate>

class QComboBox;
class QLineEdit;

// "进销存变动情况": the period statement of the operator's warehouses, with
// the movement detail of the current part.
class TF_kc_jxcbdqk : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_kc_jxcbdqk(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    void runQuery() override;
    void showDetail();

    QLineEdit* AdvEdit1 = nullptr;  // 商品编码或名称
    QComboBox* ComboBox1 = nullptr; // 仓库名称
    SqlList* Period = nullptr;
    QToolButton* DetailButton = nullptr;

private:
    // What the list was last run for: its rows' warehouse and period.
    QString ranFor_;
    QDate ranFirst_, ranLast_;
};
