#pragma once

#include <QDialog>

class QPushButton;

// "生成相应的单据": asks before the stock alarm turns its list into drafts.
class TF_KC_BJDJ : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_BJDJ(QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr; // 确定
    QPushButton* BitBtn2 = nullptr; // 退出
};
