/*
 * Turns a part request into the picker's settings once, at construction. From then on every
 * statement and write depends on the request's mode and the settings' family. The list methods
 * only build statements, either through a Builder or as a literal whose :vN holders take the
 * listed values in order. offer, stage and the line edits run their queries at once on the data
 * module's connection. Lines are staged in T_Table1 under the request's key of lines and edited
 * there by Auto_ID; save copies them to T_Table in staging order and deletes them inside one
 * transaction, while discard only deletes them.
 */
#include "partpicker.h"

#include "codes.h"
#include "linequantity.h"
#include "moneysql.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <cmath>

namespace {

using Mode = Pickers::PartRequest::Mode;
using Family = PartPickerSettings::Family;

// Builds a statement: its text, and the values bound to it.
struct Builder {
    // Grows by appended clauses, each of which starts with " and", so the text must already end
    // inside a where clause before search or classes is called.
    QString sql;
    // Hands out the holder text for each value bound, which the caller places in sql where the
    // value belongs.
    Binder bind;

    // Pairs the text with every value bound so far, so call it only after the last clause is
    // appended.
    Statement statement() const { return bind.statement(sql); }

    // Code, name or pinyin short code holding the text, as typed between two
    // wildcards; a text of blanks adds nothing.
    void search(const QString& text) {
        // A blank text returns before anything is bound or appended. Otherwise the text goes in
        // unescaped: "ab" becomes "%ab%", and a typed % or _ still matches any text.
        if (text.trimmed().isEmpty()) return;
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        // Each of the three comparisons gets its own holder, all bound to the same pattern.
        const QString a = bind(pattern);
        const QString b = bind(pattern);
        const QString c = bind(pattern);
        sql += QStringLiteral(" and (PartBasic.P_ID like %1 or PartBasic.P_Name like %2 or "
                              "PartBasic.P_NameShort like %3)")
                   .arg(a, b, c);
    }
    // A class with its descendants; none: every class.
    void classes(const QStringList& codes) {
        // Matching is exact on P_Specifications, so only the codes passed are listed, and a
        // class's descendants count only if the caller includes their codes. An empty list appends
        // nothing rather than an empty in (), and every class passes.
        if (codes.isEmpty()) return;
        QStringList holders;
        for (const QString& code : codes)
            holders << bind(code);
        sql += QStringLiteral(" and PartBasic.P_Specifications in (") + holders.join(QLatin1Char(',')) +
               QLatin1Char(')');
    }
};

// The columns of PartBasic every part list reads.
const QString kPartColumns = QStringLiteral(
    "PartBasic.P_ID as P_ID,PartBasic.P_Name as P_Name,PartBasic.P_NameShort as P_NameShort,"
    "PartBasic.P_Unit as P_Unit,PartBasic.P_Type as P_Type,PartBasic.P_Specifications as P_Specifications,"
    "PartBasic.P_Brand as P_Brand,PartBasic.P_Address as P_Address,PartBasic.hjwz as hjwz,"
    "PartBasic.P_Import as P_Import,PartBasic.P_PurchasePrice1 as P_PurchasePrice1,"
    "PartBasic.P_PurchasePrice2 as P_PurchasePrice2,PartBasic.P_PurchasePrice3 as P_PurchasePrice3,"
    "PartBasic.P_TradePrice1 as P_TradePrice1,PartBasic.P_TradePrice2 as P_TradePrice2,"
    "PartBasic.P_TradePrice3 as P_TradePrice3,PartBasic.P_RetailPrice as P_RetailPrice,"
    "PartBasic.P_MinimumPrice as P_MinimumPrice,PartBasic.P_P_Number as P_P_Number,"
    "PartBasic.P_Weight as P_Weight,PartBasic.P_HandBook as P_HandBook,"
    "PartBasic.P_BeginPage as P_BeginPage,PartBasic.P_EndPage as P_EndPage,"
    "PartBasic.P_StockUp as P_StockUp,PartBasic.P_StockDown as P_StockDown,PartBasic.P_BZ as P_BZ,"
    "PartBasic.Lately_PurchasePrice as Lately_PurchasePrice,Part_Class.NoteName as cx");

} // namespace

