#pragma once

#include "TF_wx_wxd.h"

// "估价单" (F_wx_Quotations): the repair order form configured for an
// estimate. Its save stores the estimate (Quotations) without any stock or
// money effect and previews it; "生成维修单" stores it and opens a repair
// order with its customer, car and lines.
class TF_wx_Quotations : public TF_wx_wxd {
    Q_OBJECT
public:
    TF_wx_Quotations(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    Estimates::EstimateHeader estimateHeader() const;

    // "保存(F5)": the checks, then SaveGJ.
    void Save() override;
    // "生成维修单".
    void Convert();
    // SaveGJ: stores the estimate; unless `fromConversion`, previews it when
    // "保存后打印单据" is ticked and starts the next one when "保存后继续添加"
    // is. False when it was not stored (the error was shown).
    bool SaveGJ(bool fromConversion);

    // The repair order screen a conversion opens (tests look at it while it
    // is shown).
    static TF_wx_wxd* openedOrder();

protected:
    void Button3Click() override { Convert(); }
    QString closeQuestion() const override;

private:
    // The checks shared by the save and the conversion; false after a refusal.
    bool checked(Estimates::EstimateHeader& header);
};
