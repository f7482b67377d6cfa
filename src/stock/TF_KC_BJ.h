#pragma once

#include "TF_QueryFrame.h"
#include "stockalarm.h"

#include <QDateTime>

class QComboBox;
class QLineEdit;

// "库存报警": the parts whose total stock lies outside their limits. "修改数量"
// changes the limit of the current row; "生成单据" writes the purchase and
// purchase-return drafts that bring the listed parts back within them.
class TF_KC_BJ : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_KC_BJ(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    StockAlarm::Filters filters() const;

    // "修改数量" on the current row.
    void editLimit();
    // "生成单据": asks, then writes the drafts and names them (or says that
    // the empty list wrote none).
    void generateDrafts();
    // The moment the drafts are numbered and dated by (tests set it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QLineEdit* AdvEdit1 = nullptr;       // 配件编码或名称
    QComboBox* AdvComboBox1 = nullptr;   // 报警类型
    QToolButton* SpeedButton4 = nullptr; // 生成单据
    QToolButton* SpeedButton5 = nullptr; // 修改数量
    SqlList* Alarms = nullptr;
};
