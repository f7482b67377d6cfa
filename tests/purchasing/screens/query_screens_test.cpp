#include "CategoryTreeView.h"
#include "TF_FK.h"
#include "TF_P_RKTH.h"
#include "changes.h"
#include "datagrid.h"
#include "purchasefixture.h"
#include "rightstable.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Purchase;

namespace {

// Today a purchase (刹车片 10 × 12.5) and a return (刹车片 2 × 12.5) with
// 华通汽配; a purchase with 远大配件 (火花塞 5 × 2.2) a year ago. 刹车片 fits
// the vehicle model 丰田 under 所有车型.
class QueryScreensTest : public PurchaseTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        trees.loadAll(db());
        ctx().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};

        PurchaseHeader p = header(today);
        line(p, QStringLiteral("00001"), 10, "12.5");
        PurchaseDocument d1 = document(p);
        ASSERT_EQ(post(d1).status, PostResult::Status::Posted);
        purchase = p.number;
        PurchaseHeader r = returnHeader(today);
        line(r, QStringLiteral("00001"), 2, "12.5");
        PurchaseDocument d2 = document(r);
        ASSERT_EQ(post(d2).status, PostResult::Status::Posted);
        ret = r.number;
        PurchaseHeader old = header(today.addYears(-1));
        old.supplierId = QStringLiteral("00002");
        old.supplierName = QStringLiteral("远大配件");
        line(old, QStringLiteral("00003"), 5, "2.2");
        PurchaseDocument d3 = document(old);
        ASSERT_EQ(post(d3).status, PostResult::Status::Posted);
    }
    const QDate today = QDate::currentDate();
    CategoryTrees trees;
    QString purchase, ret;
    ScriptedMessages messages;
};

} // namespace

