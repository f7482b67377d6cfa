/*
 * Builds the factory-return repair screen from three parts: a registration tab where a customer
 * and a part are entered and a case is saved, a records tab listing saved cases, and an edit
 * dialog for one case. buildGroups lays out the customer and part groups for both the registration
 * page and the edit dialog, and hands the widgets back through its reference and pointer
 * parameters. On the registration page, Enter in the part code or its button fills and shows a
 * floating panel with two part lists, and choosing a row copies that part into the labels. Save
 * checks the day count, asks FactoryRepair to check and register the case, then resets the page.
 * The records tab opens the edit dialog and reloads only when that dialog is accepted.
 */
#include "TF_fcwx.h"

#include "codes.h"
#include "customers.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "pickers.h"
#include "refusal.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using F = QueryColumn::Footer;

// The picker is named so it can be found by object name, shows dates as yyyy-MM-dd and opens a
// calendar pop-up.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* d = FormKit::named<QDateEdit>(name, parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Display-only part fields get a minimum width of 120 and a panel frame, so they still read as
// boxes while empty.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* l = FormKit::named<QLabel>(name, parent);
    l->setMinimumWidth(120);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// The two groups the registration page and the edit dialog share.
struct Groups {
    // Both boxes are parented to the caller's widget but not laid out; the caller adds them to its
    // own layout.
    QGroupBox* customer;
    QGroupBox* part;
};

// Parameters passed by reference are always created. A pointer parameter is optional: a null
// customerButton or partButton means no search button is made, and a null unit, type, brand or
// address pointer means that label is still built and laid out but not handed back.
Groups buildGroups(QWidget* parent, QLineEdit*& customer, QToolButton** customerButton, QLineEdit*& linkman,
                   QLineEdit*& tel, QLineEdit*& partCode, QToolButton** partButton, QLabel*& name,
                   QLabel** unit, QLabel** type, QLabel** brand, QLabel** address, QDateEdit*& date,
                   WholeNumberEdit*& days, QPlainTextEdit*& notes) {
    auto* c = new QGroupBox(QStringLiteral("客户信息"), parent);
    auto* cg = new QGridLayout(c);
    customer = FormKit::named<QLineEdit>("AdvEdit1", c);
    customer->setToolTip(QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    linkman = FormKit::named<QLineEdit>("AdvEdit2", c);
    tel = FormKit::named<QLineEdit>("AdvEdit3", c);
    // The three customer fields share the common text length limit.
    for (QLineEdit* e : {customer, linkman, tel})
        e->setMaxLength(FieldLengths::Text);
    // cb stays null when no button was asked for, and is passed to addRow as it is.
    QToolButton* cb = nullptr;
    if (customerButton) {
        cb = FormKit::named<QToolButton>("SpeedButton1", c);
        cb->setText(QStringLiteral("…"));
        cb->setToolTip(QStringLiteral("查找客户"));
        *customerButton = cb;
    }
    FormKit::addRow(cg, 0, 0, QStringLiteral("客户名称："), customer, cb);
    FormKit::addRow(cg, 0, 1, QStringLiteral("联系人："), linkman);
    FormKit::addRow(cg, 0, 2, QStringLiteral("联系电话："), tel);

    auto* p = new QGroupBox(QStringLiteral("选择返厂的配件维修信息"), parent);
    auto* pg = new QGridLayout(p);
    partCode = FormKit::named<QLineEdit>("AdvEdit4", p);
    partCode->setToolTip(QStringLiteral("可以输入配件编号、名称或名称简拼查询"));
    partCode->setMaxLength(FieldLengths::Text);
    // As for the customer: pb stays null when the caller passed no partButton.
    QToolButton* pb = nullptr;
    if (partButton) {
        pb = FormKit::named<QToolButton>("SpeedButton2", p);
        pb->setText(QStringLiteral("…"));
        pb->setToolTip(QStringLiteral("查找客户"));
        *partButton = pb;
    }
    name = valueLabel("Label_P_Name", p);
    FormKit::addRow(pg, 0, 0, QStringLiteral("配件编号："), partCode, pb);
    FormKit::addRow(pg, 0, 1, QStringLiteral("配件名称："), name);
    QLabel* u = valueLabel("Label_P_Unit", p);
    QLabel* t = valueLabel("Label_P_Type", p);
    QLabel* b = valueLabel("Label_P_Brand", p);
    QLabel* a = valueLabel("Label_P_Address", p);
    FormKit::addRow(pg, 0, 2, QStringLiteral("单位："), u);
    FormKit::addRow(pg, 1, 0, QStringLiteral("配件规格："), t);
    FormKit::addRow(pg, 1, 1, QStringLiteral("品牌："), b);
    FormKit::addRow(pg, 1, 2, QStringLiteral("产地："), a);
    // The four labels exist in every case; only the pointers the caller supplied are filled.
    if (unit) *unit = u;
    if (type) *type = t;
    if (brand) *brand = b;
    if (address) *address = a;
    date = dateBox("DateTimePicker1", p);
    days = FormKit::named<WholeNumberEdit>("AdvEdit5", p);
    // Day counts cannot be negative, so the save checks can refuse one.
    days->setAllowNegative(false);
    // The field sits in a row with its unit, so it is named here for its messages.
    days->setFieldName(FormKit::fieldName(QStringLiteral("维修时间：")));
    // The day field and its "天" unit share one row widget, so a single grid cell holds both.
    auto* daysRow = new QWidget(p);
    auto* dr = new QHBoxLayout(daysRow);
    dr->setContentsMargins(0, 0, 0, 0);
    dr->addWidget(days);
    dr->addWidget(new QLabel(QStringLiteral("天"), daysRow));
    FormKit::addRow(pg, 2, 0, QStringLiteral("返厂日期："), date);
    FormKit::addRow(pg, 2, 1, QStringLiteral("维修时间："), daysRow);
    notes = FormKit::named<QPlainTextEdit>("Memo1", p);
    // The notes label is top-aligned next to the multi-line editor, which spans columns 1 to 5 of
    // row 3.
    pg->addWidget(FormKit::fieldLabel(QStringLiteral("维修说明："), p), 3, 0, Qt::AlignTop);
    pg->addWidget(notes, 3, 1, 1, 5);
    return {c, p};
}

// Sets all five part labels in one call; passing empty strings clears them, as clearPart does.
void fillLabels(QLabel* name, QLabel* unit, QLabel* type, QLabel* brand, QLabel* address, const QString& n,
                const QString& u, const QString& t, const QString& b, const QString& a) {
    name->setText(n);
    unit->setText(u);
    type->setText(t);
    brand->setText(b);
    address->setText(a);
}

} // namespace

