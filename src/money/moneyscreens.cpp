/*
 * Gives the money screens their shared widgets and a base dialog with two list pages. addRangeBar
 * builds two date edits and a preset menu whose actions set both dates and then call back. refill
 * and choose keep a combo box's choice across a reload, and followNames keeps an entry dialog's
 * name boxes in step with renames and lookup-list changes. MoneyPagesDialog lays out a tool bar, a
 * filter row, two SqlList pages and a status line, runs both pages with the chosen range and name,
 * and hands each page to a ListFollower so that it runs again when documents or lookup lists
 * change.
 */
#include "moneyscreens.h"

#include "TF_DocumentForm.h"
#include "changes.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "listfollower.h"
#include "messages.h"
#include "namelists.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace MoneyScreens {

namespace {

// Replaces a widget's context menu: a ContextMenu event is consumed after the menu is shown at the
// mouse's global position, and every other event passes on.
class PopupFilter : public QObject {
public:
    PopupFilter(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
        // exec blocks until the menu closes; returning true keeps the grid from showing its own
        // popup.
        menu_->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QMenu* menu_;
};

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* e = FormKit::named<QDateEdit>(name, parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setDate(QDate::currentDate());
    return e;
}

} // namespace

Period::Range RangeBar::range() const {
    return Period::days(from->date(), to->date());
}

RangeBar addRangeBar(QHBoxLayout* row, QWidget* parent, const std::function<void()>& chosen) {
    RangeBar bar;
    bar.from = dateEdit("DateTimePicker1", parent);
    bar.to = dateEdit("DateTimePicker2", parent);
    bar.presets = FormKit::named<QToolButton>("SpeedButton5", parent);
    bar.presets->setText(QStringLiteral("更多查询"));
    bar.presets->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(bar.presets);
    QDateEdit* from = bar.from;
    QDateEdit* to = bar.to;
    // Each preset computes its span from the day it is chosen, not from the day the bar was built,
    // so a dialog left open past midnight still gets the right day.
    auto preset = [menu, from, to, chosen](const QString& text,
                                           std::function<std::pair<QDate, QDate>(QDate)> span) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [from, to, chosen, span] {
            const auto [first, last] = span(QDate::currentDate());
            from->setDate(first);
            to->setDate(last);
            if (chosen) chosen();
        });
    };
    preset(QStringLiteral("今天"), [](QDate d) { return std::pair{d, d}; });
    preset(QStringLiteral("昨天"), [](QDate d) { return std::pair{d.addDays(-1), d.addDays(-1)}; });
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a Thursday (4) the week starts 3
    // days back, on Monday.
    preset(QStringLiteral("本周"), [](QDate d) { return std::pair{d.addDays(1 - d.dayOfWeek()), d}; });
    preset(QStringLiteral("本月"), [](QDate d) { return std::pair{QDate(d.year(), d.month(), 1), d}; });
    preset(QStringLiteral("本年"), [](QDate d) { return std::pair{QDate(d.year(), 1, 1), d}; });
    preset(QStringLiteral("所有"), [](QDate d) { return std::pair{QDate(2000, 1, 1), d}; });
    bar.presets->setMenu(menu);

    row->addWidget(FormKit::fieldLabel(QStringLiteral("查询日期："), parent));
    row->addWidget(bar.from);
    row->addWidget(FormKit::fieldLabel(QStringLiteral("至"), parent));
    row->addWidget(bar.to);
    row->addWidget(bar.presets);
    return bar;
}

void setPopup(DataGrid* grid, QMenu* menu) {
    // The filter is parented to the grid, so it lives and dies with it; it sits on the viewport
    // because that is where the right clicks land.
    grid->viewport()->installEventFilter(new PopupFilter(menu, grid));
}

void refill(QComboBox* box, const QStringList& names, int fallback) {
    const QString was = box->currentText();
    // Signals are blocked so that clearing and refilling do not fire the box's change handlers for
    // the brief empty state.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    const int at = box->findText(was);
    // For example, if the box showed "Cash" and the new names lack it, findText gives -1 and
    // `fallback` is chosen; the default of -1 leaves nothing chosen.
    box->setCurrentIndex(at >= 0 ? at : fallback);
}

void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

void followNames(QWidget* dialog, TDM& dm, Messages& messages, const NameBoxes& boxes) {
    if (boxes.item) NameLists::followRenames(boxes.item, MoneyItems::listedName(boxes.itemKind));
    if (boxes.handler) NameLists::followRenames(boxes.handler, ListedName::Employee);
    for (QComboBox* account : boxes.accounts)
        NameLists::followRenames(account, ListedName::Settlement);
    // The connection's context is `dialog`, so the connection is dropped when the dialog is
    // destroyed; dm and messages are captured by reference and must outlive it.
    QObject::connect(&ChangeHub::instance(), &ChangeHub::changed, dialog,
                     [&dm, &messages, boxes](Changes what) {
                         // Only lookup-list changes reread the boxes; renames reach them through
                         // the followRenames calls above.
                         if (!(what & Change::LookupLists)) return;
                         guarded(messages, Messages::SystemInfo(), [&] {
                             if (boxes.item) {
                                 const QStringList items = MoneyItems::names(dm.db(), boxes.itemKind);
                                 DocumentForm::refillList(boxes.item, items, items);
                             }
                             // The null arguments leave refillLookups' other boxes alone: here it
                             // fills only the handler, then each account box in turn.
                             DocumentForm::refillLookups(dm, nullptr, boxes.handler, nullptr);
                             for (QComboBox* account : boxes.accounts)
                                 DocumentForm::refillLookups(dm, nullptr, nullptr, account);
                         });
                     });
}

} // namespace MoneyScreens

