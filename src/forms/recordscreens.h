#pragma once

#include "categorytree.h"
#include "changes.h"
#include "hostedform.h"
#include "listshape.h"
#include "messages.h"
#include "refusal.h"
#include "rightstable.h"
#include "samecode.h"
#include "statement.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CategoryTreeView;
class DataGrid;
class DialogKeys;
class Messages;
class NumberEdit;
class QAction;
class QCheckBox;
class QEvent;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QSqlDatabase;
class QStandardItemModel;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class RecordEditor;
class SqlList;
class TDM;
struct CategoryTreeTexts;

// Small pieces the list, editor and picker screens of the master records
// share (suppliers, employees, customers, parts, warehouses, settlement methods).
namespace RecordScreens {

// A flat tool-bar button with its caption beside its icon.
QToolButton* toolButton(const QString& text, const char* name, QStyle::StandardPixmap icon, QWidget* parent);

// A context-menu entry with its control name.
QAction* menuItem(QMenu* menu, const QString& text, const char* name);

// Design widths of a grid's columns, by field.
void setColumnWidths(DataGrid* grid, std::initializer_list<std::pair<const char*, int>> widths);

// The logic names the column a refusal concerns ("Provide_id"); a screen
// focuses its control ("AdvEdit1"). Columns not in the list keep their name.
Check onControls(Check refusal, std::initializer_list<std::pair<const char*, const char*>> controlOfColumn);

// A number box holding text it cannot take, as a refusal that focuses it;
// nullopt when the box is disabled or fine.
Check amountProblem(const NumberEdit* amount);

// Enter or the keypad's Enter, without other modifiers.
bool isEnter(const QEvent* event);

// One record deleted from a list: the refusal of the logic, else the
// question "系统提示" (default No), then the deletion, whose refusal is shown
// too. A failure of the database shows under `failureCaption`. True once the
// operator confirmed: the list is to be read again, whether the record went
// or the deletion found the set changed by another program.
bool removeRecord(Messages& messages, QWidget* form, const QString& failureCaption,
                  const std::function<Check()>& refusal, const QString& question,
                  const std::function<Check()>& remove);

// The category tree left of a list: its title over "增加" "修改" "删除"
// ("SpeedButton1" to "SpeedButton3"), which add a child, rename and delete
// the current node, and the same three in the tree's menu ("PopupMenu2").
struct TreePanel {
    QWidget* panel;
    QToolButton* add;
    QToolButton* rename;
    QToolButton* remove;
    CategoryTreeView* tree;
    QMenu* menu;
    TreeTable table;

    // Loads `nodes`, keeping the current node, without the list following.
    void load(const CategoryTree& nodes) const;
    // Loads the program's tree `loaded` or, without it, the tree stored in
    // the database (a failure shows under "系统信息").
    void load(const CategoryTree* loaded, Messages& messages, const QSqlDatabase& db) const;
    // The node of `item` with its descendants as the tree shows them.
    CategoryNode node(QTreeWidgetItem* item) const;
    // True while the keys belong to the tree (a rename in it).
    bool hasKeys() const;

    std::shared_ptr<bool> loading = std::make_shared<bool>(false);
};
TreePanel treePanel(QWidget* form, TreeTable table, const QString& title,
                    const std::vector<std::pair<const char*, const char*>>& menuEntries);

// Runs the editor modally, in its modify form for `code` or, without one,
// in its add form. The code of the record saved last; `code` itself when the
// record is gone meanwhile (the opener shows what is there now); nullopt
// when the operator left or the record could not be read (that was shown).
std::optional<QString> runEditor(Messages& messages, RecordEditor& editor, const QString& code = QString());

} // namespace RecordScreens

// The editor of one master record ("添加…" / "修改…"). Made in its add form
// (the next code proposed, "保存后继续添加" as last remembered under the
// editor's name); loadRecord() turns it into the modify form of one record:
// the code box fixed, "保存后继续添加" hidden, the modify caption. "保存(F5)"
// checks the controls, saves in one transaction of the logic and either
// closes or, going on adding, clears the controls for the next record.
class RecordEditor : public QDialog {
    Q_OBJECT
public:
    // The modify form for the record with this code; false when there is
    // none. Throws DbError.
    virtual bool loadRecord(const QString& code) = 0;
    // True in the modify form (the code box is disabled).
    bool isModifyForm() const;
    // One save closes the editor (the pickers' and documents' add form).
    void hideContinueAdding();
    // True while a save keeps the editor open for the next record.
    bool isContinuing() const;
    // The code box, trimmed: the row the opener moves to after a save.
    QString code() const;

    // "保存(F5)", F5, and Enter in the field that saves.
    void Button1Click();

