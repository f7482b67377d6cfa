#include "pinyin.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace {

#include "pinyin_table.inc"

constexpr int kTrailCount = 191;

// Syllable number of a double-byte code, 0 when it has none. Bytes outside
// the index (lead 0xFF, trail 0xFF) have none rather than reading a
// neighbouring cell.
int syllableOf(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return kGbkPinyinIndex[(lead - 0x81) * kTrailCount + (trail - 0x40)];
}

// Row 0xA2 holds numbered symbols (1. … 10., ⑴ … ⒇, ⒈ … ⒛, ① … ⑩,
// ㈠ … ㈩, Ⅰ … Ⅻ); they give their number.
int row2Number(unsigned char trail) {
    struct Run {
        unsigned char first, last;
    };
    static constexpr Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                   {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Run& r : runs)
        if (trail >= r.first && trail <= r.last) return trail - r.first + 1;
    return 0;
}

// Row 0xA6: the Greek capitals (0xA1-0xB8) and small letters (0xC1-0xD8).
const char* greekLatin(unsigned char trail) {
    static const char* const letters[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                            "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8) return letters[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return letters[trail - 0xC1];
    return nullptr;
}

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}

void appendUpper(QByteArray& out, const char* text, int maxLetters) {
    for (int i = 0; text[i] && i < maxLetters; ++i)
        out.append(upper(static_cast<unsigned char>(text[i])));
}

} // namespace

QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLen) {
    QByteArray out;
    if (flags < 0 || maxLen <= 0) return out;
    const bool full = flags & PinyinFlags::FullSyllable;
    const bool mark = flags & PinyinFlags::MarkUnknown;
    const bool keepAll = flags & PinyinFlags::KeepSingleByte;
    const auto* s = reinterpret_cast<const unsigned char*>(gbkText.constData());
    const qsizetype n = gbkText.size();
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        const unsigned char t = i + 1 < n ? s[i + 1] : 0;
        if (c < 0x81 || t < 0x40) {
            if (keepAll || isAsciiAlnum(c)) out.append(upper(c));
            ++i;
            continue;
        }
        i += 2;
        if (c == 0xA2) {
            if (t <= 0xA0) {
                if (mark) out.append('?');
            } else if (int number = row2Number(t)) {
                out.append(QByteArray::number(number));
            }
        } else if (c == 0xA3) {
            // Full-width ASCII; the lower half of this row is no such character.
            if (t >= 0xA1 && t <= 0xFE) {
                const unsigned char a = t - 0x80;
                if (keepAll || isAsciiAlnum(a)) out.append(char(a));
            } else if (mark) {
                out.append('?');
            }
        } else if (c == 0xA6) {
            if (const char* latin = greekLatin(t))
                appendUpper(out, latin, 6);
            else if (mark)
                out.append('?');
        } else if (int w = syllableOf(c, t)) {
            appendUpper(out, kPinyinSyllables[w], full ? 6 : 1);
        } else if (mark) {
            out.append('?');
        }
    }
    return out.left(maxLen);
}

QByteArray gbkBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out(utf8.size() * 2 + 8, Qt::Uninitialized);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A character GBK cannot hold becomes "?", as a code-page conversion
        // writes it; skip the rest of its UTF-8 sequence.
        if (dstLeft > 0) {
            *dst++ = '?';
            --dstLeft;
        }
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv_close(cd);
    out.truncate(dst - out.data());
    return out;
}

QString pinyinShortCode(const QString& text) {
    return QString::fromLatin1(GetPinyinCode(gbkBytes(text), 0, 50));
}
