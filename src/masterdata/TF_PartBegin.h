#pragma once

#include <QDialog>
#include <functional>

class DataGrid;
class Messages;
class QComboBox;
class QLineEdit;
class QPushButton;
class SqlList;
class TDM;
class MoneyEdit;
class WholeNumberEdit;

// "配件期初建账": every part not disabled with its stock in the chosen
// warehouse; the entry dialog sets a part's opening quantity and cost.
class TF_PartBegin : public QDialog {
    Q_OBJECT
public:
    TF_PartBegin(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_PartBegin() override;

    void runList();
    void SpeedButton5Click(); // 期初建账
    // The entry dialog, before it is shown; tests use it to drive the entry.
    std::function<void(class TF_PartBeginAdd& entry)> beforeEntryShown;

    QComboBox* AdvComboBox1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    SqlList* List = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* SpeedButton13 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
};

// "期初库存录入": the quantity and cost (or total value) of one part.
class TF_PartBeginAdd : public QDialog {
    Q_OBJECT
public:
    TF_PartBeginAdd(TDM& dm, Messages& messages, QString code, QString warehouse, QWidget* parent = nullptr);

    void costLeft();     // the total becomes quantity × cost (leaving the quantity too)
    void totalLeft();    // a total typed sets the cost to total ÷ quantity (four decimals)
    void Button1Click(); // 保存

    WholeNumberEdit* AdvEdit1 = nullptr; // 期初数量
    MoneyEdit* AdvEdit2 = nullptr;       // 成本价格
    MoneyEdit* AdvEdit3 = nullptr;       // 库存总值
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    QString code_;
    QString warehouse_;
};
