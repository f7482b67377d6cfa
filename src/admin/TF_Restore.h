#pragma once

#include <QDialog>

class FormHost;
class Messages;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM;

// "数据恢复": replaces the open set with a backup (".Dat" or ".zipx").
class TF_Restore : public QDialog {
    Q_OBJECT
public:
    // `host`: the docked forms, closed before the set is replaced (nullptr: none).
    TF_Restore(TDM& dm, Messages& messages, FormHost* host, QWidget* parent = nullptr);
    // For the set of the registry's `path`, named `name`, that could not be
    // opened (Restore::restoreUnopenedSet): accepted once it is restored and
    // `dm` is connected to it.
    TF_Restore(TDM& dm, Messages& messages, const QString& path, const QString& name,
               QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr; // "请选择恢复的文件："
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr; // "开始恢复"
    QPushButton* Button2 = nullptr; // "退出(Esc)"

    void Button1Click();

private:
    void chooseFile();

    // The file of the set to restore.
    QString setFile() const;

    TDM& dm_;
    Messages& messages_;
    FormHost* host_ = nullptr;
    // The set that could not be opened (empty path: the open set).
    QString unopenedPath_;
    QString unopenedName_;
};
