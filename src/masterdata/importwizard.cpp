/*
 * Builds the shared two-page import dialog and drives it: page 1 picks a workbook and maps each
 * import field to a sheet column through one combo box per field, and page 2 shows the result
 * lines. The mapping is the state behind the grid: choosing a file sets its headers, choosing a
 * column changes it, and each change refreshes every combo and then calls mappingChanged for the
 * form. Importing asks the form's checkStart and then its run. The controls stay locked while
 * running_ is set and are restored however the run ends.
 */
#include "importwizard.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "sql.h"
#include "waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

ImportWizard::ImportWizard(TDM& dm, Messages& messages, const QString& caption, SheetImport::Mapping mapping,
                           QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), mapping_(std::move(mapping)) {
    setWindowTitle(caption);
    resize(560, 620);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = FormKit::named<QStackedWidget>("PageControl1", this);
    layout->addWidget(PageControl1);

    // Page "1"
    auto* page1 = new QWidget(PageControl1);
    auto* p1 = new QVBoxLayout(page1);
    p1->addWidget(new QLabel(QStringLiteral("第一步：选择要导入的Excel文件"), page1));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("请选择文件："), page1));
    Edit1 = FormKit::named<QLineEdit>("Edit1", page1);
    Edit1->setReadOnly(true);
    fileRow->addWidget(Edit1, 1);
    SpeedButton1 = FormKit::button(QStringLiteral("…"), "SpeedButton1", page1);
    fileRow->addWidget(SpeedButton1);
    p1->addLayout(fileRow);
    p1->addWidget(new QLabel(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), page1));
    AdvStringGrid2 = FormKit::named<QTableWidget>("AdvStringGrid2", page1);
    AdvStringGrid2->setColumnCount(2);
    AdvStringGrid2->setHorizontalHeaderLabels(
        {QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    AdvStringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    AdvStringGrid2->verticalHeader()->hide();
    // One row per import field: the field's fixed caption, beside a combo of the sheet's columns.
    AdvStringGrid2->setRowCount(int(mapping_.fields().size()));
    for (int f = 0; f < mapping_.fields().size(); ++f) {
        auto* item = new QTableWidgetItem(mapping_.fields()[f]);
        item->setFlags(Qt::ItemIsEnabled);
        AdvStringGrid2->setItem(f, 0, item);
        auto* combo = new QComboBox(AdvStringGrid2);
        combo->setObjectName(QStringLiteral("Choice%1").arg(f + 1));
        AdvStringGrid2->setCellWidget(f, 1, combo);
        choices_.push_back(combo);
        // activated fires only for the operator's choice, not for refreshGrid's setCurrentIndex,
        // so refreshing the combos doesn't call chooseColumn again.
        connect(combo, &QComboBox::activated, this, [this, f](int index) { chooseColumn(f, index); });
    }
    p1->addWidget(AdvStringGrid2, 1);
    extra_ = new QWidget(page1);
    p1->addWidget(extra_);
    ProgressBar1 = FormKit::named<QProgressBar>("ProgressBar1", page1);
    ProgressBar1->setFormat(QStringLiteral("已导入%v行"));
    // A range of 0 to 0 shows a busy bar rather than a percentage; the format shows the count of
    // rows done.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->hide();
    p1->addWidget(ProgressBar1);
    auto* buttons1 = new QHBoxLayout;
    buttons1->addStretch();
    SpeedButton2 = FormKit::button(QStringLiteral("导入"), "SpeedButton2", page1);
    CancelButton = FormKit::button(QStringLiteral("停止导入"), "CancelButton", page1);
    CancelButton->hide();
    SpeedButton3 = FormKit::button(QStringLiteral("退出"), "SpeedButton3", page1);
    buttons1->addWidget(SpeedButton2);
    buttons1->addWidget(CancelButton);
    buttons1->addWidget(SpeedButton3);
    p1->addLayout(buttons1);
    PageControl1->addWidget(page1);

    // Page "2"
    auto* page2 = new QWidget(PageControl1);
    auto* p2 = new QVBoxLayout(page2);
    p2->addWidget(new QLabel(QStringLiteral("第三步：导入完成"), page2));
    auto* box = new QGroupBox(QStringLiteral("导入信息"), page2);
    auto* boxLayout = new QVBoxLayout(box);
    Memo1 = FormKit::named<QPlainTextEdit>("Memo1", box);
    Memo1->setReadOnly(true);
    boxLayout->addWidget(Memo1);
    p2->addWidget(box, 1);
    auto* buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    SpeedButton4 = FormKit::button(QStringLiteral("完成"), "SpeedButton4", page2);
    buttons2->addWidget(SpeedButton4);
    p2->addLayout(buttons2);
    PageControl1->addWidget(page2);

    // The combos get their choices before any file is chosen, from the mapping as it was passed
    // in.
    refreshGrid();
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelImport(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::accept);
}

void ImportWizard::SpeedButton1Click() {
    // While an import runs, processEvents lets clicks through, so browsing is refused until the
    // run ends.
    if (running_) return;
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                      QStringLiteral("*.xls;*.xlsx (*.xls *.xlsx)"));
    // An empty path means the file dialog was cancelled; the current workbook stays.
    if (path.isEmpty()) return;
    chooseFile(path);
}

