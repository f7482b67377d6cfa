/*
 * One dialog serves both repair orders and estimates, chosen by Kind, which decides the visible
 * widgets, captions, form name for settings and layouts, number series and whether price rights
 * apply. The lines live in the database under linesKey_; OpenPJ binds both grids to that key and
 * updateTotals derives parts, labour, total, received and debt from what they show. Part lines go
 * through the PartLinesEditor and its panel; labour lines are edited in the grid or in Panel4.
 * Save applies any open panel, checks the order, asks whether to draft or post, then either starts
 * a fresh sheet with NextSheet or closes. ChangeHub notices refresh the customer balance, lookup
 * lists and labour lines while the form is open.
 */
#include "TF_wx_wxd.h"

#include "TF_DocumentForm.h"
#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "TF_SelectItems.h"
#include "docnumbers.h"
#include "employees.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "linegrid.h"
#include "linequantity.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "numberedit.h"
#include "partlineseditor.h"
#include "pickers.h"
#include "reopen.h"
#include "reportengine.h"
#include "reportkit.h"
#include "rights.h"
#include "settlementmethods.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dates show as yyyy-MM-dd with a calendar popup.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* d = FormKit::named<QDateEdit>(name, parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Field names without a column in the grid are skipped.
void hideFields(LineGrid* grid, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        if (const int column = grid->columnOfField(QString::fromLatin1(f)); column >= 0)
            grid->setColumnHidden(column, true);
}

// Case-insensitive exact match; a text not in the list gives -1 and clears the selection.
void selectEntry(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

} // namespace

// The plain constructor opens the repair-order kind.
TF_wx_wxd::TF_wx_wxd(TDM& dm, Messages& messages, QWidget* parent)
    : TF_wx_wxd(dm, messages, Kind::Order, parent) {}

TF_wx_wxd::TF_wx_wxd(TDM& dm, Messages& messages, Kind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind) {
    const bool order = kind_ == Kind::Order;
    // The form name gives both the object name and the settings section, so orders and estimates
    // keep separate remembered choices and layouts.
    setObjectName(formName());
    setWindowTitle(order ? QStringLiteral("维修单") : QStringLiteral("估价单"));
    buildUi();
    // The lists are filled before the remembered choices are restored onto them, and before the
    // rename followers are attached.
    guarded(messages_, Messages::SystemInfo(), [&] { fillLists(); });
    NameLists::followRenames(AdvComboBox3, ListedName::Warehouse);
    NameLists::followRenames(AdvComboBox2, ListedName::Employee);
    NameLists::followRenames(AdvComboBox4, ListedName::Settlement);
    // The handler is restored for both kinds; the warehouse and settlement boxes are restored only
    // for orders, since buildUi hides them on an estimate.
    AdvComboBox2->restore();
    if (order) {
        AdvComboBox3->restore();
        AdvComboBox4->restore();
    }
    // Both ticks default to on when nothing has been written under this form name.
    CheckBox1->setChecked(SysSetup::readBool(formName(), QStringLiteral("CheckBox1"), true));
    CheckBox2->setChecked(SysSetup::readBool(formName(), QStringLiteral("CheckBox2"), true));
    DBGridEh1->restoreLayout(formName());
    DBGridEh2->restoreLayout(formName());
    // An estimate has no price rights: prices and labour amounts are always editable.
    if (order) applyRights();
    // NextSheet takes the first lines key and number and binds the grids; it runs inside guarded
    // like the list filling.
    guarded(messages_, Messages::SystemInfo(), [&] { NextSheet(); });
    // Every change notice is handed to booksChanged, inside guarded so a database error is
    // reported and not raised out of the slot.
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, [this](Changes what) {
        guarded(messages_, Messages::SystemInfo(), [&] { booksChanged(what); });
    });
    // A mechanic renamed elsewhere: the labour lines show the name the
    // posting books.
    connect(&ChangeHub::instance(), &ChangeHub::renamed, this, [this](ListedName kind) {
        // Only employee renames matter, since the labour lines show mechanic names.
        if (kind != ListedName::Employee) return;
        guarded(messages_, Messages::SystemInfo(), [&] {
            // A failed reload is turned into a DbError so guarded reports it.
            if (!DBGridEh2->reload()) throw DbError(DBGridEh2->lastError());
        });
    });
    // Read for the totals, the print and the panels; not shown by design.
    lines_->hidePrintColumns(order ? QStringList{QStringLiteral("P_Import"), QStringLiteral("Replace_ZT")}
                                   : QStringList{QStringLiteral("P_Import")});
    // The key, the hourly charge dj and the commission stay in the model: dj is read by the hours
    // panel and the grid edit to work out amounts.
    hideFields(DBGridEh2, {"Auto_ID", "dj", "R_FetchMoney"});
    // An estimate's labour lines do not show the mechanic, and the field is not made editable for
    // them either.
    if (!order) hideFields(DBGridEh2, {"Personnel_Name"});
}

// Orders and estimates read and write under separate names.
QString TF_wx_wxd::formName() const {
    return kind_ == Kind::Order ? Repair::FormName : Estimates::FormName;
}

TF_wx_wxd::~TF_wx_wxd() = default;

