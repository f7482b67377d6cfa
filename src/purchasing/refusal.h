#pragma once

#include <QString>

// A check that stops a save: the message to show (caption "系统信息") and
// the objectName of the control that gets the focus.
struct Refusal {
    QString text;
    QString field;

    bool operator==(const Refusal&) const = default;
};

inline const QString RefusalCaption = QStringLiteral("系统信息");
