#pragma once

#include "partpicker.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class CategoryTreeView;
class DataGrid;
class LineGrid;
class Messages;
class MoneyEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class QuantityEdit;
class DialogKeys;
class SqlList;
class TDM;
struct CategoryTree;

// "选择配件": the part picker of the document forms. One form serves every
// kind of document; the request's mode sets which lists it shows, what it
// offers and what it stages (PartPickerSettings). The operator finds parts
// in the upper lists (every part, or the partner's), stages lines through
// the entry box into T_Table1 under the calling form's key of lines, edits or removes
// them, and "保存" moves them into the document's lines in one transaction
// and closes with OK. "退出" asks before it drops staged lines; closing any
// other way keeps them for the next time the picker opens on the document.
class TF_SelectSP : public QDialog {
    Q_OBJECT
public:
    // With the program's message boxes.
    TF_SelectSP(TDM& dm, const Pickers::PartRequest& request, QWidget* parent = nullptr);
    TF_SelectSP(TDM& dm, Messages& messages, const Pickers::PartRequest& request, QWidget* parent = nullptr);
    ~TF_SelectSP() override;

    PartPicker& picker() { return picker_; }
    const PartPickerSettings& settings() const { return picker_.settings(); }

    // "查询": runs the search on the upper list of the visible tab.
    void search();
    // "选中" (F8, Enter or a double click in a list): the entry box for the
    // current row of the visible list; nothing when it is empty.
    void Select_Spxx();
    // The entry box's "确定" (Enter in its quantity): stages the line.
    void stageEntry();
    // The entry box's "取消": hides it, staging nothing.
    void hideEntry();
    // "选择其它价格": one of the part's prices into the entry box.
    void chooseOtherPrice();
    // ">": the class panel; its "确定" (or a double click) applies the
    // selected class with its descendants, "取消" hides it.
    void showClassPanel();
    void applyClass();
    void hideClassPanel();
    // "新增" (F9): a new part through the part editor.
    void addPart();
    // "保存" (F5): the staged lines into the document, then OK.
    void saveLines();
    // "退出" (Esc): asks when lines are staged; Yes drops them.
    void quit();
    // "删除该配件": asks, then removes the current staged line.
    void removeLine();
    // The staged line's "…": one of its part's prices into the line.
    void chooseLinePrice(const QVariant& autoId);

    bool entryShown() const;
    bool classPanelShown() const;
    // The upper list on the visible tab.
    SqlList* visibleList() const;
    // The class codes of the filter (empty: every class).
    const QStringList& classCodes() const { return classCodes_; }

    QLineEdit* AdvEditBtn1 = nullptr; // class box
    QToolButton* AdvEditBtn1Button = nullptr;
    QLineEdit* AdvEdit1 = nullptr;  // search text
    QPushButton* BitBtn1 = nullptr; // 查询
    QPushButton* BitBtn2 = nullptr; // 选中
    QPushButton* BitBtn3 = nullptr; // 新增 (purchases only)
    QPushButton* BitBtn4 = nullptr; // 保存
    QPushButton* BitBtn5 = nullptr; // 退出

    QTabWidget* PageControl1 = nullptr; // upper lists
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    SqlList* PartsList = nullptr;   // "所有配件"
    SqlList* PartnerList = nullptr; // the partner's parts
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;

    QTabWidget* PageControl2 = nullptr; // lower panes
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr; // stock (purchases only)
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    LineGrid* DBGridEh3 = nullptr; // "已选择的配件"
    SqlList* StockList = nullptr;  // "该配件的详细库存" (purchases only)
    SqlList* HistoryList = nullptr;
    SqlList* PartnerHistoryList = nullptr;
    DataGrid* DBGridEh4 = nullptr;
    DataGrid* DBGridEh5 = nullptr;
    DataGrid* DBGridEh6 = nullptr;

    QFrame* Panel1 = nullptr; // class panel
    CategoryTreeView* RzTreeView1 = nullptr;
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 取消

    QFrame* Panel2 = nullptr; // entry box
    QLabel* Label1 = nullptr; // price caption
    QLabel* Label2 = nullptr; // quantity caption
    MoneyEdit* AdvEdit2 = nullptr;
    QuantityEdit* AdvEdit3 = nullptr;
    MoneyEdit* AdvEdit4 = nullptr;       // total, read only
    QToolButton* SpeedButton1 = nullptr; // 选择其它价格
    QPushButton* Button3 = nullptr;      // 确定
    QPushButton* Button4 = nullptr;      // 取消

    QMenu* PopupMenu1 = nullptr; // part lists
    QMenu* PopupMenu2 = nullptr; // staged lines

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void buildLists();
    void buildPanes();
    void buildPanels();
    void buildMenus();
    void loadTree(const CategoryTree& tree);
    void followPart(SqlList* list);
    void clearPanes();
    void updateTotal();
    void placeEntry();
    void placeClassPanel();
    // Applies an edit still open in the staged lines.
    void finishLineEdit();
    // The grids whose layouts "Grid.ini" keeps.
    QList<DataGrid*> layoutGrids() const;
    void moveInList(int step);
    void reloadLines(const QVariant& key = QVariant());

    std::unique_ptr<Messages> ownMessages_;
    TDM& dm_;
    Messages& messages_;
    PartPicker picker_;
    DialogKeys* keys_ = nullptr;
    QStringList classCodes_;
    std::optional<PartPicker::Offer> entry_;
    QString followed_;  // the part the panes show
    int holdEntry_ = 0; // the entry box stays while a dialog of its own is open
    bool partnerHistoryRead_ = false;
};
