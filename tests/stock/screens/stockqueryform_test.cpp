#include "TF_ChangeCB.h"
#include "TF_KC_FB.h"
#include "TF_KC_MX.h"
#include "TF_KC_Stock.h"
#include "TF_SeTtitle.h"
#include "TF_kc_jxcbdqk.h"
#include "bandedheader.h"
#include "changes.h"
#include "datagrid.h"
#include "listfollower.h"
#include "modals.h"
#include "numberedit.h"
#include "programfolder.h"
#include "reportengine.h"
#include "rightstable.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "stockfixture.h"
#include "stockledger.h"
#include "warehouses.h"
#include "workbook.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

class StockQueryFormTest : public StockDocTest {
protected:
    StockQueryFormTest() {
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder) values('','A01','轿车',0)");
        exec("update PartBasic set P_Specifications='A01'");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',4,5,4)");
    }
    // The operator is a clerk with every right, the cost right
    // ("库存综合查询显示成本") only when `costRight`.
    void clerk(bool costRight) {
        ctx().OperatorName = QStringLiteral("clerk");
        for (QString& s : ctx().OperatorRights)
            s = QString(30, '1');
        ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][strShowCost - 1] =
            costRight ? '1' : '0';
    }
    // A sale of 00001 from 总库 today, the row 商品明细 lists.
    void saleToday() {
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
             "values('XS2024121548-0001',4,'00001',9,1,5,:v0,'总库')",
             {QDate::currentDate().toString(Qt::ISODate) + " 09:00:00"});
    }
    ScriptedMessages messages;
};

// The entries of a grid's own menu (blanks of "导    出" dropped) and whether
// each can be chosen, as a right click shows them.
QList<std::pair<QString, bool>> menuOf(DataGrid* grid) {
    QList<std::pair<QString, bool>> entries;
    QTimer::singleShot(0, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return;
        }
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries.append({a->text().remove(' '), a->isEnabled()});
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
    return entries;
}

TEST_F(StockQueryFormTest, CostAdjustmentNeedsAWarehouseThenWritesTheNewCost) {
    ModalWatchdog watchdog;
    TF_KC_Stock form(dm(), messages, nullptr);
    ASSERT_EQ(form.StockList->rowCount(), 1);

    form.adjustCost(); // "所有仓库"
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("请先选择仓库名称！"));
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(count("select count(*) from CB_Change"), 0);

    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("总库")));
    ASSERT_EQ(form.StockList->rowCount(), 1);
    ModalScript script;
    script.then<TF_ChangeCB>([](TF_ChangeCB& d) {
        EXPECT_EQ(d.CostLabel->text(), QStringLiteral("5元"));
        d.Edit1->setValue(C("7.25"));
        d.accept();
    });
    form.adjustCost();
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("7.25"));
    EXPECT_EQ(count("select count(*) from CB_Change where Y_CB=5 and H_CB=7.25 and SL=4"), 1);
    EXPECT_EQ(Currency::fromVariant(form.StockList->currentValue(QStringLiteral("cb"))), C("7.25"));
}

// 调整均价 confirmed as it opens, by a click on 确定 or by Enter, writes
// nothing (no CB_Change row, no log row, the cost as stored) whatever the
// decimals of the stored cost, also on a row holding nothing (which the
// list shows at no cost): the edit shows the stored cost, and the new cost
// is what the edit shows. A sales return into the row afterwards comes in at
// the stored cost.
TEST_F(StockQueryFormTest, CostAdjustmentConfirmedUntouchedWritesNothing) {
    ModalWatchdog watchdog;
    const char* const costs[] = {"21",      "21.1",   "21.19",  "21.191",    "33.5",
                                 "21.1911", "0.0001", "20.005", "99999.9999"};
    for (const char* cost : costs) {
        for (const bool byMouse : {true, false}) {
            for (const int held : {15, 0}) {
                SCOPED_TRACE(std::string(cost) + (byMouse ? " 确定 clicked" : " Enter") + " held " +
                             std::to_string(held));
                exec("delete from StockChange");
                exec("update Stock set Part_SL=:v0,Part_CB=:v1", {held, C(cost).toVariant()});
                TF_KC_Stock form(dm(), messages, nullptr);
                form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("总库")));
                ASSERT_EQ(form.StockList->rowCount(), 1);
                ModalScript script;
                script.then<TF_ChangeCB>([&](TF_ChangeCB& d) {
                    QApplication::setActiveWindow(&d);
                    EXPECT_EQ(d.CostLabel->text(), C(cost).toText() + QStringLiteral("元"));
                    EXPECT_EQ(*Currency::parse(d.Edit1->text()), C(cost)) << d.Edit1->text().toStdString();
                    if (byMouse)
                        QTest::mouseClick(d.OkButton, Qt::LeftButton);
                    else
                        QTest::keyClick(d.Edit1, Qt::Key_Return);
                    EXPECT_EQ(d.result(), QDialog::Accepted);
                });
                form.adjustCost();
                EXPECT_TRUE(messages.log.empty());
                EXPECT_EQ(count("select count(*) from CB_Change"), 0);
                EXPECT_EQ(count("select count(*) from UseLog where Content like '%调整均价%'"), 0);
                EXPECT_EQ(stockCost(QStringLiteral("00001")), C(cost));

                StockMovement salesReturn;
                salesReturn.docId = QStringLiteral("XT2024121548-0001");
                salesReturn.kind = smkSaleReturn;
                salesReturn.partId = QStringLiteral("00001");
                salesReturn.warehouse = QStringLiteral("总库");
                salesReturn.price = C("40");
                salesReturn.sl = -1;
                salesReturn.dateTime = QStringLiteral("2024-12-15 09:00:00");
                EXPECT_EQ(StockLedger::post(db(), salesReturn).cost, C(cost));
                EXPECT_EQ(stockCost(QStringLiteral("00001")), C(cost));
            }
        }
    }
}

