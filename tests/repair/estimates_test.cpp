/*
 * Stores repair estimates and reads them back through SQL. The fixture enters lines under a form's
 * lines key the way the estimate form does, and Estimates::save copies the header and those lines
 * into Quotations. The list, deletion and conversion functions then read or change those stored
 * rows. Each test builds a header with estimate(), adds lines through the fixture's part and
 * labour helpers on the RepairHeader from lines(), and then saves. The number is drawn before
 * saving and changes at save when another estimate already took it.
 */
#include "estimates.h"
#include "repairfixture.h"

namespace {

// Estimates of the repair customer 鸿运车行: lines entered as the estimate
// form enters them (T_Table under the form's key of lines), stored by
// Estimates::save.
class EstimateTest : public RepairTest {
protected:
    // Fills every header field with fixed values and draws the number from the date and a fixed
    // time. The fault text holds both quote kinds so the test can check they are stored unchanged.
    // The other charges of 12.5 reappear in every stored row's Other_je.
    Estimates::EstimateHeader estimate(const QDate& date = QDate(2024, 3, 5)) {
        Estimates::EstimateHeader e;
        e.number = Estimates::nextNumber(db(), date, QTime(9, 0, 30));
        e.linesKey = dm().newLinesKey();
        e.date = date;
        e.customerId = QStringLiteral("00002");
        e.customerName = QStringLiteral("鸿运车行");
        e.linkman = QStringLiteral("王经理");
        e.tel = QStringLiteral("0571-5566");
        e.plate = QStringLiteral("浙A12345");
        e.carType = QStringLiteral("大众帕萨特");
        e.fault = QStringLiteral("刹车\"异响\"，'左前'");
        e.handler = QStringLiteral("张三");
        e.remark = QStringLiteral("先报价");
        e.otherCharges = C("12.5");
        return e;
    }
    // The lines of an estimate form, entered through the order's helpers.
    Repair::RepairHeader lines(const Estimates::EstimateHeader& e) {
        // Only the number and linesKey are needed, so that part() and labour() write to T_Table
        // under the estimate's key.
        Repair::RepairHeader h;
        h.number = e.number;
        h.linesKey = e.linesKey;
        return h;
    }
    // Fails the test on a refusal. Returns r.number, which differs from e.number when that number
    // was stored meanwhile.
    QString saved(const Estimates::EstimateHeader& e, const QTime& at = QTime(10, 20, 30)) {
        const Estimates::SaveResult r = Estimates::save(db(), e, at);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.number;
    }
    // Runs the list statement and keeps the id column in the order the statement returns.
    QStringList listed(const Estimates::ListFilter& f) {
        QStringList ids;
        QSqlQuery q = Sql::exec(db(), Estimates::listStatement(f));
        while (q.next())
            ids << q.value("id").toString();
        return ids;
    }
    // A period wide enough for every test date, with no customer or handler text.
    static Estimates::ListFilter all() { return {QDate(2000, 1, 1), QDate(2030, 1, 1), {}, {}}; }
};

} // namespace

