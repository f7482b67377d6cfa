#pragma once

#include <QDialog>

class DataGrid;
class Messages;
class QLabel;
class QToolButton;
class SqlList;
class TDM;
struct Statement;

// "经营情况明细": the documents and records behind a line of the profit
// statement in a month; a row's document is reprinted from here. A modal
// dialog.
class TF_Money_Mx : public QDialog {
    Q_OBJECT
public:
    TF_Money_Mx(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Money_Mx() override;

    // The labels' month ("yyyy-mm") and line name, and the rows.
    void fill(const QString& month, const QString& lineName, const Statement& rows);

    void exportList();   // 导出
    void printList();    // 打印
    void openDocument(); // 查看单据 (double click)

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr; // 导出
    QToolButton* SpeedButton2 = nullptr; // 打印
    QToolButton* SpeedButton3 = nullptr; // 查看单据
    QToolButton* SpeedButton4 = nullptr; // 退出
    QLabel* Label2 = nullptr;            // the month
    QLabel* Label4 = nullptr;            // the line's name
    SqlList* List = nullptr;
    DataGrid* DBGridEh1 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    QString month_;
    QString lineName_;
};
