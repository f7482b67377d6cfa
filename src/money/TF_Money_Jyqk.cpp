/*
 * Shows the profit statement as a tree of lines, each with its all-time amount and its amount for
 * the chosen month. The all-time amounts are computed once in the constructor; query recomputes
 * only the month's amounts. Both arrays feed lineText, whose semicolon-separated text fills the
 * three columns and also feeds the export and the name passed to the detail dialog. A double-click
 * or the detail button opens the current line's rows for the chosen month.
 */
#include "TF_Money_Jyqk.h"

#include "TF_Money_Mx.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "tdm.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ProfitStatement;

TF_Money_Jyqk::TF_Money_Jyqk(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using RecordScreens::toolButton;
    setObjectName(QStringLiteral("F_Money_Jyqk"));
    setWindowTitle(QStringLiteral("经营情况表(利润表)"));
    // DialogKeys is parented to the dialog, so Qt deletes it together with the dialog.
    new DialogKeys(this);

    SpeedButton1 = toolButton(QStringLiteral("导出"), "SpeedButton1", QStyle::SP_DialogSaveButton, this);
    SpeedButton2 =
        toolButton(QStringLiteral("查看明细"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("退出"), "SpeedButton3", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();

    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker1->setCalendarPopup(true);
    // Only year and month are shown, and month() uses only those.
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM"));
    DateTimePicker1->setDate(QDate::currentDate());
    Button1 = FormKit::button(QStringLiteral("查询"), "Button1", this);
    auto* filter = new QHBoxLayout;
    filter->addWidget(FormKit::fieldLabel(QStringLiteral("查询月份："), this));
    filter->addWidget(DateTimePicker1);
    filter->addWidget(Button1);
    filter->addStretch();

    TreeView1 = FormKit::named<QTreeWidget>("TreeView1", this);
    TreeView1->setColumnCount(3);
    TreeView1->setHeaderLabels(
        {QStringLiteral("科目名称"), QStringLiteral("累计发生金额"), QStringLiteral("当月发生金额")});
    TreeView1->header()->resizeSection(0, 240);
    TreeView1->header()->resizeSection(1, 180);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click opens the detail instead of folding a parent line.
    TreeView1->setExpandsOnDoubleClick(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addLayout(filter);
    layout->addWidget(TreeView1, 1);
    resize(640, 520);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { exportTree(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { viewDetail(); });
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { query(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { viewDetail(); });

    // The tree with every line's all-time amount, then the current month.
    for (int i = 0; i < LineCount; ++i) {
        // Lines are created in index order, so a parent's item must already exist. parentLine(i)
        // must be below i, or negative for a top-level line.
        const int parentLine = ProfitStatement::parentLine(i);
        items_[i] = parentLine < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items_[parentLine]);
        // The line index is kept on the item so viewDetail can map the current item back to its
        // line.
        items_[i]->setData(0, Qt::UserRole, i);
        items_[i]->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items_[i]->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // If computing fails, the error is shown, all_ stays as it was, and the dialog still opens.
    guarded(messages_, Messages::SystemInfo(), [&] { all_ = amounts(dm_.db()); });
    for (int i = 0; i < LineCount; ++i)
        showLine(i);
    TreeView1->expandAll();
    // The month is queried last, after the tree exists, so its amounts fill the third column.
    query();
}

QString TF_Money_Jyqk::month() const {
    return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM"));
}

void TF_Money_Jyqk::showLine(int line) {
    // value() returns empty for missing parts, so a text with fewer than three parts leaves the
    // remaining columns blank.
    const QStringList parts = lineText(line, all_[line], month_[line]).split(QLatin1Char(';'));
    for (int c = 0; c < 3; ++c)
        items_[line]->setText(c, parts.value(c));
}

void TF_Money_Jyqk::query() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // If amounts throws, month_ and the shown texts keep their previous values.
        month_ = amounts(dm_.db(), Period::month(month()));
        for (int i = 0; i < LineCount; ++i)
            showLine(i);
    });
}

QStringList TF_Money_Jyqk::lineTexts() const {
    QStringList out;
    for (int i = 0; i < LineCount; ++i)
        out << lineText(i, all_[i], month_[i]);
    return out;
}

void TF_Money_Jyqk::exportTree() {
    QFileDialog dialog(this, QStringLiteral("导出"), DataGrid::startFolder(),
                       QStringLiteral("Excel 文件 (*.xls)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(960, 560);
    // Cancelling or choosing nothing ends the export without a message.
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty()) return;
    // The .xls suffix is added only when missing, compared case-insensitively, so "a.XLS" is kept
    // as typed.
    if (!file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) file += QStringLiteral(".xls");
    QSaveFile out(file);
    // QSaveFile replaces the target only on commit, so a failed export leaves an existing file
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(exportText(lineTexts())) < 0 || !out.commit()) {
        messages_.error(Messages::SystemInfo(), QStringLiteral("导出失败：") + out.errorString());
        return;
    }
    messages_.information(Messages::SystemInfo(), QStringLiteral("导出完成！"));
}

void TF_Money_Jyqk::viewDetail() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    const int line = item->data(0, Qt::UserRole).toInt();
    std::optional<Statement> rows;
    const QString chosen = month();
    // Nothing opens when building the statement fails or when it returns no statement for the
    // line.
    if (!guarded(messages_, Messages::SystemInfo(),
                 [&] { rows = detailStatement(line, Period::month(chosen)); }) ||
        !rows)
        return;
    TF_Money_Mx detail(dm_, messages_, this);
    // The detail receives the line's name, taken from the same text the tree shows.
    detail.fill(chosen, nameOfText(lineText(line, all_[line], month_[line])), *rows);
    runModal(detail);
}
