/*
 * Builds and runs the picker dialog: a search bar with five buttons above a SqlList whose grid
 * shows the fields and titles of the Setup. A search runs the subclass's statement() for the typed
 * text. Choosing stores the current row's code and accepts. Adding or modifying goes through the
 * subclass's editor, then reloads the list and moves to the saved code. Keys arrive two ways: the
 * event filter on the search box and the grid handles Enter, Space, Up and Down, and keyPressEvent
 * handles F8 and F9 and swallows Enter.
 */
#include "recordpicker.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecordPicker::RecordPicker(Messages& messages, const QSqlDatabase& db, const Setup& setup, QWidget* parent)
    : QDialog(parent), messages_(messages), setup_(setup) {
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);

    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setMaxLength(FieldLengths::Text);
    AdvEdit1->setToolTip(setup.searchHint);
    AdvEdit1->setPlaceholderText(setup.searchHint);
    AdvEdit1->setMinimumWidth(260);
    SpeedButton6 = FormKit::button(QStringLiteral("查询"), "SpeedButton6", this);
    SpeedButton1 = FormKit::button(QStringLiteral("选中"), "SpeedButton1", this);
    SpeedButton1->setToolTip(QStringLiteral("快捷键F8或空格"));
    SpeedButton2 = FormKit::button(QStringLiteral("新增"), "SpeedButton2", this);
    SpeedButton2->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton3 = FormKit::button(QStringLiteral("修改"), "SpeedButton3", this);
    SpeedButton4 = FormKit::button(QStringLiteral("退出"), "SpeedButton4", this);
    SpeedButton4->setToolTip(QStringLiteral("快捷键Esc"));
    // The buttons are pressed by mouse or by their keys; the focus stays in
    // the search box or the grid.
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        b->setFocusPolicy(Qt::NoFocus);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addWidget(new QLabel(setup.searchLabel, this));
    bar->addWidget(AdvEdit1, 1);
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        bar->addWidget(b);

    List = new SqlList(messages_, this);
    List->setObjectName(QStringLiteral("List"));
    List->setDatabase(db);
    SqlListModel* model = List->model();
    QStringList fields;
    // The fields are listed in the order of setup.columns, and each title is set before setFields
    // makes them the list's columns.
    for (const auto& [field, title] : setup.columns) {
        fields << field;
        model->setFieldTitle(field, title);
    }
    model->setFields(fields);
    model->setShape(setup.shape);
    DBGridEh1 = List->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // A width whose field the grid does not show (columnOfField below 0) is skipped.
    for (const auto& [field, width] : setup.widths)
        if (const int column = DBGridEh1->columnOfField(QString::fromLatin1(field)); column >= 0)
            DBGridEh1->setColumnWidth(column, width);
    // The caption goes under the code column and the count under countField; with an empty
    // countField the grid gets no footer.
    if (!setup.countField.isEmpty()) {
        DBGridEh1->setFooter(setup.code, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
        DBGridEh1->setFooter(setup.countField, DataGrid::FooterKind::Count);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(List, 1);

    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::reject);
    // A double click chooses the row, as 选中 does.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton1Click(); });
    // Both filters send the box's and the grid's keys through eventFilter before the widgets
    // handle them.
    AdvEdit1->installEventFilter(this);
    DBGridEh1->installEventFilter(this);

    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    resize(900, 480);
}

void RecordPicker::SpeedButton6Click() {
    List->clearFilter();
    // The list runs again with the text as typed; the subclass decides what the text matches.
    List->run(statement(AdvEdit1->text()));
    // The focus goes back to the box, so the operator can type again or step through the rows with
    // Up and Down.
    AdvEdit1->setFocus();
}

void RecordPicker::searchFromBox() {
    SpeedButton6Click();
    if (!setup_.enterDecides) return;
    // The row count after the new search decides: 1 chooses at once, 0 selects the text for
    // retyping, anything more moves to the grid.
    const int rows = rowCount();
    if (rows == 1) {
        SpeedButton1Click();
    } else if (rows == 0) {
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
    } else {
        DBGridEh1->setFocus();
    }
}

