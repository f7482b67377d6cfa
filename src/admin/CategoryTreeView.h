#pragma once

#include "categorytree.h"

#include <QSqlDatabase>
#include <QTreeWidget>

// A category tree (vehicle models or customer types) in a tree view. Each
// item carries its node record (TTree_NodeDate) in Qt::UserRole. The forms
// that show a tree copy it from the main window's loaded trees with load();
// a form that edits one copies it back with toTree() when it closes.
//
// The editing steps write to the view's table at once; the confirmations,
// refusals and failure messages are the editing form's.
class CategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTreeView(TreeTable table, QWidget* parent = nullptr);

    TreeTable table() const { return table_; }
    // The connection the editing steps write to.
    void setDatabase(const QSqlDatabase& db) { db_ = db; }

    // Clears the view and shows the tree; the first top-level node is expanded.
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
    // failure the item keeps its old name.
    bool beginRename(QTreeWidgetItem* item);
    // Deletes the item's row and its descendants' rows in one transaction and
    // removes the item. Throws DbError and then leaves the view as it was.
    void deleteNode(QTreeWidgetItem* item);

Q_SIGNALS:
    void renamed(QTreeWidgetItem* item, bool ok);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTreeWidgetItem* newItem(const TTree_NodeDate& data, QTreeWidgetItem* parent);
    void addNodes(const std::vector<CategoryNode>& nodes, QTreeWidgetItem* parent);
    void onItemChanged(QTreeWidgetItem* item);

    TreeTable table_;
    QSqlDatabase db_;
    QTreeWidgetItem* renaming_ = nullptr;
    bool updating_ = false;
    QIcon icon_;
};
