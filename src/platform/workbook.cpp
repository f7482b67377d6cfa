/*
 * Reads the first sheet of an .xlsx or .xls file into a Workbook of text cells. Workbook::open
 * checks that the file exists and is within its size limit, reads its first bytes and hands the
 * path to readXlsx or readXls. Both readers call setCell with 1-based rows and columns and throw
 * WorkbookError with a Chinese message on any failure. readXlsx reads, in order, the workbook part
 * (the first sheet's relation id and date system), its relations (the sheet's part), shared
 * strings and styles (which cell styles show dates), then walks the sheet, turning each value into
 * text through workbookNumberText or workbookDateText.
 */
#include "workbook.h"

#include "filelimits.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <memory>
#include <zip.h>

// An .xlsx file is a zip archive of XML parts: the archive is opened through
// libzip, and the parts of the first sheet (workbook, its relations, shared
// strings, styles, the sheet itself) are read with Qt's XML reader. An .xls
// file (BIFF in an OLE2 container) is read through freexl.

namespace {

// Only the file's name, not its folder, goes in the message; a non-empty detail becomes a second
// line.
QString damaged(const QString& path, const QString& detail = {}) {
    QString text = QStringLiteral("文件“%1”不是有效的Excel工作簿，或者文件已经损坏，不能读取。")
                       .arg(QFileInfo(path).fileName());
    if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
    return text;
}

// ---- the zip container ----

// The most a part of an .xlsx file may hold once inflated.
constexpr qint64 PartBound = FileLimits::Workbook * 8;

// The parts of an .xlsx file: a zip archive, read through libzip.
class XlsxParts {
public:
    // A missing central directory reads as an incomplete file; any other zip_open error reads as a
    // damaged directory.
    explicit XlsxParts(const QString& path) : path_(path) {
        int error = ZIP_ER_OK;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_)
            throw WorkbookError(damaged(path_, error == ZIP_ER_NOZIP
                                                   ? QStringLiteral("文件不完整（找不到压缩目录）。")
                                                   : QStringLiteral("压缩目录已损坏。")));
    }
    ~XlsxParts() { zip_discard(zip_); }
    XlsxParts(const XlsxParts&) = delete;
    XlsxParts& operator=(const XlsxParts&) = delete;

    bool contains(const QString& name) const { return index(name) >= 0; }

    // The part inflated, its length and checksum verified. A part whose entry
    // states more than PartBound is refused unread; any other is read in
    // chunks that stop as soon as it holds more than its entry states.
    QByteArray read(const QString& name) const {
        const zip_int64_t i = index(name);
        if (i < 0)
            throw WorkbookError(damaged(path_, QStringLiteral("缺少工作簿的组成部分“%1”。").arg(name)));
        zip_stat_t entry;
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &entry) != 0 || !(entry.valid & ZIP_STAT_SIZE) ||
            !(entry.valid & ZIP_STAT_COMP_METHOD))
            throw WorkbookError(damaged(path_, QStringLiteral("压缩目录已损坏。")));
        if (entry.comp_method != ZIP_CM_STORE && entry.comp_method != ZIP_CM_DEFLATE)
            throw WorkbookError(damaged(path_, QStringLiteral("不支持的压缩方式。")));
        // The stated size is checked before any inflation, so refusing an entry that claims more
        // than PartBound costs nothing.
        if (entry.size > zip_uint64_t(PartBound))
            throw WorkbookError(damaged(path_, QStringLiteral("工作簿的内容过大。")));

        zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(i), 0);
        if (!file) throw WorkbookError(damaged(path_, QStringLiteral("文件不完整。")));
        // Closes the entry on every path, including each throw below.
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
        const QString broken = damaged(path_, QStringLiteral("“%1”无法解压。").arg(name));
        QByteArray out;
        char chunk[64 * 1024];
        // zip_fread returns 0 at the end and a negative count on error; a checksum error is told
        // apart from any other failure to inflate.
        for (zip_int64_t n; (n = zip_fread(file, chunk, sizeof chunk)) != 0;) {
            if (n < 0) {
                if (zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC)
                    throw WorkbookError(damaged(path_, QStringLiteral("“%1”校验失败。").arg(name)));
                throw WorkbookError(broken);
            }
            // An entry that inflates to more than it claims is caught within one 64 KiB chunk,
            // before the buffer grows further.
            if (zip_uint64_t(out.size() + n) > entry.size) throw WorkbookError(broken);
            out.append(chunk, qsizetype(n));
        }
        // A part that ends before its stated size is damaged too.
        if (zip_uint64_t(out.size()) != entry.size) throw WorkbookError(broken);
        return out;
    }