// request_ is held by value and settings_ follows from it here once, so neither tracks later
// changes to the caller's request.
PartPicker::PartPicker(TDM& dm, const Pickers::PartRequest& request)
    : dm_(dm), request_(request), settings_(settingsFor(request)) {}

PartPickerSettings PartPicker::settingsFor(const Pickers::PartRequest& r) {
    PartPickerSettings s;
    // where is built even when the warehouse is empty, which is why the sales-side modes test the
    // warehouse before choosing it over plain.
    const QString where = QStringLiteral("选择配件 当前仓库(") + r.warehouse + QLatin1Char(')');
    const QString plain = QStringLiteral("选择配件");
    // Without a partner name this is empty and appending it adds nothing. For example, a sale with
    // warehouse A and partner B gets where followed by " 客户：B", and the same sale with no
    // warehouse gets plain followed by " 客户：B".
    const QString customer = r.partnerName.isEmpty() ? QString() : QStringLiteral(" 客户：") + r.partnerName;
    switch (r.mode) {
    case Mode::Purchase:
        s.family = Family::Purchase;
        // A purchase names the supplier in parentheses and never the warehouse.
        s.caption = plain + (r.partnerName.isEmpty()
                                 ? QString()
                                 : QStringLiteral("(供货商：") + r.partnerName + QLatin1Char(')'));
        break;
    case Mode::PurchaseReturn:
    // A purchase return falls into the stock family, so its lines carry the warehouse stock like a
    // stock document's.
    case Mode::Stock:
        s.family = Family::Stock;
        s.caption = where;
        break;
    case Mode::Sales:
        s.family = Family::Sales;
        s.caption = (r.warehouse.isEmpty() ? plain : where) + customer;
        break;
    case Mode::SalesReturn:
        s.family = Family::Sales;
        s.caption = plain + customer;
        break;
    case Mode::RepairOrder:
        s.family = Family::Sales;
        s.caption = r.warehouse.isEmpty() ? plain : where;
        break;
    case Mode::Estimate:
        s.family = Family::Sales;
        s.caption = plain;
        break;
    }
    // A caption from the calling form overrides whatever the mode built.
    if (!r.caption.isEmpty()) s.caption = r.caption;
    // The precedence is the request's own label first, then the count label in count mode, then
    // the plain quantity label.
    s.quantityLabel = !r.quantityLabel.isEmpty() ? r.quantityLabel
                      : r.countMode              ? QStringLiteral("盘点数量：")
                                                 : QStringLiteral("数量：");
    // The three price flags start from the request's price right, and the stock family's branch
    // below may override them.
    s.priceBoxEnabled = r.priceEditable;
    s.offersOtherPrices = r.priceEditable;
    s.linePriceEditable = r.priceEditable;
    // Histories and the partner list start on, and only stock documents other than purchase
    // returns turn them off.
    s.showsHistories = true;
    s.showsPartnerParts = true;

    switch (s.family) {
    case Family::Purchase:
        s.formName = QStringLiteral("F_SelectSP");
        // Only purchases may add new parts and show the per-warehouse stock pane.
        s.addsParts = true;
        s.showsStockPane = true;
        s.partnerPartsTitle = QStringLiteral("该供货商供过货的配件");
        s.partnerPartsDateTitle = QStringLiteral("最后供货日期");
        s.partHistoryTitle = QStringLiteral("该商品进货记录");
        s.partnerHistoryTitle = QStringLiteral("该供货商进货记录");
        s.historyWord = QStringLiteral("进货");
        s.priceLabel = QStringLiteral("进价：");
        s.priceList = PriceList::Purchase;
        break;
    case Family::Stock:
        s.formName = QStringLiteral("F_SelectSP1");
        // The stock family always asks for warehouse stock, but allParts still lists every part
        // when the request's warehouse is empty.
        s.listsWarehouseStock = true;
        s.showsStockColumn = true;
        s.partnerPartsTitle = QStringLiteral("该供货商供过商的配件");
        s.partnerPartsDateTitle = QStringLiteral("最后供货日期");
        s.partHistoryTitle = QStringLiteral("该配件退货记录");
        s.partnerHistoryTitle = QStringLiteral("该供货商退货记录");
        s.historyWord = QStringLiteral("退货");
        s.priceList = PriceList::Stock;
        if (r.mode == Mode::PurchaseReturn) {
            // The price box stays reachable; without the price right it is
            // only read.
            s.priceLabel = QStringLiteral("进价：");
            s.priceBoxEnabled = true;
            s.priceBoxReadOnly = !r.priceEditable;
        } else {
            // Stock documents move parts at the warehouse's cost.
            s.priceLabel = QStringLiteral("成本价：");
            s.priceBoxEnabled = false;
            s.offersOtherPrices = false;
            s.linePriceEditable = false;
            s.showsPartnerParts = false;
            s.showsHistories = false;
        }
        break;
    case Family::Sales:
        s.formName = QStringLiteral("F_SelectSPck");
        // Of the four sales-side modes, only sales and repair orders list warehouse stock; sales
        // returns and estimates list every part.
        s.listsWarehouseStock = r.mode == Mode::Sales || r.mode == Mode::RepairOrder;
        s.showsStockColumn = s.listsWarehouseStock;
        s.partnerPartsTitle = QStringLiteral("该客户销售过的配件");
        s.partnerPartsDateTitle = QStringLiteral("最后销售日期");
        s.partHistoryTitle = QStringLiteral("该配件销售记录");
        s.partnerHistoryTitle = QStringLiteral("该客户销售记录");
        s.historyWord = QStringLiteral("销售");
        s.priceLabel = QStringLiteral("单价：");
        s.priceList = PriceList::Sales;
        break;
    }
    return s;
}

