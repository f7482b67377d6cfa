/*
 * Shows the rows of an SQL statement as a grid in which chosen fields can be edited in place, with
 * edits handed to a handler instead of being written to the model. setSource stores the
 * connection, statement and key field, and reload runs the statement, fills LineGridModel and puts
 * the current cell back on the same key. LineGridDelegate builds a line editor for each field
 * kind, paints the "…" buttons and turns Enter inside an editor into commit-and-advance.
 * commitData only records the typed value in pending_. closeEditor applies it through applyEdit
 * once the editor is closed, and then makes any Tab move or advance. A price with too many
 * decimals is shown rounded before Enter or Tab commits it; roundedUnseen_ remembers a rounded
 * price that a click committed unseen, so showRounded can show it later.
 */
#include "linegrid.h"

#include "currency.h"
#include "messages.h"
#include "numberentry.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// A plain decimal number: optional minus, up to twelve integer digits and up
// to `decimals` decimals (any number of them when `decimals` is negative).
// Typing one more decimal than the field takes is refused.
QLineEdit* numberEditor(QWidget* parent, int decimals) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With decimals 2 the pattern becomes -?\d{0,12}(\.\d{0,2})?, so typing "12.345" is refused at
    // the third decimal; with -1 it becomes \d*, so any number of decimals is accepted. Empty text
    // and a lone "-" still match, because every part is optional.
    const QString places = decimals < 0 ? QStringLiteral("*") : QStringLiteral("{0,%1}").arg(decimals);
    const QString pattern = QStringLiteral(R"(-?\d{0,12}(\.\d%1)?)").arg(places);
    // The validator is parented to the edit, so it is deleted together with the editor.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

NumberEntry::Reading readQuantity(const QString& text, int decimals) {
    // Negatives are read: whether a line takes one is its document's rule.
    return NumberEntry::read(text, NumberEntry::Rules{NumberEntry::Kind::Quantity, true, decimals});
}

bool isPlainNumber(const QString& text) {
    // Accepts surrounding spaces, an optional minus, and digits with an optional fraction or a
    // leading dot: "12", "12." and ".5" pass, while ".", "+1", "1e3" and "1,000" fail.
    static const QRegularExpression re(QStringLiteral(R"(^\s*-?(\d+(\.\d*)?|\.\d+)\s*$)"));
    return re.match(text).hasMatch();
}

