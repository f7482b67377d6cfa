#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

// The program's own date and time formats. They are set for this program
// only (never for the whole system): screens that show or edit dates take
// their formats from here.
namespace ProgramLocale {
inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString TimeFormat = QStringLiteral("HH:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Makes Simplified Chinese the default locale of the program.
void apply();
// The framework's own texts (file dialogs, print preview) in the default
// locale's language, from Qt's translations folder: the catalogue "qt"
// (which names the framework's module catalogues it loads with it) or,
// where only that is installed, "qtbase". nullptr when neither is found.
// The program installs it for its whole run.
std::unique_ptr<QTranslator> frameworkTexts();

// The words of the framework's file dialogs that its Chinese catalogues lack:
// the type shown for a folder, a drive and an entry of no known kind
// ("Folder", "Drive", "Unknown"). Installed after frameworkTexts(), it
// answers those words only and leaves every other text to the framework's
// catalogue. (The sizes' units, "KiB", are no text of a catalogue: the
// framework takes them from its locale data.)
class FrameworkGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
} // namespace ProgramLocale
