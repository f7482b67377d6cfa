/*
 * Builds the part distribution dialog. On the left, the part's stock is listed per warehouse with
 * summed quantity and value footers. On the right, a table of sales figures and stock totals has
 * eleven rows, or seven without costs. setShowsCost() must be called before OpenDate(). OpenDate()
 * runs the list and then fills the table, partly from the list's own sums. The follower reruns the
 * list when stock or documents change and refills the table after each rerun. selectWarehouse()
 * then puts the cursor on a warehouse row found by name.
 */
#include "TF_KC_FB.h"

#include "datagrid.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockquery.h"
#include "tdm.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

TF_KC_FB::TF_KC_FB(TDM& dm, Messages& messages, const QString& part, const QString& name, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), part_(part) {
    setObjectName(QStringLiteral("F_KC_FB"));
    setWindowTitle(QStringLiteral("商品分布"));
    resize(760, 420);
    List = new SqlList(messages_, this);
    List->setDatabase(dm_.db());
    const QStringList fields{"w_name", "Part_SL", "Part_CB", "zje"};
    const QStringList titles{"库存名称", "库存数量", "成本价", "库存总额"};
    for (int i = 0; i < fields.size(); ++i)
        List->model()->setFieldTitle(fields[i], titles[i]);
    List->model()->setFields(fields);
    DataGrid* g = List->grid();
    g->setObjectName(QStringLiteral("DBGridEh1"));
    g->setFooter(QStringLiteral("w_name"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Part_SL"), DataGrid::FooterKind::Sum);
    g->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum, {}, 2);
    // The cost as every cost column shows it, the value as money.
    g->setPriceColumn(QStringLiteral("Part_CB"));
    g->setColumnDecimals(QStringLiteral("zje"), 2);
    // The warehouse name and the quantity stay in view when the grid scrolls right.
    g->setFrozenColumns(2);

    // The size is only the initial one; fillStatistics() sets the row count that matches the cost
    // flag before filling.
    Statistics = new QTableWidget(11, 2, this);
    Statistics->setObjectName(QStringLiteral("StringGrid1"));
    Statistics->horizontalHeader()->hide();
    Statistics->verticalHeader()->hide();
    Statistics->horizontalHeader()->setStretchLastSection(true);
    Statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* stockBox = new QGroupBox(QStringLiteral("库存分布情况"), this);
    (new QVBoxLayout(stockBox))->addWidget(List);
    auto* statsBox = new QGroupBox(QStringLiteral("统计信息"), this);
    (new QVBoxLayout(statsBox))->addWidget(Statistics);
    auto* body = new QHBoxLayout;
    body->addWidget(stockBox, 3);
    body->addWidget(statsBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("商品名称：") + name, this));
    layout->addLayout(body, 1);

    // The stock and the sales as the books hold them, whoever changes them
    // (another tab, another copy of the program), the operator's warehouse
    // kept. One part's rows: always run again at once.
    Follower = new ListFollower(List, messages_, Change::Stock | Change::Documents, QStringLiteral("w_name"));
    Follower->setSlowRunMs(std::numeric_limits<qint64>::max());
    // fillStatistics() throws on a database error. Each refresh therefore runs it inside
    // guarded(), which reports the error through messages_ instead of letting it escape the
    // signal.
    connect(Follower, &ListFollower::refreshed, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [this] { fillStatistics(); }); });
}

namespace {
// Black or white, whichever reads on `background`.
QColor textOn(const QColor& background) {
    // qGray weighs red, green and blue into one 0–255 brightness, and 128 or above counts as
    // light. For example, (255,239,223) gives (255·11+239·16+223·5)/32 = 242, so its text is
    // black. (192,220,192) gives 206, which is also black.
    return qGray(background.rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

void TF_KC_FB::setShowsCost(bool shows) {
    showsCost_ = shows;
    // Withholding removes the cost fields from the list. Calling this again with true only sets
    // the flag, which then governs the statistics rows.
    if (!shows) List->withholdFields(StockQuery::partDistributionCostFields());
}

void TF_KC_FB::OpenDate() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The scope guard restores the cursor when the lambda leaves, including when the run or
        // the statistics throw before guarded() handles the error.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        List->run(StockQuery::partDistribution(part_));
        fillStatistics();
    });
}

void TF_KC_FB::fillStatistics() {
    // Each range ends today: today alone, then from day 1 of this month, then from the first day
    // of this year.
    const QDate today = QDate::currentDate();
    const Period::Range ranges[] = {Period::day(today),
                                    Period::days(QDate(today.year(), today.month(), 1), today),
                                    Period::days(QDate(today.year(), 1, 1), today)};
    const QStringList periods{"本日", "本月", "本年"};
    // The year's rows take the colour of an inactive caption's text, which
    // is dark on most palettes: every row's text is chosen to read on its
    // colour, whatever the palette gives.
    const QColor colours[] = {QApplication::palette().color(QPalette::ToolTipBase), QColor(255, 239, 223),
                              QApplication::palette().color(QPalette::Inactive, QPalette::WindowText),
                              QColor(192, 220, 192)};
    // The rows in order; a profit and the value at cost only with the cost
    // shown.
    Statistics->setRowCount(showsCost_ ? 11 : 7);
    // put fills both cells of the current row with one colour and moves to the next row. With
    // costs, there are three sales rows per period (3×3) plus two stock rows, 11 in all. Without
    // costs, there are 3×2 + 1 = 7 rows, matching setRowCount.
    int row = 0;
    auto put = [&](const QString& caption, const QString& value, const QColor& colour) {
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem(column == 0 ? caption : value);
            item->setBackground(colour);
            item->setForeground(textOn(colour));
            Statistics->setItem(row, column, item);
        }
        ++row;
    };
    for (int i = 0; i < 3; ++i) {
        // Each period is read from the database on its own. An error here stops the filling
        // partway, leaving the earlier rows written.
        const StockQuery::SalesFigures f = StockQuery::salesFigures(dm_.db(), part_, ranges[i]);
        put(periods[i] + QStringLiteral("销售数量："), Quantity::toText(f.quantity), colours[i]);
        put(periods[i] + QStringLiteral("销售总额："), QStringLiteral("￥") + f.amount.format(2), colours[i]);
        if (showsCost_)
            put(periods[i] + QStringLiteral("销售利润："), QStringLiteral("￥") + f.profit.format(2),
                colours[i]);
    }
    // The stock totals are the list's own column sums, so they match the rows last run. A missing
    // sum counts as 0, and the raw sum is turned into a value through Currency before formatting.
    put(QStringLiteral("库存总数量："),
        Quantity::toText(
            Currency::fromRaw(List->model()->listSum(QStringLiteral("Part_SL")).value_or(0)).toDouble()),
        colours[3]);
    if (showsCost_)
        put(QStringLiteral("库存总金额："),
            QStringLiteral("￥") +
                Currency::fromRaw(List->model()->listSum(QStringLiteral("zje")).value_or(0)).format(2),
            colours[3]);
}

void TF_KC_FB::selectWarehouse(const QString& name) {
    // An empty name leaves the cursor where the run left it.
    if (!name.isEmpty())
        guarded(messages_, Messages::SystemInfo(), [&] { List->locate(QStringLiteral("w_name"), name); });
}
