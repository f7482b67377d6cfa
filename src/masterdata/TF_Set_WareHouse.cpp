#include "TF_Set_WareHouse.h"

#include "changes.h"
#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("W_Name");
} // namespace

TF_Set_WareHouse::TF_Set_WareHouse(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using RecordScreens::toolButton;
    setObjectName(QStringLiteral("F_Set_WareHouse"));
    setWindowTitle(QStringLiteral("仓库设置"));

    SpeedButton1 = toolButton(QStringLiteral("添加仓库"), "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 =
        toolButton(QStringLiteral("修改仓库"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("删除仓库"), "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton4);

    WareList = new SqlList(messages_, this);
    WareList->setObjectName(QStringLiteral("WareList"));
    WareList->setDatabase(dm_.db());
    SqlListModel* model = WareList->model();
    model->setFields({kName});
    model->setFieldTitle(kName, QStringLiteral("仓库名称"));
    model->setKeyField(kId);
    DBGridEh1 = WareList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFooter(kName, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    Panel1 = FormKit::named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", Panel1);
    AdvEdit1->setMaxLength(FieldLengths::ShortText);
    BitBtn1 = FormKit::button(QStringLiteral("保存"), "BitBtn1", Panel1);
    BitBtn2 = FormKit::button(QStringLiteral("退出"), "BitBtn2", Panel1);
    auto* entry = new QHBoxLayout(Panel1);
    entry->setContentsMargins(8, 6, 8, 6);
    auto* label = new QLabel(QStringLiteral("仓库名称："), Panel1);
    label->setBuddy(AdvEdit1);
    entry->addWidget(label);
    entry->addWidget(AdvEdit1, 1);
    entry->addWidget(BitBtn1);
    entry->addWidget(BitBtn2);
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addWidget(WareList, 1);
    layout->addWidget(Panel1);
    resize(420, 440);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    // The panel goes when the operator turns to another control of the
    // dialog (not when a message box takes the focus for a while).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !Panel1->isHidden() && !Panel1->isAncestorOf(now)) Panel1->hide();
    });

    WareList->run(Warehouses::listStatement());
}

TF_Set_WareHouse::~TF_Set_WareHouse() = default;

std::optional<Warehouses::Warehouse> TF_Set_WareHouse::current() const {
    if (rowCount() == 0) return std::nullopt;
    return Warehouses::Warehouse{WareList->currentValue(kId).toString(),
                                 WareList->currentValue(kName).toString()};
}

QStringList TF_Set_WareHouse::listedNames() const {
    QStringList names;
    for (const QVariant& name : WareList->listedValues(kName))
        names << name.toString();
    return names;
}

int TF_Set_WareHouse::rowCount() const {
    return WareList->rowCount();
}

void TF_Set_WareHouse::showPanel(const QString& name) {
    FieldLengths::setStoredText(AdvEdit1, name);
    Panel1->show();
    AdvEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Set_WareHouse::SpeedButton1Click() {
    EditMode = 1;
    editing_ = {};
    showPanel(QString());
}

void TF_Set_WareHouse::SpeedButton2Click() {
    const std::optional<Warehouses::Warehouse> w = current();
    if (!w) return;
    EditMode = 2;
    editing_ = *w;
    showPanel(w->W_Name);
}

void TF_Set_WareHouse::BitBtn1Click() {
    if (Panel1->isHidden()) return;
    Check refused;
    const bool ran = guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        refused = EditMode == 1 ? Warehouses::add(dm_.db(), AdvEdit1->text())
                                : Warehouses::rename(dm_, editing_, AdvEdit1->text());
    });
    if (!ran) return; // the panel stays open with its input
    if (showRefusal(messages_, this, RecordScreens::onControls(refused, {{"W_Name", "AdvEdit1"}}))) return;
    changed_ = true;
    WareList->reload();
    Panel1->hide();
}

void TF_Set_WareHouse::BitBtn2Click() {
    Panel1->hide();
}

void TF_Set_WareHouse::SpeedButton3Click() {
    const std::optional<Warehouses::Warehouse> w = current();
    if (!w) return;
    if (!RecordScreens::removeRecord(
            messages_, this, Messages::SystemInfo(), [&] { return Warehouses::deleteRefusal(dm_.db(), *w); },
            Warehouses::DeleteQuestion, [&] { return Warehouses::remove(dm_, *w); }))
        return;
    changed_ = true;
    WareList->reload();
}

void TF_Set_WareHouse::done(int result) {
    // The operator's warehouses as they are now; screens showing warehouse
    // lists read them again.
    guarded(messages_, Messages::SystemInfo(), [this] { dm_.LoadUserWarehouses(); });
    if (changed_) ChangeHub::announce(dm_.db(), Change::LookupLists | Change::Operators);
    changed_ = false;
    WareList->model()->clear();
    QDialog::done(result);
}
