#pragma once

#include "changes.h"
#include "datagrid.h"
#include "hostedform.h"
#include "queryframe.h"
#include "reportengine.h"
#include "rightids.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class CategoryTreeView;
class QAction;
class Messages;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class ListFollower;
class QueryChart;
class SqlList;
class TDM;

// A column of a query list: its field, title, footer and decimals.
struct QueryColumn {
    enum class Footer { None, Sum };
    QString field;
    QString title;
    Footer footer = Footer::None;
    int decimals = -1; // fixed decimals shown; -1 as the value comes, Price a unit price, Cost
    // A unit price or cost: every decimal it keeps, two to four.
    static constexpr int Price = -2;
    // A cost of the goods sold or a profit, which keeps four decimals: shown
    // with two, exported and summed (its footer) with its four, as the
    // profit statement sums them.
    static constexpr int Cost = -3;
};

// The columns of a document's part lines ("该单据配件明细"): number, date,
// the partner's name under `partnerTitle`, warehouse, part, unit, price,
// quantity and amount (both summed).
QList<QueryColumn> partLineColumns(const QString& partnerTitle, const QString& priceTitle,
                                   const QString& quantityTitle);

// The panel under a filter field that offers a category tree ("适用车型："
// and the like): a read-only edit showing the chosen class, the button ">"
// that shows the tree, and "确定"/"取消" (a double-click on a node confirms).
// The tree is a copy of a loaded tree. Choosing the top node (or a node
// whose text is the all-text) removes the filter.
class QueryClassFilter : public QWidget {
    Q_OBJECT
public:
    QueryClassFilter(const CategoryTree& tree, const QString& allText, QWidget* form, QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }
    // Where the panel reads its tree each time it opens, so that a class
    // added elsewhere meanwhile is offered; without it the panel keeps the
    // tree it was made with.
    void setSource(std::function<CategoryTree()> source) { source_ = std::move(source); }
    CategoryTreeView* tree() const { return tree_; }
    QFrame* panel() const { return panel_; }
    const QueryFrame::ClassChoice& choice() const { return choice_; }
    // The codes to filter by (empty: none).
    QStringList codes() const { return choice_.codes; }

    void showPanel();
    void hidePanel();
    // "确定": the selected node becomes the choice; nothing (the panel stays)
    // without a selected node.
    void confirm();

Q_SIGNALS:
    // A node was chosen; the form runs its query.
    void chosen();

private:
    QLineEdit* edit_;
    QToolButton* button_;
    QFrame* panel_;
    CategoryTreeView* tree_;
    QString allText_;
    QueryFrame::ClassChoice choice_;
    std::function<CategoryTree()> source_;
};

// A partner field with its drop-down list ("供货商名称："): the field's text
// is an exact name filter; the drop-down searches code, name, short code and
// telephone. Enter with the drop-down shown searches (one hit is chosen, more
// move the focus into the list); with it hidden, a blank field runs the
// query, a text searches and a single hit is chosen, else the list shows.
class QueryPartnerBox : public QWidget {
    Q_OBJECT
public:
    // `search(text)` gives the drop-down's statement; `nameField` the field
    // whose value the box takes; `columns` what the list shows.
    QueryPartnerBox(Messages& messages, const QSqlDatabase& db,
                    std::function<Statement(const QString&)> search, const QString& nameField,
                    const QList<QueryColumn>& columns, QWidget* form, QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }
    QFrame* panel() const { return panel_; }
    SqlList* list() const { return list_; }
    QString text() const;

    void showAll();
    void search();
    void choose();
    void hidePanel();

Q_SIGNALS:
    // A partner was chosen, or Enter in a blank field: the form runs its query.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QLineEdit* edit_;
    QToolButton* button_;
    QFrame* panel_;
    SqlList* list_;
    QWidget* form_;
    std::function<Statement(const QString&)> search_;
    QString nameField_;
};

