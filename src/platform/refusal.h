#pragma once

#include <QString>
#include <optional>

class Messages;
class QWidget;

// Why a check said no: the text the operator reads (caption "系统信息") and
// the control it concerns, by objectName ("AdvEdit1"; empty when none).
//
// Logic checks return one instead of showing it: the screen shows it with
// showRefusal(), which also puts the focus on that control. Logic receives
// Messages only for the questions asked inside a posting (a price warning, a
// shortage).
struct Refusal {
    QString text;
    QString field = {};

    bool operator==(const Refusal&) const = default;
};

// The result of a check: nullopt when it passed.
using Check = std::optional<Refusal>;

// Shows the refusal (information, "系统信息") and focuses the control of
// `form` whose objectName is its field, bringing forward the tab page that
// holds it. Returns true when there was a refusal to show.
bool showRefusal(Messages& messages, QWidget* form, const Check& refusal);
