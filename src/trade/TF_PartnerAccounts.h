#pragma once

#include "TF_QueryFrame.h"
#include "listshape.h"
#include "pagesources.h"
#include "rightstable.h"
#include "settlement.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
struct CategoryTrees;

// The filter bar of the partner accounts, as each side's statements take it.
struct PartnerAccountsFilters {
    QDate first;
    QDate last;                    // included
    QString employee;              // exact name; empty: all
    QString partner;               // exact name; empty: all
    QStringList partnerTypes;      // type codes of the chosen node and its descendants; empty: all
    bool allAccounts = false;      // "显示所有账务"
    bool allOpenAccounts = false;  // "显示所有欠款账务"
    bool allOpenDocuments = false; // "显示所有欠款单据"
};

// What one side of the partner accounts shows and reads: the supplier side
// "付款账务" or the customer side "收款账务".
struct PartnerAccountsSide {
    PartnerSettlement::Side side; // the payment form and the settlement history it opens
    QString formName;             // also the section of the grid layouts
    QString caption;
    RightId startRight;   // the right "付款"/"收款" needs
    QString startCaption; // "付款" / "收款", and with "过程" the settlement history
    // The filter bar: the partner field, and the customer-type tree before it
    // (typeCaption empty: none).
    std::function<QueryPartnerBox*(TF_QueryFrame&)> partnerBox;
    QString typeCaption;
    QString allTypes;
    // Beside "显示所有账务": a note, or the open-amount boxes ("显示所有欠款账务"
    // on view 1, "显示所有欠款单据" on view 2).
    QString allAccountsNote;
    bool openFilters = false;
    // The partner's word ("供货商"/"客户": "供货商名称", "供货商帐务明细"),
    // its code and name fields in views 1 and 3, and the words of the
    // columns: the due and paid fields of the totals (with "_je" of the
    // documents; titled as in the payment form), the price titles of the
    // lines of view 2 and of view 4, their quantity's title, and whether the
    // documents show "还款日期".
    QString partner;
    QString idField;
    QString nameField;
    QString dueField;
    QString paidField;
    QString linePrice;
    QString reconcilePrice;
    QString quantity;
    bool repayDate = false;
    // The views' titles and print titles; view 3 prints under its title.
    QString totalsTitle;
    QString ledgerTitle;
    QString ledgerPrintTitle;
    QString moneyTitle;
    QString reconcileTitle;
    QString reconcilePrintTitle;
    QString ledgerAction; // view 1's entry for view 2 (view 3's is "查看" + moneyTitle)
    // "单据过滤" of view 2: each entry's caption and document kind.
    QList<std::pair<QString, int>> kinds;
    bool linesOpenDocument = false; // a double-click on the panel of view 2 opens its document
    // The kind of the side's own payment documents, which are settled by
    // nothing: the settlement history is not offered on them.
    std::optional<int> paymentKind;
    // The statements, the tick, and the documents of views 2 and 3 (by
    // their kind) and of view 4 (by the line's kind). Views 2 to 4 count and
    // sum their rows from the same rows with their summed figures alone
    // (the *Totals statements).
    using Query = std::function<Statement(const PartnerAccountsFilters&)>;
    using LedgerQuery = std::function<Statement(const PartnerAccountsFilters&, std::optional<int> kind)>;
    Query totals;
    std::function<Statement(const PartnerAccountsFilters&, const QString& partnerId)> partnerDocuments;
    LedgerQuery ledger;
    LedgerQuery ledgerTotals;
    std::function<Statement(const QString& id, int kind)> ledgerLines;
    Query money;
    Query moneyTotals;
    Query reconciliation;
    Query reconciliationTotals;
    // The order values of view 4's lines, which count a line's place.
    std::function<PlaceRows(const PartnerAccountsFilters&)> reconciliationPlaces;
    // How the lists of documents (views 2 and 3, the partner's documents)
    // and the lines of view 4 read their rows.
    ListShape documentsShape;
    ListShape linesShape;
    std::function<bool(const QSqlDatabase&, qint64 autoId, bool ticked)> setReconciled;
    QueryFrame::DocumentLookup headerDocument;
    QueryFrame::DocumentLookup lineDocument;
};

// A statement of one side's own filters `Filters` as the form's filters
// give them (`convert`), with any further arguments.
template <class Filters, class... Args>
auto partnerStatement(Filters (*convert)(const PartnerAccountsFilters&),
                      Statement (*make)(const Filters&, Args...)) {
    return
        [convert, make](const PartnerAccountsFilters& f, Args... args) { return make(convert(f), args...); };
}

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
    TF_PartnerAccounts(TDM& dm, Messages& messages, const PartnerAccountsSide& side,
                       const CategoryTrees* trees, QWidget* parent = nullptr);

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

    // "付款过程"/"收款过程" of the current document of view 2; its menu
    // entry is disabled on a payment of a side that names its kind.
    void showProcedure();
    bool hasProcedure() const;
    QAction* ProcedureAction = nullptr;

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
    // The header of the panel of view 1, before the partner's name.
    QString partnerDocsLabel() const;
    void showPartnerDocuments();
    void showLedgerLines();
    void runLedger(std::optional<int> kind);
    const PartnerAccountsSide& side_;
    std::function<bool(const QString&)> start_;
};
