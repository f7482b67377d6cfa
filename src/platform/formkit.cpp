/*
 * Builds form controls with their names and settings, and gives a form its keyboard behaviour.
 * DialogKeys filters key presses on the form and on each field of its enter order: Enter in a
 * field moves the focus on or presses a button, and bound keys and Esc are handled on the form.
 * ButtonRow makes its buttons through FormKit::button and binds their keys in a DialogKeys.
 * RememberedCombo reads its text from SysSetup.ini in restore() and writes it back on the
 * operator's choices. ChangeTracker takes a text snapshot of each watched field and compares
 * against it on demand.
 */
#include "formkit.h"

#include "inifile.h"
#include "numberedit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace FormKit {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With neither auto-default nor default, Enter in another field never presses this button;
    // pressOnEnter then lets Enter press it while it has the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    pressOnEnter(b);
    return b;
}

void pressOnEnter(QAbstractButton* button) {
    // The filter sits on the button itself, so it only sees Enter while the button has the focus;
    // on a disabled button the key is still consumed, with no click.
    onEnter(button, [button] {
        if (button->isEnabled()) button->click();
    });
}

QString fieldName(const QString& caption) {
    QString name = caption.trimmed();
    // Repeats after trimming, so "单价::" gives "单价"; a space before the colon stays, as in "名称 ：",
    // which gives "名称 ".
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

QLabel* fieldLabel(const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field, QWidget* button) {
    QLabel* label = fieldLabel(caption, field->parentWidget());
    // As the label's buddy, the field takes the focus when the caption's mnemonic is used.
    label->setBuddy(field);
    // Each logical column uses two grid columns: logical column 1 puts its caption in grid column
    // 2 and its field in grid column 3.
    grid->addWidget(label, row, column * 2);
    // Only a number field that has no name yet takes its name from the caption, so a name set
    // earlier is kept.
    if (auto* number = qobject_cast<NumberEdit*>(field); number && number->fieldName().isEmpty())
        number->setFieldName(fieldName(caption));
    if (!button) {
        grid->addWidget(field, row, column * 2 + 1);
        return;
    }
    // The field and its button share one box in the field's cell, and the field takes the spare
    // width.
    auto* box = new QHBoxLayout;
    box->setSpacing(2);
    box->addWidget(field, 1);
    box->addWidget(button);
    grid->addLayout(box, row, column * 2 + 1);
}

QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = named<QLineEdit>(name, parent);
    edit->setMaxLength(maxLength);
    return edit;
}

QGridLayout* fieldGrid() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    // Spare width goes to grid column 1, the fields of the first logical column.
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout* tickRow(const QList<QAbstractButton*>& ticks) {
    auto* row = new QHBoxLayout;
    for (QAbstractButton* tick : ticks) {
        // Spacing goes only between ticks; the stretch added after them keeps the row at the left.
        if (tick != ticks.first()) row->addSpacing(24);
        row->addWidget(tick);
    }
    row->addStretch();
    return row;
}

void setTabChain(const QList<QWidget*>& widgets) {
    // Links each widget to the next; with fewer than two widgets nothing changes.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

namespace {
// The filter is a child of the field it watches, so it is deleted with that field.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* field, std::function<void()> act) : QObject(field), act_(std::move(act)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Any modifiers are accepted here; returning true stops the key, so no other filter or
            // the field sees it.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                act_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> act_;
};
} // namespace

void onEnter(QWidget* field, std::function<void()> act) {
    new EnterFilter(field, std::move(act));
}

void followName(QLineEdit* box, QString& shown, const QString& stored) {
    if (stored == shown) return;
    // The box follows only while it still holds the last filled name. With shown "甲" and stored
    // "乙", a box reading "甲" becomes "乙", while a box reading "丙" keeps "丙".
    if (box->text() == shown) {
        box->setText(stored);
        box->setCursorPosition(0);
        // The tooltip changes only if it also carried the old name.
        if (box->toolTip() == shown) box->setToolTip(stored);
    }
    shown = stored;
}

} // namespace FormKit

// ------------------------------------------------------------- DialogKeys

DialogKeys::DialogKeys(QWidget* form) : QObject(form), form_(form) {
    // Keys the focused control did not use arrive here and go to formKey.
    form_->installEventFilter(this);
}

