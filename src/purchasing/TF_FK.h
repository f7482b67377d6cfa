#pragma once

#include "TF_PartnerAccounts.h"
#include "payables.h"

// "付款账务": the partner accounts of the suppliers, what the shop owes each
// supplier with the supplier's documents, every purchase-side document with
// its lines, the documents that carried money, and the purchase lines with
// their reconciliation tick.
class TF_FK : public TF_PartnerAccounts {
    Q_OBJECT
public:
    TF_FK(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The supplier side's words for the form's texts and statements.
    static const PartnerAccountsSide& side();

    // "付款" shows only once a payment form is offered here.
    void setPaymentStarter(std::function<bool(const QString& supplierId)> start) {
        setStarter(std::move(start));
    }

    // The lists under the supplier side's names.
    SqlList* Totals = nullptr;       // view 1
    SqlList* SupplierDocs = nullptr; // its documents
};
