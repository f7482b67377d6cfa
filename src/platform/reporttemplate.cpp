/*
 * Converts report templates between their in-memory form and a versioned JSON file, and keeps the
 * band list in page order. Lookup tables map band and object types to the keys used in the file.
 * objectToJson and objectFromJson handle single objects, while toJson and fromJson wrap them with
 * the page setup and the bands. fromBytes parses bytes for fromJson, and loadFile and saveFile add
 * file handling on top. Lengths are rounded to hundredths of a millimetre when written, and
 * reading builds a separate template so the target changes only once the whole file has been
 * accepted.
 */
#include "reporttemplate.h"

#include "filelimits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// Written as "format" in every file and required to match exactly when reading.
const char* const FormatTag = "partshop-report";
// Files with a higher "version" are refused; a missing version reads as 0 and is accepted.
constexpr int FormatVersion = 1;

struct BandTypeInfo {
    BandType type;
    const char* key;
    const char* caption;
    int rank; // order of the band groups on the page
};

// The key is the band's JSON "type" value; the three data-group bands share rank 2, so insertBand
// places them between the page header and the summary.
const BandTypeInfo bandTypes[] = {
    {BandType::Title, "title", "报表标题", 0},           {BandType::PageHeader, "pageHeader", "页眉", 1},
    {BandType::ColumnHeader, "columnHeader", "表头", 2}, {BandType::Data, "data", "数据", 2},
    {BandType::ColumnFooter, "columnFooter", "表尾", 2}, {BandType::Summary, "summary", "报表合计", 3},
    {BandType::PageFooter, "pageFooter", "页脚", 4},
};

const BandTypeInfo& info(BandType t) {
    for (const auto& i : bandTypes)
        if (i.type == t) return i;
    // A type not in the table falls back to the Data entry, so its key is "data" and its rank is
    // 2.
    return bandTypes[3];
}

// Position of a band inside its data group: header, lines, footer.
int groupOrder(BandType t) {
    // Other types get 0; insertBand calls this only with bands of rank 2.
    switch (t) {
    case BandType::ColumnHeader:
        return 0;
    case BandType::Data:
        return 1;
    case BandType::ColumnFooter:
        return 2;
    default:
        return 0;
    }
}

struct ObjectTypeInfo {
    ReportObjectType type;
    const char* key;
};
const ObjectTypeInfo objectTypes[] = {
    {ReportObjectType::Text, "text"},
    {ReportObjectType::Line, "line"},
    {ReportObjectType::Box, "box"},
    {ReportObjectType::Picture, "picture"},
};

