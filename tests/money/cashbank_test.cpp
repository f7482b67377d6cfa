/*
 * Tests the CashBank functions for money accounts: the per-account summary and ledger statement
 * over a period, saving deposits, withdrawals and transfers under group numbers, loading and
 * editing them, removing them, and the edit and delete rights. CashBankTest builds on
 * MoneyRecordsTest, using its exec, rows, count, C and logRows helpers and account opening
 * balances of 1000 for 现金 and 5000 for 银行, which the expected sums start from. The constructor
 * adds the customer, supplier, warehouse, parts and opening stock that a sale and a purchase need.
 * The helpers post through the same sales, purchase, money-record and CashBank save functions the
 * forms call, so the summaries gather rows written by every path.
 */
#include "cashbank.h"
#include "cashbankfixture.h"
#include "expenses.h"
#include "partnerledger.h"
#include "purchase.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "tdm.h"

#include "ledgerinvariants.h"

using CashBank::MoveKind;

namespace {

// Every posting and summary period in this file is built around this day.
const QDate kDay(2024, 3, 5);

// The masters a sale and a purchase need besides the accounts.
class CashBankTest : public MoneyRecordsTest {
protected:
    // Seeds customer 00002, supplier 00001 as the default, one warehouse, two parts, and an
    // opening stock of 10 for part 00001 at a cost of 30, with its matching StockChange row.
    CashBankTest() {
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00002','鸿运车行',0,0,0)");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',10,30,10)");
        exec(
            "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,KC_sl) "
            "values('20240101080000',1,'期初建账','00001',30,10,30,'2024-01-01 08:00:00','admin','总库',10)");
    }

