/*
 * Drives the parts lines of a document form: a LineGrid over scratch lines with in-cell editing, a
 * floating panel for price and quantity, and add, edit and delete tool buttons. Every write goes
 * through ScratchLines on the data module's database inside guarded; the grid then reloads and
 * changed is emitted so the form can follow. Cell edits pass through onEdit, which checks them
 * with lineRefusal before writing. The panel is opened by editLine for the current or first line,
 * and panelOk checks its values, hides it, writes and reloads. add, writeOther and priceCustomer
 * are callables used only when set.
 */
#include "partlineseditor.h"

#include "TF_SelectPrice.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "messages.h"
#include "numberedit.h"
#include "recordscreens.h"
#include "refusal.h"
#include "scratchlines.h"
#include "sql.h"
#include "tdm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace {

// The grid's price and quantity field names, shared by the edit handler, the footers, the amount
// checks and the panel.
const QString kPrice = QStringLiteral("dj");
const QString kQuantity = QStringLiteral("sl");
const QString kDeleteQuestion = QStringLiteral("是否要删除该配件信息?");

} // namespace

QToolButton* PartLinesEditor::commandButton(const QString& text, const QString& hint, const char* name,
                                            QStyle::StandardPixmap icon, QWidget* parent) {
    QToolButton* b = RecordScreens::toolButton(text, name, icon, parent);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// priceEditable_ starts from the config; setPriceEditable can later narrow it but never widen it
// beyond config.priceEditable.
PartLinesEditor::PartLinesEditor(QWidget* form, TDM& dm, Messages& messages, const PartLinesConfig& config)
    : QObject(form), form_(form), dm_(dm), messages_(messages), config_(config),
      priceEditable_(config.priceEditable) {
    buildGrid();
    buildPanel();
}

void PartLinesEditor::buildGrid() {
    const bool hints = config_.shortcutHints;
    addButton = commandButton(QStringLiteral("添加配件"), hints ? QStringLiteral("快捷键F8") : QString(),
                              "AddPartButton", QStyle::SP_FileIcon, form_);
    editButton = commandButton(QStringLiteral("修改配件"), hints ? QStringLiteral("快捷键F9") : QString(),
                               "EditPartButton", QStyle::SP_FileDialogDetailedView, form_);
    deleteButton = commandButton(QStringLiteral("删除配件"), hints ? QStringLiteral("快捷键F10") : QString(),
                                 "DeletePartButton", QStyle::SP_TrashIcon, form_);

    grid = FormKit::named<LineGrid>("DBGridEh1", form_);
    grid->setMessages(&messages_);
    grid->setFieldTitles({{"Auto_ID", "序号"},
                          {"P_ID", "配件编码"},
                          {"P_Name", "配件名称"},
                          {"P_Unit", "单位"},
                          {"P_Type", "规格"},
                          {"P_Specifications", "型号"},
                          {"P_Brand", "品牌"},
                          {"P_Address", "产地"},
                          {"P_Import", "是否进口"},
                          {"dj", "单价"},
                          {"sl", "数量"},
                          {"zje", "总金额"},
                          {"bz", "备注"},
                          {"Replace_ZT", "确认更换"}});
    grid->setFieldKind(kPrice, LineGrid::FieldKind::Money);
    grid->setFieldKind(kQuantity, LineGrid::FieldKind::Quantity);
    grid->setQuantityDecimals(kQuantity, 3);
    grid->setColumnDecimals(QStringLiteral("zje"), 2);
    grid->setCheckFields({QStringLiteral("P_Import"), QStringLiteral("Replace_ZT")});
    // Built in grid order: with priceEditable on and replaceTick off the editable fields are dj,
    // sl, bz.
    QStringList editable{kQuantity};
    if (config_.priceEditable) editable.prepend(kPrice);
    if (config_.replaceTick) editable << QStringLiteral("Replace_ZT");
    editable << QStringLiteral("bz");
    grid->setEditableFields(editable);
    // Only with a price list does the price cell get a button, whose click reaches pickGridPrice
    // through buttonClicked.
    if (config_.priceList) grid->setButtonFields({kPrice});
    grid->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    grid->setFooter(kQuantity, DataGrid::FooterKind::Sum);
    grid->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum, {}, 2);
    grid->setEditHandler([this](const QVariant& key, const QString& field, const QVariant& value) {
        return onEdit(key, field, value);
    });
    connect(grid, &LineGrid::buttonClicked, this, [this](const QVariant& key, const QString& field) {
        if (field == kPrice) pickGridPrice(key);
    });
    connect(grid, &LineGrid::removeRequested, this, [this](const QVariant&) { deleteLine(); });
    // A double-click edits when there are lines, and otherwise adds, but only if an add callback
    // is set.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (lineCount() > 0)
            editLine();
        else if (add)
            add();
    });
    connect(addButton, &QToolButton::clicked, this, [this] {
        if (add) add();
    });
    connect(editButton, &QToolButton::clicked, this, &PartLinesEditor::editLine);
    connect(deleteButton, &QToolButton::clicked, this, &PartLinesEditor::deleteLine);
}