// HCenter is tested before Right, so a value with both bits is saved as "center"; a value with
// neither is saved as "left".
QString hAlignKey(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return QStringLiteral("center");
    if (a & Qt::AlignRight) return QStringLiteral("right");
    return QStringLiteral("left");
}
Qt::Alignment hAlignFromKey(const QString& k) {
    if (k == QLatin1String("center")) return Qt::AlignHCenter;
    if (k == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignLeft;
}
// Top wins over bottom; everything else, including AlignVCenter, is saved as "middle".
QString vAlignKey(Qt::Alignment a) {
    if (a & Qt::AlignTop) return QStringLiteral("top");
    if (a & Qt::AlignBottom) return QStringLiteral("bottom");
    return QStringLiteral("middle");
}
Qt::Alignment vAlignFromKey(const QString& k) {
    if (k == QLatin1String("top")) return Qt::AlignTop;
    if (k == QLatin1String("bottom")) return Qt::AlignBottom;
    return Qt::AlignVCenter;
}

// Lengths are kept to a hundredth of a millimetre so that saved files stay
// readable and a load/save round trip changes nothing.
double mm(double v) {
    // For example, 12.345 becomes 1234.5, rounds to 1235 and is stored as 12.35.
    return std::round(v * 100.0) / 100.0;
}

// Writes position and size for every type, then only the keys that type uses; false flags and
// empty strings are left out, so a default text object carries no bold, wrap, format or frame
// keys.
QJsonObject objectToJson(const ReportObject& o) {
    QJsonObject j;
    j["type"] = objectTypeKey(o.type);
    j["name"] = o.name;
    j["x"] = mm(o.x);
    j["y"] = mm(o.y);
    j["w"] = mm(o.w);
    j["h"] = mm(o.h);
    switch (o.type) {
    case ReportObjectType::Text: {
        j["text"] = o.text;
        QJsonObject font;
        if (!o.fontFamily.isEmpty()) font["family"] = o.fontFamily;
        font["size"] = o.fontSize;
        if (o.bold) font["bold"] = true;
        if (o.italic) font["italic"] = true;
        if (o.underline) font["underline"] = true;
        j["font"] = font;
        j["align"] = hAlignKey(o.hAlign);
        j["valign"] = vAlignKey(o.vAlign);
        if (o.wordWrap) j["wrap"] = true;
        if (!o.format.isEmpty()) j["format"] = o.format;
        // A text's lineWidth is stored only together with a frame, since for a text it pens only
        // the frame sides.
        if (!o.frame.isEmpty()) {
            j["frame"] = o.frame;
            j["lineWidth"] = o.lineWidth;
        }
        break;
    }
    case ReportObjectType::Line:
    case ReportObjectType::Box:
        j["lineWidth"] = o.lineWidth;
        break;
    case ReportObjectType::Picture:
        // Picture bytes are stored as Base64 text; an empty picture has no "image" key.
        if (!o.image.isEmpty()) j["image"] = QString::fromLatin1(o.image.toBase64());
        break;
    }
    return j;
}

// Reads every field whatever the type, so keys absent from the file leave empty strings, false
// flags and zero geometry. The only failure is an unknown type key, which sets *error and returns
// before any other field is read.
bool objectFromJson(const QJsonObject& j, ReportObject* o, QString* error) {
    if (!objectTypeFromKey(j["type"].toString(), &o->type)) {
        *error = QStringLiteral("未知的对象类型：") + j["type"].toString();
        return false;
    }
    o->name = j["name"].toString();
    o->x = j["x"].toDouble();
    o->y = j["y"].toDouble();
    o->w = j["w"].toDouble();
    o->h = j["h"].toDouble();
    o->text = j["text"].toString();
    const QJsonObject font = j["font"].toObject();
    o->fontFamily = font["family"].toString();
    o->fontSize = font["size"].toDouble(9);
    // A missing, zero or negative size becomes 9 points, the struct's default.
    if (o->fontSize <= 0) o->fontSize = 9;
    o->bold = font["bold"].toBool();
    o->italic = font["italic"].toBool();
    o->underline = font["underline"].toBool();
    o->hAlign = hAlignFromKey(j["align"].toString());
    o->vAlign = vAlignFromKey(j["valign"].toString());
    o->wordWrap = j["wrap"].toBool();
    o->format = j["format"].toString();
    o->frame = j["frame"].toString();
    // 0.2 applies only when the key is absent, so a text saved without a frame reloads with a 0.2
    // pen.
    o->lineWidth = j["lineWidth"].toDouble(0.2);
    o->image = QByteArray::fromBase64(j["image"].toString().toLatin1());
    return true;
}

} // namespace

QString bandTypeKey(BandType type) {
    return QString::fromLatin1(info(type).key);
}
QString bandTypeCaption(BandType type) {
    return QString::fromUtf8(info(type).caption);
}

// Keys match case-sensitively; an unknown key leaves *type unchanged and returns false.
bool bandTypeFromKey(const QString& key, BandType* type) {
    for (const auto& i : bandTypes)
        if (key == QLatin1String(i.key)) {
            *type = i.type;
            return true;
        }
    return false;
}

QString objectTypeKey(ReportObjectType type) {
    for (const auto& i : objectTypes)
        if (i.type == type) return QString::fromLatin1(i.key);
    // Reached only for a type missing from objectTypes; the empty key would then fail
    // objectTypeFromKey on load.
    return QString();
}

