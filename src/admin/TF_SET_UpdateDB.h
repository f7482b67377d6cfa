#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class Messages;

// "升级数据库": runs every upgrade step again on demand.
class TF_SET_UpdateDB : public QDialog {
    Q_OBJECT
public:
    TF_SET_UpdateDB(const QSqlDatabase& db, Messages& messages, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; // "开始升级数据库"

    void Button1Click();

private:
    QSqlDatabase db_;
    Messages& messages_;
};
