/*
 * Shows a category tree in a QTreeWidget whose items each carry their node record in Qt::UserRole,
 * and turns items back into CategoryNode trees for the free functions that build code lists, write
 * rows and delete them. Adding and deleting write to db_ first, and the view changes only after
 * the write succeeds. Renaming goes through Qt's in-place editor: beginRename() marks renaming_
 * and the itemChanged signal then stores the name. updating_ keeps the view's own text changes
 * from being taken as edits, and messages raised while the editor is open wait in pendingReport_
 * until closeEditor().
 */
#include "CategoryTreeView.h"

#include "messages.h"
#include "sql.h"

#include <QSet>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace {

const QString kNotice = QStringLiteral("信息提示");

// Copies the item's record and, recursively, its whole subtree in display order.
CategoryNode nodeOf(const QTreeWidgetItem* item) {
    CategoryNode node;
    node.data = CategoryTreeView::nodeData(item);
    for (int i = 0; i < item->childCount(); ++i)
        node.children.push_back(nodeOf(item->child(i)));
    return node;
}

// Searches depth first, testing each item before its children, so the first match in tree order
// wins.
QTreeWidgetItem* findIn(QTreeWidgetItem* item, const QString& code) {
    if (CategoryTreeView::code(item) == code) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* hit = findIn(item->child(i), code)) return hit;
    return nullptr;
}

} // namespace

CategoryTreeTexts CategoryTreeTexts::vehicleModels() {
    return {QStringLiteral("请先添加根车型!"),
            QStringLiteral("添加车型失败!"),
            QStringLiteral("修改车型失败!"),
            QStringLiteral("车型名称不能为空，请重新输入！"),
            QStringLiteral("是否要删除该车型?"),
            QStringLiteral("该车型下有子车型不能删除!"),
            QStringLiteral("该车型下有配件，不能删除！")};
}

CategoryTreeTexts CategoryTreeTexts::types(TreeTable table) {
    return {QStringLiteral("请先添加根类型!"),
            QStringLiteral("添加类型失败!"),
            QStringLiteral("修改类型失败!"),
            QStringLiteral("类型名称不能为空，请重新输入！"),
            QStringLiteral("是否要删除该类型?"),
            QStringLiteral("该类型下有子类型不能删除!"),
            table == TreeTable::Part_Class ? QStringLiteral("该类型下有商品，不能删除！")
                                           : QStringLiteral("该类型下有客户，不能删除！")};
}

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
    // setText and setData raise itemChanged, which onItemChanged must not treat as a rename, so
    // updating_ is set around them.
    updating_ = true;
    item->setText(0, data.NoteName);
    item->setIcon(0, icon_);
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    // The editable flag lets editItem() open the editor; the constructor's NoEditTriggers still
    // keeps clicks from doing so.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    updating_ = false;
    return item;
}

void CategoryTreeView::addNodes(const std::vector<CategoryNode>& nodes, QTreeWidgetItem* parent) {
    for (const CategoryNode& n : nodes)
        addNodes(n.children, newItem(n.data, parent));
}

void CategoryTreeView::load(const CategoryTree& tree) {
    // Expansion is remembered by code rather than by item pointer, because clear() deletes every
    // item.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded()) expanded.insert(code(*it));
    setUpdatesEnabled(false);
    // clear() deletes the item being renamed, so the pointer must not outlive it.
    renaming_ = nullptr;
    clear();
    addNodes(tree.roots, nullptr);
    if (topLevelItemCount() > 0) topLevelItem(0)->setExpanded(true);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (expanded.contains(code(*it))) (*it)->setExpanded(true);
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
    // AddRootNode writes the row; when it yields nothing, the view is left untouched.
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
    // The node with the root code is never renamed.
    if (!item || code(item) == QLatin1String(kRootNodeCode)) return false;
    renaming_ = item;
    scrollToItem(item);
    editItem(item, 0);
    return true;
}

void CategoryTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    // Also clears the mark when the editor closes without a change, so a later text change on the
    // item is not taken as a rename. After the base call the view has left EditingState, so
    // report() shows the deferred message instead of deferring it again.
    renaming_ = nullptr;
    if (pendingReport_) {
        const auto [text, error] = *pendingReport_;
        pendingReport_.reset();
        report(text, error);
    }
}