void TF_wx_wxd::buildUi() {
    auto* keys = new DialogKeys(this);

    // The customer and the car.
    auto* customerBox = new QGroupBox(QStringLiteral("客户信息"), this);
    customerBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* c = new QGridLayout(customerBox);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", customerBox);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    AdvEdit1->setPlaceholderText(QStringLiteral("回车或双击选择客户"));
    // The event filter turns a double-click, Enter or Space in the customer name into a customer
    // search.
    AdvEdit1->installEventFilter(this);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", customerBox);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", customerBox);
    AdvEdit3 = FormKit::named<QLineEdit>("AdvEdit3", customerBox);
    AdvEdit4 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit4", true, customerBox);
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", customerBox);
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Both the combo and its edit line are filtered, because the edit line receives the
    // double-click and the focus-out that trigger the search and the plate look-up.
    AdvComboBox1->installEventFilter(this);
    AdvComboBox1->lineEdit()->installEventFilter(this);
    AdvEdit5 = FormKit::named<QLineEdit>("AdvEdit5", customerBox);
    AdvEdit7 = FormKit::named<QLineEdit>("AdvEdit7", customerBox);
    DateTimePicker3 = dateBox("DateTimePicker3", customerBox);
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit5, AdvEdit7})
        e->setMaxLength(FieldLengths::Text);
    FormKit::addRow(c, 0, 0, QStringLiteral("客户名称："), AdvEdit1, SpeedButton1);
    FormKit::addRow(c, 0, 1, QStringLiteral("联系人："), AdvEdit2);
    FormKit::addRow(c, 0, 2, QStringLiteral("联系电话："), AdvEdit3);
    Label8 = FormKit::fieldLabel(QStringLiteral("客户欠款："), customerBox);
    Label8->setObjectName(QStringLiteral("Label8"));
    c->addWidget(Label8, 0, 6);
    c->addWidget(AdvEdit4, 0, 7);
    FormKit::addRow(c, 1, 0, QStringLiteral("车牌号码："), AdvComboBox1);
    FormKit::addRow(c, 1, 1, QStringLiteral("品牌车型："), AdvEdit5);
    AdvEdit20 = FormKit::named<QLineEdit>("AdvEdit20", customerBox);
    AdvEdit20->setMaxLength(FieldLengths::Text);
    // An order shows the invoice number and pickup date; an estimate hides both and shows the
    // fault text across columns 5 to 7 instead.
    if (kind_ == Kind::Order) {
        FormKit::addRow(c, 1, 2, QStringLiteral("发票号码："), AdvEdit7);
        c->addWidget(FormKit::fieldLabel(QStringLiteral("交车日期："), customerBox), 1, 6);
        c->addWidget(DateTimePicker3, 1, 7);
        AdvEdit20->hide();
    } else {
        c->addWidget(FormKit::fieldLabel(QStringLiteral("故障问题："), customerBox), 1, 4);
        c->addWidget(AdvEdit20, 1, 5, 1, 3);
        AdvEdit7->hide();
        DateTimePicker3->hide();
    }
    // The search starts from whatever is typed in the name box.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { FindCustomer(AdvEdit1->text()); });

    // The document row.
    auto* docRow = new QHBoxLayout;
    DateTimePicker1 = dateBox("DateTimePicker1", this);
    // The document date cannot be typed: NextSheet and Open set it.
    DateTimePicker1->setReadOnly(true);
    DateTimePicker1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    DateTimePicker1->setMinimumWidth(110);
    AdvEdit6 = FormKit::named<QLineEdit>("AdvEdit6", this);
    AdvEdit6->setReadOnly(true);
    AdvEdit6->setMinimumWidth(170);
    // Remembered per form name, so an order and an estimate each recall their own warehouse and
    // handler.
    AdvComboBox3 = new RememberedCombo(formName(), "AdvComboBox3", this);
    AdvComboBox2 = new RememberedCombo(formName(), "AdvComboBox2", this);
    for (QComboBox* box : {static_cast<QComboBox*>(AdvComboBox3), static_cast<QComboBox*>(AdvComboBox2)})
        box->setMinimumWidth(130);
    auto* docGrid = new QGridLayout;
    FormKit::addRow(docGrid, 0, 0, QStringLiteral("日期："), DateTimePicker1);
    FormKit::addRow(docGrid, 0, 1, QStringLiteral("单号："), AdvEdit6);
    if (kind_ == Kind::Order) {
        FormKit::addRow(docGrid, 0, 2, QStringLiteral("出货仓库："), AdvComboBox3);
        FormKit::addRow(docGrid, 0, 3, QStringLiteral("经办人："), AdvComboBox2);
    } else {
        FormKit::addRow(docGrid, 0, 2, QStringLiteral("经办人："), AdvComboBox2);
        AdvComboBox3->hide();
    }
    docRow->addLayout(docGrid);

    // The parts.
    auto* partsBox =
        new QGroupBox(kind_ == Kind::Order ? QStringLiteral("使用配件") : QStringLiteral("待换配件"), this);
    partsBox->setObjectName(QStringLiteral("GroupBox2"));
    // The grid with its three commands in a column at its right, so that the
    // form keeps its height for the lines.
    auto* pl = new QHBoxLayout(partsBox);
    PartLinesConfig lines;
    lines.priceList = PriceList::Repair;
    lines.priceCaption = QStringLiteral("售价：");
    lines.wholeQuantities = true;
    // Only an estimate gets the replace tick on its part lines.
    lines.replaceTick = kind_ == Kind::Estimate;
    lines.shortcutHints = false;
    lines.priceBox = "AdvEdit15";
    lines.quantityBox = "AdvEdit16";
    lines.totalBox = "AdvEdit17";
    lines.okButton = "Panel3Ok";
    lines.cancelButton = "Panel3Cancel";
    lines.priceButtonText = QStringLiteral("…");
    lines.panelAt = QPoint(40, 40);
    lines_ = new PartLinesEditor(this, dm_, messages_, lines);
    lines_->add = [this] { AddParts(); };
    // The document kind is fixed at construction and captured by value, so every quantity is
    // checked against the same document type.
    lines_->checkQuantity = [document = kind_ == Kind::Estimate ? LineQuantity::Document::Estimate
                                                                : LineQuantity::Document::RepairOrder](
                                double qty) { return LineQuantity::check(document, qty); };
    // The only extra field the editor writes is the estimate's replace tick; any other field is
    // ignored here.
    lines_->writeOther = [this](qint64 id, const QString& field, const QVariant& value) {
        if (field == QLatin1String("Replace_ZT")) Estimates::setReplace(dm_.db(), id, value.toBool());
    };
    // Any change in the part lines recomputes the totals.
    connect(lines_, &PartLinesEditor::changed, this, &TF_wx_wxd::updateTotals);
    DBGridEh1 = lines_->grid;
    AddPartButton = lines_->addButton;
    EditPartButton = lines_->editButton;
    DeletePartButton = lines_->deleteButton;
    Panel3 = lines_->panel;
    AdvEdit15 = lines_->priceBox;
    AdvEdit16 = static_cast<WholeNumberEdit*>(lines_->quantityBox);
    AdvEdit17 = lines_->totalBox;
    SpeedButton10 = lines_->priceButton;
    auto* pt = new QVBoxLayout;
    for (QToolButton* b : {AddPartButton, EditPartButton, DeletePartButton})
        pt->addWidget(b);
    pt->addStretch();
    // Room for three lines between the titles and the footer.
    DBGridEh1->setMinimumHeight(145);
    pl->addWidget(DBGridEh1, 1);
    pl->addLayout(pt);

    // The labour.
    auto* labourBox = new QGroupBox(QStringLiteral("维修项目"), this);
    labourBox->setObjectName(QStringLiteral("GroupBox3"));
    auto* ll = new QHBoxLayout(labourBox);
    AddLabourButton = PartLinesEditor::commandButton(QStringLiteral("添加维修"), {}, "AddLabourButton",
                                                     QStyle::SP_FileIcon, labourBox);
    EditLabourButton = PartLinesEditor::commandButton(QStringLiteral("修改维修"), {}, "EditLabourButton",
                                                      QStyle::SP_FileDialogDetailedView, labourBox);
    DeleteLabourButton = PartLinesEditor::commandButton(QStringLiteral("删除维修"), {}, "DeleteLabourButton",
                                                        QStyle::SP_TrashIcon, labourBox);
    auto* lt = new QVBoxLayout;
    for (QToolButton* b : {AddLabourButton, EditLabourButton, DeleteLabourButton})
        lt->addWidget(b);
    lt->addStretch();
    // The labour grid gets two extra columns, the mechanic and the commission, beyond those
    // labourGrid sets up.
    DBGridEh2 = TF_SelectItems::labourGrid(messages_, labourBox,
                                           {{"Personnel_Name", "主修人"}, {"R_FetchMoney", "提成金额"}});
    DBGridEh2->setColumnDecimals(QStringLiteral("R_FetchMoney"), 2);
    // On an order the mechanic is edited through a cell button that opens chooseMechanic; an
    // estimate edits only hours, amount and remark.
    if (kind_ == Kind::Order) {
        DBGridEh2->setEditableFields({QStringLiteral("sl"), QStringLiteral("ze"),
                                      QStringLiteral("Personnel_Name"), QStringLiteral("bz")});
        DBGridEh2->setButtonFields({QStringLiteral("Personnel_Name")});
    } else {
        DBGridEh2->setEditableFields({QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("bz")});
    }
    // The handler writes each accepted cell to the database and returns refusal text for a
    // rejected value.
    DBGridEh2->setEditHandler([this](const QVariant& key, const QString& field, const QVariant& value) {
        return onLabourEdit(key, field, value);
    });
    DBGridEh2->setMinimumHeight(145);
    ll->addWidget(DBGridEh2, 1);
    ll->addLayout(lt);

    for (LineGrid* g : {DBGridEh1, DBGridEh2})
        g->setListTools(&messages_, windowTitle());
    connect(DBGridEh2, &LineGrid::buttonClicked, this, [this] { chooseMechanic(); });
    connect(DBGridEh2, &LineGrid::removeRequested, this, [this](const QVariant&) { DeleteLabour(); });
    // Double-clicking an empty labour grid adds lines; with rows it opens the hours panel on the
    // current row.
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this,
            [this] { DBGridEh2->rowCount() == 0 ? AddLabour() : EditLabour(); });
    connect(AddLabourButton, &QToolButton::clicked, this, &TF_wx_wxd::AddLabour);
    connect(EditLabourButton, &QToolButton::clicked, this, &TF_wx_wxd::EditLabour);
    connect(DeleteLabourButton, &QToolButton::clicked, this, &TF_wx_wxd::DeleteLabour);
    // The same six commands in the grids' context menus, before 设置显示列.
    const auto action = [this](const QString& text, void (TF_wx_wxd::*slot)()) {
        // Each action calls the same member slot as its toolbar button.
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    AddPartAction = action(QStringLiteral("添加配件"), &TF_wx_wxd::AddParts);
    EditPartAction = action(QStringLiteral("修改配件"), &TF_wx_wxd::EditPart);
    DeletePartAction = action(QStringLiteral("删除配件"), &TF_wx_wxd::DeletePart);
    AddLabourAction = action(QStringLiteral("添加维修"), &TF_wx_wxd::AddLabour);
    EditLabourAction = action(QStringLiteral("修改维修"), &TF_wx_wxd::EditLabour);
    DeleteLabourAction = action(QStringLiteral("删除维修"), &TF_wx_wxd::DeleteLabour);
    DBGridEh1->setRowActions({AddPartAction, EditPartAction, DeletePartAction});
    DBGridEh2->setRowActions({AddLabourAction, EditLabourAction, DeleteLabourAction});

    // The money.
    const bool order = kind_ == Kind::Order;
    auto* moneyBoxGroup =
        new QGroupBox(order ? QStringLiteral("费用结算") : QStringLiteral("费用估算"), this);
    moneyBoxGroup->setObjectName(QStringLiteral("GroupBox4"));
    auto* m = new QGridLayout(moneyBoxGroup);
    AdvEdit8 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit8", true, moneyBoxGroup);
    AdvEdit9 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit9", true, moneyBoxGroup);
    AdvEdit12 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit12", false, moneyBoxGroup);
    AdvEdit13 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit13", true, moneyBoxGroup);
    AdvEdit10 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit10", false, moneyBoxGroup);
    AdvEdit11 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit11", false, moneyBoxGroup);
    AdvEdit14 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit14", true, moneyBoxGroup);
    AdvComboBox4 = new RememberedCombo(formName(), "AdvComboBox4", moneyBoxGroup);
    // A fresh set has no settlement method yet: one is added on the spot.
    SpeedButton4 =
        DocumentForm::addNameButton(this, dm_, messages_, "SpeedButton4", QStringLiteral("添加付款方式"),
                                    AdvComboBox4, &DocumentForm::addSettlementMethod);
    // The due date stays disabled until the tick is set, and follows the tick both ways.
    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", moneyBoxGroup);
    CheckBox3->setText(QStringLiteral("还款日期"));
    DateTimePicker2 = dateBox("DateTimePicker2", moneyBoxGroup);
    DateTimePicker2->setEnabled(false);
    connect(CheckBox3, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    FormKit::addRow(m, 0, 0, order ? QStringLiteral("配件费用：") : QStringLiteral("配件估价："), AdvEdit8);
    FormKit::addRow(m, 0, 1, order ? QStringLiteral("工时费用：") : QStringLiteral("工时估价："), AdvEdit9);
    FormKit::addRow(m, 0, 2, QStringLiteral("其它费用："), AdvEdit12);
    FormKit::addRow(m, 0, 3, QStringLiteral("合计费用："), AdvEdit13);
    // Orders show the payment row; an estimate shows none of it.
    if (order) {
        FormKit::addRow(m, 1, 0, QStringLiteral("实收金额："), AdvEdit10);
        FormKit::addRow(m, 1, 1, QStringLiteral("优惠金额："), AdvEdit11);
        FormKit::addRow(m, 1, 2, QStringLiteral("欠款金额："), AdvEdit14);
        FormKit::addRow(m, 1, 3, QStringLiteral("付款方式："), AdvComboBox4, SpeedButton4);
        m->addWidget(CheckBox3, 2, 6);
        m->addWidget(DateTimePicker2, 2, 7);
    } else {
        // An estimate receives no money.
        for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit10, AdvEdit11, AdvEdit14, AdvComboBox4,
                                                          SpeedButton4, CheckBox3, DateTimePicker2})
            w->hide();
    }
    // The remark in the last row of the money, beside the due date.
    Memo1 = FormKit::named<QLineEdit>("Memo1", moneyBoxGroup);
    Memo1->setMaxLength(FieldLengths::Text);
    // On an order the remark sits in row 2, spanning columns 1 to 5 next to the due date in 6 and
    // 7; an estimate has no payment row, so it takes row 1 and spans 7 columns.
    const int memoRow = order ? 2 : 1;
    m->addWidget(FormKit::fieldLabel(QStringLiteral("备注说明："), moneyBoxGroup), memoRow, 0);
    m->addWidget(Memo1, memoRow, 1, 1, order ? 5 : 7);
    // Other charges change the total; the received and discount amounts change only the debt.
    connect(AdvEdit12, &QLineEdit::textChanged, this, &TF_wx_wxd::updateTotals);
    connect(AdvEdit10, &QLineEdit::textChanged, this, &TF_wx_wxd::updateDebt);
    connect(AdvEdit11, &QLineEdit::textChanged, this, &TF_wx_wxd::updateDebt);

    // The labour panel.
    Panel4 = FormKit::named<QFrame>("Panel4", this);
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Raised);
    Panel4->setAutoFillBackground(true);
    // Hours cannot be negative and keep two decimals.
    AdvEdit18 = FormKit::named<QuantityEdit>("AdvEdit18", Panel4);
    AdvEdit18->setAllowNegative(false);
    AdvEdit18->setDecimals(2); // hours take two decimals
    AdvEdit19 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit19", false, Panel4);
    auto* p4 = new QGridLayout(Panel4);
    FormKit::addRow(p4, 0, 0, QStringLiteral("标准工时："), AdvEdit18);
    FormKit::addRow(p4, 1, 0, QStringLiteral("工时费："), AdvEdit19);
    auto* p4ok = FormKit::button(QStringLiteral("确定"), "Panel4Ok", Panel4);
    auto* p4cancel = FormKit::button(QStringLiteral("取消"), "Panel4Cancel", Panel4);
    auto* p4b = new QHBoxLayout;
    p4b->addStretch();
    p4b->addWidget(p4ok);
    p4b->addWidget(p4cancel);
    p4->addLayout(p4b, 2, 0, 1, 2);
    // The panel floats over the dialog and stays hidden until EditLabour places and shows it.
    Panel4->resize(280, 120);
    Panel4->hide();
    // New hours give hours × the line's hourly charge (after the field took
    // the text: textChanged, not textEdited, which comes first).
    connect(AdvEdit18, &QLineEdit::textChanged, this, [this] {
        // EditLabour sets the stored hours and amount while fillingPanel_ is on, so loading a row
        // does not replace its stored amount with a recomputed one.
        if (fillingPanel_) return;
        // The charge is read from the row keyed by panelKey_, so it stays that of the row being
        // edited even if the grid's selection moves.
        const QVariant charge = DBGridEh2->value(DBGridEh2->rowOfKey(panelKey_), QStringLiteral("dj"));
        Currency amount;
        // Hours whose amount leaves the money range keep the amount shown;
        // the panel's OK refuses them.
        if (moneyInRange(
                [&] { amount = Currency::lineAmount(Currency::fromVariant(charge), AdvEdit18->value()); }))
            AdvEdit19->setValue(amount);
    });
    // OK writes through LabourPanelOk; Cancel only hides the panel, leaving the row as stored.
    connect(p4ok, &QPushButton::clicked, this, &TF_wx_wxd::LabourPanelOk);
    connect(p4cancel, &QPushButton::clicked, Panel4, &QWidget::hide);
    // The event filter gives Enter its panel meaning in both boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit18, AdvEdit19})
        w->installEventFilter(this);
    // Leaving the panel hides it without writing, unless for "保存(F5)",
    // which writes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only focus moving to another widget of this window hides the panel; the save button is
        // spared because Save applies the panel through applyPanels.
        if (now && now->window() == window() && Panel4->isVisible() && !Panel4->isAncestorOf(now) &&
            now != Button1)
            Panel4->hide();
    });

    // The bottom row.
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("保存后继续添加"));
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("保存后打印单据"));
    const QString section = formName();
    // The ticks are written on clicked, which only the user's click emits, so the constructor's
    // setChecked from the stored values writes nothing back.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [section](bool on) { SysSetup::writeBool(section, QStringLiteral("CheckBox1"), on); });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [section](bool on) { SysSetup::writeBool(section, QStringLiteral("CheckBox2"), on); });
    auto* buttons = new ButtonRow(this, keys);
    // On an order Button3 reopens a draft or estimate; on an estimate it converts to a repair
    // order, and both go through Button3Click.
    if (order) {
        Button3 = buttons->add(QStringLiteral("打开(F4)"), "Button3", Qt::Key_F4);
        Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
        Button4 = buttons->add(QStringLiteral("设计维修单"), "Button4");
    } else {
        Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
        Button3 = buttons->add(QStringLiteral("生成维修单"), "Button3");
        Button4 = buttons->add(QStringLiteral("设计估价单"), "Button4");
    }
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    buttons->insertWidget(0, CheckBox1);
    buttons->insertWidget(1, CheckBox2);
    buttons->insertStretch(2);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Save(); });
    // The part panel stays open when focus goes to save, so Save can still write it.
    lines_->keepPanelFor(Button1);
    // 生成维修单 stores the estimate first: it writes an open line panel as 保存 does.
    if (!order) lines_->keepPanelFor(Button3);
    connect(Button4, &QPushButton::clicked, this, &TF_wx_wxd::DesignTemplate);
    // Exit rejects, and done then asks before closing.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    if (order) {
        // Enter steps through these widgets in order, in two separate chains on an order: the
        // customer and car boxes, then the money boxes.
        keys->setEnterOrder({AdvEdit2, AdvEdit3, AdvComboBox1, AdvEdit5, AdvEdit7, DateTimePicker3});
        keys->setEnterOrder({AdvEdit12, AdvEdit10, AdvEdit11, AdvComboBox4});
    } else {
        keys->setEnterOrder({AdvEdit2, AdvEdit3, AdvComboBox1, AdvEdit5, AdvEdit20});
    }

    // The parts group stretches 3 to the labour group's 2 when the dialog grows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(customerBox);
    layout->addLayout(docRow);
    layout->addWidget(partsBox, 3);
    layout->addWidget(labourBox, 2);
    layout->addWidget(moneyBoxGroup);
    layout->addLayout(buttons);
    // Within a 1366×768 screen less its task bar.
    resize(1000, 680);
}