// Every row carries the header; the part rows carry the totals, the labour
// rows leave them empty; prices and quantities are stored as entered, amounts in whole cents.
TEST_F(EstimateTest, StoresOneRowPerLineWithTheHeaderOnEveryRowAndTotalsOnPartRows) {
    Estimates::EstimateHeader e = estimate();
    // The two digits after the date follow the seconds of the time given to nextNumber (30 here,
    // 07 below). The suffix is 0001 while Quotations is empty.
    EXPECT_EQ(e.number, "GJ2024030530-0001");
    const Repair::RepairHeader h = lines(e);
    part(h, "00001", 3, "12.345", "前轮");
    const qint64 second = part(h, "00002", 1, "-2.5");
    // Marks every line under the form's key, then setReplace clears the mark on the second part
    // alone, so the two part rows store 1 and 0.
    exec("update T_Table set Replace_ZT=1 where id=:v0", {e.linesKey});
    Estimates::setReplace(db(), second, false);
    labour(h, "R01", 1.5, "35");

    // partsTotal adds the stored amounts: 3 × 12.345 = 37.035 is stored as 37.04, plus 1 × -2.5,
    // giving 34.54. labourTotal is 1.5 × 35 = 52.5.
    const Estimates::SaveResult r = Estimates::save(db(), e, QTime(10, 20, 30));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.partsTotal, C("34.54")); // 37.035 is 37.04, a tie to the even cent
    EXPECT_EQ(r.labourTotal, C("52.5"));
    const QStringList head{e.number,   "2024-03-05 10:20:30", "00002", "鸿运车行", "王经理", "0571-5566",
                           "浙A12345", "大众帕萨特",          e.fault, "12.5",     "先报价", "张三"};
    // coalesce turns a null into 'empty', so the labour row's missing totals can be told apart
    // from an empty string.
    const QList<QStringList> rowsStored =
        rows("select id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,Personnel_Name,"
             "P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,coalesce(P_bz,''),WX_ZT,coalesce(PJ_je,'empty'),"
             "coalesce(WX_je,'empty') from Quotations order by Auto_ID");
    EXPECT_EQ(rowsStored, (QList<QStringList>{
                              head + QStringList{"00001", "刹车片", "套", "12.345", "3", "37.04", "1", "前轮",
                                                 "0", "34.54", "52.5"},
                              head + QStringList{"00002", "机油滤清器", "个", "-2.5", "1", "-2.5", "0", "",
                                                 "0", "34.54", "52.5"},
                              head + QStringList{"R01", "换刹车片", "", "35", "1.5", "52.5", "1", "", "1",
                                                 "empty", "empty"},
                          }));
    // The lines stay the form's (a conversion takes them from there).
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {e.linesKey}), 3);
    // With one estimate stored, the suffix moves on to 0002 even though the seconds digits differ.
    EXPECT_EQ(Estimates::nextNumber(db(), e.date, QTime(9, 0, 7)), "GJ2024030507-0002");
}

// A number stored meanwhile is not stored twice: the second form's estimate,
// with its own lines only, takes the next.
TEST_F(EstimateTest, ANumberStoredMeanwhileTakesTheNextOne) {
    Estimates::EstimateHeader first = estimate();
    Estimates::EstimateHeader second = estimate();
    // Both headers drew the same number because nothing was stored between the two calls.
    ASSERT_EQ(first.number, second.number);
    part(lines(first), "00001", 1, "30");
    part(lines(second), "00002", 2, "8");
    saved(first);
    // The second save finds its number already in Quotations and stores under the next one. The
    // first form's line does not come along with it.
    const QString number = saved(second);
    EXPECT_EQ(number, "GJ2024030530-0002");
    EXPECT_EQ(rows("select id,P_ID from Quotations order by Auto_ID"),
              (QList<QStringList>{{first.number, "00001"}, {number, "00002"}}));
    // The second form's own line remains in T_Table under its key after saving.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {second.linesKey}), 1);
}

// Each case breaks one input and keeps the others valid. It checks the refusal text and the field
// the refusal points at: zero lines, an empty customer id, an unknown customer id and an empty
// handler.
TEST_F(EstimateTest, SaveRefusesInTheOrderOfItsChecks) {
    struct Case {
        int lines;
        const char* customer;
        const char* handler;
        const char* text;
        const char* field;
    };
    for (const Case& c : {Case{0, "00002", "张三", "请选择待换配件或维修项目！", "DBGridEh1"},
                          Case{1, "", "张三", "请选择客户！", "AdvEdit1"},
                          Case{1, "99999", "张三", "请选择客户！", "AdvEdit1"},
                          Case{1, "00002", "", "请选择经办人！", "AdvComboBox2"}}) {
        Estimates::EstimateHeader e = estimate();
        e.customerId = QString::fromUtf8(c.customer);
        e.handler = QString::fromUtf8(c.handler);
        // The line count is passed in as the third argument, so the first case refuses with 0 even
        // though its header is otherwise complete.
        const Check refusal = Estimates::checkSave(db(), e, c.lines);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, QString::fromUtf8(c.field));
    }
    Estimates::EstimateHeader e = estimate();
    // Renames the customer after the header was built. A passing check copies the stored name into
    // e, so a later save carries the current name.
    exec("update CustomerBasic set C_Name='鸿运车行(新)' where C_ID='00002'");
    EXPECT_FALSE(Estimates::checkSave(db(), e, 1));
    EXPECT_EQ(e.customerName, "鸿运车行(新)");
}

