/*
 * Customer editor built on RecordEditor, used both to add a customer and to modify one. The
 * constructor builds the form, fills the salesman combo with active employees, proposes the next
 * code and marks the change tracker clean. editCustomer switches to the edit form: it stores the
 * record in loaded_, fills the controls and loads the cars. customer() reads the controls back
 * over loaded_ so that columns with no control keep their values, and checkInput and save pass
 * that record to Customers. The type box belongs to a CategoryDropDown panel, and the cars group
 * works only once a record is loaded.
 */
#include "TF_Set_CustomerAdd.h"

#include "TF_CustomerCar.h"
#include "TF_Set_PersonnelAdd.h"
#include "categorydropdown.h"
#include "customercars.h"
#include "datagrid.h"
#include "gridfilterrow.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include "employees.h"
#include "fieldlengths.h"
#include "guarded.h"
#include "messages.h"
#include "numberedit.h"
#include "tdm.h"
#include "waitcursor.h"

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

TF_Set_CustomerAdd::TF_Set_CustomerAdd(TDM& dm, Messages& messages, QWidget* parent)
    : RecordEditor(dm, messages, "F_Set_CustomerAdd", QStringLiteral("修改客户"), parent) {
    setWindowTitle(QStringLiteral("添加客户"));
    buildUi();
    fillSalesmen();
    proposeCode();
    // The watched controls were set up in buildUi before the code and salesman were filled, so
    // without this call an untouched new form would count as modified and reject() would ask about
    // discarding.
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
    // The category panel floats over the form under the type box. Types are
    // added where they are chosen: the first customer of a new set needs no
    // trip to the customer list.
    Panel1 = new CategoryDropDown(TreeTable::Customer_Type, CategoryDropDown::Editing::AddButton, dm_.db(),
                                  messages_, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setNoCategoryText(NoTypeYetText);
    C_Type = Panel1->field();
    C_Type->setObjectName(QStringLiteral("C_Type"));
    C_TypeButton = Panel1->button();
    C_TypeButton->setObjectName(QStringLiteral("C_TypeButton"));
    RzTreeView1 = Panel1->tree();
    SpeedButton1 = Panel1->okButton();
    SpeedButton2 = Panel1->cancelButton();
    SpeedButton3 = Panel1->editButton();
    C_Personnel_Name = named<QComboBox>("C_Personnel_Name", RzGroupBox1);
    // The salesman can only be picked from the list; the blank first item means no salesman.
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

    // The edits refuse text longer than the stored column, using one FieldLengths limit for each
    // column.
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

    connect(AddEmployeeButton, &QToolButton::clicked, this, [this] { AddEmployeeButtonClick(); });

    // Enter moves on through the boxes (from the salesman to the remark) and
    // ends at the save button; in the tree it takes the node. Esc closes an
    // open panel before it closes the dialog.
    keys()->setEnterOrder(
        {C_ID, C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_Type, C_Personnel_Name, C_BZ, Button1});
    keys()->beforeEscape = [this] { return closePanel(); };

    // Tab runs from C_ID down the fields, through the three ticks and the extra check box, and
    // ends at the two dialog buttons, whereas the Enter order skips the ticks and the type button.
    QWidget* previous = C_ID;
    for (QWidget* w :
         QList<QWidget*>{C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_Type, C_TypeButton,
                         C_Personnel_Name, C_BZ, C_Stop, mr, C_ZT, CheckBox3, Button1, Button2}) {
        setTabOrder(previous, w);
        previous = w;
    }

    // The cars list is not watched: car changes are written at once and never make the customer
    // count as modified.
    changes_.watch({C_ID, C_Name, C_Linkman, C_Tel, C_Address, Customer_Qcje, C_BZ, C_Type, C_Personnel_Name,
                    C_Stop, mr, C_ZT});

    resize(760, 380);
}

void TF_Set_CustomerAdd::fillSalesmen() {
    C_Personnel_Name->clear();
    // The blank item at index 0 is the default and the fallback that editCustomer uses when a
    // salesman is not found.
    C_Personnel_Name->addItem(QString());
    // If loading the names fails, the combo keeps only the blank item.
    guarded(messages_, Messages::SystemInfo(),
            [&] { C_Personnel_Name->addItems(Employees::activeNames(dm_.db())); });
    C_Personnel_Name->setCurrentIndex(0);
}

void TF_Set_CustomerAdd::proposeCode() {
    QString code;
    // If nextCode fails, C_ID is set to an empty code.
    guarded(messages_, Messages::SystemInfo(), [&] { code = Customers::nextCode(dm_.db()); });
    C_ID->setText(code);
}

void TF_Set_CustomerAdd::setTree(const CategoryTree& tree) {
    Panel1->load(tree);
}

bool TF_Set_CustomerAdd::loadRecord(const QString& code) {
    const std::optional<Customers::CustomerRecord> customer = Customers::load(dm_.db(), code);
    // An unknown code leaves every control as it was and returns false.
    if (customer) editCustomer(*customer);
    return customer.has_value();
}

void TF_Set_CustomerAdd::editCustomer(const Customers::CustomerRecord& c) {
    // loaded_ is set first because reloadCars and customer() both read it.
    loaded_ = c;
    FieldLengths::setStoredText(C_ID, c.C_ID);
    FieldLengths::setStoredText(C_Name, c.C_Name);
    FieldLengths::setStoredText(C_Linkman, c.C_Linkman);
    FieldLengths::setStoredText(C_Tel, c.C_Tel);
    FieldLengths::setStoredText(C_Address, c.C_Address);
    FieldLengths::setStoredText(C_BZ, c.C_BZ);
    Panel1->setChoice(c.C_Type, c.NoteName);
    // A salesman who is no longer active is not offered: none is selected.
    const int salesman = c.C_Personnel_Name.isEmpty() ? 0 : C_Personnel_Name->findText(c.C_Personnel_Name);
    C_Personnel_Name->setCurrentIndex(salesman > 0 ? salesman : 0);
    Customer_Qcje->setValue(c.Customer_Qcje);
    // A locked opening balance is shown but cannot be changed.
    Customer_Qcje->setEnabled(!c.openingLocked);
    C_Stop->setChecked(c.C_Stop);
    mr->setChecked(c.mr);
    // Ticking C_ZT here fires the toggled handler, which shows the cars group before reloadCars
    // fills it.
    C_ZT->setChecked(c.isRepairCustomer());
    showModifyForm();
    reloadCars();
    // Marking clean comes last so that none of the values set above counts as an operator's
    // change.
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
    // CarKey is put first and hidden as column 0; EditCar and DeleteCar use it to identify the
    // row.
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
        // setChecked from editCustomer or clearForNext also fires toggled; when the group's
        // visibility already matches, nothing is done, so the saved height is not overwritten.
        if (shown == CarsBox->isVisibleTo(this)) return;
        if (shown) {
            heightWithoutCars_ = height();
            CarsBox->show();
            return;
        }
        CarsBox->hide();
        // Without a saved height the dialog keeps its size.
        if (!heightWithoutCars_) return;
        // activate() updates the layout for the hidden group before minimumSizeHint is read. For
        // example, a saved height of 380 with a hint of 400 resizes the dialog to 400.
        layout()->activate();
        resize(width(), std::max(*heightWithoutCars_, minimumSizeHint().height()));
        heightWithoutCars_.reset();
    });
    // The group starts hidden and disabled: C_ZT shows it, and reloadCars enables it only when a
    // customer is loaded.
    CarsBox->setVisible(false);
    CarsBox->setEnabled(false);
}

