#include "networkfs.h"

#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace NetworkFs {

bool isNetworkType(qint64 fsType) {
    // Types as the kernel reports them (linux/magic.h and the file systems' own).
    switch (quint32(fsType)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
    case 0x65735546: // FUSE: sshfs, GlusterFS and other user-space file systems
    case 0x01021997: // 9p
    case 0x00C36400: // Ceph
    case 0x7461636F: // OCFS2
    case 0x01161970: // GFS2
        return true;
    default:
        return false;
    }
}

bool isOnNetwork(const QString& path) {
    const QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs {};
    if (::statfs(QFile::encodeName(probe).constData(), &fs) != 0) return false;
    return isNetworkType(qint64(fs.f_type));
}

} // namespace NetworkFs
