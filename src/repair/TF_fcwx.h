#pragma once

#include "TF_QueryFrame.h"
#include "factoryrepair.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class WholeNumberEdit;

// The records page of "配件返厂维修": the cases by return date, customer and
// part, with "修改" opening the edit dialog (TF_fcwx_xg).
class TF_fcwx_jl : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_fcwx_jl(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    FactoryRepair::ListFilter filter() const;
    void Edit(); // "修改"

    QComboBox* AdvComboBox1 = nullptr; // 客户名称
    QLineEdit* AdvEdit6 = nullptr;     // 配件名称
    QToolButton* EditButton = nullptr; // 修改
    SqlList* DBGridEh1 = nullptr;
};

// "配件返厂维修" (F_fcwx): registers a part a customer brought back to be
// sent to its maker ("配件返厂登记") and lists the cases ("配件返厂记录").
class TF_fcwx : public QDialog {
    Q_OBJECT
public:
    TF_fcwx(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    FactoryRepair::Case currentCase() const;

    void FindCustomer(); // "查找客户"
    void SearchParts();  // Enter in "配件编号：" or its button
    void ChoosePart();   // "选中", double-click or Enter in a panel list
    void Save();         // "保存(F5)"

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // 客户名称
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr; // 联系人
    QLineEdit* AdvEdit3 = nullptr; // 联系电话
    QLineEdit* AdvEdit4 = nullptr; // 配件编号
    QToolButton* SpeedButton2 = nullptr;
    QLabel* PartName = nullptr;
    QLabel* PartUnit = nullptr;
    QLabel* PartType = nullptr;
    QLabel* PartBrand = nullptr;
    QLabel* PartAddress = nullptr;
    QDateEdit* DateTimePicker1 = nullptr; // 返厂日期
    WholeNumberEdit* AdvEdit5 = nullptr;  // 维修时间
    QPlainTextEdit* Memo1 = nullptr;      // 维修说明
    QPushButton* Button1 = nullptr;       // 保存(F5)
    QPushButton* Button2 = nullptr;       // 退出(Esc)
    QFrame* Panel1 = nullptr;             // the part panel
    QTabWidget* PanelPages = nullptr;
    SqlList* SoldParts = nullptr;
    SqlList* AllParts = nullptr;
    TF_fcwx_jl* Records = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPanel();
    void clearPart();

    TDM& dm_;
    Messages& messages_;
};

// "修改信息": the return date, the days, the notes and the state of a case.
class TF_fcwx_xg : public QDialog {
    Q_OBJECT
public:
    TF_fcwx_xg(TDM& dm, Messages& messages, qint64 recordId, QWidget* parent = nullptr);

    void Save(); // "保存(F5)"

    qint64 RecordId = 0;
    QLineEdit* AdvEdit1 = nullptr; // 客户名称 (read-only)
    QLineEdit* AdvEdit2 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;
    QLineEdit* AdvEdit4 = nullptr; // 配件编号 (read-only)
    QLabel* PartName = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    WholeNumberEdit* AdvEdit5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    class QRadioButton* RadioButton1 = nullptr; // 正在维修
    class QRadioButton* RadioButton2 = nullptr; // 维修完成
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
};
