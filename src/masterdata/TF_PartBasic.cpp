/*
 * Provides a modal dialog that adds or modifies one part. The constructor builds the form,
 * restores the continue-adding choice from settings, fills the warehouse and lookup lists and
 * proposes an automatic code. loadPart followed by setModifyForm turns it into the modify form,
 * which locks the code and hides the opening-stock group. Saving rounds and checks the number
 * fields, checks the record, adds missing lookup values and then adds or modifies through
 * PartCatalog; in continue mode the form clears for the next part instead of closing. The
 * vehicle-model picker is a CategoryDropDown whose widgets are exposed under the form's names, and
 * done hands its tree back to mainTrees.
 */
#include "TF_PartBasic.h"

#include "TF_Unit.h"
#include "categorydropdown.h"
#include "fieldlengths.h"
#include "inifile.h"
#include "lookuplist.h"
#include "messages.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings section for the continue-adding flag; the same string is the dialog's object name.
const QString kSection = QStringLiteral("F_PartBasic");

// Every call here passes editable true except the warehouse combo, which is limited to listed
// warehouses.
QComboBox* makeCombo(const char* name, bool editable, QWidget* parent) {
    auto* c = FormKit::named<QComboBox>(name, parent);
    c->setEditable(editable);
    // Typed text is the part's value; it joins the list only through the table.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    return c;
}

// NoFocus keeps Tab from stopping on the "…" buttons; they are reached by mouse only.
QToolButton* makeListButton(const char* name, const QString& hint, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Used for PriceEdit, WholeNumberEdit and QuantityEdit; Edit must offer setAlignment and
// setAllowNegative.
template <class Edit> Edit* makeNumber(const char* name, QWidget* parent) {
    auto* e = FormKit::named<Edit>(name, parent);
    e->setAlignment(Qt::AlignRight);
    // No price, count or quantity of a part is below zero.
    e->setAllowNegative(false);
    return e;
}

QGridLayout* groupGrid(QGroupBox* group) {
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    return g;
}

} // namespace

TF_PartBasic::TF_PartBasic(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("添加配件信息"));
    buildUi();
    // Defaults to true, so on first use the form stays open after a save.
    CheckBox3->setChecked(SysSetup::readBool(kSection, QStringLiteral("CheckBox3"), true));
    fillLists();
    AdvEdit1->setText(PartCatalog::AutoID(dm_.db(), dm_.context().AutoPartID));
    // Marks the form clean after the lists and the proposed code are filled, so these prefilled
    // values do not count as changes and Esc closes without asking.
    changes_.markClean();
}

TF_PartBasic::~TF_PartBasic() = default;

