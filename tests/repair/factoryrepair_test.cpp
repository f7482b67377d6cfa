/*
 * Covers the factory repair register. checkRegister refuses a case before anything is written.
 * registerCase stores the case in FcWx with the operator's name and an in-progress status. update
 * rewrites the date, days and notes and, on completion, appends a dated line. list, soldParts and
 * allParts build the statements that the list and the part panel run against the fixture's
 * catalogue, customers and stock movements.
 */
#include "factoryrepair.h"
#include "repairfixture.h"

namespace {

class FactoryRepairTest : public RepairTest {
protected:
    // A case that passes every check. Its notes hold both quote kinds so the test can check they
    // come back unchanged.
    FactoryRepair::Case aCase(const char* customer = "鸿运车行") {
        FactoryRepair::Case c;
        c.customer = QString::fromUtf8(customer);
        c.linkman = QStringLiteral("王经理");
        c.tel = QStringLiteral("0571-5566");
        c.partId = QStringLiteral("00001");
        c.partName = QStringLiteral("刹车片");
        c.date = QDate(2024, 3, 5);
        c.days = 15;
        c.notes = QStringLiteral("左前\"异响\"，'急'");
        return c;
    }
    // Joins customer name, part code and part name for each row. A part no longer in PartBasic
    // leaves the name empty, as the list test expects.
    QStringList listed(const FactoryRepair::ListFilter& f) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), FactoryRepair::list(f));
        while (q.next())
            out << q.value("DW_Name").toString() + "/" + q.value("P_ID").toString() + "/" +
                       q.value("P_Name").toString();
        return out;
    }
};

} // namespace