// The new cost is stored as the edit shows it, to four decimals. A cost
// typed with more shows its rounded value and stops once, on a click as on
// Enter; trailing zeros are no decimals; a text that is no cost is refused.
TEST_F(StockQueryFormTest, CostAdjustmentStoresTheCostTheEditShows) {
    ModalWatchdog watchdog;
    const struct {
        const char* typed;
        bool byMouse;
        const char* shown;   // as confirmed; when it stops, as it then shows
        const char* refusal; // its message; nullptr: none
        bool stops;          // the first confirmation leaves the dialog open
        const char* stored;  // after a second confirmation; nullptr: nothing written
        const char* logged;  // the log row's new cost
    } cases[] = {
        {"20.123", true, "20.123", nullptr, false, "20.123", "20.123"},
        {"20.123", false, "20.123", nullptr, false, "20.123", "20.123"},
        {"20.1", true, "20.1", nullptr, false, "20.1", "20.10"},
        {"12.34560", true, "12.34560", nullptr, false, "12.3456", "12.3456"},
        {"12.34560", false, "12.34560", nullptr, false, "12.3456", "12.3456"},
        {"55.55555", true, "55.5556", nullptr, true, "55.5556", "55.5556"},
        {"55.55555", false, "55.5556", nullptr, true, "55.5556", "55.5556"},
        {"41.123456", false, "41.1235", nullptr, true, "41.1235", "41.1235"},
        {"abc", true, "abc", "输入新的成本均价不是有效的数字，请重新输入！", true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.byMouse ? " 确定 clicked" : " Enter"));
        exec("update Stock set Part_SL=15,Part_CB=21.1911");
        exec("delete from CB_Change");
        exec("delete from UseLog");
        messages.log.clear();
        TF_KC_Stock form(dm(), messages, nullptr);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("总库")));
        ModalScript script;
        script.then<TF_ChangeCB>([&](TF_ChangeCB& d) {
            QApplication::setActiveWindow(&d);
            d.Edit1->setFocus(Qt::TabFocusReason);
            d.Edit1->selectAll();
            QTest::keyClicks(d.Edit1, QString::fromLatin1(c.typed));
            const auto confirm = [&] {
                if (c.byMouse)
                    QTest::mouseClick(d.OkButton, Qt::LeftButton);
                else
                    QTest::keyClick(d.Edit1, Qt::Key_Return);
            };
            const QString typed = d.Edit1->text();
            confirm();
            EXPECT_EQ(d.isVisible(), c.stops);
            EXPECT_EQ(c.stops ? d.Edit1->text() : typed, QString::fromLatin1(c.shown));
            if (c.refusal) {
                ASSERT_EQ(messages.log.size(), 1u);
                EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.refusal));
            }
            if (!c.stops) return;
            if (!c.stored) {
                d.reject();
                return;
            }
            confirm();
            EXPECT_FALSE(d.isVisible());
        });
        form.adjustCost();
        if (!c.stored) {
            EXPECT_EQ(count("select count(*) from CB_Change"), 0);
            EXPECT_EQ(stockCost(QStringLiteral("00001")), C("21.1911"));
            continue;
        }
        EXPECT_EQ(stockCost(QStringLiteral("00001")), C(c.stored));
        EXPECT_EQ(count("select count(*) from CB_Change where Y_CB=21.1911 and H_CB=:v0 and SL=15",
                        {C(c.stored).toVariant()}),
                  1);
        EXPECT_EQ(scalar("select Content from UseLog where Content like '%调整均价%'").toString(),
                  QStringLiteral("[调整均价]配件编码：00001 由21.1911元调整至") +
                      QString::fromLatin1(c.logged) + QStringLiteral("元"));
    }
}

// Each tab keeps the warehouse chosen on it: choosing one on another tab
// never leaves a tab's box naming a warehouse its list was not run for.
TEST_F(StockQueryFormTest, EachTabShowsTheWarehouseItsListWasRunFor) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    using V = TF_KC_Stock::View;
    struct Step {
        V view;
        const char* choose; // nullptr: only switch to the tab
    };
    const std::vector<std::vector<Step>> scripts{
        {{V::PeriodView, "分库"}, {V::StockView, nullptr}},
        {{V::StockView, "总库"},
         {V::DistributionView, nullptr},
         {V::DistributionView, "分库"},
         {V::PeriodView, nullptr},
         {V::StockView, nullptr},
         {V::DistributionView, nullptr}},
        {{V::DistributionView, "所有仓库"},
         {V::PeriodView, "总库"},
         {V::StockView, "分库"},
         {V::DistributionView, nullptr},
         {V::PeriodView, nullptr},
         {V::StockView, "所有仓库"}},
    };
    // The quantity of 00001 each tab's list shows, by the warehouse it ran for.
    const QMap<QString, QString> held{{"所有仓库", "6"}, {"总库", "4"}, {"分库", "2"}};
    const auto shown = [&](V view) {
        SqlList* list = form.viewList(view);
        const QString key = view == V::PeriodView ? "p_id" : "P_ID";
        if (list->rowCount() == 0 || !list->locate(key, QStringLiteral("00001"))) return QString();
        const char* qty = view == V::StockView ? "zsl" : view == V::DistributionView ? "sl" : "qmsl";
        return Quantity::toText(Quantity::fromVariant(list->currentValue(QString::fromLatin1(qty))));
    };
    for (std::size_t n = 0; n < scripts.size(); ++n) {
        SCOPED_TRACE(n);
        QMap<V, QString> choice{
            {V::StockView, "所有仓库"}, {V::DistributionView, "所有仓库"}, {V::PeriodView, "所有仓库"}};
        // Every tab starts at "所有仓库", the stock list run.
        for (V v : {V::DistributionView, V::PeriodView, V::StockView}) {
            form.setActiveView(v);
            form.ComboBox1->setCurrentIndex(0);
            form.query();
        }
        for (const Step& step : scripts[n]) {
            form.setActiveView(step.view);
            if (step.choose) {
                form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QString::fromUtf8(step.choose)));
                choice[step.view] = QString::fromUtf8(step.choose);
            }
            for (V v : {V::StockView, V::DistributionView, V::PeriodView})
                EXPECT_EQ(form.ranFor(v), choice[v] == QStringLiteral("所有仓库") ? QString() : choice[v]);
            EXPECT_EQ(form.ComboBox1->currentText(), choice[step.view]);
            EXPECT_EQ(shown(step.view), held[choice[step.view]])
                << form.ComboBox1->currentText().toStdString();
        }
    }
    EXPECT_TRUE(messages.log.empty());
}

// Switching tabs shows each tab's own warehouse and runs no list: a list
// runs by "查询" or a choice of the operator's, never by a tab shown.
TEST_F(StockQueryFormTest, SwitchingTabsRunsNoList) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    using V = TF_KC_Stock::View;
    const QMap<V, QString> chosen{
        {V::StockView, "总库"}, {V::DistributionView, "分库"}, {V::PeriodView, "所有仓库"}};
    for (V v : {V::StockView, V::DistributionView, V::PeriodView}) {
        form.setActiveView(v);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(chosen[v]));
        form.query();
    }
    int runs = 0;
    for (V v : {V::StockView, V::DistributionView, V::PeriodView})
        QObject::connect(form.viewList(v), &SqlList::ran, &form, [&runs] { ++runs; });
    for (V v : {V::StockView, V::PeriodView, V::DistributionView, V::StockView, V::DistributionView}) {
        form.setActiveView(v);
        EXPECT_EQ(form.ComboBox1->currentText(), chosen[v]);
        EXPECT_EQ(runs, 0) << "a tab shown runs nothing";
        EXPECT_EQ(form.ranFor(v), chosen[v] == QStringLiteral("所有仓库") ? QString() : chosen[v]);
    }
    EXPECT_TRUE(messages.log.empty());
}

