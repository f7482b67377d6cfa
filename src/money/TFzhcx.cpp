/*
 * Lists the stock documents of a period in two pages, the posted ones and the reversed ones, and
 * lets the operator reprint or reverse them. Every filter widget is read again on each run by
 * runList, and 查询 runs both lists, so the hidden page always matches the filters too. Enter in the
 * partner box fills a floating panel of partners; choosing one writes its name back into the box
 * and runs the query again. A reversal goes through the rights test, the TFzhcx_hcdj confirmation
 * and Reversal::reverse, and then both lists run again. ListFollower objects run the lists again
 * when documents change.
 */
#include "TFzhcx.h"

#include "changes.h"
#include "datagrid.h"
#include "documentprinter.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "journal.h"
#include "listfollower.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "reversal.h"
#include "rights.h"
#include "rightstable.h"
#include "settlementmethods.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These are the first items of the name lists. At index 0, chosen() reads them as no filter, and
// the followers below rebuild each list with its item first again.
const QString AllWarehouses = QStringLiteral("所有仓库");
const QString AllEmployees = QStringLiteral("所有员工");
const QString AllSettlements = QStringLiteral("所有付款");

// The chosen item of a filter list: empty for its first item ("所有…").
QString chosen(const QComboBox* box) {
    // An empty box (index -1) gives an empty string as well. For example, ComboBox2 on "所有仓库"
    // gives no warehouse filter, and on any later item it gives that warehouse's name.
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

} // namespace

