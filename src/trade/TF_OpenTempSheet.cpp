/*
 * Dialog for reopening saved documents. A filter bar drives one list per tab in caller_.tabs, and
 * a pane below shows the lines of the current row of the shown tab. Reopen supplies the statements
 * and captions and decides what choosing and deleting do. Choosing may first open TF_OpenTempSP,
 * where the operator ticks lines and edits take quantities; each tick and quantity is written to
 * the database as soon as it changes. On acceptance, chosenTab_ and chosenId_ hold the pick.
 */
#include "TF_OpenTempSheet.h"

#include "TF_QueryFrame.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "statement.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Reopen::Tab;

namespace {

// A list column: the field name, read as Latin-1, and its title, read as UTF-8.
struct Column {
    const char* field;
    const char* title;
};

// The columns of each tab's list, in their order.
std::vector<Column> columnsOf(Tab tab) {
    // Every tab gives at least two columns, which makeList needs for its record-count footers on
    // the first two fields.
    switch (tab) {
    case Tab::Drafts:
        return {{"id", "单据号"},
                {"Date_Time", "日期"},
                {"Provide_Name", "供货商名称"},
                {"Personnel_Name", "经办人"},
                {"zsl", "配件总数"},
                {"zje", "单据总额"},
                {"SaveZT", "是否已过账"},
                {"dj_bz", "备注"}};
    case Tab::Purchases:
        return {{"id", "单据号"},       {"Date_Time", "进货日期"},    {"Provide_Name", "供货商名称"},
                {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"bz", "备注"}};
    case Tab::Sales:
        return {{"id", "单据号"},       {"Date_Time", "进货日期"},    {"C_Name", "客户名称"},
                {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"bz", "备注"}};
    case Tab::Estimates:
        return {{"id", "单据号"},      {"Date_Time", "日期"}, {"C_Name", "客户名称"},
                {"CarNO", "车牌号码"}, {"C_Type", "车型"},    {"Personnel_Name", "经办人"},
                {"pj_je", "配件估价"}, {"wx_je", "维修估价"}, {"Other_je", "其它费用"},
                {"zje", "费用合计"}};
    }
    return {};
}

// Only the drafts and estimates lists get sum footers; the purchase and sales lists show just the
// record count.
QStringList sumFields(Tab tab) {
    switch (tab) {
    case Tab::Drafts:
        return {QStringLiteral("zsl"), QStringLiteral("zje")};
    case Tab::Estimates:
        return {QStringLiteral("pj_je"), QStringLiteral("wx_je"), QStringLiteral("Other_je"),
                QStringLiteral("zje")};
    default:
        return {};
    }
}

// Date boxes start on today, show ISO-style dates and open a calendar popup.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* d = FormKit::named<QDateEdit>(name, parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

} // namespace

