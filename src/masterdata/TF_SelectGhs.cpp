/*
 * Supplier picker built on the shared RecordPicker. setup() gives it the form name, captions,
 * columns, widths and count footer. statement() turns the search text into the list query, and
 * addRecord()/modifyRecord() open the supplier editor from the list. pick() is what the document
 * forms call: it builds the picker, fills the list before showing it, runs it modally and loads
 * the chosen supplier's full record.
 */
#include "TF_SelectGhs.h"

#include "TF_Set_ProvideAdd.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "tdm.h"
#include "waitcursor.h"

namespace {

RecordPicker::Setup setup() {
    RecordPicker::Setup s;
    s.formName = QStringLiteral("F_SelectGhs");
    s.caption = QStringLiteral("选择供货商");
    s.searchLabel = QStringLiteral("供货商编号或名称：");
    s.searchHint = QStringLiteral("可以输入供货商编号、名称或名称简拼查询");
    s.shape = Suppliers::listShape();
    s.code = QStringLiteral("Provide_id");
    s.columns = {{"Provide_id", "供货商编号"}, {"Provide_Name", "供货商名称"},  {"Provide_Linkman", "联系人"},
                 {"Provide_Tel", "联系电话"},  {"Provide_Address", "联系地址"}, {"Provide_BZ", "备注"}};
    s.widths = {{"Provide_id", 80}, {"Provide_Name", 250}, {"Provide_Tel", 110}, {"Provide_Address", 200}};
    s.countField = QStringLiteral("Provide_Name");
    s.enterDecides = true;
    return s;
}

} // namespace

TF_SelectGhs::TF_SelectGhs(TDM& dm, Messages& messages, QWidget* parent)
    : RecordPicker(messages, dm.db(), setup(), parent), dm_(dm) {}

Statement TF_SelectGhs::statement(const QString& text) const {
    return Suppliers::pickerStatement(text);
}

std::optional<QString> TF_SelectGhs::addRecord() {
    TF_Set_ProvideAdd editor(dm_, messages_, this);
    // A supplier added from the picker closes the editor after one save, so the new code comes
    // back to the list at once.
    editor.hideContinueAdding();
    return RecordScreens::runEditor(messages_, editor);
}

std::optional<QString> TF_SelectGhs::modifyRecord(const QString& code) {
    TF_Set_ProvideAdd editor(dm_, messages_, this);
    return RecordScreens::runEditor(messages_, editor, code);
}

std::optional<Suppliers::SupplierRecord> TF_SelectGhs::pick(TDM& dm, Messages& messages, QWidget* parent) {
    std::optional<Suppliers::SupplierRecord> chosen;
    // A failure anywhere inside is reported under SystemInfo and leaves chosen empty, the same
    // result a cancel gives.
    guarded(messages, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        TF_SelectGhs picker(dm, messages, parent);
        picker.SpeedButton6Click();
        // The cursor is restored before the modal loop, otherwise the wait cursor would stay over
        // the open dialog.
        wait.restore();
        if (runModal(picker) != QDialog::Accepted) return;
        chosen = Suppliers::load(dm.db(), picker.chosenCode());
    });
    return chosen;
}
