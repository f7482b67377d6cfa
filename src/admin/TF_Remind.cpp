/*
 * Shows two reminder lists on tabs, each an `SqlList` whose query comes from `Reminders`. The
 * first lists repayments due under a chosen rule, and the second lists customers filtered by idle
 * days and total spent. The constructor builds the widgets, restores both grids' column layouts,
 * wires the controls and runs the repayment query once; the customer tab stays empty until it is
 * queried. Export, print and the context menu act on the grid of the current tab. Viewing a
 * document works only on the repayment tab, through `openDocument`. `today_` supplies the
 * reference date for both queries, and `done` saves both grid layouts whenever the dialog
 * finishes.
 */
#include "TF_Remind.h"

#include "datagrid.h"
#include "documentprinter.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"
#include "reminders.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is both the dialog's object name and the section under which the startup setting and both
// grid layouts are stored.
const QString kForm = QStringLiteral("F_Remind");

// Builds a flat, text-only toolbar button at least 72 pixels wide.
QToolButton* toolButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(72);
    return b;
}

// A list with its fields and titles, two fixed columns and a footer that
// counts its rows.
SqlList* list(TDM& dm, Messages& messages, const char* gridName,
              const QList<std::pair<QString, QString>>& columns, const ListShape& shape, QWidget* parent) {
    auto* l = new SqlList(messages, parent);
    l->setDatabase(dm.db());
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << field;
        l->model()->setFieldTitle(field, title);
    }
    // Columns appear in the order of `columns`, and their titles are set before the field list.
    l->model()->setFields(fields);
    l->model()->setShape(shape);
    DataGrid* grid = l->grid();
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The footer label sits under the first field and the row count under the second. Freezing two
    // columns keeps both visible while scrolling sideways.
    grid->setFooter(fields.value(0), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(fields.value(1), DataGrid::FooterKind::Count);
    grid->setFrozenColumns(2);
    return l;
}

} // namespace

