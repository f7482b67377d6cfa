/*
 * Tests the printing of stored documents and the report plumbing around it. storedDocumentJob
 * reads a document's rows and builds a PrintJob: its template, variables, line set and, where
 * present, labour set. DocumentPrinter turns a stored document into a Report and previews it.
 * ReportKit loads templates, adds the company details and logo, previews, prints, and reports a
 * missing or unreadable template. CapturingOutput is made the current output, so previews and
 * prints are kept in vectors instead of opening windows. pdfText exports a report to PDF and reads
 * its text back with pdftotext, so the checks cover both variable values and the printed page.
 */
#include "documentprinter.h"
#include "messages.h"
#include "modals.h"
#include "programfolder.h"
#include "reportkit.h"
#include "sql.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps what the print routines send out instead of opening windows.
class CapturingOutput : public ReportOutput {
public:
    // Sets itself as the current output while alive. The destructor sets the current output to
    // nullptr, not to any earlier one.
    CapturingOutput() { ReportOutput::setCurrent(this); }
    ~CapturingOutput() override { ReportOutput::setCurrent(nullptr); }
    // A preview is only stored; the guard is ignored.
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    // A non-empty failure makes every print fail with that text and records nothing. Otherwise the
    // report is stored and the print succeeds. The error pointer is written only on failure.
    bool print(const Report& r, QString* error) override {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        prints.push_back(r);
        return true;
    }
    std::vector<Report> previews;
    std::vector<Report> prints;
    QString failure; // the printer's error, when it fails
};

// Columns and placeholders are built in one pass over the map, which QVariantMap keeps in key
// order. {"b":1,"a":2} gives columns a,b, placeholders :v0,:v1 and values 2,1, so each value stays
// with its column.
void insert(const QSqlDatabase& db, const QString& table, const QVariantMap& row) {
    QStringList cols, marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        cols << Sql::quotedIdentifier(it.key());
        marks << QStringLiteral(":v%1").arg(values.size());
        values << it.value();
    }
    Sql::exec(db,
              QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(Sql::quotedIdentifier(table), cols.join(','), marks.join(',')),
              values);
}

// Returns "<export failed: …>" instead of text when the export fails, so the assertions print the
// cause.
QString pdfText(const Report& report) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    QString error;
    if (!report.exportPdf(pdf, &error)) return QStringLiteral("<export failed: %1>").arg(error);
    // To look at the printed documents: REPORT_SAMPLES_DIR=/some/folder.
    if (const QString keep = qEnvironmentVariable("REPORT_SAMPLES_DIR"); !keep.isEmpty()) {
        // The counter lives across all tests, so copies from different tests never overwrite one
        // another.
        static int n = 0;
        QFile::copy(pdf, QStringLiteral("%1/%2-%3.pdf")
                             .arg(keep, ::testing::UnitTest::GetInstance()->current_test_info()->name())
                             .arg(++n));
    }
    QProcess p;
    // "-layout" keeps each row's cells on one line; "-" sends the text to standard output. The
    // wait has no timeout. If the tool cannot run, the text is empty and every "contains" check
    // fails.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An account set with the shop's details, its templates in report/ and a few
// master rows.
class DocumentPrint : public ::testing::Test {
protected:
    DocumentPrint() {
        // The shipped templates are copied from the bin/report folder beside the test binary into
        // the set's own report folder. Tests can then delete or damage them without touching the
        // originals.
        ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                                set.folder().file("report"));
        OperatorContext& ctx = set.dm().context();
        ctx.CompanyName = "利民汽配";
        ctx.CompanyAddress = "解放路8号";
        ctx.CompanyTel = "0571-88886666";
        insert(db(), "PartBasic",
               {{"P_ID", "00001"},
                {"P_Name", "机油滤清器"},
                {"P_Unit", "个"},
                {"P_Brand", "博世"},
                {"P_Type", "W712"},
                {"P_Import", 1}});
        insert(db(), "PartBasic", {{"P_ID", "00002"}, {"P_Name", "刹车片"}, {"P_Unit", "套"}});
        insert(db(), "ProvideBasic",
               {{"Provide_id", "00001"},
                {"Provide_Name", "华东配件"},
                {"Provide_Linkman", "张工"},
                {"Provide_Tel", "13800000001"}});
        insert(db(), "CustomerBasic",
               {{"C_ID", "00007"},
                {"C_Name", "王师傅"},
                {"C_Linkman", "王五"},
                {"C_Tel", "13900000007"},
                {"C_Type", "00000002"}});
        // Maps customer type 00000002, given to customer 00007 above, to the name that sales print
        // as the customer type.
        insert(db(), "Customer_Type",
               {{"Father_Num", "00000001"}, {"Child_Num", "00000002"}, {"NoteName", "修理厂"}});
    }

    QSqlDatabase db() { return set.db(); }
    PrintJob job(StoredDocument kind, const QString& id) {
        // Builds the print job from the stored rows without previewing or printing it.
        return storedDocumentJob(db(), set.dm().context(), kind, id);
    }
    // Runs a reprint routine and returns the report it previewed.
    Report reprint(StoredDocument kind, const QString& id) {
        DocumentPrinter(set.dm(), messages).print(kind, id);
        // Expects exactly one preview in total, so tests that reprint more than once clear
        // previews between calls.
        EXPECT_EQ(output.previews.size(), 1u);
        return output.previews.empty() ? Report() : output.previews.back();
    }

    // The defaults give every line warehouse 总库, the same time and handler 李四. Entries in `more`
    // replace or add columns.
    void line(const QString& table, const QString& id, int zt, const QString& part, double dj, double sl,
              const QVariantMap& more = {}) {
        QVariantMap row{{"id", id},
                        {"Zt", zt},
                        {"P_ID", part},
                        {"Dj", dj},
                        {"Sl", sl},
                        {"W_Name", "总库"},
                        {"Date_Time", "2024-03-05 10:20:30"},
                        {"Personnel_Name", "李四"}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row[it.key()] = it.value();
        insert(db(), table, row);
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CapturingOutput output;
};

} // namespace