// ------------------------------------------------------------ records page

TF_fcwx_jl::TF_fcwx_jl(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, FactoryRepair::FormName, QStringLiteral("配件返厂记录"), parent) {
    // The customers as they are now, renamed or added elsewhere: offered for
    // the search in the names the records keep as typed.
    const auto customers = nameSource(
        [](const QSqlDatabase& db) { return Customers::names(db, Customers::NameChoice::Enabled); });
    // The combo is editable with NoInsert, so typed text acts as the filter but is never added to
    // the list. Index -1 starts it blank.
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox1->addItems(customers());
    AdvComboBox1->setCurrentIndex(-1);
    // The same name source that filled the list is handed to offerNames for the customer search.
    offerNames(AdvComboBox1, ListedName::Customer, customers);
    AdvComboBox1->setMinimumWidth(150);
    addFilterWidget(QStringLiteral("客户名称："), AdvComboBox1);
    AdvEdit6 = addSearch("AdvEdit6", QStringLiteral("配件名称："),
                         QStringLiteral("可以输入配件编号、名称或简码查询"));
    // Enter in the customer box moves on to the part search instead of running the query.
    connect(AdvComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { AdvEdit6->setFocus(); });

    DBGridEh1 = addListView(QStringLiteral("配件返厂记录"), "DBGridEh1",
                            {{"Date_Time", QStringLiteral("返厂日期")},
                             {"DW_Name", QStringLiteral("客户名称")},
                             {"Linkman", QStringLiteral("联系人")},
                             {"Tel", QStringLiteral("联系电话")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"P_Unit", QStringLiteral("单位")},
                             {"P_Type", QStringLiteral("型号")},
                             {"P_Brand", QStringLiteral("品牌")},
                             {"P_Address", QStringLiteral("生产地址")},
                             {"WX_Date", QStringLiteral("维修时间")},
                             {"WX_ZT", QStringLiteral("维修状态")},
                             {"WX_BZ", QStringLiteral("维修说明")}},
                            QStringLiteral("配件返厂维修记录"));
    // The frame holds a single list, so its tab bar is hidden.
    PageControl1->tabBar()->hide();
    // The unit and brand columns are hidden. indexOf gives -1 for a field the model lacks, and
    // that field is skipped.
    for (const char* hidden : {"P_Unit", "P_Brand"}) {
        const int column = DBGridEh1->model()->fields().indexOf(QString::fromLatin1(hidden));
        if (column >= 0) DBGridEh1->grid()->setColumnHidden(column, true);
    }
    // The notes column is widened to 320 pixels, because its text is longer than the other fields.
    DBGridEh1->grid()->setColumnWidth(DBGridEh1->model()->fields().indexOf(QStringLiteral("WX_BZ")), 320);
    SpeedButton3->hide(); // no document behind a case
    EditButton = FormKit::named<QToolButton>("EditButton", this);
    EditButton->setText(QStringLiteral("修改"));
    EditButton->setAutoRaise(true);
    toolbar()->insertWidget(3, EditButton);
    // Both the toolbar button and the double-click run Edit inside guarded, so an exception shows
    // as a system message.
    connect(EditButton, &QToolButton::clicked, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [&] { Edit(); }); });
    addRowAction(DBGridEh1, QStringLiteral("修改"), [this] { Edit(); });
    onDoubleClick(DBGridEh1, [this] { guarded(messages_, Messages::SystemInfo(), [&] { Edit(); }); });
    // The list stays empty until the first query.
    finishSetup();
}

