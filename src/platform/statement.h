#pragma once

#include <QString>
#include <QVariantList>

// An SQL statement with the values bound to its placeholders, in order. Every
// list query and every statement built in one place and run in another is
// passed as one of these, never as text with values pasted in.
struct Statement {
    QString sql;
    QVariantList params = {};
};
