#pragma once

#include "currency.h"
#include "datagrid.h"
#include "statement.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class LineGridModel;
class LineGridDelegate;
class Messages;

// The editors of the line grid, one function per kind of cell. Each returns a
// line edit (or any widget whose user property holds the value) parented to
// `parent`; the grid fills it and reads it back.
namespace LineGridEditors {
// A price or cost: kept to four decimals; a fifth typed rounds (tie to even),
// as a PriceEdit does: Enter and Tab first show the rounded value in the
// editor, which stays open (see LineGrid::showRounded).
QWidget* createMoneyEditor(QWidget* parent);
// An amount of money: up to two decimals; a third cannot be typed.
QWidget* createAmountEditor(QWidget* parent);
// A quantity: kept as typed; a text that is no quantity is refused when the
// edit ends, with the reason (NumberEntry's rules).
QWidget* createQuantityEditor(QWidget* parent);
// Free text (a line remark).
QWidget* createTextEditor(QWidget* parent);
} // namespace LineGridEditors

// The editable grid of a document's lines. It shows the rows of one statement
// (usually over the scratch table of the lines being entered), read whole, and
// keeps everything of the data grid: footer sums, the "Grid.ini" layout, the
// column chooser, export and print.
//
// Every row is known by its key field (the line's identity). Only the fields
// named editable can be typed into; a field can further be made read-only by
// a right. A typed value is never written by the grid itself: it goes to the
// edit handler, which writes it (or refuses it with a text shown to the
// operator); after a write the grid reads the statement again and returns to
// the same line and column, wherever the line now stands. The grid owns its
// model: give it a statement (setSource), never another model.
class LineGrid : public DataGrid {
    Q_OBJECT
public:
    // Money is a price or cost (four decimals), Amount money that changes
    // hands (two decimals).
    enum class FieldKind { Text, Money, Amount, Quantity };

    // The value a handler receives: Currency for a money or amount field
    // (exact), double for a quantity, QString for text. Returns the text
    // of a refusal (shown with the caption "系统信息"; an empty text refuses
    // without a message), or nullopt once the value is written. A refused
    // value is not kept: the cell shows what it had.
    using EditHandler = std::function<std::optional<QString>(const QVariant& rowKey, const QString& field,
                                                             const QVariant& value)>;

    explicit LineGrid(QWidget* parent = nullptr);
    ~LineGrid() override;

    // The statement whose rows the grid shows, its connection and the field
    // that keys each row. Runs it at once; false (see lastError) on failure.
    bool setSource(const QSqlDatabase& db, const Statement& statement, const QString& keyField);
    // Runs the statement again and returns to the current line and column.
    bool reload();
    QString lastError() const { return lastError_; }

    // Column titles by field; a field without one is titled with its name.
    void setFieldTitles(const QHash<QString, QString>& titles);

    // The fields that can be typed into; every other column is read-only.
    void setEditableFields(const QStringList& fields);
    // Read-only by right: the field stays listed as editable but cannot be
    // typed into while this is set (its "…" button still works).
    void setFieldReadOnly(const QString& field, bool readOnly);
    bool isFieldEditable(const QString& field) const;

    // How a field is edited and shown. A money field shows every decimal it
    // keeps (two to four), an amount two.
    void setFieldKind(const QString& field, FieldKind kind);
    FieldKind fieldKind(const QString& field) const;
    // The most decimals a quantity field takes; more are refused naming the
    // column, as the quantity boxes refuse them.
    void setQuantityDecimals(const QString& field, int decimals);

    // Yes/no fields stored as 0/1: shown as a tick, read as bool.
    void setCheckFields(const QStringList& fields);
    bool isCheckField(const QString& field) const { return checks_.contains(field); }

    // Fields with a "…" button in their cells (see buttonClicked).
    void setButtonFields(const QStringList& fields);
    bool hasButton(const QString& field) const;
    // Where the button of a cell lies, in viewport coordinates (empty when
    // the field has none or the cell is not shown).
    QRect buttonRect(int row, const QString& field) const;

    // Refusals are shown through the grid's messages (setMessages).
    void setEditHandler(EditHandler handler);

    int rowCount() const;
    // Whether the line `key`, taken at `price` × `qty`, and the total of every
    // line's `priceField` × `qtyField` (each a Currency::lineAmount) stay
    // within the money range.
    bool amountsFit(const QVariant& key, const QString& priceField, const QString& qtyField, Currency price,
                    double qty) const;
    QVariant keyAt(int row) const;
    int rowOfKey(const QVariant& key) const; // -1 when none
    QVariant value(int row, const QString& field) const;
    QVariant currentKey() const;  // invalid when no line is current
    QString currentField() const; // empty when no cell is current
    // Makes a cell current; false when the key or the field is not shown.
    bool setCurrentCell(const QVariant& key, const QString& field);

    // A save calls this first, as it calls NumberEdit::showRounded for its
    // boxes: a price typed into an open cell with more decimals than it keeps
    // shows its rounded value in the cell, which stays open; a price the
    // grid took rounded when a click ended its edit becomes the current cell.
    // True when it so stopped the save (once for each such price).
    bool showRounded();

public Q_SLOTS:
    // Asks for the removal of the current line (removeRequested), as the
    // Del key does.
    void requestRemove();

Q_SIGNALS:
    void buttonClicked(const QVariant& rowKey, const QString& field);
    // Enter on the last editable cell of the last line (or in an empty grid).
    void enterPastLastCell();
    void removeRequested(const QVariant& rowKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class LineGridDelegate;
    struct PendingEdit {
        QVariant key;
        QString field;
        QVariant value;
        std::optional<QString> refusal; // the typed text was no value: shown, nothing written
    };
    bool isColumnEditable(int column) const;
    bool hasButtonAt(int column) const;
    // Enter on the current cell, or on the cell just edited.
    void commitAndAdvance(QWidget* editor);
    // Shows the rounded value of a price typed with more decimals than it
    // keeps in the open editor; false when there is none.
    bool showRoundedIn(QWidget* editor);
    void advance();
    void applyEdit(const PendingEdit& edit);
    void emitButton(const QModelIndex& index);

    LineGridModel* model_ = nullptr;
    LineGridDelegate* delegate_ = nullptr;
    QSqlDatabase db_;
    Statement statement_;
    QString keyField_;
    QString lastError_;
    QSet<QString> editable_;
    QSet<QString> readOnly_;
    QSet<QString> buttons_;
    QSet<QString> checks_;
    QHash<QString, FieldKind> kinds_;
    QHash<QString, int> quantityDecimals_;
    EditHandler handler_;

    QPersistentModelIndex editing_;      // the cell whose editor is open
    std::optional<PendingEdit> pending_; // committed, not yet applied
    struct RoundedCell {
        QVariant key;
        QString field;
    };
    std::optional<RoundedCell> roundedUnseen_; // a price rounded as a click ended its edit
    bool advanceAfterClose_ = false;
    bool applying_ = false;
    int inCurrentChange_ = 0;
};