private:
    zip_int64_t index(const QString& name) const {
        return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    }

    zip_t* zip_ = nullptr;
    QString path_;
};

// ---- xlsx ----

void xmlCheck(const QXmlStreamReader& xml, const QString& path, const QString& part) {
    // Called after each part's loop, because the reader stops at its first error, which also makes
    // atEnd() true.
    if (xml.hasError())
        throw WorkbookError(damaged(path, QStringLiteral("“%1”：%2").arg(part, xml.errorString())));
}

// The text of a string item (<si> or <is>) up to its end: every <t> of its
// runs, without phonetic hints (<rPh>).
QString stringItem(QXmlStreamReader& xml) {
    // The element's own name ends the loop, so the same code reads <si> in shared strings and <is>
    // in a cell; the phonetic counter skips any <t> nested in <rPh>.
    const QString endName = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Number formats of the spreadsheet's built-in table that show dates or times.
bool builtinDateFormat(int id) {
    // Any other id, 0 included, reads as not a date unless styles.xml defines it (see readXlsx).
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A format code shows a date or time when it holds y, m, d, h or s outside
// quoted text, escaped characters and brackets ([Red], [$-804]); elapsed-time
// brackets ([h]) count as time.
bool customDateFormat(const QString& code) {
    // For example yyyy-mm-dd and [h]:mm show dates, while General, 0.00, [Red]0 and "days" 0 do
    // not.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"') quoted = false;
            continue;
        }
        // A backslash, underscore or asterisk is skipped together with the character after it,
        // which then never counts as a date letter.
        if (c == u'"')
            quoted = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            // An unclosed bracket ends the scan with no date found, even if date letters follow
            // it.
            if (close < 0) return false;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // Only elapsed-time brackets count; any other bracket, such as [Red] or [$-804], is
            // skipped whole.
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" ||
                inner == u"ss")
                return true;
            i = close;
        } else {
            const QChar l = c.toLower();
            if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's' || c == QChar(0x5E74) /*年*/)
                return true;
        }
    }
    return false;
}

// "AB12" → column 28 (1-based); 0 when the reference holds no letters.
int columnOfReference(QStringView ref) {
    // Letters are read as a base-26 number with A as 1, stopping at the first other character: A
    // gives 1, Z 26, AA 27.
    int column = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            column = column * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            column = column * 26 + (u - 'a' + 1);
        else
            break;
        // A column past 16384 gives 0, which the caller treats as no reference; this also keeps
        // the sum from overflowing.
        if (column > 16384) return 0;
    }
    return column;
}

// Targets are relative to the xl folder: "/xl/worksheets/sheet1.xml" loses its leading slash,
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and any leading "../" is dropped and
// points the target at the archive root.
QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + QLatin1Char('/') + t;
}

