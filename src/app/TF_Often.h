#pragma once

#include "often.h"

#include <QFrame>
#include <functional>
#include <vector>

class CommandRegistry;
class QToolButton;

// The shortcuts page of the navigation tab (F_Often1): the custom shortcut
// buttons under "自定义操作" and the recent operations under "最近操作". Each
// button replays its function by page code and button name through the
// command registry.
class TF_Often : public QFrame {
    Q_OBJECT
public:
    using Runner = std::function<void(const QString& command)>;
    TF_Often(CommandRegistry& registry, Runner run, QWidget* parent = nullptr);

    // Tags of the buttons made at run time.
    static constexpr int ShortcutTag = 1;
    static constexpr int RecentTag = 2;

    // Places one button per entry (names "Sp_b_" + id, tag 1).
    void ShowShortcuts(const std::vector<OftenEntry>& entries);
    // Places one button per entry (names "Sp_Z_…", tag 2).
    void ShowRecentOps(const std::vector<OftenEntry>& entries);
    // Destroys every run-time button with that tag, last first.
    void ClearOftenButtons(int tag);
    // The run-time buttons with that tag, in the order made.
    QList<QToolButton*> buttons(int tag) const;
    // Greys the buttons whose function cannot run yet.
    void updateEnabled();

    QFrame* AdvPanel1 = nullptr;   // "自定义操作"
    QFrame* AdvPanel2 = nullptr;   // "最近操作"
    QToolButton* Label1 = nullptr; // "自定义快捷键..."
    QToolButton* Label2 = nullptr; // "清除所有操作"

    std::function<void()> customize;   // "自定义快捷键..."
    std::function<void()> clearRecent; // "清除所有操作"

private:
    QToolButton* makeButton(QWidget* panel, const OftenEntry& entry, int tag);

    CommandRegistry& registry_;
    Runner run_;
    int recentSerial_ = 0;
};
