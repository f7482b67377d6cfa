#pragma once

#include "registry.h"

#include <QDialog>
#include <memory>

class QPushButton;
class DataGrid;
class Messages;
class SqlList;

// "账套管理": the registered account sets, with the wizard, the edit dialog
// and deletion. The set that is open (`openPath`) cannot be deleted.
class TF_Set_Account : public QDialog {
    Q_OBJECT
public:
    // Opens the registry beside the program. Throws DbError when it cannot
    // be read.
    TF_Set_Account(const QString& openPath, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_Account() override;

    AccountSetRegistry& registry() { return *registry_; }
    // The list's statement run again, on the row with that id when given.
    void reload(int locateId = 0);
    // The registry row of the current list row; nullopt when the list is empty.
    std::optional<RegistryRow> currentRow() const;

    void Button1Click(); // 添加
    void Button2Click(); // 修改
    void Button3Click(); // 删除

    SqlList* AccountList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr; // 退出

    // Keeps the grid's layout in "Grid.ini" as the list closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<AccountSetRegistry> registry_;
    QString openPath_;
    Messages& messages_;
};
