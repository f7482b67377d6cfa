#include "repairfixture.h"
#include "repairquery.h"

namespace {

// Three posted repair orders of 鸿运车行: on 3-5 (parts and two labour lines
// by 李师傅, fully paid), on 3-6 (labour by 李师傅 and 王师傅, 20 owed, car
// 宝马X5 苏B1) and on 3-7 (labour only by 王师傅, overpaid by a discount
// raised afterwards), and a sale of the same part on 3-5.
class RepairQueryTest : public RepairTest {
protected:
    RepairQueryTest() {
        exec("update PersonnelBasic set Personnel_Repair=1 where Personnel_Name='李师傅'");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Repair) "
             "values('00003','王师傅',0,1)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Repair) "
             "values('00004','赵师傅',1,1)");
        holdStock("00001", 10, "12.5");

        Repair::RepairHeader a = header(QDate(2024, 3, 5));
        part(a, "00001", 2, "45");
        labour(a, "R01", 2, "35", "李师傅");
        labour(a, "R02", 1.5, "50", "李师傅");
        first = postOrder(a, {});

        Repair::RepairHeader b = header(QDate(2024, 3, 6));
        b.plate = QStringLiteral("苏B1");
        b.carType = QStringLiteral("宝马X5");
        b.invoiceNo = QStringLiteral("FP-778");
        labour(b, "R02", 1, "50", "李师傅");
        labour(b, "R01", 1, "35", "王师傅");
        second = postOrder(b, C("65"));

        Repair::RepairHeader c = header(QDate(2024, 3, 7));
        labour(c, "R02", 1, "50", "王师傅");
        third = postOrder(c, {});
        exec("update PJ_CK set YH_je=10 where id=:v0", {third});

        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,wx_zt) "
             "values('CK1',4,'销售',:v0,50,-1,12.5,'2024-03-05 10:00:00','admin','总库','鸿运车行',0)",
             {QStringLiteral("00001")});
        exec("update Stock set Part_SL=Part_SL-1 where P_ID='00001'");
    }
    QString postOrder(Repair::RepairHeader h, std::optional<Currency> received) {
        Repair::RepairOrder o = order(h, received);
        const Repair::PostResult r = post(o);
        EXPECT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }
    QList<QStringList> list(const Statement& s, const QStringList& fields) {
        QList<QStringList> out;
        QSqlQuery q = Sql::exec(db(), s);
        while (q.next()) {
            QStringList r;
            for (const QString& f : fields)
                r << q.value(f).toString();
            out << r;
        }
        return out;
    }
    QStringList ids(const Statement& s) {
        QStringList out;
        for (const QStringList& r : list(s, {QStringLiteral("id")}))
            out << r[0];
        return out;
    }
    const QDate kFirst{2024, 3, 1};
    const QDate kLast{2024, 3, 31};
    QString first, second, third;
};

} // namespace

// Count of labour lines, hours, labour amount and commission per mechanic;
// the commission is each line's stored amount, whatever its hours.
TEST_F(RepairQueryTest, MechanicPerformanceCountsLinesHoursAmountAndCommission) {
    const QStringList fields{"Personnel_Name_wx", "cs", "zsl", "zje", "tcje"};
    QList<QStringList> got = list(RepairQuery::mechanics({kFirst, kLast, {}}), fields);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got,
              (QList<QStringList>{{"李师傅", "3", "4.5", "195", "18"}, {"王师傅", "2", "2", "85", "13"}}));
    EXPECT_EQ(list(RepairQuery::mechanics({kFirst, QDate(2024, 3, 5), QStringLiteral("李师傅")}), fields),
              (QList<QStringList>{{"李师傅", "2", "3.5", "145", "13"}}));
    EXPECT_TRUE(list(RepairQuery::mechanics({kFirst, kLast, QString()}), fields).isEmpty());

    // Page 2 for that mechanic sums to the same labour amount.
    RepairQuery::LabourFilter f{kFirst, kLast, QStringLiteral("李师傅"), {}, {}, {}, {}, {}};
    Currency sum;
    for (const QStringList& r : list(RepairQuery::labour(f), {"ze"}))
        sum += *Currency::parse(r[0]);
    EXPECT_EQ(sum, C("195"));
}

