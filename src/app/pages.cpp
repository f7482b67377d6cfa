/*
 * Builds the six menu pages of the navigation tab by laying out grids inside RzPanel1. Each
 * control comes from MenuPage's tile, links or makeLink helpers, so it carries its command name.
 * The settings page also puts a picture at the head of each of its four rows. Those pictures are
 * painted by hand with QPainter in the settings area colour. Every constructor ends with
 * finishPanels, after all its controls are placed.
 */
#include "pages.h"

#include "commandregistry.h"
#include "utf8.h"

#include "shellpictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace {
// Every page uses the same 24/20 margins; only the spacing between cells differs from page to
// page.
QGridLayout* grid(QWidget* panel, int hSpacing = 26, int vSpacing = 18) {
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(24, 20, 24, 20);
    g->setHorizontalSpacing(hSpacing);
    g->setVerticalSpacing(vSpacing);
    return g;
}

// The arrow between two tiles of a flow.
QLabel* arrow(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    // The "role" property lets a stylesheet style arrows apart from tiles and links, which set
    // their own roles.
    l->setProperty("role", QStringLiteral("arrow"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The pictures at the head of the settings page's four rows: goods, people,
// stored data and tools.
enum class Section { Goods, People, Data, Tools };

// Draws on a square canvas of the given size. A tinted disc fills the square, then a line drawing
// of the section goes on top, stroked in a darker shade of the colour.
QPixmap sectionPicture(Section section, const QColor& color, int size) {
    QPixmap pm = ShellPictures::canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the disc's 1.2-pixel outline inside the pixmap.
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, color.lighter(185));
    g.setColorAt(1, color.lighter(150));
    p.setPen(QPen(color.lighter(130), 1.2));
    p.setBrush(g);
    p.drawEllipse(r);

    const qreal s = size;
    // The stroke width scales with size; at size 60 it is 3.3 pixels.
    QPen pen(color.darker(115), s * 0.055, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (section) {
    case Section::Goods: { // a parcel
        // The parcel is a diamond lid and two side faces, each filled at a different lightness so
        // it reads as a box. At size 60, w is 13.2, h is 6.6, and the faces are 15.6 tall.
        const qreal w = s * 0.22, h = s * 0.11;
        const QPointF top(c.x(), c.y() - s * 0.24);
        QPolygonF lid{top, top + QPointF(w, h), top + QPointF(0, 2 * h), top + QPointF(-w, h)};
        p.setBrush(color.lighter(175));
        p.drawPolygon(lid);
        p.setBrush(color.lighter(160));
        p.drawPolygon(QPolygonF{top + QPointF(-w, h), top + QPointF(0, 2 * h),
                                top + QPointF(0, 2 * h + s * 0.26), top + QPointF(-w, h + s * 0.26)});
        p.setBrush(color.lighter(140));
        p.drawPolygon(QPolygonF{top + QPointF(0, 2 * h), top + QPointF(w, h), top + QPointF(w, h + s * 0.26),
                                top + QPointF(0, 2 * h + s * 0.26)});
        break;
    }
    case Section::People: { // two persons side by side
        p.setBrush(color.lighter(165));
        // The smaller figure on the left is drawn first, so the full-size figure on the right
        // overlaps it.
        for (const auto& [dx, scale] : {std::pair{-0.12, 0.9}, std::pair{0.1, 1.0}}) {
            const QPointF head(c.x() + s * dx, c.y() - s * 0.1 * scale);
            const qreal hr = s * 0.085 * scale;
            QPainterPath body;
            const QRectF shoulders(head.x() - s * 0.16 * scale, head.y() + hr * 1.5, s * 0.32 * scale,
                                   s * 0.3 * scale);
            // The path starts left of the arc and below its middle. arcTo then adds a line to the
            // arc's start and sweeps clockwise over the top to the right side. Closing the path
            // gives a flat base.
            body.moveTo(shoulders.left(), shoulders.center().y() + s * 0.06);
            body.arcTo(shoulders, 180, -180);
            body.closeSubpath();
            p.drawPath(body);
            // The head is drawn after the body so that it sits over the shoulders.
            p.drawEllipse(head, hr, hr);
        }
        break;
    }
    case Section::Data: { // a stack of disks
        const qreal w = s * 0.42, h = s * 0.13;
        const qreal left = c.x() - w / 2;
        p.setBrush(color.lighter(165));
        // Disks are drawn from the bottom up, i from 2 down to 0, so each upper disk covers the
        // one below it. At size 60 they step 7.8 pixels apart.
        for (int i = 2; i >= 0; --i) {
            const qreal y = c.y() - s * 0.2 + i * s * 0.13;
            QPainterPath band;
            // Each band is the two side walls plus the lower half of the bottom ellipse, swept
            // from the left through the bottom to the right. The top ellipse is then drawn over
            // the band.
            band.moveTo(left, y + h / 2);
            band.lineTo(left, y + h / 2 + s * 0.13);
            band.arcTo(QRectF(left, y + s * 0.13, w, h), 180, 180);
            band.lineTo(left + w, y + h / 2);
            p.drawPath(band);
            p.drawEllipse(QRectF(left, y, w, h));
        }
        break;
    }
    case Section::Tools: { // a cog wheel
        const int teeth = 8;
        const qreal outer = s * 0.27, inner = s * 0.2;
        QPainterPath cog;
        // The rim is 16 segments of 22.5 degrees, alternating between the outer and inner radius.
        // Each segment is a chord at one radius, and the lineTo joining consecutive segments forms
        // the radial flanks of the teeth. At size 60 the radii are 16.2 and 12.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
            const qreal rad = i % 2 == 0 ? outer : inner;
            const QPointF p0 = c + QPointF(std::cos(a0) * rad, std::sin(a0) * rad);
            const QPointF p1 = c + QPointF(std::cos(a1) * rad, std::sin(a1) * rad);
            if (i == 0)
                cog.moveTo(p0);
            else
                cog.lineTo(p0);
            cog.lineTo(p1);
        }
        cog.closeSubpath();
        // A QPainterPath fills with the odd-even rule by default, so the added circle is left
        // unfilled and becomes the hole. At size 60 its radius is 4.8.
        cog.addEllipse(c, s * 0.08, s * 0.08);
        p.setBrush(color.lighter(165));
        p.drawPath(cog);
        break;
    }
    }
    return pm;
}

QLabel* sectionLabel(QWidget* parent, const QString& name, Section section, int size) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The picture always uses the settings page's colour, whatever the section.
    l->setPixmap(sectionPicture(section, ShellPictures::areaColor(QStringLiteral("Setup")), size));
    l->setAlignment(Qt::AlignCenter);
    // The right margin separates the picture from the first tile in its row.
    l->setContentsMargins(0, 0, 14, 0);
    return l;
}
} // namespace

