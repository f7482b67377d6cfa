#pragma once

#include "TF_s_xsrb.h"

// "销售月报": the sales report per calendar month from the first date's month
// to the last date's, with the presets "本月", "上月", "本年" and "所有".
class TF_s_xsyb : public TF_s_xsrb {
    Q_OBJECT
public:
    TF_s_xsyb(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // Sets the period to a preset of the monthly report and runs it.
    void applyMonthPreset(const QString& caption, const QDate& today);
};
