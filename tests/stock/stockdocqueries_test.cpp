/*
 * Tests the listings of posted stock documents for the day 2024-05-03: transfers, and the loss and
 * gain notes. Each test first holds stock, then posts documents through the fixture's header, line
 * and post helpers. It then reads the listing statements and checks their rows, their filters by
 * warehouse, period, handler and kind, and the stored document each listed row reprints with.
 */
#include "codes.h"
#include "queryrows.h"
#include "stockdocqueries.h"
#include "stockfixture.h"

#include <QSqlRecord>
#include <map>

using namespace StockDocQueries;

namespace {

class StockDocQueryTest : public StockDocTest {
protected:
    // Wraps rowsOf with the fixture's database, so a test reads each row's columns by name through
    // at().
    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    // Posts a document of `kind` on 2024-05-03 with the given lines.
    QString postDoc(Kind kind, const std::vector<std::pair<QString, double>>& lines, const char* price) {
        // header() numbers the document and sets the date to 2024-05-03 and the handler to 张三;
        // every line then shares the one unit price.
        Header h = header(kind);
        for (const auto& [part, qty] : lines)
            line(h, part, qty, price);
        Document doc = document(h);
        const PostResult r = post(doc);
        // The error text is streamed only when posting fails, but the number is still returned so
        // later checks report too.
        EXPECT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }
    // A one-day period, first equal to last, on the date header() gives every document.
    Filters day() {
        Filters f;
        f.first = f.last = QDate(2024, 5, 3);
        return f;
    }

    using Header = StockDocument::Header;
    using Document = StockDocument::Document;
    using PostResult = StockDocument::PostResult;
};

} // namespace

TEST_F(StockDocQueryTest, TransferGivesOneRowPerWarehouseWithMagnitudes) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "2.5");
    const QString number =
        postDoc(Kind::Transfer, {{QStringLiteral("00001"), 3}, {QStringLiteral("00002"), 1.5}}, "4.1");

    // Both rows carry the whole document's figures: zsl is 3 + 1.5 = 4.5, whichever warehouse side
    // the row is.
    const auto all = rows(transfers(day()));
    ASSERT_EQ(all.size(), 2u);
    for (const Row& r : all) {
        EXPECT_EQ(r.at("id").toString(), number);
        EXPECT_EQ(r.at("Personnel_Name").toString(), QStringLiteral("张三"));
        EXPECT_DOUBLE_EQ(r.at("zsl").toDouble(), 4.5);
        // 3 × 4.1 + 1.5 × 4.1 = 18.45, exact to the ten-thousandth.
        EXPECT_EQ(Currency::fromVariant(r.at("zje")), C("18.45"));
    }

    // One warehouse chosen: only its side of the transfer.
    struct Case {
        const char* warehouse;
        const char* ztsm;
    };
    // Each side is told apart by ztsm: 总库 is the outgoing side, 分库 the receiving one.
    for (const Case& c : {Case{"总库", "调拔出库"}, Case{"分库", "调拔入库"}}) {
        Filters f = day();
        f.warehouse = QString::fromUtf8(c.warehouse);
        const auto one = rows(transfers(f));
        ASSERT_EQ(one.size(), 1u) << c.warehouse;
        EXPECT_EQ(one[0].at("ztsm").toString(), QString::fromUtf8(c.ztsm));
    }

    // Outside the period, or under another handler: nothing.
    Filters before = day();
    // The day before the posting, so a period of just that day holds nothing.
    before.first = before.last = QDate(2024, 5, 2);
    EXPECT_TRUE(rows(transfers(before)).empty());
    Filters other = day();
    // The documents were posted under 张三, so a filter on any other handler finds none.
    other.employee = QStringLiteral("李四");
    EXPECT_TRUE(rows(transfers(other)).empty());
    // Loss and gain notes do not list transfers.
    EXPECT_TRUE(rows(notes(day())).empty());
}

TEST_F(StockDocQueryTest, NotesFilterByKindAndReprintWithTheirOwnTemplate) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    const QString loss = postDoc(Kind::Loss, {{QStringLiteral("00001"), 2}}, "5");
    const QString gain = postDoc(Kind::Overflow, {{QStringLiteral("00001"), 1.25}}, "5");
    // A stock count's correction, posted as a loss.
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,Personnel_Name,KC_sl) "
         "values('PD2024050301-0001',9,'盘点报损','00001',5,-1,5,'2024-05-03 16:00:00','admin','总库','张三',"
         "7.25)");
    // A handler stopped since still has their documents listed.
    exec("update PersonnelBasic set Personnel_Stop=1 where Personnel_Name='张三'");

    struct Case {
        NoteKind kind;
        std::vector<QString> ids;
    };
    // The count correction has no posted document, yet it is listed with the losses because its Zt
    // is 9.
    const std::vector<Case> cases{
        {NoteKind::All, {QStringLiteral("PD2024050301-0001"), loss, gain}},
        {NoteKind::Loss, {QStringLiteral("PD2024050301-0001"), loss}},
        {NoteKind::Overflow, {gain}},
    };
    for (const Case& c : cases) {
        Filters f = day();
        f.kind = c.kind;
        std::vector<QString> ids;
        for (const Row& r : rows(notes(f)))
            ids.push_back(r.at("id").toString());
        // Both sides are sorted, so the check does not depend on the order in which notes returns
        // its rows.
        std::sort(ids.begin(), ids.end());
        std::vector<QString> expected = c.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << static_cast<int>(c.kind);
    }

    for (const Row& r : rows(notes(day()))) {
        // rowDocument maps a row's zt and id to the stored document used to reprint it.
        const auto ref = rowDocument(r.at("zt").toInt(), r.at("id").toString());
        ASSERT_TRUE(ref);
        // Only the gain note maps to BYD; the loss and the PD count row both map to BSD.
        if (r.at("id").toString() == gain) {
            EXPECT_EQ(ref->kind, StoredDocument::BYD);
            EXPECT_DOUBLE_EQ(r.at("zsl").toDouble(), 1.25);
        } else {
            EXPECT_EQ(ref->kind, StoredDocument::BSD);
        }
        if (r.at("id").toString().startsWith(QStringLiteral("PD")))
            EXPECT_EQ(r.at("ztsm").toString(), QStringLiteral("盘点报损"));
    }
    // A transfer-in kind maps to DBD even for an id not posted here; a purchase kind, or an empty
    // id, gives no document.
    EXPECT_EQ(rowDocument(smkTransferIn, QStringLiteral("DB1"))->kind, StoredDocument::DBD);
    EXPECT_FALSE(rowDocument(smkPurchase, QStringLiteral("RK1")));
    EXPECT_FALSE(rowDocument(smkLoss, QString()));
}
