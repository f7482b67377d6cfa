#pragma once

#include <QString>

// Why a save or a deletion did not happen: the message shown to the operator
// (caption "系统信息" unless the function says otherwise) and the column of the
// field it concerns, so that the screen can put the focus there (empty when
// no field is concerned).
struct Refusal {
    QString text;
    QString field;
};
