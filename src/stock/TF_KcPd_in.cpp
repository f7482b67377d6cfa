/*
 * Runs a workbook import of counted quantities into a count sheet. The constructor fills the
 * warehouse choice; when it is given an open sheet, it selects that sheet's warehouse and locks
 * the choice. checkStart passes the column mapping and the chosen warehouse to CountImport before
 * any run. The first run without an open sheet creates one, and every run hands the workbook to
 * CountImport::run. Afterwards the caller reads sheet() and imported().
 */
#include "TF_KcPd_in.h"

#include "countimport.h"
#include "formkit.h"
#include "partcatalog.h"
#include "tdm.h"
#include "warehouses.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

TF_KcPd_in::TF_KcPd_in(TDM& dm, Messages& messages, const StockCount::Sheet& open, QWidget* parent)
    : ImportWizard(dm, messages, QStringLiteral("导入配件"), CountImport::newMapping(), parent),
      sheet_(open) {
    setObjectName(QStringLiteral("F_KcPd_in"));
    auto* row = new QHBoxLayout(extraArea());
    row->setContentsMargins(0, 0, 0, 0);
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", extraArea());
    AdvComboBox1->addItems(Warehouses::names(dm.db()));
    // Nothing is preselected, so warehouse() stays empty until the operator picks one.
    AdvComboBox1->setCurrentIndex(-1);
    if (sheet_.isOpen()) {
        // The lines go to the open sheet, in its warehouse.
        AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(sheet_.warehouse));
        // If the sheet's warehouse is not in the current name list, it is appended and selected,
        // so its lines still go to it.
        if (AdvComboBox1->currentIndex() < 0) {
            AdvComboBox1->addItem(sheet_.warehouse);
            AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
        }
        AdvComboBox1->setEnabled(false);
    }
    row->addWidget(new QLabel(QStringLiteral("选择盘点仓库："), extraArea()));
    row->addWidget(AdvComboBox1, 1);
    extraArea()->setMinimumHeight(row->sizeHint().height());
}

QString TF_KcPd_in::warehouse() const {
    // Index -1 means nothing is chosen, and the result is then an empty string.
    return AdvComboBox1->currentIndex() >= 0 ? AdvComboBox1->currentText() : QString();
}

Check TF_KcPd_in::checkStart() const {
    return CountImport::checkStart(mapping(), warehouse());
}

int TF_KcPd_in::headerColumns() const {
    return CountImport::HeaderColumns;
}

SheetImport::Outcome TF_KcPd_in::run(const Workbook& book, const SheetImport::Progress& progress) {
    // The sheet is created on the first run, not in the constructor, so closing the dialog without
    // importing creates no sheet.
    if (!sheet_.isOpen()) {
        sheet_ = CountImport::newSheet(dm_.db(), warehouse(), QDateTime::currentDateTime());
        // Further imports of this dialog add to the sheet just started.
        AdvComboBox1->setEnabled(false);
    }
    // This is set before CountImport::run, so it stays true whatever that run returns.
    imported_ = true;
    return CountImport::run(dm_.db(), book, mapping(), sheet_, progress);
}