TFzhcx::TFzhcx(TDM& dm, Messages& messages, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages) {
    using FormKit::named;
    setObjectName(QStringLiteral("Fzhcx"));
    setWindowTitle(QStringLiteral("经营历程"));

    // Toolbar.
    ExportButton = FormKit::button(QStringLiteral("导出"), "ExportButton", this);
    PrintButton = FormKit::button(QStringLiteral("打印"), "PrintButton", this);
    ViewButton = FormKit::button(QStringLiteral("查看单据"), "ViewButton", this);
    ReverseButton = FormKit::button(QStringLiteral("红冲单据"), "ReverseButton", this);
    ExitButton = FormKit::button(QStringLiteral("退出"), "ExitButton", this);
    MoreButton = named<QToolButton>("MoreButton", this);
    MoreButton->setText(QStringLiteral("更多查询"));
    MoreButton->setPopupMode(QToolButton::InstantPopup);
    auto* presets = new QMenu(MoreButton);
    // Each action captures its preset by value, so the click later hands that preset to
    // applyPreset.
    for (const QueryFrame::PresetItem& item : QueryFrame::standardPresets())
        presets->addAction(item.caption, this, [this, preset = item.preset] { applyPreset(preset); });
    MoreButton->setMenu(presets);
    connect(ExportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { printList(); });
    connect(ViewButton, &QPushButton::clicked, this, [this] { viewDocument(); });
    connect(ReverseButton, &QPushButton::clicked, this, [this] { reverseDocument(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    for (QWidget* w : std::initializer_list<QWidget*>{ExportButton, PrintButton, ViewButton, ReverseButton,
                                                      MoreButton, ExitButton})
        toolbar->addWidget(w);
    toolbar->addStretch();

    // Filters.
    const QDate today = QDate::currentDate();
    DateTimePicker1 = named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker2 = named<QDateEdit>("DateTimePicker2", this);
    // Both dates start on today, so a first query covers today only.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(today);
        d->setMinimumWidth(110);
    }
    ComboBox1 = named<QComboBox>("ComboBox1", this);
    ComboBox2 = named<QComboBox>("ComboBox2", this);
    ComboBox3 = named<QComboBox>("ComboBox3", this);
    ComboBox4 = named<QComboBox>("ComboBox4", this);
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        box->setMinimumWidth(110);
    Edit1 = named<QLineEdit>("Edit1", this);
    Edit1->setPlaceholderText(QStringLiteral("可以输入供货商、客户、会员编号、名称、简码查询"));
    Edit1->setToolTip(Edit1->placeholderText());
    Edit1->setMinimumWidth(220);
    Button2 = FormKit::button(QStringLiteral(">"), "Button2", this);
    Button2->setFixedWidth(28);
    Edit2 = named<QLineEdit>("Edit2", this);
    Edit2->setPlaceholderText(QStringLiteral("也可以输入单号、发票号、备注查询"));
    Edit2->setToolTip(Edit2->placeholderText());
    Edit2->setMinimumWidth(200);
    Button1 = FormKit::button(QStringLiteral("查询"), "Button1", this);
    connect(Button1, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(Button2, &QPushButton::clicked, this, [this] { showAllPartners(); });
    // Enter in the number box runs the query at once. Enter in the partner box goes through
    // eventFilter instead, because it also drives the partner panel.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { runQuery(); });
    // In eventFilter, Enter here searches partners, and Up and Down move the panel's current row
    // while the box keeps the focus.
    Edit1->installEventFilter(this);

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(6);
    filters->addWidget(new QLabel(QStringLiteral("查询日期："), this), 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(DateTimePicker2);
    filters->addLayout(dates, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("单据类型："), this), 0, 2);
    filters->addWidget(ComboBox1, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("仓库名称："), this), 0, 4);
    filters->addWidget(ComboBox2, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("经办人："), this), 0, 6);
    filters->addWidget(ComboBox3, 0, 7);
    filters->addWidget(new QLabel(QStringLiteral("往来单位："), this), 1, 0);
    auto* partner = new QHBoxLayout;
    partner->setSpacing(0);
    partner->addWidget(Edit1);
    partner->addWidget(Button2);
    filters->addLayout(partner, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("付款方式："), this), 1, 2);
    filters->addWidget(ComboBox4, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("单据号码："), this), 1, 4);
    // The number box spans columns 5 and 6, so 查询 lines up under the handler box in column 7.
    filters->addWidget(Edit2, 1, 5, 1, 2);
    filters->addWidget(Button1, 1, 7);
    // The empty column 8 takes the spare width, so the filter columns keep their sizes when the
    // form grows.
    filters->setColumnStretch(8, 1);

    // The two pages.
    PageControl1 = named<QTabWidget>("PageControl1", this);
    PostedList = new SqlList(messages_, this);
    PostedList->setObjectName(QStringLiteral("PostedList"));
    DBGridEh1 = PostedList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    setUpList(PostedList, DBGridEh1, false);
    ReversedList = new SqlList(messages_, this);
    ReversedList->setObjectName(QStringLiteral("ReversedList"));
    DBGridEh2 = ReversedList->grid();
    // The reversed documents' grid keeps no layout: it stays unnamed, so the
    // form neither restores nor saves it.
    setUpList(ReversedList, DBGridEh2, true);
    // Reversed documents are shown in red text.
    DBGridEh2->setStyleSheet(QStringLiteral("QTableView { color: red; }"));
    PageControl1->addTab(PostedList, QStringLiteral("所有单据查询"));
    PageControl1->addTab(ReversedList, QStringLiteral("红冲单据查询"));
    // Reversal is disabled on the reversed page. reverseDocument also checks the page itself,
    // because the context menu and code calls can reach it without the button.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { ReverseButton->setEnabled(!reversedPageActive()); });

    // The partner panel, over the form below the partner box.
    Panel1 = named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The panel floats over the filters and grids. Without a filled background, the widgets under
    // it would show through.
    Panel1->setAutoFillBackground(true);
    PartnerList = new SqlList(messages_, Panel1);
    PartnerList->setDatabase(dm_.db());
    SqlListModel* pm = PartnerList->model();
    pm->setFields({QStringLiteral("id"), QStringLiteral("mc"), QStringLiteral("lx"), QStringLiteral("dh"),
                   QStringLiteral("dz")});
    pm->setFieldTitle(QStringLiteral("id"), QStringLiteral("编号"));
    pm->setFieldTitle(QStringLiteral("mc"), QStringLiteral("名称"));
    pm->setFieldTitle(QStringLiteral("lx"), QStringLiteral("类型"));
    pm->setFieldTitle(QStringLiteral("dh"), QStringLiteral("联系电话"));
    pm->setFieldTitle(QStringLiteral("dz"), QStringLiteral("联系地址"));
    DBGridEh3 = PartnerList->grid();
    DBGridEh3->verticalHeader()->setVisible(false);
    DBGridEh3->horizontalHeader()->setStretchLastSection(true);
    DBGridEh3->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh3->setFooter(QStringLiteral("mc"), DataGrid::FooterKind::Count);
    // This filter lets Enter in the partner grid choose the current partner, the same as 选中 and a
    // double click.
    DBGridEh3->installEventFilter(this);
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, [this] { choosePartner(); });
    Button3 = FormKit::button(QStringLiteral("选中"), "Button3", Panel1);
    Button4 = FormKit::button(QStringLiteral("取消"), "Button4", Panel1);
    connect(Button3, &QPushButton::clicked, this, [this] { choosePartner(); });
    connect(Button4, &QPushButton::clicked, this, [this] { hidePartnerPanel(); });
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(Button3);
    panelButtons->addWidget(Button4);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(PartnerList, 1);
    panelLayout->addLayout(panelButtons);
    // The panel is in no layout, so this size stays fixed. placePartnerPanel moves it under the
    // partner box each time it is shown.
    Panel1->resize(560, 260);
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(toolbar);
    layout->addLayout(filters);
    layout->addWidget(PageControl1, 1);

    // The kind list gets no "所有…" item here. Its items come whole from Journal::kindItems, and
    // runList passes its index, not its text.
    guarded(messages_, Messages::SystemInfo(), [&] {
        ComboBox1->addItems(Journal::kindItems());
        ComboBox2->addItem(AllWarehouses);
        ComboBox2->addItems(Warehouses::names(dm_.db()));
        ComboBox3->addItem(AllEmployees);
        ComboBox3->addItems(Employees::activeNames(dm_.db()));
        ComboBox4->addItem(AllSettlements);
        ComboBox4->addItems(SettlementMethods::names(dm_.db()));
    });
    // Each filter starts on its first item, which for the three name lists means no filter.
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        box->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
    // The lists of names follow the books, a choice renamed under its new name.
    const auto names = [this](QComboBox* box, ListedName kind, const QString& all,
                              std::function<QStringList(const QSqlDatabase&)> read) {
        // The rebuilt entries start with the "所有…" item. So index 0 keeps meaning no filter, and
        // that item is still there even when reading the names fails.
        NameLists::follow(box, kind, Change::LookupLists, [this, all, read] {
            QStringList entries{all};
            guarded(messages_, Messages::SystemInfo(), [&] { entries << read(dm_.db()); });
            return entries;
        });
    };
    // The kind list is not followed, since its items do not come from the database.
    names(ComboBox2, ListedName::Warehouse, AllWarehouses, &Warehouses::names);
    names(ComboBox3, ListedName::Employee, AllEmployees, &Employees::activeNames);
    names(ComboBox4, ListedName::Settlement, AllSettlements, &SettlementMethods::names);
    // Both lists follow the documents, each at its current row (a row is
    // its first movement's); a run that took long waits for the operator.
    // A list run with a name renamed since runs with the name as it is now.
    for (SqlList* list : {PostedList, ReversedList})
        NameLists::rerunAfterRename(
            new ListFollower(list, messages_, Change::Documents, QStringLiteral("jrow")), {},
            [this, list] { runList(list); });
    // Layouts are restored last, once the grids have their names and columns. DBGridEh2 has no
    // name, so it is skipped.
    restoreGridLayouts();
}

