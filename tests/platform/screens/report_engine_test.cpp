/*
 * Exercises the report engine without a screen for most tests. ReportDecimal formats and sums
 * numbers kept as text. Report expands bracket tokens, splits bands over pages and exports PDF,
 * which is read back through the pdftotext tool. ReportTemplate serialises to bytes and files,
 * keeps its bands in a fixed order and refuses oversized files. The preview tests drive
 * showReportPreview with ModalScript, answering each dialog in the order it opens. Most tests
 * share voucher() and the lines(n) data set.
 */
#include "datagrid.h"
#include "filelimits.h"
#include "modals.h"
#include "reportengine.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// An empty format means the value prints as it is, with no rounding.
ReportObject text(const QString& name, double x, double y, double w, double h, const QString& t,
                  const QString& format = QString()) {
    ReportObject o;
    o.type = ReportObjectType::Text;
    o.name = name;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = t;
    o.format = format;
    return o;
}

ReportBand band(BandType type, double height, QList<ReportObject> objects,
                const QString& dataSet = QString()) {
    ReportBand b;
    b.type = type;
    // The name is the band type key followed by the data set name, for example "data" +
    // "RMDBDataSet1".
    b.name = bandTypeKey(type) + dataSet;
    b.height = height;
    b.dataSet = dataSet;
    b.objects = objects;
    return b;
}

// A voucher on A5 landscape: title, repeated page header, a ruled line table
// with totals, summary and numbered page footer.
ReportTemplate voucher() {
    ReportTemplate t;
    t.page.width = 210;
    t.page.height = 148;
    // Left, top, right and bottom margins leave 190 x 132 mm to print on, which is why the
    // full-width texts are 190 mm.
    t.page.margins = QMarginsF(10, 8, 10, 8);
    t.bands << band(BandType::Title, 12, {text("Memo1", 0, 0, 190, 10, "[单位名称]")});
    ReportObject pic;
    pic.type = ReportObjectType::Picture;
    pic.name = "Picture1";
    pic.x = 0;
    pic.y = 0;
    pic.w = 10;
    pic.h = 10;
    // Picture1 sits beside Memo1 in the Title band for the picture tests.
    t.bands[0].objects << pic;
    t.bands << band(BandType::PageHeader, 10, {text("Memo2", 0, 0, 190, 8, "销售单 单号：[单号]")});
    t.bands << band(BandType::ColumnHeader, 7, {text("Memo3", 0, 0, 60, 7, "配件名称")}, "RMDBDataSet1");
    // The Data band holds line number, name and amount, with the amount formatted to two decimals.
    t.bands << band(BandType::Data, 6,
                    {text("Memo4", 0, 0, 15, 6, "[Line#]"),
                     text("Memo5", 15, 0, 80, 6, "[RMDBDataSet1.P_Name]"),
                     text("Memo6", 95, 0, 40, 6, "[RMDBDataSet1.zje]", "0.00")},
                    "RMDBDataSet1");
    t.bands << band(BandType::ColumnFooter, 7,
                    {text("Memo7", 0, 0, 130, 7, "合计 [SUM(RMDBDataSet1.zje)]", "0.00")}, "RMDBDataSet1");
    t.bands << band(BandType::Summary, 14, {text("Memo8", 0, 0, 190, 7, "备注：[备注]")});
    t.bands << band(BandType::PageFooter, 6, {text("Memo9", 0, 0, 190, 6, "第[Page#]页 共[TotalPages]页")});
    return t;
}

// Amounts are "i.005", so two-decimal rounding is tested on every row. Row 3 is "3.005", giving
// "3.01". Rows 1 to 3 sum to 6.015, and 30 rows sum to 465 + 0.15 = 465.15.
ReportDataSet lines(int count) {
    ReportDataSet ds({"P_ID", "P_Name", "zje"});
    for (int i = 1; i <= count; ++i)
        ds.addRow({QString::number(i), QStringLiteral("配件%1").arg(i), QStringLiteral("%1.005").arg(i)});
    return ds;
}