// 库存情况 in the order of a title (成本总值, most first), out of date after a
// change while its last run was slow: "查询" runs it at the operator's part,
// at its place in the view, as a run on being shown again does.
TEST_F(StockQueryFormTest, QueryAfterTheStaleLineKeepsThePart) {
    // Parts 90000 … 90299 holding 1 … 300 at a cost of 2.
    exec("with recursive n(i) as (select 0 union all select i+1 from n where i<299) "
         "insert into PartBasic(P_ID,P_Name,P_Specifications) select printf('9%04d',i),'件','A01' from n");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) "
         "select '总库',P_ID,cast(substr(P_ID,2) as integer)+1,2,0 from PartBasic where P_ID like '9%'");
    ScriptedMessages quiet;
    TF_KC_Stock form(dm(), quiet, nullptr);
    form.resize(1000, 600);
    form.show();
    QApplication::processEvents();
    SqlList* list = form.StockList;
    DataGrid* g = list->grid();
    g->horizontalHeader()->setSortIndicator(g->columnOfField(QStringLiteral("zje")), Qt::DescendingOrder);
    ASSERT_EQ(list->rowCount(), 301);
    // The part of 100 (worth 200): row 200 counted from the dearest.
    ASSERT_TRUE(list->locate(QStringLiteral("P_ID"), QStringLiteral("90099")));
    const int row = g->currentIndex().row();
    ASSERT_EQ(row, 200);
    g->verticalScrollBar()->setValue(row - 3);
    QApplication::processEvents();
    ASSERT_EQ(g->verticalScrollBar()->value(), row - 3);
    ListFollower* follower = form.follower(list);
    ASSERT_NE(follower, nullptr);
    follower->setSlowRunMs(-1);
    for (const bool shownAgain : {false, true}) {
        SCOPED_TRACE(shownAgain ? "shown again" : "查询 after the line");
        // Two dearer parts come: the operator's part goes two rows down.
        exec("update Stock set Part_SL=Part_SL+1000 where P_ID in ('90000','90001')");
        if (shownAgain) form.setActiveView(TF_KC_Stock::PeriodView);
        Q_EMIT ChangeHub::instance().changed(Change::Stock);
        QApplication::processEvents();
        if (shownAgain) {
            form.setActiveView(TF_KC_Stock::StockView);
        } else {
            ASSERT_EQ(list->statusText(), QStringLiteral("数据已变动，请按“查询”刷新"));
            form.query();
        }
        QApplication::processEvents();
        EXPECT_EQ(list->currentValue(QStringLiteral("P_ID")).toString(), QStringLiteral("90099"));
        EXPECT_EQ(g->currentIndex().row(), row + 2);
        EXPECT_EQ(g->verticalScrollBar()->value(), row + 2 - 3) << "three rows below the top, as before";
        EXPECT_EQ(list->model()->sortColumn(), g->columnOfField(QStringLiteral("zje")));
        EXPECT_TRUE(list->statusText().isEmpty());
    }
    EXPECT_TRUE(quiet.log.empty());
}

// A warehouse renamed while the screen is open: the list offers the new
// name, each tab's choice and the warehouse its list ran for follow it, and
// running the list again shows that warehouse's stock under its new name.
TEST_F(StockQueryFormTest, AWarehouseRenamedWhileOpenIsOfferedAndKeptUnderItsNewName) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    using V = TF_KC_Stock::View;
    form.setActiveView(V::PeriodView);
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("总库")));
    form.setActiveView(V::StockView);
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("分库")));
    ASSERT_EQ(form.ranFor(V::StockView), QStringLiteral("分库"));

    ASSERT_FALSE(Warehouses::rename(dm(), {QStringLiteral("080001"), QStringLiteral("分库")},
                                    QStringLiteral("二号库")));
    QStringList offered;
    for (int i = 0; i < form.ComboBox1->count(); ++i)
        offered << form.ComboBox1->itemText(i);
    EXPECT_EQ(offered, QStringList({"所有仓库", "总库", "二号库"}));
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("二号库"));
    EXPECT_EQ(form.ranFor(V::StockView), QStringLiteral("二号库"));
    form.query();
    ASSERT_EQ(form.StockList->rowCount(), 1);
    EXPECT_EQ(Quantity::toText(Quantity::fromVariant(form.StockList->currentValue(QStringLiteral("zsl")))),
              QStringLiteral("2"));

    form.setActiveView(V::PeriodView);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("总库"));
    form.setActiveView(V::DistributionView);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("所有仓库"));
    form.setActiveView(V::StockView);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("二号库"));
    EXPECT_TRUE(messages.log.empty());
}

// Another copy of the program renames the warehouse two lists were run
// for: the list in sight keeps its rows and the operator's row under the
// new name at once, the hidden one when it is shown.
TEST_F(StockQueryFormTest, ListsRunForAWarehouseTheOtherCopyRenamesKeepTheirRows) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00002',3,7,3)");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00003',2,26,2)");
    saleToday();
    TF_KC_Stock form(dm(), messages, nullptr);
    form.resize(1000, 600);
    form.show();
    QApplication::processEvents();
    using V = TF_KC_Stock::View;
    const QMap<V, QString> key{{V::StockView, "P_ID"}, {V::PeriodView, "p_id"}};
    QMap<V, int> rows;
    for (V v : {V::PeriodView, V::StockView}) {
        form.setActiveView(v);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("总库")));
        rows[v] = form.viewList(v)->rowCount();
        ASSERT_GE(rows[v], 2);
        ASSERT_TRUE(form.viewList(v)->locate(key[v], QStringLiteral("00002")));
    }

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080000"), QStringLiteral("总库")},
                                     QStringLiteral("一号库")),
                  std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    for (V v : {V::StockView, V::PeriodView}) {
        SCOPED_TRACE(int(v));
        form.setActiveView(v);
        QApplication::processEvents();
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("一号库"));
        EXPECT_EQ(form.ranFor(v), QStringLiteral("一号库"));
        EXPECT_EQ(form.viewList(v)->rowCount(), rows[v]);
        EXPECT_EQ(form.viewList(v)->currentValue(key[v]).toString(), QStringLiteral("00002"));
    }
    EXPECT_EQ(Quantity::toText(Quantity::fromVariant(form.StockList->currentValue(QStringLiteral("zsl")))),
              QStringLiteral("3"));

    // 商品明细 of a warehouse renamed meanwhile: its box and its list follow.
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.selectWarehouse(QStringLiteral("一号库"));
    detail.runQuery();
    ASSERT_EQ(detail.List->rowCount(), 1);
    {
        const QSignalBlocker apart(&ChangeHub::instance());
        ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080000"), QStringLiteral("一号库")},
                                     QStringLiteral("二号库")),
                  std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    EXPECT_EQ(detail.ComboBox1->currentText(), QStringLiteral("二号库"));
    EXPECT_EQ(detail.List->rowCount(), 1);
    EXPECT_TRUE(messages.log.empty());
}

