/*
 * Implements four-decimal fixed-point money in a 64-bit raw value, plus exact decimal helpers for
 * quantities held as doubles. Doubles become exact decimals through their shortest fixed text, and
 * texts through parseDecimal. Each result is rescaled with half-even rounding in 128-bit
 * arithmetic, then passed through checked(), which throws std::overflow_error beyond ±kMaxRaw.
 * Only format() rounds a tie away from zero.
 */
#include "currency.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

__extension__ using i128 = __int128;

constexpr std::int64_t kMaxRaw = 9'000'000'000'000'000'000LL; // ±900 trillion units

[[noreturn]] void outOfRange() {
    throw std::overflow_error(Currency::RangeText);
}

i128 pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// A decimal number mantissa × 10^-scale, exact.
struct Decimal {
    i128 mantissa = 0;
    int scale = 0;
};

// Divides n by d (d > 0) rounding to the nearest, a tie to the even result.
i128 divRoundHalfEven(i128 n, i128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    i128 r = n % d;
    if (r == 0) return q;
    i128 twice = (r < 0 ? -r : r) * 2;
    // 25 / 10 gives q 2 and a tie, and 2 is even, so it stays; 35 / 10 gives 3, which is odd, so
    // it becomes 4; -35 / 10 gives q -3 and becomes -4.
    bool away = twice > d || (twice == d && (q % 2 != 0));
    if (away) q += (n < 0) ? -1 : 1;
    return q;
}

// A tie always moves away from zero: 25 / 10 gives 3 and -25 / 10 gives -3. It expects d > 0, and
// its only caller passes powers of ten.
i128 divRoundHalfAway(i128 n, i128 d) {
    i128 q = n / d;
    i128 r = n % d;
    if (r == 0) return q;
    i128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= d) q += (n < 0) ? -1 : 1;
    return q;
}

