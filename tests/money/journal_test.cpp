#include "journal.h"
#include "moneyfixture.h"
#include "plainanalyses.h"
#include "sqllistmodel.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>

namespace {
const QString Main = QStringLiteral("总库");
const QString P1 = QStringLiteral("00001");

Journal::Filter march(int kind = 0) {
    Journal::Filter f;
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 31);
    f.kind = kind;
    return f;
}
} // namespace

class JournalTest : public MoneyTest {
protected:
    // "id|ztsm|W_Name|ys|qkje|bz|je" of each row, sorted.
    QStringList rows(const Statement& s) {
        QSqlQuery q = Sql::exec(
            db(), QStringLiteral("select * from (") + s.sql + QStringLiteral(") order by id,zt,W_Name,bz"),
            s.params);
        QStringList out;
        while (Sql::next(q))
            out << QStringList{q.value("id").toString(),
                               q.value("ztsm").toString(),
                               q.value("W_Name").toString(),
                               Currency::fromVariant(q.value("ys")).format(2),
                               Currency::fromVariant(q.value("qkje")).format(2),
                               q.value("bz").toString(),
                               q.value("je").isNull() ? QString()
                                                      : Currency::fromVariant(q.value("je")).format(2)}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(JournalTest, ListsEachDocumentByItsMovementGroupsAndMovesReversedOnesToTheSecondPage) {
    holdStock(P1, Main, 20, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5");
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "5", "15");
    const QString dbd = postStock(StockDocument::Kind::Transfer, Main, {{P1, 4}}, "4.5");
    // A receipt has no movement rows and is never listed.
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,dj_zt) "
         "values('SK20240310090000','2024-03-10 09:00:00','00002','鸿运车行',0,8,0,8,0,3)");
    exec("update CustomerBasic set C_Money=round(C_Money-8,4) where C_ID='00002'");

    EXPECT_EQ(rows(Journal::postedStatement(march())),
              (QStringList{ck + "|配件销售|总库|20.00|15.00||", dbd + "|调拔出库|总库|0.00|0.00||18.00",
                           dbd + "|调拔入库|分库|0.00|0.00||18.00", rk + "|配件进货|总库|15.00|0.00||"}));
    // The kind, partner, number and warehouse filters.
    EXPECT_EQ(rows(Journal::postedStatement(march(5))).size(), 2);
    Journal::Filter partner = march();
    partner.partner = QStringLiteral("鸿运车行");
    EXPECT_EQ(rows(Journal::postedStatement(partner)), QStringList{ck + "|配件销售|总库|20.00|15.00||"});
    partner.partner = QStringLiteral("鸿运");
    EXPECT_TRUE(rows(Journal::postedStatement(partner)).isEmpty());
    Journal::Filter number = march();
    number.number = rk.toLower();
    EXPECT_EQ(rows(Journal::postedStatement(number)).size(), 1);
    Journal::Filter ware = march();
    ware.warehouse = QStringLiteral("分库");
    EXPECT_EQ(rows(Journal::postedStatement(ware)), QStringList{dbd + "|调拔入库|分库|0.00|0.00||18.00"});
    EXPECT_TRUE(rows(Journal::postedStatement({QDate(2024, 4, 1), QDate(2024, 4, 30)})).isEmpty());

    ScriptedMessages messages;
    ASSERT_EQ(Sales::reverse(dm(), ck).status, Reversal::Status::Reversed);
    ASSERT_EQ(StockDocument::reverseTransfer(dm(), dbd, messages).status, Reversal::Status::Reversed);
    EXPECT_EQ(rows(Journal::postedStatement(march())), QStringList{rk + "|配件进货|总库|15.00|0.00||"});
    EXPECT_EQ(rows(Journal::reversedStatement(march())),
              (QStringList{ck + "|配件销售|总库|20.00|15.00||", dbd + "|调拔出库|总库|0.00|0.00||18.00",
                           dbd + "|调拔入库|分库|0.00|0.00||18.00"}));
    EXPECT_EQ(rows(Journal::reversedStatement(march(3))), QStringList{ck + "|配件销售|总库|20.00|15.00||"});
}

// Lines of a loss note with different remarks give a row each, with no money.
TEST_F(JournalTest, StockNoteIsListedOncePerRemark) {
    holdStock(P1, Main, 20, "4");
    const QString bs = postStock(StockDocument::Kind::Loss, Main, {{P1, 1}, {P1, 2}}, "4");
    exec("update StockChange set bz='破损' where id=:v0 and Sl=-1", {bs});
    EXPECT_EQ(
        rows(Journal::postedStatement(march(6))),
        (QStringList{bs + "|配件报损|总库|0.00|0.00||8.00", bs + "|配件报损|总库|0.00|0.00|破损|4.00"}));
}