void TF_wx_wxd::fillLists() {
    const QSqlDatabase db = dm_.db();
    // Each box is refilled and left with no selection, for the remembered choice to be restored or
    // picked.
    const auto fill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
    };
    // The warehouses are those of the operator's context, not every warehouse in the database.
    fill(AdvComboBox3, dm_.context().UserWarehouses);
    fill(AdvComboBox2, Employees::activeNames(db));
    fill(AdvComboBox4, SettlementMethods::names(db));
}

void TF_wx_wxd::booksChanged(Changes what) {
    // Balances are refreshed only once a customer is chosen.
    if (what & (Change::PartnerBalances | Change::Documents) && !customerId_.isEmpty()) {
        if (const std::optional<Customers::CustomerInfo> info = Repair::customer(dm_.db(), customerId_)) {
            // Renamed elsewhere: the new name, as the posting stores it.
            FormKit::followName(AdvEdit1, customerName_, info->name);
            Label8->setText(info->balanceCaption());
            AdvEdit4->setValue(info->balanceShown());
        }
    }
    // After the lists are refilled, the warehouse box is locked again while any part line exists,
    // as updateTotals also does.
    if (what & (Change::LookupLists | Change::Operators)) {
        DocumentForm::refillLookups(dm_, AdvComboBox3, AdvComboBox2, AdvComboBox4);
        DocumentForm::lockWarehouse(AdvComboBox3, DBGridEh1->rowCount() > 0);
    }
}