// The purchase return is stored with negative amounts and quantities, and prints them positive.
// Debt: 230 − 100 − 10 = 120.
TEST_F(DocumentPrint, PurchaseReturnPrintsPositiveAmounts) {
    insert(db(), "PJ_RK",
           {{"id", "CT2024030501-0001"},
            {"Date_Time", "2024-03-05 10:20:30"},
            {"Provide_id", "00001"},
            {"Provide_Name", "华东配件"},
            {"W_Name", "总库"},
            {"YF_je", -230.0},
            {"SF_je", -100.0},
            {"YH_je", -10.0},
            {"dj_zt", 2},
            {"Personnel_Name", "李四"},
            {"Settlement", "现金"}});
    line("StockChange", "CT2024030501-0001", 3, "00001", 50, -2);
    line("StockChange", "CT2024030501-0001", 3, "00002", 43.3333, -3);

    const PrintJob j = job(StoredDocument::TH, "CT2024030501-0001");
    EXPECT_EQ(j.templateFile, "thd.rmf");
    struct Case {
        const char* variable;
        const char* value;
    } cases[] = {{"应收金额", "230.00"}, {"实收金额", "100.00"}, {"优惠金额", "10.00"},
                 {"欠款金额", "120.00"}, {"出货仓库", "总库"},   {"供货商", "华东配件"},
                 {"联系人", "张工"},     {"结算方式", "现金"}};
    for (const Case& c : cases)
        EXPECT_EQ(j.variable(c.variable), c.value) << c.variable;
    ASSERT_EQ(j.lines->rowCount(), 2);
    EXPECT_EQ(j.lines->value(0, "sl"), "2");
    EXPECT_EQ(j.lines->value(0, "zje"), "100");
    EXPECT_EQ(j.lines->value(1, "sl"), "3");
    // 43.3333 × 3 = 129.9999, which the line shows as 130.
    EXPECT_EQ(j.lines->value(1, "zje"), "130") << "the line's amount in whole cents";

    const QString text = pdfText(reprint(StoredDocument::TH, "CT2024030501-0001"));
    for (const char* s : {"230.00", "100.00", "120.00", "130.00", "机油滤清器", "利民汽配"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Neither a negative quantity nor a negative amount reaches the page.
    EXPECT_FALSE(text.contains("-2")) << text.toStdString();
    EXPECT_FALSE(text.contains("-230")) << text.toStdString();
    EXPECT_TRUE(messages.log.empty());
    // Printing writes nothing.
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from UseLog").toInt(), 0);
}

// The reversed sale is read from Del_PJ and Del_StockChange, never from the live rows under the
// same number. Its contact still comes from CustomerBasic by dw_id. Debt: 150 − 100 − 5 = 45.
TEST_F(DocumentPrint, ReversedSaleReadsTheReversedCopies) {
    // The live tables hold an unrelated document under the same number.
    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0002"},
            {"C_id", "00007"},
            {"C_Name", "现在的客户"},
            {"YS_je", 999.0},
            {"dj_zt", 1}});
    line("StockChange", "CK2024030501-0002", 4, "00002", 999, 1);
    insert(db(), "Del_PJ",
           {{"id", "CK2024030501-0002"},
            {"Date_Time", "2024-03-05 10:20:30"},
            {"dw_id", "00007"},
            {"dw_Name", "王师傅(旧名)"},
            {"W_Name", "总库"},
            {"YS_je", 150.0},
            {"SS_je", 100.0},
            {"YH_je", 5.0},
            {"dj_zt", 1},
            {"Personnel_Name", "李四"}});
    line("Del_StockChange", "CK2024030501-0002", 4, "00001", 75, 2);

    const Report r = reprint(StoredDocument::XS_HC, "CK2024030501-0002");
    EXPECT_EQ(r.variable("客户"), "王师傅(旧名)");
    EXPECT_EQ(r.variable("联系人"), "王五");
    EXPECT_EQ(r.variable("应收金额"), "150.00");
    EXPECT_EQ(r.variable("欠款金额"), "45.00");
    const QString text = pdfText(r);
    EXPECT_TRUE(text.contains("王师傅(旧名)"));
    EXPECT_TRUE(text.contains("机油滤清器"));
    EXPECT_TRUE(text.contains("150.00"));
    EXPECT_FALSE(text.contains("刹车片"));
    EXPECT_FALSE(text.contains("999"));
}