TEST(JournalPresets, RangesOfThePresets) {
    const QDate wednesday(2024, 3, 13);
    const std::vector<std::pair<QDate, QDate>> expected = {
        {wednesday, wednesday},          {QDate(2024, 3, 12), QDate(2024, 3, 12)},
        {QDate(2024, 3, 11), wednesday}, {QDate(2024, 3, 1), wednesday},
        {QDate(2024, 1, 1), wednesday},  {QDate(2000, 1, 1), wednesday},
    };
    // The journal's "更多查询" offers the query frame's presets in their order.
    const auto range = [](int i, const QDate& today) {
        const QueryFrame::Days d = QueryFrame::presetDays(QueryFrame::standardPresets().at(i).preset, today);
        return std::pair{d.first, d.last};
    };
    ASSERT_EQ(QueryFrame::standardPresets().size(), expected.size());
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(range(i, wednesday), expected[i]) << i;
    EXPECT_EQ(range(2, QDate(2024, 3, 11)).first, QDate(2024, 3, 11));
}

// A repair order with part and labour lines is listed twice, its money on the
// part lines' row only; opening stock is never listed.
TEST_F(JournalTest, RepairOrderIsListedOncePerLineKindAndOpeningStockNever) {
    holdStock(P1, Main, 10, "4");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,dj_zt,YFK_JE) values"
         "('WX2024030801-1','2024-03-08 15:00:00','00002','鸿运车行','总库',80,50,0,50,0,4,0)");
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,wx_zt) values"
         "('WX2024030801-1',6,'维修销售','00001',10,2,4,'2024-03-08 15:00:00','总库','鸿运车行',0),"
         "('WX2024030801-1',6,'维修项目','R001',30,2,0,'2024-03-08 15:00:00','总库','鸿运车行',1)");
    Journal::Filter all = march();
    all.from = QDate(2000, 1, 1);
    EXPECT_EQ(rows(Journal::postedStatement(all)), (QStringList{"WX2024030801-1|维修销售|总库|80.00|30.00||",
                                                                "WX2024030801-1|维修项目|总库|0.00|0.00||"}));
    // Repair orders have no kind item of their own.
    for (int kind = 1; kind < Journal::kindItems().size(); ++kind)
        EXPECT_TRUE(rows(Journal::postedStatement(march(kind))).isEmpty()) << kind;
}

