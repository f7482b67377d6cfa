/*
 * Shows one button per document template in a three-column grid. Each button hands its template
 * file name to `designer_`. When no designer is passed in, the constructor installs one that opens
 * `ReportKit`'s designer with this dialog as parent. `execDialog` runs the dialog modally on the
 * stack.
 */
#include "TF_Report.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "reportkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TemplateButton {
    const char* caption;
    const char* file;
};

// Not in file-name order: 估价单 comes before 维修单.
const TemplateButton templateButtons[11] = {
    {"入库单", "rkd.rmf"}, {"采购退货单", "thd.rmf"}, {"销售单", "xsd.rmf"}, {"销售退货单", "xsthd.rmf"},
    {"估价单", "gjd.rmf"}, {"维修单", "wxd.rmf"},     {"调拨单", "dbd.rmf"}, {"报损单", "bsd.rmf"},
    {"报溢单", "byd.rmf"}, {"付款单", "fkd.rmf"},     {"收款单", "skd.rmf"},
};

} // namespace

TF_Report::TF_Report(Messages& messages, QWidget* parent, Designer designer)
    : QDialog(parent), messages_(messages), designer_(std::move(designer)) {
    setObjectName(QStringLiteral("F_Report"));
    setWindowTitle(QStringLiteral("报表设计"));
    if (!designer_)
        designer_ = [this](const QString& fileName) { ReportKit::openDesigner(fileName, messages_, this); };

    auto* hint = new QLabel(QStringLiteral("请选择要设计的单据："), this);
    auto* grid = new QGridLayout;
    // Button i goes to row i/3, column i%3. For example, i=4 lands at row 1, column 1, and the
    // eleven buttons fill four rows with two in the last.
    for (int i = 0; i < 11; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(templateButtons[i].caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setAutoDefault(false);
        FormKit::pressOnEnter(b);
        b->setMinimumSize(110, 34);
        // Each lambda holds its own copy of its button's file name.
        const QString file = QString::fromLatin1(templateButtons[i].file);
        connect(b, &QPushButton::clicked, this,
                [this, file] { guarded(messages_, Messages::SystemInfo(), [&] { designer_(file); }); });
        grid->addWidget(b, i / 3, i % 3);
        buttons[i] = b;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(grid);
}

void TF_Report::execDialog(Messages& messages, QWidget* parent) {
    TF_Report dialog(messages, parent);
    runModal(dialog);
}