void TF_Set_CustomerAdd::reloadCars() {
    // In the add form the group stays disabled, because cars belong to a customer code that does
    // not exist yet.
    CarsBox->setEnabled(loaded_.has_value());
    if (loaded_) CarList->run(CustomerCars::listStatement(loaded_->C_ID));
}

void TF_Set_CustomerAdd::AddCar() {
    // This check also covers calls that do not come from the disabled buttons.
    if (!loaded_) return;
    TF_CustomerCar editor(dm_, messages_, loaded_->C_ID, std::nullopt, this);
    if (runModal(editor) != QDialog::Accepted) return;
    reloadCars();
    // A new car's key is not known here, so the row is found again by its trimmed plate.
    CarList->locate(QStringLiteral("C_CarNO"), editor.car().plate.trimmed());
}

void TF_Set_CustomerAdd::EditCar() {
    if (!loaded_ || CarList->rowCount() == 0) return;
    const QVariant key = CarList->currentValue(QStringLiteral("CarKey"));
    if (!key.isValid()) return;
    // Passing the key opens an existing car, while AddCar passes nullopt for a new one.
    TF_CustomerCar editor(dm_, messages_, loaded_->C_ID, key.toLongLong(), this);
    if (runModal(editor) != QDialog::Accepted) return;
    reloadCars();
    // After the reload, the edited car is selected again by its key.
    CarList->locate(QStringLiteral("CarKey"), key);
}

