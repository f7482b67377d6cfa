/*
 * Collects the parameters for a new count sheet filled from a warehouse's stock. The parameters
 * are the warehouse, a search text, a vehicle-model class and up to two ticked comparisons.
 * request() turns the controls into a FromStock. BitBtn1Click checks the warehouse and the ticked
 * numbers, then creates the sheet stamped with the current time. It shows any refusal the creation
 * returns; otherwise it stores the sheet and accepts, so the caller reads sheet() after exec.
 */
#include "TF_PdNew.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_PdNew::TF_PdNew(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_PdNew"));
    setWindowTitle(QStringLiteral("新增盘点单"));

    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    // Only the user's own warehouses are offered.
    AdvComboBox1->addItems(dm.context().UserWarehouses);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setMaxLength(50);
    AdvComboBox2 = FormKit::named<QComboBox>("AdvComboBox2", this);
    // classes_ stays parallel to the combo items, so item i is classes_[i]; request() relies on
    // this. If classes_ is left empty, the combo has no items and no class is sent.
    guarded(messages_, Messages::SystemInfo(), [&] { classes_ = StockCount::classChoices(dm.db()); });
    for (const StockCount::ClassChoice& c : classes_)
        AdvComboBox2->addItem(c.name);

    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("库存数量"));
    ComboBox1 = FormKit::named<QComboBox>("ComboBox1", this);
    AdvEdit2 = FormKit::named<PriceEdit>("AdvEdit2", this);
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("库存金额"));
    ComboBox2 = FormKit::named<QComboBox>("ComboBox2", this);
    AdvEdit3 = FormKit::named<PriceEdit>("AdvEdit3", this);
    // Both operator combos get the same list; compareAt maps an index back to an operator.
    for (QComboBox* op : {ComboBox1, ComboBox2})
        op->addItems(StockCount::compareTexts());
    AdvEdit2->setFieldName(QStringLiteral("库存数量"));
    AdvEdit3->setFieldName(QStringLiteral("库存金额"));
    // A condition is taken only when ticked.
    auto follow = [](QCheckBox* box, QComboBox* op, MoneyEdit* number) {
        // The condition controls are disabled until their box is ticked.
        op->setEnabled(false);
        number->setEnabled(false);
        QObject::connect(box, &QCheckBox::toggled, op, [op, number](bool on) {
            op->setEnabled(on);
            number->setEnabled(on);
        });
    };
    follow(CheckBox1, ComboBox1, AdvEdit2);
    follow(CheckBox2, ComboBox2, AdvEdit3);

    auto* g = new QGridLayout;
    FormKit::addRow(g, 0, 0, QStringLiteral("仓库名称："), AdvComboBox1);
    FormKit::addRow(g, 1, 0, QStringLiteral("配件编号："), AdvEdit1);
    FormKit::addRow(g, 2, 0, QStringLiteral("适用车型："), AdvComboBox2);
    auto* conditions = new QGridLayout;
    conditions->addWidget(CheckBox1, 0, 0);
    conditions->addWidget(ComboBox1, 0, 1);
    conditions->addWidget(AdvEdit2, 0, 2);
    conditions->addWidget(CheckBox2, 1, 0);
    conditions->addWidget(ComboBox2, 1, 1);
    conditions->addWidget(AdvEdit3, 1, 2);

    auto* keys = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys);
    QPushButton* ok = buttons->add(QStringLiteral("确定"), "BitBtn1");
    QPushButton* cancel = buttons->add(QStringLiteral("取消"), "BitBtn2", Qt::Key_Escape);
    keys->setEnterOrder({AdvComboBox1, AdvEdit1});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(conditions);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

StockCount::FromStock TF_PdNew::request() const {
    StockCount::FromStock r;
    r.warehouse = AdvComboBox1->currentText();
    r.search = AdvEdit1->text().trimmed();
    const int cls = AdvComboBox2->currentIndex();
    // Index -1 (an empty combo) or an index outside classes_ leaves classCode and className unset,
    // which means no class condition.
    if (cls >= 0 && cls < int(classes_.size())) {
        r.classCode = classes_[std::size_t(cls)].code;
        r.className = classes_[std::size_t(cls)].name;
    }
    // A ticked condition whose operator index compareAt does not map is left out, just as if it
    // were unticked. If it maps, the edit's value becomes the number, for example 5 gives
    // Condition{op, 5.0}.
    if (CheckBox1->isChecked())
        if (auto op = StockCount::compareAt(ComboBox1->currentIndex()))
            r.quantity = StockCount::Condition{*op, AdvEdit2->value().toDouble()};
    if (CheckBox2->isChecked())
        if (auto op = StockCount::compareAt(ComboBox2->currentIndex()))
            r.cost = StockCount::Condition{*op, AdvEdit3->value().toDouble()};
    return r;
}

void TF_PdNew::BitBtn1Click() {
    // The text is empty when the user has no warehouses to choose from.
    if (AdvComboBox1->currentText().isEmpty()) {
        showRefusal(messages_, this,
                    Refusal{StockCount::ChooseWarehouseText, QStringLiteral("AdvComboBox1")});
        return;
    }
    // Only ticked edits are checked, so a bad number in an unticked edit does not block 确定.
    QList<NumberEdit*> numbers;
    if (CheckBox1->isChecked()) numbers << AdvEdit2;
    if (CheckBox2->isChecked()) numbers << AdvEdit3;
    for (NumberEdit* n : numbers) {
        if (n->hasProblem()) {
            showRefusal(messages_, this, Refusal{n->refusal(), n->objectName()});
            return;
        }
    }
    StockCount::Created made;
    // guarded returns false when the creation did not complete; made is then not used.
    const bool ok = guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        made = StockCount::createFromStock(dm_.db(), request(), QDateTime::currentDateTime());
    });
    if (!ok) return; // the dialog stays open
    // A refusal from createFromStock is shown and keeps the dialog open; sheet_ is set only when
    // no refusal comes back.
    if (showRefusal(messages_, this, made.refusal)) return;
    sheet_ = made.sheet;
    accept();
}