// With -layout and "-" as the output, pdftotext writes the text to standard output, with a form
// feed after each page. The wait has no time limit.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportDecimal, FormatsAndSumsExactly) {
    struct Case {
        QString text;
        int decimals;
        QString expected;
    } cases[] = {
        {"12.345", 2, "12.35"},  {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"},
        {"99.995", 2, "100.00"}, {"-0.004", 2, "0.00"}, {"80", 2, "80.00"},
        {".5", 0, "1"},          {"3", 3, "3.000"},     {"abc", 2, "abc"},
        {"12.5元", 2, "12.5元"}, {"", 2, ""},           {"0.0001", 4, "0.0001"},
    };
    // Rounding is half away from zero on the decimal text, so "1.005" gives 1.01 where a binary
    // double would give 1.00. "99.995" carries to 100.00, a negative rounded to zero loses its
    // sign, and text that is not a plain number comes back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(ReportDecimal::format(c.text, c.decimals), c.expected) << c.text.toStdString();

    EXPECT_EQ(ReportDecimal::sum({"0.1", "0.2"}), "0.3");
    // Empty and non-numeric entries are skipped: 10 - 2.5 = 7.5. An empty list sums to "0".
    EXPECT_EQ(ReportDecimal::sum({"10", "-2.5", "", "x"}), "7.5");
    EXPECT_EQ(ReportDecimal::sum({}), "0");
    EXPECT_EQ(ReportDecimal::decimalsOf("0.00"), 2);
    // -1 means the pattern asks for no formatting.
    EXPECT_EQ(ReportDecimal::decimalsOf(""), -1);
}

// "0.00##" prints two to four decimals, as many as the value has: a price
// reads as it is kept. "0.00" and "" print as before.
TEST(ReportDecimal, OptionalDecimalsPrintOnlyWhenTheValueHasThem) {
    struct Case {
        QString text;
        QString pattern;
        QString expected;
    } cases[] = {
        {"25.1234", "0.00##", "25.1234"}, {"10.1", "0.00##", "10.10"}, {"0.005", "0.00##", "0.005"},
        {"12", "0.00##", "12.00"},        {"-0.5", "0.00##", "-0.50"}, {"1.23456", "0.00##", "1.2346"},
        {"abc", "0.00##", "abc"},         {"", "0.00##", ""},          {"25.1234", "0.00", "25.12"},
        {"25.1234", "", "25.1234"},       {"2.50", "0.##", "2.5"},     {"3", "0.##", "3"},
    };
    // In a pattern, '0' decimals are always printed and '#' decimals only when the value has them.
    // "0.00##" keeps 2 to 4 decimals, rounding "1.23456" to 1.2346, and "0.##" drops trailing
    // zeros.
    for (const Case& c : cases)
        EXPECT_EQ(ReportDecimal::formatBy(c.text, c.pattern), c.expected)
            << c.text.toStdString() << " " << c.pattern.toStdString();
    // Both '0' and '#' places count toward the maximum.
    EXPECT_EQ(ReportDecimal::decimalsOf("0.00##"), 4);
}

TEST(ReportText, ValuesPrintAsTypedAndTokensResolve) {
    Report r(voucher());
    r.setDataSet("RMDBDataSet1", lines(3));
    // This value contains [备注] and quotes to prove that expanded text is not scanned again for
    // tokens.
    r.setVariable("单位名称", "[备注] O'Brien \"汽配\" ''");
    r.setVariable("备注", "x");
    ReportObject o = text("T", 0, 0, 10, 5, "");

    struct Case {
        QString text;
        QString format;
        int row;
        QString expected;
    } cases[] = {
        // A value is never read again for tokens: brackets and quotes stay.
        {"[单位名称]", "", -1, "[备注] O'Brien \"汽配\" ''"},
        {"备注：[备注]!", "", -1, "备注：x!"},
        {"[未设置]", "", -1, ""},
        {"[RMDBDataSet1.P_Name]", "", 1, "配件2"},
        {"[rmdbdataset1.p_name]", "", -1, "配件1"},
        {"[RMDBDataSet1.zje]", "0.00", 2, "3.01"},
        {"[RMDBDataSet1.nofield]", "", 0, ""},
        {"[SUM(RMDBDataSet1.zje)]", "0.00", -1, "6.02"},
        {"[SUM(RMDBDataSet1.zje)]", "", -1, "6.015"},
        {"[Line#]", "", 1, "2"},
        {"[Page#]/[TotalPages]", "", -1, "2/5"},
        {"[ 单位名称", "", -1, "[ 单位名称"},
    };
    for (const Case& c : cases) {
        o.text = c.text;
        o.format = c.format;
        // The last two arguments are the page and the page count, giving "2/5". Row -1 reads the
        // first row. Field and data set names match in any case, and [Line#] counts rows from 1.
        // SUM covers every row whatever the row argument. An unknown variable or field gives empty
        // text, and an unclosed bracket stays as typed.
        EXPECT_EQ(r.expandText(o, "RMDBDataSet1", c.row, 2, 5), c.expected) << c.text.toStdString();
    }
}

