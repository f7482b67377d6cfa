/*
 * Builds the save-mode prompt: four read-only amounts laid out two per row, a choice between draft
 * and posting, and 确定/取消 buttons that accept or reject the dialog. The choice is read from
 * SysSetup (section F_Hint, key RadioButton1) when the dialog is built and written back at once
 * and on every later change. The next prompt therefore proposes whatever was last chosen.
 * askSaveMode runs the dialog modally and turns the outcome into a mode or nothing.
 */
#include "TF_Hint.h"

#include "formkit.h"
#include "inifile.h"
#include "modal.h"
#include "numberedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_Hint");
const QString kKey = QStringLiteral("RadioButton1");

// Amounts are for display only: read-only, right-aligned and out of the tab chain, so keyboard
// focus never lands in them.
MoneyEdit* amountBox(const char* name, Currency value, QWidget* parent) {
    auto* e = FormKit::named<AmountEdit>(name, parent);
    e->setValue(value);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}
} // namespace

TF_Hint::TF_Hint(const SaveModePrompt& prompt, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Hint"));
    setWindowTitle(QStringLiteral("保存单据提示"));

    auto* amounts = new QGroupBox(QStringLiteral("付款提示"), this);
    auto* grid = new QGridLayout(amounts);
    AdvEdit1 = amountBox("AdvEdit1", prompt.due, amounts);
    AdvEdit2 = amountBox("AdvEdit2", prompt.paid, amounts);
    AdvEdit3 = amountBox("AdvEdit3", prompt.discount, amounts);
    AdvEdit4 = amountBox("AdvEdit4", prompt.debt, amounts);
    int row = 0;
    for (auto [label, caption, edit] :
         {std::tuple{&Label3, prompt.dueCaption, AdvEdit1}, std::tuple{&Label4, prompt.paidCaption, AdvEdit2},
          std::tuple{&Label5, prompt.discountCaption, AdvEdit3},
          std::tuple{&Label6, prompt.debtCaption, AdvEdit4}}) {
        *label = FormKit::fieldLabel(caption, amounts);
        // Pairs fill two per grid row. The counter gives row/2 as the grid row and (row%2)*2 as
        // the label's column, with the edit one column to the right. So the third pair (row 2)
        // lands on grid row 1, columns 0 and 1, and the fourth pair on grid row 1, columns 2 and
        // 3.
        grid->addWidget(*label, row / 2, (row % 2) * 2);
        grid->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    }

    auto* modes = new QGroupBox(QStringLiteral("保存方式提示"), this);
    auto* modeLayout = new QVBoxLayout(modes);
    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", modes);
    RadioButton1->setText(QStringLiteral("临时保存"));
    auto* label1 = new QLabel(QStringLiteral("临时保存该单据，并不影响库存和财务信息。可以\n"
                                             "用单据录入窗口中的“打开”按钮打开该单据，以\n"
                                             "便对该单据进行修改。"),
                              modes);
    label1->setObjectName(QStringLiteral("Label1"));
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", modes);
    RadioButton2->setText(QStringLiteral("直接保存"));
    auto* label2 = new QLabel(QStringLiteral("直接保存该单据，并影响库存和财务信息，保存后\n"
                                             "的单据将不能被修改。"),
                              modes);
    label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {label1, label2})
        l->setContentsMargins(20, 0, 0, 6);
    modeLayout->addWidget(RadioButton1);
    modeLayout->addWidget(label1);
    modeLayout->addWidget(RadioButton2);
    modeLayout->addWidget(label2);

    auto* keys = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys);
    Button1 = buttons->add(QStringLiteral("确定(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("取消(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(amounts);
    layout->addWidget(modes);
    layout->addLayout(buttons);

    // The proposal: the choice last made, else posting.
    if (SysSetup::readBool(kSection, kKey, false))
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
    // Without the right to post, the remembered choice is overridden: 直接保存 is disabled and the
    // draft is forced.
    if (!prompt.postAllowed) {
        RadioButton2->setEnabled(false);
        RadioButton1->setChecked(true);
    }
    // Storing the initial state right away means a forced draft also becomes the proposal for the
    // next prompt, even on a form that may post.
    remember();
    // Each choice is kept the moment it is made.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { remember(); });
    Button1->setFocus();
}

// The two radio buttons share the group box as parent and exclude each other. So a single toggled
// connection on RadioButton1 sees every change, and this test alone decides between the draft and
// posting.
TDocumentSaveMode TF_Hint::mode() const {
    return RadioButton1->isChecked() ? TDocumentSaveMode::dsmDraft : TDocumentSaveMode::dsmPost;
}

// Writes only when the stored value differs from RadioButton1, or when the key reads back as an
// empty string. The second test makes an absent key get created even when its false default
// already matches an unchecked draft button.
void TF_Hint::remember() {
    if (SysSetup::readBool(kSection, kKey, false) != RadioButton1->isChecked() ||
        SysSetup::readString(kSection, kKey).isEmpty())
        SysSetup::writeBool(kSection, kKey, RadioButton1->isChecked());
}

std::optional<TDocumentSaveMode> askSaveMode(QWidget* parent, const SaveModePrompt& prompt) {
    TF_Hint dialog(prompt, parent);
    // Any result but Accepted, including 取消 or Esc, yields nullopt. The dialog lives on the stack,
    // so mode() is read before it is destroyed.
    if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.mode();
}