// Only orders call this; the labour flag also goes to the labour picker in AddLabour and disables
// the panel's amount box.
void TF_wx_wxd::applyRights() {
    const OperatorContext& ctx = dm_.context();
    lines_->setPriceEditable(rightAllowed(ctx, RightsGroup::Kc, Repair::Right::PartPrice));
    labourPriceEditable_ = rightAllowed(ctx, RightsGroup::Kc, Repair::Right::LabourPrice);
    DBGridEh2->setFieldReadOnly(QStringLiteral("ze"), !labourPriceEditable_);
    AdvEdit19->setEnabled(labourPriceEditable_);
}

// ------------------------------------------------------------- document

Repair::RepairHeader TF_wx_wxd::header() const {
    // Reads every header widget regardless of kind, so hidden boxes on an estimate still
    // contribute their cleared or default values; draftId_ is empty unless a draft was reopened.
    Repair::RepairHeader h;
    h.number = number_;
    h.linesKey = linesKey_;
    h.draftId = draftId_;
    h.date = DateTimePicker1->date();
    h.customerId = customerId_;
    h.customerName = AdvEdit1->text();
    h.linkman = AdvEdit2->text();
    h.tel = AdvEdit3->text();
    h.plate = AdvComboBox1->currentText();
    h.carType = AdvEdit5->text();
    h.invoiceNo = AdvEdit7->text();
    h.pickupDate = DateTimePicker3->date();
    h.warehouse = AdvComboBox3->currentText();
    h.handler = AdvComboBox2->currentText();
    h.settlement = AdvComboBox4->currentText();
    h.remark = Memo1->text();
    h.otherCharges = AdvEdit12->value();
    h.received = AdvEdit10->value();
    h.discount = AdvEdit11->value();
    h.dueDateTicked = CheckBox3->isChecked();
    h.dueDate = DateTimePicker2->date();
    return h;
}