// Date range from the frame, plus the customer text and the part search text as typed (not trimmed
// here).
FactoryRepair::ListFilter TF_fcwx_jl::filter() const {
    return {firstDay(), lastDay(), AdvComboBox1->currentText(), AdvEdit6->text()};
}

void TF_fcwx_jl::runQuery() {
    DBGridEh1->run(FactoryRepair::list(filter()));
}

void TF_fcwx_jl::Edit() {
    // With an empty list there is no current row to edit.
    if (DBGridEh1->rowCount() == 0) return;
    // The id is read before the dialog runs, because the reload below can move the current row.
    const qint64 id = DBGridEh1->currentValue(QStringLiteral("id")).toLongLong();
    TF_fcwx_xg dialog(dm_, messages_, id, this);
    // Only an accepted dialog changed the record; Esc or 退出 leaves the list untouched.
    if (runModal(dialog) != QDialog::Accepted) return;
    // Reloading resets the position, so locate puts the cursor back on the edited case.
    DBGridEh1->reload();
    DBGridEh1->locate(QStringLiteral("id"), id);
}

// ------------------------------------------------------------ the form

TF_fcwx::TF_fcwx(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(FactoryRepair::FormName);
    setWindowTitle(QStringLiteral("配件返厂维修"));
    // Shortcut keys handed to ButtonRow are registered through this object; F5 is bound to the
    // save button.
    auto* keys = new DialogKeys(this);

    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    auto* reg = new QWidget(PageControl1);
    // The registration page asks for both search buttons and all five part labels.
    const Groups g =
        buildGroups(reg, AdvEdit1, &SpeedButton1, AdvEdit2, AdvEdit3, AdvEdit4, &SpeedButton2, PartName,
                    &PartUnit, &PartType, &PartBrand, &PartAddress, DateTimePicker1, AdvEdit5, Memo1);
    auto* buttons = new ButtonRow(reg, keys);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    // The stretch at index 0 pushes the buttons to the right.
    buttons->insertStretch(0);
    auto* rl = new QVBoxLayout(reg);
    rl->addWidget(g.customer);
    // The part group takes stretch 1, so the notes editor grows with the window.
    rl->addWidget(g.part, 1);
    rl->addLayout(buttons);
    PageControl1->addTab(reg, QStringLiteral("配件返厂登记"));

    // The records page is hosted as the second tab; if it closes itself, the whole dialog is
    // rejected.
    Records = new TF_fcwx_jl(dm_, messages_, PageControl1);
    PageControl1->addTab(Records, QStringLiteral("配件返厂记录"));
    connect(Records, &HostedForm::formClosed, this, &QDialog::reject);

    // The part panel over the registration page.
    Panel1 = FormKit::named<QFrame>("Panel1", reg);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    PanelPages = new QTabWidget(Panel1);
    // Builds one part list. withDate adds a leading Date_Time column, so fields[0] is Date_Time
    // for sold parts and P_ID for all parts. The "记录数：" footer sits on that first column and the
    // row count on P_Name.
    const auto partList = [&](const char* name, bool withDate) {
        auto* list = new SqlList(messages_, PanelPages);
        list->setDatabase(dm_.db());
        QStringList fields;
        QList<QPair<QString, QString>> cols;
        if (withDate) cols << qMakePair(QStringLiteral("Date_Time"), QStringLiteral("消费日期"));
        cols << qMakePair(QStringLiteral("P_ID"), QStringLiteral("配件编码"))
             << qMakePair(QStringLiteral("P_Name"), QStringLiteral("配件名称"))
             << qMakePair(QStringLiteral("P_Unit"), QStringLiteral("单位"))
             << qMakePair(QStringLiteral("P_Type"), QStringLiteral("型号"))
             << qMakePair(QStringLiteral("P_Brand"), QStringLiteral("品牌"))
             << qMakePair(QStringLiteral("P_Address"), QStringLiteral("生产地址"));
        for (const auto& [field, title] : cols) {
            fields << field;
            list->model()->setFieldTitle(field, title);
        }
        list->model()->setFields(fields);
        list->grid()->setObjectName(QString::fromLatin1(name));
        list->grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->grid()->setFooter(fields[0], DataGrid::FooterKind::Text, QStringLiteral("记录数："));
        list->grid()->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
        // A double-click on a row chooses it, like the "选中" button.
        connect(list->grid(), &QAbstractItemView::doubleClicked, this, &TF_fcwx::ChoosePart);
        // The filter lets Enter in either grid choose the row; see eventFilter.
        list->grid()->installEventFilter(this);
        return list;
    };
    SoldParts = partList("DBGridEh2", true);
    AllParts = partList("DBGridEh3", false);
    PanelPages->addTab(SoldParts, QStringLiteral("该客户消费过的配件"));
    PanelPages->addTab(AllParts, QStringLiteral("所有配件信息"));
    auto* choose = FormKit::button(QStringLiteral("选中"), "PanelChoose", Panel1);
    choose->setToolTip(QStringLiteral("快捷键F8"));
    auto* leave = FormKit::button(QStringLiteral("退出"), "PanelExit", Panel1);
    leave->setToolTip(QStringLiteral("快捷键Esc"));
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(choose);
    pb->addWidget(leave);
    auto* pl = new QVBoxLayout(Panel1);
    pl->addWidget(PanelPages, 1);
    pl->addLayout(pb);
    // The panel stays hidden until the first part search.
    Panel1->hide();
    connect(choose, &QPushButton::clicked, this, &TF_fcwx::ChoosePart);
    // "退出" hides only the panel and leaves the page and its fields as they are.
    connect(leave, &QPushButton::clicked, Panel1, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    resize(1000, 640);

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_fcwx::FindCustomer);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_fcwx::SearchParts);
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_fcwx::SearchParts);
    // While the panel is open, each edit of the part code re-runs both lists; while it is closed,
    // searching waits for Enter or the button.
    connect(AdvEdit4, &QLineEdit::textEdited, this, [this] {
        if (Panel1->isVisible()) guarded(messages_, Messages::SystemInfo(), [&] { fillPanel(); });
    });
    connect(Button1, &QPushButton::clicked, this, &TF_fcwx::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Defaults for a new case: today and 30 days. Save restores the same values.
    DateTimePicker1->setDate(QDate::currentDate());
    AdvEdit5->setValue(30);
    AdvEdit1->setFocus();
}

