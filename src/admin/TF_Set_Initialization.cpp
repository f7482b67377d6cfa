/*
 * Lets the user pick one of four initialisation modes, the fourth with a date range. On
 * confirmation it closes the docked forms and runs Initialisation::initialiseOpenSet as a long
 * task, then reloads what the main window holds of the set and announces the changes. The radio
 * buttons map to Mode values only in Button1Click, and the date pickers are enabled only while the
 * period mode is chosen. The path returned by initialiseOpenSet is shown as the copy saved before
 * initialisation. An exception from it stops everything that follows.
 */
#include "TF_Set_Initialization.h"

#include "categorytree.h"
#include "changes.h"
#include "formkit.h"
#include "guarded.h"
#include "hostedform.h"
#include "initialisation.h"
#include "longtask.h"
#include "messages.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using Initialisation::Mode;

TF_Set_Initialization::TF_Set_Initialization(TDM& dm, Messages& messages, FormHost* host,
                                             CategoryTrees* trees, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), host_(host), trees_(trees) {
    setObjectName(QStringLiteral("F_Set_Initialization"));
    setWindowTitle(QStringLiteral("系统初始化"));
    auto* keys = new DialogKeys(this);

    auto* group = FormKit::named<QGroupBox>("GroupBox1", this);
    group->setTitle(QStringLiteral("初始化方式"));
    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", group);
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", group);
    RadioButton3 = FormKit::named<QRadioButton>("RadioButton3", group);
    RadioButton4 = FormKit::named<QRadioButton>("RadioButton4", group);
    RadioButton1->setText(Initialisation::caption(Mode::KeepBasics));
    RadioButton2->setText(Initialisation::caption(Mode::KeepAdmin));
    RadioButton3->setText(Initialisation::caption(Mode::KeepStock));
    RadioButton4->setText(Initialisation::caption(Mode::Period));
    // A QButtonGroup is exclusive by default, so exactly one mode stays ticked. RadioButton1
    // starts ticked, making KeepBasics the default.
    auto* choice = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        choice->addButton(r);
    RadioButton1->setChecked(true);

    const QDate today = QDate::currentDate();
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", group);
    DateTimePicker2 = FormKit::named<QDateEdit>("DateTimePicker2", group);
    // Both pickers start at today and stay disabled until the period mode is chosen.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(today);
        d->setEnabled(false);
    }
    auto* period = new QHBoxLayout;
    period->addSpacing(24);
    period->addWidget(new QLabel(QStringLiteral("营业时间"), group));
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), group));
    period->addWidget(DateTimePicker2);
    period->addStretch();

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(10);
    groupLayout->addWidget(RadioButton1);
    groupLayout->addWidget(RadioButton2);
    groupLayout->addWidget(RadioButton3);
    groupLayout->addWidget(RadioButton4);
    groupLayout->addLayout(period);

    auto* notice = new QLabel(QStringLiteral("初始化数据库之前请先备份数据库"), this);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* buttons = new ButtonRow(this, keys);
    buttons->addWidget(notice);
    buttons->addStretch();
    Button1 = buttons->add(QStringLiteral("确定"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出"), "Button2");
    keys->bind(Qt::Key_Escape, Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // toggled fires on both ticking and unticking, so leaving the period mode disables the pickers
    // again.
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Set_Initialization::Button1Click() {
    // RadioButton1 is never tested: KeepBasics is what remains when none of the other three is
    // ticked.
    const Mode mode = RadioButton2->isChecked()   ? Mode::KeepAdmin
                      : RadioButton3->isChecked() ? Mode::KeepStock
                      : RadioButton4->isChecked() ? Mode::Period
                                                  : Mode::KeepBasics;
    const QDate from = DateTimePicker1->date();
    const QDate to = DateTimePicker2->date();
    QString named = Initialisation::caption(mode);
    // Only the period mode shows its range in the question. The dates are passed on here without a
    // check of their order.
    if (mode == Mode::Period)
        named +=
            QStringLiteral("（%1至%2）")
                .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
    if (!messages_.question(
            Messages::SystemPrompt(),
            QStringLiteral("确定要“%1”吗？\n初始化之前将先备份当前账套，并关闭所有打开的窗口。").arg(named)))
        return;
    // The open forms go first: they read what is about to go.
    if (auto* tabs = dynamic_cast<TabHost*>(host_); tabs && !tabs->closeAll()) return;
    QString safety;
    try {
        safety =
            Initialisation::initialiseOpenSet(dm_, mode, from, to, LongTask::runner(this, windowTitle()));
    } catch (...) {
        messages_.information(Messages::SaveFailed(), currentExceptionText());
        return;
    }
    // What the main window holds of the set follows it.
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (mode == Mode::KeepAdmin && trees_) trees_->loadAll(dm_.db());
        dm_.LoadUserWarehouses();
    });
    // Listeners on this database learn that parts, stock, partner balances, prices, lookup lists
    // and operators may all have changed.
    ChangeHub::announce(dm_.db(), Change::Parts | Change::Stock | Change::PartnerBalances | Change::Prices |
                                      Change::LookupLists | Change::Operators);
    messages_.information(
        Messages::SystemInfo(),
        QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！\n初始化前的数据已另存为：") +
            QDir::toNativeSeparators(safety));
    accept();
}