// Loads the lines stored under the header's linesKey and joins them with the header into one
// order.
Repair::RepairOrder TF_wx_wxd::order() const {
    return Repair::load(dm_.db(), header());
}

void TF_wx_wxd::NextSheet() {
    // Resets the sheet to a new document: a fresh lines key, empty draft id, today's date and the
    // next number of the kind's series.
    const QDate today = QDate::currentDate();
    // A new order gets a key of lines of its own.
    linesKey_ = dm_.newLinesKey();
    draftId_.clear();
    DateTimePicker1->setDate(today);
    number_ =
        kind_ == Kind::Order ? Repair::nextNumber(dm_.db(), today) : Estimates::nextNumber(dm_.db(), today);
    AdvEdit6->setText(number_);
    customerId_.clear();
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit5, AdvEdit7, AdvEdit20, Memo1})
        e->clear();
    // The balance, other charges, discount and received amounts go back to zero.
    AdvEdit4->setValue(Currency());
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(QString());
    AdvEdit12->setValue(Currency());
    AdvEdit11->setValue(Currency());
    AdvEdit10->setValue(Currency());
    // The due date defaults to one month after today, clamped by addMonths to the month's last
    // day, and stays disabled until ticked.
    CheckBox3->setChecked(false);
    DateTimePicker3->setDate(today);
    DateTimePicker2->setDate(today.addMonths(1));
    DateTimePicker2->setEnabled(false);
    // Binding the grids to the new, empty key clears both and sets every total to zero.
    OpenPJ();
}

void TF_wx_wxd::OpenPJ() {
    // The parts query depends on the kind, estimate or order.
    const Statement parts = Repair::partsStatement(linesKey_, kind_ == Kind::Estimate);
    // Both grids are keyed by Auto_ID; a failure throws, and each call in this file runs inside
    // guarded, which reports it.
    if (!DBGridEh1->setSource(dm_.db(), parts, QStringLiteral("Auto_ID")))
        throw DbError(DBGridEh1->lastError());
    if (!DBGridEh2->setSource(dm_.db(), Repair::labourStatement(linesKey_), QStringLiteral("Auto_ID")))
        throw DbError(DBGridEh2->lastError());
    updateTotals();
}

void TF_wx_wxd::updateTotals() {
    // Labour is summed in cents from the grid's ze column; for example parts 300.00, labour 120.00
    // plus 80.00 and other charges 20.00 give a total of 520.00.
    const Currency parts = lines_->total();
    Currency labour;
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        labour += Currency::fromVariant(DBGridEh2->value(r, QStringLiteral("ze"))).toCents();
    AdvEdit8->setValue(parts);
    AdvEdit9->setValue(labour);
    const Currency total = parts + labour + AdvEdit12->value();
    AdvEdit13->setValue(total);
    // The received amount follows every change of the total.
    if (total != lastTotal_) {
        // Received is reset to the total only when the total differs from the last one seen, so a
        // received amount typed in survives refreshes that leave the total unchanged.
        AdvEdit10->setValue(total);
        lastTotal_ = total;
    }
    // An order that came with its part lines (from an estimate) and no
    // remembered warehouse may still take one.
    DocumentForm::lockWarehouse(AdvComboBox3, DBGridEh1->rowCount() > 0);
    // The debt always follows the new received amount.
    updateDebt();
}

void TF_wx_wxd::updateDebt() {
    // Only from amounts the boxes take: while one is refused the debt shows
    // nothing rather than a figure from a value cut short.
    if (AdvEdit10->hasProblem() || AdvEdit11->hasProblem()) {
        AdvEdit14->clear();
        return;
    }
    // Debt is total less received less discount: 520.00 − 500.00 − 20.00 = 0.00.
    AdvEdit14->setValue(AdvEdit13->value() - AdvEdit10->value() - AdvEdit11->value());
}

// ------------------------------------------------------------- customer

