/*
 * Builds the repair-item picker: a searchable catalogue list on top, and below it two tabs, one
 * with the staged labour lines and one with the customer's history. Choosing an item opens a
 * floating hours panel. Its OK stages the item through RepairItems::stage and reloads the staged
 * grid, and edits and deletions in that grid are written to the database the same way. SaveLines
 * passes the staged rows to RepairItems::saveStaged and accepts only when that neither throws nor
 * refuses. The three grid layouts are restored in the constructor and saved in done, and the
 * history is read lazily, once per customer, when its tab is shown.
 */
#include "TF_SelectItems.h"

#include "TF_SetItemsAdd.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "refusal.h"
#include "repairitems.h"
#include "rights.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The dialog's object name, and the key under which all three grids restore their layouts here and
// save them in done.
const QString kFormName = QStringLiteral("F_SelectItems");
// The position of U_Setup that allows adding repair items ("客户设置").
constexpr int kNewItemRight = 8;
} // namespace

TF_SelectItems::TF_SelectItems(TDM& dm, Messages& messages, const QString& linesKey, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), linesKey_(linesKey) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("选择维修项目"));
    auto* keys = new DialogKeys(this);

    Edit1 = FormKit::named<QLineEdit>("Edit1", this);
    Edit1->setMaxLength(FieldLengths::Text);
    Edit1->setToolTip(QStringLiteral("可以输入维修编号、名称或名称简拼查询"));
    // Filtered so that Enter searches, Space chooses, and Up/Down move the catalogue's current row
    // while the keyboard stays in the edit (see eventFilter).
    Edit1->installEventFilter(this);
    SpeedButton6 = FormKit::button(QStringLiteral("查询"), "SpeedButton6", this);
    SpeedButton1 = FormKit::button(QStringLiteral("选中"), "SpeedButton1", this);
    SpeedButton1->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton2 = FormKit::button(QStringLiteral("新增"), "SpeedButton2", this);
    SpeedButton2->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton4 = FormKit::button(QStringLiteral("退出"), "SpeedButton4", this);
    SpeedButton4->setToolTip(QStringLiteral("快捷键Esc"));
    SpeedButton5 = FormKit::button(QStringLiteral("保存"), "SpeedButton5", this);
    SpeedButton5->setToolTip(QStringLiteral("快捷键F5"));
    // No button takes focus, so a click leaves the keyboard in the edit or grid whose keys
    // eventFilter handles.
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton5})
        b->setFocusPolicy(Qt::NoFocus);
    keys->bind(Qt::Key_F8, SpeedButton1);
    keys->bind(Qt::Key_F5, SpeedButton5);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("维修编号或名称："), this));
    bar->addWidget(Edit1, 1);
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton5, SpeedButton4})
        bar->addWidget(b);

    List = new SqlList(messages_, this);
    List->setObjectName(QStringLiteral("List"));
    List->setDatabase(dm_.db());
    SqlListModel* model = List->model();
    // Field names with their titles; the order of this vector is the order of the list's columns.
    const std::vector<std::pair<QString, QString>> columns = {
        {"R_ID", "维修项目代码"}, {"R_Name", "维修项目名称"},  {"R_NameShort", "维修简拼"},
        {"Man_Haur", "标准工时"}, {"R_Expense", "每工时收费"}, {"R_BZ", "备注"}};
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setShape(RepairItems::listShape());
    List->grid()->setObjectName(QStringLiteral("DBGridEh1"));
    List->grid()->setPriceColumn(QStringLiteral("R_Expense"));
    List->grid()->setFooter(QStringLiteral("R_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    List->grid()->setFooter(QStringLiteral("R_Name"), DataGrid::FooterKind::Count);
    // Filtered so that Enter on the catalogue chooses the current item, as a double click does on
    // the next line.
    List->grid()->installEventFilter(this);
    connect(List->grid(), &QAbstractItemView::doubleClicked, this, &TF_SelectItems::Choose);

    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    DBGridEh2 = labourGrid(messages_, this);
    // Only hours, amount and remark can be edited, and each edit is written at once through
    // onStagedEdit.
    DBGridEh2->setEditableFields({QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("bz")});
    DBGridEh2->setEditHandler([this](const QVariant& key, const QString& field, const QVariant& value) {
        return onStagedEdit(key, field, value);
    });
    // The key the signal carries is ignored; DeleteStaged works on the grid's current key.
    connect(DBGridEh2, &LineGrid::removeRequested, this, [this](const QVariant&) { DeleteStaged(); });
    DBGridEh2->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteAction = new QAction(QStringLiteral("删除该项目"), DBGridEh2);
    deleteAction->setObjectName(QStringLiteral("N2"));
    connect(deleteAction, &QAction::triggered, this, &TF_SelectItems::DeleteStaged);
    DBGridEh2->addAction(deleteAction);
    PageControl1->addTab(DBGridEh2, QStringLiteral("已选择的维修项目"));

    History = new SqlList(messages_, this);
    History->setObjectName(QStringLiteral("History"));
    History->setDatabase(dm_.db());
    History->grid()->setObjectName(QStringLiteral("DBGridEh3"));
    {
        SqlListModel* m = History->model();
        const std::vector<std::pair<QString, QString>> history = {{"Date_Time", "维修日期"},
                                                                  {"id", "单据号"},
                                                                  {"P_ID", "维修项目编号"},
                                                                  {"R_Name", "维修项目名称"},
                                                                  {"sl", "标准工时"},
                                                                  {"dj", "每工时收费"},
                                                                  {"ze", "工时费"},
                                                                  {"Personnel_Name_wx", "主修人"},
                                                                  {"bz", "备注"}};
        QStringList historyFields;
        for (const auto& [field, title] : history) {
            historyFields << field;
            m->setFieldTitle(field, title);
        }
        m->setFields(historyFields);
        DataGrid* g = History->grid();
        // History is read-only and selected by whole rows.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setPriceColumn(QStringLiteral("dj"));
        g->setColumnDecimals(QStringLiteral("ze"), 2);
        g->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
        g->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Count);
        g->setFooter(QStringLiteral("sl"), DataGrid::FooterKind::Sum);
        g->setFooter(QStringLiteral("ze"), DataGrid::FooterKind::Sum, {}, 2);
        // Every column but the remark within the picker's width.
        const int widths[] = {140, 150, 80, 110, 60, 75, 75, 70};
        // std::size keeps the loop bound to the array, so the ninth column, bz, keeps its default
        // width.
        for (int c = 0; c < int(std::size(widths)); ++c)
            g->setColumnWidth(c, widths[c]);
    }
    PageControl1->addTab(History, QStringLiteral("该客户维修记录"));
    // The history is only read when its tab becomes current; after the first read showHistory
    // returns at once.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == History) showHistory();
    });

    // The hours panel, over the lists while an item is chosen.
    Panel1 = FormKit::named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Edit2 = FormKit::named<QuantityEdit>("Edit2", Panel1);
    Edit2->setAllowNegative(false);
    Edit2->setDecimals(2); // hours take two decimals
    Edit3 = FormKit::named<PriceEdit>("Edit3", Panel1);
    Edit3->setAllowNegative(false);
    Edit4 = FormKit::named<AmountEdit>("Edit4", Panel1);
    // Filled only by updatePanelAmount from the hours and the charge.
    Edit4->setReadOnly(true);
    PanelOkButton = FormKit::button(QStringLiteral("确定"), "PanelOkButton", Panel1);
    PanelCancelButton = FormKit::button(QStringLiteral("取消"), "PanelCancelButton", Panel1);
    auto* pg = new QGridLayout(Panel1);
    FormKit::addRow(pg, 0, 0, QStringLiteral("标准工时："), Edit2);
    FormKit::addRow(pg, 1, 0, QStringLiteral("每工时收费："), Edit3);
    FormKit::addRow(pg, 2, 0, QStringLiteral("工时费："), Edit4);
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(PanelOkButton);
    pb->addWidget(PanelCancelButton);
    pg->addLayout(pb, 3, 0, 1, 2);
    Panel1->resize(280, 150);
    Panel1->hide();
    // Enter in the hours moves to the charge, and Enter in the charge confirms the panel (see
    // eventFilter).
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)})
        w->installEventFilter(this);
    connect(Edit2, &QLineEdit::textChanged, this, &TF_SelectItems::updatePanelAmount);
    connect(Edit3, &QLineEdit::textChanged, this, &TF_SelectItems::updatePanelAmount);
    connect(PanelOkButton, &QPushButton::clicked, this, &TF_SelectItems::PanelOk);
    // Cancel only hides the panel; nothing is staged, and the next Choose overwrites panelItem_.
    connect(PanelCancelButton, &QPushButton::clicked, this, [this] {
        Panel1->hide();
        Edit1->setFocus();
    });

    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectItems::Search);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectItems::Choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectItems::NewItem);
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_SelectItems::SaveLines);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(List, 3);
    layout->addWidget(PageControl1, 2);
    resize(860, 560);

    List->grid()->restoreLayout(kFormName);
    DBGridEh2->restoreLayout(kFormName);
    History->grid()->restoreLayout(kFormName);
    // The staged rows are keyed by Auto_ID; that key is what onStagedEdit and DeleteStaged pass to
    // RepairItems.
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (!DBGridEh2->setSource(dm_.db(), RepairItems::stagedStatement(linesKey_),
                                  QStringLiteral("Auto_ID")))
            throw DbError(DBGridEh2->lastError());
    });
    // Hidden only after setSource, once the columns exist; a field the statement lacks gives a
    // negative column and is skipped.
    for (const char* f : {"Auto_ID", "dj"})
        if (const int column = DBGridEh2->columnOfField(QString::fromLatin1(f)); column >= 0)
            DBGridEh2->setColumnHidden(column, true);
}