bool objectTypeFromKey(const QString& key, ReportObjectType* type) {
    for (const auto& i : objectTypes)
        if (key == QLatin1String(i.key)) {
            *type = i.type;
            return true;
        }
    return false;
}

const ReportBand* ReportTemplate::band(BandType type, const QString& dataSet) const {
    for (const ReportBand& b : bands) {
        if (b.type != type) continue;
        // Data-set names compare case-insensitively and only for the group bands; for other types
        // the dataSet argument is ignored.
        if (bandTypeHasDataSet(type) && b.dataSet.compare(dataSet, Qt::CaseInsensitive) != 0) continue;
        return &b;
    }
    return nullptr;
}

QStringList ReportTemplate::dataSets() const {
    QStringList out;
    for (const ReportBand& b : bands)
        if (b.type == BandType::Data && !out.contains(b.dataSet, Qt::CaseInsensitive)) out << b.dataSet;
    return out;
}

ReportObject* ReportTemplate::findObject(const QString& name) {
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name) return &o;
    return nullptr;
}

const ReportObject* ReportTemplate::findObject(const QString& name) const {
    // The non-const overload only searches, so casting away const here modifies nothing.
    return const_cast<ReportTemplate*>(this)->findObject(name);
}

// Counts up from 1 and checks both band and object names, e.g. prefix "Text" with Text1 and Text2
// taken yields "Text3"; the loop ends because only finitely many names are in use.
QString ReportTemplate::uniqueName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        bool used = false;
        for (const ReportBand& b : bands) {
            if (b.name == candidate) used = true;
            for (const ReportObject& o : b.objects)
                if (o.name == candidate) used = true;
        }
        if (!used) return candidate;
    }
}

int ReportTemplate::insertBand(const ReportBand& band) {
    const int rank = info(band.type).rank;
    auto sameGroup = [&](const ReportBand& b) {
        return info(b.type).rank == 2 && b.dataSet.compare(band.dataSet, Qt::CaseInsensitive) == 0;
    };
    int pos = -1;
    // A group band goes inside its data set's group, after the last member whose groupOrder is not
    // greater, so header, data and footer stay in that order. With bands [Title, Data A, Summary],
    // a ColumnFooter for A finds Data A at index 1 with order 1 ≤ 2 and is inserted at 2, before
    // Summary.
    if (rank == 2) {
        // Keep the bands of one data source together: header, lines, footer.
        int first = -1, after = -1;
        for (int i = 0; i < bands.size(); ++i) {
            if (!sameGroup(bands[i])) continue;
            if (first < 0) first = i;
            // If every member sorts after the new band, after stays -1 and the band goes before
            // the group's first member. With no group yet, it goes after the last band of rank 2
            // or lower, starting a new group after the existing ones.
            if (groupOrder(bands[i].type) <= groupOrder(band.type)) after = i + 1;
        }
        if (first >= 0)
            pos = after >= 0 ? after : first;
        else
            for (int i = 0; i < bands.size(); ++i)
                if (info(bands[i].type).rank <= 2) pos = i + 1;
    }
    // Every other band, and a group band when no band of rank 2 or less exists, goes before the
    // first band of higher rank, or at the end.
    if (pos < 0) {
        pos = bands.size();
        for (int i = 0; i < bands.size(); ++i)
            if (info(bands[i].type).rank > rank) {
                pos = i;
                break;
            }
    }
    bands.insert(pos, band);
    return pos;
}