// The width of the "…" button at the right of a cell.
QRect cellButtonRect(const QRect& cell) {
    // Takes the rightmost w pixels of the cell, at most 18 and at most half the width. For a cell
    // at x 0 with width 100, right() is 99, w is 18 and the button spans x 82 to 99; a 30-pixel
    // cell gets a 15-pixel button.
    const int w = std::min(18, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

// Lets a Currency held in a QVariant read as text and as a number, so that a
// money value bound to a statement as it is stores its exact decimal text.
void registerCurrencyConversions() {
    static const bool done = [] {
        const QMetaType currency = QMetaType::fromType<Currency>();
        if (!QMetaType::hasRegisteredConverterFunction(currency, QMetaType::fromType<QString>()))
            QMetaType::registerConverter<Currency, QString>(&Currency::toText);
        if (!QMetaType::hasRegisteredConverterFunction(currency, QMetaType::fromType<double>()))
            QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
        return true;
    }();
    (void)done;
}
} // namespace

namespace LineGridEditors {
QWidget* createMoneyEditor(QWidget* parent) {
    // Decimals beyond the fourth are taken and rounded when the edit ends
    // (Currency::parse), as every price box does.
    return numberEditor(parent, -1);
}

QWidget* createAmountEditor(QWidget* parent) {
    // The validator allows at most Currency::CentDecimals decimals, so amounts cannot be typed
    // with more.
    return numberEditor(parent, Currency::CentDecimals);
}

QWidget* createQuantityEditor(QWidget* parent) {
    // Every key is taken: a text that is no quantity is refused with a
    // message when the edit ends, never swallowed while typing.
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QWidget* createTextEditor(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}
} // namespace LineGridEditors

// The rows of the statement, held whole. It never writes: edits go through
// the grid's handler, after which the grid reads the statement again.
class LineGridModel : public QAbstractTableModel {
public:
    // The grid is the model's QObject parent, and the model asks it for each field's check and
    // editable rules.
    explicit LineGridModel(LineGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // The model is a flat table, so a valid parent index has no rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(fields_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Every role other than display and edit gets an invalid QVariant.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const QVariant& v = rows_[index.row()][index.column()];
        // A check field is stored as a number and shown as a bool: 2 gives true, and 0 or a null
        // value gives false.
        if (grid_->isCheckField(fields_[index.column()])) return QVariant(v.toInt() != 0);
        return v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < fields_.size())
            return titles_.value(fields_[section], fields_[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editability is asked of the grid on each call, so a later setFieldReadOnly takes effect
        // without a reset.
        if (grid_->isFieldEditable(fields_[index.column()])) f |= Qt::ItemIsEditable;
        return f;
    }

    const QStringList& fields() const { return fields_; }
    QString field(int column) const {
        return column >= 0 && column < fields_.size() ? fields_[column] : QString();
    }
    QVariant key(int row) const {
        // Gives an invalid QVariant for a row out of range or when no key column is set.
        return row >= 0 && row < rowCount() && keyColumn_ >= 0 ? rows_[row][keyColumn_] : QVariant();
    }

    // Replaces fields, rows and key column in one reset; the view loses its current index, which
    // reload sets again afterwards.
    void replace(QStringList fields, std::vector<QVariantList> rows, int keyColumn) {
        beginResetModel();
        fields_ = std::move(fields);
        rows_ = std::move(rows);
        keyColumn_ = keyColumn;
        endResetModel();
    }
    QStringList titleFields() const { return titles_.keys(); }
    void setTitles(const QHash<QString, QString>& titles) {
        titles_ = titles;
        // The header signal needs a valid section range, so nothing is emitted while there are no
        // columns.
        if (!fields_.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(fields_.size()) - 1);
    }

private:
    LineGrid* grid_;
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int keyColumn_ = -1;
    QHash<QString, QString> titles_;
};

// Wraps the data grid's own delegate, which keeps painting the cells, and
// adds the editors, the "…" buttons and Enter inside an editor.
class LineGridDelegate : public QStyledItemDelegate {
public:
    // base_ is the view's delegate from before this one was installed; when it is null, the plain
    // QStyledItemDelegate behaviour is used.
    LineGridDelegate(LineGrid* grid, QAbstractItemDelegate* base)
        : QStyledItemDelegate(grid), grid_(grid), base_(base) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!grid_->hasButtonAt(index.column())) {
            paintCell(painter, option, index);
            return;
        }
        // The cell content is painted in a rectangle narrowed to end just left of the button, so
        // text does not run under it.
        const QRect button = cellButtonRect(option.rect);
        QStyleOptionViewItem cell(option);
        cell.rect.setRight(button.left() - 1);
        paintCell(painter, cell, index);
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, painter, w);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Row sizes follow the wrapped delegate, so adding the editors and buttons does not change
        // the layout.
        return base_ ? base_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Text, like any field without a kind, gets the plain text editor.
        switch (kindOf(index)) {
        case LineGrid::FieldKind::Money:
            return LineGridEditors::createMoneyEditor(parent);
        case LineGrid::FieldKind::Amount:
            return LineGridEditors::createAmountEditor(parent);
        case LineGrid::FieldKind::Quantity:
            return LineGridEditors::createQuantityEditor(parent);
        case LineGrid::FieldKind::Text:
            break;
        }
        return LineGridEditors::createTextEditor(parent);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Prepares two forms of the value: text for a QLineEdit, and a typed value for any other
        // editor through its user property.
        const QVariant v = index.data(Qt::EditRole);
        const LineGrid::FieldKind kind = kindOf(index);
        QString text;
        QVariant typed;
        switch (kind) {
        case LineGrid::FieldKind::Money:
        case LineGrid::FieldKind::Amount: {
            Currency c;
            // A value Currency cannot read is left as a default-constructed Currency instead of
            // reaching the editor as an error.
            try {
                c = Currency::fromVariant(v);
            } catch (const std::exception&) {
            }
            text = c.priceText();
            typed = QVariant::fromValue(c);
            break;
        }
        case LineGrid::FieldKind::Quantity: {
            const double q = Quantity::fromVariant(v);
            text = Quantity::toText(q);
            typed = q;
            break;
        }
        case LineGrid::FieldKind::Text:
            text = v.isNull() ? QString() : v.toString();
            typed = text;
            break;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
            return;
        }
        const QMetaProperty user = editor->metaObject()->userProperty();
        // An editor with no user property is left empty.
        if (user.isValid()) user.write(editor, typed);
    }

    // Writing is the grid's: see LineGrid::commitData.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect r = option.rect;
        // The editor stops short of the button, so the button can still be clicked while the cell
        // is being edited.
        if (grid_->hasButtonAt(index.column())) r.setRight(cellButtonRect(option.rect).left() - 1);
        editor->setGeometry(r);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (grid_->hasButtonAt(index.column())) {
            const QRect button = cellButtonRect(option.rect);
            const QEvent::Type t = event->type();
            // A press on the button passes on; a left-button release or double click inside it is
            // consumed, and only the release emits buttonClicked.
            if (t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton && button.contains(me->position().toPoint())) {
                    if (t == QEvent::MouseButtonRelease) grid_->emitButton(index);
                    return true;
                }
            }
        }
        // Every event that is not on a button goes to the wrapped delegate, which keeps its own
        // handling such as toggling checks.
        return base_ ? base_->editorEvent(event, model, option, index)
                     : QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // The value in an editor as the handler receives it; nullopt when the
    // text is empty or not a number.
    // `decimals`: the most a quantity takes (-1: a quantity's own limit).
    std::optional<QVariant> valueOf(QWidget* editor, LineGrid::FieldKind kind, int decimals = -1) const {
        QVariant raw;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            raw = line->text();
        } else {
            const QMetaProperty user = editor->metaObject()->userProperty();
            if (!user.isValid()) return std::nullopt;
            raw = user.read(editor);
        }
        switch (kind) {
        case LineGrid::FieldKind::Money:
        case LineGrid::FieldKind::Amount: {
            // A Currency from a custom editor is passed on unchanged.
            if (raw.metaType() == QMetaType::fromType<Currency>()) return raw;
            if (raw.typeId() == QMetaType::QString) {
                // Text must be a plain decimal before Currency::parse sees it, so a form such as
                // "1e3" is refused even if parse could read it.
                if (!isPlainNumber(raw.toString())) return std::nullopt;
                if (auto c = Currency::parse(raw.toString())) return QVariant::fromValue(*c);
                return std::nullopt;
            }
            try {
                return QVariant::fromValue(Currency::fromVariant(raw));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
        case LineGrid::FieldKind::Quantity: {
            if (raw.typeId() == QMetaType::QString) {
                const NumberEntry::Reading r = readQuantity(raw.toString(), decimals);
                // Blank text counts as no value even when the reading succeeds, so commitData
                // leaves the cell as it was.
                return r.ok() && !raw.toString().trimmed().isEmpty() ? std::optional<QVariant>(r.quantity)
                                                                     : std::nullopt;
            }
            bool ok = false;
            // A custom editor's value is taken as a double, and one that does not convert gives no
            // value.
            const double q = raw.toDouble(&ok);
            return ok ? std::optional<QVariant>(q) : std::nullopt;
        }
        case LineGrid::FieldKind::Text:
            // Text always yields a value, and an empty string is a value.
            return QVariant(raw.toString());
        }
        return std::nullopt;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped so that the keypad Enter counts like Return.
            const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
            const bool enter =
                (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
            const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
            // A price typed with more decimals than it keeps shows its rounded
            // value first, and the edit stays open: the next Enter or Tab takes it.
            if ((enter || tab) && grid_->showRoundedIn(qobject_cast<QWidget*>(object))) return true;
            if (enter) {
                if (auto* editor = qobject_cast<QWidget*>(object)) {
                    // commitAndAdvance commits and closes the editor itself, so the base filter
                    // never sees this Enter.
                    grid_->commitAndAdvance(editor);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    LineGrid::FieldKind kindOf(const QModelIndex& index) const {
        return grid_->fieldKind(grid_->model_->field(index.column()));
    }
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        if (base_)
            base_->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    LineGrid* grid_;
    QAbstractItemDelegate* base_;
};

LineGrid::LineGrid(QWidget* parent) : DataGrid(parent) {
    // Conversions are registered before any Currency can be bound to a query or read from a
    // QVariant.
    registerCurrencyConversions();
    model_ = new LineGridModel(this);
    // The view's current delegate must be taken before setItemDelegate replaces it, because the
    // new delegate keeps painting through it.
    delegate_ = new LineGridDelegate(this, itemDelegate());
    setItemDelegate(delegate_);
    DataGrid::setModel(model_);
    // Selection is by single cell, since editing and advance move cell by cell.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Double-click stays free for the form (it opens the line's own editor).
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
}

LineGrid::~LineGrid() = default;

bool LineGrid::setSource(const QSqlDatabase& db, const Statement& statement, const QString& keyField) {
    db_ = db;
    statement_ = statement;
    keyField_ = keyField;
    // A false result leaves the reason in lastError_.
    return reload();
}

bool LineGrid::reload() {
    // Key, field and row are taken before the model is reset, because the reset loses the current
    // index.
    const QVariant key = currentKey();
    const QString field = currentField();
    const int oldRow = currentIndex().row();

    QSqlQuery q(db_);
    q.setForwardOnly(true);
    bool ok = q.prepare(statement_.sql);
    if (ok) {
        // Parameters are bound by position, in the order the statement lists them.
        for (int i = 0; i < statement_.params.size(); ++i)
            q.bindValue(i, statement_.params[i]);
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        // Prefers the database's own message and uses Qt's text only when that message is empty.
        lastError_ = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        return false;
    }
    const QSqlRecord record = q.record();
    // SQL names a column as its table declares it ("DJ" for a "dj" of the
    // statement); the grid keeps the spelling it was configured with.
    QStringList known = model_->titleFields();
    // The first configured name that matches case-insensitively wins, so a result column "QTY"
    // becomes the configured "qty" and every per-field lookup finds it.
    known << QStringList(editable_.begin(), editable_.end())
          << QStringList(readOnly_.begin(), readOnly_.end()) << QStringList(buttons_.begin(), buttons_.end())
          << QStringList(checks_.begin(), checks_.end()) << kinds_.keys() << keyField_;
    QStringList fields;
    for (int c = 0; c < record.count(); ++c) {
        QString name = record.fieldName(c);
        for (const QString& k : std::as_const(known))
            if (k.compare(name, Qt::CaseInsensitive) == 0) {
                name = k;
                break;
            }
        fields << name;
    }
    const int keyColumn = static_cast<int>(fields.indexOf(keyField_));
    // A result without the key column is refused, and the previous rows stay in the model.
    if (keyColumn < 0) {
        lastError_ = QStringLiteral("查询结果中没有关键字段：") + keyField_;
        return false;
    }
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            row << q.value(c);
        rows.push_back(std::move(row));
    }
    // A read that stops on an error (a damaged file) must not pass for the
    // end of the lines.
    if (q.lastError().isValid()) {
        lastError_ = q.lastError().text();
        return false;
    }
    // The query is finished only after the error check, so a broken read still reports its own
    // error.
    q.finish();
    lastError_.clear();

    // The field names first, so that a layout waiting for the columns finds
    // them by name when the rows arrive.
    if (fields != model_->fields()) setFieldNames(fields);
    model_->replace(fields, std::move(rows), keyColumn);

    // The row comes back by key first, else the old row clamped to the new count: old row 5 with 3
    // rows left gives row 2. The column is the old field's if it is shown, else the first visible
    // column, else 0.
    int row = key.isValid() ? rowOfKey(key) : -1;
    if (row < 0 && oldRow >= 0 && rowCount() > 0) row = std::min(oldRow, rowCount() - 1);
    if (row >= 0) {
        int column = columnOfField(field);
        if (column < 0 || isColumnHidden(column)) {
            const QList<int> shown = visibleColumns();
            column = shown.isEmpty() ? 0 : shown.first();
        }
        setCurrentIndex(model_->index(row, column));
    }
    return true;
}

void LineGrid::setFieldTitles(const QHash<QString, QString>& titles) {
    model_->setTitles(titles);
}

void LineGrid::setEditableFields(const QStringList& fields) {
    // Replaces the whole set; readOnly_ is kept apart, so an editable field can be locked and
    // unlocked without being listed again.
    editable_ = QSet<QString>(fields.begin(), fields.end());
}

void LineGrid::setFieldReadOnly(const QString& field, bool readOnly) {
    if (readOnly)
        readOnly_.insert(field);
    else
        readOnly_.remove(field);
}

bool LineGrid::isFieldEditable(const QString& field) const {
    return editable_.contains(field) && !readOnly_.contains(field);
}

void LineGrid::setQuantityDecimals(const QString& field, int decimals) {
    // A quantity field without an entry here is read with -1, the quantity's own decimal limit.
    quantityDecimals_.insert(field, decimals);
}

void LineGrid::setFieldKind(const QString& field, FieldKind kind) {
    kinds_.insert(field, kind);
    // Money and Amount kinds also set up the column's display on the underlying DataGrid.
    if (kind == FieldKind::Money) setPriceColumn(field);
    if (kind == FieldKind::Amount) setColumnDecimals(field, Currency::CentDecimals);
}

void LineGrid::setCheckFields(const QStringList& fields) {
    checks_ = QSet<QString>(fields.begin(), fields.end());
    // Only a repaint is asked for, because data() checks a field's check flag each time a cell is
    // drawn.
    viewport()->update();
}

LineGrid::FieldKind LineGrid::fieldKind(const QString& field) const {
    // Any field without a kind is Text.
    return kinds_.value(field, FieldKind::Text);
}

void LineGrid::setButtonFields(const QStringList& fields) {
    buttons_ = QSet<QString>(fields.begin(), fields.end());
    viewport()->update();
}

bool LineGrid::hasButton(const QString& field) const {
    return buttons_.contains(field);
}

QRect LineGrid::buttonRect(int row, const QString& field) const {
    const int column = columnOfField(field);
    // An empty rect means an unknown field, a field without a button, a row out of range, or a
    // cell with no visual rect.
    if (column < 0 || !hasButton(field) || row < 0 || row >= rowCount()) return {};
    const QRect cell = visualRect(model_->index(row, column));
    return cell.isEmpty() ? QRect() : cellButtonRect(cell);
}

void LineGrid::setEditHandler(EditHandler handler) {
    handler_ = std::move(handler);
}

int LineGrid::rowCount() const {
    return model_->rowCount();
}

bool LineGrid::amountsFit(const QVariant& key, const QString& priceField, const QString& qtyField,
                          Currency price, double qty) const {
    // The new line's amount plus the amount of every other row; the edited row is skipped because
    // its new price and quantity replace it. With rows A, B and C and B edited, the sum is B's new
    // amount plus A's and C's. moneyInRange runs this sum, and its result is returned.
    return moneyInRange([&] {
        Currency total = Currency::lineAmount(price, qty);
        for (int row = 0; row < rowCount(); ++row)
            if (keyAt(row) != key)
                total += Currency::lineAmount(Currency::fromVariant(value(row, priceField)),
                                              Quantity::fromVariant(value(row, qtyField)));
    });
}

QVariant LineGrid::keyAt(int row) const {
    return model_->key(row);
}

int LineGrid::rowOfKey(const QVariant& key) const {
    if (!key.isValid()) return -1;
    // Linear scan that returns the first row with the key; -1 when none has it.
    for (int r = 0; r < rowCount(); ++r)
        if (model_->key(r) == key) return r;
    return -1;
}

QVariant LineGrid::value(int row, const QString& field) const {
    const int column = static_cast<int>(model_->fields().indexOf(field));
    if (column < 0 || row < 0 || row >= rowCount()) return {};
    // Goes through data(), so a check field comes back as a bool.
    return model_->index(row, column).data(Qt::EditRole);
}

QVariant LineGrid::currentKey() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? keyAt(i.row()) : QVariant();
}

QString LineGrid::currentField() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->field(i.column()) : QString();
}

bool LineGrid::setCurrentCell(const QVariant& key, const QString& field) {
    const int row = rowOfKey(key);
    const int column = static_cast<int>(model_->fields().indexOf(field));
    // When the key or field is not found, the current cell is left unchanged.
    if (row < 0 || column < 0) return false;
    setCurrentIndex(model_->index(row, column));
    return true;
}

bool LineGrid::isColumnEditable(int column) const {
    return isFieldEditable(model_->field(column));
}

bool LineGrid::hasButtonAt(int column) const {
    return buttons_.contains(model_->field(column));
}

void LineGrid::requestRemove() {
    const QVariant key = currentKey();
    // Without a current row no signal is sent.
    if (key.isValid()) Q_EMIT removeRequested(key);
}

void LineGrid::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Outside an edit, unmodified Enter advances and Delete asks for removal; during an edit these
    // keys go to the editor and the delegate's filter.
    if (state() != EditingState && mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            advance();
            event->accept();
            return;
        case Qt::Key_Delete:
            requestRemove();
            event->accept();
            return;
        default:
            break;
        }
    }
    DataGrid::keyPressEvent(event);
}

