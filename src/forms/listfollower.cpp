#include "listfollower.h"

#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QEvent>
#include <algorithm>

ListFollower::ListFollower(SqlList* list, Messages& messages, Changes kinds, const QString& keyField)
    : QObject(list), list_(list), messages_(messages), kinds_(kinds), keyField_(keyField) {
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, &ListFollower::changed);
    list_->installEventFilter(this);
    // Run by the operator (or the screen): no longer stale.
    connect(list_, &SqlList::ran, this, [this] {
        if (!refreshing_) stale_ = false;
    });
}

void ListFollower::addCompanion(QWidget* widget) {
    companions_ << widget;
    widget->installEventFilter(this);
    // A companion that goes before the list is no longer one.
    connect(widget, &QObject::destroyed, this, [this, widget] { companions_.removeAll(widget); });
}

bool ListFollower::inSight(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A widget hidden on purpose (a page a tab widget does not show, a
        // closed form); a window never shown yet counts as in sight.
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
        if (w->isWindow()) break;
    }
    return true;
}

void ListFollower::changed(Changes what) {
    if (!(what & kinds_) || list_->model()->statement().sql.isEmpty()) return;
    if (!anyInSight()) {
        markStale();
        return;
    }
    // A run that took long is not repeated under the operator's hands.
    if (list_->lastRunMs() > slowRunMs_) {
        markStale();
        list_->setStatusText(QString::fromUtf8(kStaleText));
        return;
    }
    refresh();
}

void ListFollower::markStale() {
    stale_ = true;
    // Run by the operator ("查询"), the list lands on the record they were at.
    list_->keepPlaceOnNextRun(key());
}

QString ListFollower::key() const {
    if (!keyField_.isEmpty()) return keyField_;
    // The field that tells the list's rows apart; a list without one (a
    // snapshot) by its first field.
    return list_->model()->findingField();
}

bool ListFollower::anyInSight() const {
    if (inSight(list_)) return true;
    for (const QWidget* w : companions_)
        if (inSight(w)) return true;
    return false;
}

void ListFollower::refresh() {
    stale_ = false;
    if (list_->model()->statement().sql.isEmpty()) return;
    const QString field = key();
    refreshing_ = true;
    guarded(messages_, Messages::SystemInfo(), [&] {
        if (!rerun_) {
            // The same record again, found by its key.
            list_->refresh(field);
            return;
        }
        // The rows before it may have come or gone: the same record again.
        list_->keepPlaceOnNextRun(field);
        rerun_();
    });
    refreshing_ = false;
    Q_EMIT refreshed();
}

bool ListFollower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && stale_ &&
        (watched == list_ ||
         std::any_of(companions_.cbegin(), companions_.cend(), [&](QWidget* w) { return w == watched; })))
        refresh();
    return QObject::eventFilter(watched, event);
}
