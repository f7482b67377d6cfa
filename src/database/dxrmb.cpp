/*
 * Turns an amount's text into capital money words digit by digit. DXRmb strips the sign and splits
 * the text at the point. integerWords builds the yuan words from the unit table and then tidies
 * repeated zeros, and fractionWords builds the 角 and 分 words. DXRmbOf passes DXRmb the amount's
 * two-decimal text.
 */
#include "dxrmb.h"

namespace {

const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Unit after a non-zero digit, by position from the units (1); position 9
// always takes 亿 after its numeral, and positions above 13 take none.
constexpr int kUnitCount = 14;
// Indexed by position, with 1 as the units, so entry 0 is unused; a zero digit never takes its
// unit.
const char* const kUnits[kUnitCount] = {"",   "",   "拾", "佰", "仟", "万", "拾",
                                        "佰", "仟", "",   "拾", "佰", "仟", "万"};

// Keeps only ASCII digits, so separators such as commas drop out: "1,234" gives "1234".
QString digitsOnly(const QString& s) {
    QString out;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

QChar numeral(QChar digit) {
    return kNumerals.at(digit.unicode() - '0');
}

QString integerWords(const QString& digits) {
    static const QString zero = QStringLiteral("零");
    QString words;
    const int n = digits.size();
    for (int pos = 1; pos <= n; ++pos) {
        const QChar d = digits.at(n - pos);
        QString piece = numeral(d);
        if (pos == 9) {
            piece += QStringLiteral("亿");
        } else if (d != QLatin1Char('0')) {
            if (pos < kUnitCount) piece += QString::fromUtf8(kUnits[pos]);
            // A non-zero digit at positions 6 to 8 adds 万 only while the words hold none yet:
            // "200000" builds 贰拾万零零零零零 and ends as 贰拾万.
            if (pos >= 6 && pos <= 8 && !words.contains(QStringLiteral("万"))) piece += QStringLiteral("万");
        }
        // Only a lone "0" gets here, since leading zeros are stripped first; its 零 is chopped
        // below, so a zero integer gives empty words.
        if (pos == n && d == QLatin1Char('0'))
            words = zero;
        else
            words = piece + words;
    }
    // Each run of zeros collapses to one 零: "1005" goes from 壹仟零零伍 to 壹仟零伍.
    while (words.contains(QStringLiteral("零零")))
        words.replace(QStringLiteral("零零"), zero);
    if (words.endsWith(zero)) words.chop(1);
    // A zero digit at position 9 still carries 亿, so its 零 is dropped here.
    const int z = words.indexOf(QStringLiteral("零亿"));
    if (z >= 0) words.replace(z, 2, QStringLiteral("亿"));
    return words;
}

// "角/分" words of the first two decimals, after 元.
QString fractionWords(const QString& digits) {
    QString w = QString(numeral(digits.at(0))) + QStringLiteral("角");
    if (digits.size() > 1) w += QString(numeral(digits.at(1))) + QStringLiteral("分");
    if (w.contains(QStringLiteral("零角零分"))) {
        w.remove(QStringLiteral("零角零分"));
        w += QStringLiteral("整");
    } else if (w.contains(QStringLiteral("零角")) && !w.contains(QStringLiteral("零分"))) {
        // Drops the 角 after 零, so "05" reads 零伍分.
        w.remove(w.indexOf(QStringLiteral("零角")) + 1, 1);
    }
    const int cut = w.indexOf(QStringLiteral("零分"));
    if (cut >= 0) w.truncate(cut);
    // A single "0" decimal leaves a bare 零: the amount is whole.
    if (w == QStringLiteral("零")) w = QStringLiteral("整");
    return w;
}

} // namespace

QString DXRmb(const QString& amountText) {
    QString text = amountText.trimmed();
    QString sign;
    if (text.startsWith(QLatin1Char('-'))) {
        text.remove(0, 1);
        sign = QStringLiteral("负");
    }
    const int point = text.indexOf(QLatin1Char('.'));
    QString intDigits = digitsOnly(point < 0 ? text : text.left(point));
    const QString fracDigits = point < 0 ? QString() : digitsOnly(text.mid(point + 1));
    // Leading zeros would reset the words at the highest digit; "0012" is 12.
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);

    const QString integer = integerWords(intDigits);
    QString words;
    // Empty integer words mean the integer is zero: "0.05" gives 零伍分, trimmed to 伍分, and "0.00"
    // gives 零元整.
    if (!fracDigits.isEmpty()) {
        const QString fraction = fractionWords(fracDigits);
        if (!integer.isEmpty()) {
            words = integer + QStringLiteral("元") + fraction;
        } else if (fraction == QStringLiteral("整")) {
            words = QStringLiteral("零元整");
        } else {
            // Below one yuan: only the fraction words (伍角, 伍分).
            words = fraction.startsWith(QStringLiteral("零")) ? fraction.mid(1) : fraction;
        }
    } else {
        words = integer.isEmpty() ? QStringLiteral("零元整") : integer + QStringLiteral("元整");
    }
    if (words == QStringLiteral("零元整")) return words; // no 负 before nothing
    return sign + words;
}

QString DXRmbOf(Currency amount) {
    return DXRmb(amount.format(2));
}
