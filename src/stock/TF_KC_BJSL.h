#pragma once

#include <QDialog>

class Messages;
class QLabel;
class QPushButton;
class WholeNumberEdit;

// The limits editor of the stock alarm: the part, its total stock and its
// current upper ("修改库存上限") or lower ("修改库存下限") limit, and the
// new limit as a whole number.
class TF_KC_BJSL : public QDialog {
    Q_OBJECT
public:
    TF_KC_BJSL(Messages& messages, bool upper, const QString& partName, double stock, qint64 limit,
               QWidget* parent = nullptr);

    // The limit typed; valid after the dialog closed with OK.
    qint64 limit() const;
    // "确定": closes with OK unless the edit holds no whole number (then says why).
    void confirm();

    QLabel* Label1 = nullptr; // 配件名称
    QLabel* Label2 = nullptr; // 库存数量
    QLabel* Label3 = nullptr; // 库存上限 / 库存下限
    WholeNumberEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 确定
    QPushButton* BitBtn2 = nullptr; // 退出

private:
    Messages& messages_;
};