TF_OpenTempSheet::TF_OpenTempSheet(TDM& dm, Messages& messages, const Reopen::Caller& caller,
                                   const QStringList& handlers, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), caller_(caller) {
    setObjectName(QStringLiteral("F_OpenTempSheet"));
    setWindowTitle(Reopen::DialogCaption);
    resize(960, 600);

    // 查询条件
    auto* filters = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(filters);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", filters);
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", filters);
    // The name box accepts typed text for the filter without adding it to the list of names.
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox2 = FormKit::named<QComboBox>("AdvComboBox2", filters);
    AdvComboBox2->setEditable(true);
    AdvComboBox2->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox2->addItems(handlers);
    // The handler box starts with nothing chosen, so the first search takes its current text as
    // empty.
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox2->setMinimumWidth(120);
    FormKit::addRow(grid, 0, 0, QStringLiteral("单据号："), AdvEdit1);
    FormKit::addRow(grid, 0, 1, Reopen::nameBoxCaption(caller_), AdvComboBox1);
    FormKit::addRow(grid, 0, 2, QStringLiteral("经办人："), AdvComboBox2);
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", filters);
    CheckBox1->setText(QStringLiteral("查询时间"));
    DateTimePicker1 = dateBox("DateTimePicker1", filters);
    DateTimePicker2 = dateBox("DateTimePicker2", filters);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", filters);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    // The preset menu sets both date boxes and runs the search; SpeedButton1 pops it up just below
    // itself.
    PresetMenu = TF_QueryFrame::presetMenu(this, DateTimePicker1, DateTimePicker2, [this] { search(); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { PresetMenu->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", filters);
    CheckBox2->setText(QStringLiteral("显示已过账单据"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(CheckBox1);
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), filters));
    dates->addWidget(DateTimePicker2);
    dates->addWidget(SpeedButton1);
    dates->addSpacing(16);
    dates->addWidget(CheckBox2);
    dates->addStretch();
    SearchButton = FormKit::button(QStringLiteral("查询"), "SearchButton", filters);
    ChooseButton = FormKit::button(QStringLiteral("选中"), "ChooseButton", filters);
    DeleteButton = FormKit::button(QStringLiteral("删除"), "DeleteButton", filters);
    ExitButton = FormKit::button(QStringLiteral("退出"), "ExitButton", filters);
    ExitButton->setToolTip(QStringLiteral("快捷键Esc"));
    for (QPushButton* b : {SearchButton, ChooseButton, DeleteButton, ExitButton})
        dates->addWidget(b);
    grid->addLayout(dates, 1, 0, 1, 6);
    // 查询时间 only enables the date boxes, while 显示已过账单据 reruns the search at once.
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_OpenTempSheet::updateDateBoxes);
    connect(CheckBox2, &QCheckBox::toggled, this, &TF_OpenTempSheet::search);
    connect(SearchButton, &QPushButton::clicked, this, &TF_OpenTempSheet::search);
    connect(ChooseButton, &QPushButton::clicked, this, &TF_OpenTempSheet::chooseCurrent);
    connect(DeleteButton, &QPushButton::clicked, this, &TF_OpenTempSheet::deleteCurrent);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    // toggled does not fire for the initial unchecked state, so the date boxes' enabled state is
    // set here once.
    updateDateBoxes();

    // The lists, one tab each.
    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    // Tabs are added in the order of caller_.tabs, so a tab index is also an index into
    // caller_.tabs (see currentTab).
    for (Tab tab : caller_.tabs)
        PageControl1->addTab(makeList(tab), Reopen::tabTitle(tab));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { refreshDetail(); });

    // The lines of the current document.
    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    DetailTitle = new QLabel(detail);
    DetailTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    DetailNumber = new QLabel(detail);
    auto* detailHead = new QHBoxLayout;
    detailHead->addWidget(DetailTitle);
    detailHead->addSpacing(20);
    detailHead->addWidget(new QLabel(QStringLiteral("单据号："), detail));
    detailHead->addWidget(DetailNumber);
    detailHead->addStretch();
    // The detail list is shared by all tabs; refreshDetail reruns it for whichever tab is shown.
    DetailList = new SqlList(messages_, detail);
    DetailList->setObjectName(QStringLiteral("DetailList"));
    DetailList->setDatabase(dm_.db());
    DetailList->grid()->setObjectName(QStringLiteral("DBGridEh6"));
    SqlListModel* m = DetailList->model();
    m->setFields({"p_id", "P_NAME", "P_Unit", "p_type", "DJ", "sl", "zje"});
    for (auto [f, t] : {std::pair{"p_id", "配件编号"},
                        {"P_NAME", "配件名称"},
                        {"P_Unit", "单位"},
                        {"p_type", "规格"},
                        {"DJ", "单价"},
                        {"sl", "数量"},
                        {"zje", "总金额"}})
        m->setFieldTitle(QString::fromLatin1(f), QString::fromUtf8(t));
    DetailList->grid()->setPriceColumn(QStringLiteral("DJ"));
    DetailList->grid()->setColumnDecimals(QStringLiteral("zje"), 2);
    detailLayout->addLayout(detailHead);
    detailLayout->addWidget(DetailList, 1);

    auto* status = new QLabel(QStringLiteral("  F2-查询 F3-选中 F4-删除 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(PageControl1, 3);
    layout->addWidget(detail, 2);
    layout->addWidget(status);

    keys_ = new DialogKeys(this);
    // Enter moves from the number box to the name box.
    keys_->setEnterOrder({AdvEdit1, AdvComboBox1});
    keys_->bind(Qt::Key_F2, SearchButton);
    keys_->bind(Qt::Key_F3, ChooseButton);
    // F4 closes the dialog, as Esc does.
    keys_->bind(Qt::Key_F4, ExitButton);
    keys_->bind(Qt::Key_Escape, ExitButton);
    // The filter is installed on both the editable combo and its line edit, because typed keys
    // reach the line edit rather than the combo.
    AdvComboBox2->installEventFilter(this);
    AdvComboBox2->lineEdit()->installEventFilter(this);

    // A failure to load the names is reported through messages_. The search still runs afterwards,
    // so the dialog opens with results either way.
    guarded(messages_, Messages::SystemInfo(),
            [&] { AdvComboBox1->addItems(Sql::texts(dm_.db(), Reopen::nameListStatement(caller_))); });
    AdvComboBox1->setCurrentIndex(-1);
    search();
}

TF_OpenTempSheet::~TF_OpenTempSheet() = default;

// Object names follow the tab's value plus one, so a tab whose value is 2 gets List3 and
// DBGridEh3.
SqlList* TF_OpenTempSheet::makeList(Tab tab) {
    auto* list = new SqlList(messages_, this);
    list->setObjectName(QStringLiteral("List%1").arg(int(tab) + 1));
    list->grid()->setObjectName(QStringLiteral("DBGridEh%1").arg(int(tab) + 1));
    list->setDatabase(dm_.db());
    SqlListModel* m = list->model();
    QStringList fields;
    for (const Column& c : columnsOf(tab)) {
        const QString field = QString::fromLatin1(c.field);
        fields << field;
        QString title = QString::fromUtf8(c.title);
        // The name column of the drafts tab takes its title from the caller, as the names may be
        // suppliers or customers.
        if (tab == Tab::Drafts && field == QLatin1String("Provide_Name"))
            title = Reopen::draftNameColumnTitle(caller_);
        m->setFieldTitle(field, title);
    }
    m->setFields(fields);
    // SaveZT is shown as a check mark for the posted state.
    if (tab == Tab::Drafts) m->setCheckFields({QStringLiteral("SaveZT")});
    DataGrid* g = list->grid();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Footers: a "记录数：" caption under the first column and the row count under the second. Sum
    // columns get 2 decimals, except zsl, which holds a count of parts.
    g->setFooter(fields.first(), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    g->setFooter(fields.at(1), DataGrid::FooterKind::Count);
    for (const QString& f : sumFields(tab)) {
        if (f != QLatin1String("zsl")) g->setColumnDecimals(f, 2);
        g->setFooter(f, DataGrid::FooterKind::Sum);
    }
    g->setColumnWidth(0, 170);
    g->setColumnWidth(1, 140); // the dates of posted documents carry their time
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrent(); });
    // The pane under the lists shows the lines of the current row of the shown tab.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, tab] {
        if (tab == currentTab()) refreshDetail();
    });
    // Only the drafts grid gets the Enter handling in eventFilter; the other lists choose by
    // double-click or 选中.
    if (tab == Tab::Drafts) g->installEventFilter(this);
    lists_.insert(int(tab), list);
    return list;
}