void TF_PartBasic::buildUi() {
    using FormKit::addRow;
    using FormKit::named;

    // 基本信息
    RzGroupBox1 = named<QGroupBox>("RzGroupBox1", this);
    RzGroupBox1->setTitle(QStringLiteral("基本信息"));
    AdvEdit1 = named<QLineEdit>("AdvEdit1", RzGroupBox1);
    AdvEdit2 = named<QLineEdit>("AdvEdit2", RzGroupBox1);
    AdvComboBox1 = makeCombo("AdvComboBox1", true, RzGroupBox1);
    SpeedButton4 = makeListButton("SpeedButton4", QStringLiteral("编辑单位"), RzGroupBox1);
    // The vehicle-model picker floats over the form under its edit.
    Panel1 = new CategoryDropDown(TreeTable::Part_Class, CategoryDropDown::Editing::EditMenu, dm_.db(),
                                  messages_, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The field and its button go into the group's grid below; the tree, OK, cancel, edit button
    // and menu are only renamed and stay inside Panel1.
    AdvEditBtn1 = Panel1->field();
    AdvEditBtn1->setObjectName(QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = Panel1->button();
    AdvEditBtn1Button->setObjectName(QStringLiteral("AdvEditBtn1Button"));
    RzTreeView1 = Panel1->tree();
    SpeedButton1 = Panel1->okButton();
    SpeedButton2 = Panel1->cancelButton();
    SpeedButton6 = Panel1->editButton();
    PopupMenu1 = Panel1->menu();
    AdvComboBox4 = makeCombo("AdvComboBox4", true, RzGroupBox1);
    SpeedButton11 = makeListButton("SpeedButton11", QStringLiteral("编辑规格"), RzGroupBox1);
    AdvComboBox3 = makeCombo("AdvComboBox3", true, RzGroupBox1);
    SpeedButton3 = makeListButton("SpeedButton3", QStringLiteral("编辑型号"), RzGroupBox1);
    AdvComboBox7 = makeCombo("AdvComboBox7", true, RzGroupBox1);
    SpeedButton5 = makeListButton("SpeedButton5", QStringLiteral("编辑单位"), RzGroupBox1);
    AdvEdit3 = named<QLineEdit>("AdvEdit3", RzGroupBox1);
    CheckBox1 = named<QCheckBox>("CheckBox1", RzGroupBox1);
    CheckBox1->setText(QStringLiteral("是否进口配件"));
    CheckBox2 = named<QCheckBox>("CheckBox2", RzGroupBox1);
    CheckBox2->setText(QStringLiteral("是否禁用"));

    QGridLayout* g1 = groupGrid(RzGroupBox1);
    addRow(g1, 0, 0, QStringLiteral("配件编码："), AdvEdit1);
    addRow(g1, 0, 1, QStringLiteral("配件名称："), AdvEdit2);
    addRow(g1, 1, 0, QStringLiteral("单位："), AdvComboBox1, SpeedButton4);
    addRow(g1, 1, 1, QStringLiteral("适用车型："), AdvEditBtn1, AdvEditBtn1Button);
    addRow(g1, 2, 0, QStringLiteral("配件规格："), AdvComboBox4, SpeedButton11);
    addRow(g1, 2, 1, QStringLiteral("品牌："), AdvComboBox3, SpeedButton3);
    addRow(g1, 3, 0, QStringLiteral("货架位置："), AdvComboBox7, SpeedButton5);
    addRow(g1, 3, 1, QStringLiteral("生产地址："), AdvEdit3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox1);
    checks->addSpacing(24);
    checks->addWidget(CheckBox2);
    checks->addStretch();
    g1->addLayout(checks, 4, 1, 1, 3);
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 1);

    // 价格信息
    RzGroupBox2 = named<QGroupBox>("RzGroupBox2", this);
    RzGroupBox2->setTitle(QStringLiteral("价格信息"));
    AdvEdit4 = makeNumber<PriceEdit>("AdvEdit4", RzGroupBox2);
    AdvEdit5 = makeNumber<PriceEdit>("AdvEdit5", RzGroupBox2);
    AdvEdit6 = makeNumber<PriceEdit>("AdvEdit6", RzGroupBox2);
    AdvEdit7 = makeNumber<PriceEdit>("AdvEdit7", RzGroupBox2);
    AdvEdit8 = makeNumber<PriceEdit>("AdvEdit8", RzGroupBox2);
    AdvEdit9 = makeNumber<PriceEdit>("AdvEdit9", RzGroupBox2);
    AdvEdit10 = makeNumber<PriceEdit>("AdvEdit10", RzGroupBox2);
    AdvEdit11 = makeNumber<PriceEdit>("AdvEdit11", RzGroupBox2);
    QGridLayout* g2 = groupGrid(RzGroupBox2);
    addRow(g2, 0, 0, QStringLiteral("计划进价1："), AdvEdit4);
    addRow(g2, 0, 1, QStringLiteral("计划进价2："), AdvEdit5);
    addRow(g2, 0, 2, QStringLiteral("计划进价3："), AdvEdit6);
    addRow(g2, 1, 0, QStringLiteral("批发价格1："), AdvEdit7);
    addRow(g2, 1, 1, QStringLiteral("批发价格2："), AdvEdit8);
    addRow(g2, 1, 2, QStringLiteral("批发价格3："), AdvEdit9);
    addRow(g2, 2, 0, QStringLiteral("零售价格："), AdvEdit10);
    addRow(g2, 2, 1, QStringLiteral("最低售价："), AdvEdit11);

    // 其它信息: counts and page numbers are whole numbers, weights and stock
    // limits quantities.
    RzGroupBox3 = named<QGroupBox>("RzGroupBox3", this);
    RzGroupBox3->setTitle(QStringLiteral("其它信息"));
    AdvEdit12 = makeNumber<WholeNumberEdit>("AdvEdit12", RzGroupBox3);
    AdvEdit13 = makeNumber<QuantityEdit>("AdvEdit13", RzGroupBox3);
    AdvEdit14 = named<QLineEdit>("AdvEdit14", RzGroupBox3);
    AdvEdit15 = makeNumber<WholeNumberEdit>("AdvEdit15", RzGroupBox3);
    AdvEdit15->setFieldName(QStringLiteral("页次"));
    AdvEdit16 = makeNumber<WholeNumberEdit>("AdvEdit16", RzGroupBox3);
    AdvEdit16->setFieldName(QStringLiteral("序号"));
    AdvEdit17 = makeNumber<QuantityEdit>("AdvEdit17", RzGroupBox3);
    AdvEdit18 = makeNumber<QuantityEdit>("AdvEdit18", RzGroupBox3);
    AdvEdit21 = named<QLineEdit>("AdvEdit21", RzGroupBox3);
    QGridLayout* g3 = groupGrid(RzGroupBox3);
    addRow(g3, 0, 0, QStringLiteral("每包数量："), AdvEdit12);
    addRow(g3, 0, 1, QStringLiteral("重量(Kg)："), AdvEdit13);
    AdvEdit13->setFieldName(QStringLiteral("重量"));
    addRow(g3, 0, 2, QStringLiteral("手册名称："), AdvEdit14);
    g3->addWidget(FormKit::fieldLabel(QStringLiteral("页次序号："), RzGroupBox3), 1, 0);
    auto* pages = new QHBoxLayout;
    pages->addWidget(AdvEdit15, 1);
    pages->addWidget(new QLabel(QStringLiteral("至"), RzGroupBox3));
    pages->addWidget(AdvEdit16, 1);
    g3->addLayout(pages, 1, 1);
    addRow(g3, 1, 1, QStringLiteral("库存上限："), AdvEdit17);
    addRow(g3, 1, 2, QStringLiteral("库存下限："), AdvEdit18);
    g3->addWidget(FormKit::fieldLabel(QStringLiteral("备注信息："), RzGroupBox3), 2, 0);
    g3->addWidget(AdvEdit21, 2, 1, 1, 5);

    // 库存信息
    RzGroupBox4 = named<QGroupBox>("RzGroupBox4", this);
    RzGroupBox4->setTitle(QStringLiteral("库存信息"));
    AdvEdit19 = makeNumber<QuantityEdit>("AdvEdit19", RzGroupBox4);
    AdvEdit20 = makeNumber<PriceEdit>("AdvEdit20", RzGroupBox4);
    AdvComboBox2 = makeCombo("AdvComboBox2", false, RzGroupBox4);
    QGridLayout* g4 = groupGrid(RzGroupBox4);
    addRow(g4, 0, 0, QStringLiteral("期初库存："), AdvEdit19);
    addRow(g4, 0, 1, QStringLiteral("成本单价："), AdvEdit20);
    addRow(g4, 0, 2, QStringLiteral("存放仓库："), AdvComboBox2);

    // Limits each text to its stored column length. The four combos here must stay editable,
    // because lineEdit() returns null for a non-editable QComboBox.
    const std::pair<QLineEdit*, int> lengths[] = {
        {AdvEdit1, FieldLengths::Code},
        {AdvEdit2, FieldLengths::Name},
        {AdvComboBox1->lineEdit(), FieldLengths::ShortText},
        {AdvComboBox4->lineEdit(), FieldLengths::Text},
        {AdvComboBox3->lineEdit(), FieldLengths::Text},
        {AdvComboBox7->lineEdit(), FieldLengths::ShortText},
        {AdvEdit3, FieldLengths::Name},
        {AdvEdit14, FieldLengths::Name},
        {AdvEdit21, FieldLengths::Remark},
    };
    for (const auto& [edit, length] : lengths)
        edit->setMaxLength(length);

    // keys_ must exist before the button row, which receives it together with each button's
    // shortcut key (F5, Esc).
    keys_ = new DialogKeys(this);
    CheckBox3 = named<QCheckBox>("CheckBox3", this);
    CheckBox3->setText(QStringLiteral("保存后继续添加"));
    auto* buttons = new ButtonRow(this, keys_);
    // Index 0 places the continue-adding box ahead of the two buttons.
    buttons->insertWidget(0, CheckBox3);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    Button1->setMinimumSize(96, 30);
    Button2->setMinimumSize(96, 30);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(RzGroupBox1);
    layout->addWidget(RzGroupBox2);
    layout->addWidget(RzGroupBox3);
    layout->addWidget(RzGroupBox4);
    layout->addStretch();
    layout->addLayout(buttons);

    // Each "…" button opens the lookup editor on its own page, and the editor receives all four
    // combos as indexed by lookupCombos.
    const std::pair<QToolButton*, LookupKind> listButtons[] = {{SpeedButton4, LookupKind::Unit},
                                                               {SpeedButton11, LookupKind::Type},
                                                               {SpeedButton3, LookupKind::Brand},
                                                               {SpeedButton5, LookupKind::Shelf}};
    for (const auto& [button, page] : listButtons)
        connect(button, &QToolButton::clicked, this,
                [this, page] { TF_Unit::edit(dm_, messages_, page, lookupCombos(), this); });
    // Written on each click, not on close, so the choice is kept even when the dialog is left with
    // Esc.
    connect(CheckBox3, &QCheckBox::clicked, this,
            [](bool checked) { SysSetup::writeBool(kSection, QStringLiteral("CheckBox3"), checked); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Goes through the overridden reject, which asks before discarding changes.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on through the fields; in the tree it takes the node. Esc
    // closes an open picker before it closes the dialog.
    keys_->setEnterOrder(enterOrder());
    keys_->beforeEscape = [this] { return closePicker(); };

    // Tab follows the grid row by row, left column then right, then the prices, other fields and
    // opening stock. The picker's button is in the chain; the "…" buttons are not.
    setTabOrder(AdvEdit1, AdvEdit2);
    setTabOrder(AdvEdit2, AdvComboBox1);
    setTabOrder(AdvComboBox1, AdvEditBtn1);
    setTabOrder(AdvEditBtn1, AdvEditBtn1Button);
    setTabOrder(AdvEditBtn1Button, AdvComboBox4);
    setTabOrder(AdvComboBox4, AdvComboBox3);
    setTabOrder(AdvComboBox3, AdvComboBox7);
    setTabOrder(AdvComboBox7, AdvEdit3);
    setTabOrder(AdvEdit3, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, AdvEdit4);
    QWidget* previous = AdvEdit4;
    // Chains the rest pairwise, each widget after the one before it.
    for (QWidget* w : QList<QWidget*>{AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11,
                                      AdvEdit12, AdvEdit13, AdvEdit14, AdvEdit15, AdvEdit16, AdvEdit17,
                                      AdvEdit18, AdvEdit21, AdvEdit19, AdvEdit20}) {
        setTabOrder(previous, w);
        previous = w;
    }
    setTabOrder(AdvEdit20, AdvComboBox2);
    setTabOrder(AdvComboBox2, CheckBox3);
    setTabOrder(CheckBox3, Button1);
    setTabOrder(Button1, Button2);

    // What the operator may have changed; the tree's edits are written at once.
    changes_.watch({AdvEdit1,     AdvEdit2,  AdvComboBox1, AdvEditBtn1, AdvComboBox4, AdvComboBox3,
                    AdvComboBox7, AdvEdit3,  CheckBox1,    CheckBox2,   AdvEdit4,     AdvEdit5,
                    AdvEdit6,     AdvEdit7,  AdvEdit8,     AdvEdit9,    AdvEdit10,    AdvEdit11,
                    AdvEdit12,    AdvEdit13, AdvEdit14,    AdvEdit15,   AdvEdit16,    AdvEdit17,
                    AdvEdit18,    AdvEdit21, AdvEdit19,    AdvEdit20,   AdvComboBox2});

    resize(760, 560);
}

// A failed warehouse read is reported but does not stop the lookup lists from loading.
void TF_PartBasic::fillLists() {
    try {
        AdvComboBox2->clear();
        AdvComboBox2->addItems(Warehouses::names(dm_.db()));
        // The first warehouse is preselected, so an opening stock has a place unless no warehouse
        // exists.
        if (AdvComboBox2->count() > 0) AdvComboBox2->setCurrentIndex(0);
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
    }
    reloadLookupLists();
}

// Each LookupKind value is used as an index, so Unit, Type, Brand and Shelf must convert to 0 to
// 3.
std::array<QComboBox*, 4> TF_PartBasic::lookupCombos() const {
    std::array<QComboBox*, 4> combos{};
    combos[static_cast<std::size_t>(LookupKind::Unit)] = AdvComboBox1;
    combos[static_cast<std::size_t>(LookupKind::Type)] = AdvComboBox4;
    combos[static_cast<std::size_t>(LookupKind::Brand)] = AdvComboBox3;
    combos[static_cast<std::size_t>(LookupKind::Shelf)] = AdvComboBox7;
    return combos;
}

// Refills each combo from its table while keeping what the operator typed. The text is saved, the
// list is cleared and refilled, and then the index is set to -1 so that no list entry replaces the
// restored edit text.
void TF_PartBasic::reloadLookupLists() {
    const std::array<QComboBox*, 4> combos = lookupCombos();
    for (LookupKind kind : LookupList::AllKinds) {
        QComboBox* combo = combos[static_cast<std::size_t>(kind)];
        const QString text = combo->currentText();
        combo->clear();
        try {
            combo->addItems(LookupList::values(dm_.db(), kind));
        } catch (const DbError& e) {
            messages_.error(Messages::SystemInfo(), e.message());
        }
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

void TF_PartBasic::setTree(const CategoryTree& tree) {
    Panel1->load(tree);
}

void TF_PartBasic::loadPart(const PartCatalog::PartRecord& p) {
    // Text fields go through FieldLengths::setStoredText; number fields take their values
    // directly.
    FieldLengths::setStoredText(AdvEdit1, p.P_ID);
    FieldLengths::setStoredText(AdvEdit2, p.P_Name);
    FieldLengths::setStoredText(AdvComboBox1->lineEdit(), p.P_Unit);
    // The picker is set from the class code and the model text together.
    Panel1->setChoice(p.P_Specifications, p.cx);
    FieldLengths::setStoredText(AdvComboBox4->lineEdit(), p.P_Type);
    FieldLengths::setStoredText(AdvComboBox3->lineEdit(), p.P_Brand);
    FieldLengths::setStoredText(AdvComboBox7->lineEdit(), p.hjwz);
    FieldLengths::setStoredText(AdvEdit3, p.P_Address);
    CheckBox1->setChecked(p.P_Import);
    CheckBox2->setChecked(p.P_StopUse);
    AdvEdit4->setValue(p.P_PurchasePrice[0]);
    AdvEdit5->setValue(p.P_PurchasePrice[1]);
    AdvEdit6->setValue(p.P_PurchasePrice[2]);
    AdvEdit7->setValue(p.P_TradePrice[0]);
    AdvEdit8->setValue(p.P_TradePrice[1]);
    AdvEdit9->setValue(p.P_TradePrice[2]);
    AdvEdit10->setValue(p.P_RetailPrice);
    AdvEdit11->setValue(p.P_MinimumPrice);
    AdvEdit12->setValue(p.P_P_Number);
    AdvEdit13->setValue(p.P_Weight);
    FieldLengths::setStoredText(AdvEdit14, p.P_HandBook);
    AdvEdit15->setValue(p.P_BeginPage);
    AdvEdit16->setValue(p.P_EndPage);
    AdvEdit17->setValue(p.P_StockUp);
    AdvEdit18->setValue(p.P_StockDown);
    FieldLengths::setStoredText(AdvEdit21, p.P_BZ);
    // The loaded values become the baseline for isModified and for the question in reject.
    changes_.markClean();
}

void TF_PartBasic::setModifyForm() {
    // The group is hidden first, because enterOrder and openingStock test isHidden on it. isHidden
    // is used rather than isVisible because isVisible is still false before the dialog is shown.
    RzGroupBox4->hide();
    AdvEdit1->setEnabled(false);
    // With the box hidden, Button1Click always closes after a modify, and TF_Part's added handler
    // ignores this editor.
    CheckBox3->hide();
    setWindowTitle(QStringLiteral("修改配件信息"));
    // Enter ends at the remark: there is no opening stock to go on to.
    keys_->setEnterOrder(enterOrder());
    // The buttons move up into the room of the stock group.
    resize(width(), height() - RzGroupBox4->sizeHint().height());
}

bool TF_PartBasic::isModifyForm() const {
    // The modify form is recognized only by the disabled code field, so anything else that
    // disabled AdvEdit1 would turn a save into a modify.
    return !AdvEdit1->isEnabled();
}

bool TF_PartBasic::isModified() const {
    return changes_.isModified();
}

PartCatalog::PartRecord TF_PartBasic::part() const {
    PartCatalog::PartRecord p;
    p.P_ID = AdvEdit1->text();
    p.P_Name = AdvEdit2->text();
    p.P_Unit = AdvComboBox1->currentText();
    p.P_Specifications = classCode();
    p.P_Type = AdvComboBox4->currentText();
    p.P_Brand = AdvComboBox3->currentText();
    p.hjwz = AdvComboBox7->currentText();
    p.P_Address = AdvEdit3->text();
    p.P_Import = CheckBox1->isChecked();
    p.P_StopUse = CheckBox2->isChecked();
    p.P_PurchasePrice = {AdvEdit4->value(), AdvEdit5->value(), AdvEdit6->value()};
    p.P_TradePrice = {AdvEdit7->value(), AdvEdit8->value(), AdvEdit9->value()};
    p.P_RetailPrice = AdvEdit10->value();
    p.P_MinimumPrice = AdvEdit11->value();
    p.P_P_Number = AdvEdit12->value();
    p.P_Weight = AdvEdit13->value();
    p.P_HandBook = AdvEdit14->text();
    p.P_BeginPage = AdvEdit15->value();
    p.P_EndPage = AdvEdit16->value();
    p.P_StockUp = AdvEdit17->value();
    p.P_StockDown = AdvEdit18->value();
    p.P_BZ = AdvEdit21->text();
    return p;
}

std::optional<PartCatalog::OpeningStock> TF_PartBasic::openingStock() const {
    // The modify form carries no opening stock.
    if (RzGroupBox4->isHidden()) return std::nullopt;
    PartCatalog::OpeningStock s;
    s.quantity = AdvEdit19->value();
    s.cost = AdvEdit20->value();
    // With no warehouse selected the name is empty, and it goes on to checkFields and add as it
    // is.
    s.warehouse = AdvComboBox2->currentIndex() >= 0 ? AdvComboBox2->currentText() : QString();
    return s;
}

QList<MoneyEdit*> TF_PartBasic::priceEdits() const {
    // The eight prices in on-screen order; numberEdits and clearForNextPart both use this set.
    return {AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11};
}

QList<NumberEdit*> TF_PartBasic::numberEdits() const {
    // Includes the opening-stock fields even in the modify form, where their group is hidden.
    QList<NumberEdit*> edits;
    for (MoneyEdit* e : priceEdits())
        edits << e;
    edits << AdvEdit12 << AdvEdit13 << AdvEdit15 << AdvEdit16 << AdvEdit17 << AdvEdit18 << AdvEdit19
          << AdvEdit20;
    return edits;
}

void TF_PartBasic::updateLookups() {
    const std::array<QComboBox*, 4> combos = lookupCombos();
    // The shelf location joins its list only through the list dialog.
    for (LookupKind kind : {LookupKind::Unit, LookupKind::Type, LookupKind::Brand}) {
        QComboBox* combo = combos[static_cast<std::size_t>(kind)];
        const QString text = combo->currentText();
        try {
            // A value newly added to its table is appended to the combo and selected only if no
            // entry already matches; MatchFixedString compares without regard to case.
            if (LookupList::addIfMissing(dm_.db(), kind, text) == LookupList::Result::Done &&
                combo->findText(text, Qt::MatchFixedString) < 0) {
                combo->addItem(text);
                combo->setCurrentIndex(combo->count() - 1);
            }
        } catch (const DbError& e) {
            // Errors are reported one kind at a time, and the save goes on.
            messages_.error(Messages::SystemInfo(), e.message());
        }
    }
}

void TF_PartBasic::Button1Click() {
    // A price typed with more decimals than it keeps is shown rounded before
    // anything is saved (the form may clear at once for the next part).
    if (NumberEdit::showRounded(numberEdits())) return;
    // Both are read before the problem check; the check decides whether they are used at all.
    const PartCatalog::PartRecord p = part();
    const auto opening = openingStock();
    // A number field holding text it cannot take keeps its last value: the
    // save waits until the operator says what was meant.
    if (NumberEdit* bad = NumberEdit::firstProblem(numberEdits())) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    // The field checks run before any write, so a refused part adds nothing to the lookup tables.
    if (showRefusal(messages_, this, PartCatalog::checkFields(p, opening))) return;

    // Lookup values are written before the part, so they stay even if the add below is refused or
    // fails.
    updateLookups();

    WaitCursor wait;
    try {
        if (!isModifyForm()) {
            // A Check that tests true means the add was refused, and its text is shown to the
            // operator.
            if (const Check refused = PartCatalog::add(dm_, p, opening)) {
                wait.restore();
                showRefusal(messages_, this, refused);
                return;
            }
        } else if (!PartCatalog::modify(dm_.db(), p)) {
            wait.restore();
            messages_.error(Messages::SaveFailed(), QStringLiteral("该配件信息已经不存在！"));
            return;
        }
    } catch (const DbError& e) {
        wait.restore();
        messages_.error(Messages::SaveFailed(), e.message());
        return;
    }
    wait.restore();
    // Emitted only by the add form, with the trimmed code and before the form clears for the next
    // part.
    if (!isModifyForm()) Q_EMIT added(p.P_ID.trimmed());

    // CheckBox3 is hidden in the modify form, so a modify always closes the dialog here.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        clearForNextPart();
        return;
    }
    AdvEdit1->setText(AdvEdit1->text().trimmed());
    changes_.markClean();
    accept();
}

// Keeps unit, shelf location, address, the import and disabled flags and the vehicle model for the
// next part. It clears type, brand, name, handbook, remark and every number, and reselects the
// first warehouse.
void TF_PartBasic::clearForNextPart() {
    AdvComboBox4->setCurrentIndex(-1);
    AdvComboBox4->setEditText(QString());
    AdvComboBox3->setCurrentIndex(-1);
    AdvComboBox3->setEditText(QString());
    for (MoneyEdit* e : priceEdits())
        e->setValue(Currency());
    AdvEdit20->setValue(Currency());
    for (WholeNumberEdit* e : {AdvEdit12, AdvEdit15, AdvEdit16})
        e->setValue(0);
    for (QuantityEdit* e : {AdvEdit13, AdvEdit17, AdvEdit18, AdvEdit19})
        e->setValue(0);
    AdvEdit2->clear();
    AdvEdit14->clear();
    AdvEdit21->clear();
    if (AdvComboBox2->count() > 0) AdvComboBox2->setCurrentIndex(0);
    // The next code is read from the database after the add, so it follows the part just saved.
    AdvEdit1->setText(PartCatalog::AutoID(dm_.db(), dm_.context().AutoPartID));
    AdvEdit1->setFocus();
    // Marked clean last, so the empty form counts as unchanged and Esc closes it without asking.
    changes_.markClean();
}

// ------------------------------------------------------- vehicle-model picker

QString TF_PartBasic::classCode() const {
    // These picker functions forward to Panel1, which owns the drop-down, its tree and the tree
    // edits.
    return Panel1->code();
}

bool TF_PartBasic::treeEdited() const {
    return Panel1->treeEdited();
}

void TF_PartBasic::AdvEditBtn1Click() {
    Panel1->showPanel();
}

bool TF_PartBasic::closePicker() {
    // Returns Panel1's answer unchanged, and keys_ uses it to decide whether Esc was taken.
    return Panel1->hidePanel();
}

void TF_PartBasic::SpeedButton1Click() {
    Panel1->confirm();
}

void TF_PartBasic::addNode() {
    Panel1->addChild();
}

void TF_PartBasic::renameNode() {
    Panel1->renameCurrent();
}

void TF_PartBasic::deleteNode() {
    Panel1->deleteCurrent();
}

// ------------------------------------------------------------------- keys

QList<QWidget*> TF_PartBasic::enterOrder() const {
    // The basic fields one by one, then the prices, the other fields and, in
    // the add form, the opening stock and the save button.
    QList<QWidget*> order{AdvEdit1,     AdvEdit2,  AdvComboBox1, AdvEditBtn1, AdvComboBox4, AdvComboBox3,
                          AdvComboBox7, AdvEdit3,  AdvEdit4,     AdvEdit5,    AdvEdit6,     AdvEdit7,
                          AdvEdit8,     AdvEdit9,  AdvEdit10,    AdvEdit11,   AdvEdit12,    AdvEdit13,
                          AdvEdit14,    AdvEdit15, AdvEdit16,    AdvEdit17,   AdvEdit18,    AdvEdit21};
    // RzGroupBox4 is hidden only by setModifyForm, so only the add form goes on into the opening
    // stock and ends on the save button.
    if (!RzGroupBox4->isHidden()) order << AdvEdit19 << AdvEdit20 << AdvComboBox2 << Button1;
    return order;
}

void TF_PartBasic::reject() {
    // Esc, "退出(Esc)" and the window's close button all leave here.
    if (changes_.isModified() &&
        !messages_.question(Messages::SystemPrompt(), QStringLiteral("配件信息已修改，是否放弃修改？")))
        return;
    // The question is asked only when a watched field changed since the last markClean; answering
    // no keeps the dialog open.
    QDialog::reject();
}

void TF_PartBasic::done(int result) {
    // Every later form sees the tree as edited here.
    if (mainTrees) mainTrees->partClass = Panel1->toTree();
    // Runs for both accept and reject, and after the hand-back, so the modal run returns with the
    // tree already in place. A null mainTrees skips the hand-back.
    QDialog::done(result);
}
