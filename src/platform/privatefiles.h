#pragma once

#include <QFileDevice>
#include <QString>

// Files and folders that only their owner may read: the account sets, the
// registry and backups hold the operators' password hashes and the whole
// business, so they are made owner-only (files 0600, folders 0700) from the
// moment they exist.
namespace PrivateFiles {

constexpr QFileDevice::Permissions FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions FolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes the folder (and missing parents) and leaves it owner-only, also
// when it existed already.
bool makeFolder(const QString& path);
// Makes an existing file owner-only (a folder: its owner-only mode).
bool restrict(const QString& path);
// Creates a new empty owner-only file; false when it exists or cannot be made.
bool createEmpty(const QString& file);
// Copies `from` to a new owner-only file `to`; false when `to` exists or the
// copy fails (a partial copy is removed).
bool copy(const QString& from, const QString& to);

} // namespace PrivateFiles
