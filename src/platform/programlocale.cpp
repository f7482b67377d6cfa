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
} // namespace ProgramLocale