// Takes the page as typed, without trimming. partName comes from the label ChoosePart fills, so it
// is empty if a part code was typed but never chosen. Validation is left to
// FactoryRepair::checkRegister.
FactoryRepair::Case TF_fcwx::currentCase() const {
    FactoryRepair::Case c;
    c.customer = AdvEdit1->text();
    c.linkman = AdvEdit2->text();
    c.tel = AdvEdit3->text();
    c.partId = AdvEdit4->text();
    c.partName = PartName->text();
    c.date = DateTimePicker1->date();
    // The edit's value is cast to int for the case.
    c.days = int(AdvEdit5->value());
    c.notes = Memo1->toPlainText();
    return c;
}

// The picker starts from the typed customer text. An empty result (nothing chosen) leaves every
// field unchanged.
void TF_fcwx::FindCustomer() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        const std::optional<Customers::CustomerRecord> chosen =
            Pickers::pickCustomer(this, dm_, AdvEdit1->text(), false);
        if (!chosen) return;
        // Name, phone and contact come from the chosen record, then focus moves on to the part
        // code.
        AdvEdit1->setText(chosen->C_Name);
        AdvEdit3->setText(chosen->C_Tel);
        AdvEdit2->setText(chosen->C_Linkman);
        AdvEdit4->setFocus();
    });
}

