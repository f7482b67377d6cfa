#pragma once

#include "TF_DocumentForm.h"
#include "purchase.h"

class MoneyEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class RememberedCombo;

// "配件入库单" (F_P_Purchase): a supplier's parts received into a warehouse,
// and, configured for the return (TF_P_TH), "配件退货" (F_P_TH): parts sent
// back out of a warehouse. The header names the supplier, warehouse,
// handler, settlement method, invoice and remark; saving asks the save mode
// and stores a draft or posts the document (Purchase::SaveRK / SaveTH);
// "打开(F4)" takes lines from a draft, or for a return from a posted purchase.
class TF_P_Purchase : public DocumentForm {
    Q_OBJECT
public:
    TF_P_Purchase(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    Purchase::Kind kind() const { return kind_; }
    // GhsID: the supplier's code; empty when none is chosen.
    QString supplierId() const { return ghsId_; }
    // TempID: the draft the lines came from or were saved under.
    QString draftId() const { return tempId_; }
    // The header as the form shows it.
    Purchase::PurchaseHeader header() const;

    // Loads the supplier with that code, or the default supplier for an
    // empty code, into the header.
    void SelectGhs(const QString& code);
    // The supplier picker (SpeedButton1; Enter, Space or a double click in
    // the supplier box).
    void FindSupplier();

    QLineEdit* AdvEdit1 = nullptr; // 供货商名称
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;           // 联系人
    QLineEdit* AdvEdit2 = nullptr;           // 联系电话
    QLineEdit* AdvEdit16 = nullptr;          // 联系地址
    QLabel* Label4 = nullptr;                // "我方欠款：" / "我方预付："
    MoneyEdit* AdvEdit4 = nullptr;           // the supplier's balance
    RememberedCombo* AdvComboBox1 = nullptr; // 仓库
    RememberedCombo* AdvComboBox2 = nullptr; // 经办人
    RememberedCombo* AdvComboBox3 = nullptr; // 付款方式
    QToolButton* SpeedButton11 = nullptr;    // + employee
    QToolButton* SpeedButton12 = nullptr;    // + settlement method
    QLineEdit* AdvEdit7 = nullptr;           // 发票号
    QLineEdit* AdvEdit12 = nullptr;          // 备注

protected:
    TF_P_Purchase(TDM& dm, Messages& messages, Purchase::Kind kind, QWidget* parent);

    std::optional<QString> nextNumber(const QDate& date) override;
    Renumbered renumber(const QString& number, const QDate& newDate) override;
    Check checkAddParts() override;
    Pickers::PartRequest partRequest() override;
    PrintJob previewJob() override;
    void saveDocument() override;
    void openDocument() override;
    void linesChanged() override;
    void NextSheet() override;
    void booksChanged(Changes what) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void fillLists();
    void showSupplier(const Purchase::SupplierInfo& supplier);
    // The print job of the document on the form, numbered `number`; the
    // invoice only in the preview.
    PrintJob job(const Purchase::PurchaseDocument& doc, const QString& number, bool preview) const;

    Purchase::Kind kind_;
    QString ghsId_;
    QString ghsName_; // as the supplier box was filled
    QString tempId_;
};

// "配件退货" (F_P_TH): the purchase form configured for the return.
class TF_P_TH : public TF_P_Purchase {
    Q_OBJECT
public:
    TF_P_TH(TDM& dm, Messages& messages, QWidget* parent = nullptr);
};
