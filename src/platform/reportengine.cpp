/*
 * Reports are built from templates filled with variables, data sets and pictures, laid out over
 * pages and painted onto printers, PDF writers and the preview window; decimal text is formatted
 * and summed exactly along the way. A Report owns a copy of its template; layout() decides which
 * band lands at what height on each page. paintAll() computes that layout once, then for each page
 * paintPage() expands each text object's bracket tokens through expandText() and hands the result
 * to paintReportObject(). ReportOutput::current() picks where a report goes: the Qt output
 * previews through showReportPreview(), or prints straight to the default printer. The preview's
 * print and PDF actions run the caller's guard before any dialog opens.
 */
#include "reportengine.h"

#include "datagrid.h"
#include "messages.h"
#include "modal.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// ---------------------------------------------------------------- decimals

namespace {

// A decimal number as sign, digits before and after the point.
struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

// Accepts an optional sign, ASCII digits and at most one point, e.g. "+.5" gives whole "0" and
// fraction "5", and "5." gives whole "5" with an empty fraction; inner spaces, a second point,
// digits of other scripts, or a bare sign give nullopt.
std::optional<Decimal> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    Decimal d;
    int i = 0;
    if (t[0] == '-' || t[0] == '+') {
        d.negative = t[0] == '-';
        i = 1;
    }
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == '.' && !point)
            point = true;
        else if (c.isDigit() && c.unicode() < 128)
            (point ? d.fraction : d.whole).append(c);
        else
            return std::nullopt;
    }
    if (d.whole.isEmpty() && d.fraction.isEmpty()) return std::nullopt;
    if (d.whole.isEmpty()) d.whole = QStringLiteral("0");
    return d;
}

// Fixed-point value in millionths; enough for every amount and quantity the
// program prints.
constexpr int SumDecimals = 6;

// Example: "1.2345678" keeps fraction "234567", rounds up on the seventh digit '8', and gives
// 1*1000000 + 234567 + 1 = 1234568; a negative number rounds its magnitude, so half goes away from
// zero.
std::optional<std::int64_t> toMicro(const QString& text) {
    const auto d = parseDecimal(text);
    // More than 12 whole digits are refused, which keeps whole * 1000000 far inside the int64
    // range.
    if (!d || d->whole.size() > 12) return std::nullopt;
    QString frac = d->fraction.left(SumDecimals);
    const bool roundUp = d->fraction.size() > SumDecimals && d->fraction[SumDecimals] >= '5';
    while (frac.size() < SumDecimals)
        frac.append('0');
    std::int64_t v = d->whole.toLongLong() * 1000000 + frac.toLongLong() + (roundUp ? 1 : 0);
    return d->negative ? -v : v;
}

// Example: 1234568 prints "1.234568", 2500000 prints "2.5" after the trailing zeros are chopped,
// and 3000000 prints "3" with no point.
QString microToText(std::int64_t v) {
    const bool neg = v < 0;
    // Negating through v + 1 and adding 1 in unsigned arithmetic also gives the magnitude of the
    // smallest int64, whose plain negation would overflow.
    const std::uint64_t a = neg ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    QString whole = QString::number(a / 1000000);
    QString frac = QString::number(a % 1000000).rightJustified(SumDecimals, '0');
    while (frac.endsWith('0'))
        frac.chop(1);
    QString out = frac.isEmpty() ? whole : whole + '.' + frac;
    return (neg && a != 0) ? '-' + out : out;
}

} // namespace

