#pragma once

#include "registry.h"

#include <QDialog>
#include <functional>
#include <optional>

class QTableWidget;
class QPushButton;
class Messages;

// "选择账套": chooses the account set to open. In start-up mode (Tag 0)
// cancelling ends the program; in switch mode (Tag non-zero) it only closes.
class TF_Account : public QDialog {
    Q_OBJECT
public:
    TF_Account(AccountSetRegistry& registry, Messages& messages, QWidget* parent = nullptr);

    int Tag = 0;
    // The set that is open (empty at start-up): it cannot be deleted here.
    QString OpenSetPath;
    // The rights test of "新增" and "删除" (creating a set may make it the
    // default one): run before either; on refusal it has shown its message
    // and nothing is created or deleted. None at start-up, before any login.
    std::function<bool()> mayManage;

    // Fills AdvStringGrid1 from the registry.
    void loadRows();
    // The set of the current row (the first set when none was clicked).
    std::optional<RegistryRow> chosenRow() const;

    // Start-up use: shows the chooser modally and returns the chosen row, or
    // nullopt when it was cancelled.
    static std::optional<RegistryRow> chooseAtStartup(AccountSetRegistry& registry, Messages& messages);

    QTableWidget* AdvStringGrid1 = nullptr;
    QPushButton* ButtonAdd = nullptr;    // "新增": the new-set wizard
    QPushButton* ButtonDelete = nullptr; // "删除"
    QPushButton* ButtonOk = nullptr;     // "确定(F5)"
    QPushButton* ButtonExit = nullptr;   // "退出(Esc)"

    // Set when a failed delete must end the program.
    bool fatalError() const { return fatal_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOk();
    void onAdd();
    void onDelete();

    AccountSetRegistry& registry_;
    Messages& messages_;
    std::vector<RegistryRow> rows_;
    bool fatal_ = false;
};