// The footers of both pages are the documents' money: a repair order's on one
// of its rows (on its labour row when it has no part lines), nothing from
// the stock documents.
TEST_F(JournalTest, FootersAreTheDocumentsMoney) {
    holdStock(P1, Main, 20, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "5"); // 20, 5 received
    const QString wx = postRepair({{P1, 3}}, "45", 2, "200", "300");      // 135 + 400
    const QString labour = postRepair({}, "0", 1, "60", "60");            // labour only
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "5", "10", "1");
    const QString dbd = postStock(StockDocument::Kind::Transfer, Main, {{P1, 4}}, "4.5");
    const QString bs = postStock(StockDocument::Kind::Loss, Main, {{P1, 1}}, "4");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    Journal::Filter all = march();
    QStringList listed = rows(Journal::postedStatement(all));
    QStringList expected{ck + "|配件销售|总库|20.00|15.00||",     bs + "|配件报损|总库|0.00|0.00||4.00",
                         dbd + "|调拔出库|总库|0.00|0.00||18.00", dbd + "|调拔入库|分库|0.00|0.00||18.00",
                         rk + "|配件进货|总库|15.00|4.00||",      wx + "|维修销售|总库|535.00|235.00||",
                         wx + "|维修项目|总库|0.00|0.00||",       labour + "|维修项目|总库|60.00|0.00||"};
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);

    // "ys|ss|yh_je|qkje" summed over a list, and over the documents' headers.
    const auto footers = [&](const Statement& s) {
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("select sum(ys),sum(ss),sum(yh_je),sum(qkje) from (") + s.sql +
                                    QStringLiteral(")"),
                                s.params);
        EXPECT_TRUE(Sql::next(q));
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << Currency::fromVariant(q.value(i)).format(2);
        return out.join(QLatin1Char('|'));
    };
    const auto headers = [&](const char* sql) {
        QSqlQuery q = Sql::exec(db(), QString::fromUtf8(sql));
        Currency due, paid, discount, open;
        while (Sql::next(q)) {
            due += Currency::fromVariant(q.value(0));
            paid += Currency::fromVariant(q.value(1));
            discount += Currency::fromVariant(q.value(2));
            open += Currency::fromVariant(q.value(0)) - Currency::fromVariant(q.value(1)) -
                    Currency::fromVariant(q.value(2)) - Currency::fromVariant(q.value(3));
        }
        return QStringList{due.format(2), paid.format(2), discount.format(2), open.format(2)}.join('|');
    };
    EXPECT_EQ(footers(Journal::postedStatement(all)), QStringLiteral("630.00|375.00|1.00|254.00"));
    // The list's count and footers are read from the grouped rows: the same.
    QStringList grouped = rows(Journal::postedTotals(all));
    grouped.sort();
    EXPECT_EQ(grouped, expected);
    EXPECT_EQ(footers(Journal::postedTotals(all)), QStringLiteral("630.00|375.00|1.00|254.00"));
    EXPECT_EQ(
        footers(Journal::postedStatement(all)),
        headers("select YS_je,SS_je,YH_je,coalesce(YFK_JE,0) from PJ_CK where dj_zt in (1,2,4) "
                "union all select YF_je,SF_je,YH_je,coalesce(YFK_JE,0) from PJ_RK where dj_zt in (1,2)"));

    ScriptedMessages messages;
    for (const QString& number : {ck, wx, labour})
        ASSERT_EQ(Reversal::reverse(dm(), number == ck ? smkSale : smkRepair, number, Main, messages).status,
                  Reversal::Status::Reversed);
    ASSERT_EQ(Purchase::reverse(dm(), rk).status, Reversal::Status::Reversed);
    ASSERT_EQ(StockDocument::reverseTransfer(dm(), dbd, messages).status, Reversal::Status::Reversed);
    ASSERT_EQ(StockDocument::reverseNote(dm(), bs, Main, messages).status, Reversal::Status::Reversed);
    EXPECT_TRUE(rows(Journal::postedStatement(all)).isEmpty());
    EXPECT_EQ(rows(Journal::reversedStatement(all)).size(), 8);
    EXPECT_EQ(footers(Journal::reversedStatement(all)), QStringLiteral("630.00|375.00|1.00|254.00"));
    EXPECT_EQ(footers(Journal::reversedStatement(all)), headers("select YS_je,SS_je,YH_je,0 from Del_PJ"));
}

