#pragma once

#include "operators.h"

#include <QDialog>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class DataGrid;
class Messages;
class SqlList;
class TDM;

// "操作员设置": the operators, with add, change, delete and the rights editor.
class TF_Set_Use : public QDialog {
    Q_OBJECT
public:
    TF_Set_Use(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // Opens the list modally (the caller has run the rights test).
    // `operatorRenamed` runs when the logged-in operator got a new name, so
    // the caller can show it.
    static void execOperators(TDM& dm, Messages& messages, QWidget* parent = nullptr,
                              std::function<void()> operatorRenamed = {});

    void reload(const QString& locateId = QString());
    // The operator of the current row; nullopt when the list is empty.
    std::optional<Operators::Row> currentRow() const;

    void SpeedButton5Click();  // 添加
    void SpeedButton7Click();  // 修改
    void SpeedButton8Click();  // 删除
    void SpeedButton13Click(); // 授权

    std::function<void()> operatorRenamed;

    SqlList* OperatorsList = nullptr; // the operators query with its grid
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* SpeedButton13 = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    // Keeps the grid's layout in "Grid.ini" as the list closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEditor(const std::optional<Operators::Row>& row);

    TDM& dm_;
    Messages& messages_;
};

// "添加操作员" / "修改操作员"
class TF_Set_UseAdd : public QDialog {
    Q_OBJECT
public:
    TF_Set_UseAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // Changing: shows the operator, ticks his warehouses (all when he has none).
    void editOperator(const Operators::Row& row);

    void Button1Click(); // 保存(F5)

    QString UserId;  // empty when adding
    QString OldName; // the name before editing

    QLineEdit* AdvEdit1 = nullptr; // name
    QLineEdit* AdvEdit2 = nullptr; // password
    QLineEdit* AdvEdit3 = nullptr; // confirmation
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDM& dm_;
    Messages& messages_;
};

// "操作员授权": the rights of one operator as a tree of six groups.
class TF_Set_Use_qx : public QDialog {
    Q_OBJECT
public:
    TF_Set_Use_qx(TDM& dm, Messages& messages, const Operators::Row& row, QWidget* parent = nullptr);

    // Refuses "admin" with a message; otherwise shows the editor modally.
    // True when the rights were saved.
    static bool execRights(TDM& dm, Messages& messages, const Operators::Row& row, QWidget* parent = nullptr);

    // Shows six rights strings: a position is ticked only for "1".
    void loadStrings(const std::array<QString, 6>& rights);
    // The strings the tree stands for, one character per position.
    std::array<QString, 6> strings() const;

    void Button1Click(); // 确定(F5)
    // Loads the rights of the operator with code `id` (nothing is written).
    void copyFrom(const QString& id);

    QString UserId;
    QGroupBox* RzGroupBox1 = nullptr;
    QTreeWidget* RzCheckTree1 = nullptr;
    QToolButton* RzMenuButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDM& dm_;
    Messages& messages_;
};