// Two tabs run for two warehouses, the one out of sight for 分库, which
// another copy of the program renames: that tab is run again for its own
// warehouse under the new name, not for the one the tab in sight shows, and
// shows its own rows when it is shown.
TEST_F(StockQueryFormTest, AHiddenTabRunForAnotherWarehouseKeepsItsOwnRowsWhenThatWarehouseIsRenamed) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00002',3,7,3)");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00003',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    form.resize(1000, 600);
    form.show();
    QApplication::processEvents();
    using V = TF_KC_Stock::View;
    const QMap<V, QString> chosen{{V::PeriodView, QStringLiteral("分库")},
                                  {V::StockView, QStringLiteral("总库")}};
    QMap<V, QVariantList> shown;
    for (V v : {V::PeriodView, V::StockView}) {
        form.setActiveView(v);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(chosen[v]));
        shown[v] = *form.viewList(v)->model()->listValues(v == V::StockView ? "P_ID" : "p_id");
    }
    ASSERT_NE(shown[V::PeriodView], shown[V::StockView]);

    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db(); });
    watch.check();
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080001"), QStringLiteral("分库")},
                                     QStringLiteral("三号库")),
                  std::nullopt);
    }
    ASSERT_TRUE(watch.check());
    QApplication::processEvents();
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("总库"));
    form.setActiveView(V::PeriodView);
    QApplication::processEvents();

    EXPECT_EQ(form.ranFor(V::PeriodView), QStringLiteral("三号库"));
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("三号库"));
    EXPECT_EQ(*form.viewList(V::PeriodView)->model()->listValues("p_id"), shown[V::PeriodView]);
    EXPECT_TRUE(messages.log.empty());
}

// The cost adjustment of the trial: a warehouse chosen on the period tab
// leaves the stock tab at "所有仓库", where no adjustment is made; on the
// stock tab's own choice the dialog shows that warehouse's cost, and
// confirming the cost it already has books nothing; the detail opens on the
// warehouse of the row with its quantity.
TEST_F(StockQueryFormTest, TheAdjustmentAndTheDetailTakeTheWarehouseOfTheRow) {
    ModalWatchdog watchdog;
    exec("update Stock set Part_SL=11,Part_CB=21.5151 where P_ID='00001'");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    form.setActiveView(TF_KC_Stock::PeriodView);
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("分库")));
    form.setActiveView(TF_KC_Stock::StockView);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("所有仓库"));
    ASSERT_TRUE(form.StockList->locate(QStringLiteral("P_ID"), QStringLiteral("00001")));
    EXPECT_EQ(Currency::fromVariant(form.StockList->currentValue(QStringLiteral("cb"))), C("22.2051"));
    form.adjustCost();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("请先选择仓库名称！"));
    messages.log.clear();

    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("分库")));
    ASSERT_TRUE(form.StockList->locate(QStringLiteral("P_ID"), QStringLiteral("00001")));
    {
        ModalScript script;
        script.then<TF_ChangeCB>([](TF_ChangeCB& d) {
            EXPECT_EQ(d.CostLabel->text(), QStringLiteral("26元"));
            d.Edit1->setValue(C("26"));
            d.accept();
        });
        form.adjustCost();
    }
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count("select count(*) from CB_Change"), 0);
    EXPECT_EQ(count("select count(*) from UseLog where Content like '%调整均价%'"), 0);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("26"));

    {
        ModalScript script;
        script.then<TF_KC_MX>([](TF_KC_MX& d) {
            EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("分库"));
            EXPECT_EQ(d.QuantityLabel->text(), QStringLiteral("2"));
            d.reject();
        });
        form.showDetail();
    }

    // Another copy changes the cost after the list was read: nothing is
    // written, and the operator is told to look again.
    std::unique_ptr<TDM> other = set.anotherCopy();
    Sql::exec(other->db(), QStringLiteral("update Stock set Part_CB=27 where W_Name='分库'"));
    {
        ModalScript script;
        script.then<TF_ChangeCB>([](TF_ChangeCB& d) {
            d.Edit1->setValue(C("30"));
            d.accept();
        });
        form.adjustCost();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, QStringLiteral("成本均价已被其他操作改变，请重新查询！"));
    EXPECT_EQ(count("select count(*) from CB_Change"), 0);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("27"));
}

TEST_F(StockQueryFormTest, DistributionRebuildsWhileItsListIsShown) {
    exec("insert into WareBasic(id,W_Name) values('x]; DROP','x]; DROP TABLE Stock;--[')");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('x]; DROP TABLE "
         "Stock;--[','00001',2,3,2)");
    for (int i = 0; i < 200; ++i) // more rows than one read, so the list keeps reading
        exec("insert into PartBasic(P_ID,P_Name) values(:v0,'件')",
             {QStringLiteral("9%1").arg(i, 4, 10, QLatin1Char('0'))});
    TF_KC_Stock form(dm(), messages, nullptr);
    form.setActiveView(TF_KC_Stock::DistributionView);
    for (int pass = 0; pass < 2; ++pass) {
        form.query();
        EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
        ASSERT_EQ(form.Distribution->rowCount(), 203);
        ASSERT_TRUE(form.Distribution->locate(QStringLiteral("P_ID"), QStringLiteral("00001")));
        EXPECT_EQ(Currency::fromVariant(form.Distribution->currentValue(QStringLiteral("sl"))), C("6"));
    }
}

