/*
 * Rewrites chosen price columns of parts in PartBasic, each as another price column of the same
 * part times a whole percentage, inside one transaction. priceColumns() and choiceTexts() run in
 * parallel: choice i (1 to 9) names column i-1, and targetLabels() is built from the same texts.
 * apply() reads a part's nine prices, applies the rule rows in order to that in-memory copy and
 * logs each applied row. It then writes only the targeted columns in one update and announces the
 * price change before committing.
 */
#include "bulkprice.h"

#include "changes.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>
#include <stdexcept>

namespace BulkPrice {

const QStringList& priceColumns() {
    static const QStringList columns{
        QStringLiteral("P_PurchasePrice1"), QStringLiteral("P_PurchasePrice2"),
        QStringLiteral("P_PurchasePrice3"), QStringLiteral("P_TradePrice1"),
        QStringLiteral("P_TradePrice2"),    QStringLiteral("P_TradePrice3"),
        QStringLiteral("P_RetailPrice"),    QStringLiteral("P_MinimumPrice"),
        QStringLiteral("P_Member_Price"),
    };
    return columns;
}

const QStringList& choiceTexts() {
    static const QStringList texts{
        QString(),
        QStringLiteral("计划进价1"),
        QStringLiteral("计划进价2"),
        QStringLiteral("计划进价3"),
        QStringLiteral("批发价格1"),
        QStringLiteral("批发价格2"),
        QStringLiteral("批发价格3"),
        QStringLiteral("零售价格"),
        QStringLiteral("最低售价"),
        QStringLiteral("会员售价"),
    };
    return texts;
}

const QStringList& targetLabels() {
    static const QStringList labels = [] {
        // Starts at 1 to skip choiceTexts()' empty first entry, so label k belongs to
        // priceColumns()[k].
        QStringList l;
        for (int i = 1; i <= Columns; ++i)
            l << choiceTexts()[i] + QStringLiteral("：");
        return l;
    }();
    return labels;
}

QString question(int count) {
    return QStringLiteral("您确定要对当前选中的%1个商品进行调价吗？").arg(count);
}

void apply(TDM& dm, const QStringList& codes, const Rules& rules) {
    // Every rule is checked before the transaction opens, so an out-of-range base throws with
    // nothing written.
    for (const Rule& r : rules)
        if (r.base < 0 || r.base > Columns)
            throw std::invalid_argument("bulk price: base choice out of range");
    const QSqlDatabase db = dm.db();
    // The prices of the code's first record, which is the record written.
    const QString select = QStringLiteral("select ") + priceColumns().join(QLatin1Char(',')) +
                           QStringLiteral(" from PartBasic where P_ID=:v0 order by rowid limit 1");
    Transaction t(db);
    for (const QString& code : codes) {
        QSqlQuery q = Sql::exec(db, select, {code});
        if (!Sql::next(q)) continue;
        std::array<Currency, Columns> prices;
        for (int i = 0; i < Columns; ++i)
            prices[size_t(i)] = Currency::fromVariant(q.value(i));
        q.finish();
        QStringList sets;
        QVariantList values;
        for (int target = 0; target < Columns; ++target) {
            const Rule& rule = rules[size_t(target)];
            if (rule.base == 0) continue;
            // One percent is Scale/100 raw units, so a percent of 115 becomes the factor 1.15 and
            // a base of 20.00 yields 23.00.
            const Currency factor = Currency::fromRaw(std::int64_t(rule.percent) * (Currency::Scale / 100));
            prices[size_t(target)] = prices[size_t(rule.base - 1)].times(factor);
            dm.WriteLog(QStringLiteral("批量调价：商品编码：[") + code + QStringLiteral("]") +
                        choiceTexts()[target + 1] + QLatin1Char('=') + choiceTexts()[rule.base] +
                        QLatin1Char('X') + QString::number(rule.percent) + QLatin1Char('%'));
        }
        for (int target = 0; target < Columns; ++target) {
            if (rules[size_t(target)].base == 0) continue;
            sets << priceColumns()[target] + QStringLiteral("=:v%1").arg(values.size());
            values << prices[size_t(target)].toVariant();
        }
        // A part whose rule rows all have base 0 gets no update statement.
        if (sets.isEmpty()) continue;
        // Placeholders are numbered in the order values are appended; the code goes last, so its
        // placeholder is :v followed by the last index.
        values << code;
        Sql::exec(db,
                  QStringLiteral("update PartBasic set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where ") +
                      SameCode::firstOf(QStringLiteral("PartBasic"), QStringLiteral("P_ID"),
                                        QStringLiteral(":v%1").arg(values.size() - 1)),
                  values);
    }
    // Runs before commit, while the transaction is still open.
    ChangeHub::announce(db, Change::Prices);
    t.commit();
}

} // namespace BulkPrice