void readXlsx(Workbook& book, const QString& path) {
    const XlsxParts zip(path);
    // Without this part the file is a zip but not a workbook, reported with no detail.
    if (!zip.contains(QStringLiteral("xl/workbook.xml"))) throw WorkbookError(damaged(path));

    // The first sheet and the date system.
    QString firstSheetRel;
    bool date1904 = false;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"workbookPr") {
                const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && firstSheetRel.isEmpty()) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id") firstSheetRel = a.value().toString();
            }
        }
        xmlCheck(xml, path, QStringLiteral("xl/workbook.xml"));
    }
    if (firstSheetRel.isEmpty()) throw WorkbookError(damaged(path, QStringLiteral("工作簿中没有工作表。")));

    QString sheetPart;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship" &&
                xml.attributes().value(QLatin1String("Id")) == firstSheetRel)
                sheetPart = resolveTarget(xml.attributes().value(QLatin1String("Target")).toString());
        }
        xmlCheck(xml, path, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    // A relation id with no matching Relationship, or an empty Target, leaves sheetPart empty.
    if (sheetPart.isEmpty()) throw WorkbookError(damaged(path, QStringLiteral("找不到第一个工作表。")));

    // Cells of type s hold an index into this list, in document order; without the part the list
    // is empty and any s cell fails below.
    QStringList shared;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") shared << stringItem(xml);
        }
        xmlCheck(xml, path, QStringLiteral("xl/sharedStrings.xml"));
    }

    // For each cell style (index of cellXfs): does it show a date?
    std::vector<bool> dateStyle;
    if (zip.contains(QStringLiteral("xl/styles.xml"))) {
        // Only numFmt elements read before an xf count for it; a custom entry overrides the
        // built-in table for its id.
        QHash<int, bool> customDates;
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/styles.xml")));
        // Limits the list to xf elements inside cellXfs, so position n in dateStyle is the n-th of
        // them, the index a cell's s attribute names.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt") {
                    customDates.insert(
                        xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                        customDateFormat(xml.attributes().value(QLatin1String("formatCode")).toString()));
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.name() == u"xf" && inCellXfs) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    dateStyle.push_back(customDates.contains(id) ? customDates.value(id)
                                                                 : builtinDateFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        xmlCheck(xml, path, QStringLiteral("xl/styles.xml"));
    }

    QXmlStreamReader xml(zip.read(sheetPart));
    // A row without r follows the last one, a cell without a usable r follows the last cell; each
    // row resets the column, so its first unnamed cell is column 1.
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"row") {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            row = r > 0 ? r : row + 1;
            column = 0;
        } else if (xml.name() == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const int c = columnOfReference(attributes.value(QLatin1String("r")));
            column = c > 0 ? c : column + 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int style = attributes.value(QLatin1String("s")).toInt();
            QString value;
            QString inlineText;
            bool hasInline = false;
            // Reads the cell's children up to </c>; only <v> and <is> are kept, any other child is
            // passed over.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == u"v")
                        value = xml.readElementText();
                    else if (xml.name() == u"is") {
                        inlineText = stringItem(xml);
                        hasInline = true;
                    }
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // A bad index fails the whole read rather than leaving a blank cell.
                if (!ok || index < 0 || index >= shared.size())
                    throw WorkbookError(damaged(path, QStringLiteral("共享文本的编号无效。")));
                text = shared[index];
            } else if (type == u"inlineStr") {
                text = hasInline ? inlineText : value;
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else if (type == u"b") {
                // Any value other than 1 reads as FALSE; an empty value stays empty.
                text = value.isEmpty() ? QString()
                                       : (value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (type == u"d") {
                // An ISO date-time keeps its text, with the T separator turned into a space.
                text = value.replace(QLatin1Char('T'), QLatin1Char(' '));
            } else if (!value.isEmpty()) {
                bool ok = false;
                // A number is a date only when its style index falls inside dateStyle and that
                // style shows a date; a value that does not parse as a number is kept as it is.
                const double number = value.toDouble(&ok);
                if (!ok)
                    text = value;
                else if (style >= 0 && size_t(style) < dateStyle.size() && dateStyle[size_t(style)])
                    text = workbookDateText(number, date1904);
                else
                    text = workbookNumberText(number);
            }
            // Cells outside 1048576 rows by 16384 columns are dropped; setCell drops empty texts.
            if (row > 0 && row <= 1048576 && column > 0 && column <= 16384) book.setCell(row, column, text);
        }
    }
    xmlCheck(xml, path, sheetPart);
}

// ---- xls ----

QString freexlError(int rc) {
    switch (rc) {
    case FREEXL_BIFF_OBFUSCATED:
        return QStringLiteral("工作簿有密码保护。");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足。");
    default:
        return QStringLiteral("读取错误（%1）。").arg(rc);
    }
}

