#include "statement.h"

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

} // namespace

QStringList placeholderNames(const QString& sql) {
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipPast = [&](const QString& end) {
        const qsizetype at = sql.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A doubled quote stands for itself inside the quotes.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('[')) {
            ++i;
            skipPast(QStringLiteral("]"));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i += 2;
            skipPast(QStringLiteral("\n"));
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            skipPast(QStringLiteral("*/"));
        } else if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            while (end < n && sql.at(end).isDigit())
                ++end;
            const QString name = sql.mid(i, end - i);
            // "?NNN" names a value; a bare "?" is always a new one.
            if (name.size() == 1 || !names.contains(name)) names << name;
            i = end;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
                   !next.isNull() && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i, end - i);
            if (!names.contains(name)) names << name;
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}
