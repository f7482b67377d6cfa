#pragma once

#include "categorydropdown.h"
#include "customers.h"
#include "formkit.h"
#include "recordscreens.h"

#include <optional>

class CategoryTreeView;
class Messages;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;

// "添加客户" / "修改客户": the customer editor. The customer list and the
// customer picker switch it to its edit form with editCustomer(). The controls of the customer's
// fields carry the names of their columns ("C_ID", "C_Name", "C_Type",
// "mr" …), so that a refusal of the customer rules focuses its control.
class TF_Set_CustomerAdd : public RecordEditor {
    Q_OBJECT
public:
    TF_Set_CustomerAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_CustomerAdd() override;

    // The customer types the category panel offers (a copy of the caller's tree).
    void setTree(const CategoryTree& tree);
    bool loadRecord(const QString& code) override;
    // The edit form: every field filled from the customer, the opening
    // balance disabled while it is locked.
    void editCustomer(const Customers::CustomerRecord& customer);

    // The customer as the controls hold it. In the edit form the columns the
    // editor does not show keep their loaded values.
    Customers::CustomerRecord customer() const;

    // ">": opens the category panel.
    void C_TypeButtonClick();
    // Takes the panel's selected node ("确定", double click, Enter in the tree).
    void SpeedButton1Click();
    // Hides the panel ("取消", Esc while it is open); false when it was closed.
    bool closePanel();
    // "增加类型": a child "新类型" under the panel's current node (under
    // "所有客户" while none is current), named in place and then chosen with
    // "确定". False when refused or failed (that was said).
    bool addType();
    // The customer types as the panel shows them, types added here included;
    // the opener shows them once the editor closed.
    CategoryTree tree() const;
    // True once a type was added, renamed or deleted here.
    bool treeEdited() const;
    // "编辑单位": an employee added in the employee editor becomes the
    // salesman.
    void AddEmployeeButtonClick();

    // True when a field differs from what the editor was filled with (or
    // cleared to after a save).
    bool isModified() const;

    // Said instead of choosing nothing while the set holds no customer type
    // (only the root "所有客户" is in the tree): types are added with the
    // panel's "增加类型" or in the customer list's tree.
    static inline const QString NoTypeYetText = QStringLiteral("请先在左侧“客户类型”中增加客户类型");
    // True when the tree offers at least one type besides "所有客户".
    bool hasTypes() const;

    QGroupBox* RzGroupBox1 = nullptr;         // 客户基本信息
    QLineEdit* C_ID = nullptr;                // 客户编号
    QLineEdit* C_Name = nullptr;              // 客户名称
    QLineEdit* C_Linkman = nullptr;           // 联系人
    QLineEdit* C_Tel = nullptr;               // 联系电话
    QLineEdit* C_Address = nullptr;           // 联系地址
    MoneyEdit* Customer_Qcje = nullptr;       // 期初建账
    QLineEdit* C_BZ = nullptr;                // 备注
    QLineEdit* C_Type = nullptr;              // 客户类型 (the type's name; chosen in the panel)
    QToolButton* C_TypeButton = nullptr;      // ">"
    QComboBox* C_Personnel_Name = nullptr;    // 业务员
    QToolButton* AddEmployeeButton = nullptr; // 编辑单位
    QCheckBox* C_Stop = nullptr;              // 是否禁用该客户
    QCheckBox* mr = nullptr;                  // 默认客户
    QCheckBox* C_ZT = nullptr;                // 维修客户

    // The cars of a repair customer, shown while "维修客户" is ticked and
    // changed at once (the edit form only: a new customer has no code yet).
    QGroupBox* CarsBox = nullptr; // 车辆信息
    SqlList* CarList = nullptr;
    QPushButton* AddCarButton = nullptr;    // 添加车辆
    QPushButton* EditCarButton = nullptr;   // 修改车辆
    QPushButton* DeleteCarButton = nullptr; // 删除车辆
    void AddCar();
    void EditCar();
    void DeleteCar();

    CategoryDropDown* Panel1 = nullptr; // the category panel under the type box
    CategoryTreeView* RzTreeView1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // 确定
    QPushButton* SpeedButton2 = nullptr; // 取消
    QPushButton* SpeedButton3 = nullptr; // 增加类型

    void accept() override;
    void reject() override;

protected:
    Check checkInput() const override;
    Check save() override;
    void clearForNext() override;

private:
    void buildUi();
    void fillSalesmen();
    void proposeCode();
    void buildCars();
    void reloadCars();

    ChangeTracker changes_;
    // The customer as loaded by the edit form.
    std::optional<Customers::CustomerRecord> loaded_;
    // The dialog's height before the cars' group showed.
    std::optional<int> heightWithoutCars_;
};
