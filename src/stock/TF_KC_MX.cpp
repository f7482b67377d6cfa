/*
 * Builds the part movement dialog. A header shows the part, its stock quantity, a warehouse
 * choice, a document-kind choice and a date range. A toolbar offers export, print, reprint and
 * exit, above the movement list. The caller sets the guard, the cost flag, the warehouse and the
 * dates, then calls runQuery(). After that, 查询, the warehouse choice and the kind choice each
 * rerun the list. The follower reruns the list on stock or document changes and refreshes the
 * quantity after each rerun. done() saves the grid layout that the constructor restores at its
 * end.
 */
#include "TF_KC_MX.h"

#include "datagrid.h"
#include "documentkinds.h"
#include "documentprinter.h"
#include "formkit.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "namelists.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockquery.h"
#include "tdm.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_KC_MX::TF_KC_MX(TDM& dm, Messages& messages, const QString& part, const QString& name,
                   const QString& quantity, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), part_(part) {
    setObjectName(QStringLiteral("F_KC_MX"));
    setWindowTitle(QStringLiteral("商品明细"));
    resize(1000, 560);
    QuantityLabel = new QLabel(quantity, this);
    ComboBox1 = FormKit::named<QComboBox>("ComboBox1", this);
    // Entry 0 stands for every warehouse, and warehouse() turns it into an empty name. A stored
    // warehouse's position in the box is therefore its read position plus one.
    ComboBox1->addItem(QStringLiteral("所有仓库"));
    for (const auto& w : StockQuery::warehouses(dm_.db()))
        ComboBox1->addItem(w.name);
    ComboBox2 = FormKit::named<QComboBox>("ComboBox2", this);
    // runQuery() passes the kind choice to the movement query by index, so this order is the one
    // the query reads.
    ComboBox2->addItems(StockQuery::detailKinds());
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker2 = FormKit::named<QDateEdit>("DateTimePicker2", this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Both dates start at today, a one-day range, until setDates() changes them.
        d->setDate(QDate::currentDate());
    }
    auto* run = new QPushButton(QStringLiteral("查询"), this);
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("配件名称："), new QLabel(name, this));
    FormKit::addRow(grid, 0, 1, QStringLiteral("库存数量："), QuantityLabel);
    FormKit::addRow(grid, 1, 0, QStringLiteral("仓库名称："), ComboBox1);
    FormKit::addRow(grid, 1, 1, QStringLiteral("单据类型："), ComboBox2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("查询日期："), DateTimePicker1);
    FormKit::addRow(grid, 2, 1, QStringLiteral("至"), DateTimePicker2);
    grid->addWidget(run, 2, 4);
    // Column 5 takes the spare width, keeping the fields packed to the left.
    grid->setColumnStretch(5, 1);

    List = new SqlList(messages_, this);
    List->setObjectName(QStringLiteral("DBGridEh1"));
    List->setDatabase(dm_.db());
    const QList<std::pair<const char*, const char*>> columns{
        {"id", "单据号"},        {"Date_Time", "日期"},
        {"DW_Name", "单位名称"}, {"W_Name", "仓库名称"},
        {"ztsm", "单据说明"},    {"P_ID", "配件编码"},
        {"p_name", "配件名称"},  {"rsl", "入库数量"},
        {"csl", "出库数量"},     {"Dj", "单价"},
        {"zje", "总金额"},       {"KC_sl", "当前库存"},
        {"U_Name", "操作员"},    {"Personnel_Name", "经办人"},
        {"bz", "备注"}};
    QStringList fields;
    // Field names are ASCII and go through fromLatin1; the titles are Chinese text and need
    // fromUtf8.
    for (const auto& c : columns) {
        fields << QString::fromLatin1(c.first);
        List->model()->setFieldTitle(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
    }
    List->model()->setFields(fields);
    DataGrid* g = List->grid();
    g->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    // The id footer carries the caption, and the date footer counts the rows next to it.
    g->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    // The price with every decimal it keeps, the amount to the cent.
    g->setPriceColumn(QStringLiteral("Dj"));
    g->setColumnDecimals(QStringLiteral("zje"), 2);
    for (const char* f : {"rsl", "csl", "zje"})
        g->setFooter(QString::fromLatin1(f), DataGrid::FooterKind::Sum);
    // The document number and the date stay in view when the grid scrolls right.
    g->setFrozenColumns(2);
    // The number and the moment are read whole.
    g->setColumnWidth(int(fields.indexOf(QStringLiteral("id"))), 150);
    g->setColumnWidth(int(fields.indexOf(QStringLiteral("Date_Time"))), 145);
    g->setListTools(&messages_, QStringLiteral("库存明细查询"));
    // The grid's own export and print ask the same guard as the buttons, each time they are used.
    g->setListToolsGuard([this] { return outputAllowed(mayOutput_); });
    // These four columns are hidden but remain among the list's fields.
    for (const char* f : {"P_ID", "U_Name", "Personnel_Name", "bz"})
        g->setColumnHidden(int(fields.indexOf(QString::fromLatin1(f))), true);

    auto* tools = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    auto* documentButton = new QPushButton(QStringLiteral("查看单据"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {exportButton, printButton, documentButton})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(exitButton);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Export also needs at least one row; print needs only the guard's consent.
        if (outputAllowed(mayOutput_) && List->rowCount() > 0) List->grid()->exportWithDialog(messages_);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (!outputAllowed(mayOutput_)) return;
        // The printed title carries the part code, landscape to fit the wide list.
        List->grid()->printPreview(QStringLiteral("库存明细查询    配件编码：") + part_,
                                   QPageLayout::Landscape);
    });
    connect(documentButton, &QPushButton::clicked, this, &TF_KC_MX::openDocument);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_KC_MX::openDocument);
    auto* documentAction = new QAction(QStringLiteral("查看单据"), this);
    connect(documentAction, &QAction::triggered, this, &TF_KC_MX::openDocument);
    g->setRowActions({documentAction});
    // 查询 refreshes the quantity as well as the list. The kind choice below only reruns the list,
    // because the quantity depends on the part and the warehouse alone.
    connect(run, &QPushButton::clicked, this, [this] {
        showQuantity();
        runQuery();
    });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TF_KC_MX::runQuery);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        showQuantity();
        runQuery();
    });
    // The movements and the stock as the books hold them, whoever changes
    // them (another tab, another copy of the program), the operator's row
    // kept.
    Follower = new ListFollower(List, messages_, Change::Stock | Change::Documents, QStringLiteral("RowKey"));
    // The quantity label is brought up to date after each rerun the follower makes.
    connect(Follower, &ListFollower::refreshed, this, &TF_KC_MX::showQuantity);
    // The warehouses as the books name them: the list run for one renamed
    // since runs with its new name.
    NameLists::follow(ComboBox1, ListedName::Warehouse, Change::LookupLists, [this] {
        QStringList names{QStringLiteral("所有仓库")};
        guarded(messages_, Messages::SystemInfo(), [&] {
            for (const auto& w : StockQuery::warehouses(dm_.db()))
                names << w.name;
        });
        return names;
    });
    // After a warehouse rename, the list is run again so that warehouse() gives the new name to
    // the query.
    NameLists::rerunAfterRename(Follower, {}, [this] { runQuery(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(grid);
    layout->addWidget(List, 1);
    g->setObjectName(QStringLiteral("DBGridEh1"));
    // The saved layout is restored last, once every column and footer exists, under the dialog's
    // name that done() saves it with.
    g->restoreLayout(objectName());
}

QString TF_KC_MX::warehouse() const {
    // Index 0 (all warehouses) or -1 (nothing selected) gives an empty name, meaning every
    // warehouse.
    return ComboBox1->currentIndex() <= 0 ? QString() : ComboBox1->currentText();
}

void TF_KC_MX::selectWarehouse(int position) {
    // Signals are blocked so that this choice neither reruns the list nor requeries the quantity;
    // the caller's own runQuery() does the run.
    const QSignalBlocker block(ComboBox1);
    // Out-of-range positions are clamped. For example, with four entries, 7 picks 3 and -1 picks
    // 0. The box always holds at least 所有仓库.
    ComboBox1->setCurrentIndex(std::clamp(position, 0, ComboBox1->count() - 1));
}

void TF_KC_MX::selectWarehouse(const QString& name) {
    // An unknown name, for which findText gives -1, falls back to all warehouses, as an empty name
    // does.
    selectWarehouse(name.isEmpty() ? 0 : std::max(0, ComboBox1->findText(name)));
}

void TF_KC_MX::setDates(const QDate& first, const QDate& last) {
    DateTimePicker1->setDate(first);
    DateTimePicker2->setDate(last);
}

void TF_KC_MX::showQuantity() {
    // On a database error, the error is reported and the label keeps its previous text.
    guarded(messages_, Messages::SystemInfo(),
            [&] { QuantityLabel->setText(StockQuery::stockQuantityText(dm_.db(), part_, warehouse())); });
}

void TF_KC_MX::runQuery() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The cost flag goes into the query, which leaves costed prices and amounts blank without
        // it.
        List->run(StockQuery::movementDetail(part_, DateTimePicker1->date(), DateTimePicker2->date(),
                                             warehouse(), ComboBox2->currentIndex(), showsCost_));
    });
}