void RecordPicker::SpeedButton1Click() {
    // With no row nothing is chosen and the dialog stays open.
    if (rowCount() == 0) return;
    // The code is stored before accept(), so chosenCode() still returns it after the dialog has
    // closed.
    chosen_ = List->currentValue(setup_.code).toString();
    accept();
}

void RecordPicker::reopenAt(const QString& code) {
    // The same statement again: the search shown still applies.
    List->reload();
    List->locate(setup_.code, code);
}

void RecordPicker::SpeedButton2Click() {
    // A nullopt (nothing saved) leaves the list as it is.
    if (const std::optional<QString> code = addRecord()) reopenAt(*code);
}

void RecordPicker::SpeedButton3Click() {
    if (rowCount() == 0) return;
    // The editor gets the code of the current row; the row check before it keeps an empty list
    // from passing a code.
    if (const std::optional<QString> code = modifyRecord(List->currentValue(setup_.code).toString()))
        reopenAt(*code);
}

QString RecordPicker::chosenCode() const {
    // Only an accepted dialog returns the stored choice; otherwise the row that is current now,
    // for example after Esc.
    if (result() == QDialog::Accepted) return chosen_;
    return List->currentValue(setup_.code).toString();
}

int RecordPicker::rowCount() const {
    return List->rowCount();
}

QStringList RecordPicker::listedCodes() const {
    QStringList codes;
    for (const QVariant& code : List->listedValues(setup_.code))
        codes << code.toString();
    return codes;
}

void RecordPicker::moveRow(int step) {
    // Counts only the rows the model has read so far; fetchMore below can add to them.
    const int rows = DBGridEh1->model()->rowCount();
    if (rows == 0) return;
    const QModelIndex current = DBGridEh1->currentIndex();
    // With no current row the move starts at row 0 whatever the step; otherwise one step from it,
    // so Up on row 0 gives -1.
    int row = current.isValid() ? current.row() + step : 0;
    // Moving down past the rows read so far reads the next ones.
    if (row >= rows && DBGridEh1->model()->canFetchMore(QModelIndex()))
        DBGridEh1->model()->fetchMore(QModelIndex());
    // Clamped to the count after any fetch: with 50 rows read and row 49 current, Down gives 50,
    // which exists if more rows were fetched and otherwise falls back to 49.
    row = std::clamp(row, 0, DBGridEh1->model()->rowCount() - 1);
    // The current column is kept; with no current cell the first visible column is used, or 0 when
    // none is listed.
    const int column = current.isValid() ? current.column() : DBGridEh1->visibleColumns().value(0, 0);
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, column));
    DBGridEh1->scrollTo(DBGridEh1->currentIndex());
}

bool RecordPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key with any modifier other than the keypad one is passed on unhandled, so Shift+Space
    // still types into the box.
    if (key->modifiers() & ~Qt::KeypadModifier) return QDialog::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        if (enter) {
            searchFromBox();
            return true;
        }
        switch (key->key()) {
        // Space in the box chooses the current row and types no space.
        case Qt::Key_Space:
            SpeedButton1Click();
            return true;
        case Qt::Key_Up:
            moveRow(-1);
            return true;
        case Qt::Key_Down:
            moveRow(1);
            return true;
        default:
            break;
        }
    } else if (watched == DBGridEh1 && enter) {
        SpeedButton1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RecordPicker::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control leaves unused: Esc cancels, F8 chooses, F9 adds.
    switch (event->key()) {
    case Qt::Key_F8:
        SpeedButton1Click();
        return;
    case Qt::Key_F9:
        SpeedButton2Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter reaching the dialog is dropped so that no default button is pressed.
        return; // no default button
    default:
        QDialog::keyPressEvent(event);
    }
}
