/*
 * Tests the stock alarm form and the loss/gain and transfer query forms over the stock fixture.
 * The fixture gives part 00001 12 in stock against an upper limit of 10, and part 00002 2.5
 * against a lower limit of 5, so the alarm list opens with both. The form's clock is pinned, which
 * makes generated draft numbers exact. ScriptedMessages records every message box, and each
 * ModalScript answers the next modal dialog the form opens. The query tests post documents first
 * so that the lists have rows to show and reopen.
 */
#include "TF_BsByCX.h"
#include "TF_KC_BJ.h"
#include "TF_KC_BJDJ.h"
#include "TF_KC_BJSL.h"
#include "TF_KC_ChangeCX.h"
#include "modals.h"
#include "numberedit.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

class StockAlarmFormTest : public StockDocTest {
protected:
    StockAlarmFormTest() {
        exec("update PartBasic set P_StockUp=10,P_StockDown=0,Lately_PurchasePrice=6.5 where P_ID='00001'");
        exec("update PartBasic set P_StockUp=0,P_StockDown=5,Lately_PurchasePrice=3 where P_ID='00002'");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 12, "6");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 2.5, "3");
    }
    ~StockAlarmFormTest() override {
        form.reset();
        // Flushes deferred deletes right after the form is destroyed, so objects it scheduled with
        // deleteLater die within this test and not in the next one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TF_KC_BJ& open() {
        form = std::make_unique<TF_KC_BJ>(dm(), messages);
        // A fixed moment, 2024-03-05 09:30:15, so draft numbers read RK20240305093015-0001 rather
        // than depending on the real time.
        form->now = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)); };
        form->show();
        QApplication::processEvents();
        return *form;
    }

    ScriptedMessages messages;
    ModalWatchdog watchdog;
    std::unique_ptr<TF_KC_BJ> form;
};

} // namespace

TEST_F(StockAlarmFormTest, LimitEditorTakesWholeNumbersAndRerunsOnThePart) {
    TF_KC_BJ& f = open();
    ASSERT_EQ(f.Alarms->rowCount(), 2);
    ASSERT_TRUE(f.Alarms->locate(QStringLiteral("p_id"), QStringLiteral("00002")));

    ModalScript script;
    // The script answers the limit dialog that editLimit opens for the current row, 00002, located
    // above.
    script.then<TF_KC_BJSL>([this](TF_KC_BJSL& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改库存下限"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral("库存数量：2.5"));
        EXPECT_EQ(d.Label3->text(), QStringLiteral("库存下限：5"));
        // A fraction is refused and the dialog stays open.
        d.Edit1->setText(QStringLiteral("2.5"));
        d.BitBtn1->click();
        // A result of 0 is QDialog::Rejected: the fraction left the dialog open and unaccepted.
        EXPECT_EQ(d.result(), 0);
        ASSERT_EQ(messages.log.size(), 1u);
        d.Edit1->setText(QStringLiteral("2"));
        d.BitBtn1->click();
    });
    f.editLimit();
    // count returns the first column of the first row, here the stored lower limit itself.
    EXPECT_EQ(count("select P_StockDown from PartBasic where P_ID='00002'"), 2);
    // With the lower limit now 2, the holding of 2.5 sits above it, and only 00001 is still
    // listed.
    EXPECT_EQ(f.Alarms->rowCount(), 1); // 2.5 is no longer below the limit
    EXPECT_EQ(f.Alarms->currentValue(QStringLiteral("p_id")).toString(), QStringLiteral("00001"));
}

TEST_F(StockAlarmFormTest, GenerateAsksThenNamesTheDraftsWritten) {
    TF_KC_BJ& f = open();
    {
        ModalScript script;
        // Rejecting the confirmation dialog must write no draft and show no message.
        script.thenDone(QDialog::Rejected);
        f.generateDrafts();
    }
    EXPECT_EQ(count("select count(*) from TempSheet"), 0);
    EXPECT_TRUE(messages.log.empty());

    {
        ModalScript script;
        script.then<TF_KC_BJDJ>([](TF_KC_BJDJ& d) { d.BitBtn1->click(); });
        f.generateDrafts();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("保存成功"));
    // Both numbers come from the pinned clock plus a -0001 sequence, one purchase draft and one
    // return draft for the two listed parts.
    EXPECT_EQ(messages.log[0].text, QStringLiteral("保存的进货单号为：[RK20240305093015-0001]\n"
                                                   "保存的退货单号为：[CT20240305093015-0001]"));
    EXPECT_EQ(count("select count(*) from TempSheet"), 2);

    // Nothing listed: nothing written, and the operator is told so.
    f.AdvEdit1->setText(QStringLiteral("没有这个配件"));
    // A filter that matches no part empties the alarm list before drafts are generated again.
    f.query();
    ASSERT_EQ(f.Alarms->rowCount(), 0);
    {
        ModalScript script;
        script.then<TF_KC_BJDJ>([](TF_KC_BJDJ& d) { d.BitBtn1->click(); });
        f.generateDrafts();
    }
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].text, QStringLiteral("没有报警的配件，未生成单据。"));
    // Still the two earlier drafts: an empty list adds none.
    EXPECT_EQ(count("select count(*) from TempSheet"), 2);
}

