/*
 * A dialog that asks for the warehouse of a new empty count sheet, offering only the context's
 * UserWarehouses. 确定 accepts only when a warehouse name is chosen; otherwise a refusal is shown
 * and the dialog stays open. The caller reads warehouse() after the dialog is accepted.
 */
#include "TF_kcpd_kpdd.h"

#include "formkit.h"
#include "messages.h"
#include "refusal.h"
#include "stockcount.h"
#include "tdm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_kcpd_kpdd::TF_kcpd_kpdd(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("F_kcpd_kpdd"));
    setWindowTitle(QStringLiteral("生成空盘点单"));
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    // If the operator has no warehouses, the box is empty and 确定 always refuses.
    AdvComboBox1->addItems(dm.context().UserWarehouses);

    auto* hint = new QLabel(QStringLiteral("系统将会生成空盘点单，用户可以通过“导入商品”、\n"
                                           "“添加商品”按钮，或在条码框后输入商品的条码，\n"
                                           "来添加要盘点的商品。"),
                            this);
    auto* keys = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys);
    QPushButton* ok = buttons->add(QStringLiteral("确定"), "BitBtn1");
    // Escape is bound to 取消, which rejects the dialog.
    QPushButton* cancel = buttons->add(QStringLiteral("取消"), "BitBtn2", Qt::Key_Escape);
    // Enter in the warehouse acts as "确定".
    keys->setEnterOrder({AdvComboBox1, static_cast<QWidget*>(ok)});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择盘点的仓库名称："), this));
    layout->addWidget(AdvComboBox1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TF_kcpd_kpdd::warehouse() const {
    return AdvComboBox1->currentText();
}

void TF_kcpd_kpdd::BitBtn1Click() {
    // Empty text means no warehouse is chosen. The refusal names AdvComboBox1 as the control it
    // concerns, and the dialog is not accepted.
    if (warehouse().isEmpty()) {
        showRefusal(messages_, this,
                    Refusal{StockCount::ChooseWarehouseText, QStringLiteral("AdvComboBox1")});
        return;
    }
    accept();
}