// Both lists are re-run. Sold parts are filtered by the trimmed customer name and the part text;
// all parts by the part text only.
void TF_fcwx::fillPanel() {
    SoldParts->run(FactoryRepair::soldParts(AdvEdit1->text().trimmed(), AdvEdit4->text()));
    AllParts->run(FactoryRepair::allParts(AdvEdit4->text()));
}

// The lists are always refreshed. If the panel is already open it returns there, keeping its place
// and current tab.
void TF_fcwx::SearchParts() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        fillPanel();
        if (Panel1->isVisible()) return;
        const QWidget* page = PageControl1->widget(0);
        // The panel sits 2 pixels below the part code field, in page coordinates, inset 20 on each
        // side and 300 tall. Example: field bottom at y=150 on a 1000-wide page gives top 152, x
        // 20, width 960.
        Panel1->setGeometry(20, AdvEdit4->mapTo(page, QPoint(0, AdvEdit4->height())).y() + 2,
                            page->width() - 40, 300);
        // A new search always opens on the customer's own purchases first.
        PanelPages->setCurrentIndex(0);
        Panel1->show();
        Panel1->raise();
        SoldParts->grid()->setFocus();
    });
}

// Reads whichever list's tab is showing. An empty list does nothing and leaves the panel open.
void TF_fcwx::ChoosePart() {
    SqlList* list = PanelPages->currentIndex() == 0 ? SoldParts : AllParts;
    if (list->rowCount() == 0) return;
    const auto v = [&](const char* f) { return list->currentValue(QString::fromLatin1(f)).toString(); };
    fillLabels(PartName, PartUnit, PartType, PartBrand, PartAddress, v("P_Name"), v("P_Unit"), v("P_Type"),
               v("P_Brand"), v("P_Address"));
    Panel1->hide();
    // setText does not emit textEdited, so setting the chosen code does not trigger another
    // fillPanel; the panel is already hidden by then.
    AdvEdit4->setText(v("P_ID"));
    Memo1->setFocus();
}

// Clears the code and all five labels together, so no stale part details remain.
void TF_fcwx::clearPart() {
    AdvEdit4->clear();
    fillLabels(PartName, PartUnit, PartType, PartBrand, PartAddress, {}, {}, {}, {}, {});
}

void TF_fcwx::Save() {
    // The day count is checked before anything else, outside guarded. The refusal names the field
    // by its object name.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit5})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    guarded(messages_, Messages::SystemInfo(), [&] {
        const FactoryRepair::Case c = currentCase();
        // A refusal from checkRegister stops the save before anything is written.
        if (const Check refusal = FactoryRepair::checkRegister(dm_.db(), c)) {
            showRefusal(messages_, this, refusal);
            return;
        }
        // After the case is stored, the page goes back to the constructor's defaults for the next
        // case.
        FactoryRepair::registerCase(dm_, c);
        for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3})
            e->clear();
        clearPart();
        DateTimePicker1->setDate(QDate::currentDate());
        AdvEdit5->setValue(30);
        Memo1->clear();
        messages_.information(Messages::SystemInfo(), QStringLiteral("保存完成！"));
        AdvEdit1->setFocus();
    });
}

