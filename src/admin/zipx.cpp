/*
 * Writes and reads the ".zipx" backup format by streaming a file through zlib in 1 MiB chunks.
 * Output owns the target file for one call: it opens it truncated with owner-only permissions and
 * deletes it when destroyed unless keep() was reached. Any exception thrown after it is made
 * therefore removes the partial target. compress writes the 4-byte length header and then
 * deflates. expand checks the header against the file's size before inflating and checks the
 * produced length at every step.
 */
#include "zipx.h"

#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace Zipx {

namespace {

constexpr qsizetype kChunk = 1 << 20;
constexpr quint64 kMaxLength = 0xFFFFFFFFULL;
// Deflate never shrinks data by more than about 1032 to 1, so a stated
// length beyond that many times the stream is a lie.
constexpr quint64 kMaxRatio = 1032;

QString shown(const QString& file) {
    return QDir::toNativeSeparators(file);
}

// The output file: made owner-only, emptied, removed again unless kept.
class Output {
public:
    explicit Output(const QString& file) : file_(file) {
        // A missing target is created through PrivateFiles before it is opened, and permissions
        // are restricted again after opening, so an existing target is emptied and restricted too.
        if (!QFileInfo::exists(file)) PrivateFiles::createEmpty(file);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate, PrivateFiles::FileMode))
            throw Error(QStringLiteral("无法写入文件：") + shown(file) + QLatin1Char('\n') +
                        file_.errorString());
        PrivateFiles::restrict(file);
    }
    // Reached on every path out of compress and expand that does not call keep(), exceptions
    // included, so a failed run leaves no target.
    ~Output() {
        if (!kept_) {
            file_.close();
            file_.remove();
        }
    }
    void write(const char* data, qint64 size) {
        if (file_.write(data, size) != size)
            throw Error(QStringLiteral("写入文件失败：") + shown(file_.fileName()) + QLatin1Char('\n') +
                        file_.errorString());
    }
    // Flushes before marking the file kept, so a write failure that surfaces only at flush still
    // throws and the destructor removes the file.
    void keep() {
        if (!file_.flush())
            throw Error(QStringLiteral("写入文件失败：") + shown(file_.fileName()) + QLatin1Char('\n') +
                        file_.errorString());
        file_.close();
        kept_ = true;
    }

private:
    QFile file_;
    bool kept_ = false;
};

} // namespace

QString compressedName(const QString& file) {
    return file + QStringLiteral(".zipx");
}

void compress(const QString& file, const QString& target, const std::atomic_bool* stop) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件：") + shown(file) + QLatin1Char('\n') + in.errorString());
    const quint64 length = static_cast<quint64>(in.size());
    if (length > kMaxLength) throw Error(QStringLiteral("文件太大（4GB以上），不能压缩：") + shown(file));

    Output out(target);
    char header[4];
    // The length was checked against kMaxLength above, so the cast to 32 bits loses nothing.
    qToLittleEndian(static_cast<quint32>(length), header);
    out.write(header, 4);

    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        throw Error(QStringLiteral("压缩文件失败：") + shown(file));
    std::vector<char> input(kChunk);
    std::vector<char> output(kChunk);
    quint64 read = 0;
    int rc = Z_OK;
    try {
        do {
            // The stop flag is checked once per input chunk, so a stop takes effect within one
            // chunk of reading.
            if (stop && stop->load()) throw Error(QStringLiteral("压缩已停止。"));
            const qint64 got = in.read(input.data(), kChunk);
            if (got < 0)
                throw Error(QStringLiteral("读取文件失败：") + shown(file) + QLatin1Char('\n') +
                            in.errorString());
            read += static_cast<quint64>(got);
            // The last chunk, or an empty read, finishes the stream; an empty file gives one
            // Z_FINISH pass that still writes a complete stream.
            const int flush = got == 0 || in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = reinterpret_cast<Bytef*>(input.data());
            z.avail_in = static_cast<uInt>(got);
            // Deflate is called again while it fills the output buffer, since a full buffer means
            // it may have more to give for the same input.
            do {
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = static_cast<uInt>(kChunk);
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR) throw Error(QStringLiteral("压缩文件失败：") + shown(file));
                out.write(output.data(), kChunk - z.avail_out);
            } while (z.avail_out == 0);
        } while (rc != Z_STREAM_END);
    } catch (...) {
        // deflateEnd must run on every exit once deflateInit succeeded, so errors are rethrown
        // only after it.
        deflateEnd(&z);
        throw;
    }
    deflateEnd(&z);
    // The file must not have changed while it was read.
    if (read != length) throw Error(QStringLiteral("文件在压缩时被改变：") + shown(file));
    out.keep();
}

void expand(const QString& file, const QString& target, Progress* progress) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件：") + shown(file) + QLatin1Char('\n') + in.errorString());
    const auto refuse = [&](const QString& why) {
        return Error(QStringLiteral("“%1”不是有效的压缩备份文件：%2").arg(shown(file), why));
    };
    const quint64 fileSize = static_cast<quint64>(in.size());
    char header[4];
    if (fileSize < 4 || in.read(header, 4) != 4) throw refuse(QStringLiteral("文件太短"));
    const quint64 length = qFromLittleEndian<quint32>(header);
    // A file of 104 bytes leaves 100 bytes of stream, so any stated length above 103200 is refused
    // before the target is created.
    if (length > (fileSize - 4) * kMaxRatio) throw refuse(QStringLiteral("记录的长度与内容不符"));

    Output out(target);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw Error(QStringLiteral("解压文件失败：") + shown(file));
    std::vector<char> input(kChunk);
    std::vector<char> output(kChunk);
    quint64 written = 0;
    bool ended = false;
    try {
        while (!ended) {
            const qint64 got = in.read(input.data(), kChunk);
            if (got < 0)
                throw Error(QStringLiteral("读取文件失败：") + shown(file) + QLatin1Char('\n') +
                            in.errorString());
            if (got == 0) throw refuse(QStringLiteral("文件不完整"));
            z.next_in = reinterpret_cast<Bytef*>(input.data());
            z.avail_in = static_cast<uInt>(got);
            do {
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = static_cast<uInt>(kChunk);
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR)
                    throw refuse(QStringLiteral("数据已损坏"));
                const quint64 produced = static_cast<quint64>(kChunk - z.avail_out);
                // Checked before writing, so a stream longer than its header is refused without
                // writing more than the stated length.
                if (written + produced > length) throw refuse(QStringLiteral("记录的长度与内容不符"));
                out.write(output.data(), static_cast<qint64>(produced));
                written += produced;
                if (rc == Z_STREAM_END) {
                    ended = true;
                    break;
                }
            } while (z.avail_out == 0 || z.avail_in > 0);
            // Progress is reported once per input chunk, as bytes written out of the stated
            // length.
            if (progress)
                progress->report(QStringLiteral("正在解压备份文件…"), written, static_cast<qint64>(length));
        }
        // The stream is the rest of the file, and it gave what the header says.
        if (z.avail_in > 0 || !in.atEnd()) throw refuse(QStringLiteral("压缩数据之后还有多余的内容"));
        if (written != length) throw refuse(QStringLiteral("记录的长度与内容不符"));
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    out.keep();
}

} // namespace Zipx
