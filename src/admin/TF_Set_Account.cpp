/*
 * Lists the rows of the account-set registry, which this dialog owns and opens as it is built, in
 * a SqlList bound to the registry's own connection. Adding opens TF_AccountAdd and editing opens
 * TF_Set_Account_Access, both on that same registry, while deleting calls AccountSets::remove with
 * the open set's path. After each accepted change, reload runs the list statement again and puts
 * the cursor back on a row. The grid's layout is restored under the dialog's object name when
 * built and saved in done.
 */
#include "TF_Set_Account.h"

#include "TF_AccountAdd.h"
#include "TF_Set_Account_Access.h"
#include "accountsets.h"
#include "datagrid.h"
#include "formkit.h"
#include "gridfilterrow.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "refusal.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "waitcursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// registry_ is declared before openPath_ and messages_, so it is built first; the body needs its
// connection for the list.
TF_Set_Account::TF_Set_Account(const QString& openPath, Messages& messages, QWidget* parent)
    : QDialog(parent), registry_(std::make_unique<AccountSetRegistry>()), openPath_(openPath),
      messages_(messages) {
    setObjectName(QStringLiteral("F_Set_Account"));
    setWindowTitle(QStringLiteral("账套管理"));
    resize(720, 400);

    Button1 = FormKit::button(QStringLiteral("添加"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("修改"), "Button2", this);
    Button3 = FormKit::button(QStringLiteral("删除"), "Button3", this);
    Button4 = FormKit::button(QStringLiteral("退出"), "Button4", this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        toolbar->addWidget(b);
    toolbar->addStretch();

    AccountList = new SqlList(messages_, this);
    AccountList->setObjectName(QStringLiteral("AccountList"));
    AccountList->setDatabase(registry_->db());
    AccountList->filterRow()->hide();
    SqlListModel* model = AccountList->model();
    model->setFields(
        {QStringLiteral("DB_Name"), QStringLiteral("rq"), QStringLiteral("zt"), QStringLiteral("DB_Path")});
    model->setFieldTitle(QStringLiteral("DB_Name"), QStringLiteral("账套名称"));
    model->setFieldTitle(QStringLiteral("rq"), QStringLiteral("添加日期"));
    model->setFieldTitle(QStringLiteral("zt"), QStringLiteral("默认账套"));
    model->setFieldTitle(QStringLiteral("DB_Path"), QStringLiteral("数据库路径"));
    // The "zt" column is shown as check boxes; the edit dialog treats 1 as the default set.
    model->setCheckFields({QStringLiteral("zt")});
    model->setShape(AccountSets::listShape());
    DBGridEh1 = AccountList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->verticalHeader()->setVisible(false);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setFooter(QStringLiteral("DB_Name"), DataGrid::FooterKind::Count, QStringLiteral("记录数："));
    // Only the first three columns get fixed widths; the last one stretches to fill the grid.
    DBGridEh1->setColumnWidth(0, 160);
    DBGridEh1->setColumnWidth(1, 90);
    DBGridEh1->setColumnWidth(2, 70);
    // The saved layout is restored after the default widths, so widths the user left last time win
    // over the defaults.
    DBGridEh1->restoreLayout(objectName());
    // A double-click edits the row, just as "修改" does.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { Button2Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(toolbar);
    layout->addWidget(AccountList, 1);
    reload();
}

// Member destructors run before QDialog's, which deletes the child widgets. Deleting the list here
// makes it go before registry_ and its connection. Deleting a child also detaches it from its
// parent, so the parent does not delete it a second time.
TF_Set_Account::~TF_Set_Account() {
    // The list's rows are read on the registry's connection, which closes with it.
    delete AccountList;
    AccountList = nullptr;
}

// A locateId of 0 leaves the cursor where run puts it.
void TF_Set_Account::reload(int locateId) {
    AccountList->run(AccountSets::listStatement());
    if (locateId != 0) AccountList->locate(QStringLiteral("id"), locateId);
}

std::optional<RegistryRow> TF_Set_Account::currentRow() const {
    const QVariant id = AccountList->currentValue(QStringLiteral("id"));
    // An invalid or null id covers an empty list, and then no row is built.
    if (!id.isValid() || id.isNull()) return std::nullopt;
    RegistryRow r;
    r.id = id.toInt();
    r.DB_Name = AccountList->currentValue(QStringLiteral("DB_Name")).toString();
    r.rq = AccountList->currentValue(QStringLiteral("rq")).toString();
    r.DB_Path = AccountList->currentValue(QStringLiteral("DB_Path")).toString();
    r.zt = AccountList->currentValue(QStringLiteral("zt")).toInt();
    return r;
}

// After the wizard is accepted, the list is reloaded and the cursor is moved to its last row.
void TF_Set_Account::Button1Click() {
    TF_AccountAdd wizard(*registry_, messages_, this);
    wizard.Tag = 1;
    if (runModal(wizard) != QDialog::Accepted) return;
    reload();
    AccountList->moveToLast();
}

void TF_Set_Account::Button2Click() {
    const std::optional<RegistryRow> row = currentRow();
    if (!row) return;
    TF_Set_Account_Access editor(*registry_, *row, messages_, this);
    if (runModal(editor) != QDialog::Accepted) return;
    // Reloading on the row's id keeps the edited row current.
    reload(row->id);
}

// The registry rows are read inside guarded, and a read failure ends here before any question.
// checkRemove must pass before the user is asked to confirm. A DbError from remove is caught
// inside the lambda so that its own text is shown, and failed then suppresses the refusal display.
// The list is reloaded on every path past the question, including failure, so it matches the
// registry as it is now.
void TF_Set_Account::Button3Click() {
    const std::optional<RegistryRow> row = currentRow();
    if (!row) return;
    Check refused;
    std::vector<RegistryRow> rows;
    if (!guarded(messages_, Messages::SystemInfo(), [&] { rows = registry_->rows(); })) return;
    if (showRefusal(messages_, this, AccountSets::checkRemove(rows, *row, openPath_))) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("确认要删除该账套吗?"))) return;
    bool failed = false;
    guarded(messages_, Messages::SystemInfo(), [&] {
        try {
            WaitCursor wait;
            refused = AccountSets::remove(*registry_, *row, openPath_);
        } catch (const DbError& e) {
            failed = true;
            messages_.information(Messages::SystemInfo(), QStringLiteral("删除账套失败：") + e.message());
        }
    });
    if (!failed) showRefusal(messages_, this, refused);
    reload();
}

// Accept, reject and Escape all end in done, so the grid's layout is saved however the dialog
// closes.
void TF_Set_Account::done(int result) {
    DBGridEh1->saveLayout(objectName());
    QDialog::done(result);
}

void TF_Set_Account::keyPressEvent(QKeyEvent* event) {
    // Escape rejects at once; reject goes through done, so the layout is still saved.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
