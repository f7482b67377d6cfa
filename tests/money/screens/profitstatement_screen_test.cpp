/*
 * Drives the profit statement screen over three seeded records and checks its tree, its detail
 * dialog and its export. The fixture writes the records through MoneyRecords::save, and each test
 * then builds TF_Money_Jyqk, which reads them when it is constructed. line() walks the tree to a
 * ProfitStatement position, and row() flattens that line's first three columns so a whole line can
 * be compared at once. Message boxes are captured by ScriptedMessages, and a ModalScript set up
 * before the call answers any modal dialog that call opens.
 */
#include "TF_Money_Jyqk.h"
#include "TF_Money_Mx.h"
#include "cashbankfixture.h"
#include "expenses.h"
#include "modals.h"
#include "sqllist.h"

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Other income in this month and the month before, an expense in this month.
class ProfitScreenTest : public MoneyRecordsTest {
protected:
    ProfitScreenTest() {
        record(MoneyRecords::Kind::Income, "废品", "300", today);
        record(MoneyRecords::Kind::Income, "废品", "900", today.addMonths(-1));
        record(MoneyRecords::Kind::Expense, "房租", "120.5", today);
    }
    // Registers the item under its kind's text with holdItem before saving, and saves at noon with
    // the same handler and account each time. A failed save stops only this helper, through
    // ASSERT_EQ.
    void record(MoneyRecords::Kind kind, const char* item, const char* amount, QDate date) {
        MoneyRecords::MoneyRecord r;
        r.item = QString::fromUtf8(item);
        r.amount = C(amount);
        r.date = date;
        r.handler = QStringLiteral("张三");
        r.account = QStringLiteral("现金");
        holdItem(MoneyItems::kindText(kind), r.item);
        ASSERT_EQ(MoneyRecords::save(dm(), kind, r, QTime(12, 0, 0)), std::nullopt);
    }
    static QString row(QTreeWidgetItem* item) {
        return item->text(0) + ';' + item->text(1) + ';' + item->text(2);
    }
    // Steps a pre-order iterator index times from the first item, so child items such as
    // GainIncome also count as positions among the ProfitStatement values. An index past the end
    // yields null.
    QTreeWidgetItem* line(TF_Money_Jyqk& form, int index) {
        QTreeWidgetItemIterator it(form.TreeView1);
        for (int i = 0; i < index; ++i)
            ++it;
        return *it;
    }
    const QDate today = QDate::currentDate();
};

TEST_F(ProfitScreenTest, OpensOnThisMonthAndQueryChangesOnlyTheMonthColumn) {
    ScriptedMessages messages;
    TF_Money_Jyqk form(dm(), messages);
    EXPECT_TRUE(messages.log.empty());
    // The first column adds both months of other income, 300 + 900 = 1200, while the month column
    // holds only this month's 300.
    EXPECT_EQ(row(line(form, ProfitStatement::OtherIncome)), QStringLiteral("其它收入;￥1200.00;￥300.00"));
    // Profit takes the 120.5 expense off each column: 1200 − 120.5 = 1079.50 and 300 − 120.5 =
    // 179.50.
    EXPECT_EQ(row(line(form, ProfitStatement::Profit)), QStringLiteral("利润;￥1079.50;￥179.50"));
    EXPECT_TRUE(line(form, ProfitStatement::GainIncome)->parent() ==
                line(form, ProfitStatement::GoodsIncome));

    // Querying the month before puts 900 and no expense in the month column, while the first
    // column keeps 1200.00 and 120.50.
    form.DateTimePicker1->setDate(today.addMonths(-1));
    form.query();
    EXPECT_EQ(row(line(form, ProfitStatement::OtherIncome)), QStringLiteral("其它收入;￥1200.00;￥900.00"));
    EXPECT_EQ(row(line(form, ProfitStatement::Expenses)), QStringLiteral("费用支出;￥120.50;￥0.00"));
}

TEST_F(ProfitScreenTest, DetailOfALineAndNoneOfProfit) {
    ScriptedMessages messages;
    TF_Money_Jyqk form(dm(), messages);
    {
        ModalScript script; // no dialog expected
        // The Profit line has no detail behind it, so viewDetail opens no dialog for it.
        form.TreeView1->setCurrentItem(line(form, ProfitStatement::Profit));
        form.viewDetail();
        EXPECT_TRUE(script.titles().isEmpty());
    }
    ModalScript script;
    script.then<TF_Money_Mx>([&](TF_Money_Mx& d) {
        EXPECT_EQ(d.Label2->text(), today.toString(QStringLiteral("yyyy-MM")));
        EXPECT_EQ(d.Label4->text(), QStringLiteral("其它收入"));
        // Only this month's 300 is listed, and the 900 of the month before is left out.
        EXPECT_EQ(d.List->rowCount(), 1);
        EXPECT_EQ(d.List->currentValue(QStringLiteral("Sm")).toString(), QStringLiteral("其它收入"));
        d.openDocument(); // no number: nothing to reprint
        d.reject();
    });
    form.TreeView1->setCurrentItem(line(form, ProfitStatement::OtherIncome));
    form.viewDetail();
    EXPECT_EQ(script.titles(), QStringList{QStringLiteral("经营情况明细")});
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(ProfitScreenTest, ExportWritesTheTreeUnderTheChosenNameWithXls) {
    QTemporaryDir dir;
    ScriptedMessages messages;
    TF_Money_Jyqk form(dm(), messages);
    ModalScript script;
    script.then([&](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(files, nullptr);
        // A name without extension is chosen, and the file is then expected under that name with
        // .xls added.
        files->selectFile(dir.filePath(QStringLiteral("利润表")));
        d.accept();
    });
    form.exportTree();
    QFile file(dir.filePath(QStringLiteral("利润表.xls")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file opens with the UTF-8 byte order mark. The other income line appears with a leading
    // tab, its columns joined by ';' as in row(), and CRLF at its end.
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(text.contains(QStringLiteral("\t其它收入;￥1200.00;￥300.00\r\n").toUtf8()));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(messages.log[0].text, QStringLiteral("导出完成！"));
}

} // namespace