void PartLinesEditor::buildPanel() {
    panel = FormKit::named<QFrame>("Panel3", form_);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    priceBox = PartLinesEditor::moneyBox<PriceEdit>(config_.priceBox, false, panel);
    if (config_.wholeQuantities)
        quantityBox = FormKit::named<WholeNumberEdit>(config_.quantityBox, panel);
    else {
        auto* quantity = FormKit::named<QuantityEdit>(config_.quantityBox, panel);
        quantity->setDecimals(3); // a line's quantity takes three decimals
        quantityBox = quantity;
    }
    // Whole-number quantities refuse negatives; three-decimal quantities accept them.
    quantityBox->setAllowNegative(!config_.wholeQuantities);
    quantityBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalBox = PartLinesEditor::moneyBox<AmountEdit>(config_.totalBox, true, panel);
    priceButton = FormKit::named<QToolButton>("SpeedButton10", panel);
    priceButton->setToolTip(QStringLiteral("选择其它价格"));
    priceButton->setText(config_.priceButtonText);
    if (config_.priceButtonText.isEmpty())
        priceButton->setIcon(panel->style()->standardIcon(QStyle::SP_FileDialogListView));
    priceButton->setVisible(config_.priceList.has_value());
    okButton = FormKit::button(QStringLiteral("确定"), config_.okButton, panel);
    cancelButton = FormKit::button(QStringLiteral("取消"), config_.cancelButton, panel);

    auto* layout = new QGridLayout(panel);
    FormKit::addRow(layout, 0, 0, config_.priceCaption, priceBox, priceButton);
    // The caption is whatever widget addRow left at row 0, column 0, cast to QLabel; the cast
    // gives null if it is not one.
    panelPriceLabel = qobject_cast<QLabel*>(layout->itemAtPosition(0, 0)->widget());
    FormKit::addRow(layout, 1, 0, QStringLiteral("数量："), quantityBox);
    FormKit::addRow(layout, 2, 0, QStringLiteral("总金额："), totalBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 3, 0, 1, 2);
    panel->setFixedWidth(260);
    panel->adjustSize();
    panel->hide();
    priceBox->setEnabled(config_.priceEditable);

    connect(priceBox, &QLineEdit::textChanged, this, &PartLinesEditor::updatePanelTotal);
    connect(quantityBox, &QLineEdit::textChanged, this, &PartLinesEditor::updatePanelTotal);
    // Enter goes from the price to the quantity, and from there writes.
    connect(priceBox, &QLineEdit::returnPressed, quantityBox, qOverload<>(&QWidget::setFocus));
    connect(quantityBox, &QLineEdit::returnPressed, this, &PartLinesEditor::panelOk);
    connect(okButton, &QPushButton::clicked, this, &PartLinesEditor::panelOk);
    connect(cancelButton, &QPushButton::clicked, this, &PartLinesEditor::panelCancel);
    connect(priceButton, &QToolButton::clicked, this, &PartLinesEditor::pickPanelPrice);
    // Leaving the panel hides it without writing, unless for the save
    // command, which writes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (panel->isVisible() && now && now != panel && !panel->isAncestorOf(now) &&
            now->window() == form_->window() && !keepPanelFor_.contains(now))
            panelCancel();
    });
}

// ------------------------------------------------------------------ lines

void PartLinesEditor::reload() {
    // A failed reload is thrown as DbError, so callers inside guarded report it; the empty field
    // in changed names no single field.
    if (!grid->reload()) throw DbError(grid->lastError());
    Q_EMIT changed({});
}

void PartLinesEditor::hidePrintColumns(const QStringList& more) {
    QStringList fields{QStringLiteral("Auto_ID"), QStringLiteral("P_Type"),
                       QStringLiteral("P_Specifications"), QStringLiteral("P_Brand"),
                       QStringLiteral("P_Address")};
    // A field absent from the grid has column -1 and is skipped.
    for (const QString& f : fields + more)
        if (const int column = grid->columnOfField(f); column >= 0) grid->setColumnHidden(column, true);
}

int PartLinesEditor::lineCount() const {
    return grid->rowCount();
}

// Each line's amount is recomputed by Currency::lineAmount from dj and sl rather than read from
// zje, the same computation the panel total uses.
Currency PartLinesEditor::total() const {
    Currency sum;
    for (int row = 0; row < grid->rowCount(); ++row)
        sum += Currency::lineAmount(Currency::fromVariant(grid->value(row, kPrice)),
                                    Quantity::fromVariant(grid->value(row, kQuantity)));
    return sum;
}

