/*
 * Checks GetPinyinCode, which turns GBK bytes into a letter code, and pinyinShortCode, which does
 * the same for a QString. In the cases, flags 0 gives initials and 1 gives whole syllables. Flag 2
 * writes ? for a character without a reading, flag 4 keeps every single byte, and maxLen cuts the
 * result.
 */
#include "pinyin.h"

#include <gtest/gtest.h>

namespace {

// One table row holds the input bytes, the flags, the maximum length and the code expected back.
struct Case {
    const char* name;
    QByteArray gbk;
    int flags;
    int maxLen;
    QByteArray code;
};

// Lets cases be written as readable UTF-8 while the function under test receives GBK bytes.
QByteArray gbk(const char* utf8) {
    return gbkBytes(QString::fromUtf8(utf8));
}

} // namespace

// With flags 0, ASCII letters are upper-cased and only letters and digits survive, so ABC-12
// becomes ABC12. Full-width letters keep their case. A lead byte with no trail byte is dropped
// unless flag 4 keeps it, and negative flags give an empty code.
TEST(PinyinCode, ConvertsGbkTextByItsFlags) {
    const Case cases[] = {
        {"initials", gbk("汽车配件"), 0, 50, "QCPJ"},
        {"whole syllables", gbk("汽车配件"), 1, 50, "QICHEPEIJIAN"},
        {"ascii kept as digits and letters", gbk("ABC-12 汽车"), 0, 50, "ABC12QC"},
        {"every single byte kept", gbk("ABC-12 汽车"), 4, 50, "ABC-12 QC"},
        {"ascii letters upper-cased", gbk("abc"), 0, 50, "ABC"},
        {"full-width letters not upper-cased", gbk("ａｂ"), 0, 50, "ab"},
        {"full-width digits", gbk("１２"), 0, 50, "12"},
        {"full-width punctuation dropped", gbk("，"), 0, 50, ""},
        {"full-width punctuation kept", gbk("，"), 4, 50, ","},
        {"no reading", gbk("给"), 0, 50, ""},
        {"no reading marked", gbk("给"), 2, 50, "?"},
        {"symbol rows have no reading", gbk("。"), 2, 50, "?"},
        {"circled number", gbk("③号"), 0, 50, "3H"},
        {"numbered symbols", gbk("⑩⒇Ⅻ"), 0, 50, "102012"},
        {"greek letters", gbk("Αω"), 0, 50, "AO"},
        {"greek letters as syllables", gbk("θψ"), 1, 50, "THPS"},
        {"lead byte at the end dropped", QByteArray("A\xB3", 2), 0, 50, "A"},
        {"lead byte at the end kept as a byte", QByteArray("A\xB3", 2), 4, 50, "A\xB3"},
        {"negative flags", gbk("汽车"), -1, 50, ""},
        {"cut to the maximum", gbk("汽车配件"), 1, 5, "QICHE"},
        // Bytes no GBK text holds must not read outside the index.
        {"lead 0xFF", QByteArray("\xFF\x41", 2), 2, 50, "?"},
        {"trail 0xFF", QByteArray("\xB0\xFF", 2), 2, 50, "?"},
        {"user area of the full-width row", QByteArray("\xA3\x41", 2), 2, 50, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinCode(c.gbk, c.flags, c.maxLen), c.code) << c.name;
}

TEST(PinyinCode, ReadsCharactersWithSeveralReadingsTheShopsWay) {
    EXPECT_EQ(GetPinyinCode(gbk("中国啊汽车配件轮滤"), 1, 100), "ZHONGGUOAQICHEPEIJIANLUNLV");
    EXPECT_EQ(GetPinyinCode(gbk("行长调刹機"), 1, 100), "HANGZHANGTIAOCHAJI");
    EXPECT_EQ(GetPinyinCode(gbk("給给"), 2, 100), "??");
}

// Sixty characters give exactly 50 letters, so the cut to 50 happens after the whole name is
// converted.
TEST(PinyinCode, ConvertsTheWholeNameThenCuts) {
    QString name;
    for (int i = 0; i < 60; ++i)
        name += QStringLiteral("车");
    EXPECT_EQ(pinyinShortCode(name), QString(50, QLatin1Char('C')));
}

// The expected codes show that spaces and brackets are dropped while ASCII digits and letters
// stay.
TEST(PinyinShortCode, IsWhatTheEditorsStore) {
    EXPECT_EQ(pinyinShortCode(QStringLiteral("汽车配件")), "QCPJ");
    EXPECT_EQ(pinyinShortCode(QStringLiteral("机油滤清器 W712")), "JYLQQW712");
    EXPECT_EQ(pinyinShortCode(QStringLiteral("刹车片(前)")), "CCPQ");
    EXPECT_EQ(pinyinShortCode(QString()), "");
    // Characters outside GBK give nothing; the rest still counts.
    EXPECT_EQ(pinyinShortCode(QString::fromUtf8("\xF0\x9F\x98\x80汽车")), "QC");
}