TF_Purchase::TF_Purchase(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_Purchase1"), QStringLiteral("Purchase"), registry, std::move(run), parent) {
    // The grid has five columns. Row 0 holds tile, arrow, tile, arrow, tile. Row 1 holds two tiles
    // spanning columns 0–1 and 3–4, which leaves the middle column empty.
    auto* g = grid(RzPanel1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton1"), S("采购入库"), S("购"), 72), 0, 0, Qt::AlignCenter);
    g->addWidget(arrow(RzPanel1, S("➜")), 0, 1);
    // The unlabelled button in the middle: the stock status.
    g->addWidget(tile(QStringLiteral("AdvShapeButton10"), QString(), S("库"), 72), 0, 2, Qt::AlignCenter);
    g->addWidget(arrow(RzPanel1, S("➜")), 0, 3);
    g->addWidget(tile(QStringLiteral("AdvShapeButton2"), S("采购退货"), S("退"), 72), 0, 4, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton3"), S("进退货查询"), S("查"), 72), 1, 0, 1, 2,
                 Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton4"), S("付款分析"), S("付"), 72), 1, 3, 1, 2,
                 Qt::AlignCenter);
    // The small tiles sit in a nested row spanning all five columns. The stretches on both sides
    // centre them.
    auto* small = new QHBoxLayout;
    small->setSpacing(24);
    small->addStretch();
    small->addWidget(tile(QStringLiteral("AdvShapeButton6"), S("商品设置"), S("品"), 44));
    small->addWidget(tile(QStringLiteral("AdvShapeButton7"), S("供货商设置"), S("供"), 44));
    small->addWidget(tile(QStringLiteral("AdvShapeButton8"), S("员工设置"), S("员"), 44));
    small->addStretch();
    g->addLayout(small, 2, 0, 1, 5);
    control(QStringLiteral("AdvShapeButton1"))->setToolTip(S("采购入库"));

    // The list order is the display order of the side links, which is not the numeric order of
    // their names.
    links({"Label1", "Label2", "Label3", "Label5", "Label6", "Label7", "Label4", "Label8"});
    // finishPanels comes after links() so that the column's closing stretch and width apply to the
    // full set of links.
    finishPanels();
}

TF_Sale::TF_Sale(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_Sale1"), QStringLiteral("Sale"), registry, std::move(run), parent) {
    // Uses the same five-column layout as the purchase page, with the stock query tile in the
    // middle of row 0.
    auto* g = grid(RzPanel1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton1"), S("商品销售"), S("销"), 72), 0, 0, Qt::AlignCenter);
    g->addWidget(arrow(RzPanel1, S("➜")), 0, 1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton12"), S("库存查询"), S("库"), 72), 0, 2, Qt::AlignCenter);
    g->addWidget(arrow(RzPanel1, S("➜")), 0, 3);
    g->addWidget(tile(QStringLiteral("AdvShapeButton2"), S("销售退货"), S("退"), 72), 0, 4, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton3"), S("销售查询"), S("查"), 72), 1, 0, 1, 2,
                 Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton4"), S("收款分析"), S("收"), 72), 1, 3, 1, 2,
                 Qt::AlignCenter);
    auto* small = new QHBoxLayout;
    small->setSpacing(24);
    small->addStretch();
    small->addWidget(tile(QStringLiteral("AdvShapeButton7"), S("返厂维修"), S("修"), 44));
    small->addWidget(tile(QStringLiteral("AdvShapeButton8"), S("商品设置"), S("品"), 44));
    small->addWidget(tile(QStringLiteral("AdvShapeButton9"), S("客户设置"), S("客"), 44));
    small->addStretch();
    g->addLayout(small, 2, 0, 1, 5);

    // Each link shows the caption of the registry command "Sale.<name>", so a name without a
    // registered command would show blank.
    links({"Label12", "Label1", "Label2", "Label5", "Label8", "Label6", "Label4", "Label9", "Label10",
           "Label11", "Label13", "Label7"});
    finishPanels();
}

TF_wx::TF_wx(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_wx1"), QStringLiteral("WX"), registry, std::move(run), parent) {
    // Wider spacing suits the 80-pixel tiles. This page never calls links(), so RzPanel2 stays
    // null and finishPanels skips it.
    auto* g = grid(RzPanel1, 34, 22);
    g->addWidget(tile(QStringLiteral("AdvPanel1"), S("估价单"), S("估"), 80), 0, 0, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvPanel2"), S("维修单"), S("修"), 80), 0, 1, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvPanel3"), S("维修单查询"), S("查"), 80), 0, 2, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvPanel4"), S("收款账务"), S("账"), 80), 0, 3, Qt::AlignCenter);
    // The row of links under the tiles.
    auto* links = new QHBoxLayout;
    links->setSpacing(30);
    links->addStretch();
    // makeLink leaves these links parented to RzPanel1, where this row of the grid places them.
    links->addWidget(makeLink(QStringLiteral("AdvSmoothLabel110")));
    links->addWidget(makeLink(QStringLiteral("Label1")));
    links->addStretch();
    // The row of links spans all four tile columns.
    g->addLayout(links, 1, 0, 1, 4);
    finishPanels();
}

TF_KC::TF_KC(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_KC1"), QStringLiteral("KC"), registry, std::move(run), parent) {
    // A three-by-two grid whose second row leaves the middle cell empty.
    auto* g = grid(RzPanel1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton1"), S("库存调拨"), S("调"), 72), 0, 0, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton7"), S("库存查询"), S("库"), 72), 0, 1, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton4"), S("库存盘点"), S("盘"), 72), 0, 2, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton2"), S("商品报损"), S("损"), 72), 1, 0, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton3"), S("商品报溢"), S("溢"), 72), 1, 2, Qt::AlignCenter);

    // These links become the side column, in this order, with captions taken from "KC.<name>"
    // commands.
    links({"Label7", "Label1", "Label2", "Label8", "Label5", "Label6"});
    finishPanels();
}

