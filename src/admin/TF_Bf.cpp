/*
 * Sets up both kinds of backup. The upper group makes one backup at once into a folder typed or
 * chosen for this visit only. The lower group edits the saved automatic-backup settings and the
 * mail that may follow a backup. Settings are loaded once in the constructor; Button3Click
 * validates and saves them, and Button4Click saves through Button3Click, then makes a backup into
 * the automatic folder and mails it to the recipients. CheckBox2 is saved separately, the moment
 * it is clicked.
 */
#include "TF_Bf.h"

#include "TF_MailServer.h"
#include "backup.h"
#include "backupmail.h"
#include "formkit.h"
#include "longtask.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "refusal.h"
#include "tdm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* folderButton(const char* name, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(QStringLiteral("…"));
    b->setToolTip(QStringLiteral("选择备份的路径"));
    return b;
}
} // namespace

TF_Bf::TF_Bf(TDM& dm, Messages& messages, QWidget* parent) : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Bf"));
    setWindowTitle(QStringLiteral("数据备份"));
    keys_ = new DialogKeys(this);
    // BackupMail is initialised here, before Button4Click can check or send any mail.
    BackupMail::initialise();

    // --- The backup by hand
    auto* upper = FormKit::named<QGroupBox>("GroupBox1", this);
    upper->setTitle(QStringLiteral("数据备份"));
    auto* notice =
        new QLabel(QStringLiteral("建议您每天备份一次数据。备份时请不要使用软件的其它功能。"), upper);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: blue;"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", upper);
    SpeedButton1 = folderButton("SpeedButton1", upper);
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", upper);
    CheckBox2->setText(QStringLiteral("软件退出时提示备份"));
    auto* upperButtons = new ButtonRow(upper, keys_);
    upperButtons->addWidget(CheckBox2);
    upperButtons->addStretch();
    Button1 = upperButtons->add(QStringLiteral("开始备份"), "Button1");
    Button2 = upperButtons->add(QStringLiteral("退出(Esc)"), "Button2");
    auto* upperGrid = new QGridLayout;
    FormKit::addRow(upperGrid, 0, 0, QStringLiteral("请选择备份的路径："), AdvEdit1, SpeedButton1);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(notice);
    upperLayout->addLayout(upperGrid);
    upperLayout->addLayout(upperButtons);

    // --- The automatic backup
    auto* lower = FormKit::named<QGroupBox>("GroupBox2", this);
    lower->setTitle(QStringLiteral("自动备份"));
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", lower);
    CheckBox1->setText(QStringLiteral("启用自动备份功能"));
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", lower);
    SpeedButton2 = folderButton("SpeedButton2", lower);
    AdvEdit3 = FormKit::named<WholeNumberEdit>("AdvEdit3", lower);
    AdvEdit3->setAllowNegative(false);
    AdvEdit3->setFieldName(QStringLiteral("备份间隔的小时数"));
    AdvEdit3->setMaximumWidth(80);
    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", lower);
    CheckBox3->setText(QStringLiteral("备份后上传备份文件至邮箱"));
    AdvEdit8 = FormKit::named<QLineEdit>("AdvEdit8", lower);
    auto* hint = new QLabel(QStringLiteral("多个收件人请用分号隔开。"), lower);
    hint->setObjectName(QStringLiteral("Label5"));
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    auto* every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("每隔"), lower));
    every->addWidget(AdvEdit3);
    every->addWidget(new QLabel(QStringLiteral("个小时备份一次"), lower));
    every->addStretch();
    auto* lowerGrid = new QGridLayout;
    lowerGrid->addWidget(CheckBox1, 0, 1);
    FormKit::addRow(lowerGrid, 1, 0, QStringLiteral("请选择备份的路径："), AdvEdit2, SpeedButton2);
    lowerGrid->addLayout(every, 2, 1);
    lowerGrid->addWidget(CheckBox3, 3, 1);
    FormKit::addRow(lowerGrid, 4, 0, QStringLiteral("接收邮箱地址："), AdvEdit8);
    lowerGrid->addWidget(hint, 5, 1);
    auto* lowerButtons = new ButtonRow(lower, keys_);
    Button5 = lowerButtons->add(QStringLiteral("邮件服务器…"), "Button5");
    lowerButtons->addStretch();
    Button3 = lowerButtons->add(QStringLiteral("保存"), "Button3");
    Button4 = lowerButtons->add(QStringLiteral("保存并测试发送"), "Button4");
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addLayout(lowerGrid);
    lowerLayout->addLayout(lowerButtons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(upper);
    layout->addWidget(lower);
    resize(560, sizeHint().height());

    // On opening: the saved settings; the folder of the backup by hand is not kept.
    const Backup::Settings s = Backup::Settings::load();
    CheckBox1->setChecked(s.automatic);
    CheckBox2->setChecked(s.offerAtExit);
    AdvEdit2->setText(s.folder);
    AdvEdit3->setValue(s.hours);
    CheckBox3->setChecked(s.mail);
    AdvEdit8->setText(s.recipients);

    // Both folder buttons share chooseFolder, which writes into the edit passed to it.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseFolder(AdvEdit1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { chooseFolder(AdvEdit2); });
    connect(CheckBox2, &QCheckBox::clicked, this, [](bool on) { Backup::saveOfferAtExit(on); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] {
        // Only the Save button shows the success message here; Button4Click shows its own after
        // saving.
        if (Button3Click()) messages_.information(Messages::SystemInfo(), QStringLiteral("保存成功！"));
    });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        TF_MailServer dialog(messages_, this);
        runModal(dialog);
    });
    // Enter moves from the manual folder to the backup button.
    keys_->setEnterOrder({AdvEdit1, Button1});
}

