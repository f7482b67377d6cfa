#pragma once

#include <QByteArrayView>
#include <algorithm>

// Text as the schema compares it (NOCASE): ASCII letters without case, the
// rest byte by byte (UTF-8), a shorter text first where one begins the other.

// A byte with an ASCII capital folded to its small letter.
inline char foldedChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The order of two codes as the schema orders them: -1, 0 or 1.
inline int compareCodes(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldedChar(a[i]));
        const auto y = static_cast<unsigned char>(foldedChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
