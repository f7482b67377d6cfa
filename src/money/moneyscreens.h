#pragma once

#include "changes.h"
#include "moneyitems.h"
#include "period.h"
#include "statement.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class DataGrid;
class ListFollower;
class Messages;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class SqlList;
class TDM;

// Pieces the money screens share: the date range with its presets, the
// grids' own popup menus, and the fill of a name box.
namespace MoneyScreens {

// "查询日期：" from "至" to (both today) and the presets button "更多查询"
// ("今天", "昨天", "本周", "本月", "本年", "所有" from 2000-01-01), added to
// `row`. A preset sets the range and calls `chosen`.
struct RangeBar {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QToolButton* presets = nullptr;

    Period::Range range() const;
};
RangeBar addRangeBar(QHBoxLayout* row, QWidget* parent, const std::function<void()>& chosen);

// Shows `menu` instead of the grid's own popup.
void setPopup(DataGrid* grid, QMenu* menu);

// The box's items become `names`; the text it showed is chosen again when it
// is still there, else `fallback` (an index, -1 for none).
void refill(QComboBox* box, const QStringList& names, int fallback = -1);
// Chooses `text` when it is one of the box's items, else nothing.
void choose(QComboBox* box, const QString& text);

// The name boxes of an entry dialog (null: none).
struct NameBoxes {
    QComboBox* item = nullptr; // an expense or income item, of `itemKind`
    MoneyItems::Kind itemKind = MoneyItems::Kind::Expense;
    QComboBox* handler = nullptr;
    QList<QComboBox*> accounts;
};
// While `dialog` lives its boxes follow the books, whoever changed them (this
// or another copy of the program): a name renamed reads its new name and
// stays chosen; when the lists change they are read again, and a choice no
// longer on file is offered no more (nothing chosen, so saving asks for it).
void followNames(QWidget* dialog, TDM& dm, Messages& messages, const NameBoxes& boxes);

} // namespace MoneyScreens

// A modal dialog over a date range in two pages: the sums per name
// ("DBGridEh1") and the rows behind them ("DBGridEh2"), under the range, a
// choice of name ("AdvComboBox1", "所有" first) and "查询" ("Button1"), with
// the keys in a status line. The grids keep their layouts under the form's
// name. The screens give the tool bar, the pages' fields and the statements.
class MoneyPagesDialog : public QDialog {
    Q_OBJECT
public:
    // What the screen calls its pages and where it keeps their layouts.
    struct Pages {
        QString formName;
        QString caption;
        QString nameTitle; // the filter's caption, without its colon
        QString nameField; // the summary's field of the name
        QString summaryPage;
        QString detailPage;
        QString summaryPrintTitle;
        QString detailPrintTitle;
    };

    void query(); // 查询, the presets
    // Shows the rows of the current sum: its name (the summary's
    // `nameField`) chosen, the query run, the second page shown.
    void showRowsOfCurrent();
    void exportPage();
    void printPage();

    void done(int result) override;

    MoneyScreens::RangeBar range;
    QComboBox* AdvComboBox1 = nullptr; // the name
    QPushButton* Button1 = nullptr;    // 查询
    QTabWidget* PageControl1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;

protected:
    MoneyPagesDialog(TDM& dm, Messages& messages, const Pages& pages, QWidget* parent);

    // The tool bar over the filter bar, the pages (the lists made here) and
    // the status line.
    void buildPages(const QList<QToolButton*>& toolBar, const QString& status);
    // The names of the filter after "所有", the one shown kept.
    void refillNames(const QStringList& names);
    // The filter lists names of `kind` (`names` gives them): while the
    // dialog is open it follows the books, as every name box does (a name
    // renamed shows its new name still chosen; one deleted is offered no
    // more), and the pages, which follow the books too, run again with the
    // name as it is now when a name they were run with is renamed.
    void followNames(ListedName kind, std::function<QStringList()> names);

    // Both pages run again after a record saved or deleted here, each at
    // its current row.
    void refreshPages();

    virtual Statement summaryStatement(const Period::Range& range, const QString& name) const = 0;
    virtual Statement detailStatement(const Period::Range& range, const QString& name) const = 0;

    TDM& dm_;
    Messages& messages_;
    SqlList* summary_ = nullptr;
    SqlList* detail_ = nullptr;

private:
    // The name chosen in the filter (empty: "所有").
    QString chosenName() const;
    // Runs one page's list with the range and the name chosen now.
    void runPage(SqlList* list);

    Pages pages_;
    QList<ListFollower*> followers_; // of the two pages' lists
};