// The count and footers come from the movements' groups joined to their
// headers afterwards: the rows of the plain statement that joins every
// movement row first, also where a document's rows fall apart into several
// groups (a line with another handler, a line in another warehouse, a line
// dated after the period) or a header's number is no longer unique.
TEST_F(JournalTest, CountAndFootersAreThePlainGroupsWhereADocumentsRowsDiffer) {
    holdStock(P1, Main, 40, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}, {P1, 1}, {P1, 3}}, "10", "5");
    const QString wx = postRepair({{P1, 3}, {P1, 1}}, "45", 2, "200", "300");
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 3}, {P1, 2}}, "5", "10", "1");
    postStock(StockDocument::Kind::Loss, Main, {{P1, 1}, {P1, 2}}, "4");
    const auto lastRow = [&](const QString& id) {
        return Sql::scalar(db(),
                           QStringLiteral("select max(Auto_ID) from StockChange where id=:v0 and "
                                          "coalesce(wx_zt,0)<>1"),
                           {id})
            .toLongLong();
    };
    Sql::exec(db(), QStringLiteral("update StockChange set Personnel_Name='李四' where Auto_ID=:v0"),
              {lastRow(ck)});
    Sql::exec(db(), QStringLiteral("update StockChange set W_Name='分库' where Auto_ID=:v0"), {lastRow(wx)});
    Sql::exec(db(),
              QStringLiteral("update StockChange set Date_Time='2024-04-02 10:00:00' where Auto_ID=:v0"),
              {lastRow(rk)});
    exec("update StockChange set bz='破损' where Zt=9 and Auto_ID=(select max(Auto_ID) from StockChange "
         "where Zt=9)");
    // A copy of the sale's header under its number with other amounts.
    Sql::exec(
        db(),
        QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,dj_zt) "
                       "select id,Date_Time,C_id,C_Name,YS_je+1,SS_je,YH_je,dj_zt from PJ_CK where id=:v0"),
        {ck});

    const QStringList texts{"id",     "zt",      "ztsm",           "Date_Time",  "U_Name",
                            "W_Name", "DW_Name", "Personnel_Name", "Settlement", "bz"};
    const QStringList numbers{"ys", "ss", "yh_je", "yfk_je", "qkje", "je"};
    Journal::Filter april = march();
    april.to = QDate(2024, 4, 30);
    Journal::Filter handler = march();
    handler.handler = QStringLiteral("李四");
    Journal::Filter branch = march();
    branch.warehouse = QStringLiteral("分库");
    const std::pair<const char*, Journal::Filter> cases[] = {{"march", march()},   {"march and april", april},
                                                             {"sales", march(3)},  {"losses", march(6)},
                                                             {"handler", handler}, {"warehouse", branch}};
    for (const auto& [what, filter] : cases) {
        const QStringList plain =
            PlainAnalyses::sortedRows(db(), PlainAnalyses::journalGroups(filter), texts, numbers);
        EXPECT_FALSE(plain.isEmpty()) << what;
        EXPECT_EQ(PlainAnalyses::sortedRows(db(), Journal::postedTotals(filter), texts, numbers), plain)
            << what;
    }
    // The sale's two groups, each under its first header, as the list shows
    // them: two rows, in the count as in the list's statement (which its
    // export and print run).
    const QStringList sale =
        PlainAnalyses::sortedRows(db(), Journal::postedTotals(march(3)), texts, numbers).filter(ck);
    EXPECT_EQ(sale.size(), 2);
    EXPECT_EQ(PlainAnalyses::sortedRows(db(), Journal::postedStatement(march(3)), texts, numbers).filter(ck),
              sale);
    EXPECT_EQ(rows(Journal::postedStatement(march(3))).filter(ck + "|配件销售|总库|60.00|").size(), 2)
        << "the first header's amounts";
}

// The list opens on the period's first rows in date order: the movements'
// date index is walked, nothing of the period is grouped or sorted whole, and
// a group's other rows are found by the document's number.
TEST_F(JournalTest, ListInDateOrderWalksTheDateIndex) {
    Journal::Filter year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    for (int kind : {0, 3}) {
        year.kind = kind;
        const Statement s = Journal::postedStatement(year);
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("explain query plan select * from (select * from (") + s.sql +
                                    QStringLiteral(") as sqllist) order by \"Date_Time\""),
                                s.params);
        QStringList plan;
        while (Sql::next(q))
            plan << q.value(3).toString();
        const QString text = plan.join(QStringLiteral(" / "));
        // The first step walks an index led by the moment over the period.
        static const QRegularExpression byDate(QStringLiteral(
            "^SEARCH s USING (COVERING )?INDEX ix_StockChange_\\w+ \\(Date_Time>\\? AND Date_Time<\\?\\)$"));
        EXPECT_TRUE(byDate.match(plan.value(0)).hasMatch()) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("SEARCH x USING INDEX ix_StockChange_Date_Time")))
            << qPrintable(text);
    }
}

