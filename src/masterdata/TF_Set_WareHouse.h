#pragma once

#include "warehouses.h"

#include <QDialog>

class DataGrid;
class Messages;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;

// "仓库设置": the warehouses, added, renamed and deleted in an entry panel
// under the list. A modal dialog; when it closes, the operator's warehouse
// list is read again and open screens hear of the change.
class TF_Set_WareHouse : public QDialog {
    Q_OBJECT
public:
    TF_Set_WareHouse(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_WareHouse() override;

    void SpeedButton1Click(); // 添加仓库
    void SpeedButton2Click(); // 修改仓库 (and a double click)
    void SpeedButton3Click(); // 删除仓库
    void BitBtn1Click();      // 保存 (and Enter in the name)
    void BitBtn2Click();      // 退出 of the panel

    // The warehouse of the current row; nullopt when the list is empty.
    std::optional<Warehouses::Warehouse> current() const;
    QStringList listedNames() const;
    int rowCount() const;

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // 退出
    SqlList* WareList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // 仓库名称
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void showPanel(const QString& name);

    TDM& dm_;
    Messages& messages_;
    int EditMode = 1; // 1 adds, 2 renames `editing_`
    Warehouses::Warehouse editing_;
    bool changed_ = false;
};
