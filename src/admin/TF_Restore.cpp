/*
 * Restores a backup file over an account set: the open set (host constructor), or a set that could
 * not be opened (path-and-name constructor). The second constructor delegates to the first and
 * then retargets the warning text and the target. `setFile` gives the target file. `Button1Click`
 * checks the chosen backup against that target, closes hosted forms first, and runs the restore as
 * a long task. It then reports where the pre-restore data was kept, and closes the dialog in every
 * case.
 */
#include "TF_Restore.h"

#include "formkit.h"
#include "guarded.h"
#include "hostedform.h"
#include "longtask.h"
#include "messages.h"
#include "modal.h"
#include "registry.h"
#include "restore.h"
#include "tdm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_Restore::TF_Restore(TDM& dm, Messages& messages, const QString& path, const QString& name, QWidget* parent)
    : TF_Restore(dm, messages, nullptr, parent) {
    unopenedPath_ = path;
    unopenedName_ = name;
    // Finds the warning by the object name the other constructor gives it.
    if (auto* warning = findChild<QLabel*>(QStringLiteral("Label1")))
        warning->setText(QStringLiteral("注意：恢复数据将用备份文件中的数据替换账套“%"
                                        "1”的全部数据！\n原来的账套文件将另存在它的旁边。")
                             .arg(name));
}

TF_Restore::TF_Restore(TDM& dm, Messages& messages, FormHost* host, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), host_(host) {
    setObjectName(QStringLiteral("F_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    auto* keys = new DialogKeys(this);

    auto* warning = new QLabel(QStringLiteral("注意：恢复数据将用备份文件中的数据替换当前账套的全部数据！\n"
                                              "恢复完成后，请重新启动软件。"),
                               this);
    warning->setObjectName(QStringLiteral("Label1"));
    warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setMinimumWidth(320);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", this);
    SpeedButton1->setText(QStringLiteral("…"));
    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("请选择恢复的文件："), AdvEdit1, SpeedButton1);
    auto* buttons = new ButtonRow(this, keys);
    buttons->addStretch();
    Button1 = buttons->add(QStringLiteral("开始恢复"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(warning);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseFile(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    keys->setEnterOrder({AdvEdit1, Button1});
}

void TF_Restore::chooseFile() {
    const QFileInfo current(AdvEdit1->text().trimmed());
    QFileDialog dialog(this, QStringLiteral("数据恢复"), current.absolutePath(),
                       QStringLiteral("数据备份文件 (*.Dat *.zipx)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or choosing nothing, leaves the typed path unchanged.
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Shown with native separators; `Button1Click` converts them back before checking.
    AdvEdit1->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

QString TF_Restore::setFile() const {
    // An empty path means the open set, whose file is the connection's database name.
    if (unopenedPath_.isEmpty()) return dm_.db().databaseName();
    return AccountSetRegistry::resolvePath(unopenedPath_);
}

void TF_Restore::Button1Click() {
    const QString typed = AdvEdit1->text();
    const QString file = QDir::fromNativeSeparators(typed.trimmed());
    // A refusal from the check stops here, before any form is closed.
    if (showRefusal(messages_, this, Restore::checkChoice(file, setFile()))) return;
    // The open forms go first: they read the set that is about to change.
    if (auto* tabs = dynamic_cast<TabHost*>(host_); tabs && !tabs->closeAll()) return;
    const bool unopened = !unopenedPath_.isEmpty();
    Restore::Result result;
    try {
        const Backup::Runner runner = LongTask::runner(this, windowTitle());
        result = unopened ? Restore::restoreUnopenedSet(dm_, unopenedPath_, unopenedName_, typed, runner)
                          : Restore::restoreOpenSet(dm_, typed, runner);
    } catch (...) {
        messages_.information(Messages::SystemInfo(),
                              QStringLiteral("恢复数据库失败：") + currentExceptionText());
        reject();
        return;
    }
    // Nothing was open on a set that could not be opened: the program goes on.
    messages_.information(Messages::SystemInfo(),
                          (unopened ? QStringLiteral("恢复完成！")
                                    : QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！")) +
                              QStringLiteral("\n恢复前的数据已另存为：") +
                              QDir::toNativeSeparators(result.safetyCopy));
    accept();
}
