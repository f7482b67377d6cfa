#pragma once

#include "employees.h"
#include "recordscreens.h"

#include <optional>

class MoneyEdit;
class QComboBox;

// "添加员工" / "修改员工": the employee editor. setModifyForm() turns it into
// the modify form for one employee.
class TF_Set_PersonnelAdd : public RecordEditor {
    Q_OBJECT
public:
    TF_Set_PersonnelAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The "+" beside a handler or salesman box of a document form: the
    // editor in its add form, closing after one save. The new employee's
    // name (as stored), nullopt when the operator cancelled.
    static std::optional<QString> addFromDocument(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    bool loadRecord(const QString& code) override;
    void setModifyForm(const Employees::EmployeeRecord& employee);

    Employees::EmployeeRecord record() const;
    // The stored name before editing; empty in the add form.
    const QString& oldName() const { return OldName; }

    QLineEdit* AdvEdit1 = nullptr;     // 员工编号
    QLineEdit* AdvEdit2 = nullptr;     // 员工姓名
    QLineEdit* AdvEdit3 = nullptr;     // 所在部门
    QLineEdit* AdvEdit4 = nullptr;     // 班组
    QLineEdit* AdvEdit5 = nullptr;     // 备注
    QComboBox* AdvComboBox1 = nullptr; // 提成方式
    MoneyEdit* AdvEdit6 = nullptr;     // 提成金额
    QCheckBox* CheckBox1 = nullptr;    // 是否禁用该员工
    QCheckBox* CheckBox2 = nullptr;    // 该员工是否维修人员

protected:
    Check checkInput() const override;
    Check save() override;
    void clearForNext() override;

private:
    QString OldName;
};
