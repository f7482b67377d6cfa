#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// An INI file of our own ("SysSetup.ini", "Grid.ini"): sections of
// key=value lines, written as UTF-8. A file that is not valid UTF-8 is read as
// GB18030, as older installations wrote it, and saved as UTF-8. A file that is
// neither, or larger than FileLimits::SettingsFile, is not read: it reads as
// empty, problem() says why, and save() leaves it alone. Values are kept exactly as written (commas, quotes
// and blanks inside a value survive a round trip). Sections and keys compare
// without regard to letter case; the order of sections and keys, and comment
// lines, are kept.
//
// Changes are held in memory until save().
class IniFile {
public:
    // Reads the file when it exists; a missing or unreadable file is empty.
    explicit IniFile(const QString& path);

    // Why an existing file was not read (too large, or not text of a known
    // encoding); empty when it was read or does not exist.
    const QString& problem() const { return problem_; }
    // The problems of "SysSetup.ini" and "Grid.ini", for the start of the program.
    static QStringList settingsProblems();

    // The two files beside the program.
    static QString sysSetupPath(); // "SysSetup.ini"
    static QString gridPath();     // "Grid.ini"

    const QString& path() const { return path_; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // A decimal integer; the default when the key is missing or not a number.
    int readInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other number true; the default when missing or not a number.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" / "0"

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Writes the whole file as UTF-8 (replacing it in one step). False when
    // it could not be written, or was not read (problem()).
    bool save() const;

private:
    struct Line {
        QString key;  // empty for a comment or blank line
        QString text; // the value, or the whole comment line
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    Section& sectionFor(const QString& name);

    QString path_;
    QString problem_;
    std::vector<Line> preamble_; // lines before the first section
    std::vector<Section> sections_;
};

// One setting of "SysSetup.ini" read or written at once (section = the form's
// name, key = the control's name). Each write is saved immediately.
namespace SysSetup {
QString readString(const QString& section, const QString& key, const QString& def = {});
int readInteger(const QString& section, const QString& key, int def);
bool readBool(const QString& section, const QString& key, bool def);
bool writeString(const QString& section, const QString& key, const QString& value);
bool writeInteger(const QString& section, const QString& key, int value);
bool writeBool(const QString& section, const QString& key, bool value);
} // namespace SysSetup