// Fields and titles are parallel lists of 13, paired by index in the loop below. Only the
// settlement column's title differs between the two pages.
void TFzhcx::setUpList(SqlList* list, DataGrid* grid, bool reversed) {
    list->setDatabase(dm_.db());
    SqlListModel* model = list->model();
    const QStringList fields = {
        QStringLiteral("id"),   QStringLiteral("Date_Time"), QStringLiteral("DW_Name"),
        QStringLiteral("ztsm"), QStringLiteral("W_Name"),    QStringLiteral("Personnel_Name"),
        QStringLiteral("ys"),   QStringLiteral("ss"),        QStringLiteral("yh_je"),
        QStringLiteral("qkje"), QStringLiteral("je"),        QStringLiteral("Settlement"),
        QStringLiteral("bz")};
    const QStringList titles = {
        QStringLiteral("单据号"),    QStringLiteral("日期"),
        QStringLiteral("往来单位"),  QStringLiteral("单据说明"),
        QStringLiteral("仓库名称"),  QStringLiteral("经办人"),
        QStringLiteral("应收/应付"), QStringLiteral("实收/实付"),
        QStringLiteral("优惠金额"),  QStringLiteral("欠款金额"),
        QStringLiteral("单据金额"),  reversed ? QStringLiteral("付款方式") : QStringLiteral("结算方式"),
        QStringLiteral("备注")};
    model->setFields(fields);
    for (int i = 0; i < fields.size(); ++i)
        model->setFieldTitle(fields[i], titles[i]);
    // In the order of their date; rows of one moment by their first movement.
    model->setShape(Journal::listShape());
    grid->verticalHeader()->setVisible(false);
    grid->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    // The four money columns get two decimals and a total in the footer. Next to them, the id
    // footer reads "记录数：" and the date footer gives the row count.
    for (const char* money : {"ys", "ss", "yh_je", "qkje"}) {
        grid->setColumnDecimals(QLatin1String(money), 2);
        grid->setFooter(QLatin1String(money), DataGrid::FooterKind::Sum);
    }
    // A stock document's amount: no sum, a transfer stands on two rows.
    grid->setColumnDecimals(QStringLiteral("je"), 2);
    // The document number and date stay in view while the other columns scroll.
    grid->setFrozenColumns(2);
    grid->setColumnWidth(0, 170);
    grid->setColumnWidth(1, 150);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& pos) { showGridMenu(grid, pos); });
    // A double click previews the document of the current row.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { viewDocument(); });
}

