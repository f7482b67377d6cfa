/*
 * Paints festival greeting cards into fixed-size images. picture picks a Card from the table by
 * number, then paints in a fixed order: background, the card's motif, title, divider, wish line,
 * footer line, frame and close mark. Later layers cover earlier ones, so the frame and close mark
 * always lie on top. The drawing helpers make their pen, brush and transform changes only between
 * save and restore, so each step starts from the painter state picture set. Numbers outside 1..12
 * give a fully transparent image of the same size.
 */
#include "festivalcard.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace FestivalCard {

namespace {

// Shared accents used by the frame, title gradient, divider, close mark and several motifs.
const QColor gold(0xF6, 0xD3, 0x65);
const QColor paleGold(0xFC, 0xEB, 0xB6);
const QColor deepGold(0xC8, 0x8A, 0x1E);

// Selects which drawing drawMotif puts in the upper part of the card; each Card names exactly one.
enum class Motif {
    Zongzi,
    Flower,
    Stars,
    Sun,
    Heart,
    Lanterns,
    Smile,
    Fireworks,
    Lantern,
    Tree,
    Moon,
    Chrysanthemum
};

// title and wish are UTF-8 literals; picture converts them with QString::fromUtf8 before drawing.
struct Card {
    Motif motif;
    QColor top;    // background gradient, top
    QColor bottom; // background gradient, bottom
    const char* title;
    const char* wish;
};

// One background pair reused by three cards: Stars, Lanterns and Lantern.
const QColor red(0xC4, 0x16, 0x1C);
const QColor darkRed(0x6E, 0x07, 0x0C);

// Indexed by picture number - 1.
const Card cards[12] = {
    {Motif::Zongzi, QColor(0x1F, 0x6B, 0x4A), QColor(0x0B, 0x3A, 0x2A), "端午安康", "粽叶飘香  龙舟竞渡"},
    {Motif::Flower, QColor(0xC9, 0x3A, 0x62), QColor(0x72, 0x12, 0x33), "妇女节快乐",
     "愿您美丽常在  幸福安康"},
    {Motif::Stars, red, darkRed, "国庆快乐", "举国同庆  盛世华诞"},
    {Motif::Sun, QColor(0xD2, 0x45, 0x1E), QColor(0x7A, 0x1A, 0x0A), "劳动节快乐",
     "劳动最光荣  五一假期愉快"},
    {Motif::Heart, QColor(0xD0, 0x3A, 0x5C), QColor(0x6A, 0x0F, 0x2A), "情人节快乐", "愿天下有情人终成眷属"},
    {Motif::Lanterns, red, darkRed, "新春快乐", "恭贺新禧  万事如意"},
    {Motif::Smile, QColor(0xE0, 0x6A, 0x1A), QColor(0x8A, 0x2A, 0x0A), "愚人节快乐", "开心一笑  好运常伴"},
    {Motif::Fireworks, QColor(0xB0, 0x14, 0x2A), QColor(0x3E, 0x06, 0x18), "元旦快乐", "辞旧迎新  岁岁平安"},
    {Motif::Lantern, red, darkRed, "元宵节快乐", "花好月圆  灯火团圆"},
    {Motif::Tree, QColor(0x3C, 0x8A, 0x3A), QColor(0x14, 0x45, 0x1C), "植树节快乐", "植一片新绿  添一份希望"},
    {Motif::Moon, QColor(0x1C, 0x2A, 0x5C), QColor(0x0A, 0x10, 0x2A), "中秋快乐", "月圆人团圆  千里共婵娟"},
    {Motif::Chrysanthemum, QColor(0x9A, 0x2A, 0x1A), QColor(0x4A, 0x10, 0x08), "重阳安康",
     "九九重阳  福寿绵长"},
};

QFont cjkFont(qreal pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Builds a ten-point star whose points alternate between the outer radius and 0.382 of it, 36°
// apart. With outer 46 the inner radius is about 17.6. The default rotation of -90° puts the first
// tip straight up, because y grows downward.
QPainterPath starPath(QPointF centre, qreal outer, qreal rotation = -90) {
    QPainterPath path;
    const qreal inner = outer * 0.382;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = qDegreesToRadians(rotation + i * 36.0);
        const QPointF p(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        // The first point starts the path, the rest extend it, and closeSubpath joins the last
        // point back to the first.
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Soft "auspicious cloud" curls along the bottom corners.
void drawClouds(QPainter& p, const QColor& colour) {
    p.save();
    QColor c = colour;
    c.setAlpha(40);
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    // Three curl centres per bottom corner, mirrored across the card: each left x plus its right
    // partner gives 487, the width.
    const QPointF centres[] = {{40, 330}, {72, 318}, {104, 332}, {447, 330}, {415, 318}, {383, 332}};
    for (const QPointF& centre : centres) {
        // Radii 8, 16 and 24 make three nested arcs. drawArc angles are in sixteenths of a degree,
        // so 0 to 180 × 16 draws the upper half circle.
        for (int r = 8; r <= 24; r += 8)
            p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, 180 * 16);
    }
    p.restore();
}

void drawBackground(QPainter& p, const Card& card) {
    // Vertical gradient from y 0 to the full height, so the top colour blends into the bottom
    // colour.
    QLinearGradient bg(0, 0, 0, height);
    bg.setColorAt(0, card.top);
    bg.setColorAt(1, card.bottom);
    p.fillRect(QRect(0, 0, width, height), bg);

    // A warm glow centred horizontally at y 110 with radius 230, fading from alpha 70 to fully
    // transparent, laid over the gradient.
    QRadialGradient glow(QPointF(width / 2.0, 110), 230);
    glow.setColorAt(0, QColor(255, 220, 150, 70));
    glow.setColorAt(1, QColor(255, 220, 150, 0));
    p.fillRect(QRect(0, 0, width, height), glow);

    // Faint sparkles.
    p.save();
    p.setPen(Qt::NoPen);
    const QPointF dots[] = {{60, 70},  {110, 40},  {380, 60},  {430, 100}, {50, 160}, {440, 180},
                            {90, 230}, {400, 240}, {150, 110}, {340, 120}, {30, 240}, {460, 260}};
    for (int i = 0; i < int(std::size(dots)); ++i) {
        // i % 3 cycles alpha through 60, 90, 120 and star radius through 3, 4, 5, so neighbouring
        // sparkles differ.
        p.setBrush(QColor(255, 236, 170, 60 + (i % 3) * 30));
        p.drawPath(starPath(dots[i], 3 + i % 3));
    }
    p.restore();
    drawClouds(p, gold);
}

// Two rounded borders inset 7 and 14 pixels, with small gold diamonds on the corners of the inner
// border.
void drawFrame(QPainter& p) {
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gold, 2));
    p.drawRoundedRect(QRectF(7, 7, width - 14, height - 14), 10, 10);
    QColor thin = gold;
    thin.setAlpha(150);
    p.setPen(QPen(thin, 1));
    p.drawRoundedRect(QRectF(14, 14, width - 28, height - 28), 6, 6);
    // Diamond knots in the corners.
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    const QPointF corners[] = {
        {14, 14}, {width - 14.0, 14}, {14, height - 14.0}, {width - 14.0, height - 14.0}};
    for (const QPointF& c : corners) {
        QPainterPath diamond;
        diamond.moveTo(c.x(), c.y() - 6);
        diamond.lineTo(c.x() + 6, c.y());
        diamond.lineTo(c.x(), c.y() + 6);
        diamond.lineTo(c.x() - 6, c.y());
        diamond.closeSubpath();
        p.drawPath(diamond);
    }
    p.restore();
}

void drawCloseMark(QPainter& p) {
    p.save();
    // The close mark is drawn from FestivalCard::closeMark, so the drawing and the click area
    // share one rectangle. Insetting (405,11,68,27) gives (407,14,64,21), and a corner radius of
    // half the height (10.5) turns the ends into round pill caps.
    const QRectF r = QRectF(closeMark).adjusted(2, 3, -2, -3);
    p.setPen(QPen(gold, 1.2));
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(paleGold);
    p.setFont(cjkFont(12, QFont::Medium));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("关闭 ×"));
    p.restore();
}

