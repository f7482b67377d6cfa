/*
 * Tests the festival greeting. showFestivalGreeting reports whether it opened a window for a date,
 * and the window shown is checked for its picture, size, flags and place in the work area. Esc or
 * a left click must close it and free it through deferred deletion, while other keys or a right
 * click leave it open. Each case closes its window and flushes deletions, so the next one starts
 * with no greeting open. FestivalCard::picture must draw an opaque 487×365 card for each of its
 * twelve numbers.
 */
#include "TF_Image_res.h"
#include "festivalcard.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The greeting windows currently open (top-level, not yet deleted).
QList<TF_Image_res*> openGreetings() {
    // Only visible windows count, so a window that is closed but not yet deleted is not found.
    QList<TF_Image_res*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<TF_Image_res*>(w); g && g->isVisible()) found << g;
    return found;
}

void flushDeletes() {
    // Delivers pending deleteLater calls, so a window that frees itself on close is really
    // destroyed before the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FestivalGreeting, ShowsTheFestivalsPictureOnlyOnAFestival) {
    const struct {
        QDate today;
        int picture; // 0 = no window
    } cases[] = {
        {QDate(2024, 9, 17), 11}, // Mid-Autumn
        {QDate(2010, 2, 14), 6},  // Spring Festival and Valentine's Day
        {QDate(2024, 6, 3), 0},   // ordinary day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The return value must agree with whether a window is expected.
        EXPECT_EQ(showFestivalGreeting(c.today, nullptr), c.picture != 0);
        const QList<TF_Image_res*> open = openGreetings();
        ASSERT_EQ(open.size(), c.picture != 0 ? 1 : 0);
        if (open.isEmpty()) continue;
        TF_Image_res* window = open.first();
        EXPECT_EQ(window->objectName(), QStringLiteral("F_Image_res"));
        EXPECT_EQ(window->visiblePicture(), c.picture);
        QLabel* shown = window->findChild<QLabel*>(QStringLiteral("I%1").arg(c.picture));
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->pixmap().isNull());
        // The picture label fills the whole window at its origin, matching the 487×365 size
        // checked below.
        EXPECT_EQ(shown->geometry(), QRect(0, 0, 487, 365));
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        window->close();
        // Flushing here keeps this case's window from showing up in the next case's
        // openGreetings().
        flushDeletes();
    }
}

TEST(FestivalGreeting, SitsAtTheBottomRightOfTheWorkArea) {
    TF_Image_res window;
    // With delete-on-close off, the stack object is destroyed only by its scope, never through
    // deleteLater.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.size(), QSize(487, 365));
    // The window's bottom-right corner lies exactly on the available area's, past any task bar.
    EXPECT_EQ(window.geometry().bottomRight(), area.bottomRight());
    QLabel* close = window.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry(), QRect(405, 11, 68, 27));
}

enum class Closer { Escape, ClickOnPicture, ClickOnLabel1, OtherKey, RightClick };

TEST(FestivalGreeting, ClosesAndFreesItselfOnEscOrAClick) {
    const struct {
        Closer how;
        bool closes;
    } cases[] = {
        {Closer::Escape, true},    {Closer::ClickOnPicture, true}, {Closer::ClickOnLabel1, true},
        {Closer::OtherKey, false}, {Closer::RightClick, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        // The date must yield a greeting, or the closing checks below would have no window.
        ASSERT_TRUE(showFestivalGreeting(QDate(2024, 10, 1), nullptr));
        ASSERT_EQ(openGreetings().size(), 1);
        // The QPointer becomes null when the window is deleted, which tells a closed and freed
        // window from one still open.
        QPointer<TF_Image_res> window = openGreetings().first();
        QLabel* picture = window->I[2];
        switch (c.how) {
        case Closer::Escape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case Closer::OtherKey:
            QTest::keyClick(window, Qt::Key_Return);
            break;
        case Closer::ClickOnPicture:
            QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(100, 200));
            break;
        case Closer::ClickOnLabel1:
            QTest::mouseClick(window->Label1, Qt::LeftButton, {}, QPoint(30, 12));
            break;
        case Closer::RightClick:
            QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(100, 200));
            break;
        }
        // Deletion is deferred, so without this flush a closed window would still look alive.
        flushDeletes();
        EXPECT_EQ(window.isNull(), c.closes);
        // A window that stayed open must still be showing, and closing it by hand must free it
        // too.
        if (window) {
            EXPECT_TRUE(window->isVisible());
            window->close();
            flushDeletes();
            EXPECT_TRUE(window.isNull());
        }
    }
}

TEST(FestivalGreeting, EveryPictureIsDrawn) {
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const QImage image = FestivalCard::picture(n);
        EXPECT_EQ(image.size(), QSize(487, 365));
        // Not left blank: the card is opaque everywhere.
        EXPECT_EQ(qAlpha(image.pixel(243, 182)), 255);
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);
    }
}

} // namespace
