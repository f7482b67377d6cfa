/*
 * Keeps offering a way past a set that failed to open until one is connected or the user gives up.
 * Each pass shows the failure with its buttons. An accepted restore, or a chosen set that
 * connects, ends the loop with true. Exit, or a registry that cannot be read, ends it with false.
 * A chosen set that fails to connect replaces the path, name and error shown on the next pass.
 */
#include "setrecovery.h"

#include "TF_Account.h"
#include "TF_Restore.h"
#include "messages.h"
#include "modal.h"
#include "registry.h"
#include "sql.h"
#include "storageerror.h"
#include "tdm.h"

#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace SetRecovery {

QString restoreButton() {
    return QStringLiteral("用备份恢复该账套");
}
QString otherSetButton() {
    return QStringLiteral("选择其他账套");
}
QString exitButton() {
    return QStringLiteral("退出");
}

bool afterOpenFailure(TDM& dm, Messages& messages, const QString& path, const QString& name,
                      const QString& error) {
    QString failedPath = path;
    QString failedName = name;
    QString failure = error;
    for (;;) {
        // Nothing to restore over a file that is not there, nor over a set
        // another program holds: a lock is no damage.
        const bool restorable = QFileInfo(AccountSetRegistry::resolvePath(failedPath)).isFile() &&
                                storageFault(failure) != StorageFault::Locked;
        QStringList buttons;
        if (restorable) buttons << restoreButton();
        buttons << otherSetButton() << exitButton();
        // With the restore choice there are three buttons and exit is index 2; without it there
        // are two and exit is index 1.
        const int exit = static_cast<int>(buttons.size()) - 1;
        const QString pressed = buttons.at(messages.choose(
            Messages::SystemInfo(), QStringLiteral("打开数据库错误：") + failure, buttons, exit));
        if (pressed == exitButton()) return false;

        if (pressed == restoreButton()) {
            TF_Restore dialog(dm, messages, failedPath, failedName);
            if (runModal(dialog) == QDialog::Accepted) return true;
            continue;
        }

        std::optional<RegistryRow> chosen;
        // The registry is opened only for the chooser; if it cannot be read there is no other set
        // to offer, so the program ends.
        try {
            AccountSetRegistry registry;
            chosen = TF_Account::chooseAtStartup(registry, messages);
        } catch (const DbError& e) {
            messages.information(Messages::SystemInfo(), QStringLiteral("打开系统错误：") + e.message());
            return false;
        }
        if (!chosen) continue;
        try {
            dm.connectTo(chosen->DB_Path, chosen->DB_Name);
            return true;
        } catch (const DbError& e) {
            failedPath = chosen->DB_Path;
            failedName = chosen->DB_Name;
            failure = e.message();
        }
    }
}

} // namespace SetRecovery