// top is where the string meets the lantern. The body is size wide and 0.8 × size tall, centred 14
// + h/2 below top. For size 64, h is 51.2 and the centre sits 39.6 below top. The string runs from
// 30 above top to 6 below it.
void drawLantern(QPainter& p, QPointF top, qreal size) {
    p.save();
    const qreal w = size, h = size * 0.8;
    const QPointF centre(top.x(), top.y() + 14 + h / 2);
    // String.
    p.setPen(QPen(deepGold, 1.5));
    p.drawLine(QPointF(top.x(), top.y() - 30), QPointF(top.x(), top.y() + 6));
    // Body with a warm inner glow.
    QRadialGradient body(centre - QPointF(w * 0.15, h * 0.2), w * 0.7);
    body.setColorAt(0, QColor(0xFF, 0x7A, 0x45));
    body.setColorAt(0.6, QColor(0xE8, 0x26, 0x1E));
    body.setColorAt(1, QColor(0xA0, 0x0C, 0x10));
    p.setPen(QPen(gold, 1.5));
    p.setBrush(body);
    const QRectF bodyRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
    p.drawEllipse(bodyRect);
    // Ribs.
    p.setBrush(Qt::NoBrush);
    QColor rib = gold;
    rib.setAlpha(170);
    p.setPen(QPen(rib, 1));
    // Two inner ellipses, 22% and 50% of the body width at full height, plus a vertical centre
    // line, form the ribs.
    for (qreal k : {0.22, 0.5}) {
        p.drawEllipse(QRectF(centre.x() - w * k / 2, centre.y() - h / 2, w * k, h));
    }
    p.drawLine(QPointF(centre.x(), centre.y() - h / 2), QPointF(centre.x(), centre.y() + h / 2));
    // Caps.
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    // Caps are 56% of the width and 9 tall; each overlaps the body's top or bottom edge.
    p.drawRoundedRect(QRectF(centre.x() - w * 0.28, centre.y() - h / 2 - 7, w * 0.56, 9), 2, 2);
    p.drawRoundedRect(QRectF(centre.x() - w * 0.28, centre.y() + h / 2 - 2, w * 0.56, 9), 2, 2);
    // Tassel.
    p.setPen(QPen(gold, 1.2));
    // The tassel starts just under the bottom cap: h/2 − 2 + 9 = h/2 + 7. Its seven strands (i
    // from −3 to 3) fan out from 1.6 to 2.4 pixels apart over 0.35 × size.
    const qreal tasselTop = centre.y() + h / 2 + 7;
    for (int i = -3; i <= 3; ++i)
        p.drawLine(QPointF(centre.x() + i * 1.6, tasselTop),
                   QPointF(centre.x() + i * 2.4, tasselTop + size * 0.35));
    p.restore();
}

