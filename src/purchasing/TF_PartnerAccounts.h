#pragma once

#include "TF_QueryFrame.h"
#include "rightstable.h"
#include "settlement.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
struct CategoryTrees;

// The filter bar of the partner accounts, as each side's statements take it.
struct PartnerAccountsFilters {
    QDate first;
    QDate last;                // included
    QString employee;          // exact name; empty: all
    QString partner;           // exact name; empty: all
    QStringList partnerTypes;  // type codes of the chosen node and its descendants; empty: all
    bool allAccounts = false;  // "显示所有账务"
    bool allOpenAccounts = false;  // "显示所有欠款账务"
    bool allOpenDocuments = false; // "显示所有欠款单据"
};

// What one side of the partner accounts shows and reads: the supplier side
// "付款账务" or the customer side "收款账务".
struct PartnerAccountsSide {
    PartnerSettlement::Side side; // the payment form and the settlement history it opens
    QString formName;             // also the section of the grid layouts
    QString caption;
    RightId startRight;           // the right "付款"/"收款" needs
    QString startCaption;         // "付款" / "收款"
    QString procedureCaption;     // "付款过程" / "收款过程"
    // The filter bar: the partner field, and the partner-type tree before it
    // (typeCaption empty: none).
    std::function<QueryPartnerBox*(TF_QueryFrame&)> partnerBox;
    QString typeCaption;
    TreeTable typeTree = TreeTable::Customer_Type;
    QString allTypes;
    // Beside "显示所有账务": a note, or the open-amount boxes ("显示所有欠款账务"
    // on view 1, "显示所有欠款单据" on view 2).
    QString allAccountsNote;
    bool openFilters = false;
    // The partner's code and name fields in views 1 and 3.
    QString idField;
    QString nameField;
    // Views: titles, print titles, the document header columns (view 2 and
    // the panel of view 1) and the columns of the other lists.
    QString totalsTitle;
    QString partnerDocsTitle; // the panel of view 1
    QString partnerDocsLabel; // its header before the partner's name
    QString ledgerTitle;
    QString ledgerPrintTitle;
    QString moneyTitle; // view 3, also its print title
    QString reconcileTitle;
    QString reconcilePrintTitle;
    QString ledgerAction; // view 1's entry for view 2 (view 3's is "查看" + moneyTitle)
    QList<QueryColumn> totalsColumns;
    QList<QueryColumn> headerColumns;
    QList<QueryColumn> lineColumns;
    QList<QueryColumn> moneyColumns;
    QList<QueryColumn> reconcileColumns;
    // "单据过滤" of view 2: each entry's caption and document kind.
    QList<std::pair<QString, int>> kinds;
    bool linesOpenDocument = false; // a double-click on the panel of view 2 opens its document
    // The statements.
    std::function<Statement(const PartnerAccountsFilters&)> totals;
    std::function<Statement(const PartnerAccountsFilters&, const QString& partnerId)> partnerDocuments;
    std::function<Statement(const PartnerAccountsFilters&, std::optional<int> kind)> ledger;
    std::function<Statement(const QString& id, int kind)> ledgerLines;
    std::function<Statement(const PartnerAccountsFilters&)> money;
    std::function<Statement(const PartnerAccountsFilters&)> reconciliation;
    std::function<bool(const QSqlDatabase&, qint64 autoId, bool ticked)> setReconciled;
    std::function<std::optional<QueryFrame::DocumentRef>(int kind, const QString& id)> headerDocument;
    std::function<std::optional<QueryFrame::DocumentRef>(int zt, const QString& id)> lineDocument;
};

// The partner accounts of one side: what each partner owes or is owed with
// the partner's documents, every document of the side with its lines, the
// documents that carried money, and the lines with their reconciliation
// tick, the only thing this form writes. "付款"/"收款" starts the payment
// form for the partner of the current row.
class TF_PartnerAccounts : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the partner-type tree the type filter copies (none: the
    // tree is read from the database).
    TF_PartnerAccounts(TDM& dm, Messages& messages, const PartnerAccountsSide& side, const CategoryTrees* trees,
                       QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    PartnerAccountsFilters filters() const;

    // Presets the partner and ticks "显示所有账务", then runs the query.
    void showAccountsOf(const QString& partnerName);

    // "付款"/"收款": the payment for the partner of the current row, when the
    // operator holds the right; the query runs again after a saved payment.
    // The button shows only while a payment form is offered:
    // `start(partnerId)` returns true when a payment was saved.
    void SpeedButton2Click();
    void setStarter(std::function<bool(const QString& partnerId)> start);
    QToolButton* SpeedButton2 = nullptr;

    // "付款过程"/"收款过程" of the current document of view 2.
    void showProcedure();

    // Turns the tick of the current line of view 4 over, runs view 4 again
    // and returns to the line.
    void toggleReconciled();

    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // the partner type, where the side has one
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // the partner's name
    QCheckBox* CheckBox1 = nullptr;          // 显示所有账务
    QCheckBox* CheckBox2 = nullptr;          // 显示所有欠款账务, where the side has it
    QCheckBox* CheckBox3 = nullptr;          // 显示所有欠款单据, where the side has it
    SqlList* PartnerTotals = nullptr;        // view 1
    SqlList* PartnerDocs = nullptr;          // its documents
    QLabel* PartnerDocsHeader = nullptr;
    SqlList* Ledger = nullptr;      // view 2
    SqlList* LedgerLines = nullptr; // its lines
    QLabel* LedgerLinesHeader = nullptr;
    SqlList* MoneyDocs = nullptr; // view 3
    SqlList* Reconcile = nullptr; // view 4

    enum View { TotalsView, LedgerView, MoneyView, ReconcileView };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPartnerDocuments();
    void showLedgerLines();
    void runLedger(std::optional<int> kind);
    const PartnerAccountsSide& side_;
    std::function<bool(const QString&)> start_;
};
