#pragma once

#include "employees.h"

#include <QDialog>
#include <functional>
#include <optional>

class DialogKeys;
class Messages;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDM;

// "添加员工" / "修改员工": the employee editor. Made in its add form (the next
// code proposed, "保存后继续添加" as last remembered); setModifyForm() turns
// it into the modify form for one employee. Each save is one transaction of
// the employee logic.
class TF_Set_PersonnelAdd : public QDialog {
    Q_OBJECT
public:
    TF_Set_PersonnelAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The "+" beside a handler or salesman box of a document form: the
    // editor in its add form, closing after one save. The new employee's
    // name (as stored), nullopt when the operator cancelled.
    static std::optional<QString> addFromDocument(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The modify form: every field from the employee, the code fixed, no
    // "保存后继续添加", the caption "修改员工".
    void setModifyForm(const Employees::EmployeeRecord& employee);
    bool isModifyForm() const;
    // One save closes the editor.
    void hideContinueAdding();

    Employees::EmployeeRecord record() const;
    // The code box, trimmed: the row the opener moves to after a save.
    QString code() const;
    // The stored name before editing; empty in the add form.
    const QString& oldName() const { return OldName; }

    // After each save that goes on adding (the list re-reads itself).
    std::function<void()> savedContinuing;

    // "保存(F5)", F5, Enter in the remark.
    void Button1Click();

    QLineEdit* AdvEdit1 = nullptr;     // 员工编号
    QLineEdit* AdvEdit2 = nullptr;     // 员工姓名
    QLineEdit* AdvEdit3 = nullptr;     // 所在部门
    QLineEdit* AdvEdit4 = nullptr;     // 班组
    QLineEdit* AdvEdit5 = nullptr;     // 备注
    QComboBox* AdvComboBox1 = nullptr; // 提成方式
    MoneyEdit* AdvEdit6 = nullptr;     // 提成金额
    QCheckBox* CheckBox1 = nullptr;    // 是否禁用该员工
    QCheckBox* CheckBox2 = nullptr;    // 该员工是否维修人员
    QCheckBox* CheckBox3 = nullptr;    // 保存后继续添加
    QPushButton* Button1 = nullptr;    // 保存(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearForNextEmployee();

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    QString OldName;
};
