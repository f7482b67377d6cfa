/*
 * Keeps the Part_Class and Customer_Type category tables as in-memory trees and edits their rows.
 * Rows link by code: Father_Num holds the parent's Child_Num, and "0" marks the top level.
 * loadCategoryTree turns the flat rows into CategoryNode trees, and the other functions take those
 * nodes to add, rename or delete rows, or to list a subtree's codes for queries. Writes that
 * change rows announce Change::LookupLists through ChangeHub so loaded trees can be refreshed.
 */
#include "categorytree.h"

#include "changes.h"
#include "sql.h"

#include <QHash>
#include <QSqlQuery>
#include <functional>

namespace {

QString quotedTable(TreeTable table) {
    return Sql::quotedIdentifier(treeTableName(table));
}

struct Row {
    TTree_NodeDate data;
    QString father;
};

const CategoryNode* findIn(const std::vector<CategoryNode>& nodes, const QString& code) {
    for (const CategoryNode& n : nodes) {
        if (n.data.Child_Num == code) return &n;
        if (const CategoryNode* hit = findIn(n.children, code)) return hit;
    }
    return nullptr;
}

int countIn(const std::vector<CategoryNode>& nodes) {
    int n = 0;
    for (const CategoryNode& c : nodes)
        n += 1 + countIn(c.children);
    return n;
}

void appendCodes(const CategoryNode& node, QStringList& out) {
    for (const CategoryNode& child : node.children) {
        out << child.data.Child_Num;
        appendCodes(child, out);
    }
}

// Inserts with an empty code, then derives the code from the new ID padded to eight digits (ID 42
// gives "00000042") and writes it back in the same transaction. Returning early leaves the insert
// uncommitted, and any DbError yields nullopt.
std::optional<TTree_NodeDate> addNode(const QSqlDatabase& db, TreeTable table, const QString& parentCode) {
    static const QString newName = QStringLiteral("新类型");
    try {
        const QString t = quotedTable(table);
        Transaction tx(db);
        QSqlQuery q =
            Sql::exec(db,
                      "insert into " + t +
                          "(Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,:v3,:v4)",
                      {parentCode, QString(), newName, 0, 0});
        bool ok = false;
        const int id = q.lastInsertId().toInt(&ok);
        if (!ok || id <= 0) return std::nullopt;
        TTree_NodeDate rec;
        rec.ID = id;
        rec.Child_Num = QString::asprintf("%08d", id);
        rec.NoteName = newName;
        rec.Folder = true;
        rec.FileType = 0;
        Sql::exec(db, "update " + t + " set Child_Num=:v0 where ID=:v1", {rec.Child_Num, id});
        // The trees kept for the screens follow.
        ChangeHub::announce(db, Change::LookupLists);
        tx.commit();
        return rec;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

} // namespace

QString treeTableName(TreeTable table) {
    return table == TreeTable::Part_Class ? QStringLiteral("Part_Class") : QStringLiteral("Customer_Type");
}

// Searches depth-first, parents before their children; with duplicate codes, the first hit in that
// order wins.
const CategoryNode* CategoryTree::find(const QString& code) const {
    return findIn(roots, code);
}

int CategoryTree::size() const {
    return countIn(roots);
}

CategoryTree loadCategoryTree(const QSqlDatabase& db, TreeTable table) {
    CategoryTree tree;
    tree.table = table;

    std::vector<Row> rows;
    QSqlQuery q = Sql::exec(db, "select ID,Father_Num,Child_Num,NoteName,Folder,FileType from " +
                                    quotedTable(table) + " order by ID");
    while (Sql::next(q)) {
        Row r;
        r.data.ID = q.value(0).toInt();
        r.father = q.value(1).toString().trimmed();
        r.data.Child_Num = q.value(2).toString().trimmed();
        r.data.NoteName = q.value(3).toString().trimmed();
        r.data.Folder = q.value(4).toInt() != 0;
        r.data.FileType = q.value(5).toInt();
        rows.push_back(std::move(r));
    }

    // Codes can repeat. childrenOf gathers children per code, and rowOfCode keeps only the
    // lowest-ID row, so the parent walk below has one answer per code.
    QHash<QString, std::vector<int>> childrenOf; // parent code → rows, in ID order
    QHash<QString, int> rowOfCode;               // code → its first row
    for (int i = 0; i < int(rows.size()); ++i) {
        childrenOf[rows[i].father].push_back(i);
        if (!rowOfCode.contains(rows[i].data.Child_Num)) rowOfCode.insert(rows[i].data.Child_Num, i);
    }

    // Every row is placed at most once, which also stops a row from repeating
    // under itself however its parents loop.
    std::vector<bool> placed(rows.size(), false);
    // The std::function lets the lambda call itself. The placed flag is set before the children
    // are visited, so a row whose parent chain leads back to it is skipped instead of recursing
    // forever.
    std::function<CategoryNode(int)> build = [&](int i) {
        placed[i] = true;
        CategoryNode node;
        node.data = rows[i].data;
        for (int c : childrenOf.value(rows[i].data.Child_Num))
            if (!placed[c]) node.children.push_back(build(c));
        return node;
    };

    for (int i : childrenOf.value(QStringLiteral("0")))
        if (!placed[i]) tree.roots.push_back(build(i));

    // What is left either hangs from a code no row has (not shown) or from a
    // loop of parents that never reaches the top level: follow the parents
    // until one repeats.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (placed[i]) continue;
        std::vector<int> chain;
        QHash<int, int> seenAt;
        bool loops = false;
        // Walks parent links from an unplaced row and stops at an orphan, at a placed row, or at a
        // repeat; on a repeat, the part before it is dropped. With A (ID 5) under B and B (ID 3)
        // under A, a tail row C under A walks C, A, B, A and leaves chain [A, B].
        for (int cur = i; !placed[cur];) {
            if (seenAt.contains(cur)) {
                loops = true;
                chain.erase(chain.begin(), chain.begin() + seenAt.value(cur));
                break;
            }
            seenAt.insert(cur, int(chain.size()));
            chain.push_back(cur);
            auto parent = rowOfCode.constFind(rows[cur].father);
            if (parent == rowOfCode.constEnd()) break; // an orphan
            cur = *parent;
        }
        if (!loops) continue;
        // Enter the loop at its lowest ID.
        int entry = chain.front();
        for (int k : chain)
            if (rows[k].data.ID < rows[entry].data.ID) entry = k;
        tree.roots.push_back(build(entry));
    }
    return tree;
}

std::optional<TTree_NodeDate> AddRootNode(const QSqlDatabase& db, TreeTable table) {
    return addNode(db, table, QStringLiteral("0"));
}

std::optional<TTree_NodeDate> AddChildNode(const QSqlDatabase& db, TreeTable table,
                                           const QString& parentCode) {
    return addNode(db, table, parentCode);
}

bool RenameNode(const QSqlDatabase& db, TreeTable table, int id, const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    try {
        const bool renamed =
            Sql::execCount(db, "update " + quotedTable(table) + " set NoteName=:v0 where ID=:v1",
                           {text.trimmed(), id}) > 0;
        if (renamed) ChangeHub::announce(db, Change::LookupLists);
        return renamed;
    } catch (const DbError&) {
        return false;
    }
}

NodeRefusal nodeDeleteRefusal(const QSqlDatabase& db, TreeTable table, const QString& code,
                              bool hasChildren) {
    if (hasChildren) return NodeRefusal::HasChildren;
    // Checks run in this order, so a node with children reports HasChildren even if it is also the
    // root or in use. The use test counts parts whose P_Specifications, or customers whose C_Type,
    // hold this code.
    if (code == QLatin1String(kRootNodeCode)) return NodeRefusal::Root;
    const QString sql = table == TreeTable::Part_Class
                            ? QStringLiteral("select count(*) from PartBasic where P_Specifications=:v0")
                            : QStringLiteral("select count(*) from CustomerBasic where C_Type=:v0");
    if (Sql::scalar(db, sql, {code}).toInt() > 0) return NodeRefusal::InUse;
    return NodeRefusal::None;
}

// Deletes bottom-up, children before their parent, and only rows present in the loaded node. It
// opens no transaction itself, so callers wrap it, as deleteNodeWithSubtree does.
void DeleteChildNodes(const QSqlDatabase& db, TreeTable table, const CategoryNode& node) {
    for (const CategoryNode& child : node.children) {
        DeleteChildNodes(db, table, child);
        DeleteNodeRow(db, table, child.data.ID);
    }
}

void DeleteNodeRow(const QSqlDatabase& db, TreeTable table, int id) {
    Sql::exec(db, "delete from " + quotedTable(table) + " where ID=:v0", {id});
    ChangeHub::announce(db, Change::LookupLists);
}

void deleteNodeWithSubtree(const QSqlDatabase& db, TreeTable table, const CategoryNode& node) {
    Transaction tx(db);
    DeleteChildNodes(db, table, node);
    DeleteNodeRow(db, table, node.data.ID);
    tx.commit();
}

// Lists every descendant's code in pre-order as ,'code', leaving out the node itself. A node with
// child 01, whose own child is 02, gives ",'01','02'"; a null node or a leaf gives an empty
// string.
QString GetString(const CategoryNode* node) {
    if (!node) return {};
    QString out;
    for (const CategoryNode& child : node->children)
        out += QStringLiteral(",'") + child.data.Child_Num + QLatin1Char('\'') + GetString(&child);
    return out;
}

QStringList subtreeCodes(const CategoryNode& node) {
    QStringList codes{node.data.Child_Num};
    appendCodes(node, codes);
    return codes;
}

// Pairs each subtree code with a numbered placeholder: codes [01, 02] give sql "(:c0,:c1)" with
// values in the same order. The node's own code comes first, so the list is never empty.
SqlInList classFilterInList(const CategoryNode& node) {
    SqlInList in;
    const QStringList codes = subtreeCodes(node);
    QStringList marks;
    for (int i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        in.values << codes[i];
    }
    in.sql = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return in;
}

void CategoryTrees::loadAll(const QSqlDatabase& db) {
    partClass = loadCategoryTree(db, TreeTable::Part_Class);
    customerType = loadCategoryTree(db, TreeTable::Customer_Type);
}
