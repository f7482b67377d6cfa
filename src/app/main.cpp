#include "TF_Account.h"
#include "TForm1.h"
#include "appinfo.h"
#include "commandregistry.h"
#include "inifile.h"
#include "longtask.h"
#include "messages.h"
#include "openers.h"
#include "partshopapplication.h"
#include "programlocale.h"
#include "setrecovery.h"
#include "shellcommands.h"
#include "shellskin.h"
#include "singleinstance.h"
#include "sql.h"
#include "sqlitefile.h"
#include "tdm.h"

#include <QScreen>

int main(int argc, char** argv) {
    PartshopApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("partshop"));
    QApplication::setApplicationDisplayName(AppInfo::applicationTitle());
    ProgramLocale::apply();
    // The framework's own dialogs (files, print preview) speak Chinese too.
    const std::unique_ptr<QTranslator> frameworkTexts = ProgramLocale::frameworkTexts();
    if (frameworkTexts) QCoreApplication::installTranslator(frameworkTexts.get());
    // Consulted first, it only fills the words the catalogue lacks.
    ProgramLocale::FrameworkGaps frameworkGaps;
    QCoreApplication::installTranslator(&frameworkGaps);
    QtMessages messages;

    // One running copy per user.
    SingleInstance instance(AppInfo::InstanceName);
    if (!instance.acquired()) {
        messages.information(QStringLiteral("提示信息"), QStringLiteral("程序已经运行！"));
        return 0;
    }

    ShellSkin::apply(app);

    // A settings file that could not be read is named once; the program runs
    // on its defaults and leaves the file as it is.
    for (const QString& problem : IniFile::settingsProblems())
        messages.information(QStringLiteral("系统信息"), problem);

    // A save waits for another copy's write for as long as it lasts, saying so.
    PartshopApplication::prepareProgram();

    TDM dm;
    TDM::setInstance(&dm);
    // The set is checked while the login dialog waits for the password; the
    // login waits for the verdict only when it comes later.
    const bool connected = dm.DataModuleCreate(
        [&messages](AccountSetRegistry& registry) { return TF_Account::chooseAtStartup(registry, messages); },
        messages,
        [&dm, &messages](const QString& path, const QString& name, const QString& error) {
            return SetRecovery::afterOpenFailure(dm, messages, path, name, error);
        },
        [](const QString& file) { return SqliteFile::check(file); });
    if (!connected) return 0;

    CommandRegistry& registry = CommandRegistry::instance();
    registerShellCommands(registry);
    registerOpeners(registry);

    TForm1 form(dm, messages, registry);
    if (!form.FormCreate()) return 0;
    // Without a window manager "maximised" means nothing; fill the screen all the same.
    if (QScreen* screen = QGuiApplication::primaryScreen()) form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    app.exec();
    return 0;
}
