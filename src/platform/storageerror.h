#pragma once

#include <QString>

// Faults of a data file itself, as opposed to a statement: the engine's own
// words mean little to an operator, so they are told what happened to which
// file and what to do about it.
enum class StorageFault {
    None,     // not a fault of the file: the engine's text is shown as it is
    Damaged,  // the file is corrupt or not a database: restore a backup
    ReadOnly, // the file or its folder cannot be written
    Locked,   // another program holds the write lock
    DiskFull, // no room left on the disk
    IoError,  // the disk failed to read or write
};

// The fault an engine error text stands for.
StorageFault storageFault(const QString& engineText);

// The text shown for an engine error on `file`: for a storage fault a Chinese
// message that names the file, what happened and the remedy (a damaged file
// adds DamagedPagesText on a second line), the engine's text going to the log
// (standard error); any other error's text unchanged.
QString storageErrorMessage(const QString& engineText, const QString& file);

// The message for a file found damaged by a check rather than by a failing
// statement. The second line is `detail` (the check's first finding) where
// it is the program's own text; the engine's finding (in English) is written
// to the log and the line says DamagedPagesText instead.
QString damagedFileMessage(const QString& file, const QString& detail);
inline const QString DamagedPagesText = QStringLiteral("检查发现文件中的数据页已损坏。");
