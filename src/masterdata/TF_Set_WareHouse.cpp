/*
 * Edits the warehouse list in a RecordPanelDialog with a one-row entry panel: the name box and the
 * two panel buttons. Rows are keyed by id while only the name is shown. Add, rename and delete go
 * through Warehouses, and closing reloads the operator's warehouses in the data module.
 */
#include "TF_Set_WareHouse.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const RecordPanelDialog::Kind& warehouses() {
    static const RecordPanelDialog::Kind kind{
        "F_Set_WareHouse",     "仓库设置", "仓库", "WareList", "id", {{"W_Name", "仓库名称"}}, {420, 440},
        &Warehouses::listShape};
    return kind;
}
} // namespace

TF_Set_WareHouse::TF_Set_WareHouse(TDM& dm, Messages& messages, QWidget* parent)
    : RecordPanelDialog(warehouses(), dm, messages, parent) {
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    auto* entry = new QHBoxLayout(Panel1);
    entry->setContentsMargins(8, 6, 8, 6);
    auto* label = new QLabel(QStringLiteral("仓库名称："), Panel1);
    label->setBuddy(AdvEdit1);
    entry->addWidget(label);
    entry->addWidget(AdvEdit1, 1);
    entry->addWidget(BitBtn1);
    entry->addWidget(BitBtn2);
    // Enter in the single name box saves directly, through returnPressed rather than an event
    // filter.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    WareList->run(Warehouses::listStatement());
}

std::optional<Warehouses::Warehouse> TF_Set_WareHouse::current() const {
    // No rows give nullopt instead of reading an empty current row.
    if (rowCount() == 0) return std::nullopt;
    return Warehouses::Warehouse{WareList->currentValue(QStringLiteral("id")).toString(),
                                 WareList->currentValue(QStringLiteral("W_Name")).toString()};
}

void TF_Set_WareHouse::startAdd() {
    editing_ = {};
    AdvEdit1->clear();
}

bool TF_Set_WareHouse::startModify() {
    // The edited warehouse keeps its id, so the rename acts on that record while the box holds the
    // new name.
    editing_ = current().value_or(Warehouses::Warehouse{});
    FieldLengths::setStoredText(AdvEdit1, editing_.W_Name);
    return true;
}

Check TF_Set_WareHouse::save() {
    // EditMode 1 adds a warehouse by name alone. Otherwise the remembered warehouse is renamed
    // through the whole data module.
    return EditMode == 1 ? Warehouses::add(dm_.db(), AdvEdit1->text())
                         : Warehouses::rename(dm_, editing_, AdvEdit1->text());
}

bool TF_Set_WareHouse::removeCurrent() {
    const Warehouses::Warehouse w = *current();
    return RecordScreens::removeRecord(
        messages_, this, Messages::SystemInfo(), [&] { return Warehouses::deleteRefusal(dm_.db(), w); },
        Warehouses::DeleteQuestion, [&] { return Warehouses::remove(dm_, w); });
}

void TF_Set_WareHouse::done(int result) {
    // The operator's warehouses as they are now (each add, rename and delete
    // announced its change as it committed).
    guarded(messages_, Messages::SystemInfo(), [this] { dm_.LoadUserWarehouses(); });
    // The base done() is called whatever the reload did.
    RecordPanelDialog::done(result);
}
