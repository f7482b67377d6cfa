#pragma once

#include "CategoryTreeView.h"
#include "hostedform.h"
#include "partcatalog.h"
#include "recordscreens.h"

#include <functional>

class DataGrid;
class GridFilterRow;
class Messages;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTreeWidgetItem;
class SqlList;
class TDM;
class TF_PartBasic;
struct CategoryTrees;

// "配件信息": the parts list with the vehicle-model tree, a docked tab
// ("F_Part"). Adds, modifies and deletes parts through the part editor,
// edits the tree, and exports and prints the list.
class TF_Part : public HostedForm {
    Q_OBJECT
public:
    // `trees` holds the program's loaded trees: the list shows a copy of the
    // vehicle models and hands its edits back when it closes. Without it the
    // tree is read from the database.
    TF_Part(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent = nullptr);
    ~TF_Part() override;

    // The bulk price change over the listed parts (true when prices changed)
    // and the import of parts, installed by the screens that provide them;
    // while unset their buttons stay disabled.
    static std::function<bool(TF_Part& list)> bulkPriceChange;
    static std::function<void(TF_Part& list)> importParts;

    // The codes of every listed row, in the order shown (the list is read
    // again for them).
    QStringList listedCodes() const;
    // Code of the current row; empty when the list is empty.
    QString currentCode() const;
    // Parts listed (all of them, not only the rows read so far).
    int rowCount() const;
    // Runs the list's last statement again and moves to the part's row.
    void reopen(const QString& locateCode = QString());
    // After an editor saved and goes on adding: the list, when it shows rows,
    // is read again and moves to its last row.
    void reopenAtLastRow();
    // Shows the search result / the parts of a node.
    void search();
    void showNode(QTreeWidgetItem* item);

    void SpeedButton4Click();                                  // 隐藏车型 / 显示车型
    void SpeedButton5Click();                                  // 添加配件
    void SpeedButton7Click();                                  // 修改配件
    void SpeedButton8Click();                                  // 删除配件
    void SpeedButton9Click();                                  // 批量调价
    void SpeedButton10Click();                                 // 导出配件
    void SpeedButton11Click();                                 // 导入配件
    void SpeedButton12Click();                                 // 打印
    void SpeedButton1Click() { RzTreeView1->addChild(); }      // 增加 (tree)
    void SpeedButton2Click() { RzTreeView1->renameCurrent(); } // 修改 (tree)
    void SpeedButton3Click() { RzTreeView1->deleteCurrent(); } // 删除 (tree)
    void N18Click();                                           // 显示库存明细

    // The editor the add and modify commands open, before it is shown;
    // tests use it to drive the editor.
    std::function<void(TF_PartBasic& editor)> beforeEditorShown;

    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QToolButton* SpeedButton10 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QToolButton* SpeedButton13 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QWidget* TreePanel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    CategoryTreeView* RzTreeView1 = nullptr;
    SqlList* PartsList = nullptr; // the parts query with its grid and filter row
    DataGrid* DBGridEh1 = nullptr;
    GridFilterRow* FilterRow = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QMenu* PopupMenu1 = nullptr; // parts grid
    QMenu* PopupMenu2 = nullptr; // tree
    QMenu* PopupMenu3 = nullptr; // stock detail
    QAction* N18 = nullptr;

    void FormKeyDown(QKeyEvent* event) override;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void run(const Statement& statement, const QString& locateCode = QString(), bool last = false);
    void refreshDetail();
    void openEditor(bool modify);

    TDM& dm_;
    Messages& messages_;
    CategoryTrees* trees_;
    QStandardItemModel* ADOSpmx = nullptr;
    RecordScreens::TreePanel tree_{};
};
