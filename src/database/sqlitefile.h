#pragma once

#include "progress.h"

#include <QString>
#include <QStringList>

// Whole-file work on account sets, done by SQLite itself.
//
// A set may be open in this program or another while it is copied, and a
// plain file copy taken while a save is half written is a damaged file; so
// every copy of a set runs through SQLite's online backup, which copies only
// what was committed. Each call opens and closes connections of its own
// (never the data module's), so it may run on any thread.
namespace SqliteFile {

// Copies the database `source` to `target`. The copy holds what was committed
// when it finished; a transaction still open elsewhere adds nothing to it. It
// is written to a new owner-only file beside `target` and renamed over
// `target` once complete and on disk, so an existing `target` is replaced
// whole or not at all. Partial files that earlier copies into the folder
// left behind (killed part-way) for files of `target`'s kind (its suffix,
// filesLike) are removed first (sweepPartials). With
// `keepOldAs`, an existing `target` is not replaced but renamed to
// `keepOldAs` (a new name), as it is, just before the copy takes its name.
// Throws DbError (the folder missing or not writable, the disk full,
// `source` missing or not a database …).
void copy(const QString& source, const QString& target, Progress* progress = nullptr,
          const QString& keepOldAs = {});

// Replaces the content of the existing database `target` with that of
// `source`, in one transaction of `target`: an interruption leaves `target`
// as it was. No connection of this program may be reading `target`; another
// program's lock is waited for as a save waits for one. Throws DbError.
void replace(const QString& source, const QString& target, Progress* progress = nullptr);

// Opens `file` read-only and runs SQLite's quick check: empty when it is a
// sound database holding every table of `tables` (names without case), else
// what is wrong ("文件不存在", the engine's or the check's words, "缺少数据表
// Sys_Setup"). Never throws.
QString check(const QString& file, const QStringList& tables = {});

} // namespace SqliteFile
