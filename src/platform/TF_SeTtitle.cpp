/*
 * Builds the column-visibility dialog: a checkable list beside a note and two buttons, where 保存
 * accepts and 退出 rejects the dialog. A caller fills the list with setColumns, runs the dialog, and
 * after acceptance reads ticks() back in the same order as the titles.
 */
#include "TF_SeTtitle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));

    auto* group = new QGroupBox(QStringLiteral("设置下列要显示的列"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    CheckListBox1 = new QListWidget(group);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(CheckListBox1);

    // The note's text carries CR LF breaks, which are turned into plain line feeds before the
    // label shows them.
    auto* note = new QLabel(
        QStringLiteral("把要显示的列选\r\n中，系统每次进\r\n入的时候会自动\r\n隐藏掉未选中的\r\n列。")
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(note);
    side->addStretch();
    side->addWidget(Button1);
    side->addWidget(Button2);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(side);

    setFixedSize(340, 380);
}

void TF_SeTtitle::setColumns(const QStringList& titles, const std::vector<bool>& visible) {
    CheckListBox1->clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new QListWidgetItem(titles[i], CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A title past the end of `visible` starts unticked; three titles with a two-entry vector
        // leave the third unchecked.
        item->setCheckState(i < static_cast<int>(visible.size()) && visible[i] ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<bool> TF_SeTtitle::ticks() const {
    std::vector<bool> out;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        out.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return out;
}