namespace ReportDecimal {

// Works on the digit string, not on a double. Example "9.995" with 2 decimals: digits "9995", the
// last digit rounds up, the carry turns "999" into "000" and prepends '1', giving whole "10" and
// fraction "00", so "10.00".
QString format(const QString& text, int decimals) {
    const auto d = parseDecimal(text);
    if (!d || decimals < 0) return text;
    // Round the digit string half away from zero.
    QString digits = d->whole + d->fraction.leftJustified(decimals + 1, '0', true);
    const bool up = digits[digits.size() - 1] >= '5';
    digits.chop(1);
    if (up) {
        int i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else
            digits.prepend('1');
    }
    // With 0 decimals, right(0) is empty and no point is written, so "2.5" becomes "3".
    QString whole = digits.left(digits.size() - decimals);
    const QString frac = digits.right(decimals);
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString out = decimals > 0 ? whole + '.' + frac : whole;
    // A result made only of zeros and a point loses the sign, so "-0.001" at 2 decimals prints
    // "0.00", never "-0.00".
    const bool zero = std::all_of(out.begin(), out.end(), [](QChar c) { return c == '0' || c == '.'; });
    return (d->negative && !zero) ? '-' + out : out;
}

// Counts every character after the first point, not just "0" and "#"; a pattern without a point
// asks for 0 decimals.
int decimalsOf(const QString& pattern) {
    const QString p = pattern.trimmed();
    if (p.isEmpty()) return -1;
    const int dot = p.indexOf('.');
    return dot < 0 ? 0 : static_cast<int>(p.size() - dot - 1);
}

// Example "10.1" with "0.00##": rounded to 4 places as "10.1000", then zeros are chopped while
// more than the 2 required decimals remain, giving "10.10". With "0.##", "3.00" chops to "3." and
// the bare point is removed, giving "3".
QString formatBy(const QString& text, const QString& pattern) {
    const int decimals = decimalsOf(pattern);
    // Non-numeric text such as a name or an empty value passes through untouched instead of being
    // rounded.
    if (decimals < 0 || !parseDecimal(text)) return text;
    QString out = format(text, decimals);
    const QString p = pattern.trimmed();
    const int dot = p.indexOf('.');
    const int always = dot < 0 ? 0 : static_cast<int>(p.mid(dot + 1).count('0'));
    const int point = out.indexOf('.');
    if (point < 0) return out;
    int shown = static_cast<int>(out.size()) - point - 1;
    while (shown > always && out.endsWith('0')) {
        out.chop(1);
        --shown;
    }
    if (shown == 0) out.chop(1);
    return out;
}

// Summing in millionths keeps "0.1" + "0.2" exactly "0.3"; unreadable entries, and those with more
// than 12 whole digits, add nothing, and an empty list gives "0".
QString sum(const QStringList& values) {
    std::int64_t total = 0;
    for (const QString& v : values)
        if (const auto m = toMicro(v)) total += *m;
    return microToText(total);
}

} // namespace ReportDecimal

// ---------------------------------------------------------------- report

void Report::setDataSet(const QString& name, const ReportDataSet& data) {
    // Keys are lower-cased here and in dataSet(), so data set names match regardless of case.
    dataSets_[name.toLower()] = data;
}

const ReportDataSet* Report::dataSet(const QString& name) const {
    const auto it = dataSets_.constFind(name.toLower());
    return it == dataSets_.constEnd() ? nullptr : &*it;
}

// Only a name the template knows as a picture object is stored; the key is the name as passed, and
// picture() looks it up by the object's own name.
bool Report::setPicture(const QString& objectName, const QImage& image) {
    const ReportObject* o = template_.findObject(objectName);
    if (!o || o->type != ReportObjectType::Picture) return false;
    pictures_[objectName] = image;
    return true;
}

QImage Report::picture(const ReportObject& object) const {
    const auto it = pictures_.constFind(object.name);
    if (it != pictures_.constEnd()) return *it;
    // The template's embedded bytes are decoded again on each call; a picture object without bytes
    // and without a replacement draws nothing.
    if (object.image.isEmpty()) return QImage();
    return QImage::fromData(object.image);
}

