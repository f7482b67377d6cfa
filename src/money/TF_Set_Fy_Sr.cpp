/*
 * Shows the money items of one kind and opens a small editor for them. The list dialog runs
 * MoneyItems::listStatement for its kind and shows name and remark; adding opens TF_Fy_Sr with id
 * 0, changing opens it with the current row's id, and deleting asks deleteRefusal and then the
 * operator before MoneyItems::remove. The list is read again only after the editor was accepted or
 * a deletion was confirmed. The editor loads an existing item on construction and, on save, calls
 * add for id 0 or modify otherwise.
 */
#include "TF_Set_Fy_Sr.h"

#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Field names of the list query; id is read from the current row but is not among the shown
// fields.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("mc");
const QString kRemark = QStringLiteral("bz");
} // namespace

TF_Set_Fy_Sr::TF_Set_Fy_Sr(TDM& dm, Messages& messages, MoneyItems::Kind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind) {
    using RecordScreens::toolButton;
    const QString kindText = MoneyItems::kindText(kind);
    setObjectName(QStringLiteral("F_Set_Fy_Sr"));
    setWindowTitle(kindText + QStringLiteral("设置"));

    SpeedButton1 = toolButton(QStringLiteral("添加"), "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 =
        toolButton(QStringLiteral("修改"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("删除"), "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton4);

    ItemList = new SqlList(messages_, this);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setDatabase(dm_.db());
    SqlListModel* model = ItemList->model();
    model->setFields({kName, kRemark});
    model->setFieldTitle(kName, kindText + QStringLiteral("名称"));
    model->setFieldTitle(kRemark, QStringLiteral("备注"));
    DBGridEh1 = ItemList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The name column's footer carries the record-count caption.
    DBGridEh1->setFooter(kName, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setColumnWidth(0, 180);
    DBGridEh1->setColumnWidth(1, 220);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addWidget(ItemList, 1);
    resize(460, 420);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    // A double click on the grid does the same as the change button.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });

    // Runs once here; later changes call reload() on the list.
    ItemList->run(MoneyItems::listStatement(kind_));
}

void TF_Set_Fy_Sr::SpeedButton1Click() {
    TF_Fy_Sr editor(dm_, messages_, kind_, 0, this);
    if (runModal(editor) == QDialog::Accepted) ItemList->reload();
}

void TF_Set_Fy_Sr::SpeedButton2Click() {
    // An empty list has no current row, so nothing opens.
    if (ItemList->rowCount() == 0) return;
    const qint64 id = ItemList->currentValue(kId).toLongLong();
    TF_Fy_Sr editor(dm_, messages_, kind_, id, this);
    if (runModal(editor) == QDialog::Accepted) ItemList->reload();
}

void TF_Set_Fy_Sr::SpeedButton3Click() {
    if (ItemList->rowCount() == 0) return;
    const qint64 id = ItemList->currentValue(kId).toLongLong();
    const QString name = ItemList->currentValue(kName).toString();
    bool confirmed = false;
    // The refusal check, the question and the removal share one guarded call, so a failure at any
    // step is reported under the save-failed title and the later steps are skipped.
    guarded(messages_, Messages::SaveFailed(), [&] {
        // A refusal ends the deletion before the operator is asked anything.
        if (showRefusal(messages_, this, MoneyItems::deleteRefusal(dm_.db(), kind_, id))) return;
        if (!messages_.question(Messages::SystemPrompt(), MoneyItems::DeleteQuestion)) return;
        // Set before remove() so the list is read again even when that call refuses.
        confirmed = true;
        showRefusal(messages_, this, MoneyItems::remove(dm_.db(), kind_, id, name));
    });
    // Read again also when the set was found changed.
    if (confirmed) ItemList->reload();
}

// ItemId 0 means a new item; any other value names the item to change.
TF_Fy_Sr::TF_Fy_Sr(TDM& dm, Messages& messages, MoneyItems::Kind kind, qint64 itemId, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind), ItemId(itemId) {
    const QString kindText = MoneyItems::kindText(kind);
    setObjectName(QStringLiteral("F_Fy_Sr"));
    setWindowTitle(kindText + QStringLiteral("设置"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", this);
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出"), "Button2", this);
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, kindText + QStringLiteral("名称："), AdvEdit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("备    注："), AdvEdit2);
    grid->setColumnStretch(1, 1);
    auto* keys = new DialogKeys(this);
    keys->setEnterOrder({AdvEdit1, AdvEdit2, Button1});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(340, sizeHint().height());
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // For an existing id the name and remark are loaded; when load() returns nothing the fields
    // stay empty while ItemId still points saving at modify.
    if (ItemId != 0) {
        guarded(messages_, Messages::SystemInfo(), [&] {
            if (const auto item = MoneyItems::load(dm_.db(), ItemId)) {
                AdvEdit1->setText(item->name);
                AdvEdit2->setText(item->remark);
            }
        });
    }
}

void TF_Fy_Sr::Button1Click() {
    Check refused;
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            // The name and remark go to MoneyItems as typed; this dialog itself does no check on
            // them.
            refused = ItemId == 0
                          ? MoneyItems::add(dm_.db(), kind_, AdvEdit1->text(), AdvEdit2->text())
                          : MoneyItems::modify(dm_.db(), kind_, ItemId, AdvEdit1->text(), AdvEdit2->text());
        }))
        return;
    // A refusal keeps the editor open, so the list is not read again.
    if (showRefusal(messages_, this, refused)) return;
    accept();
}
