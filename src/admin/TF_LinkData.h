#pragma once

#include <QDialog>

class QPushButton;
class Messages;
class TDM;

// "连接数据库": closes the data module's connection and opens it again, after
// a fault of the network or the disk that holds the account set.
class TF_LinkData : public QDialog {
    Q_OBJECT
public:
    TF_LinkData(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void Button1Click(); // 连接

    QPushButton* Button1 = nullptr; // 连接
    QPushButton* Button2 = nullptr; // 退出

private:
    TDM& dm_;
    Messages& messages_;
};
