/*
 * Runs the stock count form: a sheet tab where a count sheet is created, opened, imported, filled,
 * saved, corrected or voided, and a history tab that lists stored count lines filtered by
 * warehouse, operator and dates. The open sheet's header lives in sheet_, and sheet() merges the
 * form's edit boxes into a copy of it. setSheet pushes a sheet into the labels and edits, then
 * reloads the grid rows from the database through StockCount::linesStatement. Edits to the count
 * column are written straight to the database by the grid's edit handler. Most database work runs
 * inside guarded, which reports a failure under the given message title.
 */
#include "TF_KcPd.h"

#include "TF_DocumentForm.h"
#include "TF_KcPd_in.h"
#include "TF_OpenPD.h"
#include "TF_PdNew.h"
#include "TF_QueryFrame.h"
#include "TF_kcpd_kpdd.h"
#include "datagrid.h"
#include "docnumbers.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "pickers.h"
#include "refusal.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockdocument.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// SheetTitle titles both the sheet grid's list tools and its print preview; HistoryTitle does the
// same for the history list.
const QString SheetTitle = QStringLiteral("库存盘点单");
const QString HistoryTitle = QStringLiteral("历史盘点查询");
} // namespace

// linesKey_ is drawn here for the empty starting sheet; setSheet draws a new one whenever the
// sheet number changes.
TF_KcPd::TF_KcPd(TDM& dm, Messages& messages, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages), linesKey_(dm.newLinesKey()) {
    setObjectName(QStringLiteral("F_KcPd"));
    setWindowTitle(QStringLiteral("库存盘点"));
    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    PageControl1->addTab(buildSheetTab(), QStringLiteral("商品盘点"));
    PageControl1->addTab(buildHistoryTab(), QStringLiteral("历史盘点单"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    // Both tabs must be built first: reloadLines fills DBGridEh1 for the default, empty sheet_,
    // and HistoryQuery reads the history filter boxes. reloadLines runs without guarded here, so a
    // DbError it throws reaches the constructor's caller.
    reloadLines();
    HistoryQuery();
    restoreGridLayouts();
    // The handlers and the open sheet's warehouse as the books name them now,
    // also after another copy of the program renamed them.
    NameLists::followRenames(AdvComboBox1, ListedName::Employee);
    // On a lookup-list change the handler box is refilled; a failure is reported under the
    // SystemInfo title.
    ChangeHub::follow(this, Change::LookupLists, [this] {
        guarded(messages_, Messages::SystemInfo(),
                [&] { DocumentForm::refillLookups(dm_, nullptr, AdvComboBox1, nullptr); });
    });
    // Only a warehouse rename that matches the open sheet's warehouse matters. Example: with a
    // sheet open for "A", a rename A→B sets sheet_.warehouse to "B", so later saves and picks use
    // "B", and Label4 shows it.
    connect(&ChangeHub::instance(), &ChangeHub::renamed, this,
            [this](ListedName kind, const QString& from, const QString& to) {
                if (kind != ListedName::Warehouse || !sheet_.isOpen() || sheet_.warehouse != from) return;
                sheet_.warehouse = to;
                Label4->setText(to);
            });
}

QWidget* TF_KcPd::buildSheetTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet1"));

    NewButton = FormKit::button(QStringLiteral("新建"), "AdvGlowButton1", tab);
    OpenButton = FormKit::button(QStringLiteral("打开"), "AdvGlowButton2", tab);
    ImportButton = FormKit::button(QStringLiteral("导入配件"), "AdvGlowButton10", tab);
    AddButton = FormKit::button(QStringLiteral("添加配件(F5)"), "AdvGlowButton3", tab);
    SaveButton = FormKit::button(QStringLiteral("保存"), "AdvGlowButton4", tab);
    CorrectButton = FormKit::button(QStringLiteral("修正库存"), "AdvGlowButton5", tab);
    VoidButton = FormKit::button(QStringLiteral("作废"), "AdvGlowButton6", tab);
    QPushButton* exportButton = FormKit::button(QStringLiteral("导出"), "AdvGlowButton7", tab);
    QPushButton* printButton = FormKit::button(QStringLiteral("打印"), "AdvGlowButton8", tab);
    QPushButton* exitButton = FormKit::button(QStringLiteral("退出(Esc)"), "AdvGlowButton9", tab);
    // The two ways to start a sheet; the same two actions are added to the grid's context menu
    // further down.
    auto* newMenu = new QMenu(this);
    QAction* emptyAction = newMenu->addAction(QStringLiteral("空盘点单"), this, [this] { NewEmptyClick(); });
    QAction* stockAction =
        newMenu->addAction(QStringLiteral("带商品盘点单"), this, [this] { NewFromStockClick(); });
    // The menu opens at the button's lower-left corner: the point (0, height) mapped to screen
    // coordinates.
    connect(NewButton, &QPushButton::clicked, this,
            [this, newMenu] { newMenu->popup(NewButton->mapToGlobal(QPoint(0, NewButton->height()))); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddPartsClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(CorrectButton, &QPushButton::clicked, this, [this] { CorrectClick(); });
    connect(VoidButton, &QPushButton::clicked, this, [this] { VoidClick(); });
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {NewButton, OpenButton, ImportButton, AddButton, SaveButton, CorrectButton,
                           VoidButton, exportButton, printButton, exitButton})
        buttons->addWidget(b);
    buttons->addStretch();

    Label4 = FormKit::named<QLabel>("Label4", tab);
    Label5 = FormKit::named<QLabel>("Label5", tab);
    Label6 = FormKit::named<QLabel>("Label6", tab);
    for (QLabel* l : {Label4, Label5, Label6})
        l->setMinimumWidth(140);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", tab);
    AdvEdit1->setMaxLength(255);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", tab);
    AdvEdit2->setMaxLength(255);
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", tab);
    guarded(messages_, Messages::SystemInfo(),
            [&] { AdvComboBox1->addItems(Employees::activeNames(dm_.db())); });
    // No handler is preselected, so one has to be picked or come from an opened sheet.
    AdvComboBox1->setCurrentIndex(-1);

    auto* header = new QGridLayout;
    FormKit::addRow(header, 0, 0, QStringLiteral("盘点仓库："), Label4);
    FormKit::addRow(header, 0, 1, QStringLiteral("盘点日期："), Label5);
    FormKit::addRow(header, 0, 2, QStringLiteral("盘点单号："), Label6);
    FormKit::addRow(header, 1, 0, QStringLiteral("盘点范围："), AdvEdit1);
    FormKit::addRow(header, 1, 1, QStringLiteral("盘点说明："), AdvEdit2);
    FormKit::addRow(header, 1, 2, QStringLiteral("经办人："), AdvComboBox1);

    DBGridEh1 = new LineGrid(tab);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMessages(&messages_);
    DBGridEh1->setFieldTitles({{"P_ID", "配件编码"},
                               {"P_Name", "配件名称"},
                               {"P_Unit", "单位"},
                               {"P_Type", "型号"},
                               {"Part_SL", "库存数量"},
                               {"Part_CB", "单价"},
                               {"Part_ZJE", "库存总额"},
                               {"PD_SL", "盘点数量"},
                               {"YK_sl", "盈亏数量"},
                               {"YK_je", "盈亏金额"}});
    DBGridEh1->setFieldKind(QStringLiteral("PD_SL"), LineGrid::FieldKind::Quantity);
    DBGridEh1->setFieldKind(QStringLiteral("Part_CB"), LineGrid::FieldKind::Money);
    DBGridEh1->setColumnDecimals(QStringLiteral("Part_ZJE"), 2);
    DBGridEh1->setColumnDecimals(QStringLiteral("YK_je"), 2);
    // Only the counted quantity can be edited; the stock and profit-and-loss columns come from the
    // lines statement.
    DBGridEh1->setEditableFields({QStringLiteral("PD_SL")});
    DBGridEh1->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setFooter(QStringLiteral("Part_SL"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("Part_ZJE"), DataGrid::FooterKind::Sum, {}, 2);
    DBGridEh1->setFooter(QStringLiteral("PD_SL"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("YK_sl"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("YK_je"), DataGrid::FooterKind::Sum, {}, 2);
    DBGridEh1->setListTools(&messages_, SheetTitle);
    // For PD_SL the new count is stored at once. The handler returns nullopt when setCounted
    // accepts it, the refusal text when it refuses, and an empty string after a failure that
    // guarded has already shown. Any other field also gets an empty string.
    DBGridEh1->setEditHandler(
        [this](const QVariant& key, const QString& field, const QVariant& value) -> std::optional<QString> {
            if (field != QStringLiteral("PD_SL")) return QString();
            std::optional<QString> refused;
            const bool ok = guarded(messages_, Messages::SaveFailed(), [&] {
                if (auto r = StockCount::setCounted(dm_.db(), key.toLongLong(), value.toDouble()))
                    refused = r->text;
            });
            if (!ok) return QString(); // shown already
            return refused;
        });
    // The context menu repeats the toolbar actions, so both paths call the same handlers.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* gridMenu = new QMenu(this);
    gridMenu->addAction(emptyAction);
    gridMenu->addAction(stockAction);
    gridMenu->addAction(QStringLiteral("打开"), this, [this] { OpenClick(); });
    gridMenu->addAction(QStringLiteral("添加配件"), this, [this] { AddPartsClick(); });
    gridMenu->addAction(QStringLiteral("保存"), this, [this] { SaveClick(); });
    gridMenu->addAction(QStringLiteral("修正库存"), this, [this] { CorrectClick(); });
    gridMenu->addAction(QStringLiteral("作废"), this, [this] { VoidClick(); });
    gridMenu->addAction(QStringLiteral("导出"), this, [this] { DBGridEh1->exportWithDialog(messages_); });
    gridMenu->addAction(QStringLiteral("打印"), this, [this] { DBGridEh1->printPreview(SheetTitle); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this, gridMenu](const QPoint& pos) {
        gridMenu->popup(DBGridEh1->viewport()->mapToGlobal(pos));
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Export is offered only when the sheet has rows; printing has no such check.
        if (lineCount() > 0) DBGridEh1->exportWithDialog(messages_);
    });
    connect(printButton, &QPushButton::clicked, this, [this] { DBGridEh1->printPreview(SheetTitle); });

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(buttons);
    layout->addLayout(header);
    layout->addWidget(DBGridEh1, 1);
    return tab;
}

QWidget* TF_KcPd::buildHistoryTab() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabSheet2"));
    AdvComboBox2 = FormKit::named<QComboBox>("AdvComboBox2", tab);
    AdvComboBox3 = FormKit::named<QComboBox>("AdvComboBox3", tab);
    // Index 0 of each filter box is the "all" entry, so HistoryQuery treats only an index above 0
    // as a filter.
    AdvComboBox2->addItem(QStringLiteral("所有仓库"));
    AdvComboBox3->addItem(QStringLiteral("所有操作员"));
    guarded(messages_, Messages::SystemInfo(), [&] {
        AdvComboBox2->addItems(Warehouses::names(dm_.db()));
        // Both lists are loaded in one guarded call, so a failure leaves any box not yet filled
        // holding only its "all" entry. The operator box is filled only here.
        AdvComboBox3->addItems(StockCount::operatorNames(dm_.db()));
    });
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", tab);
    DateTimePicker2 = FormKit::named<QDateEdit>("DateTimePicker2", tab);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // Both dates start on today, so the first history query covers today only.
        d->setDate(QDate::currentDate());
    }
    QPushButton* query = FormKit::button(QStringLiteral("查询"), "AdvGlowButton10", tab);
    QPushButton* presetsButton = FormKit::button(QStringLiteral("更多查询"), "AdvGlowButton11", tab);
    QPushButton* exportButton = FormKit::button(QStringLiteral("导出"), "AdvGlowButton12", tab);
    QPushButton* printButton = FormKit::button(QStringLiteral("打印"), "AdvGlowButton13", tab);
    QPushButton* exitButton = FormKit::button(QStringLiteral("退出"), "AdvGlowButton14", tab);
    // The preset menu sets the two date pickers and is given HistoryQuery to run afterwards.
    QMenu* presets =
        TF_QueryFrame::presetMenu(this, DateTimePicker1, DateTimePicker2, [this] { HistoryQuery(); });
    connect(presetsButton, &QPushButton::clicked, this, [presetsButton, presets] {
        presets->popup(presetsButton->mapToGlobal(QPoint(0, presetsButton->height())));
    });

    History = new SqlList(messages_, tab);
    History->setObjectName(QStringLiteral("History"));
    History->setDatabase(dm_.db());
    SqlListModel* model = History->model();
    // Pairs of database field and column title; the field order here is the column order of the
    // history list.
    const QList<std::pair<const char*, const char*>> columns{
        {"PD_ID", "盘点单号"},  {"Date_Time", "盘点日期"}, {"W_Name", "盘点仓库"}, {"P_ID", "配件编码"},
        {"P_Name", "配件名称"}, {"P_Unit", "单位"},        {"P_Type", "型号"},     {"Part_SL", "库存数量"},
        {"Part_CB", "单价"},    {"Part_ZJE", "库存总额"},  {"PD_SL", "盘点数量"},  {"YK_sl", "盈亏数量"},
        {"YK_je", "盈亏金额"},  {"U_Name", "操作员"}};
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        model->setFieldTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    model->setFields(fields);
    DBGridEh2 = History->grid();
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setFooter(QStringLiteral("PD_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh2->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    for (const char* sum : {"Part_SL", "PD_SL", "YK_sl"})
        DBGridEh2->setFooter(QString::fromLatin1(sum), DataGrid::FooterKind::Sum);
    for (const char* sum : {"Part_ZJE", "YK_je"}) {
        DBGridEh2->setFooter(QString::fromLatin1(sum), DataGrid::FooterKind::Sum, {}, 2);
        DBGridEh2->setColumnDecimals(QString::fromLatin1(sum), 2);
    }
    DBGridEh2->setPriceColumn(QStringLiteral("Part_CB"));
    // The sheet number and date stay in view while the other columns scroll sideways.
    DBGridEh2->setFrozenColumns(2);
    DBGridEh2->setColumnWidth(0, 150);
    DBGridEh2->setListTools(&messages_, HistoryTitle, QPageLayout::Landscape);

    connect(query, &QPushButton::clicked, this, [this] { HistoryQuery(); });
    // Choosing a warehouse reruns the query at once. HistoryQuery blocks this signal when it
    // resets the index itself, so it does not call itself again.
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, [this] { HistoryQuery(); });
    // The warehouses as the books name them, and the sheets as stored, at
    // the operator's row: a warehouse renamed elsewhere shows its new name,
    // still chosen, and the list runs again under it.
    NameLists::follow(AdvComboBox2, ListedName::Warehouse, Change::LookupLists, [this] {
        // The rebuilt list keeps "所有仓库" first, so index 0 still means every warehouse after a
        // refresh.
        QStringList names{QStringLiteral("所有仓库")};
        guarded(messages_, Messages::SystemInfo(), [&] { names << Warehouses::names(dm_.db()); });
        return names;
    });
    // The follower reruns the history when the books change. The name given to it is empty while
    // "所有仓库" is chosen, so a warehouse rename is tracked only when one warehouse is chosen.
    NameLists::followWithName(
        new ListFollower(History, messages_, ListFollower::DefaultKinds | Change::LookupLists),
        ListedName::Warehouse,
        [this] { return AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString(); },
        [this] { HistoryQuery(); });
    connect(AdvComboBox3, &QComboBox::currentIndexChanged, this, [this] { HistoryQuery(); });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (History->rowCount() > 0) DBGridEh2->exportWithDialog(messages_);
    });
    connect(printButton, &QPushButton::clicked, this,
            [this] { DBGridEh2->printPreview(HistoryTitle, QPageLayout::Landscape); });
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    auto* filters = new QGridLayout;
    FormKit::addRow(filters, 0, 0, QStringLiteral("盘点仓库："), AdvComboBox2);
    FormKit::addRow(filters, 0, 1, QStringLiteral("操作员："), AdvComboBox3);
    FormKit::addRow(filters, 1, 0, QStringLiteral("盘点日期："), DateTimePicker1);
    FormKit::addRow(filters, 1, 1, QStringLiteral("至："), DateTimePicker2);
    filters->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {query, presetsButton, exportButton, printButton, exitButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(History, 1);
    return tab;
}

// ---------------------------------------------------------------- the sheet

StockCount::Sheet TF_KcPd::sheet() const {
    // sheet_ does not follow the scope, remark and handler edits, so saving and correcting go
    // through this merged copy, while AddPartsClick and VoidClick read sheet_ directly.
    StockCount::Sheet s = sheet_;
    s.scope = AdvEdit1->text();
    s.remark = AdvEdit2->text();
    s.handler = AdvComboBox1->currentText();
    return s;
}

void TF_KcPd::setSheet(const StockCount::Sheet& sheet) {
    // Another sheet: what the picker staged for the one before stays behind.
    if (sheet.number != sheet_.number) linesKey_ = dm_.newLinesKey();
    sheet_ = sheet;
    // The handler box is left alone here: OpenClick sets it from the chosen sheet, and clearSheet
    // keeps it.
    Label4->setText(sheet.warehouse);
    Label5->setText(sheet.date.toString(QStringLiteral("yyyy-MM-dd")));
    Label6->setText(sheet.number);
    AdvEdit1->setText(sheet.scope);
    AdvEdit2->setText(sheet.remark);
    // The header is already shown when the lines load; a failed load is reported, and the labels
    // keep the new sheet.
    guarded(messages_, Messages::SystemInfo(), [&] { reloadLines(); });
}

void TF_KcPd::clearSheet() {
    // The handler stays for the next sheet.
    const QString handler = AdvComboBox1->currentText();
    // A default sheet is not open, and its empty number gives a fresh lines key whenever a sheet
    // was open before.
    setSheet({});
    // findText gives -1 when the name is no longer listed, which leaves no handler chosen.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(handler));
}

void TF_KcPd::reloadLines() {
    // Throwing lets the caller's guarded report the error; the grid keeps its last error text for
    // the message.
    if (!DBGridEh1->setSource(dm_.db(), StockCount::linesStatement(sheet_), QStringLiteral("id")))
        throw DbError(DBGridEh1->lastError());
    // These columns are needed in the query (the key, state, time and operator) but not shown on
    // the sheet.
    for (const char* hidden : {"id", "PDZT", "Date_Time", "U_Name"})
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QString::fromLatin1(hidden)), true);
}

int TF_KcPd::lineCount() const {
    return DBGridEh1->rowCount();
}

void TF_KcPd::NewEmptyClick() {
    // The question is asked only when the grid has rows; an empty form starts a new sheet without
    // asking.
    if (lineCount() > 0 && !messages_.question(Messages::SystemPrompt(),
                                               QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？")))
        return;
    TF_kcpd_kpdd dialog(dm_, messages_, this);
    if (runModal(dialog) != QDialog::Accepted) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The new sheet is stamped with the current time. A refusal is shown and the form keeps
        // its current sheet.
        const StockCount::Created c =
            StockCount::createEmpty(dm_.db(), dialog.warehouse(), QDateTime::currentDateTime());
        if (showRefusal(messages_, this, c.refusal)) return;
        setSheet(c.sheet);
    });
}

void TF_KcPd::ImportClick() {
    // The snapshot includes the unsaved header edits and is what the import dialog works on.
    const StockCount::Sheet current = sheet();
    guarded(messages_, Messages::SystemInfo(), [&] {
        TF_KcPd_in dialog(dm_, messages_, current, this);
        runModal(dialog);
        if (!dialog.imported()) return;
        const StockCount::Sheet imported = dialog.sheet();
        // Importing into the open sheet changes only its stored state and its rows. Calling
        // setSheet here would overwrite the scope and remark the user has typed with the dialog's
        // copy.
        if (current.isOpen() && imported.number == current.number) {
            sheet_.stored = imported.stored;
            reloadLines();
            return;
        }
        // A new sheet, or the sheet on the form under the number its first
        // lines were stored under.
        setSheet(imported);
        if (current.isOpen())
            messages_.information(Messages::SystemInfo(), DocNumbers::movedText(imported.number));
    });
}

void TF_KcPd::NewFromStockClick() {
    TF_PdNew dialog(dm_, messages_, this);
    // No question is asked about rows already on the form, unlike NewEmptyClick; the dialog builds
    // the sheet itself.
    if (runModal(dialog) != QDialog::Accepted) return;
    setSheet(dialog.sheet());
}

void TF_KcPd::OpenClick() {
    TF_OpenPD dialog(dm_, messages_, this);
    // Both a cancelled dialog and an accepted one with nothing chosen leave the form unchanged.
    if (runModal(dialog) != QDialog::Accepted || !dialog.chosen()) return;
    const StockCount::Sheet chosen = *dialog.chosen();
    setSheet(chosen);
    // A handler no longer in the list leaves the box without a choice.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(chosen.handler));
}

void TF_KcPd::AddPartsClick() {
    // A sheet must be open; without one a refusal is shown and no picker opens.
    if (showRefusal(messages_, this, StockCount::checkOpen(sheet_))) return;
    Pickers::PartRequest r;
    r.mode = Pickers::PartRequest::Mode::Stock;
    // The picker stages its choices under linesKey_; addPickedLines then reads them back under the
    // same key.
    r.linesKey = linesKey_;
    r.warehouse = sheet_.warehouse;
    r.caption = QStringLiteral("选择配件 当前仓库(") + sheet_.warehouse + QLatin1Char(')');
    r.quantityLabel = QStringLiteral("盘点数量：");
    // In count mode the entered quantity is the counted amount and the price cannot be edited, so
    // stock cost stays as booked.
    r.countMode = true;
    r.priceEditable = false;
    if (!Pickers::pickParts(this, dm_, r)) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        // addPickedLines can give sheet_ a new number when it stores the lines, so the number
        // shown before is kept to detect that.
        const QString shown = sheet_.number;
        const StockCount::Picked picked = StockCount::addPickedLines(dm_.db(), sheet_, linesKey_);
        if (picked.refusal) {
            showRefusal(messages_, this, picked.refusal);
            return;
        }
        Label6->setText(sheet_.number);
        reloadLines();
        if (sheet_.number != shown)
            messages_.information(Messages::SystemInfo(), DocNumbers::movedText(sheet_.number));
        // A part the sheet holds already: its count went onto its line.
        if (!picked.notes.isEmpty())
            messages_.information(Messages::SystemInfo(), picked.notes.join(QLatin1Char('\n')));
    });
}

