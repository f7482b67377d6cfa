#pragma once

#include "TF_QueryFrame.h"
#include "repairquery.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "维修查询" (F_wx_cx): posted repair orders on four pages, each with its own
// period and filters: the orders ("维修单查询"), the labour lines with their
// mechanics ("维修项目查询"), the parts used ("维修用料查询") and each
// mechanic's performance ("维修员工业绩"). The period bar shows the active
// page's period. Rows of the first three pages open their order again;
// entries of the lists' menus jump to another page filtered on the row's
// order or mechanic.
class TF_wx_cx : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_wx_cx(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    enum Page { OrdersPage, LabourPage, PartsPage, MechanicsPage };

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;

    RepairQuery::OrderFilter orderFilter() const;
    RepairQuery::LabourFilter labourFilter() const;
    RepairQuery::PartsFilter partsFilter() const;
    RepairQuery::MechanicFilter mechanicFilter() const;

    // The jumps: the source page's period and the row's order number (or
    // mechanic) onto the target page, whose query runs and shows.
    void ShowOrderLabour();    // "查看该单的维修项目"
    void ShowOrderParts();     // "查看该单的用料"
    void ShowMechanicLabour(); // "查看该员工的维修项目"

    // A drop-down's filter: none on its first entry, else its text.
    static std::optional<QString> listFilter(const QComboBox* box);

    // Page 1
    QComboBox* OrderHandler = nullptr;
    QComboBox* OrderCustomer = nullptr;
    QLineEdit* OrderPlate = nullptr;
    QLineEdit* OrderNumber = nullptr;
    QComboBox* OrderCarType = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 显示所有欠款单据
    SqlList* DBGridEh1 = nullptr;
    // Page 2
    QComboBox* LabourMechanic = nullptr;
    QComboBox* LabourCustomer = nullptr;
    QLineEdit* LabourPlate = nullptr;
    QLineEdit* LabourNumber = nullptr;
    QComboBox* LabourCarType = nullptr;
    QLineEdit* LabourItem = nullptr;
    SqlList* DBGridEh2 = nullptr;
    // Page 3
    QComboBox* PartsHandler = nullptr;
    QComboBox* PartsCustomer = nullptr;
    QLineEdit* PartsPlate = nullptr;
    QLineEdit* PartsNumber = nullptr;
    QComboBox* PartsCarType = nullptr;
    QLineEdit* PartsPart = nullptr;
    SqlList* DBGridEh3 = nullptr;
    // Page 4
    QComboBox* Mechanic = nullptr;
    SqlList* DBGridEh4 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pageShown(int page);
    void jump(Page target, const QString& number, const QString* mechanic);
    QComboBox* choiceBox(const char* name, const QStringList& entries, bool runs);
    QLineEdit* textBox(const char* name);

    struct Period {
        QDate first, last;
    };
    std::array<Period, 4> periods_;
    int shown_ = OrdersPage;
    bool focused_ = false;
};
