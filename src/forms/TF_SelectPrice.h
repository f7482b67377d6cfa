#pragma once

#include "partprices.h"

#include <QDialog>
#include <optional>
#include <vector>

class Messages;
class QPushButton;
class QTableWidget;
class TDM;

// "选择价格": the prices the caller offers for a document line, one row each;
// the operator takes one ("确定", a double click or Enter on a row). It knows
// no prices itself and reads nothing.
class TF_SelectPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectPrice(const std::vector<PriceOption>& rows, QWidget* parent = nullptr);

    // The chosen price row, 1 to n (the first one until another is chosen).
    int selectedRow() const;

    QTableWidget* AdvStringGrid1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // 确定
    QPushButton* SpeedButton2 = nullptr; // 取消

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the picker modally: the 1-based row taken, nullopt on cancel.
std::optional<int> SelectPriceRow(const std::vector<PriceOption>& rows, QWidget* parent = nullptr);

// Shows the picker modally: the exact price of the row taken (never the
// rounded text it shows), nullopt on cancel or when there is nothing to offer.
std::optional<Currency> SelectPrice(const std::vector<PriceOption>& rows, QWidget* parent = nullptr);

// The picker for a part's prices of `list` (see PartPrices::forPart); a
// failing read is reported and offers nothing.
std::optional<Currency> SelectPartPrice(const TDM& dm, Messages& messages, PriceList list,
                                        const QString& partId, const QString& customerId = {},
                                        QWidget* parent = nullptr);
