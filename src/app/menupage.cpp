/*
 * Builds the picture buttons and text links of a menu page, tags each with a registry command name
 * and wires its click to the runner given at construction. A subclass constructor calls tile,
 * links or makeLink to fill the panels, then calls finishPanels once after every control exists.
 * finishPanels sizes the panels and sets which buttons are enabled from the registry.
 */
#include "menupage.h"

#include "commandregistry.h"
#include "shellcommands.h"
#include "shellpictures.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

// RzPanel1 is created here and is never null. RzPanel2 is made only by the first call to links(),
// so pages without side links keep it null.
MenuPage::MenuPage(const QString& frameName, const QString& pageCode, CommandRegistry& registry, Runner run,
                   QWidget* parent)
    : QFrame(parent), pageCode_(pageCode), registry_(registry), run_(std::move(run)) {
    setObjectName(frameName);
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setProperty("role", QStringLiteral("tiles"));
}

QString MenuPage::commandOf(const QString& name, const QString& command) const {
    // With page code "Purchase", name "AdvShapeButton1" and an empty command, this gives
    // "Purchase.AdvShapeButton1". A non-empty command is returned unchanged.
    return command.isEmpty() ? pageCode_ + '.' + name : command;
}

QToolButton* MenuPage::tile(const QString& name, const QString& caption, const QString& glyph, int size,
                            const QString& command) {
    auto* b = new QToolButton(RzPanel1);
    b->setObjectName(name);
    b->setProperty("role", QStringLiteral("tile"));
    b->setText(caption);
    if (!caption.isEmpty()) b->setToolTip(caption);
    b->setIcon(ShellPictures::tile(glyph, ShellPictures::areaColor(pageCode_), size));
    b->setIconSize(QSize(size, size));
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The extra width and height leave room for the caption. For size 72 with a caption the button
    // is 128 by 116; without a caption it is 128 by 96.
    b->setFixedSize(size + 56, size + (caption.isEmpty() ? 24 : 44));
    const QString cmd = commandOf(name, command);
    b->setProperty("command", cmd);
    // The command string is captured by value, so a click always runs the name fixed when the
    // button was made.
    connect(b, &QToolButton::clicked, this, [this, cmd] { run_(cmd); });
    return b;
}

void MenuPage::links(const QStringList& names) {
    // Created only once; later calls append to the same column.
    if (!RzPanel2) {
        RzPanel2 = new QFrame(this);
        RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
        RzPanel2->setProperty("role", QStringLiteral("links"));
        auto* l = new QVBoxLayout(RzPanel2);
        l->setContentsMargins(14, 16, 14, 16);
        l->setSpacing(6);
    }
    for (const QString& name : names) {
        QToolButton* b = makeLink(name);
        // makeLink parents the link to RzPanel1, so it is moved to the side panel before it joins
        // that panel's layout.
        b->setParent(RzPanel2);
        RzPanel2->layout()->addWidget(b);
    }
}

QToolButton* MenuPage::makeLink(const QString& name) {
    const QString cmd = commandOf(name, {});
    const Command* command = registry_.find(cmd);
    auto* b = new QToolButton(RzPanel1);
    b->setObjectName(name);
    b->setProperty("role", QStringLiteral("link"));
    // A link whose command is not in the registry shows no text.
    b->setText(command ? command->caption : QString());
    b->setIcon(ShellPictures::bullet(ShellPictures::areaColor(pageCode_)));
    b->setIconSize(QSize(12, 12));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("command", cmd);
    connect(b, &QToolButton::clicked, this, [this, cmd] { run_(cmd); });
    return b;
}

void MenuPage::finishPanels() {
    if (RzPanel1->layout()) RzPanel1->adjustSize();
    if (RzPanel2) {
        // The stretch added after the last link keeps the links packed at the top of the column.
        static_cast<QVBoxLayout*>(RzPanel2->layout())->addStretch();
        RzPanel2->adjustSize();
        // The column is never narrower than 190 pixels, even when its captions are short.
        RzPanel2->setFixedWidth(std::max(190, RzPanel2->width()));
    }
    // This runs last so that every button the constructor created is included.
    updateEnabled();
}

QToolButton* MenuPage::control(const QString& name) const {
    // findChild searches recursively, so it finds links inside RzPanel2 as well as buttons in
    // RzPanel1.
    return findChild<QToolButton*>(name);
}

void MenuPage::updateEnabled() {
    // Every tool button under the page is handed over with the registry, links included.
    enableByCommand(findChildren<QToolButton*>(), registry_);
}

void MenuPage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    g.setColorAt(1, QColor(0xe4, 0xea, 0xf2));
    p.fillRect(rect(), g);
    // A band in the page's colour along the top.
    const QColor c = ShellPictures::areaColor(pageCode_);
    p.fillRect(QRect(0, 0, width(), 4), c);
    // The base frame paints after the gradient and the band, so its frame lines stay on top of
    // them.
    QFrame::paintEvent(event);
}
