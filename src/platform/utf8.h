#pragma once

#include <QString>

// A text of a table of UTF-8 literals (captions, column titles) as a QString.
inline QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}
