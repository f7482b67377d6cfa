#pragma once

#include "categorytree.h"

#include <QSqlDatabase>
#include <QTreeWidget>
#include <optional>
#include <utility>

class Messages;

// The words of a tree's editing messages: the parts list speaks of vehicle
// models (车型), the part editor and the customer list of types (类型).
struct CategoryTreeTexts {
    QString rootFirst;      // an empty tree: "请先添加根车型!"
    QString addFailed;      // "添加车型失败!"
    QString renameFailed;   // "修改车型失败!"
    QString emptyName;      // "车型名称不能为空，请重新输入！"
    QString deleteQuestion; // "是否要删除该车型?"
    QString hasChildren;    // "该车型下有子车型不能删除!"
    QString inUse;          // "该车型下有配件，不能删除！"

    // The vehicle models of the parts list.
    static CategoryTreeTexts vehicleModels();
    // Types: of parts (the part editor, "该类型下有商品…") or of customers.
    static CategoryTreeTexts types(TreeTable table);
};

// A category tree (vehicle models or customer types) in a tree view. Each
// item carries its node record (TTree_NodeDate) in Qt::UserRole. The forms
// that show a tree copy it from the main window's loaded trees with load();
// a form that edits one copies it back with toTree() when it closes.
//
// The editing steps write to the view's table at once. The editing commands
// (addChild, renameCurrent, deleteCurrent) also ask, refuse and report
// through the form's Messages in the form's words (setEditing()).
class CategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeView(TreeTable table, QWidget* parent = nullptr);

    TreeTable table() const { return table_; }
    // The connection the editing steps write to.
    void setDatabase(const QSqlDatabase& db) { db_ = db; }

    // Shows the tree; the first top-level node is expanded, and so is every
    // node whose code was expanded before (a form reloading its tree after an
    // edit elsewhere keeps what the operator opened).
    void load(const CategoryTree& tree);
    // Reads the view's table and shows it. Throws DbError.
    void loadFrom(const QSqlDatabase& db);
    // The nodes as shown, records included.
    CategoryTree toTree() const;

    static TTree_NodeDate nodeData(const QTreeWidgetItem* item);
    static QString code(const QTreeWidgetItem* item) { return nodeData(item).Child_Num; }
    // The first item (depth first) with this code, or nullptr.
    QTreeWidgetItem* findCode(const QString& code) const;
    // The codes of the item's descendants as ,'code' each (empty for none).
    static QString GetString(const QTreeWidgetItem* item);
    // The item's own code and its descendants' codes as a bound "in" list.
    static SqlInList classFilterInList(const QTreeWidgetItem* item);

    // Adds a node "新类型" at the top level or under `parent`, makes it the
    // current node and returns it; nullptr when its row could not be written
    // (the view is then left as it was).
    QTreeWidgetItem* addRootNode();
    QTreeWidgetItem* addChildNode(QTreeWidgetItem* parent);
    // Opens the in-place editor on the item. The first node ("00000001") is
    // never renamed: false. When the editor closes with a new text, the
    // trimmed name is stored and renamed() tells whether that worked; on
    // failure the item keeps its old name. An empty trimmed name is refused
    // (with CategoryTreeTexts::emptyName once setEditing() was called) and
    // the item keeps its old name.
    bool beginRename(QTreeWidgetItem* item);
    // True while the in-place editor is open.
    bool isRenaming() const { return state() == EditingState; }
    // Deletes the item's row and its descendants' rows in one transaction and
    // removes the item. Throws DbError and then leaves the view as it was.
    void deleteNode(QTreeWidgetItem* item);

    // The editing commands with their messages: captions "信息提示" (refusals
    // and failures), "系统提示" (the question), "系统信息" (a node in use, a
    // database error).
    void setEditing(Messages& messages, const CategoryTreeTexts& texts);
    // "增加": a child "新类型" under the current node, made current and put
    // into in-place editing. False when refused or failed.
    bool addChild();
    // "修改": in-place editing of the current node.
    bool renameCurrent();
    // "删除": asks, then refuses a node with children, the first node and a
    // node in use (nodeDeleteRefusal); otherwise deletes the node with its
    // rows. True when the node was deleted.
    bool deleteCurrent();

Q_SIGNALS:
    void renamed(QTreeWidgetItem* item, bool ok);
    // A node was added, renamed or deleted.
    void edited();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTreeWidgetItem* newItem(const TTree_NodeDate& data, QTreeWidgetItem* parent);
    void addNodes(const std::vector<CategoryNode>& nodes, QTreeWidgetItem* parent);
    void onItemChanged(QTreeWidgetItem* item);
    // A message of the rename, shown once the in-place editor has closed.
    void report(const QString& text, bool error);

    TreeTable table_;
    QSqlDatabase db_;
    QTreeWidgetItem* renaming_ = nullptr;
    bool updating_ = false;
    QIcon icon_;
    Messages* messages_ = nullptr;
    CategoryTreeTexts texts_;
    std::optional<std::pair<QString, bool>> pendingReport_; // text, error icon
};