// Page 1: the orders of the period, or with "显示所有欠款单据" every order
// with a debt whatever its date, an overpaid one included; number, invoice
// and plate filter each by themselves; the debt and the profit.
TEST_F(RepairQueryTest, OrdersPageFiltersAndComputesDebtAndProfit) {
    using F = RepairQuery::OrderFilter;
    struct Case {
        F filter;
        QStringList ids;
    };
    const QString thirdDay = third.left(10);
    for (const Case& c : {
             Case{F{kFirst, kLast}, {third, second, first}},
             Case{F{QDate(2024, 3, 6), QDate(2024, 3, 6)}, {second}},
             Case{F{QDate(2025, 1, 1), QDate(2025, 1, 1), {}, {}, {}, {}, {}, true}, {third, second}},
             Case{F{kFirst, kLast, {}, {}, {}, QStringLiteral("FP-77")}, {second}},
             Case{F{kFirst, kLast, {}, {}, {}, thirdDay}, {third}},
             Case{F{kFirst, kLast, {}, {}, {}, {}, QStringLiteral("苏B")}, {second}},
             Case{F{kFirst, kLast, {}, {}, {}, QStringLiteral("FP-77"), QStringLiteral("浙A")}, {}},
             Case{F{kFirst, kLast, {}, QStringLiteral("宝马X5")}, {second}},
             Case{F{kFirst, kLast, QStringLiteral("张三"), {}, QStringLiteral("0002")},
                  {third, second, first}},
             Case{F{kFirst, kLast, QStringLiteral("李四")}, {}},
         })
        EXPECT_EQ(ids(RepairQuery::orders(c.filter)), c.ids);

    EXPECT_EQ(list(RepairQuery::orders(F{kFirst, kLast}), {"id", "YS_je", "qk", "lr", "PJ_JE", "WX_JE"}),
              (QList<QStringList>{{third, "50", "-10", "40", "0", "50"},
                                  {second, "85", "20", "85", "0", "85"},
                                  {first, "235", "0", "210", "90", "145"}}));
}

// "显示所有欠款单据" lists an order whose debt shows as at least a cent
// either way, and never one whose stored amounts differ by less: 510.12
// settled by 490.00 and 20.12 discount owes nothing.
TEST_F(RepairQueryTest, DebtsAreCountedInCents) {
    struct Case {
        double ys, ss, yh;
        bool listed;
    };
    const Case cases[] = {
        {510.12, 490, 20.12, false}, {235.004, 235, 0, false}, {235, 235.004, 0, false},
        {235.005, 235, 0, true},     {235, 235.005, 0, true},  {235.01, 235, 0, true},
    };
    RepairQuery::OrderFilter debts{QDate(2025, 1, 1), QDate(2025, 1, 1)};
    debts.debtsOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 - %2 - %3").arg(c.ys).arg(c.ss).arg(c.yh).toStdString());
        exec("update PJ_CK set YS_je=:v0,SS_je=:v1,YH_je=:v2 where id=:v3", {c.ys, c.ss, c.yh, first});
        EXPECT_EQ(ids(RepairQuery::orders(debts)).contains(first), c.listed);
    }
}

// Page 2 lists labour lines only, page 3 part lines of repair orders only
// (never a sale of the same part).
TEST_F(RepairQueryTest, LabourAndPartsPagesKeepToTheirLines) {
    EXPECT_EQ(list(RepairQuery::labour({kFirst, kLast, {}, {}, {}, {}, first, {}}),
                   {"id", "P_ID", "R_Name", "sl", "ze", "Personnel_Name_wx", "CarNO"}),
              (QList<QStringList>{{first, "R02", "保养", "1.5", "75", "李师傅", "浙A12345"},
                                  {first, "R01", "换刹车片", "2", "70", "李师傅", "浙A12345"}}));
    EXPECT_EQ(ids(RepairQuery::labour({kFirst, kLast, {}, QStringLiteral("宝马X5"), {}, {}, {}, "BY"})),
              QStringList{second});
    EXPECT_EQ(list(RepairQuery::parts({kFirst, kLast}), {"id", "P_ID", "P_Name", "dj", "sl", "zje", "lr"}),
              (QList<QStringList>{{first, "00001", "刹车片", "45", "2", "90", "65"}}));
    EXPECT_TRUE(ids(RepairQuery::parts({kFirst, kLast, QStringLiteral("李四")})).isEmpty());
}

TEST_F(RepairQueryTest, ListsOfferActiveMechanicsAndTheOrdersCarTypes) {
    EXPECT_EQ(RepairQuery::mechanicNames(db()), (QStringList{"李师傅", "王师傅"}));
    EXPECT_EQ(RepairQuery::carTypes(db()), (QStringList{"大众帕萨特", "宝马X5"}));
}