TF_SelectItems::~TF_SelectItems() = default;

// accept, reject and Esc all end in done, so the layouts are saved however the dialog closes.
void TF_SelectItems::done(int result) {
    List->grid()->saveLayout(kFormName);
    DBGridEh2->saveLayout(kFormName);
    History->grid()->saveLayout(kFormName);
    QDialog::done(result);
}

void TF_SelectItems::setChargeEditable(bool editable) {
    Edit3->setEnabled(editable);
    // Only the amount column is locked; hours and remark stay editable.
    DBGridEh2->setFieldReadOnly(QStringLiteral("ze"), !editable);
}

void TF_SelectItems::setCustomer(const QString& customerId) {
    customerId_ = customerId;
    // Reset so that a new customer's history is read again; it is read at once only if its page is
    // already showing.
    historyRead_ = false;
    if (PageControl1->currentWidget() == History) showHistory();
}

void TF_SelectItems::showHistory() {
    if (historyRead_) return;
    // Set before the empty-customer check, so without a customer the page stays empty until
    // setCustomer is called again.
    historyRead_ = true;
    if (customerId_.isEmpty()) return;
    WaitCursor wait;
    History->runInOwnOrder(RepairItems::customerHistoryStatement(customerId_));
}

// Static so other forms can build the same labour grid. moreTitles is inserted after the defaults,
// so a field in both gets the caller's title.
LineGrid* TF_SelectItems::labourGrid(Messages& messages, QWidget* parent,
                                     const QHash<QString, QString>& moreTitles) {
    auto* grid = new LineGrid(parent);
    grid->setObjectName(QStringLiteral("DBGridEh2"));
    grid->setMessages(&messages);
    QHash<QString, QString> titles{{"Auto_ID", "序号"},  {"P_ID", "维修项目代码"}, {"R_Name", "维修项目名称"},
                                   {"dj", "每工时收费"}, {"sl", "标准工时"},       {"ze", "工时费"},
                                   {"bz", "备注"}};
    titles.insert(moreTitles);
    grid->setFieldTitles(titles);
    grid->setFieldKind(QStringLiteral("sl"), LineGrid::FieldKind::Quantity);
    grid->setQuantityDecimals(QStringLiteral("sl"), 2); // hours
    grid->setFieldKind(QStringLiteral("ze"), LineGrid::FieldKind::Amount);
    grid->setPriceColumn(QStringLiteral("dj"));
    grid->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("R_Name"), DataGrid::FooterKind::Count);
    grid->setFooter(QStringLiteral("sl"), DataGrid::FooterKind::Sum);
    grid->setFooter(QStringLiteral("ze"), DataGrid::FooterKind::Sum, {}, 2);
    return grid;
}

