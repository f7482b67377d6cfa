#include "TF_P_cghz.h"
#include "TF_s_khxfnl.h"
#include "TF_s_khxsfx.h"
#include "TF_s_xshz.h"
#include "TF_s_zxsptj.h"
#include "datagrid.h"
#include "employees.h"
#include "numberedit.h"
#include "querychart.h"
#include "queryframe.h"
#include "salesanalysis.h"
#include "salesfixture.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Today 张三 sells 10 刹车片 at 50 and 1 机油滤清器 at 100 to 鸿运车行 and
// takes 2 刹车片 back. Both parts are of class 丰田.
class AnalysisScreenTest : public SalesTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID in ('00001','00002')");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "30");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 100, "60");
        Sales::SalesHeader sale = header(Sales::Kind::Sale, QDate::currentDate());
        line(sale, QStringLiteral("00001"), 10, "50");
        line(sale, QStringLiteral("00002"), 1, "100");
        Sales::SalesDocument d = document(Sales::Kind::Sale, sale);
        ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        Sales::SalesHeader back = header(Sales::Kind::Return, QDate::currentDate());
        line(back, QStringLiteral("00001"), 2, "50");
        Sales::SalesDocument r = document(Sales::Kind::Return, back);
        ASSERT_EQ(post(r).status, Sales::PostResult::Status::Posted);
    }
    ScriptedMessages messages;
};

} // namespace

// The sales and the purchase summary look alike: the class box reads
// "所有类型" until a class is chosen, and "表格显示"/"图表显示" stand right,
// just left of "退出".
TEST_F(AnalysisScreenTest, TheSalesAndPurchaseSummariesLookAlike) {
    struct Form {
        const char* name;
        std::unique_ptr<TF_QueryFrame> form;
        QueryClassFilter* classBox;
        QRadioButton* grid;
        QRadioButton* chart;
    };
    auto sales = std::make_unique<TF_s_xshz>(dm(), messages, nullptr);
    auto purchases = std::make_unique<TF_P_cghz>(dm(), messages, nullptr);
    std::vector<Form> forms;
    forms.push_back({"销售汇总报表", nullptr, sales->AdvEditBtn1, sales->GridButton, sales->ChartButton});
    forms.back().form = std::move(sales);
    forms.push_back(
        {"采购汇总报表", nullptr, purchases->AdvEditBtn1, purchases->RadioButton1, purchases->RadioButton2});
    forms.back().form = std::move(purchases);
    for (Form& f : forms) {
        f.form->resize(1000, 600);
        f.form->show();
        QApplication::processEvents();
        auto x = [&](QWidget* w) { return w->mapTo(f.form.get(), QPoint(0, 0)).x(); };
        EXPECT_EQ(f.classBox->edit()->text(), "所有类型") << f.name;
        EXPECT_EQ(f.grid->text(), "表格显示") << f.name;
        EXPECT_GT(x(f.grid), x(f.form->SpeedButton3)) << f.name << ": right of 查看单据";
        EXPECT_LT(x(f.grid), x(f.chart)) << f.name;
        EXPECT_LT(x(f.chart), x(f.form->ExitButton)) << f.name << ": 退出 stands last";
        EXPECT_LT(x(f.form->ExitButton) - (x(f.chart) + f.chart->width()), 40) << f.name << ": side by side";
    }
}

