/*
 * Edits the four lookup lists of the part editor (unit, spec, brand, shelf location), with one tab
 * and grid per list and one entry panel under the tabs for adding and renaming. Each page holds
 * its grid, a one-column model filled from LookupList and, when one is given, the editor drop-down
 * to keep in step. Opening the panel fixes its kind and old value. Saving writes through
 * LookupList, mirrors the change into that drop-down with its signals blocked, then rereads the
 * page and selects the saved value. Deleting asks first, removes the value from the drop-down and
 * rereads the page.
 */
#include "TF_Unit.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "tdm.h"
#include "utf8.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The texts one lookup list shows: its tab caption, grid header, entry label, delete question and
// duplicate message.
struct PageTexts {
    const char* tab;
    const char* title;
    const char* entryLabel;
    const char* deleteQuestion;
    const char* duplicate;
};

// Picks the row at the kind's numeric value, so the rows must stay in the order of LookupKind's
// values.
const PageTexts& textsOf(LookupKind kind) {
    static const PageTexts texts[] = {
        {"单位信息", "单位", "单位信息：", "是否要删除该单位信息?", "该单位信息已经存在，请重新输入！"},
        {"规格信息", "规格", "规格信息：", "是否要删除该规格信息?", "该规格信息已经存在，请重新输入！"},
        {"品牌信息", "品牌", "品牌信息：", "是否要删除该品牌信息?", "该品牌信息已经存在，请重新输入！"},
        {"货架位置", "货架位置", "货架位置：", "是否要删除该货架位置?", "该货架位置已经存在，请重新输入！"},
    };
    return texts[static_cast<int>(kind)];
}

// Changes the editor's list while its field keeps showing what it showed:
// a part that carries a renamed or deleted value still shows it.
template <typename Change> void keepingField(QComboBox* box, Change change) {
    // The shown text is taken before the change, and signals stay blocked through it, so the
    // drop-down's own handlers don't run for these edits; the earlier block state is put back
    // rather than simply cleared. An editable box gets the old text back as its edit text. A box
    // that is not editable selects the item with that text, or no item (index -1) when it is gone.
    const QString shown = box->currentText();
    const bool blocked = box->blockSignals(true);
    change();
    if (box->isEditable())
        box->setEditText(shown);
    else
        box->setCurrentIndex(box->findText(shown));
    box->blockSignals(blocked);
}

void removeFrom(QComboBox* box, const QString& value) {
    // Searches again after each removal because the indexes shift; every copy of the value goes,
    // not only the first.
    for (int i = box->findText(value); i >= 0; i = box->findText(value))
        box->removeItem(i);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Enter belongs to the entry edit, not to a default button.
    b->setAutoDefault(false);
    FormKit::pressOnEnter(b);
    return b;
}

} // namespace

TF_Unit::TF_Unit(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Unit"));
    setWindowTitle(S("编辑信息"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // setPage and page() take a tab's index to be the kind's numeric value, so AllKinds must yield
    // the kinds in that order.
    for (LookupKind kind : LookupList::AllKinds) {
        const PageTexts& t = textsOf(kind);
        Page& p = pageOf(kind);
        p.model = new QStandardItemModel(0, 1, this);
        p.model->setHorizontalHeaderItem(0, new QStandardItem(S(t.title)));
        p.grid = new DataGrid(PageControl1);
        // Grids are named DBGridEh1 to DBGridEh4, one above the kind's numeric value.
        p.grid->setObjectName(QStringLiteral("DBGridEh%1").arg(static_cast<int>(kind) + 1));
        p.grid->setModel(p.model);
        p.grid->setFieldNames({LookupList::table(kind)});
        p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        p.grid->setSelectionMode(QAbstractItemView::SingleSelection);
        p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        p.grid->horizontalHeader()->setStretchLastSection(true);
        p.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        p.grid->verticalHeader()->hide();
        // A double click on a row opens the entry panel on that row, as 修改 does.
        connect(p.grid, &QAbstractItemView::doubleClicked, this, [this] { BitBtn2Click(); });
        PageControl1->addTab(p.grid, S(t.tab));
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    EntryLabel = new QLabel(Panel1);
    EntryLabel->setObjectName(QStringLiteral("EntryLabel"));
    AdvEdit1 = new QLineEdit(Panel1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setMaxLength(FieldLengths::Text);
    EntryLabel->setBuddy(AdvEdit1);
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), S("保存"), Panel1);
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), S("取消"), Panel1);
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setFixedWidth(60);
    auto* entry = new QHBoxLayout(Panel1);
    entry->setContentsMargins(8, 6, 8, 6);
    entry->addWidget(EntryLabel);
    entry->addWidget(AdvEdit1, 1);
    entry->addWidget(SpeedButton1);
    entry->addWidget(SpeedButton2);
    // The panel stays hidden until 添加 or 修改 opens it, and is hidden again after a save or 取消.
    Panel1->hide();

    BitBtn1 = button(QStringLiteral("BitBtn1"), S("添加"), this);
    BitBtn2 = button(QStringLiteral("BitBtn2"), S("修改"), this);
    BitBtn3 = button(QStringLiteral("BitBtn3"), S("删除"), this);
    BitBtn4 = button(QStringLiteral("BitBtn4"), S("退出"), this);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // A gap as tall as the tab bar puts the first button level with the top of the grids.
    buttons->addSpacing(PageControl1->tabBar()->sizeHint().height());
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn4);

    auto* left = new QVBoxLayout;
    left->addWidget(PageControl1, 1);
    left->addWidget(Panel1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    resize(440, 400);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // 退出 only rejects: each change was already written when its 保存 succeeded.
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { SpeedButton1Click(); });

    // All four lists are read once here; if one fails to read, it is reported and the lists after
    // it are left empty.
    reload();
}