TEST_F(DocumentPrint, ReversedReturnsPrintPositive) {
    insert(db(), "Del_PJ",
           {{"id", "XT2024030501-0001"},
            {"dw_id", "00007"},
            {"dw_Name", "王师傅"},
            {"YS_je", -80.0},
            {"SS_je", -80.0},
            {"dj_zt", 2}});
    line("Del_StockChange", "XT2024030501-0001", 5, "00002", 40, -2);
    insert(db(), "Del_PJ",
           {{"id", "CT2024030501-0009"},
            {"dw_id", "00001"},
            {"dw_Name", "华东配件"},
            {"YS_je", -60.0},
            {"SS_je", 0.0},
            {"dj_zt", 2}});
    line("Del_StockChange", "CT2024030501-0009", 3, "00001", 30, -2);

    // A reversed sales return prints 80 paid, 80 received and no debt. Its line of 40 × −2 prints
    // as quantity 2, amount 80.
    const PrintJob sr = job(StoredDocument::XSTH_HC, "XT2024030501-0001");
    EXPECT_EQ(sr.variable("应付金额"), "80.00");
    EXPECT_EQ(sr.variable("实付金额"), "80.00");
    EXPECT_EQ(sr.variable("欠款金额"), "0.00");
    EXPECT_EQ(sr.lines->value(0, "sl"), "2");
    EXPECT_EQ(sr.lines->value(0, "zje"), "80");
    // A reversed purchase return with nothing received owes its full 60; its line is 30 × 2 = 60.
    const PrintJob pr = job(StoredDocument::TH_HC, "CT2024030501-0009");
    EXPECT_EQ(pr.variable("供货商"), "华东配件");
    EXPECT_EQ(pr.variable("应收金额"), "60.00");
    EXPECT_EQ(pr.variable("欠款金额"), "60.00");
    EXPECT_EQ(pr.lines->value(0, "zje"), "60");
}

// The receipt's amount comes from SS; SS_je is 0 here. It names the shop as payee and the customer
// as payer. The logo bytes are not an image, yet the report still previews once.
TEST_F(DocumentPrint, ReceiptPrintsShopNameAndAmountInWords) {
    set.dm().context().CompanyLogo = QByteArray("not a picture, but present");
    insert(db(), "PJ_CK",
           {{"id", "SK20240305102030"},
            {"C_id", "00007"},
            {"C_Name", "王师傅"},
            {"SS", 1234.5},
            {"SS_je", 0.0},
            {"dj_zt", 3},
            {"bz", "还三月货款"},
            {"Personnel_Name", "李四"},
            {"Settlement", "建设银行"}});
    const Report r = reprint(StoredDocument::SKD, "SK20240305102030");
    EXPECT_EQ(r.variable("收款单位"), "利民汽配");
    EXPECT_EQ(r.variable("付款单位"), "王师傅");
    EXPECT_EQ(r.variable("金额大写"), "壹仟贰佰叁拾肆元伍角");
    EXPECT_EQ(r.variable("金额小写"), "￥1234.50");
    // No company variables and no logo on a receipt.
    EXPECT_TRUE(r.variable("单位地址").isEmpty());
    EXPECT_FALSE(r.variables().contains("单位名称"));
    const QString text = pdfText(r);
    for (const char* s :
         {"利民汽配", "壹仟贰佰叁拾肆元伍角", "￥1234.50", "王师傅", "还三月货款", "建设银行"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("解放路"));
}

// A reprinted voucher carries the day it was saved and the operator who saved
// it, not today's date nor the operator reprinting it.
TEST_F(DocumentPrint, AReprintedVoucherCarriesItsDateAndOperator) {
    struct Case {
        StoredDocument kind;
        const char* table;
        const char* partnerColumn;
        const char* dateVariable;
    } cases[] = {
        {StoredDocument::SKD, "PJ_CK", "C_Name", "收款日期"},
        {StoredDocument::FKD, "PJ_RK", "Provide_Name", "付款日期"},
    };
    set.dm().context().OperatorName = "admin";
    for (const Case& c : cases) {
        const QString id = QStringLiteral("V%1").arg(c.table);
        insert(db(), c.table,
               {{"id", id},
                {c.partnerColumn, "王师傅"},
                {"Date_Time", "2024-03-05 10:20:30"},
                {"U_Name", "张会计"},
                {"dj_zt", 3}});
        output.previews.clear();
        const Report r = reprint(c.kind, id);
        EXPECT_EQ(r.variable(c.dateVariable), "2024-03-05") << c.table;
        EXPECT_EQ(r.variable("操作员"), "张会计") << c.table;
        const QString text = pdfText(r);
        for (const char* s : {"2024-03-05", "张会计"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << c.table << " " << s << "\n"
                                                             << text.toStdString();
    }
}

// A payment voucher reads its amount from SF. The figure and the words come from one rounded
// value. 0.004 rounds to nothing and reads as zero yuan. A 100010000 amount needs a zero between
// the hundred-million and ten-thousand units.
TEST_F(DocumentPrint, WordsAndFigureComeFromTheSameRoundedAmount) {
    struct Case {
        double amount;
        const char* figure;
        const char* words;
    } cases[] = {
        {1234.565, "￥1234.57", "壹仟贰佰叁拾肆元伍角柒分"}, // rounded once, not cut to 1234.56
        {80, "￥80.00", "捌拾元整"},
        {0.004, "￥0.00", "零元整"},
        {100010000, "￥100010000.00", "壹亿零壹万元整"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("FK%1").arg(++n);
        insert(db(), "PJ_RK", {{"id", id}, {"Provide_Name", "华东配件"}, {"SF", c.amount}, {"dj_zt", 3}});
        const PrintJob j = job(StoredDocument::FKD, id);
        // A payment voucher carries no company details. The shop is the payer and the supplier the
        // payee.
        EXPECT_FALSE(j.companyDetails);
        EXPECT_EQ(j.variable("付款单位"), "利民汽配");
        EXPECT_EQ(j.variable("收款单位"), "华东配件");
        EXPECT_EQ(j.variable("金额小写"), c.figure) << c.amount;
        EXPECT_EQ(j.variable("金额大写"), c.words) << c.amount;
    }
}

// Quotes, brackets and a string shaped like a field reference, all in stored values, print
// literally.
TEST_F(DocumentPrint, AQuoteOrBracketInAValuePrintsAsTyped) {
    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0003"},
            {"C_id", "00007"},
            {"C_Name", "O'Brien \"老王\" [单号]"},
            {"bz", "it's [备注] ''"},
            {"dj_zt", 1}});
    line("StockChange", "CK2024030501-0003", 4, "00001", 10, 1, {{"bz", "[RMDBDataSet1.P_Name]"}});
    const QString text = pdfText(reprint(StoredDocument::XS, "CK2024030501-0003"));
    EXPECT_TRUE(text.contains("O'Brien \"老王\" [单号]")) << text.toStdString();
    EXPECT_TRUE(text.contains("it's [备注] ''")) << text.toStdString();
    EXPECT_TRUE(text.contains("[RMDBDataSet1.P_Name]")) << text.toStdString();
}

// A customer whose type has no Customer_Type row prints an empty type. A customer no longer in
// CustomerBasic keeps the name stored on the document. Both keep their amounts.
TEST_F(DocumentPrint, SaleWithoutMatchingCategoryOrCustomerKeepsItsHeader) {
    insert(db(), "CustomerBasic", {{"C_ID", "00008"}, {"C_Name", "散客"}, {"C_Type", "00000099"}});
    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0004"},
            {"C_id", "00008"},
            {"C_Name", "散客"},
            {"YS_je", 20.0},
            {"SS_je", 20.0},
            {"dj_zt", 1},
            {"W_Name", "总库"}});
    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0005"},
            {"C_id", "00099"},
            {"C_Name", "已删除的客户"},
            {"YS_je", 30.0},
            {"dj_zt", 1}});
    line("StockChange", "CK2024030501-0004", 4, "00002", 20, 1);

    const PrintJob a = job(StoredDocument::XS, "CK2024030501-0004");
    EXPECT_EQ(a.variable("客户"), "散客");
    EXPECT_EQ(a.variable("客户类型"), "");
    EXPECT_EQ(a.variable("应收金额"), "20.00");
    EXPECT_EQ(a.lines->rowCount(), 1);
    const PrintJob b = job(StoredDocument::XS, "CK2024030501-0005");
    EXPECT_EQ(b.variable("客户"), "已删除的客户");
    EXPECT_EQ(b.variable("欠款金额"), "30.00");

    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0006"}, {"C_id", "00007"}, {"C_Name", "王师傅"}, {"dj_zt", 1}});
    const PrintJob c = job(StoredDocument::XS, "CK2024030501-0006");
    EXPECT_EQ(c.variable("客户类型"), "修理厂");
    EXPECT_EQ(c.variable("客户编号"), "00007");
}

