#pragma once

#include <QString>

class Messages;
class TDM;

// The way out when the account set cannot be opened at start.
namespace SetRecovery {

// The choices offered beside the message.
QString restoreButton();  // "用备份恢复该账套"
QString otherSetButton(); // "选择其他账套"
QString exitButton();     // "退出"

// Shows "打开数据库错误：" + `error` for the set of the registry's `path`,
// named `name`, with the choices: restore that set from a backup (the
// restore dialog, when its file exists), open another set (the account
// chooser), or end the program. A restore cancelled or refused and a chooser
// cancelled come back to the message; a chosen set that cannot be opened
// either is named in it instead. The registry is not changed. Returns true
// once `dm` is connected, false when the program is to end.
bool afterOpenFailure(TDM& dm, Messages& messages, const QString& path, const QString& name,
                      const QString& error);

} // namespace SetRecovery
