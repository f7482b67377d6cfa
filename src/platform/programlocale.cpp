#include "programlocale.h"

#include <QLocale>

namespace ProgramLocale {
void apply() {
    QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    // Numbers are shown without group separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}
} // namespace ProgramLocale