void TF_KC_MX::openDocument() {
    if (List->rowCount() == 0) return;
    const QString id = List->currentValue(QStringLiteral("id")).toString();
    // The row's zt value picks the document kind. An unknown kind, or one with no printable form,
    // makes the reprint do nothing.
    const DocumentKind* kind = DocumentKinds::ofMove(List->currentValue(QStringLiteral("zt")).toInt());
    if (!kind || !kind->printed) return;
    const StoredDocument printed = *kind->printed;
    // The reprint uses this dialog's output guard and cost flag, so it shows and outputs no more
    // than the list does.
    guarded(messages_, Messages::SystemInfo(),
            [&] { DocumentPrinter(dm_, messages_, mayOutput_, showsCost_).print(printed, id); });
}

void TF_KC_MX::setOutputGuard(OutputGuard guard) {
    mayOutput_ = std::move(guard);
}

void TF_KC_MX::setShowsCost(bool shows) {
    showsCost_ = shows;
    // Without the cost right the amounts are blank, and so is their sum.
    List->grid()->setFooter(QStringLiteral("zje"),
                            shows ? DataGrid::FooterKind::Sum : DataGrid::FooterKind::None);
}

void TF_KC_MX::done(int result) {
    // The layout is saved on every close, accepted or rejected, before the dialog finishes.
    List->grid()->saveLayout(objectName());
    QDialog::done(result);
}