void CategoryTreeView::report(const QString& text, bool error) {
    // Nothing is shown before setEditing() supplies a Messages, or for an empty text.
    if (!messages_ || text.isEmpty()) return;
    // A message box opened while the in-place editor still exists would take
    // its focus and have the editor write its text a second time.
    if (state() == EditingState) {
        // Only the latest deferred message is kept.
        pendingReport_ = std::make_pair(text, error);
        return;
    }
    if (error)
        messages_->error(kNotice, text);
    else
        messages_->information(kNotice, text);
}

void CategoryTreeView::onItemChanged(QTreeWidgetItem* item) {
    // Ignores changes made by the view itself and changes to any item not under rename.
    if (updating_ || item != renaming_) return;
    renaming_ = nullptr;
    TTree_NodeDate data = nodeData(item);
    const QString name = item->text(0).trimmed();
    // A name that trims to empty (for example "  ") puts the old NoteName back and writes nothing.
    if (name.isEmpty()) {
        updating_ = true;
        item->setText(0, data.NoteName);
        updating_ = false;
        report(texts_.emptyName, false);
        return;
    }
    // On failure the record keeps its old name. On success the trimmed name is stored, so " 捷达 "
    // is saved as "捷达".
    const bool ok = RenameNode(db_, table_, data.ID, name);
    if (ok) data.NoteName = name;
    updating_ = true;
    // Writing the text even on success replaces the editor's untrimmed text with the stored name.
    item->setText(0, data.NoteName);
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    updating_ = false;
    if (!ok) report(texts_.renameFailed, true);
    // renamed() follows any failure message; edited() is raised only on success.
    Q_EMIT renamed(item, ok);
    if (ok) Q_EMIT edited();
}

void CategoryTreeView::deleteNode(QTreeWidgetItem* item) {
    if (!item) return;
    // The rows go first. If that throws DbError, the item is not deleted and the view stays as it
    // was.
    deleteNodeWithSubtree(db_, table_, nodeOf(item));
    renaming_ = nullptr; // it may lie inside the removed subtree
    // Deleting a QTreeWidgetItem also removes its children from the view.
    delete item;
}

// ---------------------------------------------------------- editing commands

void CategoryTreeView::setEditing(Messages& messages, const CategoryTreeTexts& texts) {
    messages_ = &messages;
    texts_ = texts;
}

bool CategoryTreeView::addChild() {
    Q_ASSERT(messages_);
    // An empty tree gets the rootFirst message. A tree with no current item returns false without
    // a message.
    if (topLevelItemCount() == 0) {
        messages_->error(kNotice, texts_.rootFirst);
        return false;
    }
    QTreeWidgetItem* parent = currentItem();
    if (!parent) return false;
    QTreeWidgetItem* item = addChildNode(parent);
    if (!item) {
        messages_->error(kNotice, texts_.addFailed);
        return false;
    }
    // edited() comes before the rename starts, because the new row is already written.
    Q_EMIT edited();
    beginRename(item);
    return true;
}

bool CategoryTreeView::renameCurrent() {
    return beginRename(currentItem());
}

bool CategoryTreeView::deleteCurrent() {
    Q_ASSERT(messages_);
    QTreeWidgetItem* item = currentItem();
    if (!item) return false;
    // The question is asked before the refusal checks, so even a node that will be refused is
    // asked about first.
    if (!messages_->question(Messages::SystemPrompt(), texts_.deleteQuestion)) return false;
    try {
        switch (nodeDeleteRefusal(db_, table_, code(item), item->childCount() > 0)) {
        case NodeRefusal::HasChildren:
            messages_->information(kNotice, texts_.hasChildren);
            return false;
        case NodeRefusal::Root:
            messages_->information(kNotice, QStringLiteral("该类型不能删除!"));
            return false;
        case NodeRefusal::InUse:
            messages_->information(Messages::SystemInfo(), texts_.inUse);
            return false;
        case NodeRefusal::None:
            break;
        }
        // A DbError from deleting is reported under 系统信息, and edited() is not raised.
        deleteNode(item);
    } catch (const DbError& e) {
        messages_->error(Messages::SystemInfo(), e.message());
        return false;
    }
    Q_EMIT edited();
    return true;
}
