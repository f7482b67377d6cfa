#pragma once

#include "hostedform.h"

class DataGrid;
class Messages;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;

// "员工设置": the employee list, a docked tab ("F_Set_Personnel"). Searches
// the employees, adds and modifies them through the employee editor, deletes
// those without business, exports and prints the list.
class TF_Set_Personnel : public HostedForm {
    Q_OBJECT
public:
    TF_Set_Personnel(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_Personnel() override;

    // Runs the list for the search box and "显示禁用员工"; moves to
    // `locateCode` when it is listed.
    void search(const QString& locateCode = QString());
    QString currentCode() const;
    int rowCount() const;
    QStringList listedCodes() const;

    void SpeedButton1Click(); // 添加员工
    void SpeedButton2Click(); // 修改员工 (and a double click)
    void SpeedButton3Click(); // 删除员工
    void SpeedButton4Click(); // 导出员工
    void SpeedButton5Click(); // 打印

    void FormKeyDown(QKeyEvent* event) override;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr; // 退出
    QCheckBox* CheckBox1 = nullptr;      // 显示禁用员工
    QLineEdit* AdvEdit1 = nullptr;       // 员工编号或名称
    QPushButton* BitBtn1 = nullptr;      // 查询
    SqlList* PersonnelList = nullptr;    // the employees with their grid and filter row
    DataGrid* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void openEditor(bool modify);

    TDM& dm_;
    Messages& messages_;
};