// The line for part 00999, absent from PartBasic, still prints: 10 × 3 = 30. The imported flag 1
// on part 00001 prints as 是.
TEST_F(DocumentPrint, LineOfADeletedPartStillPrints) {
    insert(db(), "PJ_RK",
           {{"id", "RK2024030501-0001"}, {"Provide_id", "00001"}, {"YF_je", 50.0}, {"dj_zt", 1}});
    line("StockChange", "RK2024030501-0001", 2, "00001", 10, 2);
    line("StockChange", "RK2024030501-0001", 2, "00999", 10, 3);
    const PrintJob j = job(StoredDocument::RK, "RK2024030501-0001");
    ASSERT_EQ(j.lines->rowCount(), 2);
    EXPECT_EQ(j.lines->value(1, "P_ID"), "00999");
    EXPECT_EQ(j.lines->value(1, "zje"), "30");
    EXPECT_EQ(j.lines->value(0, "P_Import"), "是");
    EXPECT_EQ(j.variable("应付金额"), "50.00");
}

// 45 lines of 12.5 run over at least three pages. pdftotext separates pages with form feeds.
TEST_F(DocumentPrint, ManyLinesRunOverPagesWithRepeatedHeaders) {
    insert(db(), "PJ_CK",
           {{"id", "CK2024030501-0010"}, {"C_id", "00007"}, {"C_Name", "王师傅"}, {"dj_zt", 1}});
    for (int i = 0; i < 45; ++i)
        line("StockChange", "CK2024030501-0010", 4, i % 2 ? "00001" : "00002", 12.5, 1,
             {{"bz", QString("行%1").arg(i + 1)}});
    const Report r = reprint(StoredDocument::XS, "CK2024030501-0010");
    const int pages = r.pageCount();
    ASSERT_GE(pages, 3);
    const QStringList texts = pdfText(r).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(texts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains("CK2024030501-0010")) << p;
        EXPECT_TRUE(texts[p].contains("配件名称")) << p; // the column header again
        QString squeezed = texts[p];
        squeezed.remove(QRegularExpression("\\s"));
        // Whitespace is removed first, because the layout can put spaces inside the page footer.
        EXPECT_TRUE(squeezed.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(pages))) << p;
    }
    EXPECT_TRUE(texts[0].contains("利民汽配"));
    EXPECT_TRUE(texts[pages - 1].contains("行45"));
    EXPECT_TRUE(texts[pages - 1].contains("562.50")); // 45 × 12.50 in the totals row
}

