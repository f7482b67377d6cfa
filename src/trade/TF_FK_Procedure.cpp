/*
 * Shows one document's header figures together with the payments or receipts recorded against it.
 * The side chooses the wording, the object name and the history statement that is run. The
 * constructor builds the labels and a SqlList, then loads the document info and runs the history
 * query in a single guarded, wait-cursor block. "查看单据", or a double-click on a row, prints the
 * document behind the selected history entry through DocumentPrinter.
 */
#include "TF_FK_Procedure.h"

#include "datagrid.h"
#include "documentprinter.h"
#include "formkit.h"
#include "gridfilterrow.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PartnerSettlement;

TF_FK_Procedure::TF_FK_Procedure(TDM& dm, Messages& messages, const QString& documentId, Side side,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), side_(side) {
    // The customer side is the receipt history: money is received there.
    const bool supplier = side == Side::Supplier;
    const QString money = supplier ? QStringLiteral("付款") : QStringLiteral("收款");
    setObjectName(supplier ? QStringLiteral("F_FK_Procedure") : QStringLiteral("F_SK_Procedure"));
    setWindowTitle(money + QStringLiteral("过程"));
    auto* keys = new DialogKeys(this);

    auto* head = FormKit::named<QGroupBox>("GroupBox1", this);
    head->setTitle(QStringLiteral("单据信息"));
    auto* hg = new QGridLayout(head);
    // The value labels accept mouse selection, so the figures can be copied.
    auto value = [head](const char* name) {
        auto* l = FormKit::named<QLabel>(name, head);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    LabelName = value("LabelName");
    LabelDate = value("LabelDate");
    LabelId = value("LabelId");
    LabelRemark = value("LabelRemark");
    LabelDue = value("LabelDue");
    LabelPaid = value("LabelPaid");
    LabelDiscount = value("LabelDiscount");
    LabelOpen = value("LabelOpen");
    FormKit::addRow(hg, 0, 0, supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称："),
                    LabelName);
    FormKit::addRow(hg, 0, 1, QStringLiteral("单据日期："), LabelDate);
    FormKit::addRow(hg, 1, 0, QStringLiteral("单据号："), LabelId);
    FormKit::addRow(hg, 1, 1, QStringLiteral("备注信息："), LabelRemark);
    FormKit::addRow(hg, 2, 0, supplier ? QStringLiteral("应付金额：") : QStringLiteral("应收金额："),
                    LabelDue);
    FormKit::addRow(hg, 2, 1, supplier ? QStringLiteral("实付金额：") : QStringLiteral("实收金额："),
                    LabelPaid);
    FormKit::addRow(hg, 3, 0, QStringLiteral("优惠金额："), LabelDiscount);
    FormKit::addRow(hg, 3, 1, QStringLiteral("欠款金额："), LabelOpen);
    hg->setColumnStretch(1, 1);
    hg->setColumnStretch(3, 1);

    auto* record = FormKit::named<QGroupBox>("GroupBox2", this);
    record->setTitle(money + QStringLiteral("过程记录"));
    auto* rv = new QVBoxLayout(record);
    List = new SqlList(messages_, record);
    List->setDatabase(dm_.db());
    SqlListModel* model = List->model();
    model->setFields({QStringLiteral("Fk_ID"), QStringLiteral("Date_Time"), QStringLiteral("Fk_je"),
                      QStringLiteral("YH_JE"), QStringLiteral("Settlement")});
    model->setShape(PartnerSettlement::historyShape());
    model->setFieldTitle(QStringLiteral("Fk_ID"), money + QStringLiteral("单号"));
    model->setFieldTitle(QStringLiteral("Date_Time"), money + QStringLiteral("日期"));
    model->setFieldTitle(QStringLiteral("Fk_je"), money + QStringLiteral("金额"));
    model->setFieldTitle(QStringLiteral("YH_JE"), QStringLiteral("优惠金额"));
    model->setFieldTitle(QStringLiteral("Settlement"), QStringLiteral("付款方式"));
    DataGrid* grid = List->grid();
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid shows one document's history only, so its filter row is hidden.
    List->filterRow()->hide();
    rv->addWidget(List);

    Button1 = FormKit::button(QStringLiteral("查看单据"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出(Esc)"), "Button2", this);
    connect(Button1, &QPushButton::clicked, this, &TF_FK_Procedure::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { Button1Click(); });
    // Escape is bound to the exit button, which rejects the dialog.
    keys->bind(Qt::Key_Escape, Button2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(record, 1);
    layout->addLayout(buttons);
    resize(640, 460);

    // The labels and the list load together. Amounts are formatted with two decimals, and the open
    // amount comes from info.open().
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        const DocumentInfo info = documentInfo(dm_.db(), side_, documentId);
        LabelName->setText(info.partnerName);
        LabelDate->setText(info.dateTime);
        LabelId->setText(info.id);
        LabelRemark->setText(info.remark);
        LabelDue->setText(info.due.format(2));
        LabelPaid->setText(info.paid.format(2));
        LabelDiscount->setText(info.discount.format(2));
        LabelOpen->setText(info.open().format(2));
        List->run(historyStatement(side_, documentId));
    });
    grid->setColumnDecimals(QStringLiteral("Fk_je"), 2);
    grid->setColumnDecimals(QStringLiteral("YH_JE"), 2);
    // The footers show a caption and a record count beside the number and date, and sums under
    // both money columns.
    grid->setFooter(QStringLiteral("Fk_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    grid->setFooter(QStringLiteral("Fk_je"), DataGrid::FooterKind::Sum, {}, 2);
    grid->setFooter(QStringLiteral("YH_JE"), DataGrid::FooterKind::Sum, {}, 2);
    grid->setFrozenColumns(2);
    grid->setColumnWidth(0, 160);
    grid->setColumnWidth(1, 150);
}

void TF_FK_Procedure::open(TDM& dm, Messages& messages, const QString& documentId, Side side,
                           QWidget* parent) {
    // An empty document id opens no dialog at all.
    if (documentId.isEmpty()) return;
    TF_FK_Procedure dialog(dm, messages, documentId, side, parent);
    runModal(dialog);
}

void TF_FK_Procedure::Button1Click() {
    // With an empty history there is no entry to print.
    if (List->rowCount() == 0) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const QString fkId = List->currentValue(QStringLiteral("Fk_ID")).toString();
        // The entry's "zt" value, together with the side, decides which document kind the number
        // opens as. When no kind results, nothing is printed.
        const auto kind = historyDocument(side_, List->currentValue(QStringLiteral("zt")).toInt(), fkId);
        if (!kind) return;
        DocumentPrinter(dm_, messages_).print(*kind, fkId);
    });
}
