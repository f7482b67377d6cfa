#include "numberentry.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace NumberEntry {

namespace {

constexpr int kMoneyWholeDigits = 13;
constexpr int kAmountDecimals = Currency::CentDecimals;
constexpr int kQuantityWholeDigits = 9;
constexpr int kQuantityDecimals = 6;
constexpr int kWholeDigits = 9;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number written with an exponent, as its digits: "1.5E+15" is the
// digits "15" with the point after 16 of them. Never read through a double.
struct ExponentForm {
    bool negative = false;
    QString digits;   // whole and fraction digits, without the point
    qint64 point = 0; // where the point falls in `digits` (may lie outside them)
};

// std::nullopt when `t` is no number written with an exponent.
std::optional<ExponentForm> exponentForm(const QString& t) {
    ExponentForm f;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        f.negative = t[i++] == QLatin1Char('-');
    qsizetype wholeDigits = 0;
    bool point = false;
    for (; i < t.size() && t[i] != QLatin1Char('e') && t[i] != QLatin1Char('E'); ++i) {
        if (isDigit(t[i])) {
            f.digits += t[i];
            if (!point) ++wholeDigits;
        } else if (t[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (f.digits.isEmpty() || i == t.size()) return std::nullopt;
    ++i; // the "e"
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    if (i == t.size()) return std::nullopt;
    qint64 exponent = 0;
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i])) return std::nullopt;
        exponent = std::min<qint64>(exponent * 10 + t[i].digitValue(), 1'000'000'000);
    }
    f.point = wholeDigits + (negative ? -exponent : exponent);
    return f;
}

// The whole digits of a number written with an exponent ("1.5E+15": 16);
// std::nullopt when `t` is no such number. A zero counts none.
std::optional<qint64> exponentWholeDigits(const QString& t) {
    const std::optional<ExponentForm> f = exponentForm(t);
    if (!f) return std::nullopt;
    const qsizetype first = f->digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (first < 0) return 0;
    return std::max<qint64>(0, f->point - first);
}

bool isComma(QChar c) {
    return c == QLatin1Char(',') || c == QChar(0xFF0C); // also the full-width comma
}

} // namespace

QString problemText(Problem problem) {
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NotANumber:
        return QStringLiteral("不是有效的数字");
    case Problem::Grouping:
        return QStringLiteral("不能含逗号");
    case Problem::TooManyDigits:
        return QStringLiteral("整数位数太多");
    case Problem::TooManyDecimals:
        return QStringLiteral("小数位数太多");
    case Problem::Fraction:
        return QStringLiteral("只能是整数");
    case Problem::Negative:
        return QStringLiteral("不能为负数");
    case Problem::OutOfRange:
        return QStringLiteral("金额超出范围");
    }
    return {};
}

QString hint(const Rules& rules) {
    QString text;
    switch (rules.kind) {
    case Kind::Money:
        text = QStringLiteral("请输入金额，如 12.50，最多%1位整数、4位小数").arg(kMoneyWholeDigits);
        break;
    case Kind::Amount:
        text = QStringLiteral("请输入金额，如 12.50，最多%1位整数、%2位小数")
                   .arg(kMoneyWholeDigits)
                   .arg(kAmountDecimals);
        break;
    case Kind::Quantity:
        text = QStringLiteral("请输入数量，如 2.5，最多%1位整数、%2位小数")
                   .arg(kQuantityWholeDigits)
                   .arg(rules.decimals >= 0 ? rules.decimals : kQuantityDecimals);
        break;
    case Kind::Whole:
        text = QStringLiteral("请输入整数，如 12，最多%1位").arg(kWholeDigits);
        break;
    }
    if (!rules.allowNegative) text += QStringLiteral("，不能为负数");
    return text;
}

QString refusal(const QString& fieldName, Problem problem) {
    // "期初金额" + "金额超出范围" says 金额 once.
    QString reason = problemText(problem);
    const QString amount = QStringLiteral("金额");
    if (fieldName.endsWith(amount) && reason.startsWith(amount)) reason.remove(0, amount.size());
    return fieldName + reason + QStringLiteral("，请重新输入！");
}