// The list's count and footers come from its totals: on sets where a
// document's rows are not one group with one header, the totals still hold
// one row for each row the list shows, with the same figures, so that the
// list neither loses nor invents rows.
TEST_F(JournalTest, TotalsHoldTheListedRowsOnOddSets) {
    holdStock(P1, Main, 40, "4");
    ScriptedMessages messages;
    struct Case {
        const char* what;
        std::function<QString()> make; // the document's number
        int listed;                    // its rows in the list
        int reversed;                  // its rows among the reversed documents
    };
    const Case cases[] = {
        {"a line with another handler",
         [&] {
             const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}, {P1, 1}}, "10", "5");
             Sql::exec(db(),
                       QStringLiteral("update StockChange set Personnel_Name='李四' where Auto_ID=(select "
                                      "max(Auto_ID) from StockChange where id=:v0)"),
                       {ck});
             return ck;
         },
         2, 0},
        {"movements without a header",
         [&] {
             const QString ck = postSale(Sales::Kind::Sale, {{P1, 1}}, "12", "12");
             Sql::exec(db(), QStringLiteral("delete from PJ_CK where id=:v0"), {ck});
             return ck;
         },
         0, 0},
        {"a sale whose number two headers carry (written by another program)",
         [&] {
             const QString ck = postSale(Sales::Kind::Sale, {{P1, 3}}, "10", "30");
             Sql::exec(db(), QStringLiteral("insert into PJ_CK select * from PJ_CK where id=:v0"), {ck});
             return ck;
         },
         1, 0},
        {"a repair order with parts and labour",
         [&] {
             return postRepair({{P1, 1}}, "45", 2, "200", "300");
         },
         2, 0},
        {"a reversed sale",
         [&] {
             const QString ck = postSale(Sales::Kind::Sale, {{P1, 3}}, "10", "30");
             EXPECT_EQ(Reversal::reverse(dm(), smkSale, ck, Main, messages).status,
                       Reversal::Status::Reversed);
             return ck;
         },
         0, 1},
        {"a reversed purchase",
         [&] {
             const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 2}, {P1, 1}}, "5", "15");
             EXPECT_EQ(Purchase::reverse(dm(), rk).status, Reversal::Status::Reversed);
             return rk;
         },
         0, 1},
    };
    const QStringList texts{"id",     "zt",      "ztsm",           "Date_Time",  "U_Name",
                            "W_Name", "DW_Name", "Personnel_Name", "Settlement", "bz"};
    const QStringList numbers{"ys", "ss", "yh_je", "yfk_je", "qkje", "je"};
    const auto ofDocument = [](const QStringList& rows, const QString& number) {
        return static_cast<int>(rows.filter(number + QLatin1Char('|')).size());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = c.make();
        const QStringList listed =
            PlainAnalyses::sortedRows(db(), Journal::postedStatement(march()), texts, numbers);
        EXPECT_EQ(ofDocument(listed, number), c.listed);
        EXPECT_EQ(
            ofDocument(PlainAnalyses::sortedRows(db(), Journal::reversedStatement(march()), texts, numbers),
                       number),
            c.reversed);
        // Every case so far, under each kind and under all.
        for (int kind = 0; kind < Journal::kindItems().size(); ++kind) {
            SCOPED_TRACE(kind);
            const QStringList rows =
                PlainAnalyses::sortedRows(db(), Journal::postedStatement(march(kind)), texts, numbers);
            EXPECT_EQ(PlainAnalyses::sortedRows(db(), Journal::postedTotals(march(kind)), texts, numbers),
                      rows);
            EXPECT_EQ(
                PlainAnalyses::sortedRows(db(), PlainAnalyses::journalGroups(march(kind)), texts, numbers),
                rows);
        }
    }
}

// A sale whose number two headers carry (the second written by another
// program): the journal's count and footers as the list reads them (its
// movements' groups counted, its money from the headers), of the month and
// of that number, are those of the rows it lists, the document's money once.
TEST_F(JournalTest, FootersOfANumberTwoHeadersCarryAreThoseOfTheListedRows) {
    holdStock(P1, Main, 40, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 3}}, "10", "30");
    Sql::exec(db(), QStringLiteral("insert into PJ_CK select * from PJ_CK where id=:v0"), {ck});
    Journal::Filter onNumber = march();
    onNumber.number = ck;
    // The count and the money sums of a statement's rows: a row that holds
    // sqllist_rows stands for that many rows, as the list counts them.
    const auto summed = [&](const Statement& s) {
        QSqlQuery probe = Sql::exec(db(), QStringLiteral("select * from (%1) limit 0").arg(s.sql), s.params);
        const QString count = probe.record().indexOf(QLatin1String(SqlPager::kRowsField)) >= 0
                                  ? QStringLiteral("sum(%1)").arg(QLatin1String(SqlPager::kRowsField))
                                  : QStringLiteral("count(*)");
        QSqlQuery q =
            Sql::exec(db(),
                      QStringLiteral("select %1,sum(ys),sum(ss),sum(yh_je),sum(yfk_je),sum(qkje) from (%2)")
                          .arg(count, s.sql),
                      s.params);
        EXPECT_TRUE(Sql::next(q));
        QStringList out{q.value(0).toString()};
        for (int i = 1; i < 6; ++i)
            out << Currency::fromVariant(q.value(i)).format(2);
        return out.join(QLatin1Char('|'));
    };
    for (const Journal::Filter& f : {march(), onNumber}) {
        SCOPED_TRACE(f.number.isEmpty() ? "the month" : "the number");
        EXPECT_EQ(summed(Journal::postedFooters(f)), summed(Journal::postedStatement(f)));
    }
}

