/*
 * Screen tests for the sales and return query form TF_S_XS_TH, over three posted documents for
 * part 00001: a sale and a return today, and a sale a year ago. One test starts from a document
 * row and follows it to that document's lines, its movements and the per-class totals. The other
 * opens the form with a preset from another screen and checks that the employee, part and customer
 * filters take effect, even for a stopped employee. Each check reads row counts or field values
 * from the form's lists, and the message log has to stay empty.
 */
#include "TF_S_XS_TH.h"
#include "salesfixture.h"
#include "sqllist.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Today a sale to 鸿运车行 of 10 刹车片 at 50 handled by 张三, and a return
// of 2 of them; a year ago a sale of 3 at 40. 刹车片 fits 丰田.
class SalesQueryScreenTest : public SalesTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        // Puts 00001 under 丰田, so the per-class view below has exactly one class to total.
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values('0','00000001','所有客户',0,0)");
        exec("update CustomerBasic set C_Type='00000001'");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "30");
        sale = sell(Sales::Kind::Sale, today, 10, "50");
        ret = sell(Sales::Kind::Return, today, 2, "50");
        // Dated a year back, this sale falls outside the period the form opens with, which is why
        // the form shows two documents, not three.
        old = sell(Sales::Kind::Sale, today.addYears(-1), 3, "40");
    }
    QString sell(Sales::Kind kind, const QDate& date, double qty, const char* price) {
        Sales::SalesHeader h = header(kind, date);
        line(h, QStringLiteral("00001"), qty, price);
        Sales::SalesDocument d = document(kind, h);
        EXPECT_EQ(post(d).status, Sales::PostResult::Status::Posted);
        // Returns the posted document's number, which the tests use to find that document's row
        // through the id field.
        return h.number;
    }
    const QDate today = QDate::currentDate();
    QString sale, ret, old;
    ScriptedMessages messages;
};

} // namespace

TEST_F(SalesQueryScreenTest, RowsLeadToTheirLinesAndDocuments) {
    TF_S_XS_TH form(dm(), messages, nullptr);
    EXPECT_EQ(form.Documents->rowCount(), 2);
    EXPECT_EQ(form.Movements->rowCount(), 2);
    EXPECT_FALSE(form.AdvEditBtn1->isEnabled()); // no class filter on the documents
    ASSERT_TRUE(form.Documents->locate(QStringLiteral("id"), ret));
    EXPECT_EQ(form.DocLines->rowCount(), 1);
    ASSERT_TRUE(form.currentDocument());
    EXPECT_EQ(form.currentDocument()->kind, StoredDocument::XSTH);

    QAction* lines = nullptr;
    for (QAction* a : form.Documents->grid()->rowActions())
        if (a->text() == QStringLiteral("查看本单明细")) lines = a;
    ASSERT_NE(lines, nullptr);
    lines->trigger();
    EXPECT_EQ(form.activeView(), TF_S_XS_TH::MovementsView);
    EXPECT_TRUE(form.AdvEditBtn1->isEnabled());
    // The row action filters the movements by the return's number, so only its single line is
    // left.
    EXPECT_EQ(form.AdvEdit1->text(), ret);
    ASSERT_EQ(form.Movements->rowCount(), 1);
    EXPECT_EQ(form.currentDocument()->kind, StoredDocument::XSTH);

    // The per-class view is built while it is shown.
    form.AdvEdit1->clear();
    form.setActiveView(TF_S_XS_TH::ClassesView);
    form.query();
    ASSERT_EQ(form.Classes->rowCount(), 1);
    EXPECT_DOUBLE_EQ(form.Classes->currentValue(QStringLiteral("zsl")).toDouble(), 8);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SalesQueryScreenTest, PresetFromElsewhereFiltersByAStoppedEmployeesName) {
    // Stopped before the form opens, so 张三 is missing from the employee box, but a preset by name
    // still has to set him.
    exec("update PersonnelBasic set Personnel_Stop=1 where Personnel_Name='张三'");
    TF_S_XS_TH form(dm(), messages, nullptr);
    EXPECT_EQ(form.AdvComboBox4->findText(QStringLiteral("张三")), -1);
    // The preset reads first day, last day, part search, customer, employee; going two years back
    // takes in all three postings.
    form.showLines({today.addYears(-2), today, {}, {}, QStringLiteral("张三")});
    EXPECT_EQ(form.activeView(), TF_S_XS_TH::MovementsView);
    EXPECT_EQ(form.AdvComboBox4->currentText(), "张三");
    EXPECT_EQ(form.filters().employee, "张三");
    EXPECT_EQ(form.Movements->rowCount(), 3);

    form.showLines({today, today, QStringLiteral("刹车片"), QStringLiteral("鸿运车行"), {}});
    EXPECT_EQ(form.Movements->rowCount(), 2);
    // 零售客户 bought nothing, so the same part on the same day gives no rows.
    form.showLines({today, today, {}, QStringLiteral("零售客户"), {}});
    EXPECT_EQ(form.Movements->rowCount(), 0);
}
