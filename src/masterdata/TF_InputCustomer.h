#pragma once

#include "importwizard.h"

// "导入客户信息": customers, with their opening balances, from a workbook.
class TF_InputCustomer : public ImportWizard {
    Q_OBJECT
public:
    TF_InputCustomer(TDM& dm, Messages& messages, QWidget* parent = nullptr);

protected:
    Check checkStart() const override;
    SheetImport::Outcome run(const Workbook& book, const SheetImport::Progress& progress) override;
};