// Moving to a row counts its place among the journal's place rows (its
// groups, without their money) from the nearer end of the list: on a month
// whose documents share their moments, whose rows fall apart into several
// groups and one of whose sales lost its header, every row of the list under
// each filter, in its own order and with the dates clicked descending, is
// moved to at its place in the statement, its page read around it.
TEST_F(JournalTest, MovesToEachRowAtItsPlaceInTheStatement) {
    holdStock(P1, Main, 60, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}, {P1, 1}, {P1, 1}}, "10", "5");
    postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "10");
    postRepair({{P1, 3}}, "45", 2, "200", "300");
    postPurchase(Purchase::Kind::Purchase, {{P1, 3}, {P1, 2}}, "5", "10", "1");
    postStock(StockDocument::Kind::Transfer, Main, {{P1, 4}}, "4.5");
    postStock(StockDocument::Kind::Loss, Main, {{P1, 1}, {P1, 2}}, "4");
    const QString lost = postSale(Sales::Kind::Sale, {{P1, 1}}, "12", "12");
    exec("update StockChange set Date_Time=iif(Zt in (4,9),'2024-03-20 10:00:00','2024-03-12 09:30:00') "
         "where Zt<>1");
    Sql::exec(
        db(),
        QStringLiteral("update StockChange set Personnel_Name='李四' where Auto_ID=(select max(Auto_ID) "
                       "from StockChange where id=:v0)"),
        {ck});
    exec("update StockChange set bz='破损' where Zt=9 and Auto_ID=(select max(Auto_ID) from StockChange "
         "where Zt=9)");
    Sql::exec(db(), QStringLiteral("delete from PJ_CK where id=:v0"), {lost});
    const QString settlement =
        Sql::scalar(db(), QStringLiteral("select Settlement from StockChange where id=:v0"), {ck}).toString();

    Journal::Filter handler = march(), branch = march(), partner = march(), number = march(), paid = march();
    handler.handler = QStringLiteral("李四");
    branch.warehouse = QStringLiteral("分库");
    partner.partner = QStringLiteral("鸿运车行");
    number.number = ck.right(6);
    paid.settlement = settlement;
    const std::pair<const char*, Journal::Filter> cases[] = {
        {"march", march()},    {"sales", march(3)},  {"losses", march(6)}, {"handler", handler},
        {"warehouse", branch}, {"partner", partner}, {"number", number},   {"settlement", paid}};
    for (const auto& [what, filter] : cases) {
        SCOPED_TRACE(what);
        const Statement s = Journal::postedStatement(filter);
        const PlaceRows places = Journal::postedPlaces(filter);
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(descending ? "dates descending" : "own order");
            const QString order =
                descending ? QStringLiteral("Date_Time desc,jrow desc") : QStringLiteral("Date_Time,jrow");
            const auto keys = [&](const Statement& rows) {
                QSqlQuery q = Sql::exec(db(),
                                        QStringLiteral("select jrow from (") + rows.sql +
                                            QStringLiteral(") order by ") + order,
                                        rows.params);
                QVariantList out;
                while (Sql::next(q))
                    out << q.value(0);
                return out;
            };
            const QVariantList listed = keys(s);
            ASSERT_FALSE(listed.isEmpty());
            EXPECT_EQ(keys(places({}, {})), listed);
            // Bounded on the moment: the rows of that moment alone.
            const QString moment = QStringLiteral("2024-03-20 10:00:00");
            EXPECT_EQ(keys(places(moment, moment)),
                      keys({QStringLiteral("select * from (") + s.sql +
                                QStringLiteral(") where Date_Time='2024-03-20 10:00:00'"),
                            s.params}));
            for (int row = 0; row < listed.size(); ++row) {
                SqlListModel m;
                m.setDatabase(db());
                m.setShape(Journal::listShape());
                m.setPageRows(2);
                ASSERT_TRUE(m.setStatement(s, Journal::postedFooters(filter), ListPages::ofPlaces(places)));
                ASSERT_EQ(m.listRowCount(), listed.size());
                if (descending)
                    m.sort(static_cast<int>(m.fields().indexOf(QStringLiteral("Date_Time"))),
                           Qt::DescendingOrder);
                EXPECT_EQ(m.locate(QStringLiteral("jrow"), listed[row]), row);
                // Its page: the rows next to it in the list.
                for (int r = row / 2 * 2; r < std::min<int>(row / 2 * 2 + 2, listed.size()); ++r)
                    EXPECT_EQ(m.value(r, QStringLiteral("jrow")), listed[r]) << row;
            }
        }
    }
}
