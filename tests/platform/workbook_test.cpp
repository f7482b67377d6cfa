/*
 * Tests Workbook::open and its text helpers against sheets written by the fixture, a stored .xls
 * fixture and archives built here byte by byte. The tests cover cell text, header rows, the error
 * messages for bad input and a size bound that is checked before inflating. messageOf turns a
 * failed open into its message text. zipOf lays out ZipPart entries as a complete archive, and
 * deflatedZeros supplies a stream that is very small but expands to a very large size, so the
 * refusal paths can be driven.
 */
#include "filelimits.h"
#include "griddecimal.h"
#include "workbook.h"
#include "workbookfixture.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <zlib.h>

namespace {

// Returns the WorkbookError message, or an empty string when the open succeeds; any other
// exception type passes through to the test.
QString messageOf(const QString& path) {
    try {
        Workbook::open(path);
    } catch (const WorkbookError& e) {
        return e.message();
    }
    return {};
}

// Seeding crc32 with 0 gives the ordinary CRC-32 of the whole buffer, which is the value zip
// entries record.
quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// A part of a zip archive made byte by byte: its data as stored (method 0)
// or deflated (method 8), and the length and checksum its entries state.
struct ZipPart {
    QByteArray name;
    QByteArray data;
    quint16 method = 0;
    // The uncompressed length the entries state, kept apart from data so that a test can state a
    // length the data does not have.
    quint32 size = 0;
    quint32 crc = 0;
};

// For a stored entry the stated length is simply the data length, and the checksum is taken over
// that same text.
ZipPart storedPart(const char* name, const QByteArray& text) {
    return {name, text, 0, quint32(text.size()), crcOf(text)};
}

// Writes each part's local header and data in order, then the central directory, then the end
// record pointing back at the directory.
QByteArray zipOf(const std::vector<ZipPart>& parts) {
    // Little-endian, lowest byte first: for example, 0x21 in 2 bytes becomes 0x21, 0x00.
    auto put = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char(value >> (8 * i) & 0xff));
    };
    QByteArray out;
    QByteArray directory;
    for (const ZipPart& p : parts) {
        // Taken before the header is written, so the directory entry points at the start of this
        // part's local header.
        const auto offset = quint32(out.size());
        // The fields the local header and the directory entry share: version
        // needed, flags, method, time, date (1980-01-01), checksum, sizes,
        // name and extra-field lengths.
        auto shared = [&](QByteArray& to) {
            for (quint32 v : {20u, 0u, quint32(p.method), 0u, 0x21u})
                put(to, v, 2);
            // The order is checksum, then compressed size (the bytes actually stored), then the
            // stated uncompressed size.
            for (quint32 v : {p.crc, quint32(p.data.size()), p.size})
                put(to, v, 4);
            for (quint32 v : {quint32(p.name.size()), 0u})
                put(to, v, 2);
        };
        put(out, 0x04034b50, 4);
        shared(out);
        out += p.name + p.data;
        // A directory entry starts with its own signature and a version-made-by field of 20, and
        // only then repeats the shared fields.
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        shared(directory);
        for (quint32 v : {0u, 0u, 0u})
            put(directory, v, 2); // comment length, disk, internal attributes
        put(directory, 0, 4);     // external attributes
        put(directory, offset, 4);
        directory += p.name;
    }
    // The start of the directory, which the end record needs as its last offset.
    const auto at = quint32(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    // Disk numbers 0 and 0, then the entry count on this disk and in total, both equal to the
    // number of parts.
    for (quint32 v : {0u, 0u, quint32(parts.size()), quint32(parts.size())})
        put(out, v, 2);
    put(out, quint32(directory.size()), 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

// A raw deflate stream of `mebibytes` MiB of zeros and its checksum: one
// compressed MiB, flushed whole so that it refers to nothing before it,
// repeated, then an empty last block.
std::pair<QByteArray, quint32> deflatedZeros(int mebibytes) {
    // Only one MiB is ever compressed; the output is built by repeating its compressed form.
    const QByteArray mib(1 << 20, '\0');
    z_stream z{};
    // Negative window bits produce raw deflate with no zlib header or trailer, which is the form
    // zip method 8 stores.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound plus slack lets one deflate call hold the whole compressed MiB.
    QByteArray block(qsizetype(deflateBound(&z, uLong(mib.size()))) + 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.constData()));
    z.avail_in = uInt(mib.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = uInt(block.size());
    // A full flush ends on a byte boundary and resets the history without ending the stream, so
    // copies can follow one another.
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    const quint32 crcOfOne = crcOf(mib);
    // crc32_combine folds in one MiB's checksum per step, so the checksum of 1200 MiB is found
    // without ever holding 1200 MiB.
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, crcOfOne, z_off_t(mib.size()));
    return {block.repeated(mebibytes) + QByteArray("\x03\x00", 2), quint32(crc)};
}

} // namespace