void TF_Set_CustomerAdd::DeleteCar() {
    if (!loaded_ || CarList->rowCount() == 0) return;
    const QVariant key = CarList->currentValue(QStringLiteral("CarKey"));
    if (!key.isValid()) return;
    // The plate is read while the row is still current, and it goes to remove together with the
    // key and the customer code.
    const QString plate = CarList->currentValue(QStringLiteral("C_CarNO")).toString();
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除该车辆信息?"))) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        // remove's result goes straight to showRefusal. The list is reloaded after either outcome,
        // but if remove throws, the reload is skipped.
        showRefusal(messages_, this, CustomerCars::remove(dm_.db(), key.toLongLong(), loaded_->C_ID, plate));
        reloadCars();
    });
}

bool TF_Set_CustomerAdd::isModified() const {
    return changes_.isModified();
}

Customers::CustomerRecord TF_Set_CustomerAdd::customer() const {
    // In the add form a default record is the base, so every field comes from the controls.
    Customers::CustomerRecord c = loaded_.value_or(Customers::CustomerRecord{});
    c.C_ID = C_ID->text();
    c.C_Name = C_Name->text();
    c.C_Linkman = C_Linkman->text();
    c.C_Tel = C_Tel->text();
    c.C_Address = C_Address->text();
    c.C_BZ = C_BZ->text();
    // An emptied type box is no type, whatever was chosen before.
    c.C_Type = Panel1->code();
    // The type's code and its display name are both taken from the panel, so they cannot disagree.
    c.NoteName = C_Type->text();
    // The blank item gives an empty salesman name.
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
    // Field rules run on exactly the record that save() would write.
    Check fields = Customers::checkFields(customer());
    // No type to choose yet: say where types are made instead of asking again.
    if (fields && fields->field == QLatin1String("C_Type") && !hasTypes()) fields->text = NoTypeYetText;
    return fields;
}

Check TF_Set_CustomerAdd::save() {
    const Customers::CustomerRecord c = customer();
    // Both branches write the same record from customer(); only the form decides between modify
    // and add.
    return isModifyForm() ? Customers::modify(dm_.db(), c) : Customers::add(dm_.db(), c);
}

void TF_Set_CustomerAdd::accept() {
    // Marking clean before closing makes isModified() false for anyone who asks after the save.
    changes_.markClean();
    QDialog::accept();
}

void TF_Set_CustomerAdd::clearForNext() {
    // The type and the salesman stay for the next customer.
    proposeCode();
    for (QLineEdit* e : {C_Name, C_Linkman, C_Tel, C_Address, C_BZ})
        e->clear();
    // The opening balance goes back to an empty amount.
    Customer_Qcje->setValue(Currency());
    C_Stop->setChecked(false);
    mr->setChecked(false);
    // Unticking C_ZT hides the cars group through the toggled handler and gives back the dialog's
    // height.
    C_ZT->setChecked(false);
    C_ID->setFocus();
    // Clean again, so the freshly proposed code does not count as an edit.
    changes_.markClean();
}

void TF_Set_CustomerAdd::AddEmployeeButtonClick() {
    std::optional<QString> name;
    guarded(messages_, Messages::SystemInfo(),
            [&] { name = TF_Set_PersonnelAdd::addFromDocument(dm_, messages_, this); });
    // A cancelled or blank-named employee leaves the salesman as it was.
    if (!name || name->trimmed().isEmpty()) return;
    // The new name is added at the end and selected there.
    C_Personnel_Name->addItem(name->trimmed());
    C_Personnel_Name->setCurrentIndex(C_Personnel_Name->count() - 1);
}

// ---------------------------------------------------------- category panel

void TF_Set_CustomerAdd::C_TypeButtonClick() {
    Panel1->showPanel();
}

bool TF_Set_CustomerAdd::closePanel() {
    return Panel1->hidePanel();
}

bool TF_Set_CustomerAdd::hasTypes() const {
    return Panel1->hasCategories();
}

bool TF_Set_CustomerAdd::addType() {
    return Panel1->addChild();
}

void TF_Set_CustomerAdd::SpeedButton1Click() {
    Panel1->confirm();
}

CategoryTree TF_Set_CustomerAdd::tree() const {
    return Panel1->toTree();
}

bool TF_Set_CustomerAdd::treeEdited() const {
    return Panel1->treeEdited();
}

void TF_Set_CustomerAdd::reject() {
    // Esc, "退出(Esc)" and the window's close button all leave here.
    if (changes_.isModified() &&
        !messages_.question(Messages::SystemPrompt(), QStringLiteral("客户信息已修改，是否放弃修改？")))
        return;
    QDialog::reject();
}