bool PartPicker::carriesStock() const {
    // True for purchase returns and stock documents only. Their lines alone carry Part_SL into
    // T_Table1 and then T_Table.
    return settings_.family == Family::Stock;
}

// The movements of the partner's second list and of both histories.
int PartPicker::partnerKind() const {
    switch (settings_.family) {
    case Family::Purchase:
        return smkPurchase;
    case Family::Stock:
        return smkPurchaseReturn;
    case Family::Sales:
        return smkSale;
    }
    // Reached only for a family value outside the enumeration.
    return smkPurchase;
}

// ------------------------------------------------------------------ lists

Statement PartPicker::allParts(const QString& searchText, const QStringList& classCodes) const {
    Builder b;
    // A warehouse mode without a warehouse (a repair order whose warehouse
    // box is empty) lists every part, with an empty stock.
    if (settings_.listsWarehouseStock && !request_.warehouse.isEmpty()) {
        // The first part of a code with the code's first stock row in the
        // warehouse, the one a line takes its stock and cost from.
        b.sql = QStringLiteral("select ") + kPartColumns +
                QStringLiteral(",Stock.Part_SL as Part_SL,Stock.Part_CB as Part_CB,PartBasic.rowid as RowKey "
                               "from PartBasic join Stock on PartBasic.P_ID=Stock.P_ID and ") +
                SameCode::firstPart(QStringLiteral("PartBasic")) + QStringLiteral(" and ") +
                SameCode::firstStock(QStringLiteral("Stock")) +
                QStringLiteral(" join Part_Class on PartBasic.P_Specifications=Part_Class.Child_Num "
                               "where Stock.W_Name=");
        // Values are bound in the order their holders appear: first the warehouse, then the
        // P_StopUse value 0, then any search and class values.
        b.sql += b.bind(request_.warehouse);
        b.sql += QStringLiteral(" and PartBasic.P_StopUse=") + b.bind(0);
    } else {
        // Part_Class is left-joined here, so a part without a known class still appears with cx
        // null, whereas the warehouse branch's inner join drops it. Part_SL and Part_CB come back
        // null.
        b.sql = QStringLiteral("select ") + kPartColumns +
                QStringLiteral(",NULL as Part_SL,NULL as Part_CB,PartBasic.rowid as RowKey from PartBasic "
                               "left join Part_Class on "
                               "PartBasic.P_Specifications=Part_Class.Child_Num where PartBasic.P_StopUse=");
        b.sql += b.bind(0);
    }
    // Both branches end on a where condition, so the optional " and" clauses fit after either.
    b.search(searchText);
    b.classes(classCodes);
    return b.statement();
}