// The distribution and period grids draw their group titles as bands
// ("配件信息" over 配件编码 …, each warehouse over its five columns); the
// distribution's footer sums quantities and totals, never unit prices.
TEST_F(StockQueryFormTest, DistributionAndPeriodGridsShowBandedTitlesAndSumNoPrices) {
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,6,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    form.resize(1200, 600);
    form.show();
    form.setActiveView(TF_KC_Stock::DistributionView);
    form.query();
    QApplication::processEvents();
    ASSERT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
    DataGrid* g = form.Distribution->grid();
    auto* header = qobject_cast<BandedHeader*>(g->horizontalHeader());
    ASSERT_TRUE(header);
    using Span = std::pair<int, int>;
    const auto bandOf = [&](const char* field) {
        const int c = g->columnOfField(QString::fromLatin1(field));
        return std::make_pair(header->groupOfSection(c), header->bandSpan(c));
    };
    EXPECT_EQ(bandOf("P_Name"), std::make_pair(QStringLiteral("配件信息"), Span(0, 3)));
    EXPECT_EQ(bandOf("F_080000_cb").first, QStringLiteral("总库"));
    EXPECT_EQ(bandOf("F_080000_cb").second.second - bandOf("F_080000_cb").second.first, 4);
    EXPECT_EQ(bandOf("F_080001_sl").first, QStringLiteral("分库"));
    EXPECT_EQ(bandOf("cbzj"), std::make_pair(QStringLiteral("合计"), Span(14, 16)));
    // The frozen part columns carry their band too.
    ASSERT_TRUE(g->frozenView());
    auto* frozenHeader = qobject_cast<BandedHeader*>(g->frozenView()->horizontalHeader());
    ASSERT_TRUE(frozenHeader);
    EXPECT_EQ(frozenHeader->bandSpan(0), Span(0, 3));

    const auto footer = [&](const char* field) {
        return g->footerText(g->columnOfField(QString::fromLatin1(field)));
    };
    EXPECT_EQ(footer("F_080000_sl"), QStringLiteral("4"));
    EXPECT_EQ(footer("F_080001_cbzj"), QStringLiteral("12.00"));
    EXPECT_EQ(footer("sl"), QStringLiteral("6"));
    for (const char* price : {"F_080000_cb", "F_080000_xsj", "F_080001_cb", "F_080001_xsj"})
        EXPECT_EQ(footer(price), QString()) << price;

    form.setActiveView(TF_KC_Stock::PeriodView);
    form.query();
    DataGrid* p = form.Period->grid();
    auto* periodHeader = qobject_cast<BandedHeader*>(p->horizontalHeader());
    ASSERT_TRUE(periodHeader);
    EXPECT_EQ(periodHeader->bandSpan(p->columnOfField("qcje")), Span(4, 5));
    EXPECT_EQ(periodHeader->groupOfSection(p->columnOfField("rksl")), QStringLiteral("本期入库"));
    EXPECT_GE(periodHeader->height(), 2 * p->fontMetrics().height());
}

// "进销存变动情况" over today: a part held 20 at 12.00 whose purchase moved
// its cost to 12.0907 before a sale shows the opening entry, 240.00, to the
// cent, its closing value in cents (18 × 12.0907 = 217.6326), and the footer
// adds them so.
TEST_F(StockQueryFormTest, ThePeriodFormShowsTheOpeningEntryInCents) {
    dm().LoadUserWarehouses();
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 20, "12");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto& [kind, sl, price] :
         {std::tuple{smkPurchase, 7.0, "12.35"}, std::tuple{smkSale, 9.0, "20"}}) {
        StockMovement m;
        m.docId = QStringLiteral("X");
        m.kind = kind;
        m.partId = QStringLiteral("00002");
        m.warehouse = QStringLiteral("总库");
        m.price = C(price);
        m.sl = sl;
        m.dateTime = today + QStringLiteral(" 00:00:00");
        m.operatorName = QStringLiteral("admin");
        StockLedger::post(db(), m);
    }
    ASSERT_EQ(stockCost(QStringLiteral("00002")), C("12.0907"));

    TF_kc_jxcbdqk form(dm(), messages, nullptr);
    form.query();
    ASSERT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
    DataGrid* g = form.Period->grid();
    ASSERT_TRUE(form.Period->locate(QStringLiteral("p_id"), QStringLiteral("00002")));
    const int row = g->currentIndex().row();
    const auto cell = [&](const char* field) {
        return g->displayText(row, g->columnOfField(QString::fromLatin1(field)));
    };
    const auto footer = [&](const char* field) {
        return g->footerText(g->columnOfField(QString::fromLatin1(field)));
    };
    EXPECT_EQ(cell("qcsl"), QStringLiteral("20"));
    EXPECT_EQ(cell("qcje"), QStringLiteral("240.00"));
    EXPECT_EQ(cell("qmje"), QStringLiteral("217.63"));
    // With 00001, 4 at 5.00 and no movement: 20.00 more on both sides.
    EXPECT_EQ(footer("qcje"), QStringLiteral("260.00"));
    EXPECT_EQ(footer("qmje"), QStringLiteral("237.63"));
}

// "商品分布" of a row opens on the warehouse the tab's list was run for
// (the first warehouse when it ran for all of them), from every tab.
TEST_F(StockQueryFormTest, ThePartsDistributionOpensOnTheWarehouseItsTabRanFor) {
    ModalWatchdog watchdog;
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,26,2)");
    TF_KC_Stock form(dm(), messages, nullptr);
    using V = TF_KC_Stock::View;
    // The list's rows stand in no order: the first row and another one.
    QStringList rows;
    {
        TF_KC_FB probe(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"));
        probe.OpenDate();
        ASSERT_EQ(probe.List->rowCount(), 2);
        rows = {probe.List->currentValue("w_name").toString()};
        rows << (rows[0] == QStringLiteral("总库") ? QStringLiteral("分库") : QStringLiteral("总库"));
    }
    const struct {
        V view;
        QString chosen;
        QString current;
    } cases[] = {
        {V::StockView, rows[1], rows[1]},    {V::DistributionView, rows[1], rows[1]},
        {V::PeriodView, rows[1], rows[1]},   {V::StockView, rows[0], rows[0]},
        {V::StockView, "所有仓库", rows[0]}, {V::DistributionView, "所有仓库", rows[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.view)) + " " + c.chosen.toStdString());
        form.setActiveView(c.view);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(c.chosen));
        form.query();
        SqlList* list = form.viewList(c.view);
        ASSERT_TRUE(list->locate(c.view == V::PeriodView ? "p_id" : "P_ID", QStringLiteral("00001")));
        ModalScript script;
        script.then<TF_KC_FB>([&](TF_KC_FB& d) {
            ASSERT_EQ(d.List->rowCount(), 2);
            EXPECT_EQ(d.List->currentValue("w_name").toString(), c.current);
            d.reject();
        });
        form.showDistribution();
    }
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// Keeps what a window previews instead of showing it.
class PreviewCapture : public ReportOutput {
public:
    PreviewCapture() { ReportOutput::setCurrent(this); }
    ~PreviewCapture() override { ReportOutput::setCurrent(nullptr); }
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    bool print(const Report&, QString*) override { return true; }
    std::vector<Report> previews;
};

