/*
 * Lists the open count sheets and lets the operator open one or delete one. Every re-query builds
 * its SQL from filter(), which reads the two combos, the tick box and the two dates. 选中, the
 * context menu, a double-click or Enter in the grid all go through ChooseClick. ChooseClick loads
 * the current row's sheet into chosen_ and accepts only when it is still open. Deleting asks a
 * question first, then removes the sheet and reloads the list.
 */
#include "TF_OpenPD.h"

#include "TF_QueryFrame.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockdocument.h"
#include "tdm.h"
#include "warehouses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TF_OpenPD::TF_OpenPD(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_OpenPD"));
    setWindowTitle(QStringLiteral("打开盘点单"));
    resize(760, 480);

    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    AdvComboBox2 = FormKit::named<QComboBox>("AdvComboBox2", this);
    // Index 0 is the "all" entry in both combos; filter() skips index 0, so it adds no warehouse
    // or operator condition.
    AdvComboBox1->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItem(QStringLiteral("所有"));
    guarded(messages_, Messages::SystemInfo(), [&] {
        AdvComboBox1->addItems(Warehouses::names(dm.db()));
        AdvComboBox2->addItems(StockCount::operatorNames(dm.db()));
    });
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("盘点时间"));
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker2 = FormKit::named<QDateEdit>("DateTimePicker2", this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
        // Both dates start at today and disabled; they join the filter only while CheckBox1 is
        // ticked, which also enables the preset button.
        d->setEnabled(false);
    }
    PresetButton = FormKit::button(QStringLiteral("更多查询"), "AdvGlowButton4", this);
    PresetButton->setEnabled(false);
    // The preset menu is handed both pickers and Query as its callback.
    QMenu* presets = TF_QueryFrame::presetMenu(this, DateTimePicker1, DateTimePicker2, [this] { Query(); });
    connect(PresetButton, &QPushButton::clicked, this, [this, presets] {
        // The point (0, height) mapped to global coordinates is the button's bottom-left corner,
        // so the menu opens just below the button.
        presets->popup(PresetButton->mapToGlobal(QPoint(0, PresetButton->height())));
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
        PresetButton->setEnabled(on);
    });

    QPushButton* query = FormKit::button(QStringLiteral("查询"), "AdvGlowButton1", this);
    QPushButton* choose = FormKit::button(QStringLiteral("选中"), "AdvGlowButton2", this);
    QPushButton* remove = FormKit::button(QStringLiteral("删除"), "AdvGlowButton3", this);
    QPushButton* exit = FormKit::button(QStringLiteral("退出"), "AdvGlowButton5", this);

    auto* filters = new QGridLayout;
    FormKit::addRow(filters, 0, 0, QStringLiteral("盘点仓库："), AdvComboBox1);
    FormKit::addRow(filters, 0, 1, QStringLiteral("操作员："), AdvComboBox2);
    filters->addWidget(CheckBox1, 1, 0);
    filters->addWidget(DateTimePicker1, 1, 1);
    filters->addWidget(DateTimePicker2, 1, 2);
    filters->addWidget(PresetButton, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {query, choose, remove, exit})
        buttons->addWidget(b);

    List = new SqlList(messages_, this);
    List->setObjectName(QStringLiteral("List"));
    List->setDatabase(dm.db());
    SqlListModel* model = List->model();
    model->setFieldTitle(QStringLiteral("PD_ID"), QStringLiteral("单据号"));
    model->setFieldTitle(QStringLiteral("Date_Time"), QStringLiteral("日期"));
    model->setFieldTitle(QStringLiteral("W_Name"), QStringLiteral("盘点仓库"));
    model->setFieldTitle(QStringLiteral("U_Name"), QStringLiteral("操作员"));
    model->setFieldTitle(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"));
    model->setFields({"PD_ID", "Date_Time", "W_Name", "U_Name", "Personnel_Name"});
    DBGridEh1 = List->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The Text footer under PD_ID and the Count footer under Date_Time together read as "记录数："
    // followed by the row count.
    DBGridEh1->setFooter(QStringLiteral("PD_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    // Column 0 is PD_ID, the first field given to setFields.
    DBGridEh1->setColumnWidth(0, 150);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("选中"), this, [this] { ChooseClick(); });
    menu->addAction(QStringLiteral("删除"), this, [this] { DeleteClick(); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { ChooseClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(List, 1);

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(choose, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    // 退出 rejects the dialog; chosen() is then empty, because ChooseClick accepts as soon as
    // chosen_ holds a sheet.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Each combo change re-queries at once; date changes do not, and wait for 查询 or a preset.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { Query(); });
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, [this] { Query(); });
    // The first query is unfiltered, since both combos sit on index 0 and the box is unticked.
    Query();
}

void TF_OpenPD::keyPressEvent(QKeyEvent* event) {
    // Enter in the grid chooses; Esc closes; no other key closes the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DBGridEh1->hasFocus()) {
        ChooseClick();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

StockCount::OpenFilter TF_OpenPD::filter() const {
    StockCount::OpenFilter f;
    // A test of > 0 also skips index -1, an empty combo.
    if (AdvComboBox1->currentIndex() > 0) f.warehouse = AdvComboBox1->currentText();
    if (AdvComboBox2->currentIndex() > 0) f.operatorName = AdvComboBox2->currentText();
    // With the box unticked, from and to stay unset, so there is no date condition.
    if (CheckBox1->isChecked()) {
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
    }
    return f;
}

void TF_OpenPD::Query() {
    guarded(messages_, Messages::SystemInfo(), [&] { List->run(StockCount::openSheetsStatement(filter())); });
}

void TF_OpenPD::ChooseClick() {
    const QString number = List->currentValue(QStringLiteral("PD_ID")).toString();
    // An empty number means there is no current row, so nothing happens.
    if (number.isEmpty()) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        // An empty result means the number is no longer an open sheet; the list then reloads to
        // drop the stale row, and the dialog stays open.
        chosen_ = StockCount::openSheet(dm_.db(), number);
        if (chosen_) {
            // The row chosen names the handler.
            chosen_->handler = List->currentValue(QStringLiteral("Personnel_Name")).toString();
            accept();
        } else {
            List->reload(); // corrected or deleted meanwhile
        }
    });
}

void TF_OpenPD::DeleteClick() {
    const QString number = List->currentValue(QStringLiteral("PD_ID")).toString();
    if (number.isEmpty()) return;
    // Answering No returns before any database call.
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该单据?"))) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        StockCount::remove(dm_.db(), number);
        // The list reloads so the deleted row leaves the grid.
        List->reload();
    });
}
