#pragma once

#include <QDialog>

class QComboBox;
class Messages;
class TDM;

// "生成空盘点单": the warehouse of a new empty count sheet.
class TF_kcpd_kpdd : public QDialog {
    Q_OBJECT
public:
    TF_kcpd_kpdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    QString warehouse() const;

    QComboBox* AdvComboBox1 = nullptr; // 选择盘点的仓库名称

    void BitBtn1Click(); // 确定

private:
    Messages& messages_;
};
