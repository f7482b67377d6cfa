#pragma once

#include "reportengine.h"

#include <QDate>
#include <QDialog>

class ListFollower;
class Messages;
class QComboBox;
class QDateEdit;
class QLabel;
class SqlList;
class TDM;

// "商品明细": every movement of one part in a period, with a reprint of the
// document behind a row ("查看单据": button, grid menu, double-click). Its
// export and print (buttons and the grid's menu) and the reprint's "导出PDF"
// and "打印" ask the guard of the screen it was opened from. The list and
// the quantity in stock after "库存数量：" follow every change of the stock
// and the documents committed while it is open; "查询" and a warehouse
// chosen show that quantity as it is now too.
class TF_KC_MX : public QDialog {
    Q_OBJECT
public:
    TF_KC_MX(TDM& dm, Messages& messages, const QString& part, const QString& name, const QString& quantity,
             QWidget* parent = nullptr);
    // The warehouse list: "所有仓库" then every warehouse in the order read.
    void selectWarehouse(int position);
    void selectWarehouse(const QString& name);
    void setDates(const QDate& first, const QDate& last);
    // Runs the list (the caller's first run leaves the quantity it was given).
    void runQuery();
    // "库存数量：" as the stock holds it now, in the chosen warehouse.
    void showQuantity();
    void openDocument();
    // The export and print guard of the opening screen.
    void setOutputGuard(OutputGuard guard);
    // Whether the opening screen shows costs: without, the movements priced
    // at cost show no 单价 or 总金额 and "查看单据" reprints without costs.
    // Before runQuery().
    void setShowsCost(bool shows);

    QLabel* QuantityLabel = nullptr;
    QComboBox* ComboBox1 = nullptr; // 仓库名称
    QComboBox* ComboBox2 = nullptr; // 单据类型
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    SqlList* List = nullptr;
    ListFollower* Follower = nullptr; // runs the list again on a change

protected:
    void done(int result) override;

private:
    QString warehouse() const;
    TDM& dm_;
    Messages& messages_;
    QString part_;
    OutputGuard mayOutput_;
    bool showsCost_ = true;
};
