#pragma once

#include "hostedform.h"
#include "queryframe.h"

#include <QDialog>

class DataGrid;
class Messages;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;

// "经营历程": the posted stock documents of a period and the reversed ones,
// with the reprint of either and the reversal (红冲) of a posted one.
class TFzhcx : public HostedForm {
    Q_OBJECT
public:
    TFzhcx(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // 查询: both lists anew for the filters.
    void runQuery();
    // A preset of "更多查询": the query frame's, on today.
    void applyPreset(QueryFrame::DatePreset preset);
    // 查看单据: the current row's document in preview.
    void viewDocument();
    // 红冲单据: the current row of the first page, after the rights test and
    // the confirmation.
    void reverseDocument();
    // 导出 / 打印 of the active page.
    void exportList();
    void printList();

    // The partner panel.
    void showAllPartners();
    void searchPartners(bool panelWasShown);
    void choosePartner();
    void hidePartnerPanel();
    bool partnerPanelShown() const;

    void FormKeyDown(QKeyEvent* event) override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;    // 单据类型
    QComboBox* ComboBox2 = nullptr;    // 仓库名称
    QComboBox* ComboBox3 = nullptr;    // 经办人
    QComboBox* ComboBox4 = nullptr;    // 付款方式
    QLineEdit* Edit1 = nullptr;        // 往来单位
    QPushButton* Button2 = nullptr;    // ">"
    QLineEdit* Edit2 = nullptr;        // 单据号码
    QPushButton* Button1 = nullptr;    // 查询
    QToolButton* MoreButton = nullptr; // 更多查询
    QPushButton* ExportButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* ViewButton = nullptr;
    QPushButton* ReverseButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QTabWidget* PageControl1 = nullptr;
    SqlList* PostedList = nullptr;
    SqlList* ReversedList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    // Partner panel.
    QFrame* Panel1 = nullptr;
    SqlList* PartnerList = nullptr;
    DataGrid* DBGridEh3 = nullptr;
    QPushButton* Button3 = nullptr; // 选中
    QPushButton* Button4 = nullptr; // 取消

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpList(SqlList* list, DataGrid* grid, bool reversed);
    // Runs one of the two lists for the filters.
    void runList(SqlList* list);
    void showGridMenu(DataGrid* grid, const QPoint& pos);
    SqlList* activeList() const;
    bool reversedPageActive() const;
    void placePartnerPanel();

    TDM& dm_;
    Messages& messages_;
};

// The confirmation of a reversal (caption "红冲单据").
class TFzhcx_hcdj : public QDialog {
    Q_OBJECT
public:
    TFzhcx_hcdj(const QString& id, const QString& date, const QString& partner, const QString& kindText,
                QWidget* parent = nullptr);

    QLabel* Label5 = nullptr;       // 单据号码
    QLabel* Label6 = nullptr;       // 开单日期
    QLabel* Label7 = nullptr;       // 单位名称
    QLabel* Label8 = nullptr;       // 单据类型
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 取消
};
