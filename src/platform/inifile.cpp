/*
 * Reads an INI file whole into memory when constructed and writes it back only on save(). The
 * constructor decodes the bytes as UTF-8, falling back to GB18030 through iconv. It splits the
 * text into a preamble and an ordered list of sections of Line records; a Line with an empty key
 * keeps a comment or other line verbatim. Lookups scan sections and keys in order, ignoring case,
 * and writes change or append Lines in memory. A file refused when read sets problem_, which makes
 * every save() return false without writing.
 */
#include "inifile.h"

#include "filelimits.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <iconv.h>
#include <optional>

namespace {

// Text of a settings file: UTF-8, or GB18030 as older installations wrote it.
// Nothing when the bytes are neither; a guess would put replacement
// characters into values that the next save would then write for good.
std::optional<QString> decodeSettings(const QByteArray& bytes) {
    // Stateless, so hasError() reflects only these bytes; any invalid sequence sends them on to
    // GB18030.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;

    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // UTF-8 takes at most one and a half times the bytes of GB18030.
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    // Both checks must hold: iconv must not report -1, and every input byte must have been
    // converted.
    const bool ok = iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // dstLeft is the unused tail of the buffer; cutting it off leaves exactly the converted UTF-8.
    out.truncate(out.size() - static_cast<qsizetype>(dstLeft));
    return QString::fromUtf8(out);
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    QFile file(path);
    // A missing or unopenable file leaves the object empty with no problem, so save() may create
    // it.
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString refusal = FileLimits::tooLarge(path, FileLimits::SettingsFile);
    if (!refusal.isEmpty()) {
        problem_ = refusal + QStringLiteral("在它恢复正常之前，设置不会写入该文件。");
        return;
    }
    const std::optional<QString> text = decodeSettings(file.readAll());
    if (!text) {
        problem_ = QStringLiteral("设置文件“%1”不是可以识别的文本（既不是 UTF-8，也不是 GB18030 编码），"
                                  "程序没有读取它。在它恢复正常之前，设置不会写入该文件。")
                       .arg(QDir::toNativeSeparators(path));
        return;
    }
    Section* current = nullptr;
    const QStringList lines = text->split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // split gives an empty last element when the text ends with a line break ("a\n" gives "a"
        // and ""), and only that final one is dropped.
        if (i == lines.size() - 1 && raw.isEmpty()) break; // after the last line break
        if (raw.endsWith('\r')) raw.chop(1);
        const QString t = raw.trimmed();
        // A section header is any trimmed line in brackets. A repeated name starts a second
        // Section, and lookups then find the first one.
        if (t.startsWith('[') && t.endsWith(']')) {
            sections_.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            current = &sections_.back();
            continue;
        }
        Line line;
        const int eq = raw.indexOf('=');
        // Comments (;), lines with no '=' and lines whose '=' is the first character keep an empty
        // key and the raw line as text.
        if (!t.isEmpty() && !t.startsWith(';') && eq > 0) {
            line.key = raw.left(eq).trimmed();
            line.text = raw.mid(eq + 1).trimmed();
        } else {
            line.text = raw;
        }
        if (line.key.isEmpty() && t.isEmpty()) continue; // blank lines are rewritten on save
        (current ? current->lines : preamble_).push_back(line);
    }
}

QStringList IniFile::settingsProblems() {
    QStringList out;
    for (const QString& path : {sysSetupPath(), gridPath()}) {
        const IniFile ini(path);
        if (!ini.problem().isEmpty()) out << ini.problem();
    }
    return out;
}

QString IniFile::sysSetupPath() {
    return ProgramFolder::file(QStringLiteral("SysSetup.ini"));
}
QString IniFile::gridPath() {
    return ProgramFolder::file(QStringLiteral("Grid.ini"));
}

IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

// Finds the section or appends an empty one named exactly as given, so a write to a new section
// adds it at the end of the file.
IniFile::Section& IniFile::sectionFor(const QString& name) {
    if (Section* s = findSection(name)) return *s;
    sections_.push_back({name, {}});
    return sections_.back();
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty()) out << l.key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    // The first matching key wins when a section repeats a key; a missing section or key gives
    // def.
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) return l.text;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // The text is trimmed before toInt, so " 12 " reads as 12, while "12a" or an empty value falls
    // back to def.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // The default goes in as 1 or 0, so a missing key gives def, and any non-zero integer, such as
    // "2", reads as true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break inside a value would start a new line of the file.
    QString v = value;
    // Embedded CR and LF become spaces, so "a\nb" is stored as "a b".
    v.replace('\r', ' ').replace('\n', ' ');
    Section& s = sectionFor(section);
    // Only the first matching key is updated; a key not found is appended at the end of the
    // section.
    for (Line& l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.text = v;
            return;
        }
    s.lines.push_back({key, v});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    if (Section* s = findSection(section))
        std::erase_if(s->lines, [&](const Line& l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
}

void IniFile::eraseSection(const QString& section) {
    std::erase_if(sections_,
                  [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

bool IniFile::save() const {
    // A file that could not be read is never replaced by what little was set since.
    if (!problem_.isEmpty()) return false;
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file, and only commit() replaces the real one, so a failed
    // write leaves the old file as it was. Text mode writes each '\n' as the platform's line
    // ending.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    auto writeLines = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            if (l.key.isEmpty())
                out << l.text << '\n';
            else
                out << l.key << '=' << l.text << '\n';
        }
    };
    writeLines(preamble_);
    bool first = true;
    for (const Section& s : sections_) {
        if (!first) out << '\n'; // a blank line between sections
        first = false;
        out << '[' << s.name << "]\n";
        writeLines(s.lines);
    }
    out.flush();
    return file.commit();
}

namespace SysSetup {
QString readString(const QString& section, const QString& key, const QString& def) {
    return IniFile(IniFile::sysSetupPath()).readString(section, key, def);
}
int readInteger(const QString& section, const QString& key, int def) {
    return IniFile(IniFile::sysSetupPath()).readInteger(section, key, def);
}
bool readBool(const QString& section, const QString& key, bool def) {
    return IniFile(IniFile::sysSetupPath()).readBool(section, key, def);
}
bool writeString(const QString& section, const QString& key, const QString& value) {
    // Each call opens the file, changes one value and saves at once. When the file has a
    // problem(), the write returns false and nothing is stored.
    IniFile ini(IniFile::sysSetupPath());
    ini.writeString(section, key, value);
    return ini.save();
}
bool writeInteger(const QString& section, const QString& key, int value) {
    IniFile ini(IniFile::sysSetupPath());
    ini.writeInteger(section, key, value);
    return ini.save();
}
bool writeBool(const QString& section, const QString& key, bool value) {
    IniFile ini(IniFile::sysSetupPath());
    ini.writeBool(section, key, value);
    return ini.save();
}
} // namespace SysSetup
