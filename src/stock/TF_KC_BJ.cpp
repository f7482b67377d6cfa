/*
 * The stock alarm screen. It lists parts with their stock, their upper and lower limits and the
 * alarm type, filtered by a part search and an alarm type, with no period. From a row, TF_KC_BJSL
 * edits the limit that row alarms on; the new limit is written, the list is re-queried and the
 * part is selected again. TF_KC_BJDJ followed by StockAlarm::generate creates draft documents from
 * the current filters. Printing is rewired so that the title names the chosen alarm type.
 */
#include "TF_KC_BJ.h"

#include "TF_KC_BJDJ.h"
#include "TF_KC_BJSL.h"
#include "currency.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "sqllist.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Builds a flat, named toolbar button at least 64 pixels wide.
QToolButton* toolButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

} // namespace

TF_KC_BJ::TF_KC_BJ(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_KC_BJ"), QStringLiteral("库存报警"), parent) {
    // The alarm looks at the stock as it is now: no period, and no document per row.
    DateTimePicker1->parentWidget()->hide();
    // The period caption is found by its text and hidden along with the date picker's container.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("查询日期：")) label->hide();
    SpeedButton3->hide();

    SpeedButton4 = toolButton(QStringLiteral("生成单据"), "SpeedButton4", this);
    SpeedButton5 = toolButton(QStringLiteral("修改数量"), "SpeedButton5", this);
    // Positions 3 and 4 place the two new buttons among the frame's existing toolbar buttons.
    toolbar()->insertWidget(3, SpeedButton4);
    toolbar()->insertWidget(4, SpeedButton5);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_KC_BJ::generateDrafts);
    // editLimit runs inside guarded, so an exception thrown while writing the limit is shown under
    // the system-info caption instead of leaving the slot.
    connect(SpeedButton5, &QToolButton::clicked, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [this] { editLimit(); }); });

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("配件编码或名称："),
                         QStringLiteral("可以输入配件编码、名称或简码"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("报警类型："), StockAlarm::kindChoices());

    using F = QueryColumn::Footer;
    // The quantity column has no footer, so stock figures of different parts are not summed.
    Alarms = addListView(QStringLiteral("库存报警"), "DBGridEh1",
                         {{"p_id", QStringLiteral("配件编码")},
                          {"p_name", QStringLiteral("配件名称")},
                          {"P_Unit", QStringLiteral("单位")},
                          {"P_Type", QStringLiteral("规格")},
                          {"sl", QStringLiteral("库存数量"), F::None},
                          {"P_StockUp", QStringLiteral("库存上限")},
                          {"P_StockDown", QStringLiteral("库存下限")},
                          {"lx", QStringLiteral("报警类型")}},
                         QStringLiteral("库存报警"));
    // The print title names the alarm type chosen.
    disconnect(PrintButton, &QToolButton::clicked, nullptr, nullptr);
    // The frame's own print handler was disconnected just above. This one previews in landscape,
    // and only when the list has rows.
    connect(PrintButton, &QToolButton::clicked, this, [this] {
        if (Alarms->rowCount() == 0) return;
        Alarms->grid()->printPreview(QStringLiteral("库存报警\n报警类型：") + AdvComboBox1->currentText(),
                                     QPageLayout::Landscape);
    });
    // Double-click opens the limit editor under the same guard as the toolbar button.
    onDoubleClick(Alarms, [this] { guarded(messages_, Messages::SystemInfo(), [this] { editLimit(); }); });
    addRowAction(Alarms, QStringLiteral("修改数量"), [this] { editLimit(); });
    addRowAction(Alarms, QStringLiteral("生成单据"), [this] { generateDrafts(); });
    query();
    finishSetup();
}

StockAlarm::Filters TF_KC_BJ::filters() const {
    StockAlarm::Filters f;
    f.search = AdvEdit1->text();
    // A combo with nothing selected reports -1, which is clamped to 0, the first alarm type.
    f.kind = static_cast<StockAlarm::Kind>(std::max(0, AdvComboBox1->currentIndex()));
    return f;
}

void TF_KC_BJ::runQuery() {
    Alarms->clearFilter();
    Alarms->run(StockAlarm::list(filters()));
}

void TF_KC_BJ::editLimit() {
    if (Alarms->rowCount() == 0) return;
    const QString part = Alarms->currentValue(QStringLiteral("p_id")).toString();
    // The row's lx text decides which limit is edited: text equal to StockAlarm::UpperText edits
    // P_StockUp, and any other text edits P_StockDown.
    const bool upper = Alarms->currentValue(QStringLiteral("lx")).toString() == StockAlarm::UpperText;
    const qint64 limit =
        Alarms->currentValue(upper ? QStringLiteral("P_StockUp") : QStringLiteral("P_StockDown"))
            .toLongLong();
    TF_KC_BJSL dialog(messages_, upper, Alarms->currentValue(QStringLiteral("p_name")).toString(),
                      Quantity::fromVariant(Alarms->currentValue(QStringLiteral("sl"))), limit, this);
    // Cancelling leaves both the stored limit and the list unchanged.
    if (runModal(dialog) != QDialog::Accepted) return;
    StockAlarm::setLimit(dm_.db(), part, upper, dialog.limit());
    // query() rebuilds the rows, so the selection is moved back to the edited part by its code.
    query();
    Alarms->locate(QStringLiteral("p_id"), part);
}

void TF_KC_BJ::generateDrafts() {
    TF_KC_BJDJ dialog(this);
    // The dialog supplies no values here: generation uses the list's current filters and now().
    if (runModal(dialog) != QDialog::Accepted) return;
    // A failed write leaves no draft line behind and says why under "保存失败".
    guarded(messages_, Messages::SaveFailed(), [this] {
        const StockAlarm::Generated g = StockAlarm::generate(dm_.db(), filters(), now());
        // An empty result is reported under the system-info caption and any other result under
        // "保存成功", each with the result's own message.
        messages_.information(g.isEmpty() ? Messages::SystemInfo() : QStringLiteral("保存成功"), g.message());
    });
}
