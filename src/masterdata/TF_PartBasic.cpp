#include "TF_PartBasic.h"

#include "CategoryTreeView.h"
#include "TF_Unit.h"
#include "inifile.h"
#include "lookuplist.h"
#include "messages.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("F_PartBasic");
const QString kInfo = QStringLiteral("系统信息");
const QString kNotice = QStringLiteral("信息提示");
const QString kAllModels = QStringLiteral("所有车型");

// A money edit shows two decimals but keeps the exact stored value until the
// operator changes its text, so that opening and saving a part never rounds
// prices that were set with more decimals.
const char* const kExact = "exactValue";
const char* const kShown = "shownText";

void setMoney(QLineEdit* edit, Currency value) {
    const QString text = value.format(2);
    edit->setProperty(kExact, QVariant::fromValue<qint64>(value.raw()));
    edit->setProperty(kShown, text);
    edit->setText(text);
}

Currency money(const QLineEdit* edit) {
    if (edit->text() == edit->property(kShown).toString())
        return Currency::fromRaw(edit->property(kExact).value<qint64>());
    return Currency::parse(edit->text()).value_or(Currency());
}

// Typed prices show with two decimals once the operator leaves the edit.
void reformatMoney(QLineEdit* edit) {
    if (edit->text() == edit->property(kShown).toString()) return;
    const Currency typed = Currency::parse(edit->text()).value_or(Currency());
    setMoney(edit, *Currency::parse(typed.format(2)));
}

qint64 wholeNumber(const QLineEdit* edit) {
    return edit->text().trimmed().toLongLong();
}

double number(const QLineEdit* edit) {
    return edit->text().trimmed().toDouble();
}

QLineEdit* makeEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* makeCombo(const char* name, bool editable, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    // Typed text is the part's value; it joins the list only through the table.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    return c;
}

QToolButton* makeListButton(const char* name, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter moves between the fields; it presses a button only where told.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Label and field (and an optional list button) in one grid row.
void addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
            QWidget* button = nullptr) {
    grid->addWidget(label(caption, field->parentWidget()), row, column * 2);
    if (!button) {
        grid->addWidget(field, row, column * 2 + 1);
        return;
    }
    auto* box = new QHBoxLayout;
    box->setSpacing(2);
    box->addWidget(field, 1);
    box->addWidget(button);
    grid->addLayout(box, row, column * 2 + 1);
}

} // namespace

TF_PartBasic::TF_PartBasic(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("添加配件信息"));
    buildUi();
    CheckBox3->setChecked(SysSetup::readBool(kSection, QStringLiteral("CheckBox3"), true));
    fillLists();
    AdvEdit1->setText(PartCatalog::AutoID(dm_.db(), dm_.context().AutoPartID));
}

TF_PartBasic::~TF_PartBasic() = default;