// The frame of every query and analysis screen: a tab form with the toolbar
// "导出" "打印" "查看单据" "退出", a filter bar that starts with the period
// "查询日期：" … "至" and the presets "更多查询", the run button "查询", and
// one or more views on a page control, each a list (or any widget) with a
// print title. A screen adds its filters and views in its constructor,
// implements runQuery() and, where rows stand for stored documents,
// currentDocument(); then calls finishSetup().
class TF_QueryFrame : public HostedForm {
    Q_OBJECT
public:
    TF_QueryFrame(TDM& dm, Messages& messages, const QString& formName, const QString& caption,
                  QWidget* parent = nullptr);

    // ---- what a screen implements ----
    // Runs the views from the filter bar ("查询").
    virtual void runQuery() = 0;
    // The document the current row of the active view stands for.
    virtual std::optional<QueryFrame::DocumentRef> currentDocument() const { return std::nullopt; }

    // ---- the period ----
    QDate firstDay() const;
    QDate lastDay() const;
    // Sets the period to the preset's days (from today) and runs the query.
    void applyPreset(QueryFrame::DatePreset preset);
    void applyPreset(QueryFrame::DatePreset preset, const QDate& today);
    // A "更多查询" menu, a child of `parent`: each preset sets `first` and
    // `last` to its days (counted from the day it is chosen), then calls `then`.
    static QMenu* presetMenu(QWidget* parent, QDateEdit* first, QDateEdit* last, std::function<void()> then);

    // ---- building the filter bar ----
    // A drop-down whose first entry means no filter; a change runs the query
    // when `runs`.
    QComboBox* addChoice(const char* name, const QString& caption, const QStringList& entries,
                         bool runs = true);
    // The box keeps a choice for each view, as if each view had a box of its
    // own: a change is the active view's (and runs it); showing another view
    // shows that view's own choice again and runs nothing. Every view starts
    // at the box's current entry.
    void keepChoicePerView(QComboBox* box);
    // A search edit; Enter runs the query.
    QLineEdit* addSearch(const char* name, const QString& caption, const QString& hint);
    QueryClassFilter* addClassFilter(const char* name, const QString& caption, const CategoryTree& tree,
                                     const QString& allText);
    // The tree a class filter copies: the main window's loaded tree, or
    // (without one) the tree read from the account set; a read error is
    // reported and leaves the tree empty.
    CategoryTree classTree(TreeTable table, const CategoryTrees* trees);
    // A partner field (QueryPartnerBox) of customers or suppliers (`kind`):
    // a name chosen in it follows the partner's renames.
    QueryPartnerBox* addPartnerBox(const char* name, const QString& caption, ListedName kind,
                                   std::function<Statement(const QString&)> search, const QString& nameField,
                                   const QList<QueryColumn>& columns);
    // The supplier field with its drop-down of enabled suppliers.
    QueryPartnerBox* addSupplierBox(const char* name, const QString& caption);
    // The customer search box (QueryFrame::customerSearch); `hint` is the
    // edit's hint ("可以输入客户编号、名称、简码查询" or with 会员).
    QueryPartnerBox* addCustomerBox(const char* name, const QString& caption, const QString& hint);
    // The entries of the usual drop-downs, the first meaning no filter:
    // "所有员工" and the employees not stopped; "所有仓库" and every
    // warehouse; "所有仓库" and the operator's warehouses. A read error is
    // reported and leaves the first entry alone.
    QStringList employeeChoices();
    QStringList warehouseChoices();
    QStringList userWarehouseChoices() const;
    // The entries of a name box read anew each time: `first` (an entry
    // meaning no filter; none when empty), then the names `read` gives from
    // the account set. A read error is reported and leaves `first` alone.
    std::function<QStringList()> nameSource(std::function<QStringList(const QSqlDatabase&)> read,
                                            const QString& first = QString());
    // The usual drop-downs (addChoice) of warehouses (every one, or the
    // operator's own) and of employees. While the screen is open they follow
    // the books: a warehouse or employee added, renamed or removed refills
    // them, the choice kept, a renamed choice under its new name
    // (followNames).
    QComboBox* addWarehouseChoice(const char* name, const QString& caption, bool operatorsOwn);
    QComboBox* addEmployeeChoice(const char* name, const QString& caption, bool runs = true);
    // `box` lists names of `kind` (`entries` gives them again): it refills
    // on every change of the names (and of the operators' warehouses; of
    // partners, on a change of their records), keeping its choice, and
    // follows their renames, the choice each view keeps (keepChoicePerView)
    // too. A view run with a name renamed since runs again with its new name
    // (addView). Every name box of a query screen is one of these or a
    // partner field (addPartnerBox).
    void followNames(QComboBox* box, ListedName kind, std::function<QStringList()> entries);
    // A box typed into that offers names of `kind` for a search in text the
    // records keep as typed: it refills as followNames does, but the text in
    // it stays as the operator left it, a name renamed or deleted since too,
    // and no view runs again for a rename (NameLists::offer).
    void offerNames(QComboBox* box, ListedName kind, std::function<QStringList()> entries);
    // Any other control of the filter bar.
    void addFilterWidget(const QString& caption, QWidget* field);
    // The filter's value: empty for the first entry ("所有…").
    static QString choiceValue(const QComboBox* box);

