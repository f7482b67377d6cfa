#pragma once

#include <QDate>
#include <QWidget>

#include <array>

class QLabel;

// The festival greeting: a borderless, always-on-top card at the bottom
// right of the screen's work area. A click or Esc closes it and it frees itself.
class TF_Image_res : public QWidget {
    Q_OBJECT
public:
    explicit TF_Image_res(QWidget* parent = nullptr);

    // Makes picture "I<number>" (1..12) the visible one.
    void showPicture(int number);
    // 0 while none is visible.
    int visiblePicture() const;

    std::array<QLabel*, 12> I{}; // I1 ... I12, each filling the window
    QLabel* Label1 = nullptr;    // click area over the close mark

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// What the main window's one-shot greeting timer runs: shows the greeting
// when `today` is a festival and answers whether it did.
bool showFestivalGreeting(const QDate& today, QWidget* parent);
