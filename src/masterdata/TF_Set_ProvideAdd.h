#pragma once

#include "suppliers.h"

#include <QDialog>
#include <functional>

class DialogKeys;
class Messages;
class MoneyEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDM;

// "添加供货商" / "修改供货商": the supplier editor. Made in its add form (the
// next code proposed, "保存后继续添加" as last remembered); setModifyForm()
// turns it into the modify form for one supplier. Each save is one
// transaction of the supplier logic.
class TF_Set_ProvideAdd : public QDialog {
    Q_OBJECT
public:
    TF_Set_ProvideAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The modify form for a supplier as Suppliers::load gives it: the code
    // fixed, the opening balance disabled while the logic locks it, no
    // "保存后继续添加".
    void setModifyForm(const Suppliers::SupplierRecord& supplier);
    bool isModifyForm() const;
    // One save closes the editor (the picker's add form).
    void hideContinueAdding();

    // The supplier as the controls hold it.
    Suppliers::SupplierRecord record() const;
    // The code box, trimmed: the row the opener moves to after a save.
    QString code() const;
    // The stored name before editing; empty in the add form.
    const QString& oldName() const { return OldName; }

    // After each save that goes on adding (the list re-reads itself).
    std::function<void()> savedContinuing;

    // "保存(F5)", F5, Enter in the remark.
    void Button1Click();

    QLineEdit* AdvEdit1 = nullptr;  // 供货商编号
    QLineEdit* AdvEdit2 = nullptr;  // 供货商名称
    QLineEdit* AdvEdit3 = nullptr;  // 联系人
    QLineEdit* AdvEdit4 = nullptr;  // 联系电话
    QLineEdit* AdvEdit5 = nullptr;  // 联系地址
    MoneyEdit* AdvEdit6 = nullptr;  // 期初金额
    QLineEdit* AdvEdit7 = nullptr;  // 备注
    QCheckBox* CheckBox1 = nullptr; // 禁用该供货商
    QCheckBox* CheckBox2 = nullptr; // 默认供货商
    QCheckBox* CheckBox3 = nullptr; // 保存后继续添加
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearForNextSupplier();

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    QString OldName;
};