Statement PartPicker::partnerParts(const QString& searchText, const QStringList& classCodes) const {
    Builder b;
    // The inner query keeps one row per part code with its latest movement date. The outer joins
    // then keep only active parts of a known class.
    b.sql = QStringLiteral("select ") + kPartColumns +
            QStringLiteral(",latest.rq as rq,PartBasic.rowid as RowKey from PartBasic "
                           "join Part_Class on PartBasic.P_Specifications=Part_Class.Child_Num "
                           "join (select P_ID,max(Date_Time) as rq from StockChange where Zt=");
    // Only sales or purchases are used here. The stock family therefore lists the parts the
    // supplier delivered, although its histories show purchase returns.
    const int kind = settings_.family == Family::Sales ? smkSale : smkPurchase;
    b.sql += b.bind(kind);
    // This matches the partner by id, whereas partnerHistory matches the partner's name.
    b.sql += QStringLiteral(" and DW_ID=") + b.bind(request_.partnerId);
    b.sql += QStringLiteral(" group by P_ID) as latest on latest.P_ID=PartBasic.P_ID and ") +
             SameCode::firstPart(QStringLiteral("PartBasic")) + QStringLiteral(" where PartBasic.P_StopUse=");
    b.sql += b.bind(0);
    b.search(searchText);
    b.classes(classCodes);
    return b.statement();
}

ListShape PartPicker::stockOfPartShape() {
    // The list is keyed on the Stock row's id, because the statement returns a row per warehouse
    // and P_ID alone repeats.
    return ListShape::keyed(QStringLiteral("id"));
}

Statement PartPicker::stockOfPart(const QString& partId) {
    // The total here is a plain product of quantity and cost, not the MoneySql product the other
    // lists use.
    return {QStringLiteral("select id,W_Name,P_ID,Part_SL,Part_CB,Part_SL*Part_CB as Part_ZJE from Stock "
                           "where P_ID=:v0"),
            {partId}};
}

Statement PartPicker::partHistory(const QString& partId) const {
    const QString select = QStringLiteral("select P_ID,Date_Time,W_Name,Dj as dj,Sl as sl,") +
                           MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")) +
                           QStringLiteral(" as zje from StockChange where P_ID=:v0");
    // Sales-side histories show sales and sales returns together. The other families show the
    // single kind partnerKind gives: purchases, or purchase returns for the stock family.
    if (settings_.family == Family::Sales)
        return {select + QStringLiteral(" and (Zt=:v1 or Zt=:v2) order by Date_Time desc"),
                {partId, int(smkSale), int(smkSaleReturn)}};
    return {select + QStringLiteral(" and Zt=:v1 order by Date_Time desc"), {partId, partnerKind()}};
}