    QCheckBox* CheckBox3 = nullptr; // 保存后继续添加
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

    DialogKeys* keys() const { return keys_; }

Q_SIGNALS:
    // A record was saved (also when the editor stays open to add the next).
    void saved(const QString& code);

protected:
    RecordEditor(TDM& dm, Messages& messages, const char* name, const QString& modifyTitle, QWidget* parent);

    // The tick box and the row of "保存(F5)" and "退出(Esc)", at the bottom of
    // `layout` below a stretch; `codeEdit` is the code box, which the modify
    // form fixes.
    void addButtons(QVBoxLayout* layout, QLineEdit* codeEdit, QSize buttonSize);
    // Enter in the field saves (after the enter order is set).
    void saveOnEnter(QWidget* field);
    // A plain editor: the captioned rows `fields` over the buttons (90 × 28);
    // Enter walks `enterOrder` and saves in its last field; Tab walks
    // `tabOrder`, then "保存后继续添加" and the buttons.
    void layOutFields(QGridLayout* fields, QLineEdit* codeEdit, const QList<QWidget*>& enterOrder,
                      const QList<QWidget*>& tabOrder);
    // The code box fixed, "保存后继续添加" hidden, the modify caption.
    void showModifyForm();

    // The first refusal of the controls before anything is written.
    virtual Check checkInput() const = 0;
    // Adds, or in the modify form changes, the record; a refusal of the logic
    // names the control to focus. Throws DbError.
    virtual Check save() = 0;
    // Empties the controls for the next record after a save that goes on adding.
    virtual void clearForNext() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    TDM& dm_;
    Messages& messages_;

private:
    DialogKeys* keys_ = nullptr;
    QLineEdit* codeEdit_ = nullptr;
    QWidget* savingField_ = nullptr;
    QString modifyTitle_;
};

// A docked list of master records ("供货商设置", "员工设置", "客户信息",
// "配件信息"): the tool bar of commands, the search box with "显示禁用…", the
// list with its count, the context menu and the function keys, all as a Kind
// says; where the Kind has them, the category tree left of the list and a
// grid of the current record's lines under it. The screens make the editor.
class RecordList : public HostedForm {
    Q_OBJECT
public:
    enum Command {
        Add,
        Modify,
        Delete,
        Export,
        Print,
        Import,
        Columns,
        Exit,
        Separator,
        BulkChange,  // a change over the listed records (bulkChange())
        ToggleTree,  // hides or shows the tree
        ToggleDetail // hides or shows the grid of lines under the list
    };
    struct Entry {
        Command command;
        const char* name = nullptr;
        const char* caption = nullptr;
        const char* tip = nullptr; // tool-bar buttons only
    };
    enum class SearchPlace { ToolBar, RowTickFirst, Row };
    enum class Keys { EscOnly, Commands, CommandsAfterDelivery };
    // The category tree left of the list ("TreePanel" in "Splitter1"). The
    // list follows the node chosen in it and reads its rows again after a
    // rename; a click on the node listed before a search lists it again.
    struct Tree {
        TreeTable table;
        const char* title;
        std::vector<std::pair<const char*, const char*>> menu; // add a child, rename, delete
        CategoryTreeTexts (*texts)();
        // The records of a node and its descendants.
        Statement (*statement)(const CategoryNode& node, bool showDisabled);
        const char* showCaption = nullptr; // ToggleTree's caption while the tree is hidden
    };
    // The lines of the current record in a grid under the list, hidden until
    // ToggleDetail shows it; its menu offers "设置显示列".
    struct Detail {
        const char* gridName;
        const char* menuName;
        const char* columnsEntry;
        std::vector<std::pair<const char*, const char*>> columns;
        std::vector<const char*> moneyFields; // shown with two decimals
        std::vector<const char*> priceFields; // unit prices and costs: two to four decimals
        std::vector<const char*> sumFields;
        // A value per column for each line of the record `code`. Throws DbError.
        std::vector<QVariantList> (*lines)(const QSqlDatabase& db, const QString& code);
    };
    struct Kind {
        const char* formName;
        const char* title;
        QSize size;
        const char* listName;
        const char* key;        // the code field
        const char* countField; // its footer counts the rows
        std::vector<std::pair<const char*, const char*>> columns;
        std::vector<const char*> tickFields;
        std::vector<const char*> hiddenFields; // shown on demand
        std::vector<std::pair<const char*, int>> widths;
        int frozenColumns = 0;
        std::vector<Entry> buttons; // the last one (退出) stands apart unless the search is on the tool bar
        std::vector<Entry> menu;
        const char* searchCaption;
        int searchWidth;
        const char* disabledCaption;
        SearchPlace searchPlace;
        const char* statusText = nullptr;
        bool statusBar = false; // the status text in a status bar rather than a framed line
        Keys keys;
        const char* printTitle;
        bool landscape = false;
        // What the list reads of the books: it runs again when a change of
        // these kinds is committed (ListFollower).
        Changes follows = Change::Stock | Change::Documents | Change::PartnerBalances;
        Statement (*listStatement)(const QString& text, bool showDisabled);
        // Of the record of the current row, by its rowid (the list's RowKey):
        // a set may hold two records of one code (samecode.h).
        Check (*deleteRefusal)(const QSqlDatabase& db, qint64 row);
        // Removes the record the question named, while its row still holds it.
        Check (*remove)(const QSqlDatabase& db, const SameCode::Chosen& chosen);
        // Asked ("系统提示", default No) with the record's code and name under it.
        const QString* deleteQuestion;
        QString (*deleteFailureCaption)() = &Messages::SystemInfo;
        std::vector<const char*> moneyFields; // shown with two decimals
        std::vector<const char*> priceFields; // unit prices and costs: two to four decimals
        // How the list reads its rows (its key, the orders of a title click).
        ListShape (*shape)() = nullptr;
        // The right each guarded command tests before anything else.
        std::vector<std::pair<Command, RightId>> rights;
        std::optional<Tree> tree;
        std::optional<Detail> detail;
    };

