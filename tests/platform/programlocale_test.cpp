#include "programlocale.h"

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