// Enter in the handler box searches, and Enter in the drafts grid chooses the row. Returning true
// keeps either key from the dialog's own handling; all other events pass through.
bool TF_OpenTempSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == AdvComboBox2 || watched == AdvComboBox2->lineEdit())) {
            search();
            return true;
        }
        if (enter && list(Tab::Drafts) && watched == list(Tab::Drafts)->grid()) {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_OpenTempSheet::updateDateBoxes() {
    const bool on = CheckBox1->isChecked();
    DateTimePicker1->setEnabled(on);
    DateTimePicker2->setEnabled(on);
    SpeedButton1->setEnabled(on);
}

// The dates are read even when 查询时间 is off; byDate tells the statement whether to use them.
Reopen::Filter TF_OpenTempSheet::filter() const {
    Reopen::Filter f;
    f.number = AdvEdit1->text();
    f.name = AdvComboBox1->currentText();
    f.handler = AdvComboBox2->currentText();
    f.byDate = CheckBox1->isChecked();
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.showPosted = CheckBox2->isChecked();
    return f;
}

// Every tab's list is rerun, not only the shown one, so switching tabs afterwards needs no query.
// The wait cursor is restored before the detail pane reloads.
void TF_OpenTempSheet::search() {
    WaitCursor wait;
    const Reopen::Filter f = filter();
    for (Tab tab : caller_.tabs)
        list(tab)->run(Reopen::listStatement(tab, caller_.docZt, f));
    wait.restore();
    refreshDetail();
}

// With no tabs, or an index out of range, the drafts tab is assumed.
Tab TF_OpenTempSheet::currentTab() const {
    const int i = PageControl1->currentIndex();
    return i >= 0 && i < int(caller_.tabs.size()) ? caller_.tabs[i] : Tab::Drafts;
}

// Empty when the tab has no list or its list has no rows.
QString TF_OpenTempSheet::currentId() const {
    SqlList* l = list(currentTab());
    if (!l || l->rowCount() == 0) return {};
    return l->currentValue(QStringLiteral("id")).toString();
}

void TF_OpenTempSheet::refreshDetail() {
    const Tab tab = currentTab();
    DetailTitle->setText(Reopen::detailTitle(tab));
    // The title switches to the estimate's, but the number and lines from the previous tab stay
    // shown.
    if (tab == Tab::Estimates) return; // no detail: the pane keeps what it showed
    const QString id = currentId();
    DetailNumber->setText(id);
    // When Reopen gives no statement, the pane keeps its old lines while the number is updated.
    const std::optional<Statement> st = Reopen::detailStatement(tab, id);
    if (st) DetailList->run(*st);
}

// A choice is only formed when the list has a row with a non-empty id. Its posted flag is read
// from SaveZT on the drafts tab only. Reopen::choose decides the outcome. Staged documents go
// through the lines dialog first, estimates are accepted directly, and a posted draft sends focus
// back to the number box. Any other outcome leaves the dialog open.
void TF_OpenTempSheet::chooseCurrent() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        const Tab tab = currentTab();
        std::optional<Reopen::Chosen> chosen;
        SqlList* l = list(tab);
        if (l && l->rowCount() > 0) {
            const QString id = currentId();
            if (!id.isEmpty())
                chosen = Reopen::Chosen{id, tab == Tab::Drafts &&
                                                l->currentValue(QStringLiteral("SaveZT")).toInt() != 0};
        }
        switch (Reopen::choose(dm_.db(), dm_.context(), caller_, tab, chosen, messages_)) {
        case Reopen::ChooseOutcome::Staged: {
            // Cancelling the lines dialog leaves this dialog open with nothing chosen.
            TF_OpenTempSP lines(dm_, messages_, chosen->id, caller_, this);
            if (runModal(lines) != QDialog::Accepted) return;
            break;
        }
        case Reopen::ChooseOutcome::Estimate:
            break;
        case Reopen::ChooseOutcome::PostedDraft:
            AdvEdit1->setFocus();
            return;
        default:
            return;
        }
        // These are set only here, just before accept(), so they hold a value only when the dialog
        // was accepted.
        chosenTab_ = tab;
        chosenId_ = chosen->id;
        accept();
    });
}

