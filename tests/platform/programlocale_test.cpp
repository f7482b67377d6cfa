#include "programlocale.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

// The framework's file and print dialogs speak the program's language: its
// catalogue is found among Qt's translations and holds their words.
TEST(ProgramLocale, TheFrameworksDialogsSpeakChinese) {
    const QLocale before;
    ProgramLocale::apply();
    const std::unique_ptr<QTranslator> texts = ProgramLocale::frameworkTexts();
    QLocale::setDefault(before);
    ASSERT_TRUE(texts) << "no Chinese catalogue among Qt's translations";
    const struct {
        const char* context;
        const char* text;
        const char* disambiguation;
    } words[] = {{"QFileDialog", "Look in:", nullptr},
                 {"QFileDialog", "New Folder", nullptr},
                 {"QPrintPreviewDialog", "Print", nullptr}};
    for (const auto& w : words) {
        const QString shown = texts->translate(w.context, w.text, w.disambiguation);
        EXPECT_FALSE(shown.isEmpty()) << w.context << " " << w.text;
        EXPECT_NE(shown, QString::fromLatin1(w.text)) << w.context;
    }
}

// The words of the file dialogs that the framework's Chinese catalogue lacks
// (a folder's, a drive's and an unknown entry's type) come from the
// program's own translator, installed after the catalogue; every other text
// stays the catalogue's, and a text neither knows stays as it is.
TEST(ProgramLocale, TheFileDialogsNameTheTypesOfEntriesInChinese) {
    const QLocale before;
    ProgramLocale::apply();
    const std::unique_ptr<QTranslator> texts = ProgramLocale::frameworkTexts();
    QLocale::setDefault(before);
    ASSERT_TRUE(texts);
    ProgramLocale::FrameworkGaps gaps;
    QCoreApplication::installTranslator(texts.get());
    QCoreApplication::installTranslator(&gaps);
    const QString lookIn = texts->translate("QFileDialog", "Look in:");
    ASSERT_FALSE(lookIn.isEmpty());
    const struct {
        const char* context;
        const char* text;
        const char* disambiguation;
        QString shown;
    } words[] = {{"QAbstractFileIconProvider", "Folder", "All other platforms", QStringLiteral("文件夹")},
                 {"QAbstractFileIconProvider", "Drive", nullptr, QStringLiteral("驱动器")},
                 {"QAbstractFileIconProvider", "Unknown", nullptr, QStringLiteral("未知")},
                 {"QFileDialog", "Look in:", nullptr, lookIn},
                 {"QAbstractFileIconProvider", "Alias", nullptr, QStringLiteral("Alias")}};
    for (const auto& w : words)
        EXPECT_EQ(QCoreApplication::translate(w.context, w.text, w.disambiguation), w.shown) << w.text;
    QCoreApplication::removeTranslator(&gaps);
    QCoreApplication::removeTranslator(texts.get());
}