TEST(ReportLayout, ManyLinesRunOverPagesWithRepeatedHeaders) {
    Report r(voucher());
    r.setDataSet("RMDBDataSet1", lines(40));
    r.setVariable("单号", "CK2024010101-0001");
    // Each page lists its placed bands with the band index, the data row and the top in
    // millimetres.
    const QList<ReportPageLayout> pages = r.layout();
    ASSERT_GE(pages.size(), 3);

    const ReportTemplate& t = r.reportTemplate();
    int nextRow = 0;
    for (int p = 0; p < pages.size(); ++p) {
        QList<BandType> types;
        for (const ReportPlacedBand& pb : pages[p].bands) {
            types << t.bands[pb.band].type;
            if (t.bands[pb.band].type == BandType::Data) {
                // Data rows come in order, each exactly once, across all pages.
                EXPECT_EQ(pb.row, nextRow++);
            }
            // Nothing runs into the page footer or off the paper.
            if (t.bands[pb.band].type != BandType::PageFooter) {
                // Bands must end above 148 - 8 - 6 = 134 mm: the paper height, less the bottom
                // margin, less the page footer. The 1e-6 absorbs floating-point sums.
                EXPECT_LE(pb.top + t.bands[pb.band].height,
                          t.page.height - t.page.margins.bottom() - 6 + 1e-6);
            }
        }
        EXPECT_EQ(types.count(BandType::Title), p == 0 ? 1 : 0);
        EXPECT_EQ(types.count(BandType::PageHeader), 1);
        // A last page holding only the summary carries no column header. Every other page repeats
        // it.
        EXPECT_EQ(types.count(BandType::ColumnHeader),
                  p == pages.size() - 1 && !types.contains(BandType::Data) ? 0 : 1);
        EXPECT_EQ(types.count(BandType::PageFooter), 1);
        EXPECT_EQ(types.count(BandType::Summary), p == pages.size() - 1 ? 1 : 0);
    }
    EXPECT_EQ(nextRow, 40);
}

TEST(ReportLayout, NoLinesStillPrintsHeaderFooterAndSummaryOnOnePage) {
    Report r(voucher());
    const QList<ReportPageLayout> pages = r.layout();
    ASSERT_EQ(pages.size(), 1);
    // Without a data set there are no Data bands, but the column header and footer still print
    // once.
    EXPECT_EQ(pages[0].bands.size(), 6); // title, header, column header and footer, summary, page footer
}

TEST(ReportLayout, OversizedBandIsPlacedOnceNotPushedForever) {
    ReportTemplate t = voucher();
    // Index 5 is the Summary band. At 500 mm it can never fit the 132 mm page, so the layout must
    // end after two pages instead of moving it to new pages endlessly.
    t.bands[5].height = 500; // summary taller than the paper
    Report r(t);
    r.setDataSet("RMDBDataSet1", lines(2));
    EXPECT_EQ(r.layout().size(), 2);
}