// A red diamond with half-diagonal half, holding one character sized at 0.95 × half in the same
// square.
void drawFuDiamond(QPainter& p, QPointF centre, qreal half) {
    p.save();
    QPainterPath diamond;
    diamond.moveTo(centre.x(), centre.y() - half);
    diamond.lineTo(centre.x() + half, centre.y());
    diamond.lineTo(centre.x(), centre.y() + half);
    diamond.lineTo(centre.x() - half, centre.y());
    diamond.closeSubpath();
    p.setPen(QPen(gold, 2));
    p.setBrush(QColor(0xD8, 0x1E, 0x22));
    p.drawPath(diamond);
    p.setPen(gold);
    p.setFont(cjkFont(half * 0.95, QFont::Black));
    p.drawText(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half), Qt::AlignCenter,
               QStringLiteral("福"));
    p.restore();
}

// A halo of radius 1.9r fades to transparent; the disc's gradient centre is shifted up-left for a
// lit edge.
void drawMoon(QPainter& p, QPointF centre, qreal r) {
    p.save();
    QRadialGradient halo(centre, r * 1.9);
    halo.setColorAt(0, QColor(255, 236, 170, 120));
    halo.setColorAt(1, QColor(255, 236, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, r * 1.9, r * 1.9);
    QRadialGradient moon(centre - QPointF(r * 0.3, r * 0.3), r * 1.2);
    moon.setColorAt(0, QColor(0xFF, 0xF6, 0xD5));
    moon.setColorAt(1, QColor(0xF2, 0xC1, 0x4E));
    p.setBrush(moon);
    p.drawEllipse(centre, r, r);
    // A few soft shadows on the face.
    p.setBrush(QColor(0xE0, 0xA8, 0x3A, 60));
    p.drawEllipse(centre + QPointF(r * 0.25, -r * 0.2), r * 0.18, r * 0.14);
    p.drawEllipse(centre + QPointF(-r * 0.3, r * 0.3), r * 0.12, r * 0.1);
    p.drawEllipse(centre + QPointF(r * 0.1, r * 0.45), r * 0.09, r * 0.07);
    p.restore();
}

// Draws two rings of petals around the translated origin. The inner ring has petals 0.68 as long,
// turned half a step. With 10 petals the outer petals sit at 0°, 36°… and the inner ones at 18°,
// 54°…
void drawFlower(QPainter& p, QPointF centre, qreal r, int petals, const QColor& outer, const QColor& inner) {
    p.save();
    p.translate(centre);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    for (int ring = 0; ring < 2; ++ring) {
        const qreal len = ring == 0 ? r : r * 0.68;
        QLinearGradient petal(0, 0, 0, -len);
        petal.setColorAt(0, inner);
        petal.setColorAt(1, ring == 0 ? outer : outer.lighter(115));
        p.setBrush(petal);
        for (int i = 0; i < petals; ++i) {
            p.save();
            p.rotate(360.0 * i / petals + ring * 180.0 / petals);
            // Each petal is an ellipse from the centre out to −len, 0.32 × len wide, rotated into
            // place.
            p.drawEllipse(QRectF(-len * 0.16, -len, len * 0.32, len));
            p.restore();
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(inner.darker(120));
    p.drawEllipse(QPointF(0, 0), r * 0.18, r * 0.18);
    p.restore();
}

// Two mirrored cubic curves run from the bottom point at +0.55s up to the notch at −0.35s. The
// path is built before save because building it does not touch the painter.
void drawHeart(QPainter& p, QPointF centre, qreal size, const QColor& fill) {
    QPainterPath heart;
    const qreal s = size;
    heart.moveTo(centre.x(), centre.y() + s * 0.55);
    heart.cubicTo(centre.x() - s * 1.1, centre.y() - s * 0.2, centre.x() - s * 0.45, centre.y() - s * 0.95,
                  centre.x(), centre.y() - s * 0.35);
    heart.cubicTo(centre.x() + s * 0.45, centre.y() - s * 0.95, centre.x() + s * 1.1, centre.y() - s * 0.2,
                  centre.x(), centre.y() + s * 0.55);
    QRadialGradient g(centre - QPointF(s * 0.25, s * 0.3), s);
    g.setColorAt(0, fill.lighter(150));
    g.setColorAt(1, fill);
    p.save();
    p.setPen(QPen(gold, 1.5));
    p.setBrush(g);
    p.drawPath(heart);
    p.restore();
}

// Sixteen rays, 22.5° apart, each run from 0.3r to r. A gradient along each ray goes from alpha 30
// to full colour, and a dot sits at the tip.
void drawBurst(QPainter& p, QPointF centre, qreal r, const QColor& colour) {
    p.save();
    for (int i = 0; i < 16; ++i) {
        const qreal a = qDegreesToRadians(i * 22.5);
        const QPointF from(centre.x() + r * 0.3 * qCos(a), centre.y() + r * 0.3 * qSin(a));
        const QPointF to(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        QLinearGradient g(from, to);
        QColor faded = colour;
        faded.setAlpha(30);
        g.setColorAt(0, faded);
        g.setColorAt(1, colour);
        p.setPen(QPen(QBrush(g), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(to, 2, 2);
    }
    p.restore();
}

// Three quadratic curves join the apex at −0.75 × size to the base corners at ±0.8 × size, +0.5 ×
// size, bulging the sides outward.
void drawZongzi(QPainter& p, QPointF centre, qreal size) {
    p.save();
    QPainterPath body;
    body.moveTo(centre.x(), centre.y() - size * 0.75);
    body.quadTo(centre.x() + size * 0.2, centre.y() - size * 0.6, centre.x() + size * 0.8,
                centre.y() + size * 0.5);
    body.quadTo(centre.x(), centre.y() + size * 0.7, centre.x() - size * 0.8, centre.y() + size * 0.5);
    body.quadTo(centre.x() - size * 0.2, centre.y() - size * 0.6, centre.x(), centre.y() - size * 0.75);
    QLinearGradient leaf(centre.x() - size, centre.y(), centre.x() + size, centre.y());
    leaf.setColorAt(0, QColor(0x5F, 0xB0, 0x4A));
    leaf.setColorAt(1, QColor(0x2E, 0x7A, 0x2C));
    p.setPen(QPen(QColor(0x1A, 0x4A, 0x1A), 1.2));
    p.setBrush(leaf);
    p.drawPath(body);
    // Leaf veins and the binding string.
    p.setPen(QPen(QColor(0x9A, 0xD0, 0x7A, 150), 1));
    p.drawLine(QPointF(centre.x(), centre.y() - size * 0.7),
               QPointF(centre.x() - size * 0.35, centre.y() + size * 0.5));
    p.drawLine(QPointF(centre.x(), centre.y() - size * 0.7),
               QPointF(centre.x() + size * 0.35, centre.y() + size * 0.5));
    p.setPen(QPen(gold, 3));
    p.drawLine(QPointF(centre.x() - size * 0.52, centre.y() + size * 0.05),
               QPointF(centre.x() + size * 0.52, centre.y() + size * 0.05));
    p.restore();
}

// Two rows of waves, 10 pixels apart. x takes 120, 146… 354, so there are ten periods, each a
// crest 7 above then a trough 7 below, ending at 380.
void drawWaves(QPainter& p, qreal y) {
    p.save();
    QColor c = paleGold;
    c.setAlpha(120);
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 2; ++row) {
        QPainterPath wave;
        const qreal yy = y + row * 10;
        wave.moveTo(120, yy);
        for (qreal x = 120; x < 367; x += 26)
            wave.quadTo(x + 6.5, yy - 7, x + 13, yy), wave.quadTo(x + 19.5, yy + 7, x + 26, yy);
        p.drawPath(wave);
    }
    p.restore();
}

void drawTree(QPainter& p, QPointF base, qreal size) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7A, 0x4A, 0x22));
    p.drawRoundedRect(QRectF(base.x() - size * 0.07, base.y() - size * 0.45, size * 0.14, size * 0.45), 2, 2);
    const QColor greens[] = {QColor(0x2F, 0x8F, 0x3A), QColor(0x46, 0xA8, 0x48), QColor(0x6C, 0xC4, 0x5A)};
    for (int i = 0; i < 3; ++i) {
        const qreal y = base.y() - size * (0.35 + i * 0.22);
        const qreal half = size * (0.5 - i * 0.11);
        QPainterPath tier;
        tier.moveTo(base.x(), y - size * 0.42);
        tier.lineTo(base.x() + half, y);
        tier.quadTo(base.x(), y + size * 0.08, base.x() - half, y);
        tier.closeSubpath();
        p.setBrush(greens[i]);
        p.drawPath(tier);
    }
    // Ground.
    p.setBrush(QColor(0x9A, 0x6A, 0x30, 160));
    p.drawEllipse(QPointF(base.x(), base.y()), size * 0.45, size * 0.06);
    p.restore();
}

void drawSmile(QPainter& p, QPointF centre, qreal r) {
    p.save();
    QRadialGradient face(centre - QPointF(r * 0.3, r * 0.3), r * 1.3);
    face.setColorAt(0, QColor(0xFF, 0xF0, 0x9A));
    face.setColorAt(1, QColor(0xF2, 0xB4, 0x22));
    p.setPen(QPen(deepGold, 2));
    p.setBrush(face);
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(QColor(0x6A, 0x2A, 0x0A), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A wink: one eye open, one closed.
    p.drawArc(QRectF(centre.x() - r * 0.5, centre.y() - r * 0.35, r * 0.3, r * 0.25), 0, 180 * 16);
    p.setBrush(QColor(0x6A, 0x2A, 0x0A));
    p.drawEllipse(QPointF(centre.x() + r * 0.32, centre.y() - r * 0.22), r * 0.08, r * 0.11);
    p.setBrush(Qt::NoBrush);
    // Qt angles run counterclockwise from three o'clock, so a start of 200° with a span of 140°
    // traces the lower part of the box as the mouth.
    p.drawArc(QRectF(centre.x() - r * 0.5, centre.y() - r * 0.35, r, r * 0.85), 200 * 16, 140 * 16);
    p.restore();
}

// Twelve spikes, 30° apart, are drawn in a translated and rotated frame from 1.1r to 1.65r. The
// disc is painted afterwards, so it covers the spike bases.
void drawSun(QPainter& p, QPointF centre, qreal r) {
    p.save();
    p.setPen(Qt::NoPen);
    QColor ray = gold;
    ray.setAlpha(150);
    p.setBrush(ray);
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(i * 30);
        QPainterPath spike;
        spike.moveTo(-r * 0.16, -r * 1.1);
        spike.lineTo(0, -r * 1.65);
        spike.lineTo(r * 0.16, -r * 1.1);
        spike.closeSubpath();
        p.drawPath(spike);
        p.restore();
    }
    QRadialGradient disc(centre - QPointF(r * 0.3, r * 0.3), r * 1.3);
    disc.setColorAt(0, QColor(0xFF, 0xF2, 0xB0));
    disc.setColorAt(1, QColor(0xF0, 0xA8, 0x20));
    p.setBrush(disc);
    p.setPen(QPen(deepGold, 1.5));
    p.drawEllipse(centre, r, r);
    p.setPen(QColor(0xB0, 0x20, 0x10));
    p.setFont(cjkFont(r * 0.85, QFont::Black));
    p.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("五一"));
    p.restore();
}

// Every motif is placed relative to a centre at half the width and y 105, above the title at
// baseline 238.
void drawMotif(QPainter& p, Motif motif) {
    const QPointF centre(width / 2.0, 105);
    switch (motif) {
    case Motif::Zongzi:
        drawWaves(p, 160);
        drawZongzi(p, centre + QPointF(-38, 0), 46);
        drawZongzi(p, centre + QPointF(40, 10), 38);
        break;
    case Motif::Flower:
        drawFlower(p, centre + QPointF(-45, 5), 48, 10, QColor(0xFF, 0x9E, 0xB8), QColor(0xE0, 0x3A, 0x6A));
        drawFlower(p, centre + QPointF(45, 15), 36, 10, QColor(0xFF, 0xD0, 0xDC), QColor(0xE8, 0x5A, 0x84));
        break;
    case Motif::Stars: {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawPath(starPath(centre + QPointF(-40, 0), 46));
        const QPointF small[] = {{40, -42}, {64, -14}, {64, 20}, {40, 48}};
        for (const QPointF& s : small) {
            const QPointF at = centre + s;
            // Each small star is turned so that its first tip points at the big star's centre, 40
            // left of centre. starPath's rotation is the angle of that first tip.
            const qreal towards = qRadiansToDegrees(qAtan2(centre.y() - at.y(), centre.x() - 40 - at.x()));
            p.drawPath(starPath(at, 15, towards));
        }
        p.restore();
        break;
    }
    case Motif::Sun:
        drawSun(p, centre, 42);
        break;
    case Motif::Heart:
        drawHeart(p, centre + QPointF(-30, 0), 62, QColor(0xE0, 0x1E, 0x48));
        drawHeart(p, centre + QPointF(40, 18), 44, QColor(0xFF, 0x6A, 0x8A));
        break;
    case Motif::Lanterns:
        // x 110 and 377 sum to the width of 487, so the two lanterns mirror each other around the
        // centre diamond.
        drawLantern(p, QPointF(110, 60), 64);
        drawLantern(p, QPointF(377, 60), 64);
        drawFuDiamond(p, centre, 52);
        break;
    case Motif::Smile:
        drawSmile(p, centre, 52);
        break;
    case Motif::Fireworks:
        drawBurst(p, centre + QPointF(-70, -5), 48, gold);
        drawBurst(p, centre + QPointF(60, -20), 38, QColor(0xFF, 0xB0, 0xC0));
        drawBurst(p, centre + QPointF(10, 35), 30, paleGold);
        break;
    case Motif::Lantern:
        drawLantern(p, QPointF(140, 70), 54);
        drawLantern(p, QPointF(243, 52), 72);
        drawLantern(p, QPointF(346, 70), 54);
        break;
    case Motif::Tree:
        drawTree(p, centre + QPointF(-45, 68), 112);
        drawTree(p, centre + QPointF(50, 68), 88);
        break;
    case Motif::Moon:
        drawMoon(p, centre, 58);
        break;
    case Motif::Chrysanthemum:
        drawFlower(p, centre + QPointF(-40, 0), 50, 16, QColor(0xFF, 0xD8, 0x4A), QColor(0xE8, 0x8A, 0x10));
        drawFlower(p, centre + QPointF(48, 20), 36, 14, QColor(0xFF, 0xE8, 0x90), QColor(0xF0, 0xA0, 0x20));
        break;
    }
}

// Centred text filled with a gold gradient over a soft dark shadow.
void drawTitle(QPainter& p, const QString& text, qreal baseline) {
    // The text is measured with the same letter-spaced font used for the path, so (width −
    // textWidth)/2 centres it. The shadow copy, shifted by (2,3), is painted first so the gold
    // fill lies over it.
    QFont font = cjkFont(50, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    QPainterPath path;
    path.addText(QPointF((width - textWidth) / 2, baseline), font, text);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(path.translated(2, 3));
    // The gradient spans from 45 above the baseline to 5 below it, roughly the height of the
    // 50-pixel glyphs, running light to deep gold downward.
    QLinearGradient fill(0, baseline - 45, 0, baseline + 5);
    fill.setColorAt(0, QColor(0xFF, 0xF4, 0xC2));
    fill.setColorAt(0.5, gold);
    fill.setColorAt(1, deepGold);
    p.setPen(QPen(QColor(0x7A, 0x40, 0x08, 160), 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

// Centres the text in a box from x 20 to width − 20, 1.6 × pixelSize tall. For the wish line, top
// 264 at 19 pixels gives a box from 264 to 294.4; for the footer, 303 at 13 gives 303 to 323.8.
void drawLine(QPainter& p, const QString& text, qreal top, qreal pixelSize, const QColor& colour,
              QFont::Weight weight) {
    p.save();
    p.setFont(cjkFont(pixelSize, weight));
    p.setPen(colour);
    p.drawText(QRectF(20, top, width - 40, pixelSize * 1.6), Qt::AlignHCenter | Qt::AlignVCenter, text);
    p.restore();
}

// A line from x 120 to 367 fades to transparent at both ends, with a small star at the card's
// horizontal centre.
void drawDivider(QPainter& p, qreal y) {
    p.save();
    QLinearGradient line(120, y, 367, y);
    QColor clear = gold;
    clear.setAlpha(0);
    line.setColorAt(0, clear);
    line.setColorAt(0.5, gold);
    line.setColorAt(1, clear);
    p.setPen(QPen(QBrush(line), 1));
    p.drawLine(QPointF(120, y), QPointF(367, y));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(starPath(QPointF(width / 2.0, y), 5));
    p.restore();
}

} // namespace

QImage picture(int number) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The in-range path covers every pixel with the background fill, so only this path needs an
    // explicit fill.
    if (number < 1 || number > 12) {
        image.fill(Qt::transparent);
        return image;
    }
    // Card numbers start at 1, so picture 1 takes the first entry (Zongzi) and picture 12 the
    // last.
    const Card& card = cards[number - 1];
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBackground(p, card);
    drawMotif(p, card.motif);
    // The title baseline, divider, wish line and footer sit at 238, 256, 264 and 303, stacked
    // downward below the motif.
    drawTitle(p, QString::fromUtf8(card.title), 238);
    drawDivider(p, 256);
    drawLine(p, QString::fromUtf8(card.wish), 264, 19, paleGold, QFont::Medium);
    QColor footer = paleGold;
    footer.setAlpha(190);
    drawLine(p, QStringLiteral("祝您生意兴隆 · 阖家幸福"), 303, 13, footer, QFont::Normal);
    drawFrame(p);
    drawCloseMark(p);
    return image;
}

} // namespace FestivalCard
