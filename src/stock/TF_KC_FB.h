#pragma once

#include <QDialog>

class ListFollower;
class Messages;
class QTableWidget;
class SqlList;
class TDM;

// "商品分布": one part's stock per warehouse and its sales of today, this
// month and this year. Both follow every change of the stock and the
// documents committed while the window is open, the current warehouse kept.
class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    TF_KC_FB(TDM& dm, Messages& messages, const QString& part, const QString& name,
             QWidget* parent = nullptr);
    // Without it (the opening screen hides costs) the costs, the values at
    // cost and the profits are not shown: 成本价, 库存总额, and among
    // 统计信息 the three 销售利润 rows and 库存总金额. Before OpenDate().
    void setShowsCost(bool shows);
    // Reads the stock and the sales figures.
    void OpenDate();
    // Makes the warehouse's row the current one (none: the first row).
    void selectWarehouse(const QString& name);

    SqlList* List = nullptr;            // 库存分布情况
    QTableWidget* Statistics = nullptr; // 统计信息
    ListFollower* Follower = nullptr;   // runs the list again on a change

private:
    // The eleven rows of 统计信息: the sales figures and the list's sums.
    // Throws DbError.
    void fillStatistics();

    TDM& dm_;
    Messages& messages_;
    QString part_;
    bool showsCost_ = true;
};