// Costs, values at cost and profits show with the cost right
// ("库存综合查询显示成本") only: a clerk without it, who does not see them in
// the stock list, does not see them in the windows opened from it either:
// 商品分布 (成本价, 库存总额, the profits and 库存总金额 of 统计信息), 商品明细
// (单价 and 总金额 of a movement at cost; a selling price shows) and the
// document its "查看单据" reprints. With the right, all of them show.
TEST_F(StockQueryFormTest, WithoutTheCostRightNoWindowOpenedFromTheListShowsACost) {
    ModalWatchdog watchdog;
    // The shipped templates, which the reprint fills.
    ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                            set.folder().file("report"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    exec("update Stock set Part_CB=1234.5678 where P_ID='00001'");
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
         "values('RK2024121548-0001',2,'配件进货','00001',1234.5678,4,1234.5678,:v0,'总库')",
         {today + " 08:00:00"});
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,dj_zt) "
         "values('RK2024121548-0001',:v0,'G1','配件供应商','总库',4938.27,4938.27,0,1)",
         {today + " 08:00:00"});
    saleToday();
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "with the right" : "without it");
        clerk(right);
        TF_KC_Stock form(dm(), messages, nullptr);
        // A cost kept from the operator is no column of the list at all.
        const auto hidden = [](SqlList* list, const char* field) {
            return list->grid()->columnOfField(QString::fromLatin1(field)) < 0;
        };
        EXPECT_EQ(hidden(form.StockList, "cb"), !right);
        ASSERT_TRUE(form.StockList->locate(QStringLiteral("P_ID"), QStringLiteral("00001")));
        {
            ModalScript script;
            script.then<TF_KC_FB>([&](TF_KC_FB& d) {
                EXPECT_EQ(hidden(d.List, "Part_CB"), !right);
                EXPECT_EQ(hidden(d.List, "zje"), !right);
                QStringList captions;
                for (int r = 0; r < d.Statistics->rowCount(); ++r)
                    captions << d.Statistics->item(r, 0)->text();
                const QStringList costs{"本日销售利润：", "本月销售利润：", "本年销售利润：", "库存总金额："};
                for (const QString& c : costs)
                    EXPECT_EQ(captions.contains(c), right) << c.toStdString();
                EXPECT_TRUE(captions.contains(QStringLiteral("本日销售总额：")));
                d.reject();
            });
            form.showDistribution();
        }
        {
            PreviewCapture output;
            ModalScript script;
            script.then<TF_KC_MX>([&](TF_KC_MX& d) {
                const auto shown = [&](const char* field) {
                    DataGrid* g = d.List->grid();
                    return g->displayText(g->currentIndex().row(),
                                          g->columnOfField(QString::fromLatin1(field)));
                };
                ASSERT_TRUE(d.List->locate(QStringLiteral("id"), QStringLiteral("XS2024121548-0001")));
                EXPECT_EQ(shown("Dj"), "9.00");
                ASSERT_TRUE(d.List->locate(QStringLiteral("id"), QStringLiteral("RK2024121548-0001")));
                EXPECT_EQ(shown("Dj"), right ? "1234.5678" : "");
                EXPECT_EQ(shown("zje"), right ? "4938.27" : "");
                d.openDocument();
                d.reject();
            });
            form.showDetail();
            ASSERT_EQ(output.previews.size(), 1u)
                << (messages.log.empty() ? std::string() : messages.log.back().text.toStdString());
            const Report& document = output.previews[0];
            const ReportDataSet* lines = document.dataSet(QStringLiteral("RMDBDataSet1"));
            ASSERT_NE(lines, nullptr);
            ASSERT_EQ(lines->rowCount(), 1);
            EXPECT_EQ(lines->value(0, "P_ID"), "00001");
            EXPECT_EQ(lines->value(0, "dj"), right ? "1234.5678" : "");
            EXPECT_EQ(lines->value(0, "zje"), right ? "4938.27" : "");
            EXPECT_EQ(document.variable(QStringLiteral("应付金额")), right ? "4938.27" : "");
            EXPECT_EQ(document.variable(QStringLiteral("供货商")), "配件供应商");
        }
    }
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// What an operator can take out of a list with every column its chooser
// offers ticked: the cells of its export and the text of its print.
QString listOutput(DataGrid* grid, const std::function<void()>& print) {
    QStringList out;
    {
        ModalScript script;
        script.then<TF_SeTtitle>([](TF_SeTtitle& d) {
            for (int i = 0; i < d.CheckListBox1->count(); ++i)
                d.CheckListBox1->item(i)->setCheckState(Qt::Checked);
            d.Button1->click();
        });
        grid->SeTtitle();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("list.xlsx");
    QString error;
    EXPECT_TRUE(grid->exportToFile(file, &error)) << error.toStdString();
    const Workbook book = Workbook::open(file);
    for (int r = 1; r <= book.rowCount(); ++r)
        for (int c = 1; c <= book.columnCount(); ++c)
            out << book.cell(r, c);
    if (print) {
        const QString pdf = dir.filePath("list.pdf");
        ModalScript script;
        script.then<QPrintPreviewDialog>([&pdf](QPrintPreviewDialog& d) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            Q_EMIT d.paintRequested(&printer);
            d.reject();
        });
        print();
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(-1);
        out << QString::fromUtf8(p.readAllStandardOutput());
    }
    return out.join('\n');
}