void TF_KcPd::SaveClick() {
    const StockCount::Sheet s = sheet();
    guarded(messages_, Messages::SaveFailed(), [&] {
        // The check runs before saving, and each refusal stops the save. Only a completed save
        // clears the form; a refusal keeps the sheet for correction.
        if (showRefusal(messages_, this, StockCount::checkSave(dm_.db(), s))) return;
        // The third argument is true here and false when saving on close.
        if (showRefusal(messages_, this, StockCount::save(dm_, s, true))) return;
        clearSheet();
    });
}

void TF_KcPd::CorrectClick() {
    // correct takes messages_ and may ask the user itself; Declined and NoPermission need nothing
    // more here.
    const StockCount::CorrectionResult r = StockCount::correct(dm_, sheet(), messages_);
    using Status = StockCount::CorrectionResult::Status;
    switch (r.status) {
    case Status::Corrected:
        messages_.information(Messages::SystemInfo(), StockCount::correctedText(r));
        clearSheet();
        // The corrected sheet now counts as history, so the list is run again to show it.
        HistoryQuery();
        break;
    case Status::AlreadyCorrected:
        showRefusal(messages_, this, r.refusal);
        // A sheet corrected already cannot be worked on, so the form is cleared as after a
        // success.
        clearSheet();
        break;
    case Status::Refused:
        // A refusal keeps the sheet on the form so it can be changed and corrected again.
        showRefusal(messages_, this, r.refusal);
        break;
    case Status::Failed:
        messages_.error(Messages::SaveFailed(), r.error);
        break;
    case Status::NoPermission:
    case Status::Declined:
        break;
    }
}

