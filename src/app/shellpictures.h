#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures of the shell's buttons, drawn by the program: a rounded tile
// in the colour of its area with a glyph on it.
namespace ShellPictures {

// Colours of the areas (navigation column, page tiles).
QColor areaColor(const QString& area); // "Purchase", "Sale", "WX", "KC", "Money1", "Setup", "Form1"

// A transparent picture of `size` × `size` pixels drawn at twice the
// resolution.
QPixmap canvas(int size);

// A tile of `size` pixels with `glyph` (one or two characters) in white.
QIcon tile(const QString& glyph, const QColor& color, int size);

// The round glyph of the toolbar buttons (white outline, no tile).
QIcon toolbarGlyph(const QString& glyph, int size);

// The small bullet in front of the pages' links.
QIcon bullet(const QColor& color);

// The program's own icon.
QIcon programIcon();

} // namespace ShellPictures