TEST(ReportPdf, PagesCarryHeaderNumbersAndTypedValues) {
    QTemporaryDir dir;
    Report r(voucher());
    r.setDataSet("RMDBDataSet1", lines(30));
    // Brackets and quotes in variable values must reach the PDF literally. The title, with its
    // company name, appears only on page 1.
    r.setVariable("单位名称", "老王汽配 O'Neil [单号]");
    r.setVariable("单号", "CK2024010101-0007");
    r.setVariable("备注", "尽快\"发货\"");
    const QString pdf = dir.filePath("out.pdf");
    QString error;
    ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();

    // SkipEmptyParts drops the empty piece after the final form feed.
    const QStringList pages = pdfText(pdf).split('\f', Qt::SkipEmptyParts);
    const int count = r.pageCount();
    ASSERT_GE(count, 2);
    ASSERT_GE(pages.size(), count);
    for (int p = 0; p < count; ++p) {
        EXPECT_TRUE(pages[p].contains("CK2024010101-0007")) << p;
        // The page footer numbers pages from 1: page index p prints as p + 1 of count.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(count))) << p;
    }
    EXPECT_TRUE(pages[0].contains("老王汽配 O'Neil [单号]"));
    EXPECT_FALSE(pages[1].contains("老王汽配"));
    EXPECT_TRUE(pages[count - 1].contains("尽快\"发货\""));
    // The column footer total over 30 lines is 465.15, as traced in lines().
    EXPECT_TRUE(pages[count - 1].contains(QStringLiteral("合计 %1").arg("465.15")));
}

TEST(ReportPicture, OnlyANamedPictureObjectTakesAPicture) {
    Report r(voucher());
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Picture objects accept an image, and a null image clears it. Text objects and unknown names
    // are refused.
    EXPECT_TRUE(r.setPicture("Picture1", logo));
    EXPECT_EQ(r.picture(*r.reportTemplate().findObject("Picture1")).size(), QSize(20, 10));
    EXPECT_TRUE(r.setPicture("Picture1", QImage()));
    EXPECT_TRUE(r.picture(*r.reportTemplate().findObject("Picture1")).isNull());
    EXPECT_FALSE(r.setPicture("Memo1", logo));    // a text, not a picture
    EXPECT_FALSE(r.setPicture("Picture9", logo)); // no such object
}

TEST(ReportTemplateFile, RoundTripsAndRejectsDamagedFiles) {
    const ReportTemplate t = voucher();
    ReportTemplate back;
    QString error;
    // A round trip through bytes must give an equal template.
    ASSERT_TRUE(ReportTemplate::fromBytes(t.toBytes(), &back, &error)) << error.toStdString();
    EXPECT_EQ(back, t);

    // Empty input, malformed JSON, a foreign format, a top-level array and an unknown band type
    // must each fail with a non-empty error.
    const QByteArray bad[] = {
        "", "{ not json", "{\"format\":\"other\"}", "[1,2]",
        "{\"format\":\"partshop-report\",\"version\":1,\"bands\":[{\"type\":\"bogus\"}]}"};
    for (const QByteArray& b : bad) {
        error.clear();
        EXPECT_FALSE(ReportTemplate::fromBytes(b, &back, &error)) << b.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ReportTemplateFile, AFileFarBeyondAnyTemplatesSizeIsRefusedUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("xsd.rmf");
    ReportTemplate t = voucher();
    QString error;
    ASSERT_TRUE(t.saveFile(path, &error));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Resizing past the limit makes the file too large without writing that much data. The
        // error must be exactly FileLimits::tooLarge for this path, not a parse error.
        ASSERT_TRUE(f.resize(FileLimits::ReportTemplate + 1)); // sparse: nothing is written
    }
    ReportTemplate loaded;
    EXPECT_FALSE(loaded.loadFile(path, &error));
    EXPECT_EQ(error, FileLimits::tooLarge(path, FileLimits::ReportTemplate));
    EXPECT_TRUE(error.contains(QStringLiteral("太大")));
    EXPECT_TRUE(error.contains(path));
}

TEST(ReportTemplateBands, NewBandsGoWhereTheyBelong) {
    ReportTemplate t;
    // The bands are inserted out of order. The expected order groups each data set's column
    // header, data and column footer together, with data sets kept in the order they came.
    t.insertBand(band(BandType::PageFooter, 5, {}));
    t.insertBand(band(BandType::Data, 5, {}, "RMDBDataSet1"));
    t.insertBand(band(BandType::Title, 5, {}));
    t.insertBand(band(BandType::Data, 5, {}, "RMDBDataSet2"));
    t.insertBand(band(BandType::ColumnFooter, 5, {}, "RMDBDataSet1"));
    t.insertBand(band(BandType::ColumnHeader, 5, {}, "RMDBDataSet1"));
    t.insertBand(band(BandType::Summary, 5, {}));
    t.insertBand(band(BandType::PageHeader, 5, {}));
    QStringList order;
    for (const ReportBand& b : t.bands)
        order << bandTypeKey(b.type) + b.dataSet.right(1);
    EXPECT_EQ(order.join(' '), "title pageHeader columnHeader1 data1 columnFooter1 data2 summary pageFooter");
}

