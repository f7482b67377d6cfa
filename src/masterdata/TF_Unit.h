#pragma once

#include "lookuplist.h"

#include <QDialog>
#include <array>
#include <optional>

class DataGrid;
class Messages;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class TDM;

// "编辑信息": the units, specs, brands and shelf locations the part editor
// offers, one page each. While it is open it keeps the editor's drop-downs in
// step with every addition, change and deletion that succeeded.
class TF_Unit : public QDialog {
    Q_OBJECT
public:
    TF_Unit(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The part editor's way in: the dialog on the page of `page`, modally,
    // with the editor's four drop-downs (unit, spec, brand, shelf location, in
    // that order; nullptr where there is none) kept in step.
    static void edit(TDM& dm, Messages& messages, LookupKind page,
                     const std::array<QComboBox*, 4>& editorLists, QWidget* parent = nullptr);

    // Rereads the four lists.
    void reload();
    void setPage(LookupKind kind);
    LookupKind page() const;
    // The editor's drop-down that follows the list of `kind`.
    void setEditorList(LookupKind kind, QComboBox* list);

    // The value of the active page's current row; nullopt when its list is empty.
    std::optional<QString> currentValue() const;
    // The values the active page shows.
    QStringList shownValues(LookupKind kind) const;
    DataGrid* grid(LookupKind kind) const;

    void BitBtn1Click();      // 添加
    void BitBtn2Click();      // 修改 (and a double click on a grid)
    void BitBtn3Click();      // 删除
    void SpeedButton1Click(); // 保存 (and Enter in the entry edit)
    void SpeedButton2Click(); // 取消

    QTabWidget* PageControl1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* EntryLabel = nullptr; // the entry label of the page
    QLineEdit* AdvEdit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;

private:
    struct Page {
        DataGrid* grid = nullptr;
        QStandardItemModel* model = nullptr;
        QComboBox* editorList = nullptr;
    };
    Page& pageOf(LookupKind kind) { return pages_[static_cast<std::size_t>(kind)]; }
    const Page& pageOf(LookupKind kind) const { return pages_[static_cast<std::size_t>(kind)]; }
    // Reads one list; false (and reported) when it could not be read.
    bool reloadPage(LookupKind kind, const QString& select = {});
    void showPanel(const QString& text);

    TDM& dm_;
    Messages& messages_;
    std::array<Page, 4> pages_;
    // What the open panel works on, fixed when it opens: the page, and the
    // value being changed (none when adding).
    LookupKind panelKind_ = LookupKind::Unit;
    std::optional<QString> panelOldValue_;
};
