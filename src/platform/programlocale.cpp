/*
 * Sets the program's default locale, loads the framework's catalogue for it, and supplies a few
 * file-dialog words the catalogue lacks.
 */
#include "programlocale.h"

#include <QLibraryInfo>
#include <QLocale>

namespace ProgramLocale {
void apply() {
    QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // Numbers are shown without group separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

std::unique_ptr<QTranslator> frameworkTexts() {
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtbase")})
        if (translator->load(QLocale(), catalogue, QStringLiteral("_"), folder)) return translator;
    return nullptr;
}

QString FrameworkGaps::translate(const char* context, const char* sourceText, const char* disambiguation,
                                 int n) const {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // An empty string tells the framework this translator has no text, so the lookup falls through
    // to the other installed translators.
    if (!context || !sourceText || qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const struct {
        const char* source;
        const char* shown;
    } words[] = {{"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Unknown", "未知"}};
    for (const auto& w : words)
        if (qstrcmp(sourceText, w.source) == 0) return QString::fromUtf8(w.shown);
    return {};
}
} // namespace ProgramLocale