// The refusals in their order, with the texts the operator sees; nothing is
// written by a refused registration.
TEST_F(FactoryRepairTest, RegistrationRefusesWithoutCustomerPartOrAKnownCode) {
    struct Case {
        const char* customer;
        const char* partId;
        const char* partName;
        const char* text;
        const char* field;
    };
    // A customer or part name of blanks alone is refused like an empty one. The third code is
    // absent from the catalogue even though its part name exists.
    for (const Case& c :
         {Case{"  ", "00001", "刹车片", "客户名称不能为空！", "AdvEdit1"},
          Case{"鸿运车行", "00001", " ", "配件不能为空！", "AdvEdit4"},
          Case{"鸿运车行", "00001-改", "刹车片", "配件编号不存在，请重新选择配件！", "AdvEdit4"}}) {
        FactoryRepair::Case k = aCase(c.customer);
        k.partId = QString::fromUtf8(c.partId);
        k.partName = QString::fromUtf8(c.partName);
        const Check refusal = FactoryRepair::checkRegister(db(), k);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    // A customer name that is not in the customer table passes, so the customer is taken as free
    // text.
    EXPECT_FALSE(FactoryRepair::checkRegister(db(), aCase("散客张")));
    // None of the refused registrations wrote a row.
    EXPECT_EQ(count("select count(*) from FcWx"), 0);
}

// A registered case is "正在维修" by the operator; marking it done appends
// a completion line each time; setting it back keeps the lines.
TEST_F(FactoryRepairTest, RegistersAndCompletesWithOneLinePerCompletion) {
    // Date_Time holds the case's date, WX_Date the days and U_Name the operator.
    const qint64 id = FactoryRepair::registerCase(dm(), aCase());
    EXPECT_EQ(rows("select DW_Name,Linkman,Tel,P_ID,Date_Time,WX_Date,WX_BZ,WX_ZT,U_Name from FcWx"),
              (QList<QStringList>{{"鸿运车行", "王经理", "0571-5566", "00001", "2024-03-05", "15",
                                   "左前\"异响\"，'急'", "正在维修", "admin"}}));

    // Completion stores the new date, days and notes and appends a line-break pair, the completion
    // date and the completion text. It also sets the status to done.
    FactoryRepair::update(db(), id, QDate(2024, 3, 6), 0, QStringLiteral("已寄出"), true, QDate(2024, 3, 20));
    const QString once = QStringLiteral("已寄出\n\r2024-03-20; 维修完成");
    EXPECT_EQ(rows("select Date_Time,WX_Date,WX_BZ,WX_ZT from FcWx"),
              (QList<QStringList>{{"2024-03-06", "0", once, "维修完成"}}));
    const std::optional<FactoryRepair::Record> r = FactoryRepair::record(db(), id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->notes, once);
    EXPECT_EQ(r->partName, "刹车片");
    // Passing the stored notes back with another completion appends a second line below the first.
    FactoryRepair::update(db(), id, r->date, r->days, r->notes, true, QDate(2024, 3, 21));
    EXPECT_EQ(scalar("select WX_BZ from FcWx").toString(), once + QStringLiteral("\n\r2024-03-21; 维修完成"));
    // With done false nothing is appended: the notes become exactly the text given and the status
    // returns to in progress.
    FactoryRepair::update(db(), id, r->date, r->days, QStringLiteral("返工"), false);
    EXPECT_EQ(rows("select WX_BZ,WX_ZT from FcWx"), (QList<QStringList>{{"返工", "正在维修"}}));
}

// The list: the period on the stored return date, the customer text anywhere
// in the name (a blank too), the part by code or name; a case whose part has
// left the catalogue still shows.
TEST_F(FactoryRepairTest, ListsEveryCaseOfThePeriodNewestFirst) {
    FactoryRepair::registerCase(dm(), aCase());
    FactoryRepair::Case other = aCase("李 四");
    other.partId = QStringLiteral("00002");
    other.date = QDate(2024, 3, 9);
    FactoryRepair::registerCase(dm(), other);
    FactoryRepair::Case gone = aCase("散客");
    gone.partId = QStringLiteral("00003");
    // The third case's part exists at registration and is deleted afterwards.
    exec("insert into PartBasic(P_ID,P_Name) values('00003','旧件')");
    FactoryRepair::registerCase(dm(), gone);
    exec("delete from PartBasic where P_ID='00003'");

    struct Case {
        FactoryRepair::ListFilter filter;
        QStringList rows;
    };
    const QDate a(2024, 3, 1), b(2024, 3, 31);
    // Within March, the newest date comes first, and of the two 5 March cases the later-registered
    // one comes first. Further cases cover a one-day period, a blank that matches the name with an
    // inner space, part text matched by name and by code, and a period ending before every case.
    for (const Case& c :
         {Case{{a, b, {}, {}}, {"散客/00003/", "李 四/00002/机油滤清器", "鸿运车行/00001/刹车片"}},
          Case{{QDate(2024, 3, 9), QDate(2024, 3, 9), {}, {}}, {"李 四/00002/机油滤清器"}},
          Case{{a, b, QStringLiteral(" "), {}}, {"李 四/00002/机油滤清器"}},
          Case{{a, b, {}, QStringLiteral("滤清")}, {"李 四/00002/机油滤清器"}},
          Case{{a, b, {}, QStringLiteral("0003")}, {"散客/00003/"}},
          Case{{a, QDate(2024, 3, 4), {}, {}}, {}}})
        EXPECT_EQ(listed(c.filter), c.rows);
}

// The part panel: the parts sold to the customer by exact name (sales only),
// and every part in use.
TEST_F(FactoryRepairTest, PartPanelOffersTheCustomersSalesAndEveryPartInUse) {
    // Two movements to the same customer for two parts, with Zt 4 and 6; only the first part is
    // offered as sold.
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) values"
         "('CK1',4,'销售','00001',50,-1,12,'2024-03-01 09:00:00','总库','00002','鸿运车行'),"
         "('WX1',6,'维修销售','00002',50,-1,12,'2024-03-01 09:00:00','总库','00002','鸿运车行')");
    // A part marked as stopped, which allParts leaves out.
    exec("insert into PartBasic(P_ID,P_Name,P_StopUse) values('00009','停用件',1)");
    auto parts = [&](const Statement& s) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), s);
        while (q.next())
            out << q.value("P_ID").toString();
        return out;
    };
    // The customer must match by its whole name: part of the name or an empty name gives nothing.
    // A part filter that does not match the sold part's name empties the list.
    EXPECT_EQ(parts(FactoryRepair::soldParts(QStringLiteral("鸿运车行"), {})), QStringList{"00001"});
    EXPECT_EQ(parts(FactoryRepair::soldParts(QStringLiteral("鸿运"), {})), QStringList{});
    EXPECT_EQ(parts(FactoryRepair::soldParts(QString(), {})), QStringList{});
    EXPECT_EQ(parts(FactoryRepair::soldParts(QStringLiteral("鸿运车行"), QStringLiteral("滤"))),
              QStringList{});
    // allParts lists the parts in use, filtered by text in the part name.
    EXPECT_EQ(parts(FactoryRepair::allParts({})), (QStringList{"00001", "00002"}));
    EXPECT_EQ(parts(FactoryRepair::allParts(QStringLiteral("刹车"))), QStringList{"00001"});
}
