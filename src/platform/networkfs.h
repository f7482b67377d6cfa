#pragma once

#include <QString>

// Whether a file lies on a network file system, whose locks cannot be relied
// on between computers sharing it.
namespace NetworkFs {

// True for the file-system types (statfs f_type) of network and user-space
// file systems: NFS, SMB/CIFS/SMB2, AFS, Coda, NCP, FUSE (sshfs …), 9p, Ceph,
// OCFS2 and GFS2.
bool isNetworkType(qint64 fsType);

// True when the file (or, when it does not exist, its folder) lies on such a
// file system; false when that cannot be told.
bool isOnNetwork(const QString& path);

} // namespace NetworkFs