void TF_PartBasic::buildUi() {
    const auto moneyValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,13}(\\.\\d{0,4})?")), this);
    const auto wholeValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}")), this);
    const auto numberValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,12}(\\.\\d{0,6})?")), this);

    // 基本信息
    RzGroupBox1 = new QGroupBox(QStringLiteral("基本信息"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    AdvEdit1 = makeEdit("AdvEdit1", RzGroupBox1);
    AdvEdit2 = makeEdit("AdvEdit2", RzGroupBox1);
    AdvComboBox1 = makeCombo("AdvComboBox1", true, RzGroupBox1);
    SpeedButton4 = makeListButton("SpeedButton4", QStringLiteral("编辑单位"), RzGroupBox1);
    AdvEditBtn1 = makeEdit("AdvEditBtn1", RzGroupBox1);
    AdvEditBtn1Button = new QToolButton(RzGroupBox1);
    AdvEditBtn1Button->setObjectName(QStringLiteral("AdvEditBtn1Button"));
    AdvEditBtn1Button->setText(QStringLiteral(">"));
    AdvEditBtn1Button->setFocusPolicy(Qt::NoFocus);
    AdvComboBox4 = makeCombo("AdvComboBox4", true, RzGroupBox1);
    SpeedButton11 = makeListButton("SpeedButton11", QStringLiteral("编辑规格"), RzGroupBox1);
    AdvComboBox3 = makeCombo("AdvComboBox3", true, RzGroupBox1);
    SpeedButton3 = makeListButton("SpeedButton3", QStringLiteral("编辑型号"), RzGroupBox1);
    AdvComboBox7 = makeCombo("AdvComboBox7", true, RzGroupBox1);
    SpeedButton5 = makeListButton("SpeedButton5", QStringLiteral("编辑单位"), RzGroupBox1);
    AdvEdit3 = makeEdit("AdvEdit3", RzGroupBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("是否进口配件"), RzGroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("是否禁用"), RzGroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

    auto* g1 = new QGridLayout(RzGroupBox1);
    g1->setHorizontalSpacing(6);
    g1->setVerticalSpacing(6);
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
    RzGroupBox2 = new QGroupBox(QStringLiteral("价格信息"), this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    AdvEdit4 = makeEdit("AdvEdit4", RzGroupBox2);
    AdvEdit5 = makeEdit("AdvEdit5", RzGroupBox2);
    AdvEdit6 = makeEdit("AdvEdit6", RzGroupBox2);
    AdvEdit7 = makeEdit("AdvEdit7", RzGroupBox2);
    AdvEdit8 = makeEdit("AdvEdit8", RzGroupBox2);
    AdvEdit9 = makeEdit("AdvEdit9", RzGroupBox2);
    AdvEdit10 = makeEdit("AdvEdit10", RzGroupBox2);
    AdvEdit11 = makeEdit("AdvEdit11", RzGroupBox2);
    auto* g2 = new QGridLayout(RzGroupBox2);
    g2->setHorizontalSpacing(6);
    g2->setVerticalSpacing(6);
    addRow(g2, 0, 0, QStringLiteral("计划进价1："), AdvEdit4);
    addRow(g2, 0, 1, QStringLiteral("计划进价2："), AdvEdit5);
    addRow(g2, 0, 2, QStringLiteral("计划进价3："), AdvEdit6);
    addRow(g2, 1, 0, QStringLiteral("批发价格1："), AdvEdit7);
    addRow(g2, 1, 1, QStringLiteral("批发价格2："), AdvEdit8);
    addRow(g2, 1, 2, QStringLiteral("批发价格3："), AdvEdit9);
    addRow(g2, 2, 0, QStringLiteral("零售价格："), AdvEdit10);
    addRow(g2, 2, 1, QStringLiteral("最低售价："), AdvEdit11);

    // 其它信息
    RzGroupBox3 = new QGroupBox(QStringLiteral("其它信息"), this);
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    AdvEdit12 = makeEdit("AdvEdit12", RzGroupBox3);
    AdvEdit13 = makeEdit("AdvEdit13", RzGroupBox3);
    AdvEdit14 = makeEdit("AdvEdit14", RzGroupBox3);
    AdvEdit15 = makeEdit("AdvEdit15", RzGroupBox3);
    AdvEdit16 = makeEdit("AdvEdit16", RzGroupBox3);
    AdvEdit17 = makeEdit("AdvEdit17", RzGroupBox3);
    AdvEdit18 = makeEdit("AdvEdit18", RzGroupBox3);
    AdvEdit21 = makeEdit("AdvEdit21", RzGroupBox3);
    auto* g3 = new QGridLayout(RzGroupBox3);
    g3->setHorizontalSpacing(6);
    g3->setVerticalSpacing(6);
    addRow(g3, 0, 0, QStringLiteral("每包数量："), AdvEdit12);
    addRow(g3, 0, 1, QStringLiteral("重量(Kg)："), AdvEdit13);
    addRow(g3, 0, 2, QStringLiteral("手册名称："), AdvEdit14);
    g3->addWidget(label(QStringLiteral("页次序号："), RzGroupBox3), 1, 0);
    auto* pages = new QHBoxLayout;
    pages->addWidget(AdvEdit15, 1);
    pages->addWidget(new QLabel(QStringLiteral("至"), RzGroupBox3));
    pages->addWidget(AdvEdit16, 1);
    g3->addLayout(pages, 1, 1);
    addRow(g3, 1, 1, QStringLiteral("库存上限："), AdvEdit17);
    addRow(g3, 1, 2, QStringLiteral("库存下限："), AdvEdit18);
    g3->addWidget(label(QStringLiteral("备注信息："), RzGroupBox3), 2, 0);
    g3->addWidget(AdvEdit21, 2, 1, 1, 5);

    // 库存信息
    RzGroupBox4 = new QGroupBox(QStringLiteral("库存信息"), this);
    RzGroupBox4->setObjectName(QStringLiteral("RzGroupBox4"));
    AdvEdit19 = makeEdit("AdvEdit19", RzGroupBox4);
    AdvEdit20 = makeEdit("AdvEdit20", RzGroupBox4);
    AdvComboBox2 = makeCombo("AdvComboBox2", false, RzGroupBox4);
    auto* g4 = new QGridLayout(RzGroupBox4);
    g4->setHorizontalSpacing(6);
    addRow(g4, 0, 0, QStringLiteral("期初库存："), AdvEdit19);
    addRow(g4, 0, 1, QStringLiteral("成本单价："), AdvEdit20);
    addRow(g4, 0, 2, QStringLiteral("存放仓库："), AdvComboBox2);

    for (QLineEdit* e :
         {AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit20}) {
        e->setValidator(moneyValidator);
        e->setAlignment(Qt::AlignRight);
        setMoney(e, Currency());
        connect(e, &QLineEdit::editingFinished, this, [e] { reformatMoney(e); });
    }
    for (QLineEdit* e : {AdvEdit12, AdvEdit15, AdvEdit16, AdvEdit17, AdvEdit18, AdvEdit19}) {
        e->setValidator(wholeValidator);
        e->setAlignment(Qt::AlignRight);
        e->setText(QStringLiteral("0"));
    }
    AdvEdit13->setValidator(numberValidator);
    AdvEdit13->setAlignment(Qt::AlignRight);
    AdvEdit13->setText(QStringLiteral("0"));

    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Button1 = makeButton(QStringLiteral("保存(F5)"), "Button1", this);
    Button2 = makeButton(QStringLiteral("退出(Esc)"), "Button2", this);
    Button1->setMinimumSize(96, 30);
    Button2->setMinimumSize(96, 30);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(RzGroupBox1);
    layout->addWidget(RzGroupBox2);
    layout->addWidget(RzGroupBox3);
    layout->addWidget(RzGroupBox4);
    layout->addStretch();
    layout->addLayout(buttons);

    // The vehicle-model picker floats over the form under its edit.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = new CategoryTreeView(TreeTable::Part_Class, Panel1);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setDatabase(dm_.db());
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    SpeedButton1 = makeButton(QStringLiteral("确定"), "SpeedButton1", Panel1);
    SpeedButton2 = makeButton(QStringLiteral("取消"), "SpeedButton2", Panel1);
    SpeedButton6 = makeButton(QStringLiteral("编辑"), "SpeedButton6", Panel1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("增加子类型"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("修改类型"));
    n2->setObjectName(QStringLiteral("N2"));
    QAction* n3 = PopupMenu1->addAction(QStringLiteral("删除类型"));
    n3->setObjectName(QStringLiteral("N3"));
    auto* pickerButtons = new QHBoxLayout;
    pickerButtons->setSpacing(4);
    pickerButtons->addWidget(SpeedButton6);
    pickerButtons->addStretch();
    pickerButtons->addWidget(SpeedButton1);
    pickerButtons->addWidget(SpeedButton2);
    auto* pickerLayout = new QVBoxLayout(Panel1);
    pickerLayout->setContentsMargins(4, 4, 4, 4);
    pickerLayout->setSpacing(4);
    pickerLayout->addWidget(RzTreeView1, 1);
    pickerLayout->addLayout(pickerButtons);
    Panel1->hide();

    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] { AdvEditBtn1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(SpeedButton6, &QPushButton::clicked, this,
            [this] { PopupMenu1->exec(SpeedButton6->mapToGlobal(QPoint(0, SpeedButton6->height()))); });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(RzTreeView1->viewport()->mapToGlobal(pos)); });
    connect(RzTreeView1, &CategoryTreeView::renamed, this, [this](QTreeWidgetItem*, bool ok) {
        if (!ok) messages_.error(kNotice, QStringLiteral("修改类型失败!"));
    });
    connect(n1, &QAction::triggered, this, [this] { addNode(); });
    connect(n2, &QAction::triggered, this, [this] { renameNode(); });
    connect(n3, &QAction::triggered, this, [this] { deleteNode(); });

    const std::pair<QToolButton*, LookupKind> listButtons[] = {{SpeedButton4, LookupKind::Unit},
                                                               {SpeedButton11, LookupKind::Type},
                                                               {SpeedButton3, LookupKind::Brand},
                                                               {SpeedButton5, LookupKind::Shelf}};
    for (const auto& [button, page] : listButtons)
        connect(button, &QToolButton::clicked, this,
                [this, page] { TF_Unit::edit(dm_, messages_, page, lookupCombos(), this); });
    connect(CheckBox3, &QCheckBox::clicked, this,
            [](bool checked) { SysSetup::writeBool(kSection, QStringLiteral("CheckBox3"), checked); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on through the fields; in the tree it takes the node.
    QList<QWidget*> watched = enterOrder();
    watched << RzTreeView1;
    for (QWidget* w : watched) {
        w->installEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
    setTabOrder(AdvEdit1, AdvEdit2);
    setTabOrder(AdvEdit2, AdvComboBox1);
    setTabOrder(AdvComboBox1, AdvEditBtn1);
    setTabOrder(AdvEditBtn1, AdvComboBox4);
    setTabOrder(AdvComboBox4, AdvComboBox3);
    setTabOrder(AdvComboBox3, AdvComboBox7);
    setTabOrder(AdvComboBox7, AdvEdit3);
    setTabOrder(AdvEdit3, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, AdvEdit4);
    QWidget* previous = AdvEdit4;
    for (QWidget* w :
         {AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit12, AdvEdit13,
          AdvEdit14, AdvEdit15, AdvEdit16, AdvEdit17, AdvEdit18, AdvEdit21, AdvEdit19, AdvEdit20}) {
        setTabOrder(previous, w);
        previous = w;
    }
    setTabOrder(AdvEdit20, AdvComboBox2);
    setTabOrder(AdvComboBox2, CheckBox3);
    setTabOrder(CheckBox3, Button1);
    setTabOrder(Button1, Button2);

    resize(760, 560);
}

void TF_PartBasic::fillLists() {
    try {
        AdvComboBox2->clear();
        AdvComboBox2->addItems(PartCatalog::warehouseNames(dm_.db()));
        if (AdvComboBox2->count() > 0) AdvComboBox2->setCurrentIndex(0);
    } catch (const DbError& e) {
        messages_.error(kInfo, e.message());
    }
    reloadLookupLists();
}

std::array<QComboBox*, 4> TF_PartBasic::lookupCombos() const {
    std::array<QComboBox*, 4> combos{};
    combos[static_cast<std::size_t>(LookupKind::Unit)] = AdvComboBox1;
    combos[static_cast<std::size_t>(LookupKind::Type)] = AdvComboBox4;
    combos[static_cast<std::size_t>(LookupKind::Brand)] = AdvComboBox3;
    combos[static_cast<std::size_t>(LookupKind::Shelf)] = AdvComboBox7;
    return combos;
}

void TF_PartBasic::reloadLookupLists() {
    const std::array<QComboBox*, 4> combos = lookupCombos();
    for (LookupKind kind : LookupList::AllKinds) {
        QComboBox* combo = combos[static_cast<std::size_t>(kind)];
        const QString text = combo->currentText();
        combo->clear();
        try {
            combo->addItems(LookupList::values(dm_.db(), kind));
        } catch (const DbError& e) {
            messages_.error(kInfo, e.message());
        }
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
}

void TF_PartBasic::setTree(const CategoryTree& tree) {
    RzTreeView1->load(tree);
}

void TF_PartBasic::loadPart(const PartCatalog::PartRecord& p) {
    AdvEdit1->setText(p.P_ID);
    AdvEdit2->setText(p.P_Name);
    AdvComboBox1->setEditText(p.P_Unit);
    AdvEditBtn1->setText(p.cx);
    ClassCode = p.P_Specifications;
    AdvComboBox4->setEditText(p.P_Type);
    AdvComboBox3->setEditText(p.P_Brand);
    AdvComboBox7->setEditText(p.hjwz);
    AdvEdit3->setText(p.P_Address);
    CheckBox1->setChecked(p.P_Import);
    CheckBox2->setChecked(p.P_StopUse);
    setMoney(AdvEdit4, p.P_PurchasePrice[0]);
    setMoney(AdvEdit5, p.P_PurchasePrice[1]);
    setMoney(AdvEdit6, p.P_PurchasePrice[2]);
    setMoney(AdvEdit7, p.P_TradePrice[0]);
    setMoney(AdvEdit8, p.P_TradePrice[1]);
    setMoney(AdvEdit9, p.P_TradePrice[2]);
    setMoney(AdvEdit10, p.P_RetailPrice);
    setMoney(AdvEdit11, p.P_MinimumPrice);
    AdvEdit12->setText(QString::number(p.P_P_Number));
    AdvEdit13->setText(Quantity::toText(p.P_Weight));
    AdvEdit14->setText(p.P_HandBook);
    AdvEdit15->setText(QString::number(p.P_BeginPage));
    AdvEdit16->setText(QString::number(p.P_EndPage));
    AdvEdit17->setText(Quantity::toText(p.P_StockUp));
    AdvEdit18->setText(Quantity::toText(p.P_StockDown));
    AdvEdit21->setText(p.P_BZ);
}

void TF_PartBasic::setModifyForm() {
    RzGroupBox4->hide();
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(QStringLiteral("修改配件信息"));
    // The buttons move up into the room of the stock group.
    resize(width(), height() - RzGroupBox4->sizeHint().height());
}

bool TF_PartBasic::isModifyForm() const {
    return !AdvEdit1->isEnabled();
}

PartCatalog::PartRecord TF_PartBasic::part() const {
    PartCatalog::PartRecord p;
    p.P_ID = AdvEdit1->text();
    p.P_Name = AdvEdit2->text();
    p.P_Unit = AdvComboBox1->currentText();
    p.P_Specifications = ClassCode;
    p.P_Type = AdvComboBox4->currentText();
    p.P_Brand = AdvComboBox3->currentText();
    p.hjwz = AdvComboBox7->currentText();
    p.P_Address = AdvEdit3->text();
    p.P_Import = CheckBox1->isChecked();
    p.P_StopUse = CheckBox2->isChecked();
    p.P_PurchasePrice = {money(AdvEdit4), money(AdvEdit5), money(AdvEdit6)};
    p.P_TradePrice = {money(AdvEdit7), money(AdvEdit8), money(AdvEdit9)};
    p.P_RetailPrice = money(AdvEdit10);
    p.P_MinimumPrice = money(AdvEdit11);
    p.P_P_Number = wholeNumber(AdvEdit12);
    p.P_Weight = number(AdvEdit13);
    p.P_HandBook = AdvEdit14->text();
    p.P_BeginPage = wholeNumber(AdvEdit15);
    p.P_EndPage = wholeNumber(AdvEdit16);
    p.P_StockUp = number(AdvEdit17);
    p.P_StockDown = number(AdvEdit18);
    p.P_BZ = AdvEdit21->text();
    return p;
}

std::optional<PartCatalog::OpeningStock> TF_PartBasic::openingStock() const {
    if (RzGroupBox4->isHidden()) return std::nullopt;
    PartCatalog::OpeningStock s;
    s.quantity = wholeNumber(AdvEdit19);
    s.cost = money(AdvEdit20);
    s.warehouse = AdvComboBox2->currentIndex() >= 0 ? AdvComboBox2->currentText() : QString();
    return s;
}

void TF_PartBasic::updateLookups() {
    const std::array<QComboBox*, 4> combos = lookupCombos();
    // The shelf location joins its list only through the list dialog.
    for (LookupKind kind : {LookupKind::Unit, LookupKind::Type, LookupKind::Brand}) {
        QComboBox* combo = combos[static_cast<std::size_t>(kind)];
        const QString text = combo->currentText();
        try {
            if (LookupList::addIfMissing(dm_.db(), kind, text) == LookupList::Result::Done &&
                combo->findText(text, Qt::MatchFixedString) < 0) {
                combo->addItem(text);
                combo->setCurrentIndex(combo->count() - 1);
            }
        } catch (const DbError& e) {
            messages_.error(kInfo, e.message());
        }
    }
}

void TF_PartBasic::Button1Click() {
    const PartCatalog::PartRecord p = part();
    const auto opening = openingStock();
    if (showRefusal(messages_, this, PartCatalog::checkFields(p, opening))) return;

    updateLookups();

    WaitCursor wait;
    try {
        if (!isModifyForm()) {
            if (const Check refused = PartCatalog::add(dm_, p, opening)) {
                wait.restore();
                showRefusal(messages_, this, refused);
                return;
            }
        } else if (!PartCatalog::modify(dm_.db(), p)) {
            wait.restore();
            messages_.error(QStringLiteral("保存失败"), QStringLiteral("该配件信息已经不存在！"));
            return;
        }
    } catch (const DbError& e) {
        wait.restore();
        messages_.error(QStringLiteral("保存失败"), e.message());
        return;
    }
    wait.restore();

    // An open parts list follows the announcement of the new part.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        clearForNextPart();
        return;
    }
    AdvEdit1->setText(AdvEdit1->text().trimmed());
    accept();
}

void TF_PartBasic::clearForNextPart() {
    AdvComboBox4->setCurrentIndex(-1);
    AdvComboBox4->setEditText(QString());
    AdvComboBox3->setCurrentIndex(-1);
    AdvComboBox3->setEditText(QString());
    for (QLineEdit* e :
         {AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit20})
        setMoney(e, Currency());
    for (QLineEdit* e : {AdvEdit12, AdvEdit13, AdvEdit15, AdvEdit16, AdvEdit17, AdvEdit18, AdvEdit19})
        e->setText(QStringLiteral("0"));
    AdvEdit2->clear();
    AdvEdit14->clear();
    AdvEdit21->clear();
    if (AdvComboBox2->count() > 0) AdvComboBox2->setCurrentIndex(0);
    AdvEdit1->setText(PartCatalog::AutoID(dm_.db(), dm_.context().AutoPartID));
    AdvEdit1->setFocus();
}

// ------------------------------------------------------- vehicle-model picker

void TF_PartBasic::placePicker() {
    const QPoint below = AdvEditBtn1->mapTo(this, QPoint(0, AdvEditBtn1->height() + 2));
    const int w = std::max(260, AdvEditBtn1->width() + AdvEditBtn1Button->width());
    const int h = std::min(320, height() - below.y() - 8);
    Panel1->setGeometry(below.x(), below.y(), w, std::max(160, h));
}

void TF_PartBasic::AdvEditBtn1Click() {
    const QString text = AdvEditBtn1->text();
    if (!text.isEmpty()) {
        const auto found = RzTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) RzTreeView1->setCurrentItem(found.first());
    } else if (RzTreeView1->topLevelItemCount() > 0) {
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    }
    placePicker();
    Panel1->show();
    Panel1->raise();
    RzTreeView1->setFocus();
}

void TF_PartBasic::SpeedButton1Click() {
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item || item->text(0) == kAllModels) return;
    AdvEditBtn1->setText(item->text(0));
    ClassCode = CategoryTreeView::code(item);
    Panel1->hide();
    AdvEditBtn1->setFocus();
}

void TF_PartBasic::addNode() {
    if (RzTreeView1->topLevelItemCount() == 0) {
        messages_.error(kNotice, QStringLiteral("请先添加根类型!"));
        return;
    }
    QTreeWidgetItem* parent = RzTreeView1->currentItem();
    if (!parent) return;
    QTreeWidgetItem* item = RzTreeView1->addChildNode(parent);
    if (!item) {
        messages_.error(kNotice, QStringLiteral("添加类型失败!"));
        return;
    }
    RzTreeView1->beginRename(item);
}

void TF_PartBasic::renameNode() {
    RzTreeView1->beginRename(RzTreeView1->currentItem());
}

void TF_PartBasic::deleteNode() {
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item) return;
    if (!messages_.question(QStringLiteral("系统提示"), QStringLiteral("是否要删除该类型?"))) return;
    const QString code = CategoryTreeView::code(item);
    switch (PartCatalog::nodeDeleteRefusal(dm_.db(), code, item->childCount() > 0)) {
    case PartCatalog::NodeRefusal::HasChildren:
        messages_.information(kNotice, QStringLiteral("该类型下有子类型不能删除!"));
        return;
    case PartCatalog::NodeRefusal::Root:
        messages_.information(kNotice, QStringLiteral("该类型不能删除!"));
        return;
    case PartCatalog::NodeRefusal::InUse:
        messages_.information(kInfo, QStringLiteral("该类型下有商品，不能删除！"));
        return;
    case PartCatalog::NodeRefusal::None:
        break;
    }
    try {
        RzTreeView1->deleteNode(item);
    } catch (const DbError& e) {
        messages_.error(kInfo, e.message());
        return;
    }
    // The part being entered must not keep a model that no longer exists.
    if (ClassCode == code) {
        ClassCode.clear();
        AdvEditBtn1->clear();
    }
}

// ------------------------------------------------------------------- keys

QList<QWidget*> TF_PartBasic::enterOrder() const {
    // The basic fields one by one, then the prices, the other fields and the
    // opening stock in their rows.
    return {AdvEdit1,  AdvEdit2,  AdvComboBox1, AdvEditBtn1, AdvComboBox4, AdvComboBox3, AdvComboBox7,
            AdvEdit3,  AdvEdit4,  AdvEdit5,     AdvEdit6,    AdvEdit7,     AdvEdit8,     AdvEdit9,
            AdvEdit10, AdvEdit11, AdvEdit12,    AdvEdit13,   AdvEdit14,    AdvEdit15,    AdvEdit16,
            AdvEdit17, AdvEdit18, AdvEdit21,    AdvEdit19,   AdvEdit20,    AdvComboBox2, Button1};
}

void TF_PartBasic::focusNext(QObject* from) {
    QWidget* w = qobject_cast<QWidget*>(from);
    if (auto* combo = qobject_cast<QComboBox*>(w ? w->parentWidget() : nullptr);
        combo && combo->lineEdit() == w)
        w = combo;
    const QList<QWidget*> order = enterOrder();
    const qsizetype at = order.indexOf(w);
    if (at < 0 || at + 1 >= order.size()) return;
    QWidget* next = order[at + 1];
    // The remark leads on to the opening stock only where it is shown.
    if (w == AdvEdit21 && RzGroupBox4->isHidden()) next = nullptr;
    if (!next) return;
    // Leaving an edit by Enter counts as leaving it (prices show two decimals).
    if (auto* edit = qobject_cast<QLineEdit*>(w)) Q_EMIT edit->editingFinished();
    next->setFocus(Qt::TabFocusReason);
}

bool TF_PartBasic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == RzTreeView1) {
                SpeedButton1Click();
                return true;
            }
            if (watched == Button1) {
                Button1->click();
                return true;
            }
            focusNext(watched);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PartBasic::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F5:
        Button1->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // no default button
    default:
        QDialog::keyPressEvent(event);
    }
}

void TF_PartBasic::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (Panel1->isVisible()) placePicker();
}

void TF_PartBasic::done(int result) {
    // Every later form sees the tree as edited here.
    if (mainTrees) mainTrees->partClass = RzTreeView1->toTree();
    QDialog::done(result);
}
