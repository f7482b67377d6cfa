/*
 * Builds an import wizard for parts on the part column mapping, adds a warehouse row to the base
 * wizard's extra area, and passes the start check and the run to PartImport. The row shows only
 * while the mapping includes a stock quantity. mappingChanged keeps the row in step with the
 * mapping, and the constructor calls it once so the row starts in the right state. The chosen
 * warehouse name goes to both the check and the import.
 */
#include "TF_M_Input_new.h"

#include "formkit.h"
#include "partcatalog.h"
#include "partimport.h"
#include "tdm.h"
#include "warehouses.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TF_M_Input_new::TF_M_Input_new(TDM& dm, Messages& messages, QWidget* parent)
    : ImportWizard(dm, messages, QStringLiteral("导入商品信息"), PartImport::newMapping(), parent) {
    setObjectName(QStringLiteral("F_M_Input_new"));
    auto* row = new QHBoxLayout(extraArea());
    row->setContentsMargins(0, 0, 0, 0);
    WarehouseLabel = new QLabel(QStringLiteral("存放仓库："), extraArea());
    AdvComboBox2 = FormKit::named<QComboBox>("AdvComboBox2", extraArea());
    AdvComboBox2->addItems(Warehouses::names(dm.db()));
    // Starts with no warehouse chosen, so checkStart passes an empty name until the operator picks
    // one.
    AdvComboBox2->setCurrentIndex(-1);
    row->addWidget(WarehouseLabel);
    row->addWidget(AdvComboBox2, 1);
    // Reserves the row's height in the area, so the room stays in place while mappingChanged hides
    // the row.
    extraArea()->setMinimumHeight(row->sizeHint().height());
    mappingChanged();
}

Check TF_M_Input_new::checkStart() const {
    // A name is passed only while an entry is selected; index -1 gives an empty string.
    return PartImport::checkStart(mapping(), AdvComboBox2->currentIndex() >= 0 ? AdvComboBox2->currentText()
                                                                               : QString());
}

SheetImport::Outcome TF_M_Input_new::run(const Workbook& book, const SheetImport::Progress& progress) {
    return PartImport::run(dm_, book, mapping(), AdvComboBox2->currentText(), progress);
}

void TF_M_Input_new::mappingChanged() {
    // With no stock quantity mapped there is nothing to place in a warehouse, so neither the label
    // nor the combo is shown.
    const bool stock = mapping().isMapped(PartImport::StockQty);
    WarehouseLabel->setVisible(stock);
    AdvComboBox2->setVisible(stock);
}
