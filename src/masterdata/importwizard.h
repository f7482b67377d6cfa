#pragma once

#include "refusal.h"
#include "sheetimport.h"
#include "workbook.h"

#include <QDialog>
#include <optional>
#include <vector>

class Messages;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TDM;

// The two pages every workbook import shows: "1" chooses the file and maps
// the import's fields to the sheet's columns, "2" lists the result of each
// row. The forms of the part and customer imports fill in the checks and the
// run.
class ImportWizard : public QDialog {
    Q_OBJECT
public:
    // The file chosen through the browse button: reads the workbook, fills
    // the column choices and maps the fields whose caption is a header. A
    // workbook that cannot be read disables "导入" and shows
    // "打开EXCEL失败,错误信息:" + the reason (caption "系统提示"); the next
    // workbook read enables it again.
    void chooseFile(const QString& path);
    void SpeedButton1Click(); // browse
    void SpeedButton2Click(); // 导入
    // Asks a running import to stop before its next row.
    void cancelImport() { cancelRequested_ = true; }

    const SheetImport::Mapping& mapping() const { return mapping_; }
    // The operator's choice in the grid: a position of the column choices.
    void chooseColumn(int field, int position);
    QString resultText() const;
    // Esc and closing wait while an import runs ("停止导入" stops it).
    void reject() override;

    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QTableWidget* AdvStringGrid2 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* CancelButton = nullptr; // "停止导入", while an import runs
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    ImportWizard(TDM& dm, Messages& messages, const QString& caption, SheetImport::Mapping mapping,
                 QWidget* parent);
    // Room for a form's own controls under the grid on page "1".
    QWidget* extraArea() const { return extra_; }
    virtual Check checkStart() const = 0;
    virtual SheetImport::Outcome run(const Workbook& book, const SheetImport::Progress& progress) = 0;
    virtual void mappingChanged() {}
    // How many header columns of row 1 the mapping offers.
    virtual int headerColumns() const { return SheetImport::MaxHeaderColumns; }

    TDM& dm_;
    Messages& messages_;

private:
    void refreshGrid();

    SheetImport::Mapping mapping_;
    std::optional<Workbook> book_;
    std::vector<QComboBox*> choices_;
    QWidget* extra_ = nullptr;
    bool cancelRequested_ = false;
    bool running_ = false;
};
