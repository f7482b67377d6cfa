#pragma once

#include "importwizard.h"
#include "stockcount.h"

class QComboBox;

// "导入配件": counted quantities of a count sheet from a workbook. With a
// sheet open on the count form the lines are added to it (its warehouse
// cannot be changed here); otherwise the import starts a new sheet of the
// warehouse chosen.
class TF_KcPd_in : public ImportWizard {
    Q_OBJECT
public:
    TF_KcPd_in(TDM& dm, Messages& messages, const StockCount::Sheet& open, QWidget* parent = nullptr);

    // The sheet the import wrote to (not open before the first import).
    const StockCount::Sheet& sheet() const { return sheet_; }
    bool imported() const { return imported_; }

    QComboBox* AdvComboBox1 = nullptr; // "选择盘点仓库："

protected:
    Check checkStart() const override;
    SheetImport::Outcome run(const Workbook& book, const SheetImport::Progress& progress) override;
    int headerColumns() const override;

private:
    QString warehouse() const;

    StockCount::Sheet sheet_;
    bool imported_ = false;
};
