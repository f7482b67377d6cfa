/*
 * Edits one customer car through four short text fields and two optional dates, where each date is
 * stored only while its tick is on. The constructor builds the form. When a key is given, it fills
 * the form from CustomerCars::load inside guarded, so a load error is reported through messages
 * and leaves the fields blank. car() turns the current widget state into a CarRecord. Save passes
 * that record, with the key, to CustomerCars::save, and closes the dialog with accept only when
 * the call completed and showRefusal returns false.
 */
#include "TF_CustomerCar.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "refusal.h"
#include "tdm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One format serves display, parsing in showDate and the stored text built in car(), so a saved
// date reads back the same way.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A date that may be absent: the tick says whether it is stored.
QHBoxLayout* optionalDate(QCheckBox* tick, QDateEdit* date) {
    date->setDisplayFormat(kDateFormat);
    date->setCalendarPopup(true);
    // The box starts at today and disabled; the toggled connection enables it only while the tick
    // is on.
    date->setDate(QDate::currentDate());
    date->setEnabled(false);
    QObject::connect(tick, &QCheckBox::toggled, date, &QWidget::setEnabled);
    auto* row = new QHBoxLayout;
    row->addWidget(tick);
    row->addWidget(date, 1);
    return row;
}

void showDate(QCheckBox* tick, QDateEdit* date, const QString& text) {
    // Only the first 10 characters are parsed, so stored text with a time part after the date
    // still parses. Empty or unparseable text leaves the tick off and the box at today from
    // optionalDate.
    const QDate d = QDate::fromString(text.left(10), kDateFormat);
    tick->setChecked(d.isValid());
    if (d.isValid()) date->setDate(d);
}
} // namespace

TF_CustomerCar::TF_CustomerCar(TDM& dm, Messages& messages, const QString& customerId,
                               std::optional<qint64> key, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), customerId_(customerId), key_(key) {
    setObjectName(QStringLiteral("F_CustomerCar"));
    setWindowTitle(QStringLiteral("车辆信息"));
    auto* keys = new DialogKeys(this);
    C_CarNO = FormKit::named<QLineEdit>("C_CarNO", this);
    CarType = FormKit::named<QLineEdit>("CarType", this);
    Drivers_Name = FormKit::named<QLineEdit>("Drivers_Name", this);
    Drivers_Tel = FormKit::named<QLineEdit>("Drivers_Tel", this);
    // All four text fields share the same FieldLengths limit.
    for (QLineEdit* e : {C_CarNO, CarType, Drivers_Name, Drivers_Tel})
        e->setMaxLength(FieldLengths::ShortText);
    InsuranceTick = FormKit::named<QCheckBox>("InsuranceTick", this);
    InsuranceDate = FormKit::named<QDateEdit>("InsuranceDate", this);
    CensorTick = FormKit::named<QCheckBox>("CensorTick", this);
    CensorDate = FormKit::named<QDateEdit>("CensorDate", this);

    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("车牌号码："), C_CarNO);
    FormKit::addRow(grid, 1, 0, QStringLiteral("品牌车型："), CarType);
    FormKit::addRow(grid, 2, 0, QStringLiteral("驾驶员："), Drivers_Name);
    FormKit::addRow(grid, 3, 0, QStringLiteral("驾驶员电话："), Drivers_Tel);
    grid->addWidget(FormKit::fieldLabel(QStringLiteral("保险日期："), this), 4, 0);
    grid->addLayout(optionalDate(InsuranceTick, InsuranceDate), 4, 1);
    grid->addWidget(FormKit::fieldLabel(QStringLiteral("年检日期："), this), 5, 0);
    grid->addLayout(optionalDate(CensorTick, CensorDate), 5, 1);

    auto* buttons = new ButtonRow(this, keys);
    buttons->insertStretch(0);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    connect(Button1, &QPushButton::clicked, this, &TF_CustomerCar::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks the four text fields in this order and finishes on the save button.
    keys->setEnterOrder({C_CarNO, CarType, Drivers_Name, Drivers_Tel, Button1});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(360, 260);

    // Only an existing car is loaded. A key with no record leaves the form blank, and a load error
    // is shown under the system-info title.
    if (key_) {
        guarded(messages_, Messages::SystemInfo(), [&] {
            const std::optional<CustomerCars::CarRecord> car = CustomerCars::load(dm_.db(), *key_);
            if (!car) return;
            C_CarNO->setText(car->plate);
            CarType->setText(car->carType);
            Drivers_Name->setText(car->driver);
            Drivers_Tel->setText(car->driverTel);
            showDate(InsuranceTick, InsuranceDate, car->insuranceDate);
            showDate(CensorTick, CensorDate, car->inspectionDate);
        });
    }
}

// An unticked date becomes an empty string, which showDate later reads back as unticked.
CustomerCars::CarRecord TF_CustomerCar::car() const {
    return {customerId_,
            C_CarNO->text(),
            CarType->text(),
            Drivers_Name->text(),
            Drivers_Tel->text(),
            InsuranceTick->isChecked() ? InsuranceDate->date().toString(kDateFormat) : QString(),
            CensorTick->isChecked() ? CensorDate->date().toString(kDateFormat) : QString()};
}

void TF_CustomerCar::Save() {
    // refusal stays empty and done stays false if save throws; guarded has then already shown the
    // error, so the dialog stays open.
    Check refusal;
    bool done = false;
    guarded(messages_, Messages::SaveFailed(), [&] {
        refusal = CustomerCars::save(dm_.db(), car(), key_);
        done = true;
    });
    if (!done || showRefusal(messages_, this, refusal)) return;
    accept();
}
