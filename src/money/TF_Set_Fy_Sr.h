#pragma once

#include "moneyitems.h"

#include <QDialog>

class DataGrid;
class Messages;
class QLineEdit;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;

// "费用设置" / "收入设置": the item list of one kind, opened from the item
// button of the expense and income dialogs. A modal dialog.
class TF_Set_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Set_Fy_Sr(TDM& dm, Messages& messages, MoneyItems::Kind kind, QWidget* parent = nullptr);

    void SpeedButton1Click(); // 添加
    void SpeedButton2Click(); // 修改 (and a double click)
    void SpeedButton3Click(); // 删除

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // 退出
    SqlList* ItemList = nullptr;
    DataGrid* DBGridEh1 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    MoneyItems::Kind kind_;
};

// The item editor: adds an item (ItemId 0) or changes one.
class TF_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Fy_Sr(TDM& dm, Messages& messages, MoneyItems::Kind kind, qint64 itemId = 0,
             QWidget* parent = nullptr);

    void Button1Click(); // 保存

    QLineEdit* AdvEdit1 = nullptr; // name
    QLineEdit* AdvEdit2 = nullptr; // remark
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    MoneyItems::Kind kind_;
    qint64 ItemId = 0;
};
