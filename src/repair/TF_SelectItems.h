#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class DialogKeys;
class LineGrid;
class Messages;
class MoneyEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QuantityEdit;
class SqlList;
class TDM;

// "选择维修项目": the repair-item picker of the repair order. The operator
// searches the catalogue, chooses items with their hours and hourly charge
// into a staging list (T_Table1 under the form's key of lines, kept when the
// picker is cancelled), and "保存" makes them labour lines of the document.
// The page "该客户维修记录" lists the document customer's earlier labour
// lines, read when the page is first shown.
class TF_SelectItems : public QDialog {
    Q_OBJECT
public:
    TF_SelectItems(TDM& dm, Messages& messages, const QString& linesKey, QWidget* parent = nullptr);
    ~TF_SelectItems() override;

    // Without the labour-price right the hourly charge cannot be typed and
    // the staged amounts cannot be edited (the hours still can).
    void setChargeEditable(bool editable);

    // The customer of the document, whose earlier labour lines the page
    // "该客户维修记录" lists (nothing without one).
    void setCustomer(const QString& customerId);

    // The picker as the repair order opens it: searched once, shown
    // modally. True when labour lines were added.
    static bool pick(TDM& dm, Messages& messages, const QString& linesKey, const QString& customerId,
                     bool chargeEditable, QWidget* parent = nullptr);

    // A grid of labour lines named "DBGridEh2": item, hours, hourly charge,
    // charge and remark with their footers (count, summed hours and charges),
    // and the form's own columns `moreTitles`.
    static LineGrid* labourGrid(Messages& messages, QWidget* parent,
                                const QHash<QString, QString>& moreTitles = {});

    void Search();       // "查询"
    void Choose();       // "选中", F8: the hours panel for the current item
    void NewItem();      // "新增"
    void SaveLines();    // "保存", F5
    void PanelOk();      // the panel's "确定"
    void DeleteStaged(); // "删除该项目"
    void reloadStaged();

    QLineEdit* Edit1 = nullptr;          // 维修编号或名称
    QPushButton* SpeedButton6 = nullptr; // 查询
    QPushButton* SpeedButton1 = nullptr; // 选中
    QPushButton* SpeedButton2 = nullptr; // 新增
    QPushButton* SpeedButton4 = nullptr; // 退出
    QPushButton* SpeedButton5 = nullptr; // 保存
    SqlList* List = nullptr;             // the items
    QTabWidget* PageControl1 = nullptr;
    LineGrid* DBGridEh2 = nullptr; // 已选择的维修项目
    SqlList* History = nullptr;    // 该客户维修记录; its grid is DBGridEh3
    QFrame* Panel1 = nullptr;      // the hours panel
    QuantityEdit* Edit2 = nullptr; // 标准工时
    MoneyEdit* Edit3 = nullptr;    // 每工时收费
    MoneyEdit* Edit4 = nullptr;    // 工时费, read-only
    QPushButton* PanelOkButton = nullptr;
    QPushButton* PanelCancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void updatePanelAmount();
    // Reads the customer's history the first time its page is shown.
    void showHistory();
    std::optional<QString> onStagedEdit(const QVariant& key, const QString& field, const QVariant& value);

    TDM& dm_;
    Messages& messages_;
    QString linesKey_;
    QString panelItem_;
    QString customerId_;
    bool historyRead_ = false;
};