std::optional<QString> writtenOut(const QString& text, int mostWholeDigits) {
    const std::optional<ExponentForm> f = exponentForm(text.trimmed());
    if (!f) return std::nullopt;
    const std::optional<qint64> whole = exponentWholeDigits(text.trimmed());
    // Beyond what any field holds, or more decimals than any text should
    // carry: the exponent form stays, and the field says why it refuses it.
    constexpr qint64 kMostDecimals = 1000;
    if (!whole || *whole > mostWholeDigits || f->point < -kMostDecimals ||
        f->digits.size() - f->point > kMostDecimals)
        return std::nullopt;
    QString digits = f->digits;
    if (f->point <= 0)
        digits = QStringLiteral("0.") + QString(qsizetype(-f->point), QLatin1Char('0')) + digits;
    else if (f->point >= digits.size())
        digits += QString(qsizetype(f->point - digits.size()), QLatin1Char('0'));
    else
        digits.insert(qsizetype(f->point), QLatin1Char('.'));
    return (f->negative ? QStringLiteral("-") : QString()) + digits;
}

Reading read(const QString& text, const Rules& rules) {
    Reading r;
    const QString t = text.trimmed();
    if (t.isEmpty()) return r;

    // Sign, whole digits, point, decimals; commas are noted apart, so that a
    // grouped number is told from text that is no number at all.
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    QString whole, fraction;
    bool point = false, comma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            (point ? fraction : whole) += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (isComma(c) && !point && !whole.isEmpty()) {
            comma = true;
        } else {
            // A field takes no exponent; one that writes a number beyond what
            // the field holds says so, not that it is no number.
            r.problem = Problem::NotANumber;
            if (const std::optional<qint64> digits = exponentWholeDigits(t)) {
                const bool money = rules.kind == Kind::Money || rules.kind == Kind::Amount;
                const int most = money                          ? kMoneyWholeDigits
                                 : rules.kind == Kind::Quantity ? kQuantityWholeDigits
                                                                : kWholeDigits;
                if (*digits > most) r.problem = money ? Problem::OutOfRange : Problem::TooManyDigits;
            }
            return r;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        r.problem = Problem::NotANumber;
        return r;
    }
    if (comma) {
        r.problem = Problem::Grouping;
        return r;
    }

    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    const QString exact = (negative ? QStringLiteral("-") : QString()) + whole +
                          (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    bool isNegative = false;

    switch (rules.kind) {
    case Kind::Money:
    case Kind::Amount: {
        if (whole.size() > kMoneyWholeDigits) {
            r.problem = Problem::TooManyDigits;
            return r;
        }
        if (rules.kind == Kind::Amount && fraction.size() > kAmountDecimals) {
            r.problem = Problem::TooManyDecimals;
            return r;
        }
        r.money = *Currency::parse(exact); // rounds beyond four decimals, a tie to even
        isNegative = r.money.isNegative();
        break;
    }
    case Kind::Quantity:
        if (whole.size() > kQuantityWholeDigits) {
            r.problem = Problem::TooManyDigits;
            return r;
        }
        if (fraction.size() >
            (rules.decimals >= 0 ? std::min(rules.decimals, kQuantityDecimals) : kQuantityDecimals)) {
            r.problem = Problem::TooManyDecimals;
            return r;
        }
        // At most 15 significant digits: the double's shortest text gives them back.
        r.quantity = exact.toDouble();
        if (r.quantity == 0) r.quantity = 0; // no "-0"
        isNegative = r.quantity < 0;
        break;
    case Kind::Whole:
        if (!fraction.isEmpty()) {
            r.problem = Problem::Fraction;
            return r;
        }
        if (whole.size() > kWholeDigits) {
            r.problem = Problem::TooManyDigits;
            return r;
        }
        r.whole = exact.toLongLong();
        r.quantity = static_cast<double>(r.whole);
        isNegative = r.whole < 0;
        break;
    }
    if (isNegative && !rules.allowNegative) {
        r = Reading{};
        r.problem = Problem::Negative;
    }
    return r;
}

bool roundsPrice(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0) return false;
    qsizetype last = t.size();
    while (last > point + 1 && t[last - 1] == QLatin1Char('0'))
        --last;
    return last - point - 1 > 4;
}

QString moneyShown(Currency value) {
    return value.format(2);
}

QString moneyEdited(Currency value) {
    return value.toText();
}

QString quantityText(double value) {
    return Quantity::toText(value);
}

} // namespace NumberEntry
