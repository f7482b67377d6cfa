#include "storageerror.h"

#include <QDir>

namespace {
struct Pattern {
    const char* text;
    StorageFault fault;
};

// SQLite's texts of its result codes for these faults.
constexpr Pattern kPatterns[] = {
    {"database disk image is malformed", StorageFault::Damaged},
    {"file is not a database", StorageFault::Damaged},
    {"file is encrypted or is not a database", StorageFault::Damaged},
    {"attempt to write a readonly database", StorageFault::ReadOnly},
    {"database is locked", StorageFault::Locked},
    {"database table is locked", StorageFault::Locked},
    {"database or disk is full", StorageFault::DiskFull},
    {"disk i/o error", StorageFault::IoError},
    // The one refusal of a statement in this program: a write to a set whose
    // check found it damaged (SetCheck).
    {"not authorized", StorageFault::Damaged},
};

QString headline(StorageFault fault, const QString& file) {
    const QString f = QDir::toNativeSeparators(file);
    switch (fault) {
    case StorageFault::Damaged:
        return QStringLiteral("数据文件“%1”已损坏，不能继续使用。请用最近的备份恢复该文件后再打开。").arg(f);
    case StorageFault::ReadOnly:
        return QStringLiteral("数据文件“%1”不能写入：该文件或它所在的文件夹是只读的，或者没有写入的权限。"
                              "请检查文件和文件夹的权限后再试。")
            .arg(f);
    case StorageFault::Locked:
        return QStringLiteral("数据文件“%1”正被另一个程序保存数据，暂时不能写入。请稍后再试。").arg(f);
    case StorageFault::DiskFull:
        return QStringLiteral("数据文件“%1”所在的磁盘已满，数据未能保存。请腾出磁盘空间后再试。").arg(f);
    case StorageFault::IoError:
        return QStringLiteral("读写数据文件“%1”时磁盘出错，数据未能保存。请检查磁盘后再试；"
                              "如果文件已损坏，请用最近的备份恢复。")
            .arg(f);
    case StorageFault::None:
        break;
    }
    return {};
}
} // namespace

StorageFault storageFault(const QString& engineText) {
    for (const Pattern& p : kPatterns)
        if (engineText.contains(QLatin1String(p.text), Qt::CaseInsensitive)) return p.fault;
    // A message this program made of such a fault (storageErrorMessage) says
    // the same fault again.
    for (StorageFault f : {StorageFault::Damaged, StorageFault::ReadOnly, StorageFault::Locked,
                           StorageFault::DiskFull, StorageFault::IoError}) {
        const QString h = headline(f, QStringLiteral("\x01"));
        const qsizetype at = h.indexOf(QChar(1));
        if (at >= 0 && engineText.contains(h.mid(at + 2, 8))) return f;
    }
    return StorageFault::None;
}

QString storageErrorMessage(const QString& engineText, const QString& file) {
    const StorageFault fault = storageFault(engineText);
    if (fault == StorageFault::None) return engineText;
    // The operator reads Chinese only; the engine's words go to the log.
    qWarning("data file %s: %s", qUtf8Printable(QDir::toNativeSeparators(file)), qUtf8Printable(engineText));
    if (fault == StorageFault::Damaged) return headline(fault, file) + QLatin1Char('\n') + DamagedPagesText;
    return headline(fault, file);
}

QString damagedFileMessage(const QString& file, const QString& detail) {
    // The program's own finding (a missing table) is said as it is; the
    // engine's (pages, b-trees, indexes, in English) is said in Chinese and
    // kept for the log.
    bool engines = true;
    for (const QChar c : detail)
        if (c.unicode() > 0x7f) engines = false;
    if (!engines) return headline(StorageFault::Damaged, file) + QLatin1Char('\n') + detail;
    qWarning("damaged data file %s: %s", qUtf8Printable(QDir::toNativeSeparators(file)),
             qUtf8Printable(detail));
    return headline(StorageFault::Damaged, file) + QLatin1Char('\n') + DamagedPagesText;
}