void LineGrid::advance() {
    QList<int> editable;
    // Editable columns are collected in the order visibleColumns gives.
    for (int c : visibleColumns())
        if (isColumnEditable(c)) editable << c;
    const QModelIndex current = currentIndex();
    if (!editable.isEmpty()) {
        const int row = current.isValid() ? current.row() : -1;
        if (row >= 0) {
            // The next editable column to the right is found by visual index, so moved header
            // sections are followed.
            const int at = horizontalHeader()->visualIndex(current.column());
            for (int c : editable) {
                if (horizontalHeader()->visualIndex(c) > at) {
                    setCurrentIndex(model_->index(row, c));
                    return;
                }
            }
        }
        // With no current cell, row is -1 and this goes to row 0. For example, editable columns at
        // visual 1 and 3, the current cell at visual 3 on row 0, and two rows in all: the cursor
        // moves to row 1 at the first editable column.
        if (row + 1 < rowCount()) {
            setCurrentIndex(model_->index(row + 1, editable.first()));
            return;
        }
    }
    // Reached on the last row, or when no visible column is editable.
    Q_EMIT enterPastLastCell();
}

bool LineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // No editor opens while an edit is being applied, since the handler or the reload may change
    // the rows under it.
    if (applying_) return false;
    const bool result = DataGrid::edit(index, trigger, event);
    // editing_ is set only when an editor widget really opened, and commitData and showRoundedIn
    // check against it.
    if (result && state() == EditingState && index.isValid() && indexWidget(index)) editing_ = index;
    return result;
}