void TF_KcPd::VoidClick() {
    // Voiding needs an open sheet. remove deletes it by number, and the form is cleared only when
    // remove does not throw.
    if (showRefusal(messages_, this, StockCount::checkOpen(sheet_))) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        StockCount::remove(dm_.db(), sheet_.number);
        clearSheet();
    });
}

void TF_KcPd::HistoryQuery() {
    // A warehouse box left without a choice (deleted elsewhere) runs as
    // "所有仓库", and shows it.
    if (AdvComboBox2->currentIndex() < 0 && AdvComboBox2->count() > 0) {
        const QSignalBlocker quiet(AdvComboBox2);
        AdvComboBox2->setCurrentIndex(0);
    }
    StockCount::HistoryFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    // The "all" entries at index 0 leave the filter fields empty, so they do not narrow the query.
    if (AdvComboBox2->currentIndex() > 0) f.warehouse = AdvComboBox2->currentText();
    if (AdvComboBox3->currentIndex() > 0) f.operatorName = AdvComboBox3->currentText();
    guarded(messages_, Messages::SystemInfo(), [&] { History->run(StockCount::historyStatement(f)); });
}

// ---------------------------------------------------------------- keys and closing

void TF_KcPd::FormKeyDown(QKeyEvent* event) {
    // F5 adds parts only while the sheet tab is showing; on the history tab it goes on to the base
    // handler.
    if (event->key() == Qt::Key_F5 && PageControl1->currentIndex() == 0) {
        AddPartsClick();
        return;
    }
    // Escape closes from either tab, and closing goes through FormCloseQuery.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    HostedForm::FormKeyDown(event);
}

bool TF_KcPd::FormCloseQuery() {
    // An empty grid closes without asking.
    if (lineCount() == 0) return true;
    // 取消 keeps the form; 否 closes it, the rows staying as they are.
    switch (messages_.questionWithCancel(Messages::SystemPrompt(),
                                         QStringLiteral("有配件正在盘点是否保存数据?"))) {
    case Messages::Answer::Cancel:
        return false;
    case Messages::Answer::No:
        return true;
    // Only Yes goes on to save; the switch returns for the other two answers.
    case Messages::Answer::Yes:
        break;
    }
    const StockCount::Sheet s = sheet();
    bool saved = false;
    guarded(messages_, Messages::SaveFailed(), [&] {
        if (showRefusal(messages_, this, StockCount::checkSave(dm_.db(), s))) return;
        // Closing keeps the header, not the operator.
        if (showRefusal(messages_, this, StockCount::save(dm_, s, false))) return;
        saved = true;
    });
    // A refusal or a failed save returns false, which keeps the form open with its rows.
    return saved;
}
