// The cost of the goods sold and the profit of a period read the same in the
// profit statement and in the sales lists' footers: each sums the four
// decimals its rows keep and shows the sum with two.

#include "TF_Money_Jyqk.h"
#include "TF_Money_Mx.h"
#include "TF_S_XS_TH.h"
#include "datagrid.h"
#include "modals.h"
#include "moneyfixture.h"
#include "sqllist.h"

#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Two sales on 2024-03-06, each of one piece at 5.00 of a part that cost
// 1.2345: each costs 1.2345 and earns 3.7655, which show 1.23 and 3.77, while
// the two together cost 2.469 (2.47) and earn 7.531 (7.53).
class CostTotalsTest : public MoneyTest {
protected:
    CostTotalsTest() {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0)");
        exec("update PartBasic set P_Specifications='00000001'");
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values('0','00000001','所有客户',0,0)");
        exec("update CustomerBasic set C_Type='00000001'");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "1.2345");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "1.2345");
        postSale(Sales::Kind::Sale, {{QStringLiteral("00001"), 1}}, "5", "5");
        postSale(Sales::Kind::Sale, {{QStringLiteral("00002"), 1}}, "5", "5");
    }
    static QString footer(SqlList* list, const char* field) {
        return list->grid()->footerText(list->grid()->columnOfField(QString::fromLatin1(field)));
    }
    static QTreeWidgetItem* line(TF_Money_Jyqk& form, int index) {
        QTreeWidgetItemIterator it(form.TreeView1);
        for (int i = 0; i < index; ++i)
            ++it;
        return *it;
    }
    const QDate day{2024, 3, 6};
};

} // namespace

TEST_F(CostTotalsTest, TheProfitStatementAndTheSalesListsSumTheSameCostAndProfit) {
    ScriptedMessages messages;
    TF_Money_Jyqk statement(dm(), messages);
    statement.DateTimePicker1->setDate(day);
    statement.query();
    EXPECT_EQ(line(statement, ProfitStatement::SalesCost)->text(2), QStringLiteral("￥2.47"));
    EXPECT_EQ(line(statement, ProfitStatement::Profit)->text(2), QStringLiteral("￥7.53"));

    // The statement's detail of its cost line.
    ModalScript script;
    script.then<TF_Money_Mx>([&](TF_Money_Mx& d) {
        EXPECT_EQ(d.List->rowCount(), 2);
        EXPECT_EQ(footer(d.List, "je"), QStringLiteral("2.47"));
        d.reject();
    });
    statement.TreeView1->setCurrentItem(line(statement, ProfitStatement::SalesCost));
    statement.viewDetail();
    EXPECT_EQ(script.titles(), QStringList{QStringLiteral("经营情况明细")});

    // 销售及退货查询: the documents, the sums per part and the lines.
    TF_S_XS_TH query(dm(), messages, nullptr);
    query.DateTimePicker1->setDate(day);
    query.DateTimePicker2->setDate(day);
    query.query();
    ASSERT_EQ(query.Documents->rowCount(), 2);
    EXPECT_EQ(footer(query.Documents, "lr"), QStringLiteral("7.53"));
    query.setActiveView(TF_S_XS_TH::SummaryView);
    query.query();
    ASSERT_EQ(query.Summary->rowCount(), 2);
    EXPECT_EQ(footer(query.Summary, "xscb"), QStringLiteral("2.47"));
    EXPECT_EQ(footer(query.Summary, "lr"), QStringLiteral("7.53"));
    query.setActiveView(TF_S_XS_TH::MovementsView);
    query.query();
    ASSERT_EQ(query.Movements->rowCount(), 2);
    EXPECT_EQ(footer(query.Movements, "lr"), QStringLiteral("7.53"));
    EXPECT_TRUE(messages.log.empty());
}