// On a repair order, wx_zt 0 marks part lines and 1 marks labour lines; labour takes its name from
// RepairBasic. Debt: 1080.5 − 1000 − 0.5 = 80.
TEST_F(DocumentPrint, RepairOrderPrintsPartsLabourAndWords) {
    insert(db(), "RepairBasic", {{"R_ID", "R01"}, {"R_Name", "更换机油"}});
    insert(db(), "PJ_CK",
           {{"id", "WX20240305102030"},
            {"C_Name", "王师傅"},
            {"Linkman", "王五"},
            {"CarNO", "浙A12345"},
            {"CType", "大众帕萨特"},
            {"JC_Date_Time", "2024-03-06"},
            {"Other_je", 15.0},
            {"YS_je", 1080.5},
            {"SS_je", 1000.0},
            {"YH_je", 0.5},
            {"dj_zt", 4}});
    line("StockChange", "WX20240305102030", 6, "00001", 35, 2, {{"wx_zt", 0}});
    line("StockChange", "WX20240305102030", 6, "R01", 80, 1.5,
         {{"wx_zt", 1}, {"ze", 120.0}, {"Personnel_Name_wx", "赵师傅"}});
    const PrintJob j = job(StoredDocument::WXD, "WX20240305102030");
    EXPECT_EQ(j.lines->rowCount(), 1);
    ASSERT_EQ(j.labour->rowCount(), 1);
    EXPECT_EQ(j.labour->value(0, "R_Name"), "更换机油");
    EXPECT_EQ(j.labour->value(0, "Personnel_Name"), "赵师傅");
    EXPECT_EQ(j.labour->value(0, "ze"), "120");
    struct Case {
        const char* variable;
        const char* value;
    } cases[] = {{"费用大写", "壹仟零捌拾元伍角"},
                 {"费用小写", "1080.50"},
                 {"实收大写", "壹仟元整"},
                 {"实收小写", "1000.00"},
                 {"优惠金额", "0.50"},
                 {"欠款金额", "80.00"},
                 {"其它费用", "15.00"},
                 {"车牌号码", "浙A12345"},
                 {"品牌车型", "大众帕萨特"}};
    for (const Case& c : cases)
        EXPECT_EQ(j.variable(c.variable), c.value) << c.variable;

    const QString text = pdfText(reprint(StoredDocument::WXD, "WX20240305102030"));
    for (const char* s : {"更换机油", "赵师傅", "壹仟零捌拾元伍角", "1080.50", "浙A12345", "机油滤清器"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;

    // Without labour lines the labour table is there, empty.
    insert(db(), "PJ_CK", {{"id", "WX20240305110000"}, {"C_Name", "王师傅"}, {"dj_zt", 4}});
    line("StockChange", "WX20240305110000", 6, "00002", 35, 1, {{"wx_zt", 0}});
    // An order with no labour lines still has a labour set, with no rows.
    const PrintJob empty = job(StoredDocument::WXD, "WX20240305110000");
    EXPECT_EQ(empty.labour->rowCount(), 0);
    EXPECT_EQ(empty.lines->rowCount(), 1);
}

TEST_F(DocumentPrint, EstimateShowsItemNamesAndLineRemarks) {
    // Every Quotations row repeats the header fields and holds one line; WX_ZT picks parts (0) or
    // labour (1).
    const auto row = [&](int kind, const char* part, const char* name, double dj, double sl, double zje,
                         const char* remark) {
        insert(db(), "Quotations",
               {{"id", "GJ20240305"},
                {"C_Name", "王师傅"},
                {"C_Type", "丰田卡罗拉"},
                {"Fault", "异响"},
                {"Other_je", 12.5},
                {"PJ_je", 70.0},
                {"WX_je", 100.004},
                {"bz", "整单备注"},
                {"P_ID", part},
                {"P_Name", name},
                {"dj", dj},
                {"sl", sl},
                {"zje", zje},
                {"P_bz", remark},
                {"WX_ZT", kind},
                {"Replace_ZT", 1}});
    };
    row(0, "00001", "机油滤清器", 35, 2, 70, "原厂");
    row(1, "R01", "四轮定位", 100.004, 1, 100.004, "加急");
    const PrintJob j = job(StoredDocument::GJD, "GJ20240305");
    EXPECT_EQ(j.labour->value(0, "R_Name"), "四轮定位");
    EXPECT_EQ(j.labour->value(0, "ze"), "100.004");
    EXPECT_EQ(j.lines->value(0, "bz"), "原厂");
    EXPECT_EQ(j.labour->value(0, "bz"), "加急");
    EXPECT_EQ(j.lines->value(0, "Replace_ZT"), "是");
    EXPECT_EQ(j.variable("其它费用"), "12.5");
    // 70 + 100.004 + 12.5 = 182.504, which prints as 182.50.
    EXPECT_EQ(j.variable("费用小写"), "182.50");
    EXPECT_EQ(j.variable("费用大写"), "壹佰捌拾贰元伍角");
    EXPECT_EQ(j.variable("品牌车型"), "丰田卡罗拉");
    EXPECT_EQ(j.variable("故障问题"), "异响");
    EXPECT_EQ(j.variable("备注"), "整单备注");
}

// Zt 7 rows leave the first warehouse and Zt 8 rows enter the second. Only the receiving rows
// become lines, with positive quantities. Each warehouse variable comes from its own side.
TEST_F(DocumentPrint, TransferPrintsReceivingLinesWithBothWarehouses) {
    line("StockChange", "DB2024030501-0001", 7, "00001", 20, -4,
         {{"W_Name", "一号库"}, {"Ztsm", "调拔出库"}});
    line("StockChange", "DB2024030501-0001", 8, "00001", 20, 4, {{"W_Name", "二号库"}, {"Ztsm", "调拔入库"}});
    line("StockChange", "DB2024030501-0001", 7, "00002", 15, -1,
         {{"W_Name", "一号库"}, {"Ztsm", "调拔出库"}});
    line("StockChange", "DB2024030501-0001", 8, "00002", 15, 1, {{"W_Name", "二号库"}, {"Ztsm", "调拔入库"}});
    const PrintJob j = job(StoredDocument::DBD, "DB2024030501-0001");
    ASSERT_EQ(j.lines->rowCount(), 2);
    EXPECT_EQ(j.lines->value(0, "sl"), "4");
    EXPECT_EQ(j.variable("发货仓库"), "一号库");
    EXPECT_EQ(j.variable("收货仓库"), "二号库");
    EXPECT_EQ(j.variable("经办人"), "李四");
    EXPECT_EQ(j.variable("单号"), "DB2024030501-0001");
}

// The header's warehouse and date come from the first line. −2.5 × 10 prints as quantity 2.5,
// amount 25.
TEST_F(DocumentPrint, LossNoteTakesItsHeaderFromTheFirstLine) {
    line("StockChange", "BS2024030501-0001", 9, "00001", 30, -1, {{"Ztsm", "配件报损"}});
    line("StockChange", "BS2024030501-0001", 9, "00002", 10, -2.5, {{"Ztsm", "配件报损"}});
    const PrintJob j = job(StoredDocument::BSD, "BS2024030501-0001");
    ASSERT_EQ(j.lines->rowCount(), 2);
    EXPECT_EQ(j.lines->value(1, "sl"), "2.5");
    EXPECT_EQ(j.lines->value(1, "zje"), "25");
    EXPECT_EQ(j.variable("报损仓库"), "总库");
    EXPECT_EQ(j.variable("日期"), "2024-03-05 10:20:30");
    EXPECT_EQ(j.variable("单号"), "BS2024030501-0001");
    // Not a gain note.
    EXPECT_EQ(job(StoredDocument::BYD, "BS2024030501-0001").lines->rowCount(), 0);
}

// A note reprinted for an operator who may not see costs leaves its line
// prices, line amounts and their total blank: the total never prints as
// 0.00 where the lines hold 12.50. The quantities still add up, and with
// the costs shown the total is the lines'.
TEST_F(DocumentPrint, AHiddenTotalPrintsBlankNeverZero) {
    line("StockChange", "DB2024030501-0001", 7, "00001", 5, -2.5, {{"Ztsm", "调拔出库"}});
    line("StockChange", "DB2024030501-0001", 8, "00001", 5, 2.5,
         {{"W_Name", "二号库"}, {"Ztsm", "调拔入库"}});
    line("StockChange", "BS2024030501-0001", 9, "00001", 5, -2.5, {{"Ztsm", "配件报损"}});
    line("StockChange", "BY2024030501-0001", 10, "00001", 5, 2.5, {{"Ztsm", "配件报溢"}});
    const std::pair<StoredDocument, const char*> notes[] = {{StoredDocument::DBD, "DB2024030501-0001"},
                                                            {StoredDocument::BSD, "BS2024030501-0001"},
                                                            {StoredDocument::BYD, "BY2024030501-0001"}};
    for (const auto& [kind, id] : notes)
        for (const bool costs : {true, false}) {
            SCOPED_TRACE(std::string(id) + (costs ? " with costs" : " without"));
            output.previews.clear();
            DocumentPrinter(set.dm(), messages, {}, costs).print(kind, id);
            ASSERT_EQ(output.previews.size(), 1u);
            QStringList texts;
            for (int p = 0; p < output.previews[0].pageCount(); ++p)
                texts << output.previews[0].pageTexts(p);
            EXPECT_TRUE(texts.contains("2.5")) << texts.join('|').toStdString();
            EXPECT_EQ(texts.contains("12.50"), costs) << texts.join('|').toStdString();
            EXPECT_FALSE(texts.contains("0.00")) << texts.join('|').toStdString();
        }
    EXPECT_TRUE(messages.log.empty());
}

// An unknown number previews with empty document variables. The company name is still filled in,
// and the line set exists with no rows.
TEST_F(DocumentPrint, UnknownNumberPreviewsEmpty) {
    const Report r = reprint(StoredDocument::RK, "RK-none");
    EXPECT_EQ(r.variable("供货商"), "");
    EXPECT_EQ(r.variable("应付金额"), "");
    EXPECT_EQ(r.variable("单位名称"), "利民汽配");
    ASSERT_NE(r.dataSet("RMDBDataSet1"), nullptr);
    EXPECT_EQ(r.dataSet("RMDBDataSet1")->rowCount(), 0);
}

TEST_F(DocumentPrint, MissingTemplateIsReportedAndNothingPrints) {
    QFile::remove(set.folder().file("report/xsd.rmf"));
    insert(db(), "PJ_CK", {{"id", "CK1"}, {"C_Name", "王师傅"}, {"dj_zt", 1}});
    DocumentPrinter(set.dm(), messages).PrintXS("CK1");
    EXPECT_TRUE(output.previews.empty());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    // The message gives the template's full path under the program folder.
    EXPECT_EQ(messages.log[0].text, "报表模板不存在：" + ProgramFolder::file("report/xsd.rmf"));

    // After a posting, too: reported, not sent to the printer.
    PrintJob j;
    j.templateFile = "xsd.rmf";
    // Printing a posted job with the template gone is also refused, and nothing reaches the
    // printer.
    EXPECT_FALSE(ReportKit::run(j, set.dm().context(), messages, ReportKit::Mode::Print));
    EXPECT_TRUE(output.prints.empty());
    EXPECT_EQ(messages.log.size(), 2u);

    QFile damaged(set.folder().file("report/rkd.rmf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A template file that cannot be parsed gives its own message, and nothing is previewed.
    damaged.write("{ broken");
    damaged.close();
    DocumentPrinter(set.dm(), messages).PrintRK("RK1");
    EXPECT_TRUE(output.previews.empty());
    ASSERT_EQ(messages.log.size(), 3u);
    EXPECT_TRUE(messages.log[2].text.startsWith("报表模板无法读取：")) << messages.log[2].text.toStdString();
}

// A print that fails after a posting says that the document was saved.
TEST_F(DocumentPrint, APrintFailingAfterAPostingSaysTheDocumentWasSaved) {
    // printPosted returns nothing when the print succeeds. Otherwise it returns the failure
    // prefixed with a note that the document was saved. The cases share one fixture, and the
    // template is removed only in the last case.
    struct Case {
        const char* name;
        QString printerFailure;
        bool removeTemplate;
        QString text;
    };
    const Case cases[] = {
        {"printer fails", "打印失败：HP LaserJet", false, "单据已保存，打印失败：HP LaserJet"},
        {"printed", "", false, {}},
        {"template missing",
         {},
         true,
         "单据已保存，打印失败：报表模板不存在：" + ProgramFolder::file("report/rkd.rmf")},
    };
    for (const Case& c : cases) {
        output.failure = c.printerFailure;
        if (c.removeTemplate) QFile::remove(set.folder().file("report/rkd.rmf"));
        PrintJob j;
        j.templateFile = "rkd.rmf";
        const std::optional<QString> text = ReportKit::printPosted(j, set.dm().context());
        if (c.text.isEmpty())
            EXPECT_FALSE(text.has_value()) << c.name;
        else
            EXPECT_EQ(text.value_or(QString()), c.text) << c.name;
    }
}

// The designer on a template that is not there says so before it shows an
// empty page; on one that is there it says nothing.
TEST_F(DocumentPrint, TheDesignerOnAMissingTemplateSaysItIsMissing) {
    QFile::remove(set.folder().file("report/xsd.rmf"));
    for (const char* file : {"xsd.rmf", "rkd.rmf"}) {
        messages.log.clear();
        ModalScript script;
        // Rejects the designer window as soon as it opens.
        script.then([](QDialog& d) { d.reject(); });
        ReportKit::openDesigner(file, messages);
        // The message shows the path with native separators.
        const QString path = QDir::toNativeSeparators(ProgramFolder::file(QStringLiteral("report/") + file));
        if (QString(file) == "xsd.rmf") {
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].caption, "系统信息");
            EXPECT_EQ(messages.log[0].text, "模板文件不存在：" + path + "，将新建空白模板。");
        } else {
            EXPECT_TRUE(messages.log.empty());
        }
    }
}

// A 40×20 JPEG logo is loaded into the object named Picture1. Loading the same report again with
// no logo clears the picture.
TEST_F(DocumentPrint, LogoGoesIntoPicture1OrIsCleared) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buf, "JPEG"));

    std::optional<Report> r = ReportKit::loadTemplate("xsd.rmf", messages);
    ASSERT_TRUE(r);
    const ReportObject* picture = r->reportTemplate().findObject("Picture1");
    ASSERT_NE(picture, nullptr);
    set.dm().context().CompanyLogo = jpeg;
    ReportKit::LoadReport(*r, set.dm().context());
    EXPECT_EQ(r->picture(*picture).size(), QSize(40, 20));
    EXPECT_EQ(r->variable("单位联系电话"), "0571-88886666");

    set.dm().context().CompanyLogo.clear();
    ReportKit::LoadReport(*r, set.dm().context());
    EXPECT_TRUE(r->picture(*picture).isNull());
}

