#pragma once

#include "settlement.h"

#include <QDialog>

class Messages;
class QLabel;
class QPushButton;
class SqlList;
class TDM;

// "付款过程" (F_FK_Procedure): how one document was settled — its amounts
// and every payment movement booked against it, from the money paid when it
// was posted to the allocations of later payments. "查看单据" shows the
// document behind the current movement. Reads only. On the customer side it
// is the receipt history "收款过程" (F_SK_Procedure), worded for receipts.
class TF_FK_Procedure : public QDialog {
    Q_OBJECT
public:
    TF_FK_Procedure(TDM& dm, Messages& messages, const QString& documentId,
                    PartnerSettlement::Side side = PartnerSettlement::Side::Supplier,
                    QWidget* parent = nullptr);

    // Opens the dialog on the document modally (nothing for an empty number).
    static void open(TDM& dm, Messages& messages, const QString& documentId,
                     PartnerSettlement::Side side = PartnerSettlement::Side::Supplier,
                     QWidget* parent = nullptr);

    // "查看单据": the preview of the current movement's document.
    void Button1Click();

    QLabel* LabelName = nullptr;
    QLabel* LabelDate = nullptr;
    QLabel* LabelId = nullptr;
    QLabel* LabelRemark = nullptr;
    QLabel* LabelDue = nullptr;
    QLabel* LabelPaid = nullptr;
    QLabel* LabelDiscount = nullptr;
    QLabel* LabelOpen = nullptr;
    SqlList* List = nullptr; // its grid is DBGridEh1
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TDM& dm_;
    Messages& messages_;
    PartnerSettlement::Side side_;
};
