/*
 * Builds the slow-movers page on the shared query frame. The period pickers and the document
 * button are disabled, and a warehouse choice and a search field are added. One list shows each
 * part's intake, sales, stock on hand and turnover rate. Each run clears the list's filter, then
 * hands the list the statement that SalesAnalysis::slowMovers builds from the chosen warehouse and
 * the search text.
 */
#include "TF_s_zxsptj.h"

#include "datagrid.h"
#include "salesanalysis.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;
}

TF_s_zxsptj::TF_s_zxsptj(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_zxsptj"), QStringLiteral("滞销商品查询"), parent) {
    // The whole history: no period, no document.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                       static_cast<QWidget*>(SpeedButton1)})
        w->setEnabled(false);
    SpeedButton3->hide();
    ComboBox1 = addWarehouseChoice("ComboBox1", QStringLiteral("仓库名称："), true);
    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("商品编码："),
                         QStringLiteral("也可以输入其它的相关信息进行查询"));
    Parts = addListView(QStringLiteral("滞销商品查询"), "DBGridEh1",
                        {{"p_id", QStringLiteral("商品编号")},
                         {"p_name", QStringLiteral("商品名称")},
                         {"P_Unit", QStringLiteral("单位")},
                         {"jhsl", QStringLiteral("进货数量"), F::Sum},
                         {"xssl", QStringLiteral("销售数量"), F::Sum},
                         {"kcsl", QStringLiteral("库存数量"), F::Sum},
                         {"bl", QStringLiteral("周转比率")}},
                        QStringLiteral("滞销商品查询"));
    Parts->model()->setShape(SalesAnalysis::summaryShape()); // a summary, computed once per run
    // No row count under this list.
    Parts->grid()->setFooter(QStringLiteral("p_id"), DataGrid::FooterKind::None);
    Parts->grid()->setFooter(QStringLiteral("p_name"), DataGrid::FooterKind::None);
    // The rate keeps all its digits.
    Parts->grid()->setColumnWidth(6, 170);
    finishSetup();
}

void TF_s_zxsptj::runQuery() {
    // Clearing first keeps a filter typed against the previous rows from hiding rows of the new
    // run.
    Parts->clearFilter();
    // slowMovers adds its W_Name condition, to both the movements and the stock, only when this
    // warehouse value is non-empty.
    Parts->run(SalesAnalysis::slowMovers(choiceValue(ComboBox1), AdvEdit1->text()));
}
