/*
 * Draws the shell's button pictures with QPainter rather than loading image files. Each picture
 * starts from canvas, a transparent pixmap at device pixel ratio 2. tile and toolbarGlyph pass a
 * private drawer to inThreeModes, which calls it once per icon mode, so one QIcon carries its own
 * rest, hover and disabled looks. areaColor supplies tile colours by area name, and programIcon is
 * one large tile.
 */
#include "shellpictures.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ShellPictures {

// Unknown or empty area names all get the same fixed fallback colour, so callers never receive an
// invalid QColor.
QColor areaColor(const QString& area) {
    static const QHash<QString, QColor> colors{
        {QStringLiteral("Purchase"), QColor(0x2f, 0x7d, 0xd1)},
        {QStringLiteral("Sale"), QColor(0x1f, 0x9d, 0x6b)},
        {QStringLiteral("WX"), QColor(0xe0, 0x7b, 0x20)},
        {QStringLiteral("KC"), QColor(0x7a, 0x5a, 0xc8)},
        {QStringLiteral("Money1"), QColor(0xc9, 0x3c, 0x3c)},
        {QStringLiteral("Setup"), QColor(0x4a, 0x6b, 0x82)},
        {QStringLiteral("Form1"), QColor(0x1b, 0x8a, 0xa8)},
    };
    return colors.value(area, QColor(0x55, 0x66, 0x77));
}

namespace {
QFont glyphFont(int pixelSize) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    return f;
}

QPixmap drawTile(const QString& glyph, const QColor& color, int size, QIcon::Mode mode) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor base = color;
    if (mode == QIcon::Disabled) {
        // A muted slate with a trace of the area's colour.
        const QColor slate(0x9a, 0xa5, 0xb1);
        // Weights the slate four to one against the area colour. For Purchase (47,125,209) the
        // disabled red is (154×4+47)/5 = 132, green (165×4+125)/5 = 157 and blue (177×4+209)/5 =
        // 183.
        base = QColor((slate.red() * 4 + color.red()) / 5, (slate.green() * 4 + color.green()) / 5,
                      (slate.blue() * 4 + color.blue()) / 5);
    } else if (mode == QIcon::Active) {
        base = color.lighter(112);
    }
    // The one-pixel inset keeps the antialiased edge inside the canvas. The corner radius scales
    // with the size, so a 64 tile gets about 14.
    const QRectF r(1, 1, size - 2, size - 2);
    const qreal radius = size * 0.22;
    // A soft shadow under the tile.
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, size * 0.03), radius, radius);
    p.fillPath(shadow, QColor(0, 0, 0, 40));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base.darker(108));
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    // A gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.45), radius * 0.8,
                         radius * 0.8);
    p.fillPath(gloss, QColor(255, 255, 255, 38));
    p.setPen(Qt::white);
    // Counts UTF-16 code units. A glyph of more than one unit shrinks from 0.52 to 0.36 of the
    // size, so at size 48 one character is drawn at 24 pixels and two at 17.
    const int chars = static_cast<int>(glyph.size());
    p.setFont(glyphFont(static_cast<int>(size * (chars > 1 ? 0.36 : 0.52))));
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

QPixmap drawRound(const QString& glyph, int size, QIcon::Mode mode) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(2, 2, size - 4, size - 4);
    // Only alphas vary by mode: the fill is 70 under the mouse, 38 at rest and 15 when disabled,
    // and the disabled outline and glyph are fainter too.
    QColor fill = mode == QIcon::Active ? QColor(255, 255, 255, 70) : QColor(255, 255, 255, 38);
    if (mode == QIcon::Disabled) fill = QColor(255, 255, 255, 15);
    p.setBrush(fill);
    p.setPen(QPen(QColor(255, 255, 255, mode == QIcon::Disabled ? 90 : 220), 2));
    p.drawEllipse(r);
    p.setPen(mode == QIcon::Disabled ? QColor(255, 255, 255, 110) : Qt::white);
    p.setFont(glyphFont(static_cast<int>(size * 0.46)));
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

// An icon in the looks of a button at rest, under the mouse and disabled.
template <class Draw> QIcon inThreeModes(Draw draw) {
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
        icon.addPixmap(draw(mode), mode);
    return icon;
}
} // namespace

QPixmap canvas(int size) {
    const qreal dpr = 2.0;
    // The buffer has twice the pixels, but painting coordinates stay in logical units 0..size;
    // canvas(12) holds 24 by 24 pixels.
    QPixmap pm(static_cast<int>(size * dpr), static_cast<int>(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

QIcon tile(const QString& glyph, const QColor& color, int size) {
    return inThreeModes([&](QIcon::Mode mode) { return drawTile(glyph, color, size, mode); });
}

QIcon toolbarGlyph(const QString& glyph, int size) {
    return inThreeModes([&](QIcon::Mode mode) { return drawRound(glyph, size, mode); });
}

QIcon bullet(const QColor& color) {
    QPixmap pm = canvas(12);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF arrow;
    arrow << QPointF(3, 2.5) << QPointF(9.5, 6) << QPointF(3, 9.5);
    p.drawPolygon(arrow);
    return QIcon(pm);
}

QIcon programIcon() {
    return tile(QStringLiteral("骏"), QColor(0x1b, 0x5e, 0xa8), 64);
}

} // namespace ShellPictures
