/*
 * Shows the registered account sets in a read-only grid where one row at a time can be selected,
 * and lets the operator pick one, add one through the TF_AccountAdd wizard or delete one. rows_ is
 * a copy of the registry's rows whose indexes match the grid rows, so loadRows must run after
 * every change to the registry, and chosenRow reads the grid's current row back into rows_. OK,
 * F5, Enter and a double-click all go through onOk, which accepts only when a row exists;
 * chooseAtStartup then reads chosenRow after the modal run. Add and delete first ask mayManage
 * when it is set.
 */
#include "TF_Account.h"

#include "TF_AccountAdd.h"
#include "accountsets.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "refusal.h"
#include "sql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TF_Account::TF_Account(AccountSetRegistry& registry, Messages& messages, QWidget* parent)
    : QDialog(parent), registry_(registry), messages_(messages) {
    setObjectName(QStringLiteral("F_Account"));
    setWindowTitle(QStringLiteral("选择账套"));
    resize(580, 360);

    auto* hint = new QLabel(QStringLiteral("请在下面的列表中选择要打开的账套，不选择时打开第一个账套。\n"
                                           "也可以在这里新增账套或删除不再使用的账套。"),
                            this);
    hint->setWordWrap(true);

    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setColumnCount(3);
    AdvStringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("创建时间"), QStringLiteral("所在路径")});
    AdvStringGrid1->setColumnWidth(0, 100);
    AdvStringGrid1->setColumnWidth(1, 90);
    AdvStringGrid1->setColumnWidth(2, 359);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sends Enter and F5 pressed inside the grid to onOk in eventFilter, before the
    // grid handles those keys itself.
    AdvStringGrid1->installEventFilter(this);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { onOk(); });

    ButtonAdd = new QPushButton(QStringLiteral("新增"), this);
    ButtonAdd->setObjectName(QStringLiteral("Button3"));
    ButtonDelete = new QPushButton(QStringLiteral("删除"), this);
    ButtonDelete->setObjectName(QStringLiteral("Button4"));
    ButtonOk = new QPushButton(QStringLiteral("确定(F5)"), this);
    ButtonOk->setObjectName(QStringLiteral("Button1"));
    ButtonExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    ButtonExit->setObjectName(QStringLiteral("Button2"));
    connect(ButtonOk, &QPushButton::clicked, this, [this] { onOk(); });
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { onDelete(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { onAdd(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonDelete);
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(AdvStringGrid1, 1);
    layout->addLayout(buttons);

    // Fills the grid at once, so the dialog opens with the first row already selected.
    loadRows();
}

void TF_Account::loadRows() {
    // rows_ is replaced before the grid is rebuilt, which keeps grid row i and rows_[i] the same
    // set; setRowCount drops any rows left over from a longer earlier list.
    rows_ = registry_.rows();
    AdvStringGrid1->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        AdvStringGrid1->setItem(i, 0, new QTableWidgetItem(rows_[i].DB_Name));
        AdvStringGrid1->setItem(i, 1, new QTableWidgetItem(rows_[i].rq));
        AdvStringGrid1->setItem(i, 2, new QTableWidgetItem(rows_[i].DB_Path));
    }
    // Selecting row 0 makes it current, so pressing OK without a click opens the first set.
    if (!rows_.empty()) AdvStringGrid1->selectRow(0);
}

std::optional<RegistryRow> TF_Account::chosenRow() const {
    if (rows_.empty()) return std::nullopt;
    int r = AdvStringGrid1->currentRow();
    // No current row (-1) or one past the end falls back to row 0; e.g. with three sets and
    // nothing current, the first set is returned.
    if (r < 0 || r >= static_cast<int>(rows_.size())) r = 0;
    return rows_[r];
}

void TF_Account::onOk() {
    if (rows_.empty()) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("没有可供选择的账套！"));
        return;
    }
    accept();
}

void TF_Account::onAdd() {
    // An empty mayManage, as at start-up, skips the rights test.
    if (mayManage && !mayManage()) return;
    TF_AccountAdd wizard(registry_, messages_, this);
    wizard.Tag = 0;
    if (runModal(wizard) != QDialog::Accepted) return;
    // The new set joins the list as its last row.
    guarded(messages_, Messages::SystemInfo(), [&] { loadRows(); });
    // The new set is found by id rather than by position; if no row matches, the selection stays
    // where loadRows put it.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (rows_[i].id == wizard.created().id) AdvStringGrid1->selectRow(i);
}

void TF_Account::onDelete() {
    if (mayManage && !mayManage()) return;
    const RegistryRow row = chosenRow().value_or(RegistryRow{});
    // checkRemove gets the whole list, the row and the open set's path; a true result from
    // showRefusal means it refused and has shown why, and nothing is deleted.
    if (showRefusal(messages_, this, AccountSets::checkRemove(rows_, row, OpenSetPath))) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("确认要删除该账套吗?"))) return;
    // refused holds a refusal that remove may return; it is shown only after guarded returns, once
    // the grid has been reloaded.
    Check refused;
    bool failed = false;
    guarded(messages_, Messages::SystemInfo(), [&] {
        try {
            refused = AccountSets::remove(registry_, row, OpenSetPath);
            loadRows();
        } catch (const DbError& e) {
            failed = true;
            messages_.information(Messages::SystemInfo(), QStringLiteral("删除账套失败：") + e.message());
        }
    });
    // A DbError closes the chooser with fatal_ set instead of leaving it open, and fatalError lets
    // the caller tell this apart from a plain cancel.
    if (failed) {
        fatal_ = true;
        reject();
        return;
    }
    showRefusal(messages_, this, refused);
}

void TF_Account::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F5:
        onOk();
        return;
    // Enter and Return act like F5 rather than pressing the dialog's default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onOk();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TF_Account::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F5) {
            onOk();
            return true;
        }
    }
    // Other keys and other watched objects get the normal handling.
    return QDialog::eventFilter(watched, event);
}

std::optional<RegistryRow> TF_Account::chooseAtStartup(AccountSetRegistry& registry, Messages& messages) {
    TF_Account dialog(registry, messages);
    // Tag 0 marks start-up mode; with no parent and no mayManage, add and delete run without a
    // rights test.
    dialog.Tag = 0;
    if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
    // onOk accepts only when rows_ is not empty, so after acceptance this returns a row.
    return dialog.chosenRow();
}