void TFzhcx::showGridMenu(DataGrid* grid, const QPoint& pos) {
    QMenu menu(this);
    QAction* chooser = menu.addAction(QStringLiteral("设置显示列"));
    QAction* exporting = menu.addAction(QStringLiteral("导    出"));
    QAction* printing = menu.addAction(QStringLiteral("打    印"));
    QAction* viewing = menu.addAction(QStringLiteral("查看单据"));
    QAction* reversing = menu.addAction(QStringLiteral("红冲单据"));
    reversing->setEnabled(grid == DBGridEh1);
    // exec blocks until the menu closes. It returns null when the menu is dismissed, which matches
    // no branch, so nothing runs.
    QAction* picked = menu.exec(grid->viewport()->mapToGlobal(pos));
    if (picked == chooser)
        grid->SeTtitle();
    else if (picked == exporting)
        exportList();
    else if (picked == printing)
        printList();
    else if (picked == viewing)
        viewDocument();
    else if (picked == reversing)
        reverseDocument();
}

// Index 1 is the reversed page, the second tab added in the constructor.
bool TFzhcx::reversedPageActive() const {
    return PageControl1->currentIndex() == 1;
}

SqlList* TFzhcx::activeList() const {
    return reversedPageActive() ? ReversedList : PostedList;
}

// Both lists run, not just the active one, so switching tabs shows results for the same filters.
void TFzhcx::runQuery() {
    for (SqlList* list : {PostedList, ReversedList})
        runList(list);
}

// The filter is built fresh from the widgets on each call, so a follower's rerun uses the filters
// as they stand now. Only the posted list gets footer totals and paged places. The wait cursor
// lasts until the lambda ends.
void TFzhcx::runList(SqlList* list) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        Journal::Filter f;
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
        // This is the kind list's raw index, read under its own item list rather than by chosen().
        f.kind = ComboBox1->currentIndex();
        f.warehouse = chosen(ComboBox2);
        f.handler = chosen(ComboBox3);
        f.settlement = chosen(ComboBox4);
        f.partner = Edit1->text().trimmed();
        f.number = Edit2->text().trimmed();
        if (list == PostedList)
            PostedList->run(Journal::postedStatement(f), Journal::postedFooters(f),
                            ListPages::ofPlaces(Journal::postedPlaces(f)));
        else
            ReversedList->run(Journal::reversedStatement(f));
    });
}

