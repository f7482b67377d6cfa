#include "TF_ChangeCB.h"

#include "formkit.h"
#include "numberedit.h"
#include "stockquery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_ChangeCB::TF_ChangeCB(const QString& part, const QString& name, const QString& warehouse, Currency cost,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(QStringLiteral("调整均价"));
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("配件编码："), new QLabel(part, this));
    FormKit::addRow(grid, 1, 0, QStringLiteral("配件名称："), new QLabel(name, this));
    FormKit::addRow(grid, 2, 0, QStringLiteral("所在仓库："), new QLabel(warehouse, this));
    CostLabel = new QLabel(StockQuery::costText(cost), this);
    FormKit::addRow(grid, 3, 0, QStringLiteral("成本均价："), CostLabel);
    Edit1 = FormKit::named<PriceEdit>("Edit1", this);
    Edit1->setValue(cost);
    FormKit::addRow(grid, 4, 0, QStringLiteral("输入新的成本均价："), Edit1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    Edit1->setFocus();
}

Currency TF_ChangeCB::newCost() const {
    return Edit1->value().roundedTo(2);
}
