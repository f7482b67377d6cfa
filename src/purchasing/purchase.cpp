#include "purchase.h"

#include "codes.h"
#include "docnumbers.h"
#include "drafts.h"
#include "messages.h"
#include "sql.h"
#include "stockrules.h"
#include "tdm.h"

namespace Purchase {

namespace {

QString failureText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

// PJ_RK.Sm: "进货:[付款方式]付款给[供货商]" + 实付 as the form shows it + "元".
QString summaryText(const PurchaseDocument& doc) {
    return QStringLiteral("进货:[") + doc.header.settlement + QStringLiteral("]付款给[") +
           doc.header.supplierName + QStringLiteral("]") + doc.header.paid.format(2) + QStringLiteral("元");
}

QString logText(const QString& operatorName, const QString& number, const PurchaseDocument& doc) {
    return QStringLiteral("操作员:") + operatorName + QStringLiteral(";商品入库;单据号:") + number +
           QStringLiteral(";商品数:") + Quantity::toText(double(doc.lines.size())) +
           QStringLiteral("入库数量:") + Quantity::toText(doc.totalQuantity()) + QStringLiteral("应付金额:") +
           doc.payable().format(2) + QStringLiteral("实付金额:") + doc.header.paid.format(2) +
           QStringLiteral("优惠金额:") + doc.header.discount.format(2);
}

} // namespace

Currency PurchaseDocument::payable() const {
    Currency sum;
    for (const ScratchLine& l : lines)
        sum += l.amount();
    return sum;
}

Currency PurchaseDocument::debt() const {
    return payable() - header.paid - header.discount;
}

double PurchaseDocument::totalQuantity() const {
    double sum = 0.0;
    for (const ScratchLine& l : lines)
        sum = Quantity::add(sum, l.qty);
    return sum;
}

PurchaseDocument load(const QSqlDatabase& db, const PurchaseHeader& header) {
    return {header, ScratchLines::read(db, header.number)};
}

QString SupplierInfo::balanceCaption() const {
    return balance.isNegative() ? QStringLiteral("我方预付：") : QStringLiteral("我方欠款：");
}

Currency SupplierInfo::balanceShown() const {
    return balance.isNegative() ? -balance : balance;
}

SupplierInfo SelectGhs(const QSqlDatabase& db, const QString& code) {
    const QString columns = QStringLiteral(
        "select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money "
        "from ProvideBasic ");
    QSqlQuery q = code.isEmpty() ? Sql::exec(db, columns + QStringLiteral("where mr<>0 limit 1"))
                                 : Sql::exec(db, columns + QStringLiteral("where Provide_id=:v0"), {code});
    SupplierInfo s;
    if (!Sql::next(q)) return s;
    s.id = q.value(0).toString();
    s.name = q.value(1).toString();
    s.linkman = q.value(2).toString();
    s.tel = q.value(3).toString();
    s.address = q.value(4).toString();
    s.balance = Currency::fromVariant(q.value(5));
    return s;
}

std::optional<QString> GetJhid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx) {
    return DocNumbers::nextDaily(db, DocPrefix::Purchase, smkPurchase, date, ctx.OperatorName,
                                 ctx.OperatorID);
}

DateChange changeDate(const QSqlDatabase& db, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx) {
    try {
        const std::optional<QString> next = GetJhid(db, newDate, ctx);
        if (!next) return {number, Refusal{DocNumbers::DayFullText, Field::Date}};
        ScratchLines::renumber(db, number, *next);
        return {*next, std::nullopt};
    } catch (const DbError& e) {
        return {number, Refusal{QStringLiteral("更改单据日期失败：") + e.message(), Field::Date}};
    }
}

std::optional<Refusal> checkHeader(const PurchaseDocument& doc) {
    const PurchaseHeader& h = doc.header;
    if (doc.lines.empty()) return Refusal{QStringLiteral("请选择配件信息！"), Field::Grid};
    if (h.supplierId.isEmpty()) return Refusal{QStringLiteral("请选择供货商！"), Field::Supplier};
    if (h.warehouse.isEmpty()) return Refusal{QStringLiteral("请选择出货仓库！"), Field::Warehouse};
    if (h.handler.isEmpty()) return Refusal{QStringLiteral("请选择经办人！"), Field::Handler};
    if (h.settlement.isEmpty()) return Refusal{QStringLiteral("请选择付款方式！"), Field::Settlement};
    if (doc.debt().isNegative())
        return Refusal{QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Paid};
    if (h.number.isEmpty()) return Refusal{DocNumbers::DayFullText, Field::Date};
    return std::nullopt;
}

std::optional<Refusal> checkSave(const QSqlDatabase& db, PurchaseDocument& doc) {
    if (auto refusal = checkHeader(doc)) return refusal;
    const QVariant name =
        Sql::scalar(db, QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0"),
                    {doc.header.supplierId});
    if (!name.isValid()) return Refusal{QStringLiteral("请选择供货商！"), Field::Supplier};
    doc.header.supplierName = name.toString();
    return std::nullopt;
}

