#pragma once

#include "recordscreens.h"
#include "suppliers.h"

class MoneyEdit;

// "添加供货商" / "修改供货商": the supplier editor. setModifyForm() turns it
// into the modify form for one supplier, with the opening balance disabled
// while the logic locks it.
class TF_Set_ProvideAdd : public RecordEditor {
    Q_OBJECT
public:
    TF_Set_ProvideAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    bool loadRecord(const QString& code) override;
    void setModifyForm(const Suppliers::SupplierRecord& supplier);

    // The supplier as the controls hold it.
    Suppliers::SupplierRecord record() const;
    // The stored name before editing; empty in the add form.
    const QString& oldName() const { return OldName; }

    QLineEdit* AdvEdit1 = nullptr;  // 供货商编号
    QLineEdit* AdvEdit2 = nullptr;  // 供货商名称
    QLineEdit* AdvEdit3 = nullptr;  // 联系人
    QLineEdit* AdvEdit4 = nullptr;  // 联系电话
    QLineEdit* AdvEdit5 = nullptr;  // 联系地址
    MoneyEdit* AdvEdit6 = nullptr;  // 期初金额
    QLineEdit* AdvEdit7 = nullptr;  // 备注
    QCheckBox* CheckBox1 = nullptr; // 禁用该供货商
    QCheckBox* CheckBox2 = nullptr; // 默认供货商

protected:
    Check checkInput() const override;
    Check save() override;
    void clearForNext() override;

private:
    QString OldName;
};
