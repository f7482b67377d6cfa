#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// An SQL statement with the values bound to its placeholders, in order. Every
// list query and every statement built in one place and run in another is
// passed as one of these, never as text with values pasted in.
struct Statement {
    QString sql;
    QVariantList params = {};
};

// The distinct placeholders of `sql` in order of first appearance, as SQLite
// numbers them: ":name", "@name", "$name", "?NNN", and each bare "?".
// Quoted text, quoted names and comments hold none.
QStringList placeholderNames(const QString& sql);