bool TF_SelectItems::pick(TDM& dm, Messages& messages, const QString& linesKey, const QString& customerId,
                          bool chargeEditable, QWidget* parent) {
    // The wait cursor covers building the dialog and the first search, and is restored before the
    // modal loop so the operator never works under it.
    WaitCursor wait;
    TF_SelectItems picker(dm, messages, linesKey, parent);
    picker.setChargeEditable(chargeEditable);
    picker.setCustomer(customerId);
    picker.Search();
    wait.restore();
    // Only SaveLines accepts, so Exit or Esc returns false.
    return runModal(picker) == QDialog::Accepted;
}

void TF_SelectItems::Search() {
    // The old filter is cleared first, so the new search is not narrowed by it.
    List->clearFilter();
    List->run(RepairItems::searchStatement(Edit1->text()));
    Edit1->setFocus();
}

void TF_SelectItems::Choose() {
    // With an empty catalogue no panel opens.
    if (List->rowCount() == 0) return;
    panelItem_ = List->currentValue(QStringLiteral("R_ID")).toString();
    Edit2->setValue(Quantity::fromVariant(List->currentValue(QStringLiteral("Man_Haur"))));
    Edit3->setValue(Currency::fromVariant(List->currentValue(QStringLiteral("R_Expense"))));
    updatePanelAmount();
    // Centred on the dialog: at 860×560 with the 280×150 panel it lands at (290, 205).
    Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2);
    Panel1->show();
    Panel1->raise();
    Edit2->setFocus();
    Edit2->selectAll();
}

