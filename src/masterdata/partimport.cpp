#include "partimport.h"

#include "partcatalog.h"
#include "sql.h"
#include "tdm.h"
#include "workbook.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

namespace PartImport {

const QStringList& fieldCaptions() {
    static const QStringList captions{
        QStringLiteral("配件编码"),  QStringLiteral("配件名称"),  QStringLiteral("单位"),
        QStringLiteral("适用车型"),  QStringLiteral("规格"),      QStringLiteral("品牌"),
        QStringLiteral("是否进口"),  QStringLiteral("计划进价1"), QStringLiteral("计划进价2"),
        QStringLiteral("计划进价3"), QStringLiteral("批发价格1"), QStringLiteral("批发价格2"),
        QStringLiteral("批发价格3"), QStringLiteral("零售价格"),  QStringLiteral("最低售价"),
        QStringLiteral("产地"),      QStringLiteral("备注"),      QStringLiteral("库存数量"),
        QStringLiteral("成本均价"),
    };
    return captions;
}

SheetImport::Mapping newMapping() { return SheetImport::Mapping(fieldCaptions()); }

Check checkStart(const SheetImport::Mapping& mapping, const QString& warehouse) {
    if (!mapping.isMapped(Code)) return Refusal{QStringLiteral("请选配件编码对应字段！")};
    if (mapping.isMapped(StockQty) && warehouse.isEmpty())
        return Refusal{QStringLiteral("导入的配件有库存数量，请选择存放仓库！"), QStringLiteral("AdvComboBox2")};
    return std::nullopt;
}

namespace {

const QString TopModel = QStringLiteral("00000001");

Currency priceOrZero(const QString& text) {
    try {
        if (auto c = Currency::parse(text)) return *c;
    } catch (const std::exception&) {
    }
    return {};
}

std::optional<double> quantity(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

SheetImport::Outcome run(TDM& dm, const Workbook& book, const SheetImport::Mapping& mapping,
                         const QString& warehouse, const SheetImport::Progress& progress, const QDateTime& moment) {
    const QSqlDatabase db = dm.db();
    auto cellOf = [&](int row, Field f) {
        return mapping.isMapped(f) ? book.cell(row, mapping.column(f)) : QString();
    };
    QHash<QString, QString> models; // vehicle-model name → node code
    QSet<QString> seen;             // codes of earlier rows, as the database compares them

    SheetImport::RowWriter writer;
    writer.name = [&](int row) { return cellOf(row, Name).trimmed(); };
    writer.write = [&](int row) -> std::optional<QString> {
        const QString code = cellOf(row, Code).trimmed();
        const QString key = code.toLower();
        const bool repeated = seen.contains(key);
        seen.insert(key);
        if (repeated || PartCatalog::codeExists(db, code)) return QStringLiteral("该配件编码已经存在");

        PartCatalog::PartRecord part;
        part.P_ID = code;
        part.P_Name = cellOf(row, Name).trimmed();
        part.P_Unit = cellOf(row, Unit);
        part.P_Type = cellOf(row, Spec);
        part.P_Brand = cellOf(row, Brand);
        part.P_Address = cellOf(row, Origin);
        part.P_BZ = cellOf(row, Remark);
        part.P_Import = cellOf(row, Imported) == QStringLiteral("是");
        part.P_Specifications = TopModel;
        if (mapping.isMapped(Model)) {
            const QString model = cellOf(row, Model);
            auto it = models.constFind(model);
            if (it == models.constEnd()) {
                const QVariant found =
                    Sql::scalar(db, QStringLiteral("select Child_Num from Part_Class where NoteName=:v0"), {model});
                it = models.insert(model, found.isValid() && !found.toString().isEmpty() ? found.toString() : TopModel);
            }
            part.P_Specifications = *it;
        }
        for (int i = 0; i < 3; ++i) {
            part.P_PurchasePrice[size_t(i)] = priceOrZero(cellOf(row, Field(Purchase1 + i)));
            part.P_TradePrice[size_t(i)] = priceOrZero(cellOf(row, Field(Trade1 + i)));
        }
        part.P_RetailPrice = priceOrZero(cellOf(row, Retail));
        part.P_MinimumPrice = priceOrZero(cellOf(row, Minimum));

        const QDateTime stamp = moment.isValid() ? moment : QDateTime::currentDateTime();
        if (Check refused = PartCatalog::add(dm, part, std::nullopt, stamp)) return refused->text;
        if (mapping.isMapped(StockQty)) {
            if (const auto qty = quantity(cellOf(row, StockQty))) {
                PartCatalog::OpeningStock opening;
                opening.quantity = *qty;
                opening.cost = priceOrZero(cellOf(row, StockCost));
                opening.warehouse = warehouse;
                PartCatalog::bookOpening(dm, code, opening, stamp);
            }
        }
        return std::nullopt;
    };
    return SheetImport::run(db, book, mapping.column(Code), QStringLiteral("导入商品："), writer, progress);
}

} // namespace PartImport
