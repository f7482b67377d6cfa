#pragma once

#include "TF_DocumentForm.h"
#include "stockdocument.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The entry form of the stock documents that are posted as soon as they are
// saved: the transfer (TF_KC_Change, "库存调拔"), the loss note (TF_Bsd,
// "报损单") and the gain note (TF_Byd, "报溢单"). One form, configured by the
// document's kind: a transfer has a sending and a receiving warehouse, a note
// one warehouse. The line price is the warehouse's cost at picking and cannot
// be typed; a line quantity must be greater than 0.
//
// "保存(F5)" posts at once (no draft): the checks, the shortage question of
// transfers and losses (asked before anything is written), the posting in one
// transaction, then the print when "保存后打印单据" is ticked and the next
// document under a new number. The warehouses, the handler and the remark
// stay for the next document.
class TF_StockDocument : public DocumentForm {
    Q_OBJECT
public:
    TF_StockDocument(TDM& dm, Messages& messages, StockDocument::Kind kind, QWidget* parent = nullptr);

    StockDocument::Kind kind() const { return kind_; }
    const StockDocument::Config& stockConfig() const { return StockDocument::config(kind_); }
    // The header as the form shows it.
    StockDocument::Header header() const;

    // ---- Header controls (objectNames are the control names) ----
    QLabel* TitleLabel = nullptr;      // "库存调拔单", "报损单", "报溢单"
    QComboBox* AdvComboBox1 = nullptr; // the sending warehouse, or the note's warehouse
    QComboBox* AdvComboBox3 = nullptr; // the receiving warehouse (transfers only)
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QLineEdit* AdvEdit2 = nullptr;     // 备注: printed, not stored

protected:
    std::optional<QString> nextNumber(const QDate& date) override;
    Renumbered renumber(const QString& number, const QDate& newDate) override;
    Check checkAddParts() override;
    Pickers::PartRequest partRequest() override;
    void afterPartsAdded() override;
    PrintJob previewJob() override;
    void saveDocument() override;
    void linesChanged() override;
    void booksChanged(Changes what) override;
    void showEvent(QShowEvent* event) override;

private:
    static DocumentFormConfig formConfig(StockDocument::Kind kind);
    void buildHeader();

    StockDocument::Kind kind_;
    bool shownOnce_ = false;
};
