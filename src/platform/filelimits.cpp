/*
 * Returns the message refusing a file larger than the given number of bytes, or an empty string
 * when the file is missing or within the limit.
 */
#include "filelimits.h"

#include <QDir>
#include <QFileInfo>

namespace FileLimits {

QString tooLarge(const QString& file, qint64 limit) {
    const QFileInfo fi(file);
    if (!fi.exists() || fi.size() <= limit) return {};
    const auto megabytes = [](qint64 bytes) {
        // Sizes are shown in MiB with one decimal, so a 4 MiB limit reads "4.0".
        return QString::number(static_cast<double>(bytes) / static_cast<double>(MiB), 'f', 1);
    };
    return QStringLiteral("文件“%1”太大（%2 MB），超过了允许的 %3 MB，程序没有读取它。请检查是否选错了文件。")
        .arg(QDir::toNativeSeparators(file), megabytes(fi.size()), megabytes(limit));
}

} // namespace FileLimits
