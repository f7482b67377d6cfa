#include "TF_Set_Personnel.h"

#include "TF_Set_PersonnelAdd.h"
#include "datagrid.h"
#include "employees.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCode = QStringLiteral("Personnel_id");

const std::vector<std::pair<QString, QString>>& gridColumns() {
    static const std::vector<std::pair<QString, QString>> columns{{"Personnel_id", "员工编号"},
                                                                  {"Personnel_Name", "员工姓名"},
                                                                  {"Personnel_Section", "所在部门"},
                                                                  {"Personnel_Stop", "是否禁用"},
                                                                  {"Personnel_Repair", "是否维修人员"},
                                                                  {"Personnel_Group", "班组"},
                                                                  {"Personnel_BZ", "备注"}};
    return columns;
}

} // namespace

TF_Set_Personnel::TF_Set_Personnel(TDM& dm, Messages& messages, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Set_Personnel"));
    setWindowTitle(QStringLiteral("员工设置"));
    buildUi();
    search();
    // Whether an employee is a mechanic, and his work group, are shown on demand.
    for (const char* hidden : {"Personnel_Repair", "Personnel_Group"})
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QString::fromLatin1(hidden)), true);
    RecordScreens::setColumnWidths(
        DBGridEh1,
        {{"Personnel_id", 80}, {"Personnel_Name", 140}, {"Personnel_Section", 140}, {"Personnel_BZ", 240}});
    restoreGridLayouts();
}

TF_Set_Personnel::~TF_Set_Personnel() = default;

void TF_Set_Personnel::buildUi() {
    using RecordScreens::menuItem;
    using RecordScreens::toolButton;
    resize(900, 600);

    SpeedButton1 = toolButton(QStringLiteral("添加员工"), "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 =
        toolButton(QStringLiteral("修改员工"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("删除员工"), "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("导出员工"), "SpeedButton4", QStyle::SP_DialogSaveButton, this);
    SpeedButton5 =
        toolButton(QStringLiteral("打印"), "SpeedButton5", QStyle::SP_FileDialogContentsView, this);
    SpeedButton6 = toolButton(QStringLiteral("退出"), "SpeedButton6", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton6);

    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("显示禁用员工"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setFixedWidth(220);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto* filterBar = new QHBoxLayout;
    filterBar->addWidget(CheckBox1);
    filterBar->addSpacing(16);
    filterBar->addWidget(new QLabel(QStringLiteral("员工编号或名称："), this));
    filterBar->addWidget(AdvEdit1);
    filterBar->addWidget(BitBtn1);
    filterBar->addStretch();

    PersonnelList = new SqlList(messages_, this);
    PersonnelList->setObjectName(QStringLiteral("PersonnelList"));
    PersonnelList->setDatabase(dm_.db());
    SqlListModel* model = PersonnelList->model();
    QStringList fields;
    for (const auto& [field, title] : gridColumns()) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setCheckFields({QStringLiteral("Personnel_Stop"), QStringLiteral("Personnel_Repair")});
    model->setKeyField(kCode);
    DBGridEh1 = PersonnelList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->setFooter(kCode, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Personnel_Name"), DataGrid::FooterKind::Count);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addLayout(filterBar);
    layout->addWidget(PersonnelList, 1);

    PopupMenu1 = FormKit::named<QMenu>("PopupMenu1", this);
    QAction* n1 = menuItem(PopupMenu1, QStringLiteral("设置显示列"), "N1");
    PopupMenu1->addSeparator();
    QAction* n3 = menuItem(PopupMenu1, QStringLiteral("添加员工"), "N3");
    QAction* n4 = menuItem(PopupMenu1, QStringLiteral("修改员工"), "N4");
    QAction* n5 = menuItem(PopupMenu1, QStringLiteral("删除员工"), "N5");
    PopupMenu1->addSeparator();
    QAction* n7 = menuItem(PopupMenu1, QStringLiteral("导    出"), "N7");
    QAction* n8 = menuItem(PopupMenu1, QStringLiteral("打    印"), "N8");

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { close(); });
    connect(n1, &QAction::triggered, this, [this] { DBGridEh1->SeTtitle(); });
    connect(n3, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(n4, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    connect(n5, &QAction::triggered, this, [this] { SpeedButton3Click(); });
    connect(n7, &QAction::triggered, this, [this] { SpeedButton4Click(); });
    connect(n8, &QAction::triggered, this, [this] { SpeedButton5Click(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(DBGridEh1->viewport()->mapToGlobal(pos)); });
}

// ------------------------------------------------------------------- list

void TF_Set_Personnel::search(const QString& locateCode) {
    PersonnelList->clearFilter();
    PersonnelList->run(Employees::listStatement(AdvEdit1->text(), CheckBox1->isChecked()));
    if (!locateCode.isEmpty()) PersonnelList->locate(kCode, locateCode);
}

QString TF_Set_Personnel::currentCode() const {
    return PersonnelList->currentValue(kCode).toString();
}

int TF_Set_Personnel::rowCount() const {
    return PersonnelList->rowCount();
}

QStringList TF_Set_Personnel::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : PersonnelList->listedValues(kCode))
        codes << code.toString();
    return codes;
}

// --------------------------------------------------------------- commands

void TF_Set_Personnel::openEditor(bool modify) {
    std::optional<Employees::EmployeeRecord> employee;
    if (modify) {
        const QString code = currentCode();
        if (!guarded(messages_, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                employee = Employees::load(dm_.db(), code);
            }))
            return;
        if (!employee) {
            PersonnelList->reload();
            return;
        }
    }
    TF_Set_PersonnelAdd editor(dm_, messages_, this);
    if (employee)
        editor.setModifyForm(*employee);
    else
        editor.savedContinuing = [this] { PersonnelList->reload(); };
    if (runModal(editor) != QDialog::Accepted) return;
    PersonnelList->reload();
    PersonnelList->locate(kCode, editor.code());
}

void TF_Set_Personnel::SpeedButton1Click() {
    openEditor(false);
}

void TF_Set_Personnel::SpeedButton2Click() {
    if (rowCount() == 0) return;
    openEditor(true);
}

void TF_Set_Personnel::SpeedButton3Click() {
    if (rowCount() == 0) return;
    const QString code = currentCode();
    bool removed = false;
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (showRefusal(messages_, this, Employees::deleteRefusal(dm_.db(), code))) return;
        if (!messages_.question(Messages::SystemPrompt(), Employees::DeleteQuestion)) return;
        if (showRefusal(messages_, this, Employees::remove(dm_.db(), code))) return;
        removed = true;
    });
    if (removed) PersonnelList->reload();
}

void TF_Set_Personnel::SpeedButton4Click() {
    if (rowCount() == 0) return;
    DBGridEh1->exportWithDialog(messages_);
}

void TF_Set_Personnel::SpeedButton5Click() {
    DBGridEh1->printPreview(QStringLiteral("员工信息表"));
}

// ---------------------------------------------------------------- the form

void TF_Set_Personnel::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
}

void TF_Set_Personnel::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}

void TF_Set_Personnel::FormClose() {
    PersonnelList->model()->clear();
}