    // ---- the views ----
    // A list set up as the frame's lists are: the columns, "记录数：" under the
    // first, the count under the second, the sums, two frozen columns, the
    // list tools under `printTitle`, whole-row selection.
    SqlList* makeList(const char* gridName, const QList<QueryColumn>& columns, const QString& printTitle,
                      QWidget* parent = nullptr);
    // A view page: its tab title, the page, and the list that "导出"/"打印"
    // take while it is active (the page may hold more, e.g. a line panel).
    int addView(const QString& title, QWidget* page, SqlList* main, const QString& printTitle);
    // A page with one list.
    SqlList* addListView(const QString& title, const char* gridName, const QList<QueryColumn>& columns,
                         const QString& printTitle);
    // A page of a list over a panel (caption label above the panel's list).
    QWidget* splitPage(SqlList* main, QWidget* panelHeader, SqlList* panel);
    // The view shown; while the frame runs a hidden view again (its list
    // was run with a name renamed since), that view.
    int activeView() const;
    void setActiveView(int index);
    SqlList* activeList() const;
    SqlList* viewList(int index) const;
    // Calls `follow` whenever the list's current row changes or the list is run again.
    void followCurrentRow(SqlList* list, std::function<void()> follow);
    // Every view's list shows what the books hold: a change of the kinds it
    // reads (ListFollower::DefaultKinds unless named here; none: it stays as
    // it ran), committed anywhere in the program or by another copy, runs it
    // again with its filter at its current row when it is in sight, or when
    // it is shown next; a list not run yet stays empty.
    void followChanges(SqlList* list, Changes kinds);
    // The follower of a view's list; null for a list that is no view's.
    ListFollower* follower(const SqlList* list) const;
    // A chart drawn from a view's list follows the books with it: on a
    // change the list runs again while the list or the chart is in sight,
    // then `draw` redraws a chart in sight at once and a hidden one when it
    // is shown. Without `draw` the screen redraws the chart itself whenever
    // the list runs again.
    void followChart(SqlList* list, QWidget* chart, std::function<void()> draw = {});
    // Calls `action` on a double-click on a row (frozen columns included).
    void onDoubleClick(SqlList* list, std::function<void()> action);

    // An entry of the list's context menu (before "设置显示列"), run on its
    // current row through the error guard.
    QAction* addRowAction(SqlList* list, const QString& caption, std::function<void()> action);
    // "查看单据" in the list's context menu: openDocument().
    QAction* addDocumentAction(SqlList* list);

    // "表格显示" / "图表显示": two exclusive buttons (objectNames
    // RadioButton1 and RadioButton2), the grid chosen; the caller places them.
    struct DisplaySwitch {
        QRadioButton* grid;
        QRadioButton* chart;
    };
    static DisplaySwitch makeDisplaySwitch(QWidget* parent);