Statement PartPicker::partnerHistory() const {
    const QString select =
        QStringLiteral("select StockChange.P_ID as P_ID,PartBasic.P_Name as P_Name,StockChange.Date_Time as "
                       "Date_Time,StockChange.Dj as dj,StockChange.Sl as sl,") +
        MoneySql::product(QStringLiteral("StockChange.Dj"), QStringLiteral("StockChange.Sl")) +
        QStringLiteral(" as zje,StockChange.bz as bz from StockChange join PartBasic on "
                       "StockChange.P_ID=PartBasic.P_ID and ") +
        SameCode::firstPart(QStringLiteral("PartBasic")) + QStringLiteral(" where StockChange.DW_Name=:v0");
    // The filter is on DW_Name, bound to the partner's name as the form shows it, so the list
    // finds only movements stored under that same name.
    if (settings_.family == Family::Sales)
        return {select + QStringLiteral(" and (StockChange.Zt=:v1 or StockChange.Zt=:v2) "
                                        "order by StockChange.Date_Time desc"),
                {request_.partnerName, int(smkSale), int(smkSaleReturn)}};
    return {select + QStringLiteral(" and StockChange.Zt=:v1 order by StockChange.Date_Time desc"),
            {request_.partnerName, partnerKind()}};
}

Statement PartPicker::stagedLines() const {
    // Only this document's lines are returned, in Auto_ID order, which is the order stage inserted
    // them.
    return {
        QStringLiteral("select T_Table1.Auto_ID as Auto_ID,T_Table1.P_ID as P_ID,PartBasic.P_Name as P_Name,"
                       "PartBasic.P_Unit as P_Unit,PartBasic.P_Type as P_Type,"
                       "PartBasic.P_Specifications as P_Specifications,PartBasic.P_Brand as P_Brand,"
                       "PartBasic.P_Address as P_Address,PartBasic.P_Import as P_Import,"
                       "T_Table1.dj as dj,T_Table1.sl as sl,") +
            MoneySql::product(QStringLiteral("T_Table1.dj"), QStringLiteral("T_Table1.sl")) +
            QStringLiteral(" as zje,T_Table1.bz as bz "
                           "from T_Table1 join PartBasic on T_Table1.P_ID=PartBasic.P_ID and ") +
            SameCode::firstPart(QStringLiteral("PartBasic")) +
            QStringLiteral(" where T_Table1.id=:v0 order by T_Table1.Auto_ID"),
        {request_.linesKey}};
}

// ------------------------------------------------------------------ entry

