/*
 * Shows a note and one button that runs upgradeAllSteps on the dialog's database under a wait
 * cursor. It reports completion only when that call finished without a failure caught by guarded.
 */
#include "TF_SET_UpdateDB.h"

#include "guarded.h"
#include "messages.h"
#include "sql.h"
#include "upgrade.h"
#include "waitcursor.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_SET_UpdateDB::TF_SET_UpdateDB(const QSqlDatabase& db, Messages& messages, QWidget* parent)
    : QDialog(parent), db_(db), messages_(messages) {
    setObjectName(QStringLiteral("F_SET_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库"));
    auto* note = new QLabel(
        QStringLiteral(
            "提示：在程序的使用当中如果遇到缺少某个字段，\r\n\r\n或者其它的导常错误，可以使用该功能。在升级"
            "\r\n\r\n数据库时可能需要较长时间，请耐心等待。"),
        this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Button1 = new QPushButton(QStringLiteral("开始升级数据库"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);
    layout->addWidget(note);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
}

void TF_SET_UpdateDB::Button1Click() {
    // guarded returns false when the lambda failed, and the success notice is then skipped. The
    // wait cursor belongs to the lambda, so it is gone before any message appears.
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            upgradeAllSteps(db_);
        }))
        return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("升级数据库完成！"));
}
