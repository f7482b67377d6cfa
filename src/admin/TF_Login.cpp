/*
 * Logs an operator in to the open account set. The constructor loads Login::candidates into a
 * combo beside a masked password field. Button1Click first waits for any pending check of the set,
 * then calls Login::login for the chosen candidate with the typed password and the loadTrees
 * callback. execLogin runs the dialog in a loop: a set that failed its check ends the dialog with
 * SetFailedCheck, and a fresh dialog follows when dm.handleFailedCheck returns true. Key handling
 * is split between eventFilter and keyPressEvent, and paintEvent draws the banner and frame.
 */
#include "TF_Login.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Both the layout's top margin and paintEvent use this height, so the form always starts below the
// drawn banner.
constexpr int kBannerHeight = 128;
const QString kHint = QStringLiteral("admin初始密码为空");
} // namespace

TF_Login::TF_Login(TDM& dm, Messages& messages, std::function<void()> loadTrees, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm), messages_(messages),
      loadTrees_(std::move(loadTrees)) {
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(440, 300);

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    AdvComboBox1->setMinimumHeight(30);
    // Key presses and focus changes of both fields go to eventFilter before the widgets handle
    // them.
    AdvComboBox1->installEventFilter(this);

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setEchoMode(QLineEdit::Password);
    AdvEdit1->setMaxLength(FieldLengths::Password);
    AdvEdit1->setMinimumHeight(30);
    AdvEdit1->installEventFilter(this);

    AdvShapeButton1 = new QPushButton(QStringLiteral("登录"), this);
    AdvShapeButton1->setObjectName(QStringLiteral("AdvShapeButton1"));
    AdvShapeButton2 = new QPushButton(QStringLiteral("取消"), this);
    AdvShapeButton2->setObjectName(QStringLiteral("AdvShapeButton2"));
    for (QPushButton* b : {AdvShapeButton1, AdvShapeButton2}) {
        // Enter belongs to the fields, never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        FormKit::pressOnEnter(b); // the focused button itself takes Enter
        // Tab focus only: a mouse click on a button does not take focus away from the field being
        // typed in.
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumSize(96, 32);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(AdvShapeButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(AdvShapeButton2, &QPushButton::clicked, this, [this] { Button2Click(); });

    setStyleSheet(QStringLiteral(
        "QLabel#loginLabel { color: #33415c; font-size: 14px; }"
        "QComboBox { font-size: 14px; }"
        "QLineEdit { border: 1px solid #aab6c8; border-radius: 3px; padding: 2px 6px;"
        "  background: white; font-size: 14px; selection-background-color: #2f6db5; }"
        "QLineEdit:focus { border: 1px solid #2f6db5; }"
        "QLineEdit { lineedit-password-character: 42; }"
        "QPushButton { border-radius: 4px; font-size: 14px; padding: 4px 18px; }"
        "QPushButton#AdvShapeButton1 { color: white; border: 1px solid #1f5597;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d82d1, stop:1 #2361ad); }"
        "QPushButton#AdvShapeButton1:hover { background: #3f8ae0; }"
        "QPushButton#AdvShapeButton1:pressed { background: #1f5597; }"
        "QPushButton#AdvShapeButton2 { color: #33415c; border: 1px solid #aab6c8;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6ebf2); }"
        "QPushButton#AdvShapeButton2:hover { background: #f2f5f9; }"));

    auto* nameLabel = new QLabel(QStringLiteral("操作员："), this);
    auto* passLabel = new QLabel(QStringLiteral("密  码："), this);
    for (QLabel* l : {nameLabel, passLabel})
        l->setObjectName(QStringLiteral("loginLabel"));

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(12);
    form->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    form->addWidget(AdvComboBox1, 0, 1);
    form->addWidget(passLabel, 1, 0, Qt::AlignRight);
    form->addWidget(AdvEdit1, 1, 1);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AdvShapeButton1);
    buttons->addSpacing(12);
    buttons->addWidget(AdvShapeButton2);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(70, kBannerHeight + 22, 70, 22);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    try {
        // candidates reads the database once; operators_ and the combo share their indexes, which
        // updateHint and Button1Click rely on.
        operators_ = Login::candidates(dm_.db());
    } catch (const DbError& e) {
        // Shown, and the list stays empty: the operator can only leave.
        messages_.error(Messages::SystemInfo(), e.message());
    }
    for (const Login::Candidate& c : operators_)
        AdvComboBox1->addItem(c.name);
    if (!operators_.empty()) AdvComboBox1->setCurrentIndex(0);
    // Connected after the items are added, so filling the combo fires nothing; the first hint
    // comes from the password field's FocusIn in eventFilter.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { updateHint(); });

    AdvEdit1->setFocus();
}

bool TF_Login::execLogin(TDM& dm, Messages& messages, std::function<void()> loadTrees, QWidget* parent) {
    for (;;) {
        int result = QDialog::Rejected;
        {
            // The dialog lives in its own block, so it is destroyed before handleFailedCheck runs
            // and before the next one is built.
            TF_Login dialog(dm, messages, loadTrees, parent);
            result = runModal(dialog);
        }
        if (result == QDialog::Accepted) return true;
        // Any other result, such as a reject from "取消" or Esc, ends the login with false.
        if (result != SetFailedCheck) return false;
        if (!dm.handleFailedCheck()) return false;
    }
}

void TF_Login::updateHint() {
    const int i = AdvComboBox1->currentIndex();
    // The bounds check covers index -1 from an empty combo.
    const bool hint = i >= 0 && i < static_cast<int>(operators_.size()) &&
                      Login::showsAdminHint(operators_[static_cast<std::size_t>(i)]);
    AdvEdit1->setToolTip(hint ? kHint : QString());
    AdvEdit1->setPlaceholderText(hint ? kHint : QString());
}

void TF_Login::Button1Click() {
    // The set's check may still be running: the login waits for it, and a
    // set that failed it is not logged into.
    if (dm_.checkPending()) {
        QString problem;
        {
            WaitCursor wait;
            // awaitCheck returns the problem as text; an empty text means the set passed.
            problem = dm_.awaitCheck();
        }
        if (!problem.isEmpty()) {
            // Closing with SetFailedCheck lets execLogin hand the failure to dm.handleFailedCheck
            // and, if that returns true, show a new dialog.
            done(SetFailedCheck);
            return;
        }
    }
    const int i = AdvComboBox1->currentIndex();
    // An empty candidate list reaches this branch, so the operator gets the same answer as for a
    // wrong password.
    if (i < 0 || i >= static_cast<int>(operators_.size())) {
        // No operator to log in as: the same answer as a wrong password.
        messages_.information(Messages::SystemInfo(), QStringLiteral("您输入的用户密码不正确，请重新输入！"));
        AdvEdit1->setFocus();
        return;
    }
    bool ok = false;
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            ok = Login::login(dm_, operators_[static_cast<std::size_t>(i)], AdvEdit1->text(), loadTrees_);
        }))
        return;
    if (!ok) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("您输入的用户密码不正确，请重新输入！"));
        AdvEdit1->setFocus();
        // Selecting the wrong password makes the next typing replace it.
        AdvEdit1->selectAll();
        return;
    }
    accept();
}

