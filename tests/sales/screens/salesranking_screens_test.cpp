/*
 * Screen test for the sales ranking form TF_S_XSPH. Its detail preset follows the view that is
 * shown and the current row. Its showDetail opens the query form TF_S_XS_TH inside a modal dialog,
 * with that preset applied.
 */
#include "TF_S_XSPH.h"
#include "modals.h"
#include "salesfixture.h"
#include "sqllist.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Today 张三 sells 10 刹车片 at 50 to 鸿运车行 and takes 2 back; 张三 has
// stopped working since. 刹车片 fits 丰田.
class SalesRankingScreenTest : public SalesTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "30");
        for (auto [kind, qty] : {std::pair{Sales::Kind::Sale, 10.0}, std::pair{Sales::Kind::Return, 2.0}}) {
            Sales::SalesHeader h = header(kind, QDate::currentDate());
            line(h, QStringLiteral("00001"), qty, "50");
            Sales::SalesDocument d = document(kind, h);
            ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        }
        // 张三 is stopped only after both postings, so his name stays on the movements and the
        // employee ranking still has a row for him.
        exec("update PersonnelBasic set Personnel_Stop=1 where Personnel_Name='张三'");
    }
    ScriptedMessages messages;
};

} // namespace

TEST_F(SalesRankingScreenTest, DetailShowsTheLinesBehindTheRow) {
    TF_S_XSPH form(dm(), messages, nullptr);
    // A single part, because the sale of 10 and the return of 2 net to 8.
    ASSERT_EQ(form.Parts->rowCount(), 1);
    EXPECT_DOUBLE_EQ(form.Parts->currentValue(QStringLiteral("xssl")).toDouble(), 8);
    EXPECT_EQ(form.detailPreset().search, "刹车片");

    form.setActiveView(TF_S_XSPH::CustomersView);
    EXPECT_EQ(form.detailPreset().customer, "鸿运车行");
    EXPECT_TRUE(form.detailPreset().search.isEmpty());

    // A stopped employee's row still filters by that name.
    form.setActiveView(TF_S_XSPH::EmployeesView);
    ASSERT_EQ(form.Employees->rowCount(), 1);
    int shown = -1;
    QString employee;
    ModalScript script;
    // The script is queued before showDetail, so it runs on the modal dialog once it appears;
    // rejecting the dialog hands control back to the test.
    script.then([&](QDialog& dialog) {
        auto* detail = dialog.findChild<TF_S_XS_TH*>();
        ASSERT_NE(detail, nullptr);
        shown = detail->Movements->rowCount();
        employee = detail->filters().employee;
        EXPECT_EQ(detail->activeView(), TF_S_XS_TH::MovementsView);
        dialog.reject();
    });
    form.showDetail();
    // Both the sale line and the return line match the stopped employee's name.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(employee, "张三");

    // An empty ranking presets only the dates.
    form.AdvEdit1->setText(QStringLiteral("无此配件"));
    form.query();
    EXPECT_EQ(form.Employees->rowCount(), 0);
    EXPECT_TRUE(form.detailPreset().employee.isEmpty());
    EXPECT_TRUE(messages.log.empty());
}