void LineGrid::commitData(QWidget* editor) {
    // The value is only taken here; it is applied once the editor is closed,
    // so that no message box or re-read happens under an open editor.
    if (applying_ || !editor || !editing_.isValid() || indexWidget(editing_) != editor) return;
    const QString field = model_->field(editing_.column());
    if (!isFieldEditable(field)) return;
    const FieldKind kind = fieldKind(field);
    const std::optional<QVariant> typed =
        delegate_->valueOf(editor, kind, quantityDecimals_.value(field, -1));
    if (!typed) {
        // Typed text that is no quantity is refused with the reason ("数量不是
        // 有效的数字，请重新输入！"); an empty cell just keeps its value.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (kind == FieldKind::Quantity && line && !line->text().trimmed().isEmpty()) {
            const NumberEntry::Problem problem =
                readQuantity(line->text(), quantityDecimals_.value(field, -1)).problem;
            const QString title =
                model_->headerData(editing_.column(), Qt::Horizontal, Qt::DisplayRole).toString();
            // The refusal is stored with no value; applyEdit shows it after the editor has closed.
            pending_ = PendingEdit{keyAt(editing_.row()), field, {}, NumberEntry::refusal(title, problem)};
        }
        return;
    }
    const QVariant old = editing_.data(Qt::EditRole);
    bool same = false;
    // Old and new values are compared by kind; an unchanged value leaves nothing pending, so no
    // handler call or reload follows.
    switch (kind) {
    case FieldKind::Money:
    case FieldKind::Amount:
        try {
            same = Currency::fromVariant(old) == typed->value<Currency>();
        } catch (const std::exception&) {
        }
        break;
    case FieldKind::Quantity:
        // Quantities are compared in their text form, so two doubles that print alike count as
        // unchanged.
        same = Quantity::toText(Quantity::fromVariant(old)) == Quantity::toText(typed->toDouble());
        break;
    case FieldKind::Text:
        same = (old.isNull() ? QString() : old.toString()) == typed->toString();
        break;
    }
    if (same) return;
    pending_ = PendingEdit{keyAt(editing_.row()), field, *typed};
    // A fresh commit on the remembered cell clears the old mark; the lines below set it again only
    // if this text rounds.
    if (roundedUnseen_ && roundedUnseen_->key == pending_->key && roundedUnseen_->field == field)
        roundedUnseen_.reset();
    // Enter and Tab have shown a rounded price before they commit it; a
    // click elsewhere commits it unseen, until the next save shows it.
    if (kind == FieldKind::Money)
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && NumberEntry::roundsPrice(line->text()))
            roundedUnseen_ = RoundedCell{pending_->key, field};
}

void LineGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Both flags are cleared first, so a call made while the edit is applied starts from a clean
    // state.
    const bool advanceAfter = std::exchange(advanceAfterClose_, false);
    const std::optional<PendingEdit> edit = std::exchange(pending_, std::nullopt);
    editing_ = QPersistentModelIndex();
    // Tab's move to the next cell is made after the edit is applied, on the
    // rows as read again.
    const bool moves =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    // A next or previous hint is turned into NoHint, so the base view does not move before the
    // edit is applied.
    DataGrid::closeEditor(editor, moves ? QAbstractItemDelegate::NoHint : hint);
    if (edit) {
        // Returns early in this case, so neither the Tab move nor the advance follows.
        if (inCurrentChange_ > 0) {
            // Another cell is being made current: apply once that is done.
            QMetaObject::invokeMethod(
                this, [this, e = *edit] { applyEdit(e); }, Qt::QueuedConnection);
            return;
        }
        applyEdit(*edit);
    }
    if (moves) {
        // The move is worked out from the current index as it stands after the reload.
        const QModelIndex next =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid()) {
            setCurrentIndex(next);
            // Editing starts in the next cell only when it is editable.
            if (next.flags() & Qt::ItemIsEditable) QAbstractItemView::edit(next);
        }
    }
    if (advanceAfter) advance();
}

