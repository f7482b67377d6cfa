#pragma once

#include "codes.h"
#include "currency.h"

#include <QDialog>
#include <QString>
#include <optional>

class MoneyEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What a document form shows in the save-mode prompt: its four amounts under
// its own captions, and whether the operator may post this kind of document.
struct SaveModePrompt {
    QString dueCaption = QStringLiteral("本单应付金额：");
    QString paidCaption = QStringLiteral("本单实付金额：");
    QString discountCaption = QStringLiteral("本单优惠金额：");
    QString debtCaption = QStringLiteral("本单欠款金额：");
    Currency due;
    Currency paid;
    Currency discount;
    Currency debt;
    bool postAllowed = true; // without the right only "临时保存" can be chosen
};

// "保存单据提示": store the document as a draft ("临时保存") or post it
// ("直接保存"). The choice last made is proposed the next time, for every
// form and operator of this program folder ("SysSetup.ini", section F_Hint,
// key RadioButton1: true for the draft); without a remembered choice posting
// is proposed.
class TF_Hint : public QDialog {
    Q_OBJECT
public:
    explicit TF_Hint(const SaveModePrompt& prompt, QWidget* parent = nullptr);

    TDocumentSaveMode mode() const;

    QLabel* Label3 = nullptr; // captions of the four amounts
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;
    MoneyEdit* AdvEdit2 = nullptr;
    MoneyEdit* AdvEdit3 = nullptr;
    MoneyEdit* AdvEdit4 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // 临时保存
    QRadioButton* RadioButton2 = nullptr; // 直接保存
    QPushButton* Button1 = nullptr;       // 确定(F5)
    QPushButton* Button2 = nullptr;       // 取消(Esc)

private:
    void remember();
};

// Shows the prompt modally: the mode chosen, nullopt on cancel.
std::optional<TDocumentSaveMode> askSaveMode(QWidget* parent, const SaveModePrompt& prompt);