// Font sizes and line widths are written as they are; only page, margin, band and object lengths
// pass through mm.
QJsonObject ReportTemplate::toJson() const {
    QJsonObject root;
    root["format"] = QString::fromLatin1(FormatTag);
    root["version"] = FormatVersion;
    QJsonObject p;
    p["width"] = mm(page.width);
    p["height"] = mm(page.height);
    QJsonObject m;
    m["left"] = mm(page.margins.left());
    m["top"] = mm(page.margins.top());
    m["right"] = mm(page.margins.right());
    m["bottom"] = mm(page.margins.bottom());
    p["margins"] = m;
    root["page"] = p;
    QJsonArray bs;
    for (const ReportBand& b : bands) {
        QJsonObject jb;
        jb["type"] = bandTypeKey(b.type);
        jb["name"] = b.name;
        jb["height"] = mm(b.height);
        // Other band types get no dataSet key even if their field holds a name.
        if (bandTypeHasDataSet(b.type)) jb["dataSet"] = b.dataSet;
        QJsonArray os;
        for (const ReportObject& o : b.objects)
            os.append(objectToJson(o));
        jb["objects"] = os;
        bs.append(jb);
    }
    root["bands"] = bs;
    return root;
}

QByteArray ReportTemplate::toBytes() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

// *out is assigned only at the end, so any refusal leaves it as it was; *error is written only on
// failure.
bool ReportTemplate::fromJson(const QJsonObject& root, ReportTemplate* out, QString* error) {
    if (root["format"].toString() != QLatin1String(FormatTag)) {
        *error = QStringLiteral("不是本系统的报表模板");
        return false;
    }
    if (root["version"].toInt() > FormatVersion) {
        *error = QStringLiteral("报表模板的版本较新，无法读取");
        return false;
    }
    ReportTemplate t;
    const QJsonObject p = root["page"].toObject();
    // A page without these keys reads as 210 by 297 mm with 10 mm margins.
    t.page.width = p["width"].toDouble(210);
    t.page.height = p["height"].toDouble(297);
    const QJsonObject m = p["margins"].toObject();
    t.page.margins = QMarginsF(m["left"].toDouble(10), m["top"].toDouble(10), m["right"].toDouble(10),
                               m["bottom"].toDouble(10));
    // Only width and height are bounded, each to 20 through 2000 mm.
    if (t.page.width < 20 || t.page.height < 20 || t.page.width > 2000 || t.page.height > 2000) {
        *error = QStringLiteral("报表模板的纸张大小无效");
        return false;
    }
    for (const QJsonValue& vb : root["bands"].toArray()) {
        const QJsonObject jb = vb.toObject();
        ReportBand b;
        if (!bandTypeFromKey(jb["type"].toString(), &b.type)) {
            *error = QStringLiteral("未知的栏类型：") + jb["type"].toString();
            return false;
        }
        b.name = jb["name"].toString();
        // A missing height reads as 0, and a negative one is raised to 0.
        b.height = std::max(0.0, jb["height"].toDouble());
        b.dataSet = jb["dataSet"].toString();
        for (const QJsonValue& vo : jb["objects"].toArray()) {
            ReportObject o;
            // One bad object aborts the whole read, keeping the message objectFromJson set.
            if (!objectFromJson(vo.toObject(), &o, error)) return false;
            b.objects.append(o);
        }
        t.bands.append(b);
    }
    *out = t;
    return true;
}

bool ReportTemplate::fromBytes(const QByteArray& bytes, ReportTemplate* out, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    // Both a syntax error and a root that is not an object are refused before any field is read.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("报表模板已损坏（") + pe.errorString() + QStringLiteral("）");
        return false;
    }
    return fromJson(doc.object(), out, error);
}

// On any failure the template stays as it was, since fromBytes assigns to this only after the
// whole file has been accepted.
bool ReportTemplate::loadFile(const QString& path, QString* error) {
    // A template is read whole and expanded in memory: a file far beyond any
    // template's size is refused before it is read.
    if (const QString refusal = FileLimits::tooLarge(path, FileLimits::ReportTemplate); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    return fromBytes(f.readAll(), this, error);
}

// QSaveFile writes to a temporary file, and only commit replaces the target; a failed write makes
// commit return false with the error text.
bool ReportTemplate::saveFile(const QString& path, QString* error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    f.write(toBytes());
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}
