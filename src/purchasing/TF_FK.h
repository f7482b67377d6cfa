#pragma once

#include "TF_QueryFrame.h"
#include "payables.h"

class QCheckBox;
class QComboBox;
class QLabel;

// "付款账务": what the shop owes each supplier with the supplier's documents,
// every purchase-side document with its lines, the documents that carried
// money, and the purchase lines with their reconciliation tick, the only
// thing this form writes.
class TF_FK : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_FK(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    Payables::Filters filters() const;

    // "付款": the supplier payment for the supplier of the current row, when
    // the operator holds the right; the query runs again after a saved
    // payment. The button shows only once a payment form is offered here:
    // `startPayment(supplierId)` returns true when a payment was saved.
    void SpeedButton2Click();
    void setPaymentStarter(std::function<bool(const QString& supplierId)> start);
    QToolButton* SpeedButton2 = nullptr;

    // Turns the tick of the current line of view 4 over, runs view 4 again
    // and returns to the line.
    void toggleReconciled();

    QComboBox* AdvComboBox4 = nullptr;      // 经办人
    QueryPartnerBox* AdvEditBtn2 = nullptr; // 供货商名称
    QCheckBox* CheckBox1 = nullptr;         // 显示所有账务
    SqlList* Totals = nullptr;              // view 1
    SqlList* SupplierDocs = nullptr;        // its documents
    QLabel* SupplierDocsHeader = nullptr;
    SqlList* Ledger = nullptr;      // view 2
    SqlList* LedgerLines = nullptr; // its lines
    QLabel* LedgerLinesHeader = nullptr;
    SqlList* Payments = nullptr;  // view 3
    SqlList* Reconcile = nullptr; // view 4

    enum View { TotalsView, LedgerView, PaymentsView, ReconcileView };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSupplierDocuments();
    void showLedgerLines();
    std::function<bool(const QString&)> startPayment_;
};