    // A sale of 2 刹车片 at 50 received in full into 现金.
    void postSale() {
        Sales::SalesHeader h;
        // nextNumber returns an optional that is dereferenced directly. The sequence is drawn for
        // kDay.
        h.number = *Sales::nextNumber(db(), Sales::Kind::Sale, kDay, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = kDay;
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.dueDate = kDay.addMonths(1);
        // The scratch line holds 2 of part 00001 at 50, so the document's due amount is 100.
        ScratchLines::add(db(), h.linesKey, ctx().OperatorName, QStringLiteral("00001"), 2, C("50"), {});
        Sales::SalesDocument doc = Sales::load(db(), Sales::Kind::Sale, h);
        // Setting received to the whole due amount puts all 100 into 现金.
        doc.header.received = doc.due();
        ScriptedMessages messages;
        ASSERT_EQ(Sales::post(dm(), doc, messages, QTime(10, 0, 0)).status,
                  Sales::PostResult::Status::Posted);
    }
    // A purchase of 5 机油滤清器 at 8 paid in full from 银行.
    void postPurchase() {
        Purchase::PurchaseHeader h;
        h.number = *Purchase::nextNumber(db(), Purchase::Kind::Purchase, kDay, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = kDay;
        h.supplierId = QStringLiteral("00001");
        h.supplierName = QStringLiteral("华通汽配");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("银行");
        // 5 of part 00002 at 8 makes the payable amount 40, all paid from 银行.
        ScratchLines::add(db(), h.linesKey, ctx().OperatorName, QStringLiteral("00002"), 5, C("8"), {});
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        doc.header.paid = doc.payable();
        ScriptedMessages messages;
        ASSERT_EQ(Purchase::SaveRK(dm(), doc, messages, QTime(11, 0, 0)).status,
                  Purchase::PostResult::Status::Posted);
    }
    // The item is registered under the kind's text before saving. save returns nullopt on success.
    void record(MoneyRecords::Kind kind, const char* item, const char* amount, const char* account,
                QDate date) {
        MoneyRecords::MoneyRecord r;
        r.item = QString::fromUtf8(item);
        r.amount = C(amount);
        r.date = date;
        r.handler = QStringLiteral("张三");
        r.account = QString::fromUtf8(account);
        holdItem(MoneyItems::kindText(kind), r.item);
        ASSERT_EQ(MoneyRecords::save(dm(), kind, r, QTime(12, 0, 0)), std::nullopt);
    }
    // moment is the movement's own time, while now drives the group number. The helper returns the
    // group that save filled in.
    QString deposit(MoveKind kind, const char* account, const char* amount, const QDateTime& moment,
                    const QDateTime& now = QDateTime(kDay, QTime(18, 0, 0))) {
        CashBank::Movement m{kind, QString::fromUtf8(account), C(amount), moment, QStringLiteral("张三"), {}};
        QString group;
        EXPECT_EQ(CashBank::save(dm(), m, group, now), std::nullopt);
        return group;
    }
    // A transfer is always dated kDay with the same remark. Only now varies, and now decides the
    // ZZ group number.
    QString transfer(const char* from, const char* to, const char* amount, const QDateTime& now) {
        CashBank::Transfer t{QString::fromUtf8(from), QString::fromUtf8(to),   C(amount), kDay,
                             QStringLiteral("张三"),  QStringLiteral("备用金")};
        QString group;
        EXPECT_EQ(CashBank::save(dm(), t, group, now), std::nullopt);
        return group;
    }
    // Each account is rendered as "account|amount" and the list is sorted, so the checks do not
    // depend on row order.
    QStringList summary(const Period::Range& range, const QString& account = {}) {
        QStringList out;
        for (const CashBank::AccountTotal& t : CashBank::summary(db(), range, account))
            out << t.account + '|' + t.amount.toText();
        out.sort();
        return out;
    }
};

TEST_F(CashBankTest, SummaryPerAccountGathersEveryTableThatMovesMoney) {
    postSale();
    postPurchase();
    record(MoneyRecords::Kind::Expense, "房租", "300", "现金", kDay);
    record(MoneyRecords::Kind::Income, "废品", "25.5", "银行", kDay);
    // A deposit at 23:59:59 still falls inside the day.
    deposit(MoveKind::Deposit, "现金", "200", QDateTime(kDay, QTime(23, 59, 59)));
    transfer("现金", "银行", "150", QDateTime(kDay, QTime(18, 30, 0)));
    // Outside the day: left out of the movements, not of the opening balances.
    record(MoneyRecords::Kind::Expense, "房租", "77", "现金", kDay.addDays(1));
    deposit(MoveKind::Withdrawal, "银行", "66", QDateTime(kDay.addDays(-1), QTime(8, 0, 0)));
    // After every kind of posting, the ledger-wide invariants must still hold.
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    const Period::Range day = Period::day(kDay);
    // 现金 1000 + 100 sale − 300 rent + 200 deposit − 150 transfer;
    // 银行 5000 − 40 purchase + 25.5 income + 150 transfer.
    EXPECT_EQ(summary(day), (QStringList{QStringLiteral("现金|850"), QStringLiteral("银行|5135.5")}));
    EXPECT_EQ(summary(day, QStringLiteral("银行")), QStringList{QStringLiteral("银行|5135.5")});
    // A day before any movement yields just the two opening balances.
    EXPECT_EQ(summary(Period::day(QDate(2023, 1, 1))),
              (QStringList{QStringLiteral("现金|1000"), QStringLiteral("银行|5000")}));

    // The ledger of an account adds up to its summary figure, row by row.
    const Statement ledger = CashBank::ledgerStatement(day, QStringLiteral("现金"));
    // The ledger rows for 现金 add up to the summary: 1000 + 100 − 300 − 150 + 200 = 850. The third
    // column is 1 only for rows saved through a CashBank group, here the transfer and the deposit.
    EXPECT_EQ(rows("select sm,zje,T_ID<>'' from (" + ledger.sql + ") order by rq", ledger.params),
              (QStringList{QStringLiteral("期初建账|1000|0"),
                           QStringLiteral("销售:[现金]收款于[鸿运车行]100.00元|100|0"),
                           QStringLiteral("费用支出|-300|0"), QStringLiteral("转账出款|-150|1"),
                           QStringLiteral("现金入款|200|1")}));
}

TEST_F(CashBankTest, ASaleUnderADeletedAccountFormsItsOwnRow) {
    postSale();
    // With its Settlement row gone, 现金 shows only the 100 from the sale, because the 1000 opening
    // balance was held on the deleted row.
    exec("delete from Settlement where Settlement='现金'");
    EXPECT_EQ(summary(Period::day(kDay)),
              (QStringList{QStringLiteral("现金|100"), QStringLiteral("银行|5000")}));
}

// A partner's opening balance is stored without settlement and moves no
// money: no nameless account in the summary, no row in the ledger. Money
// booked without an account still shows under an empty name.
TEST_F(CashBankTest, OpeningBalancesMakeNoNamelessAccount) {
    PartnerLedger::open(
        db(), PartnerLedger::Side::Customer,
        {QStringLiteral("00002"), QStringLiteral("鸿运车行"), C("300"), QDateTime(kDay, QTime(8, 0, 0))});
    PartnerLedger::open(
        db(), PartnerLedger::Side::Supplier,
        {QStringLiteral("00001"), QStringLiteral("华通汽配"), C("-80"), QDateTime(kDay, QTime(8, 0, 1))});
    // Only the customer opening lands in PJ_CK, stored with an empty settlement.
    EXPECT_EQ(count("select count(*) from PJ_CK where coalesce(Settlement,'')=''"), 1);
    const Period::Range day = Period::day(kDay);
    EXPECT_EQ(summary(day), (QStringList{QStringLiteral("现金|1000"), QStringLiteral("银行|5000")}));
    const Statement ledger = CashBank::ledgerStatement(day, {});
    const QByteArray nameless =
        ("select count(*) from (" + ledger.sql + ") where coalesce(Settlement,'')=''").toUtf8();
    EXPECT_EQ(count(nameless.constData(), ledger.params), 0);

    // A receipt with an empty Settlement and SS_je 20 is real money without an account, and it
    // shows in the summary under an empty name.
    exec("insert into PJ_CK(id,Date_Time,C_ID,C_Name,YS_je,SS_je,YH_je,dj_zt,Settlement,SS,sm,bz) "
         "values('SK1','2024-03-05 09:00:00','00002','鸿运车行',0,20,0,3,'',20,'收款','')");
    EXPECT_EQ(summary(day),
              (QStringList{QStringLiteral("|20"), QStringLiteral("现金|1000"), QStringLiteral("银行|5000")}));
    EXPECT_EQ(count(nameless.constData(), ledger.params), 1);
}

TEST_F(CashBankTest, AmountsOfZeroOrLessAndMissingFieldsAreRefusedBeforeAnythingIsWritten) {
    const QDateTime moment(kDay, QTime(9, 0, 0));
    struct MoveCase {
        CashBank::Movement m;
        Refusal refusal;
    };
    // Each case breaks one rule, and the Refusal pairs the message with the object name of the
    // control to focus.
    const MoveCase moves[] = {
        {{MoveKind::Deposit, {}, C("1"), moment, QStringLiteral("张三"), {}},
         {QStringLiteral("账户名称不能为空，请选择！"), QStringLiteral("AdvComboBox1")}},
        {{MoveKind::Deposit, QStringLiteral("现金"), C("1"), moment, {}, {}},
         {QStringLiteral("经办人不能为空，请选择！"), QStringLiteral("AdvComboBox2")}},
        {{MoveKind::Deposit, QStringLiteral("现金"), C("0"), moment, QStringLiteral("张三"), {}},
         {QStringLiteral("入款金额必须大于零，请重新输入！"), QStringLiteral("AdvEdit1")}},
        {{MoveKind::Withdrawal, QStringLiteral("现金"), C("-5"), moment, QStringLiteral("张三"), {}},
         {QStringLiteral("出款金额必须大于零，请重新输入！"), QStringLiteral("AdvEdit1")}},
    };
    for (const MoveCase& c : moves) {
        QString group;
        EXPECT_EQ(CashBank::save(dm(), c.m, group), c.refusal) << c.refusal.text.toStdString();
    }
    struct TransferCase {
        CashBank::Transfer t;
        Refusal refusal;
    };
    const QString z = QStringLiteral("张三");
    const TransferCase transfers[] = {
        {{{}, QStringLiteral("银行"), C("1"), kDay, z, {}},
         {QStringLiteral("出款账户不能为空，请选择！"), QStringLiteral("AdvComboBox1")}},
        {{QStringLiteral("现金"), {}, C("1"), kDay, z, {}},
         {QStringLiteral("入款账户不能为空，请选择！"), QStringLiteral("AdvComboBox3")}},
        {{QStringLiteral("现金"), QStringLiteral("现金"), C("1"), kDay, z, {}},
         {QStringLiteral("出款账户与入款账户不能相同，请选择！"), QStringLiteral("AdvComboBox1")}},
        {{QStringLiteral("现金"), QStringLiteral("银行"), C("1"), kDay, {}, {}},
         {QStringLiteral("经办人不能为空，请选择！"), QStringLiteral("AdvComboBox2")}},
        {{QStringLiteral("现金"), QStringLiteral("银行"), C("0"), kDay, z, {}},
         {QStringLiteral("出款金额必须大于零，请重新输入！"), QStringLiteral("AdvEdit1")}},
    };
    for (const TransferCase& c : transfers) {
        QString group;
        EXPECT_EQ(CashBank::save(dm(), c.t, group), c.refusal) << c.refusal.text.toStdString();
    }
    // No case wrote a row, so every check runs before any insert.
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl"), 0);
}

TEST_F(CashBankTest, GroupsSavedWithinOneSecondGetNumbersOfTheirOwn) {
    const QDateTime now(kDay, QTime(9, 0, 0));
    // Group numbers are a prefix followed by now as yyyyMMddhhmmss. A second save in the same
    // second moves to the next number, 090000 to 090001, and CR and ZZ count separately.
    EXPECT_EQ(deposit(MoveKind::Deposit, "现金", "1", now, now), QStringLiteral("CR20240305090000"));
    EXPECT_EQ(deposit(MoveKind::Withdrawal, "现金", "1", now, now), QStringLiteral("CR20240305090001"));
    EXPECT_EQ(transfer("现金", "银行", "1", now), QStringLiteral("ZZ20240305090000"));
    EXPECT_EQ(transfer("现金", "银行", "1", now), QStringLiteral("ZZ20240305090001"));
    EXPECT_EQ(count("select count(distinct T_ID) from Xj_Yh_jl"), 4);
}

TEST_F(CashBankTest, AWithdrawalStaysAWithdrawalWhenEditedAndKeepsItsGroupAndOperator) {
    const QString group = deposit(MoveKind::Withdrawal, "现金", "100", QDateTime(kDay, QTime(9, 0, 0)));
    // A withdrawal is stored with a negative je (100 out becomes −100), under its own group.
    EXPECT_EQ(rows("select mc,je,sm,T_ID from Xj_Yh_jl"),
              QStringList{QStringLiteral("现金|-100|现金出款|") + group});

    // load is given the group and the stored signed amount, and it returns the kind with a
    // positive amount.
    const auto loaded = CashBank::load(db(), group, C("-100"));
    ASSERT_TRUE(loaded && loaded->movement);
    CashBank::Movement m = *loaded->movement;
    EXPECT_EQ(m.kind, MoveKind::Withdrawal);
    EXPECT_EQ(m.amount, C("100"));
    m.account = QStringLiteral("银行");
    m.amount = C("120.5");
    // The operator changes before the edit, yet the saved row keeps admin, the original time and
    // the same group.
    ctx().OperatorName = QStringLiteral("李会计");
    QString edited = group;
    ASSERT_EQ(CashBank::save(dm(), m, edited), std::nullopt);
    EXPECT_EQ(edited, group);
    // The description follows the new account, and the amount is negated again on storing: 120.5
    // becomes −120.5.
    EXPECT_EQ(rows("select mc,je,rq,sm,T_ID,U_Name from Xj_Yh_jl"),
              QStringList{QStringLiteral("银行|-120.5|2024-03-05 09:00:00|银行出款|") + group +
                          QStringLiteral("|admin")});
}

TEST_F(CashBankTest, RowsWithoutGroupCannotBeEditedAndDeletingOneTransferRowDeletesBothWithALogRow) {
    // A row without a group, such as one from a sale, is refused for editing with this text.
    EXPECT_EQ(CashBank::editRefusal({}), Refusal{CashBank::NotEditableText});
    EXPECT_EQ(CashBank::NotEditableText,
              QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"));

    const QString group = transfer("现金", "银行", "50", QDateTime(kDay, QTime(9, 0, 0)));
    const QString other = deposit(MoveKind::Deposit, "现金", "10", QDateTime(kDay, QTime(9, 0, 0)));
    EXPECT_EQ(rows("select mc,je,sm from Xj_Yh_jl where T_ID=:v0 order by je", {group}),
              (QStringList{QStringLiteral("现金|-50|转账出款"), QStringLiteral("银行|50|转账入款")}));
    // Naming one row of the transfer by its account and amount deletes both rows. The second call
    // finds nothing and returns false.
    EXPECT_TRUE(CashBank::remove(dm(), group, QStringLiteral("银行"), C("50")));
    EXPECT_FALSE(CashBank::remove(dm(), group, QStringLiteral("银行"), C("50")));
    EXPECT_EQ(rows("select T_ID from Xj_Yh_jl"), QStringList{other});
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("删除出入款:[账户名称银行];[金额50元]")});

    struct Case {
        const char* rights;
        bool edit;
        bool del;
    };
    // Character 9 of position 4 governs edit and character 10 governs delete. The short string
    // "111" allows both, so characters beyond the string's end count as granted.
    const Case cases[] = {{"111111110", false, true}, {"1111111110", true, false}, {"111", true, true}};
    ctx().OperatorName = QStringLiteral("李会计");
    for (const Case& c : cases) {
        ctx().OperatorRights[4] = QString::fromLatin1(c.rights);
        EXPECT_EQ(rightAllowed(ctx(), CashBank::editRight()), c.edit) << c.rights;
        EXPECT_EQ(rightAllowed(ctx(), CashBank::deleteRight()), c.del) << c.rights;
    }
}

TEST_F(CashBankTest, ATransferEditIsAllOrNothing) {
    const QString group = transfer("现金", "银行", "50", QDateTime(kDay, QTime(9, 0, 0)));
    // Loading a transfer by its group returns both accounts, the positive amount and the remark.
    const auto loaded = CashBank::load(db(), group, C("50"));
    ASSERT_TRUE(loaded && loaded->transfer);
    CashBank::Transfer t = *loaded->transfer;
    EXPECT_EQ(t.fromAccount, QStringLiteral("现金"));
    EXPECT_EQ(t.toAccount, QStringLiteral("银行"));
    EXPECT_EQ(t.amount, C("50"));
    EXPECT_EQ(t.remark, QStringLiteral("备用金"));

    // The second insert fails: the old rows stay, no new one is left.
    exec("create trigger stop_in before insert on Xj_Yh_jl when new.je>0 begin select "
         "raise(abort,'磁盘已满'); end");
    t.amount = C("80");
    QString edited = group;
    EXPECT_THROW(CashBank::save(dm(), t, edited, QDateTime(kDay, QTime(10, 0, 0))), DbError);
    // Because the save threw, the original pair is still there and no partial row remains.
    EXPECT_EQ(rows("select mc,je,T_ID from Xj_Yh_jl order by je"),
              (QStringList{QStringLiteral("现金|-50|") + group, QStringLiteral("银行|50|") + group}));

    exec("drop trigger stop_in");
    edited = group;
    ASSERT_EQ(CashBank::save(dm(), t, edited, QDateTime(kDay, QTime(10, 0, 0))), std::nullopt);
    // Unlike an edited deposit or withdrawal, an edited transfer is saved under a new group taken
    // from now, and its rows take now as their date.
    EXPECT_EQ(edited, QStringLiteral("ZZ20240305100000"));
    EXPECT_EQ(rows("select mc,je,rq,T_ID from Xj_Yh_jl order by je"),
              (QStringList{QStringLiteral("现金|-80|2024-03-05 10:00:00|ZZ20240305100000"),
                           QStringLiteral("银行|80|2024-03-05 10:00:00|ZZ20240305100000")}));
}

} // namespace
