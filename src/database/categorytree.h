#pragma once

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

// Category trees: vehicle models of parts (Part_Class) and customer types
// (Customer_Type), each a table of nodes linked by code. A part stores the
// code of its model in PartBasic.P_Specifications, a customer the code of its
// type in CustomerBasic.C_Type.

// The two tree tables; the table name never comes from text.
enum class TreeTable { Part_Class, Customer_Type };
QString treeTableName(TreeTable table);

// Code of the first node of every tree ("所有车型", "所有客户"); the editing
// forms refuse to rename or delete it.
inline constexpr char kRootNodeCode[] = "00000001";

// The record each tree node carries.
struct TTree_NodeDate {
    int ID = 0;        // the row's ID
    QString Child_Num; // the node's own eight-digit code
    QString NoteName;
    bool Folder = false;
    int FileType = 0;
    int SpareInt = 0;  // unused
    QString SpareText; // unused
};
Q_DECLARE_METATYPE(TTree_NodeDate)

struct CategoryNode {
    TTree_NodeDate data;
    std::vector<CategoryNode> children;
};

// A loaded tree: the top-level nodes in the table's order, each with its
// descendants.
struct CategoryTree {
    TreeTable table = TreeTable::Part_Class;
    std::vector<CategoryNode> roots;

    bool isEmpty() const { return roots.empty(); }
    // The first node (depth first) with this code, or nullptr.
    const CategoryNode* find(const QString& code) const;
    // Number of nodes in the whole tree.
    int size() const;
};

// Loads a tree table. Rows under parent code "0" are the top level, each
// followed by the rows naming its code as parent, in ID order. Rows whose
// parent code names no row are not shown. Rows that are their own parent, or
// whose parents form a cycle, cannot hang the load: a node never repeats
// under itself, and a cycle that no top-level node reaches is shown at the top
// level, entered at its row with the lowest ID, so the operator can still see
// and remove it. Throws DbError.
CategoryTree loadCategoryTree(const QSqlDatabase& db, TreeTable table);

// Adds a node "新类型" at the top level or under the node with parentCode and
// returns its record (Folder true, FileType 0, the row's ID). The code is the
// new row's ID as "%.8d": identities are never handed out twice, so a deleted
// node's code never comes back to name a new one. nullopt when the row could
// not be written (nothing is left behind).
std::optional<TTree_NodeDate> AddRootNode(const QSqlDatabase& db, TreeTable table);
std::optional<TTree_NodeDate> AddChildNode(const QSqlDatabase& db, TreeTable table,
                                           const QString& parentCode);

// Stores the node's new name, trimmed. False when it could not be written, the
// row is gone or the trimmed name is empty (a node always has a name).
bool RenameNode(const QSqlDatabase& db, TreeTable table, int id, const QString& text);

// Why a node may not be deleted, in the order the editing forms check: it
// has child nodes, it is the first node "00000001", or a part (Part_Class:
// PartBasic.P_Specifications) or a customer (Customer_Type:
// CustomerBasic.C_Type) names its code. Throws DbError.
enum class NodeRefusal { None, HasChildren, Root, InUse };
NodeRefusal nodeDeleteRefusal(const QSqlDatabase& db, TreeTable table, const QString& code, bool hasChildren);

// Deletes the rows of all descendants of the node (not the node's own row).
// Throws DbError.
void DeleteChildNodes(const QSqlDatabase& db, TreeTable table, const CategoryNode& node);
// Deletes one row. Throws DbError.
void DeleteNodeRow(const QSqlDatabase& db, TreeTable table, int id);
// The node's row and its descendants' rows, all or none. Throws DbError.
void deleteNodeWithSubtree(const QSqlDatabase& db, TreeTable table, const CategoryNode& node);

// The codes of the node's descendants, depth first, each as ,'code':
// ,'00000003','00000007' for a node with child 3 that has child 7. Empty for
// a leaf or no node.
QString GetString(const CategoryNode* node);

// The node's own code followed by its descendants' codes, depth first: what a
// class filter such as P_Specifications in (...) selects.
QStringList subtreeCodes(const CategoryNode& node);

// A class filter with bound values: sql is "(:c0,:c1,...)" with one
// placeholder per code, values the codes in that order. Statements bind
// values by order of appearance, so the caller puts `values` at the position
// of this text among its other parameters.
struct SqlInList {
    QString sql;
    QVariantList values;
};
SqlInList classFilterInList(const CategoryNode& node);

// The two trees the main window keeps loaded for the forms that show them,
// read again at every login and after an initialisation.
struct CategoryTrees {
    CategoryTree partClass{TreeTable::Part_Class, {}};       // top "所有车型"
    CategoryTree customerType{TreeTable::Customer_Type, {}}; // top "所有客户"

    // Reloads both trees. Throws DbError.
    void loadAll(const QSqlDatabase& db);
    CategoryTree& tree(TreeTable table) { return table == TreeTable::Part_Class ? partClass : customerType; }
};
