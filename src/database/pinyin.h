#pragma once

#include <QByteArray>
#include <QString>

// Pinyin short codes: the upper-case initials of a Chinese name (汽车配件 →
// QCPJ), stored beside every master record's name for quick searching.

namespace PinyinFlags {
inline constexpr int FullSyllable = 1;   // a read character gives its syllable, not its initial
inline constexpr int MarkUnknown = 2;    // a character without a reading gives "?"
inline constexpr int KeepSingleByte = 4; // copy every single-byte character, not only digits and letters
} // namespace PinyinFlags

// Converts GBK text (code page 936) to its short code with the flags above;
// the result is cut to maxLen characters. Negative flags give an empty code.
// The result is GBK too; it is plain ASCII unless KeepSingleByte lets a
// non-ASCII single byte through.
QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLen);

// The text in GBK; a character GBK cannot hold becomes "?".
QByteArray gbkBytes(const QString& text);

// The short code the editors and imports store: the text converted to GBK,
// flags 0, at most 50 letters. Characters GBK cannot hold give nothing.
QString pinyinShortCode(const QString& text);
