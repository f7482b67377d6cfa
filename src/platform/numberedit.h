#pragma once

#include "numberentry.h"

#include <QLineEdit>

// A line edit for one number under the rules of NumberEntry. Every keystroke
// stays as typed: a text the field cannot take is marked, its reason and what
// the field takes appear as a tooltip (and through problemChanged(), for a
// status line), and the value stays that of the last text the field could
// take ("2." on the way to a refused "2.5"). So a form must refuse to save
// while one of its fields has a problem (firstProblem(), refusal()): its
// value is then not what the operator meant. Use the kinds below: a price
// (or cost), an amount of money, a quantity or a whole number.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    const NumberEntry::Rules& rules() const { return rules_; }
    // Negatives are taken by default; a field that refuses them says so.
    void setAllowNegative(bool allow);

    // The field's name in messages ("期初库存"); a labelled row sets it from
    // its caption.
    void setFieldName(const QString& name) { fieldName_ = name; }
    const QString& fieldName() const { return fieldName_; }

    NumberEntry::Problem problem() const { return problem_; }
    bool hasProblem() const { return problem_ != NumberEntry::Problem::None; }
    // "期初库存不能为负数，请重新输入！"; empty without a problem.
    QString refusal() const;

    // The value's exact text, or the operator's text while the field cannot
    // take it: it changes only when the value does, so a form can tell
    // whether anything changed.
    virtual QString valueText() const = 0;

    // The first field with a problem, in the given order; nullptr when all are fine.
    static NumberEdit* firstProblem(const QList<NumberEdit*>& fields);
    // A save (any confirmation: a button clicked, Enter, F5) calls this
    // before it reads its fields: a price typed with more decimals than it
    // keeps (12.345678) shows its rounded value (12.3457), as it does when it
    // loses the focus, so that nothing is saved before the operator has seen
    // it. A field rounded as it lost the focus to a click (the click on the
    // save button itself) was not seen either: it stops the save once too.
    // Returns the first such field (the save stops there, the focus on it),
    // nullptr when every field shows the value the operator has seen.
    static NumberEdit* showRounded(const QList<NumberEdit*>& fields);

Q_SIGNALS:
    // The reason and the hint ("只能是整数。请输入整数，如 12"), or empty once
    // the text is fine again.
    void problemChanged(const QString& text);

protected:
    NumberEdit(const NumberEntry::Rules& rules, QWidget* parent);
    // New rules for the field: its text is read again under them.
    void setRules(const NumberEntry::Rules& rules);
    // True while the typed text holds more decimals than the value keeps.
    virtual bool roundsTyped() const { return false; }

    // Takes a reading without problem as the value.
    virtual void take(const NumberEntry::Reading& reading) = 0;
    // The text of the value outside editing and while editing.
    virtual QString restingText() const = 0;
    virtual QString editingText() const { return restingText(); }
    // Whether leaving the field shows restingText() (money does; quantities
    // keep the digits as typed, an empty text showing 0).
    virtual bool reformatsOnLeave() const { return false; }

    // Shows the value (after a value was set): the resting or editing text.
    void showValue();
    // True while the text is the operator's and the field cannot take it.
    bool typedProblem() const { return typed_ && hasProblem(); }

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void setProblem(NumberEntry::Problem problem);
    void updateTip();

    NumberEntry::Rules rules_;
    NumberEntry::Problem problem_ = NumberEntry::Problem::None;
    QString fieldName_;
    bool showing_ = false; // the field itself is setting its text
    bool typed_ = false;   // the text is the operator's, not the value's
    // The typed text was rounded as the field lost the focus other than by the
    // keyboard: the operator may not have seen the rounded value yet.
    bool roundedUnseen_ = false;
};

// Money: holds an exact Currency value and shows every stored decimal while
// it is edited. Outside editing an amount shows two decimals and a price
// every decimal it keeps, at least two (1.0209, 12.50). A box is a PriceEdit
// or an AmountEdit.
class MoneyEdit : public NumberEdit {
    Q_OBJECT
public:
    Currency value() const { return value_; }
    void setValue(Currency value);
    QString valueText() const override;

protected:
    MoneyEdit(NumberEntry::Kind kind, QWidget* parent);
    void take(const NumberEntry::Reading& reading) override { value_ = reading.money; }
    QString restingText() const override { return NumberEntry::moneyShown(value_); }
    QString editingText() const override { return NumberEntry::moneyEdited(value_); }
    bool reformatsOnLeave() const override { return true; }
    bool roundsTyped() const override;

private:
    Currency value_;
};

// A unit price or a cost: up to four decimals (Kind::Money). Every box where
// a price or a cost is typed is one.
class PriceEdit : public MoneyEdit {
    Q_OBJECT
public:
    explicit PriceEdit(QWidget* parent = nullptr);

protected:
    QString restingText() const override { return value().priceText(); }
};

// Money that changes hands (a total, paid, received, a discount, a balance, a
// cash or bank movement, an expense): at most two decimals (Kind::Amount); a
// third is refused as too many decimals, never rounded away.
class AmountEdit : public MoneyEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr);

protected:
    // Two decimals while edited too ("0.00", "12.50"), or every decimal an
    // amount read from an older set keeps.
    QString editingText() const override { return value().priceText(); }
};

// A quantity (stock, weight), kept exactly as its decimal digits were typed.
class QuantityEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit QuantityEdit(QWidget* parent = nullptr);
    double value() const { return value_; }
    void setValue(double value);
    QString valueText() const override;
    // The most decimals the field takes (three for a document's quantities,
    // two for hours); more are refused as too many decimals.
    void setDecimals(int decimals);

protected:
    void take(const NumberEntry::Reading& reading) override { value_ = reading.quantity; }
    QString restingText() const override { return NumberEntry::quantityText(value_); }

private:
    double value_ = 0;
};

// A whole number (pages, counts); a fraction is refused, never cut.
class WholeNumberEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit WholeNumberEdit(QWidget* parent = nullptr);
    qint64 value() const { return value_; }
    void setValue(qint64 value);
    QString valueText() const override;

protected:
    void take(const NumberEntry::Reading& reading) override { value_ = reading.whole; }
    QString restingText() const override { return QString::number(value_); }

private:
    qint64 value_ = 0;
};
