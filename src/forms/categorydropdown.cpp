/*
 * Implements the drop-down category picker. The read-only field and the ">" button are children of
 * the form, so they stay visible while this panel is hidden. The panel itself is a frame over the
 * form holding the tree and its buttons. code_ holds the chosen node's code, while the field shows
 * its name. setChoice sets both, confirm sets them from the tree, and deleteCurrent clears them
 * when the chosen node disappears. An event filter on the tree turns Enter into confirm. A filter
 * on the form re-places the open panel whenever the form is resized.
 */
#include "categorydropdown.h"

#include "CategoryTreeView.h"
#include "formkit.h"
#include "messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

CategoryDropDown::CategoryDropDown(TreeTable table, Editing editing, const QSqlDatabase& db,
                                   Messages& messages, QWidget* form)
    : QFrame(form), form_(form), messages_(messages) {
    // The category is chosen in the panel: a typed name would not be the
    // code the record is stored under.
    field_ = new QLineEdit(form);
    field_->setReadOnly(true);
    button_ = new QToolButton(form);
    button_->setText(QStringLiteral(">"));
    button_->setFocusPolicy(Qt::TabFocus); // Tab reaches it: the keyboard's way to the panel

    setFrameShape(QFrame::Box);
    // The filled background hides the form's widgets under the open panel.
    setAutoFillBackground(true);
    tree_ = new CategoryTreeView(table, this);
    tree_->setObjectName(QStringLiteral("RzTreeView1"));
    tree_->setDatabase(db);
    tree_->setEditing(messages_, CategoryTreeTexts::types(table));
    ok_ = FormKit::button(QStringLiteral("确定"), "SpeedButton1", this);
    cancel_ = FormKit::button(QStringLiteral("取消"), "SpeedButton2", this);
    if (editing == Editing::AddButton) {
        edit_ = FormKit::button(QStringLiteral("增加类型"), "SpeedButton3", this);
        connect(edit_, &QPushButton::clicked, this, [this] { addChild(); });
    } else {
        edit_ = FormKit::button(QStringLiteral("编辑"), "SpeedButton6", this);
        menu_ = FormKit::named<QMenu>("PopupMenu1", this);
        // Menu entries and commands are paired by index: N1 adds, N2 renames, N3 deletes.
        const std::pair<const char*, const char*> items[] = {
            {"增加子类型", "N1"}, {"修改类型", "N2"}, {"删除类型", "N3"}};
        const std::function<void()> commands[] = {[this] { addChild(); }, [this] { renameCurrent(); },
                                                  [this] { deleteCurrent(); }};
        for (int i = 0; i < 3; ++i) {
            QAction* action = menu_->addAction(QString::fromUtf8(items[i].first));
            action->setObjectName(QString::fromLatin1(items[i].second));
            connect(action, &QAction::triggered, this, commands[i]);
        }
        connect(edit_, &QPushButton::clicked, this,
                [this] { menu_->exec(edit_->mapToGlobal(QPoint(0, edit_->height()))); });
        tree_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree_, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { menu_->exec(tree_->viewport()->mapToGlobal(pos)); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(edit_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);
    // The panel starts hidden; only showPanel() brings it up.
    hide();

    connect(button_, &QToolButton::clicked, this, &CategoryDropDown::showPanel);
    connect(ok_, &QPushButton::clicked, this, &CategoryDropDown::confirm);
    connect(cancel_, &QPushButton::clicked, this, &CategoryDropDown::hidePanel);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &CategoryDropDown::confirm);
    // Nothing here resets the flag, so treeEdited() stays true for the panel's lifetime once any
    // edit happens.
    connect(tree_, &CategoryTreeView::edited, this, [this] { treeEdited_ = true; });
    // The chosen category shows its new name at once.
    connect(tree_, &CategoryTreeView::renamed, this, [this](QTreeWidgetItem* item, bool ok) {
        // The empty-code guard keeps a rename from changing the field while nothing is chosen.
        if (ok && !code_.isEmpty() && CategoryTreeView::code(item) == code_) field_->setText(item->text(0));
    });
    tree_->installEventFilter(this);
    // The form's resize events reach eventFilter, which keeps the open panel placed.
    form_->installEventFilter(this);
}

void CategoryDropDown::load(const CategoryTree& tree) {
    tree_->load(tree);
}

CategoryTree CategoryDropDown::toTree() const {
    return tree_->toTree();
}

void CategoryDropDown::setChoice(const QString& code, const QString& name) {
    code_ = code;
    field_->setText(name);
}

QString CategoryDropDown::code() const {
    // A blank field means no category, whatever code_ still holds.
    return field_->text().trimmed().isEmpty() ? QString() : code_;
}

void CategoryDropDown::place() {
    // The point 2 px below the field, in the form's coordinates, which are the panel's parent
    // coordinates.
    const QPoint below = field_->mapTo(form_, QPoint(0, field_->height() + 2));
    const int w = std::max(260, field_->width() + button_->width());
    // Kept inside the form, however far right the field stands.
    const int x = std::min(below.x(), std::max(0, form_->width() - w - 4));
    // The height is at most 320 and never under 160. With a form 400 high and the panel starting
    // at y 300, the remaining room gives 92, raised to 160.
    const int h = std::min(320, form_->height() - below.y() - 8);
    setGeometry(x, below.y(), w, std::max(160, h));
}

void CategoryDropDown::showPanel() {
    // The chosen node by its code; a name of a node that the code no longer
    // finds by the name.
    QTreeWidgetItem* current = code_.isEmpty() ? nullptr : tree_->findCode(code_);
    // Falls back to an exact, recursive name match on the field's text, taking the first match.
    if (!current && !field_->text().isEmpty()) {
        const auto found = tree_->findItems(field_->text(), Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) current = found.first();
    }
    // With no node found, only the first top-level node is expanded, and no node is made current.
    if (current)
        tree_->setCurrentItem(current);
    else if (tree_->topLevelItemCount() > 0)
        tree_->topLevelItem(0)->setExpanded(true);
    place();
    show();
    // Brings the panel above the form's other children that it overlaps.
    raise();
    tree_->setFocus();
}

bool CategoryDropDown::hidePanel() {
    // Returns false when already hidden, so a form's Esc handling can tell whether the panel took
    // the key.
    if (isHidden()) return false;
    hide();
    field_->setFocus();
    return true;
}

bool CategoryDropDown::hasCategories() const {
    // Walks every node at any depth; one node with a code other than the top node's is enough.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (CategoryTreeView::code(*it) != QLatin1String(kRootNodeCode)) return true;
    return false;
}

void CategoryDropDown::confirm() {
    QTreeWidgetItem* item = tree_->currentItem();
    // The top node is the whole tree, not a category.
    if (!item || CategoryTreeView::code(item) == QLatin1String(kRootNodeCode)) {
        // The notice is shown only when a text was set and the tree holds nothing but its top
        // node.
        if (!noCategoryText_.isEmpty() && !hasCategories())
            messages_.information(Messages::SystemInfo(), noCategoryText_);
        return;
    }
    setChoice(CategoryTreeView::code(item), item->text(0));
    hidePanel();
}

bool CategoryDropDown::addChild() {
    // With no current node, the first top-level node becomes current, so the new child goes under
    // it.
    if (!tree_->currentItem() && tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    return tree_->addChild();
}

bool CategoryDropDown::renameCurrent() {
    return tree_->renameCurrent();
}

bool CategoryDropDown::deleteCurrent() {
    if (!tree_->deleteCurrent()) return false;
    // The record being entered must not keep a category that no longer exists.
    if (!code_.isEmpty() && !tree_->findCode(code_)) setChoice(QString(), QString());
    return true;
}

bool CategoryDropDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter while a node is being named takes nothing. Enter on the tree is always
            // consumed, so it never reaches the form.
            if (!tree_->isRenaming()) confirm();
            return true;
        }
    } else if (watched == form_ && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QFrame::eventFilter(watched, event);
}
