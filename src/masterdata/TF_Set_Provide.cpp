#include "TF_Set_Provide.h"

#include "TF_Set_ProvideAdd.h"
#include "changes.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "suppliers.h"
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

const QString kCode = QStringLiteral("Provide_id");

// The grid's columns in their order, with their titles; the balances are
// read but not shown.
const std::vector<std::pair<QString, QString>>& gridColumns() {
    static const std::vector<std::pair<QString, QString>> columns{
        {"Provide_id", "供货商编号"}, {"Provide_Name", "供货商名称"},  {"Provide_Linkman", "联系人"},
        {"Provide_Tel", "联系电话"},  {"Provide_Address", "联系地址"}, {"mr", "默认供货商"},
        {"Provide_Stop", "是否禁用"}, {"Provide_BZ", "备注"}};
    return columns;
}

} // namespace

TF_Set_Provide::TF_Set_Provide(TDM& dm, Messages& messages, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Set_Provide"));
    setWindowTitle(QStringLiteral("供货商设置"));
    buildUi();
    search();
    // Balances changed by a posting elsewhere show at once.
    ChangeHub::follow(this, Change::PartnerBalances, [this] { ProvideList->refresh(); });
    // Names and addresses are long; a saved layout wins over these widths.
    RecordScreens::setColumnWidths(DBGridEh1, {{"Provide_id", 80},
                                               {"Provide_Name", 260},
                                               {"Provide_Tel", 120},
                                               {"Provide_Address", 280},
                                               {"Provide_BZ", 180}});
    restoreGridLayouts();
}

TF_Set_Provide::~TF_Set_Provide() = default;

void TF_Set_Provide::buildUi() {
    using RecordScreens::menuItem;
    using RecordScreens::toolButton;
    resize(1000, 600);

    SpeedButton1 = toolButton(QStringLiteral("添加"), "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton1->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton2 =
        toolButton(QStringLiteral("修改"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton2->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton3 = toolButton(QStringLiteral("删除"), "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton3->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton4 = toolButton(QStringLiteral("导出"), "SpeedButton4", QStyle::SP_DialogSaveButton, this);
    SpeedButton4->setToolTip(QStringLiteral("快捷键是：F5"));
    SpeedButton5 =
        toolButton(QStringLiteral("打印"), "SpeedButton5", QStyle::SP_FileDialogContentsView, this);
    SpeedButton5->setToolTip(QStringLiteral("快捷键是：F6"));
    SpeedButton6 = toolButton(QStringLiteral("退出"), "SpeedButton6", QStyle::SP_DialogCloseButton, this);
    SpeedButton6->setToolTip(QStringLiteral("快捷键是：Esc"));

    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setFixedWidth(220);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    BitBtn1 = FormKit::button(QStringLiteral("查询"), "BitBtn1", this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("显示禁用供货商"));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b :
         {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(new QLabel(QStringLiteral("供货商编号或名称："), this));
    toolbar->addWidget(AdvEdit1);
    toolbar->addWidget(BitBtn1);
    toolbar->addSpacing(8);
    toolbar->addWidget(CheckBox1);

    ProvideList = new SqlList(messages_, this);
    ProvideList->setObjectName(QStringLiteral("ProvideList"));
    ProvideList->setDatabase(dm_.db());
    SqlListModel* model = ProvideList->model();
    QStringList fields;
    for (const auto& [field, title] : gridColumns()) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setCheckFields({QStringLiteral("mr"), QStringLiteral("Provide_Stop")});
    model->setKeyField(kCode);
    DBGridEh1 = ProvideList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->setFooter(kCode, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Provide_Name"), DataGrid::FooterKind::Count);

    StatusBar1 = FormKit::named<QLabel>("StatusBar1", this);
    StatusBar1->setText(QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addWidget(ProvideList, 1);
    layout->addWidget(StatusBar1);

    PopupMenu1 = FormKit::named<QMenu>("PopupMenu1", this);
    QAction* n1 = menuItem(PopupMenu1, QStringLiteral("设置显示列"), "N1");
    PopupMenu1->addSeparator();
    QAction* n3 = menuItem(PopupMenu1, QStringLiteral("添加供货商"), "N3");
    QAction* n4 = menuItem(PopupMenu1, QStringLiteral("修改供货商"), "N4");
    QAction* n5 = menuItem(PopupMenu1, QStringLiteral("删除供货商"), "N5");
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

void TF_Set_Provide::search(const QString& locateCode) {
    ProvideList->clearFilter();
    ProvideList->run(Suppliers::listStatement(AdvEdit1->text(), CheckBox1->isChecked()));
    if (!locateCode.isEmpty()) ProvideList->locate(kCode, locateCode);
}

QString TF_Set_Provide::currentCode() const {
    return ProvideList->currentValue(kCode).toString();
}

int TF_Set_Provide::rowCount() const {
    return ProvideList->rowCount();
}

QStringList TF_Set_Provide::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : ProvideList->listedValues(kCode))
        codes << code.toString();
    return codes;
}

// --------------------------------------------------------------- commands

void TF_Set_Provide::openEditor(bool modify) {
    std::optional<Suppliers::SupplierRecord> supplier;
    if (modify) {
        const QString code = currentCode();
        if (!guarded(messages_, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                supplier = Suppliers::load(dm_.db(), code);
            }))
            return;
        if (!supplier) {
            // Deleted meanwhile: the list shows what is there now.
            ProvideList->reload();
            return;
        }
    }
    TF_Set_ProvideAdd editor(dm_, messages_, this);
    if (supplier) {
        editor.setModifyForm(*supplier);
    } else {
        // Going on adding, the list follows each save (an empty one too, so
        // that the first supplier shows at once).
        editor.savedContinuing = [this] { ProvideList->reload(); };
    }
    if (runModal(editor) != QDialog::Accepted) return;
    ProvideList->reload();
    ProvideList->locate(kCode, editor.code());
}

void TF_Set_Provide::SpeedButton1Click() {
    openEditor(false);
}

void TF_Set_Provide::SpeedButton2Click() {
    if (rowCount() == 0) return;
    openEditor(true);
}

void TF_Set_Provide::SpeedButton3Click() {
    if (rowCount() == 0) return;
    const QString code = currentCode();
    bool removed = false;
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (showRefusal(messages_, this, Suppliers::deleteRefusal(dm_.db(), code))) return;
        if (!messages_.question(Messages::SystemPrompt(), Suppliers::DeleteQuestion)) return;
        if (showRefusal(messages_, this, Suppliers::remove(dm_.db(), code))) return;
        removed = true;
    });
    if (removed) ProvideList->reload();
}

void TF_Set_Provide::SpeedButton4Click() {
    if (rowCount() == 0) return;
    DBGridEh1->exportWithDialog(messages_);
}

void TF_Set_Provide::SpeedButton5Click() {
    DBGridEh1->printPreview(QStringLiteral("供货商信息表"));
}

// ---------------------------------------------------------------- the form

void TF_Set_Provide::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F2:
        SpeedButton1Click();
        break;
    case Qt::Key_F3:
        SpeedButton2Click();
        break;
    case Qt::Key_F4:
        SpeedButton3Click();
        break;
    case Qt::Key_F5:
        SpeedButton4Click();
        break;
    case Qt::Key_F6:
        SpeedButton5Click();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
}

void TF_Set_Provide::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    QTimer::singleShot(0, AdvEdit1, [edit = AdvEdit1] { edit->setFocus(); });
}

void TF_Set_Provide::FormClose() {
    ProvideList->model()->clear();
}
