#pragma once

#include "TF_PartnerAccounts.h"
#include "receivables.h"

// "收款账务": the partner accounts of the customers, what each customer owes
// and has paid with the customer's documents, every sales-side document with
// its part lines, the documents of the period with the money they carried,
// and the sold lines with their reconciliation tick. "收款" enters a
// customer receipt.
class TF_SK : public TF_PartnerAccounts {
    Q_OBJECT
public:
    // `trees` gives the customer-type tree the type filter copies (none: the
    // tree is read from the database).
    TF_SK(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    // The customer side's words for the form's texts and statements.
    static const PartnerAccountsSide& side();

    // "收款" takes the receipt in the customer receipt form unless replaced.
    void setReceiptStarter(std::function<bool(const QString& customerId)> start) {
        setStarter(std::move(start));
    }

    // The lists under the customer side's names.
    SqlList* Totals = nullptr;       // view 1
    SqlList* CustomerDocs = nullptr; // its documents
};