TEST_F(DocumentPrint, PrintAfterPostingGoesToThePrinter) {
    PrintJob j;
    j.templateFile = "rkd.rmf";
    j.set("供货商", "华东配件");
    j.lines = ReportDataSet({"P_Name", "sl"});
    j.lines->addRow({"机油滤清器", "2"});
    // A hand-built job in Print mode goes to the printer only, never to preview. The company name
    // is added, and the job's lines become RMDBDataSet1.
    EXPECT_TRUE(ReportKit::run(j, set.dm().context(), messages, ReportKit::Mode::Print));
    ASSERT_EQ(output.prints.size(), 1u);
    EXPECT_TRUE(output.previews.empty());
    EXPECT_EQ(output.prints[0].variable("单位名称"), "利民汽配");
    EXPECT_EQ(output.prints[0].dataSet("RMDBDataSet1")->value(0, "P_Name"), "机油滤清器");
}

// Every shipped template prints every variable its print routines set and
// the company details where they apply.
TEST_F(DocumentPrint, EveryShippedTemplatePrintsEveryVariable) {
    // Every variable named by the template's designer tokens gets a unique marker, and every
    // marker must appear on some page. Tokens containing '.' are fields and are skipped.
    const char* files[] = {"rkd.rmf", "thd.rmf", "xsd.rmf", "xsthd.rmf", "wxd.rmf",  "gjd.rmf", "dbd.rmf",
                           "bsd.rmf", "byd.rmf", "fkd.rmf", "skd.rmf",   "mrbb.rmf", "mybb.rmf"};
    for (const char* file : files) {
        std::optional<Report> r = ReportKit::loadTemplate(file, messages);
        ASSERT_TRUE(r) << file;
        QMap<QString, QString> markers;
        int n = 0;
        for (const QString& token : ReportKit::designerTokens(file)) {
            if (token.contains('.')) continue; // a field, not a variable
            // The number is zero-padded to two digits, so token 1 gets Q01Z. The Q…Z shape is
            // unlikely to appear in template text by chance.
            const QString marker = QStringLiteral("Q%1Z").arg(++n, 2, 10, QChar('0'));
            markers[token] = marker;
            r->setVariable(token, marker);
        }
        QStringList printed;
        for (int p = 0; p < r->pageCount(); ++p)
            printed << r->pageTexts(p);
        const QString all = printed.join('\n');
        for (auto it = markers.cbegin(); it != markers.cend(); ++it)
            EXPECT_TRUE(all.contains(it.value())) << file << " " << it.key().toStdString();
    }
    EXPECT_TRUE(messages.log.empty());
}