MoneyPagesDialog::MoneyPagesDialog(TDM& dm, Messages& messages, const Pages& pages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), pages_(pages) {
    setObjectName(pages.formName);
    setWindowTitle(pages.caption);
}

void MoneyPagesDialog::buildPages(const QList<QToolButton*>& toolBar, const QString& status) {
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : toolBar)
        tools->addWidget(b);
    tools->addStretch();

    auto* filter = new QHBoxLayout;
    // Choosing a preset runs both pages at once; changing the date edits by hand waits for 查询.
    range = MoneyScreens::addRangeBar(filter, this, [this] { query(); });
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    AdvComboBox1->setMinimumWidth(140);
    Button1 = FormKit::button(QStringLiteral("查询"), "Button1", this);
    filter->addWidget(FormKit::fieldLabel(pages_.nameTitle + QStringLiteral("："), this));
    filter->addWidget(AdvComboBox1);
    filter->addWidget(Button1);
    filter->addStretch();

    auto list = [&](const char* grid) {
        auto* l = new SqlList(messages_, this);
        l->setDatabase(dm_.db());
        l->grid()->setObjectName(QString::fromLatin1(grid));
        return l;
    };
    summary_ = list("DBGridEh1");
    DBGridEh1 = summary_->grid();
    detail_ = list("DBGridEh2");
    DBGridEh2 = detail_->grid();
    PageControl1 = FormKit::named<QTabWidget>("PageControl1", this);
    PageControl1->addTab(summary_, pages_.summaryPage);
    PageControl1->addTab(detail_, pages_.detailPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(tools);
    layout->addLayout(filter);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(new QLabel(status, this));
    connect(Button1, &QPushButton::clicked, this, [this] { query(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { showRowsOfCurrent(); });

    // Both pages show what the books hold (a posting, a record saved, an
    // account or item added, renamed or deleted, here or by another copy)
    // at the operator's rows; a page run with a name renamed since runs
    // again with its new name.
    for (SqlList* list : {summary_, detail_})
        followers_ << new ListFollower(list, messages_, Change::Documents | Change::LookupLists);
}

void MoneyPagesDialog::refillNames(const QStringList& names) {
    // The "所有" entry at index 0 is also the fallback, so a name that has vanished falls back to
    // all names.
    MoneyScreens::refill(AdvComboBox1, QStringList{QStringLiteral("所有")} + names, 0);
}

void MoneyPagesDialog::followNames(ListedName kind, std::function<QStringList()> names) {
    for (ListFollower* follower : followers_)
        NameLists::followWithName(
            follower, kind, [this] { return chosenName(); },
            [this, follower] {
                // Runs only this follower's page, and reads chosenName at that moment so that the
                // new name is used.
                guarded(messages_, Messages::SystemInfo(), [&] { runPage(follower->list()); });
            });
    NameLists::follow(AdvComboBox1, kind, Change::LookupLists, [this, names = std::move(names)] {
        QStringList entries{QStringLiteral("所有")};
        // A failing read is reported and leaves the list holding just "所有", instead of throwing
        // into the follower.
        guarded(messages_, Messages::SystemInfo(), [&] { entries << names(); });
        return entries;
    });
}

void MoneyPagesDialog::refreshPages() {
    for (ListFollower* follower : followers_)
        follower->refresh();
}

QString MoneyPagesDialog::chosenName() const {
    // Index 0 is "所有" and -1 means nothing is chosen; both mean no name filter.
    return AdvComboBox1->currentIndex() <= 0 ? QString() : AdvComboBox1->currentText();
}

void MoneyPagesDialog::runPage(SqlList* list) {
    const Period::Range r = range.range();
    const QString name = chosenName();
    list->run(list == summary_ ? summaryStatement(r, name) : detailStatement(r, name));
}

void MoneyPagesDialog::query() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        runPage(summary_);
        runPage(detail_);
    });
}

void MoneyPagesDialog::showRowsOfCurrent() {
    // An empty summary has no current row to read a name from.
    if (summary_->rowCount() == 0) return;
    const QString name = summary_->currentValue(pages_.nameField).toString();
    {
        const QSignalBlocker block(AdvComboBox1);
        const int at = AdvComboBox1->findText(name);
        // The test is at > 0 rather than >= 0: a name that is not found, or that matches "所有"
        // itself, shows all names.
        AdvComboBox1->setCurrentIndex(at > 0 ? at : 0);
    }
    query();
    PageControl1->setCurrentIndex(1);
}

void MoneyPagesDialog::exportPage() {
    (PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2)->exportWithDialog(messages_);
}

void MoneyPagesDialog::printPage() {
    if (PageControl1->currentIndex() == 0)
        DBGridEh1->printPreview(pages_.summaryPrintTitle);
    else
        DBGridEh2->printPreview(pages_.detailPrintTitle);
}

void MoneyPagesDialog::done(int result) {
    // Layouts are saved under the form's name on every close, accepted or rejected, before the
    // models are emptied.
    DBGridEh1->saveLayout(objectName());
    DBGridEh2->saveLayout(objectName());
    summary_->model()->clear();
    detail_->model()->clear();
    QDialog::done(result);
}