    ~RecordList() override;

    // Runs the list for the search box and the disabled tick (查询, Enter in
    // the box, a click on the tick); moves to `locateCode` when listed.
    virtual void search(const QString& locateCode = QString());
    // The records of a node of the tree.
    void showNode(QTreeWidgetItem* item);
    // Runs the list's statement again (the search when none ran yet) and
    // moves to the record's row.
    void reopen(const QString& locateCode = QString());
    // Code of the current row; empty when the list is empty.
    QString currentCode() const;
    // Records listed (all of them, not only the rows read so far).
    int rowCount() const;
    // The codes of every listed row, in the order shown.
    QStringList listedCodes() const;
    // A command as its button, entry or key runs it (after its right).
    void run(Command command);
    // Enables or disables the command's button and menu entries.
    void enable(Command command, bool enabled);

    void FormKeyDown(QKeyEvent* event) override;

    QToolButton* button(Command command) const;
    QAction* menuEntry(Command command) const;

    QLineEdit* AdvEdit1 = nullptr;  // 编号或名称
    QPushButton* BitBtn1 = nullptr; // 查询
    QCheckBox* CheckBox1 = nullptr; // 显示禁用…
    DataGrid* DBGridEh1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* StatusBar1 = nullptr;

protected:
    // `trees` holds the program's loaded trees: a list with a tree shows a
    // copy of its tree and hands its edits back when it closes. Without it
    // the tree is read from the database.
    RecordList(const Kind& kind, TDM& dm, Messages& messages, QWidget* parent,
               CategoryTrees* trees = nullptr);

    SqlList* list() const { return list_; }
    const RecordScreens::TreePanel& tree() const { return *tree_; }
    QSplitter* treeSplitter() const { return splitter_; }
    CategoryTrees* trees() const { return trees_; }
    DataGrid* detailGrid() const { return detail_; }
    // Runs `statement` and moves to `locateCode` or, with `last`, to the last row.
    void showRows(const Statement& statement, const QString& locateCode = QString(), bool last = false);
    // "添加" and "修改": the editor in its add form, or in its modify form for
    // the current record; the list then moves to the saved record.
    virtual void openEditor(bool modify);
    virtual std::unique_ptr<RecordEditor> makeEditor() { return nullptr; }
    virtual void importRecords() {}
    // True when the records changed.
    virtual bool bulkChange() { return false; }

    void FormClose() override;
    void showEvent(QShowEvent* event) override;

    TDM& dm_;
    Messages& messages_;

private:
    void buildUi();
    void buildTree();
    void buildDetail();
    void refreshDetail();
    void removeCurrent();

    const Kind& kind_;
    CategoryTrees* trees_;
    SqlList* list_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<std::pair<Command, QToolButton*>> buttons_;
    std::vector<std::pair<Command, QAction*>> entries_;
    std::optional<RecordScreens::TreePanel> tree_;
    QSplitter* splitter_ = nullptr;
    // The code of the node whose records are listed; empty after a search.
    QString shownNode_;
    // A class was added or changed elsewhere while the list was out of
    // sight: its tree is read again when it is shown.
    bool treeStale_ = false;
    DataGrid* detail_ = nullptr;
    QStandardItemModel* detailLines_ = nullptr;
};