// Each page is built top down from the top margin. Example: A4 height 297, bottom margin 10 and a
// 15 mm footer put the footer at 272; with top 10 and a 20 mm header, lines start at 30, and an 8
// mm line at y 270 would end at 278 > 272, so it opens a new page.
QList<ReportPageLayout> Report::layout() const {
    const ReportTemplate& t = template_;
    // Band indices come from pointer distance into t.bands, so t.band() results must point into
    // that same list; a missing band becomes -1.
    const auto indexOf = [&](const ReportBand* b) {
        return b ? static_cast<int>(b - t.bands.constData()) : -1;
    };
    const int title = indexOf(t.band(BandType::Title));
    const int header = indexOf(t.band(BandType::PageHeader));
    const int footer = indexOf(t.band(BandType::PageFooter));
    const int summary = indexOf(t.band(BandType::Summary));
    const double top = t.page.margins.top();
    const double footerTop =
        t.page.height - t.page.margins.bottom() - (footer >= 0 ? t.bands[footer].height : 0);

    QList<ReportPageLayout> pages;
    ReportPageLayout cur;
    double y = top;
    double contentStart = top;

    const auto place = [&](int band, int row) {
        cur.bands.append({band, y, row});
        y += t.bands[band].height;
    };
    const auto finishPage = [&] {
        // The footer is appended last, at its fixed height, after the page content is known.
        if (footer >= 0) cur.bands.append({footer, footerTop, -1});
        pages.append(cur);
        cur = ReportPageLayout();
    };
    const auto startPage = [&](bool first, int repeatHeader) {
        if (!first) finishPage();
        y = top;
        // The title band is placed only on the first page; the page header and any repeated column
        // header appear on every page.
        if (first && title >= 0) place(title, -1);
        if (header >= 0) place(header, -1);
        if (repeatHeader >= 0) place(repeatHeader, -1);
        contentStart = y;
    };
    // A band that does not fit goes to a new page, unless the page holds
    // nothing but its headers yet (an oversized band is then clipped, never
    // pushed from page to page).
    const auto needsBreak = [&](double h) { return y + h > footerTop + 1e-6 && y > contentStart + 1e-6; };

    startPage(true, -1);
    for (const QString& ds : t.dataSets()) {
        const int colHeader = indexOf(t.band(BandType::ColumnHeader, ds));
        const int data = indexOf(t.band(BandType::Data, ds));
        const int colFooter = indexOf(t.band(BandType::ColumnFooter, ds));
        const ReportDataSet* rows = dataSet(ds);
        const int rowCount = rows ? rows->rowCount() : 0;
        const double dataH = t.bands[data].height;
        if (colHeader >= 0) {
            // The column header needs room for itself and, when there are lines, the first line
            // too, so it is never left alone at a page bottom.
            if (needsBreak(t.bands[colHeader].height + (rowCount > 0 ? dataH : 0))) startPage(false, -1);
            place(colHeader, -1);
        }
        for (int r = 0; r < rowCount; ++r) {
            // Pages opened for running lines repeat this data source's column header; pages opened
            // for a column footer or summary do not.
            if (needsBreak(dataH)) startPage(false, colHeader);
            place(data, r);
        }
        if (colFooter >= 0) {
            if (needsBreak(t.bands[colFooter].height)) startPage(false, -1);
            place(colFooter, -1);
        }
    }
    if (summary >= 0) {
        if (needsBreak(t.bands[summary].height)) startPage(false, -1);
        place(summary, -1);
    }
    // The last page is always closed, so even a template with no lines yields one page.
    finishPage();
    return pages;
}