TF_Remind::TF_Remind(TDM& dm, Messages& messages, QWidget* parent, std::function<QDate()> today)
    : QDialog(parent), dm_(dm), messages_(messages), today_(std::move(today)) {
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("提醒查询"));
    // Builds a printer for each call. Kind 1 opens a sale and kind 4 a repair order; any other
    // kind does nothing.
    openDocument = [this](int kind, const QString& id) {
        DocumentPrinter printer(dm_, messages_);
        if (kind == 1) printer.PrintXS(id);
        if (kind == 4) printer.PrintWXD(id);
    };

    // --- Toolbar
    auto* toolbar = new QHBoxLayout;
    ToolButton1 = toolButton("ToolButton1", QStringLiteral("导出"), this);
    ToolButton2 = toolButton("ToolButton2", QStringLiteral("打印"), this);
    ToolButton4 = toolButton("ToolButton4", QStringLiteral("查看单据"), this);
    ToolButton3 = toolButton("ToolButton3", QStringLiteral("退出"), this);
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("系统启动时显示该窗口"));
    // With no stored value the box starts checked, so the window is shown at startup by default.
    CheckBox1->setChecked(SysSetup::readBool(kForm, QStringLiteral("CheckBox1"), true));
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton4, ToolButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(CheckBox1);

    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);

    // --- "客户还款提醒"
    auto* page1 = FormKit::named<QWidget>("TabSheet1", PageControl1);
    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", page1);
    RadioButton1->setText(QStringLiteral("显示当天还款客户"));
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", page1);
    RadioButton2->setText(QStringLiteral("显示超期还款客户"));
    RadioButton3 = FormKit::named<QRadioButton>("RadioButton3", page1);
    RadioButton3->setText(QStringLiteral("显示所有还款客户"));
    RadioButton4 = FormKit::named<QRadioButton>("RadioButton4", page1);
    RadioButton4->setText(QStringLiteral("显示近"));
    auto* choice = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        choice->addButton(r);
    // Checked before the `toggled` connections below exist, so no query runs here; the single
    // initial query runs at the end of the constructor.
    RadioButton1->setChecked(true);
    AdvEdit1 = FormKit::named<WholeNumberEdit>("AdvEdit1", page1);
    AdvEdit1->setAllowNegative(false);
    AdvEdit1->setFieldName(QStringLiteral("天数"));
    AdvEdit1->setMaximumWidth(60);
    // Disabled at first; it follows RadioButton4's checked state through the toggle handler below.
    AdvEdit1->setEnabled(false);
    Button1 = FormKit::button(QStringLiteral("查询"), "Button1", page1);
    auto* choices = new QHBoxLayout;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        choices->addWidget(r);
    choices->addWidget(AdvEdit1);
    choices->addWidget(new QLabel(QStringLiteral("天还款的客户"), page1));
    choices->addSpacing(12);
    choices->addWidget(Button1);
    choices->addStretch();
    Repayments = list(dm_, messages_, "DBGridEh1",
                      {{"id", "单据号"},
                       {"Date_Time", "日期"},
                       {"C_Name", "客户名称"},
                       {"Personnel_Name", "经办人"},
                       {"qk", "欠款金额"},
                       {"HK_Date_Time", "还款日期"},
                       {"bz", "备注"}},
                      Reminders::repaymentsShape(), page1);
    DBGridEh1 = Repayments->grid();
    DBGridEh1->setColumnDecimals(QStringLiteral("qk"), 2);
    // The debt column gets a sum footer in addition to the row count of the second column.
    DBGridEh1->setFooter(QStringLiteral("qk"), DataGrid::FooterKind::Sum);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addLayout(choices);
    page1Layout->addWidget(Repayments, 1);
    PageControl1->addTab(page1, QStringLiteral("客户还款提醒"));

    // --- "客户销售提醒"
    auto* page2 = FormKit::named<QWidget>("TabSheet2", PageControl1);
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", page2);
    CheckBox2->setText(QStringLiteral("显示超过"));
    AdvEdit7 = FormKit::named<WholeNumberEdit>("AdvEdit7", page2);
    AdvEdit7->setAllowNegative(false);
    AdvEdit7->setFieldName(QStringLiteral("天数"));
    AdvEdit7->setMaximumWidth(60);
    AdvEdit7->setEnabled(false);
    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", page2);
    CheckBox3->setText(QStringLiteral("显示消费总额少于"));
    AdvEdit8 = FormKit::named<AmountEdit>("AdvEdit8", page2);
    AdvEdit8->setAllowNegative(false);
    AdvEdit8->setFieldName(QStringLiteral("消费总额"));
    AdvEdit8->setMaximumWidth(100);
    AdvEdit8->setEnabled(false);
    Button2 = FormKit::button(QStringLiteral("查询"), "Button2", page2);
    auto* filters = new QHBoxLayout;
    filters->addWidget(CheckBox2);
    filters->addWidget(AdvEdit7);
    filters->addWidget(new QLabel(QStringLiteral(" 天未销售的客户"), page2));
    filters->addSpacing(16);
    filters->addWidget(CheckBox3);
    filters->addWidget(AdvEdit8);
    filters->addWidget(new QLabel(QStringLiteral(" 元的客户"), page2));
    filters->addSpacing(12);
    filters->addWidget(Button2);
    filters->addStretch();
    Customers = list(dm_, messages_, "DBGridEh4",
                     {{"C_ID", "客户编号"},
                      {"C_Name", "客户名称"},
                      {"rq", "最后消费时间"},
                      {"zje", "消费总额"},
                      {"C_Linkman", "联系人"},
                      {"C_Tel", "联系电话"},
                      {"C_Address", "联系地址"},
                      {"C_BZ", "备注"}},
                     Reminders::customersShape(), page2);
    DBGridEh4 = Customers->grid();
    DBGridEh4->setColumnDecimals(QStringLiteral("zje"), 2);
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addLayout(filters);
    page2Layout->addWidget(Customers, 1);
    PageControl1->addTab(page2, QStringLiteral("客户销售提醒"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(toolbar);
    layout->addWidget(PageControl1, 1);
    resize(960, 580);

    // Restored after the fields are set, so the saved widths and order apply to the columns just
    // defined.
    DBGridEh1->restoreLayout(kForm);
    DBGridEh4->restoreLayout(kForm);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { exportList(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { printList(); });
    connect(ToolButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(ToolButton4, &QToolButton::clicked, this, [this] { showDocument(); });
    // `clicked` is used rather than `toggled`, so only the user's clicks store the setting; the
    // `setChecked` call above writes nothing.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { SysSetup::writeBool(kForm, QStringLiteral("CheckBox1"), on); });
    // Viewing a document is only offered on the repayment tab (index 0).
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int page) { ToolButton4->setEnabled(page == 0); });
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // `toggled` fires for the button losing the check and for the one gaining it. Only the
        // gaining one queries, so each switch runs one query.
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (r == RadioButton4) AdvEdit1->setEnabled(on);
            if (on) queryRepayments();
        });
    }
    connect(Button1, &QPushButton::clicked, this, [this] { queryRepayments(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { queryRepayments(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit7->setEnabled(on);
        // Ticking a filter moves the cursor into its number field.
        if (on) AdvEdit7->setFocus();
    });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit8->setEnabled(on);
        if (on) AdvEdit8->setFocus();
    });
    connect(Button2, &QPushButton::clicked, this, [this] { queryCustomers(); });
    connect(AdvEdit7, &QLineEdit::returnPressed, this, [this] { queryCustomers(); });
    connect(AdvEdit8, &QLineEdit::returnPressed, this, [this] { queryCustomers(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { showDocument(); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(DBGridEh1, at); });
    connect(DBGridEh4, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(DBGridEh4, at); });

    // Fills the repayment tab with today's due documents as the dialog opens.
    queryRepayments();
}

void TF_Remind::queryRepayments() {
    // The day count is checked whatever rule is chosen, so a bad entry there blocks every
    // repayment query.
    if (NumberEdit* wrong = NumberEdit::firstProblem({AdvEdit1})) {
        showRefusal(messages_, this, Refusal{wrong->refusal(), wrong->objectName()});
        return;
    }
    using Due = Reminders::Due;
    // When none of the other three buttons is checked, RadioButton1 applies: due today.
    const Due due = RadioButton2->isChecked()   ? Due::Overdue
                    : RadioButton3->isChecked() ? Due::All
                    : RadioButton4->isChecked() ? Due::Within
                                                : Due::Today;
    guarded(messages_, Messages::SystemInfo(), [&] {
        // Days are capped at 36500 and passed for every rule; for example, 99999 becomes 36500.
        Repayments->run(Reminders::repayments(
            due, static_cast<int>(std::min<qint64>(AdvEdit1->value(), 36500)), today_()));
    });
}

void TF_Remind::queryCustomers() {
    // An empty field counts as 0.
    for (NumberEdit* field : std::initializer_list<NumberEdit*>{AdvEdit7, AdvEdit8})
        if (field->text().trimmed().isEmpty()) field->setText(QStringLiteral("0"));
    // Runs after blanks were set to "0", so an empty field is never refused.
    if (NumberEdit* wrong = NumberEdit::firstProblem({AdvEdit7, AdvEdit8})) {
        showRefusal(messages_, this, Refusal{wrong->refusal(), wrong->objectName()});
        return;
    }
    // An unset optional means that filter is not applied. Numbers typed next to an unticked box
    // are checked but ignored.
    std::optional<int> idle;
    std::optional<Currency> below;
    // The same 36500-day cap as on the repayment tab.
    if (CheckBox2->isChecked()) idle = static_cast<int>(std::min<qint64>(AdvEdit7->value(), 36500));
    if (CheckBox3->isChecked()) below = AdvEdit8->value();
    guarded(messages_, Messages::SystemInfo(),
            [&] { Customers->run(Reminders::customers(idle, below, today_())); });
}

DataGrid* TF_Remind::currentGrid() const {
    // Tab 0 is repayments; any other index gives the customer grid.
    return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh4;
}

QString TF_Remind::currentTitle() const {
    return PageControl1->tabText(PageControl1->currentIndex());
}

void TF_Remind::exportList() {
    currentGrid()->exportWithDialog(messages_);
}

void TF_Remind::printList() {
    currentGrid()->printPreview(currentTitle(), QPageLayout::Landscape);
}

void TF_Remind::showDocument() {
    // Does nothing on the customer tab or when the repayment list has no rows.
    if (PageControl1->currentIndex() != 0 || Repayments->rowCount() == 0) return;
    const QString id = Repayments->currentValue(QStringLiteral("id")).toString();
    // The document kind comes from the row's `Dj_zt` value, which is not one of the listed
    // columns.
    const int kind = Repayments->currentValue(QStringLiteral("Dj_zt")).toInt();
    // A row with no number, or an `openDocument` cleared by the caller, opens nothing.
    if (id.isEmpty() || !openDocument) return;
    openDocument(kind, id);
}

void TF_Remind::showMenu(DataGrid* grid, const QPoint& at) {
    QMenu menu(this);
    QAction* chooser = menu.addAction(QStringLiteral("设置显示列"));
    QAction* exporting = menu.addAction(QStringLiteral("导    出"));
    QAction* printing = menu.addAction(QStringLiteral("打    印"));
    QAction* document = menu.addAction(QStringLiteral("查看单据"));
    // The document item is enabled only on the repayment grid; export and print act on the current
    // tab's grid.
    document->setEnabled(grid == DBGridEh1);
    // `exec` returns null when the menu is dismissed, which matches none of the actions.
    QAction* chosen = menu.exec(grid->viewport()->mapToGlobal(at));
    if (chosen == chooser) grid->SeTtitle();
    if (chosen == exporting) exportList();
    if (chosen == printing) printList();
    if (chosen == document) showDocument();
}

void TF_Remind::done(int result) {
    // Both layouts are saved before the base `done`, whether the dialog was accepted or rejected.
    DBGridEh1->saveLayout(kForm);
    DBGridEh4->saveLayout(kForm);
    QDialog::done(result);
}