TF_Money::TF_Money(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_Money1"), QStringLiteral("Money1"), registry, std::move(run), parent) {
    // This page has neither links nor a side column, only the two-by-two tile grid. Its money
    // commands are registered under the page code "Money1".
    auto* g = grid(RzPanel1, 40, 20);
    g->addWidget(tile(QStringLiteral("AdvShapeButton1"), S("费用支出"), S("支"), 80), 0, 0, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton2"), S("其它收入"), S("收"), 80), 0, 1, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton3"), S("现金银行"), S("银"), 80), 1, 0, Qt::AlignCenter);
    g->addWidget(tile(QStringLiteral("AdvShapeButton4"), S("经营情况表"), S("表"), 80), 1, 1,
                 Qt::AlignCenter);
    finishPanels();
}

TF_Setup::TF_Setup(CommandRegistry& registry, Runner run, QWidget* parent)
    : MenuPage(QStringLiteral("F_Setup1"), QStringLiteral("Setup"), registry, std::move(run), parent) {
    // Column 0 holds the section pictures and columns 1 to 4 hold the tiles. The goods row fills
    // only two of the four tile columns.
    auto* g = grid(RzPanel1, 22, 12);
    const int size = 52;
    // Each row starts with its section picture.
    g->addWidget(sectionLabel(RzPanel1, QStringLiteral("Image1"), Section::Goods, 60), 0, 0);
    g->addWidget(tile(QStringLiteral("AdvShapeButton1"), S("商品设置"), S("品"), size), 0, 1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton10"), S("期初建账"), S("初"), size), 0, 2);
    g->addWidget(sectionLabel(RzPanel1, QStringLiteral("Image2"), Section::People, 60), 1, 0);
    g->addWidget(tile(QStringLiteral("AdvShapeButton4"), S("客户设置"), S("客"), size), 1, 1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton3"), S("供货商设置"), S("供"), size), 1, 2);
    g->addWidget(tile(QStringLiteral("AdvShapeButton6"), S("员工设置"), S("员"), size), 1, 3);
    g->addWidget(tile(QStringLiteral("AdvShapeButton7"), S("操作员设置"), S("操"), size), 1, 4);
    g->addWidget(sectionLabel(RzPanel1, QStringLiteral("Image3"), Section::Data, 60), 2, 0);
    g->addWidget(tile(QStringLiteral("AdvShapeButton5"), S("仓库设置"), S("仓"), size), 2, 1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton12"), S("参数设置"), S("参"), size), 2, 2);
    g->addWidget(tile(QStringLiteral("AdvShapeButton13"), S("数据备份"), S("备"), size), 2, 3);
    g->addWidget(tile(QStringLiteral("AdvShapeButton14"), S("数据恢复"), S("恢"), size), 2, 4);
    g->addWidget(sectionLabel(RzPanel1, QStringLiteral("Image4"), Section::Tools, 60), 3, 0);
    g->addWidget(tile(QStringLiteral("AdvShapeButton15"), S("报表设计"), S("设"), size), 3, 1);
    g->addWidget(tile(QStringLiteral("AdvShapeButton16"), S("付款方式"), S("付"), size), 3, 2);
    g->addWidget(tile(QStringLiteral("AdvShapeButton17"), S("操作日志"), S("志"), size), 3, 3);
    g->addWidget(tile(QStringLiteral("AdvShapeButton8"), S("其它设置"), S("他"), size), 3, 4);
    // "会员设置" exists on the page but is not shown and does nothing.
    auto* member = new QToolButton(RzPanel1);
    member->setObjectName(QStringLiteral("AdvShapeButton2"));
    member->setText(S("会员设置"));
    member->hide();
    // Hiding the button before finishPanels means it never takes part in sizing the panel.
    finishPanels();
}
