/*
 * Builds the limit editor. Three labels show the part, its total stock and the current limit, and
 * a whole-number edit takes the new limit. The upper flag only chooses the title and the wording
 * of "上限" or "下限". The edit starts at the current limit, fully selected, so typing replaces it. OK
 * or Enter runs confirm(), which closes with Accepted only when the edit's content is acceptable;
 * the caller then reads limit().
 */
#include "TF_KC_BJSL.h"

#include "currency.h"
#include "formkit.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_KC_BJSL::TF_KC_BJSL(Messages& messages, bool upper, const QString& partName, double stock, qint64 limit,
                       QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("F_KC_BJSL"));
    setWindowTitle(upper ? QStringLiteral("修改库存上限") : QStringLiteral("修改库存下限"));
    const QString which = upper ? QStringLiteral("库存上限") : QStringLiteral("库存下限");

    Label1 = FormKit::named<QLabel>("Label1", this);
    Label1->setText(QStringLiteral("配件名称：") + partName);
    Label2 = FormKit::named<QLabel>("Label2", this);
    Label2->setText(QStringLiteral("库存数量：") + Quantity::toText(stock));
    Label3 = FormKit::named<QLabel>("Label3", this);
    Label3->setText(which + QStringLiteral("：") + QString::number(limit));
    Edit1 = new WholeNumberEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Negative limits are refused by the edit itself, and the message for such a refusal comes
    // from confirm().
    Edit1->setAllowNegative(false);
    Edit1->setFieldName(which);
    Edit1->setValue(limit);
    Edit1->selectAll();

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("输入") + which + QStringLiteral("："), this), 3, 0);
    grid->addWidget(Edit1, 3, 1);

    BitBtn1 = FormKit::button(QStringLiteral("确定"), "BitBtn1", this);
    BitBtn2 = FormKit::button(QStringLiteral("退出"), "BitBtn2", this);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_KC_BJSL::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_KC_BJSL::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    Edit1->setFocus();
}

qint64 TF_KC_BJSL::limit() const {
    return Edit1->value();
}

void TF_KC_BJSL::confirm() {
    // firstProblem returns the first listed edit whose content it rejects, or null. With Edit1
    // alone, that is Edit1 or nothing. On a refusal, its text is shown, the focus goes back to the
    // edit, and the dialog stays open.
    if (NumberEdit* bad = NumberEdit::firstProblem({Edit1})) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    accept();
}