TEST_F(AnalysisScreenTest, SalesSummaryRunsItsTabAndFillsTheChart) {
    TF_s_xshz form(dm(), messages, nullptr);
    TF_s_xshz::Tab& parts = form.tabs[0];
    EXPECT_EQ(parts.summary->rowCount(), 0); // nothing runs on opening
    EXPECT_EQ(form.AdvEditBtn1->edit()->text(), "所有类型");
    form.query();
    ASSERT_EQ(parts.summary->rowCount(), 2);
    EXPECT_EQ(parts.summary->currentValue(QStringLiteral("spid")).toString(), "00001");
    EXPECT_DOUBLE_EQ(parts.summary->currentValue(QStringLiteral("thsl")).toDouble(), 2);
    EXPECT_EQ(parts.chart->labels(), QStringList({"刹车片", "机油滤清器"}));
    EXPECT_EQ(parts.chart->values(), QList<double>({400, 100}));
    // Other tabs wait for their own run.
    EXPECT_EQ(form.tabs[2].summary->rowCount(), 0);

    // A title click orders the rows and the bars; a new run goes back to 总金额 descending.
    parts.summary->grid()->sortByColumn(9, Qt::AscendingOrder); // 总金额
    EXPECT_EQ(parts.summary->currentValue(QStringLiteral("spid")).toString(), "00001")
        << "the operator's row stays current";
    EXPECT_EQ(parts.chart->values(), QList<double>({100, 400}));
    form.query();
    EXPECT_EQ(parts.summary->currentValue(QStringLiteral("spid")).toString(), "00001");
    EXPECT_EQ(parts.chart->values(), QList<double>({400, 100}));
    parts.byQuantity->click();
    EXPECT_EQ(parts.chart->values(), QList<double>({8, 1}));

    // The lines behind the row, with the part code in the label.
    form.showLines();
    EXPECT_EQ(parts.lines->rowCount(), 2);
    EXPECT_EQ(parts.linesLabel->text(), "商品编号：00001");
    ASSERT_TRUE(form.currentDocument().has_value());

    form.ChartButton->click();
    for (const auto& t : form.tabs)
        EXPECT_EQ(t.stack->currentIndex(), 1);

    form.setActiveView(2);
    form.AdvComboBox1->setCurrentIndex(2); // 退货单据: the change runs the active tab
    TF_s_xshz::Tab& customers = form.tabs[2];
    ASSERT_EQ(customers.summary->rowCount(), 1);
    EXPECT_EQ(customers.chart->labels(), QStringList({"鸿运车行"}));
    EXPECT_EQ(customers.chart->values(), QList<double>({-100}));
    EXPECT_TRUE(messages.log.empty());
}

// A handler renamed while another tab shows: the tab run with the name runs
// again with the new name when it is shown, each list of the screen coming
// back at its record; a list that run left out keeps no record for later,
// and the operator's 查询 on its tab shows its first row.
TEST_F(AnalysisScreenTest, ARenameLeavesNoKeptRecordInTheTabsItsRunLeftOut) {
    TF_s_xshz form(dm(), messages, nullptr);
    form.resize(1000, 600);
    form.show();
    TF_s_xshz::Tab& parts = form.tabs[0];
    TF_s_xshz::Tab& customers = form.tabs[2];
    const auto choose = [&](const QString& employee) {
        form.AdvComboBox4->setCurrentIndex(form.AdvComboBox4->findText(employee));
        form.query();
    };
    form.setActiveView(2);
    choose(QStringLiteral("张三"));
    ASSERT_EQ(customers.summary->rowCount(), 1);
    form.setActiveView(0);
    choose(QStringLiteral("所有"));
    ASSERT_EQ(parts.summary->rowCount(), 2);
    parts.summary->grid()->setCurrentIndex(parts.summary->model()->index(1, 0));
    ASSERT_EQ(parts.summary->currentValue(QStringLiteral("spid")).toString(), "00002");

    std::optional<Employees::EmployeeRecord> handler = Employees::load(db(), QStringLiteral("00001"));
    ASSERT_TRUE(handler);
    handler->Personnel_Name = QStringLiteral("张三丰");
    ASSERT_FALSE(Employees::modify(db(), *handler));
    QApplication::processEvents();
    form.setActiveView(2); // run again with the new name
    QApplication::processEvents();
    EXPECT_FALSE(parts.summary->keepsPlace());

    form.setActiveView(0);
    form.query();
    EXPECT_EQ(parts.summary->grid()->currentIndex().row(), 0);
    EXPECT_EQ(parts.summary->currentValue(QStringLiteral("spid")).toString(), "00001");
    EXPECT_TRUE(messages.log.empty());
}