// The id stays unset when the shown list is empty, and Reopen::deleteDocument decides what that
// means. After a deletion only the drafts list is reloaded, whichever tab is shown.
void TF_OpenTempSheet::deleteCurrent() {
    guarded(messages_, Messages::SaveFailed(), [&] {
        const Tab tab = currentTab();
        std::optional<QString> id;
        if (SqlList* l = list(tab); l && l->rowCount() > 0) id = currentId();
        if (Reopen::deleteDocument(dm_.db(), tab, id, messages_) == Reopen::DeleteOutcome::Deleted) {
            list(Tab::Drafts)->reload();
            refreshDetail();
        }
    });
}

// ----------------------------------------------------------- TF_OpenTempSP

TF_OpenTempSP::TF_OpenTempSP(TDM& dm, Messages& messages, const QString& docId, const Reopen::Caller& caller,
                             QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), docId_(docId), caller_(caller) {
    // Lists the lines of one document for the current operator. Each line can be ticked and its
    // take quantity edited, and both are written back by the line's Auto_ID as they change.
    setObjectName(QStringLiteral("F_OpenTempSP"));
    setWindowTitle(Reopen::LinesCaption);
    resize(820, 480);

    auto* caption = new QLabel(QStringLiteral("要下边列表中选择要打开的配件，并且可以修改配件的数量"), this);
    DBGridEh1 = new LineGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMessages(&messages_);
    DBGridEh1->setFieldTitles({{"Select_zt", " "},
                               {"P_ID", "配件编号"},
                               {"P_Name", "配件名称"},
                               {"P_Unit", "单位"},
                               {"P_type", "规格"},
                               {"DJ", "单价"},
                               {"t_sl", "数量"},
                               {"zje", "总金额"}});
    // The tick column is a check; t_sl is the only editable field and takes 3 decimals.
    DBGridEh1->setCheckFields({QStringLiteral("Select_zt")});
    DBGridEh1->setFieldKind(QStringLiteral("DJ"), LineGrid::FieldKind::Money);
    DBGridEh1->setFieldKind(QStringLiteral("t_sl"), LineGrid::FieldKind::Quantity);
    DBGridEh1->setQuantityDecimals(QStringLiteral("t_sl"), 3);
    DBGridEh1->setColumnDecimals(QStringLiteral("zje"), 2);
    DBGridEh1->setEditableFields({QStringLiteral("t_sl")});
    DBGridEh1->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    // What will be taken: the ticked lines' quantities and amounts (a sum of
    // prices means nothing).
    DBGridEh1->setFooter(QStringLiteral("t_sl"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum, {}, 2);
    // Footer sums count ticked rows only. For lines with quantities 2, 5 and 1 where the first two
    // are ticked, the t_sl footer shows 7.
    DBGridEh1->setFooterSumRows(
        [this](int row) { return DBGridEh1->value(row, QStringLiteral("Select_zt")).toBool(); });
    // A quantity the caller refuses is rejected with Reopen's message and not stored; an accepted
    // one is written straight to the database. Edits to any other field pass without a write.
    DBGridEh1->setEditHandler(
        [this](const QVariant& key, const QString& field, const QVariant& value) -> std::optional<QString> {
            if (field == QLatin1String("t_sl")) {
                if (auto refusal = Reopen::takeQuantityRefusal(caller_, value.toDouble())) return refusal;
                Reopen::setTakeQuantity(dm_.db(), key.toLongLong(), value.toDouble());
            }
            return std::nullopt;
        });
    // A click in the tick column flips that line in the database and reloads the grid, rather than
    // changing only the cell.
    connect(DBGridEh1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (DBGridEh1->fieldName(index.column()) == QLatin1String("Select_zt"))
            toggleLine(DBGridEh1->keyAt(index.row()));
    });

    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("全部选中"));
    // Starts ticked; showAllTicked sets the real state once the lines are loaded.
    CheckBox1->setChecked(true);
    // Connected to clicked, not toggled, so setChecked calls from showAllTicked never tick or
    // untick every line.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_OpenTempSP::setAllTicked);

    auto* keys = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys);
    buttons->insertWidget(0, CheckBox1);
    Button1 = buttons->add(QStringLiteral("确定(F5)"), "Button1", Qt::Key_F5);
    // 取消 only rejects; nothing here undoes ticks or quantities already written.
    Button2 = buttons->add(QStringLiteral("取消(Ecs)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // A quantity being typed is stored before the dialog ends.
        Button1->setFocus();
        // The dialog is accepted once the focus move has stored any quantity being typed.
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    // Lines are keyed by Auto_ID. A load failure is reported, but the dialog still opens, with
    // whatever the grid holds.
    if (!DBGridEh1->setSource(dm_.db(), Reopen::linesStatement(docId_, dm_.context().OperatorName),
                              QStringLiteral("Auto_ID")))
        messages_.error(Messages::SystemInfo(), DBGridEh1->lastError());
    for (const char* hidden : {"Auto_ID", "id", "SL", "U_Name"})
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QString::fromLatin1(hidden)), true);
    // The tick first, then the part; those two stay while the rest scrolls.
    QHeaderView* header = DBGridEh1->horizontalHeader();
    // Each listed field is moved to the next visual position in turn; fields the statement lacks
    // (column below 0) are skipped without using up a position.
    int to = 0;
    for (const char* f : {"Select_zt", "P_ID", "P_Name", "P_Unit", "P_type", "DJ", "t_sl", "zje"}) {
        const int column = DBGridEh1->columnOfField(QString::fromLatin1(f));
        if (column >= 0) header->moveSection(header->visualIndex(column), to++);
    }
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("Select_zt")), 28);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("P_Name")), 200);
    // The first two visual columns, the tick and the part code, stay in place while the rest
    // scrolls.
    DBGridEh1->setFrozenColumns(2);
    showAllTicked();
}

