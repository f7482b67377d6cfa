/*
 * Reuses the repair order form in Estimate mode and overrides its save and its third button.
 * estimateHeader gathers the screen into a header, and checked validates other charges and then
 * the header together with the line count. SaveGJ stores the estimate, adopts a changed number,
 * prints and starts the next one. Convert saves, then runs a repair order modally with the header
 * and lines moved over. openedOrderForm points at that order only while it is shown.
 */
#include "TF_wx_Quotations.h"

#include "docnumbers.h"
#include "documentprinter.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "refusal.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

namespace {
// A QPointer becomes null by itself if the order form is destroyed; Convert also clears it when
// the order closes.
QPointer<TF_wx_wxd> openedOrderForm;
} // namespace

TF_wx_Quotations::TF_wx_Quotations(TDM& dm, Messages& messages, QWidget* parent)
    : TF_wx_wxd(dm, messages, Kind::Estimate, parent) {}

TF_wx_wxd* TF_wx_Quotations::openedOrder() {
    return openedOrderForm.data();
}

QString TF_wx_Quotations::closeQuestion() const {
    return QStringLiteral("是否确认要退出估价单?");
}

// The number and lines key come from the base form's state; text fields are taken as typed.
Estimates::EstimateHeader TF_wx_Quotations::estimateHeader() const {
    Estimates::EstimateHeader h;
    h.number = number_;
    h.linesKey = linesKey_;
    h.date = DateTimePicker1->date();
    h.customerId = customerId_;
    h.customerName = AdvEdit1->text();
    h.linkman = AdvEdit2->text();
    h.tel = AdvEdit3->text();
    h.plate = AdvComboBox1->currentText();
    h.carType = AdvEdit5->text();
    h.fault = AdvEdit20->text();
    h.handler = AdvComboBox2->currentText();
    h.remark = Memo1->text();
    h.otherCharges = AdvEdit12->value();
    return h;
}

bool TF_wx_Quotations::checked(Estimates::EstimateHeader& h) {
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit12})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return false;
    }
    // checkSave is given the combined row count of both line grids.
    const Check refusal = Estimates::checkSave(dm_.db(), h, DBGridEh1->rowCount() + DBGridEh2->rowCount());
    if (refusal) {
        showRefusal(messages_, this, refusal);
        return false;
    }
    // checkSave takes the header by reference and may change the customer name; the screen shows
    // the result.
    AdvEdit1->setText(h.customerName);
    return true;
}

void TF_wx_Quotations::Save() {
    // Pending panel edits are applied first; if that fails, nothing is checked or saved.
    if (!applyPanels()) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        Estimates::EstimateHeader h = estimateHeader();
        if (!checked(h)) return;
        if (!SaveGJ(false)) return;
        // The form closes after a save only when "保存后继续添加" is unticked, and it marks the close as
        // coming from a save.
        if (!CheckBox1->isChecked()) {
            closedBySave_ = true;
            accept();
        }
    });
}

bool TF_wx_Quotations::SaveGJ(bool fromConversion) {
    // The header is rebuilt here, so the caller's checked copy is not what gets stored.
    Estimates::EstimateHeader h = estimateHeader();
    WaitCursor wait;
    const Estimates::SaveResult r = Estimates::save(dm_.db(), h);
    // The wait cursor is restored before any message box appears.
    wait.restore();
    if (r.refusal) {
        showRefusal(messages_, this, r.refusal);
        return false;
    }
    if (!r.ok()) {
        messages_.error(Messages::SaveFailed(), r.error);
        return false;
    }
    if (r.number != number_) {
        // Another estimate took the number meanwhile.
        number_ = r.number;
        AdvEdit6->setText(number_);
        messages_.information(Messages::SystemInfo(), DocNumbers::movedText(r.number));
    }
    // During a conversion there is no printing and no next sheet; Convert takes over.
    if (fromConversion) return true;
    if (CheckBox2->isChecked()) DocumentPrinter(dm_, messages_).PrintGJD(r.number);
    if (CheckBox1->isChecked()) NextSheet();
    return true;
}

void TF_wx_Quotations::Convert() {
    if (!applyPanels()) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        Estimates::EstimateHeader h = estimateHeader();
        if (!checked(h)) return;
        if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("确认要生成维修单吗?"))) return;
        if (!SaveGJ(true)) return;
        // h is refreshed with the number actually stored and the customer name as it now shows.
        h.number = number_;
        h.customerName = AdvEdit1->text();
        closedBySave_ = true;

        // The order lives on this stack frame for its modal run and is parented to the estimate's
        // parent.
        TF_wx_wxd order(dm_, messages_, parentWidget());
        openedOrderForm = &order;
        order.TakeEstimate(h);
        // The lines go over as they are: labour without mechanic.
        Estimates::moveLines(dm_.db(), linesKey_, order.linesKey());
        order.OpenPJ();
        runModal(order);
        openedOrderForm = nullptr;
        // The estimate form closes once the order closes, whatever the order's result.
        accept();
    });
}
