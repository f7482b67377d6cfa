/*
 * Adjusts prices in bulk over a fixed list of part codes. The constructor builds one grid row per
 * BulkPrice column: a label for the target column, a combo choosing the base column and a spin box
 * with the percentage. rules() reads the rows back into BulkPrice::Rules, and the OK handler asks
 * for confirmation, then hands codes and rules to BulkPrice::apply, closing the dialog only when
 * that succeeds.
 */
#include "TF_SetPrice.h"

#include "formkit.h"
#include "messages.h"
#include "sql.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TF_SetPrice::TF_SetPrice(TDM& dm, Messages& messages, QStringList codes, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), codes_(std::move(codes)) {
    setObjectName(QStringLiteral("F_SetPrice"));
    setWindowTitle(QStringLiteral("批量调价"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("本功能可以把查询出的商品按百分比调整"), this);
    auto* grid = new QGridLayout(box);
    // Row i, targetLabels()[i] and rule i all describe the same target column, so the widget
    // arrays and the rules must keep the same order.
    for (int i = 0; i < BulkPrice::Columns; ++i) {
        grid->addWidget(new QLabel(BulkPrice::targetLabels()[i], box), i, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(QStringLiteral("="), box), i, 1);
        QComboBox* base = AdvComboBox[size_t(i)] = new QComboBox(box);
        base->setObjectName(QStringLiteral("AdvComboBox%1").arg(i + 1));
        base->addItems(BulkPrice::choiceTexts());
        base->setMinimumWidth(120);
        grid->addWidget(base, i, 2);
        grid->addWidget(new QLabel(QStringLiteral("X"), box), i, 3);
        QSpinBox* percent = AdvSpinEdit[size_t(i)] = new QSpinBox(box);
        percent->setObjectName(QStringLiteral("AdvSpinEdit%1").arg(i + 1));
        // The default of 100 makes the target equal to its base; for example, a base of 20.00 at
        // 150 gives 30.00. Up to 100000 percent can be entered.
        percent->setRange(0, 100000);
        percent->setValue(100);
        grid->addWidget(percent, i, 4);
        grid->addWidget(new QLabel(QStringLiteral("%"), box), i, 5);
    }
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpeedButton1 = FormKit::button(QStringLiteral("确定"), "SpeedButton1", this);
    SpeedButton2 = FormKit::button(QStringLiteral("退出"), "SpeedButton2", this);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

BulkPrice::Rules TF_SetPrice::rules() const {
    BulkPrice::Rules r;
    for (int i = 0; i < BulkPrice::Columns; ++i)
        r[size_t(i)] = {AdvComboBox[size_t(i)]->currentIndex() < 0 ? 0
                                                                   : AdvComboBox[size_t(i)]->currentIndex(),
                        AdvSpinEdit[size_t(i)]->value()};
    return r;
}

void TF_SetPrice::SpeedButton1Click() {
    // The question shows how many parts will change; declining leaves the dialog open and nothing
    // changed.
    if (!messages_.question(Messages::SystemPrompt(), BulkPrice::question(int(codes_.size())))) return;
    try {
        WaitCursor wait;
        BulkPrice::apply(dm_, codes_, rules());
    } catch (const DbError& e) {
        messages_.error(QStringLiteral("调价失败"), e.message());
        return;
    }
    // The dialog is accepted only after apply returned without an error.
    accept();
}
