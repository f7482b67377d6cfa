#pragma once

#include <QString>
#include <QtGlobal>

// Upper bounds on the size of the files the program reads whole into memory.
// Each is far above what such a file holds in use; a file beyond it is
// refused with a message instead of being read.
namespace FileLimits {

constexpr qint64 MiB = 1024 * 1024;
// "SysSetup.ini" and "Grid.ini": a few kilobytes in use.
constexpr qint64 SettingsFile = 4 * MiB;
// A report template with its pictures.
constexpr qint64 ReportTemplate = 32 * MiB;
// A workbook chosen for import.
constexpr qint64 Workbook = 64 * MiB;

// Empty when `file` (which need not exist) is at most `limit` bytes long;
// otherwise the message that refuses it, naming the file and both sizes.
QString tooLarge(const QString& file, qint64 limit);

} // namespace FileLimits
