#pragma once

#include "backup.h"
#include "refusal.h"

#include <QDateTime>
#include <QString>

class TDM;

// Restoring the open account set from a backup (".Dat", or ".zipx" holding
// one).
namespace Restore {

// The file the operator typed or chose, checked before anything is touched:
// a refusal (on the field "AdvEdit1") when it is empty, names no file, or
// names the open set itself.
Check checkChoice(const QString& typed, const QString& openSetFile);

struct Result {
    QString safetyCopy; // the open set as it was before, kept beside it
};

// Replaces the open set of `dm` with the backup `typed`. In order:
// - the data module's connection is closed (so it holds no read open);
// - through `run`: a ".zipx" is expanded to a temporary file of its own
//   (never over a file beside it); the candidate must be a sound SQLite
//   database with the tables Sys_Setup and Data_ver; the open set is copied
//   to Backup::safetyCopyFile(…, "恢复前", now); the set's content is replaced
//   by the candidate's in one transaction; the set is upgraded to this
//   program's schema;
// - the data module connects again and writes the log row "恢复数据库。" +
//   `typed`, into the restored set.
// On any failure the data module connects again to the set, which is then
// as it was, and the error goes to the caller. Throws DbError, Zipx::Error.
Result restoreOpenSet(TDM& dm, const QString& typed, const Backup::Runner& run,
                      const QDateTime& now = QDateTime::currentDateTime());

// Restores the account set that could not be opened (a damaged file), which
// no connection of `dm` holds: the registry's `path`, named `name`. The same
// checks and steps as restoreOpenSet, and nothing touches the set before
// them. A set whose file SQLite cannot read at all (its first page lost)
// cannot be copied or written by it: that file is kept as it is, renamed to
// the safety copy's name, and a copy of the backup takes its place. Then
// `dm` connects to the restored set and writes the log row. On failure the
// set is as it was and `dm` stays without a set. Throws DbError, Zipx::Error.
Result restoreUnopenedSet(TDM& dm, const QString& path, const QString& name, const QString& typed,
                          const Backup::Runner& run, const QDateTime& now = QDateTime::currentDateTime());

} // namespace Restore
