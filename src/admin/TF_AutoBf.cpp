/*
 * Offers a backup when the program closes. Button1Click proposes a time-stamped file name in the
 * saved backup folder, runs the backup, and closes with Accepted only if the backup succeeded;
 * Button2 and Esc close with Rejected. The tick on CheckBox2 is saved as soon as it is clicked,
 * not on closing.
 */
#include "TF_AutoBf.h"

#include "backup.h"
#include "formkit.h"
#include "longtask.h"
#include "messages.h"
#include "modal.h"
#include "programfolder.h"
#include "tdm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_AutoBf::TF_AutoBf(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_AutoBf"));
    setWindowTitle(QStringLiteral("备份数据"));
    auto* keys = new DialogKeys(this);

    auto* group = FormKit::named<QGroupBox>("GroupBox1", this);
    group->setTitle(QStringLiteral("备份提示"));
    auto* notice = new QLabel(QStringLiteral("为了数据安全，建议您在退出软件之前备份数据。"), group);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: blue;"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(16, 16, 16, 16);
    groupLayout->addWidget(notice);

    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("软件退出时显示该窗口"));
    // The box starts ticked, whatever the saved setting is.
    CheckBox2->setChecked(true);
    auto* buttons = new ButtonRow(this, keys);
    buttons->addWidget(CheckBox2);
    buttons->addStretch();
    Button1 = buttons->add(QStringLiteral("备份"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出"), "Button2");
    keys->bind(Qt::Key_Escape, Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    connect(CheckBox2, &QCheckBox::clicked, this, [](bool on) { Backup::saveOfferAtExit(on); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_AutoBf::Button1Click() {
    QString folder = Backup::Settings::load().folder.trimmed();
    // An empty saved folder, or one that is not a directory, falls back to the program's folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = ProgramFolder::path();
    QFileDialog dialog(this, QStringLiteral("备份数据"), folder, QStringLiteral("数据备份文件 (*.Dat)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // ".Dat" is appended to a name chosen without it, so the name chosen is
    // not always the file's.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The proposed name comes from now, which can be replaced to fix the time.
    dialog.selectFile(Backup::stamp(now()));
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString target = Backup::exitFile(dialog.selectedFiles().constFirst());
    // When backUp returns false the dialog stays open and no success message is shown.
    if (!LongTask::backUp(this, messages_, dm_.db().databaseName(), target)) return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("备份完成！"));
    accept();
}