// Text outside brackets is copied as is; an opening bracket without a later closing one copies the
// rest of the text unchanged.
QString Report::expandText(const ReportObject& object, const QString& bandDataSet, int row, int page,
                           int pageCount) const {
    const QString& text = object.text;
    const auto formatted = [&](const QString& v) { return ReportDecimal::formatBy(v, object.format); };

    // One pass from left to right: what a token stands for is inserted as it
    // is and never looked at again.
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf('[', i);
        const int close = open < 0 ? -1 : text.indexOf(']', open + 1);
        if (open < 0 || close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString token = text.mid(open + 1, close - open - 1).trimmed();
        i = close + 1;

        // The page tokens match in any letter case; variables below match only by their exact
        // name.
        if (token.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
            out += QString::number(page);
        } else if (token.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0) {
            out += QString::number(pageCount);
        } else if (token.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
            // Line numbers are 1-based and print nothing in bands outside the lines.
            if (row >= 0) out += QString::number(row + 1);
        } else if (variables_.contains(token)) {
            out += variables_.value(token);
        } else if (token.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) && token.endsWith(')')) {
            // "SUM(ds.field)" adds that field over all lines of the data set, whichever band or
            // line the text is in; an unknown data set, or one with no lines, sums to "0".
            const QString ref = token.mid(4, token.size() - 5).trimmed();
            const int dot = ref.indexOf('.');
            const ReportDataSet* ds = dot > 0 ? dataSet(ref.left(dot)) : nullptr;
            QStringList values;
            if (ds)
                for (int r = 0; r < ds->rowCount(); ++r)
                    values << ds->value(r, ref.mid(dot + 1));
            // Lines whose values were all left blank (costs kept from the
            // operator) sum to a blank, never to a figure of 0.
            const bool blank = !values.isEmpty() && std::all_of(values.cbegin(), values.cend(),
                                                                [](const QString& v) { return v.isEmpty(); });
            if (!blank) out += formatted(ReportDecimal::sum(values));
        } else if (const int dot = token.indexOf('.'); dot > 0 && dataSet(token.left(dot))) {
            const QString name = token.left(dot);
            // Outside its own lines a field reads the first line.
            const int r = name.compare(bandDataSet, Qt::CaseInsensitive) == 0 && row >= 0 ? row : 0;
            const ReportDataSet* ds = dataSet(name);
            if (r < ds->rowCount()) out += formatted(ds->value(r, token.mid(dot + 1)));
        }
        // Any other name (a variable not set for this print) prints nothing.
    }
    return out;
}

// The layout is recomputed on each call, so the texts and page count match what paintAll() would
// print.
QStringList Report::pageTexts(int pageIndex) const {
    const QList<ReportPageLayout> pages = layout();
    QStringList out;
    if (pageIndex < 0 || pageIndex >= pages.size()) return out;
    for (const ReportPlacedBand& pb : pages[pageIndex].bands) {
        const ReportBand& band = template_.bands[pb.band];
        for (const ReportObject& o : band.objects)
            if (o.type == ReportObjectType::Text)
                out << expandText(o, band.dataSet, pb.row, pageIndex + 1, static_cast<int>(pages.size()));
    }
    return out;
}

QPageLayout Report::pageLayout() const {
    const double w = template_.page.width, h = template_.page.height;
    // QPageSize takes the portrait size, so width and height are ordered and a wider-than-tall
    // template is turned into landscape orientation.
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void Report::paintPage(QPainter& painter, const QList<ReportPageLayout>& pages, int pageIndex,
                       double dotsPerMm) const {
    if (pageIndex < 0 || pageIndex >= pages.size()) return;
    const double left = template_.page.margins.left();
    for (const ReportPlacedBand& pb : pages[pageIndex].bands) {
        const ReportBand& band = template_.bands[pb.band];
        for (const ReportObject& o : band.objects) {
            // Template margins are applied here and in layout(): x adds the left margin, and
            // pb.top already includes the top margin.
            const QRectF r((left + o.x) * dotsPerMm, (pb.top + o.y) * dotsPerMm, o.w * dotsPerMm,
                           o.h * dotsPerMm);
            QString text;
            if (o.type == ReportObjectType::Text)
                text = expandText(o, band.dataSet, pb.row, pageIndex + 1, static_cast<int>(pages.size()));
            paintReportObject(painter, o, r, dotsPerMm, text,
                              o.type == ReportObjectType::Picture ? picture(o) : QImage());
        }
    }
}

bool Report::paintAll(QPagedPaintDevice& device) const {
    const QList<ReportPageLayout> pages = layout();
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Example: a PDF writer at 600 dpi gives about 23.6 device units per millimetre.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    // The layout is computed once, so every page sees the same page count for "[TotalPages]".
    for (int i = 0; i < pages.size(); ++i) {
        // newPage() comes before each page but the first; a failure stops without painting further
        // pages.
        if (i > 0 && !device.newPage()) return false;
        paintPage(painter, pages, i, dotsPerMm);
    }
    return painter.end();
}

bool Report::exportPdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("partshop"));
    // The page layout has to be set before paintAll(), which paints from the paper edge and
    // expects it.
    writer.setPageLayout(pageLayout());
    if (!paintAll(writer)) {
        *error = QStringLiteral("无法写入文件：") + path;
        return false;
    }
    return true;
}