void TF_Login::Button2Click() {
    reject();
}

bool TF_Login::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Esc in either field rejects the dialog, just as it does elsewhere through keyPressEvent.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Enter in the combo only moves on to the password field; Enter in the password field logs
        // in.
        if (enter && watched == AdvComboBox1) {
            AdvEdit1->setFocus();
            return true;
        }
        if (enter && watched == AdvEdit1) {
            Button1Click();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == AdvEdit1) {
        // Each time the password field gains focus, the hint is refreshed for the operator
        // currently chosen.
        updateHint();
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Login::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter outside the two fields does nothing (no default button).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void TF_Login::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a dialog with no parent is centred, on the primary screen's available area; a dialog
    // with a parent is left where Qt places it.
    if (!parentWidget()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Every show puts the cursor in the password field.
    AdvEdit1->setFocus();
}

void TF_Login::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();

    // Body
    QLinearGradient body(0, kBannerHeight, 0, height());
    body.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    body.setColorAt(1, QColor(0xe8, 0xee, 0xf6));
    p.fillRect(all, body);

    // Banner with the product name
    const QRectF banner(0, 0, width(), kBannerHeight);
    QLinearGradient sky(banner.topLeft(), banner.bottomRight());
    sky.setColorAt(0, QColor(0x16, 0x3e, 0x7a));
    sky.setColorAt(1, QColor(0x2f, 0x7c, 0xc9));
    p.fillRect(banner, sky);
    // Soft arcs for depth
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(width() - 40, -30), 150, 150);
    p.setBrush(QColor(255, 255, 255, 14));
    // This circle is centred 40 pixels below the banner, so its faint white also lies over the top
    // of the body.
    p.drawEllipse(QPointF(width() - 150, kBannerHeight + 40), 120, 120);
    // A wheel as the emblem
    const QPointF hub(56, kBannerHeight / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), 5));
    p.drawEllipse(hub, 26, 26);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.drawEllipse(hub, 9, 9);
    // Six spokes, 60 degrees apart, run from the hub ring (radius 9) to 23 pixels, just inside the
    // rim of radius 26 drawn with a 5-pixel pen.
    for (int k = 0; k < 6; ++k) {
        p.save();
        p.translate(hub);
        p.rotate(k * 60);
        p.drawLine(QPointF(9, 0), QPointF(23, 0));
        p.restore();
    }

    QFont title = font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(100, 22, width() - 110, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("骏程通"));
    QFont sub = font();
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 255, 215));
    p.drawText(QRectF(102, 66, width() - 110, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("汽配汽修管理系统  ·  用户登录"));

    // Thin accent under the banner and a frame around the borderless window
    p.fillRect(QRectF(0, kBannerHeight, width(), 3), QColor(0xf0, 0xa5, 0x30));
    p.setPen(QPen(QColor(0x16, 0x3e, 0x7a), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on the outermost pixel row instead of smearing it
    // over two rows under antialiasing.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
}
