/*
 * Hosts HostedForm widgets as tabs of a QTabWidget and runs their closing sequence. Each tab is a
 * plain QWidget that carries its form in a dynamic property; form(), forms() and activeForm() find
 * forms that way and skip index 0, the navigation tab. Every close passes through
 * HostedForm::closeEvent, which asks FormCloseQuery unless closeAll already did, saves grid
 * layouts, runs FormClose, emits formClosed and has the host drop the tab. An event filter on the
 * tab's resizes keeps centred forms in the middle, and runFormAsDialog puts a form in a modal
 * QDialog instead of a tab.
 */
#include "hostedform.h"

#include "datagrid.h"
#include "messages.h"
#include "modal.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace {
FormHost* g_host = nullptr;
const char* const kFormProperty = "hostedForm";
const char* const kCentredProperty = "centredForm";

HostedForm* formOfTab(QWidget* tab) {
    if (!tab) return nullptr;
    return qobject_cast<HostedForm*>(tab->property(kFormProperty).value<QObject*>());
}

const char* const kOwnSizeProperty = "ownSize";

// The form at its own size, made smaller where the tab is (a small screen),
// never below what its controls need; centred in the tab.
void centre(QWidget* tab, QWidget* form) {
    // The form's first size is remembered in a property, so a form shrunk for a small tab can grow
    // back to it. For example, an 800x600 form in a 700x500 tab becomes 700x500, unless its
    // minimum size hint is larger.
    QSize own = form->property(kOwnSizeProperty).toSize();
    if (!own.isValid()) {
        own = form->size();
        form->setProperty(kOwnSizeProperty, own);
    }
    const QSize size = own.boundedTo(tab->size()).expandedTo(form->minimumSizeHint());
    if (form->size() != size) form->resize(size);
    // Clamped at 0, so a form larger than its tab starts at the tab's top-left.
    const int x = std::max(0, (tab->width() - form->width()) / 2);
    const int y = std::max(0, (tab->height() - form->height()) / 2);
    form->move(x, y);
}
} // namespace

HostedForm::HostedForm(QWidget* parent) : QWidget(parent) {}

HostedForm::~HostedForm() = default;

void HostedForm::FormKeyDown(QKeyEvent*) {}

void HostedForm::restoreGridLayouts() {
    for (DataGrid* grid : findChildren<DataGrid*>())
        if (!grid->objectName().isEmpty()) grid->restoreLayout(objectName());
}

void HostedForm::saveGridLayouts() const {
    for (DataGrid* grid : findChildren<DataGrid*>())
        if (!grid->objectName().isEmpty()) grid->saveLayout(objectName());
}

