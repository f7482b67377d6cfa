#pragma once

#include "hostedform.h"
#include "statement.h"

#include <functional>

class DataGrid;
class Messages;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;
class TF_Set_ProvideAdd;

// "供货商设置": the supplier list, a docked tab ("F_Set_Provide"). Searches
// the suppliers, adds and modifies them through the supplier editor, deletes
// those without business, exports and prints the list.
class TF_Set_Provide : public HostedForm {
    Q_OBJECT
public:
    TF_Set_Provide(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_Provide() override;

    // Runs the list for the search box and "显示禁用供货商" (查询, Enter in
    // the box, a click on the tick box); moves to `locateCode` when listed.
    void search(const QString& locateCode = QString());
    // Code of the current row; empty when the list is empty.
    QString currentCode() const;
    // Suppliers listed (all of them, not only the rows read so far).
    int rowCount() const;
    // The codes of every listed row, in the order shown.
    QStringList listedCodes() const;

    void SpeedButton1Click(); // 添加 (F2)
    void SpeedButton2Click(); // 修改 (F3, double click)
    void SpeedButton3Click(); // 删除 (F4)
    void SpeedButton4Click(); // 导出 (F5)
    void SpeedButton5Click(); // 打印 (F6)

    void FormKeyDown(QKeyEvent* event) override;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr; // 退出
    QLineEdit* AdvEdit1 = nullptr;       // 供货商编号或名称
    QPushButton* BitBtn1 = nullptr;      // 查询
    QCheckBox* CheckBox1 = nullptr;      // 显示禁用供货商
    SqlList* ProvideList = nullptr;      // the suppliers with their grid and filter row
    DataGrid* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* StatusBar1 = nullptr;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void openEditor(bool modify);

    TDM& dm_;
    Messages& messages_;
};