void TF_Bf::chooseFolder(QLineEdit* field) {
    // The folder dialog opens in the folder already typed in that field.
    QFileDialog dialog(this, QStringLiteral("选择备份的路径"), field->text().trimmed());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The choice is written with native separators and converted back with fromNativeSeparators
    // before use.
    field->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void TF_Bf::Button1Click() {
    const QString folder = AdvEdit1->text().trimmed();
    // An empty folder is refused against AdvEdit1; whether the folder exists is not tested here.
    if (folder.isEmpty()) {
        showRefusal(messages_, this,
                    Refusal{QStringLiteral("请选择备份的路径！"), QStringLiteral("AdvEdit1")});
        return;
    }
    // fileIn builds the target file in the folder from the time given by now().
    const QString target = Backup::fileIn(QDir::fromNativeSeparators(folder), now());
    if (!LongTask::backUp(this, messages_, dm_.db().databaseName(), target)) return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("备份完成！"));
    accept();
}

bool TF_Bf::Button3Click() {
    // The hours are checked first, then the recipients; the first problem is shown and nothing is
    // saved.
    if (NumberEdit* wrong = NumberEdit::firstProblem({AdvEdit3})) {
        showRefusal(messages_, this, Refusal{wrong->refusal(), wrong->objectName()});
        return false;
    }
    // An address the mail would refuse is not saved either.
    if (showRefusal(
            messages_, this,
            BackupMail::checkRecipients(BackupMail::recipients(AdvEdit8->text()), CheckBox3->isChecked())))
        return false;
    // The stored settings are loaded again and only this group's fields are replaced, so the
    // exit-offer flag saved by CheckBox2 stays as stored.
    Backup::Settings s = Backup::Settings::load();
    s.automatic = CheckBox1->isChecked();
    s.folder = AdvEdit2->text().trimmed();
    // The hours are capped before narrowing to int; e.g. 5'000'000 typed is saved as 1'000'000,
    // while 12 stays 12.
    s.hours = static_cast<int>(std::min<qint64>(AdvEdit3->value(), 1'000'000));
    s.mail = CheckBox3->isChecked();
    s.recipients = AdvEdit8->text().trimmed();
    // A failed save returns false, which also stops Button4Click before any backup or mail.
    if (!s.save()) {
        messages_.information(Messages::SaveFailed(),
                              QStringLiteral("备份设置未能保存，请检查设置文件的权限。"));
        return false;
    }
    return true;
}

void TF_Bf::Button4Click() {
    // The settings are saved first, so they stay saved even when the mail checks below refuse.
    if (!Button3Click()) return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("保存成功！"));
    const MailServer server = MailServer::load();
    const QStringList to = BackupMail::recipients(AdvEdit8->text());
    // Server and recipients are checked before any backup is made, so a bad mail setup costs no
    // backup.
    if (const Check refusal = BackupMail::check(server, to)) {
        showRefusal(messages_, this, refusal);
        return;
    }
    const QString folder = AdvEdit2->text().trimmed();
    if (folder.isEmpty()) {
        showRefusal(messages_, this,
                    Refusal{QStringLiteral("请选择自动备份的路径！"), QStringLiteral("AdvEdit2")});
        return;
    }
    // The test backup goes to the automatic folder, and that file is the one mailed.
    const QString target = Backup::fileIn(QDir::fromNativeSeparators(folder), now());
    if (!LongTask::backUp(this, messages_, dm_.db().databaseName(), target)) return;
    QString error;
    // stop is given both to LongTask::run and to send, so stopping the task can reach the mail
    // transfer.
    std::atomic_bool stop{false};
    LongTask::run(
        this, windowTitle(),
        [&](Progress& p) {
            p.report(QStringLiteral("正在发送邮件…"), 0, 0);
            error = BackupMail::send(server, to, target, &stop);
        },
        &stop);
    // An empty error means the send went through; error is read only after run returns.
    if (!error.isEmpty()) {
        messages_.information(Messages::SystemInfo(), QStringLiteral("邮件发送失败：") + error);
        return;
    }
    messages_.information(Messages::SystemInfo(), QStringLiteral("邮件已经发送，请稍后查看邮箱！"));
}
