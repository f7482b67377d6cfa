#pragma once

#include "customers.h"

#include <QDialog>
#include <functional>
#include <optional>

class CategoryTreeView;
class DataGrid;
class DialogKeys;
class Messages;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class SqlList;
class TDM;
class TF_Set_CustomerAdd;

// "选择客户": the customer picker of the sales-side and repair forms. Lists
// the active customers beside the customer-type tree, searches by code,
// name, short code, licence plate or telephone, adds or edits a customer on
// the spot, and hands the chosen customer back (chosen()). Pickers::
// pickCustomer() runs it for the document forms.
class TF_SelectKh : public QDialog {
    Q_OBJECT
public:
    TF_SelectKh(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_SelectKh() override;

    // The customer types the tree shows (a copy of the caller's).
    void setTree(const CategoryTree& tree);
    // Repair mode (the repair order and the estimate): the search lists only
    // repair customers. Set before the first search.
    void setRepairMode(bool repair);
    bool repairMode() const { return repairMode_; }

    // The chosen customer, once the picker closed with OK.
    const std::optional<Customers::CustomerRecord>& chosen() const { return chosen_; }

    // Code of the current row; empty when the list is empty.
    QString currentCode() const;
    int rowCount() const;
    QStringList listedCodes() const;

    void BitBtn1Click(); // 查询
    void BitBtn2Click(); // 选中: closes with OK on a listed customer
    void BitBtn3Click(); // 新增
    void BitBtn4Click(); // 修改
    // The active customers of a type and its descendants, whatever the mode.
    void showNode(QTreeWidgetItem* item);

    // The editor "新增" and "修改" open, before it is shown.
    std::function<void(TF_Set_CustomerAdd& editor)> beforeEditorShown;

    QLineEdit* AdvEdit1 = nullptr;  // 客户编号或名称
    QPushButton* BitBtn1 = nullptr; // 查询
    QPushButton* BitBtn2 = nullptr; // 选中 (F8)
    QPushButton* BitBtn3 = nullptr; // 新增 (F9)
    QPushButton* BitBtn4 = nullptr; // 修改
    QPushButton* BitBtn5 = nullptr; // 退出 (Esc)
    CategoryTreeView* RzTreeView1 = nullptr;
    SqlList* CustomerList = nullptr;
    DataGrid* DBGridEh1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void run(const Statement& statement, const QString& locateCode = QString());
    void reopen(const QString& locateCode);
    // Enter in the search box: none found keeps the text to retype, one is
    // chosen at once, several are handed to the grid.
    void searchFromBox();
    void moveRow(int step);
    void openEditor(bool modify);

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    bool repairMode_ = false;
    QString shownType_;
    std::optional<Customers::CustomerRecord> chosen_;
};
