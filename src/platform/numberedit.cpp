#include "numberedit.h"

#include <QFocusEvent>
#include <QToolTip>
#include <utility>

using NumberEntry::Kind;
using NumberEntry::Problem;

NumberEdit::NumberEdit(const NumberEntry::Rules& rules, QWidget* parent) : QLineEdit(parent), rules_(rules) {
    setToolTip(NumberEntry::hint(rules_));
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::onTextChanged);
}

void NumberEdit::setAllowNegative(bool allow) {
    NumberEntry::Rules rules = rules_;
    rules.allowNegative = allow;
    setRules(rules);
}

void NumberEdit::setRules(const NumberEntry::Rules& rules) {
    rules_ = rules;
    // The value is read again from its exact text: the text shown at rest may
    // be rounded (a price of 1.0209 shows 1.02). A value the program set is
    // marked only when it is negative, as showValue() does: an amount of four
    // decimals read from an older set stays as it is until it is typed again.
    const NumberEntry::Reading reading = NumberEntry::read(valueText(), rules_);
    if (reading.ok()) take(reading);
    setProblem(typed_ || reading.problem == Problem::Negative ? reading.problem : Problem::None);
    updateTip();
}

NumberEdit* NumberEdit::showRounded(const QList<NumberEdit*>& fields) {
    NumberEdit* first = nullptr;
    for (NumberEdit* f : fields) {
        if (!f || !f->typed_ || f->hasProblem()) continue;
        const bool unseen = std::exchange(f->roundedUnseen_, false);
        if (f->roundsTyped()) {
            f->showing_ = true;
            f->setText(f->hasFocus() ? f->editingText() : f->restingText());
            f->showing_ = false;
        } else if (!unseen) {
            continue;
        }
        if (!first) first = f;
    }
    if (first) first->setFocus();
    return first;
}

QString NumberEdit::refusal() const {
    return hasProblem() ? NumberEntry::refusal(fieldName_, problem_) : QString();
}

NumberEdit* NumberEdit::firstProblem(const QList<NumberEdit*>& fields) {
    for (NumberEdit* f : fields)
        if (f && f->hasProblem() && f->isVisibleTo(f->window())) return f;
    return nullptr;
}

void NumberEdit::onTextChanged(const QString& text) {
    if (showing_) return;
    typed_ = true;
    roundedUnseen_ = false;
    const NumberEntry::Reading reading = NumberEntry::read(text, rules_);
    if (reading.ok()) take(reading);
    setProblem(reading.problem);
}

void NumberEdit::updateTip() {
    const QString hint = NumberEntry::hint(rules_);
    setToolTip(hasProblem() ? NumberEntry::problemText(problem_) + QStringLiteral("。") + hint : hint);
}

void NumberEdit::setProblem(Problem problem) {
    if (problem == problem_) return;
    problem_ = problem;
    updateTip();
    if (problem == Problem::None) {
        setPalette(QPalette());
        QToolTip::hideText();
        Q_EMIT problemChanged(QString());
        return;
    }
    QPalette marked = palette();
    marked.setColor(QPalette::Base, QColor(255, 228, 225));
    setPalette(marked);
    if (hasFocus() && isVisible()) QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    Q_EMIT problemChanged(toolTip());
}

void NumberEdit::showValue() {
    showing_ = true;
    setText(hasFocus() && reformatsOnLeave() ? editingText() : restingText());
    showing_ = false;
    typed_ = false;
    roundedUnseen_ = false;
    setProblem(Problem::None);
    // A value the field refuses (a negative one read from the files) is
    // shown marked, so that a save asks for a new one.
    if (const Problem p = NumberEntry::read(valueText(), rules_).problem; p == Problem::Negative)
        setProblem(p);
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
    // Editing starts from every stored decimal, before the edit selects its text.
    const bool reformat = reformatsOnLeave() && !hasProblem() && event->reason() != Qt::PopupFocusReason;
    if (reformat) {
        showing_ = true;
        setText(editingText());
        showing_ = false;
    }
    QLineEdit::focusInEvent(event);
    // The text is selected however the box got the focus (a form that opens
    // on it, Enter from the field before), so that what is typed replaces
    // "0.00" rather than following its decimals; a click places the cursor.
    if (reformat && event->reason() != Qt::MouseFocusReason) selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (hasProblem() || event->reason() == Qt::PopupFocusReason) return;
    if (reformatsOnLeave() || text().trimmed().isEmpty()) {
        // Tab, Shift+Tab and a form moving on (Enter to the next box) leave
        // the rounded value in sight while the operator goes on; a click
        // elsewhere may be the click on the button that saves.
        const Qt::FocusReason reason = event->reason();
        if (typed_ && roundsTyped() && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::OtherFocusReason)
            roundedUnseen_ = true;
        showing_ = true;
        setText(restingText());
        showing_ = false;
    }
}

// ------------------------------------------------------------------ kinds

MoneyEdit::MoneyEdit(Kind kind, QWidget* parent) : NumberEdit({kind, true}, parent) {
    showValue();
}

PriceEdit::PriceEdit(QWidget* parent) : MoneyEdit(Kind::Money, parent) {}

AmountEdit::AmountEdit(QWidget* parent) : MoneyEdit(Kind::Amount, parent) {}

void MoneyEdit::setValue(Currency value) {
    value_ = value;
    showValue();
}

bool MoneyEdit::roundsTyped() const {
    return NumberEntry::roundsPrice(text());
}

QString MoneyEdit::valueText() const {
    return typedProblem() ? text() : NumberEntry::moneyEdited(value_);
}

QuantityEdit::QuantityEdit(QWidget* parent) : NumberEdit({Kind::Quantity, true}, parent) {
    showValue();
}

void QuantityEdit::setValue(double value) {
    value_ = value;
    showValue();
}

void QuantityEdit::setDecimals(int decimals) {
    NumberEntry::Rules rules = this->rules();
    rules.decimals = decimals;
    setRules(rules);
}

QString QuantityEdit::valueText() const {
    return typedProblem() ? text() : NumberEntry::quantityText(value_);
}

WholeNumberEdit::WholeNumberEdit(QWidget* parent) : NumberEdit({Kind::Whole, true}, parent) {
    showValue();
}

void WholeNumberEdit::setValue(qint64 value) {
    value_ = value;
    showValue();
}

QString WholeNumberEdit::valueText() const {
    return typedProblem() ? text() : QString::number(value_);
}