void TF_wx_wxd::showCustomerInfo(const Customers::CustomerInfo& info) {
    // customerName_ keeps the name as read, for booksChanged to compare against when following a
    // rename.
    customerId_ = info.id;
    customerName_ = info.name;
    AdvEdit1->setText(info.name);
    AdvEdit2->setText(info.linkman);
    AdvEdit3->setText(info.tel);
    Label8->setText(info.balanceCaption());
    AdvEdit4->setValue(info.balanceShown());
}

void TF_wx_wxd::FindCustomer(const QString& text) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The typed text seeds the picker; cancelling leaves the sheet unchanged.
        const std::optional<Customers::CustomerRecord> chosen = Pickers::pickCustomer(this, dm_, text, true);
        if (!chosen) return;
        ShowCustomer(chosen->C_ID);
        // Focus moves on to the plate once a customer is chosen.
        AdvComboBox1->setFocus();
    });
}

void TF_wx_wxd::ShowCustomer(const QString& id) {
    const std::optional<Customers::CustomerInfo> info = Repair::customer(dm_.db(), id);
    // An unknown id leaves the header as it was.
    if (!info) return;
    showCustomerInfo(*info);
    const QStringList plates = Repair::plates(dm_.db(), id);
    AdvComboBox1->clear();
    AdvComboBox1->addItems(plates);
    // With several plates none is chosen and the plate text is empty; with exactly one it is
    // selected and its car type filled in.
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setEditText(QString());
    if (plates.size() == 1) {
        AdvComboBox1->setCurrentIndex(0);
        if (const auto car = Repair::carByPlate(dm_.db(), plates.first())) AdvEdit5->setText(car->carType);
    }
}

// Runs on the plate box's focus-out and after Open.
void TF_wx_wxd::LookUpPlate() {
    const QString plate = AdvComboBox1->currentText().trimmed();
    // An empty plate looks nothing up.
    if (plate.isEmpty()) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const std::optional<Repair::Car> car = Repair::carByPlate(dm_.db(), plate);
        if (!car) return;
        AdvEdit5->setText(car->carType);
        // A plate known under another customer switches the customer header to that car's owner;
        // an unknown plate leaves the text as typed.
        if (car->customerId != customerId_)
            if (const auto info = Repair::customer(dm_.db(), car->customerId)) showCustomerInfo(*info);
    });
}

// ------------------------------------------------------------- parts

void TF_wx_wxd::AddParts() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (kind_ == Kind::Estimate) {
            // Every part, no warehouse; the lines come with "确认更换" ticked.
            const qint64 before = Estimates::lastAutoId(dm_.db(), linesKey_);
            Pickers::PartRequest r;
            r.mode = Pickers::PartRequest::Mode::Estimate;
            r.linesKey = linesKey_;
            r.partnerId = customerId_;
            r.partnerName = AdvEdit1->text();
            if (!Pickers::pickParts(this, dm_, r)) return;
            // Quantities are made whole after every pick, for both kinds.
            Repair::wholePartQuantities(dm_.db(), linesKey_);
            Estimates::tickNewPartLines(dm_.db(), linesKey_, before);
            OpenPJ();
            // Focus moves to other charges once the lines are in.
            AdvEdit12->setFocus();
            return;
        }
        // An order's parts come from a warehouse, so none can be added until one is chosen; the
        // refusal points at that field.
        if (AdvComboBox3->currentText().isEmpty()) {
            showRefusal(messages_, this, Refusal{QStringLiteral("请先选择仓库！"), Repair::Field::Warehouse});
            return;
        }
        Pickers::PartRequest r;
        r.mode = Pickers::PartRequest::Mode::RepairOrder;
        r.linesKey = linesKey_;
        r.partnerId = customerId_;
        r.partnerName = AdvEdit1->text();
        r.warehouse = AdvComboBox3->currentText();
        r.caption = QStringLiteral("选择配件 当前仓库(") + r.warehouse + QStringLiteral(")");
        // The picker may change prices only where the operator's rights let the editor do so.
        r.priceEditable = lines_->priceEditable();
        if (!Pickers::pickParts(this, dm_, r)) return;
        Repair::wholePartQuantities(dm_.db(), linesKey_);
        OpenPJ();
        AdvEdit12->setFocus();
    });
}

// ------------------------------------------------------------- labour

void TF_wx_wxd::AddLabour() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The picker writes the chosen labour under the lines key; a cancel returns without
        // rereading.
        if (!TF_SelectItems::pick(dm_, messages_, linesKey_, customerId_, labourPriceEditable_, this)) return;
        OpenPJ();
    });
}

void TF_wx_wxd::EditLabour() {
    // Needs a row with a valid key.
    if (DBGridEh2->rowCount() == 0 || !DBGridEh2->currentKey().isValid()) return;
    const int row = DBGridEh2->rowOfKey(DBGridEh2->currentKey());
    // The key, not the row, is stored, so OK writes to this line even after the grid is reread or
    // the selection moves.
    panelKey_ = DBGridEh2->currentKey().toLongLong();
    // Suppresses the hours handler while the stored values are loaded.
    fillingPanel_ = true;
    AdvEdit18->setValue(Quantity::fromVariant(DBGridEh2->value(row, QStringLiteral("sl"))));
    AdvEdit19->setValue(Currency::fromVariant(DBGridEh2->value(row, QStringLiteral("ze"))));
    fillingPanel_ = false;
    // Placed 40 by 20 from the labour grid's corner, in the dialog's coordinates.
    Panel4->move(DBGridEh2->mapTo(this, QPoint(40, 20)));
    Panel4->show();
    Panel4->raise();
    AdvEdit18->setFocus();
}

bool TF_wx_wxd::LabourPanelOk() {
    // A hidden panel counts as applied, so applyPanels and Save go on.
    if (Panel4->isHidden()) return true;
    // Every number box must hold an accepted value, and hours × the line's charge must stay in the
    // money range, before anything is written.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit18, AdvEdit19})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return false;
    }
    const Currency charge =
        Currency::fromVariant(DBGridEh2->value(DBGridEh2->rowOfKey(panelKey_), QStringLiteral("dj")));
    if (!moneyInRange([&] { (void)Currency::lineAmount(charge, AdvEdit18->value()); })) {
        showRefusal(messages_, this, Refusal{Currency::rangeText(), AdvEdit18->objectName()});
        return false;
    }
    // Hours and amount are written together, then the grids are reread and the cursor returns to
    // the row's hours.
    const bool written = guarded(messages_, Messages::SaveFailed(), [&] {
        Repair::setLabourHoursAndAmount(dm_.db(), panelKey_, AdvEdit18->value(), AdvEdit19->value());
        OpenPJ();
        DBGridEh2->setCurrentCell(panelKey_, QStringLiteral("sl"));
    });
    // The panel closes whether or not the write succeeded; the return value reports the outcome to
    // Save.
    Panel4->hide();
    DBGridEh2->setFocus();
    return written;
}

