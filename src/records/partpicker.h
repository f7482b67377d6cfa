#pragma once

#include "currency.h"
#include "linequantity.h"
#include "listshape.h"
#include "partprices.h"
#include "refusal.h"
#include "statement.h"

#include <QString>
#include <QStringList>

class TDM;
struct CategoryTrees;

namespace Pickers {

// What a document form tells the part picker. The mode decides which parts
// are listed, which price is offered and what a saved line carries; the
// other fields are the document's.
struct PartRequest {
    enum class Mode {
        Purchase,       // purchase entry: latest purchase price, the supplier's parts, "新增"
        PurchaseReturn, // purchase return: the warehouse's stock, planned purchase price 1
        Stock,          // transfer, loss, gain, count: the warehouse's stock at its cost price
        Sales,          // sale: the warehouse's stock, the customer's last price
        SalesReturn,    // sales return: every part, the customer's last price
        RepairOrder,    // repair order: the warehouse's stock (every part without one)
        Estimate,       // repair estimate: every part
    };
    Mode mode = Mode::Purchase;
    QString linesKey;    // the calling form's key of lines (of what is staged in T_Table1, moved to T_Table)
    QString partnerId;   // supplier or customer code of the document
    QString partnerName; // its name as the form shows it
    QString warehouse;   // the document's warehouse (empty for purchases)
    QString caption;     // the dialog's caption as the calling form sets it; empty: the mode's own
    QString quantityLabel; // e.g. "调出数量：" for a transfer; empty for the default
    // Stock count: the quantity offered is the part's stock in the warehouse,
    // rounded to a whole number, instead of 1.
    bool countMode = false;
    // The operator may type prices (the entry form's own price box is
    // enabled); otherwise the offered price is taken as it is.
    bool priceEditable = true;
    // The program's loaded trees (the class panel copies the vehicle models,
    // the part editor hands its edits back); without them the tree is read.
    CategoryTrees* trees = nullptr;
};

} // namespace Pickers

// What sets the part picker's modes apart: which lists and panes it shows,
// what they are called, and how prices and quantities are offered. The
// picker screen is one form configured by these.
struct PartPickerSettings {
    // The three families of document: purchases (F_SelectSP), the stock
    // side with purchase returns (F_SelectSP1) and the sales side
    // (F_SelectSPck).
    enum class Family { Purchase, Stock, Sales };
    Family family = Family::Purchase;
    QString formName; // the form's name: the section of its layouts in "Grid.ini"
    QString caption;

    bool addsParts = false;           // "新增" (F9) opens the part editor
    bool listsWarehouseStock = false; // "所有配件" holds only what the warehouse has a Stock row for
    bool showsStockColumn = false;    // 库存数量 in "所有配件"
    bool showsPartnerParts = false;   // the second upper tab
    bool showsStockPane = false;      // "该配件的详细库存"
    bool showsHistories = false;      // the part's and the partner's history tabs

    QString partnerPartsTitle;     // "该供货商供过货的配件" …
    QString partnerPartsDateTitle; // 最后供货日期 / 最后销售日期
    QString partHistoryTitle;      // "该商品进货记录" …
    QString partnerHistoryTitle;   // "该供货商进货记录" …
    QString historyWord;           // 进货 / 退货 / 销售: the history columns' titles

    QString priceLabel;            // "进价：", "成本价：", "单价："
    QString quantityLabel;         // "数量：", "调出数量：", "盘点数量：" …
    bool priceBoxEnabled = true;   // the entry box's price can be focused
    bool priceBoxReadOnly = false; // … but not typed into
    bool offersOtherPrices = true; // "选择其它价格" and the staged price's "…"
    bool linePriceEditable = true; // the staged lines' 单价 can be typed into
    PriceList priceList = PriceList::Purchase;
};

// The part picker's work, free of widgets: the statements of its lists and
// panes, the price and quantity it offers for a part, the lines it stages in
// T_Table1 under the calling form's key of lines and the operator, their edits, and the
// move of the staged lines into the document's T_Table lines in one
// transaction. Statements and writes throw DbError.
class PartPicker {
public:
    using Mode = Pickers::PartRequest::Mode;
    // The upper list a part was chosen from.
    enum class List { AllParts, PartnerParts };

    PartPicker(TDM& dm, const Pickers::PartRequest& request);