void TF_Unit::edit(TDM& dm, Messages& messages, LookupKind page, const std::array<QComboBox*, 4>& editorLists,
                   QWidget* parent) {
    // The wait cursor covers building the dialog and reading the lists; it is restored before the
    // modal run, so editing happens under the normal cursor.
    WaitCursor wait;
    TF_Unit dialog(dm, messages, parent);
    // Each drop-down goes to the page of its position: index 0 to the kind whose numeric value is
    // 0, and so on; a nullptr leaves its page with no drop-down to follow.
    for (LookupKind kind : LookupList::AllKinds)
        dialog.setEditorList(kind, editorLists[static_cast<std::size_t>(kind)]);
    dialog.setPage(page);
    wait.restore();
    runModal(dialog);
}

void TF_Unit::reload() {
    for (LookupKind kind : LookupList::AllKinds)
        if (!reloadPage(kind)) break; // one report is enough
}

// On a read error the page keeps the rows it showed and false is returned. Otherwise the model is
// refilled with read-only items, and the current row is the last row equal to select, or row 0
// when select is null or not found. With values "g" and "kg" and select "kg", the current row is
// 1. An empty list gets no current row.
bool TF_Unit::reloadPage(LookupKind kind, const QString& select) {
    QStringList values;
    try {
        values = LookupList::values(dm_.db(), kind);
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
        return false;
    }
    Page& p = pageOf(kind);
    p.model->removeRows(0, p.model->rowCount());
    for (const QString& v : values) {
        auto* item = new QStandardItem(v);
        item->setEditable(false);
        p.model->appendRow(item);
    }
    int row = select.isNull() ? 0 : static_cast<int>(values.lastIndexOf(select));
    if (row < 0) row = 0;
    if (!values.isEmpty()) p.grid->setCurrentIndex(p.model->index(row, 0));
    return true;
}

void TF_Unit::setPage(LookupKind kind) {
    PageControl1->setCurrentIndex(static_cast<int>(kind));
}

LookupKind TF_Unit::page() const {
    // With no tabs the index is -1; it is read as the first kind rather than as a negative value.
    return static_cast<LookupKind>(std::max(0, PageControl1->currentIndex()));
}

void TF_Unit::setEditorList(LookupKind kind, QComboBox* list) {
    pageOf(kind).editorList = list;
}

DataGrid* TF_Unit::grid(LookupKind kind) const {
    return pageOf(kind).grid;
}

QStringList TF_Unit::shownValues(LookupKind kind) const {
    const Page& p = pageOf(kind);
    QStringList out;
    for (int r = 0; r < p.model->rowCount(); ++r)
        out << p.model->item(r, 0)->text();
    return out;
}

std::optional<QString> TF_Unit::currentValue() const {
    const Page& p = pageOf(page());
    if (p.model->rowCount() == 0) return std::nullopt;
    int row = p.grid->currentIndex().row();
    // Without a current index the first row is taken, so a list that isn't empty always yields a
    // value.
    if (row < 0) row = 0;
    return p.model->item(row, 0)->text();
}

