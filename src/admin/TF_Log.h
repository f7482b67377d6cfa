#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class DataGrid;
class Messages;
class SqlList;
class TDM;

// "查看日志": the operation log of a period, of every operator or of one,
// and the deletion of the whole log.
class TF_Log : public QDialog {
    Q_OBJECT
public:
    // Opens on today's rows of every operator.
    TF_Log(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void Button1Click();      // 查询
    void SpeedButton1Click(); // 删除日志

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;      // 操作员
    QPushButton* Button1 = nullptr;      // 查询
    QPushButton* SpeedButton1 = nullptr; // 删除日志
    QPushButton* SpeedButton2 = nullptr; // 退出
    SqlList* LogList = nullptr;
    DataGrid* DBGridEh1 = nullptr;

    // Keeps the grid's layout in "Grid.ini" as the dialog closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDM& dm_;
    Messages& messages_;
};
