/*
 * Builds an import wizard around the customer column mapping and passes its start check and its
 * run to CustomerImport, each with the wizard's current mapping, and the run with the data module.
 */
#include "TF_InputCustomer.h"

#include "customerimport.h"

TF_InputCustomer::TF_InputCustomer(TDM& dm, Messages& messages, QWidget* parent)
    : ImportWizard(dm, messages, QStringLiteral("导入客户信息"), CustomerImport::newMapping(), parent) {
    setObjectName(QStringLiteral("F_InputCustomer"));
}

Check TF_InputCustomer::checkStart() const {
    return CustomerImport::checkStart(mapping());
}

SheetImport::Outcome TF_InputCustomer::run(const Workbook& book, const SheetImport::Progress& progress) {
    return CustomerImport::run(dm_, book, mapping(), progress);
}
