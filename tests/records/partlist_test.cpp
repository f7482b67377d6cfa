#include "partcatalogfixture.h"
#include "sql.h"
#include "sqllistmodel.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace PartCatalog;

// The parts list as it opens and as its name title orders it: the count
// reads a small index, never every part's row, and the first page follows an
// index in the order the grid asks for (short code, name, code), so that no
// part is sorted or held to show it.
TEST_F(PartListTest, ListOpensAndOrdersByNameFromIndexes) {
    SqlListModel model;
    model.setDatabase(db());
    model.setFields(listColumns());
    model.setShape(listShape());
    const auto plan = [&](const QString& sql, const QVariantList& params) {
        QSqlQuery q = Sql::exec(db(), QStringLiteral("explain query plan ") + sql, params);
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps.join(QStringLiteral(" / "));
    };
    const auto countPlan = [&](const Statement& s) {
        return plan(QStringLiteral("select count(*) from (select * from (") + s.sql +
                        QStringLiteral(") as sqllist)"),
                    s.params);
    };
    // A model's parts are counted from the same index.
    const QString modelCount = countPlan(classStatement(tree.roots.front().children.front(), false));
    EXPECT_TRUE(modelCount.contains(QStringLiteral("COVERING INDEX ix_PartBasic_P_Specifications_P_StopUse")))
        << qPrintable(modelCount);
    for (const Statement& s : {searchStatement(QString(), false), searchStatement(QString(), true)}) {
        ASSERT_TRUE(model.setStatement(s));
        const QString count = countPlan(s);
        // The parts alone, from one of their indexes: no class is read to count.
        EXPECT_TRUE(count.startsWith(QStringLiteral("SCAN PartBasic USING COVERING INDEX ix_PartBasic_")))
            << qPrintable(count);
        EXPECT_FALSE(count.contains(QStringLiteral("Part_Class"))) << qPrintable(count);
        const Statement byCode = model.listStatement();
        EXPECT_FALSE(plan(byCode.sql, byCode.params).contains(QStringLiteral("TEMP B-TREE")))
            << qPrintable(byCode.sql);
        model.sort(1, Qt::AscendingOrder);
        const Statement byName = model.listStatement();
        EXPECT_TRUE(
            byName.sql.endsWith(QStringLiteral("order by \"P_NameShort\",\"P_Name\",\"P_ID\",\"RowKey\"")))
            << qPrintable(byName.sql);
        const QString ascending = plan(byName.sql, byName.params);
        EXPECT_TRUE(ascending.contains(QStringLiteral("ix_PartBasic_P_NameShort_P_Name_P_ID")))
            << qPrintable(ascending);
        EXPECT_FALSE(ascending.contains(QStringLiteral("TEMP B-TREE"))) << qPrintable(ascending);
        // Descending, only parts of the same short code and name are sorted by code.
        model.sort(1, Qt::DescendingOrder);
        const Statement back = model.listStatement();
        const QString descending = plan(back.sql, back.params);
        EXPECT_TRUE(descending.contains(QStringLiteral("ix_PartBasic_P_NameShort_P_Name_P_ID")))
            << qPrintable(descending);
        EXPECT_FALSE(descending.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")))
            << qPrintable(descending);
        model.sort(-1);
    }
}
