#pragma once

#include "changes.h"
#include "settlement.h"

#include <QAbstractTableModel>
#include <QDialog>

class DataGrid;
class DialogKeys;
class Messages;
class MoneyEdit;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RememberedCombo;
class TDM;

// The open documents of the partner with the allocation being entered, as
// the payment form's list shows them.
class SettlementListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SettlementListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // The field of each column, in order.
    static const QStringList& fields();
    void show(const PartnerSettlement::Allocation* allocation);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setTitles(const QStringList& titles) { titles_ = titles; }

private:
    const PartnerSettlement::Allocation* allocation_ = nullptr;
    QStringList titles_;
};

// "付款单" (F_FK_FKD): one payment to one supplier allocated over the
// supplier's open purchases; configured for the customer's side it is the
// "收款单" (F_SK_SKD) of a customer's receipt. Modal; accepted after a
// successful save.
class TF_FK_FKD : public QDialog {
    Q_OBJECT
public:
    TF_FK_FKD(TDM& dm, Messages& messages, PartnerSettlement::Side side, QWidget* parent = nullptr);

    // Opens the form on the partner (none for an empty code) and runs it
    // modally; true when a payment (receipt) was saved.
    static bool pay(TDM& dm, Messages& messages, PartnerSettlement::Side side, const QString& partnerId,
                    QWidget* parent = nullptr);

    PartnerSettlement::Side side() const { return side_; }
    const PartnerSettlement::SideConfig& config() const { return PartnerSettlement::config(side_); }
    const PartnerSettlement::Allocation& allocation() const { return allocation_; }
    const QString& partnerId() const { return partnerId_; }

    // The partner chosen: its contact, summary and open documents; the
    // amounts back to 0.00.
    void loadPartner(const QString& partnerId);
    // Ticks or unticks the current row of the list.
    void SelectDj(bool ticked);
    // The partner picker on what the name field holds.
    void findPartner();
    // "保存(F5)".
    void Button2Click();

    // Controls, by their names.
    QLineEdit* AdvEdit1 = nullptr; // partner name
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;           // telephone
    QLineEdit* AdvEdit3 = nullptr;           // contact
    MoneyEdit* AdvEdit4 = nullptr;           // 应付 / 应收
    MoneyEdit* AdvEdit5 = nullptr;           // 实付 / 实收
    MoneyEdit* AdvEdit6 = nullptr;           // 预付款扣除
    MoneyEdit* AdvEdit7 = nullptr;           // 优惠
    QLabel* Label4 = nullptr;                // "我方欠款：" / "我方预付：" …
    MoneyEdit* AdvEdit11 = nullptr;          // the balance
    MoneyEdit* AdvEdit8 = nullptr;           // 付款金额 / 收款金额
    MoneyEdit* AdvEdit9 = nullptr;           // 优惠金额
    RememberedCombo* AdvComboBox3 = nullptr; // 付款方式
    RememberedCombo* AdvComboBox2 = nullptr; // 经办人
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* AdvEdit10 = nullptr; // 附加内容
    DataGrid* DBGridEh1 = nullptr;
    QCheckBox* CheckBox3 = nullptr; // 选择全部欠款单据
    QLabel* Label1 = nullptr;       // 共选择了N个单据
    QLabel* Label2 = nullptr;       // the ticked debt
    QCheckBox* CheckBox1 = nullptr; // 保存后打印付款单
    QPushButton* Button1 = nullptr; // 设计付款单
    QPushButton* Button2 = nullptr; // 保存(F5)
    QPushButton* Button3 = nullptr; // 取消(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillLists();
    void showSummary(const PartnerSettlement::PartnerSummary& s);
    // The partner's sums and balance as they stand after a change of the
    // books committed elsewhere (in this program or by another copy), and the
    // lists of handlers and settlement methods; the documents listed, the
    // ticks and the amounts typed stay.
    void booksChanged(Changes what);
    void refresh(const QString& keepId = {});
    void tickRow(int row, bool ticked);
    QString currentId() const;
    PartnerSettlement::PaymentInput input() const;

    TDM& dm_;
    Messages& messages_;
    PartnerSettlement::Side side_;
    QString partnerId_;
    QString partnerName_; // as the partner box was filled
    PartnerSettlement::Allocation allocation_;
    SettlementListModel* model_ = nullptr;
    DialogKeys* keys_ = nullptr;
};
