/*
 * A modal dialog that shows one part, its warehouse and its stored average cost, and takes a new
 * cost in a price edit that starts at that cost. OK (and Enter, through the default button) runs
 * confirm, which accepts only when the edit's text needs no rounding and is a valid cost. Cancel
 * rejects without checking anything. The caller reads newCost after the dialog is accepted.
 */
#include "TF_ChangeCB.h"

#include "formkit.h"
#include "messages.h"
#include "numberedit.h"
#include "stockquery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_ChangeCB::TF_ChangeCB(Messages& messages, const QString& part, const QString& name,
                         const QString& warehouse, Currency cost, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(QStringLiteral("调整均价"));
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("配件编码："), new QLabel(part, this));
    FormKit::addRow(grid, 1, 0, QStringLiteral("配件名称："), new QLabel(name, this));
    FormKit::addRow(grid, 2, 0, QStringLiteral("所在仓库："), new QLabel(warehouse, this));
    // The label keeps the stored cost in view while the edit below holds the same value for
    // changing.
    CostLabel = new QLabel(StockQuery::costText(cost), this);
    FormKit::addRow(grid, 3, 0, QStringLiteral("成本均价："), CostLabel);
    Edit1 = FormKit::named<PriceEdit>("Edit1", this);
    Edit1->setValue(cost);
    FormKit::addRow(grid, 4, 0, QStringLiteral("输入新的成本均价："), Edit1);
    OkButton = FormKit::button(QStringLiteral("确定"), "OkButton", this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // As the default button, OK also receives Enter pressed in the edit, so both paths go through
    // confirm.
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TF_ChangeCB::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    Edit1->setFocus();
}

void TF_ChangeCB::confirm() {
    // When the text has more decimals than a cost keeps, the rounded value is shown and confirm
    // stops there, so the figure is seen before it can be accepted.
    if (NumberEdit::showRounded({Edit1})) return;
    // The first edit whose text is not a valid cost shows its own refusal and gets the focus back,
    // and the dialog stays open.
    if (NumberEdit* bad = NumberEdit::firstProblem({Edit1})) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    accept();
}

// Only meaningful after accept, because only then has confirm checked the edit's text.
Currency TF_ChangeCB::newCost() const {
    // Every decimal the edit shows: a cost keeps four.
    return Edit1->value();
}