    const Pickers::PartRequest& request() const { return request_; }
    const PartPickerSettings& settings() const { return settings_; }
    static PartPickerSettings settingsFor(const Pickers::PartRequest& request);

    // "所有配件": active parts whose code, name or short code holds the
    // search text (a text of blanks searches nothing; % and _ stay
    // wildcards), of the given vehicle-model classes (empty: every class).
    // In a warehouse mode only parts with a Stock row in the warehouse (of
    // any quantity) and a known class, with that row's Part_SL and Part_CB.
    Statement allParts(const QString& searchText, const QStringList& classCodes) const;
    // The parts the partner has bought or delivered (active, of a known
    // class), each with the date of its latest such movement as rq.
    Statement partnerParts(const QString& searchText, const QStringList& classCodes) const;
    // The part's stock and cost in every warehouse.
    static Statement stockOfPart(const QString& partId);
    // Its list reads the Stock rows by their own key.
    static ListShape stockOfPartShape();
    // The part's movements of the mode's kind (purchases, purchase returns,
    // sales and sales returns), newest first.
    Statement partHistory(const QString& partId) const;
    // The partner's movements of that kind, newest first.
    Statement partnerHistory() const;
    // The staged lines of the document with their parts, in staging order.
    Statement stagedLines() const;

    // What the entry box offers for a part.
    struct Offer {
        QString partId;
        Currency price;
        double quantity = 1;
        double stock = 0; // Part_SL a staged line carries
        List from = List::AllParts;
    };
    // Price per mode: the latest purchase price (purchases), planned
    // purchase price 1 (purchase returns), the warehouse's cost (stock
    // documents), the partner's last sale price (sales side). Quantity 1,
    // in count mode the stock rounded to a whole number (a tie to the even
    // one). Stock is the warehouse's quantity for a part from "所有配件" in
    // the modes whose lines carry it, else 0.
    Offer offer(const QString& partId, List from) const;
    // The prices "选择其它价格" offers for the part.
    std::vector<PriceOption> otherPrices(const QString& partId) const;

    // Stages a line (the form's key of lines, part, price, quantity, the operator,
    // an empty remark, and the stock in the modes that carry it); returns
    // its Auto_ID. Nothing is judged: zero and negative values are staged.
    qint64 stage(const Offer& offer, Currency price, double quantity);
    // The document the lines are picked for, whose rule judges their
    // quantities (LineQuantity::check).
    LineQuantity::Document lineDocument() const;
    // Why a quantity cannot be staged or typed into a staged line, as the
    // document will not take it (LineQuantity::check): purchases, sales,
    // transfers, losses and gains need a quantity above 0, returns and counts
    // 0 or more, repair orders and estimates a whole number above 0.
    std::optional<QString> quantityRefusal(double quantity) const;
    // The first staged line whose quantity the document refuses, named by
    // its part ("配件编码：…  数量不能为负数，请重新输入！"); a repair order's
    // and an estimate's quantities as rounded when they arrive.
    std::optional<QString> stagedRefusal() const;
    // Edits of a staged line of this document, by Auto_ID.
    void setPrice(qint64 autoId, Currency price);
    void setQuantity(qint64 autoId, double quantity);
    void setRemark(qint64 autoId, const QString& remark);
    void remove(qint64 autoId);
    // The part of a staged line; empty when there is none.
    QString partOfLine(qint64 autoId) const;

    int stagedCount() const;
    // Moves every staged line of the document into T_Table (with Part_SL or
    // the confirmed-replacement mark as the mode says) and deletes them from
    // T_Table1, in one transaction: all or nothing. Refused when nothing is
    // staged, or when a staged line's quantity is one the document refuses
    // (stagedRefusal; nothing moves).
    Check save();
    // Deletes the document's staged lines; returns how many.
    int discard();

    // Texts of the picker.
    static QString nothingStaged() { return QStringLiteral("还没有选择配件，请先选择配件再保存！"); }
    static QString leaveQuestion() { return QStringLiteral("已经选择了配件，是否要退出?"); }
    static QString removeQuestion() { return QStringLiteral("是否要删除该配件信息?"); }

private:
    bool carriesStock() const;
    int partnerKind() const;

    TDM& dm_;
    Pickers::PartRequest request_;
    PartPickerSettings settings_;
};
