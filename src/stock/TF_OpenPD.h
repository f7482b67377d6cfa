#pragma once

#include "stockcount.h"

#include <QDialog>
#include <optional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class Messages;
class SqlList;
class TDM;

// "打开盘点单": the open count sheets, filtered by warehouse, operator and
// (when ticked) date; "选中" opens the current one on the count form,
// "删除" deletes it after a question.
class TF_OpenPD : public QDialog {
    Q_OBJECT
public:
    TF_OpenPD(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The sheet chosen by "选中".
    const std::optional<StockCount::Sheet>& chosen() const { return chosen_; }
    StockCount::OpenFilter filter() const;

    QComboBox* AdvComboBox1 = nullptr; // 盘点仓库
    QComboBox* AdvComboBox2 = nullptr; // 操作员
    QCheckBox* CheckBox1 = nullptr;    // 盘点时间
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* PresetButton = nullptr; // 更多查询
    SqlList* List = nullptr;
    DataGrid* DBGridEh1 = nullptr;

    void Query();
    void ChooseClick(); // 选中
    void DeleteClick(); // 删除

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDM& dm_;
    Messages& messages_;
    std::optional<StockCount::Sheet> chosen_;
};
