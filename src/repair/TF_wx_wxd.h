#pragma once

#include "changes.h"
#include "estimates.h"
#include "partlineseditor.h"
#include "repairorder.h"

#include <QDialog>
#include <optional>

class DialogKeys;
class QAction;
class LineGrid;
class Messages;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QuantityEdit;
class RememberedCombo;
class TDM;
class WholeNumberEdit;

// "维修单" (F_wx_wxd): one repair job on one customer's car. The customer
// and the car, the parts fitted (DBGridEh1, part lines out of one warehouse)
// and the work done (DBGridEh2, labour lines each with its mechanic), other
// charges and the money received. The lines live in T_Table under the form's
// key of lines (a new one for each new order) until the order is posted or
// kept as a draft.
//
// Its part lines are the entry forms' part-lines editor (PartLinesEditor)
// with whole quantities and the repair prices; beside them the form has the
// labour grid, the car header and totals of its own (parts + labour + other
// charges).
//
// The estimate form (TF_wx_Quotations) is this form configured for an
// estimate: the same customer, car, lines and panels, with a fault field
// instead of the warehouse, the invoice and the money received, and a
// "确认更换" tick on each part line.
class TF_wx_wxd : public QDialog {
    Q_OBJECT
public:
    TF_wx_wxd(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_wx_wxd() override;

    // An estimate's header onto a new order (its conversion): the customer
    // with the current balance, contact, phone, car, plate, memo and handler
    // (selected when listed). The fault and the other charges stay behind.
    void TakeEstimate(const Estimates::EstimateHeader& estimate);

    QString number() const { return number_; }
    // The key of the form's lines in T_Table and of what its pickers stage.
    QString linesKey() const { return linesKey_; }
    QString customerId() const { return customerId_; }
    Repair::RepairHeader header() const;
    Repair::RepairOrder order() const; // throws DbError

    // ---- Operations ----
    void NextSheet();
    void OpenPJ();                          // reads both grids again
    void FindCustomer(const QString& text); // the customer picker
    void ShowCustomer(const QString& id);   // fills the customer fields; false-free when not found
    void LookUpPlate();                     // leaving "车牌号码："
    void AddParts();
    void EditPart() { lines_->editLine(); }
    void DeletePart() { lines_->deleteLine(); }
    void AddLabour();
    void EditLabour();
    void DeleteLabour();
    void PartPanelOk() { lines_->panelOk(); }
    // The labour panel's "确定": true when it wrote (or was not open).
    bool LabourPanelOk();
    // A save writes an open part or labour panel first, as its "确定"
    // would; false when a panel stopped the save and stays open.
    bool applyPanels();
    virtual void Save();   // "保存(F5)"
    void Open();           // "打开(F4)"
    void DesignTemplate(); // "设计维修单" / "设计估价单"

    // ---- Controls ----
    QLineEdit* AdvEdit1 = nullptr;           // 客户名称
    QToolButton* SpeedButton1 = nullptr;     // 查找客户
    QLineEdit* AdvEdit2 = nullptr;           // 联系人
    QLineEdit* AdvEdit3 = nullptr;           // 联系电话
    QLabel* Label8 = nullptr;                // 客户欠款： / 客户预付：
    MoneyEdit* AdvEdit4 = nullptr;           // balance
    QComboBox* AdvComboBox1 = nullptr;       // 车牌号码
    QLineEdit* AdvEdit5 = nullptr;           // 品牌车型
    QLineEdit* AdvEdit7 = nullptr;           // 发票号码
    QDateEdit* DateTimePicker3 = nullptr;    // 交车日期
    QDateEdit* DateTimePicker1 = nullptr;    // 日期 (read-only)
    QLineEdit* AdvEdit6 = nullptr;           // 单号
    RememberedCombo* AdvComboBox3 = nullptr; // 出货仓库
    RememberedCombo* AdvComboBox2 = nullptr; // 经办人
    LineGrid* DBGridEh1 = nullptr;           // parts
    LineGrid* DBGridEh2 = nullptr;           // labour
    QToolButton* AddPartButton = nullptr;
    QToolButton* EditPartButton = nullptr;
    QToolButton* DeletePartButton = nullptr;
    QToolButton* AddLabourButton = nullptr;
    QToolButton* EditLabourButton = nullptr;
    QToolButton* DeleteLabourButton = nullptr;
    // The grids' context menus: 添加/修改/删除配件 and 添加/修改/删除维修.
    QAction* AddPartAction = nullptr;
    QAction* EditPartAction = nullptr;
    QAction* DeletePartAction = nullptr;
    QAction* AddLabourAction = nullptr;
    QAction* EditLabourAction = nullptr;
    QAction* DeleteLabourAction = nullptr;
    MoneyEdit* AdvEdit8 = nullptr;           // 配件费用
    MoneyEdit* AdvEdit9 = nullptr;           // 工时费用
    MoneyEdit* AdvEdit12 = nullptr;          // 其它费用
    MoneyEdit* AdvEdit13 = nullptr;          // 合计费用
    MoneyEdit* AdvEdit10 = nullptr;          // 实收金额
    MoneyEdit* AdvEdit11 = nullptr;          // 优惠金额
    MoneyEdit* AdvEdit14 = nullptr;          // 欠款金额
    RememberedCombo* AdvComboBox4 = nullptr; // 付款方式
    QToolButton* SpeedButton4 = nullptr;     // "+": add a settlement method
    QCheckBox* CheckBox3 = nullptr;          // 还款日期
    QDateEdit* DateTimePicker2 = nullptr;    // due date
    QLineEdit* Memo1 = nullptr;              // 备注说明
    QLineEdit* AdvEdit20 = nullptr;          // 故障问题 (estimates)
    QFrame* Panel3 = nullptr;                // part panel
    MoneyEdit* AdvEdit15 = nullptr;          // 售价
    WholeNumberEdit* AdvEdit16 = nullptr;    // 数量
    MoneyEdit* AdvEdit17 = nullptr;          // 总金额
    QToolButton* SpeedButton10 = nullptr;    // 选择其它价格
    QFrame* Panel4 = nullptr;                // labour panel
    QuantityEdit* AdvEdit18 = nullptr;       // 标准工时
    MoneyEdit* AdvEdit19 = nullptr;          // 工时费
    QCheckBox* CheckBox1 = nullptr;          // 保存后继续添加
    QCheckBox* CheckBox2 = nullptr;          // 保存后打印单据
    QPushButton* Button3 = nullptr;          // 打开(F4) / 生成维修单
    QPushButton* Button1 = nullptr;          // 保存(F5)
    QPushButton* Button4 = nullptr;          // 设计维修单 / 设计估价单
    QPushButton* Button2 = nullptr;          // 退出(Esc)

protected:
    enum class Kind { Order, Estimate };
    TF_wx_wxd(TDM& dm, Messages& messages, Kind kind, QWidget* parent);
    QString formName() const;
    // "打开(F4)" of an order; "生成维修单" of an estimate.
    virtual void Button3Click() { Open(); }
    // Asked before the form closes with part lines not saved.
    virtual QString closeQuestion() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Coming back to an order's window shows the next free number.
    void changeEvent(QEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillLists();
    // A change of the books committed elsewhere: the customer's debt and the
    // drop-down lists as they stand; the lines and typed values stay.
    void booksChanged(Changes what);
    void applyRights();
    void showCustomerInfo(const Customers::CustomerInfo& info);
    void updateTotals();
    void updateDebt();
    void chooseMechanic();
    std::optional<QString> onLabourEdit(const QVariant& key, const QString& field, const QVariant& value);
    // Posts the order and, when "保存后打印单据" is ticked, prints it; what kept
    // a posted order from printing comes back in `printFailure`.
    bool postOrder(Repair::RepairOrder& order, std::optional<QString>& printFailure);
    // While a new order shows the number drawn for it, draws it again:
    // another counter may have posted an order under it meanwhile.
    void redrawNumber();
    bool confirmClose();

protected:
    TDM& dm_;
    Messages& messages_;
    const Kind kind_;
    QString number_;
    QString linesKey_;
    QString draftId_; // the draft the order came from (its number), empty for a new one
    QString customerId_;
    QString customerName_; // as the customer box was filled
    bool labourPriceEditable_ = true;
    bool closedBySave_ = false;

private:
    PartLinesEditor* lines_ = nullptr;
    bool fillingPanel_ = false; // the labour panel is being loaded
    qint64 panelKey_ = 0;
    Currency lastTotal_;
};
