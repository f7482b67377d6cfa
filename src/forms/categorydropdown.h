#pragma once

#include "categorytree.h"

#include <QFrame>
#include <QSqlDatabase>

class CategoryTreeView;
class Messages;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// A record's category chosen from its tree (a part's vehicle model, a
// customer's type): a read-only field that shows the chosen node's name, the
// button ">" beside it and this panel, which drops down over the form under
// the field with the tree, "确定" and "取消". The form lays out field() and
// button(); the panel places itself and follows the form's size.
//
// - ">" (Tab reaches it, Space presses it) opens the panel on the chosen node
//   (found by its code, else by the name in the field) and gives the tree the
//   focus.
// - "确定", Enter in the tree and a double click take the current node. The
//   top node is the whole tree, not a category: the panel stays open (and,
//   while the tree holds no other node, says the noCategoryText).
// - Enter that ends the naming of a node only ends the naming; the next Enter
//   takes the node under its new name.
// - "取消" and hidePanel() (a form's Esc while the panel is open) hide the
//   panel and give the field the focus.
//
// The tree is edited where it is chosen from, its rows written at once: with
// the button "增加类型" (adding only) or the button "编辑" and the tree's
// context menu (增加子类型, 修改类型, 删除类型). A renamed chosen node shows its
// new name in the field; a deleted one is no longer chosen.
class CategoryDropDown : public QFrame {
    Q_OBJECT
public:
    enum class Editing {
        AddButton, // "增加类型": a child of the current node
        EditMenu,  // "编辑": add, rename and delete
    };

    // A panel over `form` for the tree of `table`, whose editing asks and
    // reports through `messages` in the words of CategoryTreeTexts::types().
    CategoryDropDown(TreeTable table, Editing editing, const QSqlDatabase& db, Messages& messages,
                     QWidget* form);

    QLineEdit* field() const { return field_; }
    QToolButton* button() const { return button_; }
    CategoryTreeView* tree() const { return tree_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // "增加类型" (Editing::AddButton) or "编辑" (Editing::EditMenu).
    QPushButton* editButton() const { return edit_; }
    // The menu of "编辑" and of the tree (Editing::EditMenu only).
    QMenu* menu() const { return menu_; }

    // Shows a copy of a loaded tree.
    void load(const CategoryTree& tree);
    // The nodes as shown, the panel's own edits included.
    CategoryTree toTree() const;

    // The category of a loaded record: its code and the name it shows.
    void setChoice(const QString& code, const QString& name);
    // The chosen category's code; empty while none is chosen or the field
    // shows no name (a blank field is no category, whatever was chosen).
    QString code() const;

    // ">"
    void showPanel();
    // "取消"; false when the panel was hidden already.
    bool hidePanel();
    // "确定"
    void confirm();
    // A child "新类型" under the current node (under the top node while none
    // is current), named in place. False when refused or failed (that was
    // said).
    bool addChild();
    bool renameCurrent();
    // Asks, then deletes the current node; true when it was deleted.
    bool deleteCurrent();

    // True when the tree offers a node besides its top node.
    bool hasCategories() const;
    // Said when the top node is taken while the tree offers no category;
    // empty: nothing is said.
    void setNoCategoryText(const QString& text) { noCategoryText_ = text; }
    // True once a node was added, renamed or deleted here.
    bool treeEdited() const { return treeEdited_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* form_;
    Messages& messages_;
    QLineEdit* field_;
    QToolButton* button_;
    CategoryTreeView* tree_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* edit_;
    QMenu* menu_ = nullptr;
    QString code_;
    QString noCategoryText_;
    bool treeEdited_ = false;
};