// The preset's days are counted from today. Both dates are set before the query, so both lists run
// on the new period.
void TFzhcx::applyPreset(QueryFrame::DatePreset preset) {
    const QueryFrame::Days days = QueryFrame::presetDays(preset, QDate::currentDate());
    DateTimePicker1->setDate(days.first);
    DateTimePicker2->setDate(days.last);
    runQuery();
}

// This acts on the active page's current row. An empty list does nothing.
void TFzhcx::viewDocument() {
    SqlList* list = activeList();
    if (list->rowCount() == 0) return;
    const std::optional<StoredDocument> kind =
        Journal::printKind(list->currentValue(QStringLiteral("zt")).toInt(), reversedPageActive());
    if (!kind) return;
    const QString id = list->currentValue(QStringLiteral("id")).toString();
    DocumentPrinter(dm_, messages_).print(*kind, id);
}

// The checks run in order: page, right, rows. So an operator without the right gets the rights
// message even when the list is empty.
void TFzhcx::reverseDocument() {
    if (reversedPageActive()) return;
    if (!HasRight(dm_.context(), orReverse, messages_)) return;
    if (PostedList->rowCount() == 0) return;
    // The row's values are read before the modal dialog, so the reversal acts on the same row the
    // operator confirms.
    const QString id = PostedList->currentValue(QStringLiteral("id")).toString();
    const int zt = PostedList->currentValue(QStringLiteral("zt")).toInt();
    const QString warehouse = PostedList->currentValue(QStringLiteral("W_Name")).toString();
    std::unique_ptr<TFzhcx_hcdj> dialog;
    {
        WaitCursor wait;
        dialog = std::make_unique<TFzhcx_hcdj>(
            id, PostedList->currentValue(QStringLiteral("Date_Time")).toString(),
            PostedList->currentValue(QStringLiteral("DW_Name")).toString(),
            PostedList->currentValue(QStringLiteral("ztsm")).toString(), this);
    }
    // Cancelling leaves the lists as they are. After a confirmation, the lists run again below
    // whether or not the reversal gave a result.
    if (runModal(*dialog) != QDialog::Accepted) return;
    std::optional<Reversal::Result> result;
    guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        result = Reversal::reverse(dm_, zt, id, warehouse, messages_);
    });
    if (result) Reversal::show(*result, messages_);
    runQuery();
}

// Exports the active page's grid. An empty list exports nothing.
void TFzhcx::exportList() {
    SqlList* list = activeList();
    if (list->rowCount() == 0) return;
    list->grid()->exportWithDialog(messages_);
}

void TFzhcx::printList() {
    // The posted page's title names the chosen document kind, for example "经营历程查询  单据类型：" followed
    // by the kind list's current text.
    const QString title = reversedPageActive()
                              ? QStringLiteral("红冲单据查询")
                              : QStringLiteral("经营历程查询  单据类型：") + ComboBox1->currentText();
    activeList()->grid()->printPreview(title, QPageLayout::Landscape);
}

// ---- Partner panel ----

bool TFzhcx::partnerPanelShown() const {
    return Panel1->isVisible();
}

void TFzhcx::placePartnerPanel() {
    // This is the partner box's bottom-left corner in form coordinates. For a box at (x, y) that
    // is 24 high, the panel goes to (x, y + 24).
    const QPoint below = Edit1->mapTo(this, QPoint(0, Edit1->height()));
    Panel1->move(below);
    // Raising keeps the panel above its sibling widgets, which the layout placed over it.
    Panel1->raise();
    Panel1->show();
}

// Lists every partner, then shows the panel under the box.
void TFzhcx::showAllPartners() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        PartnerList->run(Journal::partnerStatement());
        placePartnerPanel();
    });
}