void DialogKeys::setEnterOrder(const QList<QWidget*>& order) {
    // The filters of the previous order come off first, including those on the line edits inside
    // editable drop-downs, so fields left out of the new order stop reacting to Enter.
    for (QWidget* w : std::as_const(order_)) {
        w->removeEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->removeEventFilter(this);
    }
    order_ = order;
    for (QWidget* w : std::as_const(order_)) {
        w->installEventFilter(this);
        // An editable drop-down's line edit receives the key presses, so it needs the filter as
        // well.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

void DialogKeys::bind(int key, QAbstractButton* button) {
    // Binding a key again replaces its button. A deleted button becomes null through the QPointer,
    // and formKey then treats the key as unbound.
    bound_.insert(key, button);
}

QWidget* DialogKeys::fieldOf(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return nullptr;
    if (order_.contains(w)) return w;
    // The line edit of an editable drop-down stands for the drop-down.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->lineEdit() == w)
        return order_.contains(combo) ? combo : nullptr;
    return nullptr;
}

bool DialogKeys::focusNext(QWidget* from) {
    QWidget* field = fieldOf(from);
    if (!field) return false;
    // Searches forward only, skipping disabled or hidden fields. From the last field nothing moves
    // and the call returns false.
    for (qsizetype i = order_.indexOf(field) + 1; i < order_.size(); ++i) {
        QWidget* next = order_[i];
        if (!next->isEnabled() || !next->isVisibleTo(form_)) continue;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool DialogKeys::formKey(int key) {
    if (key == Qt::Key_Escape && beforeEscape && beforeEscape()) return true;
    if (QAbstractButton* b = bound_.value(key)) {
        // A bound key is consumed even when its button is disabled or hidden, so an Esc bound to a
        // disabled button does not close the form.
        if (b->isEnabled() && b->isVisibleTo(form_)) b->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // A dialog is rejected, so a running exec() returns; any other form is closed.
        if (auto* dialog = qobject_cast<QDialog*>(form_))
            dialog->reject();
        else
            form_->close();
        return true;
    }
    // A dialog has no default button: Enter outside the order does nothing.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == form_) {
        // Keys the focused control left unused reach the form.
        if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
        return formKey(key->key());
    }
    // In a field only a bare Enter is handled; every other key passes on to the field.
    if (!enter || (key->modifiers() & ~(Qt::KeypadModifier))) return false;
    QWidget* field = fieldOf(watched);
    if (!field) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(field)) {
        b->click();
        return true;
    }
    // Enter is consumed even when no field follows, so it never reaches the form.
    focusNext(field);
    return true;
}

// -------------------------------------------------------------- ButtonRow

ButtonRow::ButtonRow(QWidget* parent, DialogKeys* keys) : parent_(parent), keys_(keys) {
    setSpacing(8);
    // The leading stretch pushes every button added later to the right.
    addStretch();
}

QPushButton* ButtonRow::add(const QString& caption, const char* name, int key) {
    QPushButton* b = FormKit::button(caption, name, parent_);
    addWidget(b);
    // A key of 0 means no key, and without a DialogKeys the key is ignored.
    if (key != 0 && keys_) keys_->bind(key, b);
    return b;
}

// -------------------------------------------------------- RememberedCombo

RememberedCombo::RememberedCombo(const QString& formName, const char* name, QWidget* parent)
    : QComboBox(parent), formName_(formName) {
    setObjectName(QString::fromLatin1(name));
    // activated fires only on the operator's choice, not on setCurrentIndex, so restore() writes
    // nothing back.
    connect(this, &QComboBox::activated, this, [this] { remember(); });
}

void RememberedCombo::restore() {
    IniFile ini(IniFile::sysSetupPath());
    // With no stored value the combo is left alone; a stored empty string still counts as a value.
    if (!ini.valueExists(formName_, objectName())) return;
    const QString text = ini.readString(formName_, objectName());
    // MatchFixedString compares without regard to case.
    const int index = findText(text, Qt::MatchFixedString);
    if (isEditable()) {
        // An editable combo selects the match, or nothing at index -1, and then shows the stored
        // text, so text that is not in the list comes back too.
        setCurrentIndex(index);
        setEditText(text);
    } else if (index >= 0) {
        setCurrentIndex(index);
    }
    // Edits of an editable drop-down count once they are finished.
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::editingFinished, this, &RememberedCombo::remember,
                Qt::UniqueConnection);
}

void RememberedCombo::remember() {
    SysSetup::writeString(formName_, objectName(), currentText());
}

// ---------------------------------------------------------- ChangeTracker

void ChangeTracker::watch(const QList<QWidget*>& fields) {
    for (QWidget* f : fields)
        fields_ << f;
    // Fields pile up across calls, and the snapshot is then retaken for all of them, which drops
    // any older clean values.
    markClean();
}

void ChangeTracker::markClean() {
    clean_.clear();
    for (const QPointer<QWidget>& f : std::as_const(fields_))
        clean_ << valueOf(f);
}

bool ChangeTracker::isModified() const {
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (valueOf(fields_[i]) != clean_.value(i)) return true;
    return false;
}

QString ChangeTracker::valueOf(const QWidget* field) {
    if (!field) return {};
    // NumberEdit is tested first so that a number field compares by its value text. QDateTimeEdit
    // is tested before QAbstractSpinBox, which it derives from.
    if (auto* n = qobject_cast<const NumberEdit*>(field)) return n->valueText();
    if (auto* e = qobject_cast<const QLineEdit*>(field)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(field)) return c->currentText();
    if (auto* b = qobject_cast<const QAbstractButton*>(field))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* d = qobject_cast<const QDateTimeEdit*>(field)) return d->dateTime().toString(Qt::ISODate);
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(field)) return s->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(field)) return p->toPlainText();
    // An unknown widget always yields empty text, so it never counts as changed.
    return {};
}