// Accept, reject, Esc and the records page closing all end in done, so the grid layouts are saved
// on every close.
void TF_fcwx::done(int result) {
    Records->saveGridLayouts();
    QDialog::done(result);
}

// Return and Enter in either panel grid are consumed and choose the current row. Other keys and
// other widgets get the default handling.
bool TF_fcwx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == SoldParts->grid() || watched == AllParts->grid())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChoosePart();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ edit dialog

TF_fcwx_xg::TF_fcwx_xg(TDM& dm, Messages& messages, qint64 recordId, QWidget* parent)
    : QDialog(parent), RecordId(recordId), dm_(dm), messages_(messages) {
    // The edit dialog uses its own object name, separate from the main form.
    setObjectName(QStringLiteral("F_fcwx_xg"));
    setWindowTitle(QStringLiteral("修改信息"));
    auto* keys = new DialogKeys(this);
    // Kept as locals, because these labels are filled once and never read again.
    QLabel *unit = nullptr, *type = nullptr, *brand = nullptr, *address = nullptr;
    // Null button pointers mean no customer or part search in the edit dialog.
    const Groups g = buildGroups(this, AdvEdit1, nullptr, AdvEdit2, AdvEdit3, AdvEdit4, nullptr, PartName,
                                 &unit, &type, &brand, &address, DateTimePicker1, AdvEdit5, Memo1);
    // Customer and part cannot change. Only the date, days, notes and state are editable and
    // saved.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4})
        e->setReadOnly(true);
    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", this);
    // The radio texts are the state constants, which are also compared against the stored state
    // below.
    RadioButton1->setText(TFactoryRepairState::frsInRepair);
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", this);
    RadioButton2->setText(TFactoryRepairState::frsDone);
    auto* state = new QHBoxLayout;
    state->addWidget(RadioButton1);
    state->addWidget(RadioButton2);
    state->addStretch();
    auto* buttons = new ButtonRow(this, keys);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    buttons->insertStretch(0);
    auto* v = new QVBoxLayout(this);
    v->addWidget(g.customer);
    v->addWidget(g.part, 1);
    v->addLayout(state);
    v->addLayout(buttons);
    resize(760, 420);
    connect(Button1, &QPushButton::clicked, this, &TF_fcwx_xg::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    guarded(messages_, Messages::SystemInfo(), [&] {
        const std::optional<FactoryRepair::Record> r = FactoryRepair::record(dm_.db(), RecordId);
        // If the record is missing, the fields stay empty and neither state is checked.
        if (!r) return;
        AdvEdit1->setText(r->customer);
        AdvEdit2->setText(r->linkman);
        AdvEdit3->setText(r->tel);
        AdvEdit4->setText(r->partId);
        fillLabels(PartName, unit, type, brand, address, r->partName, r->unit, r->type, r->brand, r->address);
        // A stored date that is not valid is shown as today.
        DateTimePicker1->setDate(r->date.isValid() ? r->date : QDate::currentDate());
        AdvEdit5->setValue(r->days);
        Memo1->setPlainText(r->notes);
        (r->state == TFactoryRepairState::frsInRepair ? RadioButton1 : RadioButton2)->setChecked(true);
    });
    // The notes take the focus once the dialog shows.
    QTimer::singleShot(0, Memo1, [this] { Memo1->setFocus(); });
}

void TF_fcwx_xg::Save() {
    // The same day-count check as on registration runs before the update.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit5})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    guarded(messages_, Messages::SystemInfo(), [&] {
        // A case counts as done only when RadioButton2 is checked; anything else is written as in
        // repair.
        FactoryRepair::update(dm_.db(), RecordId, DateTimePicker1->date(), int(AdvEdit5->value()),
                              Memo1->toPlainText(), RadioButton2->isChecked());
        // accept runs only after update returns without throwing, so the records page reloads only
        // after a stored change.
        accept();
    });
}
