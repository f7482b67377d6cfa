#pragma once

#include "importwizard.h"

class QComboBox;
class QLabel;

// "导入商品信息": parts, with their opening stock in one warehouse, from a
// workbook.
class TF_M_Input_new : public ImportWizard {
    Q_OBJECT
public:
    TF_M_Input_new(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    QLabel* WarehouseLabel = nullptr;
    QComboBox* AdvComboBox2 = nullptr; // "存放仓库：", shown while a stock quantity is mapped

protected:
    Check checkStart() const override;
    SheetImport::Outcome run(const Workbook& book, const SheetImport::Progress& progress) override;
    void mappingChanged() override;
};
