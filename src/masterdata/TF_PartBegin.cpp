/*
 * Lists each part's stock, cost and total in one of the operator's warehouses, filtered by code or
 * name, and opens TF_PartBeginAdd on the current row to enter that part's opening stock. The entry
 * opens with the row's quantity, cost and total. On acceptance the list reloads and the cursor
 * returns to the same part. The entry keeps its three figures consistent: editing quantity or cost
 * recomputes the total, and editing the total derives the cost. Only quantity and cost are passed
 * to PartBegin::save.
 */
#include "TF_PartBegin.h"

#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "numberedit.h"
#include "openingstock.h"
#include "refusal.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_PartBegin::TF_PartBegin(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    // The object name must be set before restoreLayout below and saveLayout in the destructor,
    // which both key the grid's layout by it.
    setObjectName(QStringLiteral("F_PartBegin"));
    setWindowTitle(QStringLiteral("配件期初建账"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    // The warehouses are added before currentIndexChanged is connected, so filling the box runs no
    // query; the first run is the explicit runList at the end of the constructor.
    AdvComboBox1->addItems(dm.context().UserWarehouses);
    AdvComboBox1->setMinimumWidth(140);
    bar->addWidget(AdvComboBox1);
    bar->addWidget(new QLabel(QStringLiteral("请输入配件编码或名称："), this));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    bar->addWidget(AdvEdit1, 1);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    bar->addWidget(BitBtn1);
    layout->addLayout(bar);

    auto* tools = new QHBoxLayout;
    SpeedButton5 = FormKit::button(QStringLiteral("期初建账"), "SpeedButton5", this);
    SpeedButton7 = FormKit::button(QStringLiteral("导出"), "SpeedButton7", this);
    SpeedButton8 = FormKit::button(QStringLiteral("打印"), "SpeedButton8", this);
    SpeedButton13 = FormKit::button(QStringLiteral("退出"), "SpeedButton13", this);
    for (QPushButton* b : {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton13})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);

    List = new SqlList(messages_, this);
    List->setDatabase(dm.db());
    SqlListModel* model = List->model();
    // Each pair is a field of the list statement and its column title; the field order here is the
    // grid's column order.
    const QList<std::pair<QString, QString>> columns{
        {"P_ID", "配件编码"}, {"P_Name", "配件名称"},  {"P_Unit", "单位"},    {"P_Type", "型号"},
        {"cx", "适用车型"},   {"Part_SL", "库存数量"}, {"Part_CB", "成本价"}, {"Part_ZJE", "库存总额"},
    };
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setShape(PartBegin::listShape());
    DBGridEh1 = List->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setFooter(QStringLiteral("Part_SL"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("Part_ZJE"), DataGrid::FooterKind::Sum);
    // The cost column is shown as a price column, while the total is fixed at two decimals.
    DBGridEh1->setPriceColumn(QStringLiteral("Part_CB"));
    DBGridEh1->setColumnDecimals(QStringLiteral("Part_ZJE"), 2);
    DBGridEh1->setListTools(&messages_, QStringLiteral("期初建帐表"), QPageLayout::Landscape);
    DBGridEh1->restoreLayout(objectName());
    layout->addWidget(List, 1);

    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { runList(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { runList(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runList(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton5Click(); });
    // The list shows every part with its stock and cost: its export and print,
    // by the buttons and by the grid's menu, are those of the parts list,
    // under the same right.
    const auto mayExport = [this] { return HasRight(dm_.context(), serExportParts, messages_); };
    DBGridEh1->setListToolsGuard(mayExport);
    connect(SpeedButton7, &QPushButton::clicked, this, [this, mayExport] {
        // Export is skipped when the list has no rows, after the right has been checked.
        if (mayExport() && List->rowCount() > 0) DBGridEh1->exportWithDialog(messages_);
    });
    connect(SpeedButton8, &QPushButton::clicked, this, [this, mayExport] {
        if (mayExport()) DBGridEh1->printPreview(QStringLiteral("期初建帐表"), QPageLayout::Landscape);
    });
    connect(SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);
    // The operator's warehouses as the books name them, and the list of the
    // stock as it is, at the operator's row: a warehouse renamed elsewhere
    // shows its new name, still chosen, and the list runs again under it;
    // one deleted leaves the box without a choice and the list without rows
    // (nothing to enter an opening for) until a warehouse is chosen.
    NameLists::follow(AdvComboBox1, ListedName::Warehouse, Change::LookupLists | Change::Operators,
                      [this] { return dm_.context().UserWarehouses; });
    NameLists::followWithName(
        new ListFollower(List, messages_, Change::Stock | Change::Parts), ListedName::Warehouse,
        [this] { return AdvComboBox1->currentText(); }, [this] { runList(); });
    // Runs the list once for the warehouse chosen at construction.
    runList();
}

TF_PartBegin::~TF_PartBegin() {
    // Stores the grid's column layout under the same name it was restored from.
    DBGridEh1->saveLayout(objectName());
}

void TF_PartBegin::runList() {
    // No warehouse chosen (its choice deleted elsewhere) among those offered:
    // no rows until one is.
    if (AdvComboBox1->currentIndex() < 0 && AdvComboBox1->count() > 0) {
        List->model()->clear();
        return;
    }
    List->run(PartBegin::listStatement(AdvComboBox1->currentText(), AdvEdit1->text()));
}

void TF_PartBegin::SpeedButton5Click() {
    // With no rows there is no current part to enter an opening for.
    if (List->rowCount() == 0) return;
    // The whole entry runs inside guarded, which is given the system-info message for whatever the
    // block throws.
    guarded(messages_, Messages::SystemInfo(), [&] {
        const QString code = List->currentValue(QStringLiteral("P_ID")).toString();
        const QString warehouse = AdvComboBox1->currentText();
        // PartBegin::entryRefusal can refuse this part and warehouse before the entry opens. The
        // refusal is shown and no dialog is created.
        if (showRefusal(messages_, this, PartBegin::entryRefusal(dm_.db(), code, warehouse))) return;
        TF_PartBeginAdd entry(dm_, messages_, code, warehouse, this);
        // The grid's stock quantity is read as a double and truncated to a whole number for the
        // whole-number edit, e.g. 3.7 becomes 3.
        entry.AdvEdit1->setValue(qint64(List->currentValue(QStringLiteral("Part_SL")).toDouble()));
        entry.AdvEdit2->setValue(Currency::fromVariant(List->currentValue(QStringLiteral("Part_CB"))));
        entry.AdvEdit3->setValue(Currency::fromVariant(List->currentValue(QStringLiteral("Part_ZJE"))));
        // Optional hook, given the filled entry just before it is shown modally.
        if (beforeEntryShown) beforeEntryShown(entry);
        if (runModal(entry) == QDialog::Accepted) {
            // Reload then locate, so the saved part stays current even if its position in the
            // reloaded list changes.
            List->reload();
            List->locate(QStringLiteral("P_ID"), code);
        }
    });
}

TF_PartBeginAdd::TF_PartBeginAdd(TDM& dm, Messages& messages, QString code, QString warehouse,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), code_(std::move(code)),
      warehouse_(std::move(warehouse)) {
    setObjectName(QStringLiteral("F_PartBeginAdd"));
    setWindowTitle(QStringLiteral("期初库存录入"));
    auto* grid = new QGridLayout(this);
    AdvEdit1 = FormKit::named<WholeNumberEdit>("AdvEdit1", this);
    AdvEdit2 = FormKit::named<PriceEdit>("AdvEdit2", this);
    AdvEdit3 = FormKit::named<PriceEdit>("AdvEdit3", this);
    FormKit::addRow(grid, 0, 0, QStringLiteral("期初数量："), AdvEdit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("成本价格："), AdvEdit2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("库存总值："), AdvEdit3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出(Esc)"), "Button2", this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Leaving quantity or cost recomputes the total; leaving the total derives the cost instead.
    connect(AdvEdit1, &QLineEdit::editingFinished, this, [this] { costLeft(); });
    connect(AdvEdit2, &QLineEdit::editingFinished, this, [this] { costLeft(); });
    connect(AdvEdit3, &QLineEdit::editingFinished, this, [this] { totalLeft(); });
    // Enter in the total field moves focus to 保存. The field's editingFinished still runs totalLeft
    // first, so the cost is derived before saving.
    connect(AdvEdit3, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_PartBeginAdd::costLeft() {
    // A field that reports a problem leaves the total unchanged rather than computing from a bad
    // value.
    if (AdvEdit1->hasProblem() || AdvEdit2->hasProblem()) return;
    Currency total;
    // The total is set only when moneyInRange accepts the product; otherwise the field keeps its
    // previous value.
    if (moneyInRange([&] { total = AdvEdit2->value() * double(AdvEdit1->value()); }))
        AdvEdit3->setValue(total);
}

void TF_PartBeginAdd::totalLeft() {
    if (AdvEdit1->hasProblem() || AdvEdit3->hasProblem()) return;
    const double quantity = double(AdvEdit1->value());
    Currency total;
    // Recomputes quantity × current cost, e.g. 4 × 2.50 = 10.00, to compare with the typed total.
    if (!moneyInRange([&] { total = AdvEdit2->value() * quantity; })) return;
    // A total that is quantity × cost (passed through, or as shown when the
    // entry opened) leaves the cost as it is.
    if (AdvEdit3->value() == total) return;
    // PartBegin::costFromTotal derives the cost from the typed total and the quantity.
    AdvEdit2->setValue(PartBegin::costFromTotal(AdvEdit3->value(), quantity));
    // The total shown is the one saved: quantity × the cost.
    costLeft();
}

void TF_PartBeginAdd::Button1Click() {
    // The save stops when showRounded reports true for the price or total.
    if (NumberEdit::showRounded({AdvEdit2, AdvEdit3})) return;
    // The first field with a problem is reported with its own refusal text and takes the focus.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit1, AdvEdit2, AdvEdit3})) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    try {
        WaitCursor wait;
        // Only quantity and cost are saved; the total is not passed and follows from them. A
        // non-empty Check means the save was refused.
        if (Check refused =
                PartBegin::save(dm_, code_, warehouse_, double(AdvEdit1->value()), AdvEdit2->value())) {
            // Restores the cursor before the refusal message, so the wait cursor is not shown over
            // it.
            wait.restore();
            showRefusal(messages_, this, refused);
            return;
        }
    } catch (const DbError& e) {
        messages_.error(Messages::SaveFailed(), e.message());
        return;
    }
    // Acceptance tells SpeedButton5Click to reload the list and relocate the part.
    accept();
}