bool LineGrid::showRoundedIn(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Acts only in the open Money line editor of the recorded cell, whose text holds more decimals
    // than a price keeps.
    if (!line || !editing_.isValid() || indexWidget(editing_) != editor ||
        fieldKind(model_->field(editing_.column())) != FieldKind::Money ||
        !NumberEntry::roundsPrice(line->text()))
        return false;
    if (!isPlainNumber(line->text())) return false;
    const std::optional<Currency> value = Currency::parse(line->text());
    if (!value) return false;
    // The text is replaced by the rounded value and selected, and true tells the key filter to
    // swallow the key so the edit stays open.
    line->setText(value->toText());
    line->selectAll();
    return true;
}

bool LineGrid::showRounded() {
    // An open editor is tried first and gets the focus back.
    if (editing_.isValid() && showRoundedIn(indexWidget(editing_))) {
        indexWidget(editing_)->setFocus();
        return true;
    }
    if (!roundedUnseen_) return false;
    // The remembered cell is cleared when it is shown, so each unseen rounding is shown once;
    // false means there was nothing to show.
    const RoundedCell cell = *std::exchange(roundedUnseen_, std::nullopt);
    setCurrentCell(cell.key, cell.field);
    setFocus();
    return true;
}

void LineGrid::commitAndAdvance(QWidget* editor) {
    // The flag must be set before closeEditor reads and clears it.
    advanceAfterClose_ = true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void LineGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A counter instead of a flag, so nested calls keep the count right; closeEditor defers
    // applying while it is above zero.
    ++inCurrentChange_;
    DataGrid::currentChanged(current, previous);
    --inCurrentChange_;
}