// A clerk without "库存综合查询显示成本" gets no cost out of 库存综合查询 by
// any path: not from any of its three tabs (库存情况, 库存分布情况 and
// 进销存变动情况, whose opening and closing values and amounts at purchase
// or cost prices are costs too) nor from 商品分布, whether through the column
// chooser, the export or the print. With the right they all show.
TEST_F(StockQueryFormTest, WithoutTheCostRightNoCostLeavesByTheChooserTheExportOrThePrint) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    exec("update Stock set Part_CB=1234.5678 where P_ID='00001'");
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
         "values('RK2024121548-0001',2,'配件进货','00001',1234.5678,4,1234.5678,:v0,'总库')",
         {today + " 08:00:00"});
    saleToday();
    // The cost, and the stock's value at it (4 × 1234.5678), as any list
    // writes them; the period statement has values only.
    const QStringList costs{"1234.5678", "4938.27"};
    const QStringList values{"4938.27"};
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "with the right" : "without it");
        clerk(right);
        TF_KC_Stock form(dm(), messages, nullptr);
        const struct {
            int view;
            SqlList* list;
            const QStringList& figures;
        } views[] = {{TF_KC_Stock::StockView, form.StockList, costs},
                     {TF_KC_Stock::DistributionView, form.Distribution, costs},
                     {TF_KC_Stock::PeriodView, form.Period, values}};
        for (const auto& v : views) {
            SCOPED_TRACE(v.view);
            form.setActiveView(v.view);
            form.query();
            ASSERT_GT(v.list->rowCount(), 0);
            const QString out = listOutput(v.list->grid(), [&] { form.PrintButton->click(); });
            for (const QString& cost : v.figures)
                EXPECT_EQ(out.contains(cost), right) << cost.toStdString() << "\n" << out.toStdString();
        }
        TF_KC_FB spread(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"));
        spread.setShowsCost(right);
        spread.OpenDate();
        const QString out = listOutput(spread.List->grid(), {});
        for (const QString& cost : costs)
            EXPECT_EQ(out.contains(cost), right) << cost.toStdString() << "\n" << out.toStdString();
    }
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// The distribution of one part shows each cost as every cost column does
// (two to four decimals) and each stock value as money, never the binary
// noise of their product; the panel's total is the column's.
TEST_F(StockQueryFormTest, ThePartsDistributionShowsCostsAndValuesAsKept) {
    exec("update Stock set Part_SL=7,Part_CB=27.3057142857 where P_ID='00001'");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',1.1,3.878305,1)");
    TF_KC_FB d(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"));
    d.OpenDate();
    DataGrid* g = d.List->grid();
    ASSERT_EQ(d.List->rowCount(), 2);
    QStringList shown;
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (const char* field : {"w_name", "Part_SL", "Part_CB", "zje"})
            cells << g->displayText(r, g->columnOfField(QString::fromLatin1(field)));
        shown << cells.join(' ');
    }
    shown.sort();
    EXPECT_EQ(shown, QStringList({"分库 1.1 3.8783 4.27", "总库 7 27.3057 191.14"}));
    EXPECT_EQ(g->footerText(g->columnOfField("zje")), "195.41");
    EXPECT_EQ(d.Statistics->item(9, 1)->text(), "8.1");
    EXPECT_EQ(d.Statistics->item(10, 1)->text(), QStringLiteral("￥195.41"));
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// Every row of the panel "统计信息" can be read: its text is drawn in a
// colour that stands out from the row's colour, on the usual palette, on
// one whose inactive text (the year's rows' colour) is black as the text is,
// and on a dark one.
TEST_F(StockQueryFormTest, EveryRowOfTheDistributionsPanelReadsOnAnyPalette) {
    const QPalette original = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    QPalette blackText = original;
    blackText.setColor(QPalette::Text, Qt::black);
    blackText.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(20, 20, 60));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::Inactive, QPalette::WindowText, QColor(230, 230, 230));
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"usual", original}, {"black text", blackText}, {"dark", dark}};
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        QApplication::setPalette(p.palette);
        TF_KC_FB d(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"));
        d.OpenDate();
        ASSERT_EQ(d.Statistics->rowCount(), 11);
        for (int r = 0; r < 11; ++r)
            for (int column = 0; column < 2; ++column) {
                const QTableWidgetItem* item = d.Statistics->item(r, column);
                ASSERT_NE(item, nullptr);
                const QColor back = item->background().style() == Qt::NoBrush
                                        ? d.Statistics->palette().color(QPalette::Base)
                                        : item->background().color();
                const QColor text = item->foreground().style() == Qt::NoBrush
                                        ? d.Statistics->palette().color(QPalette::Text)
                                        : item->foreground().color();
                EXPECT_GE(std::abs(qGray(text.rgb()) - qGray(back.rgb())), 100)
                    << item->text().toStdString() << " " << text.name().toStdString() << " on "
                    << back.name().toStdString();
            }
    }
    EXPECT_TRUE(messages.log.empty());
}

// The grids' own menus: the detail's offers "查看单据" as its toolbar does;
// the distribution's "设置显示列" is there but cannot be chosen (its columns
// are those of its last run), the other lists' can.
TEST_F(StockQueryFormTest, TheMenusOfTheDetailAndTheDistribution) {
    saleToday();
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.show();
    detail.runQuery();
    const auto entries = menuOf(detail.List->grid());
    EXPECT_TRUE(entries.contains(std::make_pair(QStringLiteral("查看单据"), true)));
    EXPECT_TRUE(entries.contains(std::make_pair(QStringLiteral("设置显示列"), true)));
    detail.close();

    TF_KC_Stock form(dm(), messages, nullptr);
    form.show();
    using V = TF_KC_Stock::View;
    for (V view : {V::StockView, V::DistributionView, V::PeriodView}) {
        SCOPED_TRACE(int(view));
        form.setActiveView(view);
        form.query();
        QApplication::processEvents();
        const auto shown = menuOf(form.viewList(view)->grid());
        EXPECT_TRUE(
            shown.contains(std::make_pair(QStringLiteral("设置显示列"), view != V::DistributionView)));
        EXPECT_TRUE(shown.contains(std::make_pair(QStringLiteral("商品分布"), true)));
    }
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// "进销存变动情况" gives quantities to the decimals a quantity is kept at: an
// opening that sums to 0 in binary (0.3 held, 0.1 and 0.2 bought in the
// period) is 0, not a residue that reads as a negative stock.
TEST_F(StockQueryFormTest, ThePeriodStatementsQuantitiesHaveNoBinaryResidue) {
    exec("update Stock set Part_SL=0.3 where P_ID='00001'");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const char* sl : {"0.1", "0.2"})
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
             "values('JH1',2,'00001',5,:v0,5,:v1,'总库')",
             {QString::fromLatin1(sl).toDouble(), today + " 09:00:00"});
    TF_KC_Stock form(dm(), messages, nullptr);
    form.setActiveView(TF_KC_Stock::PeriodView);
    form.query();
    ASSERT_TRUE(form.Period->locate(QStringLiteral("p_id"), QStringLiteral("00001")));
    DataGrid* g = form.Period->grid();
    const int row = g->currentIndex().row();
    const auto cell = [&](const char* field) {
        return g->displayText(row, g->columnOfField(QString::fromLatin1(field)));
    };
    EXPECT_EQ(cell("qcsl"), QStringLiteral("0"));
    EXPECT_EQ(cell("cg_sl"), QStringLiteral("0.3"));
    EXPECT_EQ(cell("rksl"), QStringLiteral("0.3"));
    EXPECT_EQ(cell("qmsl"), QStringLiteral("0.3"));
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
}

// The distribution is built while another program saves (holds the set's
// write lock): the build writes nothing to the set and does not wait.
TEST_F(StockQueryFormTest, TheDistributionIsBuiltWhileAnotherProgramSaves) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    Transaction saving(other->db());
    Sql::exec(other->db(), QStringLiteral("update Stock set Part_SL=Part_SL+1 where P_ID='00001'"));
    TF_KC_Stock form(dm(), messages, nullptr);
    form.setActiveView(TF_KC_Stock::DistributionView);
    form.query();
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
    ASSERT_TRUE(form.Distribution->locate(QStringLiteral("P_ID"), QStringLiteral("00001")));
    EXPECT_EQ(Currency::fromVariant(form.Distribution->currentValue(QStringLiteral("sl"))), C("4"))
        << "what the set holds: the other program has not committed";
}

