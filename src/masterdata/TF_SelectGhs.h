#pragma once

#include "recordpicker.h"
#include "suppliers.h"

#include <functional>

class TDM;
class TF_Set_ProvideAdd;

// "选择供货商": the supplier picker of the purchase, purchase-return and
// supplier-payment forms. Lists the enabled suppliers whose code, name,
// short code or telephone holds the search text; Enter in the search box
// chooses the one supplier it finds.
class TF_SelectGhs : public RecordPicker {
    Q_OBJECT
public:
    TF_SelectGhs(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The picker as the document forms open it: the search box empty, so
    // that every enabled supplier is listed, shown modally. The chosen
    // supplier, nullopt when the operator cancelled.
    static std::optional<Suppliers::SupplierRecord> pick(TDM& dm, Messages& messages,
                                                         QWidget* parent = nullptr);

protected:
    Statement statement(const QString& text) const override;
    std::optional<QString> addRecord() override;
    std::optional<QString> modifyRecord(const QString& code) override;

private:
    TDM& dm_;
};