// With the panel hidden and an empty box, Enter just runs the query with no partner filter. A
// single match is chosen at once, which hides the panel and runs the query. With the panel already
// shown, it stays open: focus moves to its grid for two or more matches, and for none nothing else
// changes. With the panel hidden and zero or several matches, the panel opens.
void TFzhcx::searchPartners(bool panelWasShown) {
    const QString text = Edit1->text().trimmed();
    if (!panelWasShown && text.isEmpty()) {
        runQuery();
        return;
    }
    guarded(messages_, Messages::SystemInfo(), [&] {
        PartnerList->run(Journal::partnerStatement(text));
        const int found = PartnerList->rowCount();
        if (found == 1) {
            choosePartner();
            return;
        }
        if (panelWasShown) {
            if (found > 1) DBGridEh3->setFocus();
            return;
        }
        placePartnerPanel();
    });
}

// The partner's name, not its number, goes into the box, and the query then filters by that text.
// The focus returns to the box so Enter can search again.
void TFzhcx::choosePartner() {
    if (PartnerList->rowCount() == 0) return;
    Edit1->setText(PartnerList->currentValue(QStringLiteral("mc")).toString());
    hidePartnerPanel();
    runQuery();
    Edit1->setFocus();
}

void TFzhcx::hidePartnerPanel() {
    Panel1->hide();
}

// Returning true consumes the key, so Enter and the arrows do not also reach the box or the grid.
// Every other event goes to the base class.
bool TFzhcx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == Edit1) {
            if (enter) {
                searchPartners(partnerPanelShown());
                return true;
            }
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && partnerPanelShown() &&
                PartnerList->rowCount() > 0) {
                const int row = DBGridEh3->currentIndex().row();
                // The step is clamped to the list. With no current row (-1), Down gives row 0 and
                // Up gives max(0, -2) = 0. On the last row, Down stays there.
                const int next = key->key() == Qt::Key_Up
                                     ? std::max(0, row - 1)
                                     : std::min(PartnerList->model()->rowCount() - 1, row + 1);
                DBGridEh3->setCurrentIndex(PartnerList->model()->index(next, 0));
                return true;
            }
        } else if (watched == DBGridEh3 && enter) {
            choosePartner();
            return true;
        }
    }
    return HostedForm::eventFilter(watched, event);
}

// The first Escape closes an open partner panel, and only the next one closes the form.
void TFzhcx::FormKeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return;
    if (partnerPanelShown())
        hidePartnerPanel();
    else
        close();
}

// ---- Confirmation ----

TFzhcx_hcdj::TFzhcx_hcdj(const QString& id, const QString& date, const QString& partner,
                         const QString& kindText, QWidget* parent)
    : QDialog(parent) {
    using FormKit::named;
    setObjectName(QStringLiteral("Fzhcx_hcdj"));
    setWindowTitle(QStringLiteral("红冲单据"));

    auto* info = new QGroupBox(QStringLiteral("单据信息"), this);
    auto* grid = new QGridLayout(info);
    Label5 = named<QLabel>("Label5", info);
    Label6 = named<QLabel>("Label6", info);
    Label7 = named<QLabel>("Label7", info);
    Label8 = named<QLabel>("Label8", info);
    // The labels show the values reverseDocument read from the posted list's current row.
    Label5->setText(id);
    Label6->setText(date);
    Label7->setText(partner);
    Label8->setText(kindText);
    FormKit::addRow(grid, 0, 0, QStringLiteral("单据号码："), Label5);
    FormKit::addRow(grid, 1, 0, QStringLiteral("开单日期："), Label6);
    FormKit::addRow(grid, 2, 0, QStringLiteral("单位名称："), Label7);
    FormKit::addRow(grid, 3, 0, QStringLiteral("单据类型："), Label8);

    auto* confirm = new QGroupBox(QStringLiteral("确定要红冲该单据"), this);
    auto* text = new QLabel(QStringLiteral("    被红冲的单据在任何查询中不再显示，要查询被红冲\n\n"
                                           "的单据可以到“经营历程”中的“红冲单据查询”中查询。\n\n"
                                           "确认要红冲该单据吗？"),
                            confirm);
    auto* confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->addWidget(text);

    Button1 = FormKit::button(QStringLiteral("确定"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("取消"), "Button2", this);
    // Accept and reject set the result that reverseDocument checks. Only 确定 lets the reversal run.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(confirm);
    layout->addLayout(buttons);
}
