/*
 * Shows the business report as a daily and a monthly page, each with its own date range, preset
 * menu, warehouse box, query button and SqlList. makePage builds both pages with the same code and
 * stores each page's widgets in the day or month members, and span() turns the current tab into
 * the page that export, print and the detail view act on. Each query hands
 * BusinessReport::statement the page's range and warehouse, the first box entry giving an empty
 * warehouse name. Export, print and the detail preview all go through the export-report right.
 */
#include "TF_yybb.h"

#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "journal.h"
#include "listfollower.h"
#include "messages.h"
#include "moneyscreens.h"
#include "namelists.h"
#include "queryframe.h"
#include "recordscreens.h"
#include "reportkit.h"
#include "rights.h"
#include "rightstable.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "warehouses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using BusinessReport::Span;

namespace {

// The month page shows only year and month, but the date behind it still carries a day, which
// BusinessReport::range receives.
QDateEdit* dateEdit(const char* name, const QString& format, QWidget* parent) {
    auto* e = FormKit::named<QDateEdit>(name, parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(format);
    e->setDate(QDate::currentDate());
    return e;
}

// With the items [AllWarehouses, A, B], choosing B gives "B", while index 0 or no choice at all
// (-1) gives an empty name.
QString warehouseOf(const QComboBox* box) {
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

} // namespace

TF_yybb::TF_yybb(TDM& dm, Messages& messages, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages) {
    using RecordScreens::toolButton;
    setObjectName(QStringLiteral("F_yybb"));
    setWindowTitle(QStringLiteral("营业报表"));

    SpeedButton1 = toolButton(QStringLiteral("导出"), "SpeedButton1", QStyle::SP_DialogSaveButton, this);
    SpeedButton2 =
        toolButton(QStringLiteral("打印"), "SpeedButton2", QStyle::SP_FileDialogContentsView, this);
    SpeedButton3 =
        toolButton(QStringLiteral("查看明细"), "SpeedButton3", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* note = FormKit::named<QLabel>("Label1", this);
    note->setText(QStringLiteral("说明：本报只统计营业数据和营业产生的利润。不包括商品调价差异、退货差价、\n"
                                 "其它收入、费用支出这些数据。如果需要更精确的数据，请到“钱流管理”-->\n"
                                 "“经营情况表”中查询。"));
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        toolbar->addWidget(b);
    toolbar->addSpacing(16);
    toolbar->addWidget(note);
    toolbar->addStretch();
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { exportPage(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { printPage(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { viewSummary(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });

    // Page 0 is the day report and page 1 the month report; span() depends on this order.
    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    PageControl1->addTab(makePage(Span::Day), QStringLiteral("营业日报表"));
    PageControl1->addTab(makePage(Span::Month), QStringLiteral("营业月报表"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(toolbar);
    layout->addWidget(PageControl1, 1);

    // Kept as a lambda, not a ready list, so the follower can rebuild a box later with the same
    // leading entry.
    const auto warehouses = [this] {
        QStringList names{BusinessReport::AllWarehouses};
        guarded(messages_, Messages::SystemInfo(), [&] { names << Warehouses::names(dm_.db()); });
        return names;
    };
    const QStringList names = warehouses();
    // Signals are blocked while filling, so setting index 0 runs no query before both pages and
    // their connections exist.
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        const QSignalBlocker block(box);
        box->addItems(names);
        box->setCurrentIndex(0);
    }
    // Choosing a warehouse runs that page's query at once.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { queryDays(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { queryMonths(); });
    // Each page shows what the books hold at the operator's row, and its
    // warehouse box follows the warehouses' renames and deletions: a page
    // run for a warehouse renamed since runs again under its new name.
    const std::pair<SqlList*, QComboBox*> pages[] = {{DayList, ComboBox1}, {MonthList, ComboBox2}};
    for (const auto& [list, box] : pages) {
        NameLists::follow(box, ListedName::Warehouse, Change::LookupLists, warehouses);
        // The day flag is found by comparing list pointers, so each follower reruns its own page's
        // query.
        NameLists::followWithName(
            new ListFollower(list, messages_), ListedName::Warehouse,
            [box = box] { return warehouseOf(box); },
            [this, day = list == DayList] { day ? queryDays() : queryMonths(); });
    }
    // Only the day page is queried at start; the month page waits for its button, a preset or its
    // warehouse box.
    PageControl1->setCurrentIndex(0);
    restoreGridLayouts();
    queryDays();
}

// Widgets are made on the page and stored in the day or month members at the end; the
// constructor's combo-box loop needs both calls to have run first.
QWidget* TF_yybb::makePage(Span span) {
    const bool day = span == Span::Day;
    auto* page = new QWidget(this);
    const QString format = day ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM");
    QDateEdit* from = dateEdit(day ? "DateTimePicker1" : "DateTimePicker3", format, page);
    QDateEdit* to = dateEdit(day ? "DateTimePicker2" : "DateTimePicker4", format, page);
    auto* presets = FormKit::named<QToolButton>(day ? "SpeedButton5" : "SpeedButton6", page);
    presets->setText(QStringLiteral("更多查询"));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(presets);
    auto run = [this, day] { day ? queryDays() : queryMonths(); };
    if (day) {
        for (const QueryFrame::PresetItem& item : QueryFrame::standardPresets()) {
            // The All preset is left out of the day menu.
            if (item.preset == QueryFrame::DatePreset::All) continue;
            const QueryFrame::DatePreset preset = item.preset;
            // Each action works out the range from today's date at the moment of the click, sets
            // both pickers and runs the query.
            connect(menu->addAction(item.caption), &QAction::triggered, this, [from, to, preset, run] {
                const QueryFrame::Days days = QueryFrame::presetDays(preset, QDate::currentDate());
                from->setDate(days.first);
                to->setDate(days.last);
                run();
            });
        }
    } else {
        for (const QString& name : {QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本年")}) {
            connect(menu->addAction(name), &QAction::triggered, this, [from, to, name, run] {
                // The month names are passed as text; when monthPreset returns nothing, the
                // pickers stay and no query runs.
                const auto months = BusinessReport::monthPreset(name, QDate::currentDate());
                if (!months) return;
                from->setDate(months->first);
                to->setDate(months->second);
                run();
            });
        }
    }
    presets->setMenu(menu);
    auto* warehouse = FormKit::named<QComboBox>(day ? "ComboBox1" : "ComboBox2", page);
    warehouse->setMinimumWidth(140);
    QPushButton* button = FormKit::button(QStringLiteral("查询"), day ? "Button1" : "Button2", page);
    // The query button and every preset share the same run lambda, so they run the same page
    // query.
    connect(button, &QPushButton::clicked, this, run);

    auto* filter = new QHBoxLayout;
    filter->addWidget(
        FormKit::fieldLabel(day ? QStringLiteral("查询日期：") : QStringLiteral("查询月份："), page));
    filter->addWidget(from);
    filter->addWidget(FormKit::fieldLabel(QStringLiteral("至"), page));
    filter->addWidget(to);
    filter->addWidget(presets);
    filter->addSpacing(12);
    filter->addWidget(FormKit::fieldLabel(QStringLiteral("仓库名称："), page));
    filter->addWidget(warehouse);
    filter->addWidget(button);
    filter->addStretch();

    auto* list = new SqlList(messages_, page);
    list->setDatabase(dm_.db());
    DataGrid* grid = list->grid();
    grid->setObjectName(day ? QStringLiteral("DBGridEh1") : QStringLiteral("DBGridEh2"));
    SqlListModel* model = list->model();
    const QStringList fields{QStringLiteral("rq"),    QStringLiteral("rk_je"), QStringLiteral("ck_je"),
                             QStringLiteral("xs_je"), QStringLiteral("xs_cb"), QStringLiteral("qk_je"),
                             QStringLiteral("lr_je")};
    const QStringList titles{day ? QStringLiteral("日期") : QStringLiteral("月份"),
                             QStringLiteral("入库金额"),
                             QStringLiteral("出库金额"),
                             QStringLiteral("营业金额"),
                             QStringLiteral("销售成本"),
                             QStringLiteral("销售欠款"),
                             day ? QStringLiteral("当日利润") : QStringLiteral("当月利润")};
    model->setFields(fields);
    // The days or months are summed once per run into a table, which the
    // count, the footers and the rows then read: the movements and the
    // headers of the period are not grouped a second time for the footers.
    model->setShape(BusinessReport::listShape());
    for (int i = 0; i < fields.size(); ++i) {
        model->setFieldTitle(fields[i], titles[i]);
        // Column 0 holds the date or month and gets no decimals, footer or width from this loop;
        // each other column gets a sum footer and a width of 110.
        if (i == 0) continue;
        // The cost and the profit keep four decimals, summed as the profit
        // statement sums them.
        const bool cost = fields[i] == QLatin1String("xs_cb") || fields[i] == QLatin1String("lr_je");
        grid->setColumnDecimals(fields[i], 2, cost ? 4 : -1);
        grid->setFooter(fields[i], DataGrid::FooterKind::Sum);
        grid->setColumnWidth(i, 110);
    }
    grid->setColumnWidth(0, 110);

    // The popup is parented to the window, not the page; its actions act on whichever page is
    // current at the time.
    auto* popup = new QMenu(this);
    connect(popup->addAction(QStringLiteral("设置显示列")), &QAction::triggered, this,
            [grid] { grid->SeTtitle(); });
    connect(popup->addAction(QStringLiteral("导    出")), &QAction::triggered, this,
            [this] { exportPage(); });
    connect(popup->addAction(QStringLiteral("打    印")), &QAction::triggered, this, [this] { printPage(); });
    connect(popup->addAction(QStringLiteral("查看明细")), &QAction::triggered, this,
            [this] { viewSummary(); });
    MoneyScreens::setPopup(grid, popup);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { viewSummary(); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filter);
    layout->addWidget(list, 1);

    if (day) {
        DateTimePicker1 = from;
        DateTimePicker2 = to;
        SpeedButton5 = presets;
        ComboBox1 = warehouse;
        Button1 = button;
        DayList = list;
        DBGridEh1 = grid;
    } else {
        DateTimePicker3 = from;
        DateTimePicker4 = to;
        SpeedButton6 = presets;
        ComboBox2 = warehouse;
        Button2 = button;
        MonthList = list;
        DBGridEh2 = grid;
    }
    return page;
}

// Any index other than 1 counts as the day page.
Span TF_yybb::span() const {
    return PageControl1->currentIndex() == 1 ? Span::Month : Span::Day;
}

SqlList* TF_yybb::activeList() const {
    return span() == Span::Day ? DayList : MonthList;
}

QComboBox* TF_yybb::activeWarehouse() const {
    return span() == Span::Day ? ComboBox1 : ComboBox2;
}

void TF_yybb::queryDays() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        DayList->run(BusinessReport::statement(
            Span::Day, BusinessReport::range(Span::Day, DateTimePicker1->date(), DateTimePicker2->date()),
            warehouseOf(ComboBox1)));
    });
}

void TF_yybb::queryMonths() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        MonthList->run(BusinessReport::statement(
            Span::Month, BusinessReport::range(Span::Month, DateTimePicker3->date(), DateTimePicker4->date()),
            warehouseOf(ComboBox2)));
    });
}

// Returns the check instead of its result, so the right is asked again at each use; the detail
// preview hands ReportKit the same check.
OutputGuard TF_yybb::outputGuard() {
    return [this] { return HasRight(dm_.context(), orExportReport, messages_); };
}

// Without the right nothing is exported; otherwise the current page's grid opens its export
// dialog.
void TF_yybb::exportPage() {
    if (!outputGuard()()) return;
    activeList()->grid()->exportWithDialog(messages_);
}

void TF_yybb::printPage() {
    if (!outputGuard()()) return;
    const QString title = span() == Span::Day ? QStringLiteral("营业日报表") : QStringLiteral("营业月报表");
    // The title names the warehouse by the box's text, so the all-warehouses entry appears by its
    // caption.
    activeList()->grid()->printPreview(
        title + QStringLiteral("\n仓库名称：") + activeWarehouse()->currentText(), QPageLayout::Landscape);
}

// Reads the current row's money fields by name, a null one as a default Currency, and hands that
// row, the page's span and the warehouse text to summaryJob for a preview.
void TF_yybb::viewSummary() {
    SqlList* list = activeList();
    // An empty list has no current row, so no preview opens.
    if (list->rowCount() == 0) return;
    auto money = [list](const char* field) {
        const QVariant v = list->currentValue(QString::fromLatin1(field));
        return v.isNull() ? Currency() : Currency::fromVariant(v);
    };
    BusinessReport::Row row;
    row.rq = list->currentValue(QStringLiteral("rq")).toString();
    row.received = money("rk_je");
    row.issued = money("ck_je");
    row.turnover = money("xs_je");
    row.salesCost = money("xs_cb");
    row.discount = money("yh_je");
    row.unpaid = money("qk_je");
    row.profit = money("lr_je");
    row.loss = money("bs_je");
    row.gain = money("by_je");
    const Span s = span();
    // The box text is passed as shown, so the all-warehouses entry goes by its caption here, while
    // the queries pass an empty name for it.
    const QString warehouse = activeWarehouse()->currentText();
    guarded(messages_, Messages::SystemInfo(), [&] {
        const PrintJob job = BusinessReport::summaryJob(dm_.db(), s, row, warehouse);
        ReportKit::run(job, dm_.context(), messages_, ReportKit::Mode::Preview, outputGuard());
    });
}

// Only Escape is handled: it closes the window.
void TF_yybb::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
}

// Clears the models of both pages when the window closes.
void TF_yybb::FormClose() {
    DayList->model()->clear();
    MonthList->model()->clear();
}