void PartLinesEditor::setPriceEditable(bool editable) {
    // Both the grid's price cell and the panel's price box follow the resulting setting.
    priceEditable_ = editable && config_.priceEditable;
    grid->setFieldReadOnly(kPrice, !priceEditable_);
    priceBox->setEnabled(priceEditable_);
}

bool PartLinesEditor::confirmClose(const QString& question) {
    // With no lines the question is not asked and closing is allowed.
    return lineCount() == 0 || messages_.question(Messages::SystemPrompt(), question);
}

QVariant PartLinesEditor::currentOrFirstKey() const {
    // Falls back to the first row's key when the grid has no current row.
    return grid->currentKey().isValid() ? grid->currentKey() : grid->keyAt(0);
}

std::optional<QString> PartLinesEditor::lineRefusal(const QVariant& key, Currency price, double qty,
                                                    bool priceTyped) {
    // Only the value being changed is checked on its own, price or quantity; then the pair must
    // pass amountsFit for that line, or the money-range text is the refusal.
    if (auto refusal = priceTyped ? LineQuantity::checkPrice(price) : checkQuantity(qty)) return refusal;
    if (!grid->amountsFit(key, kPrice, kQuantity, price, qty)) return Currency::rangeText();
    return std::nullopt;
}

std::optional<QString> PartLinesEditor::onEdit(const QVariant& key, const QString& field,
                                               const QVariant& value) {
    std::optional<QString> refusal;
    // guarded returns false when the write threw, after showing the failure as SaveFailed; refusal
    // stays unset then.
    const bool done = guarded(messages_, Messages::SaveFailed(), [&] {
        const qint64 id = key.toLongLong();
        const int row = grid->rowOfKey(key);
        if (field == kPrice) {
            const Currency price = value.value<Currency>();
            refusal = lineRefusal(key, price, Quantity::fromVariant(grid->value(row, kQuantity)), true);
            if (!refusal) ScratchLines::setPrice(dm_.db(), id, price);
        } else if (field == kQuantity) {
            const double qty = value.toDouble();
            refusal = lineRefusal(key, Currency::fromVariant(grid->value(row, kPrice)), qty, false);
            if (!refusal) ScratchLines::setQuantity(dm_.db(), id, qty);
        } else if (field == QLatin1String("bz")) {
            ScratchLines::setRemark(dm_.db(), id, value.toString());
        } else if (writeOther) {
            writeOther(id, field, value);
        }
    });
    // An empty string, not nullopt, marks the edit as not accepted while adding no second message.
    if (!done) return QString(); // the failure has been shown
    if (refusal) return refusal;
    // The grid reads its lines again after the write; the form follows.
    QMetaObject::invokeMethod(
        this,
        [this, field] {
            Q_EMIT changed(field);
            // A new price goes on to the quantity of the same line.
            if (field == kPrice) grid->setCurrentCell(grid->currentKey(), kQuantity);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

// ------------------------------------------------------------------ prices

std::optional<Currency> PartLinesEditor::pickPrice(const QVariant& key) {
    const int row = grid->rowOfKey(key);
    // With no price list configured, or a key not in the grid, nothing is picked and both callers
    // leave the price as it is.
    if (!config_.priceList || row < 0) return std::nullopt;
    const QString part = grid->value(row, QStringLiteral("P_ID")).toString();
    const QString customer = priceCustomer ? priceCustomer() : QString();
    return SelectPartPrice(dm_, messages_, *config_.priceList, part, customer, form_);
}

void PartLinesEditor::pickGridPrice(const QVariant& key) {
    guarded(messages_, Messages::SaveFailed(), [&] {
        const std::optional<Currency> price = pickPrice(key);
        if (!price) return;
        const int row = grid->rowOfKey(key);
        // A picked price is checked against the line's current quantity like a typed one; a
        // refusal is shown against the grid and nothing is written.
        if (const auto refusal =
                lineRefusal(key, *price, Quantity::fromVariant(grid->value(row, kQuantity)), true)) {
            showRefusal(messages_, form_, Refusal{*refusal, grid->objectName()});
            return;
        }
        ScratchLines::setPrice(dm_.db(), key.toLongLong(), *price);
        // After the reload the cursor goes back to the same line's price cell, found by its key.
        reload();
        grid->setCurrentCell(key, kPrice);
    });
}

void PartLinesEditor::pickPanelPrice() {
    // Only a panel opened by editLine has a key; panelCancel clears it, so the button does nothing
    // then.
    if (!panelKey_.isValid()) return;
    const std::optional<Currency> price = pickPrice(panelKey_);
    // The modal picker took the focus away: the panel stays.
    panel->show();
    if (price) priceBox->setValue(*price);
    quantityBox->setFocus();
}

// ------------------------------------------------------------------ panel

double PartLinesEditor::panelQuantity() const {
    // The quantity box is one of the two kinds buildPanel chose: a whole-number edit, or otherwise
    // a QuantityEdit.
    if (auto* whole = qobject_cast<WholeNumberEdit*>(quantityBox)) return double(whole->value());
    return static_cast<QuantityEdit*>(quantityBox)->value();
}

void PartLinesEditor::setPanelQuantity(double qty) {
    // std::nearbyint uses the current rounding mode, which defaults to halves going to even: 2.5
    // gives 2 and 3.5 gives 4.
    if (auto* whole = qobject_cast<WholeNumberEdit*>(quantityBox))
        whole->setValue(qint64(std::nearbyint(qty)));
    else
        static_cast<QuantityEdit*>(quantityBox)->setValue(qty);
}

void PartLinesEditor::updatePanelTotal() {
    // A total beyond the money range is not shown; the panel's OK refuses it.
    Currency total;
    // When the amount does not fit, totalBox keeps the value it had before.
    if (moneyInRange([&] { total = Currency::lineAmount(priceBox->value(), panelQuantity()); }))
        totalBox->setValue(total);
}

void PartLinesEditor::editLine() {
    if (lineCount() == 0) return;
    // The panel works on the current line, or the first when none is current; its key is held for
    // panelOk.
    panelKey_ = currentOrFirstKey();
    const int row = grid->rowOfKey(panelKey_);
    priceBox->setValue(Currency::fromVariant(grid->value(row, kPrice)));
    setPanelQuantity(Quantity::fromVariant(grid->value(row, kQuantity)));
    updatePanelTotal();
    const QPoint at = grid->mapTo(form_, config_.panelAt);
    // x is clamped so the panel's right edge stays 8 pixels inside the form, but never below 0:
    // form width 600 and panel width 260 give at most x = 332.
    panel->move(std::min(at.x(), std::max(0, form_->width() - panel->width() - 8)), at.y());
    panel->raise();
    panel->show();
    // Focus starts on the price when it can be edited, otherwise on the quantity.
    if (priceBox->isEnabled())
        priceBox->setFocus();
    else
        quantityBox->setFocus();
}

void PartLinesEditor::keepPanelFor(QWidget* w) {
    keepPanelFor_ << w;
}

bool PartLinesEditor::panelOk() {
    // With the panel closed there is nothing to write, which counts as success.
    if (!panel->isVisible()) return true;
    // When showRounded reports true, OK stops without a message and without writing.
    if (NumberEdit::showRounded({priceBox, quantityBox})) return false;
    if (NumberEdit* bad = NumberEdit::firstProblem({priceBox, quantityBox})) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return false;
    }
    const Currency price = priceBox->value();
    const double qty = panelQuantity();
    // The price is checked first and focus goes to the box whose check failed; an out-of-range
    // amount leaves focus on the quantity.
    std::optional<QString> refusal = LineQuantity::checkPrice(price);
    QWidget* focus = priceBox;
    if (!refusal) {
        refusal = checkQuantity(qty);
        focus = quantityBox;
    }
    if (!refusal && !grid->amountsFit(panelKey_, kPrice, kQuantity, price, qty))
        refusal = Currency::rangeText();
    if (refusal) {
        messages_.information(Messages::SystemInfo(), *refusal);
        panel->show();
        focus->setFocus();
        return false;
    }
    // The key is copied and the panel hidden before the write, so a failed write also closes it;
    // guarded shows the failure and written is then false.
    const QVariant key = panelKey_;
    panel->hide();
    const bool written = guarded(messages_, Messages::SaveFailed(), [&] {
        ScratchLines::setPriceAndQuantity(dm_.db(), key.toLongLong(), price, qty);
        reload();
        // After the reload the cursor goes to the same line's quantity cell.
        grid->setCurrentCell(key, kQuantity);
    });
    grid->setFocus();
    return written;
}

void PartLinesEditor::panelCancel() {
    if (!panel->isVisible()) return;
    panel->hide();
    // Forgetting the key makes the panel's price button do nothing until editLine opens the panel
    // again.
    panelKey_ = QVariant();
}

void PartLinesEditor::deleteLine() {
    if (lineCount() == 0) return;
    // The line to delete is fixed before the question; nothing is removed unless the operator
    // confirms.
    const QVariant key = currentOrFirstKey();
    if (!messages_.question(Messages::SystemPrompt(), kDeleteQuestion)) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        ScratchLines::remove(dm_.db(), key.toLongLong());
        reload();
    });
}
