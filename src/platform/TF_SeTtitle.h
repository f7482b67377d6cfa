#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QPushButton;

// "设置显示列": ticks the columns of one grid that are to be shown.
class TF_SeTtitle : public QDialog {
    Q_OBJECT
public:
    explicit TF_SeTtitle(QWidget* parent = nullptr);

    // One entry per column, in column order.
    void setColumns(const QStringList& titles, const std::vector<bool>& visible);
    // The ticks, in the same order.
    std::vector<bool> ticks() const;

    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "保存"
    QPushButton* Button2 = nullptr; // "退出"
};
