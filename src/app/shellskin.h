#pragma once

#include <QString>

class QApplication;

// The look of the program: the built-in skin (a style sheet over the Fusion
// style, Noto Sans CJK SC for the Chinese texts) and the optional skin file
// "Skins.skn" beside the program, which is read as a Qt style sheet and
// replaces the built-in one.
namespace ShellSkin {
// The built-in style sheet.
QString builtInStyleSheet();
// Applies style, palette, font and skin. Returns the skin file used (empty
// when the built-in skin stays).
QString apply(QApplication& app);
} // namespace ShellSkin
