/*
 * Builds the detail dialog for one profit-statement line in one month: a toolbar, labels for the
 * month and line name, and a SqlList grid whose six columns are fixed in the constructor. A caller
 * constructs it, then calls fill with the month, the line name and a Statement, which runs the
 * rows into the list and keeps the month and name for the print title. Opening a row's document
 * maps its "id" to a stored-document kind through ProfitStatement::reprintKind and prints it with
 * DocumentPrinter. The grid's layout is restored at construction and saved in done, both keyed by
 * the object name.
 */
#include "TF_Money_Mx.h"

#include "datagrid.h"
#include "documentprinter.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "moneyscreens.h"
#include "profitstatement.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "statement.h"
#include "tdm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TF_Money_Mx::TF_Money_Mx(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using RecordScreens::toolButton;
    // The object name is the key for restoreLayout at the end of the constructor and saveLayout in
    // done, so a new name would not find layouts saved under the old one.
    setObjectName(QStringLiteral("F_Money_Mx"));
    setWindowTitle(QStringLiteral("经营情况明细"));
    new DialogKeys(this);

    SpeedButton1 = toolButton(QStringLiteral("导出"), "SpeedButton1", QStyle::SP_DialogSaveButton, this);
    SpeedButton2 =
        toolButton(QStringLiteral("打印"), "SpeedButton2", QStyle::SP_FileDialogContentsView, this);
    SpeedButton3 = toolButton(QStringLiteral("查看单据"), "SpeedButton3", QStyle::SP_FileIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        toolbar->addWidget(b);
    toolbar->addStretch();

    Label2 = FormKit::named<QLabel>("Label2", this);
    Label4 = FormKit::named<QLabel>("Label4", this);
    auto* labels = new QHBoxLayout;
    labels->addWidget(FormKit::fieldLabel(QStringLiteral("查询日期："), this));
    labels->addWidget(Label2);
    labels->addSpacing(24);
    labels->addWidget(FormKit::fieldLabel(QStringLiteral("科目名称："), this));
    labels->addWidget(Label4);
    labels->addStretch();

    List = new SqlList(messages_, this);
    List->setDatabase(dm_.db());
    DBGridEh1 = List->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    SqlListModel* model = List->model();
    // Each pair gives a field and its grid title, and the array's order is the column order: the
    // widths set below by index (0 is id, 1 is Date_Time, 5 is bz) rely on it.
    const std::pair<const char*, const char*> columns[] = {{"id", "单据号"},   {"Date_Time", "日期"},
                                                           {"Sm", "科目名称"}, {"Personnel_Name", "经办人"},
                                                           {"je", "发生金额"}, {"bz", "备注"}};
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        model->setFieldTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    model->setFields(fields);
    // A cost keeps four decimals: the footer sums them as the statement's line does.
    DBGridEh1->setColumnDecimals(QStringLiteral("je"), 2, 4);
    // The footer shows the text "记录数：" under id, the row count under Date_Time and the amount
    // total under je.
    DBGridEh1->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    DBGridEh1->setFooter(QStringLiteral("je"), DataGrid::FooterKind::Sum);
    DBGridEh1->setColumnWidth(0, 130);
    DBGridEh1->setColumnWidth(1, 150);
    DBGridEh1->setColumnWidth(5, 220);

    auto* menu = new QMenu(this);
    // Each menu entry calls the same member function as its toolbar button, through a pointer to
    // member captured in the connection.
    auto add = [this, menu](const QString& text, void (TF_Money_Mx::*slot)()) {
        connect(menu->addAction(text), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    connect(menu->addAction(QStringLiteral("设置显示列")), &QAction::triggered, this,
            [this] { DBGridEh1->SeTtitle(); });
    add(QStringLiteral("导    出"), &TF_Money_Mx::exportList);
    add(QStringLiteral("打    印"), &TF_Money_Mx::printList);
    add(QStringLiteral("查看单据"), &TF_Money_Mx::openDocument);
    MoneyScreens::setPopup(DBGridEh1, menu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addLayout(labels);
    layout->addWidget(List, 1);
    resize(860, 520);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { exportList(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { printList(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { openDocument(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    // A double click on a row does the same as 查看单据.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { openDocument(); });

    DBGridEh1->restoreLayout(objectName());
}

TF_Money_Mx::~TF_Money_Mx() = default;

// The labels are set before the run, so they show the month and line name even if the run fails
// inside guarded.
void TF_Money_Mx::fill(const QString& month, const QString& lineName, const Statement& rows) {
    month_ = month;
    lineName_ = lineName;
    Label2->setText(month);
    Label4->setText(lineName);
    guarded(messages_, Messages::SystemInfo(), [&] { List->run(rows); });
}

void TF_Money_Mx::exportList() {
    DBGridEh1->exportWithDialog(messages_);
}

// The preview title is two lines: the form's caption, then the month and line name that fill
// stored; before fill both are empty strings.
void TF_Money_Mx::printList() {
    DBGridEh1->printPreview(QStringLiteral("经营情况明细\n查询日期：") + month_ +
                            QStringLiteral("   科目名称：") + lineName_);
}

// Returns quietly on an empty list, a row with no id, or an id that reprintKind maps to no
// document kind, so only recognised numbers reach the printer.
void TF_Money_Mx::openDocument() {
    if (List->rowCount() == 0) return;
    const QString number = List->currentValue(QStringLiteral("id")).toString();
    if (number.isEmpty()) return;
    const std::optional<StoredDocument> kind = ProfitStatement::reprintKind(number);
    if (!kind) return;
    guarded(messages_, Messages::SystemInfo(), [&] { DocumentPrinter(dm_, messages_).print(*kind, number); });
}

// QDialog routes both accept and reject through done, so the 退出 button and Esc alike save the
// column layout and clear the list's model before closing.
void TF_Money_Mx::done(int result) {
    DBGridEh1->saveLayout(objectName());
    List->model()->clear();
    QDialog::done(result);
}