void HostedForm::closeEvent(QCloseEvent* event) {
    // Once closing has begun, a later close(), such as runFormAsDialog's after formClosed, is
    // accepted without asking or saving again.
    if (closing_) {
        event->accept();
        return;
    }
    // std::exchange resets closeAgreed_, so closeAll's yes covers this one close only.
    const bool agreed = std::exchange(closeAgreed_, false);
    if (!agreed && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    saveGridLayouts();
    FormClose();
    event->accept();
    Q_EMIT formClosed();
    // The tab goes, and the form with it.
    if (host_) host_->CloseDockForm(this);
}

bool HostedForm::confirmDropUnsavedLines(Messages& messages) const {
    return messages.question(
        Messages::SystemPrompt(),
        QStringLiteral("“%1”中还有未保存的单据明细，关闭后这些明细将不再保留。确认要关闭吗?")
            .arg(windowTitle()));
}

FormHost* FormHost::instance() {
    return g_host;
}
void FormHost::setInstance(FormHost* host) {
    g_host = host;
}

TabHost::TabHost(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
    tabs_->setTabsClosable(true);
    // The navigation tab has no close button.
    if (tabs_->count() > 0) tabs_->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    // The button closes the tab it sits on (not whichever tab happens to be active).
    connect(tabs_, &QTabWidget::tabCloseRequested, this, &TabHost::closeTab);
    // A double click anywhere on the tab bar closes the active tab's form, not the form of the tab
    // clicked.
    connect(tabs_, &QTabWidget::tabBarDoubleClicked, this, [this](int) { TabClose(); });
}

HostedForm* TabHost::form(const QString& formName) const {
    // Starts at 1 because the navigation tab at index 0 never holds a form.
    for (int i = 1; i < tabs_->count(); ++i) {
        HostedForm* f = formOfTab(tabs_->widget(i));
        if (f && f->objectName() == formName) return f;
    }
    return nullptr;
}

bool TabHost::FindForm(const QString& formName) const {
    return form(formName) != nullptr;
}

HostedForm* TabHost::OpenDockedForm(const QString& formName, const Factory& create, bool centred) {
    if (HostedForm* open = form(formName)) {
        tabs_->setCurrentWidget(open->tab_);
        return open;
    }
    // The form is made before its tab, so a failing form leaves no empty tab.
    HostedForm* f = create();
    if (!f) return nullptr;
    f->setObjectName(formName);
    auto* tab = new QWidget;
    tab->setObjectName(formName);
    tab->setProperty(kFormProperty, QVariant::fromValue<QObject*>(f));
    f->setParent(tab);
    // Qt::Widget embeds the form as a child of the tab even if it was built with window flags.
    f->setWindowFlags(Qt::Widget);
    // Centred forms get no layout: they keep their own size and are centred again by eventFilter
    // on each resize of the tab. Other forms fill the tab through a margin-free layout.
    if (centred) {
        tab->setProperty(kCentredProperty, true);
        tab->installEventFilter(this);
    } else {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(f);
    }
    f->tab_ = tab;
    f->host_ = this;
    const int index = tabs_->addTab(tab, f->windowTitle());
    connect(f, &QWidget::windowTitleChanged, tab, [this, tab](const QString& title) {
        const int i = tabs_->indexOf(tab);
        if (i >= 0) tabs_->setTabText(i, title);
    });
    f->show();
    tabs_->setCurrentIndex(index);
    if (centred) centre(tab, f);
    return f;
}

void TabHost::CloseDockForm(HostedForm* form) {
    QWidget* tab = form ? form->tab_ : nullptr;
    const int index = tab ? tabs_->indexOf(tab) : -1;
    if (index < 0) return;
    tabs_->setCurrentIndex(index - 1);
    form->hide();
    // Clearing host_ and tab_ makes a second CloseDockForm for the same form find no tab and
    // return.
    form->host_ = nullptr;
    form->tab_ = nullptr;
    tabs_->removeTab(index);
    tab->hide();
    tab->deleteLater(); // frees the form with it
}

void TabHost::TabClose() {
    const int index = tabs_->currentIndex();
    if (index > 0) closeTab(index);
}

void TabHost::closeTab(int index) {
    if (index <= 0) return;
    if (HostedForm* f = formOfTab(tabs_->widget(index))) f->close();
}

QList<HostedForm*> TabHost::forms() const {
    QList<HostedForm*> out;
    for (int i = 1; i < tabs_->count(); ++i)
        if (HostedForm* f = formOfTab(tabs_->widget(i))) out << f;
    return out;
}

HostedForm* TabHost::activeForm() const {
    const int index = tabs_->currentIndex();
    return index > 0 ? formOfTab(tabs_->widget(index)) : nullptr;
}

bool TabHost::closeAll() {
    const QList<HostedForm*> all = forms();
    // The first pass only asks, with each tab brought to the front so the operator sees which form
    // the question is about. One refusal returns before any form closes.
    for (HostedForm* f : all) {
        tabs_->setCurrentWidget(f->tab_);
        if (!f->FormCloseQuery()) return false;
    }
    bool closed = true;
    for (HostedForm* f : all) {
        // closeAgreed_ makes closeEvent skip a second FormCloseQuery. Because close() comes first
        // in the &&, the remaining forms are still closed after one fails.
        f->closeAgreed_ = true;
        closed = f->close() && closed;
    }
    return closed;
}

bool TabHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        auto* tab = qobject_cast<QWidget*>(watched);
        if (tab && tab->property(kCentredProperty).toBool())
            if (HostedForm* f = formOfTab(tab)) centre(tab, f);
    }
    return QObject::eventFilter(watched, event);
}

void runFormAsDialog(HostedForm* form, QWidget* parent) {
    QDialog dialog(parent);
    // guard becomes null if the form is freed while the dialog runs, so the close below never
    // reaches a freed form.
    QPointer<HostedForm> guard(form);
    dialog.setObjectName(form->objectName());
    dialog.setWindowTitle(form->windowTitle());
    form->setParent(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    dialog.resize(form->size().expandedTo(QSize(900, 600)));
    // A close from inside the form, such as its own exit button, ends the dialog.
    QObject::connect(form, &HostedForm::formClosed, &dialog, &QDialog::accept);
    runModal(dialog);
    // A dialog ended otherwise than by closing still closes its form, which
    // saves its layouts.
    if (guard) guard->close();
}
