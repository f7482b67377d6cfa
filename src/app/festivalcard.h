#pragma once

#include <QImage>
#include <QRect>

// The greeting cards are drawn by the program: picture n (1..12) is the card
// of the festival whose greeting picture is "I<n>".
namespace FestivalCard {

inline constexpr int width = 487;
inline constexpr int height = 365;
// Where the close mark is drawn; the window's click area sits on it.
inline constexpr QRect closeMark{405, 11, 68, 27};

QImage picture(int number);

} // namespace FestivalCard
