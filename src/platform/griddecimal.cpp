#include "griddecimal.h"

#include <QLocale>
#include <cmath>

namespace GridDecimal {

namespace {
constexpr std::int64_t kLimit = 900'000'000'000'000'000LL; // well inside int64

std::optional<std::int64_t> parseText(QString s) {
    s = s.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool negative = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        negative = s.startsWith('-');
        s.remove(0, 1);
    }
    const int dot = s.indexOf('.');
    const QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    __int128 raw = 0;
    for (QChar c : whole) {
        raw = raw * 10 + (c.unicode() - '0');
        if (raw > kLimit) return std::nullopt;
    }
    for (int i = 0; i < 4; ++i)
        raw = raw * 10 + (i < frac.size() ? frac[i].unicode() - '0' : 0);
    if (frac.size() > 4) {
        // Round the rest: above half up, below down, exactly half to even.
        const QString rest = frac.mid(4);
        const int first = rest[0].unicode() - '0';
        bool beyond = false;
        for (int i = 1; i < rest.size(); ++i)
            if (rest[i] != '0') beyond = true;
        if (first > 5 || (first == 5 && (beyond || raw % 2 != 0))) raw += 1;
    }
    if (raw > kLimit) return std::nullopt;
    return static_cast<std::int64_t>(negative ? -raw : raw);
}
} // namespace

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString shortest(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    return s;
}

std::optional<std::int64_t> toTenThousandths(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return parseText(shortest(d));
    }
    if (isNumber(value)) return parseText(QString::number(value.toLongLong()));
    return parseText(value.toString());
}

QString format(std::int64_t raw, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const bool negative = raw < 0;
    std::uint64_t mag =
        negative ? static_cast<std::uint64_t>(-(raw + 1)) + 1 : static_cast<std::uint64_t>(raw);
    mag = (mag + static_cast<std::uint64_t>(step) / 2) /
          static_cast<std::uint64_t>(step); // half away from zero
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = QString::number(mag / scale);
    if (decimals > 0) text += '.' + QStringLiteral("%1").arg(mag % scale, decimals, 10, QLatin1Char('0'));
    if (negative && mag != 0) text.prepend('-');
    return text;
}

} // namespace GridDecimal