// Cell text must be preserved exactly: integers print without decimals, dates print as ISO text,
// leading zeros and spaces stay, and null cells print as empty. Addresses are 1-based, so (9,9)
// and row 0 read as empty.
TEST(Workbook, ReadsTheFirstSheetAsTheSheetShowsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("parts.xlsx");
    ASSERT_TRUE(writeWorkbook(
        path, {
                  {QString("配件编码"), QString("配件名称"), QString("零售价格"), QString("日期")},
                  {1001, QString("刹车片"), 12.5, QDate(2024, 3, 9)},
                  {QString("00012"), QString("  机油 "), -0.1, QVariant()},
                  {QVariant(), QVariant(), 1e20, 3.0},
              }));
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.rowCount(), 4);
    EXPECT_EQ(book.columnCount(), 4);
    struct Case {
        int row, column;
        const char* text;
    } cases[] = {
        {1, 1, "配件编码"}, {2, 1, "1001"}, {2, 3, "12.5"}, {2, 4, "2024-03-09"}, {3, 1, "00012"},
        {3, 2, "  机油 "},  {3, 3, "-0.1"}, {3, 4, ""},     {4, 1, ""},           {4, 3, "1E+20"},
        {4, 4, "3"},        {9, 9, ""},     {0, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(book.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    // headers(n) caps the result at n columns; 50 exceeds the 4 present, so all of them come back.
    EXPECT_EQ(book.headers(50), QStringList({"配件编码", "配件名称", "零售价格", "日期"}));
    EXPECT_EQ(book.headers(2), QStringList({"配件编码", "配件名称"}));
}

// The empty third cell ends the header row, so the fourth cell is dropped although it has text.
TEST(Workbook, HeadersStopAtTheFirstEmptyCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath("h.xlsx");
    ASSERT_TRUE(writeWorkbook(path, {{QString("编码"), QString("名称"), QVariant(), QString("数量")}}));
    EXPECT_EQ(Workbook::open(path).headers(50), QStringList({"编码", "名称"}));
}

TEST(Workbook, DateSerialsAndNumbers) {
    // In the 1900 system, serial 45360 is 2024-03-09 and the .5 fraction adds 12:00:00. A fraction
    // just short of a whole day shows no time and does not advance the date. The true flag selects
    // the 1904 system, where serial 0 is its first day.
    EXPECT_EQ(workbookDateText(45360, false), "2024-03-09");
    EXPECT_EQ(workbookDateText(45360.5, false), "2024-03-09 12:00:00");
    EXPECT_EQ(workbookDateText(0.999999999, false), "1899-12-31");
    EXPECT_EQ(workbookDateText(0, true), "1904-01-01");
    EXPECT_EQ(workbookNumberText(1001.0), "1001");
    EXPECT_EQ(workbookNumberText(-3.0), "-3");
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet the text is 0.3, so the last-digit noise is not
    // printed.
    EXPECT_EQ(workbookNumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(workbookNumberText(123456.789), "123456.789");
}

TEST(Workbook, RefusesDamagedForeignMissingAndOversizedFiles) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xlsx");
    ASSERT_TRUE(writeWorkbook(good, {{QString("配件编码")}, {QString("A1")}}));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    // Returns the path even if writing failed; the failure is only recorded, and the case still
    // runs.
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return dir.filePath(name);
    };
    QFile xlsFile(QStringLiteral(PARTSHOP_TEST_FIXTURES "/parts.xls"));
    ASSERT_TRUE(xlsFile.open(QIODevice::ReadOnly));
    const QByteArray xls = xlsFile.readAll();
    QByteArray flipped = bytes;
    // A byte inside the compressed parts: a checksum or inflate failure.
    flipped[bytes.size() / 3] = char(flipped[bytes.size() / 3] ^ 0x5a);
    const QString damagedText = "不是有效的Excel工作簿，或者文件已经损坏，不能读取。";
    // Each case expects the prefix only, because messages may carry further detail lines after the
    // damaged text.
    struct Case {
        QString path;
        QString expected;
    } cases[] = {
        {write("cut.xlsx", bytes.left(bytes.size() / 2)), "文件“cut.xlsx”" + damagedText},
        {write("flipped.xlsx", flipped), "文件“flipped.xlsx”" + damagedText},
        {write("text.xlsx", "配件编码,配件名称\n1,2\n"), "文件“text.xlsx”" + damagedText},
        {write("empty.xls", ""), "文件“empty.xls”" + damagedText},
        {write("fake.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x')),
         "文件“fake.xls”" + damagedText},
        {write("cut.xls", xls.left(xls.size() / 2)), "文件“cut.xls”" + damagedText},
        {dir.filePath("none.xlsx"), "文件“none.xlsx”不存在。"},
    };
    // messageOf runs a second time only to print the actual message when the check fails.
    for (const Case& c : cases)
        EXPECT_TRUE(messageOf(c.path).startsWith(c.expected)) << messageOf(c.path).toStdString();

    QFile big(dir.filePath("big.xlsx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is one byte over FileLimits::Workbook. The exact equality shows that the size
    // refusal alone is reported, not the damaged-file text.
    ASSERT_TRUE(big.resize(FileLimits::Workbook + 1));
    big.close();
    EXPECT_EQ(messageOf(big.fileName()), FileLimits::tooLarge(big.fileName(), FileLimits::Workbook));
}

TEST(Workbook, ReadsAnXlsWorkbook) {
    const Workbook book = Workbook::open(QStringLiteral(PARTSHOP_TEST_FIXTURES "/parts.xls"));
    EXPECT_EQ(book.rowCount(), 3);
    EXPECT_EQ(book.headers(50), QStringList({"配件编码", "配件名称", "零售价格", "日期"}));
    struct Case {
        int row, column;
        const char* text;
    } cases[] = {{2, 1, "1001"}, {2, 2, "刹车片"}, {2, 3, "12.5"}, {2, 4, "2024-03-09"},
                 {3, 1, "A-02"}, {3, 3, "-0.25"},  {3, 4, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(book.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
}

// Builds a minimal archive by hand: the workbook part, relations that map rId1 to
// worksheets/sheet1.xml, and then whichever sheet part the case supplies.
TEST(Workbook, APartThatWouldExpandBeyondItsBoundIsRefusedUnread) {
    QTemporaryDir dir;
    const QByteArray workbook =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="配件" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray relations =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" )"
        R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/></Relationships>)";
    const QByteArray sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>配件编码</t></is></c></row></sheetData></worksheet>)";
    auto write = [&](const QString& name, const ZipPart& sheetPart) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zipOf({storedPart("xl/workbook.xml", workbook),
                         storedPart("xl/_rels/workbook.xml.rels", relations), sheetPart}));
        return out.fileName();
    };
    // The same archive with a sheet of its own is read: only the sheet makes the difference below.
    EXPECT_EQ(Workbook::open(write("plain.xlsx", storedPart("xl/worksheets/sheet1.xml", sheet))).cell(1, 1),
              "配件编码");

    // A sheet of 1.2 GB of zeros in a file of about 1 MB.
    const auto [zeros, crc] = deflatedZeros(1200);
    // 1200 << 20 is 1,258,291,200 bytes, which still fits in a quint32.
    const quint32 claimed = 1200u << 20;
    const QString damagedText = "不是有效的Excel工作簿，或者文件已经损坏，不能读取。";
    // Its entries state its true length: refused before anything is inflated.
    const QString honest = write("honest.xlsx", {"xl/worksheets/sheet1.xml", zeros, 8, claimed, crc});
    EXPECT_EQ(messageOf(honest), "文件“honest.xlsx”" + damagedText + "\n工作簿的内容过大。");
    // Its entries state 1 KB: the reading stops once the part holds more
    // (read to its end, it would fail its checksum instead).
    const QString lying =
        write("lying.xlsx", {"xl/worksheets/sheet1.xml", zeros, 8, 1024, crcOf(QByteArray(1024, '\0'))});
    EXPECT_EQ(messageOf(lying), "文件“lying.xlsx”" + damagedText + "\n“xl/worksheets/sheet1.xml”无法解压。");
}
