#include "filelimits.h"
#include "workbook.h"
#include "workbookfixture.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString messageOf(const QString& path) {
    try {
        Workbook::open(path);
    } catch (const WorkbookError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(Workbook, ReadsTheFirstSheetAsTheSheetShowsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("parts.xlsx");
    ASSERT_TRUE(writeWorkbook(path, {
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
        {1, 1, "配件编码"}, {2, 1, "1001"},   {2, 3, "12.5"}, {2, 4, "2024-03-09"}, {3, 1, "00012"},
        {3, 2, "  机油 "},  {3, 3, "-0.1"},   {3, 4, ""},     {4, 1, ""},           {4, 3, "1e+20"},
        {4, 4, "3"},        {9, 9, ""},       {0, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(book.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    EXPECT_EQ(book.headers(50), QStringList({"配件编码", "配件名称", "零售价格", "日期"}));
    EXPECT_EQ(book.headers(2), QStringList({"配件编码", "配件名称"}));
}

TEST(Workbook, HeadersStopAtTheFirstEmptyCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath("h.xlsx");
    ASSERT_TRUE(writeWorkbook(path, {{QString("编码"), QString("名称"), QVariant(), QString("数量")}}));
    EXPECT_EQ(Workbook::open(path).headers(50), QStringList({"编码", "名称"}));
}

TEST(Workbook, DateSerialsAndNumbers) {
    EXPECT_EQ(workbookDateText(45360, false), "2024-03-09");
    EXPECT_EQ(workbookDateText(45360.5, false), "2024-03-09 12:00:00");
    EXPECT_EQ(workbookDateText(0.999999999, false), "1899-12-31");
    EXPECT_EQ(workbookDateText(0, true), "1904-01-01");
    EXPECT_EQ(workbookNumberText(1001.0), "1001");
    EXPECT_EQ(workbookNumberText(-3.0), "-3");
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
    for (const Case& c : cases) EXPECT_TRUE(messageOf(c.path).startsWith(c.expected)) << messageOf(c.path).toStdString();

    QFile big(dir.filePath("big.xlsx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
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
                 {3, 1, "A-02"}, {3, 3, "-0.25"}, {3, 4, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(book.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
}