void TF_Unit::showPanel(const QString& text) {
    // The label follows panelKind_, the page the panel was opened on, not the page now shown.
    EntryLabel->setText(S(textsOf(panelKind_).entryLabel));
    FieldLengths::setStoredText(AdvEdit1, text);
    Panel1->show();
    AdvEdit1->setFocus();
}

void TF_Unit::BitBtn1Click() {
    panelKind_ = page();
    // A reset old value puts the panel in add mode; saving then calls addIfMissing instead of
    // rename.
    panelOldValue_.reset();
    showPanel(QString());
}

void TF_Unit::BitBtn2Click() {
    const std::optional<QString> value = currentValue();
    // On an empty list 修改 opens nothing.
    if (!value) return;
    panelKind_ = page();
    panelOldValue_ = *value;
    showPanel(*value);
}

void TF_Unit::SpeedButton1Click() {
    // A hidden panel has nothing to save, so Enter or a click then does nothing.
    if (Panel1->isHidden()) return;
    const QString text = AdvEdit1->text();
    // Only text that is all whitespace counts as empty; the text is saved as typed, untrimmed.
    if (text.trimmed().isEmpty()) {
        messages_.information(Messages::SystemInfo(), S("请输入要保存的内容！"));
        AdvEdit1->setFocus();
        return;
    }
    // The kind fixed when the panel opened is used, so switching tabs while the panel is open
    // still saves into the list it was opened on.
    const LookupKind kind = panelKind_;
    Page& p = pageOf(kind);
    LookupList::Result result;
    try {
        result = panelOldValue_ ? LookupList::rename(dm_.db(), kind, *panelOldValue_, text)
                                : LookupList::addIfMissing(dm_.db(), kind, text);
    } catch (const DbError& e) {
        // Nothing was written: the lists stay as they are and the entry stays open.
        messages_.error(Messages::SaveFailed(), e.message());
        AdvEdit1->setFocus();
        return;
    }
    // A duplicate leaves the panel open with the typed text, so the operator can change it and
    // save again.
    if (result == LookupList::Result::Duplicate) {
        messages_.information(Messages::SystemInfo(), S(textsOf(kind).duplicate));
        AdvEdit1->setFocus();
        return;
    }
    // Pages without an editor drop-down skip this step. In rename mode the old value leaves the
    // drop-down and the new one is added once, while the field keeps its text.
    if (QComboBox* box = p.editorList) {
        if (panelOldValue_) {
            const QString old = *panelOldValue_;
            keepingField(box, [&] {
                removeFrom(box, old);
                if (box->findText(text) < 0) box->addItem(text);
            });
        } else {
            // Signals are blocked only while the item is added; the selection that follows is made
            // with them restored, so the drop-down's change signal reaches the editor.
            const bool blocked = box->blockSignals(true);
            if (box->findText(text) < 0) box->addItem(text);
            box->blockSignals(blocked);
            box->setCurrentIndex(box->findText(text));
        }
    }
    // Rereading selects the saved row; the panel closes and drops its old value only after the
    // write has succeeded.
    reloadPage(kind, text);
    Panel1->hide();
    panelOldValue_.reset();
}

void TF_Unit::SpeedButton2Click() {
    // Cancelling writes nothing; the next 添加 or 修改 sets the kind and value afresh.
    Panel1->hide();
    panelOldValue_.reset();
}

void TF_Unit::BitBtn3Click() {
    const std::optional<QString> value = currentValue();
    if (!value) return;
    const LookupKind kind = page();
    // If the operator declines, nothing is written.
    if (!messages_.question(Messages::SystemPrompt(), S(textsOf(kind).deleteQuestion))) return;
    Page& p = pageOf(kind);
    // The row is remembered before the reload, which selects row 0, so that the row next to the
    // deleted one can be selected afterwards.
    const int row = std::max(0, p.grid->currentIndex().row());
    try {
        LookupList::remove(dm_.db(), kind, *value);
    } catch (const DbError& e) {
        messages_.error(Messages::SystemInfo(), e.message());
        return;
    }
    if (QComboBox* box = p.editorList) keepingField(box, [&] { removeFrom(box, *value); });
    reloadPage(kind);
    // The same index is selected again, clamped to the new last row: deleting index 4 of five rows
    // leaves four and selects index 3, and deleting from the middle selects the row that moved up.
    if (p.model->rowCount() > 0)
        p.grid->setCurrentIndex(p.model->index(std::min(row, p.model->rowCount() - 1), 0));
}
