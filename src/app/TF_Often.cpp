/*
 * Builds the shortcuts page: two card panels, each with a corner link that calls an optional
 * callback, and the run-time buttons placed in them. Each button carries a tag property (1
 * shortcut, 2 recent) by which buttons() finds it again. When the registry knows a button's replay
 * name, a click runs that command through the Runner. Buttons are laid out in rows of seven by
 * fixed coordinates. ClearOftenButtons untags buttons and schedules their deletion, so a new show
 * can follow at once, and each show ends by refreshing enabled states.
 */
#include "TF_Often.h"

#include "commandregistry.h"
#include "shellcommands.h"
#include "shellpictures.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace {
// The property name of a run-time button's tag; buttons without it read as 0, so the corner links
// never match tag 1 or 2.
const char* const kTag = "tag";

QFrame* panel(QWidget* parent, const QString& name, const QString& title, const QRect& geometry) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setProperty("role", QStringLiteral("card"));
    p->setGeometry(geometry);
    auto* caption = new QLabel(title, p);
    caption->setObjectName(name + QStringLiteral("Caption"));
    caption->setProperty("role", QStringLiteral("cardTitle"));
    caption->setGeometry(12, 2, 300, 22);
    return p;
}
} // namespace

TF_Often::TF_Often(CommandRegistry& registry, Runner run, QWidget* parent)
    : QFrame(parent), registry_(registry), run_(std::move(run)) {
    setObjectName(QStringLiteral("F_Often1"));
    setProperty("role", QStringLiteral("often"));
    AdvPanel1 =
        panel(this, QStringLiteral("AdvPanel1"), QStringLiteral("自定义操作"), QRect(24, 20, 780, 300));
    AdvPanel2 =
        panel(this, QStringLiteral("AdvPanel2"), QStringLiteral("最近操作"), QRect(24, 336, 780, 150));

    // The link in the top right corner of a panel.
    const auto cornerLink = [](QWidget* panel, const QString& name, const QString& text) {
        auto* b = new QToolButton(panel);
        b->setObjectName(name);
        b->setProperty("role", QStringLiteral("link"));
        b->setText(text);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setGeometry(640, 2, 130, 22);
        return b;
    };
    Label1 = cornerLink(AdvPanel1, QStringLiteral("Label1"), QStringLiteral("自定义快捷键..."));
    connect(Label1, &QToolButton::clicked, this, [this] {
        if (customize) customize();
    });
    Label2 = cornerLink(AdvPanel2, QStringLiteral("Label2"), QStringLiteral("清除所有操作"));
    connect(Label2, &QToolButton::clicked, this, [this] {
        if (clearRecent) clearRecent();
    });
}

QToolButton* TF_Often::makeButton(QWidget* parent, const OftenEntry& entry, int tag) {
    auto* b = new QToolButton(parent);
    b->setProperty(kTag, tag);
    b->setProperty("role", tag == ShortcutTag ? QStringLiteral("shortcut") : QStringLiteral("recent"));
    b->setText(entry.Caption);
    b->setToolTip(entry.Caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    const QString command = CommandRegistry::replayName(entry.Form, entry.Sender);
    // An entry that names no function gets a button without an action.
    if (registry_.find(command)) {
        b->setProperty("command", command);
        // command is captured by value, so the click handler does not depend on entry outliving
        // this call.
        connect(b, &QToolButton::clicked, this, [this, command] { run_(command); });
    }
    b->show();
    return b;
}

void TF_Often::ShowShortcuts(const std::vector<OftenEntry>& entries) {
    int top = 24;
    int left = 28;
    for (const OftenEntry& e : entries) {
        QToolButton* b = makeButton(AdvPanel1, e, ShortcutTag);
        b->setObjectName(QStringLiteral("Sp_b_%1").arg(e.id));
        const QString glyph = e.Caption.isEmpty() ? QStringLiteral("·") : e.Caption.left(1);
        b->setIcon(ShellPictures::tile(glyph, ShellPictures::areaColor(e.Form), 40));
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(left, top, 80, 80);
        // Rows hold seven buttons: left runs 28, 134, … 558, 664; at 664, 664 + 106 = 770 exceeds
        // 665, so the next button starts a row 89 pixels lower.
        if (left + 106 > 665) {
            top += 89;
            left = 28;
        } else {
            left += 106;
        }
    }
    updateEnabled();
}

void TF_Often::ShowRecentOps(const std::vector<OftenEntry>& entries) {
    int top = 27;
    int left = 28;
    for (const OftenEntry& e : entries) {
        QToolButton* b = makeButton(AdvPanel2, e, RecentTag);
        // The serial only grows over the page's life, so names stay distinct across clears.
        b->setObjectName(QStringLiteral("Sp_Z_%1").arg(++recentSerial_));
        b->setIcon(ShellPictures::bullet(ShellPictures::areaColor(e.Form)));
        b->setIconSize(QSize(12, 12));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setGeometry(left, top, 80, 26);
        left += 106;
        // Also seven per row: after the button at 664, left becomes 770 and the row wraps 35
        // pixels lower.
        if (left > 665) {
            top += 35;
            left = 27;
        }
    }
    updateEnabled();
}

QList<QToolButton*> TF_Often::buttons(int tag) const {
    QList<QToolButton*> out;
    // Only direct children of the two panels are searched, in creation order.
    for (QFrame* p : {AdvPanel1, AdvPanel2})
        for (QToolButton* b : p->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->property(kTag).toInt() == tag) out << b;
    return out;
}

void TF_Often::ClearOftenButtons(int tag) {
    QList<QToolButton*> list = buttons(tag);
    std::reverse(list.begin(), list.end());
    for (QToolButton* b : list) {
        // Later, since the click that got us here may be the button's own.
        b->hide();
        // Untagged at once so buttons() no longer returns it while its deletion is pending.
        b->setProperty(kTag, 0);
        b->deleteLater();
    }
}

void TF_Often::updateEnabled() {
    for (int tag : {ShortcutTag, RecentTag})
        enableByCommand(buttons(tag), registry_);
}