void TF_SelectItems::updatePanelAmount() {
    // An amount beyond the money range is not shown; OK refuses it.
    Currency amount;
    // moneyInRange runs the calculation and reports whether it stayed in the money range; when it
    // did not, Edit4 keeps its last shown amount.
    if (moneyInRange([&] { amount = RepairItems::labourAmount(Edit2->value(), Edit3->value()); }))
        Edit4->setValue(amount);
}

void TF_SelectItems::PanelOk() {
    // The checks run in order: the charge's rounding first, then the first field with a problem
    // (the refusal names that field), then the range of the amount.
    if (NumberEdit::showRounded({Edit3})) return;
    if (NumberEdit* bad = NumberEdit::firstProblem({Edit2, Edit3})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    // The amount is calculated here only to test its range; stage receives just the hours and the
    // charge.
    if (!moneyInRange([&] { (void)RepairItems::labourAmount(Edit2->value(), Edit3->value()); })) {
        showRefusal(messages_, this, Refusal{Currency::rangeText(), Edit3->objectName()});
        return;
    }
    guarded(messages_, Messages::SystemInfo(), [&] {
        RepairItems::stage(dm_.db(), linesKey_, dm_.context().OperatorName, panelItem_, Edit2->value(),
                           Edit3->value());
        reloadStaged();
    });
    // The panel closes after the guarded call whether or not the staging succeeded.
    Panel1->hide();
    Edit1->setFocus();
}

void TF_SelectItems::reloadStaged() {
    // Turned into DbError so the guarded call around it reports the reload failure like a write
    // failure.
    if (!DBGridEh2->reload()) throw DbError(DBGridEh2->lastError());
}

// Returns no value to accept the edit and a message to refuse it. key is the row's Auto_ID.
std::optional<QString> TF_SelectItems::onStagedEdit(const QVariant& key, const QString& field,
                                                    const QVariant& value) {
    std::optional<QString> refusal;
    const bool ok = guarded(messages_, Messages::SystemInfo(), [&] {
        const qint64 id = key.toLongLong();
        if (field == QLatin1String("sl")) {
            // Negative hours are refused before any write; zero is accepted.
            if (value.toDouble() < 0) {
                refusal = QStringLiteral("标准工时不能为负数，请重新输入！");
                return;
            }
            RepairItems::setStagedHours(dm_.db(), id, value.toDouble());
        } else if (field == QLatin1String("ze")) {
            const Currency amount = value.value<Currency>();
            if (amount.isNegative()) {
                refusal = QStringLiteral("工时费不能为负数，请重新输入！");
                return;
            }
            RepairItems::setStagedAmount(dm_.db(), id, amount);
        } else if (field == QLatin1String("bz")) {
            RepairItems::setStagedRemark(dm_.db(), id, value.toString());
        }
    });
    // After a database failure (which guarded has already handled) an empty string is returned
    // instead of no value, so the edit is not taken as accepted.
    if (!ok) return QString();
    return refusal;
}

void TF_SelectItems::DeleteStaged() {
    // Nothing happens without rows or a current key, and the operator must confirm.
    if (DBGridEh2->rowCount() == 0 || !DBGridEh2->currentKey().isValid()) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该维修项目?"))) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        RepairItems::removeStaged(dm_.db(), DBGridEh2->currentKey().toLongLong());
        reloadStaged();
    });
}

