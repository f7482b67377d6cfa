#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <algorithm>

// Values as the schema compares them: text as NOCASE does (ASCII letters
// without case, the rest byte by byte in UTF-8, a shorter text first where
// one begins the other), numbers by value.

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

// The order of two values of one column as the schema orders them: -1, 0
// or 1. NULL first, then numbers by value (a number and a text that reads
// as one alike, as a column's affinity takes them), then text as
// compareCodes, then anything else byte by byte.
inline int compareStored(const QVariant& a, const QVariant& b) {
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    // Where each value stands among the kinds: NULL, number, text, blob.
    const auto kind = [&](const QVariant& v, double& number) {
        if (v.isNull()) return 0;
        if (isNumber(v)) {
            number = v.toDouble();
            return 1;
        }
        return v.typeId() == QMetaType::QByteArray ? 3 : 2;
    };
    double x = 0, y = 0;
    int ka = kind(a, x), kb = kind(b, y);
    // A text beside a number is taken as the number it reads as.
    if ((ka == 1 && kb == 2) || (ka == 2 && kb == 1)) {
        bool ok = false;
        const double n = (ka == 2 ? a : b).toString().toDouble(&ok);
        if (ok) {
            (ka == 2 ? x : y) = n;
            ka = kb = 1;
        }
    }
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 0) return 0;
    if (ka == 1) return x < y ? -1 : (x > y ? 1 : 0);
    if (ka == 2) return compareCodes(a.toString().toUtf8(), b.toString().toUtf8());
    const QByteArray p = a.toByteArray(), q = b.toByteArray();
    return p < q ? -1 : (p == q ? 0 : 1);
}
