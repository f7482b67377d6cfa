/*
 * Shows the caller's price options in a read-only two-column grid, one row each with its caption
 * and its price text, and returns the row the operator takes. A take is "确定", a double click on a
 * cell or the header, or Enter in the grid. Cancel rejects. The free functions build on one
 * another. SelectPartPrice reads the options for a part, SelectPrice turns the taken row into its
 * Currency value, and SelectPriceRow runs the dialog modally and reads selectedRow() after
 * acceptance.
 */
#include "TF_SelectPrice.h"

#include "formkit.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "utf8.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TF_SelectPrice::TF_SelectPrice(const std::vector<PriceOption>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_SelectPrice"));
    setWindowTitle(S("选择价格"));

    // One grid row per option, in the order given; an empty vector gives a grid with no rows.
    AdvStringGrid1 = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels({S("价格类型"), S("价格")});
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header row cannot be selected; a double click on it still takes the chosen row.
    AdvStringGrid1->horizontalHeader()->setSectionsClickable(false);
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        AdvStringGrid1->setItem(r, 0, new QTableWidgetItem(rows[static_cast<std::size_t>(r)].caption));
        auto* price = new QTableWidgetItem(rows[static_cast<std::size_t>(r)].price.priceText());
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AdvStringGrid1->setItem(r, 1, price);
    }
    // The first row starts out current, so accepting without moving takes row 1.
    if (!rows.empty()) AdvStringGrid1->setCurrentCell(0, 0);

    SpeedButton1 = new QPushButton(S("确定"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(S("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
        // The buttons never become the default button on focus, so Enter in the grid reaches the
        // event filter and does not click whichever button last had the focus.
        b->setAutoDefault(false);
        FormKit::pressOnEnter(b);
    }

    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    AdvStringGrid1->installEventFilter(this);
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdvStringGrid1, 1);
    layout->addLayout(buttons);

    // Tall enough for every row (three at least) without scrolling.
    const int shown = std::max<int>(3, static_cast<int>(rows.size()));
    // The height covers the header, `shown` rows of the default row height and both frame edges.
    // With 2 options, `shown` is 3, so one empty row's height is left under them.
    AdvStringGrid1->setFixedHeight(AdvStringGrid1->horizontalHeader()->sizeHint().height() +
                                   AdvStringGrid1->verticalHeader()->defaultSectionSize() * shown +
                                   2 * AdvStringGrid1->frameWidth());
    // The width is fixed at 300; the height comes from the layout, which already holds the grid's
    // fixed height.
    resize(300, sizeHint().height());
}

bool TF_SelectPrice::eventFilter(QObject* watched, QEvent* event) {
    // Enter takes the current price, as a double click does.
    if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no rows, Enter takes nothing. Enter is consumed either way, so QDialog's own
            // Enter handling never sees it.
            if (AdvStringGrid1->rowCount() > 0) accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TF_SelectPrice::selectedRow() const {
    // Adding 1 makes the row 1-based. With no current row, currentRow() is -1 and this gives 1;
    // current row 2 gives 3.
    return std::max(0, AdvStringGrid1->currentRow()) + 1;
}

std::optional<int> SelectPriceRow(const std::vector<PriceOption>& rows, QWidget* parent) {
    // With nothing to offer, no dialog is shown at all.
    if (rows.empty()) return std::nullopt;
    TF_SelectPrice dialog(rows, parent);
    if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.selectedRow();
}

std::optional<Currency> SelectPrice(const std::vector<PriceOption>& rows, QWidget* parent) {
    const std::optional<int> row = SelectPriceRow(rows, parent);
    // The bounds check means a row past the vector's end yields nullopt rather than an index. Row
    // 3 of 3 reads rows[2].
    if (!row || *row > static_cast<int>(rows.size())) return std::nullopt;
    return rows[static_cast<std::size_t>(*row - 1)].price;
}

std::optional<Currency> SelectPartPrice(const TDM& dm, Messages& messages, PriceList list,
                                        const QString& partId, const QString& customerId, QWidget* parent) {
    std::vector<PriceOption> rows;
    try {
        // A DbError is reported with its own message and any other std::exception with its what()
        // text. Either way nothing is shown and nullopt is returned.
        rows = PartPrices::forPart(dm, list, partId, customerId);
    } catch (const DbError& e) {
        messages.error(Messages::SystemInfo(), e.message());
        return std::nullopt;
    } catch (const std::exception& e) {
        messages.error(Messages::SystemInfo(), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return SelectPrice(rows, parent);
}