TEST_F(QueryScreensTest, PurchaseQueryOpensOnTodayAndFollowsItsFilters) {
    TF_P_RKTH form(dm(), messages, &trees);
    EXPECT_EQ(form.objectName(), "F_P_RKTH");
    EXPECT_EQ(form.PageControl1->count(), 4);
    EXPECT_EQ(form.Documents->rowCount(), 2);
    EXPECT_EQ(form.Movements->rowCount(), 2);
    DataGrid* grid = form.Documents->grid();
    EXPECT_EQ(grid->frozenColumnCount(), 2);
    EXPECT_EQ(grid->footerText(0), "记录数：");
    EXPECT_EQ(grid->footerText(1), "2");
    EXPECT_EQ(grid->footerText(grid->columnOfField("YF_je")), "100.00");
    // The lines of the current document show under it.
    EXPECT_EQ(form.DocLines->rowCount(), 1);

    // "所有" reaches back a year; the warehouse and type lists run at once.
    form.applyPreset(QueryFrame::DatePreset::All, today);
    EXPECT_EQ(form.DateTimePicker1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(form.Documents->rowCount(), 3);
    form.AdvComboBox1->setCurrentIndex(2); // 退货单据
    EXPECT_EQ(form.Documents->rowCount(), 1);
    form.AdvComboBox1->setCurrentIndex(0);

    // A class narrows the lines, not the documents; the top node lifts it.
    QueryClassFilter* cls = form.AdvEditBtn1;
    cls->showPanel();
    cls->tree()->setCurrentItem(cls->tree()->findCode("00000002"));
    cls->confirm();
    EXPECT_EQ(cls->edit()->text(), "丰田");
    EXPECT_EQ(form.Movements->rowCount(), 2);
    EXPECT_EQ(form.Documents->rowCount(), 3);
    cls->tree()->setCurrentItem(cls->tree()->findCode("00000001"));
    cls->confirm();
    EXPECT_EQ(cls->edit()->text(), "所有车型");
    EXPECT_TRUE(cls->codes().isEmpty());
    EXPECT_EQ(form.Movements->rowCount(), 3);

    // A part of a name typed and run finds nothing; the same text confirmed in
    // the drop-down filters by the supplier it finds.
    QueryPartnerBox* supplier = form.AdvEditBtn2;
    supplier->edit()->setText(QStringLiteral("远大"));
    form.query();
    EXPECT_EQ(form.Documents->rowCount(), 0);
    QTest::keyClick(supplier->edit(), Qt::Key_Return);
    EXPECT_EQ(supplier->text(), "远大配件");
    EXPECT_EQ(form.Documents->rowCount(), 1);
}

TEST_F(QueryScreensTest, ViewDocumentReprintsTheCurrentRowsDocument) {
    TF_P_RKTH form(dm(), messages, &trees);
    std::vector<QueryFrame::DocumentRef> opened;
    form.documentOpener = [&](const QueryFrame::DocumentRef& ref) { opened.push_back(ref); };
    ASSERT_TRUE(form.Documents->locate(QStringLiteral("id"), ret));
    form.SpeedButton3->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, StoredDocument::TH);
    EXPECT_EQ(opened[0].id, ret);
    // The job it opens holds the document's line.
    EXPECT_EQ(storedDocumentJob(db(), ctx(), opened[0].kind, opened[0].id).lines->rowCount(), 1);

    form.setActiveView(TF_P_RKTH::MovementsView);
    ASSERT_TRUE(form.Movements->locate(QStringLiteral("id"), purchase));
    form.openDocument();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].kind, StoredDocument::RK);
    // The totals per part stand for no document.
    form.setActiveView(TF_P_RKTH::SummaryView);
    form.openDocument();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(QueryScreensTest, PayablesTickStaysOnItsLineAndTheListReturnsToIt) {
    TF_FK form(dm(), messages);
    EXPECT_EQ(form.Totals->rowCount(), 1); // today's supplier
    EXPECT_EQ(form.SupplierDocs->rowCount(), 2);
    form.CheckBox1->setChecked(true);
    EXPECT_EQ(form.Totals->rowCount(), 2);
    EXPECT_EQ(form.Ledger->rowCount(), 2); // still today's

    form.setActiveView(TF_FK::ReconcileView);
    ASSERT_EQ(form.Reconcile->rowCount(), 2);
    ASSERT_TRUE(form.Reconcile->locate(QStringLiteral("id"), purchase));
    const qint64 autoId = form.Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    form.toggleReconciled();
    EXPECT_EQ(form.Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong(), autoId);
    EXPECT_EQ(form.Reconcile->currentValue(QStringLiteral("Compare_ZW")).toInt(), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Compare_ZW<>0"), 1);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(QueryScreensTest, GridMenusLeadFromARowToItsLinesAndKinds) {
    TF_P_RKTH form(dm(), messages, &trees);
    auto action = [](SqlList* list, const QString& caption) -> QAction* {
        for (QAction* a : list->grid()->rowActions())
            if (a->text() == caption) return a;
        return nullptr;
    };
    ASSERT_TRUE(form.Documents->locate(QStringLiteral("id"), ret));
    QAction* lines = action(form.Documents, QStringLiteral("查看本单明细"));
    ASSERT_NE(lines, nullptr);
    lines->trigger();
    EXPECT_EQ(form.activeView(), TF_P_RKTH::MovementsView);
    EXPECT_EQ(form.AdvEdit1->text(), ret);
    EXPECT_EQ(form.Movements->rowCount(), 1);
    EXPECT_FALSE(action(form.Summary, QStringLiteral("查看单据"))->isEnabled());

    TF_FK payables(dm(), messages);
    QAction* filter = action(payables.Ledger, QStringLiteral("单据过滤"));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->menu(), nullptr);
    for (QAction* kind : filter->menu()->actions())
        if (kind->text() == QStringLiteral("退货单")) kind->trigger();
    EXPECT_EQ(payables.Ledger->rowCount(), 1);
    payables.query();
    EXPECT_EQ(payables.Ledger->rowCount(), 2);
}

