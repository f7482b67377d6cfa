/*
 * Finds the placeholders of an SQL text and renumbers the values a Binder collected.
 * placeholderNames scans the text once, skipping quoted strings, bracketed names and comments, and
 * lists each distinct placeholder in order of first appearance. Binder::operator() appends a value
 * and returns ":vN", with N its index in values_. statement() then renames each such name to its
 * place in placeholderNames' list and orders the values to match, so every value must be bound
 * before statement() is called.
 */
#include "statement.h"

#include <QRegularExpression>

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

} // namespace

QStringList placeholderNames(const QString& sql) {
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Moves i just past the next `end`, or to the end of the text when there is none, so an
    // unclosed comment or bracket takes the rest of the text.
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
            // "? ?1 ?1 ?" gives "?", "?1", "?": the repeated "?1" is listed once, each bare "?"
            // again.
            qsizetype end = i + 1;
            while (end < n && sql.at(end).isDigit())
                ++end;
            const QString name = sql.mid(i, end - i);
            // "?NNN" names a value; a bare "?" is always a new one.
            if (name.size() == 1 || !names.contains(name)) names << name;
            i = end;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
                   !next.isNull() && isNameChar(next)) {
            // Reached only when the sigil is followed by a name character, so a lone ":" or "::"
            // names nothing.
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

QString Binder::operator()(const QVariant& value) {
    values_ << value;
    return QStringLiteral(":v%1").arg(values_.size() - 1);
}

Statement Binder::statement(const QString& sql) const {
    // Each value's name becomes ":v" and its place among all the names of
    // the text, as a statement checks them; the values follow in that order.
    const QStringList names = placeholderNames(sql);
    static const QRegularExpression mark(QStringLiteral(":v(\\d+)(?![0-9A-Za-z_])"));
    Statement s;
    qsizetype done = 0;
    for (auto it = mark.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        s.sql += QStringView(sql).mid(done, m.capturedStart() - done);
        // For "a=:v1 AND b=:v0" the names are ":v1", ":v0", so :v1 becomes :v0 and :v0 becomes
        // :v1, and the loop below lists values_[1] then values_[0].
        s.sql += QStringLiteral(":v%1").arg(names.indexOf(m.captured(0)));
        done = m.capturedEnd();
    }
    s.sql += QStringView(sql).mid(done);
    for (const QString& name : names) {
        bool ok = false;
        // Names that are not ":v" and an in-range number, such as ":x" or "?", add no value,
        // though they still count toward the positions above.
        const qsizetype i = name.startsWith(QLatin1String(":v")) ? name.mid(2).toLongLong(&ok) : -1;
        if (ok && i >= 0 && i < values_.size()) s.params << values_[i];
    }
    return s;
}
