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

// Values bound to named placeholders while a statement's text is put
// together in any order: each value gets a name of its own (":v0", ":v1",
// …), and statement() lists the values in the order their names first
// appear in the finished text, as a statement binds them. Names of other
// placeholders in the text (those another part of the program binds) are
// left out.
class Binder {
public:
    // The placeholder of a new value.
    QString operator()(const QVariant& value);
    Statement statement(const QString& sql) const;

private:
    QVariantList values_;
};