// One row per estimate with its totals; an estimate of labour lines only is
// listed like any other, its parts at 0. The customer text matches a plate.
TEST_F(EstimateTest, ListsOneRowPerEstimateWithItsTotals) {
    Estimates::EstimateHeader withParts = estimate();
    part(lines(withParts), "00001", 2, "45.5");
    part(lines(withParts), "00002", 1, "10");
    labour(lines(withParts), "R02", 1, "50");
    // withParts: parts 2 × 45.5 + 10 = 101, labour 50, other 12.5, total 163.5.
    saved(withParts);
    Estimates::EstimateHeader labourOnly = estimate(QDate(2024, 3, 6));
    labourOnly.plate = QStringLiteral("苏B99999");
    labourOnly.handler = QStringLiteral("李师傅");
    // An empty Currency is listed as 0 in Other_je.
    labourOnly.otherCharges = Currency();
    labour(lines(labourOnly), "R01", 2, "35");
    saved(labourOnly, QTime(8, 0, 0));

    QSqlQuery q = Sql::exec(db(), Estimates::listStatement(all()));
    QList<QStringList> got;
    while (q.next())
        got << QStringList{q.value("id").toString(),    q.value("C_Name").toString(),
                           q.value("CarNO").toString(), q.value("pj_je").toString(),
                           q.value("wx_je").toString(), q.value("Other_je").toString(),
                           q.value("zje").toString(),   q.value("C_Linkman").toString()};
    // The newest date comes first, so 6 March precedes 5 March. The labour-only row shows 0 for
    // parts and a total of 70 = 2 × 35.
    EXPECT_EQ(got, (QList<QStringList>{
                       {labourOnly.number, "鸿运车行", "苏B99999", "0", "70", "0", "70", "王经理"},
                       {withParts.number, "鸿运车行", "浙A12345", "101", "50", "12.5", "163.5", "王经理"},
                   }));

    struct Case {
        Estimates::ListFilter filter;
        QStringList ids;
    };
    // The cases cover a single day, a start after the end, part of a plate, text that both
    // estimates share, and a handler. A quote with a percent sign finds nothing rather than every
    // row.
    for (const Case& c :
         {Case{{QDate(2024, 3, 5), QDate(2024, 3, 5), {}, {}}, {withParts.number}},
          Case{{QDate(2024, 3, 7), QDate(2024, 3, 6), {}, {}}, {}},
          Case{{QDate(2000, 1, 1), QDate(2030, 1, 1), QStringLiteral("B999"), {}}, {labourOnly.number}},
          Case{{QDate(2000, 1, 1), QDate(2030, 1, 1), QStringLiteral("0000"), {}},
               {labourOnly.number, withParts.number}},
          Case{{QDate(2000, 1, 1), QDate(2030, 1, 1), {}, QStringLiteral("张三")}, {withParts.number}},
          Case{{QDate(2000, 1, 1), QDate(2030, 1, 1), QStringLiteral("'%"), {}}, {}}})
        EXPECT_EQ(listed(c.filter), c.ids) << c.filter.customer.toStdString();
}

// The three deletions: the current estimate, the listed ones (one
// transaction), every estimate.
TEST_F(EstimateTest, DeletesOneTheListedOnesOrAll) {
    QStringList ids;
    // Four estimates, 5 to 8 March, each stored as two rows. remove therefore returns a row count,
    // not an estimate count.
    for (int day = 5; day <= 8; ++day) {
        Estimates::EstimateHeader e = estimate(QDate(2024, 3, day));
        part(lines(e), "00001", 1, "30");
        labour(lines(e), "R02", 1, "50");
        ids << saved(e);
    }
    // Removing ids[1] deletes its two rows; the list keeps the newest-first order.
    EXPECT_EQ(Estimates::remove(db(), ids[1]), 2);
    EXPECT_EQ(listed(all()), (QStringList{ids[3], ids[2], ids[0]}));

    const QStringList found = listed({QDate(2024, 3, 7), QDate(2024, 3, 8), {}, {}});
    EXPECT_EQ(found, (QStringList{ids[3], ids[2]}));
    // Two estimates of two rows each give 4.
    EXPECT_EQ(Estimates::remove(db(), found), 4);
    EXPECT_EQ(listed(all()), QStringList{ids[0]});

    // A failure inside the listed deletion deletes none of them.
    Estimates::EstimateHeader e = estimate(QDate(2024, 3, 9));
    part(lines(e), "00002", 1, "8");
    const QString last = saved(e);
    // The trigger aborts any delete of the last estimate's rows, so the combined remove fails
    // partway through.
    exec(QStringLiteral("create trigger no_delete before delete on Quotations when old.id='%1' "
                        "begin select raise(abort,'locked'); end")
             .arg(last)
             .toUtf8()
             .constData());
    EXPECT_THROW(Estimates::remove(db(), QStringList{ids[0], last}), DbError);
    // ids[0] is still listed although it came first in the call, so the listed deletion is undone
    // as a whole.
    EXPECT_EQ(listed(all()), (QStringList{last, ids[0]}));
    exec("drop trigger no_delete");

    // ids[0] holds two rows and the last estimate holds one, 3 in all.
    EXPECT_EQ(Estimates::removeAll(db()), 3);
    EXPECT_EQ(count("select count(*) from Quotations"), 0);
}

