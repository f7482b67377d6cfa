#include "TF_Set_CustomerAdd.h"

#include "TF_CustomerCar.h"
#include "TF_Set_PersonnelAdd.h"
#include "customercars.h"
#include "datagrid.h"
#include "gridfilterrow.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include "CategoryTreeView.h"
#include "employees.h"
#include "fieldlengths.h"
#include "guarded.h"
#include "messages.h"
#include "numberedit.h"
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
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TF_Set_CustomerAdd::TF_Set_CustomerAdd(TDM& dm, Messages& messages, QWidget* parent)
    : RecordEditor(dm, messages, "F_Set_CustomerAdd", QStringLiteral("修改客户"), parent) {
    setWindowTitle(QStringLiteral("添加客户"));
    buildUi();
    fillSalesmen();
    proposeCode();
    changes_.markClean();
}

TF_Set_CustomerAdd::~TF_Set_CustomerAdd() = default;

void TF_Set_CustomerAdd::buildUi() {
    using FormKit::addRow;
    using FormKit::named;

    RzGroupBox1 = named<QGroupBox>("RzGroupBox1", this);
    RzGroupBox1->setTitle(QStringLiteral("客户基本信息"));
    C_ID = named<QLineEdit>("C_ID", RzGroupBox1);
    C_Name = named<QLineEdit>("C_Name", RzGroupBox1);
    C_Linkman = named<QLineEdit>("C_Linkman", RzGroupBox1);
    C_Tel = named<QLineEdit>("C_Tel", RzGroupBox1);
    C_Address = named<QLineEdit>("C_Address", RzGroupBox1);
    Customer_Qcje = named<AmountEdit>("Customer_Qcje", RzGroupBox1);
    Customer_Qcje->setAlignment(Qt::AlignRight);
    C_BZ = named<QLineEdit>("C_BZ", RzGroupBox1);
    // The type is chosen in the panel: a typed name would not be the code
    // the customer is stored under.
    C_Type = named<QLineEdit>("C_Type", RzGroupBox1);
    C_Type->setReadOnly(true);
    C_TypeButton = named<QToolButton>("C_TypeButton", RzGroupBox1);
    C_TypeButton->setText(QStringLiteral(">"));
    C_TypeButton->setFocusPolicy(Qt::TabFocus); // Tab reaches it: the keyboard's way to the panel
    C_Personnel_Name = named<QComboBox>("C_Personnel_Name", RzGroupBox1);
    C_Personnel_Name->setEditable(false);
    AddEmployeeButton = named<QToolButton>("AddEmployeeButton", RzGroupBox1);
    AddEmployeeButton->setText(QStringLiteral("…"));
    AddEmployeeButton->setToolTip(QStringLiteral("编辑单位"));
    AddEmployeeButton->setFocusPolicy(Qt::NoFocus);
    C_Stop = named<QCheckBox>("C_Stop", RzGroupBox1);
    C_Stop->setText(QStringLiteral("是否禁用该客户"));
    mr = named<QCheckBox>("mr", RzGroupBox1);
    mr->setText(QStringLiteral("默认客户"));
    C_ZT = named<QCheckBox>("C_ZT", RzGroupBox1);
    C_ZT->setText(QStringLiteral("维修客户"));

    const std::pair<QLineEdit*, int> lengths[] = {
        {C_ID, FieldLengths::Code},           {C_Name, FieldLengths::Name},
        {C_Linkman, FieldLengths::ShortText}, {C_Tel, FieldLengths::ShortText},
        {C_Address, FieldLengths::Name},      {C_BZ, FieldLengths::Remark},
    };
    for (const auto& [edit, length] : lengths)
        edit->setMaxLength(length);

    auto* grid = new QGridLayout(RzGroupBox1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    addRow(grid, 0, 0, QStringLiteral("客户编号："), C_ID);
    addRow(grid, 0, 1, QStringLiteral("客户名称："), C_Name);
    addRow(grid, 1, 0, QStringLiteral("联系人："), C_Linkman);
    addRow(grid, 1, 1, QStringLiteral("联系电话："), C_Tel);
    grid->addWidget(FormKit::fieldLabel(QStringLiteral("联系地址："), RzGroupBox1), 2, 0);
    grid->addWidget(C_Address, 2, 1, 1, 3);
    addRow(grid, 3, 0, QStringLiteral("期初建账："), Customer_Qcje);
    addRow(grid, 3, 1, QStringLiteral("客户类型："), C_Type, C_TypeButton);
    addRow(grid, 4, 0, QStringLiteral("业务员："), C_Personnel_Name, AddEmployeeButton);
    grid->addWidget(FormKit::fieldLabel(QStringLiteral("备    注："), RzGroupBox1), 5, 0);
    grid->addWidget(C_BZ, 5, 1, 1, 3);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(C_Stop);
    ticks->addSpacing(24);
    ticks->addWidget(mr);
    ticks->addSpacing(24);
    ticks->addWidget(C_ZT);
    ticks->addStretch();
    grid->addLayout(ticks, 6, 1, 1, 3);
    // Names and telephone numbers of firms are long.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(RzGroupBox1);
    buildCars();
    layout->addWidget(CarsBox);
    addButtons(layout, C_ID, {96, 30});

    // The category panel floats over the form under the type box.
    Panel1 = named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = new CategoryTreeView(TreeTable::Customer_Type, Panel1);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    // Types are added where they are chosen: the first customer of a new set
    // needs no trip to the customer list.
    RzTreeView1->setDatabase(dm_.db());
    RzTreeView1->setEditing(messages_, CategoryTreeTexts::types(TreeTable::Customer_Type));
    SpeedButton1 = FormKit::button(QStringLiteral("确定"), "SpeedButton1", Panel1);
    SpeedButton2 = FormKit::button(QStringLiteral("取消"), "SpeedButton2", Panel1);
    SpeedButton3 = FormKit::button(QStringLiteral("增加类型"), "SpeedButton3", Panel1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->setSpacing(4);
    panelButtons->addWidget(SpeedButton3);
    panelButtons->addStretch();
    panelButtons->addWidget(SpeedButton1);
    panelButtons->addWidget(SpeedButton2);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->setSpacing(4);
    panelLayout->addWidget(RzTreeView1, 1);
    panelLayout->addLayout(panelButtons);
    Panel1->hide();

    connect(C_TypeButton, &QToolButton::clicked, this, [this] { C_TypeButtonClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { closePanel(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { addType(); });
    connect(RzTreeView1, &CategoryTreeView::edited, this, [this] { treeEdited_ = true; });
    // The chosen type shows its new name at once.
    connect(RzTreeView1, &CategoryTreeView::renamed, this, [this](QTreeWidgetItem* item, bool ok) {
        if (ok && !TypeCode.isEmpty() && CategoryTreeView::code(item) == TypeCode)
            C_Type->setText(item->text(0));
    });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(AddEmployeeButton, &QToolButton::clicked, this, [this] { AddEmployeeButtonClick(); });

    // Enter moves on through the boxes (from the salesman to the remark) and
    // ends at the save button; in the tree it takes the node. Esc closes an
    // open panel before it closes the dialog.
    keys()->setEnterOrder(
        {C_ID, C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_Type, C_Personnel_Name, C_BZ, Button1});
    keys()->beforeEscape = [this] { return closePanel(); };
    RzTreeView1->installEventFilter(this);

    QWidget* previous = C_ID;
    for (QWidget* w :
         QList<QWidget*>{C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_Type, C_TypeButton,
                         C_Personnel_Name, C_BZ, C_Stop, mr, C_ZT, CheckBox3, Button1, Button2}) {
        setTabOrder(previous, w);
        previous = w;
    }

    changes_.watch({C_ID, C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_BZ, C_Type, C_Personnel_Name,
                    C_Stop, mr, C_ZT});

    resize(760, 380);
}

void TF_Set_CustomerAdd::fillSalesmen() {
    C_Personnel_Name->clear();
    C_Personnel_Name->addItem(QString());
    guarded(messages_, Messages::SystemInfo(),
            [&] { C_Personnel_Name->addItems(Employees::activeNames(dm_.db())); });
    C_Personnel_Name->setCurrentIndex(0);
}

void TF_Set_CustomerAdd::proposeCode() {
    QString code;
    guarded(messages_, Messages::SystemInfo(), [&] { code = Customers::nextCode(dm_.db()); });
    C_ID->setText(code);
}

void TF_Set_CustomerAdd::setTree(const CategoryTree& tree) {
    RzTreeView1->load(tree);
}

bool TF_Set_CustomerAdd::loadRecord(const QString& code) {
    const std::optional<Customers::CustomerRecord> customer = Customers::load(dm_.db(), code);
    if (customer) editCustomer(*customer);
    return customer.has_value();
}

void TF_Set_CustomerAdd::editCustomer(const Customers::CustomerRecord& c) {
    loaded_ = c;
    FieldLengths::setStoredText(C_ID, c.C_ID);
    FieldLengths::setStoredText(C_Name, c.C_Name);
    FieldLengths::setStoredText(C_Linkman, c.C_Linkman);
    FieldLengths::setStoredText(C_Tel, c.C_Tel);
    FieldLengths::setStoredText(C_Address, c.C_Address);
    FieldLengths::setStoredText(C_BZ, c.C_BZ);
    C_Type->setText(c.NoteName);
    TypeCode = c.C_Type;
    // A salesman who is no longer active is not offered: none is selected.
    const int salesman = c.C_Personnel_Name.isEmpty() ? 0 : C_Personnel_Name->findText(c.C_Personnel_Name);
    C_Personnel_Name->setCurrentIndex(salesman > 0 ? salesman : 0);
    Customer_Qcje->setValue(c.Customer_Qcje);
    Customer_Qcje->setEnabled(!c.openingLocked);
    C_Stop->setChecked(c.C_Stop);
    mr->setChecked(c.mr);
    C_ZT->setChecked(c.isRepairCustomer());
    showModifyForm();
    reloadCars();
    changes_.markClean();
}

void TF_Set_CustomerAdd::buildCars() {
    CarsBox = new QGroupBox(QStringLiteral("车辆信息"), this);
    CarsBox->setObjectName(QStringLiteral("CarsBox"));
    CarList = new SqlList(messages_, CarsBox);
    CarList->setObjectName(QStringLiteral("CarList"));
    CarList->setDatabase(dm_.db());
    SqlListModel* model = CarList->model();
    const std::pair<const char*, const char*> columns[] = {
        {"C_CarNO", "车牌号码"},       {"CarType", "品牌车型"},       {"Drivers_Name", "驾驶员"},
        {"Drivers_Tel", "驾驶员电话"}, {"InsuranceDate", "保险日期"}, {"CensorDate", "年检日期"}};
    QStringList fields{QStringLiteral("CarKey")};
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        model->setFieldTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    model->setFields(fields);
    model->setShape(CustomerCars::listShape());
    CarList->grid()->setObjectName(QStringLiteral("DBGridEh1"));
    CarList->grid()->setColumnHidden(0, true);
    CarList->filterRow()->hide();
    AddCarButton = FormKit::button(QStringLiteral("添加车辆"), "AddCarButton", CarsBox);
    EditCarButton = FormKit::button(QStringLiteral("修改车辆"), "EditCarButton", CarsBox);
    DeleteCarButton = FormKit::button(QStringLiteral("删除车辆"), "DeleteCarButton", CarsBox);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddCarButton, EditCarButton, DeleteCarButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* row = new QHBoxLayout(CarsBox);
    row->addWidget(CarList, 1);
    row->addLayout(buttons);
    CarList->setMinimumHeight(120);
    connect(AddCarButton, &QPushButton::clicked, this, &TF_Set_CustomerAdd::AddCar);
    connect(EditCarButton, &QPushButton::clicked, this, &TF_Set_CustomerAdd::EditCar);
    connect(DeleteCarButton, &QPushButton::clicked, this, &TF_Set_CustomerAdd::DeleteCar);
    connect(CarList->grid(), &QAbstractItemView::doubleClicked, this, &TF_Set_CustomerAdd::EditCar);
    // The cars' group widens the dialog while it shows; without it the
    // dialog takes back its height instead of keeping an empty band (also
    // when "保存后继续添加" clears the tick for the next customer).
    connect(C_ZT, &QCheckBox::toggled, this, [this](bool shown) {
        if (shown == CarsBox->isVisibleTo(this)) return;
        if (shown) {
            heightWithoutCars_ = height();
            CarsBox->show();
            return;
        }
        CarsBox->hide();
        if (!heightWithoutCars_) return;
        layout()->activate();
        resize(width(), std::max(*heightWithoutCars_, minimumSizeHint().height()));
        heightWithoutCars_.reset();
    });
    CarsBox->setVisible(false);
    CarsBox->setEnabled(false);
}

void TF_Set_CustomerAdd::reloadCars() {
    CarsBox->setEnabled(loaded_.has_value());
    if (loaded_) CarList->run(CustomerCars::listStatement(loaded_->C_ID));
}

void TF_Set_CustomerAdd::AddCar() {
    if (!loaded_) return;
    TF_CustomerCar editor(dm_, messages_, loaded_->C_ID, std::nullopt, this);
    if (runModal(editor) != QDialog::Accepted) return;
    reloadCars();
    CarList->locate(QStringLiteral("C_CarNO"), editor.car().plate.trimmed());
}

void TF_Set_CustomerAdd::EditCar() {
    if (!loaded_ || CarList->rowCount() == 0) return;
    const QVariant key = CarList->currentValue(QStringLiteral("CarKey"));
    if (!key.isValid()) return;
    TF_CustomerCar editor(dm_, messages_, loaded_->C_ID, key.toLongLong(), this);
    if (runModal(editor) != QDialog::Accepted) return;
    reloadCars();
    CarList->locate(QStringLiteral("CarKey"), key);
}

void TF_Set_CustomerAdd::DeleteCar() {
    if (!loaded_ || CarList->rowCount() == 0) return;
    const QVariant key = CarList->currentValue(QStringLiteral("CarKey"));
    if (!key.isValid()) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该车辆信息?"))) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        CustomerCars::remove(dm_.db(), key.toLongLong());
        reloadCars();
    });
}

bool TF_Set_CustomerAdd::isModified() const {
    return changes_.isModified();
}

Customers::CustomerRecord TF_Set_CustomerAdd::customer() const {
    Customers::CustomerRecord c = loaded_.value_or(Customers::CustomerRecord{});
    c.C_ID = C_ID->text();
    c.C_Name = C_Name->text();
    c.C_Linkman = C_Linkman->text();
    c.C_Tel = C_Tel->text();
    c.C_Address = C_Address->text();
    c.C_BZ = C_BZ->text();
    // An emptied type box is no type, whatever was chosen before.
    c.C_Type = C_Type->text().trimmed().isEmpty() ? QString() : TypeCode;
    c.NoteName = C_Type->text();
    c.C_Personnel_Name = C_Personnel_Name->currentText();
    c.Customer_Qcje = Customer_Qcje->value();
    c.C_Stop = C_Stop->isChecked();
    c.mr = mr->isChecked();
    // A kind the tick does not know stays unless the tick is changed.
    if (!loaded_ || C_ZT->isChecked() != loaded_->isRepairCustomer()) c.setRepairCustomer(C_ZT->isChecked());
    return c;
}

Check TF_Set_CustomerAdd::checkInput() const {
    // A number box holding text it cannot take keeps its last value: the
    // save waits until the operator says what was meant.
    if (Check refused = RecordScreens::amountProblem(Customer_Qcje)) return refused;
    Check fields = Customers::checkFields(customer());
    // No type to choose yet: say where types are made instead of asking again.
    if (fields && fields->field == QLatin1String("C_Type") && !hasTypes()) fields->text = NoTypeYetText;
    return fields;
}

Check TF_Set_CustomerAdd::save() {
    const Customers::CustomerRecord c = customer();
    return isModifyForm() ? Customers::modify(dm_.db(), c) : Customers::add(dm_.db(), c);
}

void TF_Set_CustomerAdd::accept() {
    changes_.markClean();
    QDialog::accept();
}

void TF_Set_CustomerAdd::clearForNext() {
    // The type and the salesman stay for the next customer.
    proposeCode();
    for (QLineEdit* e : {C_Name, C_Linkman, C_Tel, C_Address, C_BZ})
        e->clear();
    Customer_Qcje->setValue(Currency());
    C_Stop->setChecked(false);
    mr->setChecked(false);
    C_ZT->setChecked(false);
    C_ID->setFocus();
    changes_.markClean();
}

void TF_Set_CustomerAdd::AddEmployeeButtonClick() {
    std::optional<QString> name;
    guarded(messages_, Messages::SystemInfo(),
            [&] { name = TF_Set_PersonnelAdd::addFromDocument(dm_, messages_, this); });
    if (!name || name->trimmed().isEmpty()) return;
    C_Personnel_Name->addItem(name->trimmed());
    C_Personnel_Name->setCurrentIndex(C_Personnel_Name->count() - 1);
}

// ---------------------------------------------------------- category panel

void TF_Set_CustomerAdd::placePanel() {
    const QPoint below = C_Type->mapTo(this, QPoint(0, C_Type->height() + 2));
    const int w = std::max(240, C_Type->width() + C_TypeButton->width());
    const int x = std::min(below.x(), std::max(0, width() - w - 4));
    const int h = std::min(300, height() - below.y() - 8);
    Panel1->setGeometry(x, below.y(), w, std::max(160, h));
}

void TF_Set_CustomerAdd::C_TypeButtonClick() {
    QTreeWidgetItem* current = TypeCode.isEmpty() ? nullptr : RzTreeView1->findCode(TypeCode);
    if (!current && !C_Type->text().isEmpty()) {
        const auto found = RzTreeView1->findItems(C_Type->text(), Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) current = found.first();
    }
    if (current)
        RzTreeView1->setCurrentItem(current);
    else if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    placePanel();
    Panel1->show();
    Panel1->raise();
    RzTreeView1->setFocus();
}

bool TF_Set_CustomerAdd::closePanel() {
    if (Panel1->isHidden()) return false;
    Panel1->hide();
    C_Type->setFocus();
    return true;
}

bool TF_Set_CustomerAdd::hasTypes() const {
    for (QTreeWidgetItemIterator it(RzTreeView1); *it; ++it)
        if (CategoryTreeView::code(*it) != QLatin1String(kRootNodeCode)) return true;
    return false;
}

bool TF_Set_CustomerAdd::addType() {
    // Under the chosen node, or under "所有客户" while none is chosen.
    if (!RzTreeView1->currentItem() && RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->setCurrentItem(RzTreeView1->topLevelItem(0));
    return RzTreeView1->addChild();
}

void TF_Set_CustomerAdd::SpeedButton1Click() {
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    // "所有客户" is the whole tree, not a type.
    if (!item || CategoryTreeView::code(item) == QLatin1String(kRootNodeCode)) {
        if (!hasTypes()) messages_.information(Messages::SystemInfo(), NoTypeYetText);
        return;
    }
    C_Type->setText(item->text(0));
    TypeCode = CategoryTreeView::code(item);
    closePanel();
}

// ------------------------------------------------------------------- keys

bool TF_Set_CustomerAdd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzTreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter that ends the naming of a new type only ends the naming;
            // the next Enter takes the type under its name.
            if (!RzTreeView1->isRenaming()) SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Set_CustomerAdd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (Panel1->isVisible()) placePanel();
}

CategoryTree TF_Set_CustomerAdd::tree() const {
    return RzTreeView1->toTree();
}

void TF_Set_CustomerAdd::reject() {
    // Esc, "退出(Esc)" and the window's close button all leave here.
    if (changes_.isModified() &&
        !messages_.question(Messages::SystemPrompt(), QStringLiteral("客户信息已修改，是否放弃修改？")))
        return;
    QDialog::reject();
}
