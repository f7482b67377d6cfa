/*
 * Builds the confirmation dialog shown before the stock alarm turns its list into drafts: an
 * explanatory text above an OK button and an exit button, with the result read through the
 * dialog's accept or reject.
 */
#include "TF_KC_BJDJ.h"

#include "formkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_KC_BJDJ::TF_KC_BJDJ(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_KC_BJDJ"));
    setWindowTitle(QStringLiteral("生成相应的单据"));
    auto* text = new QLabel(QStringLiteral("系统可根据报警的结果产生进货单或退货单，保存成临时单据，\n"
                                           "您可以通过进货或退货窗口中的“打开”功能调出单据。这样\n"
                                           "极大地提高了工作效率。"),
                            this);
    BitBtn1 = FormKit::button(QStringLiteral("确定"), "BitBtn1", this);
    BitBtn2 = FormKit::button(QStringLiteral("退出"), "BitBtn2", this);
    // OK is the default button, so Enter accepts. Exit rejects, and the caller sees a result other
    // than Accepted.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}