TEST_F(StockAlarmFormTest, LossQueryReprintsTheCurrentNoteByKind) {
    holdStock(QStringLiteral("00003"), QStringLiteral("总库"), 10, "5");
    StockDocument::Header h = header(Kind::Overflow, QDate::currentDate());
    line(h, QStringLiteral("00003"), 1, "5");
    StockDocument::Document doc = document(h);
    // A posted overflow document gives the query exactly one row.
    ASSERT_EQ(post(doc).status, StockDocument::PostResult::Status::Posted);

    TF_BsByCX q(dm(), messages);
    std::vector<QueryFrame::DocumentRef> opened;
    q.documentOpener = [&](const QueryFrame::DocumentRef& ref) { opened.push_back(ref); };
    ASSERT_EQ(q.Documents->rowCount(), 1);
    // documentOpener receives the current row's reference in place of opening a document form.
    q.openDocument();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, StoredDocument::BYD);
    EXPECT_EQ(opened[0].id, h.number);
    // "报损单" lists none of it.
    q.AdvComboBox3->setCurrentIndex(1);
    EXPECT_EQ(q.Documents->rowCount(), 0);
}

TEST_F(StockAlarmFormTest, GainAndTransferQueriesShowTheirOwnTitlesAndReprintTheirDocuments) {
    struct Case {
        Kind posted;
        // A factory returning the base type: TF_KC_ChangeCX converts to
        // std::unique_ptr<TF_BsByCX>, so both cases run through one loop.
        std::function<std::unique_ptr<TF_BsByCX>()> open;
        const char* formName;
        const char* caption;
        const char* dateTitle;
        const char* quantityTitle;
        bool kindChoice;
        StoredDocument reprinted;
    };
    const Case cases[] = {
        {Kind::Overflow, [&] { return std::make_unique<TF_BsByCX>(dm(), messages); }, "F_BsByCX",
         "报损报溢查询", "日期", "数量", true, StoredDocument::BYD},
        {Kind::Transfer, [&] { return std::make_unique<TF_KC_ChangeCX>(dm(), messages); }, "F_KC_ChangeCX",
         "库存调拔查询", "调拔日期", "调拔数量", false, StoredDocument::DBD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        StockDocument::Header h = header(c.posted, QDate::currentDate());
        line(h, QStringLiteral("00001"), 1, "6");
        StockDocument::Document doc = document(h);
        ASSERT_EQ(post(doc).status, StockDocument::PostResult::Status::Posted);

        std::unique_ptr<TF_BsByCX> q = c.open();
        EXPECT_EQ(q->objectName(), QString::fromUtf8(c.formName));
        EXPECT_EQ(q->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(q->AdvComboBox3 != nullptr, c.kindChoice);
        const SqlListModel* model = q->Documents->model();
        const QStringList fields = model->fields();
        const auto title = [&](const char* field) {
            return model->headerData(int(fields.indexOf(QString::fromLatin1(field))), Qt::Horizontal)
                .toString();
        };
        EXPECT_EQ(title("Date_Time"), QString::fromUtf8(c.dateTitle));
        EXPECT_EQ(title("zsl"), QString::fromUtf8(c.quantityTitle));
        EXPECT_EQ(title("zje"), QStringLiteral("总金额"));

        // Only this query's own document is listed, and it reprints as its kind.
        std::vector<QueryFrame::DocumentRef> opened;
        q->documentOpener = [&](const QueryFrame::DocumentRef& ref) { opened.push_back(ref); };
        ASSERT_GE(q->Documents->rowCount(), 1);
        // Documents posted in earlier iterations stay in the database, so every listed row must
        // carry this case's number to prove that the query lists only its own kind.
        for (int row = 0; row < q->Documents->rowCount(); ++row)
            EXPECT_EQ(q->Documents->model()->value(row, QStringLiteral("id")).toString(), h.number);
        q->openDocument();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].kind, c.reprinted);
        EXPECT_EQ(opened[0].id, h.number);
    }
}
