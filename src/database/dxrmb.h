#pragma once

#include "currency.h"

#include <QString>

// Amounts in Chinese capital money words (大写金额), as printed on receipts,
// payments, repair orders and estimates: "1234.05" → 壹仟贰佰叁拾肆元零伍分.
// Works on the characters of the text, digit by digit: a third decimal is
// ignored, never rounded. Amounts below one yuan give only their fraction
// words (0.5 → 伍角), and a zero amount gives 零元整.
QString DXRmb(const QString& amountText);

// The words for an amount printed beside its figure: both come from the same
// text, amount.format(2), so the words always match the "0.00" figure.
QString DXRmbOf(Currency amount);
