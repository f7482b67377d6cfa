#pragma once

#include "hostedform.h"
#include "stockcount.h"

class DataGrid;
class LineGrid;
class Messages;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SqlList;
class TDM;

// "库存盘点": the count form. Its first tab holds the count sheet being worked
// on (a new sheet from the stock or an empty one, an opened one), whose
// counted quantities are typed into the grid and stored at once; "保存"
// stores its header, "修正库存" books it into the stock, "作废" deletes it.
// The second tab lists the corrected sheets (the count history).
class TF_KcPd : public HostedForm {
    Q_OBJECT
public:
    TF_KcPd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The sheet as the form shows it (with the scope, remark and handler typed).
    StockCount::Sheet sheet() const;
    void setSheet(const StockCount::Sheet& sheet);
    void clearSheet();

    bool FormCloseQuery() override;
    void FormKeyDown(QKeyEvent* event) override;

    QTabWidget* PageControl1 = nullptr;
    // The sheet tab
    QLabel* Label4 = nullptr;             // 盘点仓库
    QLabel* Label5 = nullptr;             // 盘点日期
    QLabel* Label6 = nullptr;             // 盘点单号
    QLineEdit* AdvEdit1 = nullptr;        // 盘点范围
    QLineEdit* AdvEdit2 = nullptr;        // 盘点说明
    QComboBox* AdvComboBox1 = nullptr;    // 经办人
    QPushButton* NewButton = nullptr;     // 新建
    QPushButton* OpenButton = nullptr;    // 打开
    QPushButton* ImportButton = nullptr;  // 导入配件
    QPushButton* AddButton = nullptr;     // 添加配件(F5)
    QPushButton* SaveButton = nullptr;    // 保存
    QPushButton* CorrectButton = nullptr; // 修正库存
    QPushButton* VoidButton = nullptr;    // 作废
    LineGrid* DBGridEh1 = nullptr;
    // The history tab
    QComboBox* AdvComboBox2 = nullptr; // 盘点仓库
    QComboBox* AdvComboBox3 = nullptr; // 操作员
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    SqlList* History = nullptr;
    DataGrid* DBGridEh2 = nullptr;

    void NewEmptyClick();
    void NewFromStockClick();
    void OpenClick();
    void ImportClick();
    void AddPartsClick();
    void SaveClick();
    void CorrectClick();
    void VoidClick();
    void HistoryQuery();

private:
    QWidget* buildSheetTab();
    QWidget* buildHistoryTab();
    void reloadLines();
    int lineCount() const;

    TDM& dm_;
    Messages& messages_;
    StockCount::Sheet sheet_; // number, warehouse and date of the open sheet
    QString linesKey_;        // of the picker's lines for the sheet on the form (ScratchLines)
};
