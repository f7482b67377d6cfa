#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report template: a page of bands, each band a strip of objects. Stored as
// JSON; every length is in millimetres, every font size in points.
//
// Texts may hold tokens in square brackets, replaced when the report is laid
// out: [name] a named variable, [DataSet.Field] a field of the current line,
// [SUM(DataSet.Field)] the sum of a field over all lines, [Line#] the line's
// number, [Page#] and [TotalPages] the page numbers.

enum class BandType {
    Title,        // once, at the top of the first page
    PageHeader,   // at the top of every page
    ColumnHeader, // above the lines of its data source, again on every page they run on to
    Data,         // once per line of its data source
    ColumnFooter, // after the last line of its data source
    Summary,      // once, after all lines
    PageFooter,   // at the bottom of every page
};

QString bandTypeKey(BandType type);
QString bandTypeCaption(BandType type); // the designer's words
bool bandTypeFromKey(const QString& key, BandType* type);
// Bands that belong to a data source.
inline bool bandTypeHasDataSet(BandType t) {
    return t == BandType::ColumnHeader || t == BandType::Data || t == BandType::ColumnFooter;
}

enum class ReportObjectType { Text, Line, Box, Picture };

QString objectTypeKey(ReportObjectType type);
bool objectTypeFromKey(const QString& key, ReportObjectType* type);

struct ReportObject {
    ReportObjectType type = ReportObjectType::Text;
    QString name;
    // Position inside the band. A line runs from (x, y) to (x + w, y + h).
    double x = 0, y = 0, w = 30, h = 6;

    // Text
    QString text;
    QString fontFamily;
    double fontSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignVCenter;
    bool wordWrap = false;
    // Decimals for field and SUM tokens: "" prints the value as it is, "0.00"
    // with two decimals, "0.000" with three; a "#" is a decimal printed only
    // when the value has it ("0.00##": two to four, as a price keeps them).
    QString format;
    // Frame sides drawn around a text, any of "L", "T", "R", "B".
    QString frame;

    // Pen of frames, lines and boxes.
    double lineWidth = 0.2;

    // Picture: PNG or JPEG bytes kept in the template (may be empty).
    QByteArray image;

    QRectF rect() const { return QRectF(x, y, w, h); }
    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    BandType type = BandType::Data;
    QString name;
    double height = 10;
    QString dataSet; // ColumnHeader, Data, ColumnFooter: "RMDBDataSet1", "RMDBDataSet2"
    QList<ReportObject> objects;
    bool operator==(const ReportBand&) const = default;
};

struct ReportPageSetup {
    double width = 210;  // mm
    double height = 297; // mm
    QMarginsF margins{10, 10, 10, 10};
    bool operator==(const ReportPageSetup&) const = default;
};

class ReportTemplate {
public:
    ReportPageSetup page;
    QList<ReportBand> bands;

    bool operator==(const ReportTemplate&) const = default;

    // The first band of a type (and data source, for the data bands), or null.
    const ReportBand* band(BandType type, const QString& dataSet = QString()) const;
    // Data sources in the order their data bands appear.
    QStringList dataSets() const;
    // The object of that name in any band, or null.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;
    // A name not used by any object or band: prefix + the first free number.
    QString uniqueName(const QString& prefix) const;
    // Inserts a band where it belongs (title, page header, the data groups,
    // summary, page footer); returns its index.
    int insertBand(const ReportBand& band);
    // Width and height of the printable area.
    double contentWidth() const { return page.width - page.margins.left() - page.margins.right(); }

    QJsonObject toJson() const;
    QByteArray toBytes() const;
    // Reads a template. Returns false and sets *error when the bytes are not a
    // template of this format.
    static bool fromBytes(const QByteArray& bytes, ReportTemplate* out, QString* error);
    static bool fromJson(const QJsonObject& json, ReportTemplate* out, QString* error);

    bool loadFile(const QString& path, QString* error);
    // Writes the file through a temporary copy, so a failed write keeps the old one.
    bool saveFile(const QString& path, QString* error) const;
};
