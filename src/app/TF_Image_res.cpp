/*
 * Builds the festival greeting card: twelve full-size picture labels stacked in one frameless
 * window. showPicture makes one of them visible, with Label1 over the close mark kept on top. Esc
 * or a left click released inside the window closes it, and since it deletes itself on close no
 * caller keeps it. showFestivalGreeting creates it only when the calendar names a festival for the
 * day.
 */
#include "TF_Image_res.h"

#include "festivalcard.h"
#include "lunarcalendar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

TF_Image_res::TF_Image_res(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_Image_res"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(FestivalCard::width, FestivalCard::height);
    for (int i = 0; i < int(I.size()); ++i) {
        QLabel* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("I%1").arg(i + 1));
        picture->setGeometry(0, 0, FestivalCard::width, FestivalCard::height);
        // All pictures start hidden, so visiblePicture answers 0 until showPicture is called.
        picture->hide();
        I[i] = picture;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(FestivalCard::closeMark);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAttribute(Qt::WA_TranslucentBackground);

    // Bottom right of the work area, wherever the taskbar sits.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.x() + area.width() - width(), area.y() + area.height() - height());
    }
}

void TF_Image_res::showPicture(int number) {
    for (int i = 0; i < int(I.size()); ++i) {
        // A number outside 1..12 matches no label and leaves every picture hidden.
        if (i + 1 == number) {
            // Drawn only when first shown: a run shows one card at most.
            if (I[i]->pixmap().isNull()) I[i]->setPixmap(QPixmap::fromImage(FestivalCard::picture(number)));
            I[i]->show();
        } else {
            I[i]->hide();
        }
    }
    // Raised after the pictures are shown so the close mark's click area stays above them.
    Label1->raise();
}

int TF_Image_res::visiblePicture() const {
    for (int i = 0; i < int(I.size()); ++i)
        if (!I[i]->isHidden()) return i + 1;
    return 0;
}

void TF_Image_res::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The pictures and Label1 leave mouse events to the window.
void TF_Image_res::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool showFestivalGreeting(const QDate& today, QWidget* parent) {
    const Calendar::Festival* festival = Calendar::festivalOn(today);
    if (!festival) return false;
    // Owned by parent when one is given; WA_DeleteOnClose frees it earlier once it is closed.
    auto* window = new TF_Image_res(parent);
    window->showPicture(festival->picture);
    window->show();
    // Activated and focused so Esc reaches keyPressEvent at once.
    window->activateWindow();
    window->setFocus();
    return true;
}