// 所有 by part runs the summary of the period and nothing else: the list the
// benchmark opens (SalesSummary/Parts/All) with the same statement, shape
// and footers, the amount's sum rounded to the cents shown, the cost's and
// the profit's at the four decimals they keep.
TEST_F(AnalysisScreenTest, SalesSummaryOfAllByPartRunsThePeriodsSummaryAlone) {
    TF_s_xshz form(dm(), messages, nullptr);
    form.applyPreset(QueryFrame::DatePreset::All);
    const SqlListModel* list = form.tabs[0].summary->model();
    SalesAnalysis::Filters f;
    f.first = form.firstDay();
    f.last = form.lastDay();
    const Statement expected = SalesAnalysis::summary(SalesAnalysis::SummaryTab::Parts, f);
    EXPECT_EQ(list->statement().sql, expected.sql);
    EXPECT_EQ(list->statement().params, expected.params);
    // Computed once into a snapshot of its rows, as the benchmark's list is.
    QSqlQuery snapshots(db());
    ASSERT_TRUE(snapshots.exec(
        "select count(*) from temp.sqlite_master where type='table' and name like 'sqllist_rows%'"));
    ASSERT_TRUE(snapshots.next());
    EXPECT_GE(snapshots.value(0).toInt(), 1);
    EXPECT_TRUE(list->keyField().isEmpty());
    EXPECT_EQ(list->sumDecimals(), (QHash<QString, int>{{"zje", 2}}));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AnalysisScreenTest, CustomerTrackingFiltersByTheConditionPage) {
    TF_s_khxsfx form(dm(), messages);
    EXPECT_EQ(form.Customers->rowCount(), 0);
    // 鸿运车行 bought today: with 0 days only the customer who never bought is left.
    form.query();
    ASSERT_EQ(form.Customers->rowCount(), 1);
    EXPECT_EQ(form.Customers->currentValue(QStringLiteral("c_name")).toString(), "零售客户");

    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    form.ComboBox2->setCurrentIndex(1); // ">"
    form.Edit2->setValue(C("399.99"));
    form.query();
    ASSERT_EQ(form.Customers->rowCount(), 1);
    EXPECT_EQ(form.Customers->currentValue(QStringLiteral("c_name")).toString(), "鸿运车行");
    EXPECT_EQ(Currency::fromVariant(form.Customers->currentValue(QStringLiteral("xsje"))).format(), "500.00");
    EXPECT_FALSE(form.Customers->currentValue(QStringLiteral("xsrq")).toString().isEmpty());
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AnalysisScreenTest, CustomerRankingChartsTheActiveTab) {
    TF_s_khxfnl form(dm(), messages, nullptr);
    form.query();
    ASSERT_EQ(form.Customers->rowCount(), 1);
    EXPECT_EQ(form.CustomerChart->labels(), QStringList({"鸿运车行"}));
    EXPECT_EQ(form.CustomerChart->values(), QList<double>({500}));
    EXPECT_EQ(form.Lines->rowCount(), 0); // only the active tab runs

    form.setActiveView(TF_s_khxfnl::LinesView);
    EXPECT_TRUE(form.ChartButton->isHidden());
    form.query();
    EXPECT_EQ(form.Lines->rowCount(), 3);
    ASSERT_TRUE(form.currentDocument().has_value());
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AnalysisScreenTest, SlowMoversShowTheTurnover) {
    TF_s_zxsptj form(dm(), messages);
    form.query();
    ASSERT_EQ(form.Parts->rowCount(), 2);
    ASSERT_TRUE(form.Parts->locate(QStringLiteral("p_id"), QStringLiteral("00001")));
    // 100 held from the opening, 10 sold and 2 taken back.
    EXPECT_DOUBLE_EQ(form.Parts->currentValue(QStringLiteral("jhsl")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(form.Parts->currentValue(QStringLiteral("xssl")).toDouble(), 8);
    EXPECT_EQ(form.Parts->currentValue(QStringLiteral("bl")).toString(), " 8%");
    form.AdvEdit1->setText(QStringLiteral("滤清"));
    form.query();
    EXPECT_EQ(form.Parts->rowCount(), 1);
    EXPECT_TRUE(messages.log.empty());
}
