#pragma once

#include <QDialog>

class Messages;
class QTableWidget;
class SqlList;
class TDM;

// "商品分布": one part's stock per warehouse and its sales of today, this
// month and this year.
class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    TF_KC_FB(TDM& dm, Messages& messages, const QString& part, const QString& name,
             QWidget* parent = nullptr);
    // Reads the stock and the sales figures.
    void OpenDate();
    // Makes the warehouse's row the current one (none: the first row).
    void selectWarehouse(const QString& name);

    SqlList* List = nullptr;            // 库存分布情况
    QTableWidget* Statistics = nullptr; // 统计信息

private:
    TDM& dm_;
    Messages& messages_;
    QString part_;
};
