#include "CategoryTreeView.h"

#include "sql.h"

#include <QStyle>

namespace {

CategoryNode nodeOf(const QTreeWidgetItem* item) {
    CategoryNode node;
    node.data = CategoryTreeView::nodeData(item);
    for (int i = 0; i < item->childCount(); ++i)
        node.children.push_back(nodeOf(item->child(i)));
    return node;
}

QTreeWidgetItem* findIn(QTreeWidgetItem* item, const QString& code) {
    if (CategoryTreeView::code(item) == code) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* hit = findIn(item->child(i), code)) return hit;
    return nullptr;
}

} // namespace

CategoryTreeView::CategoryTreeView(TreeTable table, QWidget* parent) : QTreeWidget(parent), table_(table) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts only from the form's command, never by a click.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    icon_.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon_.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    connect(this, &QTreeWidget::itemChanged, this, &CategoryTreeView::onItemChanged);
}

QTreeWidgetItem* CategoryTreeView::newItem(const TTree_NodeDate& data, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    updating_ = true;
    item->setText(0, data.NoteName);
    item->setIcon(0, icon_);
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    updating_ = false;
    return item;
}

void CategoryTreeView::addNodes(const std::vector<CategoryNode>& nodes, QTreeWidgetItem* parent) {
    for (const CategoryNode& n : nodes)
        addNodes(n.children, newItem(n.data, parent));
}

void CategoryTreeView::load(const CategoryTree& tree) {
    setUpdatesEnabled(false);
    renaming_ = nullptr;
    clear();
    addNodes(tree.roots, nullptr);
    if (topLevelItemCount() > 0) topLevelItem(0)->setExpanded(true);
    setUpdatesEnabled(true);
}

void CategoryTreeView::loadFrom(const QSqlDatabase& db) {
    db_ = db;
    load(loadCategoryTree(db, table_));
}

CategoryTree CategoryTreeView::toTree() const {
    CategoryTree tree;
    tree.table = table_;
    for (int i = 0; i < topLevelItemCount(); ++i)
        tree.roots.push_back(nodeOf(topLevelItem(i)));
    return tree;
}

TTree_NodeDate CategoryTreeView::nodeData(const QTreeWidgetItem* item) {
    if (!item) return {};
    return item->data(0, Qt::UserRole).value<TTree_NodeDate>();
}

QTreeWidgetItem* CategoryTreeView::findCode(const QString& code) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* hit = findIn(topLevelItem(i), code)) return hit;
    return nullptr;
}

QString CategoryTreeView::GetString(const QTreeWidgetItem* item) {
    if (!item) return {};
    const CategoryNode node = nodeOf(item);
    return ::GetString(&node);
}

SqlInList CategoryTreeView::classFilterInList(const QTreeWidgetItem* item) {
    if (!item) return {};
    return ::classFilterInList(nodeOf(item));
}

QTreeWidgetItem* CategoryTreeView::addRootNode() {
    std::optional<TTree_NodeDate> rec = AddRootNode(db_, table_);
    if (!rec) return nullptr;
    QTreeWidgetItem* item = newItem(*rec, nullptr);
    setCurrentItem(item);
    return item;
}

QTreeWidgetItem* CategoryTreeView::addChildNode(QTreeWidgetItem* parent) {
    if (!parent) return nullptr;
    std::optional<TTree_NodeDate> rec = AddChildNode(db_, table_, code(parent));
    if (!rec) return nullptr;
    QTreeWidgetItem* item = newItem(*rec, parent);
    parent->setExpanded(true);
    setCurrentItem(item);
    return item;
}

bool CategoryTreeView::beginRename(QTreeWidgetItem* item) {
    if (!item || code(item) == QLatin1String(kRootNodeCode)) return false;
    renaming_ = item;
    scrollToItem(item);
    editItem(item, 0);
    return true;
}

void CategoryTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    renaming_ = nullptr;
}

void CategoryTreeView::onItemChanged(QTreeWidgetItem* item) {
    if (updating_ || item != renaming_) return;
    renaming_ = nullptr;
    TTree_NodeDate data = nodeData(item);
    const QString name = item->text(0).trimmed();
    const bool ok = RenameNode(db_, table_, data.ID, name);
    if (ok) data.NoteName = name;
    updating_ = true;
    item->setText(0, data.NoteName);
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    updating_ = false;
    Q_EMIT renamed(item, ok);
}

void CategoryTreeView::deleteNode(QTreeWidgetItem* item) {
    if (!item) return;
    deleteNodeWithSubtree(db_, table_, nodeOf(item));
    renaming_ = nullptr; // it may lie inside the removed subtree
    delete item;
}