// A unit price prints with every decimal it keeps (two to four), in the
// preview and on paper, so that price × quantity can be checked against the
// printed amount: 10.1234 × 3 = 30.37, not 10.12 × 3 = 30.37.
TEST_F(DocumentPrint, PricesPrintWithEveryDecimalTheyKeep) {
    insert(db(), "RepairBasic", {{"R_ID", "R01"}, {"R_Name", "更换机油"}});
    insert(db(), "PJ_RK",
           {{"id", "CG2024030501-0001"},
            {"Date_Time", "2024-03-05 10:20:30"},
            {"Provide_id", "00001"},
            {"Provide_Name", "华东配件"},
            {"W_Name", "总库"},
            {"YF_je", 55.37},
            {"dj_zt", 1}});
    // 10.1234 × 3 = 30.3702, printed 30.37. 12.5 prints as 12.50 and is never cut to 12.5. 25.1234
    // × 2 = 50.2468, printed 50.25.
    line("StockChange", "CG2024030501-0001", 1, "00001", 10.1234, 3);
    line("StockChange", "CG2024030501-0001", 1, "00002", 12.5, 2);
    line("StockChange", "CG2024030501-0002", 1, "00002", 0.005, 1);
    insert(db(), "PJ_RK", {{"id", "CG2024030501-0002"}, {"Provide_Name", "华东配件"}, {"dj_zt", 1}});
    insert(db(), "PJ_CK", {{"id", "WX20240305102030"}, {"C_Name", "王师傅"}, {"YS_je", 69.0}, {"dj_zt", 4}});
    line("StockChange", "WX20240305102030", 6, "00001", 25.1234, 2, {{"wx_zt", 0}});
    line("StockChange", "WX20240305102030", 6, "R01", 12.125, 1.5,
         {{"wx_zt", 1}, {"ze", 18.19}, {"Personnel_Name_wx", "赵师傅"}});

    struct Case {
        StoredDocument kind;
        const char* id;
        std::vector<const char*> shown; // cells printed exactly so
        std::vector<const char*> cut;   // what a two-decimal price would print
    } cases[] = {
        {StoredDocument::RK, "CG2024030501-0001", {"10.1234", "30.37", "12.50", "25.00"}, {"10.12", "12.5"}},
        {StoredDocument::RK, "CG2024030501-0002", {"0.005", "0.00"}, {"0.01"}},
        {StoredDocument::WXD,
         "WX20240305102030",
         {"25.1234", "50.25", "12.125", "18.19"},
         {"25.12", "12.13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        output.previews.clear();
        const Report r = reprint(c.kind, c.id);
        QStringList preview;
        for (int p = 0; p < r.pageCount(); ++p)
            preview << r.pageTexts(p);
        const QString text = pdfText(r);
        for (const char* s : c.shown) {
            EXPECT_TRUE(preview.contains(QString::fromUtf8(s))) << s << "\n"
                                                                << preview.join('|').toStdString();
            // The match is anchored on whitespace or line ends, so "30.37" must be a whole token
            // and cannot match inside a longer number.
            EXPECT_TRUE(text.contains(
                QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(s)))))
                << s << "\n"
                << text.toStdString();
        }
        for (const char* s : c.cut) {
            EXPECT_FALSE(preview.contains(QString::fromUtf8(s))) << s;
            EXPECT_FALSE(text.contains(
                QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(s)))))
                << s << "\n"
                << text.toStdString();
        }
    }
}
