/*
 * Checks the compressed backup format against zlib itself: a four-byte little-endian length, then
 * one zlib stream at best compression, compared byte for byte with compress2's output. Expansion
 * must give back the exact bytes in a file unreadable by group and others. Malformed files must be
 * refused with a message naming the file and its reason, leaving no target behind. readAll,
 * writeAll, zlibBest and lengthBytes build the expected bytes and the damaged inputs.
 */
#include "zipx.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray readAll(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What zlib itself makes of `data` at the best compression.
QByteArray zlibBest(const QByteArray& data) {
    // compressBound gives the worst-case output size; compress2 rewrites `size` with the real
    // length, which the resize below trims to.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                        Z_BEST_COMPRESSION),
              Z_OK);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// For example, 16 becomes the bytes 10 00 00 00.
QByteArray lengthBytes(quint32 n) {
    QByteArray b(4, '\0');
    qToLittleEndian(n, b.data());
    return b;
}

// A few megabytes of a database-like mix: repeated text and random bytes.
QByteArray sampleData() {
    QByteArray data;
    // The fixed seed 7 gives the same data on every run. The random 700 bytes per round keep the
    // stream from shrinking to almost nothing, and 3000 rounds make about 2 MB of noise plus the
    // text.
    QRandomGenerator rng(7);
    for (int i = 0; i < 3000; ++i) {
        data += QStringLiteral("刹车片 %1 博世 前轮 ").arg(i).toUtf8();
        QByteArray noise(700, '\0');
        for (char& c : noise)
            c = static_cast<char>(rng.bounded(256));
        data += noise;
    }
    return data;
}

} // namespace

TEST(Zipx, TheFileIsTheLengthThenOneZlibStreamAtBestCompression) {
    QTemporaryDir dir;
    // The cases are an empty file, a 16-byte header with its embedded NUL kept by the explicit
    // length, and the sample mix.
    const QByteArray cases[] = {QByteArray(), QByteArray("SQLite format 3\0", 16), sampleData()};
    for (const QByteArray& data : cases) {
        const QString plain = dir.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
        writeAll(plain, data);
        const QString packed = Zipx::compressedName(plain);
        EXPECT_EQ(packed, dir.filePath(QStringLiteral("2024_3_5_9_7.Dat.zipx")));
        Zipx::compress(plain, packed);
        EXPECT_EQ(readAll(packed), lengthBytes(static_cast<quint32>(data.size())) + zlibBest(data))
            << data.size();

        const QString back = dir.filePath(QStringLiteral("back.Dat"));
        Zipx::expand(packed, back);
        EXPECT_EQ(readAll(back), data);
        // Only the group and other read bits are tested, so the owner's permissions may be
        // anything.
        EXPECT_EQ(QFileInfo(back).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
    // The empty file, byte by byte: length 0, zlib header, empty final block, Adler-32 of nothing.
    writeAll(dir.filePath("empty"), QByteArray());
    Zipx::compress(dir.filePath("empty"), dir.filePath("empty.zipx"));
    EXPECT_EQ(readAll(dir.filePath("empty.zipx")).toHex(), "0000000078da030000000001");
}

TEST(Zipx, ATruncatedDamagedOrLyingFileIsRefusedAndWritesNothing) {
    QTemporaryDir dir;
    const QByteArray data = sampleData();
    const QByteArray stream = zlibBest(data);
    const quint32 n = static_cast<quint32>(data.size());
    QByteArray damaged = lengthBytes(n) + stream;
    // XOR with 0x55 flips bits in the middle of the stream; this case has no expected reason, so
    // only the message prefix is checked for it.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;
    };
    // "no header" has two bytes, fewer than the four-byte length. Dropping the last two bytes cuts
    // into the stream's trailer. The 0xFFFFFFF0 case pairs a huge stated length with a one-byte
    // stream. "not compressed" gives raw data where the stream should be.
    const Case cases[] = {
        {"no header", QByteArray("\x10\x00", 2), "文件太短"},
        {"truncated stream", lengthBytes(n) + stream.left(stream.size() / 2), "文件不完整"},
        {"stream without its trailer", lengthBytes(n) + stream.left(stream.size() - 2), "文件不完整"},
        {"states more than it holds", lengthBytes(n + 1) + stream, "记录的长度与内容不符"},
        {"states less than it holds", lengthBytes(n - 1) + stream, "记录的长度与内容不符"},
        {"states far more than a stream can give", lengthBytes(0xFFFFFFF0u) + zlibBest(QByteArray("x")),
         "记录的长度与内容不符"},
        {"more after the stream", lengthBytes(n) + stream + QByteArray("tail"), "压缩数据之后还有多余的内容"},
        {"damaged", damaged, nullptr},
        {"not compressed", lengthBytes(n) + data, "数据已损坏"},
    };
    for (const Case& c : cases) {
        const QString packed = dir.filePath(QStringLiteral("a.Dat.zipx"));
        writeAll(packed, c.bytes);
        const QString target = dir.filePath(QStringLiteral("a.Dat"));
        // expand must throw; returning normally means it accepted the bad file.
        try {
            Zipx::expand(packed, target);
            ADD_FAILURE() << c.name << ": expanded";
        } catch (const Zipx::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("“%1”不是有效的压缩备份文件：").arg(packed)))
                << c.name << ": " << e.what();
            if (c.why)
                EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(c.why))) << c.name << ": " << e.what();
        }
        // Every case reuses the same paths, so a target left over from an earlier case would also
        // fail this check.
        EXPECT_FALSE(QFileInfo::exists(target)) << c.name;
    }
}

TEST(Zipx, AMissingFileCannotBeCompressed) {
    QTemporaryDir dir;
    // A missing source must throw and must not leave an output file behind.
    EXPECT_THROW(Zipx::compress(dir.filePath("none.Dat"), dir.filePath("none.Dat.zipx")), Zipx::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.Dat.zipx")));
}