void readXls(Workbook& book, const QString& path) {
    const void* handle = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Closer holds a reference to handle, so it closes whatever handle freexl_open set, including
    // when a later step throws.
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{handle};
    if (rc != FREEXL_OK) throw WorkbookError(damaged(path, freexlError(rc)));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw WorkbookError(damaged(path, QStringLiteral("工作簿中没有工作表。")));
    if ((rc = freexl_select_active_worksheet(handle, 0)) != FREEXL_OK)
        throw WorkbookError(damaged(path, freexlError(rc)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(handle, &rows, &columns)) != FREEXL_OK)
        throw WorkbookError(damaged(path, freexlError(rc)));
    // freexl counts rows and columns from 0; setCell counts them from 1.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(handle, r, c, &v)) != FREEXL_OK)
                throw WorkbookError(damaged(path, freexlError(rc)));
            QString text;
            // Dates and times come from freexl already as text, so no serial conversion happens
            // here; any other cell type gives no text.
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = workbookNumberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                break;
            }
            if (!text.isEmpty()) book.setCell(int(r) + 1, int(c) + 1, text);
        }
    }
}

} // namespace

// Whole numbers below 1e15 in size print with no decimals, so 3.0 gives "3"; others keep 15
// significant digits, so 0.1 gives "0.1" and 1e15 gives "1E+15"; infinities and NaN give empty
// text.
QString workbookNumberText(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    // With an exponent as the sheet writes it: "1.5E+15", not "1.5e+15".
    return QString::number(value, 'g', 15).toUpper();
}

// The serial counts days from the origin, with the fraction as time of day: 1.5 is 129600 seconds,
// one day after the origin plus 43200 seconds, shown with the time 12:00:00. A whole serial prints
// the date alone.
QString workbookDateText(double serial, bool date1904) {
    const QDate origin = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Seconds, rounded, so that 0.99999999 of a day is the next midnight.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    // Division rounds down, not toward zero, so rest always lies in 0..86399: -21600 seconds gives
    // day -1 and rest 64800, 18:00 on the day before the origin.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 rest = seconds - days * 86400;
    const QDate date = origin.addDays(days);
    if (rest == 0) return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(rest))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Workbook Workbook::open(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw WorkbookError(QStringLiteral("文件“%1”不存在。").arg(QFileInfo(path).fileName()));
    // An empty text means the file is within its limit.
    const QString tooLarge = FileLimits::tooLarge(path, FileLimits::Workbook);
    if (!tooLarge.isEmpty()) throw WorkbookError(tooLarge);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(
            QStringLiteral("无法打开文件“%1”：%2").arg(QFileInfo(path).fileName(), file.errorString()));
    // Only the first eight bytes are needed to choose the reader; the file is closed again because
    // each reader opens the path itself.
    const QByteArray head = file.read(8);
    file.close();

    Workbook book;
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(zipMagic))
        readXlsx(book, path);
    else if (head.startsWith(oleMagic))
        readXls(book, path);
    else
        throw WorkbookError(damaged(path));
    return book;
}

QString Workbook::cell(int row, int column) const {
    // Rows or columns never written read as empty text, so callers need not check bounds.
    if (row < 1 || column < 1 || row > int(rows_.size())) return QString();
    const auto& r = rows_[size_t(row - 1)];
    if (column > int(r.size())) return QString();
    return r[size_t(column - 1)];
}

// Row 1 up to its first empty cell or maxColumns, whichever comes first, so a gap ends the list
// early.
QStringList Workbook::headers(int maxColumns) const {
    QStringList result;
    for (int c = 1; c <= maxColumns; ++c) {
        const QString text = cell(1, c);
        if (text.isEmpty()) break;
        result << text;
    }
    return result;
}

void Workbook::setCell(int row, int column, const QString& text) {
    // Empty text never grows the rows, so their number is the largest row given a non-empty text.
    if (text.isEmpty()) return;
    if (int(rows_.size()) < row) rows_.resize(size_t(row));
    auto& r = rows_[size_t(row - 1)];
    if (int(r.size()) < column) r.resize(size_t(column));
    r[size_t(column - 1)] = text;
    // columns_ keeps the widest column written in any row, since each row is sized on its own.
    if (column > columns_) columns_ = column;
}