void TF_SelectItems::NewItem() {
    // Needs position kNewItemRight of the Setup rights; HasRight receives messages_ for its own
    // use.
    if (!HasRight(dm_.context(), RightsGroup::Setup, kNewItemRight, messages_)) return;
    TF_SetItemsAdd editor(dm_, messages_, this);
    // In continue-adding mode the editor emits saved after each item while it stays open, so the
    // catalogue reloads and moves to every new code.
    connect(&editor, &TF_SetItemsAdd::saved, this, [this](const QString& code) {
        List->reload();
        List->locate(QStringLiteral("R_ID"), code);
    });
    // After acceptance the list is reloaded again and set on the code of the item that closed the
    // editor.
    if (runModal(editor) != QDialog::Accepted) return;
    List->reload();
    List->locate(QStringLiteral("R_ID"), editor.savedCode());
}

void TF_SelectItems::SaveLines() {
    Check refusal;
    // done tells a throw (left to guarded, and the dialog stays open) apart from a refusal
    // returned by saveStaged.
    bool done = false;
    guarded(messages_, Messages::SaveFailed(), [&] {
        refusal = RepairItems::saveStaged(dm_.db(), linesKey_);
        done = true;
    });
    if (!done) return;
    if (refusal) {
        // Back to the staged-lines tab so the rows the refusal concerns are in view before it is
        // shown.
        PageControl1->setCurrentIndex(0);
        showRefusal(messages_, this, refusal);
        return;
    }
    accept();
}

bool TF_SelectItems::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Edit1) {
            if (enter) {
                Search();
                return true;
            }
            if (key == Qt::Key_Space) {
                Choose();
                return true;
            }
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                QAbstractItemView* grid = List->grid();
                const QModelIndex at = grid->currentIndex();
                // Without a current row Down goes to row 0 (-1 + 1); Up on the first row gives -1
                // and nothing moves, but the key is still consumed.
                const int row = (at.isValid() ? at.row() : -1) + (key == Qt::Key_Down ? 1 : -1);
                if (row >= 0 && row < grid->model()->rowCount())
                    grid->setCurrentIndex(grid->model()->index(row, std::max(0, at.column())));
                return true;
            }
        } else if (watched == List->grid() && enter) {
            Choose();
            return true;
        } else if (watched == Edit2 && enter) {
            // When the charge is locked by setChargeEditable(false), Enter in the hours confirms
            // the panel directly.
            if (Edit3->isEnabled())
                Edit3->setFocus();
            else
                PanelOk();
            return true;
        } else if (watched == Edit3 && enter) {
            PanelOk();
            return true;
        }
    }
    // Every other key and event goes to QDialog.
    return QDialog::eventFilter(watched, event);
}