    // Bars of the list's first rows (QueryFrame::kChartBars at most) in the
    // order shown: the label and the value field of each; none for a list
    // not run or empty.
    void drawBars(QueryChart* chart, const SqlList* list, const QString& labelField,
                  const QString& valueField);

    // A chart in the operator's chart colours (ChartColors).
    QueryChart* makeChart(QWidget* parent = nullptr);

    // ---- the right of what leaves the screen ----
    // The right that the screen's export and print ask where they run: "导出"
    // and "打印", the list tools of every list made by makeList, and every
    // window opened from the screen (a detail's export and print, the
    // preview of a document reprinted from here, through outputGuard()).
    // Unset, they ask nothing beyond the right that opened the screen.
    void setOutputRight(RightId right);
    // The test of that right, for a window opened from the screen: on
    // refusal it shows the no-permission message and returns false. Empty
    // without a right.
    OutputGuard outputGuard();
    bool mayOutput();

    // ---- the right to see costs ----
    // The right without which the screen keeps costs, values at cost and
    // profits from the operator (its lists withhold them: SqlList::
    // withholdFields); every window opened from the screen (a detail, a
    // distribution, the preview of a document reprinted from here) asks
    // showsCost() and keeps them alike. Unset, costs show.
    void setCostRight(RightId right);
    bool showsCost() const;

    // ---- the toolbar ----
    void exportActive(); // "导出": nothing when the active list is empty
    void printActive();  // "打印": the active list's preview under its title
    void openDocument(); // "查看单据": the reprint of currentDocument()
    // The document of the current row of `list` by its kind field; none for
    // an empty list.
    static std::optional<QueryFrame::DocumentRef> rowDocument(const SqlList* list, const QString& kindField,
                                                              const QueryFrame::DocumentLookup& lookup);
    // Opens a stored document by its number in the print preview.
    std::function<void(const QueryFrame::DocumentRef&)> documentOpener;

    // Call at the end of the screen's constructor: restores the grid layouts.
    void finishSetup();

    QToolButton* ExportButton = nullptr;
    QToolButton* PrintButton = nullptr;
    QToolButton* SpeedButton3 = nullptr; // 查看单据
    QToolButton* ExitButton = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // 更多查询
    QPushButton* BitBtn1 = nullptr;      // 查询
    QTabWidget* PageControl1 = nullptr;

    // Runs the query through the error guard with the wait cursor.
    void query();

    // Esc hides an open panel (class tree, drop-down), else closes the form.
    void FormKeyDown(QKeyEvent* event) override;

protected:
    // The toolbar row, for a screen's own buttons (e.g. "付款").
    QHBoxLayout* toolbar() const { return toolbar_; }

    TDM& dm_;
    Messages& messages_;

private:
    struct View {
        QWidget* page;
        SqlList* list;
        QString printTitle;
        ListFollower* follower;
    };
    QList<View> views_;
    std::optional<RightId> outputRight_;
    std::optional<RightId> costRight_;
    QHBoxLayout* toolbar_ = nullptr;
    QGridLayout* filters_ = nullptr;
    int filterCount_ = 0;
    QList<QFrame*> panels_;
    // The choice a box keeps for each view (keepChoicePerView).
    struct KeptChoices {
        QHash<int, QString> choices;
        QString start;
        QString of(int view) const { return choices.value(view, start); }
    };
    QHash<QComboBox*, std::shared_ptr<KeptChoices>> keptChoices_;
    // The name boxes (followNames, addPartnerBox): their kind, and the name
    // each gives a view's query.
    struct NameBox {
        ListedName kind;
        std::function<QString(int view)> chosen;
    };
    QList<NameBox> nameBoxes_;
    int rerunView_ = -1; // the view runViewAgain() runs
    // The view's choice in `box` (its own where the box keeps one per view).
    QString viewChoice(QComboBox* box, int view) const;
    // Whether the view was run with the name renamed from `from` to `to`.
    bool ranWithName(int view, ListedName kind, const QString& from, const QString& to) const;
    // Runs the view's query as if it were shown, with its own choices.
    void runViewAgain(int view);
};
