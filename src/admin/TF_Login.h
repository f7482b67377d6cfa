#pragma once

#include "login.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class Messages;
class TDM;

// "用户登录": identifies the operator by name and password and runs the login
// sequence. Esc, the cancel button and closing the window leave it without a
// login, after which the program ends.
class TF_Login : public QDialog {
    Q_OBJECT
public:
    TF_Login(TDM& dm, Messages& messages, std::function<void()> loadTrees, QWidget* parent = nullptr);

    // Shows the login modally. True when an operator logged in; false when
    // the operator left it, and the caller must then end the program (exit
    // code 0). When the set's check, still running as the dialog opened,
    // finds it damaged, the way out of a set that cannot be opened is
    // offered (TDM::handleFailedCheck) and the login starts again on the set
    // opened instead.
    static bool execLogin(TDM& dm, Messages& messages, std::function<void()> loadTrees,
                          QWidget* parent = nullptr);

    // The dialog's result when the login found that the set failed its check.
    static constexpr int SetFailedCheck = 2;

    void Button1Click(); // log in
    void Button2Click(); // cancel

    QComboBox* AdvComboBox1 = nullptr; // operators
    QLineEdit* AdvEdit1 = nullptr;     // password
    QPushButton* AdvShapeButton1 = nullptr;
    QPushButton* AdvShapeButton2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateHint();

    TDM& dm_;
    Messages& messages_;
    std::function<void()> loadTrees_;
    // The operators in list order, with their stored passwords.
    std::vector<Login::Candidate> operators_;
};
