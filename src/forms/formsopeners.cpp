/*
 * Fills DocumentForm's two add hooks. Each takes a parent widget and the data module, builds a
 * QtMessages on that parent and returns what the matching add screen returns.
 */
#include "formsopeners.h"

#include "TF_DocumentForm.h"
#include "TF_Set_PersonnelAdd.h"
#include "TF_Set_Settlement.h"
#include "messages.h"
#include "tdm.h"

void registerFormsOpeners(CommandRegistry&) {
    DocumentForm::addEmployee = [](QWidget* parent, TDM& dm) {
        QtMessages messages(parent);
        return TF_Set_PersonnelAdd::addFromDocument(dm, messages, parent);
    };
    DocumentForm::addSettlementMethod = [](QWidget* parent, TDM& dm) {
        QtMessages messages(parent);
        return TF_Set_SettlementAdd::addMethod(dm, messages, parent);
    };
}
