#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The building blocks of the program's forms: controls made with their
// control names, labelled rows, button rows with their keys, the keys of a
// dialog, a drop-down that remembers its text, and the test of whether the
// operator changed anything.
namespace FormKit {

// A new widget of type W with its control name as objectName (the name
// "SysSetup.ini" and "Grid.ini" keys use).
template <class W> W* named(const char* name, QWidget* parent) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A push button that Enter presses only when it has the focus (never as a
// dialog's default button).
QPushButton* button(const QString& caption, const char* name, QWidget* parent);
// Enter presses `button` when it has the focus, as a button made by button()
// (a button that is no dialog's default ignores Enter by itself).
void pressOnEnter(QAbstractButton* button);

// The caption without its colon: "期初库存：" gives "期初库存".
QString fieldName(const QString& caption);

// A caption right-aligned before its field.
QLabel* fieldLabel(const QString& caption, QWidget* parent);

// Caption and field, with an optional button beside the field, in one row of
// a grid: the caption in grid column 2 × column, the field in the next. A
// number field takes the caption as its name in messages.
void addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
            QWidget* button = nullptr);

// A line edit with its control name that takes at most `maxLength` characters.
QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent);

// The grid of an editor's captioned rows: 6 pixels between caption and field,
// 8 between rows; the fields of grid column 1 take the width.
QGridLayout* fieldGrid();

// Tick boxes side by side, 24 pixels apart, from the left.
QHBoxLayout* tickRow(const QList<QAbstractButton*>& ticks);

// Tab walks the widgets in the order given.
void setTabChain(const QList<QWidget*>& widgets);

// Enter in `field` runs `act` and goes no further; set after a form's
// DialogKeys, it comes before their walk.
void onEnter(QWidget* field, std::function<void()> act);

// A record's name that `box` shows (`shown`, as the form last filled it),
// now held in the books as `stored` (renamed elsewhere): the box shows the
// stored name from its start, unless the operator typed over it; `shown`
// becomes the stored name either way.
void followName(QLineEdit* box, QString& shown, const QString& stored);

} // namespace FormKit

// The keys of a form:
// - Enter in a field of the enter order moves the focus to the next field
//   that is shown and enabled; in a button of the order it presses the
//   button. Enter presses no default button.
// - A bound key ("保存(F5)": F5) presses its button while it is enabled.
// - Esc first asks `beforeEscape` (a form closes an open panel there and
//   answers true); otherwise it presses the button bound to Esc, or else
//   rejects a dialog / closes the form.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    explicit DialogKeys(QWidget* form);

    // The fields Enter walks through, in order. May be set again (a form in
    // another mode walks other fields).
    void setEnterOrder(const QList<QWidget*>& order);
    const QList<QWidget*>& enterOrder() const { return order_; }
    void bind(int key, QAbstractButton* button);

    std::function<bool()> beforeEscape;

    // Moves the focus on from `from` (a field of the order, or the line edit of
    // one); false when no field follows.
    bool focusNext(QWidget* from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fieldOf(QObject* watched) const;
    bool formKey(int key);

    QWidget* form_;
    QList<QWidget*> order_;
    QHash<int, QPointer<QAbstractButton>> bound_;
};

// A row of buttons at the right, each with its caption ("保存(F5)",
// "退出(Esc)") and the key that presses it.
class ButtonRow : public QHBoxLayout {
public:
    // The buttons are children of `parent`; keys are bound in `keys`.
    ButtonRow(QWidget* parent, DialogKeys* keys);
    QPushButton* add(const QString& caption, const char* name, int key = 0);

private:
    QWidget* parent_;
    DialogKeys* keys_;
};

// A drop-down that remembers its text in "SysSetup.ini": section = the form's
// name, key = the control's objectName. restore() (after the items are
// filled) shows the remembered text; each choice and each finished edit of
// the operator is written at once.
class RememberedCombo : public QComboBox {
    Q_OBJECT
public:
    RememberedCombo(const QString& formName, const char* name, QWidget* parent);
    // Shows the remembered text; without one the combo stays as it is. A
    // fixed list shows it only when it is one of its items.
    void restore();

private:
    void remember();
    QString formName_;
};

// Whether the operator changed a form's fields since they were filled: a
// snapshot of the fields' values, compared on demand. Knows line edits (a
// number field by its value), drop-downs, check boxes, spin boxes, date
// edits and plain-text edits.
class ChangeTracker {
public:
    void watch(const QList<QWidget*>& fields);
    // The values as they are now count as unchanged.
    void markClean();
    bool isModified() const;

    static QString valueOf(const QWidget* field);

private:
    QList<QPointer<QWidget>> fields_;
    QStringList clean_;
};