// "付款过程" shows how a purchase or a return was settled; a payment is
// settled by nothing, so the entry is disabled on its row.
TEST_F(QueryScreensTest, ThePaymentHistoryIsOfferedOnPurchasesAndReturnsButNotOnPayments) {
    exec("insert into PJ_RK(id,Dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je) "
         "values('FK2024030101-0001',3,:v0,'00001','华通汽配','',0,30,0)",
         {today.toString(Qt::ISODate) + QStringLiteral(" 23:00:00")});
    TF_FK form(dm(), messages);
    form.setActiveView(TF_FK::LedgerView);
    ASSERT_NE(form.ProcedureAction, nullptr);
    EXPECT_EQ(form.ProcedureAction->text(), "付款过程");
    const struct {
        QString document;
        bool offered;
    } cases[] = {{purchase, true}, {ret, true}, {"FK2024030101-0001", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(form.Ledger->locate(QStringLiteral("id"), c.document)) << c.document.toStdString();
        EXPECT_EQ(form.ProcedureAction->isEnabled(), c.offered) << c.document.toStdString();
        EXPECT_EQ(form.hasProcedure(), c.offered) << c.document.toStdString();
    }
    form.AdvEditBtn2->edit()->setText(QStringLiteral("无此供货商"));
    form.query();
    EXPECT_FALSE(form.ProcedureAction->isEnabled()) << "an empty view";
}

TEST_F(QueryScreensTest, PaymentStartsForTheRowsSupplierWithItsRight) {
    TF_FK form(dm(), messages);
    EXPECT_TRUE(form.SpeedButton2->isHidden()); // no payment form offered
    std::vector<QString> started;
    form.setPaymentStarter([&](const QString& supplier) {
        started.push_back(supplier);
        return true;
    });
    EXPECT_FALSE(form.SpeedButton2->isHidden());

    ctx().OperatorName = QStringLiteral("李会计"); // admin holds every right
    QString rights = QString(20, QLatin1Char('1'));
    rights[6] = QLatin1Char('0'); // 添加付款单
    ctx().OperatorRights[int(RightsGroup::Purchase)] = rights;
    form.SpeedButton2Click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");

    ctx().OperatorRights[int(RightsGroup::Purchase)] = QString(20, QLatin1Char('1'));
    form.setActiveView(TF_FK::ReconcileView);
    form.SpeedButton2Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "00001"); // the line's supplier code
    // An empty view starts nothing.
    form.AdvEditBtn2->edit()->setText(QStringLiteral("无此供货商"));
    form.query();
    form.SpeedButton2Click();
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(QueryScreensTest, SupplierDropDownFollowsEnterAsItsHitsSay) {
    TF_FK form(dm(), messages);
    form.resize(1200, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    QueryPartnerBox* box = form.AdvEditBtn2;
    // Two hits with the list hidden: the list shows them.
    box->edit()->setText(QStringLiteral("配"));
    QTest::keyClick(box->edit(), Qt::Key_Return);
    EXPECT_TRUE(box->panel()->isVisible());
    EXPECT_EQ(box->list()->rowCount(), 2);
    EXPECT_EQ(box->text(), "配"); // nothing chosen yet
    // Enter again searches; two hits move into the list, where Enter chooses.
    QTest::keyClick(box->edit(), Qt::Key_Return);
    ASSERT_TRUE(box->list()->locate(QStringLiteral("Provide_id"), QStringLiteral("00002")));
    QTest::keyClick(box->list()->grid(), Qt::Key_Return);
    EXPECT_FALSE(box->panel()->isVisible());
    EXPECT_EQ(box->text(), "远大配件");
    EXPECT_EQ(form.Ledger->rowCount(), 0); // 远大配件 has nothing today
    form.CheckBox1->setChecked(true);
    EXPECT_EQ(form.Totals->rowCount(), 1);
    // No hit keeps the list open; a blank field and Enter runs the query unfiltered.
    box->edit()->setText(QStringLiteral("无此"));
    QTest::keyClick(box->edit(), Qt::Key_Return);
    EXPECT_TRUE(box->panel()->isVisible());
    EXPECT_EQ(box->list()->rowCount(), 0);
    box->hidePanel();
    box->edit()->clear();
    QTest::keyClick(box->edit(), Qt::Key_Return);
    EXPECT_EQ(form.Totals->rowCount(), 2);
}

TEST_F(QueryScreensTest, EscHidesAnOpenPanelBeforeItClosesTheForm) {
    TF_P_RKTH form(dm(), messages, &trees);
    form.show();
    bool closed = false;
    QObject::connect(&form, &HostedForm::formClosed, [&] { closed = true; });
    form.AdvEditBtn1->showPanel();
    ASSERT_TRUE(form.AdvEditBtn1->panel()->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    form.FormKeyDown(&esc);
    EXPECT_FALSE(form.AdvEditBtn1->panel()->isVisible());
    EXPECT_FALSE(closed);
    form.FormKeyDown(&esc);
    EXPECT_TRUE(closed);
}

// The movement lines follow a posting by their own key: the operator on the
// fourth line of a document stays on that line (not on its first, which
// shares its number), at its place in the view.
TEST_F(QueryScreensTest, TheLineListFollowsByTheLinesKey) {
    for (int i = 1; i <= 60; ++i)
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,KC_sl) "
             "values(:v0,2,'采购入库','00001',:v1,1,1,:v2,'总库','华通汽配',0)",
             {QStringLiteral("RK-%1").arg(i / 6, 4, 10, QLatin1Char('0')), i,
              today.toString(Qt::ISODate) + QStringLiteral(" 07:%1:00").arg(i / 6, 2, 10, QLatin1Char('0'))});
    TF_P_RKTH form(dm(), messages, &trees);
    form.resize(1200, 500);
    form.show();
    QApplication::processEvents();
    form.setActiveView(TF_P_RKTH::MovementsView);
    form.query();
    QApplication::processEvents();
    SqlList* list = form.Movements;
    DataGrid* g = list->grid();
    // The fourth line of RK-0005 (its lines in the order of their key).
    const QVariant line =
        scalar("select Auto_ID from StockChange where id='RK-0005' order by Auto_ID limit 1 offset 3");
    ASSERT_TRUE(list->locate(QStringLiteral("Auto_ID"), line));
    const int row = g->currentIndex().row();
    g->verticalScrollBar()->setValue(row - 2);
    QApplication::processEvents();
    ASSERT_EQ(g->verticalScrollBar()->value(), row - 2);
    // A line posted later comes first in the list.
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,KC_sl) "
         "values('RK-0099',2,'采购入库','00001',1,1,1,:v0,'总库','华通汽配',0)",
         {today.toString(Qt::ISODate) + QStringLiteral(" 23:00:00")});
    Q_EMIT ChangeHub::instance().changed(Change::Documents);
    QApplication::processEvents();
    EXPECT_EQ(list->currentValue(QStringLiteral("Auto_ID")), line) << "the same line";
    EXPECT_EQ(list->currentValue(QStringLiteral("id")).toString(), QStringLiteral("RK-0005"));
    EXPECT_EQ(g->currentIndex().row(), row + 1);
    EXPECT_EQ(g->verticalScrollBar()->value(), row + 1 - 2) << "at its place in the view";
    EXPECT_TRUE(messages.log.empty());
}

