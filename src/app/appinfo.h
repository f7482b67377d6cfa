// The main window and what hangs on it.
#pragma once

#include <QString>

namespace AppInfo {
inline const QString TitlePrefix = QStringLiteral("[澜岫]");
inline const QString ShortTitle = QStringLiteral("骏程通");
inline const QString Version = QStringLiteral("v6.3");
// The main window's caption: prefix, short title and version, nothing between.
inline QString mainCaption() {
    return TitlePrefix + ShortTitle + Version;
}
// The application's title (task bar).
inline QString applicationTitle() {
    return TitlePrefix + ShortTitle;
}
// The one-copy lock.
inline const QString InstanceName = QStringLiteral("Quibex_Pj");
// The help document beside the program.
inline const QString HelpFile = QStringLiteral("澜岫骏程通操作说明.doc");
} // namespace AppInfo