void ImportWizard::chooseFile(const QString& path) {
    Edit1->setText(path);
    try {
        book_ = Workbook::open(path);
    } catch (const WorkbookError& e) {
        // With the workbook reset, SpeedButton2Click refuses to start even if it is reached
        // another way.
        book_.reset();
        SpeedButton2->setEnabled(false);
        messages_.error(Messages::SystemPrompt(), QStringLiteral("打开EXCEL失败,错误信息:") + e.message());
        return;
    }
    // A good workbook after an unreadable one can be imported again.
    SpeedButton2->setEnabled(true);
    // The headers go into the mapping before the grid is refreshed, so the combos list the new
    // sheet's columns; mappingChanged comes last, so the form sees the final mapping.
    mapping_.setHeaders(book_->headers(headerColumns()));
    refreshGrid();
    mappingChanged();
}

void ImportWizard::chooseColumn(int field, int position) {
    mapping_.choose(field, position);
    refreshGrid();
    mappingChanged();
}

void ImportWizard::refreshGrid() {
    for (size_t f = 0; f < choices_.size(); ++f) {
        QComboBox* combo = choices_[f];
        // The choices are rebuilt every time because a new workbook brings new headers.
        combo->clear();
        combo->addItems(mapping_.choices());
        // An unmapped row shows nothing until the operator chooses.
        combo->setCurrentIndex(mapping_.isMapped(int(f)) ? mapping_.column(int(f)) : -1);
    }
}

void ImportWizard::SpeedButton2Click() {
    // A second start while running, or a start with no readable workbook, does nothing.
    if (running_ || !book_) return;
    // The form's check comes first; after a refusal is shown, nothing is locked or cleared.
    if (showRefusal(messages_, this, checkStart())) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        running_ = true;
        cancelRequested_ = false;
        Memo1->clear();
        Memo1->appendPlainText(QStringLiteral("开始导入数据"));
        SpeedButton2->hide();
        CancelButton->show();
        ProgressBar1->show();
        SpeedButton3->setEnabled(false);
        AdvStringGrid2->setEnabled(false);
        // Restore's destructor runs whenever the lambda leaves, by return or by exception, so the
        // buttons, bar and grid always come back and running_ is cleared.
        struct Restore {
            ImportWizard* w;
            ~Restore() {
                w->running_ = false;
                w->SpeedButton2->show();
                w->CancelButton->hide();
                w->ProgressBar1->hide();
                w->SpeedButton3->setEnabled(true);
                w->AdvStringGrid2->setEnabled(true);
            }
        } restore{this};
        WaitCursor wait;
        const SheetImport::Outcome outcome = run(*book_, [this](int, int done) {
            // Only every 50th row updates the bar and lets events through: rows 50 and 100 do, row
            // 101 doesn't. A click on 停止导入 is seen only during those events.
            if (done % 50 == 0) {
                ProgressBar1->setRange(0, 0);
                ProgressBar1->setValue(done);
                ProgressBar1->setFormat(QStringLiteral("已导入%1行").arg(done));
                QApplication::processEvents();
            }
            // Returning false asks run to stop; the flag is read after every row.
            return !cancelRequested_;
        });
        // The result lines are shown and page 2 opens once run has returned.
        for (const QString& line : outcome.lines)
            Memo1->appendPlainText(line);
        PageControl1->setCurrentIndex(1);
    });
}

QString ImportWizard::resultText() const {
    return Memo1->toPlainText();
}

void ImportWizard::reject() {
    // Esc and the window's close button come here too; they are ignored while running, because
    // processEvents would otherwise let the dialog close in the middle of the run.
    if (!running_) QDialog::reject();
}