namespace {

// "导出PDF" of the preview opens in the documents (or program) folder with
// the document's number as the name, and writes the file chosen there.
TEST(ReportPreview, ExportPdfProposesTheNumberInTheDocumentsFolder) {
    const QString folder = DataGrid::startFolder();
    struct Case {
        const char* fileName;
        QString proposed;
    };
    // The name is trimmed and '/' and ':' become '_'. An empty name proposes only the folder.
    const Case cases[] = {
        {"CK2024030501-0001", folder + "/CK2024030501-0001.pdf"},
        {"  XS/01:2 ", folder + "/XS_01_2.pdf"},
        {"", folder},
    };
    for (const Case& c : cases) {
        Report r(voucher());
        r.setFileName(c.fileName);
        EXPECT_EQ(proposedPdfPath(r), c.proposed) << c.fileName;
    }

    QTemporaryDir out;
    Report r(voucher());
    r.setFileName("CK2024030501-0001");
    ModalScript script;
    QString shownFolder;
    QString shownName;
    script
        .then([&](QDialog& preview) {
            QAction* pdf = preview.findChild<QAction*>("actionExportPdf");
            ASSERT_TRUE(pdf);
            pdf->trigger();
            preview.reject();
        })
        .then<QFileDialog>([&](QFileDialog& files) {
            // The proposed folder and name are recorded before the dialog is pointed at the
            // temporary folder.
            shownFolder = files.directory().absolutePath();
            shownName = QFileInfo(files.selectedFiles().value(0)).fileName();
            files.setDirectory(out.path());
            files.selectFile(out.filePath("CK2024030501-0001.pdf"));
            static_cast<QDialog&>(files).accept(); // the file dialog's own accept, through QDialog
        });
    showReportPreview(r);
    EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    EXPECT_EQ(shownName, "CK2024030501-0001.pdf");
    // A non-empty file proves the chosen path was written.
    EXPECT_TRUE(QFileInfo(out.filePath("CK2024030501-0001.pdf")).size() > 0);
}

// Qt's preview words its print action as a catalogue gives it; this one gives
// it the words of the dialog's "Next page".
class PrintWordedAsNextPage : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        // Only the preview's "Print" is reworded. An empty result leaves every other text
        // untranslated.
        if (qstrcmp(context, "QPrintPreviewDialog") == 0 && qstrcmp(source, "Print") == 0)
            return QCoreApplication::translate(context, "Next page", disambiguation, n);
        return {};
    }
};

// The preview's print asks the guard first, whatever words the print action
// carries: refused, nothing is printed and no print dialog opens.
TEST(ReportPreview, PrintAsksTheGuardWhateverItsWords) {
    // One run uses Qt's own words. The other gives print the same words as "Next page", so the
    // test passes only if the print action is found by something other than its text.
    for (const bool worded : {false, true}) {
        SCOPED_TRACE(worded ? "print worded as next page" : "print in its own words");
        PrintWordedAsNextPage catalogue;
        if (worded) QCoreApplication::installTranslator(&catalogue);
        Report r(voucher());
        int asked = 0;
        ModalScript script;
        script.then([&](QDialog& preview) {
            // Qt's own print: the last of its tools, before "导出PDF" and its separator.
            QToolBar* bar = preview.findChild<QToolBar*>();
            ASSERT_TRUE(bar);
            const QList<QAction*> tools = bar->actions();
            // The separator lies between Qt's print and "导出PDF", so print is two places before it.
            const auto pdf = tools.indexOf(preview.findChild<QAction*>("actionExportPdf"));
            ASSERT_GE(pdf, 2);
            tools[pdf - 2]->trigger();
            preview.reject();
        });
        // The third argument is the guard. Returning false refuses the print, and the count shows
        // it was asked exactly once.
        showReportPreview(r, nullptr, [&] {
            ++asked;
            return false;
        });
        // Removing a translator that was never installed is harmless, so this runs for both cases.
        QCoreApplication::removeTranslator(&catalogue);
        EXPECT_EQ(asked, 1);
    }
}

} // namespace
