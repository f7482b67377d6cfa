/*
 * Runs the shortcut editor dialog: the left list holds every available operation and the right
 * list the shortcuts being edited. Arrows, double-clicks or drags between the lists move entries.
 * Each list item keeps its caption as text and its Form and Sender in item data roles, and
 * entries() rebuilds the shortcut list from the right list in order. Saving hands that list to the
 * save callback, then calls saved and accepts; exit rejects without saving.
 */
#include "TF_Often_Custom.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "shellcommands.h"
#include "shellpictures.h"
#include "waitcursor.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Item data roles holding an entry's Form and Sender, which the item text alone does not keep.
constexpr int kFormRole = Qt::UserRole;
constexpr int kSenderRole = Qt::UserRole + 1;
} // namespace

OftenList::OftenList(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void OftenList::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags from another OftenList are accepted; a drag from anywhere else is ignored.
    if (qobject_cast<OftenList*>(event->source())) event->acceptProposedAction();
}

void OftenList::dragMoveEvent(QDragMoveEvent* event) {
    if (qobject_cast<OftenList*>(event->source())) event->acceptProposedAction();
}

void OftenList::dropEvent(QDropEvent* event) {
    // The lists never move items themselves.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (dropped) dropped();
}

TF_Often_Custom::TF_Often_Custom(const std::vector<OftenEntry>& current, Messages& messages,
                                 std::function<void(const std::vector<OftenEntry>&)> save,
                                 std::function<void()> saved, QWidget* parent)
    : QDialog(parent), messages_(messages), save_(std::move(save)), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("F_Often_Custom"));
    setWindowTitle(QStringLiteral("自定义快捷键"));

    auto* left = new QGroupBox(QStringLiteral("所有功能"), this);
    ListView1 = new OftenList(left);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    (new QVBoxLayout(left))->addWidget(ListView1);
    auto* right = new QGroupBox(QStringLiteral("已定义的快捷键"), this);
    ListView2 = new OftenList(right);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    (new QVBoxLayout(right))->addWidget(ListView2);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("➜"));
    SpeedButton1->setToolTip(QStringLiteral("创建快捷键"));
    SpeedButton1->setFixedSize(40, 32);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("✕"));
    SpeedButton2->setToolTip(QStringLiteral("删除快捷键"));
    SpeedButton2->setFixedSize(40, 32);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(SpeedButton1);
    middle->addWidget(SpeedButton2);
    middle->addStretch();

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        FormKit::pressOnEnter(b);
    }

    auto* lists = new QHBoxLayout;
    lists->addWidget(left, 1);
    lists->addLayout(middle);
    lists->addWidget(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 440);

    for (const ShortcutOperation& op : shortcutOperations())
        append(ListView1, {0, op.form, op.sender, op.caption});
    for (const OftenEntry& e : current)
        append(ListView2, e);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(ListView2, &QListWidget::itemDoubleClicked, this, [this] { SpeedButton2Click(); });
    // A drop on the right list adds the left list's current item, and a drop on the left list
    // removes the right list's current item, so a drag acts through the selection, not the drop
    // position.
    ListView2->dropped = [this] { SpeedButton1Click(); };
    ListView1->dropped = [this] { SpeedButton2Click(); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Often_Custom::append(QListWidget* list, const OftenEntry& entry) {
    auto* item =
        new QListWidgetItem(ShellPictures::bullet(ShellPictures::areaColor(entry.Form)), entry.Caption, list);
    item->setData(kFormRole, entry.Form);
    item->setData(kSenderRole, entry.Sender);
}

bool TF_Often_Custom::SpeedButton1Click() {
    QListWidgetItem* chosen = ListView1->currentItem();
    // Requires a selected current item; without one nothing is added and the answer is false.
    if (!chosen || !chosen->isSelected()) return false;
    // Checked before appending, so the right list never grows past Often::MaxShortcuts; the same
    // operation can still be added more than once.
    if (ListView2->count() >= Often::MaxShortcuts) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("快捷键最多只能定义15个！"));
        return false;
    }
    append(ListView2,
           {0, chosen->data(kFormRole).toString(), chosen->data(kSenderRole).toString(), chosen->text()});
    return true;
}

void TF_Often_Custom::SpeedButton2Click() {
    QListWidgetItem* chosen = ListView2->currentItem();
    if (!chosen || !chosen->isSelected()) return;
    // takeItem detaches the item from the list, and delete frees it.
    delete ListView2->takeItem(ListView2->row(chosen));
}

std::vector<OftenEntry> TF_Often_Custom::entries() const {
    std::vector<OftenEntry> out;
    for (int i = 0; i < ListView2->count(); ++i) {
        const QListWidgetItem* item = ListView2->item(i);
        // Ids are left 0; the save callback receives only Form, Sender and Caption, in list order.
        out.push_back(
            {0, item->data(kFormRole).toString(), item->data(kSenderRole).toString(), item->text()});
    }
    return out;
}

void TF_Often_Custom::Button1Click() {
    // Saved in one transaction: after a failure the old shortcuts are still there.
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            save_(entries());
        }))
        return;
    if (saved_) saved_();
    // saved runs before accept, while the dialog is still open.
    accept();
}