TEST_F(StockQueryFormTest, DetailWindowShowsTheChosenWarehousesStock) {
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,wx_zt) "
         "values('W1',6,'00001',80,2,0,:v0,'总库',1)",
         {QDate::currentDate().toString(Qt::ISODate) + " 09:00:00"});
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,wx_zt) "
         "values('W1',6,'00001',9,1,5,:v0,'总库',0)",
         {QDate::currentDate().toString(Qt::ISODate) + " 09:00:00"});
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.runQuery();
    ASSERT_EQ(detail.List->rowCount(), 1); // the labour line is no movement
    EXPECT_EQ(detail.List->currentValue(QStringLiteral("csl")).toDouble(), 1.0);
    detail.ComboBox1->setCurrentIndex(detail.ComboBox1->findText(QStringLiteral("分库")));
    EXPECT_EQ(detail.QuantityLabel->text(), QString());
    EXPECT_EQ(detail.List->rowCount(), 0);
    detail.ComboBox1->setCurrentIndex(detail.ComboBox1->findText(QStringLiteral("总库")));
    EXPECT_EQ(detail.QuantityLabel->text(), QStringLiteral("4"));
    EXPECT_EQ(detail.List->rowCount(), 1);
}

// The detail's price and amount read as money, with two decimals, also
// where the stored value is whole; so does the amount's sum.
TEST_F(StockQueryFormTest, TheDetailShowsPriceAndAmountWithTwoDecimals) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
         "values('XS2024121548-0001',4,'00001',20,1,5,:v0,'总库')",
         {today + " 09:00:00"});
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
         "values('XS2024121548-0002',4,'00001',12.5,2,5,:v0,'总库')",
         {today + " 10:00:00"});
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.runQuery();
    DataGrid* g = detail.List->grid();
    ASSERT_EQ(detail.List->rowCount(), 2);
    QStringList shown;
    for (int r = 0; r < 2; ++r)
        shown << g->displayText(r, g->columnOfField("id")).right(4) + ' ' +
                     g->displayText(r, g->columnOfField("Dj")) + ' ' +
                     g->displayText(r, g->columnOfField("zje"));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"0001 20.00 20.00", "0002 12.50 25.00"}));
    EXPECT_EQ(g->footerText(g->columnOfField("zje")), "45.00");
}

// The detail window shows its controls side by side, none over another, and
// the frozen number and moment columns whole.
TEST_F(StockQueryFormTest, TheDetailWindowsControlsAndFrozenColumnsAreNotCut) {
    saleToday();
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.show();
    detail.runQuery();
    QApplication::processEvents();
    QList<QWidget*> controls;
    for (QWidget* w : detail.findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() == &detail &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
             qobject_cast<QAbstractSpinBox*>(w)))
            controls << w;
    ASSERT_GE(controls.size(), 10);
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->metaObject()->className() << " "
                << controls[i]->property("text").toString().toStdString() << " / "
                << controls[j]->metaObject()->className() << " "
                << controls[j]->property("text").toString().toStdString();
    DataGrid* g = detail.List->grid();
    ASSERT_EQ(detail.List->rowCount(), 1);
    for (const char* field : {"id", "Date_Time"}) {
        const int c = g->columnOfField(QString::fromLatin1(field));
        EXPECT_GE(g->columnWidth(c), g->fontMetrics().horizontalAdvance(g->displayText(0, c)) + 8) << field;
    }
}

} // namespace

// A price or cost kept with four decimals is shown with them in every list
// of the stock query that has one, and exported as kept (the cell's format
// "0.00##" shows it whole).
TEST_F(StockQueryFormTest, PricesAndCostsShowAndExportTheDecimalsTheyKeep) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    exec("update Stock set Part_CB=1.0137 where P_ID='00001'");
    exec("update PartBasic set P_RetailPrice=1.0137 where P_ID='00001'");
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name) "
         "values('XS2024121548-0001',4,'00001',1.0137,3,1.0137,:v0,'总库')",
         {today + " 09:00:00"});
    TF_KC_Stock form(dm(), messages, nullptr);
    TF_KC_MX detail(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("4"));
    detail.runQuery();
    const struct {
        const char* list;
        SqlList* shown;
        const char* field;
    } cases[] = {
        {"库存情况 成本均价", form.StockList, "cb"},
        {"库存情况 销售价", form.StockList, "P_RetailPrice"},
        {"商品明细 单价", detail.List, "Dj"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        DataGrid* g = c.shown->grid();
        ASSERT_GE(c.shown->rowCount(), 1);
        const int column = g->columnOfField(QString::fromLatin1(c.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(g->displayText(0, column), QStringLiteral("1.0137"));
        const QString file = dir.filePath(QString::fromLatin1(c.field) + ".xlsx");
        QString error;
        ASSERT_TRUE(g->exportToFile(file, &error)) << error.toStdString();
        const Workbook book = Workbook::open(file);
        const int sheetColumn = int(g->visibleColumns().indexOf(column)) + 1;
        EXPECT_EQ(book.cell(2, sheetColumn), QStringLiteral("1.0137"));
    }
}

// A money footer is the sum of its rows as they are shown: each stock value
// (quantity × a four-decimal cost) to the cent first.
TEST_F(StockQueryFormTest, TheCostFooterEqualsTheRowsAsShown) {
    exec("update Stock set Part_SL=1,Part_CB=0.0050 where P_ID='00001'");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00002',1,0.0050,1)");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00003',3,2.3456,3)");
    TF_KC_Stock form(dm(), messages, nullptr);
    DataGrid* g = form.StockList->grid();
    ASSERT_EQ(form.StockList->rowCount(), 3);
    const int zje = g->columnOfField(QStringLiteral("zje"));
    Currency shown;
    for (int r = 0; r < 3; ++r)
        shown = shown + *Currency::parse(g->displayText(r, zje));
    EXPECT_EQ(shown, C("7.06")); // 0.01 + 0.01 + 7.04 (7.0368)
    EXPECT_EQ(g->footerText(zje), shown.format(2));
}

// 商品明细 for a clerk without the cost right shows the amounts blank, and
// their footer too; with the right, the footer adds them.
TEST_F(StockQueryFormTest, TheDetailsAmountFooterIsBlankWithoutTheCostRight) {
    StockMovement m;
    m.docId = QStringLiteral("X");
    m.kind = smkPurchase;
    m.partId = QStringLiteral("00001");
    m.warehouse = QStringLiteral("总库");
    m.price = C("5");
    m.sl = 3;
    m.dateTime = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    m.operatorName = QStringLiteral("admin");
    StockLedger::post(db(), m);
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "with the cost right" : "without it");
        TF_KC_MX form(dm(), messages, QStringLiteral("00001"), QStringLiteral("刹车片"), QStringLiteral("7"));
        form.setShowsCost(shows);
        form.setDates(QDate::currentDate(), QDate::currentDate());
        form.runQuery();
        ASSERT_TRUE(messages.log.empty()) << messages.log.front().text.toStdString();
        ASSERT_GT(form.List->rowCount(), 0);
        DataGrid* g = form.List->grid();
        EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("zje"))),
                  shows ? QStringLiteral("15.00") : QString());
    }
}
