#include "TF_Account.h"
#include "messages.h"
#include "programfolder.h"
#include "tdm.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("partshop"));
    QApplication::setApplicationDisplayName(QStringLiteral("汽配维修管理系统"));

    QtMessages messages;
    TDM dm;
    TDM::setInstance(&dm);
    const bool connected = dm.DataModuleCreate(
        [&messages](AccountSetRegistry& registry) { return TF_Account::chooseAtStartup(registry, messages); },
        messages);
    QTextStream out(stdout);
    if (!connected) {
        out << "未打开账套，程序结束。" << Qt::endl;
        return 0;
    }
    out << "已连接账套：" << dm.context().CurrentDBName << "（"
        << AccountSetRegistry::resolvePath(dm.context().CurrentDBPath) << "）" << Qt::endl;
    out << "程序目录：" << ProgramFolder::path() << Qt::endl;
    return 0;
}
