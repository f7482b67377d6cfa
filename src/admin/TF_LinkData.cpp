/*
 * Offers a single action. Button1Click calls AccountSets::reconnect on the data module under a
 * wait cursor and reports the outcome. A DbError is caught inside the guarded lambda and shown
 * with its own message. Only a reconnect that returns normally reaches the success notice.
 */
#include "TF_LinkData.h"

#include "accountsets.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_LinkData::TF_LinkData(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_LinkData"));
    setWindowTitle(QStringLiteral("连接数据库"));

    auto* note =
        new QLabel(QStringLiteral("提示：当网络或存放账套的磁盘出现故障，恢复后程序仍无法读写数据时，"
                                  "可以使用本功能重新连接数据库。"),
                   this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    note->setMinimumWidth(320);

    auto* keys = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys);
    Button1 = buttons->add(QStringLiteral("连接"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(18);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

void TF_LinkData::Button1Click() {
    bool connected = false;
    guarded(messages_, Messages::SystemInfo(), [&] {
        // The inner catch puts the DbError's message after "连接数据库失败：" in place of guarded's
        // report, and connected stays false.
        try {
            WaitCursor wait;
            AccountSets::reconnect(dm_);
            connected = true;
        } catch (const DbError& e) {
            messages_.information(Messages::SystemInfo(), QStringLiteral("连接数据库失败：") + e.message());
        }
    });
    // connected is set only after reconnect returns, so any throw skips this notice.
    if (connected) messages_.information(Messages::SystemInfo(), QStringLiteral("连接数据库成功！"));
}
