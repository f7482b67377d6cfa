#pragma once

#include <QString>

// The program's own date and time formats. They are set for this program
// only (never for the whole system): screens that show or edit dates take
// their formats from here.
namespace ProgramLocale {
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString TimeFormat = QStringLiteral("HH:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Makes Simplified Chinese the default locale of the program.
void apply();
} // namespace ProgramLocale