void LineGrid::applyEdit(const PendingEdit& edit) {
    if (edit.refusal) {
        // A refused quantity is only reported; nothing is sent to the handler.
        messages().information(Messages::SystemInfo(), *edit.refusal);
        return;
    }
    if (!handler_) return; // nothing writes the value: the cell keeps what it had
    std::optional<QString> refusal;
    QString failure;
    // applying_ blocks edit() and commitData while the handler runs.
    applying_ = true;
    try {
        // nullopt means accepted; an empty string refuses without a message; any other text
        // refuses and is shown.
        refusal = handler_(edit.key, edit.field, edit.value);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    applying_ = false;
    if (refusal && roundedUnseen_ && roundedUnseen_->key == edit.key && roundedUnseen_->field == edit.field)
        roundedUnseen_.reset(); // not taken: nothing to show
    if (refusal) {
        if (!refusal->isEmpty()) messages().information(Messages::SystemInfo(), *refusal);
        return;
    }
    if (!failure.isEmpty()) messages().error(Messages::SystemInfo(), failure);
    // Rows are read again even after a thrown error, so the grid shows what the handler really
    // stored.
    if (!reload()) messages().error(Messages::SystemInfo(), lastError_);
}

void LineGrid::emitButton(const QModelIndex& index) {
    // The key and field name are taken from the cell clicked, not from the current cell.
    const QVariant key = keyAt(index.row());
    const QString field = model_->field(index.column());
    Q_EMIT buttonClicked(key, field);
}
