#pragma once

#include "commandregistry.h"

#include <QList>
#include <QString>
#include <vector>

// The command table of the main window: every menu item, toolbar button,
// page button and page link is one command of the registry, so that the
// menus, the pages, the keys and the replay of recent operations and
// shortcuts all run the same entry by name.
//
// Names: a page button is "<page code>.<button>" ("Purchase.AdvShapeButton1",
// "Form1.AdvShapeButton3"), which is also how a recent-operation row
// (Often.Form, Often.Sender) finds it; a main-menu item is its item name
// ("N19", "P_cghz").
void registerShellCommands(CommandRegistry& registry);

// Enables each control (button or menu item) that carries a "command"
// property exactly when running that command would open something.
template <typename Control>
void enableByCommand(const QList<Control*>& controls, const CommandRegistry& registry) {
    for (Control* c : controls) {
        const QString command = c->property("command").toString();
        if (!command.isEmpty()) c->setEnabled(registry.isEnabled(command));
    }
}

// Targets of the shell's own actions.
namespace ShellTargets {
inline const QString ChangeOperator = QStringLiteral("ChangeOperator");
inline const QString Exit = QStringLiteral("Exit");
inline const QString Help = QStringLiteral("Help");
inline const QString SwitchAccountSet = QStringLiteral("SwitchAccountSet");
} // namespace ShellTargets

// One menu of the main menu.
struct MenuDef {
    QString objectName;
    QString caption;
    std::vector<QString> items; // command names; "-" is a separator
};
// The six menus of the main menu, in order.
const std::vector<MenuDef>& mainMenus();

// The functions offered for shortcuts (the left list of the shortcuts
// dialog), in order.
struct ShortcutOperation {
    QString caption;
    QString form;   // page code
    QString sender; // button name
};
const std::vector<ShortcutOperation>& shortcutOperations();
