#pragma once

#include "TF_DocumentForm.h"
#include "salescustomer.h"
#include "salesdocument.h"

#include <functional>

class QCheckBox;
class QComboBox;
class RememberedCombo;

// "配件销售" (F_S_XS) and, configured for a return, "销售退货" (F_S_XSTH):
// one sale of parts to one customer out of one warehouse, or one return of
// parts from a customer into one, put together line by line and then posted
// or kept as a draft. Numbers, captions, rights, signs and templates come
// from Sales::config(kind); the lines, their commands, the totals, the
// numbering by date and closing from DocumentForm.
//
// The header: the customer (chosen through the customer picker, never typed)
// with contact, phone, address and "客户欠款：" / "客户预付："; the warehouse,
// handler and settlement method (each remembered in "SysSetup.ini" under the
// form's name); the due date "还款日期" (sale only); the customer's details
// row (type, salesman, remark) shown in place of the document row on demand.
// Under the grid: the amounts, the invoice number and the remark.
class TF_S_XS : public DocumentForm {
    Q_OBJECT
public:
    TF_S_XS(TDM& dm, Messages& messages, Sales::Kind kind = Sales::Kind::Sale, QWidget* parent = nullptr);
    ~TF_S_XS() override;

    Sales::Kind kind() const { return kind_; }
    const Sales::Config& salesConfig() const { return Sales::config(kind_); }

    // ---- The document on the form ----
    QString customerId() const { return customer_.id; }
    const Customers::CustomerInfo& customer() const { return customer_; }
    // The draft the lines came from or were saved under; empty for a new document.
    QString draftId() const { return draftId_; }
    Sales::SalesHeader header() const;
    // The header and the lines of T_Table. Throws DbError.
    Sales::SalesDocument document() const;

    // ---- Operations ----
    // Shows the customer with that code, or the default customer for an
    // empty code; his salesman becomes the handler when the list has him.
    // Throws DbError.
    void SelectKH(const QString& code);
    // "查找客户": the customer picker; the chosen one is shown and the focus
    // moves to the warehouse.
    void FindCustomer();
    void ShowDetails();      // "客户详细信息"
    void HideDetails();      // "隐藏详细信息"
    void CustomerAccounts(); // "客户账务信息"

    // "客户账务信息" opens the receivables of the customer named; set by
    // the screen that shows them. Without it the entry is disabled.
    using AccountsOpener =
        std::function<void(QWidget* parent, TDM& dm, Messages& messages, const QString& customer)>;
    static void setAccountsOpener(AccountsOpener opener);

    // ---- Controls (objectNames are the control names) ----
    QLineEdit* AdvEdit1 = nullptr;           // 客户名称
    QToolButton* SpeedButton1 = nullptr;     // 查找客户
    QLineEdit* AdvEdit2 = nullptr;           // 联系人
    QLineEdit* AdvEdit3 = nullptr;           // 联系电话
    QLabel* Label8 = nullptr;                // "客户欠款：" / "客户预付："
    MoneyEdit* AdvEdit4 = nullptr;           // the balance under it
    QLineEdit* AdvEdit5 = nullptr;           // 联系地址
    QToolButton* SpeedButton2 = nullptr;     // 显示详细信息
    QMenu* PopupMenu2 = nullptr;             // 客户详细信息, 客户账务信息
    QAction* N11 = nullptr;                  // 客户详细信息
    QAction* N12 = nullptr;                  // 客户账务信息
    QWidget* DocumentRow = nullptr;          // 日期 … 还款日期
    QWidget* DetailsRow = nullptr;           // 客户类型, 业务员, 备注
    QLineEdit* AdvEdit16 = nullptr;          // 客户类型
    QLineEdit* AdvEdit17 = nullptr;          // 业务员
    QLineEdit* AdvEdit18 = nullptr;          // 客户备注
    QToolButton* SpeedButton3 = nullptr;     // 隐藏详细信息
    RememberedCombo* AdvComboBox1 = nullptr; // 仓库
    RememberedCombo* AdvComboBox2 = nullptr; // 经办人
    QToolButton* SpeedButton4 = nullptr;     // "+" 经办人
    RememberedCombo* AdvComboBox3 = nullptr; // 付款方式
    QToolButton* SpeedButton5 = nullptr;     // "+" 付款方式
    QCheckBox* CheckBox1 = nullptr;          // 还款日期
    QDateEdit* DateTimePicker1 = nullptr;    // the due date
    QLineEdit* AdvEdit7 = nullptr;           // 发票号
    QLineEdit* AdvEdit12 = nullptr;          // 备注

protected:
    std::optional<QString> nextNumber(const QDate& date) override;
    Renumbered renumber(const QString& number, const QDate& newDate) override;
    Check checkAddParts() override;
    Pickers::PartRequest partRequest() override;
    QString priceCustomerId() const override { return customer_.id; }
    PrintJob previewJob() override;
    void saveDocument() override;
    void openDocument() override;
    void linesChanged() override;
    void NextSheet() override;
    void booksChanged(Changes what) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildFooter();
    void fillLists();
    void applyRights();
    void showCustomer();
    void updateWarehouseLock();
    // Selects the entry equal to `text`; none when the list lacks it.
    static void selectEntry(QComboBox* box, const QString& text);
    void postDocument(Sales::SalesDocument& doc);
    void saveDraft(Sales::SalesDocument& doc);
    void nextSheetAfterSave();

    Sales::Kind kind_;
    Customers::CustomerInfo customer_;
    QString draftId_;
};
