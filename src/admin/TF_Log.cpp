/*
 * Lists the operation log. The constructor sets up a SqlList over dm_.db() with three columns,
 * fills the operator combo and runs the first query. Button1Click reruns UseLogView::listStatement
 * for the chosen dates and operator. SpeedButton1Click clears the whole log after a right check
 * and a question, then reloads. The grid's layout is restored under the dialog's object name at
 * construction and saved under it in done.
 */
#include "TF_Log.h"

#include "datagrid.h"
#include "formkit.h"
#include "gridfilterrow.h"
#include "guarded.h"
#include "messages.h"
#include "rightstable.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "uselogview.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Log::TF_Log(TDM& dm, Messages& messages, QWidget* parent) : QDialog(parent), dm_(dm), messages_(messages) {
    using FormKit::named;
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    resize(760, 520);

    SpeedButton1 = FormKit::button(QStringLiteral("删除日志"), "SpeedButton1", this);
    SpeedButton2 = FormKit::button(QStringLiteral("退出"), "SpeedButton2", this);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    toolbar->addWidget(SpeedButton1);
    toolbar->addWidget(SpeedButton2);
    toolbar->addStretch();

    // Both pickers start on today, so the first query covers only today.
    const QDate today = QDate::currentDate();
    DateTimePicker1 = named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker2 = named<QDateEdit>("DateTimePicker2", this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(today);
        d->setMinimumWidth(120);
    }
    ComboBox1 = named<QComboBox>("ComboBox1", this);
    ComboBox1->setMinimumWidth(140);
    Button1 = FormKit::button(QStringLiteral("查询"), "Button1", this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* filter = new QHBoxLayout;
    filter->setSpacing(6);
    filter->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    filter->addWidget(DateTimePicker1);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(DateTimePicker2);
    filter->addSpacing(12);
    filter->addWidget(new QLabel(QStringLiteral("操作员："), this));
    filter->addWidget(ComboBox1);
    filter->addWidget(Button1);
    filter->addStretch();

    LogList = new SqlList(messages_, this);
    LogList->setObjectName(QStringLiteral("LogList"));
    LogList->setDatabase(dm_.db());
    SqlListModel* model = LogList->model();
    // The titles and footers below address the columns by these field names, so any change must
    // keep them all matching.
    model->setFields({QStringLiteral("Date_Time"), QStringLiteral("U_Name"), QStringLiteral("Content")});
    model->setFieldTitle(QStringLiteral("Date_Time"), QStringLiteral("操作时间"));
    model->setFieldTitle(QStringLiteral("U_Name"), QStringLiteral("操作员"));
    model->setFieldTitle(QStringLiteral("Content"), QStringLiteral("操作内容"));
    model->setShape(UseLogView::listShape());
    DBGridEh1 = LogList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->verticalHeader()->setVisible(false);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // The time column's footer shows the label "记录数：" and the operator column's footer shows the
    // row count beside it.
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("U_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setListTools(&messages_, windowTitle());
    // These widths are set before restoreLayout, so they are only defaults that a saved layout can
    // replace.
    DBGridEh1->setColumnWidth(0, 150);
    DBGridEh1->setColumnWidth(1, 100);
    DBGridEh1->restoreLayout(objectName());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(toolbar);
    layout->addLayout(filter);
    layout->addWidget(LogList, 1);

    // If the choices cannot be read, the combo stays empty and the first query gets an empty
    // operator text.
    guarded(messages_, Messages::SystemInfo(),
            [&] { ComboBox1->addItems(UseLogView::operatorChoices(dm_.db())); });
    ComboBox1->setCurrentIndex(0);
    // Running the query here makes the dialog open already filled.
    Button1Click();
}

void TF_Log::Button1Click() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        LogList->run(UseLogView::listStatement(DateTimePicker1->date(), DateTimePicker2->date(),
                                               ComboBox1->currentText()));
    });
}

void TF_Log::SpeedButton1Click() {
    // Nothing is deleted unless the operator holds serDeleteLog and also confirms the question.
    if (!HasRight(dm_.context(), serDeleteLog, messages_)) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除所有日志吗?"))) return;
    // If clearing fails, the list is not reloaded and keeps showing the old rows.
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            UseLogView::clear(dm_);
        }))
        return;
    LogList->reload();
}

void TF_Log::done(int result) {
    // Every way of closing (accept, reject, Esc or the close box) passes through done, so the
    // layout is always saved before the dialog ends.
    DBGridEh1->saveLayout(objectName());
    QDialog::done(result);
}

void TF_Log::keyPressEvent(QKeyEvent* event) {
    // Esc goes straight to reject(), and therefore through done and its layout save.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
