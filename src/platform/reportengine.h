#pragma once

#include "reportdata.h"
#include "reporttemplate.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Where each band lands: the page is a list of bands with their top edge in
// millimetres from the paper's top and, for a line band, the line printed.
struct ReportPlacedBand {
    int band = 0;
    double top = 0;
    int row = -1;
};
struct ReportPageLayout {
    QList<ReportPlacedBand> bands;
};

// A template filled with values: named variables, data sources and pictures.
// Variable values are plain text and are never evaluated: brackets, quotes
// and anything else in a value print exactly as given.
class Report {
public:
    Report() = default;
    explicit Report(const ReportTemplate& t) : template_(t) {}

    const ReportTemplate& reportTemplate() const { return template_; }
    ReportTemplate& reportTemplate() { return template_; }

    void setVariable(const QString& name, const QString& value) { variables_[name] = value; }
    QString variable(const QString& name) const { return variables_.value(name); }
    const QMap<QString, QString>& variables() const { return variables_; }

    // Binds lines to a data source name ("RMDBDataSet1").
    void setDataSet(const QString& name, const ReportDataSet& data);
    const ReportDataSet* dataSet(const QString& name) const;

    // The name a copy of the report is saved under (a document's number),
    // without extension; empty when the report has none.
    void setFileName(const QString& name) { fileName_ = name; }
    QString fileName() const { return fileName_; }

    // Gives the named picture object this picture; a null image clears it.
    // Returns false when the template has no picture of that name.
    bool setPicture(const QString& objectName, const QImage& image);
    // The picture a picture object prints (its own one unless replaced).
    QImage picture(const ReportObject& object) const;

    // Splits the bands over pages: the title on the first page, the page
    // header and footer on every page, the column header of a data source
    // again on each page its lines run on to, the summary after all lines.
    QList<ReportPageLayout> layout() const;
    int pageCount() const { return static_cast<int>(layout().size()); }

    // The text a text object prints in a band bound to `dataSet` at line `row`
    // (-1 outside the lines) on page `page` (1-based) of `pageCount`.
    QString expandText(const ReportObject& object, const QString& dataSet, int row, int page,
                       int pageCount) const;
    // Every printed text of a page, in band order (for checks and searches).
    QStringList pageTexts(int pageIndex) const;

    // Paper size and orientation of the template, without margins (the
    // template places everything from the paper's edge).
    QPageLayout pageLayout() const;

    // Paints one laid-out page; `dotsPerMm` converts millimetres to the
    // painter's device units, the origin being the paper's top left corner.
    void paintPage(QPainter& painter, const QList<ReportPageLayout>& pages, int pageIndex,
                   double dotsPerMm) const;
    // Paints every page on a paged device (a printer or a PDF writer) whose
    // page layout is already set.
    bool paintAll(QPagedPaintDevice& device) const;

    bool exportPdf(const QString& path, QString* error) const;
    // Prints on the printer as it is set up (page layout set from the template).
    bool print(QPrinter& printer, QString* error) const;

private:
    ReportTemplate template_;
    QMap<QString, QString> variables_;
    QMap<QString, ReportDataSet> dataSets_; // keys in lower case
    QMap<QString, QImage> pictures_;
    QString fileName_;
};

// Draws one object into `rect` (device units): the text already expanded,
// the picture already chosen. `dotsPerMm` scales pens and fonts.
void paintReportObject(QPainter& painter, const ReportObject& object, const QRectF& rect, double dotsPerMm,
                       const QString& text, const QImage& picture);

// Decimal text helpers used by the report's sums and formats; exact, no
// binary floating point involved.
namespace ReportDecimal {
// Rounds decimal text to `decimals` places, half away from zero; text that
// is not a plain decimal number comes back unchanged.
QString format(const QString& text, int decimals);
// Decimals asked for by a format pattern ("0.00" → 2, "0.00##" → 4, "" → -1
// meaning none).
int decimalsOf(const QString& pattern);
// Text formatted by a pattern: each "0" after the point is a decimal always
// printed, each "#" one printed only when the value has it, so "0.00##"
// prints a price with every decimal it keeps, at least two ("25.1234",
// "10.10", "0.005"). An empty pattern leaves the text as it is.
QString formatBy(const QString& text, const QString& pattern);
// Exact sum of decimal texts (non-numbers count as 0), in shortest form.
QString sum(const QStringList& values);
} // namespace ReportDecimal

// The rights test of what leaves the program from a window (its export, its
// print): run first; on refusal it has shown its message and returns false,
// and nothing is written or printed. An empty one allows.
using OutputGuard = std::function<bool()>;

// True when `guard` is empty or allows.
inline bool outputAllowed(const OutputGuard& guard) {
    return !guard || guard();
}

// How a prepared report leaves the program: the preview window or straight
// to the default printer. The program uses the Qt one; tests put in their own.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // The preview window; its "导出PDF" and "打印" first run `mayOutput`, the
    // guard of the screen the preview was opened from.
    virtual void preview(const Report& report, const OutputGuard& mayOutput) = 0;
    // Prints without a dialog; returns false with the reason on failure
    // (into `error` unless it is nullptr).
    virtual bool print(const Report& report, QString* error) = 0;

    static ReportOutput& current();
    // Replaces the output; nullptr goes back to the Qt one.
    static void setCurrent(ReportOutput* output);
};

class QtReportOutput : public ReportOutput {
public:
    void preview(const Report& report, const OutputGuard& mayOutput) override;
    bool print(const Report& report, QString* error) override;
};

// The preview window: zoom, page navigation, page set-up, print and export
// to PDF. Its print ("打印", the print dialog, then the pages) and its
// "导出PDF" run `mayOutput` first.
void showReportPreview(const Report& report, QWidget* parent = nullptr, const OutputGuard& mayOutput = {});

// Where "导出PDF" proposes to save the report: the documents folder (the
// program folder without one), under the report's file name with ".pdf";
// the folder alone when the report has no name.
QString proposedPdfPath(const Report& report);
