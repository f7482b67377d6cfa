#pragma once

#include "listshape.h"
#include "statement.h"

#include <QDialog>
#include <optional>
#include <utility>
#include <vector>

class DataGrid;
class Messages;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlDatabase;
class SqlList;

// A picker of one master record (supplier, employee …): a search box over
// a list, "查询", "选中", "新增", "修改" and "退出". The operator searches,
// chooses a row (选中, F8, Space in the search box, Enter or a double click
// in the grid), or adds and corrects records through their editor without
// leaving the picker. Up and Down in the search box move through the list;
// Esc cancels, F9 adds. The caller reads chosenCode() after OK.
class RecordPicker : public QDialog {
    Q_OBJECT
public:
    // "查询": runs the list for the search box's text; the focus goes to the box.
    void SpeedButton6Click();
    // "选中": closes with OK when the list holds a row.
    void SpeedButton1Click();
    // "新增": the editor in its add form; after a save the list runs again
    // (same search) and moves to the new record when it is listed.
    void SpeedButton2Click();
    // "修改": the editor for the current row; after a save as for 新增.
    void SpeedButton3Click();

    // The key of the row chosen (valid after OK), else of the current row.
    QString chosenCode() const;
    int rowCount() const;
    // The keys of every listed row, in the order shown.
    QStringList listedCodes() const;

    QLineEdit* AdvEdit1 = nullptr;       // search box
    QPushButton* SpeedButton6 = nullptr; // 查询
    QPushButton* SpeedButton1 = nullptr; // 选中
    QPushButton* SpeedButton2 = nullptr; // 新增
    QPushButton* SpeedButton3 = nullptr; // 修改
    QPushButton* SpeedButton4 = nullptr; // 退出
    SqlList* List = nullptr;
    DataGrid* DBGridEh1 = nullptr;

    // What a picker shows and how Enter in its search box behaves.
    struct Setup {
        QString formName;    // "F_SelectGhs"
        QString caption;     // "选择供货商"
        QString searchLabel; // "供货商编号或名称："
        QString searchHint;
        ListShape shape;                                  // how the list reads its rows (its module's)
        QString code;                                     // the column of the record's code, the one chosen
        std::vector<std::pair<QString, QString>> columns; // field, title
        std::vector<std::pair<const char*, int>> widths;  // design widths by field
        QString countField; // the column whose footer counts the rows; empty for no footer
        // Enter in the search box also decides: one match is chosen at once,
        // none keeps the focus in the box (its text selected), several go to
        // the grid. Otherwise Enter only searches.
        bool enterDecides = false;
    };

protected:
    RecordPicker(Messages& messages, const QSqlDatabase& db, const Setup& setup, QWidget* parent);

    // The list for a search text as typed.
    virtual Statement statement(const QString& text) const = 0;
    // Opens the record's editor in its add form / on the record of `code`,
    // modally; the saved record's code, nullopt when nothing was saved.
    virtual std::optional<QString> addRecord() = 0;
    virtual std::optional<QString> modifyRecord(const QString& code) = 0;

    Messages& messages_;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void searchFromBox();
    void moveRow(int step);
    void reopenAt(const QString& code);

    Setup setup_;
    QString chosen_;
};