bool TF_wx_wxd::applyPanels() {
    // Short-circuits: if the part panel refuses, the labour panel is not applied.
    return lines_->panelOk() && LabourPanelOk();
}

void TF_wx_wxd::DeleteLabour() {
    if (DBGridEh2->rowCount() == 0 || !DBGridEh2->currentKey().isValid()) return;
    // Asks before deleting; declining changes nothing.
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该维修项目?"))) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        Repair::removeLine(dm_.db(), DBGridEh2->currentKey().toLongLong());
        OpenPJ();
    });
}

void TF_wx_wxd::chooseMechanic() {
    if (DBGridEh2->rowCount() == 0) return;
    // The key is taken before the picker opens, and after the reread the cursor returns to that
    // row's remark column.
    const QVariant key = DBGridEh2->currentKey();
    const std::optional<Employees::EmployeeRecord> chosen = Pickers::pickEmployee(this, dm_, QString());
    if (!chosen) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        Repair::setMechanic(dm_.db(), key.toLongLong(), chosen->Personnel_Name);
        OpenPJ();
        DBGridEh2->setCurrentCell(key, QStringLiteral("bz"));
    });
}

std::optional<QString> TF_wx_wxd::onLabourEdit(const QVariant& key, const QString& field,
                                               const QVariant& value) {
    // Stays empty when the value is accepted; holds the text shown for a value refused.
    std::optional<QString> refusal;
    const bool ok = guarded(messages_, Messages::SaveFailed(), [&] {
        const qint64 id = key.toLongLong();
        if (field == QLatin1String("sl")) {
            // Hours below zero are refused before any database call.
            if (value.toDouble() < 0) {
                refusal = QStringLiteral("标准工时不能为负数，请重新输入！");
                return;
            }
            const Currency charge =
                Currency::fromVariant(DBGridEh2->value(DBGridEh2->rowOfKey(key), QStringLiteral("dj")));
            // Hours whose amount at the line's charge would leave the money range are refused, as
            // in the panel.
            if (!moneyInRange([&] { (void)Currency::lineAmount(charge, value.toDouble()); })) {
                refusal = Currency::rangeText();
                return;
            }
            Repair::setLabourHours(dm_.db(), id, value.toDouble());
        } else if (field == QLatin1String("ze")) {
            const Currency amount = value.value<Currency>();
            // A negative labour amount is refused.
            if (amount.isNegative()) {
                refusal = QStringLiteral("工时费不能为负数，请重新输入！");
                return;
            }
            Repair::setLabourAmount(dm_.db(), id, amount);
        } else if (field == QLatin1String("Personnel_Name")) {
            Repair::setMechanic(dm_.db(), id, value.toString());
        } else if (field == QLatin1String("bz")) {
            Repair::setRemark(dm_.db(), id, value.toString());
        }
    });
    // A failed write returns an empty text rather than no refusal, after guarded has already shown
    // the error.
    if (!ok) return QString();
    // Totals are recomputed later through the queue, after the grid has finished its edit; a
    // refused value does not recompute them.
    if (!refusal)
        QMetaObject::invokeMethod(
            this, [this] { updateTotals(); }, Qt::QueuedConnection);
    return refusal;
}

// ------------------------------------------------------------- save

void TF_wx_wxd::Save() {
    // The checks run in this order: open panels are applied, rounded quantities on show stop the
    // save, the number boxes must hold accepted values, and then the order itself is checked.
    if (!applyPanels()) return;
    if (lines_->grid->showRounded()) return;
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit12, AdvEdit10, AdvEdit11})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    guarded(messages_, Messages::SaveFailed(), [&] {
        // The order is rebuilt from the widgets and the stored lines, and checkSave may refuse it
        // with a message pointing at a field.
        Repair::RepairOrder o = order();
        if (const Check refusal = Repair::checkSave(dm_.db(), o)) {
            showRefusal(messages_, this, refusal);
            return;
        }
        // The name from the loaded order goes back into the name box.
        AdvEdit1->setText(o.header.customerName);

        SaveModePrompt prompt;
        prompt.dueCaption = QStringLiteral("应收金额：");
        prompt.paidCaption = QStringLiteral("实收金额：");
        prompt.discountCaption = QStringLiteral("优惠金额：");
        prompt.debtCaption = QStringLiteral("欠款金额：");
        prompt.due = o.total();
        prompt.paid = o.header.received;
        prompt.discount = o.header.discount;
        prompt.debt = o.debt();
        // No mode means the operator cancelled; nothing is saved.
        const std::optional<TDocumentSaveMode> mode = askSaveMode(this, prompt);
        if (!mode) return;
        bool saved = false;
        std::optional<QString> printFailure;
        if (*mode == TDocumentSaveMode::dsmDraft) {
            WaitCursor wait;
            // A draft may be stored under a different number than shown, and the operator is told
            // the new one.
            const Repair::DraftResult r = Repair::saveDraft(dm_.db(), o);
            wait.restore();
            if (!r.error.isEmpty()) {
                messages_.error(Repair::SaveFailedCaption, r.error);
                return;
            }
            if (r.number != o.header.number)
                messages_.information(Messages::SystemInfo(), DocNumbers::movedText(r.number));
            saved = true;
        } else {
            saved = postOrder(o, printFailure);
        }
        if (!saved) return;
        // With 保存后继续添加 ticked a fresh sheet opens; otherwise the dialog closes, and closedBySave_
        // keeps done from asking to confirm.
        if (CheckBox1->isChecked()) {
            NextSheet();
        } else {
            closedBySave_ = true;
            accept();
        }
        // The order stands; the operator only learns that it did not print.
        if (printFailure) messages_.information(Messages::SystemInfo(), *printFailure);
    });
}

bool TF_wx_wxd::postOrder(Repair::RepairOrder& o, std::optional<QString>& printFailure) {
    using Status = Repair::PostResult::Status;
    // The wait cursor ends before any message appears.
    WaitCursor wait;
    const Repair::PostResult r = Repair::post(dm_, o, messages_);
    wait.restore();
    switch (r.status) {
    case Status::Posted:
        // A posting stored under another number is announced.
        if (r.number != number_)
            messages_.information(Messages::SystemInfo(), DocNumbers::movedText(r.number));
        // Printing runs only when 保存后打印单据 is ticked, and a print failure does not undo the
        // posting.
        if (CheckBox2->isChecked()) printFailure = ReportKit::printPosted(r.print, dm_.context());
        return true;
    case Status::Refused:
        showRefusal(messages_, this, r.refusal);
        return false;
    // Short and declined results end the save with no message from this method.
    case Status::Short:
    case Status::Declined:
        return false;
    case Status::Failed:
        messages_.error(Repair::SaveFailedCaption, r.error);
        return false;
    }
    return false;
}

