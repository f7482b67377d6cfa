#pragma once

#include "TF_QueryFrame.h"
#include "stockquery.h"

class ListFollower;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct CategoryTrees;

// The columns of the period statement (also of "进销存变动情况").
QList<QueryColumn> stockPeriodColumns();

// "所有仓库" and every warehouse in the order read; `warehouses` takes the
// warehouses (with their ids) in the same order. A read error is reported
// and leaves the first entry alone.
QStringList stockWarehouseChoices(TDM& dm, Messages& messages, QList<StockQuery::Warehouse>& warehouses);

// Builds the distribution into `list`: the part columns, five columns per
// warehouse titled "<仓库>|数量" and so on, and the totals; the cost columns
// are hidden without `showCost`. Errors show "查询出错：" + the text. The
// list's follower (when it has one) builds it again on the same conditions
// whenever the books change.
void runStockDistribution(TDM& dm, Messages& messages, SqlList* list, ListFollower* follower,
                          const QList<StockQuery::Warehouse>& chosen, bool allWarehouses,
                          const QString& search, bool showCost);

// "库存综合查询": the stock list, the distribution over the warehouses and
// the period statement, with the cost adjustment, the movement detail and
// the part distribution of the current row.
class TF_KC_Stock : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_KC_Stock(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    // "查看明细", "商品分布", "调整均价".
    void showDetail();
    void showDistribution();
    void adjustCost();

    QLineEdit* AdvEdit1 = nullptr;           // 配件编码或名称
    QComboBox* ComboBox1 = nullptr;          // 仓库名称
    QueryClassFilter* AdvEditBtn1 = nullptr; // 适用车型
    QCheckBox* CheckBox1 = nullptr;          // 隐藏0库存商品
    SqlList* StockList = nullptr;
    SqlList* Distribution = nullptr;
    SqlList* Period = nullptr;
    QToolButton* DetailButton = nullptr;
    QToolButton* SpreadButton = nullptr;
    QToolButton* CostButton = nullptr;

    enum View { StockView, DistributionView, PeriodView };

    // The warehouse the view's list was last run for (empty: all of them):
    // the one its rows stand for.
    QString ranFor(int view) const { return ranFor_.value(view); }

private:
    QString warehouse() const;
    SqlList* currentList() const;
    QList<StockQuery::Warehouse> warehouses_;
    QList<QString> ranFor_{QString(), QString(), QString()};
    QDate ranFirst_, ranLast_; // the period statement's days when last run
};
