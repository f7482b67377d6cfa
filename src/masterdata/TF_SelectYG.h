#pragma once

#include "employees.h"
#include "recordpicker.h"

class TDM;

// "选择员工": the employee picker (the mechanic of a repair order, the
// handler of a document). Lists the enabled employees whose code, name or
// short code holds the search text; Enter in the search box searches.
class TF_SelectYG : public RecordPicker {
    Q_OBJECT
public:
    TF_SelectYG(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The picker as the document forms open it: the search box holding
    // `text`, searched once, shown modally. The chosen employee, nullopt when
    // the operator cancelled.
    static std::optional<Employees::EmployeeRecord> pick(TDM& dm, Messages& messages, const QString& text,
                                                         QWidget* parent = nullptr);

protected:
    Statement statement(const QString& text) const override;
    std::optional<QString> addRecord() override;
    std::optional<QString> modifyRecord(const QString& code) override;

private:
    TDM& dm_;
};