void TF_wx_wxd::redrawNumber() {
    // Only a new, unsaved order renumbers: estimates, reopened drafts and a dialog being closed by
    // a save keep theirs.
    if (kind_ != Kind::Order || !draftId_.isEmpty() || number_.isEmpty() || closedBySave_) return;
    try {
        const QString next = Repair::nextNumber(dm_.db(), DateTimePicker1->date());
        // The stamp's seconds differ at every draw: only a serial taken
        // meanwhile changes the number shown.
        const auto serial = [](const QString& number) { return number.section(QLatin1Char('-'), -1); };
        // Compares only the part after the last dash: A-5 against B-5 keeps the number, A-5
        // against A-6 takes the new one.
        if (serial(next) == serial(number_)) return;
        number_ = next;
        AdvEdit6->setText(number_);
    } catch (const std::exception&) {
        // The number stays; the posting confirms it in any case.
    }
}

void TF_wx_wxd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Checked each time the dialog becomes the active window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) redrawNumber();
}

void TF_wx_wxd::Open() {
    guarded(messages_, Repair::OpenFailedCaption, [&] {
        // The chooser receives the handler names in the order they appear in the handler box.
        QStringList handlers;
        for (int i = 0; i < AdvComboBox2->count(); ++i)
            handlers << AdvComboBox2->itemText(i);
        TF_OpenTempSheet chooser(dm_, messages_, Reopen::caller(6), handlers, this);
        if (runModal(chooser) != QDialog::Accepted) return;
        const QString chosen = chooser.chosenId();
        if (chosen.isEmpty()) return;
        const QSqlDatabase db = dm_.db();
        const QString operatorName = dm_.context().OperatorName;
        QString customer;
        QString plate;
        if (chooser.chosenTab() == Reopen::Tab::Estimates) {
            const QDate today = QDate::currentDate();
            // An estimate becomes a new order: the next order number for today, today's date and
            // no draft id, so saving creates a new document.
            const QString next = Repair::nextNumber(db, today);
            customer = Repair::openEstimate(db, linesKey_, chosen, operatorName);
            DateTimePicker1->setDate(today);
            number_ = next;
            draftId_.clear();
        } else {
            const std::optional<Repair::DraftInfo> draft =
                Repair::openDraft(db, linesKey_, chosen, operatorName);
            // A draft that cannot be opened leaves the sheet as it was.
            if (!draft) return;
            customer = draft->customerId;
            plate = draft->plate;
            DateTimePicker1->setDate(draft->date);
            number_ = draft->number;
            // A reopened draft keeps its number and id, and its warehouse, handler and invoice are
            // selected again.
            draftId_ = draft->number;
            selectEntry(AdvComboBox3, draft->warehouse);
            selectEntry(AdvComboBox2, draft->handler);
            AdvEdit7->setText(draft->invoiceNo);
        }
        AdvEdit6->setText(number_);
        if (const auto info = Repair::customer(db, customer)) {
            showCustomerInfo(*info);
            AdvComboBox1->clear();
            AdvComboBox1->addItems(Repair::plates(db, customer));
            // The draft's plate is used when it has one, else the customer's; LookUpPlate then
            // fills in the car type.
            AdvComboBox1->setEditText(plate.isEmpty() ? info->plate : plate);
            LookUpPlate();
        }
        // The grids are reread under the lines key that openEstimate or openDraft filled.
        OpenPJ();
        // Focus lands on the received amount, ready for payment.
        AdvEdit10->setFocus();
    });
}

void TF_wx_wxd::DesignTemplate() {
    ReportKit::openDesigner(kind_ == Kind::Order ? Repair::TemplateFile : Estimates::TemplateFile, messages_,
                            this);
}

void TF_wx_wxd::TakeEstimate(const Estimates::EstimateHeader& e) {
    // Copies an estimate's header onto this sheet, with the balance read fresh from the database.
    guarded(messages_, Messages::SystemInfo(), [&] {
        customerId_ = e.customerId;
        customerName_ = e.customerName;
        AdvEdit1->setText(e.customerName);
        AdvEdit2->setText(e.linkman);
        AdvEdit3->setText(e.tel);
        if (const auto info = Repair::customer(dm_.db(), e.customerId)) {
            Label8->setText(info->balanceCaption());
            AdvEdit4->setValue(info->balanceShown());
        }
        AdvComboBox1->clear();
        AdvComboBox1->addItems(Repair::plates(dm_.db(), e.customerId));
        AdvComboBox1->setEditText(e.plate);
        AdvEdit5->setText(e.carType);
        Memo1->setText(e.remark);
        // The estimate's handler is selected only if present in the list; otherwise the current
        // one stays.
        const int handler = AdvComboBox2->findText(e.handler, Qt::MatchFixedString);
        if (handler >= 0) AdvComboBox2->setCurrentIndex(handler);
    });
}

// ------------------------------------------------------------- closing

QString TF_wx_wxd::closeQuestion() const {
    return QStringLiteral("是否确认要退出维修单?");
}

bool TF_wx_wxd::confirmClose() {
    // After a save, or once the question has been asked, closing goes ahead without another one.
    return closedBySave_ || lines_->confirmClose(closeQuestion());
}

void TF_wx_wxd::done(int result) {
    // Only a close other than accept asks first; layouts are saved only when the dialog really
    // closes.
    if (result != QDialog::Accepted && !confirmClose()) return;
    DBGridEh1->saveLayout(formName());
    DBGridEh2->saveLayout(formName());
    QDialog::done(result);
}

void TF_wx_wxd::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    // QDialog's closeEvent rejects, which calls done; this keeps done from asking the same
    // question a second time.
    closedBySave_ = true; // asked once
    QDialog::closeEvent(event);
}

bool TF_wx_wxd::eventFilter(QObject* watched, QEvent* event) {
    // In the customer name, double-click, Enter or Space opens the customer search and the event
    // is consumed.
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            FindCustomer(AdvEdit1->text());
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                FindCustomer(AdvEdit1->text());
                return true;
            }
        }
    }
    // A double-click on the plate searches customers by the plate text; focus-out looks up the
    // plate and the event goes on to the box.
    if (watched == AdvComboBox1 || watched == AdvComboBox1->lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            FindCustomer(AdvComboBox1->currentText());
            return true;
        }
        if (event->type() == QEvent::FocusOut) LookUpPlate();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the panel, Enter on hours moves to the amount, or confirms at once when the
            // amount box is disabled for lack of the labour price right; Enter on the amount
            // confirms.
            if (watched == AdvEdit18) {
                if (AdvEdit19->isEnabled())
                    AdvEdit19->setFocus();
                else
                    LabourPanelOk();
                return true;
            }
            if (watched == AdvEdit19) {
                LabourPanelOk();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