// Parses an optional sign, digits, an optional point and digits. Limits the
// scale to 18 digits by rounding (tie to even).
std::optional<Decimal> parseDecimal(std::string_view s) {
    size_t i = 0;
    // Surrounding spaces and tabs are dropped; any other stray character fails the parse.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t end = s.size();
    while (end > i && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    s = s.substr(i, end - i);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    size_t p = 0;
    if (s[p] == '+' || s[p] == '-') {
        negative = s[p] == '-';
        ++p;
    }
    i128 mant = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    int extraDigits = 0; // digits beyond scale 18, dropped with rounding
    i128 dropped = 0;
    int exponent = 0;
    for (; p < s.size(); ++p) {
        char c = s[p];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            // Digits past the 18th decimal are not added to the mantissa. Up to 18 of them are
            // collected in `dropped` only to round the kept value, so a 19th decimal of 9 raises
            // the 18th by one.
            if (seenPoint && scale >= 18) {
                if (extraDigits < 18) {
                    dropped = dropped * 10 + (c - '0');
                    ++extraDigits;
                }
                continue;
            }
            if (mant > pow10(30)) return std::nullopt; // far outside any money range
            mant = mant * 10 + (c - '0');
            if (seenPoint) ++scale;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit) {
            // An exponent: optional sign, then digits only ("1e5", "1e+05", "2.5E-3").
            size_t q = p + 1;
            bool negativeExponent = false;
            if (q < s.size() && (s[q] == '+' || s[q] == '-')) {
                negativeExponent = s[q] == '-';
                ++q;
            }
            if (q >= s.size() || s[q] < '0' || s[q] > '9') return std::nullopt;
            int e = 0;
            // from_chars must consume the rest of the text, so "1e5x" fails, and so does an
            // exponent too large for int.
            auto r = std::from_chars(s.data() + q, s.data() + s.size(), e);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
            exponent = negativeExponent ? -e : e;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    // The mantissa is still unsigned here, so this rounding acts on the magnitude and the sign is
    // applied afterwards.
    if (extraDigits > 0) {
        // round the kept mantissa by the dropped digits
        i128 full = pow10(extraDigits);
        i128 twice = dropped * 2;
        if (twice > full || (twice == full && mant % 2 != 0)) mant += 1;
    }
    // A positive exponent first reduces the scale, then multiplies: "2.5e3" has mantissa 25 at
    // scale 1 and becomes 2500 at scale 0.
    if (exponent > 0) {
        if (exponent > 30) return std::nullopt;
        if (exponent <= scale) {
            scale -= exponent;
        } else {
            mant *= pow10(exponent - scale);
            scale = 0;
        }
    } else if (exponent < 0) {
        scale -= exponent;
        if (scale > 36) return Decimal{0, 0};
    }
    if (negative) mant = -mant;
    return Decimal{mant, scale};
}

// The shortest decimal form of a double, read from its shortest fixed text
// (100000 as "100000", never "1e+05").
Decimal decimalOfDouble(double v) {
    if (!std::isfinite(v)) outOfRange();
    char buf[512]; // the longest fixed text of a double is under 330 characters
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) outOfRange();
    auto d = parseDecimal(std::string_view(buf, r.ptr - buf));
    if (!d) outOfRange();
    return *d;
}

// Rounds a decimal to `scale` digits (tie to even) and returns the mantissa.
i128 rescale(const Decimal& d, int scale) {
    if (d.scale == scale) return d.mantissa;
    if (d.scale < scale) return d.mantissa * pow10(scale - d.scale);
    // Dropping decimals rounds half-even: mantissa 12345 at scale 5 gives 1234 at scale 4, and
    // 12355 gives 1236.
    return divRoundHalfEven(d.mantissa, pow10(d.scale - scale));
}

Currency checked(i128 raw) {
    if (raw > kMaxRaw || raw < -kMaxRaw) outOfRange();
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

// raw × a quantity's mantissa, refused beyond what 128 bits hold.
i128 timesMantissa(std::int64_t raw, i128 mantissa) {
    // 10^38 lies below the largest 128-bit value, so a product that could overflow is refused
    // before it is formed.
    static const i128 limit = pow10(38);
    const i128 a = raw < 0 ? -i128(raw) : i128(raw);
    const i128 b = mantissa < 0 ? -mantissa : mantissa;
    if (a != 0 && b > limit / a) outOfRange();
    return i128(raw) * mantissa;
}

// A quantity as an exact decimal of at most 18 decimals.
Decimal quantityDecimal(double quantity) {
    Decimal q = decimalOfDouble(quantity);
    if (q.scale > 18) q = Decimal{rescale(q, 18), 18};
    return q;
}

std::string digitsOf(i128 v) {
    if (v == 0) return "0";
    std::string s;
    bool neg = v < 0;
    if (neg) v = -v;
    while (v > 0) {
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// Text of mantissa / 10^scale with exactly `scale` decimals.
QString fixedText(i128 mantissa, int scale) {
    bool neg = mantissa < 0;
    std::string digits = digitsOf(neg ? -mantissa : mantissa);
    if (scale > 0) {
        // Leading zeros keep a digit before the point: mantissa 5 at scale 4 becomes "0.0005".
        if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, 1, '.');
    }
    if (neg && mantissa != 0) digits.insert(0, 1, '-');
    return QString::fromStdString(digits);
}

QString trimZeros(QString s) {
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (s == "-0") s = "0";
    return s;
}

} // namespace

const char* const Currency::RangeText = "金额超出范围！";

Currency Currency::fromDouble(double value) {
    // A double goes through its shortest decimal text, so 0.1 becomes raw 1000 and not a rounded
    // binary product.
    return checked(rescale(decimalOfDouble(value), 4));
}

std::optional<Currency> Currency::parse(const QString& text) {
    auto d = parseDecimal(text.toStdString());
    if (!d) return std::nullopt;
    try {
        return checked(rescale(*d, 4));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

Currency Currency::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Integers and booleans are whole units multiplied by Scale, so true becomes one unit.
        return checked(i128(value.toLongLong()) * Scale);
    default: {
        QString s = value.toString().trimmed();
        // A blank string is zero; any other text that does not parse throws std::invalid_argument.
        if (s.isEmpty()) return {};
        auto c = parse(s);
        if (!c) throw std::invalid_argument("不是有效的金额：" + s.toStdString());
        return *c;
    }
    }
}

QString Currency::format(int decimals) const {
    if (decimals < 0) decimals = 0;
    // Four or more decimals pad exactly, while fewer round half away from zero: raw 12345 at two
    // decimals shows "1.23" and raw 12350 shows "1.24".
    if (decimals >= 4) return fixedText(i128(raw_) * pow10(decimals - 4), decimals);
    i128 m = divRoundHalfAway(raw_, pow10(4 - decimals));
    return fixedText(m, decimals);
}

QString Currency::toText() const {
    return trimZeros(fixedText(raw_, 4));
}

Currency Currency::roundedTo(int decimals) const {
    // The value itself rounds half-even, unlike format: raw 12350 to two decimals gives 12400, and
    // raw 12250 gives 12200.
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    i128 unit = pow10(4 - decimals);
    return checked(divRoundHalfEven(raw_, unit) * unit);
}

Currency Currency::operator+(Currency o) const {
    return checked(i128(raw_) + o.raw_);
}
Currency Currency::operator-(Currency o) const {
    return checked(i128(raw_) - o.raw_);
}

Currency Currency::operator*(double quantity) const {
    const Decimal q = quantityDecimal(quantity);
    // Quantity 1.5 is mantissa 15 at scale 1, so the result is raw × 15 / 10, rounded half-even.
    return checked(divRoundHalfEven(timesMantissa(raw_, q.mantissa), pow10(q.scale)));
}

Currency Currency::lineAmount(Currency price, double quantity) {
    const Decimal q = quantityDecimal(quantity);
    // The product is rounded once, straight to CentDecimals decimals, and then padded back to
    // four.
    const i128 cents =
        divRoundHalfEven(timesMantissa(price.raw_, q.mantissa), pow10(q.scale + 4 - CentDecimals));
    return checked(cents * pow10(4 - CentDecimals));
}

Currency Currency::operator/(double quantity) const {
    const Decimal q = quantityDecimal(quantity);
    if (q.mantissa == 0) throw std::domain_error("除数不能为零！");
    // Multiplying raw by 10^scale before dividing by the mantissa divides by the exact quantity:
    // dividing by 0.5 is raw × 10 / 5.
    return checked(divRoundHalfEven(timesMantissa(raw_, pow10(q.scale)), q.mantissa));
}

Currency Currency::times(Currency other) const {
    return checked(divRoundHalfEven(i128(raw_) * other.raw_, Scale));
}

namespace Quantity {

bool sumIsZero(double a, double b) {
    Decimal x = decimalOfDouble(a), y = decimalOfDouble(b);
    int s = std::max(x.scale, y.scale);
    // Both values become exact decimals at the larger of their scales before adding, so the test
    // is on their shortest decimal forms.
    return rescale(x, s) + rescale(y, s) == 0;
}

double add(double a, double b) {
    Decimal x = decimalOfDouble(a), y = decimalOfDouble(b);
    int s = std::max(x.scale, y.scale);
    // The exact sum is written as text and read back, so 0.1 + 0.2 gives the double read from
    // "0.3".
    QString text = fixedText(rescale(x, s) + rescale(y, s), s);
    return text.toDouble();
}

QString toText(double quantity) {
    Decimal d = decimalOfDouble(quantity);
    if (d.scale < 0) d = Decimal{d.mantissa * pow10(-d.scale), 0};
    return trimZeros(fixedText(d.mantissa, d.scale));
}

double fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0.0;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        double d = value.toString().trimmed().toDouble(&ok);
        // Text that does not read as a number counts as zero; other types use QVariant's own
        // conversion.
        return ok ? d : 0.0;
    }
    return value.toDouble();
}

} // namespace Quantity