PartPicker::Offer PartPicker::offer(const QString& partId, List from) const {
    Offer o;
    o.partId = partId;
    o.from = from;
    const QSqlDatabase db = dm_.db();
    // The warehouse stock is kept only when the line will carry it, that is, in the stock family
    // for a part chosen from the full list. From the partner list it stays 0.
    const bool fromStock = carriesStock() && from == List::AllParts;
    Currency cost;
    // A stock document also reads the row for its cost, even when the stock itself is not kept.
    if (fromStock || request_.mode == Mode::Stock) {
        // The code's first row in the warehouse, the one the line is booked on.
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("select Part_SL,Part_CB from Stock where W_Name=:v0 and P_ID=:v1 "
                                     "order by id limit 1"),
                      {request_.warehouse, partId});
        // With no Stock row for the part in the warehouse, stock stays 0 and cost keeps its
        // default Currency, which a stock document then offers as the price.
        if (Sql::next(q)) {
            if (fromStock) o.stock = Quantity::fromVariant(q.value(0));
            cost = Currency::fromVariant(q.value(1));
        }
    }
    switch (request_.mode) {
    case Mode::Purchase:
        o.price = Currency::fromVariant(Sql::scalar(
            db, QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID=:v0"), {partId}));
        break;
    case Mode::PurchaseReturn:
        o.price = Currency::fromVariant(Sql::scalar(
            db, QStringLiteral("select P_PurchasePrice1 from PartBasic where P_ID=:v0"), {partId}));
        break;
    case Mode::Stock:
        o.price = cost;
        break;
    case Mode::Sales:
    case Mode::SalesReturn:
    case Mode::RepairOrder:
    case Mode::Estimate:
        // Every sales-side mode takes its price from the data module for this partner and part,
        // whether or not a warehouse is set.
        o.price = dm_.Get_khxsje(request_.partnerId, partId);
        break;
    }
    // Whole units are counted: 7.6 in stock proposes 8 (a tie goes to the even number).
    o.quantity = request_.countMode ? std::nearbyint(o.stock) + 0.0 : 1.0;
    return o;
}

std::vector<PriceOption> PartPicker::otherPrices(const QString& partId) const {
    return PartPrices::forPart(dm_, settings_.priceList, partId, request_.partnerId);
}

// ---------------------------------------------------------------- staging

qint64 PartPicker::stage(const Offer& offer, Currency price, double quantity) {
    const QSqlDatabase db = dm_.db();
    const QString who = dm_.context().OperatorName;
    // Only the stock family's insert writes Part_SL. It takes the value from the offer without
    // reading it again, so the line keeps the stock seen when the part was offered.
    QSqlQuery q =
        carriesStock()
            ? Sql::exec(
                  db,
                  QStringLiteral("insert into T_Table1(id,P_ID,dj,sl,U_Name,bz,Part_SL) "
                                 "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                  {request_.linesKey, offer.partId, price.toVariant(), quantity, who, QString(), offer.stock})
            : Sql::exec(db,
                        QStringLiteral("insert into T_Table1(id,P_ID,dj,sl,U_Name,bz) "
                                       "values(:v0,:v1,:v2,:v3,:v4,:v5)"),
                        {request_.linesKey, offer.partId, price.toVariant(), quantity, who, QString()});
    // The new row's Auto_ID is the key every later edit of the line uses.
    return q.lastInsertId().toLongLong();
}

// Both the Auto_ID and the document's key must match, so an Auto_ID belonging to another
// document's line changes nothing.
void PartPicker::setPrice(qint64 autoId, Currency price) {
    Sql::exec(dm_.db(), QStringLiteral("update T_Table1 set dj=:v0 where Auto_ID=:v1 and id=:v2"),
              {price.toVariant(), autoId, request_.linesKey});
}

LineQuantity::Document PartPicker::lineDocument() const {
    using Document = LineQuantity::Document;
    switch (request_.mode) {
    case Mode::Purchase:
        return Document::Purchase;
    case Mode::PurchaseReturn:
        return Document::PurchaseReturn;
    case Mode::Stock:
        // The transfer, the loss and the gain share one rule.
        return request_.countMode ? Document::Count : Document::Transfer;
    case Mode::Sales:
        return Document::Sale;
    case Mode::SalesReturn:
        return Document::SaleReturn;
    case Mode::RepairOrder:
        return Document::RepairOrder;
    case Mode::Estimate:
        return Document::Estimate;
    }
    // Reached only for a mode value outside the enumeration.
    return Document::Purchase;
}

std::optional<QString> PartPicker::quantityRefusal(double quantity) const {
    // The rule itself lives in LineQuantity; this method only picks the document.
    return LineQuantity::check(lineDocument(), quantity);
}

std::optional<QString> PartPicker::stagedRefusal() const {
    struct Staged {
        QString partId;
        double qty = 0;
    };
    std::vector<Staged> staged;
    QSqlQuery q =
        Sql::exec(dm_.db(), QStringLiteral("select P_ID,sl from T_Table1 where id=:v0 order by Auto_ID"),
                  {request_.linesKey});
    // Lines are collected in staging order, so a refusal names the earliest staged line that
    // fails.
    while (Sql::next(q))
        staged.push_back({q.value(0).toString(), Quantity::fromVariant(q.value(1))});
    // A repair order's and an estimate's are rounded to whole numbers as they arrive.
    if (request_.mode == Mode::RepairOrder || request_.mode == Mode::Estimate)
        for (Staged& s : staged)
            s.qty = std::nearbyint(s.qty);
    // Only the rounded copy is judged; T_Table1 keeps the quantities as staged, and save copies
    // those. For example, a repair order's 0.4 is judged as 0 and its 2.5 as 2.
    return LineQuantity::checkLines(lineDocument(), staged);
}

// As with setPrice, the document's key limits the update to this document's lines.
void PartPicker::setQuantity(qint64 autoId, double quantity) {
    Sql::exec(dm_.db(), QStringLiteral("update T_Table1 set sl=:v0 where Auto_ID=:v1 and id=:v2"),
              {quantity, autoId, request_.linesKey});
}

void PartPicker::setRemark(qint64 autoId, const QString& remark) {
    Sql::exec(dm_.db(), QStringLiteral("update T_Table1 set bz=:v0 where Auto_ID=:v1 and id=:v2"),
              {remark, autoId, request_.linesKey});
}

// An Auto_ID from another key deletes nothing.
void PartPicker::remove(qint64 autoId) {
    Sql::exec(dm_.db(), QStringLiteral("delete from T_Table1 where Auto_ID=:v0 and id=:v1"),
              {autoId, request_.linesKey});
}

// Yields an empty text when no line of this document has the Auto_ID.
QString PartPicker::partOfLine(qint64 autoId) const {
    return Sql::scalar(dm_.db(), QStringLiteral("select P_ID from T_Table1 where Auto_ID=:v0 and id=:v1"),
                       {autoId, request_.linesKey})
        .toString();
}

// Counts this document's lines only; lines under other keys in T_Table1 are not included.
int PartPicker::stagedCount() const {
    return Sql::scalar(dm_.db(), QStringLiteral("select count(*) from T_Table1 where id=:v0"),
                       {request_.linesKey})
        .toInt();
}

Check PartPicker::save() {
    const QSqlDatabase db = dm_.db();
    // Every step below runs on db while t is open, and the two refusals return before the commit.
    Transaction t(db);
    // The empty case is checked first, so a document without lines never reaches the quantity
    // check.
    if (stagedCount() == 0) return Refusal{nothingStaged(), QStringLiteral("AdvEdit1")};
    // Every staged line by the document's rule, however it was staged.
    if (auto refusal = stagedRefusal()) return Refusal{*refusal, QStringLiteral("DBGridEh3")};
    // Each family copies the same columns. The stock family adds Part_SL and the sales family adds
    // Replace_ZT bound to 1, and the order by keeps staging order for the new rows.
    switch (settings_.family) {
    case Family::Purchase:
        Sql::exec(
            db,
            QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz) "
                           "select id,P_ID,sl,dj,U_Name,bz from T_Table1 where id=:v0 order by Auto_ID"),
            {request_.linesKey});
        break;
    case Family::Stock:
        Sql::exec(db,
                  QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,Part_SL) "
                                 "select id,P_ID,sl,dj,U_Name,bz,Part_SL from T_Table1 where id=:v0 "
                                 "order by Auto_ID"),
                  {request_.linesKey});
        break;
    case Family::Sales:
        // Every line chosen here is a confirmed replacement.
        Sql::exec(db,
                  QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,Replace_ZT) "
                                 "select id,P_ID,sl,dj,U_Name,bz,:v0 from T_Table1 where id=:v1 "
                                 "order by Auto_ID"),
                  {1, request_.linesKey});
        break;
    }
    // The delete comes only after the copy, so the staged lines are removed only once they have
    // been inserted into T_Table.
    Sql::exec(db, QStringLiteral("delete from T_Table1 where id=:v0"), {request_.linesKey});
    t.commit();
    return std::nullopt;
}

int PartPicker::discard() {
    // Returns the row count execCount reports, which is 0 when nothing was staged.
    return Sql::execCount(dm_.db(), QStringLiteral("delete from T_Table1 where id=:v0"), {request_.linesKey});
}
