#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// A file written under a hidden name of its own beside the file it is to
// become, ".<name>.<eight hex digits>.part", and renamed to that name once
// complete; so a file under its real name is always whole. A copy that never
// ends (killed, the power lost) leaves its partial file behind, and
// sweepPartials() removes those.
//
// A sweep takes only what this program made: an owner-only file (mode 0600,
// the mode create() gives) named for a file the program writes in that
// folder. A file the user made that merely looks like one (read-only, shared
// with the group, or named for some other file) stays. On a share that shows
// every file under one mode of its own, no partial file counts as made here
// and none is removed.
//
// How a partial file still being written is told from one left behind: its
// writer holds an exclusive lock (flock) on it from the moment it exists
// until it is renamed or removed, and the system drops that lock when the
// writer ends, however it ends. A lock of flock belongs to one open file, not
// to the process, so a copy on another thread of this program holds it
// against a sweep of this program too. The lock is taken just after the file
// is made; a sweep that removed the file in that instant leaves the writer
// holding a file without a name, which it sees (no links) and replaces by
// another. On a network share a lock may not reach the other computers, and
// one taken by flock is dropped there when the writer closes any other handle
// of the file (SQLite does); so there a partial file also has to be left
// untouched for an hour before it counts as left behind. A file whose lock
// cannot be tested counts the same way.
class PartialFile {
public:
    // Nothing made yet.
    explicit PartialFile(const QString& target);
    // Removes the partial file unless it was renamed to its target.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Makes a new, empty, owner-only partial file beside the target and locks
    // it; false when none could be made (the folder missing or not writable).
    bool create();
    // The partial file ("" before create()).
    const QString& path() const { return path_; }
    // Renames the partial file to its target, replacing a file of that name;
    // false when the rename failed (the partial file stays until this object
    // goes).
    bool renameToTarget();

private:
    QString target_;
    QString path_;
    int fd_ = -1;
    bool renamed_ = false;
};

// Tells the names of the files (without their folder) that the program
// writes in a folder, those whose partial files a sweep there may remove.
using PartialTargets = std::function<bool(const QString& fileName)>;

// Removes from `folder` the partial files (above) left behind by writers
// that are gone: regular owner-only files (0600) of this user whose name has
// exactly the pattern ".<name>.<eight hex digits, lower case>.part", where
// `ours` accepts <name>, and that no writer locks. Never anything else: not a
// file of another name, mode or owner, a folder, a link, nor a partial file
// still being written. Returns how many were removed; an empty or missing
// `folder` has none. `now` is the clock the age on a share is measured by.
int sweepPartials(const QString& folder, const PartialTargets& ours,
                  const QDateTime& now = QDateTime::currentDateTime());

// The names of the files of `file`'s kind: those with its suffix, in any
// case ("2024_3_5_9_7.Dat": every "….Dat"), or, when it has none, its own
// name.
PartialTargets filesLike(const QString& file);

// Whether `path` lies on a disk of this computer rather than a network share.
bool onLocalDisk(const QString& path);
