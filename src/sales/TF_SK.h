#pragma once

#include "TF_QueryFrame.h"
#include "receivables.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
struct CategoryTrees;

// "收款账务": what each customer owes and has paid with the customer's
// documents, every sales-side document with its part lines, the documents of
// the period with the money they carried, and the sold lines with their
// reconciliation tick, the only thing this form writes. "收款" enters a
// customer receipt.
class TF_SK : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the customer-type tree the type filter copies (none: the
    // tree is read from the database).
    TF_SK(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    Receivables::Filters filters() const;

    // Presets the customer and ticks "显示所有账务" (the sales documents'
    // "客户账务信息"), then runs the query.
    void showAccountsOf(const QString& customerName);

    // "收款": the receipt from the customer of the current row, when the
    // operator holds the right; the query runs again after a saved receipt.
    // `startReceipt(customerId)` returns true when a receipt was saved; it is
    // the customer receipt form unless replaced.
    void SpeedButton2Click();
    void setReceiptStarter(std::function<bool(const QString& customerId)> start);
    QToolButton* SpeedButton2 = nullptr;

    // "收款过程" of the current document of view 2.
    void showProcedure();

    // Turns the tick of the current line of view 4 over, runs view 4 again
    // and returns to the line.
    void toggleReconciled();

    QComboBox* AdvComboBox4 = nullptr;      // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 客户类型
    QueryPartnerBox* AdvEditBtn2 = nullptr; // 客户名称
    QCheckBox* CheckBox1 = nullptr;         // 显示所有账务
    QCheckBox* CheckBox2 = nullptr;         // 显示所有欠款账务
    QCheckBox* CheckBox3 = nullptr;         // 显示所有欠款单据
    SqlList* Totals = nullptr;              // view 1
    SqlList* CustomerDocs = nullptr;        // its documents
    QLabel* CustomerDocsHeader = nullptr;
    SqlList* Ledger = nullptr;      // view 2
    SqlList* LedgerLines = nullptr; // its lines
    QLabel* LedgerLinesHeader = nullptr;
    SqlList* Receipts = nullptr;  // view 3
    SqlList* Reconcile = nullptr; // view 4

    enum View { TotalsView, LedgerView, ReceiptsView, ReconcileView };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCustomerDocuments();
    void showLedgerLines();
    std::function<bool(const QString&)> startReceipt_;
};
