/*
 * Runs the stock movement statement of a period for a chosen warehouse and a part search, and
 * opens the movement detail of the selected row. runQuery fills the list and records the warehouse
 * and the period it ran for. showDetail passes on those recorded values rather than the current
 * controls, so the detail matches the rows on screen even after the filters are edited without a
 * rerun.
 */
#include "TF_kc_jxcbdqk.h"

#include "TF_KC_MX.h"
#include "TF_KC_Stock.h"
#include "datagrid.h"
#include "formkit.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockquery.h"
#include "tdm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

TF_kc_jxcbdqk::TF_kc_jxcbdqk(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_kc_jxcbdqk"), QStringLiteral("进销存变动情况"), parent) {
    ComboBox1 = addWarehouseChoice("ComboBox1", QStringLiteral("仓库名称："), true);
    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("商品编码或名称："), QStringLiteral("商品编码或名称"));
    Period = addListView(QStringLiteral("进销存变动情况"), "DBGridEh1", stockPeriodColumns(),
                         QStringLiteral("进销存变动情况"));
    Period->model()->setShape(StockQuery::periodShape()); // every part's figures, computed once per run
    Period->grid()->setFrozenColumns(4);
    SpeedButton3->hide();
    DetailButton = FormKit::named<QToolButton>("DetailButton", this);
    DetailButton->setText(QStringLiteral("查看明细"));
    DetailButton->setAutoRaise(true);
    DetailButton->setMinimumWidth(64);
    toolbar()->insertWidget(3, DetailButton);
    connect(DetailButton, &QToolButton::clicked, this, &TF_kc_jxcbdqk::showDetail);
    onDoubleClick(Period, [this] { showDetail(); });
    addRowAction(Period, QStringLiteral("查看明细"), [this] { showDetail(); });
    finishSetup();
}

void TF_kc_jxcbdqk::runQuery() {
    // Clearing first keeps a grid filter from the previous run from hiding rows of the new result.
    Period->clearFilter();
    const StockQuery::PeriodList p = StockQuery::periodList(firstDay(), lastDay(), QDate::currentDate(),
                                                            choiceValue(ComboBox1), AdvEdit1->text());
    Period->run(p.rows, p.totals, p.page);
    // These are recorded after the run because showDetail uses them, so the detail follows the
    // listed rows and not later edits of the controls.
    ranFor_ = choiceValue(ComboBox1);
    ranFirst_ = firstDay();
    ranLast_ = lastDay();
}

void TF_kc_jxcbdqk::showDetail() {
    // An empty list has no current row, so there is nothing to detail.
    if (Period->rowCount() == 0) return;
    TF_KC_MX detail(dm_, messages_, Period->currentValue(QStringLiteral("p_id")).toString(),
                    Period->currentValue(QStringLiteral("p_name")).toString(),
                    Quantity::toText(Quantity::fromVariant(Period->currentValue(QStringLiteral("qmsl")))),
                    this);
    detail.setOutputGuard(outputGuard());
    // The warehouse by name: this list holds the operator's warehouses only.
    detail.selectWarehouse(ranFor_);
    detail.setDates(ranFirst_, ranLast_);
    // The detail is run before it is shown, so the modal dialog opens already filled, and it lives
    // on the stack until it closes.
    detail.runQuery();
    runModal(detail);
}