// A list longer than the grid keeps its footer row in sight under its last
// rows, with its count.
TEST_F(QueryScreensTest, ALongLineListShowsItsFooterUnderItsRows) {
    for (int i = 1; i <= 131; ++i)
        exec(
            "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,KC_sl) "
            "values(:v0,2,'采购入库','00001',:v1,1,1,:v2,'总库','华通汽配',0)",
            {QStringLiteral("RK-%1").arg(i, 4, 10, QLatin1Char('0')), i % 7 + 1,
             today.toString(Qt::ISODate) + QStringLiteral(" 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
    TF_P_RKTH form(dm(), messages, &trees);
    form.resize(1200, 700);
    form.show();
    QApplication::processEvents();
    form.setActiveView(TF_P_RKTH::MovementsView);
    QApplication::processEvents();
    form.query();
    QApplication::processEvents();
    DataGrid* g = form.Movements->grid();
    ASSERT_EQ(form.Movements->rowCount(), 133);
    EXPECT_EQ(g->footerText(1), QStringLiteral("133"));
    const QRect viewport = g->viewport()->geometry();
    EXPECT_LE(viewport.bottom() + g->verticalHeader()->defaultSectionSize(), g->height() - g->frameWidth())
        << "room for the footer under the rows";
    QWidget* under = g->childAt(viewport.center().x(), viewport.bottom() + 5);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->isVisible());
    EXPECT_NE(under, g->viewport());
    // Ctrl+End shows the last line whole, above the footer.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const QRect last = g->visualRect(g->model()->index(132, 2));
    EXPECT_TRUE(last.isValid());
    EXPECT_LE(last.bottom(), g->viewport()->height());
    EXPECT_GE(last.top(), 0);
    // The frozen number and date beside it are that line's.
    ASSERT_TRUE(g->frozenView());
    EXPECT_EQ(g->frozenView()->visualRect(g->model()->index(132, 0)).top(), last.top());
}