// A record list beside its category tree (the customer and parts lists):
// the tree's buttons are "SpeedButton1" to "SpeedButton3" (增加, 修改 and
// 删除 a node), the list's "SpeedButton5" 添加, "SpeedButton7" 修改,
// "SpeedButton8" 删除, "SpeedButton10" 导出, "SpeedButton11" 导入,
// "SpeedButton12" 打印 and "SpeedButton13" 退出.
class TreeRecordList : public RecordList {
public:
    void SpeedButton1Click(); // 增加 (tree)
    void SpeedButton2Click(); // 修改 (tree)
    void SpeedButton3Click(); // 删除 (tree)
    void SpeedButton5Click() { run(Add); }
    void SpeedButton7Click() { run(Modify); } // (and a double click)
    void SpeedButton8Click() { run(Delete); }
    void SpeedButton10Click() { run(Export); }
    void SpeedButton11Click() { run(Import); }
    void SpeedButton12Click() { run(Print); }

    QWidget* TreePanel = tree().panel;
    QSplitter* Splitter1 = treeSplitter();
    QToolButton* SpeedButton1 = tree().add;
    QToolButton* SpeedButton2 = tree().rename;
    QToolButton* SpeedButton3 = tree().remove;
    CategoryTreeView* RzTreeView1 = tree().tree;
    QMenu* PopupMenu2 = tree().menu;
    QToolButton* SpeedButton5 = button(Add);
    QToolButton* SpeedButton7 = button(Modify);
    QToolButton* SpeedButton8 = button(Delete);
    QToolButton* SpeedButton10 = button(Export);
    QToolButton* SpeedButton11 = button(Import);
    QToolButton* SpeedButton12 = button(Print);
    QToolButton* SpeedButton13 = button(Exit);

protected:
    using RecordList::RecordList;
};

// A dialog of master records added, changed and deleted in an entry panel
// under their list ("仓库设置", "付款方式(现金银行)设置"). The panel holds the
// name box and "保存" / "退出"; it goes when the operator turns to another
// control of the dialog. The screens lay out the panel and give the rules.
class RecordPanelDialog : public QDialog {
    Q_OBJECT
public:
    struct Kind {
        const char* formName;
        const char* title;
        const char* noun; // "仓库" in "添加仓库"; none for "添加"
        const char* listName;
        const char* key;
        std::vector<std::pair<const char*, const char*>> columns; // the first is the name
        QSize size;
        // How the list reads its rows (its module's).
        ListShape (*shape)() = nullptr;
    };

    void SpeedButton1Click(); // 添加
    void SpeedButton2Click(); // 修改 (and a double click)
    void SpeedButton3Click(); // 删除
    void BitBtn1Click();      // 保存
    void BitBtn2Click();      // 退出 of the panel

    // The names of the listed records, in the order shown.
    QStringList listedNames() const;
    int rowCount() const;

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // 退出
    DataGrid* DBGridEh1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // the name
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    RecordPanelDialog(const Kind& kind, TDM& dm, Messages& messages, QWidget* parent);

    SqlList* list() const { return list_; }
    // The panel filled for a new record.
    virtual void startAdd() = 0;
    // The panel filled from the current record; false when there is none
    // any more.
    virtual bool startModify() = 0;
    virtual Check checkInput() const { return std::nullopt; }
    // Adds (EditMode 1) or changes (EditMode 2) the record; throws DbError.
    virtual Check save() = 0;
    // Deletes the current record after the refusal and the question; true
    // when it is gone.
    virtual bool removeCurrent() = 0;

    TDM& dm_;
    Messages& messages_;
    int EditMode = 1; // 1 adds, 2 changes the record the panel was filled from
    bool changed_ = false;

private:
    void showPanel();

    const Kind& kind_;
    SqlList* list_ = nullptr;
};

// A record list whose commands are "SpeedButton1" to "SpeedButton6": 添加,
// 修改, 删除, 导出, 打印 and 退出 (the supplier and employee lists).
class NumberedRecordList : public RecordList {
public:
    void SpeedButton1Click() { run(Add); }    // 添加 (and F2 where the keys run commands)
    void SpeedButton2Click() { run(Modify); } // 修改 (and a double click)
    void SpeedButton3Click() { run(Delete); } // 删除
    void SpeedButton4Click() { run(Export); } // 导出
    void SpeedButton5Click() { run(Print); }  // 打印

    QToolButton* SpeedButton1 = button(Add);
    QToolButton* SpeedButton2 = button(Modify);
    QToolButton* SpeedButton3 = button(Delete);
    QToolButton* SpeedButton4 = button(Export);
    QToolButton* SpeedButton5 = button(Print);
    QToolButton* SpeedButton6 = button(Exit);

protected:
    using RecordList::RecordList;
};