// Every change reloads the whole grid and then recomputes 全部选中.
void TF_OpenTempSP::reload() {
    if (!DBGridEh1->reload()) messages_.error(Messages::SystemInfo(), DBGridEh1->lastError());
    showAllTicked();
}

// The loop stops at the first unticked line. With no lines, all stays true and the box is shown
// checked.
void TF_OpenTempSP::showAllTicked() {
    // "全部选中" says whether every line is ticked.
    bool all = true;
    for (int row = 0; row < DBGridEh1->rowCount() && all; ++row)
        all = DBGridEh1->value(row, QStringLiteral("Select_zt")).toBool();
    CheckBox1->setChecked(all);
}

// A key no longer in the grid is ignored. Otherwise the stored tick is inverted from what the grid
// shows, and the grid is reloaded.
void TF_OpenTempSP::toggleLine(const QVariant& autoId) {
    const int row = DBGridEh1->rowOfKey(autoId);
    if (row < 0) return;
    const bool ticked = DBGridEh1->value(row, QStringLiteral("Select_zt")).toBool();
    guarded(messages_, Messages::SystemInfo(), [&] {
        Reopen::setTicked(dm_.db(), autoId.toLongLong(), !ticked);
        reload();
    });
}

// Ticks or unticks every line stored under the operator's name, not only those of docId_, then
// reloads.
void TF_OpenTempSP::setAllTicked(bool ticked) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        Reopen::setAllTicked(dm_.db(), dm_.context().OperatorName, ticked);
        reload();
    });
}