QString priceWarnings(const QSqlDatabase& db, const PurchaseDocument& doc, Currency gap) {
    if (gap.isZero()) return {};
    QString list;
    for (const ScratchLine& l : doc.lines) {
        const Currency latest = Currency::fromVariant(Sql::scalar(
            db, QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID=:v0"), {l.partId}));
        if (latest.isZero() || l.price <= latest + gap) continue;
        list += QStringLiteral("配件名称：") + l.partName + QStringLiteral("  最近进价：") + latest.toText() +
                QStringLiteral("元  本次进价：") + l.price.toText() + QStringLiteral("元\n");
    }
    return list;
}

PostResult SaveRK(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now) {
    using Status = PostResult::Status;
    PostResult result;
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const PurchaseHeader& h = doc.header;

    if (auto refusal = checkHeader(doc)) {
        result.status = Status::Refused;
        result.refusal = refusal;
        return result;
    }

    try {
        // The only question of the posting, asked before anything is written.
        const QString warnings = priceWarnings(db, doc, ctx.PurchasePriceWarnGap);
        if (!warnings.isEmpty() &&
            !messages.question(QStringLiteral("系统提示"),
                               QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n") + warnings)) {
            result.status = Status::Declined;
            return result;
        }

        Transaction tx(db);
        const QString stamp = h.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                              now.toString(QStringLiteral("HH:mm:ss"));

        // Another posting may have taken the number since the form made it.
        QString number = h.number;
        if (DocNumbers::isTaken(db, number)) {
            const std::optional<QString> next = GetJhid(db, h.date, ctx);
            if (!next) throw DbError(DocNumbers::DayFullText);
            ScratchLines::renumber(db, number, *next);
            number = *next;
        }

        const Currency payable = doc.payable();
        const Currency debt = doc.debt();
        Sql::exec(db,
                  QStringLiteral(
                      "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,"
                      "YH_je,Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,YFK_JE) "
                      "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,0)"),
                  {number, stamp, h.supplierId, h.supplierName, h.warehouse, h.invoiceNo, payable.toVariant(),
                   h.paid.toVariant(), h.discount.toVariant(), h.handler, h.remark, int(pdkPurchase),
                   h.settlement, h.paid.toVariant(), summaryText(doc), h.discount.toVariant()});

        if (!debt.isZero()) {
            const int changed = Sql::execCount(
                db,
                QStringLiteral("update ProvideBasic set Provide_Money=round(coalesce(Provide_Money,0)+:v0,4) "
                               "where Provide_id=:v1"),
                {debt.toVariant(), h.supplierId});
            if (changed == 0) throw DbError(QStringLiteral("供货商不存在：") + h.supplierId);
        }

        if (!h.paid.isZero()) {
            Sql::exec(
                db,
                QStringLiteral("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,"
                               "Provide_Name,Yh_je,Personnel_Name) "
                               "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)"),
                {number, stamp, h.paid.toVariant(), h.settlement, number, int(spkWithPurchase), h.supplierId,
                 h.supplierName, h.discount.toVariant(), h.handler});
        }

        for (const ScratchLine& line : doc.lines) {
            StockMovement m;
            m.docId = number;
            m.kind = smkPurchase;
            m.partId = line.partId;
            m.warehouse = h.warehouse;
            m.price = line.price;
            m.sl = line.qty;
            m.dateTime = stamp;
            m.operatorName = ctx.OperatorName;
            m.partnerId = h.supplierId;
            m.partnerName = h.supplierName;
            m.handler = h.handler;
            m.settlement = h.settlement;
            m.remark = line.remark;
            m.invoiceNo = h.invoiceNo;
            StockLedger::post(db, m);
            Sql::exec(db, QStringLiteral("update PartBasic set Lately_PurchasePrice=:v0 where P_ID=:v1"),
                      {line.price.toVariant(), line.partId});
        }

        bool draftPosted = false;
        if (!h.draftId.isEmpty()) draftPosted = Drafts::reduce(db, h.draftId, number);
        ScratchLines::clear(db, number);
        dm.WriteLog(logText(ctx.OperatorName, number, doc));
        tx.commit();

        doc.header.number = number;
        result.status = Status::Posted;
        result.number = number;
        result.stamp = stamp;
        result.draftPosted = draftPosted;
    } catch (const std::exception& e) {
        result.status = Status::Failed;
        result.error = failureText(e);
    }
    return result;
}

DraftResult SaveTempRK(const QSqlDatabase& db, PurchaseDocument& doc, const QTime& now) {
    const PurchaseHeader& h = doc.header;
    Drafts::DraftHeader draft;
    draft.kind = smkPurchase;
    draft.warehouse = h.warehouse;
    draft.partnerId = h.supplierId;
    draft.partnerName = h.supplierName;
    draft.date = h.date;
    draft.invoiceNo = h.invoiceNo;
    draft.handler = h.handler;
    draft.remark = h.remark;
    try {
        Drafts::save(db, draft, h.number, doc.header.draftId, now);
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, failureText(e)};
    }
}

} // namespace Purchase
