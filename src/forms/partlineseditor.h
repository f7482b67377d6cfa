#pragma once

#include "currency.h"
#include "linequantity.h"
#include "partprices.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <functional>
#include <optional>

class LineGrid;
class Messages;
class MoneyEdit;
class NumberEdit;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TDM;

// What tells the part lines of one entry form from another's.
struct PartLinesConfig {
    bool priceEditable = true;          // 单价 can be typed at all (a transfer's is its cost)
    std::optional<PriceList> priceList; // prices behind "…" and "选择其它价格"; none hides both
    QString priceCaption;               // the line panel's price box ("进价：")
    bool wholeQuantities = false;       // the panel's quantity box takes whole numbers only
    bool replaceTick = false;           // the lines carry "确认更换" (Replace_ZT), ticked in place
    bool shortcutHints = true;          // the line commands' hints name their keys (F8, F9, F10)
    // The line panel: its boxes and buttons (objectNames), the price button's
    // text (empty: an icon), and where it opens from the grid's top left.
    const char* priceBox = "AdvEdit13";
    const char* quantityBox = "AdvEdit14";
    const char* totalBox = "AdvEdit15";
    const char* okButton = "PanelOkButton";
    const char* cancelButton = "PanelCancelButton";
    QString priceButtonText;
    QPoint panelAt = QPoint(370, 40);
};

// The part lines of a document being entered (T_Table under the form's key
// of lines) as a form edits them: the grid DBGridEh1 with its footer
// ("记录数：", count, sums of 数量 and 总金额), where 单价 (unless locked),
// 数量 and 备注 are typed in place and the "…" of 单价 picks a price; the
// line commands "添加配件", "修改配件" and "删除配件" (asks
// "是否要删除该配件信息?"); and the line panel Panel3 (price, quantity,
// total, "选择其它价格", "确定", "取消") over the grid.
//
// A typed price or quantity passes the line rules (LineQuantity) and must
// keep the line's amount and the lines' total within the money range
// ("金额超出范围！"). The form places the grid and the buttons, says what
// "添加配件" does and follows `changed` (the lines were read again or a line
// was written) with its totals.
class PartLinesEditor : public QObject {
    Q_OBJECT
public:
    // The widgets are children of `form`, which lays out the grid and the
    // three buttons; the panel floats over the form.
    PartLinesEditor(QWidget* form, TDM& dm, Messages& messages, const PartLinesConfig& config);

    // ---- The form's say ----
    std::function<void()> add; // "添加配件"
    // What a typed quantity may be (a price is never negative).
    std::function<std::optional<QString>(double)> checkQuantity = LineQuantity::checkNotNegative;
    std::function<QString()> priceCustomer; // whose last price the price list offers
    // A tick typed into another field than price, quantity and remark.
    std::function<void(qint64 autoId, const QString& field, const QVariant& value)> writeOther;

    // ---- The lines ----
    // Reads the lines again (throws DbError) and says so.
    void reload();
    // Hides the columns the lines carry for printing only.
    void hidePrintColumns(const QStringList& more = {});
    int lineCount() const;
    // The lines' price × quantity, each in whole cents, added up.
    Currency total() const;
    // Without the price right 单价 and the panel's price are read-only; the
    // price list still picks.
    void setPriceEditable(bool editable);
    bool priceEditable() const { return priceEditable_; }
    // True when there are no lines or the operator answers Yes to `question`.
    bool confirmClose(const QString& question);

    // ---- Commands (what fails is shown) ----
    void editLine();   // "修改配件": the panel for the current line
    void deleteLine(); // "删除配件"
    // The panel's "确定": writes what the panel shows by its rules (a price
    // of more decimals is shown rounded first: one stop). True when the
    // panel is closed (written, or it was not open); false when it stopped
    // and stays open. A save asks it first, so that nothing typed is lost.
    bool panelOk();
    void panelCancel();
    // Focus moving to `w` leaves the panel open: the form's save command,
    // which writes the panel before it saves.
    void keepPanelFor(QWidget* w);

    // A command's tool button: caption beside its icon, and its hint.
    static QToolButton* commandButton(const QString& text, const QString& hint, const char* name,
                                      QStyle::StandardPixmap icon, QWidget* parent);
    // A price box (PriceEdit) or an amount box (AmountEdit): a typed amount
    // is never negative; a read-only one (欠款) may show one.
    template <class Edit> static Edit* moneyBox(const char* name, bool readOnly, QWidget* parent) {
        auto* e = new Edit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        e->setAllowNegative(readOnly);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }

    // ---- Widgets ----
    LineGrid* grid = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QFrame* panel = nullptr;
    QLabel* panelPriceLabel = nullptr;
    MoneyEdit* priceBox = nullptr;
    NumberEdit* quantityBox = nullptr; // a QuantityEdit or, for whole quantities, a WholeNumberEdit
    MoneyEdit* totalBox = nullptr;
    QToolButton* priceButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

Q_SIGNALS:
    // The lines were read again, or a typed value was written (then after
    // the grid showed it).
    void changed(const QString& field);

private:
    void buildGrid();
    void buildPanel();
    std::optional<QString> onEdit(const QVariant& key, const QString& field, const QVariant& value);
    // A refusal of `price` × `qty` on the line `key`, or nullopt.
    std::optional<QString> lineRefusal(const QVariant& key, Currency price, double qty, bool priceTyped);
    std::optional<Currency> pickPrice(const QVariant& key);
    void pickGridPrice(const QVariant& key);
    void pickPanelPrice();
    QVariant currentOrFirstKey() const;
    double panelQuantity() const;
    void setPanelQuantity(double qty);
    void updatePanelTotal();

    QWidget* form_;
    TDM& dm_;
    Messages& messages_;
    PartLinesConfig config_;
    bool priceEditable_ = true;
    QVariant panelKey_;
    QList<QPointer<QWidget>> keepPanelFor_;
};