// A stored estimate becomes a repair order: its lines come over under the
// order's number with the estimate's prices, the order posts, the estimate
// stays and converts again into an order of its own.
TEST_F(EstimateTest, ConvertsIntoRepairOrdersThatPost) {
    // Ten of part 00001 in stock; two orders of 2 each leave 6.
    holdStock("00001", 10, "12.5");
    Estimates::EstimateHeader e = estimate();
    part(lines(e), "00001", 2, "45.5", "前轮");
    labour(lines(e), "R01", 1.5, "35");
    const QString id = saved(e);
    // Clearing T_Table shows that the conversion reads the stored Quotations rows, not the form's
    // lines.
    exec("delete from T_Table");

    // Rebuilds the header from the stored rows by number, the quoted fault text included.
    const std::optional<Estimates::EstimateHeader> stored = Estimates::header(db(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plate, "浙A12345");
    EXPECT_EQ(stored->remark, "先报价");
    EXPECT_EQ(stored->fault, e.fault);

    QStringList posted;
    for (const QTime& at : {QTime(11, 0, 1), QTime(11, 0, 2)}) {
        Repair::RepairHeader h = header();
        h.number = Repair::nextNumber(db(), h.date, at);
        h.linesKey = dm().newLinesKey();
        // Each pass copies the estimate's rows under a new lines key and a number drawn from its
        // own time. ze is quantity × price (2 × 45.5 = 91, 1.5 × 35 = 52.5), and the mechanic
        // column stays empty.
        Estimates::copyToOrder(db(), id, h.linesKey, ctx().OperatorName);
        EXPECT_EQ(rows("select P_ID,SL,DJ,bz,ze,wx_zt,coalesce(Personnel_Name,'') from T_Table where id=:v0 "
                       "order by Auto_ID",
                       {h.linesKey}),
                  (QList<QStringList>{{"00001", "2", "45.5", "前轮", "91", "0", ""},
                                      {"R01", "1.5", "35", "", "52.5", "1", ""}}));
        Repair::RepairOrder o = order(h);
        // 91 + 52.5 = 143.5.
        EXPECT_EQ(o.total(), C("143.5"));
        const Repair::PostResult r = post(o);
        ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        posted << r.number;
    }
    // The two conversions post under two different numbers.
    EXPECT_NE(posted[0], posted[1]);
    EXPECT_EQ(stockQty("00001"), 6);
    // The estimate's two rows are still in Quotations after both conversions.
    EXPECT_EQ(count("select count(*) from Quotations where id=:v0", {id}), 2);
    // Two lines per posted order across two orders give 4 movement rows with this Zt.
    EXPECT_EQ(count("select count(*) from StockChange where Zt=6"), 4);
}

// The conversion on the estimate form moves the form's lines to the order.
TEST_F(EstimateTest, MovingTheLinesGivesThemToTheOrder) {
    Estimates::EstimateHeader e = estimate();
    part(lines(e), "00001", 1, "30");
    labour(lines(e), "R02", 1, "50");
    const QString orderKey = dm().newLinesKey();
    // moveLines re-keys the rows: none remain under the estimate's key and both sit under the
    // order's key.
    Estimates::moveLines(db(), e.linesKey, orderKey);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {e.linesKey}), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {orderKey}), 2);
}