bool Report::print(QPrinter& printer, QString* error) const {
    if (!paintAll(printer)) {
        *error = QStringLiteral("打印失败：") + printer.printerName();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- painting

void paintReportObject(QPainter& painter, const ReportObject& o, const QRectF& rect, double dotsPerMm,
                       const QString& text, const QImage& picture) {
    painter.save();
    QPen pen(Qt::black);
    // Pens are at least half a device unit wide, so very thin lines still show at low resolution.
    pen.setWidthF(std::max(o.lineWidth * dotsPerMm, 0.5));
    pen.setCapStyle(Qt::SquareCap);
    switch (o.type) {
    case ReportObjectType::Line:
        painter.setPen(pen);
        // A line runs from the rectangle's top left to its bottom right corner, so a horizontal
        // line is a rectangle of height 0.
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ReportObjectType::Box:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        break;
    case ReportObjectType::Picture:
        if (!picture.isNull() && rect.width() > 0 && rect.height() > 0) {
            // The picture is scaled to fit inside the rectangle without distortion and centred in
            // it.
            QSizeF s = QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            const QRectF target(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2,
                                s.width(), s.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture);
        }
        break;
    case ReportObjectType::Text: {
        // Each letter L, T, R, B in the frame string draws that one edge of the cell.
        if (!o.frame.isEmpty()) {
            painter.setPen(pen);
            if (o.frame.contains('L')) painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (o.frame.contains('T')) painter.drawLine(rect.topLeft(), rect.topRight());
            if (o.frame.contains('R')) painter.drawLine(rect.topRight(), rect.bottomRight());
            if (o.frame.contains('B')) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        if (text.isEmpty()) break;
        // Point sizes are relative to the paper; the painter's device may be a
        // zoomed screen, so convert through the device's own resolution.
        const double deviceDpm = painter.device()->logicalDpiY() / 25.4;
        QFont font;
        QStringList families;
        if (!o.fontFamily.isEmpty()) families << o.fontFamily;
        // Not Noto CJK: Qt's PDF writer loses the text of its shaped Latin
        // glyphs and maps some ideographs to look-alike radicals (老 → ⽼),
        // which breaks searching and copying text out of an exported PDF.
        families << QStringLiteral("DejaVu Sans") << QStringLiteral("Droid Sans Fallback")
                 << QStringLiteral("Noto Sans CJK SC");
        font.setFamilies(families);
        // Example: when dotsPerMm is twice the device's own dots per mm, as on a zoomed screen, a
        // 10 pt font is set at 20 pt; on a printer the two match and the size stays 10 pt.
        font.setPointSizeF(o.fontSize * dotsPerMm / deviceDpm);
        font.setBold(o.bold);
        font.setItalic(o.italic);
        font.setUnderline(o.underline);
        // Text keeps 0.8 mm off the sides and 0.2 mm off top and bottom.
        const double padX = 0.8 * dotsPerMm, padY = 0.2 * dotsPerMm;
        const QRectF inner = rect.adjusted(padX, padY, -padX, -padY);
        if (!o.wordWrap && !text.contains('\n')) {
            // A single line too long for its cell is set smaller rather than cut.
            const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
            if (width > inner.width() && width > 0)
                font.setPointSizeF(font.pointSizeF() * std::max(0.6, inner.width() / width));
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Clipping is to the full cell, not the padded one, so text may reach into the padding but
        // never beyond the frame.
        painter.setClipRect(rect);
        int flags = static_cast<int>(o.hAlign | o.vAlign);
        if (o.wordWrap) flags |= Qt::TextWordWrap;
        painter.drawText(inner, flags, text);
        break;
    }
    }
    painter.restore();
}

// ---------------------------------------------------------------- output

namespace {
// Not owned; while null, current() returns the built-in Qt output.
ReportOutput* currentOutput = nullptr;
} // namespace

ReportOutput& ReportOutput::current() {
    // Created on the first call and used whenever no other output has been set.
    static QtReportOutput qtOutput;
    return currentOutput ? *currentOutput : qtOutput;
}

void ReportOutput::setCurrent(ReportOutput* output) {
    currentOutput = output;
}

void QtReportOutput::preview(const Report& report, const OutputGuard& mayOutput) {
    showReportPreview(report, QApplication::activeWindow(), mayOutput);
}

bool QtReportOutput::print(const Report& report, QString* error) {
    QString unread;
    // A null error pointer is redirected to a local string, so the code below can always write a
    // reason.
    if (!error) error = &unread;
    // Without a default printer the call fails before any printer is set up.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        *error = QStringLiteral("没有默认打印机");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode puts the painter's origin at the paper edge, matching the template's
    // coordinates and the zero margins of pageLayout().
    printer.setFullPage(true);
    printer.setPageLayout(report.pageLayout());
    return report.print(printer, error);
}

QString proposedPdfPath(const Report& report) {
    const QString folder = DataGrid::startFolder();
    // Example: a file name "A/1" becomes "A_1.pdf" in the start folder.
    QString name = report.fileName().trimmed();
    // A number never holds these, but a name with them would name another folder.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty()) return folder;
    return folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

namespace {

// The preview dialog's own print action (beside "页面设置"), known by what it
// does rather than by its words: the action whose trigger runs the dialog's
// print. That trigger is taken from it here, to be replaced.
QAction* takePreviewPrintAction(QPrintPreviewDialog& dialog) {
    for (QAction* a : dialog.findChildren<QAction*>())
        if (QObject::disconnect(a, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print()))) return a;
    return nullptr;
}

} // namespace

void showReportPreview(const Report& report, QWidget* parent, const OutputGuard& mayOutput) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(report.pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The preview draws its pages through report.print() on the preview's own printer; the error
    // text is ignored there.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter* p) {
        QString ignored;
        report.print(*p, &ignored);
    });
    // Printing asks the guard before the print dialog: the dialog's own
    // print is replaced by the same steps behind the guard.
    if (QAction* print = takePreviewPrintAction(dialog)) {
        auto* pages = dialog.findChild<QPrintPreviewWidget*>();
        // The replacement runs the guard, lets the user pick a printer, and only if accepted
        // prints through the preview widget and closes the preview; if no such action was found,
        // the dialog's print is left as it is.
        QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &printer, pages, mayOutput] {
            if (!outputAllowed(mayOutput) || !pages) return;
            QPrintDialog chooser(&printer, &dialog);
            chooser.setWindowTitle(QStringLiteral("打印"));
            if (runModal(chooser) != QDialog::Accepted) return;
            pages->print();
            dialog.accept();
        });
    }
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("actionExportPdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &report, mayOutput] {
            if (!outputAllowed(mayOutput)) return;
            QFileDialog files(&dialog, QStringLiteral("导出PDF"), QString(),
                              QStringLiteral("PDF 文件 (*.pdf)"));
            files.setAcceptMode(QFileDialog::AcceptSave);
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.setDefaultSuffix(QStringLiteral("pdf"));
            const QFileInfo proposed(proposedPdfPath(report));
            // With no name the proposal is the folder itself; otherwise the dialog opens in the
            // proposal's folder with its file name preselected.
            files.setDirectory(report.fileName().isEmpty() ? proposed.filePath() : proposed.absolutePath());
            if (!report.fileName().isEmpty()) files.selectFile(proposed.fileName());
            if (runModal(files) != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
            QString path = files.selectedFiles().constFirst();
            if (path.isEmpty()) return;
            // The extension is added when missing, since the typed name may lack it even with a
            // default suffix set.
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
            QString error;
            if (!report.exportPdf(path, &error)) QtMessages(&dialog).error(Messages::SystemInfo(), error);
        });
    }
    dialog.resize(1000, 680); // within a 1366×768 screen less its task bar
    runModal(dialog);
}
