#pragma once

#include "categorydropdown.h"
#include "formkit.h"
#include "lookuplist.h"
#include "numberedit.h"
#include "partcatalog.h"

#include <QDialog>
#include <array>
#include <functional>

class CategoryTreeView;
class Messages;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TDM;
struct CategoryTrees;

// "添加配件信息" / "修改配件信息": the part editor. Created in its add form (the
// next code proposed, the opening stock shown); the parts list switches it to
// its modify form with setModifyForm() after loadPart(). Leaving it with
// changed fields asks first.
class TF_PartBasic : public QDialog {
    Q_OBJECT
public:
    TF_PartBasic(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_PartBasic() override;

    // The vehicle-model tree the picker shows (a copy of the caller's).
    void setTree(const CategoryTree& tree);
    // The program's loaded trees, which get the editor's tree when it closes.
    CategoryTrees* mainTrees = nullptr;

    // Fills the controls and the chosen model from a part.
    void loadPart(const PartCatalog::PartRecord& part);
    // The modify form: no opening stock, the code fixed, no "保存后继续添加".
    void setModifyForm();
    bool isModifyForm() const;

    // The part as the controls hold it (the chosen model as its class).
    PartCatalog::PartRecord part() const;
    // The opening stock of the add form; nullopt in the modify form.
    std::optional<PartCatalog::OpeningStock> openingStock() const;

    // "保存(F5)"
    void Button1Click();
    // ">": opens the vehicle-model picker.
    void AdvEditBtn1Click();
    // Takes the picker's selected node (确定, double click, Enter).
    void SpeedButton1Click();
    // Hides the picker (取消, Esc while it is open); false when it was closed.
    bool closePicker();
    void addNode();    // 增加子类型
    void renameNode(); // 修改类型
    void deleteNode(); // 删除类型

    // True when a field differs from what the editor was filled with (or
    // cleared to after a save).
    bool isModified() const;
    // True once a node of the picker's tree was added, renamed or deleted.
    bool treeEdited() const;

    // Reloads the four drop-down lists from their tables, keeping the texts.
    void reloadLookupLists();

    // The code of the chosen vehicle model ("" while none is chosen).
    QString classCode() const;
    int Tag = 0; // 0 from the parts list, 1 from the purchase part picker

    QGroupBox* RzGroupBox1 = nullptr;  // 基本信息
    QGroupBox* RzGroupBox2 = nullptr;  // 价格信息
    QGroupBox* RzGroupBox3 = nullptr;  // 其它信息
    QGroupBox* RzGroupBox4 = nullptr;  // 库存信息
    QLineEdit* AdvEdit1 = nullptr;     // code
    QLineEdit* AdvEdit2 = nullptr;     // name
    QComboBox* AdvComboBox1 = nullptr; // unit
    QLineEdit* AdvEditBtn1 = nullptr;  // vehicle model
    QToolButton* AdvEditBtn1Button = nullptr;
    QComboBox* AdvComboBox4 = nullptr; // type (规格)
    QComboBox* AdvComboBox3 = nullptr; // brand
    QComboBox* AdvComboBox7 = nullptr; // shelf location
    QLineEdit* AdvEdit3 = nullptr;     // address
    QCheckBox* CheckBox1 = nullptr;    // imported
    QCheckBox* CheckBox2 = nullptr;    // disabled
    MoneyEdit* AdvEdit4 = nullptr;     // purchase prices 1..3
    MoneyEdit* AdvEdit5 = nullptr;
    MoneyEdit* AdvEdit6 = nullptr;
    MoneyEdit* AdvEdit7 = nullptr; // trade prices 1..3
    MoneyEdit* AdvEdit8 = nullptr;
    MoneyEdit* AdvEdit9 = nullptr;
    MoneyEdit* AdvEdit10 = nullptr;       // retail
    MoneyEdit* AdvEdit11 = nullptr;       // minimum
    WholeNumberEdit* AdvEdit12 = nullptr; // per pack
    QuantityEdit* AdvEdit13 = nullptr;    // weight
    QLineEdit* AdvEdit14 = nullptr;       // handbook
    WholeNumberEdit* AdvEdit15 = nullptr; // page
    WholeNumberEdit* AdvEdit16 = nullptr; // sequence
    QuantityEdit* AdvEdit17 = nullptr;    // stock ceiling
    QuantityEdit* AdvEdit18 = nullptr;    // stock floor
    QLineEdit* AdvEdit21 = nullptr;       // remark
    QuantityEdit* AdvEdit19 = nullptr;    // opening quantity
    MoneyEdit* AdvEdit20 = nullptr;       // opening cost
    QComboBox* AdvComboBox2 = nullptr;    // warehouse
    QToolButton* SpeedButton4 = nullptr;  // 编辑单位
    QToolButton* SpeedButton11 = nullptr; // 编辑规格
    QToolButton* SpeedButton3 = nullptr;  // 编辑型号
    QToolButton* SpeedButton5 = nullptr;  // shelf list
    QCheckBox* CheckBox3 = nullptr;       // 保存后继续添加
    QPushButton* Button1 = nullptr;       // 保存(F5)
    QPushButton* Button2 = nullptr;       // 退出(Esc)

    CategoryDropDown* Panel1 = nullptr; // vehicle-model picker
    CategoryTreeView* RzTreeView1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // 确定
    QPushButton* SpeedButton2 = nullptr; // 取消
    QPushButton* SpeedButton6 = nullptr; // 编辑
    QMenu* PopupMenu1 = nullptr;

    void done(int result) override;
    void reject() override;

    DialogKeys* keys() const { return keys_; }

Q_SIGNALS:
    // A part was added and committed (the add form), before the editor
    // clears for the next one or closes.
    void added(const QString& code);

private:
    void buildUi();
    void fillLists();
    void clearForNextPart();
    void updateLookups();
    // The checks of a save, each refusing with its message and focus.
    bool checkInput();
    bool refuse(const QString& text, QWidget* focus);
    // The fields Enter walks through, in its order (the add form goes on to
    // the opening stock and the save button).
    QList<QWidget*> enterOrder() const;
    QList<MoneyEdit*> priceEdits() const;
    QList<NumberEdit*> numberEdits() const;
    // The drop-down of each lookup list, in the lists' order.
    std::array<QComboBox*, 4> lookupCombos() const;

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    ChangeTracker changes_;
};
